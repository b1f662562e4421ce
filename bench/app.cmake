# The duoscope program on a demo level: time to first frame and frames per
# second, headless at a phone's 1080 x 2340, with and without drawing.
duoscope_add_bench(bench_app app_bench.cpp)
target_link_libraries(bench_app PRIVATE duoscope_app)
target_compile_definitions(bench_app PRIVATE DUOSCOPE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
