/*
 * Checks boxes, rays and rectangles against small cases that can be worked out by hand. Boxes
 * count their surface as inside, whereas rectangles leave out their upper edges, and the cases
 * placed exactly on a border hold that difference in place. Most inputs are small whole numbers or
 * halves, so many results can be compared exactly.
 */
#include <gtest/gtest.h>

#include "engine/math/math_test_support.h"

namespace math_test {
namespace {

TEST(MathBounds, CenterAndSizeGiveTheCorners) {
  // The second argument is the full size, while extents holds half of it.
  Bounds b({1, 2, 3}, {2, 4, 6});
  EXPECT_EQ(b.extents, (Vector3{1, 2, 3}));
  EXPECT_EQ(b.Size(), (Vector3{2, 4, 6}));
  EXPECT_EQ(b.Min(), (Vector3{0, 0, 0}));
  EXPECT_EQ(b.Max(), (Vector3{2, 4, 6}));
  // The centre is the midpoint, (-1 + 3) / 2 = 1 on x, and the extent is half the span, 4 / 2 = 2.
  b.SetMinMax({-1, -1, -1}, {3, 1, 1});
  EXPECT_EQ(b.center, (Vector3{1, 0, 0}));
  EXPECT_EQ(b.extents, (Vector3{2, 1, 1}));
  // Resizing keeps the centre, so x now starts at 1 - 1 = 0.
  b.SetSize({2, 2, 2});
  EXPECT_EQ(b.Min(), (Vector3{0, -1, -1}));
  // The amount is added to the whole size, so each face moves out by 1, not by 2.
  b.Expand(2);
  EXPECT_EQ(b.Size(), (Vector3{4, 4, 4}));
  EXPECT_EQ(b.center, (Vector3{1, 0, 0}));
}

TEST(MathBounds, EncapsulateGrowsJustEnough) {
  // Starting from the zero box at the origin, as object bounds do: the
  // origin stays inside.
  Bounds b;
  b.Encapsulate(Vector3{1, 2, -3});
  EXPECT_EQ(b.Min(), (Vector3{0, 0, -3}));
  EXPECT_EQ(b.Max(), (Vector3{1, 2, 0}));
  EXPECT_EQ(b.center, (Vector3{0.5f, 1, -1.5f}));

  Bounds before = b;
  b.Encapsulate(Vector3{0.5f, 0.5f, -1});  // already inside
  EXPECT_EQ(b, before);

  // The added box spans 4 to 6 on x and -1 to 1 on y and z. The union takes the lower minimum and
  // the higher maximum on each axis, without changing sides that already reach further.
  b.Encapsulate(Bounds({5, 0, 0}, {2, 2, 2}));
  EXPECT_EQ(b.Min(), (Vector3{0, -1, -3}));
  EXPECT_EQ(b.Max(), (Vector3{6, 2, 1}));
}

TEST(MathBounds, ContainsIsInclusiveAndIntersectsCountsTouching) {
  const Bounds b({0, 0, 0}, {2, 2, 2});
  struct Case {
    Vector3 point;
    bool inside;
  };
  const Case cases[] = {
      {{0, 0, 0}, true},       {{1, 0, 0}, true},  {{1, 1, 1}, true}, {{-1, -1, -1}, true},
      {{1.001f, 0, 0}, false}, {{0, 0, -2}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(b.Contains(c.point), c.inside) << Show(c.point);

  EXPECT_TRUE(b.Intersects(Bounds({1.5f, 0, 0}, {2, 2, 2})));
  EXPECT_TRUE(b.Intersects(Bounds({2, 2, 2}, {2, 2, 2})));   // corners touch
  // Overlap on x and y is not enough: on z the boxes end at 1 and start at 1.5.
  EXPECT_FALSE(b.Intersects(Bounds({0, 0, 2.5f}, {2, 2, 2})));  // apart on z only
  EXPECT_TRUE(b.Intersects(Bounds({0, 0, 0}, {0.1f, 0.1f, 0.1f})));  // inside
}

TEST(MathBounds, ClosestPointAndSqrDistance) {
  const Bounds b({0, 0, 0}, {2, 2, 2});
  struct Case {
    Vector3 point;
    Vector3 closest;
    float sqrDistance;
  };
  // Each coordinate is clamped to -1..1 on its own. For (-2, 3, -4) the gaps are 1, 2 and 3, which
  // gives 1 + 4 + 9; a point inside is its own closest point.
  const Case cases[] = {
      {{3, 0, 0}, {1, 0, 0}, 4},
      {{2, 2, 0}, {1, 1, 0}, 2},
      {{-2, 3, -4}, {-1, 1, -1}, 1 + 4 + 9},
      {{0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(b.ClosestPoint(c.point), c.closest) << Show(c.point);
    EXPECT_FLOAT_EQ(b.SqrDistance(c.point), c.sqrDistance) << Show(c.point);
  }
}

//            x = -1   1
//                 +---+  z = 6
//   ray -->       | B |
//                 +---+  z = 4
//   origin (0, 0, 0), looking along +z: enters at 4.
TEST(MathBounds, IntersectRayBeforeInsideAndAfterTheBox) {
  const Bounds box({0, 0, 5}, {2, 2, 2});
  struct Case {
    const char* name;
    Ray ray;
    bool hit;
    float distance;
  };
  // Distances are in world units, whatever the length of the direction given, and a start inside
  // the box hits at 0. The diagonal ray enters at (0, 0, 4) after moving 2 on x and on z, so its
  // distance is the root of 8. The one passing beside has left the x range at z = 2, before the
  // box begins at z = 4.
  const Case cases[] = {
      {"before, facing it", Ray({0, 0, 0}, {0, 0, 1}), true, 4},
      {"before, long direction", Ray({0, 0, 0}, {0, 0, 10}), true, 4},
      {"inside", Ray({0, 0, 5}, {0, 0, 1}), true, 0},
      {"inside, facing back", Ray({0.5f, 0.5f, 5}, {0, 0, -1}), true, 0},
      {"after, facing away", Ray({0, 0, 7}, {0, 0, 1}), false, 0},
      {"after, facing back", Ray({0, 0, 7}, {0, 0, -1}), true, 1},
      {"from the side", Ray({-3, 0, 5}, {1, 0, 0}), true, 2},
      {"diagonal", Ray({-2, 0, 2}, {1, 0, 1}), true, std::sqrt(8.0f)},
      {"parallel, outside", Ray({2, 0, 0}, {0, 0, 1}), false, 0},
      {"grazing a face", Ray({1, 0, 0}, {0, 0, 1}), true, 4},
      {"passing beside", Ray({-3, 0, 0}, {1, 0, 0.5f}), false, 0},
  };
  for (const Case& c : cases) {
    // No hit can have a negative distance, so -1 reveals whether a miss wrote to the output.
    float distance = -1;
    EXPECT_EQ(box.IntersectRay(c.ray, distance), c.hit) << c.name;
    if (c.hit) {
      EXPECT_NEAR(distance, c.distance, 1e-5f) << c.name;
    } else {
      EXPECT_EQ(distance, -1) << c.name << ": a miss leaves distance alone";
    }
  }
}

TEST(MathRay, DirectionIsNormalisedAndPointsAreAlongIt) {
  Ray ray({1, 2, 3}, {0, 0, 5});
  EXPECT_EQ(ray.direction, Vector3::Forward());
  EXPECT_EQ(ray.GetPoint(2), (Vector3{1, 2, 5}));
  // A zero direction has no length to divide by; it stays zero instead of turning into NaN.
  EXPECT_EQ(Ray({1, 1, 1}, Vector3::Zero()).direction, Vector3::Zero());
}

TEST(MathRect, EdgesCentreAndHalfOpenContains) {
  // The fields are x, y, width and height, so the far edges are 1 + 4 = 5 and 2 + 6 = 8.
  const Rect r{1, 2, 4, 6};
  EXPECT_EQ(r.XMin(), 1);
  EXPECT_EQ(r.XMax(), 5);
  EXPECT_EQ(r.YMin(), 2);
  EXPECT_EQ(r.YMax(), 8);
  EXPECT_EQ(r.Center(), (Vector2{3, 5}));
  EXPECT_EQ(r.Size(), (Vector2{4, 6}));
  EXPECT_EQ(r.Position(), (Vector2{1, 2}));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 8), r);
  EXPECT_FALSE(r == (Rect{1, 2, 4, 7}));

  struct Case {
    Vector2 point;
    bool inside;
  };
  // The lower edges belong to the rectangle and the upper ones do not, so rectangles laid side by
  // side never both claim a point on their common edge.
  const Case cases[] = {
      {{1, 2}, true},  {{3, 5}, true},   {{4.99f, 7.99f}, true},
      {{5, 5}, false}, {{3, 8}, false},  {{0.99f, 5}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(r.Contains(c.point), c.inside) << Show(c.point);

  // Negative sizes are allowed: the edges are sorted, so XMin is 5 - 4 = 1 and the upper edge
  // stays at 8.
  const Rect flipped{5, 8, -4, -6};  // the same area, given from the other corner
  EXPECT_EQ(flipped.XMin(), 1);
  EXPECT_EQ(flipped.YMax(), 8);
  EXPECT_TRUE(flipped.Contains({1, 2}));
}

}  // namespace
}  // namespace math_test
