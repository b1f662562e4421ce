#pragma once
// A module's own list of one kind of component (particle systems, audio
// sources, rigid bodies), walked in creation order each frame.
//
// Lifetimes: a component leaves the list from its destroy hook. Its entry
// stays where it is and is skipped from then on (the component is destroyed,
// then its handle goes stale); the entries of destroyed components are dropped
// together in one pass, before the next walk or once they are half the list.
// So destroying N components costs O(N) in all, not a scan of the list each.

#include <cstddef>
#include <vector>

#include "platform/object.h"

namespace engine {

template <class T>
class ComponentList {
 public:
  void Add(T& component) { _entries.emplace_back(component); }

  /// Takes out a component, from its destroy hook. (A live one is erased at
  /// once, at the cost of a search.)
  void Remove(T& component) {
    if (!component.IsDestroyed()) {
      std::erase_if(_entries, [&](const platform::Ref<T>& ref) { return ref.Get() == &component; });
      return;
    }
    ++_destroyed;
    if (_walking == 0 && _destroyed * 2 > _entries.size()) DropDestroyed();
  }

  /// Calls `visit` on each live component in creation order. Components added
  /// meanwhile are visited too; destroyed ones are not.
  template <class Visit>
  void ForEach(Visit&& visit) {
    if (_destroyed > 0 && _walking == 0) DropDestroyed();
    // Nothing is dropped during a walk, so no entry moves under it.
    struct Walk {
      int& depth;
      explicit Walk(int& d) : depth(++d) {}
      ~Walk() { --depth; }
    } walk(_walking);
    for (size_t i = 0; i < _entries.size(); ++i) {
      T* component = _entries[i].Get();
      if (component && !component->IsDestroyed()) visit(*component);
    }
  }

  /// Entries held, those of destroyed components not dropped yet included.
  size_t EntryCount() const { return _entries.size(); }

 private:
  void DropDestroyed() {
    std::erase_if(_entries, [](const platform::Ref<T>& ref) {
      const T* component = ref.Get();
      return !component || component->IsDestroyed();
    });
    _destroyed = 0;
  }

  std::vector<platform::Ref<T>> _entries;
  size_t _destroyed = 0;
  int _walking = 0;
};

}  // namespace engine
