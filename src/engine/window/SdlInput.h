#pragma once
// Input from SDL events: the mouse's left button, cursor and wheel, touches,
// and the keys of platform::KeyCode. Positions are screen pixels from the
// bottom-left corner (SDL's y runs down from the top: turned over here).
//
// The primary pointer is the mouse while its button is held or it moved this
// frame; otherwise the first touch.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/InputBackend.h"

union SDL_Event;

namespace engine {

class SdlWindow;

class SdlInput final : public InputBackend {
 public:
  /// With a window, window events go to it and mouse positions are scaled to its drawable.
  explicit SdlInput(SdlWindow* window = nullptr) : _window(window) {}

  /// Polls SDL's event queue, then writes this frame's snapshot.
  void Fill(platform::InputState& state) override;
  /// Takes one event into the frame being gathered (Fill polls through here).
  void HandleEvent(const SDL_Event& event);
  /// True once SDL reported a quit request.
  bool QuitRequested() const { return _quit; }

 private:
  struct Finger {
    int64_t sdlId = 0;
    platform::Touch touch;
    bool movedThisFrame = false;
    /// Lifted in the frame it touched down: it ends in the next one.
    bool endPending = false;
  };
  platform::Vector2 ToScreen(float x, float y) const;
  int32_t FreeFingerId() const;

  SdlWindow* _window = nullptr;
  bool _quit = false;
  // This frame's mouse, gathered from events.
  platform::Vector2 _mouse;
  bool _mouseHeld = false;
  bool _mouseWentDown = false;
  bool _mouseWentUp = false;
  bool _mouseMoved = false;
  // A release that came in the same frame as its press, due next frame.
  bool _releasePending = false;
  platform::Vector2 _wheel;
  std::vector<Finger> _fingers;
  platform::InputState _keys;
};

}  // namespace engine
