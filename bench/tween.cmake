duoscope_add_bench(bench_tween tween_bench.cpp)
