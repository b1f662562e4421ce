/*
 * Turns one input snapshot into a line of JSON and back. EncodeReplayLine writes its keys in a
 * fixed order, while DecodeReplayLine takes them in any order, starts from an empty snapshot and
 * fills in just what the line names. The key names are spelled out on both sides, so a key added
 * to the writer must be added to the reader too, which refuses unknown ones. Refusals go through
 * Bad and leave as std::invalid_argument, whose message knows no file or line; ReplayReader
 * catches it and adds those.
 */
#include "app/ReplayFormat.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "engine/level/JsonDocument.h"

namespace app {
namespace {

using engine::level::JsonFault;
using engine::level::JsonView;
using engine::level::JsonWriter;
using platform::InputState;
using platform::KeyCode;
using platform::Touch;
using platform::Vector2;

void Vec2(JsonWriter& out, Vector2 v) { out.Numbers({v.x, v.y}); }

// The phase and type go out as names rather than numbers, and DecodeTouch looks them up by name
// through ReadEnum. The plain floats share a table, so each name stands beside its field.
void EncodeTouch(JsonWriter& out, const Touch& t) {
  out.BeginObject();
  out.Key("fingerId").Integer(t.fingerId);
  Vec2(out.Key("position"), t.position);
  Vec2(out.Key("rawPosition"), t.rawPosition);
  Vec2(out.Key("deltaPosition"), t.deltaPosition);
  out.Key("deltaTime").Number(t.deltaTime);
  out.Key("tapCount").Integer(t.tapCount);
  out.Key("phase").String(platform::EnumName(t.phase));
  out.Key("type").String(platform::EnumName(t.type));
  const std::pair<const char*, float> floats[] = {
      {"pressure", t.pressure},           {"maximumPossiblePressure", t.maximumPossiblePressure},
      {"radius", t.radius},               {"radiusVariance", t.radiusVariance},
      {"altitudeAngle", t.altitudeAngle}, {"azimuthAngle", t.azimuthAngle}};
  for (const auto& [name, value] : floats) out.Key(name).Number(value);
  out.EndObject();
}

// >>reading

[[noreturn]] void Bad(const std::string& what) { throw std::invalid_argument(what); }

// Appended piece by piece: GCC 12 at -O3 warns falsely about chains of string +.
[[noreturn]] void Bad(std::initializer_list<std::string_view> pieces) {
  std::string what;
  for (std::string_view piece : pieces) what.append(piece);
  throw std::invalid_argument(what);
}

// Hands the same view back once its kind fits, so that a caller can read the value in the same
// expression, as ReadBool does.
JsonView Expect(JsonView value, JsonView::Kind kind, std::string_view key, const char* what) {
  if (value.GetKind() != kind) Bad({"\"", key, "\" must be ", what});
  return value;
}

// Reads touch pressures, angles and times too, so the one limit holds for them as well as for
// positions. 1000000 and -1000000 pass, 1000001 is refused.
float Coordinate(JsonView value, std::string_view key) {
  Expect(value, JsonView::Kind::Number, key, "a number");
  const double number = value.AsNumber();
  if (std::abs(number) > kMaxReplayCoordinate) Bad({"\"", key, "\" is out of range"});
  return static_cast<float>(number);
}

Vector2 ReadVec2(JsonView value, std::string_view key) {
  // The kind is tested first, so Items() is asked only of an array.
  if (value.GetKind() != JsonView::Kind::Array || value.Items().size() != 2) {
    Bad({"\"", key, "\" must be an array of 2 numbers"});
  }
  return {Coordinate(value.Items()[0], key), Coordinate(value.Items()[1], key)};
}

int32_t ReadInt(JsonView value, std::string_view key, int32_t min, int32_t max) {
  Expect(value, JsonView::Kind::Number, key, "a number");
  const double number = value.AsNumber();
  // The range is tested while the number is still a double, because casting one that int32_t
  // cannot hold is undefined. With a range of 0 to 10, 3.0 gives 3, while 2.5 (its floor is 2) and
  // 11 are refused.
  if (number != std::floor(number) || number < min || number > max) {
    Bad({"\"", key, "\" must be a whole number from ", std::to_string(min), " to ", std::to_string(max)});
  }
  return static_cast<int32_t>(number);
}

bool ReadBool(JsonView value, std::string_view key) {
  return Expect(value, JsonView::Kind::Bool, key, "true or false").AsBool();
}

template <class E>
E ReadEnum(JsonView value, std::string_view key) {
  Expect(value, JsonView::Kind::String, key, "a name");
  const auto parsed = platform::EnumFromName<E>(value.AsString());
  if (!parsed) Bad({"\"", key, "\" has an unknown value \"", value.AsString(), "\""});
  return *parsed;
}

// Fields the object leaves out keep the defaults of a new Touch, and the order of the keys does
// not matter.
Touch DecodeTouch(JsonView value) {
  if (value.GetKind() != JsonView::Kind::Object) Bad("each touch must be an object");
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
  std::string line;
  JsonWriter out(line);
  out.BeginObject();
  out.Key("frame").Integer(frame);
  // Only x and y are written; the decoder sets z to 0.
  Vec2(out.Key("pointer"), {state.pointerPosition.x, state.pointerPosition.y});
  out.Key("down").Bool(state.pointerWentDown);
  out.Key("held").Bool(state.pointerHeld);
  out.Key("up").Bool(state.pointerWentUp);
  Vec2(out.Key("wheel"), state.wheelDelta);
  out.Key("keys").BeginArray();
  // Starts at 1 and stops before Count, so neither value 0 nor Count is written, in keeping with
  // the reader, which refuses None and Count. A key that is not held is simply absent.
  for (size_t k = 1; k < static_cast<size_t>(KeyCode::Count); ++k) {
    if (state.keysHeld.test(k)) out.String(platform::EnumName(static_cast<KeyCode>(k)));
  }
  out.EndArray();
  out.Key("touches").BeginArray();
  for (int32_t i = 0; i < state.touchCount; ++i) EncodeTouch(out, state.touches[static_cast<size_t>(i)]);
  out.EndArray();
  out.EndObject();
  return line;
}

InputState DecodeReplayLine(std::string_view line, long frame) {
  // The document has to outlive the try block, since Root() and the loop over its members read it
  // afterwards.
  std::optional<engine::level::JsonDocument> parsed;
  try {
    parsed.emplace(engine::level::JsonDocument::Parse(line));
  } catch (const JsonFault& fault) {
    // A line is one line: its column is the place.
    if (fault.column > 0) Bad({"column ", std::to_string(fault.column), ": ", fault.detail});
    if (!fault.where.empty()) Bad({fault.where, ": ", fault.message});
    Bad(fault.message);
  }
  const JsonView document = parsed->Root();
  if (document.GetKind() != JsonView::Kind::Object) Bad("a replay line must be a JSON object");
  InputState state;
  for (const auto& [key, value] : document.Members()) {
    if (key == "frame") {
      const int32_t number = ReadInt(value, key, 0, 1 << 30);
      // A line that is lost, repeated or out of order shows here: if frame 6 is due and the line
      // says 7, the message is "frame 7 where frame 6 was due". A line without this key is not
      // checked.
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
      Expect(value, JsonView::Kind::Array, key, "an array of key names");
      for (JsonView name : value.Items()) {
        const KeyCode code = ReadEnum<KeyCode>(name, key);
        if (code == KeyCode::None || code == KeyCode::Count) Bad("\"keys\" holds a value that is no key");
        state.SetKey(code, true);
      }
    } else if (key == "touches") {
      Expect(value, JsonView::Kind::Array, key, "an array of touches");
      if (value.Items().size() > static_cast<size_t>(InputState::kMaxTouches)) {
        Bad({"more than ", std::to_string(InputState::kMaxTouches), " touches"});
      }
      // touchCount serves both as the next free slot and as the running count: two touches fill
      // slots 0 and 1 and leave it at 2.
      for (JsonView touch : value.Items()) state.touches[static_cast<size_t>(state.touchCount++)] = DecodeTouch(touch);
    } else {
      Bad({"unknown key \"", key, "\""});
    }
  }
  return state;
}

}  // namespace app
