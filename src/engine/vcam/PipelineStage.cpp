/*
 * Finds the virtual camera a stage serves, looked up on the direct parent of the stage's object
 * and not further up.
 */
#include "platform/vcam.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(PipelineStage)

void PipelineStage::Reflect(TypeBuilder<PipelineStage>& type) {
  type.ReadOnlyProperty("stageKind", &PipelineStage::StageKind);
}

VirtualCamera* PipelineStage::GetVirtualCamera() const {
  if (!IsAttached()) return nullptr;
  const SceneObject* parent = GetSceneObject().Parent();
  return parent ? parent->GetComponent<VirtualCamera>() : nullptr;
}

}  // namespace platform
