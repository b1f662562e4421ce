#include "engine/core/Destruction.h"

#include <algorithm>
#include <vector>

#include "engine/core/Access.h"
#include "engine/core/DataObjects.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Killed ids of destroyed objects whose memory is still there.
std::vector<platform::ObjectId>& FreeQueue() {
  static std::vector<platform::ObjectId> queue;
  return queue;
}

// Frees one destroyed object by taking it out of whatever owns it. Objects
// owned by a destroyed owner go with their owner instead.
void FreeOne(platform::Object& object) {
  if (auto* sceneObject = dynamic_cast<platform::SceneObject*>(&object)) {
    if (sceneObject->Parent() && sceneObject->Parent()->IsDestroyed()) return;
    auto& list = OwningList(*sceneObject);
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == sceneObject; });
    if (it != list.end()) list.erase(it);
    return;
  }
  if (auto* component = dynamic_cast<platform::Component*>(&object)) {
    platform::SceneObject& owner = component->GetSceneObject();
    if (owner.IsDestroyed()) return;
    auto& list = platform::SceneAccess::Components(owner);
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
    if (it != list.end()) list.erase(it);
    return;
  }
  DataObjects::Instance().Free(object);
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
  static std::vector<platform::ObjectId> batch;
  batch.swap(FreeQueue());
  for (const platform::ObjectId id : batch) {
    if (platform::Object* object = ObjectTable::Instance().FindKilled(id)) FreeOne(*object);
  }
  batch.clear();
}

}  // namespace engine
