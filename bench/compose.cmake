# The library selection window on a large database: opening it, and each composing command.
# Its own main: the window needs a QApplication, where the shared one makes a QGuiApplication.
add_executable(bench_compose ${CMAKE_CURRENT_SOURCE_DIR}/bench_compose.cpp)
target_link_libraries(bench_compose PRIVATE nivra_common benchmark::benchmark nivra_compose_ui
    nivra_testsupport Qt6::Widgets)
add_dependencies(bench_compose app_characters)
add_dependencies(benchmarks bench_compose)
