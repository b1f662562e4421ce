#pragma once
// The GL entry points: epoxy's loader on the desktop, WebGL2 (OpenGL ES 3.0) in
// a web build, where the browser provides them.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

/// The current context's GL version times ten (33 for 3.3). WebGL2 has the
/// features the engine needs from 3.3, so a web build counts as that.
inline int GlVersion() {
#ifdef __EMSCRIPTEN__
  return 33;
#else
  return epoxy_gl_version();
#endif
}

}  // namespace engine
