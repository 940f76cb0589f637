/*
 * Checks the numbers of whichever build OTHER_BUILD selects, and exits 1 on a mismatch.
 */
#include <cstdio>

#include "both.h"

int main() {
    int failures = 0;
#if defined(OTHER_BUILD)
    // Counts one failure even when both numbers are wrong.
    if (buildNumber() != 1 || doubled(3) != 6) {
        std::puts("the other build's numbers are wrong");
        ++failures;
    }
#else
    if (buildNumber() != 0) {
        std::puts("the first build's number is wrong");
        ++failures;
    }
#endif
    return failures == 0 ? 0 : 1;
}
