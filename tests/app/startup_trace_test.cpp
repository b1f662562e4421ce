// A program of its own: the start-up hook runs once per process, and this
// test needs to see it run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "engine/level/JsonDocument.h"

namespace {

// The trace is read as one JSON document per line, so the run asks for two frames: the first line
// must hold the start-up messages and the second an empty log.
TEST(Trace, TheStartUpHookLinesComeWithTheFirstFrameInOrder) {
  const std::string trace = (std::filesystem::temp_directory_path() / "duoscope_startup_trace.jsonl").string();
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(app::Main({"duoscope", "run", "--frames", "2", "--trace", trace}, out, err), 0) << err.str();
  std::ifstream file(trace);
  std::string first;
  std::string second;
  std::getline(file, first);
  std::getline(file, second);
  std::vector<std::string> lines;
  const engine::level::JsonDocument frame = engine::level::JsonDocument::Parse(first);
  if (const auto log = frame.Root().Member("log")) {
    for (const engine::level::JsonView line : log->Items()) lines.push_back(line.AsString());
  }
  // A missing "log" member leaves the vector empty, and this assertion then ends the test before
  // front() is called on it.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "RuntimeInitializer::InitializeBeforeSceneLoad() called.");
  const auto adManager = std::find(lines.begin(), lines.end(), "RuntimeInitializer: AdManager");
  ASSERT_NE(adManager, lines.end());
  // The first message sits at index 0, so an index of 2 or more means that at least one line lies
  // between the two.
  EXPECT_GE(adManager - lines.begin(), 2) << "the social-network SDK's marker comes between";
  EXPECT_NE(second.find("\"log\":[]"), std::string::npos) << "later frames carry only their own lines";
  std::filesystem::remove(trace);
}

}  // namespace
