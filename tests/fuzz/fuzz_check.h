#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant ends the run with a crash, which libFuzzer reports and
// saves the input for; the replay of the seed corpus fails the same way.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)
