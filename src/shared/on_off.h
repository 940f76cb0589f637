// Whether a cockpit switch or a simulator system is off. Only an exact zero (or minus zero) is
// off: NaN and any stray small reading count as on.
#pragma once

inline bool isOff(double value) {
    return value == 0.0;
}

// A cockpit switch and the simulator state it governs disagree when exactly one of them is off.
inline bool disagree(double a, double b) {
    return isOff(a) != isOff(b);
}
