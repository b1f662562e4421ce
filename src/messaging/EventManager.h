#pragma once
// EventManager: the game's publish/subscribe bus, keyed by event name.
//
// Untyped events have listeners that take no argument. The generic operations
// StartListening<T>, StopListening<T> and TriggerEvent<T> reach a typed bus
// per payload kind T, chosen by exact type:
//
//   T                        listener argument (Payload<T>)
//   bool                     bool
//   int32_t                  int32_t
//   float                    float
//   platform::SceneObject    platform::Ref<platform::SceneObject>
//   platform::Object         platform::Ref<platform::Object>
//
// Any other T (a string, a double, or a type derived from one of these, such
// as a component) throws platform::NotSupportedError and changes nothing. The
// untyped events and each payload kind have separate name spaces.
//
// A component travels as an any-object payload and is taken back by a cast:
//
//   bus->TriggerEvent<platform::Object>(name, platform::Ref<platform::Object>(this));
//   void OnPartSelected(platform::Ref<platform::Object> param) {
//     if (DifferentPart* part = param.As<DifferentPart>().Get()) ...   // null when not one, or destroyed
//   }
//
// Lifetimes: the bus owns its events, never the listeners; each receiver
// removes its own registrations (components do so when disabled). Events stay
// in the map once created. Threading: main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "messaging/CustomEventManager.h"
#include "messaging/Listener.h"
#include "messaging/ListenerList.h"
#include "messaging/Singleton.h"
#include "platform/object.h"

namespace platform {
class SceneObject;
}

namespace Duoscope {

/// The argument that listeners of payload kind T take: engine objects travel
/// as Refs, anything else by value.
template <class T>
struct EventPayload {
  using Type = std::conditional_t<std::is_convertible_v<T*, platform::Object*>, platform::Ref<T>, T>;
};
template <>
struct EventPayload<platform::SceneObject> {
  using Type = platform::Ref<platform::SceneObject>;
};

class EventManager : public Singleton<EventManager> {
 public:
  /// The untyped event: listeners that take no argument.
  using Event = ListenerList<>;
  template <class T>
  using Payload = typename EventPayload<T>::Type;

  /// Creates the untyped event map if there is none yet.
  void Initialize() override;

  /// Adds `listener` to the untyped event `eventName`, creating it if the name is new.
  void StartListening(std::string_view eventName, const Listener<>& listener);
  /// Removes every registration of `listener` from `eventName`; nothing for an unknown name.
  void StopListening(std::string_view eventName, const Listener<>& listener);
  /// Dispatches the untyped event `eventName`; nothing for an unknown name.
  void TriggerEvent(std::string_view eventName);

  /// Forwards to the typed bus for T. Throws NotSupportedError for another T.
  template <class T>
  void StartListening(std::string_view eventName, const Listener<Payload<T>>& listener) {
    WithTypedBus<T>([&](auto& bus) { bus.StartListening(eventName, listener); });
  }
  /// Forwards to the typed bus for T. Throws NotSupportedError for another T.
  template <class T>
  void StopListening(std::string_view eventName, const Listener<Payload<T>>& listener) {
    WithTypedBus<T>([&](auto& bus) { bus.StopListening(eventName, listener); });
  }
  /// Forwards to the typed bus for T. Throws NotSupportedError for another T.
  template <class T>
  void TriggerEvent(std::string_view eventName, Payload<T> param) {
    WithTypedBus<T>([&](auto& bus) { bus.TriggerEvent(eventName, std::move(param)); });
  }

  std::string_view TypeName() const override { return "EventManager"; }

 private:
  class BoolEventManager final : public CustomEventManager<BoolEventManager, bool> {};
  class IntEventManager final : public CustomEventManager<IntEventManager, int32_t> {};
  class FloatEventManager final : public CustomEventManager<FloatEventManager, float> {};
  class SceneObjectEventManager final
      : public CustomEventManager<SceneObjectEventManager, platform::Ref<platform::SceneObject>> {};
  class ObjectEventManager final : public CustomEventManager<ObjectEventManager, platform::Ref<platform::Object>> {};

  using EventMap = std::map<std::string, Event, std::less<>>;

  /// Runs `operation` on the typed bus for T, if that bus can be had.
  template <class T, class Operation>
  static void WithTypedBus(Operation&& operation) {
    if constexpr (std::is_same_v<T, bool>) {
      Apply<BoolEventManager>(operation);
    } else if constexpr (std::is_same_v<T, int32_t>) {
      Apply<IntEventManager>(operation);
    } else if constexpr (std::is_same_v<T, float>) {
      Apply<FloatEventManager>(operation);
    } else if constexpr (std::is_same_v<T, platform::SceneObject>) {
      Apply<SceneObjectEventManager>(operation);
    } else if constexpr (std::is_same_v<T, platform::Object>) {
      Apply<ObjectEventManager>(operation);
    } else {
      ThrowNotSupported(typeid(T));
    }
  }

  template <class Bus, class Operation>
  static void Apply(Operation& operation) {
    if (Bus* bus = Bus::Instance()) operation(*bus);
  }

  /// Throws NotSupportedError: "<name of the type> is not suported".
  [[noreturn]] static void ThrowNotSupported(const std::type_info& type);

  EventMap& Events();

  /// Event name (exact, case-sensitive) to untyped event; created by Initialize.
  std::unique_ptr<EventMap> _eventDictionary;
};

}  // namespace Duoscope
