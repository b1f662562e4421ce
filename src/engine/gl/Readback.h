#pragma once
// The screen read back in bands of rows, so that a frame of any size is
// handed on (to a PNG file, say) with only a band's memory.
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

/// Hands each row of what the screen shows to `row`, from the top row down,
/// made opaque (the screen has no meaningful alpha). Reads at most
/// `bandPixels` pixels at a time (at least one row).
void ReadScreenRows(GlContext& context, const std::function<void(std::span<const platform::Color32>)>& row,
                    int64_t bandPixels = int64_t{1} << 18);

/// The screen as a PNG file, streamed into `file` (which the caller commits).
void WriteScreenPng(GlContext& context, platform::ReplacingFile& file);

}  // namespace engine
