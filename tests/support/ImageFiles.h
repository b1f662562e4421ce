#pragma once
// Image files made byte by byte for tests: good ones, and the bad ones a
// level author (or an attacker) can hand the loader, each with the words of
// the fault it must give.

#include <turbojpeg.h>
#include <zlib.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/image.h"

namespace testing_support {

using Bytes = std::vector<uint8_t>;

inline void AppendU32(Bytes& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(v >> shift));
}

/// One PNG chunk with its length and CRC.
inline Bytes PngChunk(const char type[5], const Bytes& data) {
  Bytes out;
  AppendU32(out, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  AppendU32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  return out;
}

inline Bytes Deflated(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  out.resize(size);
  return out;
}

/// A PNG of the given header whose image data is `raw` (filter bytes included), deflated.
inline Bytes PngOf(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, const Bytes& raw,
                   const Bytes& beforeData = {}) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  AppendU32(header, width);
  AppendU32(header, height);
  // Appended one by one: g++ 12 warns falsely about inserting a list.
  for (uint8_t b : {depth, colorType, uint8_t{0}, uint8_t{0}, uint8_t{0}}) header.push_back(b);
  const Bytes ihdr = PngChunk("IHDR", header);
  out.insert(out.end(), ihdr.begin(), ihdr.end());
  out.insert(out.end(), beforeData.begin(), beforeData.end());
  const Bytes idat = PngChunk("IDAT", Deflated(raw));
  out.insert(out.end(), idat.begin(), idat.end());
  const Bytes iend = PngChunk("IEND", {});
  out.insert(out.end(), iend.begin(), iend.end());
  return out;
}

/// JPEG bytes of an image (rows from the bottom, as RgbaImage holds them),
/// without chroma subsampling so that flat colours come back close.
inline Bytes JpegOf(const platform::RgbaImage& image, int quality = 95, bool progressive = false) {
  std::vector<platform::Color32> rows(image.pixels.size());
  const size_t w = static_cast<size_t>(image.width);
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(image.height) - 1 - y) * w), w,
                rows.begin() + static_cast<std::ptrdiff_t>(y * w));
  }
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, reinterpret_cast<const unsigned char*>(rows.data()), image.width, 0, image.height, TJPF_RGBA,
              &out, &size, TJSAMP_444, quality, progressive ? TJFLAG_PROGRESSIVE : 0);
  Bytes bytes(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  return bytes;
}

struct BadImage {
  const char* name;
  Bytes bytes;
  /// Words the fault's message holds.
  const char* message;
};

inline void PrintTo(const BadImage& bad, std::ostream* out) { *out << bad.name; }

/// A JPEG cut off half way through its image data.
inline Bytes CutJpeg() {
  platform::RgbaImage image{64, 64, {}};
  for (int i = 0; i < 64 * 64; ++i) image.pixels.push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i), 90, 255});
  Bytes bytes = JpegOf(image);
  bytes.resize(bytes.size() / 2);
  return bytes;
}

/// Each kind of image file the loader must refuse.
inline std::vector<BadImage> BadImages() {
  const Bytes good = platform::Png::Encode({4, 4, std::vector<platform::Color32>(16, {200, 10, 10, 255})});
  Bytes badCrc = good;
  badCrc[8 + 8 + 13] ^= 0x01;  // the header chunk's CRC
  // 40000 x 40000 one-bit grey: 19 KB of deflated zeros that would be 6.4 GB as RGBA.
  const Bytes bomb = PngOf(40'000, 40'000, 1, 0, Bytes(size_t{5001} * 4000, 0));
  Bytes indexedRows;
  for (int i = 0; i < 20; ++i) indexedRows.push_back(i % 5 == 0 ? 0 : static_cast<uint8_t>(i % 2));
  return {
      {"TenBytes", Bytes(good.begin(), good.begin() + 10), "PNG decode"},
      {"BadCrc", badCrc, "checksum"},
      {"TwoToThe31Wide", PngOf(1u << 31, 1, 8, 6, Bytes(5, 0)), "width"},
      {"DecompressionBomb", bomb, "40000 x 40000, over the texture limit"},
      {"IndexedWithoutPalette", PngOf(4, 4, 8, 3, indexedRows), "PLTE"},
      {"NotAnImage", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, "not a PNG or JPEG"},
      {"CutJpeg", CutJpeg(), "JPEG decode"},
      {"JpegOverTheLimit", JpegOf({20'000, 2, std::vector<platform::Color32>(40'000, {1, 2, 3, 255})}),
       "20000 x 2, over the texture limit"},
  };
}

}  // namespace testing_support
