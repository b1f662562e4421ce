// The demo levels and `duoscope validate`: each demo level is finished by
// autoplay's logic (headless, nothing drawn) and passes validate; small bad
// levels each give their fault and exit status 2.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "app/Autoplay.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "behaviours/AutoRotation.h"
#include "behaviours/AutoRotationWithAudio.h"
#include "behaviours/AutoTiling.h"
#include "behaviours/MoveByKey.h"
#include "behaviours/ObjectDragger.h"
#include "behaviours/SimpleWater.h"
#include "engine/core/Context.h"
#include "engine/core/ScriptedInput.h"
#include "engine/level/Level.h"
#include "platform/application.h"
#include "platform/enum.h"
#include "platform/layers.h"
#include "platform/screen.h"

namespace {

const std::string kContent = DUOSCOPE_SOURCE_DIR "/content/levels/";
const std::string kData = DUOSCOPE_SOURCE_DIR "/tests/app/data/";
const std::string kBuild = DUOSCOPE_SOURCE_DIR "/content/build.json";
constexpr long kFrameLimit = 36'000;

struct Play {
  std::string level;  // a path
  std::string mode;   // empty: the level's own
};

std::string NameOf(const std::string& level) {
  const std::string file = std::filesystem::path(level).filename().string();
  return file.substr(0, file.find('.'));
}

// Plays a level as `duoscope run --autoplay` does, without drawing.
void Finish(const Play& play) {
  engine::ScopedContext context;
  platform::Screen::SetSize(1080, 2340);
  app::SessionSettings settings;
  settings.level = play.level;
  if (!play.mode.empty()) settings.mode = platform::EnumFromName<Duoscope::DuoscopeUIHandler::CameraMovementMode>(play.mode);
  {
    app::Session session(settings);
    engine::ScriptedInput input;
    session.SetInput(&input);
    app::Autoplay autoplay(session, input);
    for (long frame = 0; frame < kFrameLimit && !autoplay.Finished() && !autoplay.GaveUp(); ++frame) {
      autoplay.BeforeFrame();
      if (autoplay.Finished() || autoplay.GaveUp()) break;
      session.Step(1.0 / 60.0);
    }
    EXPECT_TRUE(autoplay.Finished()) << play.level << " " << play.mode;
    EXPECT_GE(session.DifferencesTotal(), 5);
    EXPECT_EQ(session.DifferencesLeft(), 0);
    EXPECT_TRUE(session.FinishRan());
    if (play.mode.empty()) {
      // Camera 1 only, camera 2 only, and pairs.
      int cam1Only = 0, cam2Only = 0, pairs = 0;
      for (const auto& part : session.Parts()) {
        if (part->counterpart) {
          ++pairs;
        } else if (part->GetSceneObject().Layer() == platform::Layers::NameToLayer("Default")) {
          ++cam1Only;  // a found part seen by camera 1 only moves to "Default"
        } else {
          ++cam2Only;  // and one seen by camera 2 only to "Hidden"
        }
      }
      EXPECT_GE(cam1Only, 1) << play.level;
      EXPECT_GE(cam2Only, 1) << play.level;
      EXPECT_GE(pairs, 2) << play.level;
    }
  }
}

void PrintTo(const Play& play, std::ostream* out) {
  *out << NameOf(play.level) << (play.mode.empty() ? "" : " --mode ") << play.mode;
}

// The levels of the build file, in build order.
std::vector<std::string> BuildLevels() { return engine::LoadBuild(kBuild); }

std::vector<Play> EachLevelInItsOwnMode() {
  std::vector<Play> plays;
  for (const std::string& level : BuildLevels()) plays.push_back({level, ""});
  return plays;
}

class DemoLevel : public testing::TestWithParam<Play> {};

TEST_P(DemoLevel, AutoplayFindsEveryDifference) { Finish(GetParam()); }

std::string PlayName(const testing::TestParamInfo<Play>& info) {
  std::string name = NameOf(info.param.level);
  std::replace(name.begin(), name.end(), '-', '_');
  return info.param.mode.empty() ? name : name + "_" + info.param.mode;
}

INSTANTIATE_TEST_SUITE_P(Build, DemoLevel, testing::ValuesIn(EachLevelInItsOwnMode()), PlayName);

// Every level can be finished in every mode that `--mode` can give it.
std::vector<Play> EachLevelInEachMode() {
  using Mode = Duoscope::DuoscopeUIHandler::CameraMovementMode;
  std::vector<Play> plays;
  for (const std::string& level : BuildLevels()) {
    for (const auto& entry : EnumEntries(Mode{})) plays.push_back({level, std::string(entry.name)});
  }
  return plays;
}

INSTANTIATE_TEST_SUITE_P(ModeOverride, DemoLevel, testing::ValuesIn(EachLevelInEachMode()), PlayName);

TEST(DemoLevels, UseAllNineCameraMovementModes) {
  std::set<std::string> modes;
  for (const std::string& level : BuildLevels()) {
    app::SessionSettings settings;
    settings.level = level;
    app::Session session(settings);
    session.Step(1.0 / 60.0);
    ASSERT_NE(session.Handler(), nullptr) << level;
    modes.insert(std::string(platform::EnumName(session.Handler()->cameraMovementMode)));
  }
  EXPECT_EQ(modes.size(), 9u) << testing::PrintToString(modes);
}

TEST(DemoLevels, TheDebugBuildsSwitchButtonMovesBetweenTheFirstTwo) {
  engine::ScopedContext context;
  platform::Application::SetDebugBuildOverride(true);
  platform::Screen::SetSize(1080, 2340);
  {
    app::SessionSettings settings;
    settings.build = kBuild;
    app::Session session(settings);
    engine::ScriptedInput input;
    session.SetInput(&input);
    auto rootOfFirstPart = [&] {
      return session.Parts().empty() ? std::string() : app::Session::PathOf(session.Parts().front()->GetSceneObject());
    };
    const std::vector<std::string> levels = BuildLevels();
    for (const std::string& expected : {levels.at(1), levels.at(0), levels.at(1)}) {
      session.Step(1.0 / 60.0);
      const std::string before = rootOfFirstPart();
      // A click on the button in the top right corner, the way a person makes it.
      input.Press({1080 - 80, 2340 - 80, 0});
      session.Step(1.0 / 60.0);
      input.Release();
      session.Step(1.0 / 60.0);
      session.Step(1.0 / 60.0);
      EXPECT_NE(rootOfFirstPart(), before) << expected;
      EXPECT_EQ(platform::Scenes::ActiveSceneName(), expected);
    }
  }
}

// The six content components, placed by a level beside a small play scene
// (whose mode leaves drags alone), each doing its work in a session of the
// program. One physics step a frame.
TEST(ContentLevel, PlacesTheSixContentComponentsAndEachDoesItsWork) {
  using platform::Vector3;
  const std::string level = kData + "content_components.level.json";
  engine::ScopedContext context;
  platform::Screen::SetSize(1080, 2340);
  {
    app::SessionSettings settings;
    settings.level = level;
    app::Session session(settings);
    engine::ScriptedInput input;
    session.SetInput(&input);
    constexpr double kStep = 0.02;
    session.Step(kStep);
    const auto objectOf = [](auto* component) -> platform::SceneObject& {
      EXPECT_NE(component, nullptr);
      return component->GetSceneObject();
    };
    platform::SceneObject& spinner = objectOf(platform::FindObjectOfType<Duoscope::AutoRotation>());
    auto* fan = platform::FindObjectOfType<Duoscope::AutoRotationWithAudio>();
    platform::SceneObject& floor = objectOf(platform::FindObjectOfType<Duoscope::AutoTiling>());
    platform::SceneObject& pond = objectOf(platform::FindObjectOfType<Duoscope::SimpleWater>());
    platform::SceneObject& crate = objectOf(platform::FindObjectOfType<Duoscope::ObjectDragger>());
    platform::SceneObject& cart = objectOf(platform::FindObjectOfType<Duoscope::MoveByKey>());
    ASSERT_NE(fan, nullptr);
    platform::Camera& camera1 = *session.Rig()->Camera1();

    // Ahead of what moves: the floor wears its own copy of its material, the
    // pond its grid.
    const platform::Material* worn = floor.GetComponent<platform::Renderer>()->SharedMaterial();
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->Name(), "stone_clone");
    const platform::Mesh* grid = pond.GetComponent<platform::MeshFilter>()->SharedMesh();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Name(), "Procedural Grid");
    EXPECT_EQ(grid->Vertices().size(), 6u);

    // A drag of 100 pixels across the screen, and the right arrow held.
    const Vector3 crateOnScreen = camera1.WorldToScreenPoint(crate.GetTransform().Position());
    const Vector3 press{crateOnScreen.x, crateOnScreen.y, 0};
    input.Press(press);
    input.SetKey(platform::KeyCode::RightArrow, true);
    session.Step(kStep);
    input.MoveTo(press + Vector3{100, 60, 0});
    for (int frame = 0; frame < 24; ++frame) session.Step(kStep);
    input.SetKey(platform::KeyCode::RightArrow, false);
    input.Release();
    for (int frame = 0; frame < 24; ++frame) session.Step(kStep);

    // 50 steps of 0.02 s: 90 degrees at 90 a second, clockwise from above.
    const Vector3 wheel = platform::FindObjectOfType<Duoscope::AutoRotation>()->targetObject->GetTransform().Position();
    EXPECT_NEAR(Vector3::Distance(wheel, spinner.GetTransform().Position() + Vector3{0, 0, -1}), 0.0f, 1e-3f);
    // The fan's blades turn at their start speed: pitch 1.
    EXPECT_FLOAT_EQ(fan->audioSource->Pitch(), 1.0f);
    // The crate followed the pointer in the plane z = 0.
    const Vector3 dragged = camera1.WorldToScreenPoint(crate.GetTransform().Position());
    EXPECT_NEAR(dragged.x, crateOnScreen.x + 100, 0.5f);
    EXPECT_NEAR(dragged.y, crateOnScreen.y + 60, 0.5f);
    EXPECT_NEAR(crate.GetTransform().Position().z, 0.0f, 1e-4f);
    // 25 frames of 0.02 s at 2 units a second.
    EXPECT_NEAR(cart.GetTransform().Position().x, 1.0f, 1e-4f);
    EXPECT_TRUE(session.FrameLog().empty());
  }
  std::ostringstream out, err;
  EXPECT_EQ(app::Validate(level, out, err), 0) << err.str();
}

struct Validated {
  int status;
  std::string out;
  std::string err;
};

Validated Validate(const std::string& path) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = app::Validate(path, out, err);
  return {status, out.str(), err.str()};
}

TEST(Validate, PassesEachDemoLevel) {
  for (const std::string& level : BuildLevels()) {
    const Validated result = Validate(level);
    EXPECT_EQ(result.status, 0) << level << ": " << result.err;
  }
}

TEST(Validate, PassesTheSoundSmallLevel) {
  // The bad levels below are this one with one fault each.
  const Validated result = Validate(kData + "good.level.json");
  EXPECT_EQ(result.status, 0) << result.err;
}

struct BadLevel {
  const char* file;
  const char* fault;
};

void PrintTo(const BadLevel& bad, std::ostream* out) { *out << bad.file; }

class ValidateBad : public testing::TestWithParam<BadLevel> {};

TEST_P(ValidateBad, ReportsTheFaultWithItsPath) {
  const Validated result = Validate(kData + GetParam().file + ".level.json");
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find(GetParam().fault), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("1 fault\n"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ValidateBad,
    testing::Values(BadLevel{"part_without_mesh", "Model/Red: difference part without a MeshFilter"},
                    BadLevel{"part_without_renderer", "Model/Red: difference part without a renderer"},
                    BadLevel{"part_without_collider", "Model/Red: difference part without a collider"},
                    BadLevel{"part_on_default", "Model/Red: difference part on layer \"Default\""},
                    BadLevel{"counterpart_same_layer", "Model/Red: counterpart Model/Blue is on the same layer"},
                    BadLevel{"camera_sees_other_view", "Rig/Camera1: culling mask must take in"},
                    BadLevel{"one_camera", "Rig: the rig needs one camera on layer \"Cam2\""},
                    BadLevel{"no_target", "PlayScreen: DuoscopeUIHandler.target is missing"},
                    BadLevel{"no_rig", "PlayScreen: DuoscopeUIHandler.cameraHolder is missing"},
                    BadLevel{"no_separator", "PlayScreen: DuoscopeUIHandler.separator is missing"},
                    BadLevel{"rig_without_trigger", "Rig: the rig needs a trigger collider and a rigid body"},
                    BadLevel{"button_without_event_system", "switchSceneTestButton is set, but no EventSystem"},
                    BadLevel{"no_parts", "no difference parts"},
                    BadLevel{"controller_without_id", "no DuoscopeUIHandler has the id \"playScreen\""}),
    [](const testing::TestParamInfo<BadLevel>& info) { return std::string(info.param.file); });

}  // namespace
