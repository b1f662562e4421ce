#pragma once
// GPU work on textures and render textures: blits, material passes and
// pixel read-back. The render target side (create, make active, release) is
// RenderTexture in platform/render.h; uploading is Texture2D::Apply.
//
// These need a graphics device (a window or a headless context); without one
// each throws NoGraphicsDeviceError, as there is nothing to draw with.
// None of them changes the active render target.
//
// Coordinates: normalised texture coordinates run 0..1 from the bottom-left
// corner; pixel rectangles are pixels from the bottom-left corner.
//
// Threading: main thread only, like everything in platform/.

#include <stdexcept>

#include "platform/math.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace platform {

/// Thrown by GPU operations when no graphics device is attached.
class NoGraphicsDeviceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Graphics {
 public:
  /// True while a graphics device is attached.
  static bool HasDevice();

  /// Copies `source` over the whole of `dest` (null: the screen): each
  /// destination pixel at (u, v) takes the source colour at
  /// (u * scale.x + offset.x, v * scale.y + offset.y), filtered and wrapped
  /// as the source says. No blending. A null source clears `dest` to
  /// transparent black.
  static void Blit(const Texture* source, RenderTexture* dest, Vector2 scale = Vector2::One(),
                   Vector2 offset = Vector2::Zero());
  /// Runs `material` once over the whole of `dest` (null: the screen) with
  /// its shader's blending. With a source, the source is first set as the
  /// material's "_MainTex"; without one the pass samples whatever "_MainTex"
  /// the material has.
  static void Blit(const Texture* source, RenderTexture* dest, Material& material);

  /// Reads `source` (pixels of the active render target, or of the screen
  /// when none is active; fractions truncated toward zero) into the CPU copy
  /// of `dest` with its lower-left corner at (destX, destY). Pixels outside
  /// `dest` are dropped; pixels outside the target read as the device
  /// leaves them. Call dest.Apply() to upload. Throws std::logic_error when
  /// `dest` is not readable.
  static void ReadPixels(Texture2D& dest, const Rect& source, int destX = 0, int destY = 0);

  Graphics() = delete;
};

}  // namespace platform
