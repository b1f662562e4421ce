#pragma once
// A hint: a pulsing ring round a difference not found yet, in the view that
// shows it, for a few seconds; when the difference lies outside that view, an
// arrow at the view's edge points the way. It follows the part as the view
// turns, and goes as soon as the part is selected.

#include "platform/render.h"
#include "platform/ui.h"
#include "puzzle/DifferentPart.h"

namespace app::screens {

class HintGuide final : public platform::Component {
  DUOSCOPE_COMPONENT(HintGuide, platform::Component)
 public:
  HintGuide() = default;

  static constexpr float kSeconds = 3.0f;

  /// The ring and the arrow, on the HUD's canvas (anchored at its lower left corner).
  platform::Ref<platform::Image> ring;
  platform::Ref<platform::Image> arrow;

  /// Points at `part` as `camera` shows it, for kSeconds.
  void Show(Duoscope::DifferentPart& part, platform::Camera& camera);
  void Hide();
  bool Showing() const { return _part.Get() != nullptr; }
  /// Where the ring is now (screen pixels), when it shows.
  bool RingShown() const;

 protected:
  void OnFrame() override;

 private:
  void Place();

  platform::Ref<Duoscope::DifferentPart> _part;
  platform::Ref<platform::Camera> _camera;
  float _elapsed = 0;
};

}  // namespace app::screens
