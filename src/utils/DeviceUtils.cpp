/*
 * Reads screen and device properties and turns them into layout and quality choices, and adjusts
 * drag and sleep settings. The aspect ratio, screen variant and density factor are worked out on
 * first use and then kept, so a later change of screen does not alter them. Zero, Invalid and a
 * negative number mark them as not yet known. The diagonal, language and network answers are read
 * afresh on each call.
 */
#include "utils/DeviceUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/android.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace Duoscope {

// Divides each side in pixels by the dots per inch, then takes the hypotenuse: 1920 x 1080 at 480
// dpi is 4 by 2.25 inches, about 4.6 across.
float DeviceUtils::DeviceDiagonalSizeInInches() {
  const float width = static_cast<float>(platform::Screen::Width());
  const float height = static_cast<float>(platform::Screen::Height());
  const float dpi = platform::Screen::Dpi();
  const float heightInches = height / dpi;
  const float widthInches = width / dpi;
  const float inches = std::sqrt(heightInches * heightInches + widthInches * widthInches);
  platform::Log::Info("Getting device inches: " + platform::ToLogText(inches));
  return inches;
}

bool DeviceUtils::IsTablet() { return DeviceDiagonalSizeInInches() > THRESHOLD_INCH_OF_TABLET; }

// The ratio is width over height: 2400 x 1080 gives about 2.22 and passes, 1920 x 1080 gives about
// 1.78 and does not.
bool DeviceUtils::IsWidePhone() { return GetScreenAspectRatio() > 2.0f; }

float DeviceUtils::GetScreenAspectRatio() {
  if (_aspectRatio > 0) return _aspectRatio;
  _aspectRatio = static_cast<float>(platform::Screen::Width()) / static_cast<float>(platform::Screen::Height());
  platform::Log::Info("AspectRatio: " + platform::ToLogText(_aspectRatio));
  return _aspectRatio;
}

DeviceUtils::ScreenVariantType DeviceUtils::GetScreenVariant() {
  if (_screenVariant != ScreenVariantType::Invalid) return _screenVariant;

  const platform::Resolution resolution = platform::Device::CurrentResolution();
  const int32_t maxTextureSize = platform::Device::MaxTextureSize();
  platform::Log::Format("screen w={0}, h={1}; dpi={2}, maxTexSize={3}, systemMemorySize={4}", resolution.width,
                        resolution.height, platform::Screen::Dpi(), maxTextureSize,
                        platform::Device::SystemMemorySize());

  // Taking the shorter side gives the same variant in portrait and landscape.
  const int32_t shortSide = resolution.width > resolution.height ? resolution.height : resolution.width;
  // Both limits must be met, so a sharp screen with a small texture limit still drops to a lower
  // variant.
  if (maxTextureSize >= HD_THRESHOLD_OF_MAX_TEXTURE_SIZE && shortSide >= HD_THRESHOLD_OF_SCREEN_HEIGHT) {
    _screenVariant = ScreenVariantType::HD;
  } else if (maxTextureSize >= SD_THRESHOLD_OF_MAX_TEXTURE_SIZE && shortSide >= SD_THRESHOLD_OF_SCREEN_HEIGHT) {
    _screenVariant = ScreenVariantType::SD;
  } else {
    _screenVariant = ScreenVariantType::LD;
  }

  platform::Log::Format("deviceModel={0}", platform::Device::DeviceModel());
  platform::Log::Format("ScreenVariant = {0}", _screenVariant);
  return _screenVariant;
}

float DeviceUtils::GetScreenVariantScale() {
  switch (GetScreenVariant()) {
    case ScreenVariantType::HD:
      return 1.0f;
    case ScreenVariantType::SD:
      return 0.5f;
    default:
      return 0.25f;
  }
}

std::string DeviceUtils::GetLanguageVariant() {
  return platform::Device::SystemLanguage() == platform::SystemLanguage::Japanese ? "jp" : "en";
}

// SDK_INT is a static field of a nested Java class, hence the dollar sign in the class name.
int32_t DeviceUtils::GetSDKInt() {
  // The handle's destructor releases it also when the read throws.
  platform::AndroidJavaClass version("android.os.Build$VERSION");
  const int32_t sdkInt = version.GetStaticInt("SDK_INT");
  version.Dispose();
  return sdkInt;
}

float DeviceUtils::DpiFactor() {
  // 160 dpi is Android's baseline density, so a 480 dpi screen gives 3.
  if (_dpiFactor < 0) _dpiFactor = platform::Screen::Dpi() / 160.0f;
  return _dpiFactor;
}

// Only ever raises the threshold: 10 becomes 20 at 320 dpi but stays 10 at 120 dpi. It scales the
// current value, so call it once per event system.
void DeviceUtils::OptimizePixelDragThreshold() {
  platform::EventSystem* eventSystem = platform::EventSystem::Current();
  if (!eventSystem) return;
  const int32_t threshold = eventSystem->PixelDragThreshold();
  const float scaled = DpiFactor() * static_cast<float>(threshold);
  // Written so that a NaN product keeps the threshold; a product beyond the
  // int range saturates instead of overflowing the conversion.
  if (!(scaled > static_cast<float>(threshold))) return;
  // This is 2 to the power 31. The largest int32_t has no exact float form, so the test uses the
  // first value past it.
  constexpr float kIntLimit = 2147483648.0f;
  const int32_t scaledThreshold =
      scaled >= kIntLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(scaled);
  eventSystem->SetPixelDragThreshold(std::max(threshold, scaledThreshold));
}

void DeviceUtils::SetNeverSleep() {
  // Must be read before the next line replaces it; RestoreSleepSetting hands this value back.
  _originalSleepTimeout = platform::Device::SleepTimeout();
  platform::Device::SetSleepTimeout(platform::Device::kNeverSleep);
}

void DeviceUtils::RestoreSleepSetting() { platform::Device::SetSleepTimeout(_originalSleepTimeout); }

bool DeviceUtils::IsOffline() {
  return platform::Device::InternetReachability() == platform::NetworkReachability::NotReachable;
}

void DeviceUtils::ResetCachesForTests() {
  // Puts back the markers for unknown values, so the next getters compute again. The platform's
  // own sleep timeout is not touched.
  _aspectRatio = 0.0f;
  _screenVariant = ScreenVariantType::Invalid;
  _dpiFactor = -1.0f;
  _originalSleepTimeout = -1;
}

}  // namespace Duoscope
