// Copying a template: a scene object with its hierarchy and components.

#include <unordered_map>

#include "engine/core/Access.h"
#include "engine/core/World.h"

namespace platform {
namespace {

// What one Instantiate call has made so far: copies leads from each source object or component to
// its copy for Remap, and components keeps the pairs in creation order for the member and hook
// passes.
struct CopyJob {
  std::unordered_map<const Object*, Object*> copies;
  std::vector<std::pair<const Component*, Component*>> components;
};

// Checked before anything is made: the world lists each component as soon as
// it is attached, so a copy must never be abandoned half-way.
void RequireCopyable(const SceneObject& source) {
  for (const auto& component : source.Components()) {
    if (component->IsDestroyed()) continue;
    const TypeInfo& type = component->GetType();
    if (!type.construct) throw std::logic_error("the component " + type.name + " cannot be copied");
  }
  // Destroyed children are skipped here just as in CopyTree, so an uncopyable component below one
  // does not block the copy.
  for (const auto& child : source.Children()) {
    if (!child->IsDestroyed()) RequireCopyable(*child);
  }
}

std::unique_ptr<SceneObject> CopyTree(const SceneObject& source, SceneObject* parent, CopyJob& job) {
  // The bare object has no transform yet; it arrives with the other components below, through
  // AttachQuietly.
  std::unique_ptr<SceneObject> copy(SceneAccess::New(source.Name()));
  copy->SetLayer(source.Layer());
  copy->SetTag(source.Tag());
  SceneAccess::SetActiveQuietly(*copy, source.ActiveSelf());
  SceneAccess::SetParentPointer(*copy, parent);
  copy->SetHideFlags(source.GetHideFlags());
  job.copies[&source] = copy.get();
  for (const auto& component : source.Components()) {
    if (component->IsDestroyed()) continue;
    // Only constructs and attaches. Member values wait until the whole tree exists, because a
    // reference may name an object that is copied later.
    Component& added = SceneAccess::AttachQuietly(*copy, component->GetType().construct());
    job.copies[component.get()] = &added;
    job.components.emplace_back(component.get(), &added);
  }
  for (const auto& child : source.Children()) {
    if (child->IsDestroyed()) continue;
    SceneAccess::Children(*copy).push_back(CopyTree(*child, copy.get(), job));
  }
  return copy;
}

// References into the copied hierarchy are pointed at the copies.
Value Remap(const Value& value, const CopyJob& job) {
  if (value.Is<Ref<Object>>()) {
    // A reference to something outside the copied tree is not in the map and keeps its target.
    // With A inside and B outside, the list [A, B] becomes [copy of A, B].
    auto it = job.copies.find(value.As<Ref<Object>>().Get());
    return it == job.copies.end() ? value : Value(Ref<Object>(it->second));
  }
  if (value.Is<Value::List>()) {
    Value::List list;
    for (const Value& element : value.As<Value::List>()) list.push_back(Remap(element, job));
    return Value(std::move(list));
  }
  return value;
}

void CopyMembers(const Component& source, Component& copy, const CopyJob& job) {
  std::vector<const TypeInfo*> chain;
  // The chain is collected from derived to base and walked in reverse, so base members are set
  // before those of derived types.
  for (const TypeInfo* t = &source.GetType(); t; t = t->base) chain.push_back(t);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const MemberInfo& member : (*it)->members) {
      if (!member.serialized || !member.writable || !member.set) continue;
      try {
        // A getter or setter that throws costs only this member: the failure is logged and the
        // copying goes on.
        member.set(copy, Remap(member.get(source), job));
      } catch (const std::exception& error) {
        Log::Format("Copying {0}.{1} failed: {2}", (*it)->name, member.name, error.what());
      }
    }
  }
}

}  // namespace

SceneObject& Instantiate(const SceneObject& original, Transform* parent) {
  engine::World& world = engine::RequireWorld();
  // A destroyed parent counts as none, so the copy becomes a root.
  if (parent && parent->IsDestroyed()) parent = nullptr;
  RequireCopyable(original);
  CopyJob job;
  SceneObject* parentObject = parent ? &parent->GetSceneObject() : nullptr;
  // The copy joins its owner's list only after the walk, so instantiating an object beneath itself
  // does not copy the copy.
  std::unique_ptr<SceneObject> root = CopyTree(original, parentObject, job);
  SceneObject& copy = *root;
  (parentObject ? SceneAccess::Children(*parentObject) : world.Roots()).push_back(std::move(root));
  SceneAccess::ComputeActiveQuietly(copy);
  for (auto& [source, target] : job.components) CopyMembers(*source, *target, job);
  // Hooks only once the whole copy is in place, so they can look around it.
  for (auto& pair : job.components) ComponentAccess::Create(*pair.second);
  for (auto& pair : job.components) {
    // A Create hook may have destroyed this component. The pointer is still good, since memory is
    // freed only at the end of the frame.
    if (!pair.second->IsDestroyed()) ComponentAccess::Refresh(*pair.second);
  }
  return copy;
}

}  // namespace platform
