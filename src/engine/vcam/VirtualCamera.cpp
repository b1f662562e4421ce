/*
 * Computes a virtual camera's state by running its stages over its own transform. The stages live
 * on a child object, which PreparePipeline creates on demand and which is found by the stages it
 * carries, not by name. UpdateState is driven by the camera system and runs the stages at most
 * once for a given frame number. OnEnable stamps the sequence number that settles priority ties.
 */
#include "engine/core/Context.h"
#include "engine/vcam/CameraSystem.h"
#include "platform/render.h"
#include "platform/vcam.h"

namespace platform {
namespace {

// Process-wide, so that the order of becoming enabled is total.
struct EnableSequence {
  uint64_t last = 0;
};

// Body comes before Aim because Composer aims from the position already in the state.
constexpr PipelineStage::Kind kStepOrder[] = {PipelineStage::Kind::Body, PipelineStage::Kind::Aim,
                                              PipelineStage::Kind::Noise};

bool CarriesStage(const SceneObject& object) {
  return !object.IsDestroyed() && object.GetComponent<PipelineStage>() != nullptr;
}

// Disables first, so the stage gets its disable hook even if it was only
// waiting for the end of the frame.
void DisableAndDestroy(PipelineStage& stage) {
  stage.SetEnabled(false);
  Destroy(stage);
}

}  // namespace

DUOSCOPE_DEFINE_COMPONENT(VirtualCamera)

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& type) {
  using member::kSerialized;
  type.Property("priority", &VirtualCamera::Priority, &VirtualCamera::SetPriority, kSerialized)
      .Property("lookAt", &VirtualCamera::LookAt, &VirtualCamera::SetLookAt, kSerialized)
      .Property("follow", &VirtualCamera::Follow, &VirtualCamera::SetFollow, kSerialized);
}

void VirtualCamera::OnCreate() {
  // Gives the state a usable pose before the first update.
  _state = {GetTransform().Position(), GetTransform().Rotation()};
  if (auto* system = engine::CameraSystem::Current()) system->AddVirtualCamera(*this);
}

void VirtualCamera::OnEnable() { _enableSequence = ++engine::Context::Current().State<EnableSequence>().last; }

SceneObject* VirtualCamera::PipelineObject() const {
  // The first child with a stage is the pipeline, even if a later child carries stages too.
  for (const auto& child : GetSceneObject().Children()) {
    if (CarriesStage(*child)) return child.get();
  }
  return nullptr;
}

PipelineStage* VirtualCamera::GetStage(PipelineStage::Kind kind) const {
  SceneObject* pipeline = PipelineObject();
  if (!pipeline) return nullptr;
  for (const auto& component : pipeline->Components()) {
    auto* stage = dynamic_cast<PipelineStage*>(component.get());
    // Disabled stages are passed over, so one does not hide an enabled stage of the same kind
    // further on.
    if (stage && !stage->IsDestroyed() && stage->StageKind() == kind && stage->IsActiveAndEnabled()) return stage;
  }
  return nullptr;
}

Composer* VirtualCamera::GetComposer() const {
  SceneObject* pipeline = PipelineObject();
  return pipeline ? pipeline->GetComponent<Composer>() : nullptr;
}

Composer& VirtualCamera::AddComposer() { return AddStage<Composer>(); }

SceneObject& VirtualCamera::PreparePipeline(PipelineStage::Kind kind, bool (*keep)(const PipelineStage&),
                                            PipelineStage*& kept) {
  kept = nullptr;
  SceneObject* pipeline = PipelineObject();
  if (!pipeline) {
    pipeline = &SceneObject::Create("pipeline", &GetTransform());
    pipeline->SetHideFlags(HideFlags::HideInHierarchy);
    pipeline->SetLayer(GetSceneObject().Layer());
    // A new object has no stages, so kept stays null and the caller has to add one.
    return *pipeline;
  }
  std::vector<PipelineStage*> stages;
  pipeline->GetComponents(stages);
  for (PipelineStage* stage : stages) {
    if (stage->StageKind() != kind) continue;
    // At most one stage of the kind survives: the first that keep accepts. Stages of other kinds
    // are untouched.
    if (!kept && keep(*stage)) {
      kept = stage;
    } else {
      DisableAndDestroy(*stage);
    }
  }
  return *pipeline;
}

void VirtualCamera::DestroyStage(PipelineStage::Kind kind) {
  SceneObject* pipeline = PipelineObject();
  if (!pipeline) return;
  std::vector<PipelineStage*> stages;
  pipeline->GetComponents(stages);
  for (PipelineStage* stage : stages) {
    if (stage->StageKind() == kind) DisableAndDestroy(*stage);
  }
  if (!pipeline->GetComponent<PipelineStage>()) Destroy(*pipeline);
}

void VirtualCamera::DestroyPipeline() {
  // Every child that carries stages, in case content and code made one each.
  std::vector<PipelineStage*> stages;
  for (const auto& child : GetSceneObject().Children()) {
    if (!CarriesStage(*child)) continue;
    stages.clear();
    child->GetComponents(stages);
    for (PipelineStage* stage : stages) DisableAndDestroy(*stage);
    Destroy(*child);
  }
}

const VirtualCameraState& VirtualCamera::UpdateState(const Camera& camera, float deltaTime, int frame) {
  // Repeated calls in a frame return the stored state, so damping is not applied twice.
  if (_stateFrame == frame) return _state;
  // Frame 42 continues from 41, but 43 after 41 does not, and Composer then takes its aim without
  // damping. A negative _stateFrame never counts, not even at frame 0.
  const bool continuing = _stateFrame >= 0 && _stateFrame == frame - 1;
  // Set before the stages run: a nested call for the same frame returns the previous state instead
  // of recursing.
  _stateFrame = frame;

  const Transform& placement = GetTransform();
  // Starts afresh from the transform, so without stages the camera simply takes this object's
  // pose.
  VirtualCameraState state{placement.Position(), placement.Rotation()};
  const PipelineContext context{*this, camera.FieldOfView(), camera.Aspect(), deltaTime, continuing};
  for (PipelineStage::Kind kind : kStepOrder) {
    if (PipelineStage* stage = GetStage(kind)) stage->Apply(context, state);
  }
  _state = state;
  return _state;
}

}  // namespace platform
