# Reading levels of 1,000 to 1,000,000 sibling objects, the way `duoscope
# validate` reads them.
duoscope_add_bench(bench_level level_bench.cpp)
target_link_libraries(bench_level PRIVATE duoscope_app)
