// Reading a level of many sibling objects, as `duoscope validate` does: the
// format check alone (read and check the file), and the whole command, which
// also loads a sound level to check what play needs of it. Both should grow
// linearly with the number of objects; past LevelLimits::kMaxObjects the level
// is refused, and the refusal should cost no more than reading.
//
// LoadAndFirstFrame: a play session of the lighthouse level with N more
// pieces in its model (half of them difference parts), up to the end of its
// first frame, without drawing; the session is closed untimed. Should grow
// linearly with N.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sstream>
#include <string>

#include "app/LevelSupport.h"
#include "app/Session.h"
#include "engine/core/ScriptedInput.h"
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

// The lighthouse level with `count` more pieces in its model, written to a
// scratch "levels" folder beside a copy of the prefabs: a grid of small boxes, each a mesh, a renderer and
// a collider, every second one a difference part on "Cam1".
class GrownLevel {
 public:
  explicit GrownLevel(size_t count)
      : _folder(fs::temp_directory_path() / ("duoscope-bench-grown-" + std::to_string(count))),
        _path(_folder / "levels" / "grown.level.json") {
    std::ifstream in(DUOSCOPE_SOURCE_DIR "/content/levels/lighthouse.level.json", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t model = text.find("\"id\": \"model\"");
    const size_t children = text.find("\"children\": [", model);
    if (model == std::string::npos || children == std::string::npos) throw std::runtime_error("no model found");
    std::string pieces;
    for (size_t i = 0; i < count; ++i) {
      const bool part = i % 2 == 1;
      pieces += R"({"name":"Piece",)";
      if (part) pieces += R"("layer":"Cam1",)";
      pieces += R"("position":[)" + std::to_string(static_cast<double>(i % 200) * 0.05) + ",6," +
                std::to_string(static_cast<double>(i / 200) * 0.05) +
                R"(],"scale":[0.04,0.04,0.04],"components":[{"type":"MeshFilter","sharedMesh":{"ref":"cube"}},)"
                R"({"type":"MeshRenderer","sharedMaterial":{"ref":"m1"}},{"type":"BoxCollider"})";
      pieces += part ? R"(,{"type":"DifferentPart"}]},)" : "]},";
    }
    text.insert(children + std::string_view("\"children\": [").size(), pieces);
    fs::create_directories(_path.parent_path());
    std::ofstream(_path, std::ios::binary) << text;
    // The play screen the level includes, where the level's paths expect it.
    fs::copy(DUOSCOPE_SOURCE_DIR "/content/prefabs", _folder / "prefabs",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  ~GrownLevel() { fs::remove_all(_folder); }
  GrownLevel(const GrownLevel&) = delete;
  GrownLevel& operator=(const GrownLevel&) = delete;
  std::string Path() const { return _path.string(); }

 private:
  fs::path _folder;
  fs::path _path;
};

void LoadAndFirstFrame(benchmark::State& state) {
  const GrownLevel level(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    app::SessionSettings settings;
    settings.level = level.Path();
    settings.seed = 1u;
    auto session = std::make_unique<app::Session>(settings);
    engine::ScriptedInput input;
    session->SetInput(&input);
    session->Step(1.0 / 60.0);
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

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

BENCHMARK(LoadAndFirstFrame)
    ->Arg(10'000)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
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
