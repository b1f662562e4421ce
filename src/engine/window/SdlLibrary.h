#pragma once
// SDL's functions, through the library loaded on the first call: a process
// that opens neither a window nor an audio device (a headless run) loads none
// of SDL and the dozens of libraries it brings with it. The web build links
// SDL in, and the functions are its own.

#include <SDL.h>

namespace engine {

// Every SDL function the engine calls.
#define DUOSCOPE_SDL_FUNCTIONS(X) \
  X(SDL_CloseAudioDevice) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) \
  X(SDL_GL_CreateContext) \
  X(SDL_GL_DeleteContext) \
  X(SDL_GL_GetDrawableSize) \
  X(SDL_GL_MakeCurrent) \
  X(SDL_GL_SetAttribute) \
  X(SDL_GL_SetSwapInterval) \
  X(SDL_GL_SwapWindow) \
  X(SDL_GetCurrentAudioDriver) \
  X(SDL_GetDisplayDPI) \
  X(SDL_GetDisplayUsableBounds) \
  X(SDL_GetError) \
  X(SDL_GetNumAudioDevices) \
  X(SDL_GetWindowDisplayIndex) \
  X(SDL_GetWindowFlags) \
  X(SDL_GetWindowID) \
  X(SDL_GetWindowSize) \
  X(SDL_InitSubSystem) \
  X(SDL_OpenAudioDevice) \
  X(SDL_PauseAudioDevice) \
  X(SDL_PollEvent) \
  X(SDL_QuitSubSystem) \
  X(SDL_SetHint) \
  X(SDL_SetWindowFullscreen)

struct SdlFunctions {
#define DUOSCOPE_SDL_POINTER(name) decltype(&::name) name = nullptr;
  DUOSCOPE_SDL_FUNCTIONS(DUOSCOPE_SDL_POINTER)
#undef DUOSCOPE_SDL_POINTER
};

/// The functions, the library loaded on the first call. Throws
/// std::runtime_error, saying why, when it cannot be loaded.
const SdlFunctions& Sdl();

}  // namespace engine
