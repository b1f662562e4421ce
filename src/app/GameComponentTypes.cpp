/*
 * Makes the game's component classes known by name, so that a level can ask for them. The one
 * function calls StaticType() on each class for its registering effect and drops the result. It
 * has to run before a level is loaded or checked, and a new component class needs its include and
 * its own line here unless something else names it first.
 */
#include "app/GameComponentTypes.h"

#include "behaviours/AutoRotation.h"
#include "behaviours/AutoRotationWithAudio.h"
#include "behaviours/AutoTiling.h"
#include "behaviours/MoveByKey.h"
#include "behaviours/ObjectDragger.h"
#include "behaviours/SimpleWater.h"
#include "camera/AutoFocusOffset.h"
#include "camera/CameraHolder.h"
#include "input/DuoscopeUIHandler.h"
#include "input/TouchScreenHandler.h"
#include "puzzle/DifferentPart.h"
#include "puzzle/DuoscopeSceneManager.h"
#include "puzzle/ParticleSystemDestroyer.h"
#include "services/RuntimeInitializer.h"

namespace app {

void RegisterGameComponentTypes() {
  // StaticType() registers a class on first use; a class nobody names would
  // never be found by a level.
  using namespace Duoscope;
  (void)DifferentPart::StaticType();
  (void)ParticleSystemDestroyer::StaticType();
  (void)DuoscopeSceneManager::StaticType();
  (void)TouchScreenHandler::StaticType();
  (void)DuoscopeUIHandler::StaticType();
  (void)CameraHolder::StaticType();
  (void)AutoFocusOffset::StaticType();
  (void)AutoRotation::StaticType();
  (void)AutoRotationWithAudio::StaticType();
  (void)AutoTiling::StaticType();
  (void)SimpleWater::StaticType();
  (void)ObjectDragger::StaticType();
  (void)MoveByKey::StaticType();
  (void)RuntimeInitializer::StaticType();
}

}  // namespace app
