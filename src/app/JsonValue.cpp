/*
 * Reads a small JSON text into a JsonValue tree and writes strings and numbers back out as JSON.
 * Parsing is one pass of recursive descent over a view of the text, with a single position that
 * each step moves forward; a fault throws at that position. The Append functions add to the
 * caller's string and share no state with the parser.
 */
#include "app/JsonValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace app {

// Keeps a view, not a copy, so the text must outlive the parser; Parse uses it up within one
// expression.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : _text(text) {}

  JsonValue Document() {
    JsonValue value = Value(0);
    SkipSpace();
    if (_at != _text.size()) Fail("unexpected text after the value");
    return value;
  }

 private:
  // The position counts from 0 and the column from 1. Line breaks count as characters too, so in a
  // file of several lines the column runs on from its start.
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::invalid_argument("column " + std::to_string(_at + 1) + ": " + what);
  }
  void SkipSpace() {
    // Line breaks too: a replay line never holds one, a file of settings may.
    while (_at < _text.size() && (_text[_at] == ' ' || _text[_at] == '\t' || _text[_at] == '\r' || _text[_at] == '\n')) {
      ++_at;
    }
  }
  bool Take(char c) {
    SkipSpace();
    if (_at < _text.size() && _text[_at] == c) {
      ++_at;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected '") + c + "'");
  }
  // Tests a prefix and moves past it on a match. In "truex" it takes "true", and the leftover "x"
  // then fails in the caller.
  bool Word(std::string_view word) {
    if (_text.substr(_at, word.size()) != word) return false;
    _at += word.size();
    return true;
  }

  JsonValue Value(int depth) {
    // The outermost value has depth 0 and the limit is 8, so a number may sit inside eight arrays
    // but not inside nine.
    if (depth > JsonValue::kMaxDepth) Fail("nested too deeply");
    SkipSpace();
    if (_at >= _text.size()) Fail("expected a value");
    JsonValue value;
    const char c = _text[_at];
    if (c == '{') {
      ++_at;
      value._kind = JsonValue::Kind::Object;
      if (Take('}')) return value;
      do {
        SkipSpace();
        std::string key = String();
        // A linear search is enough, as kMaxItems caps the members at 256.
        for (const auto& member : value._members) {
          if (member.first == key) Fail("duplicate key \"" + key + "\"");
        }
        Expect(':');
        if (value._members.size() >= JsonValue::kMaxItems) Fail("too many members");
        // After a comma another member must follow, so a trailing comma fails, here as in arrays.
        value._members.emplace_back(std::move(key), Value(depth + 1));
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++_at;
      value._kind = JsonValue::Kind::Array;
      if (Take(']')) return value;
      do {
        if (value._items.size() >= JsonValue::kMaxItems) Fail("too many items");
        value._items.push_back(Value(depth + 1));
      } while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value._kind = JsonValue::Kind::String;
      value._string = String();
    } else if (Word("true")) {
      value._kind = JsonValue::Kind::Bool;
      value._bool = true;
    } else if (Word("false")) {
      value._kind = JsonValue::Kind::Bool;
    } else if (Word("null")) {
      value._kind = JsonValue::Kind::Null;
    } else {
      value._kind = JsonValue::Kind::Number;
      value._number = Number();
    }
    return value;
  }

  std::string String() {
    if (_at >= _text.size() || _text[_at] != '"') Fail("expected a string");
    ++_at;
    std::string out;
    while (true) {
      if (_at >= _text.size()) Fail("unterminated string");
      const char c = _text[_at++];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c == '\\') {
        if (_at >= _text.size()) Fail("unterminated string");
        const char e = _text[_at++];
        switch (e) {
          case '"': case '\\': case '/': out += e; break;
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': {
            // Only the ASCII range: what AppendJsonString writes.
            if (_at + 4 > _text.size()) Fail("short \\u escape");
            const std::string hex(_text.substr(_at, 4));
            char* end = nullptr;
            const long code = std::strtol(hex.c_str(), &end, 16);
            if (end != hex.c_str() + 4 || code < 0 || code >= 0x80) Fail("unsupported \\u escape");
            out += static_cast<char>(code);
            _at += 4;
            break;
          }
          default: Fail("unsupported escape in a string");
        }
      } else {
        out += c;
      }
      // Counts bytes after unescaping and is tested after each one, so the string never grows more
      // than one past the cap.
      if (out.size() > JsonValue::kMaxString) Fail("string too long");
    }
    return out;
  }

  double Number() {
    const size_t start = _at;
    if (_at < _text.size() && _text[_at] == '-') ++_at;
    while (_at < _text.size() && std::string_view("0123456789.eE+-").find(_text[_at]) != std::string_view::npos) ++_at;
    const std::string token(_text.substr(start, _at - start));
    if (token.empty() || token == "-") Fail("expected a value");
    char* end = nullptr;
    const double number = std::strtod(token.c_str(), &end);
    // The scan above takes any run of number characters, and strtod must then use them all: "1-2"
    // stops after the 1 and is malformed.
    if (end != token.c_str() + token.size()) Fail("malformed number \"" + token + "\"");
    if (!std::isfinite(number)) Fail("number out of range");
    return number;
  }

  std::string_view _text;
  size_t _at = 0;
};

JsonValue JsonValue::Parse(std::string_view text) { return JsonParser(text).Document(); }

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double value, int digits) {
  // JSON has no infinity or NaN. The null written here reads back as Kind::Null, whose AsNumber()
  // is 0.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  out += text;
}

void AppendJsonNumbers(std::string& out, std::initializer_list<double> values) {
  out += '[';
  bool first = true;
  for (const double value : values) {
    if (!first) out += ',';
    first = false;
    AppendJsonNumber(out, value);
  }
  out += ']';
}

}  // namespace app
