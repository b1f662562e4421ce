#pragma once
// The components the renderer draws, each kind in a list its components keep
// themselves (added at creation, taken out at destruction), so a frame walks
// what it draws and not every component of the world.

#include "engine/core/ComponentList.h"

namespace platform {
class Canvas;
class Light;
class MeshRenderer;
}  // namespace platform

namespace engine {

/// Live mesh renderers, in creation order.
ComponentList<platform::MeshRenderer>& MeshRenderers();
/// Live lights, in creation order.
ComponentList<platform::Light>& Lights();
/// Live canvases, in creation order.
ComponentList<platform::Canvas>& Canvases();

}  // namespace engine
