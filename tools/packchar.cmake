# The character packer and the artists' contact-sheet preview.
add_executable(packchar packchar.cpp)
target_link_libraries(packchar PRIVATE nivra_common nivra_figure)

add_executable(charpreview charpreview.cpp)
target_link_libraries(charpreview PRIVATE nivra_common nivra_figure)
