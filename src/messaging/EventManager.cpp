/*
 * Implements the untyped events and the error for unsupported payload kinds. Each untyped
 * operation gets the map through Events(), so using one before Initialize throws, and only
 * StartListening adds names.
 */
#include "messaging/EventManager.h"

#include <cstdlib>
#include <memory>
#include <string>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define DUOSCOPE_HAS_CXXABI 1
#endif

namespace Duoscope {

namespace {

// The type as the program spells it, where the compiler can tell.
std::string ReadableTypeName(const std::type_info& type) {
#ifdef DUOSCOPE_HAS_CXXABI
  int status = 0;
  // __cxa_demangle returns a malloc buffer, hence the std::free deleter; the returned string
  // copies the text before the buffer is released.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  if (status == 0 && demangled) return demangled.get();
#endif
  return type.name();
}

}  // namespace

void EventManager::Initialize() {
  // The check keeps existing registrations when Initialize runs again.
  if (!_eventDictionary) _eventDictionary = std::make_unique<EventMap>();
}

void EventManager::StartListening(std::string_view eventName, const Listener<>& listener) {
  EventMap& events = Events();
  auto found = events.find(eventName);
  // The map's transparent comparison finds a string_view directly, so a std::string is built only
  // for a new name.
  if (found == events.end()) found = events.emplace(std::string(eventName), Event{}).first;
  found->second.AddListener(listener);
}

void EventManager::StopListening(std::string_view eventName, const Listener<>& listener) {
  EventMap& events = Events();
  if (auto found = events.find(eventName); found != events.end()) found->second.RemoveListener(listener);
}

void EventManager::TriggerEvent(std::string_view eventName) {
  EventMap& events = Events();
  // Listeners may register new names during Invoke: std::map insertion leaves references to
  // existing events valid.
  if (auto found = events.find(eventName); found != events.end()) found->second.Invoke();
}

void EventManager::ThrowNotSupported(const std::type_info& type) {
  throw platform::NotSupportedError(ReadableTypeName(type) + " is not suported");
}

EventManager::EventMap& EventManager::Events() {
  if (!_eventDictionary) throw platform::MissingReferenceError("EventManager used before Initialize");
  return *_eventDictionary;
}

}  // namespace Duoscope
