// Placeholder until the module's frame work exists.
#include "engine/core/World.h"

namespace engine {
std::unique_ptr<WorldSystem> MakeTweenSystem() { return nullptr; }
}  // namespace engine
