add_executable(bench_tween tween_bench.cpp)
target_link_libraries(bench_tween PRIVATE libduoscope benchmark::benchmark)
target_include_directories(bench_tween PRIVATE "${PROJECT_SOURCE_DIR}/src")
# The counting operator new is paired with free(): GCC cannot see that they match.
target_compile_options(bench_tween PRIVATE -Wno-mismatched-new-delete)
