#include "engine/audio/SampleRing.h"

#include <algorithm>

namespace engine {

size_t SampleRing::Write(std::span<const float> samples) {
  const size_t written = _written.load(std::memory_order_relaxed);
  // Acquire: the reader is done with the slots it has given back.
  const size_t read = _read.load(std::memory_order_acquire);
  const size_t count = std::min(samples.size(), _buffer.size() - (written - read));
  for (size_t i = 0; i < count; ++i) _buffer[(written + i) % _buffer.size()] = samples[i];
  // Release: the samples are in place before the reader sees them counted.
  _written.store(written + count, std::memory_order_release);
  return count;
}

size_t SampleRing::Read(std::span<float> out) {
  const size_t read = _read.load(std::memory_order_relaxed);
  const size_t written = _written.load(std::memory_order_acquire);
  const size_t count = std::min(out.size(), written - read);
  for (size_t i = 0; i < count; ++i) out[i] = _buffer[(read + i) % _buffer.size()];
  _read.store(read + count, std::memory_order_release);
  return count;
}

}  // namespace engine
