#include "engine/core/World.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Access.h"
#include "engine/core/Destruction.h"
#include "engine/core/ObjectTable.h"

namespace engine {

using platform::Component;
using platform::ComponentAccess;

World* World::_current = nullptr;

namespace {
// Waits are given in float seconds and game time runs in double: a wait of
// 0.1 that ends on a frame at 0.1 s is due, not one frame late.
constexpr double kWaitTolerance = 1e-6;
}  // namespace

World& RequireWorld() {
  if (!World::Current()) throw std::logic_error("no world is running");
  return *World::Current();
}

World::World(WorldSettings settings) : _settings(settings) {
  if (_current) throw std::logic_error("a world is already running");
  _current = this;
  _builtIn = MakeBuiltInSystems();
  for (auto& system : _builtIn) AddSystem(*system);
}

World::~World() {
  ClearScene();
  for (auto& routine : _routines) routine.handle.destroy();
  _routines.clear();
  _systems.clear();
  _builtIn.clear();
  _current = nullptr;
}

void World::AddSystem(WorldSystem& system) { _systems.push_back(&system); }

void World::RemoveSystem(WorldSystem& system) { std::erase(_systems, &system); }

void World::ClearScene() {
  for (WorldSystem* system : _systems) system->SceneUnloading();
  // Copy the list: destroy hooks may create or destroy other roots.
  std::vector<platform::SceneObject*> roots;
  for (auto& root : _roots) roots.push_back(root.get());
  for (auto* root : roots) platform::Destroy(root);
  _delayed.erase(std::remove_if(_delayed.begin(), _delayed.end(),
                                [](const DelayedDestroy& d) { return !d.object; }),
                 _delayed.end());
  CompactLists();
  FreeDestroyedObjects();
}

void World::StepFrames(int count, double frameDuration) {
  for (int i = 0; i < count; ++i) Step(frameDuration);
}

void World::Step(double measuredDuration) {
  const ClockStep clock = AdvanceClock(_physicsCarry, measuredDuration, _settings.clock);
  _frameDuration = clock.frameDuration;
  _physicsCarry = clock.carry;
  _timeSinceStart += clock.frameDuration;
  ++_frameCount;

  if (_inputBackend) _inputBackend->Fill(_input);

  LoadRequestedScene();
  StartPending();

  for (int i = 0; i < clock.physicsSteps; ++i) {
    _inPhysicsStep = true;
    RunPass<platform::hooks::kPhysicsStep>(_physicsStepList);
    for (WorldSystem* system : _systems) system->PhysicsStep(PhysicsStepDuration());
    _inPhysicsStep = false;
  }
  for (WorldSystem* system : _systems) system->PointerEvents();

  RunPass<platform::hooks::kFrame>(_frameList);
  StepRoutines();
  for (WorldSystem* system : _systems) system->AfterRoutines();
  RunPass<platform::hooks::kAfterFrame>(_afterFrameList);

  for (WorldSystem* system : _systems) system->PlaceCameras();
  for (WorldSystem* system : _systems) system->Render();

  RunDueDestroys();
  if (HasObjectsToFree()) {
    CompactLists();
    FreeDestroyedObjects();
  }
}

void World::LoadRequestedScene() {
  if (_requestedScene < 0) return;
  const int index = std::exchange(_requestedScene, -1);
  ClearScene();
  _activeBuildIndex = index;
  if (_sceneBuilder) _sceneBuilder(index);
  // Components of the new scene start in this same frame.
}

void World::RegisterComponent(Component& component) {
  _all.push_back(&component);
  const platform::HookMask hooks = ComponentAccess::Hooks(component);
  if (hooks & platform::hooks::kPhysicsStep) _physicsStepList.push_back(&component);
  if (hooks & platform::hooks::kFrame) _frameList.push_back(&component);
  if (hooks & platform::hooks::kAfterFrame) _afterFrameList.push_back(&component);
}

void World::RequestStart(Component& component) {
  if (ComponentAccess::Started(component) || ComponentAccess::PendingStart(component)) return;
  ComponentAccess::SetPendingStart(component, true);
  _pendingStart.push_back(&component);
}

void World::StartPending() {
  // Starting may enable more components; they join the next round of this loop.
  while (!_pendingStart.empty()) {
    _startBatch.swap(_pendingStart);
    for (Component* component : _startBatch) {
      ComponentAccess::SetPendingStart(*component, false);
      if (component->IsDestroyed() || ComponentAccess::Started(*component) || !component->IsActiveAndEnabled()) {
        continue;
      }
      ComponentAccess::SetStarted(*component);
      Guard(*component, "before first frame", [&] { ComponentAccess::BeforeFirstFrame(*component); });
    }
    _startBatch.clear();
  }
}

template <platform::HookMask Hook>
void World::RunPass(std::vector<Component*>& list) {
  // Components added during the pass wait for the next one: they have not started.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* component = list[i];
    if (!component->IsActiveAndEnabled() || !ComponentAccess::Started(*component)) continue;
    if constexpr (Hook == platform::hooks::kPhysicsStep) {
      Guard(*component, "physics step", [&] { ComponentAccess::PhysicsStep(*component); });
    } else if constexpr (Hook == platform::hooks::kFrame) {
      Guard(*component, "frame", [&] { ComponentAccess::Frame(*component); });
    } else {
      Guard(*component, "after frame", [&] { ComponentAccess::AfterFrame(*component); });
    }
  }
}

void World::LogHookError(Component& component, std::string_view hook, std::string_view what) {
  platform::Log::Format("Exception in {0} ({1} hook) on {2}: {3}", component.TypeName(), hook, component.Name(),
                        what);
}

// >>routines

void World::StartRoutine(Component& owner, platform::Routine routine) {
  platform::Routine::Handle handle = routine.Release();
  if (!handle) return;
  _routines.push_back({&owner, owner.Id(), handle, 0, false});
  // Run to the first wait now. The entry may move while the routine starts
  // others, so it is found again by its handle afterwards.
  RunningRoutine started = _routines.back();
  const bool alive = Resume(started);
  auto it = std::find_if(_routines.begin(), _routines.end(),
                         [&](const RunningRoutine& r) { return r.handle == handle; });
  if (it == _routines.end()) return;
  it->resumeAt = started.resumeAt;
  if (!alive || it->stopped) {
    it->handle.destroy();
    _routines.erase(it);
  }
}

bool World::Resume(RunningRoutine& routine) {
  ++_resumeDepth;
  routine.handle.resume();
  --_resumeDepth;
  auto& promise = routine.handle.promise();
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& error) {
      LogHookError(*routine.owner, "routine", error.what());
    } catch (...) {
      LogHookError(*routine.owner, "routine", "unknown error");
    }
    return false;
  }
  if (routine.handle.done()) return false;
  routine.resumeAt = promise.wait ? _timeSinceStart + promise.wait->Seconds() : 0;
  return true;
}

void World::StopRoutines(const Component& owner) {
  for (auto& routine : _routines) {
    if (routine.owner == &owner) routine.stopped = true;
  }
  // A routine cannot be freed while it runs: then the entries are only marked,
  // and the routine step frees them.
  if (_resumeDepth > 0) return;
  for (auto& routine : _routines) {
    if (routine.stopped && routine.handle) {
      routine.handle.destroy();
      routine.handle = {};
    }
  }
  std::erase_if(_routines, [](const RunningRoutine& r) { return !r.handle; });
}

void World::StepRoutines() {
  const size_t count = _routines.size();
  for (size_t i = 0; i < count; ++i) {
    RunningRoutine routine = _routines[i];
    if (routine.stopped || !routine.handle) continue;
    const bool ownerGone = !ObjectTable::Instance().IsAlive(routine.ownerId) ||
                           !routine.owner->GetSceneObject().ActiveInHierarchy();
    if (ownerGone) {
      _routines[i].stopped = true;
      continue;
    }
    if (_timeSinceStart + kWaitTolerance < routine.resumeAt) continue;
    const bool alive = Resume(routine);
    _routines[i].resumeAt = routine.resumeAt;
    if (!alive) _routines[i].stopped = true;
  }
  for (auto& routine : _routines) {
    if (routine.stopped && routine.handle) {
      routine.handle.destroy();
      routine.handle = {};
    }
  }
  std::erase_if(_routines, [](const RunningRoutine& r) { return !r.handle; });
}

// >>destruction

void World::ScheduleDestroy(platform::Object& object, float delaySeconds) {
  _delayed.push_back({platform::Ref<platform::Object>(object), _timeSinceStart + delaySeconds});
}

void World::RunDueDestroys() {
  if (_delayed.empty()) return;
  // Take the due entries out first: destroy hooks may schedule more.
  std::vector<platform::Ref<platform::Object>> due;
  std::erase_if(_delayed, [&](const DelayedDestroy& d) {
    if (!d.object) return true;
    if (d.dueAt > _timeSinceStart) return false;
    due.push_back(d.object);
    return true;
  });
  for (auto& object : due) platform::Destroy(object.Get());
}

void World::CompactLists() {
  auto gone = [](Component* c) { return c->IsDestroyed(); };
  std::erase_if(_all, gone);
  std::erase_if(_physicsStepList, gone);
  std::erase_if(_frameList, gone);
  std::erase_if(_afterFrameList, gone);
  std::erase_if(_pendingStart, gone);
}

}  // namespace engine
