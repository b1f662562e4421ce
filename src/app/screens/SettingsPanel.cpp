/*
 * Builds the card as a tree of scene objects and ties its controls to the player's settings
 * through raw pointers. A tap writes the new value through its pointer and then repaints the meter
 * or switch from it, so the settings hold the state and the widgets only mirror it. The widget
 * references live in shared objects captured by the listeners, which keeps them alive after Build
 * returns. The flow and its progress must outlive the card.
 */
#include "app/screens/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/screens/Flow.h"
#include "app/screens/Ui.h"

namespace app::screens {

using platform::SceneObject;

namespace {

// What a volume row repaints. The refs are tested before use, so a change that comes after a
// widget is gone skips it.
struct Meter {
  std::vector<platform::Ref<platform::Image>> steps;
  platform::Ref<platform::Text> value;
};

// Rounds to the nearest step, since a float such as 0.7 times 10 may land just under 7. The bar
// and the text share that count, so 0.7 lights seven steps and reads "70%". The factor of 10 in
// the text holds only while kSteps is 10.
void ShowLevel(const Meter& meter, float volume) {
  const int lit = static_cast<int>(std::lround(volume * SettingsPanel::kSteps));
  for (size_t i = 0; i < meter.steps.size(); ++i) {
    if (platform::Image* step = meter.steps[i].Get()) {
      step->color = static_cast<int>(i) < lit ? palette::kCoral : platform::Color{0.87f, 0.89f, 0.93f, 1};
    }
  }
  if (meter.value) meter.value->text = std::to_string(lit * 10) + "%";
}

// A volume row: its label, then minus, the ten steps and plus.
void VolumeRow(SceneObject& face, const std::string& name, Icon icon, float y, float* volume) {
  ui::IconImage(face, name + "Icon", Place::At({0, 1}, {96, y}, {52, 52}), icon, palette::kInk);
  ui::Label(face, name + "Label", {{0, 1}, {0, 1}, {0, 0.5f}, {140, y}, {400, 70}}, name, 42, palette::kInk, Align::Left,
            true);
  auto meter = std::make_shared<Meter>();
  meter->value = ui::Label(face, name + "Value", {{1, 1}, {1, 1}, {1, 0.5f}, {-70, y}, {200, 70}}, "", 38,
                           palette::kInkSoft, Align::Right);
  const float row = y - 110;
  for (int i = 0; i < SettingsPanel::kSteps; ++i) {
    // Ten steps 54 apart run from -243 to 243, centred on the card. Another kSteps needs another
    // start.
    const float x = -243.0f + static_cast<float>(i) * 54.0f;
    auto& step = ui::Panel(face, name + "Step" + std::to_string(i), Place::At({0.5f, 1}, {x, row}, {40, 64}), 12,
                           palette::kMist, false);
    // The steps only show the volume; taps belong to the buttons at both ends.
    step.raycastTarget = false;
    meter->steps.emplace_back(step);
  }
  // Copied into both buttons' listeners, which share one meter and one volume.
  auto change = [meter, volume](int by) {
    // Counts in whole steps, so repeated taps gather no float error and an odd value snaps to the
    // grid: 0.34 counts as 3, and plus makes it 0.4. At 10, plus gives 11, which is clamped back
    // to 10.
    const int now = static_cast<int>(std::lround(*volume * SettingsPanel::kSteps));
    *volume = static_cast<float>(std::clamp(now + by, 0, SettingsPanel::kSteps)) / SettingsPanel::kSteps;
    ShowLevel(*meter, *volume);
  };
  ui::RoundButton(face, name + "Down", Place::At({0.5f, 1}, {-340, row}, {88, 88}), Icon::Minus, palette::kMist,
                  palette::kInk, [change] { change(-1); });
  ui::RoundButton(face, name + "Up", Place::At({0.5f, 1}, {340, row}, {88, 88}), Icon::Plus, palette::kMist, palette::kInk,
                  [change] { change(+1); });
  // The value label was made empty and the steps unlit, so the stored volume is painted once here.
  ShowLevel(*meter, *volume);
}

struct Switch {
  platform::Ref<platform::Image> track;
  platform::Ref<platform::RectTransform> knob;
};

// The knob is 62 wide in a track of 140, so a shift of 32 leaves a gap of 7 at the end it rests
// on.
void ShowSwitch(const Switch& toggle, bool on) {
  if (toggle.track) toggle.track->color = on ? palette::kTeal : platform::Color{0.78f, 0.80f, 0.86f, 1};
  if (toggle.knob) toggle.knob->SetAnchoredPosition({on ? 32.0f : -32.0f, 0});
}

}  // namespace

SceneObject& SettingsPanel::Build(Flow& flow, SceneObject& canvas) {
  SceneObject& modal = ui::Node(canvas, "Settings", Place::Fill());
  ui::Rect(modal, "Backdrop", Place::Fill(), palette::kBackdrop);
  auto& card = ui::Panel(modal, "Card", Place::At({0.5f, 0.5f}, {0, 0}, {860, 1180}), 56, palette::kPaper);
  SceneObject& face = card.GetSceneObject();
  ui::Label(face, "Title", Place::At({0.5f, 1}, {0, -104}, {700, 90}), "Settings", 66, palette::kInk, Align::Center, true);

  // A reference, not a copy: the rows and the switch keep pointers into this very object.
  Settings& settings = flow.GetProgress().settings;
  VolumeRow(face, "Sound", Icon::Sound, -240, &settings.soundVolume);
  VolumeRow(face, "Music", Icon::Music, -470, &settings.musicVolume);

  // The shape marker: a switch with what it does under it.
  const float y = -700;
  ui::IconImage(face, "MarkerIcon", Place::At({0, 1}, {96, y}, {52, 52}), Icon::Eye, palette::kInk);
  ui::Label(face, "MarkerLabel", {{0, 1}, {0, 1}, {0, 0.5f}, {140, y}, {460, 70}}, "Shape marker", 42, palette::kInk,
            Align::Left, true);
  auto& about = ui::Label(face, "MarkerAbout", {{0, 1}, {0, 1}, {0, 1}, {96, y - 56}, {660, 120}},
                          "Each find also gets a dashed ring and a tick, for colours that are hard to tell apart.", 32,
                          palette::kInkSoft, Align::Left);
  about.wrap = true;
  about.verticalAlignment = platform::Text::VerticalAlignment::Top;
  auto& track = ui::Panel(face, "MarkerSwitch", Place::At({1, 1}, {-140, y}, {140, 76}), 38, palette::kMist, false);
  auto knob = ui::Panel(track.GetSceneObject(), "Knob", Place::At({0.5f, 0.5f}, {0, 0}, {62, 62}), 31, palette::kPaper,
                        false).GetComponent<platform::RectTransform>();
  auto toggle = std::make_shared<Switch>(Switch{track, *knob});
  auto& button = track.GetSceneObject().AddComponent<platform::Button>();
  bool* marker = &settings.shapeMarker;
  button.OnClick().AddListener([toggle, marker] {
    *marker = !*marker;
    ShowSwitch(*toggle, *marker);
  });
  // Track and knob were built in neutral positions; this puts them in the stored state before the
  // first tap.
  ShowSwitch(*toggle, *marker);

  Flow* to = &flow;
  const Icon done = Icon::Check;
  // Nothing is left to write here, as the listeners have already changed the settings; the button
  // only asks the flow to close the card.
  ui::PillButton(face, "DoneButton", Place::At({0.5f, 0}, {0, 120}, {600, 128}), "Done", palette::kCoral, palette::kPaper,
                 [to] { to->CloseSettings(); }, &done);
  return modal;
}

}  // namespace app::screens
