#pragma once
// ListenerList: the ordered registrations of one event, and their dispatch.
//
// Adding appends (an equal listener registered twice is called twice);
// removing deletes every equal registration. A dispatch walks the
// registrations as they were when it started: the sequence it walks is
// rebuilt only when registrations changed since the previous dispatch, so a
// listener added or removed during a dispatch takes effect from the next one,
// and a dispatch with no changes allocates nothing.
//
// Lifetimes: the list owns its registrations only, never the receivers.
// Threading: main thread only.

#include <cstddef>
#include <vector>

#include "messaging/Listener.h"

namespace Duoscope {

template <class... Args>
class ListenerList {
 public:
  /// Appends a registration, even when an equal one is already there.
  void AddListener(const Listener<Args...>& listener) {
    _registrations.push_back(listener);
    _changed = true;
  }

  /// Deletes every registration equal to `listener`; nothing if there is none.
  void RemoveListener(const Listener<Args...>& listener) {
    if (std::erase(_registrations, listener) > 0) _changed = true;
  }

  /// Calls each registration once, in the order of adding.
  void Invoke(Args... args) {
    if (_changed && _dispatchDepth > 0) {
      // An outer dispatch is walking _snapshot: give this nested one its own copy.
      const std::vector<Listener<Args...>> current = _registrations;
      for (const auto& listener : current) listener(args...);
      return;
    }
    if (_changed) {
      _snapshot.assign(_registrations.begin(), _registrations.end());
      _changed = false;
    }
    DepthGuard guard{_dispatchDepth};
    for (const auto& listener : _snapshot) listener(args...);
  }

  /// The number of registrations, duplicates included.
  std::size_t Count() const { return _registrations.size(); }

 private:
  struct DepthGuard {
    explicit DepthGuard(int& depth) : _depth(depth) { ++_depth; }
    ~DepthGuard() { --_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    int& _depth;
  };

  std::vector<Listener<Args...>> _registrations;
  std::vector<Listener<Args...>> _snapshot;
  bool _changed = false;
  int _dispatchDepth = 0;
};

}  // namespace Duoscope
