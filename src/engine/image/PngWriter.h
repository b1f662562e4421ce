#pragma once
// A PNG encoder fed one row at a time, so that an image of any size is
// written with the memory of a row: the compressed bytes go to a sink as
// they are made. Settings favour speed (fast deflate, no filter): the file is
// a little larger, the pixels are the same.
//
// Threading: any thread; one writer is used by one thread at a time.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/image.h"

struct spng_ctx;

namespace engine {

class PngWriter {
 public:
  using Sink = std::function<void(std::span<const uint8_t>)>;

  /// Starts an 8-bit RGBA image of `width` x `height`, writing the signature
  /// and header to `sink`. Throws platform::ImageError for an empty size.
  /// `opaque`: the rows' alpha is all 255 (a screen read back), and the file
  /// keeps colour alone, which decodes to the same pixels.
  PngWriter(int width, int height, Sink sink, bool opaque = false);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  /// The next row, from the top, of exactly `width` pixels. The last one
  /// ends the file. Throws platform::ImageError for a row of the wrong
  /// length or one too many, and rethrows what the sink threw.
  void WriteRow(std::span<const platform::Color32> row);
  /// Whether every row has been written (the file is whole).
  bool Finished() const { return _rowsLeft == 0 && !_failed; }

 private:
  static int Forward(spng_ctx* context, void* self, void* bytes, size_t length);
  void Check(int error);

  struct Free {
    void operator()(spng_ctx* context) const;
  };
  std::unique_ptr<spng_ctx, Free> _context;
  Sink _sink;
  std::exception_ptr _sinkError;
  // An opaque image's row without its alpha.
  std::vector<uint8_t> _colour;
  int _width = 0;
  int _rowsLeft = 0;
  bool _failed = false;
};

}  // namespace engine
