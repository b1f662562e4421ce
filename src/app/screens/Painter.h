#pragma once
// A small painter for the screens' sprites: shapes given by signed distance
// (pixels, negative inside), filled with one pixel of anti-aliasing (or a
// wider soft edge, for shadows), composited over what is already there.
// Images are rows from the bottom, like textures; coordinates are pixels
// from the bottom-left corner.

#include <functional>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/math.h"

namespace app::screens {

/// Signed distance from a point to a shape's edge, in pixels; negative inside.
using Shape = std::function<float(platform::Vector2)>;

namespace shapes {
Shape Circle(platform::Vector2 centre, float radius);
/// A circle's outline of the given width.
Shape Ring(platform::Vector2 centre, float radius, float width);
/// A rectangle with rounded corners.
Shape Box(platform::Rect rect, float cornerRadius);
/// A line with round ends.
Shape Segment(platform::Vector2 from, platform::Vector2 to, float width);
/// A closed polygon, convex or not (even-odd inside).
Shape Polygon(std::vector<platform::Vector2> points);
/// Part of a ring, counter-clockwise from `fromDegrees` to `toDegrees` (0 is +x), with round ends.
Shape Arc(platform::Vector2 centre, float radius, float width, float fromDegrees, float toDegrees);
/// A five-pointed star, point up.
Shape Star(platform::Vector2 centre, float outerRadius, float innerRadius);
Shape Union(Shape a, Shape b);
/// Where both shapes are.
Shape Intersect(Shape a, Shape b);
/// `a` with `b` taken out.
Shape Minus(Shape a, Shape b);
}  // namespace shapes

class Painter {
 public:
  Painter(int width, int height);

  int Width() const { return _width; }
  int Height() const { return _height; }

  /// Paints `color` over the image where `shape` covers it; `softness` widens
  /// the edge to that many pixels (a shadow).
  void Fill(const Shape& shape, platform::Color color = platform::Color::White(), float softness = 1.0f);
  /// Makes the image transparent where `shape` covers it.
  void Cut(const Shape& shape);
  /// Fills the whole image with a gradient from bottom to top.
  void VerticalGradient(platform::Color bottom, platform::Color top);

  /// The picture, straight alpha. Fully transparent pixels keep the colour
  /// painted nearest to them in paint order, so filtering draws no dark fringes.
  platform::RgbaImage Image() const;

  /// What Image() gives after one white Fill of a clear painter, painted
  /// straight into bytes: a large panel's sprite without a float picture.
  static platform::RgbaImage Mask(int width, int height, const Shape& shape, float softness = 1.0f);

 private:
  int _width;
  int _height;
  // Premultiplied colour.
  std::vector<platform::Color> _pixels;
  platform::Color _bleed = platform::Color::White();
  bool _painted = false;
};

}  // namespace app::screens
