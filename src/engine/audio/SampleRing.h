#pragma once
// A fixed ring of samples between one writing thread and one reading thread,
// without locks: the main thread writes what it mixed, the sound device's
// thread reads it. Each side owns its own index and only publishes it, so
// neither ever waits for the other.

#include <atomic>
#include <cstddef>
#include <span>
#include <vector>

namespace engine {

class SampleRing {
 public:
  explicit SampleRing(size_t capacity) : _buffer(capacity) {}

  /// Writer only: appends as many of `samples` as fit; returns how many.
  size_t Write(std::span<const float> samples);
  /// Reader only: takes up to `out.size()` samples into `out`; returns how many.
  size_t Read(std::span<float> out);
  /// Samples written and not yet read; the other side may change it at any moment.
  size_t Size() const { return _written.load(std::memory_order_acquire) - _read.load(std::memory_order_acquire); }
  size_t Capacity() const { return _buffer.size(); }

 private:
  std::vector<float> _buffer;
  // Totals since creation; the position in the buffer is the total modulo its size.
  std::atomic<size_t> _written{0};
  std::atomic<size_t> _read{0};
};

}  // namespace engine
