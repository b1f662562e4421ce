# Engine-only, like the GL tests: it needs no game code.
add_executable(bench_gl gl_bench.cpp)
target_link_libraries(bench_gl PRIVATE duoscope_engine benchmark::benchmark)
target_include_directories(bench_gl PRIVATE "${PROJECT_SOURCE_DIR}/src")
