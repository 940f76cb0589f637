// Whether a switch or a simulator system is off. Only an exact zero is off: a reading of NaN or
// of some stray small value counts as on, as the cockpit's own logic always treated it.
#pragma once

inline bool isOff(double value) {
    return value == 0.0;
}

// A cockpit switch and the simulator state it governs disagree when exactly one of them is off.
inline bool disagree(double a, double b) {
    return isOff(a) != isOff(b);
}
