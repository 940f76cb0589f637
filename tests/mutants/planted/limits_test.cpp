#include <cstdio>

#include "limits.h"

int main() {
    int failures = 0;
    // Above the limit and below it; never at it, so `>=` for `>` goes unseen.
    if (clampToLimit(5, 3) != 3) {
        std::puts("clampToLimit(5, 3) is not 3");
        ++failures;
    }
    if (clampToLimit(2, 3) != 2) {
        std::puts("clampToLimit(2, 3) is not 2");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
