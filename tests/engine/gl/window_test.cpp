// The SDL window and its input, where an X display is at hand (Xvfb will do).

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/gl/GlDevice.h"
#include "engine/gl/RenderSystem.h"
#include "engine/window/SdlInput.h"
#include "engine/window/SdlWindow.h"
#include "platform/layers.h"
#include "platform/particles.h"
#include "platform/screen.h"
#include "platform/ui.h"
#include "support/TestWorld.h"

namespace {

using platform::Color;

// SDL reports what the display does as events, and the tests push hand-made ones into the same
// queue; Frames() then turns what is queued into the state that platform::Screen and
// platform::Input show. Each member is built from or for the ones above it, so destruction runs
// backwards and the window goes last.
class Window : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    // A skip in SetUp leaves everything below unmade and the test body unrun, yet gtest still
    // calls TearDown, which is why that checks renderer for null.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under Xvfb to test the window)";
    window = engine::SdlWindow::Create({.title = "Duoscope test", .width = 270, .height = 585, .vsync = false});
    device = std::make_unique<engine::GlDevice>(*window);
    renderer = std::make_unique<engine::RenderSystem>(*device);
    world.AddSystem(*renderer);
    sdlInput = std::make_unique<engine::SdlInput>(window.get());
    // The world gets a bare pointer while sdlInput keeps ownership, so TearDown has to put the
    // base fixture's input back before the members are destroyed.
    world.SetInput(sdlInput.get());
    // The display's own events about the new window (enter, motion) go first.
    for (int i = 0; i < 5; ++i) {
      SDL_Delay(10);
      Frames();
    }
  }
  void TearDown() override {
    if (renderer) world.RemoveSystem(*renderer);
    world.SetInput(&input);
    // The screen state is static and would carry this window's size into the next test.
    platform::Screen::ResetToDefaults();
  }

  // SDL copies the event into its queue, so a test may change the same struct and push it again.
  static void Push(SDL_Event event) { SDL_PushEvent(&event); }

  std::unique_ptr<engine::SdlWindow> window;
  std::unique_ptr<engine::GlDevice> device;
  std::unique_ptr<engine::RenderSystem> renderer;
  std::unique_ptr<engine::SdlInput> sdlInput;
};

TEST_F(Window, TheScreenFollowsTheWindow) {
  EXPECT_EQ(platform::Screen::Width(), window->Metrics().width);
  EXPECT_EQ(platform::Screen::Height(), window->Metrics().height);
  SDL_SetWindowSize(window->Handle(), 300, 600);
  // The X server resizes in its own time, so the new size is awaited for up to 20 rounds of 10 ms.
  // The loop ends early once the width is 300, and a resize that does not come fails below instead
  // of hanging.
  for (int i = 0; i < 20 && platform::Screen::Width() != 300; ++i) {
    SDL_Delay(10);
    Frames();
  }
  EXPECT_EQ(platform::Screen::Width(), 300);
  EXPECT_EQ(platform::Screen::Height(), 600);
}

TEST_F(Window, F11AndAltEnterToggleFullscreen) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(window->Handle());
  key.key.keysym.sym = SDLK_F11;
  Push(key);
  Frames();
  // SDL_WINDOW_FULLSCREEN_DESKTOP has more than one bit and includes SDL_WINDOW_FULLSCREEN, so a
  // nonzero result accepts either fullscreen mode, while the zero wanted at the end means that
  // neither bit is left.
  EXPECT_NE(SDL_GetWindowFlags(window->Handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.mod = KMOD_LALT;
  Push(key);
  Frames();
  EXPECT_EQ(SDL_GetWindowFlags(window->Handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

// Phone proportions, within 90 % of the usable height, or of the width on a
// narrow display; never too small to play.
TEST(WindowSize, FitsTheDisplay) {
  struct Case {
    engine::WindowSize usable;
    engine::WindowSize fitted;
  };
  // The shape is 6 to 13. For 1920 x 1040 the height rules: 0.9 * 1040 = 936, and 936 * 6 / 13 =
  // 432. For 400 x 2000 that would be 1800 high and 830 wide, so the width rules: 0.9 * 400 = 360,
  // and 360 * 13 / 6 = 780. For 100 x 100 the minimum of 160 x 347 wins, although it is larger
  // than the display.
  for (const Case c : {Case{{1920, 1040}, {432, 936}}, Case{{3840, 2120}, {880, 1908}}, Case{{400, 2000}, {360, 780}},
                       Case{{100, 100}, {160, 347}}}) {
    SCOPED_TRACE(std::to_string(c.usable.width) + "x" + std::to_string(c.usable.height));
    EXPECT_EQ(engine::FitToDisplay(c.usable), c.fitted);
  }
}

TEST_F(Window, MouseWheelAndKeysFillTheSnapshotWithYFromTheBottom) {
  const float height = static_cast<float>(platform::Screen::Height());
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.windowID = SDL_GetWindowID(window->Handle());
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 10;
  down.button.y = 20;
  Push(down);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // The integer wheel.y stays 0, so the 2 expected below has to come from preciseY.
  wheel.wheel.preciseY = 2.0f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(wheel);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  // Just the scancode is set and the key symbol stays 0, so GetKey must work from the key's place
  // on the keyboard; the fullscreen test fills in the symbol instead.
  key.key.keysym.scancode = SDL_SCANCODE_LEFT;
  Push(key);
  Frames();
  const platform::InputState& state = platform::Input::State();
  EXPECT_TRUE(state.pointerWentDown);
  EXPECT_TRUE(state.pointerHeld);
  EXPECT_FLOAT_EQ(state.pointerPosition.x, 10.0f * window->PixelScale());
  // SDL counts rows from the top and the snapshot from the bottom: at a height of 585 and a scale
  // of 1, row 20 becomes 585 - 1 - 20 = 564. The 1 makes the top row height - 1 and the bottom row
  // 0.
  EXPECT_FLOAT_EQ(state.pointerPosition.y, height - 1.0f - 20.0f * window->PixelScale());
  EXPECT_FLOAT_EQ(state.wheelDelta.y, 2.0f);
  EXPECT_TRUE(platform::Input::GetKey(platform::KeyCode::LeftArrow));

  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  Push(up);
  Frames();
  EXPECT_TRUE(platform::Input::PointerWentUp());
  EXPECT_FALSE(platform::Input::PointerHeld());
  EXPECT_FLOAT_EQ(platform::Input::WheelDelta().y, 0.0f) << "the wheel counts one frame only";
  EXPECT_TRUE(platform::Input::GetKey(platform::KeyCode::LeftArrow)) << "a held key stays held";
}

TEST_F(Window, AClickWithinOneFrameIsHeldForThatFrameAndReleasedInTheNext) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.windowID = SDL_GetWindowID(window->Handle());
  down.button.button = SDL_BUTTON_LEFT;
  Push(down);
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  Push(up);
  Frames();
  EXPECT_TRUE(platform::Input::PointerWentDown());
  EXPECT_TRUE(platform::Input::PointerHeld());
  EXPECT_FALSE(platform::Input::PointerWentUp());
  // Nothing new is pushed here: the release seen now was held over from the frame before, so code
  // that polls once a frame gets to see the press.
  Frames();
  EXPECT_FALSE(platform::Input::PointerWentDown());
  EXPECT_FALSE(platform::Input::PointerHeld());
  EXPECT_TRUE(platform::Input::PointerWentUp());
}

TEST_F(Window, TouchesArriveOnceAndLeadThePointer) {
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 77;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  Push(finger);
  Frames();
  ASSERT_EQ(platform::Input::TouchCount(), 1);
  const platform::Touch touch = platform::Input::GetTouch(0);
  EXPECT_EQ(touch.fingerId, 0);
  EXPECT_EQ(touch.phase, platform::TouchPhase::Began);
  // Finger coordinates run from 0 to 1 from the top left, so 0.25 down is 0.75 up: at 585 high,
  // 438.75 - 1 = 437.75.
  EXPECT_NEAR(touch.position.y, platform::Screen::Height() * 0.75f - 1.0f, 0.01f);
  EXPECT_TRUE(platform::Input::PointerWentDown());
  Frames();
  EXPECT_EQ(platform::Input::GetTouch(0).phase, platform::TouchPhase::Stationary);
  finger.type = SDL_FINGERUP;
  Push(finger);
  Frames();
  EXPECT_EQ(platform::Input::GetTouch(0).phase, platform::TouchPhase::Ended);
  EXPECT_TRUE(platform::Input::PointerWentUp());
  // An ended touch is listed for one frame, so that its end can be read, and is gone in the next.
  Frames();
  EXPECT_EQ(platform::Input::TouchCount(), 0);
}

TEST_F(Window, ATapWithinOneFrameBeginsInThatFrameAndEndsInTheNext) {
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 78;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  Push(finger);
  finger.type = SDL_FINGERUP;
  Push(finger);
  Frames();
  ASSERT_EQ(platform::Input::TouchCount(), 1);
  EXPECT_EQ(platform::Input::GetTouch(0).phase, platform::TouchPhase::Began);
  EXPECT_TRUE(platform::Input::PointerWentDown());
  Frames();
  ASSERT_EQ(platform::Input::TouchCount(), 1);
  EXPECT_EQ(platform::Input::GetTouch(0).phase, platform::TouchPhase::Ended);
  EXPECT_TRUE(platform::Input::PointerWentUp());
  Frames();
  EXPECT_EQ(platform::Input::TouchCount(), 0);
}

// A split-screen scene drawn in the window and saved as the screen shows it.
TEST_F(Window, DrawsASplitScreenSceneAndSavesAScreenshot) {
  const int32_t cam1 = platform::Layers::NameToLayer("Cam1");
  const int32_t cam2 = platform::Layers::NameToLayer("Cam2");
  auto camera = [&](platform::Rect viewport, int32_t layer, platform::Vector3 position) -> platform::Camera& {
    platform::SceneObject& object = platform::SceneObject::Create("Camera");
    object.GetTransform().SetPosition(position);
    object.GetTransform().LookAt({0, 0, 0});
    platform::Camera& made = object.AddComponent<platform::Camera>();
    made.SetViewportRect(viewport);
    // Each camera sees the Default layer and one of its own, so the sphere and the cylinder, both
    // at (1, 0, 0), each show in one half of the screen.
    made.SetCullingMask(platform::Layers::GetMask({"Default", platform::Layers::LayerToName(layer)}));
    // From (0, 2, -6) to the origin is the root of 40, about 6.3; the far cube at (2, 0, 6) lies
    // about 12.3 away, well off the focus of the camera with depth of field.
    made.SetFocusDistance(platform::Vector3::Distance(position, {0, 0, 0}));
    return made;
  };
  camera({0, 0.5f, 1, 0.5f}, cam1, {0, 2, -6});
  camera({0, 0, 1, 0.5f}, cam2, {0, 2, -6}).SetDepthOfFieldEnabled(true);
  platform::SceneObject& sun = platform::SceneObject::Create("Sun");
  sun.GetTransform().SetEulerAngles({45, -35, 0});
  sun.AddComponent<platform::Light>();
  auto shape = [&](platform::Mesh& mesh, const char* shader, Color color, platform::Vector3 at, int32_t layer) {
    platform::SceneObject& object = platform::SceneObject::Create("Shape");
    object.SetLayer(layer);
    object.GetTransform().SetPosition(at);
    object.AddComponent<platform::MeshFilter>().SetSharedMesh(mesh);
    platform::Material& material = platform::Material::Create(platform::Shader::Find(shader));
    material.SetColor(color);
    object.AddComponent<platform::MeshRenderer>().SetSharedMaterial(material);
  };
  shape(platform::Primitives::Plane(), "Duoscope/Lit", {0.7f, 0.75f, 0.7f, 1}, {0, -0.5f, 0}, 0);
  shape(platform::Primitives::Cube(), "Duoscope/Lit", {0.9f, 0.3f, 0.2f, 1}, {-1, 0, 0}, 0);
  shape(platform::Primitives::Sphere(), "Duoscope/Lit", {0.3f, 0.6f, 0.9f, 1}, {1, 0, 0}, cam1);
  shape(platform::Primitives::Cylinder(), "Custom/Rainbow", Color::White(), {1, 0, 0}, cam2);
  shape(platform::Primitives::Cube(), "Duoscope/Lit", {0.9f, 0.9f, 0.3f, 1}, {2, 0, 6}, 0);
  platform::SceneObject& confetti = platform::SceneObject::Create("Confetti");
  confetti.GetTransform().SetPosition({0, 1.5f, 0});
  platform::ParticleSystem& particles = confetti.AddComponent<platform::ParticleSystem>();
  particles.SetStartSize(0.15f);
  particles.SetStartSpeed(1.0f);
  particles.SetStartColor(Color{1, 0.4f, 0.8f, 1});
  particles.Emission().SetRateOverTime(200);
  platform::SceneObject& canvas = platform::SceneObject::Create("Canvas");
  canvas.AddComponent<platform::Canvas>();
  canvas.AddComponent<platform::RectTransform>();
  platform::SceneObject& bar = platform::SceneObject::Create("Separator", &canvas.GetTransform());
  platform::RectTransform& rect = bar.AddComponent<platform::RectTransform>();
  rect.anchorMin = {0, 0.5f};
  rect.anchorMax = {1, 0.5f};
  rect.sizeDelta = {0, 8};
  bar.AddComponent<platform::Image>().color = Color{0.1f, 0.1f, 0.12f, 1};

  for (int i = 0; i < 30; ++i) {
    Frames();
    window->Present();
  }
  Frames();  // drawn and not yet swapped: the back buffer holds this frame
  const std::string path = std::string(DUOSCOPE_TEST_OUTPUT_DIR) + "/window_screenshot.png";
  // After a swap the back buffer's content is undefined, so the save has to come before this frame
  // is presented.
  window->SaveScreenshot(path);
  const platform::RgbaImage shot = platform::ReadPngFile(path);
  EXPECT_EQ(shot.width, platform::Screen::Width());
  // Column 5 of the middle row: at 270 x 585 that is index 292 * 270 + 5 = 78845. The bar's red of
  // 0.1 comes to about 26 of 255, under the bound of 40.
  const platform::Color32 middle = shot.pixels[static_cast<size_t>(shot.height / 2) * shot.width + 5];
  EXPECT_LT(middle.r, 40) << "the separator bar lies across the middle";
}

}  // namespace
