// The duoscope program's commands, run in-process without drawing: the
// built-in demo played by autoplay, the summary, the trace, and bad command
// lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Program.h"
#include "app/JsonValue.h"

namespace {

using Result = testing_support::ProgramResult;

Result Duoscope(std::vector<std::string> args) { return testing_support::RunDuoscope(std::move(args)); }

std::string Scratch(const std::string& name) { return testing_support::ScratchPath(name); }

std::vector<app::JsonValue> ReadLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<app::JsonValue> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(app::JsonValue::Parse(line));
  return lines;
}

const app::JsonValue* Member(const app::JsonValue& object, const std::string& key) {
  for (const auto& [name, value] : object.Members()) {
    if (name == key) return &value;
  }
  return nullptr;
}

TEST(Autoplay, FindsEveryDifferenceOfTheDemoAndRunsTheFinish) {
  const std::string trace = Scratch("autoplay.jsonl");
  const Result result = Duoscope({"run", "--autoplay", "--trace", trace});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.rfind("found 6 of 6 differences, ", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("finish sequence ran"), std::string::npos) << result.out;

  // Each difference was resolved once, through the bus, and then the finish came.
  const std::vector<app::JsonValue> frames = ReadLines(trace);
  std::vector<std::string> selected;
  int allFound = 0;
  for (const app::JsonValue& frame : frames) {
    for (const app::JsonValue& event : Member(frame, "events")->Items()) {
      const std::string& name = Member(event, "name")->AsString();
      if (name == "Event_OnDifferentPartSelected") selected.push_back(Member(event, "payload")->AsString());
      if (name == "Event_OnAllDifferentPartFound") ++allFound;
    }
  }
  EXPECT_EQ(selected.size(), 6u);
  EXPECT_EQ(allFound, 1);
  const app::JsonValue& last = frames.back();
  EXPECT_EQ(Member(last, "differencesLeft")->AsNumber(), 0);
  EXPECT_FALSE(Member(last, "touchEnabled")->AsBool());
  EXPECT_EQ(Member(last, "camera2Viewport")->Items()[3].AsNumber(), 1) << "the lower view fills the screen";
  // Resolved: nothing is left on "Cam1", the camera-1 versions show in both views.
  for (const app::JsonValue& part : Member(last, "parts")->Items()) {
    EXPECT_NE(Member(part, "layer")->AsString(), "Cam1") << Member(part, "path")->AsString();
  }
  std::filesystem::remove(trace);
}

TEST(Autoplay, ThatCannotFinishInTimeExitsWithOne) {
  const Result result = Duoscope({"run", "--autoplay", "--frames", "200"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "found 0 of 6 differences, 3.33 s of game time, finish sequence not run\n");
  EXPECT_NE(result.err.find("could not finish"), std::string::npos);
}

TEST(Trace, EachFrameCarriesTheFieldsATesterReads) {
  const std::string trace = Scratch("short.jsonl");
  const Result result = Duoscope({"run", "--frames", "3", "--size", "400x800", "--trace", trace});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "found 0 of 6 differences, 0.05 s of game time, finish sequence not run\n");
  const std::vector<app::JsonValue> frames = ReadLines(trace);
  ASSERT_EQ(frames.size(), 3u);
  for (size_t i = 0; i < frames.size(); ++i) {
    const app::JsonValue& frame = frames[i];
    EXPECT_EQ(Member(frame, "frame")->AsNumber(), static_cast<double>(i + 1));
    EXPECT_NEAR(Member(frame, "time")->AsNumber(), (i + 1) / 60.0, 1e-9);
    EXPECT_EQ(Member(frame, "events")->Items().size(), 0u);
    EXPECT_EQ(Member(frame, "differencesLeft")->AsNumber(), 6);
    EXPECT_TRUE(Member(frame, "touchEnabled")->AsBool());
    EXPECT_EQ(Member(*Member(frame, "rig"), "position")->Items().size(), 3u);
    EXPECT_NE(Member(*Member(frame, "rig"), "cameraZoom"), nullptr);
    const auto& viewport = Member(frame, "camera2Viewport")->Items();
    ASSERT_EQ(viewport.size(), 4u);
    EXPECT_EQ(viewport[3].AsNumber(), 0.5) << "the lower half until the finish";
    // Three kinds of difference: a part of each view alone, and pairs.
    const auto& parts = Member(frame, "parts")->Items();
    ASSERT_EQ(parts.size(), 9u);
    EXPECT_EQ(Member(parts[0], "path")->AsString(), "House/Chimney");
    EXPECT_EQ(Member(parts[0], "layer")->AsString(), "Cam1");
  }
  std::filesystem::remove(trace);
}

TEST(Trace, TheModeOptionReachesTheController) {
  // In the orbital modes the rig starts level with the model; on the line it keeps its height.
  const std::string trace = Scratch("mode.jsonl");
  ASSERT_EQ(Duoscope({"run", "--frames", "2", "--mode", "OrbitalAroundAxisY", "--trace", trace}).status, 0);
  const app::JsonValue orbital = *Member(*Member(ReadLines(trace).back(), "rig"), "position");
  EXPECT_NEAR(orbital.Items()[1].AsNumber(), 0, 1e-4);
  ASSERT_EQ(Duoscope({"run", "--frames", "2", "--trace", trace}).status, 0);
  const app::JsonValue onTheLine = *Member(*Member(ReadLines(trace).back(), "rig"), "position");
  EXPECT_GT(onTheLine.Items()[1].AsNumber(), 1);
  std::filesystem::remove(trace);
}

TEST(CommandLine, BadInputExitsWithTwoAndSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{}, "subcommand"},
      {{"fly"}, "unknown command \"fly\""},
      {{"run", "--frames", "many"}, "--frames"},
      {{"run", "--frames", "0"}, "--frames: 0 is outside"},
      {{"run", "--size", "100"}, "expected WxH"},
      {{"run", "--size", "10x10"}, "outside 16x16"},
      {{"run", "--size", "99999999999x5"}, "expected WxH"},
      {{"run", "--mode", "Sideways"}, "unknown camera-movement mode \"Sideways\""},
      {{"run", "--autoplay", "--replay", "x.jsonl"}, "excludes"},
      {{"run", "--replay", "/nonexistent/replay.jsonl"}, "/nonexistent/replay.jsonl: no such replay file"},
      {{"run", "--trace", "/nonexistent/dir/t.jsonl"}, "cannot write /nonexistent/dir/t.jsonl"},
      {{"run", "/nonexistent/level.json"}, "/nonexistent/level.json"},
      {{"validate"}, "LEVEL"},
  };
  for (const Case& c : cases) {
    const Result result = Duoscope(c.args);
    std::string line;
    for (const auto& arg : c.args) line += arg + " ";
    EXPECT_EQ(result.status, 2) << line;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << line << "\n" << result.err;
  }
}

TEST(CommandLine, HelpDescribesEveryOption) {
  const Result top = Duoscope({"--help"});
  EXPECT_EQ(top.status, 0);
  for (const char* command : {"run", "play", "validate"}) EXPECT_NE(top.out.find(command), std::string::npos);
  const Result run = Duoscope({"run", "--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"LEVEL", "--replay", "--autoplay", "--frames", "--size", "--screenshot", "--trace",
                             "--mode", "--record", "OnTheLineWithRotationY"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  const Result play = Duoscope({"play", "--help"});
  for (const char* option : {"LEVEL", "--record", "--mode", "Ctrl"}) EXPECT_NE(play.out.find(option), std::string::npos);
}

}  // namespace
