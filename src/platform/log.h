#pragma once
// The engine log: information lines, plain or from a composite format.
//
//   Log::Info("RuntimeInitializer: AdManager");
//   Log::Format("screen w={0}, h={1}", width, height);
//
// Arguments become text through ToLogText overloads found by argument-dependent
// lookup, so a header that declares a type may add `std::string ToLogText(const T&)`
// in the type's namespace. Where the lines go is the engine's business (stderr
// unless a sink is installed).
//
// Threading: main thread only, like everything in platform/.

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/enum.h"

namespace platform {

/// Strings are written as they are; a null C string writes nothing.
std::string ToLogText(std::string_view text);
std::string ToLogText(const char* text);

/// A char is written as the character, not its code.
std::string ToLogText(char c);

/// "True" or "False". A template so that pointers do not convert to bool here.
template <std::same_as<bool> B>
std::string ToLogText(B value) {
  return value ? "True" : "False";
}

std::string IntegerLogText(int64_t value);
std::string IntegerLogText(uint64_t value);

/// Integers in decimal.
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string ToLogText(T value) {
  if constexpr (std::is_signed_v<T>) {
    return IntegerLogText(static_cast<int64_t>(value));
  } else {
    return IntegerLogText(static_cast<uint64_t>(value));
  }
}

/// General format, at most 7 significant digits, no trailing zeros, exponent as
/// "E+07"; "Infinity", "-Infinity", "NaN". Negative zero is "-0".
std::string ToLogText(float value);
/// As for float, with at most 15 significant digits.
std::string ToLogText(double value);

/// Named enumeration values by name; unnamed ones (and enums without names) by number.
template <class E>
  requires std::is_enum_v<E>
std::string ToLogText(E value) {
  if constexpr (NamedEnum<E>) {
    const std::string_view name = EnumName(value);
    if (!name.empty()) return std::string(name);
  }
  using U = std::underlying_type_t<E>;
  if constexpr (std::is_signed_v<U>) {
    return IntegerLogText(static_cast<int64_t>(value));
  } else {
    return IntegerLogText(static_cast<uint64_t>(value));
  }
}

/// The engine log. Every call writes exactly one line (which may hold line breaks).
class Log {
 public:
  /// Writes `text` unchanged as one information line.
  static void Info(std::string_view text);

  /// Writes FormatText(format, args as text) as one information line.
  template <class... Args>
  static void Format(std::string_view format, const Args&... args) {
    const std::array<std::string, sizeof...(Args)> texts{ToLogText(args)...};
    Info(FormatText(format, texts));
  }

  /// Composite formatting without writing. `{N}` (decimal digits only) is replaced
  /// by args[N]; an index may repeat or be skipped. `{{` and `}}` are literal braces.
  /// Never throws on bad input: a placeholder whose index is out of range, or a
  /// malformed one (`{x}`, `{0,5}`, a lone `{` or `}`), is copied as written.
  static std::string FormatText(std::string_view format, std::span<const std::string> args);
};

}  // namespace platform
