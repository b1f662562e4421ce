// platform::Random and SeededRandom.

#include "platform/random.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Context.h"

namespace platform {
namespace {

struct RandomState {
  SeededRandom generator = SeededRandom::FromTime();
};

SeededRandom& ProcessRandom() { return engine::Context::Current().State<RandomState>().generator; }

}  // namespace

SeededRandom SeededRandom::FromTime() {
  // The counter keeps two generators made within one clock tick apart.
  static uint64_t counter = 0;
  const auto wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto mono = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return SeededRandom(wall ^ (mono << 17) ^ (++counter * 0xD1B54A32D192ED03ull));
}

uint64_t SeededRandom::NextBits() {
  _state += 0x9E3779B97F4A7C15ull;
  uint64_t z = _state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int SeededRandom::Next(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto range = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply-and-shift, rejecting the few low products that would favour some values.
  uint64_t product = static_cast<uint64_t>(static_cast<uint32_t>(NextBits() >> 32)) * range;
  auto low = static_cast<uint32_t>(product);
  if (low < range) {
    const uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = static_cast<uint64_t>(static_cast<uint32_t>(NextBits() >> 32)) * range;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(product >> 32));
}

float SeededRandom::NextFloat() {
  // 24 bits fit a float's mantissa exactly, and dividing by 2^24 - 1 reaches 1.
  return static_cast<float>(NextBits() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) {
  const float t = ProcessRandom().NextFloat();
  const float value = min + (max - min) * t;
  // Rounding can step one ulp past an end; keep the interval closed.
  return std::clamp(value, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int maxExclusive) { return ProcessRandom().Next(min, maxExclusive); }

void Random::InitState(uint32_t seed) { ProcessRandom() = SeededRandom(seed); }

}  // namespace platform
