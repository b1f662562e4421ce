#pragma once
// RuntimeInitializer: the start-up hook. Before the first scene loads it
// brings up the ad service (which starts the social-network SDK) and the
// analytics SDK, logging its progress.
//
// The program calls RegisterStartupHooks() before
// platform::StartupHooks::RunBeforeFirstScene(). Registration is an explicit
// call, not a static registrar, because the linker drops a file of a static
// library that nothing refers to, and its registrar with it.

#include "platform/engine.h"

namespace Duoscope {

class RuntimeInitializer final : public platform::Component {
  DUOSCOPE_COMPONENT(RuntimeInitializer, platform::Component)
 public:
  /// Runs once per application start, before the first scene loads.
  static void InitializeBeforeSceneLoad();
};

/// Registers the game's start-up hooks with platform::StartupHooks; calling it
/// again is harmless (a hook registered twice is kept once).
void RegisterStartupHooks();

}  // namespace Duoscope
