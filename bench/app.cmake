# Start-up time, peak memory and idle CPU of the whole program, run as a person would start it.
nivra_add_bench(bench_startup SOURCES bench_startup.cpp LIBS nivra_testsupport nivra_learners Qt6::Core)
add_dependencies(bench_startup nivra-math)
target_compile_definitions(bench_startup PRIVATE NIVRA_EXE="$<TARGET_FILE:nivra-math>")
# The window with one label that start-up is measured against, built and run the same way.
add_executable(bench_label_window labelwindow.cpp)
target_include_directories(bench_label_window PRIVATE ${CMAKE_SOURCE_DIR}/app)
target_link_libraries(bench_label_window PRIVATE nivra_common Qt6::Widgets)
add_dependencies(bench_startup bench_label_window)
target_compile_definitions(bench_startup PRIVATE
    NIVRA_LABEL_EXE="$<TARGET_FILE:bench_label_window>")
