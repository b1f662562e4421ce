/*
 * Body stage that takes the position straight from the virtual camera's own transform and leaves
 * the orientation alone.
 */
#include "platform/vcam.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(TransformBody)

void TransformBody::Reflect(TypeBuilder<TransformBody>& /*type*/) {}

void TransformBody::Apply(const PipelineContext& context, VirtualCameraState& state) {
  state.position = context.virtualCamera.GetTransform().Position();
}

}  // namespace platform
