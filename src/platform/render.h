#pragma once
// The renderer the game sees: cameras, meshes and their holders, shaders,
// materials, renderers, lights, textures and render textures.
//
// Everything here works without a graphics device: the graphics backend reads
// these objects each frame and keeps its own device copies. Drawing happens
// once per frame after cameras are placed: cameras by depth, each into its
// viewport rectangle with its culling mask, then the UI overlay.
//
// Threading: main thread only.

#include "platform/mesh.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/screen.h"
