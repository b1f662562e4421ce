/*
 * Finds the renderer's component lists in the current context's state, one per component type, so
 * the list returned depends on which context is current at the call.
 */
#include "engine/render/Drawables.h"

#include "engine/core/Context.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace engine {

ComponentList<platform::MeshRenderer>& MeshRenderers() {
  return Context::Current().State<ComponentList<platform::MeshRenderer>>();
}

ComponentList<platform::Light>& Lights() {
  return Context::Current().State<ComponentList<platform::Light>>();
}

ComponentList<platform::Canvas>& Canvases() {
  return Context::Current().State<ComponentList<platform::Canvas>>();
}

}  // namespace engine
