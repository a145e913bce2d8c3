# The character service's figures: speech start, frame cost and CPU, memory per character.
nivra_add_bench(bench_character SOURCES bench_character.cpp LIBS nivra_character Qt6::Gui)
target_compile_definitions(bench_character PRIVATE
    NIVRA_BENCH_APP_DIR="${NIVRA_APP_DIR}" NIVRA_BENCH_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
add_dependencies(bench_character app_characters)
# Each character's voice on each engine: median pitch, speaking rate, nearest other voice, and
# how its speech flows (first sound after Speak, quiet at joins and punctuation, word timing).
nivra_add_bench(bench_voices SOURCES bench_voices.cpp LIBS nivra_voicemeasure)
