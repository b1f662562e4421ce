// Image bytes of any kind the engine reads, told apart by their signature.

#include <algorithm>
#include <array>

#include "platform/image.h"

namespace platform {
namespace {

bool Starts(std::span<const uint8_t> bytes, std::span<const uint8_t> signature) {
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

RgbaImage DecodeImage(std::span<const uint8_t> bytes, const ImageLimits& limits) {
  static constexpr std::array<uint8_t, 8> kPng{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr std::array<uint8_t, 3> kJpeg{0xff, 0xd8, 0xff};
  if (Starts(bytes, kPng)) return Png::Decode(bytes, limits);
  if (Starts(bytes, kJpeg)) return Jpeg::Decode(bytes, limits);
  throw ImageError("not a PNG or JPEG image (" + std::to_string(bytes.size()) + " bytes of another kind)");
}

}  // namespace platform
