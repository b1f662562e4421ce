#pragma once
// TextureUtils: new textures made on the graphics device (resized, cropped,
// masked), and textures kept as PNG files under the persistent data folder.
//
// Every returned texture is new and belongs to the caller: the resized and
// masked ones readable ARGB32 without mip chain, a loaded one RGBA32. The GPU
// operations need a graphics device (platform::NoGraphicsDeviceError without
// one); each puts back the render target that was active and releases its
// intermediate render texture before it returns, also when it throws.
//
// Shared state: two materials, made on first need and kept for the process
// (made again should the engine have destroyed one). Main thread only.

#include <string>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/render.h"

namespace Duoscope {

class TextureUtils {
 public:
  /// The whole of `texture` fitted into destWidthPixel x destHeightPixel, as below.
  static platform::Texture2D* GetResized(const platform::Texture* texture, int destWidthPixel, int destHeightPixel);
  /// `sourceRect` (source pixels) fitted into destWidthPixel x destHeightPixel:
  /// the rectangle's longer side sets the scale, and it is placed by the
  /// texture's centre minus the rectangle's, so a rectangle off the centre
  /// samples the region mirrored about the centre. Logs its inputs and the
  /// scale and offset. Throws std::invalid_argument for a null texture.
  static platform::Texture2D* GetResized(const platform::Texture* texture, int destWidthPixel, int destHeightPixel,
                                         platform::Rect sourceRect);
  /// `texture` through "Custom/AlphaMaskShader" with `maskTexture` and
  /// `baseColor`, then `overlayTexture` (may be null) blended over it by its
  /// alpha; the size of `texture`. Throws std::invalid_argument for a null
  /// texture or mask.
  static platform::Texture2D* GetMaskedTexture(platform::Texture* texture, platform::Texture* maskTexture,
                                               platform::Color baseColor, platform::Texture* overlayTexture);

  /// Writes `texture` as PNG to persistent data / directoryName / fileName,
  /// making missing folders; a null texture does nothing. The file is
  /// replaced whole or not at all: an encoding (unreadable texture) or file
  /// error reaches the caller and leaves an earlier file as it was.
  static void SaveTextureAsPNG(const platform::Texture2D* texture, const std::string& directoryName,
                               const std::string& fileName);
  /// The PNG at persistent data / directoryName / fileName as a new texture,
  /// dropping its CPU copy when `markNonReadable`. Null, after a log line,
  /// when the file cannot be opened or does not decode; a file too short to
  /// hold a PNG header throws platform::ImageError.
  static platform::Texture2D* LoadTextureFromPNG(const std::string& directoryName, const std::string& fileName,
                                                 bool markNonReadable);

  TextureUtils() = delete;

 private:
  static platform::Texture2D* PngToTex2D(const std::string& path, bool markNonReadable);

  static inline platform::Ref<platform::Material> _maskMaterial;
  static inline platform::Ref<platform::Material> _alphaBlendMaterial;
};

}  // namespace Duoscope
