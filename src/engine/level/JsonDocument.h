#pragma once
// JSON for the program's own files (replays, traces, progress) through the
// checked reader the levels use, with its limits and messages, and a small
// streaming writer. The JSON library stays behind CheckedJson.h: it is slow to
// compile, so this header declares none of it.

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::level {

/// A fault in JSON text: where it lies ("objects[0]", or empty) and what it is.
struct JsonFault : std::exception {
  explicit JsonFault(std::string where = {}, std::string message = {}) : where(std::move(where)), message(std::move(message)) {}
  const char* what() const noexcept override { return message.c_str(); }

  std::string where;
  std::string message;
  /// Of malformed text: its place (1-based, in bytes, counted from the byte
  /// offset the reader stopped at) and what is wrong there without the place.
  size_t line = 0;
  size_t column = 0;
  std::string detail;
};

/// A value inside a JsonDocument, valid while the document lives.
class JsonView {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Kind GetKind() const;
  /// The value, or false, 0 or "" when it is of another kind.
  bool AsBool() const;
  double AsNumber() const;
  const std::string& AsString() const;
  /// An array's items; empty for any other kind.
  std::vector<JsonView> Items() const;
  /// An object's members sorted by key; empty for any other kind.
  std::vector<std::pair<std::string_view, JsonView>> Members() const;
  /// An object's member `key`, if it has one.
  std::optional<JsonView> Member(std::string_view key) const;
  /// What kind of value this is, for messages: "a string", "an array", ...
  std::string Describe() const;

 private:
  friend class JsonDocument;
  explicit JsonView(const void* node) : _node(node) {}
  const void* _node;  // the library's value, opaque here
};

/// Text read by the checked reader: see ParseCheckedJson.
class JsonDocument {
 public:
  /// Throws JsonFault.
  static JsonDocument Parse(std::string_view text);

  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();

  JsonView Root() const;

 private:
  struct Tree;
  explicit JsonDocument(std::unique_ptr<Tree> tree);
  std::unique_ptr<Tree> _tree;
};

/// Appends JSON to a string as it is told, commas and all. Floats are written
/// with 9 significant digits by default, so that they read back exactly;
/// non-finite ones as null.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : _out(out) {}

  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }
  /// An object's next key; its value follows.
  JsonWriter& Key(std::string_view key);

  JsonWriter& String(std::string_view text);
  JsonWriter& Number(double value, int digits = 9);
  JsonWriter& Integer(long long value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  /// An array of numbers, e.g. a vector's components.
  JsonWriter& Numbers(std::initializer_list<double> values);

 private:
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  void Separate();

  std::string& _out;
  bool _comma = false;  // a value came last, so the next one needs a comma
};

}  // namespace engine::level
