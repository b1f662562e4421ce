#pragma once
// A stand-in for the analytics SDK that talks to no network: it logs and
// records each call.

#include <string>
#include <vector>

#include "platform/analytics.h"

namespace engine {

struct LocalAnalyticsSdkSettings {
  /// The key a real SDK would be given; a setting, never in code.
  std::string appKey{};
  /// Reports itself initialised before any Initialize.
  bool alreadyInitialized = false;
  /// Initialize ends without success.
  bool failInitialization = false;
};

class LocalAnalyticsSdk final : public platform::AnalyticsSdk {
 public:
  explicit LocalAnalyticsSdk(LocalAnalyticsSdkSettings settings = {});

  void Initialize() override;

  bool IsInitialized() const { return _initialized; }
  const LocalAnalyticsSdkSettings& Settings() const { return _settings; }
  /// Every call by name, in order: "Initialize".
  const std::vector<std::string>& Calls() const { return _calls; }

 private:
  LocalAnalyticsSdkSettings _settings;
  bool _initialized = false;
  std::vector<std::string> _calls;
};

}  // namespace engine
