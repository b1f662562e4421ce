#include "engine/core/World.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Access.h"
#include "engine/core/Context.h"
#include "engine/core/Destruction.h"
#include "engine/core/ObjectTable.h"

namespace engine {

using platform::Component;
using platform::ComponentAccess;

World* World::Current() { return Context::Current().RunningWorld(); }

World::Aside::Aside() : _world(Context::Current().RunningWorld()) { Context::Current().SetRunningWorld(nullptr); }

World::Aside::~Aside() { Context::Current().SetRunningWorld(_world); }

namespace {
// Waits are given in float seconds and game time runs in double: a wait of
// 0.1 that ends on a frame at 0.1 s is due, not one frame late.
constexpr double kWaitTolerance = 1e-6;

// The per-frame hook passes, indexed like World::_passes.
struct PassKind {
  platform::HookMask hook;
  std::string_view name;
  // The class's own call of the hook (see TypeInfo), and the virtual call used
  // when the class has none.
  platform::HookCall platform::TypeInfo::*typedCall;
  platform::HookCall virtualCall;
};
constexpr PassKind kPassKinds[] = {
    {platform::hooks::kPhysicsStep, "physics step", &platform::TypeInfo::physicsStepCall,
     [](Component& c) { ComponentAccess::PhysicsStep(c); }},
    {platform::hooks::kFrame, "frame", &platform::TypeInfo::frameCall, [](Component& c) { ComponentAccess::Frame(c); }},
    {platform::hooks::kAfterFrame, "after frame", &platform::TypeInfo::afterFrameCall,
     [](Component& c) { ComponentAccess::AfterFrame(c); }},
};
constexpr platform::HookMask kPassHooks =
    platform::hooks::kPhysicsStep | platform::hooks::kFrame | platform::hooks::kAfterFrame;
}  // namespace

World& RequireWorld() {
  if (!World::Current()) throw std::logic_error("no world is running");
  return *World::Current();
}

World::World(WorldSettings settings) : _context(&Context::Current()), _settings(settings) {
  if (_context->RunningWorld()) throw std::logic_error("a world is already running in this context");
  _context->SetRunningWorld(this);
  _builtIn = MakeBuiltInSystems();
  for (auto& system : _builtIn) AddSystem(*system);
}

World::~World() {
  ContextScope scope(*_context);
  ClearScene();
  for (auto& routine : _routines) routine.handle.destroy();
  _routines.clear();
  _systems.clear();
  _builtIn.clear();
  _context->SetRunningWorld(nullptr);
}

void World::AddSystem(WorldSystem& system) { _systems.push_back(&system); }

void World::RemoveSystem(WorldSystem& system) { std::erase(_systems, &system); }

void World::ClearScene() {
  ContextScope scope(*_context);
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
  ContextScope scope(*_context);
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
    RunPass<kPhysicsStepPass>();
    for (WorldSystem* system : _systems) system->PhysicsStep(PhysicsStepDuration());
    _inPhysicsStep = false;
  }
  for (WorldSystem* system : _systems) system->PointerEvents();

  RunPass<kFramePass>();
  StepRoutines();
  for (WorldSystem* system : _systems) system->AfterRoutines();
  RunPass<kAfterFramePass>();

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
  // Without a call: a new component has not started.
  for (int pass = 0; pass < kPassCount; ++pass) {
    if (!(hooks & kPassKinds[pass].hook)) continue;
    ComponentAccess::PassSlot(component, pass) = static_cast<uint32_t>(_passes[pass].size());
    _passes[pass].push_back({&component, nullptr});
  }
}

void World::RefreshPasses(Component& component) {
  if (!(ComponentAccess::Hooks(component) & kPassHooks)) return;
  const bool runnable = ComponentAccess::Runnable(component);
  const platform::TypeInfo* type = runnable ? &component.GetType() : nullptr;
  for (int pass = 0; pass < kPassCount; ++pass) {
    const uint32_t slot = ComponentAccess::PassSlot(component, pass);
    if (slot == ComponentAccess::kNoPassSlot) continue;
    platform::HookCall call = nullptr;
    if (type) {
      call = type->*kPassKinds[pass].typedCall;
      if (!call) call = kPassKinds[pass].virtualCall;
    }
    _passes[pass][slot].call = call;
  }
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
      RefreshPasses(*component);
      Guard(*component, "before first frame", [&] { ComponentAccess::BeforeFirstFrame(*component); });
    }
    _startBatch.clear();
  }
}

template <int Pass>
void World::RunPass() {
  // Components added during the pass wait for the next one: they have not
  // started. Each entry is read at its turn, so a hook that disables, enables
  // or destroys a later component changes whether that one runs in this pass.
  std::vector<PassEntry>& list = _passes[Pass];
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    const PassEntry entry = list[i];
    if (!entry.call) continue;
    Guard(*entry.component, kPassKinds[Pass].name, [&] { entry.call(*entry.component); });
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
  ++ComponentAccess::RoutineCount(owner);
  // Run to the first wait now. Routines it starts go after it and nothing is
  // erased while one runs, so its entry keeps its index (the vector may move).
  const size_t index = _routines.size() - 1;
  RunningRoutine started = _routines.back();
  const bool alive = Resume(started);
  RunningRoutine& entry = _routines[index];
  entry.resumeAt = started.resumeAt;
  // The first run may have destroyed its own component.
  if (!alive || entry.stopped || owner.IsDestroyed()) {
    entry.handle.destroy();
    _routines.erase(_routines.begin() + static_cast<std::ptrdiff_t>(index));
    --ComponentAccess::RoutineCount(owner);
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
  // Most components run none. A destroyed one's routines no longer resume
  // (its handle is stale), and a scene that goes destroys many at once: they
  // are freed together in one sweep, before the memory is.
  if (ComponentAccess::RoutineCount(owner) == 0) return;
  if (owner.IsDestroyed()) {
    _routineOwnersDestroyed = true;
    return;
  }
  for (auto& routine : _routines) {
    if (routine.owner == &owner) routine.stopped = true;
  }
  // A routine cannot be freed while it runs: then the entries are only marked,
  // and the routine step frees them.
  if (_resumeDepth == 0) FreeStoppedRoutines();
}

void World::FreeStoppedRoutines() {
  for (auto& routine : _routines) {
    if (!routine.handle) continue;
    // The owner's memory stays until the frame's end, after this sweep.
    const bool ownerDestroyed =
        !ObjectTable::Instance().IsAlive(routine.ownerId) || routine.owner->IsDestroyed();
    if (!routine.stopped && !ownerDestroyed) continue;
    routine.handle.destroy();
    routine.handle = {};
    if (!ownerDestroyed) --ComponentAccess::RoutineCount(*routine.owner);
  }
  std::erase_if(_routines, [](const RunningRoutine& r) { return !r.handle; });
  _routineOwnersDestroyed = false;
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
  FreeStoppedRoutines();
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
  if (_routineOwnersDestroyed && _resumeDepth == 0) FreeStoppedRoutines();
  auto gone = [](Component* c) { return c->IsDestroyed(); };
  std::erase_if(_all, gone);
  std::erase_if(_pendingStart, gone);
  for (int pass = 0; pass < kPassCount; ++pass) {
    // A destroyed component has no call, so only entries without one need a
    // look; the entries that move down learn their new slots.
    std::vector<PassEntry>& list = _passes[pass];
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const PassEntry entry = list[i];
      if (!entry.call && entry.component->IsDestroyed()) continue;
      if (kept != i) {
        list[kept] = entry;
        ComponentAccess::PassSlot(*entry.component, pass) = static_cast<uint32_t>(kept);
      }
      ++kept;
    }
    list.resize(kept);
  }
}

}  // namespace engine
