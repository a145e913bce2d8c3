# One interface target carries the language level, warnings and Qt defines for every target.
add_library(nivra_common INTERFACE)
target_compile_features(nivra_common INTERFACE cxx_std_20)
target_compile_options(nivra_common INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(nivra_common INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
if(NIVRA_WERROR)
    target_compile_options(nivra_common INTERFACE -Werror)
endif()
# The hardening Debian builds its packages with: checked buffer functions where the code is
# optimised, a stack protector, read-only relocations bound at start, a position-independent
# executable. The sanitizer and fuzzing builds check memory their own way and go without.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT NIVRA_SANITIZE AND NOT NIVRA_BUILD_FUZZ)
    target_compile_options(nivra_common INTERFACE -fstack-protector-strong -Wformat
        -Werror=format-security)
    target_compile_definitions(nivra_common INTERFACE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    target_link_options(nivra_common INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
if(NIVRA_SANITIZE)
    target_compile_options(nivra_common INTERFACE -fsanitize=${NIVRA_SANITIZE} -fno-omit-frame-pointer)
    target_link_options(nivra_common INTERFACE -fsanitize=${NIVRA_SANITIZE})
endif()

# Adds a Qt Test executable as one CTest test, run headless.
function(nivra_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE nivra_common Qt6::Test ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;NIVRA_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;${NIVRA_TEST_ENVIRONMENT}"
        TIMEOUT 300)
endfunction()
