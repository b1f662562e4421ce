/*
 * Holds the process-wide pointer to the installed log sink, which it does not own, and implements
 * the stderr and capturing sinks.
 */
#include "engine/core/LogSinks.h"

#include <cstdio>

namespace engine {
namespace {
LogSink* installedSink = nullptr;
}  // namespace

void StderrLogSink::Write(std::string_view line) {
  // Written by length, because a string_view need not end in a null character.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

void CapturingLogSink::Write(std::string_view line) { _lines.emplace_back(line); }

bool CapturingLogSink::Contains(std::string_view text) const {
  for (const std::string& line : _lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

LogSink* SetLogSink(LogSink* sink) {
  LogSink* previous = installedSink;
  installedSink = sink;
  return previous;
}

LogSink* CurrentLogSink() { return installedSink; }

}  // namespace engine
