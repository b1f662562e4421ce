// `duoscope make-level` on a model of 40 spheres of 2,500 triangles each
// (100,000 in all): reading the model, two sessions of ray casts from both
// cameras (the pieces shown, then the level made) and writing the file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sstream>

#include "app/MakeLevel.h"
#include "support/PieceModels.h"

namespace {

namespace fs = std::filesystem;

void MakeFromModel(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / "duoscope_bench_make_level";
  fs::create_directories(folder);
  const int pieces = 40;
  const int triangles = static_cast<int>(state.range(0)) / pieces;
  testing_support::SphereGridModel(pieces, triangles).Save(folder / "model.glb");
  app::MakeLevelOptions options;
  options.model = (folder / "model.glb").string();
  options.output = (folder / "made.level.json").string();
  int status = 0;
  std::string said;
  for (auto _ : state) {
    std::ostringstream out, err;
    status = app::MakeLevel(options, out, err);
    if (status != 0) state.SkipWithError(err.str().c_str());
    said = out.str();
  }
  state.counters["status"] = status;
  // "made.level.json: 7 differences among 40 pieces ...": the differences made.
  const size_t colon = said.find(": ");
  state.counters["differences"] = colon == std::string::npos ? 0 : std::atoi(said.c_str() + colon + 2);
  fs::remove_all(folder);
}

BENCHMARK(MakeFromModel)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
