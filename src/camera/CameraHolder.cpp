/*
 * Places a camera rig on a line through a target and steers the aim of up to two cameras on it.
 * Initialize stores the settings, finds the cameras, measures the target and applies the first
 * zoom; a later zoom change works out the line again and sets the rig's position from it. Trigger
 * contacts raise a flag that blocks zooming in until OnAfterFrame has spent it on a small
 * zoom-out. In the aligned modes OnFrame feeds one rig coordinate into the composers' tracked
 * offset, held within the target's bounds.
 */
#include "camera/CameraHolder.h"

#include <cmath>
#include <vector>

#include "camera/AutoFocusOffset.h"
#include "platform/time.h"
#include "puzzle/Consts.h"

namespace Duoscope {

using platform::Mathf;
using platform::Vector3;

DUOSCOPE_DEFINE_COMPONENT(CameraHolder)

void CameraHolder::Reflect(platform::TypeBuilder<CameraHolder>& type) {
  using platform::member::kPrivate;
  // _targetBounds has no reflected value kind; it is recomputed by Initialize.
  type.Property("CameraZoom", &CameraHolder::CameraZoom, &CameraHolder::SetCameraZoom)
      .ReadOnlyProperty("Camera1", &CameraHolder::Camera1)
      .ReadOnlyProperty("Camera2", &CameraHolder::Camera2)
      .ReadOnlyProperty("DefaultPosition", &CameraHolder::DefaultPosition)
      .Property("AlignAimTargetIntensity", &CameraHolder::AlignAimTargetIntensity,
                &CameraHolder::SetAlignAimTargetIntensity)
      .Field("_cameraZoom", &CameraHolder::_cameraZoom, kPrivate)
      .Field("_target", &CameraHolder::_target, kPrivate)
      .Field("_minDistanceToTarget", &CameraHolder::_minDistanceToTarget, kPrivate)
      .Field("_maxDistanceToTarget", &CameraHolder::_maxDistanceToTarget, kPrivate)
      .Field("_cameraPathwayLength", &CameraHolder::_cameraPathwayLength, kPrivate)
      .Field("_cameraPathwayDirection", &CameraHolder::_cameraPathwayDirection, kPrivate)
      .Field("_cameraPathwayOrigin", &CameraHolder::_cameraPathwayOrigin, kPrivate)
      .Field("_cameraPathwayOriginOffset", &CameraHolder::_cameraPathwayOriginOffset, kPrivate)
      .Field("_forcedZoomOut", &CameraHolder::_forcedZoomOut, kPrivate)
      .Field("_allowPenetrating", &CameraHolder::_allowPenetrating, kPrivate)
      .Field("_fixedCameraDirection", &CameraHolder::_fixedCameraDirection, kPrivate)
      .Field("_useZoom", &CameraHolder::_useZoom, kPrivate)
      .Field("_vcComposer1", &CameraHolder::_vcComposer1, kPrivate)
      .Field("_vcComposer2", &CameraHolder::_vcComposer2, kPrivate)
      .Field("_alignAimTargetMode", &CameraHolder::_alignAimTargetMode, kPrivate)
      .Field("_maxCameraAngle", &CameraHolder::_maxCameraAngle, kPrivate);
}

// >>initialization

void CameraHolder::Initialize(platform::Ref<platform::Transform> target, float minDistanceToTarget,
                              float maxDistanceToTarget, float maxCameraAngle, float defaultCameraZoom, bool useZoom,
                              bool allowPenetrating, bool disableAim, bool autoFocusNearest,
                              AlignAimTargetMode keepAimOffsetMode, bool fixedCameraDirection) {
  _target = target;
  _minDistanceToTarget = minDistanceToTarget;
  _maxDistanceToTarget = maxDistanceToTarget;
  _useZoom = useZoom;
  _allowPenetrating = allowPenetrating;
  _alignAimTargetMode = keepAimOffsetMode;
  _fixedCameraDirection = fixedCameraDirection;
  _maxCameraAngle = maxCameraAngle;
  // Runs last because it reads the settings back from the fields. The target must be set by now,
  // since its position is read there.
  InitializeInternal(defaultCameraZoom, disableAim, autoFocusNearest);
}

void CameraHolder::InitializeInternal(float defaultCameraZoom, bool disableAim, bool autoFocusNearest) {
  platform::Transform& rig = GetTransform();
  const int32_t layerCam1 = platform::Layers::NameToLayer(Consts::Layer_CAM1);
  const int32_t layerCam2 = platform::Layers::NameToLayer(Consts::Layer_CAM2);
  std::vector<platform::Camera*> cameras;
  GetSceneObject().GetComponentsInChildren(cameras);
  for (platform::Camera* camera : cameras) {
    const int32_t layer = camera->GetSceneObject().Layer();
    // If several cameras share a layer, the last one found is kept.
    if (layer == layerCam1) {
      _camera1 = camera;
    } else if (layer == layerCam2) {
      _camera2 = camera;
    }
  }

  // With distances 2 and 10 the pathway is 8 long, so in mode None without a pan a zoom of 0.25
  // puts the rig 2 + 0.25 * 8 = 4 units from the target.
  _cameraPathwayLength = _maxDistanceToTarget - _minDistanceToTarget;
  const Vector3 targetPosition = _target->Position();
  // Must be taken before the first zoom moves the rig, as it records the line from the rig's
  // starting place to the target. Zooming uses it when the camera direction is fixed.
  if (_alignAimTargetMode == AlignAimTargetMode::None) {
    _cameraPathwayDirection = (targetPosition - rig.Position()).Normalized();
    _cameraPathwayOrigin = targetPosition - _minDistanceToTarget * _cameraPathwayDirection;
  }
  _targetBounds = GetObjectBounds(_target);
  // The first zoom in an aligned mode reads the rig's own coordinate on the aligned axis, so the
  // rig has to be at the origin before that.
  if (_alignAimTargetMode != AlignAimTargetMode::None) rig.SetPosition(Vector3::Zero());

  if (_useZoom) {
    SetCameraZoom(defaultCameraZoom);
  } else {
    TurnToward(targetPosition);
    // As a child of the rig this point moves and turns with it, so the cameras look where the rig
    // faces instead of at the target.
    platform::SceneObject& lookAtTarget = platform::SceneObject::Create("LookAtTarget", &rig);
    lookAtTarget.GetTransform().SetLocalPosition(kLookAtTargetLocalPosition);
    SetVirtualCameraLookAt(_camera1.Get(), lookAtTarget.GetTransform());
    SetVirtualCameraLookAt(_camera2.Get(), lookAtTarget.GetTransform());
  }

  // When the rig may pass through things, its own trigger colliders and body go, so that they no
  // longer force a zoom-out.
  if (_allowPenetrating) {
    std::vector<platform::Collider*> colliders;
    GetSceneObject().GetComponents(colliders);
    for (platform::Collider* collider : colliders) {
      if (collider->IsTrigger()) platform::Destroy(collider);
    }
    platform::Destroy(GetComponent<platform::Rigidbody>());
  }

  // Read after the first zoom or turn, so it is the place the rig has at the default zoom.
  _defaultPosition = rig.Position();
  _vcComposer1 = GetComposer(_camera1.Get(), disableAim, autoFocusNearest);
  _vcComposer2 = GetComposer(_camera2.Get(), disableAim, autoFocusNearest);

  for (platform::Composer* composer : {_vcComposer1.Get(), _vcComposer2.Get()}) {
    if (!composer) continue;
    // Damping is kept on the screen axis that matches the rig's aligned axis, and the other one
    // follows at once. The remaining modes leave the composer's damping as it was.
    if (_alignAimTargetMode == AlignAimTargetMode::CameraPositionX) {
      composer->SetHorizontalDamping(kAlignedDamping);
      composer->SetVerticalDamping(0);
    } else if (_alignAimTargetMode == AlignAimTargetMode::CameraPositionY) {
      composer->SetHorizontalDamping(0);
      composer->SetVerticalDamping(kAlignedDamping);
    }
  }
}

// The look-at point goes to the virtual camera that the brain has active at this moment. If the
// camera, its brain or an active virtual camera is missing, nothing changes.
void CameraHolder::SetVirtualCameraLookAt(platform::Camera* camera, platform::Transform& lookAtTarget) {
  if (!camera) return;
  const platform::CameraBrain* brain = camera->GetComponent<platform::CameraBrain>();
  if (!brain) return;
  if (platform::VirtualCamera* virtualCamera = brain->ActiveVirtualCamera()) virtualCamera->SetLookAt(lookAtTarget);
}

// Does more than look up the composer: it may also switch the focus mode and destroy the aim
// pipeline. A null result is normal, and the callers that hold it skip that camera.
platform::Composer* CameraHolder::GetComposer(platform::Camera* camera, bool disableAim, bool autoFocusNearest) {
  if (!camera) return nullptr;
  const platform::CameraBrain* brain = camera->GetComponent<platform::CameraBrain>();
  if (!brain) return nullptr;
  const platform::VirtualCamera* active = brain->ActiveVirtualCamera();
  if (!active) return nullptr;
  const platform::SceneObject& object = active->GetSceneObject();

  // A disabled aim needs Nearest as well, because the LookAtTarget focus reads the composer's
  // tracked point and the pipeline is destroyed below.
  if (autoFocusNearest || disableAim) {
    AutoFocusOffset* focus = object.GetComponent<AutoFocusOffset>();
    if (focus && focus->Mode() != AutoFocusOffset::FocusMode::Nearest) {
      focus->SetMode(AutoFocusOffset::FocusMode::Nearest);
    }
  }
  platform::VirtualCamera* virtualCamera = object.GetComponent<platform::VirtualCamera>();
  if (!virtualCamera) return nullptr;
  if (disableAim) {
    virtualCamera->DestroyPipeline();
    return nullptr;
  }
  return virtualCamera->GetComposer();
}

// >>zoom pathway

void CameraHolder::SetCameraZoom(float value) {
  // This also stops the forced zoom-outs of OnAfterFrame, which come through here.
  if (!_useZoom) return;
  // A non-finite request would carry NaN into the rig's position.
  if (std::isnan(value)) return;
  float zoom = Mathf::Clamp01(value);
  // An unchanged zoom leaves the rig alone, even if the camera has turned since the last call.
  if (zoom == _cameraZoom) return;
  const Vector3 direction = GetZoomDirection(_alignAimTargetMode);

  if (zoom < _cameraZoom) {
    if (_forcedZoomOut) return;
    // The sweep has no length on an empty pathway, so nothing can stop it.
    if (!_allowPenetrating && _cameraPathwayLength > 0) {
      platform::Transform& rig = GetTransform();
      platform::RaycastHit hit;
      // Sweeps a box from the rig towards the target over the full pathway length, however small
      // the requested change is; the hit is weighed against the request below.
      if (platform::Physics::BoxCast(rig.Position(), kSweepHalfExtents, rig.Rotation(), direction, hit,
                                     _cameraPathwayLength)) {
        // An obstacle within half the box's depth leaves no room to move in.
        if (hit.distance <= kSweepHalfExtents.z) return;
        // Turns the free distance into zoom. From 0.8 on a pathway of 10, a hit at 3 allows no
        // less than 0.5, so a request for 0.2 ends at 0.5; a hit at 7 would allow 0.1 and the
        // request is met.
        zoom = Mathf::Max(zoom, Mathf::Clamp01(_cameraZoom - hit.distance / _cameraPathwayLength));
      }
    }
  }

  _cameraZoom = zoom;
  const Vector3 origin = GetCameraZoomOrigin(_alignAimTargetMode, direction);
  GetTransform().SetPosition(origin - direction * (zoom * _cameraPathwayLength));
}

// Gives the unit direction from the rig towards the target side; zooming out moves against it.
Vector3 CameraHolder::GetZoomDirection(AlignAimTargetMode keepAimOffsetMode) const {
  Vector3 forward = GetCameraFoward();
  const bool normalRange = GetCameraTranslationState() == CameraTranslationState::NormalRange;
  switch (keepAimOffsetMode) {
    case AlignAimTargetMode::None:
      return _fixedCameraDirection ? _cameraPathwayDirection : forward;
    case AlignAimTargetMode::CameraPositionX:
      // Inside the target's extent the direction has no x part, so zooming keeps the rig's x. At
      // an edge the full view direction is used, starting from that edge.
      if (normalRange) forward.x = 0;
      return forward.Normalized();
    case AlignAimTargetMode::CameraPositionY:
      if (normalRange) forward.y = 0;
      return forward.Normalized();
    case AlignAimTargetMode::CameraPositionZ:
      // No edge test is needed here: GetCameraTranslationState knows no edges for this mode, and
      // the origin keeps the rig's own z.
      forward.z = 0;
      return forward.Normalized();
  }
  return forward;
}

// Gives the point for zoom 0. It must get the same direction that the caller then backs out along,
// or the rig would leave the line through the target.
Vector3 CameraHolder::GetCameraZoomOrigin(AlignAimTargetMode keepAimOffsetMode, const Vector3& zoomDirection) const {
  // With the target at z = 0, a direction of +z and a minimum distance of 2, this is z = -2.
  const Vector3 base = _target->Position() - _minDistanceToTarget * zoomDirection;
  const Vector3 rig = GetTransform().Position();
  const CameraTranslationState state = GetCameraTranslationState();
  // At or beyond an edge of the model's extent the rig is brought to that
  // edge; inside, it keeps its own coordinate.
  auto along = [&](int axis) {
    if (state == CameraTranslationState::MinPosition) return _targetBounds.Min()[axis];
    if (state == CameraTranslationState::MaxPosition) return _targetBounds.Max()[axis];
    return rig[axis];
  };
  switch (keepAimOffsetMode) {
    case AlignAimTargetMode::None:
      // A fixed direction uses the line stored at initialization; otherwise the pan gathered by
      // MoveBy is added to the line of the moment.
      return _fixedCameraDirection ? _cameraPathwayOrigin : base + _cameraPathwayOriginOffset;
    case AlignAimTargetMode::CameraPositionX:
      return {along(0), base.y, base.z};
    case AlignAimTargetMode::CameraPositionY:
      return {base.x, along(1), base.z};
    case AlignAimTargetMode::CameraPositionZ:
      return {base.x, base.y, rig.z};
  }
  return base;
}

// Camera 1 speaks for the rig, and camera 2 stands in when it is missing. With neither, the
// direction is zero.
Vector3 CameraHolder::GetCameraFoward() const {
  if (const platform::Camera* camera = _camera1.Get()) return camera->GetTransform().Forward();
  if (const platform::Camera* camera = _camera2.Get()) return camera->GetTransform().Forward();
  return Vector3::Zero();
}

platform::Bounds CameraHolder::GetObjectBounds(const platform::Ref<platform::Transform>& target) {
  platform::Bounds bounds;  // zero size at the origin, so it always holds the origin
  if (!target) return bounds;
  std::vector<platform::Renderer*> renderers;
  target->GetSceneObject().GetComponentsInChildren(renderers);
  // Because the box starts at the origin, a single renderer that spans x from 2 to 5 gives bounds
  // from 0 to 5.
  for (const platform::Renderer* renderer : renderers) bounds.Encapsulate(renderer->Bounds());
  return bounds;
}

// Tells whether the rig has reached an edge of the target's bounds on the aligned axis. With
// bounds from -3 to 3, a rig at 3 is at the maximum and one at 2.9 is in the normal range.
CameraHolder::CameraTranslationState CameraHolder::GetCameraTranslationState() const {
  int axis = 0;
  switch (_alignAimTargetMode) {
    case AlignAimTargetMode::CameraPositionX:
      axis = 0;
      break;
    case AlignAimTargetMode::CameraPositionY:
      axis = 1;
      break;
    default:
      return CameraTranslationState::NormalRange;
  }
  // The maximum first: a rig level with bounds of zero size reads MaxPosition.
  const float position = GetTransform().Position()[axis];
  if (position >= _targetBounds.Max()[axis]) return CameraTranslationState::MaxPosition;
  if (position <= _targetBounds.Min()[axis]) return CameraTranslationState::MinPosition;
  return CameraTranslationState::NormalRange;
}

// >>forced zoom-out

void CameraHolder::OnTriggerEnter(platform::Collider& /*other*/) { _forcedZoomOut = true; }

// OnAfterFrame clears the flag, so a contact that lasts has to raise it again.
void CameraHolder::OnTriggerStay(platform::Collider& /*other*/) { _forcedZoomOut = true; }

void CameraHolder::OnAfterFrame() {
  if (!_forcedZoomOut) return;
  // Backs out by at most one whole pathway length per second.
  SetCameraZoom(_cameraZoom + platform::Time::FrameDuration());
  // From here zooming in is possible again, until the next contact report.
  _forcedZoomOut = false;
}

// >>orbit, pan and dolly

void CameraHolder::Rotate(platform::Ref<platform::Transform> pivotTransform, const Vector3& eulers) {
  platform::Transform& rig = GetTransform();
  if (!pivotTransform) {
    rig.Rotate(eulers);
    return;
  }
  // World axes, whatever the rig's heading: yaw first, then pitch.
  const Vector3 pivot = pivotTransform->Position();
  // With a pivot the rig also travels around it, and eulers.z has no effect.
  rig.RotateAround(pivot, Vector3::Up(), eulers.y);
  rig.RotateAround(pivot, Vector3::Right(), eulers.x);
}

// Measures the turn that goes with the aligned axis: pitch when aligned on y, yaw when aligned on
// x. The other modes have no limit.
CameraHolder::CameraAngleState CameraHolder::GetCameraAngleState() const {
  const platform::Camera* camera = _camera1.Get();
  // Without camera 1 there is no pitch to limit.
  if (!camera) return CameraAngleState::NormalRange;
  float angle = 0;
  if (_alignAimTargetMode == AlignAimTargetMode::CameraPositionY) {
    angle = camera->GetTransform().EulerAngles().x;
  } else if (_alignAimTargetMode == AlignAimTargetMode::CameraPositionX) {
    angle = camera->GetTransform().EulerAngles().y;
  } else {
    return CameraAngleState::NormalRange;
  }
  // Angles arrive as 0 to 360, so this makes them signed. With a limit of 30, 350 becomes -10 and
  // is in range, while 330 becomes -30 and reads MinAngle.
  if (angle > 180) angle -= 360;
  if (angle >= _maxCameraAngle) return CameraAngleState::MaxAngle;
  if (angle <= -_maxCameraAngle) return CameraAngleState::MinAngle;
  return CameraAngleState::NormalRange;
}

void CameraHolder::MoveBy(const Vector3& delta) {
  if (_alignAimTargetMode == AlignAimTargetMode::CameraPositionY) {
    const CameraAngleState state = GetCameraAngleState();
    // At a limit just the pan in the blocked direction is refused, so the rig can still move back.
    if (state == CameraAngleState::MinAngle && delta.y < 0) return;
    if (state == CameraAngleState::MaxAngle && delta.y > 0) return;
  }
  // Later zooms keep the pan.
  if (_alignAimTargetMode == AlignAimTargetMode::None && !_fixedCameraDirection) _cameraPathwayOriginOffset += delta;
  GetTransform().Translate(delta);
}

void CameraHolder::MoveOnForwardDirection(platform::Ref<platform::Transform> lookAtTarget, float delta) {
  platform::Transform& rig = GetTransform();
  if (lookAtTarget) {
    const Vector3 position = rig.Position();
    const Vector3 targetPosition = lookAtTarget->Position();
    // A point on the present heading, as far away as the target. Blending from it to the target
    // turns the rig a little per frame: at 0.02 seconds the aim covers 2 percent of the gap.
    const Vector3 ahead = position + rig.Forward() * Vector3::Distance(position, targetPosition);
    TurnToward(Vector3::Lerp(ahead, targetPosition, platform::Time::FrameDuration()));
  }
  // The stored zoom and pan are not updated, so the next zoom change places the rig from the
  // target again.
  rig.Translate(rig.Forward() * delta);
}

void CameraHolder::TurnToward(const Vector3& point) {
  platform::Transform& rig = GetTransform();
  const Vector3 direction = point - rig.Position();
  // A point at the rig's own position gives no direction to look in, so the heading stays.
  if (direction.Normalized() == Vector3::Zero()) return;
  rig.SetRotation(platform::Quaternion::LookRotation(direction, Vector3::Up()));
}

// >>aim alignment

void CameraHolder::OnFrame() {
  // Without alignment the composers keep the offset they have.
  if (_alignAimTargetMode == AlignAimTargetMode::None) return;
  AlignComposerTargetOffsetWithTransformPosition(_vcComposer1.Get(), _alignAimTargetMode);
  AlignComposerTargetOffsetWithTransformPosition(_vcComposer2.Get(), _alignAimTargetMode);
}

void CameraHolder::AlignComposerTargetOffsetWithTransformPosition(platform::Composer* composer,
                                                                  AlignAimTargetMode keepAimOffsetMode) const {
  if (!composer) return;
  // Starts from the present offset so that the two axes not aligned keep their values.
  Vector3 offset = composer->TrackedObjectOffset();
  const Vector3 position = GetTransform().Position();
  const Vector3 min = _targetBounds.Min();
  const Vector3 max = _targetBounds.Max();
  switch (keepAimOffsetMode) {
    case AlignAimTargetMode::CameraPositionX:
      // Beyond the target's extent the aim stops at its edge: with bounds from -3 to 3, a rig at x
      // = 5 gives 3.
      offset.x = Mathf::Clamp(position.x, min.x, max.x);
      break;
    case AlignAimTargetMode::CameraPositionY:
      // Approaches the rig's height by a share per frame instead of jumping. With an offset of 0,
      // a rig at 4 and an intensity of 0.25 it becomes 1, then 1.75, before the clamp.
      offset.y = Mathf::Clamp(Mathf::Lerp(offset.y, position.y, _alignAimTargetIntensity), min.y, max.y);
      break;
    case AlignAimTargetMode::CameraPositionZ:
      offset.z = Mathf::Clamp(position.z, min.z, max.z);
      break;
    case AlignAimTargetMode::None:
      return;
  }
  composer->SetTrackedObjectOffset(offset);
}

// In an aligned mode the next OnFrame writes its own axis again, so there the reset lasts for the
// other two axes.
void CameraHolder::ResetTargetOffset() {
  if (platform::Composer* composer = _vcComposer1.Get()) composer->SetTrackedObjectOffset(Vector3::Zero());
  if (platform::Composer* composer = _vcComposer2.Get()) composer->SetTrackedObjectOffset(Vector3::Zero());
}

// Reports content that breaks what InitializeInternal relies on, which finds the cameras by layer
// alone. It adds to the list and changes nothing on the rig.
void CameraHolder::CheckContent(std::vector<platform::ContentFault>& faults) const {
  using platform::Layers;
  const int32_t def = Layers::NameToLayer("Default");
  const int32_t cam1 = Layers::NameToLayer("Cam1");
  const int32_t cam2 = Layers::NameToLayer("Cam2");
  const int32_t hidden = Layers::NameToLayer("Hidden");
  const platform::SceneObject& rig = GetSceneObject();
  std::vector<platform::Camera*> cameras;
  rig.GetComponentsInChildren(cameras, true);
  // Each pass checks one camera layer and treats the other as the one its camera must not show.
  for (const auto& [layer, other] : {std::pair{cam1, cam2}, std::pair{cam2, cam1}}) {
    const std::string name = Layers::LayerToName(layer);
    int found = 0;
    for (platform::Camera* camera : cameras) {
      if (camera->GetSceneObject().Layer() != layer) continue;
      ++found;
      const int32_t mask = camera->CullingMask();
      // Bit n of the mask stands for layer n, so a mask of 5 shows layers 0 and 2.
      auto has = [mask](int32_t bit) { return ((mask >> bit) & 1) != 0; };
      if (!has(def) || !has(layer) || has(other) || has(hidden)) {
        faults.push_back({&camera->GetSceneObject(), "culling mask must take in \"Default\" and \"" + name +
                                                         "\" and leave out \"" + Layers::LayerToName(other) +
                                                         "\" and \"Hidden\""});
      }
    }
    // None and several are both faults: with none that camera stays unset, and with several the
    // search order would decide which one is used.
    if (found != 1) {
      faults.push_back({&rig, "the rig needs one camera on layer \"" + name + "\", it has " + std::to_string(found)});
    }
  }
}

}  // namespace Duoscope
