#include "engine/gl/Readback.h"

#include <algorithm>
#include <vector>

#include "engine/gl/GlApi.h"
#include "engine/gl/GlDevice.h"
#include "engine/image/PngWriter.h"
#include "platform/screen.h"

namespace engine {

void ReadScreenRows(GlContext& context, const std::function<void(std::span<const platform::Color32>)>& row,
                    int64_t bandPixels) {
  const int width = platform::Screen::Width();
  const int height = platform::Screen::Height();
  if (width <= 0 || height <= 0) return;
  const int bandRows = static_cast<int>(std::clamp<int64_t>(bandPixels / width, 1, height));
  std::vector<platform::Color32> band(static_cast<size_t>(width) * static_cast<size_t>(bandRows));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, context.ScreenFramebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL rows run from the bottom: bands are read from the top down and each
  // handed on from its last row, so nothing is turned over in a copy.
  for (int top = height; top > 0;) {
    const int rows = std::min(bandRows, top);
    const int bottom = top - rows;
    glReadPixels(0, bottom, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
    for (int y = rows - 1; y >= 0; --y) {
      const std::span<platform::Color32> line(band.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                                              static_cast<size_t>(width));
      for (platform::Color32& pixel : line) pixel.a = 255;
      row(line);
    }
    top = bottom;
  }
  // The device's state cache did not see these bindings.
  if (RenderDevice* device = RenderDevice::Current()) device->ForgetState();
}

void WriteScreenPng(GlContext& context, platform::ReplacingFile& file) {
  PngWriter writer(platform::Screen::Width(), platform::Screen::Height(),
                   [&](std::span<const uint8_t> bytes) { file.Write(bytes); });
  ReadScreenRows(context, [&](std::span<const platform::Color32> row) { writer.WriteRow(row); });
}

}  // namespace engine
