# Engine-only, like the GL tests: it needs no game code.
duoscope_add_bench(bench_gl gl_bench.cpp ENGINE_ONLY)
