// The only file that includes CLI11: it costs seconds per translation unit.
#include "app/Cli.h"

#include <CLI/CLI.hpp>

#include <charconv>

#include "app/Commands.h"
#include "app/MakeLevel.h"
#include "engine/render/ShaderDeclarations.h"

namespace app {
namespace {

// Help text only, shared by `run`, `play` and `make-level`. For the first two, ParseMode in
// Commands.cpp checks a name against the enum's own entries, so a mode missing from this list
// still works but stays out of the help.
constexpr const char* kModes =
    "OrbitalAroundAxisX, OrbitalAroundAxisY, OrbitalAroundAxisYInRoom, OrbitalAroundAxisYWithFixedCameraDirection, "
    "OrbitalAroundAxisYWithTiltableCameraDirection, Free, OnTheLine, OnTheLineWithTranslation, OnTheLineWithRotationY";

// "WxH" in whole pixels; false for anything else.
bool ParseSize(const std::string& text, int& width, int& height) {
  // Splits at the first 'x': "1080x2340" gives x = 4, so the width is read from characters 0 to 3
  // and the height from 5 to the end. The outputs may already be changed when the result is false,
  // so callers must not use them then.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto w = std::from_chars(begin, begin + x, width);
  const auto h = std::from_chars(begin + x + 1, end, height);
  // Each number must fill its whole side, not just start it: "10x20x30" fails because the height
  // stops at the second 'x', before the end. Blanks, a missing number and a value too large for an
  // int fail too. A minus sign passes here and is left to CheckSize.
  return w.ec == std::errc() && w.ptr == begin + x && h.ec == std::errc() && h.ptr == end && x > 0;
}

// Binds the raw text only; ParseAndRun turns it into numbers once parsing is over. `defaultSize`
// is just words for the help and sets nothing: when the option is absent `size` stays empty and
// the command's options keep the width and height they were built with.
CLI::Option* SizeOption(CLI::App& command, std::string& size, const char* defaultSize) {
  return command.add_option("--size", size, std::string("Screen size in pixels, WxH (default ") + defaultSize + ")")
      ->type_name("WxH");
}

// Declares the commands, parses, then hands the filled options to one command. CLI11 writes
// through references to the locals below, so each must stay alive until cli.parse() has returned.
int ParseAndRun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App cli("Duoscope: a 3D spot-the-difference puzzle. Two views of one model split the screen; tap where "
               "they differ. With no LEVEL the game opens on its title screen, with the levels of "
               "content/build.json (without a build file it plays the built-in demo).",
               "duoscope");
  // Exactly one command must be given; the dispatch at the end relies on it. A bare `duoscope` is
  // therefore a parse error.
  cli.require_subcommand(1);
  cli.set_help_all_flag("--help-all", "Help for every command");

  RunOptions run;
  std::string runSize;
  CLI::App* runCommand = cli.add_subcommand(
      "run", "Plays headless (no window) at a fixed frame time of 1/60 s, then prints a one-line summary. Exit "
             "status: 0 done, 1 --autoplay could not finish, 2 bad input or an output that cannot be written, 3 an internal error.");
  // Not required, unlike the LEVEL of `validate`: an empty level is what makes SettingsFor choose
  // the build file and the title screen.
  runCommand->add_option("LEVEL", run.level,
                         "Level file to play (default: the title screen and the levels of content/build.json, or the "
                         "built-in demo without it; --autoplay goes from the title to the first level)");
  auto* replay = runCommand->add_option("--replay", run.replay, "Plays back the input of a replay file (JSON lines, "
                                                                "as `duoscope play --record` writes)")
                     ->type_name("FILE");
  // The exclusion works in both directions, whichever option comes first. RunHeadless repeats the
  // check for callers that fill RunOptions themselves.
  runCommand->add_flag("--autoplay", run.autoplay,
                       "Plays like a careful player: drags the views a little, then taps each difference in turn")
      ->excludes(replay);
  // Stays unset when not given, which RunHeadless tells apart from a number: without it a run
  // stops where the replay does, with it the run goes on to N frames even after the replay has
  // ended. Replay and autoplay runs without it are still capped, by kAutoplayFrameLimit.
  runCommand->add_option("--frames", run.frames,
                         "Frames to run (default: the replay's length, until --autoplay finishes, or " +
                             std::to_string(kDefaultFrames) + ")")
      ->type_name("N");
  SizeOption(*runCommand, runSize, "1080x2340");
  // The one option that makes RunHeadless create a GL context; a run without it needs no graphics
  // at all.
  runCommand->add_option("--screenshot", run.screenshot, "Writes the last frame as a PNG file (only it is drawn)")
      ->type_name("OUT.png");
  runCommand->add_option("--trace", run.trace,
                         "Writes one JSON object per frame: frame, time, bus events, log lines, the parts and their "
                         "layers, differences left, the rig's position and zoom, camera 2's viewport, touch on or off")
      ->type_name("OUT.jsonl");
  runCommand->add_option("--record", run.record, "Writes each frame's input as a replay file")->type_name("FILE");
  runCommand->add_option("--mode", run.mode, std::string("Overrides the camera-movement mode: ") + kModes)
      ->type_name("MODE");
  runCommand
      ->add_option("--data", run.data,
                   "Folder for saved progress and the level pictures (default: none; each run starts fresh and keeps "
                   "nothing)")
      ->type_name("DIR");
  runCommand->add_flag("--verbose", run.verbose, "Writes the game's log lines to stderr");

  PlayOptions play;
  std::string playSize;
  CLI::App* playCommand = cli.add_subcommand(
      "play", "Plays in a resizable window. Mouse: drag to turn, wheel to zoom, click to tap; Ctrl+drag pinches "
              "(two touches mirrored about the centre); touches, arrows and Alt keys reach the game.");
  playCommand->add_option("LEVEL", play.level,
                          "Level file to play (default: the title screen and the levels of content/build.json, or the "
                          "built-in demo without it)");
  // Recording also fixes the random seed to the one `run` uses and draws the level pictures before
  // the session starts; equal frame times alone would not make the replay see the same game.
  playCommand
      ->add_option("--record", play.record,
                   "Writes each frame's input as a replay file for `run --replay`; game time then advances 1/60 s a "
                   "frame, as the replay will")
      ->type_name("FILE");
  playCommand->add_option("--mode", play.mode, std::string("Overrides the camera-movement mode: ") + kModes)
      ->type_name("MODE");
  SizeOption(*playCommand, playSize, "fits the display, phone proportions; F11 or Alt+Enter: fullscreen");
  playCommand->add_option("--frames", play.frames, "Closes after N frames (default: when the window is closed)")
      ->type_name("N");
  playCommand->add_option("--screenshot", play.screenshot, "With --frames: writes the last frame as a PNG file")
      ->type_name("OUT.png");
  // Left empty, it becomes the persistent data path in PlayLoop::Open, whereas an empty folder in
  // `run` means that no progress file is set.
  playCommand
      ->add_option("--data", play.data,
                   "Folder for saved progress and the level pictures (default: the user's data folder)")
      ->type_name("DIR");

  std::string level;
  CLI::App* validateCommand =
      cli.add_subcommand("validate", "Checks a level file for content faults that would spoil play, each reported "
                                     "with its object path, and warns of each difference that is unfair from the starting view. Exit "
                                     "status: 0 no faults, 2 faults or a bad file.");
  validateCommand->add_option("LEVEL", level, "Level file to check")->required();
  bool strict = false;
  validateCommand->add_flag("--strict", strict,
                            "Unfair differences (hidden, too small, blurred or colour alone from the starting view) "
                            "are faults, not warnings");

  MakeLevelOptions make;
  CLI::App* makeCommand = cli.add_subcommand(
      "make-level", "Makes a playable level from a glTF model: its pieces (nodes with meshes) are shared by both "
                    "views, and some differ (present in one view only, recoloured with a lightness step, swapped for "
                    "a simple shape, rescaled or moved), each checked to be fair from the starting view. Exit status: 0 "
                    "done, 2 bad input.");
  makeCommand->add_option("MODEL", make.model, "The model, a .glb or .gltf file inside the level's content folder")
      ->required();
  // The defaults quoted here and for the seed are plain text, unlike the frame count of `run`,
  // which is built from its constant. Change them together with MakeLevelOptions.
  makeCommand->add_option("--differences", make.differences, "How many pieces differ (default 7)")->type_name("N");
  makeCommand->add_option("--mode", make.mode, std::string("The camera-movement mode (default OrbitalAroundAxisY): ") + kModes)
      ->type_name("MODE");
  makeCommand->add_option("--seed", make.seed, "Picks the pieces and their differences (default 1); the same seed "
                                               "makes the same file")
      ->type_name("S");
  makeCommand->add_option("-o,--output", make.output, "The level file to write (its folder, or that folder's parent "
                                                      "when it is named \"levels\", is the content folder)")
      ->type_name("LEVEL.json")
      ->required();

  // CLI11 would take an unknown command for a stray argument.
  if (args.size() > 1 && !args[1].empty() && args[1][0] != '-' && args[1] != "run" && args[1] != "play" &&
      args[1] != "validate" && args[1] != "make-level") {
    // The condition above repeats the command names, so a new subcommand must be added there and
    // to this message, or it is turned away before CLI11 sees it. Arguments that start with '-',
    // such as --help, go on to the parser.
    err << "duoscope: unknown command \"" << args[1] << "\" (run, play, validate or make-level; see --help)\n";
    return 2;
  }
  // CLI11 takes a vector of arguments last first and without the program name: {"duoscope", "run",
  // "a.json"} becomes {"a.json", "run"}. The subtraction drops args[0], and is skipped for an
  // empty list, where it would step before the range.
  std::vector<std::string> reversed(args.rbegin(), args.rend() - (args.empty() ? 0 : 1));
  try {
    cli.parse(reversed);
    // Done inside the try so that a malformed size is reported just like CLI11's own errors. Only
    // the form is judged here: "1x1" passes and is refused later by CheckSize.
    if (!runSize.empty() && !ParseSize(runSize, run.width, run.height)) {
      throw CLI::ValidationError("--size", "expected WxH in pixels, such as 1080x2340, not \"" + runSize + "\"");
    }
    if (!playSize.empty() && !ParseSize(playSize, play.width, play.height)) {
      throw CLI::ValidationError("--size", "expected WxH in pixels, such as 540x1170, not \"" + playSize + "\"");
    }
  } catch (const CLI::ParseError& error) {
    // A request for help also arrives as a ParseError; exit() prints it to `out` and returns 0.
    // Real errors go to `err` with CLI11's own codes, which are folded into 2, the documented
    // status for bad input.
    const int status = cli.exit(error, out, err);
    return status == 0 ? 0 : 2;
  }
  // An App converts to true when its command was parsed. `validate` has no test of its own and is
  // what remains, so a new command needs its line before the last return.
  if (*runCommand) return RunHeadless(run, out, err);
  if (*playCommand) return PlayInWindow(play, out, err);
  if (*makeCommand) return MakeLevelCommand(make, out, err);
  return Validate(level, out, err, strict);
}

}  // namespace

// The outermost net: the commands already turn InputError and FileError into status 2 themselves,
// so what arrives here is something they did not handle.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Anything the commands do not expect is still one line, never an abort.
  try {
    return ParseAndRun(args, out, err);
  } catch (const engine::ShaderDeclarationError& error) {
    // Bad content, read when a shader is first looked up.
    err << "duoscope: " << error.what() << '\n';
    // Same status as other bad input, since the fault lies in the content and not in the program.
    // Handlers are tried in order, so this one has to stay ahead of the general ones.
    return 2;
  } catch (const std::exception& error) {
    err << "duoscope: internal error: " << error.what() << '\n';
  } catch (...) {
    err << "duoscope: internal error\n";
  }
  // Reached only from the last two handlers, which print their line and fall out of the try.
  return kInternalErrorStatus;
}

}  // namespace app
