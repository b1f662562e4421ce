#include "utils/Utils.h"

namespace Duoscope {

void Utils::SetLayerRecursively(platform::SceneObject* target, int32_t layer) {
  if (!target || target->IsDestroyed()) return;
  target->SetLayer(layer);
  platform::Transform& transform = target->GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i) {
    SetLayerRecursively(&transform.GetChild(i).GetSceneObject(), layer);
  }
}

}  // namespace Duoscope
