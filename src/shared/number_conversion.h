// Conversions of FLOAT64 values to integers that are defined for every input: a file's bytes or
// a simulator reading can hold anything, and an out-of-range conversion must not be undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "shared/code_layout.h"

// What a value outside the type's range converts to: 0 for NaN, else the nearest bound.
template <typename Int>
Int saturated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return value > 0.0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
}

// Truncates toward zero; NaN gives 0, values beyond the type's range give its nearest bound.
template <typename Int>
Int truncateSaturating(double value) {
    static_assert(std::numeric_limits<Int>::is_signed, "signed targets only");
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double beyondHighest = -lowest;  // 2^(bits-1), exact in a double
    // In range is by far the common case, and one test pair settles it; NaN fails both.
    if (QN_LIKELY(value > lowest - 1.0 && value < beyondHighest)) {
        return static_cast<Int>(value);
    }
    return saturated<Int>(value);
}

#if defined(__SSE2__) && defined(__GNUC__)
// The machine's own truncation gives every value in range, and for anything else (NaN, or beyond
// either bound) the one value 0x80000000; so one test of that value settles the common case, and
// only then is the value looked at again (0x80000000 itself is the right answer for -2^31). The
// instruction is named directly: its intrinsic takes a 16-byte vector, and a function holding one
// realigns its stack on every call where the caller's alignment is only 4 bytes (32-bit Windows).
template <>
inline int32_t truncateSaturating<int32_t>(double value) {
    int32_t truncated{};
    asm("cvttsd2si %1, %0" : "=r"(truncated) : "x"(value));
    if (QN_LIKELY(truncated != std::numeric_limits<int32_t>::min())) {
        return truncated;
    }
    return saturated<int32_t>(value);
}
#endif

// The low 16 bits, as a signed 16-bit value.
inline int16_t low16Bits(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

// The low 32 bits of a 64-bit value, two's complement: -1 gives 0xFFFFFFFF.
inline uint32_t low32Bits(int64_t value) {
    return static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
}

// A signed value as the 32-bit parameter of a key event (two's complement).
inline uint32_t asKeyEventValue(int32_t value) {
    return static_cast<uint32_t>(value);
}
