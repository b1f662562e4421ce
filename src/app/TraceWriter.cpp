/*
 * Turns the state of a session at its current frame into one line of JSON and appends that line to
 * the trace file. Write gets the text from Line and adds the newline; Line touches no file, so its
 * result can also be used alone. The keys go out in a fixed order, and a part of the scene that is
 * absent has its keys left out instead of written as null, so a reader must test for them.
 */
#include "app/TraceWriter.h"

#include "app/screens/PlayHud.h"
#include "engine/level/JsonDocument.h"
#include "platform/layers.h"
#include "platform/particles.h"
#include "platform/time.h"

namespace app {

TraceWriter::TraceWriter(const std::string& path) : _file(path) {}

void TraceWriter::Write(Session& session) {
  std::string line = Line(session);
  line += '\n';
  _file.Write(line);
}

std::string TraceWriter::Line(Session& session) {
  std::string line;
  // The writer fills `line` as the calls below are made, so the text is whole JSON only after the
  // last EndObject.
  engine::level::JsonWriter out(line);
  out.BeginObject();
  out.Key("frame").Integer(session.World().FrameCount());
  out.Key("time").Number(session.World().TimeSinceStart(), 12);
  out.Key("events").BeginArray();
  for (const BusEvent& event : session.FrameEvents()) {
    out.BeginObject().Key("name").String(event.name).Key("payload");
    // No payload is written as null, so the key is there for every event.
    if (event.payload.empty()) {
      out.Null();
    } else {
      out.String(event.payload);
    }
    out.EndObject();
  }
  out.EndArray();
  out.Key("log").BeginArray();
  for (const std::string& logLine : session.FrameLog()) out.String(logLine);
  out.EndArray();
  out.Key("parts").BeginArray();
  for (const auto& part : session.Parts()) {
    // An empty slot is passed over, so an index into this array need not match the index in
    // Parts().
    if (!part) continue;
    const platform::SceneObject& object = part->GetSceneObject();
    out.BeginObject();
    out.Key("path").String(Session::PathOf(object));
    out.Key("layer").String(platform::Layers::LayerToName(object.Layer()));
    out.Key("selected").Bool(Session::IsSelected(*part));
    out.EndObject();
  }
  out.EndArray();
  out.Key("differencesLeft").Integer(session.DifferencesLeft());
  if (Duoscope::CameraHolder* rig = session.Rig()) {
    const platform::Vector3 p = rig->GetTransform().Position();
    out.Key("rig").BeginObject();
    out.Key("position").Numbers({p.x, p.y, p.z});
    out.Key("cameraZoom").Number(rig->CameraZoom());
    out.EndObject();
    // A key of the whole line, not of "rig", hence written after that object is closed, yet it
    // appears only when there is a rig.
    if (platform::Camera* camera2 = rig->Camera2().Get()) {
      const platform::Rect r = camera2->ViewportRect();
      out.Key("camera2Viewport").Numbers({r.x, r.y, r.width, r.height});
    }
  }
  Duoscope::DuoscopeUIHandler* handler = session.Handler();
  if (handler) out.Key("touchEnabled").Bool(handler->TouchEnabled());

  // Later keys, after the first ones so that their readers go on working.
  if (Duoscope::CameraHolder* rig = session.Rig()) {
    if (platform::Camera* camera1 = rig->Camera1().Get()) out.Key("camera1Enabled").Bool(camera1->Enabled());
  }
  // The handler is tested before its field is read, since a scene may have no handler and a
  // handler may have no separator.
  if (platform::RectTransform* separator = handler ? handler->separator.Get() : nullptr) {
    const platform::Vector2 p = separator->AnchoredPosition();
    out.Key("separator").BeginObject().Key("anchoredPosition").Numbers({p.x, p.y}).EndObject();
  }
  if (platform::Transform* target = handler ? handler->target.Get() : nullptr) {
    const platform::Vector3 p = target->Position();
    const platform::Vector3 e = target->EulerAngles();
    out.Key("target").BeginObject();
    out.Key("path").String(Session::PathOf(target->GetSceneObject()));
    out.Key("position").Numbers({p.x, p.y, p.z});
    out.Key("eulerAngles").Numbers({e.x, e.y, e.z});
    out.EndObject();
  }
  out.Key("effects").BeginArray();
  for (const platform::SceneObject* effect : session.Effects()) {
    const platform::Vector3 p = effect->GetTransform().Position();
    const auto* system = effect->GetComponent<platform::ParticleSystem>();
    out.BeginObject();
    out.Key("path").String(Session::PathOf(*effect));
    out.Key("layer").String(platform::Layers::LayerToName(effect->Layer()));
    out.Key("position").Numbers({p.x, p.y, p.z});
    // An effect without a particle system is still listed, as not emitting.
    out.Key("emitting").Bool(system && system->IsEmitting());
    out.EndObject();
  }
  out.EndArray();
  // The screens' keys come last, after every key of the bare play scene.
  if (screens::Flow* flow = session.Screens()) {
    out.Key("screen").String(screens::ScreenName(flow->Current()));
    // The flow keeps its HUD until the menu scene is built, so these keys can also stand beside
    // "paused", "settings" or "result".
    if (const screens::PlayHud* hud = flow->Hud()) {
      out.Key("found").Integer(hud->Found()).Key("total").Integer(hud->Total());
      out.Key("mistakes").Integer(hud->Mistakes()).Key("hints").Integer(hud->Hints());
    }
  }
  out.EndObject();
  return line;
}

}  // namespace app
