/*
 * Declares two independent int functions, one doubling, the other adding one.
 */
#pragma once

int twice(int value);
int next(int value);
