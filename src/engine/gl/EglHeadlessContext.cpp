/*
 * Makes an OpenGL 3.3 core context with no window and draws the screen into a framebuffer object.
 * Create takes the EGL steps in order and hands each handle to the object as soon as it exists, so
 * a throw part-way lets the destructor undo what was done. ScreenFramebuffer sizes its buffers
 * from platform::Screen and ScreenBand, and reallocates them when either gives a new size.
 */
#include "engine/gl/EglHeadlessContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "platform/screen.h"

namespace engine {
namespace {

std::string EglErrorText() {
  // eglGetError also resets the error, so this is called once, straight after the failing call.
  const EGLint error = eglGetError();
  char text[32];
  std::snprintf(text, sizeof text, "EGL error 0x%04x", static_cast<unsigned>(error));
  return text;
}

}  // namespace

std::unique_ptr<EglHeadlessContext> EglHeadlessContext::Create() {
  if (!epoxy_has_egl()) throw GlError("headless GL: libEGL could not be loaded");
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  // The extension is tested with EGL_NO_DISPLAY because it decides whether a display can be had at
  // all.
  if (!clientExtensions || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    throw GlError("headless GL: EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
  }
  std::unique_ptr<EglHeadlessContext> self(new EglHeadlessContext);
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) throw GlError("headless GL: no surfaceless display: " + EglErrorText());
  EGLint major = 0;
  EGLint minor = 0;
  if (!eglInitialize(display, &major, &minor)) throw GlError("headless GL: eglInitialize failed: " + EglErrorText());
  // Stored only after eglInitialize succeeds, so the destructor terminates only a display that was
  // initialised.
  self->_display = display;
  // eglCreateContext makes a context for the API bound here, so this has to come first.
  if (!eglBindAPI(EGL_OPENGL_API)) throw GlError("headless GL: no desktop OpenGL API: " + EglErrorText());

  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  // Surfaceless needs no config at all; take one when offered for better compatibility.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount == 0) config = nullptr;

  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) throw GlError("headless GL: no 3.3 core context: " + EglErrorText());
  self->_context = context;
  // There is no surface and so no default framebuffer to draw to; ScreenFramebuffer supplies one.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    throw GlError("headless GL: cannot make the context current: " + EglErrorText());
  }
  if (epoxy_gl_version() < 33) throw GlError("headless GL: the context is older than OpenGL 3.3");
  return self;
}

EglHeadlessContext::~EglHeadlessContext() {
  // Without a display no later step of Create was reached, and there is nothing to undo.
  if (!_display) return;
  if (_context) {
    // GL objects can only be deleted while their context is current, so they go before it is
    // released and destroyed.
    if (_framebuffer) {
      glDeleteFramebuffers(1, &_framebuffer);
      glDeleteRenderbuffers(1, &_colour);
      glDeleteRenderbuffers(1, &_depth);
    }
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(_display, _context);
  }
  eglTerminate(_display);
}

ScreenRows EglHeadlessContext::ScreenBand() {
  const int height = platform::Screen::Height();
  if (_band.count <= 0) return {0, height};
  // The count is held to the screen first, then the bottom row to what is left: on 1000 rows, a
  // band of 200 from row 900 becomes 200 rows from row 800.
  const int count = std::clamp(_band.count, 1, std::max(height, 1));
  return {std::clamp(_band.bottom, 0, std::max(height - count, 0)), count};
}

void EglHeadlessContext::SetScreenBand(ScreenRows rows) { _band = rows; }

uint32_t EglHeadlessContext::ScreenFramebuffer() {
  const int width = std::max(platform::Screen::Width(), 1);
  const int height = std::max(ScreenBand().count, 1);
  // Only the size matters here. Moving a band of the same height keeps the framebuffer along with
  // the previous band's picture.
  if (_framebuffer && width == _width && height == _height) return _framebuffer;
  // A change of size keeps the three names and only gives the renderbuffers new storage.
  if (!_framebuffer) {
    glGenFramebuffers(1, &_framebuffer);
    glGenRenderbuffers(1, &_colour);
    glGenRenderbuffers(1, &_depth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, _colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, _depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    throw GlError("headless GL: the screen framebuffer of " + std::to_string(width) + " x " + std::to_string(height) +
                  " is incomplete");
  }
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  _width = width;
  _height = height;
  return _framebuffer;
}

}  // namespace engine
