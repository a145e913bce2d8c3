# Synthesises pop.wav from assets/sounds; runs on the build machine.
add_executable(mkpop ${CMAKE_CURRENT_LIST_DIR}/mkpop.cpp)
target_link_libraries(mkpop PRIVATE nivra_common)
