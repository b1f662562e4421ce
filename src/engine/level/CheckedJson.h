#pragma once
// JSON parsing with the checks the JSON library leaves out: the one place the
// library is included. It is slow to compile, so only the level and model
// readers include this header; the program's own files go through
// JsonDocument.h, which declares none of it.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/level/JsonDocument.h"

namespace engine::level {

/// `text` as a JSON value. Besides malformed JSON (at its line and column) and
/// numbers too large for a double, refuses a key repeated in one object (the
/// library would keep the last silently) and nesting deeper than
/// LevelLimits::kMaxJsonDepth (so that no reader recurses without bound).
/// Reads in one pass, rescanning nothing. Throws JsonFault.
nlohmann::json ParseCheckedJson(std::string_view text);

/// What kind of value `j` is, for messages: "a string", "an array", ...
std::string Describe(const nlohmann::json& j);

}  // namespace engine::level
