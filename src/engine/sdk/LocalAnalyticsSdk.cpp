#include "engine/sdk/LocalAnalyticsSdk.h"

#include <utility>

#include "engine/core/Context.h"
#include "platform/log.h"

namespace engine {

LocalAnalyticsSdk::LocalAnalyticsSdk(LocalAnalyticsSdkSettings settings)
    : _settings(std::move(settings)), _initialized(_settings.alreadyInitialized) {}

void LocalAnalyticsSdk::Initialize() {
  _calls.emplace_back("Initialize");
  // A repeat call after success is recorded but never consults failInitialization, so it can't
  // undo that success.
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
struct AnalyticsState {
  engine::LocalAnalyticsSdk standIn;
  AnalyticsSdk* installed = nullptr;
};
}  // namespace

AnalyticsSdk& AnalyticsSdk::Current() {
  AnalyticsState& state = engine::Context::Current().State<AnalyticsState>();
  return state.installed ? *state.installed : state.standIn;
}

AnalyticsSdk* AnalyticsSdk::SetCurrent(AnalyticsSdk* sdk) {
  return std::exchange(engine::Context::Current().State<AnalyticsState>().installed, sdk);
}

}  // namespace platform
