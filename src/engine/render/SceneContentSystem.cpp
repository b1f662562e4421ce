// Placeholder until the module's frame work exists.
#include "engine/core/World.h"

namespace engine {
std::unique_ptr<WorldSystem> MakeSceneContentSystem() { return nullptr; }
}  // namespace engine
