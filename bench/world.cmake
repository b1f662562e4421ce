# Freeing destroyed objects and particle systems at the end of a frame.
duoscope_add_bench(bench_world world_bench.cpp ENGINE_ONLY)
# Frame logic over many static colliders and one moving object.
duoscope_add_bench(bench_colliders colliders_bench.cpp ENGINE_ONLY)
