#include "app/ReplayFormat.h"

#include <cmath>
#include <stdexcept>

#include "app/JsonValue.h"

namespace app {
namespace {

using platform::InputState;
using platform::KeyCode;
using platform::Touch;
using platform::Vector2;

void Vec2(std::string& out, Vector2 v) { AppendJsonNumbers(out, {v.x, v.y}); }

void Key(std::string& out, std::string_view name, bool first = false) {
  if (!first) out += ',';
  AppendJsonString(out, name);
  out += ':';
}

void EncodeTouch(std::string& out, const Touch& t) {
  out += '{';
  Key(out, "fingerId", true);
  out += std::to_string(t.fingerId);
  Key(out, "position");
  Vec2(out, t.position);
  Key(out, "rawPosition");
  Vec2(out, t.rawPosition);
  Key(out, "deltaPosition");
  Vec2(out, t.deltaPosition);
  Key(out, "deltaTime");
  AppendJsonNumber(out, t.deltaTime);
  Key(out, "tapCount");
  out += std::to_string(t.tapCount);
  Key(out, "phase");
  AppendJsonString(out, platform::EnumName(t.phase));
  Key(out, "type");
  AppendJsonString(out, platform::EnumName(t.type));
  const std::pair<const char*, float> floats[] = {
      {"pressure", t.pressure},           {"maximumPossiblePressure", t.maximumPossiblePressure},
      {"radius", t.radius},               {"radiusVariance", t.radiusVariance},
      {"altitudeAngle", t.altitudeAngle}, {"azimuthAngle", t.azimuthAngle}};
  for (const auto& [name, value] : floats) {
    Key(out, name);
    AppendJsonNumber(out, value);
  }
  out += '}';
}

// >>reading

[[noreturn]] void Bad(const std::string& what) { throw std::invalid_argument(what); }

// Appended piece by piece: GCC 12 at -O3 warns falsely about chains of string +.
[[noreturn]] void Bad(std::initializer_list<std::string_view> pieces) {
  std::string what;
  for (std::string_view piece : pieces) what.append(piece);
  throw std::invalid_argument(what);
}

const JsonValue& Expect(const JsonValue& value, JsonValue::Kind kind, std::string_view key, const char* what) {
  if (value.GetKind() != kind) Bad({"\"", key, "\" must be ", what});
  return value;
}

float Coordinate(const JsonValue& value, std::string_view key) {
  Expect(value, JsonValue::Kind::Number, key, "a number");
  const double number = value.AsNumber();
  if (std::abs(number) > kMaxReplayCoordinate) Bad({"\"", key, "\" is out of range"});
  return static_cast<float>(number);
}

Vector2 ReadVec2(const JsonValue& value, std::string_view key) {
  if (value.GetKind() != JsonValue::Kind::Array || value.Items().size() != 2) {
    Bad({"\"", key, "\" must be an array of 2 numbers"});
  }
  return {Coordinate(value.Items()[0], key), Coordinate(value.Items()[1], key)};
}

int32_t ReadInt(const JsonValue& value, std::string_view key, int32_t min, int32_t max) {
  Expect(value, JsonValue::Kind::Number, key, "a number");
  const double number = value.AsNumber();
  if (number != std::floor(number) || number < min || number > max) {
    Bad({"\"", key, "\" must be a whole number from ", std::to_string(min), " to ", std::to_string(max)});
  }
  return static_cast<int32_t>(number);
}

bool ReadBool(const JsonValue& value, std::string_view key) {
  return Expect(value, JsonValue::Kind::Bool, key, "true or false").AsBool();
}

template <class E>
E ReadEnum(const JsonValue& value, std::string_view key) {
  Expect(value, JsonValue::Kind::String, key, "a name");
  const auto parsed = platform::EnumFromName<E>(value.AsString());
  if (!parsed) Bad({"\"", key, "\" has an unknown value \"", value.AsString(), "\""});
  return *parsed;
}

Touch DecodeTouch(const JsonValue& value) {
  if (value.GetKind() != JsonValue::Kind::Object) Bad("each touch must be an object");
  Touch t;
  for (const auto& [key, item] : value.Members()) {
    if (key == "fingerId") t.fingerId = ReadInt(item, key, 0, 1 << 20);
    else if (key == "position") t.position = ReadVec2(item, key);
    else if (key == "rawPosition") t.rawPosition = ReadVec2(item, key);
    else if (key == "deltaPosition") t.deltaPosition = ReadVec2(item, key);
    else if (key == "deltaTime") t.deltaTime = Coordinate(item, key);
    else if (key == "tapCount") t.tapCount = ReadInt(item, key, 0, 1 << 20);
    else if (key == "phase") t.phase = ReadEnum<platform::TouchPhase>(item, key);
    else if (key == "type") t.type = ReadEnum<platform::TouchType>(item, key);
    else if (key == "pressure") t.pressure = Coordinate(item, key);
    else if (key == "maximumPossiblePressure") t.maximumPossiblePressure = Coordinate(item, key);
    else if (key == "radius") t.radius = Coordinate(item, key);
    else if (key == "radiusVariance") t.radiusVariance = Coordinate(item, key);
    else if (key == "altitudeAngle") t.altitudeAngle = Coordinate(item, key);
    else if (key == "azimuthAngle") t.azimuthAngle = Coordinate(item, key);
    else Bad({"unknown touch key \"", key, "\""});
  }
  return t;
}

}  // namespace

std::string EncodeReplayLine(const InputState& state, long frame) {
  std::string out = "{";
  Key(out, "frame", true);
  out += std::to_string(frame);
  Key(out, "pointer");
  Vec2(out, {state.pointerPosition.x, state.pointerPosition.y});
  Key(out, "down");
  out += state.pointerWentDown ? "true" : "false";
  Key(out, "held");
  out += state.pointerHeld ? "true" : "false";
  Key(out, "up");
  out += state.pointerWentUp ? "true" : "false";
  Key(out, "wheel");
  Vec2(out, state.wheelDelta);
  Key(out, "keys");
  out += '[';
  bool first = true;
  for (size_t k = 1; k < static_cast<size_t>(KeyCode::Count); ++k) {
    if (!state.keysHeld.test(k)) continue;
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, platform::EnumName(static_cast<KeyCode>(k)));
  }
  out += ']';
  Key(out, "touches");
  out += '[';
  for (int32_t i = 0; i < state.touchCount; ++i) {
    if (i > 0) out += ',';
    EncodeTouch(out, state.touches[static_cast<size_t>(i)]);
  }
  out += "]}";
  return out;
}

InputState DecodeReplayLine(std::string_view line, long frame) {
  const JsonValue document = JsonValue::Parse(line);
  if (document.GetKind() != JsonValue::Kind::Object) Bad("a replay line must be a JSON object");
  InputState state;
  for (const auto& [key, value] : document.Members()) {
    if (key == "frame") {
      const int32_t number = ReadInt(value, key, 0, 1 << 30);
      if (number != frame) Bad({"frame ", std::to_string(number), " where frame ", std::to_string(frame), " was due"});
    } else if (key == "pointer") {
      const Vector2 p = ReadVec2(value, key);
      state.pointerPosition = {p.x, p.y, 0.0f};
    } else if (key == "down") {
      state.pointerWentDown = ReadBool(value, key);
    } else if (key == "held") {
      state.pointerHeld = ReadBool(value, key);
    } else if (key == "up") {
      state.pointerWentUp = ReadBool(value, key);
    } else if (key == "wheel") {
      state.wheelDelta = ReadVec2(value, key);
    } else if (key == "keys") {
      Expect(value, JsonValue::Kind::Array, key, "an array of key names");
      for (const JsonValue& name : value.Items()) {
        const KeyCode code = ReadEnum<KeyCode>(name, key);
        if (code == KeyCode::None || code == KeyCode::Count) Bad("\"keys\" holds a value that is no key");
        state.SetKey(code, true);
      }
    } else if (key == "touches") {
      Expect(value, JsonValue::Kind::Array, key, "an array of touches");
      if (value.Items().size() > static_cast<size_t>(InputState::kMaxTouches)) {
        Bad({"more than ", std::to_string(InputState::kMaxTouches), " touches"});
      }
      for (const JsonValue& touch : value.Items()) state.touches[static_cast<size_t>(state.touchCount++)] = DecodeTouch(touch);
    } else {
      Bad({"unknown key \"", key, "\""});
    }
  }
  return state;
}

}  // namespace app
