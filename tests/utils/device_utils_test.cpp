/*
 * Checks the static DeviceUtils queries on a simulated device: a test writes the screen size,
 * texture limit, language or sleep timeout it wants into the platform screen or the device
 * profile, calls DeviceUtils, and compares the answer and sometimes the captured log. DeviceUtils
 * keeps some answers, such as the aspect ratio, the screen class and the DPI factor, in state that
 * outlives a test. Inputs therefore have to be set before the first query, and the fixture resets
 * that state around each test. The Android tests add an emulated bridge whose count of open
 * handles shows whether a read gave its handle back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/device/AndroidBridge.h"
#include "engine/device/ProfileDeviceBackend.h"
#include "platform/android.h"
#include "platform/device.h"
#include "platform/screen.h"
#include "platform/ui.h"
#include "support/TestWorld.h"
#include "utils/DeviceUtils.h"

namespace {

using Duoscope::DeviceUtils;
using ScreenVariantType = Duoscope::DeviceUtils::ScreenVariantType;

// A profile device in a world with a captured log; the caches start empty.
class DeviceProfile : public testing_support::TestWorld {
 protected:
  DeviceProfile() { DeviceUtils::ResetCachesForTests(); }
  // The derived destructor runs before the members go, so the reset happens while the profile
  // device is still installed, and no kept answer reaches the next test.
  ~DeviceProfile() override { DeviceUtils::ResetCachesForTests(); }

  engine::DeviceProfile& Profile() { return device.Profile(); }
  // This sets what the diagonal, ratio and DPI tests read. The screen class follows
  // Profile().currentResolution instead, which has to be set on its own.
  static void SetScreen(int width, int height, float dpi) {
    platform::Screen::SetSize(width, height);
    platform::Screen::SetDpi(dpi);
  }
  platform::EventSystem& AddEventSystem(int threshold) {
    auto& eventSystem = platform::SceneObject::Create("EventSystem").AddComponent<platform::EventSystem>();
    eventSystem.SetPixelDragThreshold(threshold);
    return eventSystem;
  }

  engine::ProfileDeviceBackend device;
  engine::ScopedDeviceBackend deviceInstalled{device};
};

TEST_F(DeviceProfile, ATallPhoneIsNeitherATabletNorAWidePhone) {
  SetScreen(1080, 2340, 420);

  // The square root of 1080 * 1080 + 2340 * 2340 is about 2577 pixels, and 2577 / 420 is about
  // 6.136 inches, below the 6.5 a tablet has to exceed.
  EXPECT_NEAR(DeviceUtils::DeviceDiagonalSizeInInches(), 6.1357f, 1e-3f);
  EXPECT_FALSE(DeviceUtils::IsTablet());
  EXPECT_NEAR(DeviceUtils::GetScreenAspectRatio(), 1080.0f / 2340.0f, 1e-7f);
  EXPECT_FALSE(DeviceUtils::IsWidePhone());

  // Every diagonal call measures and logs again; the ratio logs once.
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].rfind("Getting device inches: 6.13", 0), 0u) << log.Lines()[0];
  EXPECT_EQ(log.Lines()[1], log.Lines()[0]);
  EXPECT_EQ(log.Lines()[2], "AspectRatio: 0.4615385");
}

TEST_F(DeviceProfile, TabletAndWidePhoneTestsAreStrict) {
  SetScreen(5, 12, 2);  // 2.5 x 6 inches: exactly 6.5 diagonal
  EXPECT_EQ(DeviceUtils::DeviceDiagonalSizeInInches(), 6.5f);
  EXPECT_FALSE(DeviceUtils::IsTablet());
  SetScreen(5, 12, 1.99f);
  EXPECT_TRUE(DeviceUtils::IsTablet());

  SetScreen(2000, 1000, 420);
  EXPECT_FALSE(DeviceUtils::IsWidePhone());
  // The ratio 2.0 is kept from the call above, so without this reset 2001 / 1000 = 2.001 would
  // never be computed.
  DeviceUtils::ResetCachesForTests();
  SetScreen(2001, 1000, 420);
  EXPECT_TRUE(DeviceUtils::IsWidePhone());
}

TEST_F(DeviceProfile, TheAspectRatioIsTheOneOfTheFirstCall) {
  SetScreen(1080, 2340, 420);
  const float portrait = DeviceUtils::GetScreenAspectRatio();
  SetScreen(2340, 1080, 420);
  log.Clear();

  EXPECT_EQ(DeviceUtils::GetScreenAspectRatio(), portrait);
  EXPECT_TRUE(log.Lines().empty());
}

struct VariantCase {
  int width;
  int height;
  int maxTextureSize;
  ScreenVariantType expected;
  float scale;
};

class ScreenClassTable : public DeviceProfile, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(ScreenClassTable, TheShortSideAndTheTextureLimitChooseTheClass) {
  const VariantCase& c = GetParam();
  Profile().currentResolution = {c.width, c.height, 60};
  Profile().maxTextureSize = c.maxTextureSize;

  EXPECT_EQ(DeviceUtils::GetScreenVariant(), c.expected);
  EXPECT_EQ(DeviceUtils::GetScreenVariantScale(), c.scale);
}

// The rows sit on the edges: a short side of 1440 against 1439 and 720 against 719, and a texture
// limit of 2048 against 2047. Both inputs have to reach a class, so 1440 pixels with a limit of
// 2048 drop to SD, and 719 pixels stay LD even with 8192.
INSTANTIATE_TEST_SUITE_P(Classes, ScreenClassTable,
                         ::testing::Values(VariantCase{1440, 2960, 4096, ScreenVariantType::HD, 1.0f},
                                           VariantCase{2960, 1440, 4096, ScreenVariantType::HD, 1.0f},  // landscape
                                           VariantCase{1440, 2960, 2048, ScreenVariantType::SD, 0.5f},
                                           VariantCase{1439, 2560, 4096, ScreenVariantType::SD, 0.5f},
                                           VariantCase{720, 1280, 2048, ScreenVariantType::SD, 0.5f},
                                           VariantCase{720, 1280, 2047, ScreenVariantType::LD, 0.25f},
                                           VariantCase{719, 1280, 8192, ScreenVariantType::LD, 0.25f}));

TEST_F(DeviceProfile, TheScreenClassIsLoggedOnceAndThenKept) {
  Profile().currentResolution = {1440, 2960, 60};
  Profile().maxTextureSize = 4096;
  Profile().systemMemorySize = 5632;
  Profile().deviceModel = "Test Phone 7";
  SetScreen(1440, 2960, 560);

  EXPECT_EQ(DeviceUtils::GetScreenVariant(), ScreenVariantType::HD);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "screen w=1440, h=2960; dpi=560, maxTexSize=4096, systemMemorySize=5632",
                             "deviceModel=Test Phone 7",
                             "ScreenVariant = HD",
                         }));

  log.Clear();
  // A fresh choice would refuse SD with so small a limit, so HD here can only be the kept answer.
  Profile().maxTextureSize = 1024;
  EXPECT_EQ(DeviceUtils::GetScreenVariant(), ScreenVariantType::HD);
  EXPECT_EQ(DeviceUtils::GetScreenVariantScale(), 1.0f);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DeviceProfile, AnUnreportedDpiGivesAnInfiniteDiagonalAndAZeroFactorForGood) {
  SetScreen(1080, 2340, 0);
  platform::EventSystem& eventSystem = AddEventSystem(10);

  EXPECT_TRUE(std::isinf(DeviceUtils::DeviceDiagonalSizeInInches()));
  EXPECT_EQ(log.Lines().back(), "Getting device inches: Infinity");
  EXPECT_TRUE(DeviceUtils::IsTablet());
  // 0 / 160 is 0, and a threshold of 10 * 0 is smaller than the present 10, so the event system
  // keeps its value. The factor is kept too: 480 dpi would give 3, yet the second call below still
  // returns 0.
  EXPECT_EQ(DeviceUtils::DpiFactor(), 0.0f);
  DeviceUtils::OptimizePixelDragThreshold();
  EXPECT_EQ(eventSystem.PixelDragThreshold(), 10);

  SetScreen(1080, 2340, 480);
  EXPECT_EQ(DeviceUtils::DpiFactor(), 0.0f);
}

struct DragCase {
  float dpi;
  float factor;
  int threshold;
  int expected;
};

class DragThresholdTable : public DeviceProfile, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragThresholdTable, TheThresholdGrowsWithTheDpiAndNeverShrinks) {
  const DragCase& c = GetParam();
  SetScreen(1080, 2340, c.dpi);
  platform::EventSystem& eventSystem = AddEventSystem(c.threshold);

  DeviceUtils::OptimizePixelDragThreshold();
  EXPECT_EQ(DeviceUtils::DpiFactor(), c.factor);
  EXPECT_EQ(eventSystem.PixelDragThreshold(), c.expected);
}

// The factor is dpi / 160 and the result is the larger of the old threshold and the truncated
// product: 10 * 3 = 30, while 10 * 0.75 = 7.5 would shrink it, so 10 stays.
INSTANTIATE_TEST_SUITE_P(Densities, DragThresholdTable,
                         ::testing::Values(DragCase{480, 3.0f, 10, 30}, DragCase{120, 0.75f, 10, 10},
                                           DragCase{160, 1.0f, 10, 10},
                                           DragCase{400, 2.5f, 7, 17}));  // 17.5 truncated

TEST_F(DeviceProfile, WithoutAnEventSystemTheDragThresholdIsLeftAlone) {
  SetScreen(1080, 2340, 480);
  EXPECT_NO_THROW(DeviceUtils::OptimizePixelDragThreshold());
}

TEST_F(DeviceProfile, NeverSleepSavesTheTimeoutAndRestoreGivesItBack) {
  Profile().sleepTimeout = 30;
  DeviceUtils::SetNeverSleep();
  EXPECT_EQ(platform::Device::SleepTimeout(), platform::Device::kNeverSleep);
  DeviceUtils::RestoreSleepSetting();
  EXPECT_EQ(platform::Device::SleepTimeout(), 30);
}

TEST_F(DeviceProfile, RestoringWithoutASavedTimeoutOrAfterTwoSavesKeepsTheScreenAwake) {
  Profile().sleepTimeout = 30;
  DeviceUtils::RestoreSleepSetting();
  EXPECT_EQ(platform::Device::SleepTimeout(), platform::Device::kNeverSleep);

  // The restore above left the never-sleep value in force, so 30 is put back first. The saves do
  // not nest: the second overwrites the stored 30.
  Profile().sleepTimeout = 30;
  DeviceUtils::SetNeverSleep();
  DeviceUtils::SetNeverSleep();  // saves the -1 the first call set
  DeviceUtils::RestoreSleepSetting();
  EXPECT_EQ(platform::Device::SleepTimeout(), platform::Device::kNeverSleep);
}

TEST_F(DeviceProfile, OnlyAJapaneseSystemGivesTheJapaneseVariant) {
  for (auto [language, expected] : {std::pair{platform::SystemLanguage::Japanese, "jp"},
                                    std::pair{platform::SystemLanguage::English, "en"},
                                    std::pair{platform::SystemLanguage::Chinese, "en"},
                                    std::pair{platform::SystemLanguage::Unknown, "en"}}) {
    // The language is set four times without a reset between, so the variant has to be read afresh
    // on each call.
    Profile().language = language;
    EXPECT_EQ(DeviceUtils::GetLanguageVariant(), expected) << platform::ToLogText(language);
  }
}

TEST_F(DeviceProfile, OnlyAnUnreachableInternetIsOffline) {
  using platform::NetworkReachability;
  Profile().reachability = NetworkReachability::NotReachable;
  EXPECT_TRUE(DeviceUtils::IsOffline());
  Profile().reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
  EXPECT_FALSE(DeviceUtils::IsOffline());
  Profile().reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  EXPECT_FALSE(DeviceUtils::IsOffline());
}

class AndroidLevel : public DeviceProfile {
 protected:
  engine::EmulatedAndroidBridge bridge;
  engine::ScopedAndroidBridge bridgeInstalled{bridge};
};

TEST_F(AndroidLevel, TheApiLevelIsReadAndTheHandleReleased) {
  Profile().androidClasses["android.os.Build$VERSION"]["SDK_INT"] = 29;
  EXPECT_EQ(DeviceUtils::GetSDKInt(), 29);
  EXPECT_EQ(bridge.OpenHandleCount(), 0);
}

TEST_F(AndroidLevel, AFailedReadIsPassedOnAfterTheHandleIsReleased) {
  // The class is still there but has no fields, so the field read fails; below, the class itself
  // is missing. In both cases the handle count has to be back at 0 when the error arrives.
  Profile().androidClasses["android.os.Build$VERSION"].clear();
  EXPECT_THROW(DeviceUtils::GetSDKInt(), platform::AndroidJavaError);
  EXPECT_EQ(bridge.OpenHandleCount(), 0);

  Profile().androidClasses.clear();
  EXPECT_THROW(DeviceUtils::GetSDKInt(), platform::AndroidJavaError);
  EXPECT_EQ(bridge.OpenHandleCount(), 0);
}

}  // namespace
