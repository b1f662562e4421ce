#pragma once
// The analytics SDK, as the game uses it at start-up: initialise it.
//
// A current instance in each engine context serves the game; the engine installs a
// local stand-in by default, which logs and records what it is asked. Any
// identifier the real SDK needs comes from settings, never from code.
//
// Threading: main thread only.

namespace platform {

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;

  /// Starts the SDK.
  virtual void Initialize() = 0;

  /// The current context's instance.
  static AnalyticsSdk& Current();
  /// Installs `sdk` (null: the engine's stand-in) and returns the one it replaces.
  static AnalyticsSdk* SetCurrent(AnalyticsSdk* sdk);
};

}  // namespace platform
