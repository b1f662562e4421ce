/*
 * Answers questions about the machine it runs on. Screen size, display mode and texture limit come
 * from the callbacks in _sources when they are set; otherwise the mode falls back to Screen(),
 * Screen() to platform::Screen, and the texture limit to a constant. Memory, model, language and
 * network are asked of the system at every call, so a change there shows in the next answer. The
 * sleep timeout is held here and passed on to the window's callback.
 */
#include "engine/device/DesktopDeviceBackend.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <locale>
#include <stdexcept>

#include "platform/screen.h"

#if defined(__unix__) || defined(__APPLE__)
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>
#define DUOSCOPE_POSIX 1
#endif

namespace engine {

ScreenMetrics DesktopDeviceBackend::Screen() const {
  if (_sources.window) return _sources.window();
  return {platform::Screen::Width(), platform::Screen::Height(), platform::Screen::Dpi()};
}

platform::Resolution DesktopDeviceBackend::CurrentResolution() const {
  if (_sources.display) return _sources.display();
  const ScreenMetrics screen = Screen();
  // With no display callback the refresh rate is taken as 60, and the size is the window's if
  // there is one.
  return {screen.width, screen.height, 60};
}

int32_t DesktopDeviceBackend::MaxTextureSize() const {
  return _sources.maxTextureSize ? _sources.maxTextureSize() : kMinimumMaxTextureSize;
}

int32_t DesktopDeviceBackend::SystemMemorySize() const {
#ifdef DUOSCOPE_POSIX
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0) {
    // The product is taken in 64 bits before the division, because bytes overflow 32: 4194304
    // pages of 4096 bytes give 16384 megabytes.
    return static_cast<int32_t>(static_cast<int64_t>(pages) * pageSize / (1024 * 1024));
  }
#endif
  // Zero means the amount is not known.
  return 0;
}

std::string DesktopDeviceBackend::DeviceModel() const {
  // The firmware's product name where the system exposes it.
  std::ifstream product("/sys/devices/virtual/dmi/id/product_name");
  std::string model;
  if (product && std::getline(product, model)) {
    while (!model.empty() && std::isspace(static_cast<unsigned char>(model.back()))) model.pop_back();
    if (!model.empty()) return model;
  }
  return "Desktop";
}

platform::SystemLanguage DesktopDeviceBackend::LanguageOfLocale(std::string_view localeName) {
  using platform::SystemLanguage;
  // Mixed categories read "LC_CTYPE=...;LC_MESSAGES=...": the messages' language is the user's.
  if (localeName.starts_with("LC_")) {
    const size_t messages = localeName.find("LC_MESSAGES=");
    // The 12 is the length of "LC_MESSAGES=". Without that category the text after the first '='
    // is used.
    const size_t start = messages != std::string_view::npos ? messages + 12 : localeName.find('=') + 1;
    // The start is held to the length because substr throws beyond the end.
    localeName = localeName.substr(std::min(start, localeName.size()));
    localeName = localeName.substr(0, localeName.find(';'));
  }
  // "C" and "POSIX" are the system's untranslated texts, which are English.
  if (localeName.empty() || localeName == "C" || localeName.starts_with("C.") || localeName == "POSIX") {
    return SystemLanguage::English;
  }
  std::string code;
  for (char c : localeName) {
    // Stops at the first character that is not a letter, so "ja_JP.UTF-8" gives "ja" and "de-DE"
    // gives "de".
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  static const std::pair<std::string_view, SystemLanguage> kCodes[] = {
      {"en", SystemLanguage::English}, {"ja", SystemLanguage::Japanese},   {"zh", SystemLanguage::Chinese},
      {"ko", SystemLanguage::Korean},  {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
      {"es", SystemLanguage::Spanish}, {"it", SystemLanguage::Italian},    {"pt", SystemLanguage::Portuguese},
      {"ru", SystemLanguage::Russian},
  };
  for (const auto& [prefix, language] : kCodes) {
    // The whole code has to match, so a three-letter code that begins with "en" is not English.
    if (code == prefix) return language;
  }
  return SystemLanguage::Unknown;
}

platform::SystemLanguage DesktopDeviceBackend::Language() const {
  try {
    return LanguageOfLocale(std::locale("").name());
  } catch (const std::runtime_error&) {
    // The user's locale names one the system does not have.
    return platform::SystemLanguage::Unknown;
  }
}

void DesktopDeviceBackend::SetSleepTimeout(int32_t seconds) {
  _sleepTimeout = seconds;
  if (_sources.sleepTimeoutChanged) _sources.sleepTimeoutChanged(seconds);
}

platform::NetworkReachability DesktopDeviceBackend::InternetReachability() const {
#ifdef DUOSCOPE_POSIX
  // A network interface that is up and has an address; nothing is sent.
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return platform::NetworkReachability::NotReachable;
  bool connected = false;
  for (ifaddrs* entry = interfaces; entry && !connected; entry = entry->ifa_next) {
    const unsigned flags = entry->ifa_flags;
    // Loopback is excluded because it is up even on a machine with no network.
    connected = entry->ifa_addr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  // The list belongs to the caller of getifaddrs, so it is freed before either return.
  freeifaddrs(interfaces);
  if (connected) return platform::NetworkReachability::ReachableViaLocalAreaNetwork;
#endif
  return platform::NetworkReachability::NotReachable;
}

}  // namespace engine
