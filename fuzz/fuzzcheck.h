#pragma once

#include <cstdio>
#include <cstdlib>

// A rule the input broke: named on stderr, then the abort that makes libFuzzer keep the input.
#define FUZZ_CHECK(holds)                                                                          \
    do {                                                                                           \
        if (!(holds)) {                                                                            \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #holds);               \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
