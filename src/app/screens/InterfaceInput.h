#pragma once
// Presses on the game's own interface never reach the puzzle.
//
// The play-screen controller polls the pointer itself, so a button cannot
// just take the tap: this input backend sits between the raw input (and its
// recording) and the world. When a press begins over an element of an
// interface layer (a canvas marked InterfaceLayer: HUD buttons, a modal
// card's backdrop), the whole touch is hidden from the game until every
// finger is up: no press, hold or touches, the pointer left where the game
// last saw it (so a tap waiting out its touch-and-drag standby is checked
// where it was made), and no wheel. A release over the button the press began
// on clicks it, at the start of that frame. Anything else passes through
// unchanged, so the level's own canvas keeps its event system.
//
// Replays stay exact: recordings hold the raw input, and the decisions here
// depend only on it and on the scene.

#include <vector>

#include "engine/core/InputBackend.h"
#include "platform/ui.h"

namespace app::screens {

/// Marks a canvas whose elements take presses away from the game.
class InterfaceLayer final : public platform::Component {
  DUOSCOPE_COMPONENT(InterfaceLayer, platform::Component)
 public:
  InterfaceLayer() = default;
};

class InterfaceInput final : public engine::InputBackend {
 public:
  void SetSource(engine::InputBackend* source) { _source = source; }
  engine::InputBackend* Source() const { return _source; }

  void Fill(platform::InputState& state) override;

  /// The press targets of every canvas as they stand now: for asking about
  /// many points while the scene stays still, with one walk of the canvases.
  class Targets {
   public:
    struct Target {
      platform::Rect rect;
      const platform::SceneObject* object;
      bool interface;
      int32_t sortingOrder;
      int32_t depth;  // drawing order within its canvas
    };
    Targets();
    /// Whether a press at `point` would go to the interface.
    bool Claims(platform::Vector2 point) const;

   private:
    friend class InterfaceInput;
    std::vector<Target> _targets;
  };

  /// Whether a press at `point` would go to the interface.
  static bool Claims(platform::Vector2 point);
  /// The button an interface press at `point` would press, or null.
  static platform::Button* ButtonAt(platform::Vector2 point);
  /// A touch is being kept from the game.
  bool Holding() const { return _holding; }

 private:
  void Press(platform::Button* button);
  void LetGo();

  engine::InputBackend* _source = nullptr;
  bool _holding = false;
  bool _wasDown = false;
  platform::Vector3 _gamePointer;
  platform::Ref<platform::Button> _pressed;
  platform::Ref<platform::Graphic> _pressedLook;
  platform::Color _lookColor;
};

}  // namespace app::screens
