#include "engine/render/Drawables.h"

#include "platform/render.h"
#include "platform/ui.h"

namespace engine {

ComponentList<platform::MeshRenderer>& MeshRenderers() {
  static ComponentList<platform::MeshRenderer> list;
  return list;
}

ComponentList<platform::Light>& Lights() {
  static ComponentList<platform::Light> list;
  return list;
}

ComponentList<platform::Canvas>& Canvases() {
  static ComponentList<platform::Canvas> list;
  return list;
}

}  // namespace engine
