/*
 * Checks both functions with one input each; either mismatch exits 1.
 */
#include <cstdio>

#include "order.h"

int main() {
    if (twice(5) != 10 || next(5) != 6) {
        std::puts("twice(5) is not 10, or next(5) is not 6");
        return 1;
    }
    return 0;
}
