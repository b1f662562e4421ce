#pragma once
// A play session: the world, the start-up hooks, the scene (the built-in demo
// or a level) and what a tester reads of each frame: the bus events raised,
// the log lines written, the parts, the differences left. The headless runner,
// the window and the tests all drive a session one frame at a time.
//
// Lifetimes: one session at a time in an engine context (it owns the
// context's world). Its log sink and
// social SDK stand-in are installed for its lifetime.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/Flow.h"
#include "app/screens/InterfaceInput.h"
#include "engine/core/LogSinks.h"
#include "engine/core/World.h"
#include "engine/level/Level.h"
#include "engine/sdk/LocalSocialSdk.h"
#include "input/DuoscopeUIHandler.h"
#include "platform/scene.h"
#include "puzzle/DifferentPart.h"
#include "puzzle/DuoscopeSceneManager.h"

namespace app {

struct SessionSettings {
  /// A level file; empty: the first level of `build`.
  std::string level;
  /// A build file, used when there is no level; both empty: the built-in demo scene.
  std::string build;
  /// Overrides the controller's camera-movement mode.
  std::optional<Duoscope::DuoscopeUIHandler::CameraMovementMode> mode;
  /// Also writes the log lines to stderr.
  bool echoLog = false;
  /// Seeds the process random generator, for runs that must repeat; unset:
  /// seeded from the clock.
  std::optional<uint32_t> seed;
  /// The game's screens around the puzzle (HUD, result card, menus); off: the
  /// bare play scene.
  bool screens = true;
  /// Where the screens start and keep progress.
  screens::FlowOptions flow;
};

/// The seed of headless runs and of window recordings, so that a replay sees
/// the same particles and random durations as the session it was recorded in.
inline constexpr uint32_t kRepeatableSeed = 1;

/// An event raised on the game's bus, and its payload's object path (if any).
struct BusEvent {
  std::string name;
  std::string payload;
};

class Session {
 public:
  /// Throws InputError for a level that cannot be loaded.
  explicit Session(SessionSettings settings);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// The world reads `input` through the interface's filter, which keeps
  /// presses on the screens' buttons from the game.
  void SetInput(engine::InputBackend* input);
  engine::World& World() { return _world; }

  /// Runs one frame; afterwards the frame's events and log lines are readable.
  void Step(double frameDuration);
  const std::vector<BusEvent>& FrameEvents() const { return _frameEvents; }
  /// This frame's log lines (the first frame's also hold the start-up hook's).
  const std::vector<std::string>& FrameLog() const { return _log.frame; }

  /// The play scene's controller and scene manager, once loaded (or null).
  Duoscope::DuoscopeUIHandler* Handler() const { return _handler.Get(); }
  Duoscope::DuoscopeSceneManager* Manager() const { return _manager.Get(); }
  Duoscope::CameraHolder* Rig() const;
  /// Every difference part of the scene, in creation order.
  const std::vector<platform::Ref<Duoscope::DifferentPart>>& Parts() const { return _parts; }
  /// Whether a part has been tapped (it resolves when its selection animation ends).
  static bool IsSelected(const Duoscope::DifferentPart& part);
  /// The selection effects still in the scene, in creation order.
  std::vector<platform::SceneObject*> Effects() const;
  int DifferencesTotal() const { return _total; }
  int DifferencesLeft() const;
  /// The all-found event was raised and the controller turned touch off.
  bool FinishRan() const;

  /// The screens around the puzzle, or null when they are off.
  screens::Flow* Screens() const { return _flow.get(); }

  /// A scene object's path from its root, names joined by '/'.
  static std::string PathOf(const platform::SceneObject& object);

 private:
  class FrameLogSink final : public engine::LogSink {
   public:
    void Write(std::string_view line) override;
    std::vector<std::string> frame;
    bool echo = false;
  };
  // The bus listeners that note each event; a plain receiver that outlives its registrations.
  struct BusObserver {
    Session* session;
    void OnPartSelected(platform::Ref<platform::Object> part);
    void OnAllFound();
  };

  // Keeps the play screen, the manager and the parts of a scene just built.
  void TakeScene(const engine::LoadedLevel& level);
  void FindScene();

  FrameLogSink _log;
  engine::ScopedLogSink _logInstalled{_log};
  engine::LocalSocialSdk _social{{.completeInitAtOnce = true}};
  platform::SocialSdk* _previousSocial = nullptr;
  BusObserver _observer{this};
  // Before the world: scene objects call into the flow until the world is gone.
  std::unique_ptr<screens::Flow> _flow;
  screens::InterfaceInput _interface;
  engine::World _world;
  std::vector<BusEvent> _frameEvents;
  bool _allFoundRaised = false;
  bool _clearLogAtNextStep = false;
  platform::Ref<Duoscope::DuoscopeUIHandler> _handler;
  platform::Ref<Duoscope::DuoscopeSceneManager> _manager;
  std::vector<platform::Ref<Duoscope::DifferentPart>> _parts;
  int _total = 0;
  bool _sceneChecked = false;
};

}  // namespace app
