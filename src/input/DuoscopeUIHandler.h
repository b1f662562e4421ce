#pragma once
// DuoscopeUIHandler: the play-screen controller. It gives the gestures their
// meaning: a tap selects a difference in the view where the touch began, a
// pinch, the mouse wheel and a touch-and-drag zoom or dolly, and a one-finger
// drag orbits and pans the rig or turns and moves the model, by mode. When the
// last difference is found it plays the finish sequence.
//
// The upper half of the screen shows the rig's Camera1, the lower half Camera2.

#include <cstdint>

#include "camera/CameraHolder.h"
#include "input/TouchScreenHandler.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace Duoscope {

class DuoscopeUIHandler final : public TouchScreenHandler {
  DUOSCOPE_COMPONENT(DuoscopeUIHandler, TouchScreenHandler)
 public:
  /// How gestures move the views.
  enum class CameraMovementMode : int32_t {
    OrbitalAroundAxisX = 0,
    OrbitalAroundAxisY = 1,
    OrbitalAroundAxisYInRoom = 2,
    OrbitalAroundAxisYWithFixedCameraDirection = 3,
    OrbitalAroundAxisYWithTiltableCameraDirection = 4,
    Free = 5,
    OnTheLine = 6,
    OnTheLineWithTranslation = 7,
    OnTheLineWithRotationY = 8,
  };
  DUOSCOPE_ENUM_NAMES(CameraMovementMode, OrbitalAroundAxisX, OrbitalAroundAxisY, OrbitalAroundAxisYInRoom,
                      OrbitalAroundAxisYWithFixedCameraDirection, OrbitalAroundAxisYWithTiltableCameraDirection, Free,
                      OnTheLine, OnTheLineWithTranslation, OnTheLineWithRotationY)

  DuoscopeUIHandler() { SetTouchEnabled(true); }

  /// The model shown in both views. Required.
  platform::Ref<platform::Transform> target;
  /// The twin-camera rig. Required.
  platform::Ref<CameraHolder> cameraHolder;
  /// The bar between the views; its parent is a rectangle transform too.
  platform::Ref<platform::RectTransform> separator;
  /// Optional; attached to the model in mode OnTheLine.
  platform::Ref<platform::Light> directionalLight;
  float defaultCameraZoom = 0.5f;
  float zoomMultiplier = 1.0f;
  float minDistanceToTarget = 2.0f;
  float maxDistanceToTarget = 10.0f;
  float maxCameraAngle = 0.0f;
  /// Optional; played by the finish sequence.
  platform::Ref<platform::ParticleSystem> confettiParticle;
  /// Optional scene-switch button, shown only in debug builds.
  platform::Ref<platform::Button> switchSceneTestButton;
  CameraMovementMode cameraMovementMode = CameraMovementMode::OrbitalAroundAxisX;

  /// Whether the rig may pass through the model in `mode`; in the others it
  /// needs its trigger to stop at obstacles.
  static bool AllowsPenetrating(CameraMovementMode mode);

  /// The play screen's needs: its target, rig and separator, an event system
  /// for its button, the rig's trigger in the modes that stop at the model,
  /// and at least one difference to find.
  void CheckContent(std::vector<platform::ContentFault>& faults) const override;

 protected:
  void OnBeforeFirstFrame() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

  void OnTouchStarted(platform::Vector3 mousePosition) override;
  void OnTouching(platform::Vector3 mousePosition) override;
  void OnTouchEnded(platform::Vector3) override {}
  void OnSingleTouchUp(platform::Vector3 mousePosition) override { CheckSelectingObject(mousePosition); }
  void OnPinchStarted(platform::Touch touchZero, platform::Touch touchOne) override;
  void OnPinching(platform::Touch touchZero, platform::Touch touchOne) override;
  void OnTouchAndDragging(platform::Vector3 mousePosition, platform::Vector3 lastMousePosition) override;

 private:
  platform::Camera* GetActiveCamera(const platform::Vector3& mousePosition) const;
  void CheckSelectingObject(const platform::Vector3& mousePosition);
  void UpdateCameraMovement(float difference);
  void ZoomTargetObject(float deltaScale);
  void MoveCameraOnForwardDirection(float delta);

  // Drag operations, one per kind of move.
  void TranslateCameraPosition(const platform::Vector3& mousePosition, const platform::Vector3& deltaAxesMask);
  void RotateCameras(const platform::Vector3& mousePosition, platform::Transform* pivotTransform,
                     const platform::Vector3& deltaAxesMask);
  void RotateTargetObject(const platform::Vector3& mousePosition, const platform::Vector3& deltaAxesMask,
                          bool inCameraLocalDirection);
  void TranslateTargetPosition(const platform::Vector3& mousePosition, const platform::Vector3& deltaAxesMask,
                               bool inCameraLocalDirection);

  void OnAllDifferentPartsFound();
  void LoadNextTestScene();

  platform::Ref<platform::Transform> _selectedOnTouchStarted;
  bool _isMouseScrolling = false;
};

}  // namespace Duoscope
