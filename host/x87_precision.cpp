#include "host/x87_precision.h"

#if defined(_WIN32)
#include <float.h>
#endif

bool setX87Precision(int bits) {
#if defined(_WIN32) && defined(__i386__)
    unsigned int control = 0;
    switch (bits) {
        case 24:
            control = _PC_24;
            break;
        case 53:
            control = _PC_53;
            break;
        case 64:
            control = _PC_64;
            break;
        default:
            return false;
    }
    _controlfp(control, _MCW_PC);
    return true;
#else
    // A 64-bit module does its FLOAT64 arithmetic in SSE2 in any case.
    return bits == 24 || bits == 53 || bits == 64;
#endif
}
