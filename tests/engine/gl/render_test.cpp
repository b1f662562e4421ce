/*
 * Draws small scenes through the engine and judges them by the pixels read back. The tests share
 * one rhythm: set the screen size, build cameras and objects with the fixture's helpers, run
 * Frames(), then take Screen() and probe it at points counted from the lower left. State set on a
 * camera, material or setting lasts into the next Frames() call, so the order of steps inside a
 * test matters. Some tests compare two drawings of one scene with each other, and one compares
 * with a PNG kept on disk.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "GlTest.h"
#include "platform/layers.h"
#include "platform/particles.h"
#include "platform/ui.h"

namespace {

using gl_testing::Near;
using gl_testing::Text;
using platform::Color;
using platform::Color32;
using platform::Layers;
using platform::Vector3;

// Adds interface images to the shared GL fixture. GoogleTest builds a new fixture object for each
// test, so the canvas held here never carries over from one test to the next.
class Render : public gl_testing::GlWorld {
 protected:
  /// An image of a colour on the test's canvas, `position` and `size` in pixels from the lower left.
  platform::Image& MakeImage(Color color, platform::Vector2 position, platform::Vector2 size) {
    // The canvas is made on the first call and reused, so later images become its children in the
    // order of the calls. That order decides which image lies on top, and tests that stack images
    // rely on it.
    if (!_canvas) {
      _canvas = &platform::SceneObject::Create("Canvas");
      _canvas->AddComponent<platform::Canvas>();
      _canvas->AddComponent<platform::RectTransform>();
    }
    platform::SceneObject& object = platform::SceneObject::Create("Image", &_canvas->GetTransform());
    platform::RectTransform& rect = object.AddComponent<platform::RectTransform>();
    // Both anchors on the same corner make sizeDelta the full size rather than an addition to a
    // stretched one. With the pivot on that corner as well, the anchored position is the image's
    // own lower left corner.
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.pivot = {0, 0};
    rect.sizeDelta = size;
    rect.SetAnchoredPosition(position);
    platform::Image& made = object.AddComponent<platform::Image>();
    made.color = color;
    return made;
  }

 private:
  // Null until the first MakeImage call, so a test that asks for no image has no canvas in its
  // scene.
  platform::SceneObject* _canvas = nullptr;
};

TEST_F(Render, CullingMasksPickTheLayersEachHalfShows) {
  platform::Screen::SetSize(96, 128);
  const int32_t cam1 = Layers::NameToLayer("Cam1");
  const int32_t cam2 = Layers::NameToLayer("Cam2");
  platform::Camera& upper = MakeCamera({0, 0, -6}, {0, 0.5f, 1, 0.5f}, Color{0.2f, 0.2f, 0.2f, 1});
  upper.SetCullingMask(Layers::GetMask({"Default", "Cam1"}));
  platform::Camera& lower = MakeCamera({0, 0, -6}, {0, 0, 1, 0.5f}, Color{0.3f, 0.0f, 0.3f, 1});
  lower.SetCullingMask(Layers::GetMask({"Default", "Cam2"}));

  // One quad's layer and colour, and which of the two cameras is expected to show it. The four
  // rows cover every combination: both, upper only, lower only, neither.
  struct Case {
    const char* layer;
    Color color;
    bool upperSees, lowerSees;
  };
  const Case cases[] = {
      {"Default", Color::Red(), true, true},
      {"Cam1", Color::Green(), true, false},
      {"Cam2", Color::Blue(), false, true},
      {"Hidden", Color::Yellow(), false, false},
  };
  platform::Mesh& quad = platform::Primitives::Quad();
  // The centres run from -1.5 to 1.5 in steps of 1 and each quad is 0.8 wide, so 0.2 of background
  // stays between neighbours and a probe at one centre cannot hit the next quad.
  for (int i = 0; i < 4; ++i) {
    Shape(quad, Colored("Duoscope/Unlit", cases[i].color), {-1.5f + static_cast<float>(i), 0, 0},
          Layers::NameToLayer(cases[i].layer), {0.8f, 0.8f, 1});
  }
  Frames();
  const platform::RgbaImage screen = Screen();

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].layer);
    const Color32 expected = Color32::FromColor(cases[i].color);
    // Both cameras stand at the same place, but WorldToScreenPoint answers in pixels of the whole
    // screen, so the same world point gives a probe in the upper half for one camera and in the
    // lower half for the other.
    for (platform::Camera* camera : {&upper, &lower}) {
      const Vector3 p = camera->WorldToScreenPoint({-1.5f + static_cast<float>(i), 0, 0});
      const Color32 seen = At(screen, static_cast<int>(p.x), static_cast<int>(p.y));
      const bool sees = camera == &upper ? cases[i].upperSees : cases[i].lowerSees;
      // Comparing the match with the expectation, rather than only asking for a match, also fails
      // when a camera shows a quad its mask should leave out.
      EXPECT_EQ(Near(seen, expected), sees) << (camera == &upper ? "upper " : "lower ") << Text(seen);
    }
  }
  // Each camera cleared its own viewport only.
  EXPECT_TRUE(Near(At(screen, 2, 126), Color32::FromColor({0.2f, 0.2f, 0.2f, 1}))) << Text(At(screen, 2, 126));
  EXPECT_TRUE(Near(At(screen, 2, 66), Color32::FromColor({0.2f, 0.2f, 0.2f, 1})));
  // The seam lies at row 64, half of 128. Rows 66 and 61 are both close to it, so a clear that
  // spilled three rows into the other half would change one of these probes.
  EXPECT_TRUE(Near(At(screen, 2, 61), Color32::FromColor({0.3f, 0.0f, 0.3f, 1}))) << Text(At(screen, 2, 61));
  EXPECT_TRUE(Near(At(screen, 2, 1), Color32::FromColor({0.3f, 0.0f, 0.3f, 1})));
  (void)cam1;
  (void)cam2;
}

TEST_F(Render, ViewportsFollowTheRectangleAndDepthOrder) {
  platform::Screen::SetSize(64, 64);
  // The later (higher depth) camera draws over the earlier one where they overlap.
  platform::Camera& back = MakeCamera({0, 0, -5}, {0, 0, 1, 1}, Color::Blue());
  back.SetDepth(0);
  // On a 64 pixel screen a rectangle starting at 0.5 begins at pixel 32 and runs to 63 in both
  // directions, which the probes below rely on.
  platform::Camera& front = MakeCamera({0, 0, -5}, {0.5f, 0.5f, 0.5f, 0.5f}, Color::Green());
  front.SetDepth(1);
  Frames();
  const platform::RgbaImage screen = Screen();
  EXPECT_TRUE(Near(At(screen, 10, 10), {0, 0, 255, 255}));
  // Column 31 is the last one left of the front viewport, and (32, 32) is that viewport's first
  // pixel. Together they catch a rectangle that is off by a single column.
  EXPECT_TRUE(Near(At(screen, 31, 40), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(At(screen, 32, 32), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(At(screen, 63, 63), {0, 255, 0, 255}));
  front.SetDepth(-1);  // now drawn first, then covered
  Frames();
  EXPECT_TRUE(Near(At(Screen(), 50, 50), {0, 0, 255, 255}));
}

// Cameras that clear to one colour and tile the screen share one clear of it;
// any overlap or gap keeps each camera's own clear and the black between.
TEST_F(Render, EachCameraClearsItsOwnPartWhetherOrNotTheScreenClearDoesIt) {
  platform::Screen::SetSize(64, 64);
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  platform::Camera& back = MakeCamera({0, 0, -5}, {0, 0, 1, 0.5f}, grey);
  platform::Camera& front = MakeCamera({0, 0, -5}, {0, 0.5f, 1, 0.5f}, grey);
  front.SetDepth(1);
  front.SetCullingMask(Layers::GetMask({"Cam1"}));
  // The quad is on layer 0 while the front camera's mask holds only Cam1, so red can come from the
  // back camera alone and the front camera shows nothing but its grey clear. At 20 units wide and
  // 5 away the quad covers the back camera's whole view.
  Shape(platform::Primitives::Quad(), Colored("Duoscope/Unlit", Color::Red()), {0, 0, 0}, 0, {20, 20, 1});
  struct Case {
    const char* what;
    platform::Rect back;
    platform::Rect front;
    int x, y;
    Color32 expected;
  };
  // In rows of a 64 pixel screen, the halves are 0 to 31 and 32 to 63. In the overlap the front
  // covers 16 to 47, so row 24 belongs to both and row 60 to neither. In the gap the cameras take
  // 0 to 15 and 48 to 63, which leaves row 32 bare.
  const Case cases[] = {
      {"halves: the back camera's red below", {0, 0, 1, 0.5f}, {0, 0.5f, 1, 0.5f}, 32, 10, {255, 0, 0, 255}},
      {"halves: the front camera's grey above", {0, 0, 1, 0.5f}, {0, 0.5f, 1, 0.5f}, 32, 54, {128, 128, 128, 255}},
      // As many pixels as the screen, but overlapping, with a gap above.
      {"overlap: the front camera clears over the back's red", {0, 0, 1, 0.5f}, {0, 0.25f, 1, 0.5f}, 32, 24,
       {128, 128, 128, 255}},
      {"overlap: black above both", {0, 0, 1, 0.5f}, {0, 0.25f, 1, 0.5f}, 32, 60, {0, 0, 0, 255}},
      {"gap: black where no camera draws", {0, 0, 1, 0.25f}, {0, 0.75f, 1, 0.25f}, 32, 32, {0, 0, 0, 255}},
  };
  // The same two cameras serve all the cases and only their rectangles change, so the loop also
  // passes from a layout that tiles the screen to ones that do not. What an earlier case left on
  // the screen must not show through in the black probes.
  for (const Case& c : cases) {
    back.SetViewportRect(c.back);
    front.SetViewportRect(c.front);
    Frames();
    EXPECT_TRUE(Near(At(Screen(), c.x, c.y), c.expected, 2)) << c.what << ": " << Text(At(Screen(), c.x, c.y));
  }
}

TEST_F(Render, InterfaceImagesLieOverTheCamerasInOrder) {
  platform::Screen::SetSize(100, 100);
  MakeCamera({0, 0, -5}, {0, 0, 1, 1}, Color::Blue());
  MakeImage(Color::Red(), {0, 40}, {100, 20});          // a separator bar
  MakeImage(Color{1, 1, 1, 0.5f}, {50, 0}, {50, 100});  // a half-clear panel over it
  // It lies away from the bar and the panel, so the probe at (5, 5) sees the camera's blue unless
  // this image is drawn.
  platform::Image& hidden = MakeImage(Color::Green(), {0, 0}, {10, 10});
  hidden.SetEnabled(false);
  Frames();
  const platform::RgbaImage screen = Screen();
  EXPECT_TRUE(Near(At(screen, 10, 50), {255, 0, 0, 255})) << Text(At(screen, 10, 50));
  // Half-clear white over red keeps half of the red and adds half of the white: red stays 255,
  // while green and blue become 0.5 * 255, about 128. Over the blue background in the next probe
  // the same sum gives 128, 128, 255.
  EXPECT_TRUE(Near(At(screen, 75, 50), {255, 128, 128, 255}, 4)) << Text(At(screen, 75, 50));
  EXPECT_TRUE(Near(At(screen, 75, 10), {128, 128, 255, 255}, 4)) << Text(At(screen, 75, 10));
  EXPECT_TRUE(Near(At(screen, 5, 5), {0, 0, 255, 255})) << "a disabled image draws nothing";
  EXPECT_TRUE(Near(At(screen, 10, 70), {0, 0, 255, 255}));
}

// A box white in its middle whose rim, of other colours, fades out over four texels.
platform::Texture2D& SoftBox(bool mipChain) {
  constexpr int kSize = 24;
  platform::Texture2D& texture =
      platform::Texture2D::Create(kSize, kSize, platform::TextureFormat::RGBA32, mipChain);
  std::vector<Color32> pixels;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The distance in texels to the nearest side, 0 on the outermost ring. Values of 4 and more
      // form the solid middle, which runs from 4 to 19 both ways: 16 x 16 of the 24 x 24 texels.
      const int edge = std::min({x, y, kSize - 1 - x, kSize - 1 - y});
      if (edge >= 4) {
        pixels.push_back({255, 255, 255, 255});
      } else {
        // The rim's alpha climbs 40, 100, 160, 220 from the outside in, so no rim texel is opaque.
        // Green and blue vary with the position, so a shift in sampling changes the colour. The
        // largest value, 10 * 23 = 230, still fits a byte.
        pixels.push_back({200, static_cast<uint8_t>(10 * x), static_cast<uint8_t>(10 * y),
                          static_cast<uint8_t>(40 + 60 * edge)});
      }
    }
  }
  texture.SetPixels32(pixels);
  texture.Apply(false);
  return texture;
}

TEST_F(Render, WhatAnOpaqueImageHidesIsLeftOutAndItsWhiteDrawnPlainWithoutChangingAPixel) {
  platform::Screen::SetSize(120, 100);
  MakeCamera({0, 0, -5}, {0, 0, 1, 1}, Color::Blue());
  MakeImage(Color{1, 0.5f, 0, 0.6f}, {0, 0}, {120, 100});  // a half-clear backdrop
  MakeImage(Color::Green(), {30.3f, 20.6f}, {40, 40});     // opaque, and itself partly hidden
  // Off the pixel grid, tinted: its middle is drawn without the sprite, whose white it tints alike.
  platform::Image& box = MakeImage(Color{0.9f, 0.7f, 0.4f, 1}, {20.4f, 10.7f}, {77.3f, 61.9f});
  // A mipmapped copy of the sprite, drawn larger than it is, samples its first level just the same,
  // but the device counts none of it solid: nothing under it is left out, and it is drawn whole.
  auto draw = [&](bool mipChain) {
    // Each call gives the same image a new texture with the same texels. Position, size and tint
    // stay as they are, so the two drawings can differ only through the mip chain.
    box.sprite = SoftBox(mipChain);
    Frames();
    return Screen();
  };
  // The mipmapped drawing is the reference. The width of 0 checked after it proves that it really
  // took the path with nothing left out; otherwise the comparison below would set one path against
  // itself.
  const platform::RgbaImage whole = draw(true);
  EXPECT_EQ(Device().SolidTexels(*box.sprite.Get()).texels.width, 0);
  const platform::RgbaImage leftOut = draw(false);
  const engine::GlSolid solid = Device().SolidTexels(*box.sprite.Get());
  const engine::GlRect& texels = solid.texels;
  EXPECT_TRUE(texels.x == 4 && texels.y == 4 && texels.width == 16 && texels.height == 16)
      << texels.x << "," << texels.y << " " << texels.width << "x" << texels.height;
  EXPECT_EQ(solid.colour.g, 255);
  // Counts the pixels whose red, green or blue differ at all; alpha is not compared. The count has
  // to be exactly 0, so leaving out hidden parts may not cost even a rounding.
  int differ = 0;
  for (size_t i = 0; i < whole.pixels.size(); ++i) {
    const Color32 a = whole.pixels[i];
    const Color32 b = leftOut.pixels[i];
    differ += a.r != b.r || a.g != b.g || a.b != b.b;
  }
  EXPECT_EQ(differ, 0);
}

// The spread of luminance over a square: high for sharp stripes, low once blurred.
double Contrast(const platform::RgbaImage& image, int cx, int cy, int half) {
  // Finds the standard deviation in one pass from the sum and the sum of squares. A window half 0
  // and half 255 has mean 127.5 and gives 127.5, while a flat one gives 0. The square is 2 * half
  // + 1 pixels wide and has to lie inside the image, since pixels are indexed directly.
  double sum = 0, sumSquares = 0;
  int count = 0;
  for (int y = cy - half; y <= cy + half; ++y) {
    for (int x = cx - half; x <= cx + half; ++x) {
      const Color32 c = image.pixels[static_cast<size_t>(y * image.width + x)];
      const double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
      sum += l;
      sumSquares += l * l;
      ++count;
    }
  }
  const double mean = sum / count;
  // On a flat area rounding can bring the difference just below zero, and the square root would
  // then be NaN; the maximum keeps it at 0.
  return std::sqrt(std::max(0.0, sumSquares / count - mean * mean));
}

// One texel per cell, black where x + y is even. Point filtering keeps the cells hard-edged when
// the texture is enlarged, so softness in the drawing has to come from the blur and not from the
// sampling.
platform::Texture2D& Checker(int cells) {
  platform::Texture2D& texture = platform::Texture2D::Create(cells, cells);
  for (int y = 0; y < cells; ++y) {
    for (int x = 0; x < cells; ++x) texture.SetPixel(x, y, (x + y) % 2 ? Color::White() : Color::Black());
  }
  texture.filterMode = platform::FilterMode::Point;
  texture.Apply();
  return texture;
}

TEST_F(Render, DepthOfFieldBlursWhatIsOffFocusAndSparesWhatIsInFocus) {
  platform::Screen::SetSize(192, 192);
  renderer->Settings().depthOfFieldMaxRadius = 0.04f;
  platform::Camera& camera = MakeCamera({0, 0, 0});
  platform::Material& material = Colored("Duoscope/Unlit", Color::White());
  material.SetMainTexture(&Checker(6));
  // The same on-screen size at 5 and at 30 units: only the distance differs.
  Shape(platform::Primitives::Quad(), material, {-1.0f, 0, 5}, 0, {1.6f, 1.6f, 1});
  // 1.6 / 5 and 9.6 / 30 are both 0.32, and the offsets -1 / 5 and 6 / 30 are -0.2 and 0.2, so the
  // quads appear equally large on either side of the centre.
  Shape(platform::Primitives::Quad(), material, {6.0f, 0, 30}, 0, {9.6f, 9.6f, 1});
  const Vector3 nearCentre = camera.WorldToScreenPoint({-1.0f, 0, 5});
  const Vector3 farCentre = camera.WorldToScreenPoint({6.0f, 0, 30});
  auto draw = [&](bool depthOfField, float focus) {
    camera.SetDepthOfFieldEnabled(depthOfField);
    camera.SetFocusDistance(focus);
    Frames();
    return Screen();
  };
  // Returns the contrast at the near and at the far quad's centre, each over a square of 25 x 25
  // pixels. The centres are computed once above, which holds because the camera never moves.
  auto measure = [&](bool depthOfField, float focus) {
    const platform::RgbaImage screen = draw(depthOfField, focus);
    return std::pair{Contrast(screen, static_cast<int>(nearCentre.x), static_cast<int>(nearCentre.y), 12),
                     Contrast(screen, static_cast<int>(farCentre.x), static_cast<int>(farCentre.y), 12)};
  };
  // The sharp baseline. The later limits are fractions of these two values, so the test stops here
  // if the checker pattern is not clearly visible without blur.
  const auto [nearSharp, farSharp] = measure(false, 5);
  ASSERT_GT(nearSharp, 60);
  ASSERT_GT(farSharp, 60);

  const auto [nearFocused, farBlurred] = measure(true, 5);
  EXPECT_GT(nearFocused, 0.9 * nearSharp);
  EXPECT_LT(farBlurred, 0.5 * farSharp);

  // The edge of what is in focus stays as sharp as it is, though the blur
  // works on a coarser grid and the background beside it is blurred.
  {
    const platform::RgbaImage sharp = draw(false, 5);
    const platform::RgbaImage focused = draw(true, 5);
    // The near quad is centred at x = -1 and 1.6 wide, so its left edge is at -1.8. The loops
    // compare three columns on either side of it over 41 rows and keep the worst difference of any
    // channel.
    const Vector3 edge = camera.WorldToScreenPoint({-1.8f, 0, 5});
    int worst = 0;
    for (int y = static_cast<int>(nearCentre.y) - 20; y <= static_cast<int>(nearCentre.y) + 20; ++y) {
      for (int x = static_cast<int>(edge.x) - 3; x <= static_cast<int>(edge.x) + 3; ++x) {
        const Color32 a = At(sharp, x, y);
        const Color32 b = At(focused, x, y);
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      }
    }
    EXPECT_LE(worst, 24) << "the in-focus quad's left edge";
  }

  const auto [nearBlurred, farFocused] = measure(true, 30);  // focus moves: the blur follows it
  EXPECT_LT(nearBlurred, 0.5 * nearSharp);
  EXPECT_GT(farFocused, 0.9 * farSharp);

  // A narrower lens opening blurs less; a bad f-number draws sharp.
  camera.SetAperture(22);
  // The aperture stays set on the camera, so the measurements at its initial value have to come
  // before this point. The far quad is compared with farBlurred, taken at the same focus of 5.
  const auto [nearStopped, farLessBlurred] = measure(true, 5);
  EXPECT_GT(farLessBlurred, 1.3 * farBlurred);
  camera.SetAperture(0);
  const auto [nearNoLens, farNoLens] = measure(true, 5);
  EXPECT_GT(farNoLens, 0.9 * farSharp);
}

// The blur is drawn in tiles and leaves out those of background alone: wherever an edge lies against the
// tiles, its blur still spreads over the background beside it.
TEST_F(Render, DepthOfFieldSpreadsAnEdgeOverTheBackgroundWhereverItLies) {
  platform::Screen::SetSize(192, 192);
  renderer->Settings().depthOfFieldMaxRadius = 0.04f;
  platform::Camera& camera = MakeCamera({0, 0, 0});
  camera.SetFocusDistance(5);
  platform::SceneObject& far = Shape(platform::Primitives::Quad(), Colored("Duoscope/Unlit", Color::White()),
                                     {0, 0, 30}, 0, {9.6f, 40, 1});
  // The width on the screen of one world unit at distance 30. Dividing by it turns a shift in
  // pixels into a world offset.
  const float pixelsPerUnit = camera.WorldToScreenPoint({1, 0, 30}).x - camera.WorldToScreenPoint({0, 0, 30}).x;
  // Moves the quad in steps of 3 pixels from 0 to 30, so its right edge meets the tile grid at
  // eleven different places.
  for (int shift = 0; shift < 32; shift += 3) {
    const float x = static_cast<float>(shift) / pixelsPerUnit;
    far.GetTransform().SetPosition({x, 0, 30});
    camera.SetDepthOfFieldEnabled(false);
    Frames();
    const platform::RgbaImage sharp = Screen();
    camera.SetDepthOfFieldEnabled(true);
    Frames();
    const platform::RgbaImage blurred = Screen();
    const int right = static_cast<int>(camera.WorldToScreenPoint({x + 4.8f, 0, 30}).x);
    // The right edge lies half of 9.6, or 4.8, from the quad's centre. Two pixels beyond it the
    // sharp drawing shows only background, so a rise of more than 20 in red is blur that has
    // spread out of the quad.
    const Color32 before = At(sharp, right + 2, 96), after = At(blurred, right + 2, 96);
    EXPECT_GT(after.r, before.r + 20) << "2 pixels right of an edge at " << right;
  }
}

TEST_F(Render, ParticlesDrawAsCameraFacingSprites) {
  platform::Screen::SetSize(64, 64);
  MakeCamera({0, 0, -5});
  platform::SceneObject& object = platform::SceneObject::Create("Confetti");
  platform::ParticleSystem& system = object.AddComponent<platform::ParticleSystem>();
  system.Shape().SetShapeType(platform::ParticleShapeType::Point);
  // With no speed and a point as the source, the particles stay at the origin, in front of the
  // camera, and the middle of the screen is sure to be covered. The lifetime of 10 keeps them
  // alive through the few frames drawn.
  system.SetStartSpeed(0);
  system.SetStartSize(2);
  system.SetStartColor(Color::Magenta());
  system.SetStartLifetime(platform::MinMaxCurve::Constant(10));
  system.Emission().SetRateOverTime(100);
  Frames(3);
  ASSERT_GT(system.ParticleCount(), 0);
  const platform::RgbaImage screen = Screen();
  EXPECT_TRUE(Near(At(screen, 32, 32), {255, 0, 255, 255}, 8)) << Text(At(screen, 32, 32));
  EXPECT_TRUE(Near(At(screen, 2, 2), {0, 0, 0, 255}));
  // The system keeps its particles and only its layer changes, so a black centre afterwards comes
  // from the cameras' masks and not from an empty system.
  object.SetLayer(Layers::NameToLayer("Hidden"));
  for (platform::Camera* camera : platform::Camera::AllCameras()) camera->SetCullingMask(Layers::GetMask({"Default"}));
  Frames();
  EXPECT_TRUE(Near(At(Screen(), 32, 32), {0, 0, 0, 255})) << "a culled layer hides the particles too";
}

// A small scene of every kind of content, against a stored image.
TEST_F(Render, ADoubleSidedFaceSeenFromBehindIsLitAsItsFrontWouldBe) {
  platform::Screen::SetSize(64, 64);
  MakeCamera({0, 0, -3}, {0, 0, 1, 1}, Color::Black());
  // The light runs along +z, away from the camera: it falls on faces turned to the camera.
  platform::SceneObject& sun = platform::SceneObject::Create("Sun");
  sun.AddComponent<platform::Light>();
  platform::Material& material = Colored("Duoscope/Lit", Color{0.5f, 0.5f, 0.5f, 1});
  material.SetFloat("_DoubleSided", 1);
  // The plane faces +y: a quarter turn about x one way shows the camera its front, the other its back.
  platform::SceneObject& plane = Shape(platform::Primitives::Plane(), material, {0, 0, 0}, 0, {0.2f, 1, 0.2f});
  // Only the plane's turn differs between calls, with camera, light and material unchanged, so the
  // two colours can be compared directly.
  auto centre = [&](float turn) {
    plane.GetTransform().SetEulerAngles({turn, 0, 0});
    Frames(1);
    return At(Screen(), 32, 32);
  };
  const Color32 front = centre(-90);
  const Color32 back = centre(90);
  // Without this floor, a light that reached neither side would leave both equally dark and the
  // comparison below would still pass.
  EXPECT_GT(front.r, 150) << Text(front);
  EXPECT_TRUE(Near(back, front, 2)) << Text(back) << " from behind, " << Text(front) << " from the front";
}

TEST_F(Render, SmallSceneMatchesItsReferenceImage) {
  platform::Screen::SetSize(160, 240);
  platform::Camera& top = MakeCamera({0, 1.5f, -6}, {0, 0.5f, 1, 0.5f}, Color{0.55f, 0.7f, 0.9f, 1});
  top.GetTransform().SetEulerAngles({12, 0, 0});
  top.SetCullingMask(Layers::GetMask({"Default", "Cam1"}));
  platform::Camera& bottom = MakeCamera({2, 2, -5}, {0, 0, 1, 0.5f}, Color{0.3f, 0.3f, 0.35f, 1});
  bottom.GetTransform().LookAt({0, 0.3f, 0});

  platform::SceneObject& sun = platform::SceneObject::Create("Sun");
  sun.GetTransform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<platform::Light>().color = Color{1, 0.95f, 0.85f, 1};

  platform::Material& ground = Colored("Duoscope/Lit", Color{0.6f, 0.8f, 0.6f, 1});
  ground.SetMainTexture(&Checker(2));
  ground.SetMainTextureScale({4, 4});
  Shape(platform::Primitives::Plane(), ground, {0, -0.5f, 0}, 0, {0.6f, 1, 0.6f});
  platform::SceneObject& cube = Shape(platform::Primitives::Cube(), Colored("Duoscope/Lit", Color{0.9f, 0.2f, 0.2f, 1}),
                                      {-1, 0, 0});
  cube.GetTransform().SetEulerAngles({0, 30, 0});
  platform::Material& rainbow = platform::Material::Create(platform::Shader::Find("Custom/Rainbow"));
  Shape(platform::Primitives::Sphere(), rainbow, {1, 0, 0.5f});
  // This layer is missing from the top camera's mask, so the cylinder must not appear in the upper
  // view.
  Shape(platform::Primitives::Cylinder(), Colored("Duoscope/Unlit", Color{0.2f, 0.3f, 0.9f, 1}), {0, 0, 2},
        Layers::NameToLayer("Cam2"));

  platform::SceneObject& canvasObject = platform::SceneObject::Create("Canvas");
  canvasObject.AddComponent<platform::Canvas>();
  canvasObject.AddComponent<platform::RectTransform>();
  platform::SceneObject& bar = platform::SceneObject::Create("Separator", &canvasObject.GetTransform());
  platform::RectTransform& rect = bar.AddComponent<platform::RectTransform>();
  // Anchored from 0 to 1 across, the bar takes the canvas's full width and sizeDelta adds nothing
  // to it. Both vertical anchors sit at 0.5, so its height is the plain 4, laid at the seam
  // between the two views.
  rect.anchorMin = {0, 0.5f};
  rect.anchorMax = {1, 0.5f};
  rect.sizeDelta = {0, 4};
  bar.AddComponent<platform::Image>().color = Color{0.1f, 0.1f, 0.1f, 1};
  // The number of frames is part of the picture: whatever changes with time has to stand where it
  // stood when the reference was written. Changing it may call for a new reference.
  Frames(30);
  const platform::RgbaImage screen = Screen();

  const std::string reference = std::string(DUOSCOPE_REFERENCE_DIR) + "/small_scene.png";
  const char* update = std::getenv("DUOSCOPE_UPDATE_REFERENCES");
  // Only the exact value "1" rewrites the reference. The test then counts as skipped, not passed,
  // because nothing was compared.
  if (update && std::string(update) == "1") {
    platform::WritePngFile(reference, screen);
    GTEST_SKIP() << "wrote " << reference;
  }
  const platform::RgbaImage expected = platform::ReadPngFile(reference);
  // Equal sizes are required before the loop, which walks both images with one index.
  ASSERT_EQ(expected.width, screen.width);
  ASSERT_EQ(expected.height, screen.height);
  // Rasterisers may differ by a rounding on an edge pixel, never by a shape.
  constexpr int kTolerance = 6;
  int outside = 0;
  // The copy only supplies the size; the loop overwrites every pixel, black where the images agree
  // and magenta where they do not.
  platform::RgbaImage difference = screen;
  for (size_t i = 0; i < screen.pixels.size(); ++i) {
    const bool near = Near(screen.pixels[i], expected.pixels[i], kTolerance);
    outside += near ? 0 : 1;
    difference.pixels[i] = near ? Color32{0, 0, 0, 255} : Color32{255, 0, 255, 255};
  }
  // Both images are written as soon as one pixel is out of tolerance, even if the test still
  // passes by the limit below.
  if (outside > 0) {
    platform::WritePngFile(std::string(DUOSCOPE_TEST_OUTPUT_DIR) + "/small_scene_actual.png", screen);
    platform::WritePngFile(std::string(DUOSCOPE_TEST_OUTPUT_DIR) + "/small_scene_difference.png", difference);
  }
  // One pixel in 500 may differ: 160 * 240 = 38400 pixels allow 76.
  EXPECT_LE(outside, static_cast<int>(screen.pixels.size() / 500))
      << outside << " pixels differ by more than " << kTolerance << "; see " << DUOSCOPE_TEST_OUTPUT_DIR;
}

}  // namespace
