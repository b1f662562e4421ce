#pragma once
// Names of enumeration values, for logging and for level files.
//
// An enumeration lists its names once, next to its declaration:
//
//   enum class State : int32_t { Idling = 0, TouchStarted = 1 };
//   DUOSCOPE_ENUM_NAMES(State, Idling, TouchStarted)   // inside the owning class
//
// DUOSCOPE_ENUM_NAMES_AT_NAMESPACE does the same for an enumeration declared
// at namespace scope. Both define EnumEntries(E), found by argument-dependent
// lookup, which EnumName and EnumFromName read.

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

namespace platform {

/// One named value of an enumeration.
template <class E>
struct EnumEntry {
  E value;
  std::string_view name;
};

/// True for enumerations that declare their names with DUOSCOPE_ENUM_NAMES.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { EnumEntries(e); };

/// The name of a value; an unnamed value gives an empty view.
template <NamedEnum E>
constexpr std::string_view EnumName(E value) {
  for (const auto& entry : EnumEntries(E{})) {
    if (entry.value == value) return entry.name;
  }
  return {};
}

/// The value with the given name (exact, case-sensitive), if there is one.
template <NamedEnum E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
  for (const auto& entry : EnumEntries(E{})) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

}  // namespace platform

// >>macro machinery: apply a macro to each of up to 24 arguments.
#define DUOSCOPE_DETAIL_EXPAND(x) x
#define DUOSCOPE_DETAIL_ENTRY(E, v) ::platform::EnumEntry<E>{E::v, #v},
#define DUOSCOPE_DETAIL_FE_1(E, a) DUOSCOPE_DETAIL_ENTRY(E, a)
#define DUOSCOPE_DETAIL_FE_2(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_1(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_3(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_2(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_4(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_3(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_5(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_4(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_6(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_5(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_7(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_6(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_8(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_7(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_9(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_8(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_10(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_9(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_11(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_10(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_12(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_11(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_13(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_12(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_14(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_13(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_15(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_14(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_16(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_15(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_17(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_16(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_18(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_17(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_19(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_18(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_20(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_19(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_21(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_20(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_22(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_21(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_23(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_22(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_FE_24(E, a, ...) DUOSCOPE_DETAIL_ENTRY(E, a) DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_FE_23(E, __VA_ARGS__))
#define DUOSCOPE_DETAIL_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, N, ...) N
#define DUOSCOPE_DETAIL_FE(E, ...)                                                                              \
  DUOSCOPE_DETAIL_EXPAND(DUOSCOPE_DETAIL_PICK(__VA_ARGS__, DUOSCOPE_DETAIL_FE_24, DUOSCOPE_DETAIL_FE_23,        \
                                              DUOSCOPE_DETAIL_FE_22, DUOSCOPE_DETAIL_FE_21, DUOSCOPE_DETAIL_FE_20, \
                                              DUOSCOPE_DETAIL_FE_19, DUOSCOPE_DETAIL_FE_18, DUOSCOPE_DETAIL_FE_17, \
                                              DUOSCOPE_DETAIL_FE_16, DUOSCOPE_DETAIL_FE_15, DUOSCOPE_DETAIL_FE_14, \
                                              DUOSCOPE_DETAIL_FE_13, DUOSCOPE_DETAIL_FE_12, DUOSCOPE_DETAIL_FE_11, \
                                              DUOSCOPE_DETAIL_FE_10, DUOSCOPE_DETAIL_FE_9, DUOSCOPE_DETAIL_FE_8,   \
                                              DUOSCOPE_DETAIL_FE_7, DUOSCOPE_DETAIL_FE_6, DUOSCOPE_DETAIL_FE_5,    \
                                              DUOSCOPE_DETAIL_FE_4, DUOSCOPE_DETAIL_FE_3, DUOSCOPE_DETAIL_FE_2,    \
                                              DUOSCOPE_DETAIL_FE_1)(E, __VA_ARGS__))

/// Declares the names of a nested enumeration; place it in the owning class.
#define DUOSCOPE_ENUM_NAMES(E, ...)                                 \
  friend constexpr auto EnumEntries(E) {                           \
    return std::array{DUOSCOPE_DETAIL_FE(E, __VA_ARGS__)};         \
  }

/// Declares the names of an enumeration at namespace scope.
#define DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(E, ...)                    \
  constexpr auto EnumEntries(E) {                                  \
    return std::array{DUOSCOPE_DETAIL_FE(E, __VA_ARGS__)};         \
  }
