#pragma once
// The social-network SDK, as the game uses it at start-up: initialise it and
// report that the app became active.
//
// A current instance in each engine context serves the game; the engine installs a
// local stand-in by default, which logs and records what it is asked. Any
// identifier the real SDK needs comes from settings, never from code.
//
// Threading: main thread only; the SDK calls its callbacks on the main thread.

#include <functional>

namespace platform {

class SocialSdk {
 public:
  /// Runs when initialisation ends, whether or not it succeeded.
  using InitCallback = std::function<void()>;
  /// Runs when the SDK hides the game (false) or shows it again (true).
  using GameShownCallback = std::function<void(bool isGameShown)>;

  virtual ~SocialSdk() = default;

  /// Whether initialisation has succeeded.
  virtual bool IsInitialized() const = 0;
  /// Starts initialisation, without authentication data.
  virtual void Init(InitCallback onInitComplete, GameShownCallback onGameShown) = 0;
  /// Reports that the app became active.
  virtual void ActivateApp() = 0;

  /// The current context's instance.
  static SocialSdk& Current();
  /// Installs `sdk` (null: the engine's stand-in) and returns the one it replaces.
  static SocialSdk* SetCurrent(SocialSdk* sdk);
};

}  // namespace platform
