#include "engine/sdk/LocalAnalyticsSdk.h"

#include <utility>

#include "platform/log.h"

namespace engine {

LocalAnalyticsSdk::LocalAnalyticsSdk(LocalAnalyticsSdkSettings settings)
    : _settings(std::move(settings)), _initialized(_settings.alreadyInitialized) {}

void LocalAnalyticsSdk::Initialize() {
  _calls.emplace_back("Initialize");
  if (_initialized) {
    platform::Log::Info("LocalAnalyticsSdk: Initialize (already initialised)");
    return;
  }
  _initialized = !_settings.failInitialization;
  platform::Log::Info(_initialized ? "LocalAnalyticsSdk: initialised" : "LocalAnalyticsSdk: initialisation failed");
}

}  // namespace engine

namespace platform {
namespace {
AnalyticsSdk* gInstalled = nullptr;
}  // namespace

AnalyticsSdk& AnalyticsSdk::Current() {
  static engine::LocalAnalyticsSdk standIn;
  return gInstalled ? *gInstalled : standIn;
}

AnalyticsSdk* AnalyticsSdk::SetCurrent(AnalyticsSdk* sdk) { return std::exchange(gInstalled, sdk); }

}  // namespace platform
