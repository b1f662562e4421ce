#pragma once
// A small JSON reader for a replay line or a small file of the program's: objects, arrays, strings,
// finite numbers, booleans and null. Bounded: nesting, string and array
// sizes are capped, so a hostile line cannot exhaust memory or the stack.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  /// Parses one document; throws std::invalid_argument saying what and at which column.
  static JsonValue Parse(std::string_view text);

  Kind GetKind() const { return _kind; }
  bool AsBool() const { return _bool; }
  double AsNumber() const { return _number; }
  const std::string& AsString() const { return _string; }
  const std::vector<JsonValue>& Items() const { return _items; }
  const std::vector<std::pair<std::string, JsonValue>>& Members() const { return _members; }

  static constexpr int kMaxDepth = 8;
  static constexpr size_t kMaxItems = 256;
  static constexpr size_t kMaxString = 256;

 private:
  friend class JsonParser;
  Kind _kind = Kind::Null;
  bool _bool = false;
  double _number = 0;
  std::string _string;
  std::vector<JsonValue> _items;
  std::vector<std::pair<std::string, JsonValue>> _members;
};

/// Appends `text` to `out` as a JSON string literal.
void AppendJsonString(std::string& out, std::string_view text);
/// Appends a float that reads back exactly (9 significant digits); non-finite as null.
void AppendJsonNumber(std::string& out, double value, int digits = 9);
/// Appends an array of such numbers, e.g. a vector's components.
void AppendJsonNumbers(std::string& out, std::initializer_list<double> values);

}  // namespace app
