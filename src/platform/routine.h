#pragma once
// Resumable routines: coroutines that a component starts and the engine steps
// once per frame, after the frame hooks.
//
//   platform::Routine Blink() {
//     while (true) {
//       Toggle();
//       co_yield _wait;   // a WaitForSeconds member, made once and reused
//     }
//   }
//   ...
//   StartRoutine(Blink());
//
// `co_yield nullptr` waits for the next frame. A routine stops when it returns,
// when its component is destroyed, or when the component's scene object is
// deactivated. An exception that escapes a routine is logged and ends it.

#include <coroutine>
#include <exception>
#include <utility>

namespace platform {

/// A wait of a fixed number of seconds of game time, reusable for every step.
class WaitForSeconds {
 public:
  explicit WaitForSeconds(float seconds) : _seconds(seconds) {}
  float Seconds() const { return _seconds; }

 private:
  float _seconds;
};

/// The coroutine type of a resumable routine. Move-only; owns its frame until
/// handed to Component::StartRoutine.
class Routine {
 public:
  struct promise_type {
    /// The wait the routine yielded last; null means the next frame.
    const WaitForSeconds* wait = nullptr;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(const WaitForSeconds& w) noexcept {
      wait = &w;
      return {};
    }
    std::suspend_always yield_value(std::nullptr_t) noexcept {
      wait = nullptr;
      return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  /// Gives up ownership of the coroutine frame (the engine takes it).
  Handle Release() { return std::exchange(_handle, {}); }

 private:
  explicit Routine(Handle handle) : _handle(handle) {}
  void Reset() {
    if (_handle) _handle.destroy();
    _handle = {};
  }
  Handle _handle;
};

}  // namespace platform
