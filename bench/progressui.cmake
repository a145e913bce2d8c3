# The progress window over 200,000 recorded attempts: read to first paint, and the printed report.
nivra_add_bench(bench_progressui SOURCES bench_progressui.cpp
    LIBS nivra_progress_ui nivra_tutor nivra_testsupport Qt6::Widgets)
target_compile_definitions(bench_progressui PRIVATE NIVRA_BENCH_WIDGETS)
