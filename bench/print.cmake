nivra_add_bench(bench_print SOURCES bench_print.cpp LIBS nivra_print Qt6::Gui)
