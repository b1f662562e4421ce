#pragma once
// This frame's input: touches, the primary pointer, the wheel and keys.
// A backend fills one snapshot at the start of each frame; everything here
// reads that snapshot, so every reader in a frame sees the same input.
//
// Screen positions are pixels with the origin at the bottom-left corner and y
// growing upward.

#include <array>
#include <bitset>
#include <cstdint>

#include "platform/enum.h"
#include "platform/math.h"

namespace platform {

enum class TouchPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(TouchPhase, Began, Moved, Stationary, Ended, Canceled)

enum class TouchType : int32_t { Direct = 0, Indirect = 1, Stylus = 2 };
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(TouchType, Direct, Indirect, Stylus)

/// The record of one touch, fields in the platform's order.
struct Touch {
  int32_t fingerId = 0;
  Vector2 position;
  Vector2 rawPosition;
  /// Movement since the previous frame, in pixels.
  Vector2 deltaPosition;
  float deltaTime = 0;
  int32_t tapCount = 0;
  TouchPhase phase = TouchPhase::Began;
  TouchType type = TouchType::Direct;
  float pressure = 1;
  float maximumPossiblePressure = 1;
  float radius = 0;
  float radiusVariance = 0;
  float altitudeAngle = 0;
  float azimuthAngle = 0;
};

enum class KeyCode : int32_t {
  None = 0,
  LeftAlt,
  RightAlt,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  Space,
  Return,
  Escape,
  Count
};
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(KeyCode, None, LeftAlt, RightAlt, UpArrow, DownArrow, LeftArrow, RightArrow,
                                 LeftShift, RightShift, LeftControl, RightControl, Space, Return, Escape, Count)

/// One frame's input, as a backend fills it.
struct InputState {
  static constexpr int kMaxTouches = 10;
  int32_t touchCount = 0;
  std::array<Touch, kMaxTouches> touches{};
  /// Primary pointer: the mouse's left button and cursor, or the first touch.
  Vector3 pointerPosition;
  bool pointerWentDown = false;
  bool pointerHeld = false;
  bool pointerWentUp = false;
  Vector2 wheelDelta;
  std::bitset<static_cast<size_t>(KeyCode::Count)> keysHeld;

  void SetKey(KeyCode key, bool held) { keysHeld.set(static_cast<size_t>(key), held); }
};

/// Reads this frame's input snapshot.
struct Input {
  static int32_t TouchCount();
  /// The touch at `index` (0 <= index < TouchCount()); a default record otherwise.
  static Touch GetTouch(int32_t index);
  /// The primary pointer's screen position, with z = 0.
  static Vector3 PointerPosition();
  /// The primary button went down, is held, or went up in this frame.
  static bool PointerWentDown();
  static bool PointerHeld();
  static bool PointerWentUp();
  /// The mouse wheel's movement this frame; y is the vertical wheel.
  static Vector2 WheelDelta();
  static bool GetKey(KeyCode key);
  /// The whole snapshot.
  static const InputState& State();
};

}  // namespace platform
