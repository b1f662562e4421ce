/*
 * Gathers SDL events into one input snapshot per frame. Fill first ages what the last frame left
 * behind, then drains SDL's queue through HandleEvent, and at the end copies the gathered state
 * into the caller's InputState. Held buttons, keys and fingers live on between calls, while
 * movement and the went-down and went-up flags last one frame. A press and release that arrive in
 * one drain are spread over two frames, so a reader who looks once per frame sees both.
 */
#include "engine/window/SdlInput.h"

#include <algorithm>

#include "engine/window/SdlLibrary.h"
#include "engine/window/SdlWindow.h"
#include "platform/screen.h"

namespace engine {
namespace {

using platform::KeyCode;

// Goes by scancode, the key's place on the keyboard, so the layout does not matter. A key outside
// this list gives None, which HandleEvent drops.
KeyCode KeyOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    default: return KeyCode::None;
  }
}

}  // namespace

// The top row is y 0 in window coordinates, so the - 1 keeps the result inside the screen: at
// height 1170 and scale 1, y 0 gives 1169 and y 1169 gives 0.
platform::Vector2 SdlInput::ToScreen(float x, float y) const {
  const float scale = _window ? _window->PixelScale() : 1.0f;
  return {x * scale, static_cast<float>(platform::Screen::Height()) - 1.0f - y * scale};
}

// Gives the lowest id no listed finger holds: with 0 and 2 taken, 1. An ended touch keeps its id
// until Fill erases it, so one snapshot does not show an id twice.
int32_t SdlInput::FreeFingerId() const {
  for (int32_t id = 0;; ++id) {
    if (std::none_of(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.touch.fingerId == id; })) {
      return id;
    }
  }
}

void SdlInput::HandleEvent(const SDL_Event& event) {
  if (_window && _window->HandleEvent(event)) {
    // The window takes the quit event as well, so it must be noted here before returning.
    if (event.type == SDL_QUIT) _quit = true;
    return;
  }
  const float width = static_cast<float>(platform::Screen::Width());
  const float height = static_cast<float>(platform::Screen::Height());
  switch (event.type) {
    case SDL_QUIT:
      _quit = true;
      break;
    case SDL_MOUSEMOTION:
      // A mouse event SDL made from a touch is dropped, as the finger events already report that
      // touch.
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      _mouse = ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      _mouseMoved = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      _mouse = ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      _mouseMoved = true;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        _mouseWentDown = true;
        _mouseHeld = true;
        // A second press in the same frame cancels the deferred release, so the button stays held.
        _releasePending = false;
      } else if (_mouseWentDown) {
        // A click within one frame: the game sees the press held for this
        // frame and the release in the next, as with a slower click.
        _releasePending = true;
      } else {
        _mouseWentUp = true;
        _mouseHeld = false;
      }
      break;
    case SDL_MOUSEWHEEL: {
      const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      _wheel.x += sign * event.wheel.preciseX;
      _wheel.y += sign * event.wheel.preciseY;
      break;
    }
    case SDL_FINGERDOWN: {
      Finger finger;
      finger.sdlId = event.tfinger.fingerId;
      finger.touch.fingerId = FreeFingerId();
      // SDL gives finger positions as fractions of the window, so they scale straight to the
      // drawable without PixelScale. On 540 by 1170, (0.5, 0.25) becomes (270, 876.5).
      finger.touch.position = {event.tfinger.x * width, height - 1.0f - event.tfinger.y * height};
      finger.touch.rawPosition = finger.touch.position;
      finger.touch.phase = platform::TouchPhase::Began;
      finger.touch.tapCount = 1;
      finger.touch.pressure = event.tfinger.pressure;
      finger.movedThisFrame = true;
      _fingers.push_back(finger);
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      for (Finger& finger : _fingers) {
        if (finger.sdlId != event.tfinger.fingerId) continue;
        // A lifted finger takes no more events. The loop goes on instead of stopping, so a new
        // touch with the same SDL id in this frame is still found further down the list.
        if (finger.touch.phase == platform::TouchPhase::Ended || finger.endPending) continue;
        const platform::Vector2 position{event.tfinger.x * width, height - 1.0f - event.tfinger.y * height};
        // Several motions in one frame add up: from x 100 to 110 to 125 gives a delta of 25.
        finger.touch.deltaPosition += position - finger.touch.position;
        finger.touch.position = position;
        finger.touch.pressure = event.tfinger.pressure;
        if (event.type == SDL_FINGERUP && finger.touch.phase == platform::TouchPhase::Began) {
          // A tap within one frame: the game sees it begin in this frame and
          // end in the next, as with a slower tap (a slow page's frames).
          finger.endPending = true;
        } else if (event.type == SDL_FINGERUP) {
          finger.touch.phase = platform::TouchPhase::Ended;
        } else if (finger.touch.phase != platform::TouchPhase::Began) {
          finger.touch.phase = platform::TouchPhase::Moved;
        }
        finger.movedThisFrame = true;
        break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const KeyCode key = KeyOf(event.key.keysym.scancode);
      if (key != KeyCode::None) _keys.SetKey(key, event.type == SDL_KEYDOWN);
      break;
    }
    default:
      break;
  }
}

void SdlInput::Fill(platform::InputState& state) {
  // Last frame's ended touches go; the others stand still until an event moves them.
  std::erase_if(_fingers, [](const Finger& f) {
    return f.touch.phase == platform::TouchPhase::Ended || f.touch.phase == platform::TouchPhase::Canceled;
  });
  for (Finger& finger : _fingers) {
    finger.movedThisFrame = false;
    finger.touch.deltaPosition = {};
    // A deferred lift becomes Ended here, after the erase above, so it is reported once and erased
    // by the next Fill.
    finger.touch.phase = finger.endPending ? platform::TouchPhase::Ended : platform::TouchPhase::Stationary;
    finger.endPending = false;
  }
  _mouseWentDown = _mouseWentUp = _mouseMoved = false;
  if (_releasePending) {
    _releasePending = false;
    _mouseWentUp = true;
    _mouseHeld = false;
  }
  _wheel = {};

  SDL_Event event;
  while (Sdl().SDL_PollEvent(&event)) HandleEvent(event);

  state = platform::InputState{};
  state.keysHeld = _keys.keysHeld;
  state.wheelDelta = _wheel;
  // Fingers beyond kMaxTouches stay tracked in _fingers but are not reported.
  state.touchCount = static_cast<int32_t>(std::min<size_t>(_fingers.size(), platform::InputState::kMaxTouches));
  for (int32_t i = 0; i < state.touchCount; ++i) state.touches[static_cast<size_t>(i)] = _fingers[static_cast<size_t>(i)].touch;

  // The last condition lets an idle mouse report its position, and also ensures that the other
  // branch has a touch to read.
  const bool mouseActive = _mouseHeld || _mouseWentDown || _mouseWentUp || _mouseMoved || state.touchCount == 0;
  if (mouseActive) {
    state.pointerPosition = {_mouse.x, _mouse.y, 0.0f};
    state.pointerWentDown = _mouseWentDown;
    state.pointerHeld = _mouseHeld;
    state.pointerWentUp = _mouseWentUp;
  } else {
    const platform::Touch& first = state.touches[0];
    const bool ended = first.phase == platform::TouchPhase::Ended || first.phase == platform::TouchPhase::Canceled;
    state.pointerPosition = {first.position.x, first.position.y, 0.0f};
    // The pointer stays where the finger left it, as a mouse's does: a tap that
    // is resolved frames after the release (a double-tap window) still finds its spot.
    _mouse = first.position;
    state.pointerWentDown = first.phase == platform::TouchPhase::Began;
    state.pointerHeld = !ended;
    state.pointerWentUp = ended;
  }
}

}  // namespace engine
