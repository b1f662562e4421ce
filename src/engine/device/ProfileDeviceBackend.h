#pragma once
// A device described by settings: the backend of tests and headless runs.

#include "engine/device/DeviceBackend.h"
#include "platform/screen.h"

namespace engine {

/// The device a profile describes. The defaults are a phone in portrait.
struct DeviceProfile {
  ScreenMetrics screen{platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight,
                       platform::Screen::kDefaultDpi};
  platform::Resolution currentResolution{platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight, 60};
  int32_t maxTextureSize = 4096;
  /// Megabytes; a 4 GB phone reports a little less, the rest is the system's.
  int32_t systemMemorySize = 3712;
  std::string deviceModel = "Profile Phone";
  platform::SystemLanguage language = platform::SystemLanguage::English;
  int32_t sleepTimeout = platform::Device::kSystemSetting;
  platform::NetworkReachability reachability = platform::NetworkReachability::ReachableViaLocalAreaNetwork;
  AndroidClassTable androidClasses{{"android.os.Build$VERSION", {{"SDK_INT", 33}}}};
};

class ProfileDeviceBackend final : public DeviceBackend {
 public:
  explicit ProfileDeviceBackend(DeviceProfile profile = {}) : _profile(std::move(profile)) {}

  /// The settings; changes show in the next answer.
  DeviceProfile& Profile() { return _profile; }
  const DeviceProfile& Profile() const { return _profile; }

  ScreenMetrics Screen() const override { return _profile.screen; }
  platform::Resolution CurrentResolution() const override { return _profile.currentResolution; }
  int32_t MaxTextureSize() const override { return _profile.maxTextureSize; }
  int32_t SystemMemorySize() const override { return _profile.systemMemorySize; }
  std::string DeviceModel() const override { return _profile.deviceModel; }
  platform::SystemLanguage Language() const override { return _profile.language; }
  int32_t SleepTimeout() const override { return _profile.sleepTimeout; }
  void SetSleepTimeout(int32_t seconds) override { _profile.sleepTimeout = seconds; }
  platform::NetworkReachability InternetReachability() const override { return _profile.reachability; }
  const AndroidClassTable& AndroidClasses() const override { return _profile.androidClasses; }

 private:
  DeviceProfile _profile;
};

}  // namespace engine
