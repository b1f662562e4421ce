// The scene content's own frame work: pointer-on-collider notifications,
// particle simulation and audio playheads.

#include "engine/audio/AudioMixer.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleRegistry.h"
#include "engine/render/PointerEvents.h"

namespace engine {
namespace {

class SceneContentSystem final : public WorldSystem {
 public:
  void PointerEvents() override { _pointer.Run(); }
  void SceneUnloading() override { _pointer.Clear(); }

  // After routines, so particles started by this frame's hooks and routines
  // take their first step in this same frame.
  void AfterRoutines() override {
    const World* world = World::Current();
    if (!world) return;
    const float seconds = world->FrameDuration();
    SimulateParticleSystems(seconds);
    AdvanceAudioSources(seconds);
  }

 private:
  engine::PointerEvents _pointer;
};

}  // namespace

std::unique_ptr<WorldSystem> MakeSceneContentSystem() { return std::make_unique<SceneContentSystem>(); }
}  // namespace engine
