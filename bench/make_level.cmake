# Making a level from a generated model of 100,000 triangles, as
# `duoscope make-level` does: reading, ray casts of the fairness checks and writing.
find_package(nlohmann_json CONFIG REQUIRED)
duoscope_add_bench(bench_make_level make_level_bench.cpp)
target_link_libraries(bench_make_level PRIVATE duoscope_app nlohmann_json::nlohmann_json)
target_include_directories(bench_make_level PRIVATE "${PROJECT_SOURCE_DIR}/tests")
