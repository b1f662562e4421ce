/*
 * Reads JSON text into a flat tree of small values and gives lookup, description and dumping over
 * it. A single-pass reader handles text it can fully accept; whatever it refuses goes to the
 * checked reader, which either reports the fault or yields a library tree that is converted.
 * Values and unescaped strings live in blocks owned by the tree, while strings without escapes
 * point straight into the source text. That text must therefore outlive a tree the fast reader
 * made. Lookup relies on the key order and uniqueness set up while reading.
 */
#include "engine/level/JsonTree.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/level/CheckedJson.h"
#include "engine/level/Level.h"

namespace engine::level {

// >>values

class JsonTreeBuilder;

// The three number kinds meet here as a double, so whole numbers beyond 2^53 may round:
// 9007199254740993 comes back as 9007199254740992. Other kinds give 0.
double JsonValue::AsNumber() const {
  switch (_kind) {
    case Kind::Integer: return static_cast<double>(_integer);
    case Kind::Unsigned: return static_cast<double>(_unsigned);
    case Kind::Float: return _float;
    default: return 0.0;
  }
}

// Answers end() for a missing key and for a value that is no object, so callers need no kind check
// first.
const JsonValue* JsonValue::find(std::string_view key) const {
  if (_kind != Kind::Object) return end();
  const JsonValue* first = _items;
  const JsonValue* last = _items + _size;
  // A few keys are quicker to compare one after another than to bisect. Past eight, the search
  // depends on members being sorted by key bytes, which both Container and From must keep up.
  if (_size <= 8) {
    for (const JsonValue* at = first; at != last; ++at) {
      if (at->key() == key) return at;
    }
    return last;
  }
  const JsonValue* at =
      std::lower_bound(first, last, key, [](const JsonValue& v, std::string_view k) { return v.key() < k; });
  return at != last && at->key() == key ? at : last;
}

// A missing key gives the shared null value rather than an insertion or an error, so lookups can
// be chained through absent members.
const JsonValue& JsonValue::operator[](std::string_view key) const {
  const JsonValue* at = find(key);
  return at == end() ? Null() : *at;
}

const JsonValue& JsonValue::Zero() {
  // Built once on first use and kept until the program ends, so the returned reference never
  // dangles.
  static const JsonValue zero = [] {
    JsonValue v;
    v._kind = Kind::Integer;
    v._integer = 0;
    return v;
  }();
  return zero;
}

const JsonValue& JsonValue::Null() {
  static const JsonValue null{};
  return null;
}

std::string Describe(const JsonValue& j) {
  switch (j.kind()) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Bool: return "a boolean";
    case JsonValue::Kind::String: return "a string";
    case JsonValue::Kind::Array: return "an array";
    case JsonValue::Kind::Object: return "an object";
    // Integer, Unsigned and Float all read as one kind to a user.
    default: return "a number";
  }
}

// Quoting and escaping are left to the library, so strings come out as they do in a full dump.
std::string DumpString(std::string_view text) { return Json(std::string(text)).dump(); }

// >>reading

namespace {
// Bytes a string may hold as they are: not a quote, a backslash, a control
// character or part of a multi-byte character.
constexpr auto kPlain = [] {
  // Indexed by the byte as unsigned; bytes from 0x80 up stay false, so that multi-byte sequences
  // leave the quick loop and get validated.
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();
}  // namespace

// Fills one JsonTree, either from text with Read or from a library value with From. The two share
// only the block allocators. A failed Read leaves the tree half filled, so the caller must discard
// it.
class JsonTreeBuilder {
 public:
  JsonTreeBuilder(std::string_view text, JsonTree& tree)
      : _p(text.data()), _end(text.data() + text.size()), _tree(tree) {}

  // False for text the checked reader must judge.
  bool Read() {
    // A UTF-8 byte order mark is skipped once, at the very start.
    if (_end - _p >= 3 && std::memcmp(_p, "\xEF\xBB\xBF", 3) == 0) _p += 3;
    SkipSpace();
    if (!Value(_tree._root, 0)) return false;
    SkipSpace();
    // Anything left after the root value, such as the second number in "1 2", makes the text
    // refused.
    return _p == _end;
  }

  // The library's tree as a flat one, for text only the checked reader took.
  void From(const Json& j, JsonValue& out) {
    switch (j.type()) {
      case Json::value_t::boolean:
        out._kind = JsonValue::Kind::Bool;
        out._bool = j.get<bool>();
        return;
      case Json::value_t::number_integer:
        out._kind = JsonValue::Kind::Integer;
        out._integer = j.get<std::int64_t>();
        return;
      case Json::value_t::number_unsigned:
        out._kind = JsonValue::Kind::Unsigned;
        out._unsigned = j.get<std::uint64_t>();
        return;
      case Json::value_t::number_float:
        out._kind = JsonValue::Kind::Float;
        out._float = j.get<double>();
        return;
      case Json::value_t::string: {
        const auto& s = j.get_ref<const std::string&>();
        out._kind = JsonValue::Kind::String;
        // The library's value dies when Parse returns, so its strings are copied into the tree,
        // unlike unescaped ones from Read.
        out._chars = Keep(s);
        out._size = static_cast<uint32_t>(s.size());
        return;
      }
      case Json::value_t::array:
      case Json::value_t::object: {
        const bool object = j.is_object();
        out._kind = object ? JsonValue::Kind::Object : JsonValue::Kind::Array;
        // The whole run is reserved before recursing, so the children stay adjacent while their
        // own items are taken from later space.
        JsonValue* items = Values(j.size());
        size_t i = 0;
        if (object) {
          // The library iterates its objects in key order without duplicates, which is the order
          // find needs, so no sort follows.
          for (const auto& [key, value] : j.get_ref<const Json::object_t&>()) {
            From(value, items[i]);
            items[i]._key = Keep(key);
            items[i]._keyLength = static_cast<uint32_t>(key.size());
            ++i;
          }
        } else {
          for (const Json& item : j) From(item, items[i++]);
        }
        out._items = items;
        out._size = static_cast<uint32_t>(j.size());
        return;
      }
      default: out._kind = JsonValue::Kind::Null; return;
    }
  }

  // Rebuilds a library value recursively, copying strings and keys; dump uses it for everything
  // but whole numbers.
  static Json ToLibrary(const JsonValue& v) {
    switch (v._kind) {
      case JsonValue::Kind::Null: return nullptr;
      case JsonValue::Kind::Bool: return v._bool;
      case JsonValue::Kind::Integer: return v._integer;
      case JsonValue::Kind::Unsigned: return v._unsigned;
      case JsonValue::Kind::Float: return v._float;
      case JsonValue::Kind::String: return std::string(v.AsString());
      case JsonValue::Kind::Array: {
        Json out = Json::array();
        for (const JsonValue& item : v) out.push_back(ToLibrary(item));
        return out;
      }
      case JsonValue::Kind::Object: {
        Json out = Json::object();
        for (const JsonValue& member : v) out[std::string(member.key())] = ToLibrary(member);
        return out;
      }
    }
    return nullptr;
  }

 private:
  void SkipSpace() {
    while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
  }

  // Checks only the word itself. In "truex" the stray x is refused by the caller, which expects a
  // comma, a closing bracket or the end.
  bool Literal(const char* word, size_t length) {
    if (static_cast<size_t>(_end - _p) < length || std::memcmp(_p, word, length) != 0) return false;
    _p += length;
    return true;
  }

  // Reads one value at _p and leaves _p just past it. The kind may be set before the rest is known
  // to be good, which is harmless because a false return abandons the tree.
  bool Value(JsonValue& out, int depth) {
    if (_p == _end) return false;
    switch (*_p) {
      case '{': return Container(out, depth, true);
      case '[': return Container(out, depth, false);
      case '"': {
        out._kind = JsonValue::Kind::String;
        return String(out._chars, out._size);
      }
      case 't':
        out._kind = JsonValue::Kind::Bool;
        out._bool = true;
        return Literal("true", 4);
      case 'f':
        out._kind = JsonValue::Kind::Bool;
        out._bool = false;
        return Literal("false", 5);
      case 'n': out._kind = JsonValue::Kind::Null; return Literal("null", 4);
      default: return Number(out);
    }
  }

  bool Container(JsonValue& out, int depth, bool object) {
    // Bounds the recursion, and so the call stack, on deeply nested text.
    if (depth >= LevelLimits::kMaxJsonDepth) return false;
    ++_p;
    // All open containers share _stack. This one's items lie from start upward, and nested
    // containers remove theirs before returning, so the items stay contiguous.
    const size_t start = _stack.size();
    SkipSpace();
    const char close = object ? '}' : ']';
    if (_p != _end && *_p == close) {
      ++_p;
    } else {
      for (;;) {
        // Read into a local and pushed only when complete: a nested container pushes to _stack
        // meanwhile, and a reference into the vector could be left dangling by its growth.
        JsonValue item;
        if (object) {
          if (_p == _end || *_p != '"') return false;
          if (!String(item._key, item._keyLength)) return false;
          SkipSpace();
          if (_p == _end || *_p != ':') return false;
          ++_p;
          SkipSpace();
        }
        if (!Value(item, depth + 1)) return false;
        _stack.push_back(item);
        SkipSpace();
        if (_p == _end) return false;
        if (*_p == ',') {
          ++_p;
          SkipSpace();
          // After a comma another item must follow, so "[1,]" fails: Value finds the bracket and
          // Number refuses it.
          continue;
        }
        if (*_p != close) return false;
        ++_p;
        break;
      }
    }
    const size_t count = _stack.size() - start;
    JsonValue* first = _stack.data() + start;
    if (object && count > 1) {
      // A key repeated: the checked reader names it.
      size_t i = 1;
      int order = -1;
      // Stops at the first neighbours not in rising order. Sorted keys pass in one sweep without a
      // sort; for a, c, b it stops at i = 2 with a positive order, and the sort below runs.
      for (; i < count && (order = KeyOrder(first[i - 1], first[i])) < 0; ++i) {
      }
      if (order == 0) return false;
      if (i < count) {
        std::sort(first, first + count, [](const JsonValue& a, const JsonValue& b) { return KeyOrder(a, b) < 0; });
        // Equal keys are neighbours only once sorted, so a, b, a shows its repeat here and not in
        // the first sweep.
        for (i = 1; i < count; ++i) {
          if (KeyOrder(first[i - 1], first[i]) == 0) return false;
        }
      }
    }
    out._kind = object ? JsonValue::Kind::Object : JsonValue::Kind::Array;
    out._size = static_cast<uint32_t>(count);
    // Only now is the final count known, so the items move from the stack to one exact run in the
    // tree's blocks. Copying is enough, as nested items are held by pointer and stay where they
    // are.
    JsonValue* items = Values(count);
    std::copy(first, first + count, items);
    out._items = items;
    // Hands the stack back to the enclosing container, keeping its capacity for the next one.
    _stack.resize(start);
    return true;
  }

  // A string at the opening quote: its bytes in the text when it has no
  // escapes, else unescaped into the tree's own blocks.
  bool String(const char*& chars, uint32_t& size) {
    const char* start = ++_p;
    for (;;) {
      // Plain bytes in a run: most strings are nothing else.
      while (_p != _end && kPlain[static_cast<unsigned char>(*_p)]) ++_p;
      if (_p == _end) return false;
      const auto c = static_cast<unsigned char>(*_p);
      if (c == '"') break;
      // Everything from start to here is already checked and is copied over before the escape is
      // handled.
      if (c == '\\') return EscapedString(start, chars, size);
      if (c < 0x20) return false;
      if (c < 0x80) {
        ++_p;
      } else if (!Utf8()) {
        return false;
      }
    }
    chars = start;
    size = static_cast<uint32_t>(_p - start);
    ++_p;
    return true;
  }

  // One well-formed UTF-8 sequence of two to four bytes at _p.
  bool Utf8() {
    // Reads past the end give 0, which lies in none of the continuation ranges, so a sequence cut
    // off by the end of the text fails without a separate length check.
    const auto at = [&](ptrdiff_t i) { return _end - _p > i ? static_cast<unsigned char>(_p[i]) : 0u; };
    const auto in = [](unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; };
    const unsigned c = at(0);
    int length = 0;
    // Leads 0xC0 and 0xC1 are left out because they could only encode ASCII in two bytes.
    if (in(c, 0xC2, 0xDF)) {
      length = in(at(1), 0x80, 0xBF) ? 2 : 0;
    } else if (c >= 0xE0 && c <= 0xEF) {
      // The second byte's range narrows for some leads: after 0xE0 it starts at 0xA0 to refuse
      // overlong forms, and after 0xED it ends at 0x9F to refuse surrogates.
      const unsigned low = c == 0xE0 ? 0xA0 : 0x80;
      const unsigned high = c == 0xED ? 0x9F : 0xBF;
      length = in(at(1), low, high) && in(at(2), 0x80, 0xBF) ? 3 : 0;
    } else if (c >= 0xF0 && c <= 0xF4) {
      // Likewise 0xF0 needs at least 0x90 to avoid overlong forms, and 0xF4 at most 0x8F to stay
      // within U+10FFFF.
      const unsigned low = c == 0xF0 ? 0x90 : 0x80;
      const unsigned high = c == 0xF4 ? 0x8F : 0xBF;
      length = in(at(1), low, high) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
    }
    _p += length;
    return length > 0;
  }

  // Takes exactly four hex digits of either case. On failure _p may have moved, which does not
  // matter since reading ends there.
  bool Hex4(unsigned& code) {
    if (_end - _p < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *_p++;
      code <<= 4;
      if (c >= '0' && c <= '9') {
        code |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        code |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        code |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  bool EscapedString(const char* start, const char*& chars, uint32_t& size) {
    // The scratch buffer is reused between strings; assign drops the last string's bytes and
    // brings in the part before the first escape.
    _scratch.assign(start, _p);
    for (;;) {
      if (_p == _end) return false;
      const auto c = static_cast<unsigned char>(*_p);
      if (c == '"') break;
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const char* from = _p;
        if (!Utf8()) return false;
        _scratch.append(from, _p);
        continue;
      }
      ++_p;
      if (c != '\\') {
        _scratch += static_cast<char>(c);
        continue;
      }
      if (_p == _end) return false;
      switch (*_p++) {
        case '"': _scratch += '"'; break;
        case '\\': _scratch += '\\'; break;
        case '/': _scratch += '/'; break;
        case 'b': _scratch += '\b'; break;
        case 'f': _scratch += '\f'; break;
        case 'n': _scratch += '\n'; break;
        case 'r': _scratch += '\r'; break;
        case 't': _scratch += '\t'; break;
        case 'u': {
          unsigned code = 0;
          if (!Hex4(code)) return false;
          // A low surrogate with no high one before it is no character.
          if (code >= 0xDC00 && code <= 0xDFFF) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') return false;
            _p += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Joins a surrogate pair: for D83D DE00, 0x3D shifted by 10 is 0xF400, plus 0x200 and
            // 0x10000 gives 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          Encode(code);
          break;
        }
        default: return false;
      }
    }
    ++_p;
    chars = Keep(_scratch);
    size = static_cast<uint32_t>(_scratch.size());
    return true;
  }

  // Writes a code point as UTF-8 in one to four bytes: 0xE9 becomes C3 A9, and 0x1F600 becomes F0
  // 9F 98 80. Surrogates have been refused or joined before this.
  void Encode(unsigned code) {
    if (code < 0x80) {
      _scratch += static_cast<char>(code);
    } else if (code < 0x800) {
      _scratch += static_cast<char>(0xC0 | (code >> 6));
      _scratch += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      _scratch += static_cast<char>(0xE0 | (code >> 12));
      _scratch += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      _scratch += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      _scratch += static_cast<char>(0xF0 | (code >> 18));
      _scratch += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      _scratch += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      _scratch += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Keys in byte order, as the library sorts them; most differ in their first byte.
  static int KeyOrder(const JsonValue& a, const JsonValue& b) {
    if (a._keyLength > 0 && b._keyLength > 0 && a._key[0] != b._key[0]) {
      // Compared as unsigned to agree with string_view's order, which find uses. With signed chars
      // a key starting with 0xC3 would sort before "z" and the binary search could miss it.
      return static_cast<unsigned char>(a._key[0]) < static_cast<unsigned char>(b._key[0]) ? -1 : 1;
    }
    return a.key().compare(b.key());
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // A number as the library reads it: a whole number that fits 64 bits as an
  // integer (unsigned when not negative), any other as a double.
  bool Number(JsonValue& out) {
    const char* start = _p;
    if (_p != _end && *_p == '-') ++_p;
    if (_p == _end || !Digit(*_p)) return false;
    // A leading zero stands alone: for "01" the 1 stays unread and the caller refuses it.
    if (*_p == '0') {
      ++_p;
    } else {
      while (_p != _end && Digit(*_p)) ++_p;
    }
    bool whole = true;
    if (_p != _end && *_p == '.') {
      whole = false;
      ++_p;
      if (_p == _end || !Digit(*_p)) return false;
      while (_p != _end && Digit(*_p)) ++_p;
    }
    if (_p != _end && (*_p == 'e' || *_p == 'E')) {
      whole = false;
      ++_p;
      if (_p != _end && (*_p == '+' || *_p == '-')) ++_p;
      if (_p == _end || !Digit(*_p)) return false;
      while (_p != _end && Digit(*_p)) ++_p;
    }
    // A whole number too large for 64 bits falls through to the double below: 18446744073709551615
    // stays Unsigned, while 18446744073709551616 becomes a Float.
    if (whole) {
      if (*start == '-') {
        int64_t v = 0;
        if (std::from_chars(start, _p, v).ec == std::errc()) {
          out._kind = JsonValue::Kind::Integer;
          out._integer = v;
          return true;
        }
      } else {
        uint64_t v = 0;
        if (std::from_chars(start, _p, v).ec == std::errc()) {
          out._kind = JsonValue::Kind::Unsigned;
          out._unsigned = v;
          return true;
        }
      }
    }
    double v = 0.0;
#if defined(__cpp_lib_to_chars)
    const auto [end, error] = std::from_chars(start, _p, v);
    if (error != std::errc() || end != _p) {
      // Past a double's range: tiny numbers read as the C library reads them, huge ones are refused.
      const std::string token(start, _p);
      v = std::strtod(token.c_str(), nullptr);
    }
#else
    // The web build's C++ library reads no floats with from_chars. The program keeps the "C" locale.
    const std::string token(start, _p);
    v = std::strtod(token.c_str(), nullptr);
#endif
    // An overflow such as 1e400 arrives here as infinity and is refused, while 1e-400 has become 0
    // and passes.
    if (!std::isfinite(v)) return false;
    out._kind = JsonValue::Kind::Float;
    out._float = v;
    return true;
  }

  // Hands out a run of adjacent values from the current block. Blocks are never resized, so
  // pointers given out earlier stay good; a block's unused tail is left behind when a new one
  // starts.
  JsonValue* Values(size_t count) {
    if (count == 0) return nullptr;
    if (static_cast<size_t>(_valuesEnd - _valuesNext) < count) {
      // Blocks grow with the tree, so that a large file takes few.
      _blockSize = std::min<size_t>(_blockSize * 2, size_t{1} << 16);
      const size_t size = std::max(count, _blockSize);
      _tree._valueBlocks.push_back(std::make_unique<JsonValue[]>(size));
      _valuesNext = _tree._valueBlocks.back().get();
      _valuesEnd = _valuesNext + size;
    }
    JsonValue* out = _valuesNext;
    _valuesNext += count;
    return out;
  }

  // Copies bytes into the tree's character blocks, without a terminator. Empty text gives a
  // literal, so the pointer is never null and no space is taken.
  const char* Keep(std::string_view text) {
    if (text.empty()) return "";
    if (static_cast<size_t>(_charsEnd - _charsNext) < text.size()) {
      const size_t size = std::max<size_t>(text.size(), 16u << 10);
      _tree._charBlocks.push_back(std::make_unique<char[]>(size));
      _charsNext = _tree._charBlocks.back().get();
      _charsEnd = _charsNext + size;
    }
    char* out = _charsNext;
    std::memcpy(out, text.data(), text.size());
    _charsNext += text.size();
    return out;
  }

  // The read position, shared by the parsing methods and moving only forward; From does not use
  // it.
  const char* _p;
  const char* _end;
  JsonTree& _tree;
  // The items of the open containers, in order.
  std::vector<JsonValue> _stack;
  std::string _scratch;
  size_t _blockSize = 256;
  // The free part of the newest value block; the char pair below does the same for text. Both
  // start null, so the first request allocates.
  JsonValue* _valuesNext = nullptr;
  JsonValue* _valuesEnd = nullptr;
  char* _charsNext = nullptr;
  char* _charsEnd = nullptr;
};

std::string JsonValue::dump() const {
  // Numbers keep the form they were read in: whole numbers as integers.
  if (_kind == Kind::Integer) return std::to_string(_integer);
  if (_kind == Kind::Unsigned) return std::to_string(_unsigned);
  return JsonTreeBuilder::ToLibrary(*this).dump();
}

JsonTree::JsonTree() = default;
// Moving passes on the blocks without relocating their contents, so pointers between values and to
// kept strings hold.
JsonTree::JsonTree(JsonTree&&) noexcept = default;
JsonTree& JsonTree::operator=(JsonTree&&) noexcept = default;
JsonTree::~JsonTree() = default;

JsonTree JsonTree::Parse(std::string_view text) {
  JsonTree tree;
  {
    JsonTreeBuilder builder(text, tree);
    if (builder.Read()) return tree;
  }
  // Refused: the checked reader says why, with its message and place.
  JsonTree checked;
  // If this reader throws, the exception passes to the caller. If it accepts text the fast one
  // refused, its result is converted and no error arises.
  const Json j = ParseCheckedJson(text);
  JsonTreeBuilder(text, checked).From(j, checked._root);
  return checked;
}

}  // namespace engine::level
