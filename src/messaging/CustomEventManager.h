#pragma once
// CustomEventManager<T, S>: a bus of named events whose listeners take one S.
//
// Each concrete bus T derives from CustomEventManager<T, S> and is a singleton
// reached through T::Instance(), which creates its event map. Its names are
// its own: they never reach the untyped events or another payload kind.
// Lifetimes: the bus owns its map and the map its events; an event stays for
// the life of the bus once its name was first listened to.
// Threading: main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "messaging/Listener.h"
#include "messaging/ListenerList.h"
#include "messaging/Singleton.h"
#include "platform/object.h"

namespace Duoscope {

template <class T, class S>
class CustomEventManager : public Singleton<T> {
 public:
  /// The event type of this bus: listeners taking one S.
  using CustomEvent = ListenerList<S>;

  /// Creates the event map if there is none yet.
  void Initialize() override {
    static_assert(std::is_base_of_v<CustomEventManager, T>, "a typed bus derives from CustomEventManager<Self, S>");
    if (!_eventDictionary) _eventDictionary = std::make_unique<EventMap>();
  }

  /// Adds `listener` to the event `eventName`, creating the event if the name is new.
  void StartListening(std::string_view eventName, const Listener<S>& listener) {
    EventMap& events = Events();
    auto found = events.find(eventName);
    if (found == events.end()) found = events.emplace(std::string(eventName), CustomEvent{}).first;
    found->second.AddListener(listener);
  }

  /// Removes every registration of `listener` from `eventName`; nothing for an unknown name.
  void StopListening(std::string_view eventName, const Listener<S>& listener) {
    EventMap& events = Events();
    if (auto found = events.find(eventName); found != events.end()) found->second.RemoveListener(listener);
  }

  /// Dispatches `eventName` with `param`; nothing for an unknown name.
  void TriggerEvent(std::string_view eventName, S param) {
    EventMap& events = Events();
    if (auto found = events.find(eventName); found != events.end()) found->second.Invoke(std::move(param));
  }

 protected:
  CustomEventManager() = default;

 private:
  using EventMap = std::map<std::string, CustomEvent, std::less<>>;

  EventMap& Events() {
    if (!_eventDictionary) throw platform::MissingReferenceError("typed event bus used before Initialize");
    return *_eventDictionary;
  }

  /// Event name (exact, case-sensitive) to event; created by Initialize.
  std::unique_ptr<EventMap> _eventDictionary;
};

}  // namespace Duoscope
