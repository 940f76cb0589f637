// The precision that the simulator's thread leaves in the x87 control word: graphics runtimes
// are known to lower it to 24 bits. Code that does its FLOAT64 arithmetic in SSE2 is immune.
#pragma once

// Sets the x87 precision control to 24, 53 or 64 bits; false for any other width, or where the
// machine has no x87 unit that the module could use.
bool setX87Precision(int bits);
