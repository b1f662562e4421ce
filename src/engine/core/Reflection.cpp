/*
 * Stores the reflection records of types and answers queries on them. RegisterType moves a record
 * into permanent storage, points its members back at it and lists it in the registry. Records are
 * compared by address and linked through their base pointers, so subclass checks and member
 * lookups simply walk that chain.
 */
#include <deque>
#include <memory>

#include "platform/reflection.h"

namespace platform {

bool TypeInfo::IsSameOrSubclassOf(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    if (t == &other) return true;
  }
  return false;
}

const MemberInfo* TypeInfo::FindMember(std::string_view memberName) const {
  // Goes from the most derived type to its bases, so a derived member hides a base member of the
  // same name.
  for (const TypeInfo* t = this; t; t = t->base) {
    for (const MemberInfo& member : t->members) {
      if (member.name == memberName) return &member;
    }
  }
  return nullptr;
}

namespace {
std::vector<const TypeInfo*>& Registered() {
  static std::vector<const TypeInfo*> types;
  return types;
}
}  // namespace

void TypeRegistry::Add(const TypeInfo& type) {
  auto& types = Registered();
  for (const TypeInfo* t : types) {
    // Adding the same record twice has no effect, but two records may share a name; Find then
    // returns the one added first.
    if (t == &type) return;
  }
  types.push_back(&type);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  for (const TypeInfo* t : Registered()) {
    if (t->name == name) return t;
  }
  return nullptr;
}

// The span views the registry's own vector, so it holds only until another type is added.
std::span<const TypeInfo* const> TypeRegistry::All() { return Registered(); }

namespace detail {
const TypeInfo& RegisterType(TypeInfo info) {
  // A deque never moves its elements, so the records stay where they are.
  static std::deque<TypeInfo> records;
  TypeInfo& stored = records.emplace_back(std::move(info));
  // Done on the stored record, since the address of the argument would not outlast this call.
  for (MemberInfo& member : stored.members) member.declaringType = &stored;
  TypeRegistry::Add(stored);
  return stored;
}
}  // namespace detail

const TypeInfo& Component::StaticType() {
  static const TypeInfo& info = [] () -> const TypeInfo& {
    TypeInfo root;
    root.name = "Component";
    root.isInstance = [](const Object& object) { return dynamic_cast<const Component*>(&object) != nullptr; };
    MemberInfo& enabled = root.members.emplace_back();
    enabled.name = "enabled";
    enabled.kind = MemberKind::Property;
    enabled.valueKind = ValueKind::Bool;
    enabled.get = [](const Object& o) { return Value(static_cast<const Component&>(o).Enabled()); };
    enabled.set = [](Object& o, const Value& v) {
      static_cast<Component&>(o).SetEnabled(detail::ValueTraits<bool>::FromValue(v));
    };
    return detail::RegisterType(std::move(root));
  }();
  return info;
}

}  // namespace platform
