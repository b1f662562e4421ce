#pragma once
// The screen the game draws on: its size in pixels and its DPI.
//
// Headless runs and tests set the size themselves; the window backend sets it
// from the window. Screen positions are pixels from the bottom-left corner,
// y up.
//
// Threading: main thread only.

namespace platform {

class Screen {
 public:
  /// A phone in portrait: the size and DPI until something sets them.
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 2340;
  static constexpr float kDefaultDpi = 420.0f;

  /// Width in pixels.
  static int Width();
  /// Height in pixels.
  static int Height();
  /// Dots per inch; 0 when the device does not report it.
  static float Dpi();

  /// Sets the size in pixels (negative values count as 0).
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);
  /// Back to 1080 x 2340 at 420 DPI.
  static void ResetToDefaults();

  Screen() = delete;
};

}  // namespace platform
