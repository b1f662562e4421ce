#include "engine/level/Level.h"
#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/vcam.h"

namespace engine {

// Each class registers itself on its first StaticType() call; levels look
// classes up by name before any instance exists, so every one is named here.
void RegisterEngineComponentTypes() {
  using namespace platform;
  (void)Transform::StaticType();
  (void)MeshFilter::StaticType();
  (void)Renderer::StaticType();
  (void)MeshRenderer::StaticType();
  (void)Camera::StaticType();
  (void)Light::StaticType();
  (void)Collider::StaticType();
  (void)BoxCollider::StaticType();
  (void)SphereCollider::StaticType();
  (void)MeshCollider::StaticType();
  (void)Rigidbody::StaticType();
  (void)PipelineStage::StaticType();
  (void)TransformBody::StaticType();
  (void)Composer::StaticType();
  (void)VirtualCamera::StaticType();
  (void)CameraBrain::StaticType();
  (void)PostProcessingExtension::StaticType();
  (void)Canvas::StaticType();
  (void)RectTransform::StaticType();
  (void)Graphic::StaticType();
  (void)Image::StaticType();
  (void)Text::StaticType();
  (void)Button::StaticType();
  (void)EventSystem::StaticType();
  (void)ParticleSystem::StaticType();
  (void)AudioSource::StaticType();
}

}  // namespace engine
