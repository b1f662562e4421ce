/*
 * Keeps a texture's pixels in main memory as 8-bit RGBA, row by row, whatever its format. Writes
 * pass through Stored, which reduces a colour to what the format can hold, so reads return the
 * reduced value. Pixel setters only alter this copy; Apply then marks the texture changed and
 * calls the installed hook. Apply can also discard the pixels, after which pixel access throws
 * until Reinitialize allocates them again.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/render/TextureHooks.h"
#include "platform/render/texture.h"

namespace engine {
namespace {
TextureApplyHook gApplyHook = nullptr;
}  // namespace
// Returns the hook it replaces so the caller can put it back; null turns the notification off.
TextureApplyHook SetTextureApplyHook(TextureApplyHook hook) {
  TextureApplyHook previous = gApplyHook;
  gApplyHook = hook;
  return previous;
}
}  // namespace engine

namespace platform {

Color32 Color32::FromColor(const Color& color) {
  auto channel = [](float value) {
    // Clamping first keeps the result within 0 to 255, so 1.5 gives 255 instead of wrapping; 0.5
    // becomes 127.5 and rounds to 128.
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(value) * 255.0f));
  };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

Color Color32::ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// The pixel initialiser reads the width, the height and, through Stored, the format, so those
// members must be declared before _pixels. The casts widen before multiplying, so large sizes do
// not overflow int.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : _width(std::max(width, 0)),
      _height(std::max(height, 0)),
      _format(format),
      _mipChain(mipChain),
      _pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height), Stored(Color32{})) {}

Texture2D& Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
  Texture2D& texture = CreateDataObject<Texture2D>(width, height, format, mipChain);
  texture.SetName("Texture2D");
  return texture;
}

void Texture2D::CheckReadable() const {
  if (!_readable) throw std::logic_error("the texture " + Name() + " is not readable");
}

// Row-major index: in a texture 4 wide, (1, 2) is 2 * 4 + 1 = 9. It checks against the size, not
// the pixel store, so callers run CheckReadable first; a discarded store is empty while the size
// remains.
size_t Texture2D::IndexOf(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) {
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                            std::to_string(_width) + " x " + std::to_string(_height) + " texture " + Name());
  }
  return static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x);
}

// Channels the format lacks get fixed values: {10, 20, 30, 40} is kept as {10, 20, 30, 255} in
// RGB24 and as {255, 255, 255, 40} in Alpha8.
Color32 Texture2D::Stored(Color32 color) const {
  switch (_format) {
    case TextureFormat::Alpha8:
      return {255, 255, 255, color.a};
    case TextureFormat::RGB24:
      return {color.r, color.g, color.b, 255};
    case TextureFormat::R8:
      return {color.r, 0, 0, 255};
    case TextureFormat::RGBA32:
    case TextureFormat::ARGB32:
      break;
  }
  return color;
}

Color Texture2D::GetPixel(int x, int y) const {
  CheckReadable();
  return _pixels[IndexOf(x, y)].ToColor();
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
  CheckReadable();
  _pixels[IndexOf(x, y)] = Stored(Color32::FromColor(color));
}

std::vector<Color> Texture2D::GetPixels() const {
  CheckReadable();
  std::vector<Color> colors;
  colors.reserve(_pixels.size());
  for (const Color32& pixel : _pixels) colors.push_back(pixel.ToColor());
  return colors;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
  CheckReadable();
  // Checked before any write, so a wrong count leaves the pixels untouched.
  if (colors.size() != _pixels.size()) {
    throw std::invalid_argument(std::to_string(colors.size()) + " colours for the " + std::to_string(_pixels.size()) +
                                " pixels of " + Name());
  }
  for (size_t i = 0; i < colors.size(); ++i) _pixels[i] = Stored(Color32::FromColor(colors[i]));
}

// Returns the live store, not a copy: later writes show through it, and Apply may empty it.
const std::vector<Color32>& Texture2D::GetPixels32() const {
  CheckReadable();
  return _pixels;
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
  CheckReadable();
  if (colors.size() != _pixels.size()) {
    throw std::invalid_argument(std::to_string(colors.size()) + " colours for the " + std::to_string(_pixels.size()) +
                                " pixels of " + Name());
  }
  // The four-channel formats store every channel: a copy, not a call a pixel.
  if (_format == TextureFormat::RGBA32 || _format == TextureFormat::ARGB32) {
    std::copy(colors.begin(), colors.end(), _pixels.begin());
    return;
  }
  for (size_t i = 0; i < colors.size(); ++i) _pixels[i] = Stored(colors[i]);
}

void Texture2D::Reinitialize(int width, int height, TextureFormat format) {
  _width = std::max(width, 0);
  _height = std::max(height, 0);
  _format = format;
  _readable = true;
  // Runs after _format is set, because Stored reads it. Old contents are lost, even at the same
  // size.
  _pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height), Stored(Color32{}));
  Changed();
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
  // The device copy follows Version(); mip maps are the backend's to build.
  Changed();
  // The hook runs before the pixels are dropped, so it can still read them.
  if (engine::gApplyHook) engine::gApplyHook(*this);
  if (makeNoLongerReadable) {
    _readable = false;
    _pixels.clear();
    _pixels.shrink_to_fit();
  }
}

}  // namespace platform
