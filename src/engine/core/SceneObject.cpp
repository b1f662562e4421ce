/*
 * Creates scene objects, attaches their components and passes activation and destruction down the
 * hierarchy. A scene object is owned by its parent's child list or by the world's roots, and it
 * owns its components. Attaching only links a component and registers it with the world; Create
 * and then Refresh follow once it is in place, so hooks see a complete object. Destroyed entries
 * stay in their lists for a while, which is why the loops here test for them.
 */
#include <algorithm>
#include <stdexcept>

#include "engine/core/Access.h"
#include "engine/core/World.h"

namespace engine {

std::vector<std::unique_ptr<platform::SceneObject>>& OwningList(platform::SceneObject& object) {
  if (platform::SceneObject* parent = object.Parent()) return platform::SceneAccess::Children(*parent);
  return RequireWorld().Roots();
}

}  // namespace engine

namespace platform {

SceneObject::SceneObject(std::string name) { Object::SetName(std::move(name)); }

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, Transform* parent) {
  engine::World& world = engine::RequireWorld();
  std::unique_ptr<SceneObject> owned(SceneAccess::New(std::move(name)));
  SceneObject& object = *owned;
  // Attached before anything else, so the transform is component 0, the place OnObjectDestroyed
  // expects it in.
  SceneAccess::AttachQuietly(object, std::make_unique<Transform>());
  if (parent && !parent->IsDestroyed()) {
    SceneObject& parentObject = parent->GetSceneObject();
    object._parent = &parentObject;
    // Taken over directly from the parent, as a new object has no components yet that would need
    // to hear of a change.
    object._activeInHierarchy = parentObject.ActiveInHierarchy();
    parentObject._children.push_back(std::move(owned));
  } else {
    world.Roots().push_back(std::move(owned));
  }
  // Runs after the object has joined its owner's list, so hooks can already reach it from its
  // parent or the roots.
  ComponentAccess::Create(*object._transform);
  ComponentAccess::Refresh(*object._transform);
  return object;
}

void SceneObject::SetLayer(int32_t layer) {
  if (layer < 0 || layer >= Layers::kCount) throw std::out_of_range("layer numbers run from 0 to 31");
  _layer = layer;
}

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active || IsDestroyed()) return;
  _activeSelf = active;
  SceneAccess::RefreshActive(*this);
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  if (IsDestroyed()) throw std::logic_error("cannot add a component to the destroyed object " + Name());
  Component& added = SceneAccess::AttachQuietly(*this, std::move(component));
  ComponentAccess::Create(added);
  // The Create hook may destroy the component. The returned reference still holds then, because
  // the memory is freed later.
  if (!added.IsDestroyed()) ComponentAccess::Refresh(added);
  return added;
}

// With components 0, 1 and 2, the order is 2, 1, the children, then 0. Those already destroyed are
// passed over by Destroy itself.
void SceneObject::OnObjectDestroyed() {
  // Components first (the transform last, so hooks can still read placement),
  // then the children, each with its own notifications.
  for (size_t i = _components.size(); i-- > 1;) Destroy(_components[i].get());
  for (size_t i = 0; i < _children.size(); ++i) Destroy(_children[i].get());
  if (!_components.empty()) Destroy(_components[0].get());
}

void SceneAccess::RefreshActive(SceneObject& o) {
  const bool now = o._activeSelf && (!o._parent || o._parent->_activeInHierarchy);
  // Descendants depend on this object only through this flag, so when it is unchanged the whole
  // subtree can be left alone. It is stored before the recursion because the children read it.
  if (now == o._activeInHierarchy) return;
  o._activeInHierarchy = now;
  // Index loops: hooks may add components or children.
  for (size_t i = 0; i < o._components.size(); ++i) {
    Component& component = *o._components[i];
    if (!component.IsDestroyed()) ComponentAccess::Refresh(component);
  }
  for (size_t i = 0; i < o._children.size(); ++i) RefreshActive(*o._children[i]);
}

Component& SceneAccess::AttachQuietly(SceneObject& o, std::unique_ptr<Component> component) {
  Component& added = *component;
  ComponentAccess::Attach(added, o);
  if (auto* transform = dynamic_cast<Transform*>(&added)) {
    // Checked before the component joins the list, so a second transform is never listed or
    // registered with the world.
    if (o._transform) throw std::logic_error("a scene object has exactly one transform");
    o._transform = transform;
  }
  o._components.push_back(std::move(component));
  ComponentAccess::SetHooks(added, added.GetType().hooks);
  engine::RequireWorld().RegisterComponent(added);
  return added;
}

namespace detail {
void VisitComponents(bool (*visit)(Component&, void*), void* context) {
  engine::World* world = engine::World::Current();
  if (!world) return;
  const auto& all = world->AllComponents();
  // Walks by index and reads the size anew on each turn, so a visit may create components.
  for (size_t i = 0; i < all.size(); ++i) {
    Component& component = *all[i];
    if (component.IsDestroyed()) continue;
    if (visit(component, context)) return;
  }
}
}  // namespace detail

}  // namespace platform
