// JPEG decode through TurboJPEG.

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/image.h"

namespace platform {
namespace {

struct HandleDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

[[noreturn]] void Fail(tjhandle handle) { throw ImageError(std::string("JPEG decode: ") + tjGetErrorStr2(handle)); }

}  // namespace

RgbaImage Jpeg::Decode(std::span<const uint8_t> bytes, const ImageLimits& limits) {
  Handle handle(tjInitDecompress());
  if (!handle) throw ImageError("JPEG decode: out of memory");
  if (bytes.empty()) throw ImageError("JPEG decode: no data");
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) != 0) {
    Fail(handle.get());
  }
  if (width <= 0 || height <= 0) throw ImageError("JPEG decode: the image has no pixels");
  limits.Check("JPEG decode", width, height);

  std::vector<Color32> rows(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Cut or damaged data only warns by default, and a crafted progressive file
  // can hold scans enough to take minutes: both are refused.
  if (tjDecompress2(handle.get(), bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(rows.data()), width, 0,
                    height, TJPF_RGBA, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
    Fail(handle.get());
  }

  // The file's rows run from the top.
  RgbaImage image{width, height, std::vector<Color32>(rows.size())};
  const size_t w = static_cast<size_t>(width);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(height) - 1 - y) * w), w,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(y * w));
  }
  return image;
}

}  // namespace platform
