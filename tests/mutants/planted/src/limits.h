#pragma once

// The value, no higher than the limit.
int clampToLimit(int value, int limit);
// Nothing tests this: every mutant of it survives.
int unwatchedSum(int a, int b);
