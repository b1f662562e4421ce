#pragma once
// A file of JSON lines (a trace) read whole, for tests to look into.

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/level/JsonDocument.h"

namespace testing_support {

using engine::level::JsonView;

class JsonLines {
 public:
  explicit JsonLines(const std::string& path) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
      _documents.push_back(engine::level::JsonDocument::Parse(line));
      _lines.push_back(_documents.back().Root());
    }
  }

  size_t size() const { return _lines.size(); }
  JsonView operator[](size_t i) const { return _lines[i]; }
  JsonView at(size_t i) const { return _lines.at(i); }
  JsonView back() const { return _lines.back(); }
  auto begin() const { return _lines.begin(); }
  auto end() const { return _lines.end(); }

 private:
  std::vector<engine::level::JsonDocument> _documents;
  std::vector<JsonView> _lines;  // their roots
};

/// The member `key` of `object`, if it has one.
inline std::optional<JsonView> Member(JsonView object, std::string_view key) { return object.Member(key); }

}  // namespace testing_support
