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

/// Keeps the JSON values made on this thread while it lives in blocks of its
/// own, freed all at once with it, instead of one by one: reading a large
/// level makes and drops millions of small values. Values made while none
/// lives come from the heap as usual; none may outlive the arena it was made
/// in. Arenas nest.
class JsonArena {
 public:
  JsonArena();
  ~JsonArena();
  JsonArena(const JsonArena&) = delete;
  JsonArena& operator=(const JsonArena&) = delete;

  static void* Allocate(size_t bytes);
  static void Free(void* p);

 private:
  bool Owns(const void* p) const;
  struct Block {
    std::byte* data;
    size_t size;
  };
  std::vector<Block> _blocks;
  std::byte* _next = nullptr;
  std::byte* _end = nullptr;
  JsonArena* _outer;
  static thread_local JsonArena* _current;
};

template <class T>
struct JsonAllocator {
  using value_type = T;
  JsonAllocator() = default;
  template <class U>
  JsonAllocator(const JsonAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(JsonArena::Allocate(n * sizeof(T))); }
  void deallocate(T* p, size_t) { JsonArena::Free(p); }
  friend bool operator==(const JsonAllocator&, const JsonAllocator&) { return true; }
};

/// The library's JSON value, kept in the current JsonArena.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, double,
                                  JsonAllocator>;

/// `text` as a JSON value. Besides malformed JSON (at its line and column) and
/// numbers too large for a double, refuses a key repeated in one object (the
/// library would keep the last silently) and nesting deeper than
/// LevelLimits::kMaxJsonDepth (so that no reader recurses without bound).
/// Reads in one pass, rescanning nothing. Throws JsonFault.
Json ParseCheckedJson(std::string_view text);

/// What kind of value `j` is, for messages: "a string", "an array", ...
std::string Describe(const Json& j);

}  // namespace engine::level
