#pragma once
// The engine core that the game sees: objects and handles, scene objects,
// components, time, layers, routines, input, the log and random numbers.

#include "platform/application.h"
#include "platform/component.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/mesh.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/reflection.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace platform {

namespace detail {
/// Calls `visit` on each live component in the scene, in creation order, until
/// it returns true.
void VisitComponents(bool (*visit)(Component&, void*), void* context);
}  // namespace detail

/// The first live component of type T on an active scene object, in creation
/// order, or the first live data object of type T; null if there is none.
template <class T>
T* FindObjectOfType() {
  if constexpr (std::is_base_of_v<Component, T>) {
    T* found = nullptr;
    detail::VisitComponents(
        [](Component& component, void* context) {
          auto* typed = dynamic_cast<T*>(&component);
          if (!typed || !component.GetSceneObject().ActiveInHierarchy()) return false;
          *static_cast<T**>(context) = typed;
          return true;
        },
        &found);
    return found;
  } else {
    return FindDataObject<T>();
  }
}

/// Copies `original` with its whole hierarchy and components as a child of
/// `parent` (null: a root). Members that the class serialises are copied;
/// references into the copied hierarchy point at the copies. The copies get
/// their creation and enable hooks after the whole copy is built.
SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);

}  // namespace platform
