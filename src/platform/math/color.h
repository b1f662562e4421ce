#pragma once
// Linear RGBA colours. Part of platform/math.h; include that instead.

#include "platform/math/mathf.h"

namespace platform {

/// An RGBA colour, components nominally in [0, 1]; opaque by default.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  /// (1, 1, 1, 1).
  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  /// (0, 0, 0, 1).
  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  /// (1, 0, 0, 1).
  static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  /// (0, 1, 0, 1).
  static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  /// (0, 0, 1, 1).
  static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  /// (0, 0, 0, 0): fully transparent.
  static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  /// (1, 1, 0, 1).
  static constexpr Color Yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
  /// (0, 1, 1, 1).
  static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  /// (1, 0, 1, 1).
  static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  /// (0.5, 0.5, 0.5, 1).
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

  /// Every component, alpha included, times s.
  friend constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
  /// Every component, alpha included, times s.
  friend constexpr Color operator*(float s, Color c) { return c * s; }
  /// Component-wise product (tinting).
  friend constexpr Color operator*(Color c, Color d) { return {c.r * d.r, c.g * d.g, c.b * d.b, c.a * d.a}; }
  /// Every component divided by s.
  friend constexpr Color operator/(Color c, float s) { return {c.r / s, c.g / s, c.b / s, c.a / s}; }
  /// Component-wise sum, unclamped.
  friend constexpr Color operator+(Color c, Color d) { return {c.r + d.r, c.g + d.g, c.b + d.b, c.a + d.a}; }
  /// Component-wise difference, unclamped.
  friend constexpr Color operator-(Color c, Color d) { return {c.r - d.r, c.g - d.g, c.b - d.b, c.a - d.a}; }
  /// Exact component-wise equality.
  friend constexpr bool operator==(Color, Color) = default;

  /// c + (d - c) * t with t clamped to [0, 1], alpha included.
  static constexpr Color Lerp(Color c, Color d, float t) { return LerpUnclamped(c, d, Mathf::Clamp01(t)); }
  /// c + (d - c) * t for any t.
  static constexpr Color LerpUnclamped(Color c, Color d, float t) { return c + (d - c) * t; }
  /// The opaque colour of hue h (0 and 1 are red), saturation s and value v, each in [0, 1].
  static Color HSVToRGB(float h, float s, float v);
};

}  // namespace platform
