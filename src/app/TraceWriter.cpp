#include "app/TraceWriter.h"

#include "app/JsonValue.h"
#include "app/screens/PlayHud.h"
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
  std::string out = "{\"frame\":" + std::to_string(session.World().FrameCount());
  out += ",\"time\":";
  AppendJsonNumber(out, session.World().TimeSinceStart(), 12);
  out += ",\"events\":[";
  bool first = true;
  for (const BusEvent& event : session.FrameEvents()) {
    if (!first) out += ',';
    first = false;
    out += "{\"name\":";
    AppendJsonString(out, event.name);
    out += ",\"payload\":";
    if (event.payload.empty()) {
      out += "null";
    } else {
      AppendJsonString(out, event.payload);
    }
    out += '}';
  }
  out += "],\"log\":[";
  first = true;
  for (const std::string& line : session.FrameLog()) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, line);
  }
  out += "],\"parts\":[";
  first = true;
  for (const auto& part : session.Parts()) {
    if (!part) continue;
    if (!first) out += ',';
    first = false;
    const platform::SceneObject& object = part->GetSceneObject();
    out += "{\"path\":";
    AppendJsonString(out, Session::PathOf(object));
    out += ",\"layer\":";
    AppendJsonString(out, platform::Layers::LayerToName(object.Layer()));
    out += std::string(",\"selected\":") + (Session::IsSelected(*part) ? "true" : "false");
    out += '}';
  }
  out += "],\"differencesLeft\":" + std::to_string(session.DifferencesLeft());
  if (Duoscope::CameraHolder* rig = session.Rig()) {
    const platform::Vector3 p = rig->GetTransform().Position();
    out += ",\"rig\":{\"position\":";
    AppendJsonNumbers(out, {p.x, p.y, p.z});
    out += ",\"cameraZoom\":";
    AppendJsonNumber(out, rig->CameraZoom());
    out += '}';
    if (platform::Camera* camera2 = rig->Camera2().Get()) {
      const platform::Rect r = camera2->ViewportRect();
      out += ",\"camera2Viewport\":";
      AppendJsonNumbers(out, {r.x, r.y, r.width, r.height});
    }
  }
  Duoscope::DuoscopeUIHandler* handler = session.Handler();
  if (handler) out += std::string(",\"touchEnabled\":") + (handler->TouchEnabled() ? "true" : "false");

  // Later keys, after the first ones so that their readers go on working.
  if (Duoscope::CameraHolder* rig = session.Rig()) {
    if (platform::Camera* camera1 = rig->Camera1().Get()) {
      out += std::string(",\"camera1Enabled\":") + (camera1->Enabled() ? "true" : "false");
    }
  }
  if (platform::RectTransform* separator = handler ? handler->separator.Get() : nullptr) {
    const platform::Vector2 p = separator->AnchoredPosition();
    out += ",\"separator\":{\"anchoredPosition\":";
    AppendJsonNumbers(out, {p.x, p.y});
    out += '}';
  }
  if (platform::Transform* target = handler ? handler->target.Get() : nullptr) {
    const platform::Vector3 p = target->Position();
    const platform::Vector3 e = target->EulerAngles();
    out += ",\"target\":{\"path\":";
    AppendJsonString(out, Session::PathOf(target->GetSceneObject()));
    out += ",\"position\":";
    AppendJsonNumbers(out, {p.x, p.y, p.z});
    out += ",\"eulerAngles\":";
    AppendJsonNumbers(out, {e.x, e.y, e.z});
    out += '}';
  }
  out += ",\"effects\":[";
  first = true;
  for (const platform::SceneObject* effect : session.Effects()) {
    if (!first) out += ',';
    first = false;
    const platform::Vector3 p = effect->GetTransform().Position();
    const auto* system = effect->GetComponent<platform::ParticleSystem>();
    out += "{\"path\":";
    AppendJsonString(out, Session::PathOf(*effect));
    out += ",\"layer\":";
    AppendJsonString(out, platform::Layers::LayerToName(effect->Layer()));
    out += ",\"position\":";
    AppendJsonNumbers(out, {p.x, p.y, p.z});
    out += std::string(",\"emitting\":") + (system && system->IsEmitting() ? "true" : "false");
    out += '}';
  }
  out += ']';
  // The screens' keys come last, after every key of the bare play scene.
  if (screens::Flow* flow = session.Screens()) {
    out += ",\"screen\":";
    AppendJsonString(out, screens::ScreenName(flow->Current()));
    if (const screens::PlayHud* hud = flow->Hud()) {
      out += ",\"found\":" + std::to_string(hud->Found()) + ",\"total\":" + std::to_string(hud->Total()) +
             ",\"mistakes\":" + std::to_string(hud->Mistakes()) + ",\"hints\":" + std::to_string(hud->Hints());
    }
  }
  out += '}';
  return out;
}

}  // namespace app
