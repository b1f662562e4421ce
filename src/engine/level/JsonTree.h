#pragma once
// Level and prefab text as a flat tree, read in one pass over the bytes: a
// value is 32 bytes in blocks freed with the tree, strings point into the text
// (only escaped ones are copied), and an object's members are sorted by key,
// as the JSON library keeps them. It accepts what the checked reader accepts;
// on malformed text it hands the text to that reader, so that every fault
// keeps its message, line and column. The text must outlive the tree.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::level {

class JsonTree;

/// A value of a JsonTree, valid while the tree lives. Named as the JSON
/// library names its own, so that the readers keep their shape.
class JsonValue {
 public:
  enum class Kind : uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

  Kind kind() const { return _kind; }
  bool is_null() const { return _kind == Kind::Null; }
  bool is_boolean() const { return _kind == Kind::Bool; }
  bool is_number() const { return _kind == Kind::Integer || _kind == Kind::Unsigned || _kind == Kind::Float; }
  bool is_string() const { return _kind == Kind::String; }
  bool is_array() const { return _kind == Kind::Array; }
  bool is_object() const { return _kind == Kind::Object; }

  /// Items or members; 0 for null and 1 for any other value, as the library counts.
  size_t size() const {
    if (_kind == Kind::Array || _kind == Kind::Object) return _size;
    return _kind == Kind::Null ? 0 : 1;
  }
  /// The value, or false, 0 or "" when it is of another kind.
  bool AsBool() const { return _kind == Kind::Bool && _bool; }
  double AsNumber() const;
  std::string_view AsString() const {
    return _kind == Kind::String ? std::string_view(_chars, _size) : std::string_view();
  }

  /// An object member's key (empty for any other value).
  std::string_view key() const { return {_key, _keyLength}; }

  /// Items of an array, members of an object (sorted by key); empty for others.
  const JsonValue* begin() const { return IsContainer() ? _items : this; }
  const JsonValue* end() const { return IsContainer() ? _items + _size : this; }
  const JsonValue& operator[](size_t index) const { return _items[index]; }

  /// An object's member `key`, or end().
  const JsonValue* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != end(); }
  /// The member `key`, or null when there is none.
  const JsonValue& operator[](std::string_view key) const;
  const JsonValue& operator[](const char* key) const { return (*this)[std::string_view(key)]; }

  /// The members of an object as (key, value) pairs, for structured bindings.
  class Items {
   public:
    struct Iterator {
      const JsonValue* at;
      std::pair<std::string_view, const JsonValue&> operator*() const { return {at->key(), *at}; }
      Iterator& operator++() {
        ++at;
        return *this;
      }
      bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    explicit Items(const JsonValue& value) : _value(value) {}
    Iterator begin() const { return {_value.is_object() ? _value.begin() : nullptr}; }
    Iterator end() const { return {_value.is_object() ? _value.end() : nullptr}; }

   private:
    const JsonValue& _value;
  };
  Items items() const { return Items(*this); }

  /// The value as the library writes it: for messages, which quote it.
  std::string dump() const;

  /// A value of no tree: the number 0, and null.
  static const JsonValue& Zero();
  static const JsonValue& Null();

 private:
  friend class JsonTree;
  friend class JsonTreeBuilder;
  bool IsContainer() const { return _kind == Kind::Array || _kind == Kind::Object; }

  const char* _key = nullptr;
  union {
    const char* _chars = nullptr;
    const JsonValue* _items;
    int64_t _integer;
    uint64_t _unsigned;
    double _float;
    bool _bool;
  };
  uint32_t _keyLength = 0;
  uint32_t _size = 0;
  Kind _kind = Kind::Null;
};

/// What kind of value `j` is, for messages: "a string", "an array", ...
std::string Describe(const JsonValue& j);

/// `text` as JSON in double quotes, as the library writes a string.
std::string DumpString(std::string_view text);

class JsonTree {
 public:
  /// Reads `text`, which must outlive the tree. Throws JsonFault with the
  /// checked reader's message for text it refuses.
  static JsonTree Parse(std::string_view text);

  JsonTree();
  JsonTree(JsonTree&&) noexcept;
  JsonTree& operator=(JsonTree&&) noexcept;
  ~JsonTree();

  const JsonValue& Root() const { return _root; }

 private:
  friend class JsonTreeBuilder;
  JsonValue _root;
  // Blocks of values and of unescaped strings, freed with the tree.
  std::vector<std::unique_ptr<JsonValue[]>> _valueBlocks;
  std::vector<std::unique_ptr<char[]>> _charBlocks;
};

}  // namespace engine::level
