// Placeholder until the module's frame work exists.
#include "engine/core/World.h"

namespace engine {
std::unique_ptr<WorldSystem> MakePhysicsSystem() { return nullptr; }
}  // namespace engine
