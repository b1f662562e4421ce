/*
 * Runs tweens from start to release. Begin fills a slot and queues it as pending; Update moves
 * pending tweens to the running list, steps them in start order and releases those that ended. A
 * step reads the start value once, advances the time, then applies an eased value or finishes with
 * the end value and the completion callback. _slots and _extras share one index and grow together.
 * Callbacks may start tweens and so reallocate both, which is why code that follows a callback
 * indexes them again instead of using an earlier reference.
 */
#include "engine/tween/TweenSystem.h"

#include <cmath>
#include <exception>

#include "engine/core/Context.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace engine {

namespace {

// Generations are unique in the process, so a handle kept from an earlier
// world, or from another context, never names a tween of this one.
uint32_t gNextGeneration = 1;

// Frame durations, and the start readings that speed-based durations come
// from, are floats: an elapsed time within this fraction of a duration has
// reached it, so that 90 frames of 1/60 s end a 1.5 s tween.
constexpr double kEndTolerance = 1e-6;

int ComponentCount(TweenSystem::Kind kind) {
  switch (kind) {
    case TweenSystem::Kind::Position:
    case TweenSystem::Kind::LocalRotation:
      return 3;
    case TweenSystem::Kind::ViewportRect:
      return 4;
    default:
      return 1;
  }
}

// The fast mode's change of one Euler angle from its reading `start` in [0, 360).
float ShorterAngleChange(float start, float end) {
  // Start 350 and end 370 give an end of 10 and a change of -340, which becomes +20: the short way
  // round through 360. An end of exactly 360 is kept, and from 0 its change comes out as 0.
  if (end > 360.0f) end = std::fmod(end, 360.0f);
  float change = end - start;
  if (change > 180.0f) {
    change -= 360.0f;
  } else if (change < -180.0f) {
    change += 360.0f;
  }
  return change;
}

}  // namespace

namespace {
// The current context's system.
struct CurrentTweenSystem {
  TweenSystem* system = nullptr;
};
}  // namespace

TweenSystem* TweenSystem::Current() { return Context::Current().State<CurrentTweenSystem>().system; }

TweenSystem::TweenSystem() { Context::Current().State<CurrentTweenSystem>().system = this; }

TweenSystem::~TweenSystem() {
  TweenSystem*& current = Context::Current().State<CurrentTweenSystem>().system;
  // A newer system may have registered itself since, and its entry must survive this one's
  // destruction.
  if (current == this) current = nullptr;
}

std::unique_ptr<WorldSystem> MakeTweenSystem() { return std::make_unique<TweenSystem>(); }

// >>starting and configuring

void TweenSystem::Begin(const Start& start, uint32_t& index, uint32_t& generation) {
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    index = static_cast<uint32_t>(_slots.size());
    _slots.emplace_back();
    _extras.emplace_back();
  }
  generation = gNextGeneration++;
  // On wrap-around 0 is skipped, because handles use it to mean "no tween".
  if (gNextGeneration == 0) gNextGeneration = 1;

  Slot& slot = _slots[index];
  // Resets loops, elapsed time and flags left by the slot's last tween. The callbacks, link and
  // entries in _extras were already cleared by Release.
  slot = Slot{};
  slot.target = platform::Ref<platform::Object>(start.target);
  slot.duration = start.timing.value;
  slot.bySpeed = start.timing.bySpeed;
  slot.generation = generation;
  slot.kind = start.kind;
  slot.state = State::Pending;
  slot.ease = platform::Tween::DefaultEase();
  slot.mode = start.mode;

  Extra& extra = _extras[index];
  for (int i = 0; i < 4; ++i) {
    extra.start[i] = start.from[i];
    extra.end[i] = start.end[i];
  }
  _pending.push_back(index);
}

TweenSystem::Slot* TweenSystem::Live(uint32_t index, uint32_t generation) {
  if (index >= _slots.size()) return nullptr;
  Slot& slot = _slots[index];
  // A Done slot counts as dead even before Release, so a finished or killed tween can't be
  // configured any more.
  if (slot.generation != generation || (slot.state != State::Pending && slot.state != State::Running)) return nullptr;
  return &slot;
}

const TweenSystem::Slot* TweenSystem::Live(uint32_t index, uint32_t generation) const {
  return const_cast<TweenSystem*>(this)->Live(index, generation);
}

void TweenSystem::Kill(uint32_t index, uint32_t generation) {
  // Marks the tween without freeing its slot, so a callback can kill the very tween being stepped.
  // The next step or update releases it, and onComplete does not run.
  if (Slot* slot = Live(index, generation)) slot->state = State::Done;
}

void TweenSystem::SetEase(uint32_t index, uint32_t generation, platform::Ease ease) {
  if (Slot* slot = Live(index, generation)) slot->ease = ease;
}

void TweenSystem::SetLoops(uint32_t index, uint32_t generation, int32_t count, platform::LoopType type) {
  if (Slot* slot = Live(index, generation)) {
    // Any negative count means endless, and 0 is treated as a single run.
    slot->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
    slot->loopType = type;
  }
}

void TweenSystem::SetOnComplete(uint32_t index, uint32_t generation, std::function<void()> callback) {
  if (Live(index, generation)) _extras[index].onComplete = std::move(callback);
}

void TweenSystem::SetOnUpdate(uint32_t index, uint32_t generation, std::function<void(float)> callback) {
  if (Live(index, generation)) _extras[index].onUpdate = std::move(callback);
}

void TweenSystem::SetLink(uint32_t index, uint32_t generation, platform::Object& object) {
  if (Slot* slot = Live(index, generation)) {
    // The flag tells a tween that was never linked from one whose linked object has since gone;
    // both read as a null link.
    slot->linked = true;
    _extras[index].link = platform::Ref<platform::Object>(&object);
  }
}

void TweenSystem::InsertCallback(uint32_t index, uint32_t generation, float time, std::function<void()> callback) {
  Slot* slot = Live(index, generation);
  if (!slot || slot->kind != Kind::Timeline) return;
  // Negative times become 0. An entry inserted after its time has passed still fires, at the next
  // search for due entries.
  _extras[index].entries.push_back({time < 0.0f ? 0.0f : time, false, std::move(callback)});
}

size_t TweenSystem::ActiveCount() const {
  size_t count = 0;
  for (const Slot& slot : _slots) count += slot.state == State::Pending || slot.state == State::Running;
  return count;
}

// >>the frame

void TweenSystem::AfterRoutines() {
  const World* world = World::Current();
  // Without a world the step is zero, yet pending tweens still join and zero-length ones still
  // finish.
  Update(world ? world->FrameDuration() : 0.0f);
}

void TweenSystem::SceneUnloading() {
  for (Slot& slot : _slots) {
    // Marks the tweens and leaves the lists alone; the next Update releases the slots, and no
    // completion callback runs.
    if (slot.state == State::Pending || slot.state == State::Running) slot.state = State::Done;
  }
}

void TweenSystem::Update(float dt) {
  for (uint32_t index : _pending) {
    if (_slots[index].state == State::Pending) {
      _slots[index].state = State::Running;
      _running.push_back(index);
    } else {
      // Killed before its first update, so it never reads a start value or touches its target.
      Release(index);
    }
  }
  _pending.clear();

  // Tweens started by callbacks go to _pending, so _running keeps its length.
  size_t kept = 0;
  const size_t count = _running.size();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t index = _running[i];
    if (Step(index, dt)) {
      // Closes gaps in place and keeps the start order: if 7 ends in the list 4, 7, 9, the list
      // becomes 4, 9. kept never passes i, so no unread entry is overwritten.
      _running[kept++] = index;
    } else {
      Release(index);
    }
  }
  _running.resize(kept);
}

bool TweenSystem::Step(uint32_t index, float dt) {
  Slot& slot = _slots[index];
  if (slot.state != State::Running) return false;
  platform::Object* target = slot.target.Get();
  // Values and timelines have a null target by design; for the other kinds null means the object
  // is gone, and the tween stops without completing.
  const bool targetGone = !target && slot.kind != Kind::Value && slot.kind != Kind::Timeline;
  if (targetGone || (slot.linked && !_extras[index].link.Get())) {
    slot.state = State::Done;
    return false;
  }
  if (slot.kind == Kind::Timeline) return StepTimeline(index, dt);
  if (!slot.started) ReadStart(index, target);

  slot.elapsed += dt;
  const double duration = slot.duration;
  // A zero duration finishes at the first update whatever the loop count, endless included, and
  // never reaches the division below.
  if (duration <= 0.0) return Finish(index, target);
  if (slot.elapsed >= duration * (1.0 - kEndTolerance)) {
    // One long frame can complete several repetitions. With a duration of 1.5 and 3.2 s elapsed,
    // passed is 2; with 3 loops the tween goes on at repetition 2 with 0.2 s elapsed, while with 2
    // loops it finishes.
    const auto passed = static_cast<int64_t>(std::floor(slot.elapsed / duration + kEndTolerance));
    if (slot.loops >= 0 && slot.repetition + passed >= slot.loops) return Finish(index, target);
    slot.repetition += passed;
    // The tolerance can count a repetition just before its full duration, which would leave a tiny
    // negative remainder; max lifts it to 0.
    slot.elapsed = std::max(0.0, slot.elapsed - static_cast<double>(passed) * duration);
    if (slot.loopType == platform::LoopType::Incremental) IncrementalBase(index, slot.repetition, slot.base);
  }

  const float progress = platform::Easing::Evaluate(slot.ease, static_cast<float>(slot.elapsed) * slot.perSecond);
  float values[4];
  // Components the kind doesn't use have a change of 0, so all four can be computed without asking
  // for the kind.
  for (int i = 0; i < 4; ++i) values[i] = slot.base[i] + slot.change[i] * progress;
  Apply(index, target, values);
  // An update callback may have killed the tween, or grown _slots and left the slot reference
  // dangling.
  return _slots[index].state == State::Running;
}

bool TweenSystem::StepTimeline(uint32_t index, float dt) {
  Slot& slot = _slots[index];
  slot.elapsed += dt;
  // The margin is absolute up to one second and relative beyond: 1e-6 s at first, 2e-5 s at 20 s
  // elapsed.
  const double reached = slot.elapsed + kEndTolerance * std::max(1.0, slot.elapsed);
  while (true) {
    // The earliest due entry; entries are few, and callbacks may insert more.
    std::vector<TimelineEntry>& entries = _extras[index].entries;
    size_t next = entries.size();
    // Picks the earliest unfired entry that is due. The strict comparison lets the first inserted
    // win between equal times.
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i].fired && entries[i].time <= reached &&
          (next == entries.size() || entries[i].time < entries[next].time)) {
        next = i;
      }
    }
    if (next == entries.size()) break;
    // Marked before the call so the next search passes over it. The call may insert entries and
    // reallocate the vector, so the search starts afresh each time.
    entries[next].fired = true;
    std::function<void()> callback = std::move(entries[next].callback);
    entries[next].callback = nullptr;
    Call(callback);
    if (_slots[index].state != State::Running) return false;
  }
  // Any entry still waiting keeps the timeline running; otherwise it finishes.
  for (const TimelineEntry& entry : _extras[index].entries) {
    if (!entry.fired) return true;
  }
  return Finish(index, nullptr);
}

void TweenSystem::ReadStart(uint32_t index, platform::Object* target) {
  Slot& slot = _slots[index];
  Extra& extra = _extras[index];
  switch (slot.kind) {
    case Kind::Position: {
      const platform::Vector3 p = static_cast<platform::Transform*>(target)->Position();
      extra.start[0] = p.x, extra.start[1] = p.y, extra.start[2] = p.z;
      break;
    }
    case Kind::LocalRotation: {
      const platform::Vector3 e = static_cast<platform::Transform*>(target)->LocalEulerAngles();
      extra.start[0] = e.x, extra.start[1] = e.y, extra.start[2] = e.z;
      break;
    }
    case Kind::ViewportRect: {
      const platform::Rect r = static_cast<platform::Camera*>(target)->ViewportRect();
      extra.start[0] = r.x, extra.start[1] = r.y, extra.start[2] = r.width, extra.start[3] = r.height;
      break;
    }
    case Kind::AnchoredPositionY:
      // A single-component kind keeps its value in element 0, where Apply looks for it.
      extra.start[0] = static_cast<platform::RectTransform*>(target)->AnchoredPosition().y;
      break;
    case Kind::Value:
    case Kind::Timeline:
      break;
  }

  const int count = ComponentCount(slot.kind);
  double squaredDistance = 0.0;
  for (int i = 0; i < 4; ++i) {
    float change = 0.0f;
    if (i < count) {
      change = slot.kind == Kind::LocalRotation && slot.mode == platform::RotateMode::Fast
                   ? ShorterAngleChange(extra.start[i], extra.end[i])
                   : extra.end[i] - extra.start[i];
    }
    slot.base[i] = extra.start[i];
    slot.change[i] = change;
    squaredDistance += static_cast<double>(change) * change;
  }
  // Until now duration held a speed. A move by (3, 4, 0) covers 5 units, so at speed 2 it becomes
  // 2.5 s. No distance or a speed that isn't positive gives 0, which ends the tween in this same
  // step.
  if (slot.bySpeed) {
    const double speed = slot.duration;
    const double distance = std::sqrt(squaredDistance);
    slot.duration = speed > 0.0 && distance > 0.0 ? static_cast<float>(distance / speed) : 0.0f;
  }
  slot.perSecond = slot.duration > 0.0f ? 1.0f / slot.duration : 0.0f;
  slot.started = true;
}

void TweenSystem::IncrementalBase(uint32_t index, int64_t repetition, float out[4]) const {
  const Slot& slot = _slots[index];
  const Extra& extra = _extras[index];
  for (int i = 0; i < 4; ++i) {
    // Worked out from the original start rather than added to the last base, so rounding doesn't
    // build up. A rotation from 10 that changes by 90 stands at 460 after 5 repetitions, which is
    // stored as 100.
    double value = extra.start[i] + static_cast<double>(slot.change[i]) * static_cast<double>(repetition);
    // Whole turns dropped in double keep an endless spin's angles small and exact.
    if (slot.kind == Kind::LocalRotation) value = std::fmod(value, 360.0);
    out[i] = static_cast<float>(value);
  }
}

inline void TweenSystem::Apply(uint32_t index, platform::Object* target, const float v[4]) {
  switch (_slots[index].kind) {
    case Kind::Position:
      static_cast<platform::Transform*>(target)->SetPosition({v[0], v[1], v[2]});
      break;
    case Kind::LocalRotation:
      static_cast<platform::Transform*>(target)->SetLocalRotation(platform::Quaternion::Euler(v[0], v[1], v[2]));
      break;
    case Kind::ViewportRect:
      static_cast<platform::Camera*>(target)->SetViewportRect({v[0], v[1], v[2], v[3]});
      break;
    case Kind::AnchoredPositionY: {
      auto* rect = static_cast<platform::RectTransform*>(target);
      // The current position is read again so that x keeps whatever other code has set during the
      // tween.
      platform::Vector2 position = rect->AnchoredPosition();
      position.y = v[0];
      rect->SetAnchoredPosition(position);
      break;
    }
    case Kind::Value:
      CallOnUpdate(index, v[0]);
      break;
    case Kind::Timeline:
      break;
  }
}

void TweenSystem::CallOnUpdate(uint32_t index, float value) {
  std::function<void(float)> callback = std::move(_extras[index].onUpdate);
  _extras[index].onUpdate = nullptr;
  Call(callback, value);
  // Keep it unless the callback set a new one.
  Extra& extra = _extras[index];
  // The callback is put back even after it threw, because Call swallows the exception; a value
  // tween then goes on calling it.
  if (!extra.onUpdate) extra.onUpdate = std::move(callback);
}

bool TweenSystem::Finish(uint32_t index, platform::Object* target) {
  Slot& slot = _slots[index];
  if (slot.kind != Kind::Timeline) {
    float end[4];
    // From 2 to 5 in 3 incremental loops ends at 2 + 3 * 3 = 11. Otherwise the requested end is
    // applied as given, free of rounding from base plus change.
    const bool increments = slot.loopType == platform::LoopType::Incremental && slot.loops > 1;
    if (increments) {
      IncrementalBase(index, slot.loops, end);
    } else {
      for (int i = 0; i < 4; ++i) end[i] = _extras[index].end[i];
    }
    Apply(index, target, end);
    if (_slots[index].state != State::Running) return false;  // killed by its update callback
  }
  // Done before the callback, so IsActive is already false inside onComplete. The slot isn't in
  // _free yet, so a tween started there can't take it over.
  _slots[index].state = State::Done;
  std::function<void()> callback = std::move(_extras[index].onComplete);
  _extras[index].onComplete = nullptr;
  Call(callback);
  return false;
}

// The caller must also drop the index from its list, or the slot's next tween would be listed
// twice.
void TweenSystem::Release(uint32_t index) {
  Slot& slot = _slots[index];
  slot.state = State::Free;
  slot.target = nullptr;
  Extra& extra = _extras[index];
  extra.link = nullptr;
  extra.onComplete = nullptr;
  extra.onUpdate = nullptr;
  extra.entries.clear();  // keeps its capacity for the slot's next timeline
  _free.push_back(index);
}

template <class Fn, class... Args>
void TweenSystem::Call(Fn& callback, Args... args) {
  if (!callback) return;
  // Catching here lets the remaining tweens of the update run, and lets the caller finish its own
  // bookkeeping after the call.
  try {
    callback(args...);
  } catch (const std::exception& error) {
    platform::Log::Format("Exception in a tween callback: {0}", error.what());
  } catch (...) {
    platform::Log::Info("Exception in a tween callback: unknown error");
  }
}

}  // namespace engine
