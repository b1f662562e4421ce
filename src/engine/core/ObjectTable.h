#pragma once
// The object table: every live Object has a slot, and a handle is valid while
// its generation matches the slot's. Destroying an object bumps the slot's
// generation at once (handles go stale) but keeps the pointer until the memory
// is freed at the end of the frame; freeing bumps it again and frees the slot.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/object.h"

namespace engine {

namespace detail {
inline std::atomic<uint64_t> objectChanges{0};
}  // namespace detail
/// Grows, across contexts, whenever an object is destroyed or freed and
/// whenever a mesh changes: what was derived from objects through their
/// references (a collider's mesh tree) needs a look only after it grew.
inline uint64_t ObjectChanges() { return detail::objectChanges.load(std::memory_order_relaxed); }
inline void NoteObjectChange() { detail::objectChanges.fetch_add(1, std::memory_order_relaxed); }

class ObjectTable {
 public:
  static ObjectTable& Instance();

  platform::ObjectId Register(platform::Object* object);
  /// Makes handles to the object stale; the memory stays until Release.
  void Kill(platform::ObjectId id);
  /// The object's memory is going away: frees the slot for reuse.
  void Release(platform::ObjectId id);
  bool IsAlive(platform::ObjectId id) const {
    return id.index < _slots.size() && _slots[id.index].generation == id.generation && _slots[id.index].object;
  }
  /// The object behind a killed id whose memory has not been freed yet, or null.
  platform::Object* FindKilled(platform::ObjectId killedId) const;
  /// The id that a killed object's entries are filed under.
  static platform::ObjectId KilledId(platform::ObjectId id) { return {id.index, id.generation + 1}; }

 private:
  struct Slot {
    platform::Object* object = nullptr;
    uint32_t generation = 0;
  };
  friend class Context;
  // Index 0 stays empty: it means "none".
  explicit ObjectTable(uint32_t generationBase) : _generationBase(generationBase) { _slots.emplace_back(); }
  uint32_t _generationBase;
  std::vector<Slot> _slots;
  std::vector<uint32_t> _free;
};

}  // namespace engine
