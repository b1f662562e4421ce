#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "GlTest.h"
#include "engine/gl/Readback.h"
#include "platform/ui.h"

namespace {

using platform::Color;
using platform::Color32;
using platform::Vector3;

// A frame drawn in bands must be the frame drawn whole: two cameras with
// depth of field (their blur reaching across band edges), a camera without,
// an interface image and text lying across several bands.
class Bands : public gl_testing::GlWorld {
 protected:
  static platform::Texture2D& Stripes() {
    platform::Texture2D& texture = platform::Texture2D::Create(8, 8);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) texture.SetPixel(x, y, (x + 2 * y) % 3 ? Color::White() : Color{0.1f, 0.2f, 0.8f, 1});
    }
    texture.Apply();
    return texture;
  }

  void BuildScene() {
    renderer->Settings().depthOfFieldMaxRadius = 0.04f;  // a wide blur, so that bands need their margin
    platform::Material& material = Colored("Duoscope/Unlit", Color::White());
    material.SetMainTexture(&Stripes());
    // In focus, and far behind it: sharp edges and wide blur in every band.
    Shape(platform::Primitives::Quad(), material, {-0.6f, 0.2f, 5}, 0, {1.4f, 2.4f, 1});
    Shape(platform::Primitives::Quad(), material, {3.0f, -2.0f, 30}, 0, {14, 14, 1});
    Shape(platform::Primitives::Cube(), Colored("Duoscope/Unlit", Color::Red()), {0.8f, -0.6f, 9}, 0);
    for (float y : {0.0f, 0.5f}) {
      platform::Camera& camera = MakeCamera({0, 0, 0}, {0, y, 1, 0.5f}, Color{0.6f, 0.7f, 0.9f, 1});
      camera.SetDepthOfFieldEnabled(true);
      camera.SetFocusDistance(y == 0 ? 5.0f : 9.0f);
    }
    // A small camera over both halves, sharp, drawn last.
    MakeCamera({0, 0, -2}, {0.6f, 0.35f, 0.3f, 0.3f}, Color{0.2f, 0.5f, 0.2f, 1}).SetDepth(5);

    platform::SceneObject& canvas = platform::SceneObject::Create("Canvas");
    canvas.AddComponent<platform::Canvas>();
    canvas.AddComponent<platform::RectTransform>();
    platform::SceneObject& bar = platform::SceneObject::Create("Bar", &canvas.GetTransform());
    platform::RectTransform& barRect = bar.AddComponent<platform::RectTransform>();
    barRect.anchorMin = {0, 0.5f};
    barRect.anchorMax = {1, 0.5f};
    barRect.sizeDelta = {0, 10};
    bar.AddComponent<platform::Image>().color = Color{0.1f, 0.1f, 0.1f, 0.8f};
    platform::SceneObject& label = platform::SceneObject::Create("Label", &canvas.GetTransform());
    platform::RectTransform& labelRect = label.AddComponent<platform::RectTransform>();
    labelRect.sizeDelta = {110, 120};
    platform::Text& text = label.AddComponent<platform::Text>();
    text.text = "Bands of rows, drawn one by one";
    text.fontSize = 21;
    text.wrap = true;
    text.color = Color{1, 0.9f, 0.2f, 1};
  }

  std::vector<Color32> Drawn(const engine::ScreenBands& bands) {
    std::vector<Color32> pixels;
    engine::DrawScreenRows(*gl_testing::Shared().context, [&] { renderer->DrawFrame(); }, bands,
                           [&](std::span<const Color32> row) { pixels.insert(pixels.end(), row.begin(), row.end()); });
    return pixels;
  }
};

TEST_F(Bands, AFrameDrawnInBandsIsTheFrameDrawnWhole) {
  constexpr int kTolerance = 8;
  // Halves of 148 rows: whole 4 x 4 blocks, so the blur's quarter-size grid is the same in any band.
  const int width = 120;
  const int height = 296;
  platform::Screen::SetSize(width, height);
  BuildScene();
  const int margin = renderer->ScreenReach(height);
  const std::vector<Color32> whole = Drawn({.wholeUpTo = int64_t{width} * height, .rows = 16, .margin = margin});
  ASSERT_EQ(whole.size(), static_cast<size_t>(width) * height);

  // Bands of a few rows, bands not of whole blocks, one splitting the halves' edge, and
  // nearly the whole screen (a margin cut short at both of its ends).
  for (int rows : {16, 37, 148, 250}) {
    SCOPED_TRACE("bands of " + std::to_string(rows) + " rows");
    const std::vector<Color32> banded = Drawn({.wholeUpTo = 0, .rows = rows, .margin = margin});
    ASSERT_EQ(banded.size(), whole.size());
    // A band draws its part with the viewports moved by whole pixels, so a
    // vertex may snap to the rasteriser's sub-pixel grid one step away from
    // where the whole frame put it, and a texel coordinate of the blur may
    // round to a neighbouring filter weight: a pixel on an edge may change a
    // little, nothing moves.
    int differing = 0;
    int largest = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
      const int difference = std::max({std::abs(whole[i].r - banded[i].r), std::abs(whole[i].g - banded[i].g),
                                       std::abs(whole[i].b - banded[i].b)});
      differing += difference > 0;
      if (difference > largest) {
        largest = difference;
        if (difference > kTolerance) {
          ADD_FAILURE() << "pixel " << i % width << ", row " << i / width << " from the top: "
                        << gl_testing::Text(banded[i]) << " in bands, " << gl_testing::Text(whole[i]) << " whole";
        }
      }
    }
    EXPECT_LE(largest, kTolerance);
    EXPECT_LT(differing, static_cast<int>(whole.size()) / 50);
  }
  // The screen is whole again afterwards, and the game still sees its full size.
  EXPECT_EQ(gl_testing::Shared().context->ScreenBand().count, height);
  EXPECT_EQ(platform::Screen::Height(), height);
}

}  // namespace
