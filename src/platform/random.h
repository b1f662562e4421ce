#pragma once
// Random numbers: the engine context's generator behind Random, and SeededRandom,
// a small value type for code that wants its own repeatable sequence.
//
// Threading: main thread only, like everything in platform/.

#include <cstdint>

namespace platform {

/// A splitmix64 generator. The same seed always gives the same sequence, on every
/// platform (no standard-library distributions, whose output varies by vendor).
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : _state(seed) {}

  /// A generator seeded from the clock; two made in a row still differ.
  static SeededRandom FromTime();

  /// Uniform in [minInclusive, maxExclusive), without modulo bias.
  /// An empty or reversed range (maxExclusive <= minInclusive) returns minInclusive.
  int Next(int minInclusive, int maxExclusive);

  /// Uniform in the closed interval [0, 1], in steps of 1 / (2^24 - 1).
  float NextFloat();

  /// The next 64 raw bits.
  uint64_t NextBits();

 private:
  uint64_t _state;
};

/// The current engine context's generator, seeded from the clock at first use.
class Random {
 public:
  /// Uniform in the closed interval between min and max. The ends may come in
  /// either order (min > max gives a value in [max, min]); min == max gives min.
  static float Range(float min, float max);

  /// Uniform in [min, maxExclusive); maxExclusive <= min returns min.
  static int Range(int min, int maxExclusive);

  /// Reseeds the current context's generator, for repeatable runs.
  static void InitState(uint32_t seed);
};

}  // namespace platform
