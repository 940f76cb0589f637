/*
 * Two independent integer functions without shared state: a one-sided cap and a sum.
 */
#include "limits.h"

int clampToLimit(int value, int limit) {
    if (value > limit) {
        return limit;
    }
    return value;
}

int unwatchedSum(int a, int b) {
    return a + b;
}
