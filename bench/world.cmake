# Freeing destroyed objects and particle systems at the end of a frame.
duoscope_add_bench(bench_world world_bench.cpp ENGINE_ONLY)
