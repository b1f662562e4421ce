add_executable(bench_physics physics_bench.cpp)
target_link_libraries(bench_physics PRIVATE libduoscope benchmark::benchmark)
target_include_directories(bench_physics PRIVATE "${PROJECT_SOURCE_DIR}/src")
# The counting operator new is paired with free(): GCC cannot see that they match.
target_compile_options(bench_physics PRIVATE -Wno-mismatched-new-delete)
