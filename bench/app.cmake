# Start-up time, peak memory and idle CPU of the whole program, run as a person would start it.
nivra_add_bench(bench_startup SOURCES bench_startup.cpp LIBS nivra_testsupport nivra_learners Qt6::Core)
add_dependencies(bench_startup nivra-math)
target_compile_definitions(bench_startup PRIVATE NIVRA_EXE="$<TARGET_FILE:nivra-math>")
