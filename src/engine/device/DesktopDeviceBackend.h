#pragma once
// The device backend of a desktop machine.
//
// The machine answers for memory, model, language and network; the window
// and graphics layers answer for the screen, display and texture limit
// through the sources they set. Without a window the screen is whatever
// platform::Screen holds.

#include <functional>

#include "engine/device/DeviceBackend.h"

namespace engine {

/// What the window and graphics layers report; each may be left empty.
struct DesktopSources {
  /// The window's drawable size and the display's DPI.
  std::function<ScreenMetrics()> window;
  /// The display's current mode.
  std::function<platform::Resolution()> display;
  /// The graphics device's texture limit.
  std::function<int32_t()> maxTextureSize;
  /// Told when the sleep timeout changes, so the window can keep the screen awake.
  std::function<void(int32_t seconds)> sleepTimeoutChanged;
};

class DesktopDeviceBackend final : public DeviceBackend {
 public:
  /// The smallest texture limit every OpenGL ES 3.0 device has: the answer
  /// until a graphics device reports its own.
  static constexpr int32_t kMinimumMaxTextureSize = 2048;

  explicit DesktopDeviceBackend(DesktopSources sources = {}) : _sources(std::move(sources)) {}
  void SetSources(DesktopSources sources) { _sources = std::move(sources); }

  ScreenMetrics Screen() const override;
  platform::Resolution CurrentResolution() const override;
  int32_t MaxTextureSize() const override;
  int32_t SystemMemorySize() const override;
  std::string DeviceModel() const override;
  platform::SystemLanguage Language() const override;
  int32_t SleepTimeout() const override { return _sleepTimeout; }
  void SetSleepTimeout(int32_t seconds) override;
  platform::NetworkReachability InternetReachability() const override;
  const AndroidClassTable& AndroidClasses() const override { return _noClasses; }

  /// The language of a locale name such as "ja_JP.UTF-8" or "de-DE".
  static platform::SystemLanguage LanguageOfLocale(std::string_view localeName);

 private:
  DesktopSources _sources;
  int32_t _sleepTimeout = platform::Device::kSystemSetting;
  AndroidClassTable _noClasses;
};

}  // namespace engine
