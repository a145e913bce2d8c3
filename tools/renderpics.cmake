# Renders the pictures of the pics folder from assets/pics; runs on the build machine.
add_executable(renderpics ${CMAKE_CURRENT_LIST_DIR}/renderpics.cpp)
target_link_libraries(renderpics PRIVATE nivra_common Qt6::Gui Qt6::Svg)
