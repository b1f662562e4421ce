#pragma once
// The live particle systems of the process, which the scene content system
// steps once per frame.

#include "engine/core/ComponentList.h"

namespace platform {
class ParticleSystem;
}

namespace engine {

/// The registered systems, in creation order (the renderer draws them).
ComponentList<platform::ParticleSystem>& ParticleSystems();

/// Adds a particle system to the frame's simulation (at its creation).
void RegisterParticleSystem(platform::ParticleSystem& system);
/// Removes it (at its destruction).
void UnregisterParticleSystem(platform::ParticleSystem& system);
/// Simulates every registered system that is active and enabled, in creation order.
void SimulateParticleSystems(float seconds);

}  // namespace engine
