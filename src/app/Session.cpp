/*
 * Runs the game one frame at a time and keeps the events and log lines of each frame. The
 * constructor chooses a scene builder and hands the world a wrapper round it; when a play scene is
 * built, the builder's callback reaches TakeScene, which notes the controller, the manager and the
 * parts. Step empties the frame's events and advances the world, while the bus observer and the
 * log sink note what happens. The total is counted after the step, once per scene. The destructor
 * takes the bus registrations back before it clears the scene and restores the social SDK.
 */
#include "app/Session.h"

#include <iostream>

#include "app/DemoScene.h"
#include "app/GameComponentTypes.h"
#include "app/LevelSupport.h"
#include "messaging/EventManager.h"
#include "platform/application.h"
#include "platform/layers.h"
#include "platform/random.h"
#include "puzzle/Consts.h"
#include "puzzle/ParticleSystemDestroyer.h"
#include "services/RuntimeInitializer.h"

namespace app {

using Duoscope::Consts;
using Duoscope::EventManager;
using Duoscope::MakeListener;

void Session::FrameLogSink::Write(std::string_view line) {
  frame.emplace_back(line);
  if (echo) std::cerr << line << '\n';
}

void Session::BusObserver::OnPartSelected(platform::Ref<platform::Object> part) {
  std::string payload;
  // The cast gives null for an empty reference or an object that is no component, and the payload
  // then stays empty.
  if (auto* component = dynamic_cast<platform::Component*>(part.Get())) payload = PathOf(component->GetSceneObject());
  session->_frameEvents.push_back({Consts::Event_OnDifferentPartSelected, payload});
}

void Session::BusObserver::OnAllFound() {
  session->_frameEvents.push_back({Consts::Event_OnAllDifferentPartFound, {}});
  // Unlike the frame's events, this flag stays set across steps until the next scene is built;
  // FinishRan relies on that.
  session->_allFoundRaised = true;
}

Session::Session(SessionSettings settings) {
  // First, as the only step that throws (a missing level).
  // Each builder hands on what it made, by id.
  engine::LevelLoaded loaded = [this](const engine::LoadedLevel& level) { TakeScene(level); };
  engine::World::SceneBuilder demo = [loaded](int) { loaded(BuildDemoScene()); };
  engine::World::SceneBuilder build = !settings.level.empty() ? LevelSceneBuilderFor(settings.level, loaded)
                                      : !settings.build.empty() ? BuildSceneBuilderFor(settings.build, loaded)
                                                                : std::move(demo);
  _log.echo = settings.echoLog;
  _previousSocial = platform::SocialSdk::SetCurrent(&_social);
  platform::Layers::ResetToDefaults();
  // Before the start-up hooks and the first scene, so that anything they draw from the generator
  // repeats as well.
  if (settings.seed) platform::Random::InitState(*settings.seed);
  RegisterGameComponentTypes();

  // The game's start-up hook runs before the first scene loads.
  Duoscope::RegisterStartupHooks();
  platform::StartupHooks::RunBeforeFirstScene();

  // After the builder: the flow's levels are the build list.
  if (settings.screens) {
    const bool demo = settings.level.empty() && settings.build.empty();
    _flow = std::make_unique<screens::Flow>(std::move(settings.flow),
                                            demo ? screens::DemoCatalog() : screens::CatalogOfBuild());
  }

  // The mode is set before the controller's before-first-frame hook reads it.
  _world.SetSceneBuilder([build = std::move(build), mode = settings.mode, this](int index) {
    // What the last scene left is dropped before the new one is built, as TakeScene appends to
    // _parts and FindScene counts only while _total is 0. The menu scene returns early with all of
    // this empty.
    _handler = nullptr;
    _manager = nullptr;
    _parts.clear();
    _total = 0;
    _sceneChecked = false;
    _allFoundRaised = false;
    if (_flow && index == screens::Flow::kMenuScene) {
      _flow->BuildMenuScene();
      return;
    }
    // Runs TakeScene before it returns, so _handler already belongs to the new scene on the next
    // line.
    build(index);
    if (mode && _handler) _handler->cameraMovementMode = *mode;
    if (_flow) _flow->DecoratePlayScene(index);
  });
  _world.RequestSceneLoad(_flow ? _flow->FirstScene() : 0);

  // Last, once nothing can throw: the destructor takes the registrations back.
  EventManager& bus = *EventManager::Instance();
  bus.StartListening<platform::Object>(Consts::Event_OnDifferentPartSelected,
                                       MakeListener(&_observer, &BusObserver::OnPartSelected));
  bus.StartListening(Consts::Event_OnAllDifferentPartFound, MakeListener(&_observer, &BusObserver::OnAllFound));
}

Session::~Session() {
  if (EventManager* bus = EventManager::Instance()) {
    bus->StopListening<platform::Object>(Consts::Event_OnDifferentPartSelected,
                                         MakeListener(&_observer, &BusObserver::OnPartSelected));
    bus->StopListening(Consts::Event_OnAllDifferentPartFound, MakeListener(&_observer, &BusObserver::OnAllFound));
  }
  // Done while this session's social SDK is still current and its members still exist, since scene
  // objects may call on both as they go.
  _world.ClearScene();
  platform::SocialSdk::SetCurrent(_previousSocial);
}

void Session::SetInput(engine::InputBackend* input) {
  _interface.SetSource(input);
  _world.SetInput(input ? &_interface : nullptr);
}

void Session::Step(double frameDuration) {
  if (_clearLogAtNextStep) _log.frame.clear();
  _clearLogAtNextStep = true;
  _frameEvents.clear();
  _world.Step(frameDuration);
  if (!_sceneChecked) FindScene();
}

void Session::TakeScene(const engine::LoadedLevel& level) {
  auto named = [&](const char* id) -> platform::Object* {
    auto it = level.byId.find(id);
    return it == level.byId.end() ? nullptr : it->second.Get();
  };
  // A missing id or an object of another type gives null from the cast and leaves the reference as
  // it was. The controller has to be taken before the parts, because they are reached through its
  // target.
  if (auto* handler = dynamic_cast<Duoscope::DuoscopeUIHandler*>(named(kPlayScreenId))) _handler = *handler;
  if (auto* manager = dynamic_cast<Duoscope::DuoscopeSceneManager*>(named(kSceneManagerId))) _manager = *manager;
  // The parts lie under the model the controller shows.
  if (_handler && _handler->target) {
    std::vector<Duoscope::DifferentPart*> parts;
    _handler->target->GetSceneObject().GetComponentsInChildren(parts, true);
    for (Duoscope::DifferentPart* part : parts) _parts.emplace_back(*part);
  }
}

void Session::FindScene() {
  // The manager has counted the differences by the end of the frame that loaded it.
  _sceneChecked = true;
  // Kept as a fixed number, while DifferencesLeft reads the manager's list anew at each call, so
  // the two can be compared as the game goes on.
  if (_manager && _total == 0) _total = static_cast<int>(_manager->DifferentParts().size());
}

Duoscope::CameraHolder* Session::Rig() const { return _handler ? _handler->cameraHolder.Get() : nullptr; }

int Session::DifferencesLeft() const {
  if (!_manager) return 0;
  int left = 0;
  for (const auto& part : _manager->DifferentParts()) left += part ? 1 : 0;
  return left;
}

bool Session::IsSelected(const Duoscope::DifferentPart& part) {
  // The part keeps its flag to itself; its reflected field says it.
  static const platform::MemberInfo* selected = Duoscope::DifferentPart::StaticType().FindMember("_isSelected");
  return selected->get(part).As<bool>();
}

std::vector<platform::SceneObject*> Session::Effects() const {
  // Every effect copy gets a destroyer, and nothing else in a level has one.
  std::vector<platform::SceneObject*> effects;
  for (platform::Component* component : _world.AllComponents()) {
    if (component->IsDestroyed() || component->GetSceneObject().IsDestroyed()) continue;
    if (dynamic_cast<Duoscope::ParticleSystemDestroyer*>(component)) effects.push_back(&component->GetSceneObject());
  }
  return effects;
}

bool Session::FinishRan() const { return _allFoundRaised && _handler && !_handler->TouchEnabled(); }

std::string Session::PathOf(const platform::SceneObject& object) {
  std::string path = object.Name();
  for (const platform::SceneObject* parent = object.Parent(); parent; parent = parent->Parent()) {
    // Each parent goes in front: for c under b under a, the path grows from c to b/c to a/b/c.
    path = parent->Name() + "/" + path;
  }
  return path;
}

}  // namespace app
