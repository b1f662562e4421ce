/*
 * Holds the painter's quicker ways of painting to the results of the plain ones. One test fills
 * the same shapes with and without the chance to skip runs of pixels, the other compares
 * Painter::Mask with a single white Fill. Both work on small images and allow no differing pixel,
 * so a change that alters even one channel by one level fails. The cases range from thin rings and
 * wide soft edges to shapes that miss the image or cover it whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/screens/Painter.h"

namespace app::screens {
namespace {

using platform::Color;
using platform::Vector2;

// The same shape, its distance held within the soft edge: the painter then
// has to ask for every pixel, as it did before it skipped runs.
Shape EveryPixel(Shape shape, float softness) {
  // The soft edge reaches half the softness to each side, with softness below 1 counted as 1: 11.5
  // gives 5.75. A distance of 40 is then reported as 5.75, so the painter never learns that the
  // edge is far off, yet the pixel's coverage stays the same.
  const float reach = std::max(softness, 1.0f) * 0.5f;
  return [shape = std::move(shape), reach](Vector2 p) { return std::clamp(shape(p), -reach, reach); };
}

// A shape to paint, and the softness of its edge.
struct ShapeCase {
  std::string name;
  Shape shape;
  float softness;
};

// Pixels of two images of one size that differ in any channel.
int Differing(const platform::RgbaImage& a, const platform::RgbaImage& b) {
  // Walks the first image's pixels by index into both, so the callers assert equal sizes before
  // they call it.
  int differing = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const platform::Color32 p = a.pixels[i];
    const platform::Color32 q = b.pixels[i];
    // The comparison adds 0 or 1, so a pixel that differs in several channels counts once.
    differing += p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a;
  }
  return differing;
}

TEST(Painter, SkippingRunsFarFromTheEdgePaintsWhatAskingEveryPixelPaints) {
  namespace s = shapes;
  const ShapeCase cases[] = {
      {"a panel", s::Box({3, 2, 57, 40}, 9), 1},
      {"a panel's soft shadow", s::Box({12, 12, 40, 24}, 6), 11.5f},
      {"a ring", s::Ring({30, 23}, 15, 4), 1},
      {"a star", s::Star({31, 22}, 20, 8), 1},
      {"an arc", s::Arc({30, 22}, 14, 5, -50, 200), 1},
      {"a box with a hole", s::Minus(s::Box({4, 4, 52, 36}, 3), s::Circle({30, 22}, 9)), 1},
      {"a shape off the image", s::Circle({-500, -500}, 3), 1},
      {"a shape over all of it", s::Circle({30, 22}, 900), 1},
  };
  for (const ShapeCase& c : cases) {
    Painter skipping(63, 45);
    Painter every(63, 45);
    // A disc laid under both fills first, so the translucent shape is blended over painted and
    // empty pixels alike, not just written to a blank image.
    skipping.Fill(s::Circle({10, 10}, 12), Color{0.2f, 0.4f, 0.9f, 0.7f});
    every.Fill(s::Circle({10, 10}, 12), Color{0.2f, 0.4f, 0.9f, 0.7f});
    skipping.Fill(c.shape, Color{0.9f, 0.5f, 0.1f, 0.8f}, c.softness);
    every.Fill(EveryPixel(c.shape, c.softness), Color{0.9f, 0.5f, 0.1f, 0.8f}, c.softness);
    const platform::RgbaImage a = skipping.Image();
    const platform::RgbaImage b = every.Image();
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    EXPECT_EQ(Differing(a, b), 0) << c.name;
  }
}

TEST(Painter, AMaskIsWhatOneWhiteFillPaints) {
  namespace s = shapes;
  // With softness 80 the edge reaches 40 to each side, while distances to that circle run only
  // from -10 at its centre to about 30 in the far corner. No pixel of that case is wholly in or
  // out.
  const ShapeCase cases[] = {
      {"a panel", s::Box({3, 2, 57, 40}, 9), 1},
      {"a panel's soft shadow", s::Box({12, 12, 40, 24}, 6), 11.5f},
      {"an edge softer than the image", s::Circle({30, 22}, 10), 80},
      {"a disc", s::Circle({31.5f, 22.5f}, 21), 1},
      {"a ring", s::Ring({30, 23}, 15, 4), 1},
      {"a shape off the image", s::Circle({-500, -500}, 3), 1},
      {"a shape over all of it", s::Circle({30, 22}, 900), 1},
  };
  for (const ShapeCase& c : cases) {
    Painter painter(63, 45);
    painter.Fill(c.shape, Color::White(), c.softness);
    const platform::RgbaImage painted = painter.Image();
    const platform::RgbaImage mask = Painter::Mask(63, 45, c.shape, c.softness);
    ASSERT_EQ(mask.width, 63) << c.name;
    ASSERT_EQ(mask.height, 45) << c.name;
    ASSERT_EQ(mask.pixels.size(), painted.pixels.size()) << c.name;
    EXPECT_EQ(Differing(mask, painted), 0) << c.name;
  }
}

}  // namespace
}  // namespace app::screens
