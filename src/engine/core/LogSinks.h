#pragma once
// Where platform::Log's lines go. With no sink installed they go to stderr.
//
// Lifetimes: the log keeps a plain pointer to the installed sink; install with
// ScopedLogSink so the sink cannot outlive its installation.
// Threading: main thread only; there are no locks.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Receives each log line, without a trailing newline.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(std::string_view line) = 0;
};

/// The program's sink: each line and a newline to stderr.
class StderrLogSink final : public LogSink {
 public:
  void Write(std::string_view line) override;
};

/// Keeps every line in order, for tests.
class CapturingLogSink final : public LogSink {
 public:
  void Write(std::string_view line) override;

  const std::vector<std::string>& Lines() const { return _lines; }
  void Clear() { _lines.clear(); }
  /// True when some line contains `text` (a substring match).
  bool Contains(std::string_view text) const;

 private:
  std::vector<std::string> _lines;
};

/// Installs `sink` (null: back to stderr) and returns the one it replaces.
LogSink* SetLogSink(LogSink* sink);

/// The installed sink, or null when lines go to stderr.
LogSink* CurrentLogSink();

/// Installs a sink for its lifetime and then restores the previous one. Nests.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(LogSink& sink) : _previous(SetLogSink(&sink)) {}
  ~ScopedLogSink() { SetLogSink(_previous); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  LogSink* _previous;
};

}  // namespace engine
