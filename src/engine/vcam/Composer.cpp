#include <cmath>

#include "platform/vcam.h"

namespace platform {
namespace {

// The share of the remaining error that one step of `deltaTime` removes.
// Exponential decay: after t seconds exp(-t / tau) of the error is left,
// however t is cut into frames, and never less than none of it.
float Response(float damping, float deltaTime) {
  if (damping <= 0.0f) return 1.0f;
  if (deltaTime <= 0.0f) return 0.0f;
  return 1.0f - std::exp(-deltaTime / (damping * Composer::kSecondsPerDamping));
}

// Yaw and pitch, in degrees, of an upright camera that sees direction
// `toPoint` at viewport position `screen`. The view direction of that
// position in camera space is n; the yaw makes the horizontal part of the
// direction meet n.x, then the pitch turns the rest onto n in the y-z plane.
void AimAngles(Vector3 toPoint, Vector2 screen, float fieldOfView, float aspect, float fallbackYaw, float& yaw,
               float& pitch) {
  const Vector3 d = toPoint.Normalized();
  const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  const Vector3 n =
      Vector3{tanHalf * aspect * (2.0f * screen.x - 1.0f), tanHalf * (2.0f * screen.y - 1.0f), 1.0f}.Normalized();

  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  float yawRadians = fallbackYaw * Mathf::Deg2Rad;
  // Straight above or below, the heading is free: keep the last one.
  if (horizontal > kNormalizeEpsilon) {
    yawRadians = std::atan2(d.x, d.z) - std::asin(Mathf::Clamp(n.x / horizontal, -1.0f, 1.0f));
  }
  // The depth of d once the yaw is taken out; the height d.y stays.
  const float depth = d.x * std::sin(yawRadians) + d.z * std::cos(yawRadians);
  const float pitchRadians = std::atan2(depth, d.y) - std::atan2(n.z, n.y);
  yaw = Mathf::Repeat(yawRadians * Mathf::Rad2Deg, 360.0f);
  pitch = Mathf::DeltaAngle(0.0f, pitchRadians * Mathf::Rad2Deg);
}

Vector3 TrackedPointOf(const VirtualCamera* virtualCamera, const Vector3& offset, const Vector3& fallback) {
  if (!virtualCamera) return fallback;
  const Transform* target = virtualCamera->LookAt().Get();
  if (!target) return virtualCamera->GetTransform().Position();
  return target->Position() + target->Rotation() * offset;
}

}  // namespace

DUOSCOPE_DEFINE_COMPONENT(Composer)

void Composer::Reflect(TypeBuilder<Composer>& type) {
  using member::kSerialized;
  type.Property("trackedObjectOffset", &Composer::TrackedObjectOffset, &Composer::SetTrackedObjectOffset, kSerialized)
      .Property("horizontalDamping", &Composer::HorizontalDamping, &Composer::SetHorizontalDamping, kSerialized)
      .Property("verticalDamping", &Composer::VerticalDamping, &Composer::SetVerticalDamping, kSerialized)
      .Property("screenPosition", &Composer::ScreenPosition, &Composer::SetScreenPosition, kSerialized)
      .ReadOnlyProperty("trackedPoint", &Composer::TrackedPoint);
}

Vector3 Composer::TrackedPoint() const {
  return TrackedPointOf(GetVirtualCamera(), _trackedObjectOffset, GetTransform().Position());
}

// A stage that comes back takes its aim at once rather than damping from
// wherever it was when it went away.
void Composer::OnEnable() { _aiming = false; }

void Composer::Apply(const PipelineContext& context, VirtualCameraState& state) {
  if (!context.virtualCamera.LookAt()) {
    _aiming = false;
    return;
  }
  const Vector3 toPoint =
      TrackedPointOf(&context.virtualCamera, _trackedObjectOffset, state.position) - state.position;
  if (toPoint.SqrMagnitude() <= kZeroSqrMagnitude) {
    // On the point itself there is no direction: hold the last aim.
    if (_aiming) state.orientation = Quaternion::Euler(_pitch, _yaw, 0.0f);
    return;
  }

  float yaw = 0.0f;
  float pitch = 0.0f;
  AimAngles(toPoint, _screenPosition, context.fieldOfView, context.aspect,
            _aiming ? _yaw : state.orientation.EulerAngles().y, yaw, pitch);
  if (_aiming && context.continuing) {
    yaw = _yaw + Mathf::DeltaAngle(_yaw, yaw) * Response(_horizontalDamping, context.deltaTime);
    pitch = _pitch + Mathf::DeltaAngle(_pitch, pitch) * Response(_verticalDamping, context.deltaTime);
  }
  _yaw = Mathf::Repeat(yaw, 360.0f);
  _pitch = pitch;
  _aiming = true;
  state.orientation = Quaternion::Euler(_pitch, _yaw, 0.0f);
}

}  // namespace platform
