#include "engine/gl/GlContext.h"

#include "engine/gl/GlApi.h"
#include "platform/screen.h"

namespace engine {

int CurrentGlVersion() { return GlVersion(); }

ScreenRows GlContext::ScreenBand() { return {0, platform::Screen::Height()}; }

platform::RgbaImage GlContext::ReadScreen() {
  platform::RgbaImage image;
  image.width = platform::Screen::Width();
  image.height = platform::Screen::Height();
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, ScreenFramebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // glReadPixels rows run from the bottom, as RgbaImage's do; the PNG encoder turns them over.
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // The screen has no meaningful alpha: a screenshot is opaque.
  for (platform::Color32& pixel : image.pixels) pixel.a = 255;
  return image;
}

void GlContext::SaveScreenshot(const std::string& path) { platform::WritePngFile(path, ReadScreen()); }

}  // namespace engine
