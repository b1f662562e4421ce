# Engine-only, like the GL tests: it needs no game code.
duoscope_add_bench(bench_gl gl_bench.cpp ENGINE_ONLY)

# The driver alone, which bench/program.sh runs beside the program: no engine code.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FLOOR_EPOXY REQUIRED IMPORTED_TARGET epoxy)
add_executable(driver_floor driver_floor.cpp)
target_link_libraries(driver_floor PRIVATE duoscope_options PkgConfig::FLOOR_EPOXY)
