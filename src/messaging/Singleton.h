#pragma once
// Singleton<T>: the one instance of T, found or created on first use.
//
// A singleton class derives from Singleton<T> with T itself. Instance() keeps
// the resolved object in a Ref, so after the engine destroys it the cached
// instance tests absent and the next read resolves and initialises a new one.
// Threading: main thread only.

#include <type_traits>

#include "messaging/SingletonBase.h"
#include "platform/object.h"

namespace Duoscope {

template <class T>
class Singleton : public SingletonBase {
 public:
  /// The instance of T. When none is cached (or the cached one was destroyed):
  /// take the first live data object of type T or derived, else create a new
  /// T, then run its Initialize(). Null only if Initialize destroyed it.
  static T* Instance() {
    static_assert(std::is_base_of_v<SingletonBase, T>, "a singleton type derives from SingletonBase");
    if (!_instance) {
      _instance = platform::FindDataObject<T>();
      if (!_instance) _instance = &platform::CreateDataObject<T>();
      // Through the base, so the override runs whatever access T gives it.
      static_cast<SingletonBase*>(_instance.Get())->Initialize();
    }
    return _instance.Get();
  }

 protected:
  Singleton() = default;

  /// The cached instance; one per T, empty at process start.
  static inline platform::Ref<T> _instance;
};

}  // namespace Duoscope
