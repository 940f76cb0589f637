/*
 * Flushes output by hand, because _Exit runs no destructors and need not flush streams.
 */
#include "host/host_fatal.h"

#include <cstdio>
#include <cstdlib>

void hostFatal(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "panel host: %s\n", message.c_str());
    std::fflush(nullptr);
    std::_Exit(3);
}
