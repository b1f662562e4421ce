#pragma once
// A resizable SDL2 window with an OpenGL 3.3 core context. The screen is the
// window's drawable: platform::Screen follows its size from creation on.
//
// Events: SdlInput polls SDL's queue each frame and hands window events here.
// SDL is started with touch-to-mouse and mouse-to-touch translation off, so
// each input arrives once.
//
// Lifetimes: one window at a time; it must outlive the GlDevice made on it.

#include <memory>
#include <string>

#include "engine/device/DeviceBackend.h"
#include "engine/gl/GlContext.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

struct SdlWindowSettings {
  std::string title = "Duoscope";
  /// Window size in screen coordinates (the drawable may be larger on HiDPI
  /// displays); 0 by 0 fits the display (FitToDisplay).
  int width = 540;
  int height = 1170;
  bool resizable = true;
  /// Wait for the display's refresh when presenting.
  bool vsync = true;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

/// The largest window of phone proportions (540 x 1170) that takes at most
/// 90 % of the display's usable height and width; never below 160 x 347.
WindowSize FitToDisplay(WindowSize usable);

class SdlWindow final : public GlContext {
 public:
  /// Opens the window and makes its context current. Throws GlError naming
  /// the SDL step that failed.
  static std::unique_ptr<SdlWindow> Create(const SdlWindowSettings& settings = {});
  ~SdlWindow() override;

  uint32_t ScreenFramebuffer() override { return 0; }
  void Present() override;

  /// Takes a window event (size change, close) and the fullscreen key (F11,
  /// or Alt+Enter); false for other events.
  bool HandleEvent(const SDL_Event& event);
  /// True once the user asked to close the window.
  bool CloseRequested() const { return _closeRequested; }

  /// The drawable size and the display's DPI, for DesktopSources::window.
  ScreenMetrics Metrics() const;
  /// Drawable pixels per window coordinate (1 without HiDPI).
  float PixelScale() const;
  SDL_Window* Handle() const { return _window; }

 private:
  SdlWindow() = default;
  void ApplySize();
  void ToggleFullscreen();
  SDL_Window* _window = nullptr;
  void* _context = nullptr;
  bool _closeRequested = false;
};

}  // namespace engine
