// A fuzz target's own checks. A failed check stops the run with an abort, which libFuzzer takes
// for a crash: it keeps the input and the run fails, exactly as for a sanitizer's report.
#pragma once

#include <string>

[[noreturn]] void fuzzCheckFailed(const char* condition, const std::string& detail,
                                  const char* file, int line);

#define FUZZ_CHECK(condition, detail)                                  \
    do {                                                               \
        if (!(condition)) {                                            \
            fuzzCheckFailed(#condition, (detail), __FILE__, __LINE__); \
        }                                                              \
    } while (false)
