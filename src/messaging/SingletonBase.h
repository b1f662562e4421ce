#pragma once
// SingletonBase: the root of the game's process-wide singletons.
//
// Lifetimes: every singleton is an engine-managed data object (it belongs to
// no scene). The engine may destroy it; the next Singleton<T>::Instance() read
// then resolves a fresh one.

#include "platform/object.h"

namespace Duoscope {

class SingletonBase : public platform::DataObject {
 public:
  /// Runs once when Singleton<T>::Instance() resolves this object.
  virtual void Initialize() {}

 protected:
  SingletonBase() = default;
};

}  // namespace Duoscope
