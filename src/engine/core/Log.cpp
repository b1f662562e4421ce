// platform::Log: composite formatting and the text of log arguments.

#include "platform/log.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/LogSinks.h"

namespace platform {
namespace {

// printf's %.NG: fixed when the decimal exponent is in [-4, precision), else
// scientific; trailing zeros dropped; exponent with sign and at least two digits.
std::string FloatText(double value, int precision) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // libc++ 13 (the web build's) has no floating-point to_chars; %.*g is the same format.
  const int length = std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
  std::string text(buffer, static_cast<size_t>(length));
#else
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  std::string text(buffer, result.ptr);
#endif
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

// Parses "{digits}" at format[open]; on success returns the index and sets `end`
// one past the closing brace.
bool ParsePlaceholder(std::string_view format, size_t open, size_t& index, size_t& end) {
  size_t i = open + 1;
  size_t value = 0;
  const size_t first = i;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    // Saturate instead of overflowing: a huge index is simply out of range.
    if (value < (SIZE_MAX - 9) / 10) value = value * 10 + static_cast<size_t>(format[i] - '0');
    ++i;
  }
  if (i == first || i >= format.size() || format[i] != '}') return false;
  index = value;
  end = i + 1;
  return true;
}

}  // namespace

std::string ToLogText(std::string_view text) { return std::string(text); }
std::string ToLogText(const char* text) { return text != nullptr ? std::string(text) : std::string(); }
std::string ToLogText(char c) { return std::string(1, c); }
std::string IntegerLogText(int64_t value) { return std::to_string(value); }
std::string IntegerLogText(uint64_t value) { return std::to_string(value); }
std::string ToLogText(float value) { return FloatText(value, 7); }
std::string ToLogText(double value) { return FloatText(value, 15); }

std::string Log::FormatText(std::string_view format, std::span<const std::string> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      i += 2;
      continue;
    }
    if (c == '{') {
      size_t index = 0;
      size_t end = 0;
      if (ParsePlaceholder(format, i, index, end) && index < args.size()) {
        out += args[index];
        i = end;
        continue;
      }
    }
    // Anything unmatched, including a bad placeholder's brace, is copied as is;
    // scanning goes on after it so the rest of the placeholder is copied too.
    out += c;
    ++i;
  }
  return out;
}

void Log::Info(std::string_view text) {
  static engine::StderrLogSink stderrSink;
  engine::LogSink* sink = engine::CurrentLogSink();
  (sink != nullptr ? *sink : stderrSink).Write(text);
}

}  // namespace platform
