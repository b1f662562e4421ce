#pragma once
// Destroyed objects wait here until the end of the frame, when their memory is
// freed; delayed destroys wait until their time comes.

#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace engine {

/// Files a destroyed object for freeing at the end of the frame.
void QueueFree(platform::Object& object);
/// Destroys `object` after `delaySeconds` of game time (at once when no world runs).
void ScheduleDestroy(platform::Object& object, float delaySeconds);
/// Frees every object destroyed so far. The world calls it at the end of each frame.
void FreeDestroyedObjects();
/// True when objects are waiting to be freed.
bool HasObjectsToFree();

/// Frees the destroyed entries of `list` in one pass, keeping the order of the
/// others. Each destructor runs with the entry already out of the list.
template <class T>
void FreeDestroyedEntries(std::vector<std::unique_ptr<T>>& list) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->IsDestroyed()) continue;
    if (kept != i) std::swap(list[kept], list[i]);
    ++kept;
  }
  while (list.size() > kept) list.pop_back();
}

/// The readable name of a mangled C++ type name.
std::string DemangledTypeName(const char* mangledName);

}  // namespace engine
