#pragma once
// Cameras. Part of platform/render.h; include that instead.
//
// A camera draws the layers of its culling mask into its viewport rectangle,
// a rectangle of the screen in normalised coordinates (0..1, origin at the
// bottom-left). Every conversion is relative to that rectangle:
//   screen points   pixels from the screen's bottom-left corner;
//   viewport points 0..1 across the camera's own rectangle, so a camera on
//                   the lower half maps screen y = 0 to 0 and y = half the
//                   screen height to 1;
//   z               the distance along the camera's forward axis (view depth),
//                   both ways: world to screen gives it, screen to world takes it.
// View space is left-handed with +z forward, +x right and +y up; the
// projection is perspective with a vertical field of view, into OpenGL clip
// space. The camera's scale does not enter its view.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/reflection.h"
#include "platform/render/texture.h"
#include "platform/scene.h"

namespace platform {

class Camera final : public Component {
  DUOSCOPE_COMPONENT(Camera, Component)
 public:
  /// What the camera clears its viewport to before drawing.
  enum class ClearFlags : int32_t { SolidColor = 2, Depth = 3, Nothing = 4 };
  DUOSCOPE_ENUM_NAMES(ClearFlags, SolidColor, Depth, Nothing)

  /// The tag that marks the main camera.
  static constexpr std::string_view kMainCameraTag = "MainCamera";

  Camera() = default;

  /// The first enabled camera on an active object tagged "MainCamera", in
  /// creation order; null when there is none.
  static Camera* Main();
  /// The enabled cameras on active objects, in creation order.
  static std::vector<Camera*> AllCameras();
  /// The same, ordered by depth (lowest first, ties in creation order): the drawing order.
  static std::vector<Camera*> AllCamerasByDepth();
  /// The same into `cameras` (cleared first), which keeps its storage from frame to frame.
  static void AllCamerasByDepth(std::vector<Camera*>& cameras);

  /// Bit i set: objects on layer i are drawn. Every layer by default.
  int32_t CullingMask() const { return _cullingMask; }
  void SetCullingMask(int32_t mask) { _cullingMask = mask; }
  /// Whether the culling mask takes in the object's layer.
  bool Sees(const SceneObject& object) const;
  bool SeesLayer(int32_t layer) const;

  /// The normalised viewport rectangle (x, y, width, height); (0, 0, 1, 1) by default.
  Rect ViewportRect() const { return _viewportRect; }
  void SetViewportRect(const Rect& rect) { _viewportRect = rect; }
  /// The viewport rectangle in screen pixels (not clipped to the screen).
  Rect PixelRect() const;
  /// Width over height of the pixel rectangle; 1 when it has no area.
  float Aspect() const;

  /// Vertical field of view in degrees; 60 by default.
  float FieldOfView() const { return _fieldOfView; }
  void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
  /// Near and far clip distances; 0.3 and 1000 by default.
  float NearClipPlane() const { return _nearClipPlane; }
  void SetNearClipPlane(float distance) { _nearClipPlane = distance; }
  float FarClipPlane() const { return _farClipPlane; }
  void SetFarClipPlane(float distance) { _farClipPlane = distance; }
  /// Drawing order among cameras: lower depths draw first.
  float Depth() const { return _depth; }
  void SetDepth(float depth) { _depth = depth; }

  ClearFlags GetClearFlags() const { return _clearFlags; }
  void SetClearFlags(ClearFlags flags) { _clearFlags = flags; }
  platform::Color BackgroundColor() const { return _backgroundColor; }
  void SetBackgroundColor(const platform::Color& color) { _backgroundColor = color; }
  /// Draws into this render texture instead of the screen (null: the screen).
  /// The viewport rectangle is then relative to the texture.
  Ref<RenderTexture> TargetTexture() const { return _targetTexture; }
  void SetTargetTexture(Ref<RenderTexture> texture) { _targetTexture = texture; }

  /// Depth of field: whether the post-process runs, and the distance along
  /// the forward axis that is sharp (written each frame by post-processing).
  bool DepthOfFieldEnabled() const { return _depthOfFieldEnabled; }
  void SetDepthOfFieldEnabled(bool enabled) { _depthOfFieldEnabled = enabled; }
  float FocusDistance() const { return _focusDistance; }
  void SetFocusDistance(float distance) { _focusDistance = distance; }
  /// The lens opening as an f-number (written by post-processing from its
  /// profile): the blur shrinks as it grows. 5.6 by default.
  float Aperture() const { return _aperture; }
  void SetAperture(float fNumber) { _aperture = fNumber; }

  /// The camera's axes in world space, from its transform.
  Vector3 Forward() const;
  Vector3 Right() const;
  Vector3 Up() const;

  /// World to view space (left-handed, +z forward).
  Matrix4x4 WorldToCameraMatrix() const;
  /// View space to OpenGL clip space.
  Matrix4x4 ProjectionMatrix() const;

  /// World point to pixels (x, y) and view depth (z).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  /// World point to this camera's viewport coordinates (x, y) and view depth (z).
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  /// Pixels to viewport coordinates; z passes through.
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  /// Viewport coordinates to pixels; z passes through.
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  /// The world point at view depth z under viewport point (x, y).
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  /// The world point at view depth z under pixel (x, y).
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  /// The ray from the near plane through a viewport point (z is ignored),
  /// with a unit direction.
  Ray ViewportPointToRay(const Vector3& viewport) const;
  /// The ray from the near plane through a pixel (z is ignored).
  Ray ScreenPointToRay(const Vector3& screen) const;

 protected:
  void OnCreate() override;

 private:
  // The half extents of the view at depth 1: (tan(fov / 2) * aspect, tan(fov / 2)).
  Vector2 HalfExtentsAtUnitDepth() const;

  int32_t _cullingMask = -1;
  Rect _viewportRect{0.0f, 0.0f, 1.0f, 1.0f};
  float _fieldOfView = 60.0f;
  float _nearClipPlane = 0.3f;
  float _farClipPlane = 1000.0f;
  float _depth = 0.0f;
  ClearFlags _clearFlags = ClearFlags::SolidColor;
  platform::Color _backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  Ref<RenderTexture> _targetTexture;
  bool _depthOfFieldEnabled = false;
  float _focusDistance = 10.0f;
  float _aperture = 5.6f;
};

}  // namespace platform
