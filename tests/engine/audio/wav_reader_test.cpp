/*
 * Builds small WAV files in memory and checks what the decoder makes of them: the right samples, a
 * refusal with a telling message, or at least no read out of bounds. WavFile describes a file by
 * its fields, and Build turns them into bytes with the chunk helpers. A test changes one or two
 * fields, or edits the built bytes where no field can express the damage, and hands the result to
 * DecodeWav.
 */
#include "engine/audio/WavReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// WAV numbers are little-endian, so the low byte goes first: 0x1234 becomes 34 12. Higher bits of
// v are dropped.
void Put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// The size counts the body without the pad byte that keeps chunks on even offsets. The three-byte
// LIST body is written with size 3 and takes 8 + 3 + 1 = 12 bytes.
void PutChunk(Bytes& out, const char* id, const Bytes& body) {
  out.insert(out.end(), id, id + 4);
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
}
Bytes Samples16(std::initializer_list<int16_t> values) {
  Bytes out;
  // The cast keeps the two's complement bits, so -1 is written as FF FF.
  for (int16_t v : values) Put16(out, static_cast<uint16_t>(v));
  return out;
}
Bytes Floats(std::initializer_list<float> values) {
  Bytes out;
  for (float v : values) {
    uint32_t bits;
    // Copies the bit pattern, not the value, so a NaN reaches the file as it is.
    std::memcpy(&bits, &v, 4);
    Put32(out, bits);
  }
  return out;
}

// A WAV file described field by field, so a case can spoil any one of them.
struct WavFile {
  // 1 is integer PCM and 3 is float. An extensible header puts 0xFFFE in the format field and
  // carries this tag in its sub-format instead.
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t frequency = 8000;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: what the channels and bits make
  bool extensible = false;
  uint8_t guidByte = 0x00;  // the sub-format GUID's first byte after the tag
  Bytes data = Samples16({0, 1000});
  bool withFmt = true;
  bool withData = true;
  // A chunk of odd length before the others, which a reader must step over.
  bool withListChunk = true;
  int fmtBytes = -1;  // -1: as long as the format needs

  // Sizes are taken from the bytes actually built, so a shortened or missing chunk still gives a
  // consistent file and the decoder meets just the intended fault.
  Bytes Build() const {
    Bytes fmt;
    Put16(fmt, extensible ? 0xFFFE : tag);
    Put16(fmt, channels);
    Put32(fmt, frequency);
    const uint16_t align = blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : static_cast<uint16_t>(channels * bits / 8);
    // The byte rate follows the block size, including one a case has spoilt.
    Put32(fmt, frequency * align);
    Put16(fmt, align);
    Put16(fmt, bits);
    if (extensible) {
      // The extension's length: 2 bytes of valid bits, 4 of speaker mask and 16 of sub-format
      // GUID.
      Put16(fmt, 22);
      Put16(fmt, bits);
      // The speaker mask: front centre for mono, otherwise front left and right.
      Put32(fmt, channels == 1 ? 0x4 : 0x3);
      Put16(fmt, tag);
      const uint8_t tail[14] = {guidByte, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
      fmt.insert(fmt.end(), tail, tail + 14);
    }
    // Cuts after all fields are written. 14 bytes lose the bits field of the 16-byte basic header;
    // 30 of the extensible header's 40 bytes end inside the GUID.
    if (fmtBytes >= 0) fmt.resize(static_cast<size_t>(fmtBytes));
    Bytes body{'W', 'A', 'V', 'E'};
    if (withListChunk) PutChunk(body, "LIST", {'I', 'N', 'F'});
    if (withFmt) PutChunk(body, "fmt ", fmt);
    if (withData) PutChunk(body, "data", data);
    Bytes file{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own eight header bytes, so it is the file length minus 8.
    Put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
  }
};

TEST(WavReader, ReadsEachEncodingAsSamplesInPlusMinusOne) {
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t channels;
    std::vector<float> want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"8-bit, unsigned", WavFile{.bits = 8, .data = {0, 128, 255}}.Build(), 1, {-1.0f, 0.0f, 127.0f / 128.0f}},
      {"16-bit stereo", WavFile{.channels = 2, .data = Samples16({-32768, 16384, 32767, -1})}.Build(), 2,
       {-1.0f, 0.5f, 32767.0f / 32768.0f, -1.0f / 32768.0f}},
      {"32-bit float, out of range and NaN made safe",
       WavFile{.tag = 3, .bits = 32, .data = Floats({0.25f, 2.0f, nan})}.Build(), 1, {0.25f, 1.0f, 0.0f}},
      {"extensible 16-bit", WavFile{.extensible = true, .data = Samples16({-16384})}.Build(), 1, {-0.5f}},
      {"extensible float stereo",
       WavFile{.tag = 3, .channels = 2, .bits = 32, .extensible = true, .data = Floats({-0.5f, 0.5f})}.Build(), 2,
       {-0.5f, 0.5f}},
  };
  // 8-bit samples are centred on 128 and divided by 128, 16-bit ones divided by 32768. A float of
  // 2 is clamped to 1 and NaN becomes 0.
  for (const Case& c : cases) {
    const engine::WavSound sound = engine::DecodeWav(c.bytes);
    EXPECT_EQ(sound.channels, c.channels) << c.what;
    EXPECT_EQ(sound.frequency, 8000) << c.what;
    EXPECT_EQ(sound.frames * sound.channels, static_cast<int32_t>(c.want.size())) << c.what;
    // Exact equality holds because the divisors are powers of two and the results fit a float
    // without rounding.
    EXPECT_EQ(sound.samples, c.want) << c.what;
  }
}

TEST(WavReader, RefusesWhatItCannotReadAndSaysWhy) {
  struct Case {
    Bytes bytes;
    std::string message;
    engine::WavLimits limits = {};
  };
  Bytes riffx = WavFile{}.Build();
  riffx[3] = 'X';
  Bytes notWave = WavFile{}.Build();
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  Bytes cutShort = WavFile{}.Build();
  // The RIFF size now promises one byte more than there is.
  cutShort.pop_back();
  Bytes longChunk = WavFile{.withData = false}.Build();
  // A bare data header claiming 0xFFFF bytes with none behind it. It lands at byte 48: 12 for the
  // RIFF header, 12 for the padded LIST chunk and 24 for the fmt chunk.
  longChunk.insert(longChunk.end(), {'d', 'a', 't', 'a', 0xFF, 0xFF, 0, 0});
  // The file grew by eight bytes after its size was written. It is 56 bytes long, so the new size,
  // 48, fits in the lowest byte.
  longChunk[4] = static_cast<uint8_t>(longChunk.size() - 8);
  const Case cases[] = {
      {{}, "too few for a RIFF header"},
      {riffx, "does not start with RIFF"},
      {notWave, "of type AVI , not WAVE"},
      {cutShort, "it is cut short"},
      {longChunk, "data chunk at byte 48 counts 65535 bytes, past the end"},
      {WavFile{.withFmt = false}.Build(), "no fmt chunk"},
      {WavFile{.withData = false}.Build(), "no data chunk"},
      {WavFile{.fmtBytes = 14}.Build(), "14 bytes, fewer than 16"},
      {WavFile{.bits = 24, .data = {0, 0, 0}}.Build(), "format 1 with 24 bits per sample is not read"},
      {WavFile{.tag = 2}.Build(), "format 2 with 16 bits"},
      {WavFile{.channels = 3, .data = Samples16({0, 0, 0})}.Build(), "3 channels are not read"},
      {WavFile{.channels = 0}.Build(), "0 channels"},
      {WavFile{.frequency = 500}.Build(), "500 Hz is outside"},
      {WavFile{.blockAlign = 3}.Build(), "block size 3 does not match"},
      {WavFile{.data = {0, 0, 0}}.Build(), "3 bytes are not a whole number of 2-byte frames"},
      {WavFile{.data = {}}.Build(), "holds no samples"},
      {WavFile{.extensible = true, .guidByte = 0x01}.Build(), "unknown sub-format"},
      {WavFile{.extensible = true, .fmtBytes = 30}.Build(), "too short for its sub-format"},
      {WavFile{}.Build(), "2 sample frames are over the limit of 1", {.maxFrames = 1}},
      {WavFile{}.Build(), "over the limit of 20", {.maxBytes = 20}},
  };
  for (const Case& c : cases) {
    try {
      engine::DecodeWav(c.bytes, c.limits);
      // Reached when a bad file was read without complaint. Exceptions other than WavError are not
      // caught here and fail the test too.
      ADD_FAILURE() << "read: " << c.message;
    } catch (const engine::WavError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// Every cut and many spoilt bytes of a good file: each either reads or is
// refused with a WavError, and nothing is read out of bounds (the sanitizer
// build shows that).
TEST(WavReader, NoCutOrSpoiltByteReadsOutOfBounds) {
  // The extensible float form has the longest header, so cuts and spoilt bytes hit the most
  // fields.
  const Bytes good = WavFile{.tag = 3, .channels = 2, .bits = 32, .extensible = true,
                             .data = Floats({0.1f, 0.2f, 0.3f, 0.4f})}
                         .Build();
  const auto decodeOrRefuse = [](const Bytes& bytes) {
    try {
      const engine::WavSound sound = engine::DecodeWav(bytes);
      // A spoilt file may still read, but its counts must match the samples it returns.
      EXPECT_EQ(sound.samples.size(), static_cast<size_t>(sound.frames) * static_cast<size_t>(sound.channels));
    } catch (const engine::WavError&) {
    }
  };
  for (size_t length = 0; length < good.size(); ++length) {
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    // The RIFF size made to fit the cut, so that the chunks are walked.
    if (length >= 8) {
      const uint32_t riff = static_cast<uint32_t>(length - 8);
      for (int i = 0; i < 4; ++i) cut[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(riff >> (8 * i));
    }
    decodeOrRefuse(cut);
  }
  // A fixed seed gives the same 5000 spoilt files on each run, so a failure can be repeated.
  uint32_t state = 12345;
  for (int round = 0; round < 5000; ++round) {
    Bytes spoilt = good;
    for (int flips = 0; flips < 3; ++flips) {
      state = state * 1664525u + 1013904223u;
      // The lowest bits of such a generator repeat quickly, so the position comes from bit 8
      // upwards and the new value from the top byte.
      spoilt[(state >> 8) % spoilt.size()] = static_cast<uint8_t>(state >> 24);
    }
    decodeOrRefuse(spoilt);
  }
}

}  // namespace
