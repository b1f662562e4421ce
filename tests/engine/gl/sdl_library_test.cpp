#include <gtest/gtest.h>

#include <dlfcn.h>

#include "engine/window/SdlLibrary.h"

namespace {

bool SdlLoaded() { return dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr; }

// This program draws headless and opens no window: SDL comes in only when asked for.
TEST(SdlLibrary, IsLoadedOnTheFirstCallAndNotBefore) {
  ASSERT_FALSE(SdlLoaded()) << "linked in: every headless run loads SDL and the libraries it brings";
  const engine::SdlFunctions& sdl = engine::Sdl();
  EXPECT_TRUE(SdlLoaded());
  ASSERT_NE(sdl.SDL_GetError, nullptr);
  EXPECT_NE(sdl.SDL_GetError(), nullptr);
  EXPECT_EQ(&engine::Sdl(), &sdl);
}

}  // namespace
