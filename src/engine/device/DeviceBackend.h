#pragma once
// Where platform::Device's answers come from.
//
// Two backends: DesktopDeviceBackend asks the machine (and the window and
// graphics layers once they exist); ProfileDeviceBackend answers from a
// settings struct, for tests and headless runs. Until another is installed,
// a profile backend with the default profile (a phone) answers.
//
// Lifetimes: the engine does not own an installed backend; install it with
// ScopedDeviceBackend (or restore the previous one) before it is destroyed.

#include <cstdint>
#include <map>
#include <string>

#include "platform/device.h"

namespace engine {

/// Static int fields of emulated Android classes, by class name, then field name.
using AndroidClassTable = std::map<std::string, std::map<std::string, int32_t, std::less<>>, std::less<>>;

/// The screen's size in pixels and its DPI (0 when not reported).
struct ScreenMetrics {
  int32_t width = 0;
  int32_t height = 0;
  float dpi = 0.0f;
};

class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  virtual ScreenMetrics Screen() const = 0;
  virtual platform::Resolution CurrentResolution() const = 0;
  virtual int32_t MaxTextureSize() const = 0;
  virtual int32_t SystemMemorySize() const = 0;
  virtual std::string DeviceModel() const = 0;
  virtual platform::SystemLanguage Language() const = 0;
  virtual int32_t SleepTimeout() const = 0;
  virtual void SetSleepTimeout(int32_t seconds) = 0;
  virtual platform::NetworkReachability InternetReachability() const = 0;
  /// The Android classes that the bridge emulates on this device (none on a desktop).
  virtual const AndroidClassTable& AndroidClasses() const = 0;
};

/// The installed backend.
DeviceBackend& CurrentDeviceBackend();
/// Installs `backend` (null: the default profile), copies its screen metrics
/// into platform::Screen, and returns the one it replaces.
DeviceBackend* SetDeviceBackend(DeviceBackend* backend);
/// Copies a backend's screen size and DPI into platform::Screen (the window
/// runner calls this when the window changes size).
void ApplyScreenMetrics(const DeviceBackend& backend);

class ScopedDeviceBackend {
 public:
  explicit ScopedDeviceBackend(DeviceBackend& backend) : _previous(SetDeviceBackend(&backend)) {}
  ~ScopedDeviceBackend() { SetDeviceBackend(_previous); }
  ScopedDeviceBackend(const ScopedDeviceBackend&) = delete;
  ScopedDeviceBackend& operator=(const ScopedDeviceBackend&) = delete;

 private:
  DeviceBackend* _previous;
};

}  // namespace engine
