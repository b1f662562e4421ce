// platform::Device and the installed device backend.

#include "platform/device.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/device/ProfileDeviceBackend.h"
#include "platform/screen.h"

namespace engine {
namespace {
// One per Context, so each context has its own default profile and its own installed backend. The
// pointer does not own what it points to.
struct BackendState {
  ProfileDeviceBackend profile;
  DeviceBackend* installed = nullptr;
};
}  // namespace

DeviceBackend& CurrentDeviceBackend() {
  BackendState& state = Context::Current().State<BackendState>();
  return state.installed ? *state.installed : state.profile;
}

DeviceBackend* SetDeviceBackend(DeviceBackend* backend) {
  // A returned null means the profile was answering. Passing that null back later restores it,
  // which is what ScopedDeviceBackend relies on.
  DeviceBackend* previous = std::exchange(Context::Current().State<BackendState>().installed, backend);
  // Asks for the current backend rather than using the argument, since null has to resolve to the
  // profile.
  ApplyScreenMetrics(CurrentDeviceBackend());
  return previous;
}

void ApplyScreenMetrics(const DeviceBackend& backend) {
  const ScreenMetrics screen = backend.Screen();
  platform::Screen::SetSize(screen.width, screen.height);
  platform::Screen::SetDpi(screen.dpi);
}

}  // namespace engine

namespace platform {

// Each call below looks the backend up again, so a newly installed one answers from the next call
// on.
Resolution Device::CurrentResolution() { return engine::CurrentDeviceBackend().CurrentResolution(); }
int32_t Device::MaxTextureSize() { return engine::CurrentDeviceBackend().MaxTextureSize(); }
int32_t Device::SystemMemorySize() { return engine::CurrentDeviceBackend().SystemMemorySize(); }
std::string Device::DeviceModel() { return engine::CurrentDeviceBackend().DeviceModel(); }
platform::SystemLanguage Device::SystemLanguage() { return engine::CurrentDeviceBackend().Language(); }
int32_t Device::SleepTimeout() { return engine::CurrentDeviceBackend().SleepTimeout(); }
void Device::SetSleepTimeout(int32_t seconds) { engine::CurrentDeviceBackend().SetSleepTimeout(seconds); }
NetworkReachability Device::InternetReachability() { return engine::CurrentDeviceBackend().InternetReachability(); }

}  // namespace platform
