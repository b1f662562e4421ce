#pragma once
// JSON parsing for level, build and model files, with the checks the JSON
// library leaves out. Only the level loader sees the library (it is slow to
// compile), so this header declares no more of it than it must.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine::level {

/// A fault in JSON text: where it lies ("objects[0]", or empty) and what it is.
struct JsonFault {
  std::string where;
  std::string message;
};

/// `text` as a JSON value. Besides malformed JSON (at its line and column) and
/// numbers too large for a double, refuses a key repeated in one object (the
/// library would keep the last silently) and nesting deeper than
/// LevelLimits::kMaxJsonDepth (so that no reader recurses without bound).
/// Reads in one pass, rescanning nothing. Throws JsonFault.
nlohmann::json ParseCheckedJson(std::string_view text);

/// What kind of value `j` is, for messages: "a string", "an array", ...
std::string Describe(const nlohmann::json& j);

}  // namespace engine::level
