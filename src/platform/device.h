#pragma once
// Facts about the device the game runs on: display, graphics limits, memory,
// model, language, screen sleep and network reachability.
//
// The answers come from the engine's installed device backend: on a desktop
// the machine itself, in tests and headless runs a profile of settings (by
// default a phone). The screen's current size and DPI are platform::Screen's
// (platform/screen.h), which the backend fills when it is installed.
//
// Threading: main thread only, like everything in platform/.

#include <cstdint>
#include <string>

#include "platform/enum.h"

namespace platform {

/// A display mode: size in pixels and refresh rate.
struct Resolution {
  int32_t width = 0;
  int32_t height = 0;
  int32_t refreshRate = 60;
  friend constexpr bool operator==(const Resolution&, const Resolution&) = default;
};

/// How the internet can be reached.
enum class NetworkReachability : int32_t {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(NetworkReachability, NotReachable, ReachableViaCarrierDataNetwork,
                                 ReachableViaLocalAreaNetwork)

/// The user's system language.
enum class SystemLanguage : int32_t {
  Unknown = 0,
  English,
  Japanese,
  Chinese,
  Korean,
  French,
  German,
  Spanish,
  Italian,
  Portuguese,
  Russian,
};
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(SystemLanguage, Unknown, English, Japanese, Chinese, Korean, French, German,
                                 Spanish, Italian, Portuguese, Russian)

/// Device information, read from the installed device backend.
class Device {
 public:
  /// Sleep timeout value: the screen never dims.
  static constexpr int32_t kNeverSleep = -1;
  /// Sleep timeout value: the system's own setting applies.
  static constexpr int32_t kSystemSetting = -2;

  /// The display's current mode.
  static Resolution CurrentResolution();
  /// The largest texture side the graphics device accepts, in pixels.
  static int32_t MaxTextureSize();
  /// System memory in megabytes.
  static int32_t SystemMemorySize();
  /// The device model's name.
  static std::string DeviceModel();
  /// The language the user's system is set to.
  static platform::SystemLanguage SystemLanguage();
  /// Seconds without input before the screen sleeps, kNeverSleep or kSystemSetting.
  static int32_t SleepTimeout();
  static void SetSleepTimeout(int32_t seconds);
  /// How the internet can be reached now (the desktop answer sends nothing to find out).
  static NetworkReachability InternetReachability();

  Device() = delete;
};

}  // namespace platform
