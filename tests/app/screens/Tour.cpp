/*
 * Plays one long session through the screens with scripted input, from the title through level
 * select, play, pause and settings to the result card and the next level, and returns what it
 * observed for the caller to judge. A walker changes the scripted input and steps the session,
 * while a recording wrapper between the two captures the same input for a replay file. The stages
 * build on each other: the home view is noted before any drag, and autoplay finishes only what the
 * earlier finds left over. Screen size is process-wide state, set at the start and put back once
 * the session is gone.
 */
#include "app/screens/Tour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/Autoplay.h"
#include "app/Progress.h"
#include "app/RecordingInput.h"
#include "app/screens/Flow.h"
#include "app/screens/InterfaceInput.h"
#include "app/screens/PlayWatcher.h"
#include "platform/screen.h"

namespace testing_support {

using platform::Vector3;

// The path is a macro set by the build, so the tour finds its content whatever the working
// directory is.
std::string SourceDir() { return DUOSCOPE_SOURCE_DIR; }

namespace {

// Acts as the player's hand. It holds references only, so the session and the input must outlive
// it, and the input must be the one the session ends up reading, or taps go nowhere.
class Walker {
 public:
  Walker(app::Session& session, engine::ScriptedInput& input) : _session(session), _input(input) {}

  // Every step of the tour goes through here, which keeps the frame count equal to the frames the
  // session has run.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      _session.Step(1.0 / 60.0);
      ++_frames;
    }
  }
  // Rounds up to whole frames, so a wait is never shorter than asked: 0.5 s is 30 frames, and 0.01
  // s still runs one.
  void Seconds(float seconds) { Frames(static_cast<int>(std::ceil(seconds * 60.0f))); }
  void Tap(Vector3 point) {
    // Press and release each get a frame of their own; with both set before a single step, the
    // session would not see the button held.
    _input.Press(point);
    Frames(1);
    _input.Release();
    Frames(1);
  }
  void TapButton(const std::string& name) {
    // Looked up at the moment of the tap, so the button's screen must already be showing. A
    // missing button fails the test but ends only this call, and the tour carries on.
    const auto rect = app::screens::Flow::ButtonRect(name);
    ASSERT_TRUE(rect) << name << " is not shown";
    Tap({std::round(rect->x + rect->width / 2), std::round(rect->y + rect->height / 2), 0});
  }
  void Drag(Vector3 from, Vector3 by) {
    _input.Press(from);
    Frames(1);
    // Moves in twenty equal steps, one a frame, and ends exactly at the full offset: a drag of 240
    // pixels advances 12 a frame. The wait after the release lets the view settle.
    for (int i = 1; i <= 20; ++i) {
      _input.MoveTo(from + by * (static_cast<float>(i) / 20.0f));
      Frames(1);
    }
    _input.Release();
    Frames(1);
    Seconds(0.4f);
  }
  // Taps the first difference still listed, in a view that shows it, and waits out its selection.
  void FindOne() {
    for (const auto& entry : _session.Manager()->DifferentParts()) {
      if (!entry || app::screens::PlayWatcher::IsSelected(*entry)) continue;
      auto point = app::Autoplay::TapPoint(_session, *entry);
      // A pair can be tapped through either of its parts, so the counterpart is tried when the
      // listed part offers no point in view.
      if (!point && entry->counterpart) point = app::Autoplay::TapPoint(_session, *entry->counterpart);
      ASSERT_TRUE(point) << "no difference in view";
      Tap(*point);
      Seconds(0.35f);
      // Sampled while the sound should still be playing, before the longer wait for the selection
      // to resolve. It adds at most one per find, so two finds must bring the total to two.
      findSounds += Playing(app::screens::Sound::Find) ? 1 : 0;
      Seconds(_session.Manager()->selectionAnimationDuration + 0.2f);
      return;
    }
    FAIL() << "no difference left";
  }
  // A point of the upper view where the tap ray meets nothing and no button lies.
  Vector3 EmptySky() {
    // From the upper right, clear of the buttons at the top left.
    const float w = static_cast<float>(platform::Screen::Width());
    const float h = static_cast<float>(platform::Screen::Height());
    // Stays above 0.56 of the height, inside the upper view, and searches in steps of 20 pixels.
    // Points claimed by the interface are skipped first, since a tap there would press a button
    // instead of counting as a miss.
    for (float y = std::round(h * 0.85f); y > h * 0.56f; y -= 20) {
      for (float x = std::round(w * 0.87f); x > w * 0.11f; x -= 20) {
        const Vector3 point{x, y, 0};
        if (app::screens::InterfaceInput::Claims(point.ToVector2())) continue;
        if (!app::screens::PlayWatcher::TapHit(*_session.Handler(), point, point)) return point;
      }
    }
    // FAIL returns without a value and cannot be used in a function that returns a point, so the
    // failure is only recorded and the origin is returned.
    ADD_FAILURE() << "the upper view shows no empty sky";
    return {};
  }
  void Stop(TourResult& result, const std::string& name) {
    TourStop stop{name, _frames, std::string(app::screens::ScreenName(_session.Screens()->Current()))};
    // Screens without a heads-up display leave the counts at their defaults.
    if (const auto* hud = _session.Screens()->Hud()) {
      stop.found = hud->Found();
      stop.mistakes = hud->Mistakes();
      stop.hints = hud->Hints();
    }
    stop.level = _session.Screens()->PlayingLevel();
    result.stops.push_back(stop);
  }
  int FramesRun() const { return _frames; }
  // Without a sound board, or a source for this sound, the answer is simply no.
  bool Playing(app::screens::Sound sound) const {
    const auto* board = _session.Screens()->Sounds();
    return board && board->SourceOf(sound) && board->SourceOf(sound)->IsPlaying();
  }
  int findSounds = 0;

 private:
  app::Session& _session;
  engine::ScriptedInput& _input;
  int _frames = 0;
};

int Count(app::Session& session, const std::string& name) {
  int count = 0;
  for (platform::Component* component : session.World().AllComponents()) {
    // Only images that are active along with all their parents count, so marks that are hidden or
    // switched off are left out.
    if (dynamic_cast<platform::Image*>(component) && component->Name() == name && component->GetSceneObject().ActiveInHierarchy()) ++count;
  }
  return count;
}

bool Shown(app::Session& session, const std::string& name) { return Count(session, name) > 0; }

}  // namespace

TourResult WalkTour(const std::string& dataDir, const std::string& replayPath, int width, int height) {
  TourResult result;
  platform::Screen::SetSize(width, height);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  {
    app::SessionSettings settings;
    settings.build = SourceDir() + "/content/build.json";
    // A fixed seed makes the session repeatable, so the recorded input can lead to the same course
    // again.
    settings.seed = app::kRepeatableSeed;
    settings.flow.startAtTitle = true;
    settings.flow.progressFile = (std::filesystem::path(dataDir) / app::Progress::kFileName).string();
    app::Session session(settings);
    engine::ScriptedInput scripted;
    app::RecordingInput recording(scripted, replayPath);
    // The session reads through the recorder, while the walker drives the scripted input behind
    // it.
    session.SetInput(&recording);
    Walker walk(session, scripted);

    walk.Seconds(0.5f);
    walk.Stop(result, "title");
    walk.TapButton("PlayButton");
    walk.Seconds(0.5f);
    walk.Stop(result, "levels");
    walk.TapButton("Level1");
    walk.Seconds(0.5f);
    // Home view, taken before the first drag, for comparing with the view after each reset.
    result.rigHome = session.Rig()->GetTransform().Position();
    result.zoomHome = session.Rig()->CameraZoom();
    walk.Stop(result, "play");

    walk.FindOne();
    walk.Stop(result, "find1");
    walk.FindOne();
    walk.Stop(result, "find2");
    result.findSound = walk.findSounds == 2;

    walk.Tap(walk.EmptySky());
    walk.Seconds(0.3f + 0.1f);  // the tap counts once its touch-and-drag standby runs out
    result.missMarks = Count(session, "MissMark");
    result.missSound = walk.Playing(app::screens::Sound::Miss);
    walk.Stop(result, "miss");

    walk.Seconds(0.6f);
    walk.TapButton("HintButton");
    walk.Seconds(0.5f);
    result.hintShown = Shown(session, "HintRing") || Shown(session, "HintArrow");
    result.hintSound = walk.Playing(app::screens::Sound::Hint);
    walk.Stop(result, "hint");

    // Escape pauses, and again resumes.
    for (const bool held : {true, false, true, false}) {
      // One frame down and one up, twice: the first press pauses and the second resumes. The name
      // check records the stop at the first press only.
      scripted.SetKey(platform::KeyCode::Escape, held);
      walk.Frames(1);
      if (held && result.stops.back().name != "escape") walk.Stop(result, "escape");
    }
    walk.Stop(result, "unescaped");
    walk.TapButton("PauseButton");
    // Read again just before resuming, so two equal values show that the clock stood still through
    // the pause and the settings.
    result.secondsBeforePause = session.Screens()->Hud()->Seconds();
    walk.Seconds(0.5f);
    walk.Stop(result, "paused");
    walk.TapButton("SettingsButton");
    walk.Seconds(0.3f);
    walk.Stop(result, "settings");
    walk.TapButton("MarkerSwitch");
    walk.TapButton("SoundDown");
    walk.Seconds(0.3f);
    walk.TapButton("DoneButton");
    walk.Seconds(0.2f);
    result.shapeMarker = session.Screens()->GetProgress().settings.shapeMarker;
    result.soundVolume = session.Screens()->GetProgress().settings.soundVolume;
    result.secondsAfterPause = session.Screens()->Hud()->Seconds();
    result.effectVolume = session.Screens()->Sounds()->SourceOf(app::screens::Sound::Find)->Volume();
    result.musicVolume = session.Screens()->Sounds()->Music()->Volume();
    walk.TapButton("ResumeButton");
    walk.Seconds(2.5f);

    walk.Drag({std::round(w * 0.5f), std::round(h * 0.73f), 0}, {std::round(w * 0.24f), std::round(h * 0.034f), 0});
    result.rigTurned = session.Rig()->GetTransform().Position();
    walk.TapButton("ResetViewButton");
    walk.Seconds(1.0f);
    result.rigAfterButton = session.Rig()->GetTransform().Position();
    result.zoomAfterButton = session.Rig()->CameraZoom();
    walk.Stop(result, "reset");

    // Drags the other way, so that the double tap has a turned view to bring back.
    walk.Drag({std::round(w * 0.5f), std::round(h * 0.73f), 0}, {-std::round(w * 0.24f), std::round(h * 0.026f), 0});
    // Searched for after the drag, because the turn changes where the sky is empty. Both taps use
    // this one point, about a tenth of a second apart.
    const Vector3 sky = walk.EmptySky();
    walk.Tap(sky);
    walk.Frames(6);
    walk.Tap(sky);
    walk.Seconds(1.0f);
    result.rigAfterDoubleTap = session.Rig()->GetTransform().Position();
    walk.Stop(result, "doubletap");

    // The rest as autoplay finds them, then the finish and its result card.
    app::Autoplay autoplay(session, scripted);
    // The cap of 36,000 frames is ten minutes of game time, so a stuck autoplay ends the loop and
    // fails the check after it.
    for (int frame = 0; frame < 36'000 && !autoplay.Finished() && !autoplay.GaveUp(); ++frame) {
      // Sets the input for the coming frame, so it has to run before the step. It may also end the
      // run, hence the second check before another frame is spent.
      autoplay.BeforeFrame();
      if (autoplay.Finished() || autoplay.GaveUp()) break;
      walk.Frames(1);
      // Keeps the highest count seen, since marks may be gone again by a later frame.
      result.findMarks = std::max(result.findMarks, Count(session, "FindMark"));
      if (result.findMarks == 2 && result.stops.back().name != "marked") walk.Stop(result, "marked");
      // Tried every frame after the finish until the sound has been heard once, and then left
      // alone.
      if (session.DifferencesLeft() == 0 && session.Screens()->Hud()->Finished() && !result.finishSound) {
        result.finishSound = walk.Playing(app::screens::Sound::Finish);
      }
    }
    EXPECT_TRUE(autoplay.Finished());
    walk.Seconds(1.0f);
    walk.Stop(result, "result");
    result.levelOneFinished =
        session.Screens()->GetProgress().Level(session.Screens()->Levels().front().key).finished;

    walk.TapButton("NextButton");
    walk.Seconds(0.5f);
    walk.Stop(result, "next");
    // Back to the level select through the pause menu: the first card shows its stars and time now.
    walk.TapButton("PauseButton");
    walk.Seconds(0.2f);
    walk.TapButton("LevelsButton");
    walk.Seconds(0.5f);
    walk.Stop(result, "progress");
    result.frames = walk.FramesRun();
    // Comes after the last step, so the recording holds the whole tour, and before the block ends,
    // while the recorder still exists.
    recording.Commit();
  }
  // Placed outside the block so that the session is destroyed before the screen size changes under
  // it.
  platform::Screen::ResetToDefaults();
  return result;
}

}  // namespace testing_support
