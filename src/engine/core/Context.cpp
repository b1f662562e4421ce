#include "engine/core/Context.h"

#include <atomic>

#include "engine/core/DataObjects.h"
#include "engine/core/Destruction.h"
#include "engine/core/ObjectTable.h"

namespace engine {

Context* Context::_current = nullptr;

namespace detail {
size_t NextContextSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}
}  // namespace detail

namespace {
// Each context's handles start at generations of their own, so that a handle
// kept from one context tests absent in another instead of naming its object.
// The process's own context starts at 0.
uint32_t NextGenerationBase() {
  static std::atomic<uint32_t> contexts{1};
  return (contexts++ % 4096u) << 20;
}
}  // namespace

Context::Context() : Context(NextGenerationBase()) {}

Context::Context(uint32_t generationBase)
    : _objects(new ObjectTable(generationBase)), _data(std::make_unique<DataObjects>()) {}

Context::~Context() {
  // Current while it goes: destructors give back slots of its own table.
  Context* previous = MakeCurrent(this);
  FreeDestroyedObjects();
  _data.reset();
  for (auto slot = _made.rbegin(); slot != _made.rend(); ++slot) _states[*slot].reset();
  _states.clear();
  _objects.reset();
  MakeCurrent(previous == this ? nullptr : previous);
}

Context& Context::Process() {
  // Never destroyed: objects that outlive main (data objects) release their
  // slots during exit, after any static would have gone.
  static Context* process = new Context(0);
  return *process;
}

Context* Context::MakeCurrent(Context* context) {
  Context* previous = _current;
  _current = context;
  return previous;
}

}  // namespace engine
