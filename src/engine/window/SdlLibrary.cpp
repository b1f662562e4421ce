#include "engine/window/SdlLibrary.h"

#include <stdexcept>
#include <string>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine {
namespace {

SdlFunctions Load() {
  SdlFunctions functions;
#ifdef __EMSCRIPTEN__
#define DUOSCOPE_SDL_TAKE(name) functions.name = &::name;
  DUOSCOPE_SDL_FUNCTIONS(DUOSCOPE_SDL_TAKE)
#undef DUOSCOPE_SDL_TAKE
#else
  // Kept for the process: SDL's threads and hooks may outlive any one user.
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (!library) throw std::runtime_error(std::string("SDL2 cannot be loaded: ") + dlerror());
#define DUOSCOPE_SDL_FIND(name)                                                                   \
  functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name));             \
  if (!functions.name) throw std::runtime_error("SDL2 has no " #name);
  DUOSCOPE_SDL_FUNCTIONS(DUOSCOPE_SDL_FIND)
#undef DUOSCOPE_SDL_FIND
#endif
  return functions;
}

}  // namespace

const SdlFunctions& Sdl() {
  // A failed load throws out of the initialiser, and the next call tries again.
  static const SdlFunctions functions = Load();
  return functions;
}

}  // namespace engine
