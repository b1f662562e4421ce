#pragma once
// Rays, axis-aligned boxes and rectangles. Part of platform/math.h; include that instead.

#include "platform/math/mathf.h"
#include "platform/math/vector.h"

namespace platform {

// ---------------------------------------------------------------- Ray

/// A half-line from origin along a unit direction.
struct Ray {
  /// Where the ray starts.
  Vector3 origin;
  /// Unit length (or zero), when built with the two-argument constructor.
  Vector3 direction = Vector3::Forward();

  /// From the origin along +z.
  constexpr Ray() = default;
  /// Starts at from and points along towards, normalised (a ~zero direction stays zero).
  Ray(Vector3 from, Vector3 towards) : origin(from), direction(towards.Normalized()) {}

  /// origin + direction * distance.
  constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// ---------------------------------------------------------------- Bounds

/// An axis-aligned box given by its centre and half size.
struct Bounds {
  /// The middle of the box.
  Vector3 center;
  /// Half the size on each axis; never negative for a box built from a size >= 0.
  Vector3 extents;

  /// The empty box at the origin.
  constexpr Bounds() = default;
  /// The box of the given full size centred on centre.
  constexpr Bounds(Vector3 centre, Vector3 size) : center(centre), extents(size * 0.5f) {}

  /// Full size, twice the extents.
  constexpr Vector3 Size() const { return extents * 2.0f; }
  /// Sets the full size, keeping the centre.
  constexpr void SetSize(Vector3 size) { extents = size * 0.5f; }
  /// The lowest corner.
  constexpr Vector3 Min() const { return center - extents; }
  /// The highest corner.
  constexpr Vector3 Max() const { return center + extents; }
  /// Makes the box span min to max.
  constexpr void SetMinMax(Vector3 min, Vector3 max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }
  /// Grows the box just enough to contain point.
  constexpr void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point)); }
  /// Grows the box just enough to contain other.
  constexpr void Encapsulate(const Bounds& other) {
    SetMinMax(Vector3::Min(Min(), other.Min()), Vector3::Max(Max(), other.Max()));
  }
  /// Grows the size by amount on every axis (the extents by half of it).
  constexpr void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
  /// Grows the size by amount, axis by axis (the extents by half of it).
  constexpr void Expand(Vector3 amount) { extents += amount * 0.5f; }

  /// True if point lies inside or on the surface.
  constexpr bool Contains(Vector3 point) const {
    Vector3 lo = Min();
    Vector3 hi = Max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
  }
  /// True if the boxes overlap or touch.
  constexpr bool Intersects(const Bounds& other) const {
    Vector3 lo = Min();
    Vector3 hi = Max();
    Vector3 otherLo = other.Min();
    Vector3 otherHi = other.Max();
    return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y && lo.z <= otherHi.z &&
           hi.z >= otherLo.z;
  }
  /// The point of the box nearest to point (point itself if inside).
  constexpr Vector3 ClosestPoint(Vector3 point) const { return Vector3::Max(Min(), Vector3::Min(point, Max())); }
  /// Squared distance from point to the box; 0 inside.
  constexpr float SqrDistance(Vector3 point) const { return (ClosestPoint(point) - point).SqrMagnitude(); }
  /// True if the ray meets the box; distance is then how far along the ray it
  /// enters, 0 when the origin is inside. distance is untouched on a miss.
  bool IntersectRay(const Ray& ray, float& distance) const;
  /// True if the ray meets the box.
  bool IntersectRay(const Ray& ray) const {
    float ignored = 0.0f;
    return IntersectRay(ray, ignored);
  }

  /// Exact equality of centre and extents.
  friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

// ---------------------------------------------------------------- Rect

/// A 2D rectangle from corner (x, y) with width and height, y up.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  /// The rectangle spanning xMin..xMax by yMin..yMax.
  static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }

  /// Smallest x; x + width if the width is negative.
  constexpr float XMin() const { return Mathf::Min(x, x + width); }
  /// Largest x.
  constexpr float XMax() const { return Mathf::Max(x, x + width); }
  /// Smallest y; y + height if the height is negative.
  constexpr float YMin() const { return Mathf::Min(y, y + height); }
  /// Largest y.
  constexpr float YMax() const { return Mathf::Max(y, y + height); }
  /// The centre point.
  constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// (width, height).
  constexpr Vector2 Size() const { return {width, height}; }
  /// The corner (x, y).
  constexpr Vector2 Position() const { return {x, y}; }
  /// True if point.x is in [XMin, XMax) and point.y in [YMin, YMax).
  constexpr bool Contains(Vector2 point) const {
    return point.x >= XMin() && point.x < XMax() && point.y >= YMin() && point.y < YMax();
  }

  /// Exact equality of all four fields.
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
