#pragma once
// AdManager: the ad service, a process-wide singleton. It starts the
// social-network SDK and reports the app's activation to it. No ad is ever
// shown: each show request logs that it was skipped and runs its completion
// callback at once, before it returns.
//
// Lifetimes: created by the start-up hook through Instance() and kept for the
// process. Threading: main thread only; the SDK calls back on the main thread.

#include <functional>

#include "messaging/Singleton.h"
#include "platform/component.h"

namespace Duoscope {

class AdManager final : public Singleton<AdManager> {
 public:
  /// Completion of a show request.
  using OnComplete = std::function<void()>;

  AdManager() = default;

  /// Starts the social-network SDK, or reports an activation if it is already up.
  void InitializeManager();
  /// Nothing to resume: no ad plug-in runs.
  void ResumePlugins(bool isPaused);
  /// Skips the ad and calls `callback` (may be empty) before returning.
  void ShowRewardedVideo(OnComplete callback);
  /// Only logs; `caller` is not used.
  void InitInterstitial(platform::Component* caller);
  /// Skips the ad and calls `callback` (may be empty) before returning; `caller` is not used.
  void ShowInterstitial(platform::Component* caller, OnComplete callback);

 private:
  void InitializePlugins();
  /// The SDK's initialisation-complete callback.
  void InitCallback();
  /// The SDK hides the game (false) or shows it again (true): nothing to do.
  void OnGameShown(bool isGameShown);

  OnComplete _callback;
  OnComplete _interstitial_callback;
};

}  // namespace Duoscope
