/*
 * Checks the start-up hooks, the list of scenes in the build and the debug-build answer. The hooks
 * are plain functions that append to one file-level vector, whose contents show which ran and in
 * what order. All three features keep static state that outlasts a test, so the build list and the
 * override are reset at the end of their tests.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/application.h"
#include "support/TestWorld.h"

namespace {

using platform::Scenes;
using platform::StartupHooks;

std::vector<std::string> ran;
void First() { ran.push_back("first"); }
void Second() {
  ran.push_back("second");
  throw std::runtime_error("no network");
}
void Late() { ran.push_back("late"); }
void Chained() { ran.push_back("chained"); }
void Registering() {
  ran.push_back("registering");
  // Adds a hook while the hooks are being run. It goes to the end and still runs in the same pass,
  // which is why "chained" comes last there.
  StartupHooks::Register(&Chained);
}

// A static registration, as a class with a start-up operation would make.
const StartupHooks::Registrar registered(&Registering);

class StartUp : public testing_support::TestWorld {};

TEST_F(StartUp, EachHookRunsOnceInRegistrationOrder) {
  StartupHooks::Register(&First);
  StartupHooks::Register(&Second);
  StartupHooks::Register(&First);  // kept once
  StartupHooks::RunBeforeFirstScene();
  // "registering" leads because its registrar ran during static initialisation, before the test
  // body. The exception from the second hook is logged and does not keep "chained" from running.
  EXPECT_EQ(ran, (std::vector<std::string>{"registering", "first", "second", "chained"}));
  EXPECT_TRUE(log.Contains("Exception in a start-up hook: no network"));

  // A hook registered after a run is picked up by the next one, and the run after that adds
  // nothing.
  StartupHooks::Register(&Late);
  StartupHooks::RunBeforeFirstScene();
  StartupHooks::RunBeforeFirstScene();
  EXPECT_EQ(ran, (std::vector<std::string>{"registering", "first", "second", "chained", "late"}));
}

TEST_F(StartUp, TheBuildListNamesTheScenesAndBoundsLoading) {
  Scenes::SetBuildList({"levels/demo.json", "levels/second.json"});
  EXPECT_EQ(Scenes::SceneCountInBuild(), 2);
  EXPECT_EQ(Scenes::BuildIndexOf("levels/second.json"), 1);
  EXPECT_EQ(Scenes::BuildIndexOf("levels/none.json"), -1);

  std::vector<int> built;
  world.SetSceneBuilder([&](int index) { built.push_back(index); });
  Scenes::Load(1);
  Frames();
  EXPECT_EQ(Scenes::ActiveBuildIndex(), 1);
  EXPECT_EQ(Scenes::ActiveSceneName(), "levels/second.json");

  // Index 2 is one past the end of a two-entry list, so the scene builder is not called and only a
  // log line results.
  Scenes::Load(2);
  Frames();
  EXPECT_EQ(built, (std::vector<int>{1}));
  EXPECT_TRUE(log.Contains("Scene with build index 2 cannot be loaded"));
  Scenes::SetBuildList({});
}

TEST(Application, TheDebugBuildAnswerCanBeOverridden) {
#ifdef NDEBUG
  EXPECT_FALSE(platform::Application::IsDebugBuild());
#else
  EXPECT_TRUE(platform::Application::IsDebugBuild());
#endif
  // Working from the build's own answer keeps the test valid in both configurations; nullopt
  // removes the override.
  const bool own = platform::Application::IsDebugBuild();
  platform::Application::SetDebugBuildOverride(!own);
  EXPECT_EQ(platform::Application::IsDebugBuild(), !own);
  platform::Application::SetDebugBuildOverride(std::nullopt);
  EXPECT_EQ(platform::Application::IsDebugBuild(), own);
  EXPECT_FALSE(platform::Application::IsEditor());
}

}  // namespace
