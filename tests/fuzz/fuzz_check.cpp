#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

#include "host/host_fatal.h"

void fuzzCheckFailed(const char* condition, const std::string& detail, const char* file, int line) {
    std::fflush(stdout);
    std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n  %s\n", file, line, condition,
                 detail.c_str());
    std::abort();
}

// The stand-in panel system ends a run whose module breaks one of its rules. Under the fuzzer
// that is a finding like any other: the run aborts, so that libFuzzer keeps the input, where the
// host's own way out (an immediate exit) would leave nothing to replay.
void hostFatal(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "panel host: %s\n", message.c_str());
    std::abort();
}
