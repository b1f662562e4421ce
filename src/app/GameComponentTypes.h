#pragma once
// The game's component classes by name, for levels.

namespace app {

/// Registers every component class of the game folders with the reflection
/// registry (registering twice is harmless).
void RegisterGameComponentTypes();

}  // namespace app
