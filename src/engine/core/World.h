#pragma once
// The world owns the current scene and runs frames.
//
// Each frame, in this order:
//   1. input: the backend fills this frame's snapshot;
//   2. a scene load requested in the last frame replaces the scene;
//   3. components that became active and enabled and have not started get
//      their before-first-frame hook;
//   4. zero or more physics steps: components' physics-step hooks, then each
//      system's physics work (bodies, triggers);
//   5. pointer-on-collider notifications (systems);
//   6. the frame hooks;
//   7. routines step, then systems that update after them (tweens);
//   8. the after-frame hooks;
//   9. systems place cameras;
//  10. systems render;
//  11. delayed destroys that are due run; destroyed objects are freed.
//
// One world runs in each context; platform calls reach the current context's
// as World::Current().

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/InputBackend.h"
#include "platform/engine.h"

namespace engine {

class Context;

/// An engine module that takes part in the frame (physics, tweens, cameras, rendering).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  /// After the components' physics-step hooks of one step.
  virtual void PhysicsStep(float /*stepDuration*/) {}
  /// Pointer-on-collider notifications, once per frame.
  virtual void PointerEvents() {}
  /// After the routines of the frame.
  virtual void AfterRoutines() {}
  /// Placing cameras and computing their focus, after the after-frame hooks.
  virtual void PlaceCameras() {}
  /// Drawing the frame.
  virtual void Render() {}
  /// The scene is about to be replaced or cleared.
  virtual void SceneUnloading() {}
  /// The placement of a watched transform changed (its own or a parent's).
  virtual void PlacementChanged(platform::Transform& /*transform*/) {}
};

struct WorldSettings {
  ClockSettings clock;
};

/// The engine modules every world runs, in frame order (physics, scene
/// content, tweens, cameras). Each module's folder defines its factory.
std::vector<std::unique_ptr<WorldSystem>> MakeBuiltInSystems();

class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world running in the current context, or null.
  static World* Current();

  /// While one lives, no world is current, so that a short-lived one can be
  /// made and ended beside the running one (a picture drawn off-screen);
  /// the world it set aside is current again after.
  class Aside {
   public:
    Aside();
    ~Aside();
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

   private:
    World* _world;
  };

  /// Runs one frame of `frameDuration` seconds.
  void Step(double frameDuration);
  /// Runs `count` frames of `frameDuration` seconds each.
  void StepFrames(int count, double frameDuration = 1.0 / 60.0);

  void SetInput(InputBackend* input) { _inputBackend = input; }
  /// Systems are stepped in the order added; the world does not own them.
  void AddSystem(WorldSystem& system);
  void RemoveSystem(WorldSystem& system);
  /// The first system of type T (built-in ones included), or null.
  template <class T>
  T* FindSystem() const {
    for (WorldSystem* system : _systems) {
      if (auto* typed = dynamic_cast<T*>(system)) return typed;
    }
    return nullptr;
  }

  /// Builds the scene of a build index into the (empty) current scene.
  using SceneBuilder = std::function<void(int buildIndex)>;
  void SetSceneBuilder(SceneBuilder builder) { _sceneBuilder = std::move(builder); }
  void RequestSceneLoad(int buildIndex) { _requestedScene = buildIndex; }
  int ActiveBuildIndex() const { return _activeBuildIndex; }
  /// Destroys every scene object and frees them now.
  void ClearScene();

  // >>clock
  double TimeSinceStart() const { return _timeSinceStart; }
  float FrameDuration() const { return static_cast<float>(_frameDuration); }
  float PhysicsStepDuration() const { return static_cast<float>(_settings.clock.physicsStep); }
  bool InPhysicsStep() const { return _inPhysicsStep; }
  int FrameCount() const { return _frameCount; }

  const platform::InputState& Input() const { return _input; }

  // >>scene internals, for the platform implementation
  std::vector<std::unique_ptr<platform::SceneObject>>& Roots() { return _roots; }
  void RegisterComponent(platform::Component& component);
  /// Tells the systems that a watched transform moved.
  void PlacementChanged(platform::Transform& transform) {
    for (WorldSystem* system : _systems) system->PlacementChanged(transform);
  }
  /// Brings the component's entries in the hook passes in line with whether
  /// its per-frame hooks may run; called whenever it starts, becomes active and
  /// enabled or stops being so, or is destroyed.
  void RefreshPasses(platform::Component& component);
  void RequestStart(platform::Component& component);
  void StartRoutine(platform::Component& owner, platform::Routine routine);
  void StopRoutines(const platform::Component& owner);
  void ScheduleDestroy(platform::Object& object, float delaySeconds);
  /// Live components in creation order.
  const std::vector<platform::Component*>& AllComponents() const { return _all; }

  /// Runs a hook, catching and logging whatever it throws.
  template <class Fn>
  static void Guard(platform::Component& component, std::string_view hook, Fn&& fn) {
    try {
      fn();
    } catch (const std::exception& error) {
      LogHookError(component, hook, error.what());
    } catch (...) {
      LogHookError(component, hook, "unknown error");
    }
  }
  static void LogHookError(platform::Component& component, std::string_view hook, std::string_view what);

 private:
  struct RunningRoutine {
    platform::Component* owner;
    platform::ObjectId ownerId;
    platform::Routine::Handle handle;
    double resumeAt;
    bool stopped;
  };
  struct DelayedDestroy {
    platform::Ref<platform::Object> object;
    double dueAt;
  };

  // One entry per component whose class overrides the pass's hook, in creation
  // order. `call` is null while the component may not run (not active and
  // enabled, not started, or destroyed): a pass reads only this array, and
  // touches a component only when its hook runs.
  struct PassEntry {
    platform::Component* component;
    platform::HookCall call;
  };
  static constexpr int kPhysicsStepPass = 0;
  static constexpr int kFramePass = 1;
  static constexpr int kAfterFramePass = 2;
  static constexpr int kPassCount = 3;

  void LoadRequestedScene();
  void StartPending();
  template <int Pass>
  void RunPass();
  void StepRoutines();
  /// Frees stopped routines and those of destroyed components.
  void FreeStoppedRoutines();
  /// Resumes a routine until its next wait; false when it has finished.
  bool Resume(RunningRoutine& routine);
  void RunDueDestroys();
  void CompactLists();

  Context* _context;
  WorldSettings _settings;
  InputBackend* _inputBackend = nullptr;
  platform::InputState _input;
  std::vector<WorldSystem*> _systems;
  // The engine's own modules, made by InstallBuiltInSystems; stepped first.
  std::vector<std::unique_ptr<WorldSystem>> _builtIn;
  SceneBuilder _sceneBuilder;
  int _requestedScene = -1;
  int _activeBuildIndex = -1;
  std::vector<std::unique_ptr<platform::SceneObject>> _roots;

  double _timeSinceStart = 0;
  double _frameDuration = 0;
  double _physicsCarry = 0;
  bool _inPhysicsStep = false;
  int _frameCount = 0;

  std::vector<platform::Component*> _all;
  std::vector<PassEntry> _passes[kPassCount];
  std::vector<platform::Component*> _pendingStart;
  std::vector<platform::Component*> _startBatch;
  std::vector<RunningRoutine> _routines;
  int _resumeDepth = 0;
  // Set when a component with running routines is destroyed.
  bool _routineOwnersDestroyed = false;
  std::vector<DelayedDestroy> _delayed;
};

}  // namespace engine
