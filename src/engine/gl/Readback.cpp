#include "engine/gl/Readback.h"

#include <algorithm>
#include <vector>

#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlApi.h"
#include "engine/gl/GlDevice.h"
#include "engine/image/PngWriter.h"
#include "platform/screen.h"

namespace engine {
namespace {

// Rows [bottom, top) of the screen framebuffer, from the top one down.
void ReadRows(GlContext& context, int bottom, int top, const RowSink& row, int64_t bandPixels) {
  const int width = platform::Screen::Width();
  if (width <= 0 || top <= bottom) return;
  const int bandRows = static_cast<int>(std::clamp<int64_t>(bandPixels / width, 1, top - bottom));
  std::vector<platform::Color32> band(static_cast<size_t>(width) * static_cast<size_t>(bandRows));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, context.ScreenFramebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL rows run from the bottom: bands are read from the top down and each
  // handed on from its last row, so nothing is turned over in a copy.
  while (top > bottom) {
    const int rows = std::min(bandRows, top - bottom);
    const int first = top - rows;
    glReadPixels(0, first, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
    for (int y = rows - 1; y >= 0; --y) {
      const std::span<platform::Color32> line(band.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                                              static_cast<size_t>(width));
      for (platform::Color32& pixel : line) pixel.a = 255;
      row(line);
    }
    top = first;
  }
  // The device's state cache did not see these bindings.
  if (RenderDevice* device = RenderDevice::Current()) device->ForgetState();
}

}  // namespace

void ReadScreenRows(GlContext& context, const RowSink& row, int64_t bandPixels) {
  if (platform::Screen::Width() <= 0) return;
  const ScreenRows rows = context.ScreenBand();
  ReadRows(context, 0, rows.count, row, bandPixels);
}

void WriteScreenPng(GlContext& context, platform::ReplacingFile& file) {
  // The rows come opaque: the file needs no alpha.
  PngWriter writer(platform::Screen::Width(), platform::Screen::Height(),
                   [&](std::span<const uint8_t> bytes) { file.Write(bytes); }, true);
  ReadScreenRows(context, [&](std::span<const platform::Color32> row) { writer.WriteRow(row); });
}

void DrawScreenRows(EglHeadlessContext& context, const std::function<void()>& draw, const ScreenBands& bands,
                    const RowSink& row) {
  const int width = platform::Screen::Width();
  const int height = platform::Screen::Height();
  if (width <= 0 || height <= 0) return;
  const int rows = std::max(bands.rows, 1);
  if (static_cast<int64_t>(width) * height <= bands.wholeUpTo || rows >= height) {
    context.SetScreenBand({});
    draw();
    ReadScreenRows(context, row);
    return;
  }
  const int margin = std::max(bands.margin, 0);
  const int held = std::min(height, rows + 2 * margin);
  struct Restore {
    EglHeadlessContext& context;
    ~Restore() { context.SetScreenBand({}); }
  } restore{context};
  // From the top down, as the rows are handed on; each band's framebuffer
  // lies wholly on the screen, with its margin where the screen has one.
  for (int top = height; top > 0;) {
    const int bottom = std::max(top - rows, 0);
    const int first = std::clamp(bottom - margin, 0, height - held);
    context.SetScreenBand({first, held});
    draw();
    ReadRows(context, bottom - first, top - first, row, int64_t{1} << 18);
    top = bottom;
  }
}

void DrawScreenPng(EglHeadlessContext& context, const std::function<void()>& draw, const ScreenBands& bands,
                   platform::ReplacingFile& file) {
  // The rows come opaque: the file needs no alpha.
  PngWriter writer(platform::Screen::Width(), platform::Screen::Height(),
                   [&](std::span<const uint8_t> bytes) { file.Write(bytes); }, true);
  DrawScreenRows(context, draw, bands, [&](std::span<const platform::Color32> row) { writer.WriteRow(row); });
}

}  // namespace engine
