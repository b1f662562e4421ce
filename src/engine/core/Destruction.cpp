#include "engine/core/Destruction.h"

#include <vector>

#include "engine/core/Access.h"
#include "engine/core/Context.h"
#include "engine/core/DataObjects.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/World.h"

namespace engine {
namespace {

std::vector<platform::ObjectId>& FreeQueue() { return Context::Current().FreeQueue(); }

// Frees a destroyed object by freeing the destroyed entries of the list that
// owns it, all in one pass: a batch then costs one pass per list, however many
// of its entries went. Objects owned by a destroyed owner go with their owner.
// Returns false for a data object, which the caller frees with the others.
bool FreeWithItsList(platform::Object& object) {
  if (auto* sceneObject = dynamic_cast<platform::SceneObject*>(&object)) {
    if (sceneObject->Parent() && sceneObject->Parent()->IsDestroyed()) return true;
    FreeDestroyedEntries(OwningList(*sceneObject));
    return true;
  }
  if (auto* component = dynamic_cast<platform::Component*>(&object)) {
    platform::SceneObject& owner = component->GetSceneObject();
    if (!owner.IsDestroyed()) FreeDestroyedEntries(platform::SceneAccess::Components(owner));
    return true;
  }
  return false;
}

}  // namespace

void QueueFree(platform::Object& object) { FreeQueue().push_back(ObjectTable::KilledId(object.Id())); }

bool HasObjectsToFree() { return !FreeQueue().empty(); }

void ScheduleDestroy(platform::Object& object, float delaySeconds) {
  if (World* world = World::Current()) {
    world->ScheduleDestroy(object, delaySeconds);
  } else {
    platform::Destroy(&object);
  }
}

void FreeDestroyedObjects() {
  // Freeing runs destructors, which never destroy further objects; the queue
  // is swapped out so that it keeps its capacity for the next frame.
  std::vector<platform::ObjectId>& batch = Context::Current().FreeBatch();
  batch.swap(FreeQueue());
  bool dataObjects = false;
  for (const platform::ObjectId id : batch) {
    // Null once freed along with an earlier entry's list or owner.
    platform::Object* object = ObjectTable::Instance().FindKilled(id);
    if (object && !FreeWithItsList(*object)) dataObjects = true;
  }
  if (dataObjects) DataObjects::Instance().FreeDestroyed();
  batch.clear();
}

}  // namespace engine
