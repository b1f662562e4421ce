#pragma once
// DeviceUtils: what kind of device the game runs on, for content that adapts
// layouts, texture sizes and input settings.
//
// The aspect ratio, the screen class and the DPI factor are computed on first
// use and kept for the life of the process (0, Invalid and -1 mean not
// computed yet). Threading: main thread only.

#include <cstdint>
#include <string>

#include "platform/enum.h"

namespace Duoscope {

class DeviceUtils {
 public:
  /// The screen class, from the display resolution and the texture limit.
  enum class ScreenVariantType : int32_t {
    Invalid = 0,
    LD = 1,
    SD = 2,
    HD = 3,
  };
  DUOSCOPE_ENUM_NAMES(ScreenVariantType, Invalid, LD, SD, HD)

  /// Minimum short side, in pixels, and texture limit for HD.
  static constexpr int HD_THRESHOLD_OF_SCREEN_HEIGHT = 1440;
  static constexpr int HD_THRESHOLD_OF_MAX_TEXTURE_SIZE = 4096;
  /// Minimum short side, in pixels, and texture limit for SD.
  static constexpr int SD_THRESHOLD_OF_SCREEN_HEIGHT = 720;
  static constexpr int SD_THRESHOLD_OF_MAX_TEXTURE_SIZE = 2048;

  /// The screen's diagonal in inches; infinite when the DPI is not reported. Logs it.
  static float DeviceDiagonalSizeInInches();
  /// Diagonal strictly above 6.5 inches.
  static bool IsTablet();
  /// Aspect ratio strictly above 2.
  static bool IsWidePhone();
  /// Width over height as the screen was at the first call (below 1 in portrait).
  static float GetScreenAspectRatio();
  /// LD, SD or HD, never Invalid; the first call logs the inputs and the answer.
  static ScreenVariantType GetScreenVariant();
  /// 0.25 for LD, 0.5 for SD, 1 for HD.
  static float GetScreenVariantScale();
  /// "jp" for a Japanese system, "en" for every other language.
  static std::string GetLanguageVariant();
  /// Android's API level. Throws platform::AndroidJavaError when the bridge
  /// cannot read it; the class handle is released either way.
  static int32_t GetSDKInt();
  /// Scales the current event system's drag threshold by DpiFactor; it never
  /// shrinks. Does nothing when there is no current event system.
  static void OptimizePixelDragThreshold();
  /// DPI / 160; 0 when the DPI is not reported.
  static float DpiFactor();
  /// Saves the sleep timeout, then keeps the screen awake.
  static void SetNeverSleep();
  /// Puts back the timeout SetNeverSleep saved (never sleep if none was saved).
  static void RestoreSleepSetting();
  /// True when the internet cannot be reached.
  static bool IsOffline();

  /// Test-only: back to the not-computed sentinels and no saved timeout, so
  /// tests do not depend on each other's order.
  static void ResetCachesForTests();

  DeviceUtils() = delete;

 private:
  static constexpr float THRESHOLD_INCH_OF_TABLET = 6.5f;

  static inline float _aspectRatio = 0.0f;
  static inline ScreenVariantType _screenVariant = ScreenVariantType::Invalid;
  static inline float _dpiFactor = -1.0f;
  static inline int32_t _originalSleepTimeout = -1;
};

}  // namespace Duoscope
