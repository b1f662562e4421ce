// Replays: a recorded session plays back to the same trace, snapshots survive
// the line format exactly, bad replay files are refused with file and line,
// and Ctrl+drag becomes a mirrored pinch.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/MousePinchInput.h"
#include "app/ReplayFormat.h"
#include "engine/core/Context.h"
#include "engine/core/ScriptedInput.h"
#include "platform/screen.h"

namespace {

using platform::InputState;

std::string Scratch(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("duoscope_replay_test_" + name)).string();
}

// Puts the program name in front, as a real argument list has it. Standard output is dropped, and
// the error text is handed over only when the caller passes a string for it.
int Duoscope(std::vector<std::string> args, std::string* err = nullptr) {
  args.insert(args.begin(), "duoscope");
  std::ostringstream out;
  std::ostringstream errors;
  const int status = app::Main(args, out, errors);
  if (err) *err = errors.str();
  return status;
}

// The trace after its first frame, whose log holds the start-up hook's
// lines only in the first session of a process.
std::string TraceAfterFirstFrame(const std::string& path) {
  // Reading up to the first newline leaves the stream at the second line, and the stream-buffer
  // iterators then copy the rest byte for byte, white space included. A missing file gives an
  // empty string.
  std::ifstream file(path);
  std::string first;
  std::getline(file, first);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(Replay, ARecordedSessionPlaysBackToTheSameTrace) {
  const std::string replay = Scratch("session.jsonl");
  const std::string recordedTrace = Scratch("recorded_trace.jsonl");
  const std::string playedTrace = Scratch("played_trace.jsonl");
  // Autoplay's drags and taps up to the second resolved difference.
  ASSERT_EQ(Duoscope({"run", "--autoplay", "--frames", "600", "--record", replay, "--trace", recordedTrace}), 1);
  // Playing back a session that stopped short still exits with 0, while the autoplay run that
  // recorded it had to exit with 1 because 600 frames do not reach the finish.
  ASSERT_EQ(Duoscope({"run", "--replay", replay, "--trace", playedTrace}), 0);
  const std::string recorded = TraceAfterFirstFrame(recordedTrace);
  // Also keeps the comparison below from passing on two empty traces.
  EXPECT_NE(recorded.find("Event_OnDifferentPartSelected"), std::string::npos) << "the session did something";
  // Comparing inside EXPECT_TRUE keeps a failure from printing both traces in full.
  EXPECT_TRUE(recorded == TraceAfterFirstFrame(playedTrace)) << "the traces differ";
  for (const auto& path : {replay, recordedTrace, playedTrace}) std::filesystem::remove(path);
}

TEST(Replay, ASnapshotSurvivesItsLineExactly) {
  InputState state;
  // Values such as 0.1 and one third have no exact binary or short decimal form, so a line written
  // with too few digits would read back as a different float.
  state.pointerPosition = {123.456789f, 0.1f, 0};
  state.pointerHeld = true;
  state.pointerWentDown = true;
  state.wheelDelta = {0, -1.25f};
  state.SetKey(platform::KeyCode::LeftAlt, true);
  state.SetKey(platform::KeyCode::RightArrow, true);
  state.touchCount = 2;
  state.touches[0].fingerId = 3;
  state.touches[0].position = {1.0f / 3.0f, 2000.5f};
  state.touches[0].deltaPosition = {-4, 5};
  state.touches[0].phase = platform::TouchPhase::Moved;
  state.touches[1].type = platform::TouchType::Stylus;
  state.touches[1].pressure = 0.3f;

  // The 7 is both the frame number written and the one the decoder is told to expect; a mismatch
  // is an error, as the bad-file cases show.
  const InputState back = app::DecodeReplayLine(app::EncodeReplayLine(state, 7), 7);
  // Encoding again compares everything the line holds at once. The direct comparisons below cover
  // what this cannot see: a field that both encodings leave out or change alike.
  EXPECT_EQ(app::EncodeReplayLine(back, 7), app::EncodeReplayLine(state, 7));
  EXPECT_EQ(back.pointerPosition.x, state.pointerPosition.x);
  EXPECT_EQ(back.touches[0].position.x, state.touches[0].position.x);
  EXPECT_EQ(back.keysHeld, state.keysHeld);
  EXPECT_EQ(back.touchCount, 2);
  EXPECT_EQ(back.touches[1].type, platform::TouchType::Stylus);
  // Keys left out keep the empty snapshot's values.
  EXPECT_FALSE(app::DecodeReplayLine(R"({"frame":1})", 1).pointerHeld);
}

TEST(Replay, BadFilesAreRefusedWithFileAndLine) {
  const std::string good = R"({"frame":1,"pointer":[10,10],"held":false})";
  struct Case {
    std::string text;
    std::string says;
  };
  // Several cases sit just past a limit: eleven touches where ten are allowed, and 200 nested
  // brackets where 128 are. 1e400 does not fit a double and fails in parsing, with a column, while
  // 1e9 parses and fails the range check for its key.
  const std::vector<Case> cases = {
      {good + "\n{\"frame\":2,\"pointer\":[10,", ":2: column"},
      {good + "\nnot json\n", ":2: column 2: syntax error"},
      {"[1,2]\n", ":1: a replay line must be a JSON object"},
      {R"({"frame":1,"pointer":[1e400,0]})", ":1: column"},
      {R"({"frame":1,"pointer":[1e9,0]})", "\"pointer\" is out of range"},
      {R"({"frame":1,"pointer":[1]})", "\"pointer\" must be an array of 2 numbers"},
      {R"({"frame":1,"held":"yes"})", "\"held\" must be true or false"},
      {R"({"frame":1,"keys":["Hyper"]})", "unknown value \"Hyper\""},
      {R"({"frame":1,"wings":3})", "unknown key \"wings\""},
      {R"({"frame":1,"frame":1})", ":1: the key 'frame' appears twice"},
      {R"({"frame":3})", "frame 3 where frame 1 was due"},
      {R"({"frame":1,"touches":[{},{},{},{},{},{},{},{},{},{},{}]})", "more than 10 touches"},
      {R"({"frame":1,"touches":[{"phase":"Hovering"}]})", "unknown value \"Hovering\""},
      {R"({"frame":1,"touches":[{"tapCount":1.5}]})", "\"tapCount\" must be a whole number"},
      {std::string(200, '[') + std::string(200, ']'), ":1: nested deeper than 128 levels"},
      {"{\"frame\":1,\"pointer\":[" + std::string(20000, '1') + ",0]}", "longer than"},
      {"\n\n", "holds no frames"},
  };
  const std::string path = Scratch("bad.jsonl");
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program opens the file. Truncating drops the previous case.
    std::ofstream(path, std::ios::trunc) << c.text;
    std::string err;
    EXPECT_EQ(Duoscope({"run", "--replay", path}, &err), 2) << c.text.substr(0, 80);
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.text.substr(0, 80) << "\n" << err;
  }
  std::filesystem::remove(path);
}

TEST(MousePinch, CtrlDragMakesTwoTouchesMirroredAboutTheCentre) {
  engine::ScopedContext context;
  // The centre is (500, 1000), and the second touch is twice the centre minus the first: (600,
  // 1100) gives (400, 900).
  platform::Screen::SetSize(1000, 2000);
  engine::ScriptedInput scripted;
  app::MousePinchInput pinch(scripted);
  InputState state;

  scripted.Press({600, 1100, 0});
  pinch.Fill(state);
  EXPECT_EQ(state.touchCount, 0) << "without Ctrl the mouse is the mouse";

  // The button is already down here, so the pinch begins when Ctrl joins it and not only on a
  // fresh press.
  scripted.SetKey(platform::KeyCode::LeftControl, true);
  pinch.Fill(state);
  ASSERT_EQ(state.touchCount, 2);
  EXPECT_EQ(state.touches[0].phase, platform::TouchPhase::Began);
  EXPECT_EQ(state.touches[1].position, (platform::Vector2{400, 900}));

  // Moving by (50, 50) moves the mirrored touch by the opposite amount, from (400, 900) to (350,
  // 850).
  scripted.MoveTo({650, 1150, 0});
  pinch.Fill(state);
  EXPECT_EQ(state.touches[0].phase, platform::TouchPhase::Moved);
  EXPECT_EQ(state.touches[0].deltaPosition, (platform::Vector2{50, 50}));
  EXPECT_EQ(state.touches[1].deltaPosition, (platform::Vector2{-50, -50}));
  EXPECT_EQ(state.touches[1].position, (platform::Vector2{350, 850}));

  // Ctrl is still held, so the button alone ends the pinch. The same state object is filled each
  // time, so the count of two has to be cleared by the call.
  scripted.Release();
  pinch.Fill(state);
  EXPECT_EQ(state.touchCount, 0) << "releasing ends the pinch";
}

}  // namespace
