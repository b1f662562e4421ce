/*
 * Answers static integer reads on Java classes through a bridge that can be swapped per context.
 * AndroidJavaClass owns a handle: it opens the class when constructed, reads fields through the
 * handle and gives it back in Dispose. Unless another bridge is installed, the emulated one serves
 * these calls from the current device backend's class table. Failed lookups are thrown as
 * AndroidJavaError.
 */
#include "engine/device/AndroidBridge.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/device/DeviceBackend.h"
#include "platform/android.h"

namespace engine {
namespace {
struct BridgeState {
  EmulatedAndroidBridge emulated;
  AndroidBridge* installed = nullptr;
};
}  // namespace

AndroidBridge& CurrentAndroidBridge() {
  BridgeState& state = Context::Current().State<BridgeState>();
  return state.installed ? *state.installed : state.emulated;
}

// Returns the bridge installed before, or null, so a caller can put it back; passing null returns
// to the emulated one. Handles belong to the bridge that issued them, as each call looks up the
// current bridge again.
AndroidBridge* SetAndroidBridge(AndroidBridge* bridge) {
  return std::exchange(Context::Current().State<BridgeState>().installed, bridge);
}

uint64_t EmulatedAndroidBridge::OpenClass(std::string_view className) {
  const AndroidClassTable& classes = CurrentDeviceBackend().AndroidClasses();
  if (classes.find(className) == classes.end()) {
    throw platform::AndroidJavaError("java.lang.ClassNotFoundException: " + std::string(className));
  }
  // Numbers count up and are not reused after a release, so an old handle does not come to mean a
  // newer class.
  const uint64_t handle = _nextHandle++;
  _open.emplace(handle, std::string(className));
  return handle;
}

int32_t EmulatedAndroidBridge::GetStaticInt(uint64_t handle, std::string_view fieldName) {
  const auto open = _open.find(handle);
  if (open == _open.end()) throw platform::AndroidJavaError("the Android class handle is not open");
  // Looked up again on each read, so a profile changed meanwhile is seen.
  const AndroidClassTable& classes = CurrentDeviceBackend().AndroidClasses();
  // The handle maps to a name, not to a table entry; a class that has since gone from the table
  // ends in the same error as an absent field.
  const auto found = classes.find(open->second);
  if (found != classes.end()) {
    const auto field = found->second.find(fieldName);
    if (field != found->second.end()) return field->second;
  }
  throw platform::AndroidJavaError("java.lang.NoSuchFieldError: no static int field " + std::string(fieldName) +
                                   " in class " + open->second);
}

void EmulatedAndroidBridge::ReleaseClass(uint64_t handle) { _open.erase(handle); }

}  // namespace engine

namespace platform {

AndroidJavaClass::AndroidJavaClass(std::string className)
    : _className(std::move(className)), _handle(engine::CurrentAndroidBridge().OpenClass(_className)) {}

AndroidJavaClass::~AndroidJavaClass() { Dispose(); }

// The source is left with handle 0, so its destructor releases nothing and the class is released
// once.
AndroidJavaClass::AndroidJavaClass(AndroidJavaClass&& other) noexcept
    : _className(std::move(other._className)), _handle(std::exchange(other._handle, 0)) {}

AndroidJavaClass& AndroidJavaClass::operator=(AndroidJavaClass&& other) noexcept {
  if (this != &other) {
    // The class held so far is released first, as its handle is about to be overwritten.
    Dispose();
    _className = std::move(other._className);
    _handle = std::exchange(other._handle, 0);
  }
  return *this;
}

int32_t AndroidJavaClass::GetStaticInt(std::string_view fieldName) const {
  if (_handle == 0) throw AndroidJavaError("the Android class " + _className + " was released");
  return engine::CurrentAndroidBridge().GetStaticInt(_handle, fieldName);
}

void AndroidJavaClass::Dispose() {
  if (_handle == 0) return;
  // The handle is zeroed before the release call, so a second Dispose, or the destructor after
  // one, does nothing.
  engine::CurrentAndroidBridge().ReleaseClass(std::exchange(_handle, 0));
}

}  // namespace platform
