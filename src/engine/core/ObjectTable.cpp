/*
 * Gives each object a slot and a generation when it is constructed, and takes the slot back in its
 * destructor. Destroy comes in between: it notifies the object, makes its handles stale and queues
 * it for freeing, while the memory stays until the queue is processed. The free queue finds such
 * objects again by their killed id, which is one generation above the original.
 */
#include "engine/core/ObjectTable.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Context.h"
#include "engine/core/Destruction.h"

namespace engine {

ObjectTable& ObjectTable::Instance() { return Context::Current().Objects(); }

platform::ObjectId ObjectTable::Register(platform::Object* object) {
  uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    index = static_cast<uint32_t>(_slots.size());
    _slots.emplace_back();
    _slots[index].generation = _generationBase;
  }
  _slots[index].object = object;
  return {index, _slots[index].generation};
}

void ObjectTable::Kill(platform::ObjectId id) {
  NoteObjectChange();
  // The check keeps a second Kill with the same id from raising the generation again, which would
  // hide the object from FindKilled.
  if (IsAlive(id)) ++_slots[id.index].generation;
}

void ObjectTable::Release(platform::ObjectId id) {
  if (id.index == 0 || id.index >= _slots.size() || !_slots[id.index].object) return;
  NoteObjectChange();
  Slot& slot = _slots[id.index];
  slot.object = nullptr;
  // Both paths end two generations above the id. From generation 5, a killed object is at 6 and
  // goes to 7, and one released without Kill goes from 5 straight to 7. Neither the old handle nor
  // the killed id, 6, then matches the slot's next user.
  slot.generation += (slot.generation == id.generation) ? 2 : 1;
  _free.push_back(id.index);
}

platform::Object* ObjectTable::FindKilled(platform::ObjectId killedId) const {
  if (killedId.index >= _slots.size()) return nullptr;
  const Slot& slot = _slots[killedId.index];
  return slot.generation == killedId.generation ? slot.object : nullptr;
}

namespace {
std::string Demangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}
}  // namespace

std::string DemangledTypeName(const char* mangledName) { return Demangle(mangledName); }

}  // namespace engine

namespace platform {

Object::Object() : _id(engine::ObjectTable::Instance().Register(this)) {}

Object::~Object() { engine::ObjectTable::Instance().Release(_id); }

std::string_view Object::TypeName() const {
  // Classes with reflection records override this with their own name; the
  // others get their demangled C++ name, kept for the life of the process.
  static std::unordered_map<std::type_index, std::string> names;
  // The view returned below stays valid as the map grows, because an unordered_map does not move
  // its elements.
  const std::type_index type(typeid(*this));
  auto it = names.find(type);
  if (it == names.end()) it = names.emplace(type, engine::DemangledTypeName(type.name())).first;
  return it->second;
}

void Destroy(Object* object, float delaySeconds) {
  if (!object || object->_destroyed) return;
  if (delaySeconds > 0) {
    engine::ScheduleDestroy(*object, delaySeconds);
    return;
  }
  // Set before the notification, so a hook that destroys this object again returns at the check
  // above. Kill comes after it, so handles to the object still resolve while the hooks run.
  object->_destroyed = true;
  object->OnObjectDestroyed();
  engine::ObjectTable::Instance().Kill(object->_id);
  engine::QueueFree(*object);
}

namespace detail {
bool IsAlive(ObjectId id) { return engine::ObjectTable::Instance().IsAlive(id); }

void ThrowMissingReference(std::string_view mangledTypeName) {
  // Copied into a string first, because demangling needs a null-terminated name.
  const std::string typeName = engine::DemangledTypeName(std::string(mangledTypeName).c_str());
  throw MissingReferenceError("the " + std::string(typeName) + " this reference names is absent or destroyed");
}
}  // namespace detail

}  // namespace platform
