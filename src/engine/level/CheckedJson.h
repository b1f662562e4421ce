#pragma once
// JSON parsing with the checks the JSON library leaves out: the one place the
// library is included. It is slow to compile, so only the level and model
// readers include this header; the program's own files go through
// JsonDocument.h, which declares none of it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/level/JsonDocument.h"

namespace engine::level {

/// The library's JSON value.
using Json = nlohmann::json;

/// `text` as a JSON value. Besides malformed JSON (at its line and column) and
/// numbers too large for a double, refuses a key repeated in one object (the
/// library would keep the last silently) and nesting deeper than
/// LevelLimits::kMaxJsonDepth (so that no reader recurses without bound).
/// Reads in one pass, rescanning nothing. Throws JsonFault.
Json ParseCheckedJson(std::string_view text);

/// What kind of value `j` is, for messages: "a string", "an array", ...
std::string Describe(const Json& j);

}  // namespace engine::level
