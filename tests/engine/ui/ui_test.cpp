/*
 * Checks the UI from layout to input: anchors, pivots and canvas scale place each element on the
 * screen, ray casts find the elements under a point, and buttons turn pointer presses into clicks.
 * Screen coordinates start at the bottom left with y pointing up. Elements created later under the
 * same parent lie on top of earlier ones, so the order of the Element calls matters to the
 * ray-cast test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/ui.h"
#include "support/TestWorld.h"

namespace {

using platform::Button;
using platform::Canvas;
using platform::EventSystem;
using platform::Image;
using platform::PointerEventData;
using platform::RaycastResult;
using platform::Rect;
using platform::RectTransform;
using platform::SceneObject;
using platform::Vector2;

// Gives each test a 1000 x 2000 screen, so expected rects are round numbers, and one event system
// created before the test body.
class Ui : public testing_support::TestWorld {
 protected:
  Ui() { platform::Screen::SetSize(1000, 2000); }

  // The rect transform is left at its defaults; on a root canvas its rect is the whole screen all
  // the same.
  SceneObject& CanvasObject(int sortingOrder = 0) {
    SceneObject& object = SceneObject::Create("canvas");
    object.AddComponent<Canvas>().sortingOrder = sortingOrder;
    object.AddComponent<RectTransform>();
    return object;
  }

  // An element under `parent` with a rect transform and, optionally, an image.
  RectTransform& Element(const std::string& name, SceneObject& parent, Vector2 anchorMin, Vector2 anchorMax,
                         Vector2 sizeDelta, bool withImage = true) {
    SceneObject& object = SceneObject::Create(name, &parent.GetTransform());
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.sizeDelta = sizeDelta;
    // Ray casts hit the image, so an element without one takes part in layout but is not listed.
    if (withImage) object.AddComponent<Image>();
    return rect;
  }

  std::vector<std::string> NamesAt(Vector2 position) {
    PointerEventData data(EventSystem::Current());
    data.position = position;
    std::vector<RaycastResult> results{RaycastResult{}};  // replaced, not appended to
    system.RaycastAll(data, results);
    std::vector<std::string> names;
    for (const RaycastResult& result : results) names.push_back(result.sceneObject->Name());
    return names;
  }

  EventSystem& system = SceneObject::Create("events").AddComponent<EventSystem>();
};

TEST_F(Ui, NestedRectsAreLaidOutFromTheirAnchorsPivotAndPosition) {
  SceneObject& canvas = CanvasObject();
  // The lower half of the screen, stretched.
  RectTransform& panel = Element("panel", canvas, {0, 0}, {1, 0.5f}, {0, 0});
  // 200 x 100 about the panel's centre, moved right and up.
  RectTransform& box = Element("box", panel.GetSceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100});
  // The panel's centre is (500, 500), so the box is centred at (600, 550) and its lower left
  // corner lies at (500, 500).
  box.SetAnchoredPosition({100, 50});
  // Bottom-left pivot, anchored to the box's top edge.
  RectTransform& tab = Element("tab", box.GetSceneObject(), {0, 1}, {1, 1}, {-20, 10});
  // The anchors span the box's top edge, 200 wide and 0 high; sizeDelta adds to that, giving 180 x
  // 10. With its pivot at the bottom left, the tab starts at the edge's left end, (500, 600).
  tab.pivot = {0, 0};

  EXPECT_EQ(canvas.GetComponent<RectTransform>()->ScreenRect(), (Rect{0, 0, 1000, 2000}));
  EXPECT_EQ(panel.ScreenRect(), (Rect{0, 0, 1000, 1000}));
  // Rect() is measured from the element's own pivot, RectInParent() from the parent's. The box's
  // corner falls on the panel's centre, hence its (0, 0) there.
  EXPECT_EQ(panel.Rect(), (Rect{-500, -500, 1000, 1000}));
  EXPECT_EQ(box.RectInParent(), (Rect{0, 0, 200, 100}));
  EXPECT_EQ(box.Rect(), (Rect{-100, -50, 200, 100}));
  EXPECT_EQ(box.ScreenRect(), (Rect{500, 500, 200, 100}));
  EXPECT_EQ(tab.ScreenRect(), (Rect{500, 600, 180, 10}));
  EXPECT_EQ(tab.ParentRectTransform(), &box);
  EXPECT_EQ(panel.ParentRectTransform(), canvas.GetComponent<RectTransform>());
}

TEST_F(Ui, ASeparatorAtItsParentsCentreLeavesViewAtHalfBothHeights) {
  SceneObject& canvas = CanvasObject();
  RectTransform& separator = Element("separator", canvas, {0, 0.5f}, {1, 0.5f}, {0, 40});
  const float parentHeight = separator.ParentRectTransform()->Rect().height;
  // 20 + 1000 = 1020 above the parent's centre at y 1000 puts the separator's centre at 2020 and
  // its lower edge, 20 below, at 2000.
  separator.SetAnchoredPosition({0, separator.Rect().height * 0.5f + parentHeight * 0.5f});
  EXPECT_EQ(separator.ScreenRect().YMin(), 2000.0f);  // its lower edge on the screen's top
}

TEST_F(Ui, TheRayCastListsTheElementsUnderThePointTopmostFirst) {
  SceneObject& canvas = CanvasObject();
  RectTransform& panel = Element("panel", canvas, {0, 0}, {1, 0.5f}, {0, 0});
  // Covers x 300 to 700 and y 400 to 600, while the icon covers only 450 to 550 both ways, so the
  // probe at (350, 500) hits the button and misses the icon.
  Element("button", panel.GetSceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
  RectTransform& icon = Element("icon", panel.GetSceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
  icon.GetSceneObject().SetTag("Icon");
  // The frame, the hidden element and the spacer lie over the icon but must not be listed: the
  // first is no raycast target, the second is inactive, the third has no image.
  Element("frame", panel.GetSceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100})
      .GetComponent<Image>()->raycastTarget = false;
  Element("hidden", panel.GetSceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}).GetSceneObject().SetActive(false);
  Element("spacer", panel.GetSceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, false);
  // A canvas drawn above the first one.
  SceneObject& popup = CanvasObject(5);
  Element("toast", popup, {0, 0}, {1, 0.5f}, {0, 0});

  // The higher sorting order comes first, then within a canvas later siblings before earlier ones
  // and children before their parent.
  EXPECT_EQ(NamesAt({500, 500}), (std::vector<std::string>{"toast", "icon", "button", "panel"}));
  EXPECT_EQ(NamesAt({350, 500}), (std::vector<std::string>{"toast", "button", "panel"}));
  EXPECT_EQ(NamesAt({500, 1500}), (std::vector<std::string>{}));

  PointerEventData data(&system);
  data.position = {500, 500};
  std::vector<RaycastResult> results;
  system.RaycastAll(data, results);
  EXPECT_TRUE(results[1].sceneObject->CompareTag("Icon"));

  popup.GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(NamesAt({500, 500}), (std::vector<std::string>{"icon", "button", "panel"}));
}

TEST_F(Ui, AButtonClickRunsItsListenersInOrderWhileItCanBeClicked) {
  SceneObject& canvas = CanvasObject();
  Button& button = Element("button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100})
                       .GetSceneObject()
                       .AddComponent<Button>();
  std::vector<int> calls;
  button.OnClick().AddListener([&] { calls.push_back(1); });
  // Adding a listener from inside a listener must not disturb the call in progress: the first
  // click gives 1 and 2, without 3.
  button.OnClick().AddListener([&] {
    calls.push_back(2);
    button.OnClick().AddListener([&] { calls.push_back(3); });  // waits for the next click
  });
  button.Click();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));

  calls.clear();
  button.interactable = false;
  button.Click();
  // Set back to true so that the second click can be refused only because the object is inactive.
  button.interactable = true;
  button.GetSceneObject().SetActive(false);
  button.Click();
  EXPECT_TRUE(calls.empty());
}

TEST_F(Ui, PressingAndReleasingThePointerOverAButtonClicksIt) {
  SceneObject& canvas = CanvasObject();
  Button& button = Element("button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100})
                       .GetSceneObject()
                       .AddComponent<Button>();
  int clicks = 0;
  button.OnClick().AddListener([&] { ++clicks; });

  // The button covers x 400 to 600 and y 950 to 1050. Frames run between press and release so that
  // the event system sees them as separate events.
  input.Press({500, 1000, 0});
  Frames();
  input.Release();
  Frames();
  EXPECT_EQ(clicks, 1);

  // Released away from the button: no click.
  input.Press({500, 1000, 0});
  Frames();
  input.MoveTo({100, 100, 0});
  input.Release();
  Frames();
  EXPECT_EQ(clicks, 1);
}

TEST(CanvasScale, TheReferenceResolutionMeetsTheScreenAsTheMatchModeSays) {
  using Match = Canvas::ScreenMatchMode;
  const Vector2 reference{1080, 2340};
  struct Case {
    Vector2 screen;
    Match mode;
    float match;
    float scale;
  };
  // The width ratio is screen width / 1080 and the height ratio screen height / 2340. Expand takes
  // the smaller, Shrink the larger, and the match value blends from width (0) to height (1).
  // Halfway between 2 and 1 in log space is the square root of 2, where a plain average would give
  // 1.5.
  const Case cases[] = {
      {{1080, 2340}, Match::MatchWidthOrHeight, 0, 1},
      {{540, 1170}, Match::MatchWidthOrHeight, 0, 0.5f},
      {{540, 1170}, Match::Expand, 0, 0.5f},
      {{2160, 4680}, Match::Shrink, 0, 2},
      // A square screen: the width says 1, the height 1080 / 2340.
      {{1080, 1080}, Match::MatchWidthOrHeight, 0, 1},
      {{1080, 1080}, Match::MatchWidthOrHeight, 1, 1080.0f / 2340.0f},
      {{1080, 1080}, Match::Expand, 0, 1080.0f / 2340.0f},
      {{1080, 1080}, Match::Shrink, 0, 1},
      // Twice as wide: halfway between the width's 2 and the height's 1, in log space.
      {{2160, 2340}, Match::MatchWidthOrHeight, 0.5f, 1.41421356f},
      {{2160, 2340}, Match::MatchWidthOrHeight, 7, 1},  // clamped to 1
      {{0, 2340}, Match::Expand, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y << " " << platform::EnumName(c.mode) << " "
                                    << c.match);
    EXPECT_NEAR(Canvas::ScaleFor(c.screen, reference, c.mode, c.match), c.scale, 1e-5f);
  }
  EXPECT_EQ(Canvas::ScaleFor({1080, 2340}, {0, 2340}, Match::Shrink), 1.0f);
}

TEST_F(Ui, ACanvasThatScalesWithTheScreenKeepsItsLayoutsProportionsAndHits) {
  SceneObject& fixed = CanvasObject();
  RectTransform& fixedButton = Element("fixed", fixed, {0.5f, 0.5f}, {0.5f, 0.5f}, {540, 200});
  SceneObject& scaled = CanvasObject();
  Canvas& canvas = *scaled.GetComponent<Canvas>();
  canvas.uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = {1080, 2340};
  // No image here, so the panel cannot appear in the hit lists below and an empty list means the
  // button was missed.
  RectTransform& panel = Element("panel", scaled, {0, 0}, {1, 0.5f}, {0, 0}, false);
  RectTransform& button = Element("button", panel.GetSceneObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {540, 200});
  button.SetAnchoredPosition({0, 100});
  // A canvas inside another takes the outer one's scale, whatever its own says.
  SceneObject& inner = SceneObject::Create("inner", &panel.GetTransform());
  inner.AddComponent<Canvas>().scaleFactor = 3;
  auto& innerRect = inner.AddComponent<RectTransform>();
  innerRect.sizeDelta = {100, 100};

  struct Case {
    int width, height;
    float scale;
  };
  for (const Case& c : {Case{1080, 2340, 1}, Case{540, 1170, 0.5f}}) {
    SCOPED_TRACE(c.width);
    platform::Screen::SetSize(c.width, c.height);
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    EXPECT_EQ(canvas.ScreenScale(), c.scale);
    EXPECT_EQ(innerRect.ScreenScale(), c.scale);
    EXPECT_EQ(inner.GetComponent<Canvas>()->ScreenScale(), c.scale);
    // Half the screen's width, its centre raised 100 units from the lower half's.
    EXPECT_EQ(button.ScreenRect(), (Rect{w / 4, h / 4, w / 2, 200 * c.scale}));
    // In the canvas's own units the button stays the same at both sizes; just its screen rect
    // shrinks, from 540 x 200 to 270 x 100 pixels.
    EXPECT_EQ(button.Rect(), (Rect{-270, -100, 540, 200}));
    EXPECT_EQ(panel.Rect().width, 1080.0f);
    EXPECT_EQ(innerRect.ScreenRect().width, 100 * c.scale);
    // The pointer finds the button where it is drawn.
    EXPECT_EQ(NamesAt({w / 2, h / 4 + 190 * c.scale}), (std::vector<std::string>{"button"}));
    // The button spans 0 to 200 units above h / 4, so 190 is just inside its upper edge and 210
    // just outside.
    EXPECT_EQ(NamesAt({w / 2, h / 4 + 210 * c.scale}), (std::vector<std::string>{}));
    // The canvas left at its default keeps a pixel to a unit.
    EXPECT_EQ(fixedButton.ScreenRect(), (Rect{w / 2 - 270, h / 2 - 100, 540, 200}));
  }
}

TEST_F(Ui, TheCurrentEventSystemIsTheOneEnabledLast) {
  EXPECT_EQ(EventSystem::Current(), &system);
  EXPECT_EQ(system.PixelDragThreshold(), 10);
  EventSystem& second = SceneObject::Create("events 2").AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::Current(), &second);
  second.SetEnabled(false);
  EXPECT_EQ(EventSystem::Current(), &system);
  // Destroying the object takes its system out at once, before a frame runs; with the second one
  // disabled, none is left. The system reference must not be used after this.
  platform::Destroy(system.GetSceneObject());
  EXPECT_EQ(EventSystem::Current(), nullptr);
}

}  // namespace
