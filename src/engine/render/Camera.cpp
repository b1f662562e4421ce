/*
 * Keeps the cameras of the current context in creation order and converts points between world,
 * viewport and screen. Viewport coordinates run from 0 to 1 across the camera's rectangle, and
 * screen coordinates are pixels; in both, z carries the depth in front of the camera. The
 * conversions meet in the viewport: world to screen and back are two steps chained through it.
 * PixelRect supplies the aspect ratio, which with the field of view gives the extents used both to
 * project and to unproject. Nothing derived is cached, so a changed screen size, target texture or
 * transform shows at the next call.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Context.h"
#include "platform/render/camera.h"
#include "platform/screen.h"

namespace platform {
namespace {

// Every camera made, in creation order. Handles, so destroyed cameras drop
// out without notice and never dangle.
struct CameraRegistry {
  std::vector<Ref<Camera>> cameras;
};

// The list lives in the current context's state, and the reference is to the list itself, so
// OnCreate changes it in place.
std::vector<Ref<Camera>>& Registry() { return engine::Context::Current().State<CameraRegistry>().cameras; }

// Disabled or inactive cameras stay registered and are passed over by the lookups, so one switched
// on again has its old place in the order.
bool IsLive(const Camera& camera) { return camera.IsActiveAndEnabled(); }

}  // namespace

DUOSCOPE_DEFINE_COMPONENT(Camera)

void Camera::Reflect(TypeBuilder<Camera>& type) {
  using member::kSerialized;
  // Values are bound by getter and setter, not as bare fields.
  type.Property("cullingMask", &Camera::CullingMask, &Camera::SetCullingMask, kSerialized)
      .Property("viewportRect", &Camera::ViewportRect, &Camera::SetViewportRect, kSerialized)
      .Property("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView, kSerialized)
      .Property("nearClipPlane", &Camera::NearClipPlane, &Camera::SetNearClipPlane, kSerialized)
      .Property("farClipPlane", &Camera::FarClipPlane, &Camera::SetFarClipPlane, kSerialized)
      .Property("depth", &Camera::Depth, &Camera::SetDepth, kSerialized)
      .Property("clearFlags", &Camera::GetClearFlags, &Camera::SetClearFlags, kSerialized)
      .Property("backgroundColor", &Camera::BackgroundColor, &Camera::SetBackgroundColor, kSerialized)
      .Property("targetTexture", &Camera::TargetTexture, &Camera::SetTargetTexture, kSerialized)
      .Property("depthOfFieldEnabled", &Camera::DepthOfFieldEnabled, &Camera::SetDepthOfFieldEnabled, kSerialized)
      .Property("focusDistance", &Camera::FocusDistance, &Camera::SetFocusDistance, kSerialized)
      .Property("aperture", &Camera::Aperture, &Camera::SetAperture, kSerialized);
}

// Dead handles are swept out here, when a camera is added. Between two creations the list may
// still hold empty ones, which is why the walks below test each handle before using it.
void Camera::OnCreate() {
  auto& registry = Registry();
  std::erase_if(registry, [](const Ref<Camera>& camera) { return !camera; });
  registry.emplace_back(this);
}

// The earliest created live camera with the main tag wins; depth plays no part. Null when there is
// none, so callers must check.
Camera* Camera::Main() {
  for (const Ref<Camera>& ref : Registry()) {
    Camera* camera = ref.Get();
    if (camera && IsLive(*camera) && camera->GetSceneObject().CompareTag(kMainCameraTag)) return camera;
  }
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> cameras;
  for (const Ref<Camera>& ref : Registry()) {
    Camera* camera = ref.Get();
    if (camera && IsLive(*camera)) cameras.push_back(camera);
  }
  return cameras;
}

// Makes a new vector at each call; code that runs every frame can keep one and pass it to the
// overload below.
std::vector<Camera*> Camera::AllCamerasByDepth() {
  std::vector<Camera*> cameras;
  AllCamerasByDepth(cameras);
  return cameras;
}

void Camera::AllCamerasByDepth(std::vector<Camera*>& cameras) {
  // Clearing keeps the capacity, so a vector reused from frame to frame stops allocating once it
  // has grown to the number of live cameras.
  cameras.clear();
  for (const Ref<Camera>& ref : Registry()) {
    Camera* camera = ref.Get();
    if (camera && IsLive(*camera)) cameras.push_back(camera);
  }
  // Stable by insertion: a frame allocates nothing, and cameras are few.
  for (size_t i = 1; i < cameras.size(); ++i) {
    Camera* camera = cameras[i];
    size_t j = i;
    // The strict comparison leaves equal depths in creation order: cameras A, B, C with depths 1,
    // 0, 1 come out as B, A, C.
    for (; j > 0 && camera->Depth() < cameras[j - 1]->Depth(); --j) cameras[j] = cameras[j - 1];
    cameras[j] = camera;
  }
}

bool Camera::SeesLayer(int32_t layer) const {
  // The range is checked first because shifting a 32-bit value by a negative count or by 32 or
  // more is undefined. A mask of 5 (binary 101) sees layers 0 and 2.
  if (layer < 0 || layer >= 32) return false;
  return (static_cast<uint32_t>(_cullingMask) >> layer) & 1u;
}

bool Camera::Sees(const SceneObject& object) const { return SeesLayer(object.Layer()); }

// The viewport rectangle is in fractions of the target: x 0.5, y 0, width 0.5, height 1 on a 1920
// by 1080 screen gives the right half, from pixel 960, 960 wide and 1080 high.
Rect Camera::PixelRect() const {
  // A camera with a target texture lays its viewport over the texture.
  const float width = static_cast<float>(_targetTexture ? _targetTexture->Width() : Screen::Width());
  const float height = static_cast<float>(_targetTexture ? _targetTexture->Height() : Screen::Height());
  return {_viewportRect.x * width, _viewportRect.y * height, _viewportRect.width * width,
          _viewportRect.height * height};
}

float Camera::Aspect() const {
  const Rect pixels = PixelRect();
  // An empty rectangle, such as that of a minimised window, counts as square, which avoids a
  // division by zero here and keeps the half extents usable.
  if (pixels.width == 0.0f || pixels.height == 0.0f) return 1.0f;
  return pixels.width / pixels.height;
}

Vector3 Camera::Forward() const { return GetTransform().Forward(); }
Vector3 Camera::Right() const { return GetTransform().Right(); }
Vector3 Camera::Up() const { return GetTransform().Up(); }

// The rightmost matrix acts first: the camera is moved to the origin, then its rotation is undone,
// the same steps as in WorldToViewportPoint. The transform's scale is left out.
Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& transform = GetTransform();
  return Matrix4x4::Rotate(Quaternion::Inverse(transform.Rotation())) * Matrix4x4::Translate(-transform.Position());
}

Matrix4x4 Camera::ProjectionMatrix() const {
  return Matrix4x4::Perspective(_fieldOfView, Aspect(), _nearClipPlane, _farClipPlane);
}

// Half the width and height of the view one unit in front of the camera. The field of view is the
// vertical angle: 90 degrees with an aspect of 2 gives a half height of tan 45 = 1 and a half
// width of 2.
Vector2 Camera::HalfExtentsAtUnitDepth() const {
  const float halfHeight = std::tan(_fieldOfView * Mathf::Deg2Rad * 0.5f);
  return {halfHeight * Aspect(), halfHeight};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Transform& transform = GetTransform();
  const Vector3 view = Quaternion::Inverse(transform.Rotation()) * (world - transform.Position());
  const Vector2 half = HalfExtentsAtUnitDepth();
  // Points behind the camera come out mirrored, as the projection does; the
  // negative z tells them apart. A point in the camera's own plane has no image.
  const float depth = view.z;
  // With half extents 2 and 1, a point at (2, 0, 4) in camera space gives x = 0.5 + 0.5 * 2 / (4 *
  // 2) = 0.625 and y = 0.5; z stays 4.
  return {0.5f + 0.5f * view.x / (depth * half.x), 0.5f + 0.5f * view.y / (depth * half.y), depth};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  const Rect pixels = PixelRect();
  // A rectangle without width or height maps to 0 on that axis instead of dividing by zero.
  const float x = pixels.width == 0.0f ? 0.0f : (screen.x - pixels.x) / pixels.width;
  const float y = pixels.height == 0.0f ? 0.0f : (screen.y - pixels.y) / pixels.height;
  return {x, y, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  const Rect pixels = PixelRect();
  return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

// Undoes WorldToViewportPoint, with z as the distance along the forward axis, not along the ray.
// For its example, (2 * 0.625 - 1) * 2 * 4 leads back to 2.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  const Vector2 half = HalfExtentsAtUnitDepth();
  const float depth = viewport.z;
  const Vector3 view{(2.0f * viewport.x - 1.0f) * half.x * depth, (2.0f * viewport.y - 1.0f) * half.y * depth, depth};
  const Transform& transform = GetTransform();
  return transform.Position() + transform.Rotation() * view;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  const Vector2 half = HalfExtentsAtUnitDepth();
  // With z at 1, scaling by the near distance lands exactly on the near plane, at the edges of the
  // view as well as in its middle. The z of the given point is not used.
  const Vector3 viewDirection{(2.0f * viewport.x - 1.0f) * half.x, (2.0f * viewport.y - 1.0f) * half.y, 1.0f};
  const Transform& transform = GetTransform();
  const Quaternion rotation = transform.Rotation();
  // Starts on the near plane: nothing nearer than that is drawn either.
  const Vector3 origin = transform.Position() + rotation * (viewDirection * _nearClipPlane);
  return Ray(origin, rotation * viewDirection);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace platform
