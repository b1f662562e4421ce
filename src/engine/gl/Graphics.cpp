// platform::Graphics on the current render device.

#include "platform/graphics.h"

#include "engine/gl/RenderDevice.h"

namespace platform {
namespace {

// Looks the device up again on each call, so a device that has been replaced is not kept here.
// `operation` serves the error text alone.
engine::RenderDevice& Device(const char* operation) {
  engine::RenderDevice* device = engine::RenderDevice::Current();
  if (!device) {
    throw NoGraphicsDeviceError(std::string("Graphics::") + operation +
                                " needs a graphics device (a window or a headless context); none is attached");
  }
  return *device;
}

}  // namespace

bool Graphics::HasDevice() { return engine::RenderDevice::Current() != nullptr; }

void Graphics::Blit(const Texture* source, RenderTexture* dest, Vector2 scale, Vector2 offset) {
  Device("Blit").Blit(source, dest, scale, offset);
}

// Goes to the device's MaterialPass, yet gives "Blit" as the operation, so the error names the
// function the caller used.
void Graphics::Blit(const Texture* source, RenderTexture* dest, Material& material) {
  Device("Blit").MaterialPass(source, dest, material);
}

void Graphics::ReadPixels(Texture2D& dest, const Rect& source, int destX, int destY) {
  Device("ReadPixels").ReadPixels(dest, source, destX, destY);
}

}  // namespace platform
