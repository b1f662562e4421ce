/*
 * Reads JSON text into a tree under stricter rules than the library's own, and writes JSON text.
 * ParseCheckedJson runs the library's event parser over a CheckingBuilder, which puts values
 * straight into the tree and stops at the first fault, thrown as a JsonFault. JsonDocument owns a
 * tree read this way, and JsonView points at nodes inside it, so views must not outlive the
 * document. JsonWriter stands apart: it appends to one string, and a single flag decides where
 * commas go.
 */
#include "engine/level/CheckedJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/level/Excerpt.h"
#include "engine/level/Level.h"

namespace engine::level {
using json = Json;

namespace {

// The fault of malformed text at `byte`: its line and column counted from there.
JsonFault Malformed(std::string_view text, size_t byte, std::string detail) {
  JsonFault fault;
  fault.line = 1;
  fault.column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++fault.line;
      fault.column = 1;
    } else {
      ++fault.column;
    }
  }
  fault.message = "malformed JSON at line " + std::to_string(fault.line) + ", column " + std::to_string(fault.column) +
                  ": " + detail;
  // Moved only now, as the message above still had to copy it.
  fault.detail = std::move(detail);
  return fault;
}

// Builds the value as the library's own builder does, checking as it goes. The
// library's checking hook (a parse callback) rescans each container at the end
// of every object in it, which made reading quadratic in the number of siblings.
class CheckingBuilder {
 public:
  explicit CheckingBuilder(std::string_view text) : _text(text) {}

  // The parser calls these handlers in text order, and a false result stops it. The values just
  // get placed; the refusals come from key, Enter and parse_error.
  bool null() { return Add(nullptr); }
  bool boolean(bool v) { return Add(v); }
  bool number_integer(json::number_integer_t v) { return Add(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Add(v); }
  bool number_float(json::number_float_t v, const std::string&) { return Add(v); }
  bool string(std::string& v) { return Add(std::move(v)); }
  bool binary(json::binary_t& v) { return Add(std::move(v)); }

  bool start_object(size_t) { return Enter(json::value_t::object); }
  bool start_array(size_t) { return Enter(json::value_t::array); }
  bool end_object() { return Leave(); }
  bool end_array() { return Leave(); }

  bool key(std::string& key) {
    // The member goes in as null and _slot points at it until its value arrives. Object members
    // sit in map nodes, which do not move when siblings are added, so both pointers stay good. For
    // a repeated key nothing is inserted, and the message uses the stored key because the passed
    // one may have been moved from.
    auto [it, fresh] = _open.back().value->get_ref<json::object_t&>().emplace(std::move(key), nullptr);
    if (!fresh) return Refuse(Where(), "the key " + Quoted(it->first) + " appears twice");
    _open.back().key = &it->first;
    _slot = &it->second;
    return true;
  }

  bool parse_error(size_t byte, const std::string& token, const json::exception& error) {
    if (error.id == 406) {
      // The number is the token just read.
      const size_t start = byte >= token.size() ? byte - token.size() : 0;
      // In [1e999] the token ends at byte 6 and is 5 long, so the number starts at 6 - 5 = 1,
      // which is column 2.
      _fault = Malformed(_text, start, "the number " + Quoted(token) + " is too large");
      return false;
    }
    if (dynamic_cast<const json::parse_error*>(&error)) {
      // The place comes from the byte offset; of the library's message only
      // what follows its own "parse error at ...: " is kept.
      std::string detail = error.what();
      // The library's message opens with a bracketed id that spells parse_error with an
      // underscore, so this finds the words after it, and the next colon ends the position.
      const size_t lead = detail.find("parse error");
      const size_t colon = lead == std::string::npos ? std::string::npos : detail.find(": ", lead);
      if (colon != std::string::npos) detail = detail.substr(colon + 2);
      // The library quotes the whole token, which may be a long string.
      const std::string whole = "'" + token + "'";
      if (const size_t at = detail.find(whole); at != std::string::npos) detail.replace(at, whole.size(), Quoted(token));
      // The library counts the bytes read, so the last one read, where the fault showed, is at
      // byte - 1.
      _fault = Malformed(_text, byte == 0 ? 0 : byte - 1, std::move(detail));
      return false;
    }
    return Refuse("", WithExcerpts(std::string("malformed JSON: ") + error.what()));
  }

  json& Root() { return _root; }
  const JsonFault* Fault() const { return _fault.message.empty() ? nullptr : &_fault; }

 private:
  // These pointers hold while the container is open: its parent array cannot grow, and so move its
  // elements, until the container is closed.
  struct Container {
    json* value;
    const std::string* key = nullptr;  // the member being read, in an object
  };

  // Where the value being read sits, as the containers that hold it name it.
  std::string Where() const {
    std::string path;
    // The innermost container is left out, since the path names that container itself. With a root
    // object at key a, an array now holding 3 items and an object open, the result is a[2]: the
    // item being read is the array's last.
    for (size_t i = 0; i + 1 < _open.size(); ++i) {
      if (_open[i].value->is_array()) {
        path += '[';
        path += std::to_string(_open[i].value->size() - 1);
        path += ']';
      } else {
        if (!path.empty()) path += ".";
        path += Excerpt(*_open[i].key);
      }
    }
    return path;
  }

  bool Refuse(std::string where, std::string message) {
    _fault = JsonFault(std::move(where), std::move(message));
    return false;
  }

  template <class V>
  json* Place(V&& v) {
    // With nothing open, the value is the root. Otherwise it is appended to the open array or
    // replaces the null that key() put in the open object. The returned address is what Enter
    // keeps for a container.
    if (_open.empty()) {
      _root = json(std::forward<V>(v));
      return &_root;
    }
    json& container = *_open.back().value;
    if (container.is_array()) return &container.get_ref<json::array_t&>().emplace_back(std::forward<V>(v));
    *_slot = json(std::forward<V>(v));
    return _slot;
  }

  template <class V>
  bool Add(V&& v) {
    Place(std::forward<V>(v));
    return true;
  }

  bool Enter(json::value_t type) {
    // Tested before the container is placed. The root counts as a level, so exactly kMaxJsonDepth
    // containers may be open at once.
    if (_open.size() >= static_cast<size_t>(LevelLimits::kMaxJsonDepth)) {
      return Refuse("", "nested deeper than " + std::to_string(LevelLimits::kMaxJsonDepth) + " levels");
    }
    _open.push_back({Place(type)});
    return true;
  }

  bool Leave() {
    // _slot may now point into the closed object. That does no harm: in an enclosing object the
    // next value follows a key, which sets it again, and arrays do not use it.
    _open.pop_back();
    return true;
  }

  std::string_view _text;
  json _root;
  std::vector<Container> _open;
  json* _slot = nullptr;  // where an object's next member goes
  JsonFault _fault;
};

}  // namespace

json ParseCheckedJson(std::string_view text) {
  CheckingBuilder builder(text);
  try {
    if (json::sax_parse(text, &builder)) return std::move(builder.Root());
  } catch (const json::exception& error) {
    // For library exceptions that are thrown rather than handed to parse_error; callers see a
    // JsonFault either way.
    throw JsonFault{"", WithExcerpts(std::string("malformed JSON: ") + error.what())};
  }
  if (const JsonFault* fault = builder.Fault()) throw *fault;
  throw JsonFault{"", "malformed JSON"};
}

std::string Describe(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    default: return "an unreadable value";
  }
}

// >>the program's own files

struct JsonDocument::Tree {
  // Wrapped in a struct so that JsonDocument can hold it by pointer without its header naming the
  // library's type.
  json value;
};

namespace {
// A view carries an untyped pointer; this cast is right because views are made from the addresses
// of json nodes in a tree.
const json& Node(const void* node) { return *static_cast<const json*>(node); }
}  // namespace

JsonView::Kind JsonView::GetKind() const {
  switch (Node(_node).type()) {
    case json::value_t::boolean: return Kind::Bool;
    case json::value_t::string: return Kind::String;
    case json::value_t::array: return Kind::Array;
    case json::value_t::object: return Kind::Object;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return Kind::Number;
    default: return Kind::Null;
  }
}

// A value of another kind reads as false, as it reads as 0 or an empty string in the accessors
// below; GetKind tells such a value from a real one.
bool JsonView::AsBool() const {
  const json& j = Node(_node);
  return j.is_boolean() && j.get<bool>();
}

double JsonView::AsNumber() const {
  const json& j = Node(_node);
  return j.is_number() ? j.get<double>() : 0.0;
}

const std::string& JsonView::AsString() const {
  // Static, so the reference returned for a value that is not a string stays valid.
  static const std::string kNone;
  const json& j = Node(_node);
  return j.is_string() ? j.get_ref<const std::string&>() : kNone;
}

std::vector<JsonView> JsonView::Items() const {
  std::vector<JsonView> items;
  const json& j = Node(_node);
  if (!j.is_array()) return items;
  items.reserve(j.size());
  for (const json& item : j) items.push_back(JsonView(&item));
  return items;
}

// Members come in key order, not file order, because the library's object is a sorted map. The
// keys are views into the tree, not copies.
std::vector<std::pair<std::string_view, JsonView>> JsonView::Members() const {
  std::vector<std::pair<std::string_view, JsonView>> members;
  const json& j = Node(_node);
  if (!j.is_object()) return members;
  members.reserve(j.size());
  for (const auto& [key, value] : j.get_ref<const json::object_t&>()) members.emplace_back(key, JsonView(&value));
  return members;
}

// A missing key and a value that is not an object both give nullopt; a member that is present but
// null gives a view of Kind::Null.
std::optional<JsonView> JsonView::Member(std::string_view key) const {
  const json& j = Node(_node);
  if (!j.is_object()) return std::nullopt;
  const auto& object = j.get_ref<const json::object_t&>();
  const auto it = object.find(std::string(key));
  if (it == object.end()) return std::nullopt;
  return JsonView(&it->second);
}

// Qualified because the member's own name hides the free function.
std::string JsonView::Describe() const { return level::Describe(Node(_node)); }

JsonDocument::JsonDocument(std::unique_ptr<Tree> tree) : _tree(std::move(tree)) {}
// A move hands over the heap-held tree and its nodes stay put, so existing views remain valid
// under the new owner. The special members are defined here, where Tree is complete.
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonDocument JsonDocument::Parse(std::string_view text) {
  return JsonDocument(std::make_unique<Tree>(Tree{ParseCheckedJson(text)}));
}

JsonView JsonDocument::Root() const { return JsonView(&_tree->value); }

// _comma means a value has just ended at this level. For {"a":1,"b":2}: the brace clears it, key a
// writes no comma and clears it after the colon, 1 sets it, and key b therefore writes the comma.
void JsonWriter::Separate() {
  if (_comma) _out += ',';
}

JsonWriter& JsonWriter::Open(char bracket) {
  Separate();
  _out += bracket;
  _comma = false;
  return *this;
}

// A closed container is itself a finished value, so what follows needs a comma. Nesting is not
// tracked: the caller pairs the brackets.
JsonWriter& JsonWriter::Close(char bracket) {
  _out += bracket;
  _comma = true;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  String(key);
  _out += ':';
  // String() set the flag as for a value; without this a comma would land between the colon and
  // the value.
  _comma = false;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  Separate();
  _out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': _out += "\\\""; break;
      case '\\': _out += "\\\\"; break;
      case '\n': _out += "\\n"; break;
      case '\t': _out += "\\t"; break;
      case '\r': _out += "\\r"; break;
      default:
        // char may be signed, so without the cast the bytes of a UTF-8 character would count as
        // below 0x20 and be escaped. They are copied as they stand.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          _out += escaped;
        } else {
          _out += c;
        }
    }
  }
  _out += '"';
  _comma = true;
  return *this;
}

JsonWriter& JsonWriter::Number(double value, int digits) {
  // JSON has no NaN or infinity, so they are written as null.
  if (!std::isfinite(value)) return Null();
  Separate();
  char text[40];
  // `digits` counts significant digits: 1234567 with 3 gives 1.23e+06. A double at 17 digits takes
  // at most 24 characters, well within the buffer.
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  _out += text;
  _comma = true;
  return *this;
}

JsonWriter& JsonWriter::Integer(long long value) {
  Separate();
  _out += std::to_string(value);
  _comma = true;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Separate();
  _out += value ? "true" : "false";
  _comma = true;
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  _out += "null";
  _comma = true;
  return *this;
}

JsonWriter& JsonWriter::Numbers(std::initializer_list<double> values) {
  BeginArray();
  // A value that is not finite becomes null, so the array keeps its length and positions.
  for (const double value : values) Number(value);
  return EndArray();
}

}  // namespace engine::level
