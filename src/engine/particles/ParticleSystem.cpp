/*
 * Runs particle systems on the CPU: each one ages and moves its particles, drops the expired ones
 * and emits new ones from a point, a sphere or a mesh surface. A system registers itself on
 * creation, and SimulateParticleSystems then steps it whenever it is active and enabled. _playing
 * means there is still something to simulate, while _emitting means the current cycle may still
 * give birth. Play sets both; a stopped or finished cycle clears _emitting first, and _playing
 * follows once the last particle is gone.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/ComponentList.h"
#include "engine/core/Context.h"
#include "engine/particles/ParticleRegistry.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(ParticleSystem)
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& type) {
  // Settings are private fields behind properties and module views; they are
  // reflected under their setting names so levels can set them and copies keep them.
  type.Field("startLifetime.mode", &ParticleSystem::_startLifetimeMode)
      .Field("startLifetime.min", &ParticleSystem::_startLifetimeMin)
      .Field("startLifetime.max", &ParticleSystem::_startLifetimeMax)
      .Field("startSpeed", &ParticleSystem::_startSpeed)
      .Field("startSize", &ParticleSystem::_startSize)
      .Field("startColor", &ParticleSystem::_startColor)
      .Field("duration", &ParticleSystem::_duration)
      .Field("loop", &ParticleSystem::_loop)
      .Field("playOnAwake", &ParticleSystem::_playOnAwake)
      .Field("maxParticles", &ParticleSystem::_maxParticles)
      .Field("emission.enabled", &ParticleSystem::_emissionEnabled)
      .Field("emission.rateOverTime", &ParticleSystem::_rateOverTime)
      .Field("shape.shapeType", &ParticleSystem::_shapeType)
      .Field("shape.radius", &ParticleSystem::_shapeRadius)
      .Field("shape.mesh", &ParticleSystem::_shapeMesh);
}

// >>modules

bool ParticleEmissionModule::Enabled() const { return _system->_emissionEnabled; }
void ParticleEmissionModule::SetEnabled(bool enabled) { _system->_emissionEnabled = enabled; }
float ParticleEmissionModule::RateOverTime() const { return _system->_rateOverTime; }
// A negative rate would drive the emission carry below zero and hold back later particles, so it
// becomes 0.
void ParticleEmissionModule::SetRateOverTime(float particlesPerSecond) {
  _system->_rateOverTime = std::max(0.0f, particlesPerSecond);
}

ParticleShapeType ParticleShapeModule::ShapeType() const { return _system->_shapeType; }
void ParticleShapeModule::SetShapeType(ParticleShapeType type) { _system->_shapeType = type; }
float ParticleShapeModule::Radius() const { return _system->_shapeRadius; }
void ParticleShapeModule::SetRadius(float radius) { _system->_shapeRadius = radius; }
Ref<Mesh> ParticleShapeModule::Mesh() const { return _system->_shapeMesh; }
// The parameter type is qualified because plain Mesh names the getter inside this class.
void ParticleShapeModule::SetMesh(Ref<platform::Mesh> mesh) { _system->_shapeMesh = mesh; }

// >>settings

MinMaxCurve ParticleSystem::StartLifetime() const {
  return {_startLifetimeMode, _startLifetimeMin, _startLifetimeMax};
}

// Flattens the curve into the three fields that Reflect lists by name; StartLifetime puts it
// together again.
void ParticleSystem::SetStartLifetime(MinMaxCurve lifetime) {
  _startLifetimeMode = lifetime.mode;
  _startLifetimeMin = lifetime.ConstantMin();
  _startLifetimeMax = lifetime.ConstantMax();
}

// >>lifecycle

void ParticleSystem::OnCreate() {
  // One draw from the process generator, so Random::InitState makes runs repeatable.
  _random = SeededRandom(static_cast<uint64_t>(Random::Range(0, std::numeric_limits<int>::max())));
  // Registration lasts until OnDestroy, also while disabled; the frame step filters on the enabled
  // state.
  engine::RegisterParticleSystem(*this);
}

void ParticleSystem::OnEnable() {
  // Re-enabling replays like waking; the first time waits for the first
  // frame, so code that adds the component can still change its settings.
  if (_awakeDone && _playOnAwake) Play();
}

void ParticleSystem::OnBeforeFirstFrame() {
  _awakeDone = true;
  if (_playOnAwake) Play();
}

// Both flags must drop here, or Play on re-enabling would return early and resume the old cycle
// time.
void ParticleSystem::OnDisable() {
  _playing = false;
  _emitting = false;
  Clear();
}

void ParticleSystem::OnDestroy() { engine::UnregisterParticleSystem(*this); }

// >>playback

void ParticleSystem::Play() {
  // A stopped system whose particles are still alive has _playing set but not _emitting, so it
  // gets past this check and restarts.
  if (_playing && _emitting) return;
  // A stopped or finished cycle starts over; live particles carry on.
  _time = 0.0f;
  _emitCarry = 0.0f;
  _playing = true;
  _emitting = true;
}

// Live particles finish their lives: _playing stays set for them, and Simulate clears it after the
// last one expires.
void ParticleSystem::Stop() {
  _emitting = false;
  if (_particles.empty()) _playing = false;
}

void ParticleSystem::Clear() { _particles.clear(); }

bool ParticleSystem::IsEmitting() const { return _playing && _emitting && _emissionEnabled; }

// Copies as many particles as fit and returns that number; a span of 10 with 4 alive yields 4, and
// the other entries stay untouched.
int32_t ParticleSystem::GetParticles(std::span<Particle> out) const {
  const size_t count = std::min(out.size(), _particles.size());
  std::copy_n(_particles.begin(), count, out.begin());
  return static_cast<int32_t>(count);
}

// The order matters: expired particles go before emission so their places count as free room, and
// newborn ones join after the motion pass, so they first move in the next step.
void ParticleSystem::Simulate(float seconds) {
  if (!_playing || seconds <= 0.0f) return;

  for (Particle& particle : _particles) {
    particle.age += seconds;
    particle.position += particle.velocity * seconds;
  }
  std::erase_if(_particles, [](const Particle& p) { return p.age >= p.startLifetime; });

  if (_emitting) {
    // Only the part of this step inside the cycle emits, unless it loops.
    float emitSeconds = seconds;
    _time += seconds;
    if (_time >= _duration) {
      if (_loop) {
        // The overshoot carries into the next cycle: duration 5, time 4.9 and a step of 0.3 leave
        // 0.2, and the full 0.3 emits.
        _time = std::fmod(_time, _duration);
      } else {
        // With the same numbers, 0.3 - 0.2 leaves 0.1 seconds of emission. The clamp matters if
        // the duration was lowered below the time already played.
        emitSeconds = std::max(0.0f, seconds - (_time - _duration));
        _time = _duration;
        _emitting = false;
      }
    }
    if (_emissionEnabled) {
      // The fraction waits for later steps, so low rates still emit: 10 per second at 0.016 s adds
      // 0.16 a step, and the seventh step reaches 1.12, emits one and keeps 0.12.
      _emitCarry += _rateOverTime * emitSeconds;
      const float whole = std::floor(_emitCarry);
      _emitCarry -= whole;
      // The whole part is already spent, so births refused for lack of room are not made up later.
      Emit(static_cast<int>(whole));
    }
  }
  if (!_emitting && _particles.empty()) _playing = false;
}

// >>emission

void ParticleSystem::Emit(int count) {
  // Room is 0 when the limit was lowered below the live count; the surplus particles live on until
  // they expire.
  const int room = std::max(0, _maxParticles - ParticleCount());
  count = std::min(count, room);
  for (int i = 0; i < count; ++i) {
    Particle particle;
    Vector3 direction;
    // ShapePoint draws from _random before the lifetime does; changing that order changes the
    // particles a given seed produces.
    particle.position = ShapePoint(direction);
    particle.velocity = direction * _startSpeed;
    particle.startLifetime = StartLifetime().Evaluate(_random.NextFloat());
    particle.startSize = _startSize;
    particle.startColor = _startColor;
    // A particle born without any life is never seen.
    if (particle.startLifetime > 0.0f) _particles.push_back(particle);
  }
}

// Returns the birth position and sets direction to the way the particle flies. A point shape, or a
// mesh that is absent, empty or without area, ends in the fallback at the bottom: the origin,
// facing forward.
Vector3 ParticleSystem::ShapePoint(Vector3& direction) {
  switch (_shapeType) {
    case ParticleShapeType::Sphere: {
      // A uniform direction: z uniform in [-1, 1] and an angle around it.
      const float z = _random.NextFloat() * 2.0f - 1.0f;
      const float angle = _random.NextFloat() * 2.0f * Mathf::PI;
      // The circle's radius at height z, for example 0.8 at z = 0.6, which keeps the direction at
      // unit length.
      const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
      direction = {ring * std::cos(angle), ring * std::sin(angle), z};
      return direction * _shapeRadius;
    }
    case ParticleShapeType::Mesh: {
      const platform::Mesh* mesh = _shapeMesh.Get();
      if (!mesh || mesh->TriangleCount() == 0) break;
      // The area table is reused until the mesh's id or version changes.
      if (mesh->Id() != _areasMesh || mesh->Version() != _areasVersion) RebuildTriangleAreas(*mesh);
      if (_triangleAreas.back() <= 0.0f) break;
      const float pick = _random.NextFloat() * _triangleAreas.back();
      // Picks triangles in proportion to area: areas 1 and 3 give totals 1 and 4, so a pick of 0.5
      // finds triangle 0 and 2.5 finds triangle 1. Triangles with zero area are skipped, as their
      // total does not exceed the one before.
      const auto found = std::upper_bound(_triangleAreas.begin(), _triangleAreas.end(), pick);
      // A pick equal to the full total finds the end, so the index is held to the last triangle.
      const auto triangle =
          static_cast<size_t>(std::min<std::ptrdiff_t>(found - _triangleAreas.begin(), mesh->TriangleCount() - 1));
      const auto& vertices = mesh->Vertices();
      const auto& indices = mesh->Triangles();
      const Vector3 a = vertices[static_cast<size_t>(indices[triangle * 3])];
      const Vector3 b = vertices[static_cast<size_t>(indices[triangle * 3 + 1])];
      const Vector3 c = vertices[static_cast<size_t>(indices[triangle * 3 + 2])];
      // Folding the unit square onto the triangle keeps the points uniform.
      float u = _random.NextFloat();
      float v = _random.NextFloat();
      // A pair beyond the diagonal is mirrored back inside: (0.9, 0.4) becomes (0.1, 0.6).
      if (u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
      }
      direction = Vector3::Cross(b - a, c - a).Normalized();
      return a + (b - a) * u + (c - a) * v;
    }
    case ParticleShapeType::Point:
      break;
  }
  direction = Vector3::Forward();
  return Vector3::Zero();
}

// Stores running totals rather than single areas, so the list never decreases, as the binary
// search needs, and its last entry is the whole surface.
void ParticleSystem::RebuildTriangleAreas(const platform::Mesh& mesh) {
  const auto& vertices = mesh.Vertices();
  const auto& indices = mesh.Triangles();
  _triangleAreas.clear();
  _triangleAreas.reserve(static_cast<size_t>(mesh.TriangleCount()));
  float total = 0.0f;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vector3 a = vertices[static_cast<size_t>(indices[i])];
    const Vector3 b = vertices[static_cast<size_t>(indices[i + 1])];
    const Vector3 c = vertices[static_cast<size_t>(indices[i + 2])];
    total += 0.5f * Vector3::Cross(b - a, c - a).Magnitude();
    _triangleAreas.push_back(total);
  }
  _areasMesh = mesh.Id();
  _areasVersion = mesh.Version();
}

}  // namespace platform

namespace engine {

// Looks the list up in the current Context on each call, so a system must be added, stepped and
// removed under the same one.
ComponentList<platform::ParticleSystem>& ParticleSystems() {
  return Context::Current().State<ComponentList<platform::ParticleSystem>>();
}

namespace {
ComponentList<platform::ParticleSystem>& Systems() { return ParticleSystems(); }
}  // namespace

void RegisterParticleSystem(platform::ParticleSystem& system) { Systems().Add(system); }

void UnregisterParticleSystem(platform::ParticleSystem& system) { Systems().Remove(system); }

void SimulateParticleSystems(float seconds) {
  // Each system draws from its own generator, so the order changes no result;
  // creation order is kept all the same.
  Systems().ForEach([&](platform::ParticleSystem& system) {
    if (system.IsActiveAndEnabled()) system.Simulate(seconds);
  });
}

}  // namespace engine
