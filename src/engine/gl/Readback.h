#pragma once
// The screen read back in bands of rows, so that a frame of any size is
// handed on (to a PNG file, say) with only a band's memory; and a headless
// frame too large to hold whole drawn band by band: the screen framebuffer
// holds a band of rows with a margin above and below, the frame is drawn
// once per band, and each band's own rows are read back.
//
// Threading: the thread the context is current on.

#include <cstdint>
#include <functional>
#include <span>

#include "engine/gl/GlContext.h"
#include "platform/image.h"

namespace platform {
class ReplacingFile;
}

namespace engine {

class EglHeadlessContext;

using RowSink = std::function<void(std::span<const platform::Color32>)>;

/// Hands each row of what the screen shows to `row`, from the top row down,
/// made opaque (the screen has no meaningful alpha). Reads at most
/// `bandPixels` pixels at a time (at least one row).
void ReadScreenRows(GlContext& context, const RowSink& row, int64_t bandPixels = int64_t{1} << 18);

/// The screen as a PNG file, streamed into `file` (which the caller commits).
void WriteScreenPng(GlContext& context, platform::ReplacingFile& file);

/// When a headless frame is drawn in bands, and how.
struct ScreenBands {
  /// The largest screen, in pixels, drawn whole.
  int64_t wholeUpTo = int64_t{4096} * 4096;
  /// The rows of a band that are read back.
  int rows = 512;
  /// Rows drawn above and below a band but not read: at least as far as any
  /// screen-space effect reaches (RenderSystem::ScreenReach), so that pixels
  /// near a band's edge read the same neighbours as in the whole frame.
  int margin = 0;
};

/// Draws the frame with `draw` (whole, or once per band) and hands its rows
/// to `row` as ReadScreenRows does. The context holds the whole screen again
/// afterwards.
void DrawScreenRows(EglHeadlessContext& context, const std::function<void()>& draw, const ScreenBands& bands,
                    const RowSink& row);

/// DrawScreenRows as a PNG file, streamed into `file` (which the caller commits).
void DrawScreenPng(EglHeadlessContext& context, const std::function<void()>& draw, const ScreenBands& bands,
                   platform::ReplacingFile& file);

}  // namespace engine
