# The class report over a class of learners.
nivra_add_bench(bench_learners SOURCES bench_learners.cpp LIBS nivra_learners_ui nivra_testsupport)
target_compile_definitions(bench_learners PRIVATE NIVRA_BENCH_WIDGETS)
