#include "engine/sdk/LocalSocialSdk.h"

#include <utility>

#include "engine/core/Context.h"
#include "platform/log.h"

namespace engine {

LocalSocialSdk::LocalSocialSdk(LocalSocialSdkSettings settings)
    : _settings(std::move(settings)), _initialized(_settings.alreadyInitialized) {}

bool LocalSocialSdk::IsInitialized() const {
  _calls.emplace_back("IsInitialized");
  return _initialized;
}

void LocalSocialSdk::Init(InitCallback onInitComplete, GameShownCallback onGameShown) {
  _calls.emplace_back("Init");
  platform::Log::Info("LocalSocialSdk: Init requested");
  // A second Init before completion replaces both callbacks, so the first completion callback
  // never runs.
  _onInitComplete = std::move(onInitComplete);
  _onGameShown = std::move(onGameShown);
  // Must be set before the call below, which returns at once when nothing is pending.
  _pending = true;
  if (_settings.completeInitAtOnce) CompletePendingInit();
}

void LocalSocialSdk::CompletePendingInit() {
  if (!_pending) return;
  _pending = false;
  // An earlier success survives a later Init that is set to fail.
  _initialized = _initialized || !_settings.failInitialization;
  platform::Log::Info(_initialized ? "LocalSocialSdk: initialised" : "LocalSocialSdk: initialisation failed");
  // Moved out first: the callback may start another Init.
  InitCallback callback = std::move(_onInitComplete);
  // Cleared before the call, since clearing afterwards would wipe the callback of an Init started
  // inside it.
  _onInitComplete = nullptr;
  // Runs after a failure too, so the receiver has to ask IsInitialized for the outcome.
  if (callback) callback();
}

void LocalSocialSdk::ActivateApp() {
  _calls.emplace_back("ActivateApp");
  ++_activations;
  platform::Log::Info("LocalSocialSdk: ActivateApp");
}

void LocalSocialSdk::SetGameShown(bool shown) {
  if (_onGameShown) _onGameShown(shown);
}

}  // namespace engine

namespace platform {
namespace {
struct SocialState {
  engine::LocalSocialSdk standIn;
  SocialSdk* installed = nullptr;
};
}  // namespace

SocialSdk& SocialSdk::Current() {
  SocialState& state = engine::Context::Current().State<SocialState>();
  return state.installed ? *state.installed : state.standIn;
}

SocialSdk* SocialSdk::SetCurrent(SocialSdk* sdk) {
  return std::exchange(engine::Context::Current().State<SocialState>().installed, sdk);
}

}  // namespace platform
