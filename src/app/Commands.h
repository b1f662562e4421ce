#pragma once
// The program's commands, apart from their command line (Cli.cpp), so that
// tests can run them. Each returns the exit status: 0 done, 1 the job could
// not be done (autoplay did not finish, no graphics), 2 bad input or an
// output that cannot be written; Main gives kInternalErrorStatus for anything
// unexpected.

#include <optional>
#include <ostream>
#include <string>

namespace app {

struct RunOptions {
  std::string level;
  std::string replay;
  bool autoplay = false;
  /// Frames to run; unset: the replay's length, autoplay's end, or kDefaultFrames.
  std::optional<long> frames;
  int width = 1080;
  int height = 2340;
  std::string screenshot;
  std::string trace;
  std::string record;
  std::string mode;
  /// The folder for saved progress and level pictures; empty: nothing is kept.
  std::string data;
  bool verbose = false;
};

struct PlayOptions {
  std::string level;
  std::string record;
  std::string mode;
  /// 0 by 0: fits the display.
  int width = 0;
  int height = 0;
  /// Stops after this many frames (unset: when the window closes).
  std::optional<long> frames;
  std::string screenshot;
  /// The folder for saved progress and level pictures; empty: the user's data folder.
  std::string data;
};

inline constexpr long kDefaultFrames = 120;
inline constexpr int kInternalErrorStatus = 3;
/// Autoplay's limit when no frame count is given: ten minutes of game time.
inline constexpr long kAutoplayFrameLimit = 36'000;
inline constexpr long kMaxFrames = 100'000'000;

int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& err);
int PlayInWindow(const PlayOptions& options, std::ostream& out, std::ostream& err);
struct MakeLevelOptions;
/// `make-level`, judging blur as the program draws it.
int MakeLevelCommand(MakeLevelOptions options, std::ostream& out, std::ostream& err);
/// `strict`: unfair differences are faults (exit 2), not warnings.
int Validate(const std::string& level, std::ostream& out, std::ostream& err, bool strict = false);

/// "found 3 of 6 differences, 12.5 s of game time, finish sequence not run"
std::string SummaryLine(int found, int total, double gameTime, bool finishRan);

}  // namespace app
