#pragma once
// Lets a graphics device take a texture's pixels when Apply runs, before a
// "no longer readable" Apply drops the CPU copy the device would upload from.

namespace platform {
class Texture2D;
}

namespace engine {

using TextureApplyHook = void (*)(const platform::Texture2D& texture);
/// Installs the hook (null removes it); returns the one it replaces.
TextureApplyHook SetTextureApplyHook(TextureApplyHook hook);

}  // namespace engine
