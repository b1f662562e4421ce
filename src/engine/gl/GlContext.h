#pragma once
// A current OpenGL 3.3+ core context and the framebuffer that stands for the
// screen: the window's own, or an offscreen one for headless runs.
//
// Lifetimes: the context must outlive every GlDevice made on it.
// Threading: the thread that made it current (the main thread).

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/image.h"

namespace engine {

/// A context that cannot be made, a shader that does not build, or a GL failure.
class GlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The current context's GL version times ten (33 for 3.3), for code
/// outside this folder, which includes no GL header.
int CurrentGlVersion();

/// Rows of the screen, from its bottom row.
struct ScreenRows {
  int bottom = 0;
  int count = 0;
};

class GlContext {
 public:
  virtual ~GlContext() = default;

  /// The framebuffer that drawing for the screen goes to: platform::Screen's
  /// width by ScreenBand()'s rows (the headless one follows them when they
  /// change).
  virtual uint32_t ScreenFramebuffer() = 0;
  /// The rows of platform::Screen that ScreenFramebuffer holds: all of them,
  /// unless a headless context draws a large screen band by band.
  virtual ScreenRows ScreenBand();
  /// Shows the frame (a window swaps its buffers; headless does nothing).
  virtual void Present() {}

  /// What the screen shows now, rows from the bottom.
  platform::RgbaImage ReadScreen();
  /// ReadScreen written as a PNG file.
  void SaveScreenshot(const std::string& path);
};

}  // namespace engine
