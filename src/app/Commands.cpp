#include "app/Commands.h"


#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/AppError.h"
#include "app/Autoplay.h"
#include "app/FileChecks.h"
#include "app/LevelSupport.h"
#include "app/MakeLevel.h"
#include "app/MousePinchInput.h"
#include "app/RecordingInput.h"
#include "app/ReplayReader.h"
#include "app/Session.h"
#include "app/TraceWriter.h"
#include "app/screens/LevelPictures.h"
#include "app/screens/PlayHud.h"
#include "app/screens/Sprites.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/ScriptedInput.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/gl/GlDevice.h"
#include "engine/gl/Readback.h"
#include "engine/gl/RenderSystem.h"
#include "engine/window/SdlInput.h"
#include "engine/window/SdlWindow.h"
#include "platform/application.h"
#include "platform/image.h"
#include "platform/scene.h"
#include "platform/screen.h"

namespace app {
namespace {

using Mode = Duoscope::DuoscopeUIHandler::CameraMovementMode;
constexpr double kFixedFrame = 1.0 / 60.0;
// A gentle depth of field: the model stays crisp on a phone-sized view.
const engine::RenderSettings kRenderSettings{.depthOfFieldStrength = 0.8f};

std::optional<Mode> ParseMode(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (auto mode = platform::EnumFromName<Mode>(name)) return mode;
  std::string names;
  for (const auto& entry : EnumEntries(Mode{})) names += (names.empty() ? "" : ", ") + std::string(entry.name);
  throw InputError("--mode: unknown camera-movement mode \"" + name + "\" (one of " + names + ")");
}

// What both commands play: the level, or without one the title screen and
// the build file's levels (the built-in demo without a build file), in the
// level's own mode unless --mode overrides it. Progress is kept in `data`.
SessionSettings SettingsFor(const std::string& level, const std::string& mode, const std::string& data) {
  SessionSettings settings;
  settings.level = level;
  if (level.empty()) settings.build = DefaultBuildFile();
  settings.mode = ParseMode(mode);
  settings.flow.startAtTitle = level.empty() && !settings.build.empty();
  if (!data.empty()) settings.flow.progressFile = (std::filesystem::path(data) / Progress::kFileName).string();
  return settings;
}

// The level select's pictures, from `data` or drawn now on `context` (null:
// only those kept). Before the session: its world must not exist yet.
void GatherPictures(SessionSettings& settings, const std::string& data, engine::GlContext* context) {
  if (!settings.flow.startAtTitle) return;
  (void)BuildSceneBuilderFor(settings.build);  // the build list, for its levels
  settings.flow.pictures = screens::LevelPictures::Gather(screens::CatalogOfBuild(), data, context);
}

void CheckSize(int width, int height) {
  if (width < 16 || height < 16 || width > 8192 || height > 8192) {
    throw InputError("--size: " + std::to_string(width) + "x" + std::to_string(height) +
                     " is outside 16x16 to 8192x8192");
  }
}

void CheckFrames(const std::optional<long>& frames) {
  if (frames && (*frames < 1 || *frames > kMaxFrames)) {
    throw InputError("--frames: " + std::to_string(*frames) + " is outside 1 to " + std::to_string(kMaxFrames));
  }
}

// Drawing for the frames that are written, and reading them back.
struct Headless {
  std::unique_ptr<engine::EglHeadlessContext> context;
  std::unique_ptr<engine::GlDevice> device;
  std::unique_ptr<engine::RenderSystem> renderer;
};

// The files a session reads, so that no output overwrites one.
std::vector<NamedPath> InputsOf(const SessionSettings& settings, const std::string& replay) {
  std::vector<NamedPath> inputs{{"level file", settings.level}, {"replay file", replay}, {"build file", settings.build}};
  if (!settings.build.empty()) {
    for (const std::string& level : platform::Scenes::BuildList()) inputs.push_back({"level file", level});
  }
  return inputs;
}

// Bad input, and output that cannot be written, end a command with status 2.
template <class Command>
int WithInputErrors(std::ostream& err, Command command) {
  try {
    return command();
  } catch (const InputError& error) {
    err << "duoscope: " << error.what() << '\n';
  } catch (const platform::FileError& error) {
    err << "duoscope: " << error.what() << '\n';
  }
  return 2;
}

void WriteScreenshot(engine::GlContext& context, platform::ReplacingFile& file) {
  // Streamed band by band: no copy of the whole frame, whatever its size.
  engine::WriteScreenPng(context, file);
  file.Commit();
}

// Drawn now and streamed band by band; a screen too large to hold whole is
// also drawn band by band.
void DrawScreenshot(Headless& gl, platform::ReplacingFile& file) {
  engine::ScreenBands bands;
  bands.margin = gl.renderer->ScreenReach(platform::Screen::Height());
  engine::DrawScreenPng(*gl.context, [&] { gl.renderer->DrawFrame(); }, bands, file);
  file.Commit();
}

int Summarise(Session& session, std::ostream& out) {
  const int total = session.DifferencesTotal();
  out << SummaryLine(total - session.DifferencesLeft(), total, session.World().TimeSinceStart(), session.FinishRan())
      << '\n';
  return 0;
}

}  // namespace

std::string SummaryLine(int found, int total, double gameTime, bool finishRan) {
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", gameTime);
  return "found " + std::to_string(found) + " of " + std::to_string(total) + " differences, " + time +
         " s of game time, finish sequence " + (finishRan ? "ran" : "not run");
}

int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& err) {
  return WithInputErrors(err, [&] {
    CheckSize(options.width, options.height);
    CheckFrames(options.frames);
    SessionSettings settings = SettingsFor(options.level, options.mode, options.data);
    settings.echoLog = options.verbose;
    settings.seed = kRepeatableSeed;
    if (!options.replay.empty() && options.autoplay) throw InputError("--replay and --autoplay exclude each other");
    if (!options.replay.empty()) ReplayReader::Check(options.replay);
    platform::Screen::SetSize(options.width, options.height);

    Headless gl;  // made below; declared first, so that the scene goes before it
    std::optional<screens::sprites::PixelsOnDevice> pixelsOnDevice;
    auto makeContext = [&] {
      try {
        gl.context = engine::EglHeadlessContext::Create();
      } catch (const std::exception& error) {
        err << "duoscope: cannot draw headless: " << error.what() << '\n';
        return false;
      }
      return true;
    };
    // Pictures are drawn only for a run that draws.
    if (!options.screenshot.empty() && settings.flow.startAtTitle && !makeContext()) return 1;
    GatherPictures(settings, options.data, gl.context.get());
    engine::NullAudioDevice audio;  // mixes as `play` does, heard by no one
    // Reads the level or the build file: every input is known before an output opens.
    Session session(settings);
    session.World().AddSystem(audio);
    CheckOutputs({{"--trace", options.trace}, {"--record", options.record}, {"--screenshot", options.screenshot}},
                 InputsOf(settings, options.replay));
    // Opened now, so that a folder that is not there fails before the run, not after it.
    std::optional<platform::ReplacingFile> screenshot;
    if (!options.screenshot.empty()) screenshot.emplace(options.screenshot);
    std::optional<TraceWriter> trace;
    if (!options.trace.empty()) trace.emplace(options.trace);
    engine::ScriptedInput scripted;
    std::optional<RecordingInput> recording;
    if (!options.record.empty()) {
      recording.emplace(scripted, options.record);
      session.SetInput(&*recording);
    } else {
      session.SetInput(&scripted);
    }
    if (screenshot) {
      if (!gl.context && !makeContext()) return 1;
      try {
        gl.device = std::make_unique<engine::GlDevice>(*gl.context);
        gl.renderer = std::make_unique<engine::RenderSystem>(*gl.device, kRenderSettings);
      } catch (const std::exception& error) {
        err << "duoscope: cannot draw headless: " << error.what() << '\n';
        return 1;
      }
      // This device draws the run to its end: the sprites made from now on need no CPU copy.
      pixelsOnDevice.emplace();
    }
    std::optional<ReplayReader> replay;
    if (!options.replay.empty()) replay.emplace(options.replay);
    std::optional<Autoplay> autoplay;
    if (options.autoplay) autoplay.emplace(session, scripted);

    const long limit = options.frames ? *options.frames
                       : (options.autoplay || replay) ? kAutoplayFrameLimit
                                                      : kDefaultFrames;
    bool replayEnded = false;
    for (long frame = 0; frame < limit; ++frame) {
      if (autoplay) {
        autoplay->BeforeFrame();
        if (autoplay->Finished() || autoplay->GaveUp()) break;
      }
      if (replay && !replayEnded) {
        platform::InputState state;
        if (replay->Next(state)) {
          scripted.SetExactFrame(state);
        } else {
          replayEnded = true;
          if (!options.frames) break;  // the replay's length
        }
      }
      session.Step(kFixedFrame);
      if (trace) trace->Write(session);
    }
    if (trace) trace->Commit();
    if (recording) recording->Commit();
    if (screenshot) {
      // Only the last frame is written, so only it is drawn.
      DrawScreenshot(gl, *screenshot);
    }
    Summarise(session, out);
    if (autoplay && !autoplay->Finished()) {
      err << "duoscope: autoplay could not finish the level\n";
      return 1;
    }
    return 0;
  });
}

namespace {

// `play` after its set-up: one Step() a frame, until it returns false. The
// desktop loops over it; a browser calls it from its animation frames, so all
// of it lives on the heap rather than on a stack that returns.
class PlayLoop {
 public:
  PlayLoop(const PlayOptions& options, std::ostream& out) : _options(options), _out(out) {}

  // Returns 1 (after saying why) when there is no window to play in.
  int Open(std::ostream& err) {
    // The player's own folder keeps progress and pictures between sessions.
    const std::string data = _options.data.empty() ? platform::Application::PersistentDataPath() : _options.data;
    SessionSettings settings = SettingsFor(_options.level, _options.mode, data);
    settings.echoLog = true;
    // A recording repeats in `run --replay`, which takes the same seed.
    if (!_options.record.empty()) settings.seed = kRepeatableSeed;
    // A recording draws the title's pictures before the session's world, as
    // `run` does, so that its replay sees the same game; otherwise the title
    // shows at once and they follow, one level a frame.
    const bool picturesLater = settings.flow.startAtTitle && _options.record.empty();
    if (settings.flow.startAtTitle) {
      (void)BuildSceneBuilderFor(settings.build);
      if (!OpenWindow(err)) return 1;
      if (!picturesLater) GatherPictures(settings, data, _window.get());
    }
    _session = std::make_unique<Session>(settings);
    // The flow's levels: reading every level's name again would delay the first frame.
    if (picturesLater && _session->Screens()) _pictures.emplace(_session->Screens()->Levels(), data);
    CheckOutputs({{"--record", _options.record}, {"--screenshot", _options.screenshot}}, InputsOf(settings, ""));
    if (!_options.screenshot.empty()) _screenshot.emplace(_options.screenshot);
    if (!_window && !OpenWindow(err)) return 1;
    try {
      _device = std::make_unique<engine::GlDevice>(*_window);
    } catch (const std::exception& error) {
      err << "duoscope: cannot open a window: " << error.what() << '\n';
      return 1;
    }
    _renderer = std::make_unique<engine::RenderSystem>(*_device, kRenderSettings);
    _session->World().AddSystem(*_renderer);
    // Without a sound device the game goes on silently, after one log line.
    _audio = engine::SdlAudioDevice::OpenOrSilent();
    _session->World().AddSystem(*_audio);

    _sdl.emplace(_window.get());
    _pinch.emplace(*_sdl);
    if (!_options.record.empty()) _recording.emplace(*_pinch, _options.record);
    _session->SetInput(_recording ? static_cast<engine::InputBackend*>(&*_recording) : &*_pinch);
    _last = Clock::now();
    return 0;
  }

  // One frame; false once the game is over (closed, or --frames reached).
  bool Step() {
    if (_options.frames && _frame >= *_options.frames) return false;
    // Measured time, capped so that a stall is not one giant step. A
    // recording steps 1/60 s a frame, as `run --replay` plays it back, so
    // that the replay sees the same game.
    // Only beside the menu: a level being played keeps its frames to itself.
    if (_frame > 0 && _pictures && !_pictures->Done() && _session->Screens()->PlayingLevel() < 0) {
      auto [key, picture] = _pictures->Next(*_device);
      if (picture) _session->Screens()->AddPicture(key, std::move(*picture));
      _last = Clock::now();  // drawing is not game time
    }
    const Clock::time_point now = Clock::now();
    const double measured = std::chrono::duration<double>(now - _last).count();
    _last = now;
    _session->Step(_frame == 0 || _recording ? kFixedFrame : std::min(measured, 0.1));
    if (_sdl->QuitRequested() || _window->CloseRequested()) return false;
    const bool lastFrame = _options.frames && _frame + 1 == *_options.frames;
    if (lastFrame && _screenshot) WriteScreenshot(*_window, *_screenshot);
    _window->Present();
    ++_frame;
    return true;
  }

#ifdef __EMSCRIPTEN__
  // The screen, the game time and, in a level, the counter.
  std::string StateJson() const {
    const screens::Flow* flow = _session->Screens();
    if (!flow) return "";
    std::string out = "\"screen\":\"" + std::string(screens::ScreenName(flow->Current())) + "\"";
    out += ",\"time\":" + std::to_string(_session->World().TimeSinceStart());
    if (const screens::PlayHud* hud = flow->Hud()) {
      out += ",\"found\":" + std::to_string(hud->Found()) + ",\"total\":" + std::to_string(hud->Total()) +
             ",\"mistakes\":" + std::to_string(hud->Mistakes()) + ",\"hints\":" + std::to_string(hud->Hints());
    }
    return out;
  }
#endif

  int Finish() {
    _session->World().RemoveSystem(*_renderer);
    if (_recording) _recording->Commit();
    return Summarise(*_session, _out);
  }

 private:
  using Clock = std::chrono::steady_clock;

  bool OpenWindow(std::ostream& err) {
    try {
      _window = engine::SdlWindow::Create({.width = _options.width, .height = _options.height, .vsync = true});
    } catch (const std::exception& error) {
      err << "duoscope: cannot open a window: " << error.what() << '\n';
      return false;
    }
    return true;
  }

  const PlayOptions _options;
  std::ostream& _out;
  // Declared before the session, so that the scene goes before them.
  std::unique_ptr<engine::SdlWindow> _window;
  std::unique_ptr<engine::GlDevice> _device;
  std::unique_ptr<engine::RenderSystem> _renderer;
  std::unique_ptr<engine::AudioDevice> _audio;
  std::unique_ptr<Session> _session;
  std::optional<platform::ReplacingFile> _screenshot;
  std::optional<engine::SdlInput> _sdl;
  std::optional<MousePinchInput> _pinch;
  std::optional<RecordingInput> _recording;
  std::optional<screens::LaterPictures> _pictures;
  long _frame = 0;
  Clock::time_point _last;
};

#ifdef __EMSCRIPTEN__
// The game the page plays, for the page's own reports (duoscope_state).
PlayLoop* gPagePlay = nullptr;

void StepInBrowser(void* loop) {
  auto* self = static_cast<PlayLoop*>(loop);
  if (self->Step()) return;
  emscripten_cancel_main_loop();
  self->Finish();
  gPagePlay = nullptr;
  delete self;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// For the page (its progress reports and its checks): the screen, the game
// time, the counter, the canvas's height in pixels and, when `button` names a button
// that shows, its rectangle in canvas pixels from the bottom left, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* duoscope_state(const char* button) {
  static std::string out;
  out = "{";
  if (gPagePlay) out += gPagePlay->StateJson();
  out += std::string(out.size() > 1 ? "," : "") + "\"height\":" + std::to_string(platform::Screen::Height());
  if (button && *button) {
    if (const auto rect = screens::Flow::ButtonRect(button)) {
      out += ",\"button\":[" + std::to_string(rect->x) + "," + std::to_string(rect->y) + "," +
             std::to_string(rect->width) + "," + std::to_string(rect->height) + "]";
    }
  }
  out += "}";
  return out.c_str();
}
#endif

int PlayInWindow(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  return WithInputErrors(err, [&] {
    if (options.width != 0 || options.height != 0) CheckSize(options.width, options.height);
    CheckFrames(options.frames);
    auto loop = std::make_unique<PlayLoop>(options, out);
    if (const int status = loop->Open(err); status != 0) return status;
#ifdef __EMSCRIPTEN__
    // The browser's animation frames pace the game; main returns at once and
    // the loop owns itself from here on.
    gPagePlay = loop.get();
    emscripten_set_main_loop_arg(StepInBrowser, loop.release(), 0, false);
    return 0;
#else
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    while (loop->Step()) {
      // Honour the target frame rate when the display does not pace us.
      const int rate = platform::Application::TargetFrameRate();
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / (rate > 0 ? rate : 60)));
      if (next > Clock::now()) {
        std::this_thread::sleep_until(next);
      } else {
        next = Clock::now();
      }
    }
    return loop->Finish();
#endif
  });
}

int MakeLevelCommand(MakeLevelOptions options, std::ostream& out, std::ostream& err) {
  options.rules.blurMaxRadius = kRenderSettings.depthOfFieldMaxRadius;
  options.rules.blurStrength = kRenderSettings.depthOfFieldStrength;
  return MakeLevel(options, out, err);
}

int Validate(const std::string& level, std::ostream& out, std::ostream& err, bool strict) {
  ValidateOptions options;
  options.strict = strict;
  // Blur judged as the program draws it.
  options.rules.blurMaxRadius = kRenderSettings.depthOfFieldMaxRadius;
  options.rules.blurStrength = kRenderSettings.depthOfFieldStrength;
  return WithInputErrors(err, [&] { return ValidateLevelFile(level, options, out, err); });
}

}  // namespace app
