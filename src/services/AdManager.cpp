#include "services/AdManager.h"

#include <utility>

#include "platform/log.h"
#include "platform/social.h"

namespace Duoscope {

void AdManager::InitializeManager() { InitializePlugins(); }

void AdManager::ResumePlugins(bool /*isPaused*/) {}

void AdManager::InitializePlugins() {
  platform::SocialSdk& sdk = platform::SocialSdk::Current();
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
    return;
  }
  // The SDK may finish after this service is gone: the handle tests that.
  const platform::Ref<AdManager> self(this);
  sdk.Init(
      [self] {
        if (self) self->InitCallback();
      },
      [self](bool isGameShown) {
        if (self) self->OnGameShown(isGameShown);
      });
  platform::Log::Info("AdManager: social-network SDK initialisation requested");
}

void AdManager::InitCallback() {
  platform::SocialSdk& sdk = platform::SocialSdk::Current();
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
  } else {
    platform::Log::Info("AdManager: the social-network SDK failed to initialise");
  }
}

void AdManager::OnGameShown(bool /*isGameShown*/) {}

void AdManager::ShowRewardedVideo(OnComplete callback) {
  _callback = std::move(callback);
  platform::Log::Info("ShowRewardedVideo: skip showing rewarded video");
  // Called through a copy: a callback that makes another request replaces
  // the stored one while it runs.
  if (OnComplete complete = _callback) complete();
}

void AdManager::InitInterstitial(platform::Component* /*caller*/) { platform::Log::Info("InitInterstitial"); }

void AdManager::ShowInterstitial(platform::Component* /*caller*/, OnComplete callback) {
  _interstitial_callback = std::move(callback);
  platform::Log::Info("ShowInterstitial: skip showing interstitial");
  if (OnComplete complete = _interstitial_callback) complete();
}

}  // namespace Duoscope
