#pragma once
// Tweens: values that move from a start to an end over time, and timelines
// that call back at given times.
//
//   Tween::Position(transform, Vector3::Zero(), Speed{1.0f}).SetEase(Ease::InOutSine);
//   Tween::NewTimeline().InsertCallback(3.0f, [this] { OnSelectAnimationEnded(); }).SetLink(*this);
//
// Lifetimes: the engine owns every tween. A started tween runs to its end
// whether or not anyone keeps its handle; a handle only names it, and goes
// inactive once the tween has completed or been killed. A tween whose target
// (or linked object) is destroyed stops silently, without its completion
// callback. Loading or clearing a scene stops every tween. Tweens started
// while no world runs do nothing.
//
// Frame: every running tween is updated once per frame, after the routines,
// with the frame duration. A tween reads its start value at its first update,
// which is the next update after it was started: one started in a frame hook
// moves in that frame's update, one started inside a tween callback joins the
// next frame's. The update that completes a tween applies its end value
// exactly. Callbacks may start tweens and destroy objects.
//
// Storage is pooled: once warm, starting a tween and updating tweens allocate
// nothing, except that a std::function may allocate when a callback with a
// large capture is set.
//
// Threading: main thread only.

#include <cstdint>
#include <functional>

#include "platform/enum.h"
#include "platform/math.h"

namespace platform {

class Object;
class Transform;
class Camera;
class RectTransform;

/// Ease curves: progress from time fraction t in [0, 1]; each gives 0 at 0 and 1 at 1.
enum class Ease : int32_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
};
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic,
                                 OutCubic, InOutCubic, InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint,
                                 InExpo, OutExpo, InOutExpo, InCirc, OutCirc, InOutCirc)

/// The ease curves as functions.
struct Easing {
  /// The progress of `ease` at time fraction t (clamped to [0, 1]).
  /// InOutSine is 0.5 * (1 - cos(pi * t)).
  static float Evaluate(Ease ease, float t);
  /// from + (to - from) * Evaluate(ease, t).
  static float Lerp(float from, float to, float t, Ease ease) { return from + (to - from) * Evaluate(ease, t); }
};

/// How a repeating tween repeats.
enum class LoopType : int32_t {
  /// Every repetition runs from the start value to the end value again.
  Restart,
  /// Every repetition starts where the previous one ended and adds the same change.
  Incremental,
};
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(LoopType, Restart, Incremental)

/// How a rotation tween turns. Either way the rotation is applied as the start
/// Euler angles plus the change times the eased progress.
enum class RotateMode : int32_t {
  /// Each Euler angle changes by the end angle minus its start reading, and
  /// the end orientation is reached exactly.
  Default,
  /// Each Euler-angle change is taken the shorter way: an end angle above 360
  /// is first reduced modulo 360, and a change of more than 180 degrees either
  /// way becomes 360 minus its size the other way.
  Fast,
};
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(RotateMode, Default, Fast)

/// A speed in units per second (degrees per second for rotations), given
/// instead of a duration.
struct Speed {
  float unitsPerSecond = 0.0f;
};

/// How long one repetition of a tween lasts: seconds, or a Speed, in which case
/// the duration is the distance from start to end divided by the speed. For a
/// rotation the distance is the length of the vector of the three Euler-angle
/// changes; a rectangle's is the length of its four-number change. A zero
/// distance or a non-positive speed completes the tween at its first update.
struct TweenTiming {
  // Implicit, so that a plain number reads as seconds and Speed{...} as a speed.
  TweenTiming(float seconds) : value(seconds) {}
  TweenTiming(Speed speed) : value(speed.unitsPerSecond), bySpeed(true) {}
  float value;
  bool bySpeed = false;
};

namespace detail {
struct TweenAccess;

/// What the tween and timeline handles share.
template <class Self>
class TweenHandleBase {
 public:
  /// True from the start until the tween completes, is killed or loses its target.
  bool IsActive() const;
  /// Stops the tween where it is, without its completion callback.
  void Kill();
  /// Runs once when the tween completes: after its last repetition, never for
  /// an endless tween (unless it has no length and so ends at its first
  /// update). Replaces a callback set before.
  Self& OnComplete(std::function<void()> callback);
  /// Ties the tween to `object`: it stops silently once `object` is destroyed.
  Self& SetLink(Object& object);

 protected:
  friend struct TweenAccess;
  uint32_t _index = 0;
  uint32_t _generation = 0;  // 0 names no tween
};
}  // namespace detail

/// Names a tween other than a timeline. A default-constructed or finished
/// handle is inactive, and its setters do nothing.
class TweenHandle : public detail::TweenHandleBase<TweenHandle> {
 public:
  /// The curve of every repetition; a new tween has Tween::DefaultEase().
  TweenHandle& SetEase(Ease ease);
  /// Runs `count` repetitions in all (-1: endless; 0 and 1: once).
  TweenHandle& SetLoops(int32_t count, LoopType type = LoopType::Restart);
};

/// Names a timeline: callbacks at given times from its first update. It
/// completes when it reaches the time of its last callback.
class TimelineHandle : public detail::TweenHandleBase<TimelineHandle> {
 public:
  /// Calls `callback` in the first update at or after `time` seconds; a
  /// callback at time 0 runs in the first update. Callbacks due in the same
  /// update run in order of time, then of insertion.
  TimelineHandle& InsertCallback(float time, std::function<void()> callback);
};

/// Starting tweens.
struct Tween {
  /// Moves a transform's world position to `end`.
  static TweenHandle Position(Transform& target, Vector3 end, TweenTiming timing);
  /// Turns a transform's local rotation to the Euler angles `endEuler` (degrees).
  static TweenHandle LocalRotation(Transform& target, Vector3 endEuler, TweenTiming timing,
                                   RotateMode mode = RotateMode::Default);
  /// Changes a camera's normalised viewport rectangle to `end`.
  static TweenHandle ViewportRect(Camera& target, Rect end, TweenTiming timing);
  /// Moves the y of a rectangle transform's anchored position to `end`.
  static TweenHandle AnchoredPositionY(RectTransform& target, float end, TweenTiming timing);
  /// Runs a number from `from` to `to`, calling `onUpdate` with it on every
  /// update (the last call gets the end value exactly).
  static TweenHandle Value(float from, float to, TweenTiming timing, std::function<void(float)> onUpdate);
  /// Starts an empty timeline; add its callbacks with InsertCallback before
  /// its first update (an empty timeline completes there).
  static TimelineHandle NewTimeline();

  /// The ease of new tweens, for the whole process; Ease::OutQuad unless set.
  static Ease DefaultEase();
  static void SetDefaultEase(Ease ease);
};

// The shared handle members are defined once, in the engine.
extern template class detail::TweenHandleBase<TweenHandle>;
extern template class detail::TweenHandleBase<TimelineHandle>;

}  // namespace platform
