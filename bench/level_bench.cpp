// Reading a level of many sibling objects, as `duoscope validate` does: the
// format check alone (read and check the file), and the whole command, which
// also loads a sound level to check what play needs of it. Both should grow
// linearly with the number of objects; past LevelLimits::kMaxObjects the level
// is refused, and the refusal should cost no more than reading.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/LevelSupport.h"
#include "engine/level/Level.h"

namespace {

namespace fs = std::filesystem;

// A level of `count` empty objects side by side, written to a scratch file.
class SiblingLevel {
 public:
  explicit SiblingLevel(size_t count)
      : _path(fs::temp_directory_path() / ("duoscope-bench-" + std::to_string(count) + ".level.json")) {
    std::string text = R"({ "format": 1, "objects": [)";
    text.reserve(text.size() + 3 * count + 4);
    for (size_t i = 0; i < count; ++i) text += i ? ",{}" : "{}";
    text += "] }";
    std::ofstream(_path, std::ios::binary) << text;
  }
  ~SiblingLevel() { fs::remove(_path); }
  SiblingLevel(const SiblingLevel&) = delete;
  SiblingLevel& operator=(const SiblingLevel&) = delete;
  std::string Path() const { return _path.string(); }

 private:
  fs::path _path;
};

void ReadAndCheck(benchmark::State& state) {
  const SiblingLevel level(static_cast<size_t>(state.range(0)));
  size_t faults = 0;
  for (auto _ : state) faults = engine::ValidateLevel(level.Path()).size();
  state.counters["faults"] = static_cast<double>(faults);
  state.SetComplexityN(state.range(0));
}

void ValidateCommand(benchmark::State& state) {
  const SiblingLevel level(static_cast<size_t>(state.range(0)));
  int status = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    status = app::ValidateLevelFile(level.Path(), out, err);
  }
  state.counters["status"] = status;
  state.SetComplexityN(state.range(0));
}

BENCHMARK(ReadAndCheck)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(ValidateCommand)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
