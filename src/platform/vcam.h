#pragma once
// Virtual cameras: scene components that say where a real camera should be
// and where it should look, and the brains that move real cameras to them.
//
//   camera object:          Camera, CameraBrain
//   virtual camera object:  VirtualCamera, PostProcessingExtension (optional)
//     hidden child "pipeline": TransformBody, Composer, a noise stage (each optional)
//
// Pipeline: a virtual camera's state (position and orientation) starts each
// frame as its own object's world placement and is shaped by its stages in
// the order body, aim, noise. The stages are components on one hidden child
// object of the virtual camera (the first direct child that carries a stage;
// AddStage makes it when there is none). Being components, they are set by
// levels through reflection, copied with their virtual camera, and leave
// stale handles behind when destroyed. With no stage of a kind that step
// leaves the state as it is, so a virtual camera without a pipeline gives its
// object's plain placement. A component that looks up the composer in its
// creation hook needs the pipeline child to exist by then: build the whole
// tree before running creation hooks, as Instantiate does.
//
// Frame: after the after-frame pass, each enabled brain on an active object
// takes its active virtual camera, has its state computed (once per frame,
// whichever brains show it) and sets its camera's world position and rotation
// from it. Then each post-processing extension on a virtual camera that a
// brain shows computes that camera's depth-of-field focus distance. Stages
// read the field of view and aspect of the camera that shows them.
//
// Lifetimes: the engine owns every component here; brains, virtual cameras
// and stages refer to one another only through handles or by search, so
// destroying any of them is safe at any time.
//
// Threading: main thread only.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/math.h"
#include "platform/postfx.h"
#include "platform/reflection.h"
#include "platform/scene.h"

namespace platform {

class Camera;
class VirtualCamera;

/// Where a virtual camera puts the real camera that shows it.
struct VirtualCameraState {
  Vector3 position;
  Quaternion orientation = Quaternion::Identity();
};

/// What a pipeline stage knows of the frame it shapes.
struct PipelineContext {
  const VirtualCamera& virtualCamera;
  /// Vertical field of view in degrees, and width over height, of the camera that shows it.
  float fieldOfView = 60.0f;
  float aspect = 1.0f;
  /// Seconds since the previous state.
  float deltaTime = 0.0f;
  /// The state was computed in the previous frame too. When false, stages
  /// take their targets at once (no damping from a stale state).
  bool continuing = false;
};

/// Base of the stages of a virtual camera's pipeline. A stage runs while it is
/// active and enabled; per kind, the first such stage on the pipeline object runs.
class PipelineStage : public Component {
  DUOSCOPE_COMPONENT(PipelineStage, Component)
 public:
  /// The pipeline step a stage fills, in the order they run.
  enum class Kind : int32_t { Body = 0, Aim = 1, Noise = 2 };
  DUOSCOPE_ENUM_NAMES(Kind, Body, Aim, Noise)

  /// The step this stage fills.
  Kind StageKind() const { return _kind; }
  /// The virtual camera on the parent of this stage's object, or null.
  VirtualCamera* GetVirtualCamera() const;

 protected:
  explicit PipelineStage(Kind kind) : _kind(kind) {}
  /// Shapes the state that the earlier steps made.
  virtual void Apply(const PipelineContext& context, VirtualCameraState& state) = 0;

 private:
  friend class VirtualCamera;
  Kind _kind;
};

/// Body stage: keeps the camera at the virtual camera's own world position,
/// so it moves with the virtual camera's parent. It ignores the follow target.
class TransformBody final : public PipelineStage {
  DUOSCOPE_COMPONENT(TransformBody, PipelineStage)
 public:
  static constexpr Kind kKind = Kind::Body;
  TransformBody() : PipelineStage(kKind) {}

 protected:
  void Apply(const PipelineContext& context, VirtualCameraState& state) override;
};

/// Aim stage: turns the camera so that the tracked point (the look-at target
/// plus an offset in the target's frame) sits at a screen position. The
/// camera keeps world up: it yaws about world y and pitches, never rolls.
///
/// Damping: each frame the yaw error and the pitch error decay exponentially
/// with a time constant of damping x kSecondsPerDamping seconds, so the aim
/// approaches its target without overshooting and reaches the same angle
/// after the same time at any frame rate. 0 turns at once.
///
/// Fixed at neutral values: no dead zone (every error is corrected), a soft
/// zone covering the whole screen (damping applies to all of the error, and
/// nothing is forced back on screen), and no look-ahead (the point is aimed
/// where it is, not where it is going).
class Composer final : public PipelineStage {
  DUOSCOPE_COMPONENT(Composer, PipelineStage)
 public:
  static constexpr Kind kKind = Kind::Aim;
  /// Seconds of the damping time constant per unit of damping.
  static constexpr float kSecondsPerDamping = 0.1f;

  Composer() : PipelineStage(kKind) {}

  /// Offset of the aimed point from the look-at target, in the target's
  /// local axes (turned by its rotation, not scaled). Zero by default.
  Vector3 TrackedObjectOffset() const { return _trackedObjectOffset; }
  void SetTrackedObjectOffset(const Vector3& offset) { _trackedObjectOffset = offset; }
  /// Damping of the turn about world up; 0 (the default) is immediate. Negative values count as 0.
  float HorizontalDamping() const { return _horizontalDamping; }
  void SetHorizontalDamping(float damping) { _horizontalDamping = damping; }
  /// Damping of the pitch; 0 (the default) is immediate. Negative values count as 0.
  float VerticalDamping() const { return _verticalDamping; }
  void SetVerticalDamping(float damping) { _verticalDamping = damping; }
  /// Where the tracked point sits, in viewport coordinates of the camera
  /// (0..1, origin bottom-left). The centre (0.5, 0.5) by default.
  Vector2 ScreenPosition() const { return _screenPosition; }
  void SetScreenPosition(const Vector2& position) { _screenPosition = position; }

  /// The point aimed at now: the look-at target's position plus the offset
  /// turned by the target's rotation. Without a look-at target, the virtual
  /// camera's own position (nothing to aim at); without a virtual camera,
  /// this stage's object's position.
  Vector3 TrackedPoint() const;

 protected:
  void OnEnable() override;
  void Apply(const PipelineContext& context, VirtualCameraState& state) override;

 private:
  Vector3 _trackedObjectOffset;
  float _horizontalDamping = 0.0f;
  float _verticalDamping = 0.0f;
  Vector2 _screenPosition{0.5f, 0.5f};
  // The aim of the last frame, in degrees, that damping starts from.
  float _yaw = 0.0f;
  float _pitch = 0.0f;
  bool _aiming = false;
};

/// A virtual camera: a priority, targets, and the pipeline that makes its state.
class VirtualCamera final : public Component {
  DUOSCOPE_COMPONENT(VirtualCamera, Component)
 public:
  VirtualCamera() = default;

  /// Among the virtual cameras a brain may show, the highest priority wins. 10 by default.
  int32_t Priority() const { return _priority; }
  void SetPriority(int32_t priority) { _priority = priority; }
  /// What the aim stage looks at; none by default.
  Ref<Transform> LookAt() const { return _lookAt; }
  void SetLookAt(Ref<Transform> target) { _lookAt = target; }
  /// What a following body stage would follow; none by default. The
  /// transform body ignores it.
  Ref<Transform> Follow() const { return _follow; }
  void SetFollow(Ref<Transform> target) { _follow = target; }

  /// The state computed in the last frame that a brain showed this virtual
  /// camera; before that, its object's placement when it was created.
  const VirtualCameraState& State() const { return _state; }

  /// The running stage of a kind (the first active and enabled one), or null.
  PipelineStage* GetStage(PipelineStage::Kind kind) const;
  /// The composer aim stage (enabled or not), or null.
  Composer* GetComposer() const;
  /// The hidden child object that holds the stages, or null when there is none.
  SceneObject* PipelineObject() const;

  /// Gives the pipeline a stage of type T in its step (T names it in a static
  /// kKind): an existing T is returned as it is; any other stage of that kind
  /// is disabled and destroyed.
  template <class T>
    requires std::is_base_of_v<PipelineStage, T>
  T& AddStage();
  /// AddStage<Composer>().
  Composer& AddComposer();
  /// Disables and destroys every stage of a kind.
  void DestroyStage(PipelineStage::Kind kind);
  /// Disables and destroys every stage, body and noise as well as aim, and the
  /// pipeline object. The camera then takes this object's plain placement.
  void DestroyPipeline();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  friend struct VcamAccess;
  /// Runs the pipeline for frame `frame` unless it ran already in that frame.
  const VirtualCameraState& UpdateState(const Camera& camera, float deltaTime, int frame);
  /// The pipeline object, made (hidden, on this object's layer) when missing,
  /// with the stages of `kind` other than a T destroyed; the T kept, or null.
  SceneObject& PreparePipeline(PipelineStage::Kind kind, bool (*keep)(const PipelineStage&), PipelineStage*& kept);

  int32_t _priority = 10;
  Ref<Transform> _lookAt;
  Ref<Transform> _follow;
  VirtualCameraState _state;
  // Order of becoming active and enabled, for ties of priority.
  uint64_t _enableSequence = 0;
  int _stateFrame = -1;
};

/// On a camera's object: moves that camera to its active virtual camera each frame.
class CameraBrain final : public Component {
  DUOSCOPE_COMPONENT(CameraBrain, Component)
 public:
  CameraBrain() = default;

  /// The virtual camera this brain shows, chosen now: the highest-priority
  /// active and enabled virtual camera whose object's layer is in the
  /// camera's culling mask (every layer without a camera); ties go to the one
  /// that became active and enabled most recently. Null when there is none;
  /// the camera then stays where it is.
  VirtualCamera* ActiveVirtualCamera() const;
  /// The camera on this brain's object, or null.
  Camera* OutputCamera() const;

 protected:
  void OnCreate() override;

 private:
  Ref<VirtualCamera> ActiveVirtualCameraRef() const { return ActiveVirtualCamera(); }
};

/// On a virtual camera's object: applies a post-processing profile to the
/// camera that shows this virtual camera, and computes its depth-of-field
/// focus distance each frame:
///   LookAtTarget: focus offset + distance from the camera to the look-at
///                 target (0 without a target);
///   Camera:       the focus offset alone;
///   either one never below 0, written to the camera and to the profile's
///   depth of field;
///   None:         the camera takes the profile's focus distance, which stays.
/// With a profile, the camera's depth of field runs exactly when the profile
/// has an enabled depth-of-field setting.
class PostProcessingExtension final : public Component {
  DUOSCOPE_COMPONENT(PostProcessingExtension, Component)
 public:
  /// How the focus distance is measured.
  enum class FocusTrackingMode : int32_t { None = 0, LookAtTarget = 1, Camera = 2 };
  DUOSCOPE_ENUM_NAMES(FocusTrackingMode, None, LookAtTarget, Camera)

  PostProcessingExtension() = default;

  /// The settings applied; none by default.
  Ref<PostProcessProfile> Profile() const { return _profile; }
  void SetProfile(Ref<PostProcessProfile> profile) { _profile = profile; }
  /// None by default.
  FocusTrackingMode FocusTracking() const { return _focusTracking; }
  void SetFocusTracking(FocusTrackingMode mode) { _focusTracking = mode; }
  /// World units added to the tracked distance; 0 by default.
  float FocusOffset() const { return _focusOffset; }
  void SetFocusOffset(float offset) { _focusOffset = offset; }

  /// The focus distance given to the camera in the last frame it was shown
  /// (with None, the profile's); 0 before that.
  float FocusDistance() const { return _focusDistance; }

 private:
  friend struct VcamAccess;
  void ApplyTo(Camera& camera, const VirtualCamera& virtualCamera);

  Ref<PostProcessProfile> _profile;
  FocusTrackingMode _focusTracking = FocusTrackingMode::None;
  float _focusOffset = 0.0f;
  float _focusDistance = 0.0f;
};

template <class T>
  requires std::is_base_of_v<PipelineStage, T>
T& VirtualCamera::AddStage() {
  PipelineStage* kept = nullptr;
  SceneObject& pipeline = PreparePipeline(
      T::kKind, [](const PipelineStage& stage) { return dynamic_cast<const T*>(&stage) != nullptr; }, kept);
  if (kept) return static_cast<T&>(*kept);
  return pipeline.AddComponent<T>();
}

}  // namespace platform
