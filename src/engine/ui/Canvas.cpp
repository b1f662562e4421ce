#include "engine/core/World.h"
#include "platform/ui.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(Canvas)
void Canvas::Reflect(TypeBuilder<Canvas>& type) {
  type.Field("renderMode", &Canvas::renderMode).Field("sortingOrder", &Canvas::sortingOrder);
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> roots;
  engine::World* world = engine::World::Current();
  if (!world) return roots;
  for (Component* component : world->AllComponents()) {
    auto* canvas = dynamic_cast<Canvas*>(component);
    if (!canvas || canvas->IsDestroyed() || !canvas->IsActiveAndEnabled()) continue;
    // A canvas inside another is drawn as part of it.
    bool nested = false;
    for (SceneObject* above = canvas->GetSceneObject().Parent(); above && !nested; above = above->Parent()) {
      nested = above->GetComponent<Canvas>() != nullptr;
    }
    if (!nested) roots.push_back(canvas);
  }
  return roots;
}

}  // namespace platform
