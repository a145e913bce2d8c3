# The test documents and flashcards of a 1,000-problem test, the command-line PDF, and the Big
# Test window idle. Its own main: the window needs a widgets application.
add_executable(bench_bigtest bench_bigtest.cpp)
target_link_libraries(bench_bigtest PRIVATE nivra_common benchmark::benchmark nivra_bigtest_ui
    nivra_documents nivra_testsupport Qt6::Widgets)
add_dependencies(benchmarks bench_bigtest)
add_dependencies(bench_bigtest nivra-math app_characters)
target_compile_definitions(bench_bigtest PRIVATE NIVRA_EXE="$<TARGET_FILE:nivra-math>")
