// The platform's clock and input readings, answered by the running world.

#include "engine/core/World.h"

namespace platform {

namespace {
engine::World* W() { return engine::World::Current(); }
}  // namespace

float Time::SinceStart() { return W() ? static_cast<float>(W()->TimeSinceStart()) : 0.0f; }
float Time::FrameDuration() { return W() ? W()->FrameDuration() : 0.0f; }
// With no world running this gives a step of 0.02 s, where the other clock readings give zero.
float Time::PhysicsStepDuration() { return W() ? W()->PhysicsStepDuration() : 0.02f; }
float Time::CurrentStep() {
  if (!W()) return 0.0f;
  // The same call serves both kinds of hook: inside a physics step it gives the fixed step,
  // elsewhere the frame's duration.
  return W()->InPhysicsStep() ? W()->PhysicsStepDuration() : W()->FrameDuration();
}
int Time::FrameCount() { return W() ? W()->FrameCount() : 0; }

namespace {
const InputState& Snapshot() {
  // Static because a reference is returned: without a world, callers still get an object that
  // outlives the call.
  static const InputState none;
  return W() ? W()->Input() : none;
}
}  // namespace

int32_t Input::TouchCount() { return Snapshot().touchCount; }
Touch Input::GetTouch(int32_t index) {
  const InputState& s = Snapshot();
  // An index that is negative or not below the touch count gives a default Touch, so stale array
  // entries are not handed out.
  return index >= 0 && index < s.touchCount ? s.touches[index] : Touch{};
}
Vector3 Input::PointerPosition() { return Snapshot().pointerPosition; }
bool Input::PointerWentDown() { return Snapshot().pointerWentDown; }
bool Input::PointerHeld() { return Snapshot().pointerHeld; }
bool Input::PointerWentUp() { return Snapshot().pointerWentUp; }
Vector2 Input::WheelDelta() { return Snapshot().wheelDelta; }
bool Input::GetKey(KeyCode key) { return Snapshot().keysHeld.test(static_cast<size_t>(key)); }
const InputState& Input::State() { return Snapshot(); }

}  // namespace platform
