/*
 * Owns the current context's data objects through a list of unique pointers. An object enters
 * through Adopt and stays listed after its destruction until FreeDestroyed runs, so the visitor
 * has to skip destroyed entries.
 */
#include "engine/core/DataObjects.h"

#include "engine/core/Context.h"
#include "engine/core/Destruction.h"

namespace engine {

DataObjects& DataObjects::Instance() { return Context::Current().Data(); }

platform::Object& DataObjects::Adopt(std::unique_ptr<platform::Object> object) {
  return *_objects.emplace_back(std::move(object));
}

void DataObjects::FreeDestroyed() { FreeDestroyedEntries(_objects); }

}  // namespace engine

namespace platform::detail {

Object& AdoptDataObject(std::unique_ptr<Object> object) {
  return engine::DataObjects::Instance().Adopt(std::move(object));
}

void VisitDataObjects(bool (*visit)(Object&, void*), void* context) {
  // Index loop: a visit may create data objects.
  auto& all = engine::DataObjects::Instance().All();
  for (size_t i = 0; i < all.size(); ++i) {
    // Refers to the object itself, not its list entry, so it stays good when a visit makes the
    // list grow.
    Object& object = *all[i];
    if (object.IsDestroyed()) continue;
    if (visit(object, context)) return;
  }
}

}  // namespace platform::detail
