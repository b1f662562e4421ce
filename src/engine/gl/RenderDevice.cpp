#include "engine/gl/RenderDevice.h"

#include "engine/render/TextureHooks.h"

namespace engine {
namespace {

RenderDevice* gCurrent = nullptr;

void OnTextureApplied(const platform::Texture2D& texture) {
  if (gCurrent) gCurrent->Upload(texture);
}

}  // namespace

RenderDevice* RenderDevice::Current() { return gCurrent; }

void RenderDevice::MakeCurrent() {
  _previous = gCurrent;
  gCurrent = this;
  _current = true;
  SetTextureApplyHook(&OnTextureApplied);
}

RenderDevice::~RenderDevice() {
  if (!_current) return;
  if (gCurrent == this) gCurrent = _previous;
  if (!gCurrent) {
    SetTextureApplyHook(nullptr);
    return;
  }
  // This device may have changed shared state under the one current again.
  gCurrent->ForgetCache();
}

}  // namespace engine
