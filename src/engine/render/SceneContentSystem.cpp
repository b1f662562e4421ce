// The scene content's own frame work: particle simulation and audio playheads.

#include "engine/audio/AudioMixer.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleRegistry.h"

namespace engine {
namespace {

class SceneContentSystem final : public WorldSystem {
 public:
  // Pointer-on-collider notifications (press, drag, release) come with the
  // physics queries; until then there is nothing to send.
  void PointerEvents() override {}

  // After routines, so particles started by this frame's hooks and routines
  // take their first step in this same frame.
  void AfterRoutines() override {
    const World* world = World::Current();
    if (!world) return;
    const float seconds = world->FrameDuration();
    SimulateParticleSystems(seconds);
    AdvanceAudioSources(seconds);
  }
};

}  // namespace

std::unique_ptr<WorldSystem> MakeSceneContentSystem() { return std::make_unique<SceneContentSystem>(); }
}  // namespace engine
