/*
 * Checks that the static device, screen and Android calls answer from whatever backend is
 * installed. A test builds a profile or desktop backend and installs it with a scoped guard; calls
 * to Device and Screen then reach it until the guard goes out of scope. The Android tests install
 * an emulated bridge as well, which takes its classes from the current device backend and counts
 * open handles. Objects are declared before the guards that install them, so that they outlive
 * their installation.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/Context.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/DesktopDeviceBackend.h"
#include "engine/device/ProfileDeviceBackend.h"
#include "platform/android.h"
#include "platform/device.h"
#include "platform/screen.h"

namespace {

using engine::DeviceProfile;
using engine::ProfileDeviceBackend;
using platform::AndroidJavaClass;
using platform::AndroidJavaError;
using platform::Device;
using platform::NetworkReachability;
using platform::Resolution;
using platform::Screen;
using platform::SystemLanguage;

TEST(DeviceProfile, TheFacadeAndTheScreenAnswerFromTheInstalledProfile) {
  DeviceProfile profile;
  profile.screen = {1440, 2960, 560.0f};
  profile.currentResolution = {1440, 2960, 90};
  profile.maxTextureSize = 8192;
  profile.systemMemorySize = 7680;
  profile.deviceModel = "Test Tablet";
  profile.language = SystemLanguage::Japanese;
  profile.reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
  ProfileDeviceBackend backend(profile);
  {
    // The inner block ends the installation early, so that the checks after it can see the default
    // profile again.
    engine::ScopedDeviceBackend installed(backend);
    EXPECT_EQ(Screen::Width(), 1440);
    EXPECT_EQ(Screen::Height(), 2960);
    EXPECT_EQ(Screen::Dpi(), 560.0f);
    EXPECT_EQ(Device::CurrentResolution(), (Resolution{1440, 2960, 90}));
    EXPECT_EQ(Device::MaxTextureSize(), 8192);
    EXPECT_EQ(Device::SystemMemorySize(), 7680);
    EXPECT_EQ(Device::DeviceModel(), "Test Tablet");
    EXPECT_EQ(Device::SystemLanguage(), SystemLanguage::Japanese);
    EXPECT_EQ(Device::InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);

    EXPECT_EQ(Device::SleepTimeout(), Device::kSystemSetting);
    // Setting through the facade writes into the backend's own profile, as the check on
    // backend.Profile() shows.
    Device::SetSleepTimeout(Device::kNeverSleep);
    EXPECT_EQ(Device::SleepTimeout(), Device::kNeverSleep);
    EXPECT_EQ(backend.Profile().sleepTimeout, Device::kNeverSleep);

    backend.Profile().reachability = NetworkReachability::NotReachable;  // seen at once
    EXPECT_EQ(Device::InternetReachability(), NetworkReachability::NotReachable);
  }
  // Back to the default profile: a phone in portrait.
  EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
  EXPECT_EQ(Screen::Height(), Screen::kDefaultHeight);
  EXPECT_EQ(Screen::Dpi(), Screen::kDefaultDpi);
  EXPECT_EQ(Device::CurrentResolution(), (Resolution{1080, 2340, 60}));
  EXPECT_EQ(Device::DeviceModel(), "Profile Phone");
}

TEST(DesktopDevice, TheWindowAndGraphicsSourcesAnswerWhenSet) {
  // Declared before the backend, whose callback holds a reference to it.
  int32_t toldTimeout = 0;
  // Each source is an optional function, named by its field; designated initializers have to
  // follow the order in which the fields are declared.
  engine::DesktopDeviceBackend backend({
      .window = [] { return engine::ScreenMetrics{800, 600, 96.0f}; },
      .display = [] { return Resolution{2560, 1440, 144}; },
      .maxTextureSize = [] { return 16384; },
      .sleepTimeoutChanged = [&](int32_t seconds) { toldTimeout = seconds; },
  });
  engine::ScopedDeviceBackend installed(backend);
  EXPECT_EQ(Screen::Width(), 800);
  EXPECT_EQ(Screen::Dpi(), 96.0f);
  EXPECT_EQ(Device::CurrentResolution(), (Resolution{2560, 1440, 144}));
  EXPECT_EQ(Device::MaxTextureSize(), 16384);
  // The new value is both passed to the callback and kept, so a later read returns it.
  Device::SetSleepTimeout(Device::kNeverSleep);
  EXPECT_EQ(toldTimeout, Device::kNeverSleep);
  EXPECT_EQ(Device::SleepTimeout(), Device::kNeverSleep);
}

TEST(DesktopDevice, WithoutAWindowTheScreenAndTheGuaranteedTextureLimitAnswer) {
  engine::ScopedContext context;
  // With no display source the resolution falls back to the screen size at 60 Hz, hence 640 x 480
  // x 60 below.
  Screen::SetSize(640, 480);
  engine::DesktopDeviceBackend backend;
  EXPECT_EQ(backend.CurrentResolution(), (Resolution{640, 480, 60}));
  EXPECT_EQ(backend.MaxTextureSize(), engine::DesktopDeviceBackend::kMinimumMaxTextureSize);
  // Memory size and model have no fixed expected value here, so the test only asks for something
  // usable.
  EXPECT_GT(backend.SystemMemorySize(), 0);
  EXPECT_FALSE(backend.DeviceModel().empty());
}

TEST(DesktopDevice, TheSystemLanguageComesFromTheLocaleName) {
  // The language code counts, with either "_" or "-" before the region. "C" reads as English. In a
  // list of categories LC_MESSAGES decides: the entry below yields Japanese although LC_CTYPE
  // comes first and is English. A code that is not known gives Unknown rather than falling back to
  // English.
  const std::vector<std::pair<const char*, SystemLanguage>> cases = {
      {"ja_JP.UTF-8", SystemLanguage::Japanese},
      {"en_GB.UTF-8", SystemLanguage::English},
      {"de-DE", SystemLanguage::German},
      {"C", SystemLanguage::English},
      {"C.UTF-8", SystemLanguage::English},
      {"LC_CTYPE=en_US.UTF-8;LC_MESSAGES=ja_JP.UTF-8;LC_TIME=C", SystemLanguage::Japanese},
      {"tlh_XX", SystemLanguage::Unknown},
  };
  for (const auto& [locale, language] : cases) {
    EXPECT_EQ(engine::DesktopDeviceBackend::LanguageOfLocale(locale), language) << locale;
  }
}

// Reads an API level the way content does: the handle is released on every path.
int32_t SdkInt(const char* className = "android.os.Build$VERSION", const char* field = "SDK_INT") {
  // A local object, so its destructor gives the handle back even when the read below throws.
  AndroidJavaClass version(className);
  return version.GetStaticInt(field);
}

class AndroidBridge : public ::testing::Test {
 protected:
  engine::EmulatedAndroidBridge bridge;
  // Declared after the bridge and so destroyed first: the bridge is uninstalled before it goes
  // away.
  engine::ScopedAndroidBridge installed{bridge};
};

TEST_F(AndroidBridge, TheEmulatedClassesComeFromTheDeviceProfile) {
  // The value of the default profile, as no device backend is installed yet.
  EXPECT_EQ(SdkInt(), 33);
  DeviceProfile profile;
  profile.androidClasses = {{"android.os.Build$VERSION", {{"SDK_INT", 26}}}};
  ProfileDeviceBackend backend(profile);
  engine::ScopedDeviceBackend device(backend);
  // The bridge has not changed, only the device backend: classes are looked up in the current
  // profile, not copied when the bridge is made.
  EXPECT_EQ(SdkInt(), 26);
  EXPECT_EQ(bridge.OpenHandleCount(), 0);
}

TEST_F(AndroidBridge, AnUnknownClassOrFieldIsAnErrorAndLeavesNoHandleOpen) {
  EXPECT_THROW(SdkInt("android.os.Nothing"), AndroidJavaError);
  EXPECT_EQ(bridge.OpenHandleCount(), 0);
  // Here the class exists and only the field is missing, so a handle that was opened for the class
  // has to be closed while the error passes through.
  EXPECT_THROW(SdkInt("android.os.Build$VERSION", "CODENAME_INT"), AndroidJavaError);
  EXPECT_EQ(bridge.OpenHandleCount(), 0);

  // A desktop emulates no Android class.
  engine::DesktopDeviceBackend desktop;
  engine::ScopedDeviceBackend device(desktop);
  EXPECT_THROW(SdkInt(), AndroidJavaError);
}

TEST_F(AndroidBridge, AHandleIsHeldUntilDisposedAndMovesWithItsClass) {
  // The optional lets the test end this object's life early, with reset, while the object moved
  // from it lives on.
  std::optional<AndroidJavaClass> version(std::in_place, "android.os.Build$VERSION");
  EXPECT_EQ(bridge.OpenHandleCount(), 1);
  AndroidJavaClass moved = std::move(*version);
  // Destroys the moved-from object. The count has to stay at 1, since the handle now belongs to
  // `moved`; a release here would leave that one with a closed handle.
  version.reset();
  EXPECT_EQ(bridge.OpenHandleCount(), 1);
  EXPECT_EQ(moved.GetStaticInt("SDK_INT"), 33);
  moved.Dispose();
  EXPECT_EQ(bridge.OpenHandleCount(), 0);
  // After Dispose the object still exists but reads are refused with an error, even for a field
  // that was readable before.
  EXPECT_THROW(moved.GetStaticInt("SDK_INT"), AndroidJavaError);
}

}  // namespace
