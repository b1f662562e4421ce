// The duoscope program's commands, run in-process without drawing: the
// built-in demo played by autoplay, the summary, the trace, and bad command
// lines.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Program.h"
#include "support/JsonLines.h"

namespace {

using Result = testing_support::ProgramResult;

// The arguments leave out the program name: each list starts at the subcommand, and an empty list
// stands for a bare call.
Result Duoscope(std::vector<std::string> args) { return testing_support::RunDuoscope(std::move(args)); }

std::string Scratch(const std::string& name) { return testing_support::ScratchPath(name); }

using testing_support::JsonLines;
using testing_support::JsonView;
using testing_support::Member;

TEST(Autoplay, FindsEveryDifferenceOfTheDemoAndRunsTheFinish) {
  const std::string trace = Scratch("autoplay.jsonl");
  // No frame count is given, so the run has to end by itself once autoplay has found everything
  // and the finish has played.
  const Result result = Duoscope({"run", "--autoplay", "--trace", trace});
  ASSERT_EQ(result.status, 0) << result.err;
  // Searching backwards from position 0 can only match at the very start, so this is a starts-with
  // test; the time that follows in the line may vary.
  EXPECT_EQ(result.out.rfind("found 6 of 6 differences, ", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("finish sequence ran"), std::string::npos) << result.out;

  // Each difference was resolved once, through the bus, and then the finish came.
  const JsonLines frames(trace);
  // Selections are gathered over all frames, because an event is listed only in the frame that
  // raised it. Six entries mean that no difference was announced twice or missed.
  std::vector<std::string> selected;
  int allFound = 0;
  for (const JsonView frame : frames) {
    for (const JsonView event : Member(frame, "events")->Items()) {
      const std::string& name = Member(event, "name")->AsString();
      if (name == "Event_OnDifferentPartSelected") selected.push_back(Member(event, "payload")->AsString());
      if (name == "Event_OnAllDifferentPartFound") ++allFound;
    }
  }
  EXPECT_EQ(selected.size(), 6u);
  EXPECT_EQ(allFound, 1);
  // The state checks below read the last frame only, when the finish has settled.
  const JsonView last = frames.back();
  EXPECT_EQ(Member(last, "differencesLeft")->AsNumber(), 0);
  EXPECT_FALSE(Member(last, "touchEnabled")->AsBool());
  EXPECT_EQ(Member(last, "camera2Viewport")->Items()[3].AsNumber(), 1) << "the lower view fills the screen";
  // Resolved: nothing is left on "Cam1", the camera-1 versions show in both views.
  for (const JsonView part : Member(last, "parts")->Items()) {
    EXPECT_NE(Member(part, "layer")->AsString(), "Cam1") << Member(part, "path")->AsString();
  }
  // A failed ASSERT returns before this line, so the trace then stays in the scratch folder.
  std::filesystem::remove(trace);
}

// Reads one number out of an array member, such as index 1 for the y of a position or 3 for the
// height of a viewport. The key must be present, since the result of the lookup is dereferenced
// unchecked.
double Number(JsonView value, const std::string& key, size_t index) {
  return Member(value, key)->Items()[index].AsNumber();
}

// The trace follows a tap to its end and the finish to its last step. Each
// part resolves three seconds after its tap, when its effect appeared on
// camera 2's layer, to emit from the next frame; the first effect emits for 8 to 10 seconds and goes once
// its last particles (at most 1.1 s old) can have died. The all-found event
// starts the finish: touch goes off, after 1.5 s camera 2 fills the screen,
// camera 1 is off and the separator has slid just past the top, and the
// model, home, spins about its y axis at 45 degrees a second.
TEST(Autoplay, TheTraceFollowsEachTapsEffectAndTheFinish) {
  const std::string trace = Scratch("effects.jsonl");
  // The height matters further down: the separator's end position is worked out from half of 2340.
  ASSERT_EQ(Duoscope({"run", "--autoplay", "--size", "1080x2340", "--trace", trace}).status, 0);
  const JsonLines frames(trace);
  // Frame indices become seconds through this step, so 180 frames are 3 s.
  constexpr double kFrame = 1.0 / 60.0;

  // Zero stands for not seen, which the ASSERT after the loop relies on. These are indices into
  // the trace, one less than the frame numbers written in it.
  size_t finish = 0;
  std::vector<std::pair<std::string, size_t>> resolutions;
  for (size_t i = 0; i < frames.size(); ++i) {
    for (const JsonView event : Member(frames[i], "events")->Items()) {
      const std::string& name = Member(event, "name")->AsString();
      if (name == "Event_OnDifferentPartSelected") resolutions.emplace_back(Member(event, "payload")->AsString(), i);
      if (name == "Event_OnAllDifferentPartFound") finish = i;
    }
  }
  ASSERT_EQ(resolutions.size(), 6u);
  ASSERT_GT(finish, 0u);

  // A path that no part carries reads as not selected, so the search for its tap runs to the end
  // of the trace and fails the check against the resolving frame.
  const auto selectedIn = [&](size_t i, const std::string& path) {
    for (const JsonView part : Member(frames[i], "parts")->Items()) {
      if (Member(part, "path")->AsString() == path) return Member(part, "selected")->AsBool();
    }
    return false;
  };
  // The lambda returns by value, so each call hands out its own list; an element is used within
  // the same expression or copied out of it.
  const auto effectsIn = [&](size_t i) { return Member(frames[i], "effects")->Items(); };
  size_t firstTap = 0;
  for (const auto& [path, resolved] : resolutions) {
    SCOPED_TRACE(path);
    // The tap itself is not an event in the trace. Its frame is the first one in which the part
    // reads as selected.
    size_t tap = 0;
    while (tap < frames.size() && !selectedIn(tap, path)) ++tap;
    ASSERT_LT(tap, resolved);
    // Resolutions are stored in trace order, so the first one handled gives the earliest resolved
    // tap; zero means not set yet.
    if (firstTap == 0) firstTap = tap;
    // Three seconds are 180 frames, and the tolerance of one and a half lets 179 to 181 pass.
    EXPECT_NEAR(static_cast<double>(resolved - tap) * kFrame, 3.0, 1.5 * kFrame);
    // Comparing with the frame just before shows that this tap added exactly one effect. The new
    // one is expected at the end of the list, which is why back() is used here and below.
    ASSERT_EQ(effectsIn(tap).size(), effectsIn(tap - 1).size() + 1) << "the effect comes with the tap";
    EXPECT_EQ(Member(effectsIn(tap).back(), "layer")->AsString(), "Cam2");
    EXPECT_TRUE(Member(effectsIn(tap + 1).back(), "emitting")->AsBool()) << "from its first frame";
  }

  // The first effect, followed by its place.
  const JsonView firstEffect = effectsIn(firstTap).back();
  // Looks the effect up again in a later frame by its position, since its index shifts when others
  // come and go. Exact comparison works because the effect stays where it appeared; the result is
  // empty once it is gone.
  const auto find = [&](size_t i) -> std::optional<JsonView> {
    for (const JsonView effect : effectsIn(i)) {
      bool same = true;
      for (size_t axis = 0; axis < 3; ++axis) {
        same = same && Number(effect, "position", axis) == Number(firstEffect, "position", axis);
      }
      if (same) return effect;
    }
    return std::nullopt;
  };
  // Starts one frame after the tap, when emission begins. The loop's conditions are ordered so
  // that the bound is checked before the frame is read, and the effect is found before it is
  // dereferenced.
  size_t stopped = firstTap + 1;
  while (stopped < frames.size() && find(stopped) && Member(*find(stopped), "emitting")->AsBool()) ++stopped;
  ASSERT_LT(stopped, frames.size());
  // The loop also ends if the effect vanishes, so this tells a stop in emission from a
  // disappearance.
  ASSERT_TRUE(find(stopped).has_value()) << "it stops emitting before it goes";
  // Counted from the tap rather than the first emitting frame, so 480 frames make the lower bound
  // of 8 s. The upper bound leaves a little room above 10 s.
  const double emitted = static_cast<double>(stopped - firstTap) * kFrame;
  EXPECT_GE(emitted, 8.0);
  EXPECT_LE(emitted, 10.1 + kFrame);
  size_t gone = stopped;
  while (gone < frames.size() && find(gone)) ++gone;
  ASSERT_LT(gone, frames.size());
  // 1.1 s is 66 frames, with two frames of room on either side.
  EXPECT_NEAR(static_cast<double>(gone - stopped) * kFrame, 1.1, 2 * kFrame);

  // The finish.
  for (size_t i = finish; i < frames.size(); ++i) ASSERT_FALSE(Member(frames[i], "touchEnabled")->AsBool()) << i;
  // Makes the fixed offsets below valid: 150 frames are 2.5 s, well past the change at 1.5 s.
  ASSERT_GT(frames.size(), finish + 150);
  // The change is due 90 frames after the event, so frame 88 is still before it and frame 92, used
  // below, is after it. Frame 45 lies halfway, where the viewport and the separator must still be
  // on their way.
  EXPECT_TRUE(Member(frames[finish + 88], "camera1Enabled")->AsBool());
  EXPECT_LT(Number(frames[finish + 45], "camera2Viewport", 3), 1);
  EXPECT_LT(Number(*Member(frames[finish + 45], "separator"), "anchoredPosition", 1), 7 + 1170);
  // Runs to the end of the trace, so a camera that came back on or a viewport that shrank again
  // would be caught too.
  for (size_t i = finish + 92; i < frames.size(); ++i) {
    ASSERT_FALSE(Member(frames[i], "camera1Enabled")->AsBool()) << i;
    ASSERT_EQ(Number(frames[i], "camera2Viewport", 3), 1) << i;
    ASSERT_NEAR(Number(*Member(frames[i], "separator"), "anchoredPosition", 1), 7 + 1170, 1e-3) << i;
  }
  // From 61 before the end to the last frame is 60 steps, one second, so the angle turned equals
  // the speed in degrees a second.
  const JsonView before = *Member(frames[frames.size() - 61], "target");
  const JsonView last = *Member(frames.back(), "target");
  for (size_t axis : {0u, 2u}) EXPECT_NEAR(Number(last, "eulerAngles", axis), 0, 1e-3);
  // Adding 360 keeps the difference positive when the angle wraps: from 340 to 25 gives -315 + 360
  // = 45. Without a wrap, 10 to 55 gives 405, which fmod brings back to 45.
  const double turned = std::fmod(Number(last, "eulerAngles", 1) - Number(before, "eulerAngles", 1) + 360, 360);
  EXPECT_NEAR(turned, 45, 0.1);
  std::filesystem::remove(trace);
}

// Status 1 means a valid command that missed its goal, as opposed to 2 for bad input. 200 frames
// are 3.33 s, and a part resolves 180 frames after its tap, so a tap later than about frame 20
// cannot count here.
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
  // Three frames at 60 a second are 0.05 s. Leaving differences unfound is no failure without
  // autoplay, hence status 0 above.
  EXPECT_EQ(result.out, "found 0 of 6 differences, 0.05 s of game time, finish sequence not run\n");
  const JsonLines frames(trace);
  ASSERT_EQ(frames.size(), 3u);
  for (size_t i = 0; i < frames.size(); ++i) {
    const JsonView frame = frames[i];
    EXPECT_EQ(Member(frame, "frame")->AsNumber(), static_cast<double>(i + 1));
    // The time is taken after the step, so the first frame reads 1/60 and not 0.
    EXPECT_NEAR(Member(frame, "time")->AsNumber(), (i + 1) / 60.0, 1e-9);
    EXPECT_EQ(Member(frame, "events")->Items().size(), 0u);
    EXPECT_EQ(Member(frame, "differencesLeft")->AsNumber(), 6);
    EXPECT_TRUE(Member(frame, "touchEnabled")->AsBool());
    EXPECT_EQ(Member(*Member(frame, "rig"), "position")->Items().size(), 3u);
    EXPECT_TRUE(Member(*Member(frame, "rig"), "cameraZoom").has_value());
    const auto& viewport = Member(frame, "camera2Viewport")->Items();
    ASSERT_EQ(viewport.size(), 4u);
    EXPECT_EQ(viewport[3].AsNumber(), 0.5) << "the lower half until the finish";
    // Three kinds of difference: a part of each view alone, and pairs.
    const auto& parts = Member(frame, "parts")->Items();
    // Nine parts for six differences fits three lone parts and three pairs, 3 + 2 * 3.
    ASSERT_EQ(parts.size(), 9u);
    EXPECT_EQ(Member(parts[0], "path")->AsString(), "House/Chimney");
    EXPECT_EQ(Member(parts[0], "layer")->AsString(), "Cam1");
    EXPECT_FALSE(Member(parts[0], "selected")->AsBool());
    EXPECT_TRUE(Member(frame, "camera1Enabled")->AsBool());
    EXPECT_EQ(Member(*Member(frame, "separator"), "anchoredPosition")->Items().size(), 2u);
    const JsonView target = *Member(frame, "target");
    EXPECT_EQ(Member(target, "path")->AsString(), "House");
    EXPECT_EQ(Member(target, "position")->Items().size(), 3u);
    EXPECT_EQ(Member(target, "eulerAngles")->Items().size(), 3u);
    EXPECT_EQ(Member(frame, "effects")->Items().size(), 0u) << "nothing tapped yet";
  }
  std::filesystem::remove(trace);
}

TEST(Trace, TheModeOptionReachesTheController) {
  // In the orbital modes the rig starts level with the model; on the line it keeps its height.
  const std::string trace = Scratch("mode.jsonl");
  ASSERT_EQ(Duoscope({"run", "--frames", "2", "--mode", "OrbitalAroundAxisY", "--trace", trace}).status, 0);
  const JsonLines orbital(trace);
  // Checked before the second run starts, because that run writes its trace to the same path.
  EXPECT_NEAR(Number(*Member(orbital.back(), "rig"), "position", 1), 0, 1e-4);
  ASSERT_EQ(Duoscope({"run", "--frames", "2", "--trace", trace}).status, 0);
  const JsonLines onTheLine(trace);
  EXPECT_GT(Number(*Member(onTheLine.back(), "rig"), "position", 1), 1);
  std::filesystem::remove(trace);
}

TEST(CommandLine, BadInputExitsWithTwoAndSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // Sizes fail in two ways: 10x10 is well formed but too small, while a width too large to hold is
  // reported like a malformed one. The unknown words are expected back in quotes.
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
    // The joined arguments name the case in a failure message; with EXPECT, the remaining cases
    // still run.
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
  // The last entry is a value of the mode option, not an option, so the help has to list the modes
  // by name as well.
  for (const char* option : {"LEVEL", "--replay", "--autoplay", "--frames", "--size", "--screenshot", "--trace",
                             "--mode", "--record", "OnTheLineWithRotationY"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  const Result play = Duoscope({"play", "--help"});
  for (const char* option : {"LEVEL", "--record", "--mode", "Ctrl"}) EXPECT_NE(play.out.find(option), std::string::npos);
}

}  // namespace
