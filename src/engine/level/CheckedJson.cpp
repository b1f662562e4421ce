#include "engine/level/CheckedJson.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/level/Excerpt.h"
#include "engine/level/Level.h"

namespace engine::level {
using json = nlohmann::json;

namespace {

std::string LineAndColumn(std::string_view text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Builds the value as the library's own builder does, checking as it goes. The
// library's checking hook (a parse callback) rescans each container at the end
// of every object in it, which made reading quadratic in the number of siblings.
class CheckingBuilder {
 public:
  explicit CheckingBuilder(std::string_view text) : _text(text) {}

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
      return Refuse("", "malformed JSON at " + LineAndColumn(_text, start) + ": the number " + Quoted(token) +
                            " is too large");
    }
    if (dynamic_cast<const json::parse_error*>(&error)) {
      std::string message = error.what();
      const size_t column = message.find("column ");
      const size_t colon = column == std::string::npos ? std::string::npos : message.find(": ", column);
      if (colon != std::string::npos) message = message.substr(colon + 2);
      // The library quotes the whole token, which may be a long string.
      const std::string whole = "'" + token + "'";
      if (const size_t at = message.find(whole); at != std::string::npos) {
        message.replace(at, whole.size(), Quoted(token));
      }
      return Refuse("", "malformed JSON at " + LineAndColumn(_text, byte == 0 ? 0 : byte - 1) + ": " + message);
    }
    return Refuse("", WithExcerpts(std::string("malformed JSON: ") + error.what()));
  }

  json& Root() { return _root; }
  const JsonFault* Fault() const { return _fault.message.empty() ? nullptr : &_fault; }

 private:
  struct Container {
    json* value;
    const std::string* key = nullptr;  // the member being read, in an object
  };

  // Where the value being read sits, as the containers that hold it name it.
  std::string Where() const {
    std::string path;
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
    _fault = {std::move(where), std::move(message)};
    return false;
  }

  template <class V>
  json* Place(V&& v) {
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
    if (_open.size() >= static_cast<size_t>(LevelLimits::kMaxJsonDepth)) {
      return Refuse("", "nested deeper than " + std::to_string(LevelLimits::kMaxJsonDepth) + " levels");
    }
    _open.push_back({Place(type)});
    return true;
  }

  bool Leave() {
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

}  // namespace engine::level
