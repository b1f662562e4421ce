/*
 * Opens an SDL window with an OpenGL context and keeps platform::Screen in step with its drawable.
 * Create runs the SDL steps in their required order and hands out an object only when all of them
 * succeeded; the destructor undoes them in reverse. After that, HandleEvent drives the changes:
 * size events and the fullscreen keys lead to ApplySize, which reads the metrics afresh, while a
 * close request is only recorded for the owner to act on.
 */
#include "engine/window/SdlWindow.h"

#include "engine/gl/GlContext.h"
#include "engine/window/SdlLibrary.h"
#include "platform/screen.h"

namespace engine {
namespace {

[[noreturn]] void Fail(const std::string& step) { throw GlError("window: " + step + ": " + Sdl().SDL_GetError()); }

}  // namespace

WindowSize FitToDisplay(WindowSize usable) {
  constexpr double kAspect = 540.0 / 1170.0;
  constexpr WindowSize kSmallest{160, 347};
  double height = usable.height * 0.9;
  if (height * kAspect > usable.width * 0.9) height = usable.width * 0.9 / kAspect;
  const int h = static_cast<int>(height);
  const int w = static_cast<int>(height * kAspect);
  if (w < kSmallest.width || h < kSmallest.height) return kSmallest;
  return {w, h};
}

std::unique_ptr<SdlWindow> SdlWindow::Create(const SdlWindowSettings& settings) {
  // Before SDL_Init: each touch arrives as a touch and each click as a click, never both.
  Sdl().SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  Sdl().SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) Fail("SDL_Init");
  // Made right after SDL has started, so that a failure in a later step runs the destructor and
  // releases what exists by then.
  std::unique_ptr<SdlWindow> self(new SdlWindow);
#ifdef __EMSCRIPTEN__
  // A browser offers ES only: OpenGL ES 3.0 is WebGL2.
  Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // Like the version above, these must be set before the window is created, because SDL reads them
  // at that point.
  Sdl().SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Sdl().SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Sdl().SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  Sdl().SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  Sdl().SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  WindowSize size{settings.width, settings.height};
  if (size.width <= 0 || size.height <= 0) {
    // This fallback is 600 by 1300, of which 90 % is 540 by 1170.
    SDL_Rect usable{0, 0, 540 * 10 / 9, 1170 * 10 / 9};
    Sdl().SDL_GetDisplayUsableBounds(0, &usable);  // the default stays when it fails
    size = FitToDisplay({usable.w, usable.h});
  }
  self->_window = Sdl().SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.width, size.height, flags);
  if (!self->_window) Fail("SDL_CreateWindow");
  self->_context = Sdl().SDL_GL_CreateContext(self->_window);
  if (!self->_context) Fail("no OpenGL 3.3 core context");
  if (Sdl().SDL_GL_MakeCurrent(self->_window, self->_context) != 0) Fail("SDL_GL_MakeCurrent");
  if (CurrentGlVersion() < 33) throw GlError("window: the OpenGL context is older than 3.3");
  // Applies to the current context, so it comes after SDL_GL_MakeCurrent. The result is not
  // checked: a driver that refuses the interval does not stop the window from opening.
  Sdl().SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
  self->ApplySize();
  return self;
}

// The context goes before its window, and SDL last. Both pointers are tested because Create may
// have failed halfway.
SdlWindow::~SdlWindow() {
  if (_context) Sdl().SDL_GL_DeleteContext(_context);
  if (_window) Sdl().SDL_DestroyWindow(_window);
  Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::Present() { Sdl().SDL_GL_SwapWindow(_window); }

ScreenMetrics SdlWindow::Metrics() const {
  ScreenMetrics metrics;
  Sdl().SDL_GL_GetDrawableSize(_window, &metrics.width, &metrics.height);
  float dpi = 0.0f;
  // When the query fails, dpi keeps the default of ScreenMetrics.
  if (Sdl().SDL_GetDisplayDPI(Sdl().SDL_GetWindowDisplayIndex(_window), &dpi, nullptr, nullptr) == 0) metrics.dpi = dpi;
  return metrics;
}

// Taken from the widths alone and used for both axes: a 540 wide window with a 1080 wide drawable
// gives 2. A window without width gives 1, which avoids dividing by zero.
float SdlWindow::PixelScale() const {
  int windowWidth = 0;
  int drawableWidth = 0;
  Sdl().SDL_GetWindowSize(_window, &windowWidth, nullptr);
  Sdl().SDL_GL_GetDrawableSize(_window, &drawableWidth, nullptr);
  return windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
}

void SdlWindow::ApplySize() {
  const ScreenMetrics metrics = Metrics();
  platform::Screen::SetSize(metrics.width, metrics.height);
  if (metrics.dpi > 0.0f) platform::Screen::SetDpi(metrics.dpi);
}

void SdlWindow::ToggleFullscreen() {
  // SDL's desktop flag includes the plain fullscreen bit, so either kind of fullscreen counts and
  // is left by the toggle.
  const bool full = (Sdl().SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  Sdl().SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  ApplySize();
}

// True means the event is used up, and SdlInput then ignores it.
bool SdlWindow::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    _closeRequested = true;
    return true;
  }
  // Key repeats are passed over, so holding F11 toggles once instead of flickering.
  if (event.type == SDL_KEYDOWN && !event.key.repeat) {
    const SDL_Keycode key = event.key.keysym.sym;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
      ToggleFullscreen();
      return true;
    }
    return false;
  }
  if (event.type != SDL_WINDOWEVENT || event.window.windowID != Sdl().SDL_GetWindowID(_window)) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      ApplySize();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      _closeRequested = true;
      break;
    default:
      break;
  }
  // Other events of this window, such as focus changes, are taken without effect.
  return true;
}

}  // namespace engine
