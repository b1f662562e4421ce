#pragma once
// Listener: a receiver and one of its member operations, callable and comparable.
//
// The event bus keeps listeners by value and removes them by equality, so a
// listener built anew from the same receiver and operation matches the one
// registered earlier (std::function cannot be compared). Two listeners are
// equal when they have the same receiver (the same object, seen as the class
// that declares the operation) and the same member-function pointer, of the
// same type.
//
// Lifetimes: a listener owns nothing. When the receiver is an engine Object the
// listener holds it through a Ref, and calling it after the receiver was
// destroyed does nothing. Any other receiver must outlive its registrations.
//
//   auto listener = MakeListener(this, &DuoscopeSceneManager::OnAllFound);
//   auto same = Listener<>::Of(this, &DuoscopeSceneManager::OnAllFound);   // listener == same

#include <cstddef>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/object.h"

namespace Duoscope {

namespace detail {

/// The class that declares a member-function pointer type.
template <class Method>
struct MethodClass;
template <class C, class F>
struct MethodClass<F C::*> {
  using Type = C;
};

template <class Method>
struct ListenerForMethod;

}  // namespace detail

/// A receiver plus a member operation taking Args, called with Args by value.
template <class... Args>
class Listener {
 public:
  /// An empty listener: calling it does nothing.
  Listener() = default;

  /// The listener that calls `(receiver->*method)(args...)`. The operation may
  /// take its arguments in any form that Args convert to.
  template <class Receiver, class Method>
    requires std::is_member_function_pointer_v<Method> && std::is_invocable_v<Method, Receiver*, Args...>
  static Listener Of(Receiver* receiver, Method method) {
    static_assert(sizeof(Method) <= kMethodSize, "member-function pointer larger than the listener's storage");
    using Class = typename detail::MethodClass<Method>::Type;
    Listener listener;
    const Class* asDeclaringClass = receiver;
    listener._receiver = const_cast<void*>(static_cast<const void*>(asDeclaringClass));
    if constexpr (std::is_convertible_v<Receiver*, const platform::Object*>) {
      const platform::Object* object = receiver;
      listener._life = platform::Ref<platform::Object>(const_cast<platform::Object*>(object));
      listener._tracked = receiver != nullptr;
    }
    std::memcpy(listener._method, &method, sizeof(Method));
    listener._methodType = &typeid(Method);
    listener._invoke = &InvokeMethod<Method>;
    listener._equalMethod = &EqualMethods<Method>;
    return listener;
  }

  /// Calls the operation, unless the listener is empty or its receiver is an
  /// engine Object that has been destroyed.
  void operator()(Args... args) const {
    if (!_invoke || !_receiver) return;
    if (_tracked && !_life) return;
    _invoke(_receiver, _method, std::forward<Args>(args)...);
  }

  /// False for an empty listener.
  explicit operator bool() const { return _invoke != nullptr; }

  friend bool operator==(const Listener& a, const Listener& b) {
    if (!a._methodType || !b._methodType) return a._methodType == b._methodType;
    // The id tells a receiver apart from a later object at the same address.
    if (a._receiver != b._receiver) return false;
    if (a._tracked && b._tracked && a._life.Id() != b._life.Id()) return false;
    return *a._methodType == *b._methodType && a._equalMethod(a._method, b._method);
  }

 private:
  // Enough for member-function pointers under virtual inheritance too.
  static constexpr std::size_t kMethodSize = 3 * sizeof(void*);

  template <class Method>
  static void InvokeMethod(void* receiver, const unsigned char* storage, Args... args) {
    using Class = typename detail::MethodClass<Method>::Type;
    Method method;
    std::memcpy(&method, storage, sizeof(Method));
    std::invoke(method, static_cast<Class*>(receiver), std::forward<Args>(args)...);
  }

  template <class Method>
  static bool EqualMethods(const unsigned char* a, const unsigned char* b) {
    Method first;
    Method second;
    std::memcpy(&first, a, sizeof(Method));
    std::memcpy(&second, b, sizeof(Method));
    return first == second;
  }

  void* _receiver = nullptr;
  platform::Ref<platform::Object> _life;
  bool _tracked = false;
  alignas(void*) unsigned char _method[kMethodSize] = {};
  const std::type_info* _methodType = nullptr;
  void (*_invoke)(void*, const unsigned char*, Args...) = nullptr;
  bool (*_equalMethod)(const unsigned char*, const unsigned char*) = nullptr;
};

namespace detail {

#define DUOSCOPE_DETAIL_LISTENER_FOR(qualifiers)          \
  template <class R, class C, class... A>                 \
  struct ListenerForMethod<R (C::*)(A...) qualifiers> {   \
    using Type = Listener<std::remove_cvref_t<A>...>;     \
  };
DUOSCOPE_DETAIL_LISTENER_FOR()
DUOSCOPE_DETAIL_LISTENER_FOR(const)
DUOSCOPE_DETAIL_LISTENER_FOR(noexcept)
DUOSCOPE_DETAIL_LISTENER_FOR(const noexcept)
#undef DUOSCOPE_DETAIL_LISTENER_FOR

}  // namespace detail

/// The listener for `method` on `receiver`, its argument types taken from the
/// operation's parameters (`void OnPart(const Ref<Object>&)` gives
/// Listener<Ref<Object>>).
template <class Receiver, class Method>
  requires std::is_member_function_pointer_v<Method>
auto MakeListener(Receiver* receiver, Method method) {
  return detail::ListenerForMethod<Method>::Type::Of(receiver, method);
}

}  // namespace Duoscope
