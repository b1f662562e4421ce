/*
 * Checks a fixed-capacity queue of samples, first on one thread and then with a writer and a
 * reader running at once. Write and Read return how many samples they moved, which may be fewer
 * than asked for, and callers must go on from that count.
 */
#include "engine/audio/SampleRing.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(SampleRing, KeepsOrderAcrossTheWrapAndTakesOnlyWhatFits) {
  engine::SampleRing ring(4);
  const std::vector<float> five{1, 2, 3, 4, 5};
  EXPECT_EQ(ring.Write(five), 4u);  // full: the fifth is refused
  std::vector<float> out(3, 0.0f);
  EXPECT_EQ(ring.Read(out), 3u);
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3}));
  // Reading three left only the 4, so exactly three more fit.
  EXPECT_EQ(ring.Write(std::vector<float>{5, 6, 7}), 3u);  // two of them wrap round
  EXPECT_EQ(ring.Size(), 4u);
  std::vector<float> rest(6, 0.0f);
  EXPECT_EQ(ring.Read(rest), 4u);  // what there is, no more
  // Read leaves the part of the buffer beyond its count untouched, here the two zeros.
  EXPECT_EQ(rest, (std::vector<float>{4, 5, 6, 7, 0, 0}));
  EXPECT_EQ(ring.Read(rest), 0u);
}

TEST(SampleRing, AReaderOnAnotherThreadGetsEverySampleInOrder) {
  // As the main thread and a sound device's thread use it.
  constexpr int kCount = 200'000;
  engine::SampleRing ring(256);
  std::thread writer([&] {
    std::vector<float> chunk(100);
    for (int next = 0; next < kCount;) {
      const int n = std::min<int>(100, kCount - next);
      for (int i = 0; i < n; ++i) chunk[static_cast<size_t>(i)] = static_cast<float>(next + i);
      // Advances by what was accepted, so refused samples are built again in the next chunk. With
      // nothing read yet, 256 places take 100, 100 and then 56.
      next += static_cast<int>(ring.Write(std::span(chunk).first(static_cast<size_t>(n))));
      std::this_thread::yield();
    }
  });
  std::vector<float> out(64);
  int expected = 0;
  // Gathered in a flag and checked after the join: leaving the test early with the thread still
  // joinable would terminate the program.
  bool inOrder = true;
  while (expected < kCount) {
    const size_t got = ring.Read(out);
    for (size_t i = 0; i < got; ++i, ++expected) inOrder = inOrder && out[i] == static_cast<float>(expected);
    if (got == 0) std::this_thread::yield();
  }
  writer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(ring.Size(), 0u);
}

}  // namespace
