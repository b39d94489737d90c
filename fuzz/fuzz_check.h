// What a fuzz target requires of every input. A requirement that does not
// hold is reported and aborts the run, so that the fuzzer keeps the input.
#ifndef ZEP_FUZZ_CHECK_H
#define ZEP_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

inline void require(bool holds, const char *requirement)
{
    if (!holds) {
        std::fprintf(stderr, "requirement broken: %s\n", requirement);
        std::abort();
    }
}

#endif
