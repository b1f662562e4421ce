#pragma once
// A stand-in for the social-network SDK that talks to no network: it logs
// and records each call, and completes initialisation when told to (as the
// real SDK completes later, not inside Init).

#include <string>
#include <vector>

#include "platform/social.h"

namespace engine {

struct LocalSocialSdkSettings {
  /// The app identifier a real SDK would be given; a setting, never in code.
  std::string appId{};
  /// Reports itself initialised before any Init.
  bool alreadyInitialized = false;
  /// Initialisation ends without success.
  bool failInitialization = false;
  /// Ends initialisation inside Init instead of at CompletePendingInit.
  bool completeInitAtOnce = false;
};

class LocalSocialSdk final : public platform::SocialSdk {
 public:
  explicit LocalSocialSdk(LocalSocialSdkSettings settings = {});

  bool IsInitialized() const override;
  void Init(InitCallback onInitComplete, GameShownCallback onGameShown) override;
  void ActivateApp() override;

  /// Ends a pending initialisation: it succeeds unless set to fail, then the
  /// completion callback runs. Does nothing when none is pending.
  void CompletePendingInit();
  bool HasPendingInit() const { return _pending; }
  /// Hides or shows the game, as the real SDK does around its own screens.
  void SetGameShown(bool shown);

  const LocalSocialSdkSettings& Settings() const { return _settings; }
  /// Every call by name, in order: "IsInitialized", "Init", "ActivateApp".
  const std::vector<std::string>& Calls() const { return _calls; }
  int ActivationCount() const { return _activations; }

 private:
  LocalSocialSdkSettings _settings;
  bool _initialized = false;
  bool _pending = false;
  int _activations = 0;
  InitCallback _onInitComplete;
  GameShownCallback _onGameShown;
  mutable std::vector<std::string> _calls;
};

}  // namespace engine
