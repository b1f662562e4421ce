#pragma once
// Destroyed objects wait here until the end of the frame, when their memory is
// freed; delayed destroys wait until their time comes.

#include <string>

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

/// The readable name of a mangled C++ type name.
std::string DemangledTypeName(const char* mangledName);

}  // namespace engine
