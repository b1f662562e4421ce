// The hint's guide: a ring round a part the view shows, following it; an
// arrow at the view's edge, pointing the way, for a part outside the view;
// gone after its time, or as soon as the part is selected.

#include <gtest/gtest.h>

#include "app/screens/HintGuide.h"
#include "app/screens/Ui.h"
#include "platform/render.h"
#include "platform/screen.h"
#include "puzzle/DifferentPart.h"
#include "support/TestWorld.h"

namespace {

using app::screens::HintGuide;
using app::screens::Place;
using platform::Vector2;
using platform::Vector3;

class HintGuideTest : public testing_support::TestWorld {
 protected:
  HintGuideTest() {
    platform::Screen::SetSize(1080, 2340);
    // The upper view of a play screen, looking along +z.
    platform::SceneObject& eye = platform::SceneObject::Create("Camera1");
    camera = &eye.AddComponent<platform::Camera>();
    camera->SetViewportRect({0, 0.5f, 1, 0.5f});
    camera->SetFieldOfView(50);
    platform::SceneObject& canvas = app::screens::ui::Canvas("Hud", 10);
    auto& ring = app::screens::ui::Rect(canvas, "HintRing", Place::At({0, 0}, {0, 0}, {200, 200}), platform::Color::White());
    auto& arrow = app::screens::ui::Rect(canvas, "HintArrow", Place::At({0, 0}, {0, 0}, {120, 120}), platform::Color::White());
    guide = &canvas.AddComponent<HintGuide>();
    guide->ring = ring;
    guide->arrow = arrow;
  }

  Duoscope::DifferentPart& PartAt(Vector3 position) {
    platform::SceneObject& object = platform::SceneObject::Create("Part");
    object.GetTransform().SetPosition(position);
    object.AddComponent<platform::MeshFilter>().SetSharedMesh(platform::Primitives::Cube());
    object.AddComponent<platform::MeshRenderer>();
    return object.AddComponent<Duoscope::DifferentPart>();
  }
  static Vector2 Centre(const platform::Image& image) {
    const platform::Rect r = image.GetComponent<platform::RectTransform>()->ScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  bool Active(const platform::Ref<platform::Image>& image) const { return image->GetSceneObject().ActiveInHierarchy(); }

  platform::Camera* camera = nullptr;
  HintGuide* guide = nullptr;
};

TEST_F(HintGuideTest, ARingFollowsAPartInViewUntilItsTimeIsUp) {
  Duoscope::DifferentPart& part = PartAt({0, 0, 10});
  Frames(1);
  guide->Show(part, *camera);
  Frames(1);
  ASSERT_TRUE(Active(guide->ring));
  EXPECT_FALSE(Active(guide->arrow));
  const Vector3 onScreen = camera->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(Centre(*guide->ring).x, onScreen.x, 2);
  EXPECT_NEAR(Centre(*guide->ring).y, onScreen.y, 2);

  part.GetTransform().SetPosition({2, 1, 10});
  Frames(1);
  // The middle of the part's box on the screen: near its centre's projection, off the axis.
  EXPECT_NEAR(Centre(*guide->ring).x, camera->WorldToScreenPoint({2, 1, 10}).x, 8) << "the ring follows";
  EXPECT_NEAR(Centre(*guide->ring).y, camera->WorldToScreenPoint({2, 1, 10}).y, 8) << "the ring follows";
  Frames(static_cast<int>(HintGuide::kSeconds * 60));
  EXPECT_FALSE(guide->Showing());
  EXPECT_FALSE(Active(guide->ring));
}

TEST_F(HintGuideTest, AnArrowAtTheViewsEdgePointsToAPartOutsideIt) {
  struct Case {
    Vector3 position;
    Vector2 direction;  // which edge, as a screen direction (behind the camera: the way to turn)
  };
  for (const Case& c : {Case{{40, 0, 10}, {1, 0}}, Case{{-40, 0, 10}, {-1, 0}}, Case{{0, 30, 10}, {0, 1}},
                        Case{{-5, 0, -10}, {-1, 0}}}) {
    Duoscope::DifferentPart& part = PartAt(c.position);
    Frames(1);
    guide->Show(part, *camera);
    Frames(1);
    EXPECT_FALSE(Active(guide->ring));
    ASSERT_TRUE(Active(guide->arrow));
    const platform::Rect view = camera->PixelRect();
    const Vector2 at = Centre(*guide->arrow);
    EXPECT_TRUE(view.Contains(at)) << "inside the view it hints in";
    const Vector2 middle{view.x + view.width / 2, view.y + view.height / 2};
    const Vector2 way = (at - middle).Normalized();
    EXPECT_GT(way.x * c.direction.x + way.y * c.direction.y, 0.9f) << c.position.x << "," << c.position.y << "," << c.position.z;
    guide->Hide();
    platform::Destroy(&part.GetSceneObject());
  }
}

TEST_F(HintGuideTest, ASelectedPartEndsTheHint) {
  Duoscope::DifferentPart& part = PartAt({0, 0, 10});
  Frames(1);
  guide->Show(part, *camera);
  Frames(1);
  part.Select();
  Frames(1);
  EXPECT_FALSE(guide->Showing());
  EXPECT_FALSE(Active(guide->ring));
}

}  // namespace
