#pragma once
// The tween module's storage and frame work, behind platform/tween.h.
//
// Tweens live in pooled slots: a hot array read every update and a cold one
// with callbacks and timeline entries. Slots are recycled, and a handle names
// a slot together with a process-wide generation, so a stale handle never
// reaches the slot's next tween. Slots go back to the pool only at the start
// and end of an update, never inside a callback, so a callback can neither
// overwrite itself nor the tween being updated. Callbacks are moved out of
// their slot before they run, because tweens they start may grow the arrays.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace engine {

class TweenSystem final : public WorldSystem {
 public:
  enum class Kind : uint8_t { Position, LocalRotation, ViewportRect, AnchoredPositionY, Value, Timeline };

  TweenSystem();
  ~TweenSystem() override;

  /// The tween system of the running world, or null.
  static TweenSystem* Current();

  /// What a new tween does. `target` is null for values and timelines.
  struct Start {
    Kind kind;
    platform::Object* target = nullptr;
    float from[4] = {};  // values only; the others read theirs at the first update
    float end[4] = {};
    platform::TweenTiming timing = 0.0f;
    platform::RotateMode mode = platform::RotateMode::Default;
  };
  /// Starts a tween; it joins the next update. Returns its handle's index and generation.
  void Begin(const Start& start, uint32_t& index, uint32_t& generation);

  // >>handle operations: each does nothing when the handle is stale.
  bool IsActive(uint32_t index, uint32_t generation) const { return Live(index, generation) != nullptr; }
  void Kill(uint32_t index, uint32_t generation);
  void SetEase(uint32_t index, uint32_t generation, platform::Ease ease);
  void SetLoops(uint32_t index, uint32_t generation, int32_t count, platform::LoopType type);
  void SetOnComplete(uint32_t index, uint32_t generation, std::function<void()> callback);
  void SetOnUpdate(uint32_t index, uint32_t generation, std::function<void(float)> callback);
  void SetLink(uint32_t index, uint32_t generation, platform::Object& object);
  void InsertCallback(uint32_t index, uint32_t generation, float time, std::function<void()> callback);

  /// Advances every running tween by `dt` seconds; tweens started since the
  /// last update join first.
  void Update(float dt);
  /// Tweens started and not yet finished, killed or dropped (pending ones included).
  size_t ActiveCount() const;

  void AfterRoutines() override;
  /// Stops every tween: the scene they animate is going.
  void SceneUnloading() override;

 private:
  enum class State : uint8_t { Free, Pending, Running, Done };

  struct Slot {
    platform::Ref<platform::Object> target;
    float base[4] = {};      // where the current repetition starts
    float change[4] = {};    // what one repetition adds
    double elapsed = 0.0;    // seconds into the current repetition
    float duration = 0.0f;   // before the first update: the timing's seconds or speed
    float perSecond = 0.0f;  // 1 / duration
    int32_t loops = 1;       // repetitions in all; -1 endless
    int64_t repetition = 0;
    uint32_t generation = 0;
    Kind kind = Kind::Value;
    State state = State::Free;
    platform::Ease ease = platform::Ease::Linear;
    platform::LoopType loopType = platform::LoopType::Restart;
    platform::RotateMode mode = platform::RotateMode::Default;
    bool bySpeed = false;
    bool started = false;  // the first update has read the start value
    bool linked = false;
  };

  struct TimelineEntry {
    float time;
    bool fired;
    std::function<void()> callback;
  };

  struct Extra {
    float start[4] = {};
    float end[4] = {};
    platform::Ref<platform::Object> link;
    std::function<void()> onComplete;
    std::function<void(float)> onUpdate;
    std::vector<TimelineEntry> entries;
  };

  Slot* Live(uint32_t index, uint32_t generation);
  const Slot* Live(uint32_t index, uint32_t generation) const;
  /// Updates one tween; false once it has finished or stopped.
  bool Step(uint32_t index, float dt);
  bool StepTimeline(uint32_t index, float dt);
  void ReadStart(uint32_t index, platform::Object* target);
  /// The start of repetition `repetition` of an incremental tween.
  void IncrementalBase(uint32_t index, int64_t repetition, float out[4]) const;
  /// `target` is the live target (null for values and timelines).
  void Apply(uint32_t index, platform::Object* target, const float values[4]);
  void CallOnUpdate(uint32_t index, float value);
  /// Applies the end value and runs the completion callback; returns false.
  bool Finish(uint32_t index, platform::Object* target);
  void Release(uint32_t index);
  template <class Fn, class... Args>
  void Call(Fn& callback, Args... args);

  std::vector<Slot> _slots;
  std::vector<Extra> _extras;
  std::vector<uint32_t> _free;
  std::vector<uint32_t> _running;  // in start order
  std::vector<uint32_t> _pending;  // started since the last update began
};

}  // namespace engine
