/*
 * Gives a build number fixed at compile time by OTHER_BUILD, and a doubling that is the same
 * either way.
 */
#include "both.h"

int buildNumber() {
#if defined(OTHER_BUILD)
    return 1;
#else
    return 0;
#endif
}

int doubled(int value) {
    return value * 2;
}

#if defined(NEITHER_BUILD)
int neither() {
    return 5;
}
#endif
