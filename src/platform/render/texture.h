#pragma once
// Textures with a CPU copy of their pixels, and render textures.
// Part of platform/render.h; include that instead.
//
// The CPU side is complete here; the graphics backend keeps its own device
// copies, keyed by the object's id, and follows Version() to know when a
// texture's pixels changed (Apply) or a render texture was re-created.
//
// Pixels are addressed from the bottom-left corner, row by row upward:
// index = y * width + x.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace platform {

/// A colour of four 8-bit channels.
struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  /// Rounds each channel of a float colour, clamped to 0..1, to 0..255.
  static Color32 FromColor(const Color& color);
  /// Each channel divided by 255.
  Color ToColor() const;

  friend constexpr bool operator==(Color32, Color32) = default;
};

/// How a texture's pixels are stored on the device. The CPU copy is always
/// RGBA 8-bit; channels a format lacks read back as the format defines them.
enum class TextureFormat : int32_t {
  Alpha8 = 1,  ///< alpha only; colour reads back white
  RGB24 = 3,   ///< no alpha; alpha reads back 1
  RGBA32 = 4,
  ARGB32 = 5,  ///< 8 bits per channel, alpha first on the device
  R8 = 63,     ///< red only; green and blue read back 0, alpha 1
};
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(TextureFormat, Alpha8, RGB24, RGBA32, ARGB32, R8)

enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(FilterMode, Point, Bilinear, Trilinear)

enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1, Mirror = 2 };
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(TextureWrapMode, Repeat, Clamp, Mirror)

/// How minifying reads the mip chain.
enum class MipFilter : int32_t { None = 0, Nearest = 1, Linear = 2 };
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(MipFilter, None, Nearest, Linear)

/// What a glTF sampler can say and filterMode and wrapMode cannot: a filter
/// for magnifying apart from minifying, and a wrap mode per axis.
struct TextureSampling {
  bool magnifyLinear = true;
  bool minifyLinear = true;
  /// Read only from a texture made with a mip chain; without one, as None.
  MipFilter mipmaps = MipFilter::Linear;
  TextureWrapMode wrapU = TextureWrapMode::Repeat;
  TextureWrapMode wrapV = TextureWrapMode::Repeat;

  friend bool operator==(const TextureSampling&, const TextureSampling&) = default;
};

/// Base of every texture that a material can sample.
class Texture : public Asset {
 public:
  /// Width and height in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  /// When set, the device samples by it instead of filterMode and wrapMode.
  std::optional<TextureSampling> sampling;

  /// Increases whenever the device copy must be rebuilt.
  uint64_t Version() const { return _version; }

 protected:
  void Changed() { ++_version; }

 private:
  uint64_t _version = 1;
};

/// A 2D image with a CPU copy of its pixels while it is readable.
class Texture2D final : public Texture {
 public:
  /// Use Create; public for the engine's object store.
  Texture2D(int width, int height, TextureFormat format, bool mipChain);

  /// A new texture owned by the engine, all pixels transparent black, readable.
  /// Negative sizes count as 0.
  static Texture2D& Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                           bool mipChain = false);

  int Width() const override { return _width; }
  int Height() const override { return _height; }
  TextureFormat Format() const { return _format; }
  /// Whether the texture was made with a mip chain.
  bool MipChain() const { return _mipChain; }
  /// True while the CPU copy of the pixels exists.
  bool IsReadable() const { return _readable; }

  // Reads and writes throw std::logic_error when the texture is not readable;
  // single-pixel access throws std::out_of_range outside the texture.

  /// One pixel.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& color);
  /// Every pixel, row by row from the bottom.
  std::vector<Color> GetPixels() const;
  /// Replaces every pixel; throws std::invalid_argument unless there is one
  /// colour per pixel.
  void SetPixels(const std::vector<Color>& colors);
  /// The CPU copy as it is stored.
  const std::vector<Color32>& GetPixels32() const;
  void SetPixels32(const std::vector<Color32>& colors);
  /// Changes the size and format; the pixels become transparent black.
  void Reinitialize(int width, int height, TextureFormat format);

  /// Hands the pixels to the device. With makeNoLongerReadable the CPU copy
  /// is dropped and the texture stops being readable.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

  std::string_view TypeName() const override { return "Texture2D"; }

 private:
  void CheckReadable() const;
  size_t IndexOf(int x, int y) const;
  // Keeps only the channels the format has.
  Color32 Stored(Color32 color) const;

  int _width = 0;
  int _height = 0;
  TextureFormat _format = TextureFormat::RGBA32;
  bool _mipChain = false;
  bool _readable = true;
  std::vector<Color32> _pixels;
};

/// The colour format of a render texture.
enum class RenderTextureFormat : int32_t {
  ARGB32 = 0,   ///< 8 bits per channel including alpha
  Depth = 1,    ///< depth only
  ARGBHalf = 2,
  Default = 7,  ///< the screen's format: ARGB32 here
  RFloat = 14,
};
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(RenderTextureFormat, ARGB32, Depth, ARGBHalf, Default, RFloat)

/// A render target on the graphics device. Its storage exists between
/// Create() and Release(); drawing into it creates it when needed.
class RenderTexture final : public Texture {
 public:
  /// Use Create or GetTemporary; public for the engine's object store.
  RenderTexture(int width, int height, int depthBits, RenderTextureFormat format);

  /// A new render texture owned by the engine; its storage is not created yet.
  /// Depth bits are 0, 16, 24 or 32 (other values round up to one of them).
  static RenderTexture& Create(int width, int height, int depthBits = 0,
                               RenderTextureFormat format = RenderTextureFormat::ARGB32);

  int Width() const override { return _width; }
  int Height() const override { return _height; }
  /// Size of the depth buffer in bits; 0 for none.
  int Depth() const { return _depthBits; }
  RenderTextureFormat Format() const { return _format; }

  /// Makes the device storage (again); true when it exists afterwards.
  bool CreateStorage();
  /// Releases the device storage; the object stays usable and is re-created on use.
  void Release();
  /// True while the device storage exists.
  bool IsCreated() const { return _created; }

  /// The render target that drawing and pixel reads use; null means the screen.
  static RenderTexture* Active();
  static void SetActive(RenderTexture* target);

  /// A render texture of that description from the pool (a released one is
  /// reused), with its storage created. Give it back with ReleaseTemporary.
  static RenderTexture& GetTemporary(int width, int height, int depthBits = 0,
                                     RenderTextureFormat format = RenderTextureFormat::ARGB32);
  /// Returns a temporary to the pool and releases its storage. A render
  /// texture that did not come from GetTemporary is ignored. If it is the
  /// active target, the screen becomes active.
  static void ReleaseTemporary(RenderTexture* texture);
  /// Pool entries: all, and those handed out and not yet released.
  static int TemporaryCount();
  static int TemporariesInUse();

  std::string_view TypeName() const override { return "RenderTexture"; }

 private:
  int _width = 0;
  int _height = 0;
  int _depthBits = 0;
  RenderTextureFormat _format = RenderTextureFormat::ARGB32;
  bool _created = false;
};

}  // namespace platform
