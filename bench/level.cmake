# Reading levels of 1,000 to 1,000,000 sibling objects, the way `duoscope
# validate` reads them, and a play session's load and first frame of a level
# grown by 10,000 to 50,000 pieces.
duoscope_add_bench(bench_level level_bench.cpp)
target_link_libraries(bench_level PRIVATE duoscope_app)
target_compile_definitions(bench_level PRIVATE DUOSCOPE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
