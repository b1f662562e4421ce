#pragma once
// The engine's state: the object table, the data objects, the objects waiting
// to be freed, the running world, and each module's own state (layers, the
// screen, cameras, event systems, component lists, the random generator, the
// installed SDKs and backends). The platform API reaches it through the
// current context; a process that makes none uses the process's own one,
// which lives until exit.
//
// Several contexts may live in one process; only the current one is seen.
// A world runs in the context current when it was made, and makes it current
// while it steps. A context is destroyed after its world: first its data
// objects, then the module states in the reverse order of their making, and
// last the object table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object.h"

namespace engine {

class DataObjects;
class ObjectTable;
class World;

namespace detail {
/// A number for each module state type, in the order first asked for.
size_t NextContextSlot();
}  // namespace detail

class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  /// The current context: the one made current last, else the process's own.
  static Context& Current() { return _current ? *_current : Process(); }
  /// Makes `context` current (null: the process's own) and returns the one before.
  static Context* MakeCurrent(Context* context);

  ObjectTable& Objects() { return *_objects; }
  DataObjects& Data() { return *_data; }
  /// Killed ids of destroyed objects whose memory is still there.
  std::vector<platform::ObjectId>& FreeQueue() { return _freeQueue; }
  std::vector<platform::ObjectId>& FreeBatch() { return _freeBatch; }
  World* RunningWorld() const { return _world; }
  void SetRunningWorld(World* world) { _world = world; }

  /// The context's state of type T, made on first use.
  template <class T>
  T& State() {
    static const size_t slot = detail::NextContextSlot();
    if (slot >= _states.size()) _states.resize(slot + 1);
    std::unique_ptr<StateBase>& state = _states[slot];
    if (!state) {
      state = std::make_unique<Holder<T>>();
      _made.push_back(slot);
    }
    return static_cast<Holder<T>*>(state.get())->value;
  }

 private:
  struct StateBase {
    virtual ~StateBase() = default;
  };
  template <class T>
  struct Holder final : StateBase {
    // Value-initialised; not `value{}`, which the web build's compiler takes
    // for copy-list-initialisation when a member's constructor is explicit.
    T value = T();
  };

  explicit Context(uint32_t generationBase);
  static Context& Process();
  static Context* _current;

  std::unique_ptr<ObjectTable> _objects;
  std::unique_ptr<DataObjects> _data;
  std::vector<platform::ObjectId> _freeQueue;
  std::vector<platform::ObjectId> _freeBatch;
  World* _world = nullptr;
  std::vector<std::unique_ptr<StateBase>> _states;
  std::vector<size_t> _made;
};

/// Makes a context current for a scope; the one before comes back at its end.
class ContextScope {
 public:
  explicit ContextScope(Context& context) : _previous(Context::MakeCurrent(&context)) {}
  ~ContextScope() { Context::MakeCurrent(_previous); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  Context* _previous;
};

/// A fresh context, current for the scope and destroyed at its end: whatever
/// the scope changed (the screen size, layers, objects) goes with it.
class ScopedContext {
 public:
  Context& Get() { return _context; }

 private:
  Context _context;
  ContextScope _scope{_context};
};

}  // namespace engine
