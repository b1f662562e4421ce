#pragma once
// The engine side of platform::AndroidJavaClass: class handles and static
// field reads. Off Android the emulated bridge serves the classes of the
// installed device backend's profile.
//
// Lifetimes: the engine does not own an installed bridge; install it with
// ScopedAndroidBridge before it is destroyed.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;
  /// A new non-zero handle to the class; throws platform::AndroidJavaError when it is unknown.
  virtual uint64_t OpenClass(std::string_view className) = 0;
  /// Throws platform::AndroidJavaError for an unknown field or handle.
  virtual int32_t GetStaticInt(uint64_t handle, std::string_view fieldName) = 0;
  virtual void ReleaseClass(uint64_t handle) = 0;
};

/// Serves the current device backend's emulated classes.
class EmulatedAndroidBridge final : public AndroidBridge {
 public:
  uint64_t OpenClass(std::string_view className) override;
  int32_t GetStaticInt(uint64_t handle, std::string_view fieldName) override;
  void ReleaseClass(uint64_t handle) override;

  /// Handles opened and not yet released.
  int OpenHandleCount() const { return static_cast<int>(_open.size()); }

 private:
  uint64_t _nextHandle = 1;
  std::map<uint64_t, std::string> _open;
};

/// The installed bridge (an emulated one until another is installed).
AndroidBridge& CurrentAndroidBridge();
/// Installs `bridge` (null: the emulated default) and returns the one it replaces.
AndroidBridge* SetAndroidBridge(AndroidBridge* bridge);

class ScopedAndroidBridge {
 public:
  explicit ScopedAndroidBridge(AndroidBridge& bridge) : _previous(SetAndroidBridge(&bridge)) {}
  ~ScopedAndroidBridge() { SetAndroidBridge(_previous); }
  ScopedAndroidBridge(const ScopedAndroidBridge&) = delete;
  ScopedAndroidBridge& operator=(const ScopedAndroidBridge&) = delete;

 private:
  AndroidBridge* _previous;
};

}  // namespace engine
