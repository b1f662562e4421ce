#pragma once
// CameraHolder: the rig that carries both play cameras, so that every move of
// the rig moves the upper and the lower view together.
//
// The rig slides along a zoom pathway toward the target: CameraZoom 0 is the
// near end (minDistanceToTarget), 1 the far end (maxDistanceToTarget). Zooming
// in is stopped by a box sweep at obstacles, and while the rig's trigger
// volume touches anything the rig backs out frame by frame. Orbits, pans and
// dolly moves turn and shift the rig; in the alignment modes the composers'
// tracked-object offsets follow the rig along one world axis each frame.
//
// What the rig expects of its scene: the two cameras among the rig object's
// descendants, on layers "Cam1" and "Cam2", each with a brain whose active
// virtual camera has a composer, a post-processing extension and an
// AutoFocusOffset; on the rig object itself a trigger collider and a rigid
// body, so that trigger contacts are reported while the rig is moved.

#include <cstdint>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vcam.h"

namespace Duoscope {

class CameraHolder final : public platform::Component {
  DUOSCOPE_COMPONENT(CameraHolder, platform::Component)
 public:
  /// How the zoom pathway is built and which component of the aim offset follows the rig.
  enum class AlignAimTargetMode : int32_t { None = 0, CameraPositionX = 1, CameraPositionY = 2, CameraPositionZ = 3 };
  DUOSCOPE_ENUM_NAMES(AlignAimTargetMode, None, CameraPositionX, CameraPositionY, CameraPositionZ)

  CameraHolder() = default;

  /// Sets the rig up once, before any other operation; target must be given.
  void Initialize(platform::Ref<platform::Transform> target, float minDistanceToTarget, float maxDistanceToTarget,
                  float maxCameraAngle, float defaultCameraZoom, bool useZoom, bool allowPenetrating, bool disableAim,
                  bool autoFocusNearest, AlignAimTargetMode keepAimOffsetMode, bool fixedCameraDirection);

  /// Position on the zoom pathway, 0 (near) to 1 (far).
  float CameraZoom() const { return _cameraZoom; }
  /// Clamps to [0, 1] and places the rig; zooming in stops at obstacles and
  /// is refused while the trigger volume touches something.
  void SetCameraZoom(float value);

  /// The camera found on layer "Cam1" (the upper view), or none.
  platform::Ref<platform::Camera> Camera1() const { return _camera1; }
  /// The camera found on layer "Cam2" (the lower view), or none.
  platform::Ref<platform::Camera> Camera2() const { return _camera2; }
  /// The rig's world position at the end of initialization.
  platform::Vector3 DefaultPosition() const { return _defaultPosition; }
  /// Fraction of the gap that the vertical aim offset closes each frame.
  float AlignAimTargetIntensity() const { return _alignAimTargetIntensity; }
  void SetAlignAimTargetIntensity(float intensity) { _alignAimTargetIntensity = intensity; }

  /// Orbit: with a pivot, turns about the world's y axis and then the world's
  /// x axis through the pivot (eulers.z ignored); without, about the rig's own axes.
  void Rotate(platform::Ref<platform::Transform> pivotTransform, const platform::Vector3& eulers);
  /// Pan in world space; in CameraPositionY, refused past the pitch limit.
  void MoveBy(const platform::Vector3& delta);
  /// Dolly along the rig's forward axis, first swinging a little toward
  /// lookAtTarget (more on longer frames).
  void MoveOnForwardDirection(platform::Ref<platform::Transform> lookAtTarget, float delta);
  /// Clears the tracked-object offset of both composers.
  void ResetTargetOffset();

  /// The rig's two views: one camera under it on "Cam1" and one on "Cam2",
  /// each seeing "Default" and its own layer, and neither the other nor "Hidden".
  void CheckContent(std::vector<platform::ContentFault>& faults) const override;

 protected:
  void OnFrame() override;
  void OnAfterFrame() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerStay(platform::Collider& other) override;

 private:
  enum class CameraTranslationState : int32_t { NormalRange = 0, MaxPosition = 1, MinPosition = 2 };
  DUOSCOPE_ENUM_NAMES(CameraTranslationState, NormalRange, MaxPosition, MinPosition)
  enum class CameraAngleState : int32_t { NormalRange = 0, MaxAngle = 1, MinAngle = 2 };
  DUOSCOPE_ENUM_NAMES(CameraAngleState, NormalRange, MaxAngle, MinAngle)

  /// Half extents of the box swept ahead of the rig when zooming in; its
  /// depth is also the nearest an obstacle may come.
  static constexpr platform::Vector3 kSweepHalfExtents{0.5f, 0.5f, 0.35f};
  /// Where the look-at object sits in front of the rig without zoom.
  static constexpr platform::Vector3 kLookAtTargetLocalPosition{0.0f, 0.0f, 10.0f};
  /// Damping that slows the aim along the pan axis of an alignment mode.
  static constexpr float kAlignedDamping = 12.0f;

  void InitializeInternal(float defaultCameraZoom, bool disableAim, bool autoFocusNearest);
  static void SetVirtualCameraLookAt(platform::Camera* camera, platform::Transform& lookAtTarget);
  static platform::Composer* GetComposer(platform::Camera* camera, bool disableAim, bool autoFocusNearest);

  platform::Vector3 GetZoomDirection(AlignAimTargetMode keepAimOffsetMode) const;
  platform::Vector3 GetCameraZoomOrigin(AlignAimTargetMode keepAimOffsetMode,
                                        const platform::Vector3& zoomDirection) const;
  platform::Vector3 GetCameraFoward() const;
  static platform::Bounds GetObjectBounds(const platform::Ref<platform::Transform>& target);
  CameraTranslationState GetCameraTranslationState() const;
  CameraAngleState GetCameraAngleState() const;
  void AlignComposerTargetOffsetWithTransformPosition(platform::Composer* composer,
                                                      AlignAimTargetMode keepAimOffsetMode) const;
  /// Turns the rig's forward axis toward a point; a point (nearly) at the
  /// rig gives no direction and leaves the heading as it is.
  void TurnToward(const platform::Vector3& point);

  float _cameraZoom = 0;
  platform::Ref<platform::Camera> _camera1;
  platform::Ref<platform::Camera> _camera2;
  platform::Vector3 _defaultPosition;
  float _alignAimTargetIntensity = 1;
  platform::Ref<platform::Transform> _target;
  platform::Bounds _targetBounds;
  float _minDistanceToTarget = 0;
  float _maxDistanceToTarget = 0;
  float _cameraPathwayLength = 0;
  platform::Vector3 _cameraPathwayDirection;
  platform::Vector3 _cameraPathwayOrigin;
  platform::Vector3 _cameraPathwayOriginOffset;
  bool _forcedZoomOut = false;
  bool _allowPenetrating = false;
  bool _fixedCameraDirection = false;
  bool _useZoom = false;
  platform::Ref<platform::Composer> _vcComposer1;
  platform::Ref<platform::Composer> _vcComposer2;
  AlignAimTargetMode _alignAimTargetMode = AlignAimTargetMode::None;
  float _maxCameraAngle = 0;
};

}  // namespace Duoscope
