#pragma once
// Particle systems: emitters of short-lived points, simulated on the CPU each
// frame so that headless runs can count and place them.
//
// Space: particles live in the system's own (local) space. A particle starts
// on the emission shape (a point, a sphere's surface, or a mesh's surface) and
// moves in a straight line at its start velocity until its lifetime is up.
//
// Lifetimes: a system begins playing before its first frame when PlayOnAwake is
// set. Stop() ends emission; the live particles then die out and the system
// stops playing when the last one has gone. Disabling the component clears it.
// Settings are reflected, so a system copies with its template; live
// particles and the playback state do not copy.
//
// Threading: main thread only, like everything in platform/.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/component.h"
#include "platform/enum.h"
#include "platform/math.h"
#include "platform/mesh.h"
#include "platform/random.h"
#include "platform/reflection.h"

namespace platform {

/// A value given as a constant or as a range that each particle draws from.
struct MinMaxCurve {
  enum class Mode : int32_t { Constant = 0, TwoConstants = 1 };
  DUOSCOPE_ENUM_NAMES(Mode, Constant, TwoConstants)

  Mode mode = Mode::Constant;
  /// The lower end of the range; equal to max for a constant.
  float min = 0.0f;
  /// The upper end of the range, or the constant.
  float max = 0.0f;

  /// A constant value.
  static constexpr MinMaxCurve Constant(float value) { return {Mode::Constant, value, value}; }
  /// A uniform range between two constants, both ends included.
  static constexpr MinMaxCurve Range(float min, float max) { return {Mode::TwoConstants, min, max}; }

  /// The upper constant: the constant itself, or the range's upper end.
  constexpr float ConstantMax() const { return max; }
  /// The lower constant: the constant itself, or the range's lower end.
  constexpr float ConstantMin() const { return mode == Mode::Constant ? max : min; }
  /// The value at `t` in [0, 1] along the range (a constant ignores t).
  constexpr float Evaluate(float t) const {
    return mode == Mode::Constant ? max : ConstantMin() + (max - ConstantMin()) * t;
  }
  friend constexpr bool operator==(const MinMaxCurve&, const MinMaxCurve&) = default;
};

/// One live particle, as the simulation holds it.
struct Particle {
  /// Position in the system's local space.
  Vector3 position;
  /// Velocity in local units per second.
  Vector3 velocity;
  /// Seconds since the particle was born.
  float age = 0.0f;
  /// Seconds the particle lives in all.
  float startLifetime = 0.0f;
  float startSize = 1.0f;
  Color startColor = Color::White();

  /// Seconds left to live.
  float RemainingLifetime() const { return startLifetime - age; }
};

class ParticleSystem;

/// The shape particles start on.
enum class ParticleShapeType : int32_t { Point = 0, Sphere = 1, Mesh = 2 };
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(ParticleShapeType, Point, Sphere, Mesh)

/// A view of a particle system's emission settings; valid while the system lives.
class ParticleEmissionModule {
 public:
  /// Whether the system gives birth to particles. Switching it off leaves
  /// the live particles to die out.
  bool Enabled() const;
  void SetEnabled(bool enabled);
  /// Particles born per second while emitting.
  float RateOverTime() const;
  void SetRateOverTime(float particlesPerSecond);

 private:
  friend class ParticleSystem;
  explicit ParticleEmissionModule(ParticleSystem& system) : _system(&system) {}
  ParticleSystem* _system;
};

/// A view of a particle system's emission shape; valid while the system lives.
class ParticleShapeModule {
 public:
  /// Point: at the origin moving along local +z. Sphere: on the sphere of
  /// Radius() moving outward. Mesh: on the mesh's surface (a random triangle
  /// chosen by area) moving along the triangle's normal.
  ParticleShapeType ShapeType() const;
  void SetShapeType(ParticleShapeType type);
  /// The radius of the Sphere shape.
  float Radius() const;
  void SetRadius(float radius);
  /// The mesh of the Mesh shape; without one, particles start at the origin.
  Ref<platform::Mesh> Mesh() const;
  void SetMesh(Ref<platform::Mesh> mesh);

 private:
  friend class ParticleSystem;
  explicit ParticleShapeModule(ParticleSystem& system) : _system(&system) {}
  ParticleSystem* _system;
};

/// A particle emitter component.
class ParticleSystem final : public Component {
  DUOSCOPE_COMPONENT(ParticleSystem, Component)
 public:
  ParticleSystem() = default;

  /// Starts playing (from the start of the duration when stopped); a system
  /// that is already playing goes on.
  void Play();
  /// Stops emitting; the live particles die out, then IsPlaying turns false.
  void Stop();
  /// Removes every live particle at once.
  void Clear();
  /// True from Play until the system has stopped emitting and its last
  /// particle has died.
  bool IsPlaying() const { return _playing; }
  /// True while the system gives birth to particles.
  bool IsEmitting() const;

  /// Seconds each particle lives, drawn per particle.
  MinMaxCurve StartLifetime() const;
  void SetStartLifetime(MinMaxCurve lifetime);
  /// Initial speed along the shape's direction, in local units per second.
  float StartSpeed() const { return _startSpeed; }
  void SetStartSpeed(float speed) { _startSpeed = speed; }
  /// Size of each new particle.
  float StartSize() const { return _startSize; }
  void SetStartSize(float size) { _startSize = size; }
  /// Colour of each new particle.
  Color StartColor() const { return _startColor; }
  void SetStartColor(Color color) { _startColor = color; }
  /// Seconds of one emission cycle (at least 0.05, so a looping cycle always advances).
  float Duration() const { return _duration; }
  void SetDuration(float seconds) { _duration = seconds < 0.05f ? 0.05f : seconds; }
  /// Whether emission starts over after each cycle.
  bool Loop() const { return _loop; }
  void SetLoop(bool loop) { _loop = loop; }
  /// Whether the system starts playing before its first frame (and when re-enabled).
  bool PlayOnAwake() const { return _playOnAwake; }
  void SetPlayOnAwake(bool playOnAwake) { _playOnAwake = playOnAwake; }
  /// No particle is born while this many are alive.
  int32_t MaxParticles() const { return _maxParticles; }
  void SetMaxParticles(int32_t count) { _maxParticles = count < 0 ? 0 : count; }

  /// The emission settings.
  ParticleEmissionModule Emission() { return ParticleEmissionModule(*this); }
  /// The emission shape settings.
  ParticleShapeModule Shape() { return ParticleShapeModule(*this); }

  /// Seconds into the current emission cycle.
  float PlaybackTime() const { return _time; }
  /// The number of live particles.
  int32_t ParticleCount() const { return static_cast<int32_t>(_particles.size()); }
  /// Copies up to out.size() live particles into `out`; returns how many.
  int32_t GetParticles(std::span<Particle> out) const;

  /// Advances the simulation by `seconds`: ages and moves the live particles,
  /// removes those whose lifetime is up, then gives birth to new ones. The
  /// engine calls it once per frame; tests may call it directly.
  void Simulate(float seconds);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnBeforeFirstFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class ParticleEmissionModule;
  friend class ParticleShapeModule;

  void Emit(int count);
  Vector3 ShapePoint(Vector3& direction);
  void RebuildTriangleAreas(const platform::Mesh& mesh);

  // Settings, reflected and copied with templates.
  MinMaxCurve::Mode _startLifetimeMode = MinMaxCurve::Mode::Constant;
  float _startLifetimeMin = 5.0f;
  float _startLifetimeMax = 5.0f;
  float _startSpeed = 5.0f;
  float _startSize = 1.0f;
  Color _startColor = Color::White();
  float _duration = 5.0f;
  bool _loop = true;
  bool _playOnAwake = true;
  int32_t _maxParticles = 1000;
  bool _emissionEnabled = true;
  float _rateOverTime = 10.0f;
  ParticleShapeType _shapeType = ParticleShapeType::Sphere;
  float _shapeRadius = 1.0f;
  Ref<platform::Mesh> _shapeMesh;

  // Playback state.
  std::vector<Particle> _particles;
  bool _playing = false;
  bool _emitting = false;
  bool _awakeDone = false;
  float _time = 0.0f;
  float _emitCarry = 0.0f;
  SeededRandom _random{0};
  // Cumulative triangle areas of the shape mesh, rebuilt when it changes.
  std::vector<float> _triangleAreas;
  ObjectId _areasMesh;
  uint64_t _areasVersion = 0;
};

}  // namespace platform
