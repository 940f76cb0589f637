/*
 * Two stateless integer functions: for 5, one gives 10, the other 6.
 */
#include "order.h"

int twice(int value) {
    return value * 2;
}

int next(int value) {
    return value + 1;
}
