/*
 * Turns the bytes of a RIFF WAVE file into interleaved float samples. DecodeWav checks the header
 * and walks the chunks, keeping only spans into the caller's bytes. ReadFormat and CheckFormat
 * then settle the sample layout, and memory for the samples is taken only after the frame count
 * has passed its limit. The order of the checks matters, because later steps divide, cast and
 * index on the strength of earlier ones. Rejections go through Fail, which throws, so a caller
 * gets a whole sound or none.
 */
#include "engine/audio/WavReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace engine {
namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;
// The sub-format GUID of an extensible file is the plain format tag followed by these bytes.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Built byte by byte, so the result is little-endian on any host and `p` needs no alignment: bytes
// 0x34 0x12 give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before its shift; left as a promoted int, a byte of 0x80 or more shifted
  // by 24 would reach the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The id comes straight from the file and ends up in error messages, so bytes outside printable
// ASCII become '?'.
std::string Id(const uint8_t* p) {
  std::string id;
  for (int i = 0; i < 4; ++i) id += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '?';
  return id;
}

[[noreturn]] void Fail(const std::string& what) { throw WavError(what); }

struct Format {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t frequency = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

// Needs 16 bytes for the plain fields. An extensible chunk needs 40: its 22-byte extension starts
// at byte 18, with the sub-format in the last 16.
Format ReadFormat(std::span<const uint8_t> chunk) {
  if (chunk.size() < 16) Fail("the fmt chunk has " + std::to_string(chunk.size()) + " bytes, fewer than 16");
  const uint8_t* p = chunk.data();
  Format format{.tag = U16(p), .channels = U16(p + 2), .frequency = U32(p + 4), .blockAlign = U16(p + 12),
                .bits = U16(p + 14)};
  if (format.tag == kExtensible) {
    if (chunk.size() < 40 || U16(p + 16) < 22) Fail("the extensible fmt chunk is too short for its sub-format");
    if (std::memcmp(p + 26, kGuidTail, sizeof kGuidTail) != 0) Fail("the extensible fmt chunk has an unknown sub-format");
    // With the plain tag in place, CheckFormat need not know about the extensible form.
    format.tag = U16(p + 24);
  }
  return format;
}

void CheckFormat(const Format& format, const WavLimits& limits) {
  const bool pcm = format.tag == kPcm && (format.bits == 8 || format.bits == 16);
  const bool floating = format.tag == kFloat && format.bits == 32;
  if (!pcm && !floating) {
    Fail("format " + std::to_string(format.tag) + " with " + std::to_string(format.bits) +
         " bits per sample is not read (8- or 16-bit PCM, or 32-bit float)");
  }
  if (format.channels < 1 || format.channels > 2) {
    Fail(std::to_string(format.channels) + " channels are not read (mono or stereo)");
  }
  if (format.frequency < static_cast<uint32_t>(limits.minFrequency) ||
      format.frequency > static_cast<uint32_t>(limits.maxFrequency)) {
    Fail("a rate of " + std::to_string(format.frequency) + " Hz is outside " + std::to_string(limits.minFrequency) +
         " to " + std::to_string(limits.maxFrequency) + " Hz");
  }
  // 16-bit stereo must say 2 * (16 / 8) = 4. Passing this also means the block size is not zero,
  // so DecodeWav can divide by it.
  if (format.blockAlign != format.channels * (format.bits / 8)) {
    Fail("the fmt chunk's block size " + std::to_string(format.blockAlign) + " does not match " +
         std::to_string(format.channels) + " channels of " + std::to_string(format.bits) + " bits");
  }
}

// Chooses by bit width alone, which is enough because CheckFormat lets 32 bits through only as
// float.
float Sample(const uint8_t* p, const Format& format) {
  switch (format.bits) {
    // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about 0.992.
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    // The signed cast makes 0x8000 into -32768, which gives exactly -1.
    case 16: return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
    default: {
      const float value = std::bit_cast<float>(U32(p));
      // A clip promises samples in [-1, 1]; a stray NaN would poison a whole mix.
      return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
  }
}

}  // namespace

WavSound DecodeWav(std::span<const uint8_t> bytes, const WavLimits& limits) {
  if (bytes.size() > limits.maxBytes) {
    Fail("the file has " + std::to_string(bytes.size()) + " bytes, over the limit of " +
         std::to_string(limits.maxBytes));
  }
  if (bytes.size() < 12) Fail("the file has " + std::to_string(bytes.size()) + " bytes, too few for a RIFF header");
  if (std::memcmp(bytes.data(), "RIFF", 4) != 0) Fail("not a WAV file: it does not start with RIFF");
  if (std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) Fail("a RIFF file of type " + Id(bytes.data() + 8) + ", not WAVE");
  // The stored size leaves out the 8 bytes of the id and the size itself. The sum is done in 64
  // bits so that a size near 2^32 cannot wrap to a small one.
  const uint64_t riffEnd = uint64_t{U32(bytes.data() + 4)} + 8;
  if (riffEnd > bytes.size()) {
    Fail("the RIFF header counts " + std::to_string(riffEnd) + " bytes but the file has " +
         std::to_string(bytes.size()) + ": it is cut short");
  }

  std::span<const uint8_t> fmt;
  std::span<const uint8_t> data;
  bool haveFmt = false;
  bool haveData = false;
  uint64_t offset = 12;
  // `riffEnd` bounds the walk, so bytes after the RIFF body are ignored, as is a tail too short
  // for a chunk header.
  while (offset + 8 <= riffEnd) {
    const uint8_t* header = bytes.data() + offset;
    const uint64_t size = U32(header + 4);
    // The loop condition keeps this subtraction from going below zero.
    if (size > riffEnd - offset - 8) {
      Fail("the " + Id(header) + " chunk at byte " + std::to_string(offset) + " counts " + std::to_string(size) +
           " bytes, past the end of the file");
    }
    const std::span<const uint8_t> body = bytes.subspan(static_cast<size_t>(offset + 8), static_cast<size_t>(size));
    // The first chunk of each kind counts and later ones are skipped. Both are decoded after the
    // walk, so they may come in either order.
    if (!haveFmt && std::memcmp(header, "fmt ", 4) == 0) {
      fmt = body;
      haveFmt = true;
    } else if (!haveData && std::memcmp(header, "data", 4) == 0) {
      data = body;
      haveData = true;
    }
    // Chunks start on even bytes.
    offset += 8 + size + (size & 1);
  }
  if (!haveFmt) Fail("there is no fmt chunk");
  if (!haveData) Fail("there is no data chunk");

  const Format format = ReadFormat(fmt);
  CheckFormat(format, limits);
  if (data.size() % format.blockAlign != 0) {
    Fail("the data chunk's " + std::to_string(data.size()) + " bytes are not a whole number of " +
         std::to_string(format.blockAlign) + "-byte frames");
  }
  const uint64_t frames = data.size() / format.blockAlign;
  if (frames == 0) Fail("the data chunk holds no samples");
  if (frames > static_cast<uint64_t>(limits.maxFrames)) {
    Fail(std::to_string(frames) + " sample frames are over the limit of " + std::to_string(limits.maxFrames));
  }

  WavSound sound;
  sound.frames = static_cast<int32_t>(frames);
  sound.channels = format.channels;
  sound.frequency = static_cast<int32_t>(format.frequency);
  const size_t count = static_cast<size_t>(frames) * format.channels;
  const size_t width = format.bits / 8;
  sound.samples.resize(count);
  // `count * width` equals the data size exactly, since the block size was matched to the channels
  // and bits and divides the data evenly.
  for (size_t i = 0; i < count; ++i) sound.samples[i] = Sample(data.data() + i * width, format);
  return sound;
}

}  // namespace engine
