// The interface's input filter: a press that begins on an interface button is
// the interface's, whole, and a release over the same button clicks it; any
// other press is the game's, whole, even when it later crosses a button.

#include <gtest/gtest.h>

#include "app/screens/InterfaceInput.h"
#include "app/screens/Ui.h"
#include "engine/core/ScriptedInput.h"
#include "engine/core/World.h"
#include "platform/screen.h"

namespace {

using app::screens::InterfaceInput;
using app::screens::Place;
using platform::InputState;
using platform::Vector3;

// Scripted raw input passes through the filter, and what Frame() returns is what the game would be
// given. The two counters tell which canvas's button was clicked, so a test can check both sides
// of the filter: what was hidden and what was clicked.
class InterfaceInputTest : public ::testing::Test {
 protected:
  InterfaceInputTest() {
    platform::Screen::SetSize(1080, 2340);
    filter.SetSource(&raw);
    // An interface button at the top left, and a level's own button (no interface layer) at the top right.
    platform::SceneObject& hud = app::screens::ui::Canvas("Hud", 10);
    auto& face = app::screens::ui::Rect(hud, "Pause", Place::At({0, 1}, {100, -100}, {100, 100}), platform::Color::White());
    face.GetSceneObject().AddComponent<platform::Button>().OnClick().AddListener([this] { ++clicks; });
    platform::SceneObject& level = platform::SceneObject::Create("LevelCanvas");
    level.AddComponent<platform::Canvas>();
    auto& levelRect = level.AddComponent<platform::RectTransform>();
    // Anchors at opposite corners with no extra size stretch the level's canvas over the whole
    // screen, so the Switch's top right anchor is the screen's own corner.
    levelRect.anchorMin = {0, 0};
    levelRect.anchorMax = {1, 1};
    levelRect.sizeDelta = {0, 0};
    auto& other = app::screens::ui::Rect(level, "Switch", Place::At({1, 1}, {-100, -100}, {100, 100}), platform::Color::White());
    other.GetSceneObject().AddComponent<platform::Button>().OnClick().AddListener([this] { ++levelClicks; });
  }
  ~InterfaceInputTest() override { platform::Screen::ResetToDefaults(); }

  // One call is one frame. The filter remembers between calls whose press is under way, so a test
  // calls this after each raw step that should be seen as a frame of its own.
  InputState Frame() {
    InputState state;
    filter.Fill(state);
    return state;
  }
  // The pointer's position is left out on purpose: a hidden frame still carries one, and the tests
  // compare it separately.
  static bool GameSeesNothing(const InputState& state) {
    return !state.pointerHeld && !state.pointerWentDown && !state.pointerWentUp && state.touchCount == 0 &&
           state.wheelDelta == platform::Vector2{};
  }

  engine::World world;
  // Declared before the filter, which keeps a pointer to it, and so destroyed after it.
  engine::ScriptedInput raw;
  InterfaceInput filter;
  int clicks = 0;
  int levelClicks = 0;
  // Screen y runs up from the bottom. Pause is anchored at the top left with an offset of (100,
  // -100), so its centre is at x 100, y 2340 - 100 = 2240; being 100 wide and high, it covers 50
  // to 150 across and 2190 to 2290 up. Switch mirrors it at x 1080 - 100 = 980.
  const Vector3 onPause{100, 2240, 0};
  const Vector3 onSwitch{980, 2240, 0};
  const Vector3 onView{540, 1700, 0};
};

TEST_F(InterfaceInputTest, APressOnAButtonIsHiddenFromTheGameAndItsReleaseClicks) {
  raw.MoveTo(onView);
  EXPECT_EQ(Frame().pointerPosition, onView);
  raw.Press(onPause);
  const InputState pressed = Frame();
  EXPECT_TRUE(GameSeesNothing(pressed));
  // The game's pointer stays where it last was: a tap waiting out its standby is checked there.
  EXPECT_EQ(pressed.pointerPosition, onView);
  // The wheel turned during a press the interface owns is hidden along with the press.
  raw.Scroll({0, 3});
  EXPECT_TRUE(GameSeesNothing(Frame()));
  EXPECT_EQ(clicks, 0) << "a click comes with the release";
  raw.Release();
  EXPECT_TRUE(GameSeesNothing(Frame()));
  EXPECT_EQ(clicks, 1);
  raw.Press(onView);
  EXPECT_TRUE(Frame().pointerWentDown) << "the next press is the game's again";
}

// No press is involved here: where the pointer rests decides who gets the wheel. The same scroll
// is swallowed over Pause and passed on unchanged over the view.
TEST_F(InterfaceInputTest, TheWheelOverTheInterfaceZoomsNothingBehindIt) {
  raw.MoveTo(onPause);
  Frame();
  raw.Scroll({0, 3});
  EXPECT_TRUE(GameSeesNothing(Frame()));
  raw.MoveTo(onView);
  Frame();
  raw.Scroll({0, 3});
  EXPECT_EQ(Frame().wheelDelta, (platform::Vector2{0, 3}));
}

// Ownership is settled when the press begins. If leaving the button handed the touch over, the
// game would see a pointer held, then released, that never went down.
TEST_F(InterfaceInputTest, AReleaseOffTheButtonClicksNothingAndTheTouchStaysHidden) {
  raw.Press(onPause);
  Frame();
  raw.MoveTo(onView);
  EXPECT_TRUE(GameSeesNothing(Frame()));
  raw.Release();
  EXPECT_TRUE(GameSeesNothing(Frame()));
  EXPECT_EQ(clicks, 0);
}

// The reverse case: the game keeps getting the position and the release over the button, so a drag
// that ends there is still finished for it. The button ignores a release whose press began
// elsewhere.
TEST_F(InterfaceInputTest, AGamePressStaysTheGamesOverAButton) {
  raw.Press(onView);
  EXPECT_TRUE(Frame().pointerWentDown);
  raw.MoveTo(onPause);
  const InputState over = Frame();
  EXPECT_TRUE(over.pointerHeld);
  EXPECT_EQ(over.pointerPosition, onPause);
  raw.Release();
  EXPECT_TRUE(Frame().pointerWentUp);
  EXPECT_EQ(clicks, 0);
}

// Switch has a click listener as well, but its canvas is not an interface canvas. Nothing in this
// test runs an event system, so a count above zero could only come from the filter.
TEST_F(InterfaceInputTest, TheLevelsOwnCanvasIsLeftToItsEventSystem) {
  raw.Press(onSwitch);
  EXPECT_TRUE(Frame().pointerWentDown);
  raw.Release();
  EXPECT_TRUE(Frame().pointerWentUp);
  EXPECT_EQ(levelClicks, 0) << "the filter clicks only interface buttons";
}

TEST_F(InterfaceInputTest, APressLetGoWithinItsFrameClicks) {
  // Both edges are put into one state by hand, so the filter has to take the press and click the
  // button within a single call, with no held frame between.
  InputState quick;
  quick.pointerPosition = onPause;
  quick.pointerWentDown = true;
  quick.pointerWentUp = true;
  raw.SetExactFrame(quick);
  EXPECT_TRUE(GameSeesNothing(Frame()));
  EXPECT_EQ(clicks, 1);
}

}  // namespace

TEST_F(InterfaceInputTest, OneWalkOfTheTargetsAnswersForEveryPointAsClaimsDoes) {
  // A level canvas drawn above the HUD takes the press where it covers the button.
  platform::SceneObject& over = platform::SceneObject::Create("Over");
  // Above the Hud's order of 10, so its image lies in front of Pause.
  over.AddComponent<platform::Canvas>().sortingOrder = 20;
  auto& overRect = over.AddComponent<platform::RectTransform>();
  overRect.anchorMin = {0, 0};
  overRect.anchorMax = {1, 1};
  overRect.sizeDelta = {0, 0};
  // Centred at x 130 and 40 wide, the cover spans 110 to 150, the right part of Pause. The point
  // at x 100 therefore still belongs to the button, while the one at x 140 meets the level's cover
  // first.
  app::screens::ui::Rect(over, "Cover", Place::At({0, 1}, {130, -100}, {40, 100}), platform::Color::White());
  // Gathered once, after the cover is in place, and then asked about every point; the static
  // Claims must give the same answers.
  const InterfaceInput::Targets targets;
  const struct {
    Vector3 point;
    bool claimed;
  } cases[] = {{onPause, true}, {{140, 2240, 0}, false}, {onSwitch, false}, {onView, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
    EXPECT_EQ(targets.Claims(c.point.ToVector2()), c.claimed);
    EXPECT_EQ(InterfaceInput::Claims(c.point.ToVector2()), c.claimed);
  }
}
