#pragma once
// WAV files: RIFF WAVE with PCM samples of 8 or 16 bits, or 32-bit float, in
// one or two channels (the plain format tags and their extensible forms).
//
// Errors: bytes that are not such a file throw WavError saying what is wrong
// and where; every length in the file is checked against the bytes there
// and against the limits before anything is read or allocated.
//
// Threading: any thread (no engine objects).

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace engine {

class WavError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WavLimits {
  size_t maxBytes = 16u << 20;
  /// Sample frames: some three minutes at 44.1 kHz.
  int64_t maxFrames = 8'000'000;
  int32_t minFrequency = 1000;
  int32_t maxFrequency = 192000;
};

/// Decoded sound: interleaved samples in [-1, 1].
struct WavSound {
  int32_t frames = 0;
  int32_t channels = 0;
  int32_t frequency = 0;
  std::vector<float> samples;
};

/// Decodes a whole WAV file. Throws WavError.
WavSound DecodeWav(std::span<const uint8_t> bytes, const WavLimits& limits = {});

}  // namespace engine
