# The character selection window to its four characters shown, the story window's Speak of a
# 2,000-word story to its first audio, and the whole program's memory with four on screen.
nivra_add_bench(bench_chooser SOURCES bench_chooser.cpp
    LIBS nivra_chooser_ui nivra_tutor_ui nivra_testsupport Qt6::Widgets)
target_compile_definitions(bench_chooser PRIVATE NIVRA_BENCH_WIDGETS)
add_dependencies(bench_chooser app_characters app_database)
