// PNG encode and decode through libspng.

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/image.h"

namespace platform {
namespace {

struct ContextDeleter {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

struct FreeDeleter {
  void operator()(void* memory) const { std::free(memory); }
};

[[noreturn]] void Fail(std::string_view what, int error) {
  throw ImageError("PNG " + std::string(what) + ": " + spng_strerror(error));
}

void Check(std::string_view what, int error) {
  if (error != 0) Fail(what, error);
}

}  // namespace

ImageLimits ImageLimits::ForDevice() { return {Device::MaxTextureSize(), kMaxPixels}; }

void ImageLimits::Check(std::string_view decoder, int64_t width, int64_t height) const {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > maxSide || height > maxSide) {
    throw ImageError(std::string(decoder) + ": the image is " + size + ", over the texture limit of " +
                     std::to_string(maxSide) + " pixels a side");
  }
  if (width * height > maxPixels) {
    throw ImageError(std::string(decoder) + ": the image is " + size + ", over the limit of " +
                     std::to_string(maxPixels) + " pixels");
  }
}

std::vector<uint8_t> Png::Encode(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0) throw ImageError("PNG encode: the image has no pixels");
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (image.pixels.size() != count) {
    throw ImageError("PNG encode: " + std::to_string(image.pixels.size()) + " pixels for a " +
                     std::to_string(image.width) + " x " + std::to_string(image.height) + " image");
  }
  // The file's rows run from the top.
  std::vector<Color32> rows(count);
  const size_t width = static_cast<size_t>(image.width);
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    const size_t from = (static_cast<size_t>(image.height) - 1 - y) * width;
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(from), width,
                rows.begin() + static_cast<std::ptrdiff_t>(y * width));
  }

  Context context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) throw ImageError("PNG encode: out of memory");
  Check("encode", spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1));
  spng_ihdr header{};
  header.width = static_cast<uint32_t>(image.width);
  header.height = static_cast<uint32_t>(image.height);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  Check("encode", spng_set_ihdr(context.get(), &header));
  Check("encode", spng_encode_image(context.get(), rows.data(), rows.size() * sizeof(Color32), SPNG_FMT_PNG,
                                    SPNG_ENCODE_FINALIZE));
  size_t length = 0;
  int error = 0;
  std::unique_ptr<void, FreeDeleter> buffer(spng_get_png_buffer(context.get(), &length, &error));
  if (!buffer) Fail("encode", error);
  const auto* bytes = static_cast<const uint8_t*>(buffer.get());
  return std::vector<uint8_t>(bytes, bytes + length);
}

RgbaImage Png::Decode(std::span<const uint8_t> bytes, const ImageLimits& limits) {
  Context context(spng_ctx_new(0));
  if (!context) throw ImageError("PNG decode: out of memory");
  // Corrupt data is refused rather than patched up.
  spng_set_crc_action(context.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  // Ancillary chunks (text, profiles) get a small budget so a crafted file cannot exhaust memory.
  spng_set_chunk_limits(context.get(), 1u << 20, 1u << 24);
  Check("decode", spng_set_png_buffer(context.get(), bytes.data(), bytes.size()));

  spng_ihdr header{};
  Check("decode", spng_get_ihdr(context.get(), &header));
  const int64_t width = header.width;
  const int64_t height = header.height;
  limits.Check("PNG decode", width, height);

  size_t size = 0;
  Check("decode", spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size));
  std::vector<Color32> rows(static_cast<size_t>(width * height));
  if (size != rows.size() * sizeof(Color32)) throw ImageError("PNG decode: unexpected decoded size");
  Check("decode", spng_decode_image(context.get(), rows.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));

  RgbaImage image;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  image.pixels.resize(rows.size());
  const size_t w = static_cast<size_t>(width);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    const size_t from = (static_cast<size_t>(height) - 1 - y) * w;
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(from), w,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(y * w));
  }
  return image;
}

std::vector<uint8_t> Png::EncodeTexture(const Texture2D& texture) {
  RgbaImage image;
  image.width = texture.Width();
  image.height = texture.Height();
  image.pixels = texture.GetPixels32();
  return Encode(image);
}

void Png::LoadIntoTexture(Texture2D& texture, std::span<const uint8_t> bytes, bool markNonReadable,
                          const ImageLimits& limits) {
  RgbaImage image = Decode(bytes, limits);
  texture.Reinitialize(image.width, image.height, texture.Format());
  texture.SetPixels32(image.pixels);
  texture.Apply(false, markNonReadable);
}

RgbaImage ReadPngFile(const std::string& path, const ImageLimits& limits) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  try {
    return Png::Decode(bytes, limits);
  } catch (const ImageError& error) {
    throw ImageError(path + ": " + error.what());
  }
}

void WritePngFile(const std::string& path, const RgbaImage& image) { WriteFileBytes(path, Png::Encode(image)); }

}  // namespace platform
