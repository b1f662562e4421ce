#pragma once
// A headless OpenGL context: EGL on Mesa's surfaceless platform (the
// software rasteriser where there is no GPU), no display and no surface.
// The screen is an offscreen framebuffer of platform::Screen's size, or of
// a band of its rows, for a screen too large to hold whole.

#include <memory>

#include "engine/gl/GlContext.h"

namespace engine {

class EglHeadlessContext final : public GlContext {
 public:
  /// Makes a 3.3+ core context and makes it current. Throws GlError saying
  /// which step failed when there is none to be had.
  static std::unique_ptr<EglHeadlessContext> Create();
  ~EglHeadlessContext() override;

  uint32_t ScreenFramebuffer() override;
  ScreenRows ScreenBand() override;

  /// Makes the screen framebuffer hold only `rows` of the screen (clamped
  /// to it); a count of 0 holds the whole screen again.
  void SetScreenBand(ScreenRows rows);

 private:
  EglHeadlessContext() = default;
#ifndef __EMSCRIPTEN__  // the web build's stand-in holds nothing
  void* _display = nullptr;
  void* _context = nullptr;
  uint32_t _framebuffer = 0;
  uint32_t _colour = 0;
  uint32_t _depth = 0;
  int _width = 0;
  int _height = 0;
  ScreenRows _band;
#endif
};

}  // namespace engine
