// The platform's tween calls, answered by the running world's tween system.

#include "engine/core/Context.h"
#include "engine/tween/TweenSystem.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace platform {

namespace {

// Kept in the context's state, so the default is OutQuad until SetDefaultEase changes it there.
struct DefaultEaseState {
  Ease ease = Ease::OutQuad;
};

engine::TweenSystem* System() { return engine::TweenSystem::Current(); }

}  // namespace

namespace detail {
struct TweenAccess {
  template <class Handle>
  static Handle Start(const engine::TweenSystem::Start& start) {
    Handle handle;
    // With no running system nothing is begun and the handle keeps its default fields; otherwise
    // Begin writes the slot index and generation straight into it.
    if (engine::TweenSystem* system = System()) system->Begin(start, handle._index, handle._generation);
    return handle;
  }
  template <class Handle>
  static engine::TweenSystem* Reach(const Handle& handle) {
    // Begin never hands out generation 0, so 0 marks a handle that names no tween. A non-zero but
    // stale generation passes here and is turned away by the system's own lookup.
    return handle._generation != 0 ? System() : nullptr;
  }
  static uint32_t Index(const TweenHandleBase<TweenHandle>& h) { return h._index; }
  static uint32_t Index(const TweenHandleBase<TimelineHandle>& h) { return h._index; }
  static uint32_t Generation(const TweenHandleBase<TweenHandle>& h) { return h._generation; }
  static uint32_t Generation(const TweenHandleBase<TimelineHandle>& h) { return h._generation; }
};

template <class Self>
bool TweenHandleBase<Self>::IsActive() const {
  engine::TweenSystem* system = TweenAccess::Reach(*this);
  return system && system->IsActive(_index, _generation);
}

template <class Self>
void TweenHandleBase<Self>::Kill() {
  if (engine::TweenSystem* system = TweenAccess::Reach(*this)) system->Kill(_index, _generation);
}

// Returns the handle even when the tween is gone or was never started, so a chain of calls needs
// no checks between its links.
template <class Self>
Self& TweenHandleBase<Self>::OnComplete(std::function<void()> callback) {
  if (engine::TweenSystem* system = TweenAccess::Reach(*this)) {
    system->SetOnComplete(_index, _generation, std::move(callback));
  }
  return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenHandleBase<Self>::SetLink(Object& object) {
  if (engine::TweenSystem* system = TweenAccess::Reach(*this)) system->SetLink(_index, _generation, object);
  return static_cast<Self&>(*this);
}

// The member templates above are defined in this source file, so both handle types are
// instantiated here for other sources to link against.
template class TweenHandleBase<TweenHandle>;
template class TweenHandleBase<TimelineHandle>;
}  // namespace detail

using detail::TweenAccess;
using Kind = engine::TweenSystem::Kind;

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (engine::TweenSystem* system = TweenAccess::Reach(*this)) system->SetEase(_index, _generation, ease);
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int32_t count, LoopType type) {
  if (engine::TweenSystem* system = TweenAccess::Reach(*this)) system->SetLoops(_index, _generation, count, type);
  return *this;
}

TimelineHandle& TimelineHandle::InsertCallback(float time, std::function<void()> callback) {
  if (engine::TweenSystem* system = TweenAccess::Reach(*this)) {
    system->InsertCallback(_index, _generation, time, std::move(callback));
  }
  return *this;
}

TweenHandle Tween::Position(Transform& target, Vector3 end, TweenTiming timing) {
  // The end values are packed in the order in which TweenSystem reads the start and applies the
  // result. The start itself is read at the tween's first update, so moving the target before then
  // changes where the tween begins.
  return TweenAccess::Start<TweenHandle>(
      {.kind = Kind::Position, .target = &target, .end = {end.x, end.y, end.z}, .timing = timing});
}

TweenHandle Tween::LocalRotation(Transform& target, Vector3 endEuler, TweenTiming timing, RotateMode mode) {
  return TweenAccess::Start<TweenHandle>({.kind = Kind::LocalRotation,
                                          .target = &target,
                                          .end = {endEuler.x, endEuler.y, endEuler.z},
                                          .timing = timing,
                                          .mode = mode});
}

// The four components go in as x, y, width, height; a speed-based timing measures its distance
// over all four together.
TweenHandle Tween::ViewportRect(Camera& target, Rect end, TweenTiming timing) {
  return TweenAccess::Start<TweenHandle>(
      {.kind = Kind::ViewportRect, .target = &target, .end = {end.x, end.y, end.width, end.height}, .timing = timing});
}

TweenHandle Tween::AnchoredPositionY(RectTransform& target, float end, TweenTiming timing) {
  return TweenAccess::Start<TweenHandle>(
      {.kind = Kind::AnchoredPositionY, .target = &target, .end = {end}, .timing = timing});
}

TweenHandle Tween::Value(float from, float to, TweenTiming timing, std::function<void(float)> onUpdate) {
  TweenHandle handle =
      TweenAccess::Start<TweenHandle>({.kind = Kind::Value, .from = {from}, .end = {to}, .timing = timing});
  // The callback can be attached after the start because Begin merely queues the tween, and its
  // first value comes from a later update. Without a system, onUpdate is dropped and never runs.
  if (engine::TweenSystem* system = TweenAccess::Reach(handle)) {
    system->SetOnUpdate(TweenAccess::Index(handle), TweenAccess::Generation(handle), std::move(onUpdate));
  }
  return handle;
}

// A timeline has no duration of its own: it finishes once its entries have fired. One that is
// still empty at its first update finishes there, so insert the callbacks before that.
TimelineHandle Tween::NewTimeline() { return TweenAccess::Start<TimelineHandle>({.kind = Kind::Timeline}); }

Ease Tween::DefaultEase() { return engine::Context::Current().State<DefaultEaseState>().ease; }
// Begin copies the default into the new tween, so a change here leaves tweens already started as
// they were.
void Tween::SetDefaultEase(Ease ease) { engine::Context::Current().State<DefaultEaseState>().ease = ease; }

}  // namespace platform
