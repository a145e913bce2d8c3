# The library editor on 100,000 problems: open to first paint, the next record, a Save, and the
# deletion of a library of 2,000 and of 100,000 problems.
nivra_add_bench(bench_editor SOURCES bench_editor.cpp
    LIBS nivra_editor_ui nivra_testsupport Qt6::Widgets)
target_compile_definitions(bench_editor PRIVATE NIVRA_BENCH_WIDGETS)
add_dependencies(bench_editor app_characters)
