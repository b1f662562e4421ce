/*
 * Draws small images in software from shapes, which are functions giving a point's signed distance
 * to an outline in pixels: negative inside, positive outside. Fill and Mask turn distances at
 * pixel centres into coverage through ForEachRun, which relies on no shape overstating its
 * distance. A Painter collects its layers as float colours premultiplied by alpha, in call order,
 * and Image converts them at the end to straight 8-bit pixels. Row 0 is the bottom.
 */
#include "app/screens/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app::screens {

using platform::Color;
using platform::Vector2;

namespace shapes {
namespace {

float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

// Projects p onto the segment and clamps to its ends: from (0,0) to (10,0), the point (13,4) is
// measured from (10,0) and gives 5. A segment of no length is treated as the point a.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 pa = p - a;
  const Vector2 ba = b - a;
  const float lengthSquared = Dot(ba, ba);
  const float h = lengthSquared > 0 ? std::clamp(Dot(pa, ba) / lengthSquared, 0.0f, 1.0f) : 0.0f;
  return Length(pa - ba * h);
}

}  // namespace

Shape Circle(Vector2 centre, float radius) {
  return [=](Vector2 p) { return Length(p - centre) - radius; };
}

// The width is centred on the radius: radius 10 and width 4 cover 8 to 12.
Shape Ring(Vector2 centre, float radius, float width) {
  return [=](Vector2 p) { return std::abs(Length(p - centre) - radius) - width * 0.5f; };
}

Shape Box(platform::Rect rect, float cornerRadius) {
  const Vector2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
  // Limits the radius to half the shorter side so that `half` cannot go negative: a 40 by 20 box
  // asked for corners of 50 gets 10 and becomes a pill.
  const float r = std::min({cornerRadius, rect.width * 0.5f, rect.height * 0.5f});
  const Vector2 half{rect.width * 0.5f - r, rect.height * 0.5f - r};
  return [=](Vector2 p) {
    const Vector2 q{std::abs(p.x - centre.x) - half.x, std::abs(p.y - centre.y) - half.y};
    const Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    // Distance to the box shrunk by r, then grown back by r, which rounds the corners. Only one of
    // the first two terms is ever nonzero: the length outside the shrunk box, the min inside it.
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
  };
}

Shape Segment(Vector2 from, Vector2 to, float width) {
  return [=](Vector2 p) { return SegmentDistance(p, from, to) - width * 0.5f; };
}

// The distance comes from the nearest edge, the sign from counting the edges crossed by a ray
// towards +x. The last point joins the first. Without points the loop does not run and everything
// is outside.
Shape Polygon(std::vector<Vector2> points) {
  return [points = std::move(points)](Vector2 p) {
    float distance = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Vector2 a = points[i];
      const Vector2 b = points[j];
      distance = std::min(distance, SegmentDistance(p, a, b));
      // One strict comparison for both ends counts a corner on the ray once, and skips level
      // edges, so the division is never by zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -distance : distance;
  };
}

// Runs counter-clockwise and needs toDegrees at or above fromDegrees; otherwise no angle falls
// within the span and only the two round ends are left.
Shape Arc(Vector2 centre, float radius, float width, float fromDegrees, float toDegrees) {
  constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
  const float from = fromDegrees * kRadians;
  const float to = toDegrees * kRadians;
  const Vector2 start = centre + Vector2{std::cos(from), std::sin(from)} * radius;
  const Vector2 end = centre + Vector2{std::cos(to), std::sin(to)} * radius;
  return [=](Vector2 p) {
    const Vector2 d = p - centre;
    float angle = std::atan2(d.y, d.x);
    // The angle measured from the arc's start, counter-clockwise, in [0, 2 pi).
    float along = std::fmod(angle - from, 2.0f * std::numbers::pi_v<float>);
    // fmod keeps the sign of its first argument: from 90 degrees, a point at -90 gives -180, which
    // becomes 180.
    if (along < 0) along += 2.0f * std::numbers::pi_v<float>;
    if (along <= to - from) return std::abs(Length(d) - radius) - width * 0.5f;
    return std::min(Length(p - start), Length(p - end)) - width * 0.5f;
  };
}

// Ten corners 36 degrees apart, alternately on the outer and inner radius, starting with a tip
// straight up.
Shape Star(Vector2 centre, float outerRadius, float innerRadius) {
  std::vector<Vector2> points;
  for (int i = 0; i < 10; ++i) {
    const float angle = std::numbers::pi_v<float> * (0.5f + static_cast<float>(i) / 5.0f);
    const float r = i % 2 == 0 ? outerRadius : innerRadius;
    points.push_back(centre + Vector2{std::cos(angle), std::sin(angle)} * r);
  }
  return Polygon(std::move(points));
}

// Combining with min or max keeps the sign right but may understate the distance. ForEachRun then
// only takes shorter steps.
Shape Union(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](Vector2 p) { return std::min(a(p), b(p)); };
}

Shape Intersect(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](Vector2 p) { return std::max(a(p), b(p)); };
}

// Negating b swaps its inside and outside, so this is a intersected with all that is not b.
Shape Minus(Shape a, Shape b) {
  return [a = std::move(a), b = std::move(b)](Vector2 p) { return std::max(a(p), -b(p)); };
}

}  // namespace shapes

// The pixel count uses the clamped members, so they must be initialised before _pixels.
Painter::Painter(int width, int height)
    : _width(std::max(width, 1)), _height(std::max(height, 1)),
      _pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height), Color::Clear()) {}

namespace {

// Walks a shape's rows as runs of one coverage, calling paint(row, x, run,
// coverage) for each run it covers. A distance changes by at most a pixel a
// pixel, so a pixel that far from the edge stands for as many after it on its
// row, wholly outside or wholly inside: a panel's sprite asks for its
// distance near its outline only.
template <class PaintRun>
void ForEachRun(int width, int height, const Shape& shape, float softness, PaintRun paint) {
  // The edge is at least one pixel wide, which keeps outlines antialiased at a softness of 0.
  const float edge = std::max(softness, 1.0f);
  const float reach = edge * 0.5f;  // how far from the outline the soft edge goes, either side
  // A small allowance for rounding in the distance, so a run never reaches into the soft edge.
  constexpr float kSafety = 1.0f / 64.0f;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      const float d = shape({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
      const float left = static_cast<float>(width - x);
      float coverage = 1.0f;
      int run = 1;
      if (d - reach >= kSafety) {
        // With softness 1 and d = 10 this skips floor(9.48) + 1 = 10 pixels; the last of them is
        // still at least 1 from the outline. The min ends the run at the row's end and keeps huge
        // distances within an int.
        x += static_cast<int>(std::min(std::floor(d - reach - kSafety) + 1.0f, left));
        continue;
      }
      if (-d - reach >= kSafety) {
        run = static_cast<int>(std::min(std::floor(-d - reach - kSafety) + 1.0f, left));
      } else {
        // Linear across the edge: half covered on the outline itself, and with softness 4 a pixel
        // 1 outside gets 0.5 - 1/4 = 0.25.
        coverage = std::clamp(0.5f - d / edge, 0.0f, 1.0f);
      }
      if (coverage > 0) paint(y, x, run, coverage);
      x += run;
    }
  }
}

}  // namespace

void Painter::Fill(const Shape& shape, Color color, float softness) {
  // The first colour painted is remembered for pixels that end up clear; see Image.
  if (!_painted) _bleed = color;
  _painted = true;
  ForEachRun(_width, _height, shape, softness, [&](int y, int x, int run, float coverage) {
    Color* row = _pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(_width);
    // Source-over on premultiplied colours: white at half coverage over clear stores 0.5 in all
    // four channels.
    const float a = color.a * coverage;
    for (Color* pixel = row + x; pixel != row + x + run; ++pixel) {
      pixel->r = color.r * a + pixel->r * (1 - a);
      pixel->g = color.g * a + pixel->g * (1 - a);
      pixel->b = color.b * a + pixel->b * (1 - a);
      pixel->a = a + pixel->a * (1 - a);
    }
  });
}

// Erases with a one pixel soft edge. All four channels shrink together because the colours are
// premultiplied; lowering alpha alone would brighten them when Image divides by it.
void Painter::Cut(const Shape& shape) {
  for (int y = 0; y < _height; ++y) {
    for (int x = 0; x < _width; ++x) {
      const float d = shape({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
      const float keep = 1.0f - std::clamp(0.5f - d, 0.0f, 1.0f);
      Color& pixel = _pixels[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)];
      pixel = {pixel.r * keep, pixel.g * keep, pixel.b * keep, pixel.a * keep};
    }
  }
}

// Replaces every pixel instead of blending, so it belongs before any Fill. The colours are mixed
// straight and premultiplied afterwards; a single row gets the bottom colour.
void Painter::VerticalGradient(Color bottom, Color top) {
  if (!_painted) _bleed = bottom;
  _painted = true;
  for (int y = 0; y < _height; ++y) {
    const float t = _height > 1 ? static_cast<float>(y) / static_cast<float>(_height - 1) : 0.0f;
    const Color c{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                  bottom.b + (top.b - bottom.b) * t, bottom.a + (top.a - bottom.a) * t};
    for (int x = 0; x < _width; ++x) {
      _pixels[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)] = {c.r * c.a, c.g * c.a,
                                                                                                c.b * c.a, c.a};
    }
  }
}

namespace {

// Color32::FromColor's rounding (std::lround of the clamped channel) without
// a library call per channel: the picture's millions of them add up.
uint8_t Channel(float value) {
  // Clamped first, so the cast below stays in range: 0.5 gives 127.5, whole 127 and a remainder of
  // 0.5, which rounds up to 128.
  const float scaled = platform::Mathf::Clamp01(value) * 255.0f;
  const int whole = static_cast<int>(scaled);
  // Exact: both lie within one unit of each other, below 256.
  return static_cast<uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

}  // namespace

platform::RgbaImage Painter::Image() const {
  platform::RgbaImage image;
  image.width = _width;
  image.height = _height;
  image.pixels.reserve(_pixels.size());
  for (const Color& p : _pixels) {
    // Undoes the premultiplying. An alpha this small would round to 0 anyway, so the division is
    // skipped and the pixel takes the first paint's colour: filtering the texture then does not
    // pull black into the edges.
    const Color straight = p.a > 1e-4f ? Color{p.r / p.a, p.g / p.a, p.b / p.a, p.a} : Color{_bleed.r, _bleed.g, _bleed.b, 0};
    image.pixels.push_back({Channel(straight.r), Channel(straight.g), Channel(straight.b), Channel(straight.a)});
  }
  return image;
}

// Gives what a Painter with one white Fill would, without the float buffer. Only alpha varies, so
// a run writes nothing else.
platform::RgbaImage Painter::Mask(int width, int height, const Shape& shape, float softness) {
  platform::RgbaImage image;
  image.width = std::max(width, 1);
  image.height = std::max(height, 1);
  // Uncovered pixels are clear white, as a painter's bleed of its first white fill leaves them.
  image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), {255, 255, 255, 0});
  ForEachRun(image.width, image.height, shape, softness, [&](int y, int x, int run, float coverage) {
    // One white fill over clear keeps its premultiplied colour equal to its alpha: white, straight.
    const uint8_t alpha = Channel(coverage);
    platform::Color32* row = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    for (platform::Color32* pixel = row + x; pixel != row + x + run; ++pixel) pixel->a = alpha;
  });
  return image;
}

}  // namespace app::screens
