#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shared/number_conversion.h"

namespace {

TEST(NumberConversionTest, TruncatesTowardZeroAndSaturatesOutsideTheRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {1013.25 * 16.0, 16212},
        {1013.2 * 16.0, 16211},
        {0.4, 0},
        {-0.9, 0},
        {-1.5, -1},
        {nan, 0},
        {1e300, INT32_MAX},
        {-1e300, INT32_MIN},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
        {2147483647.9, INT32_MAX},
        {2147483648.0, INT32_MAX},
        {-2147483647.5, -2147483647},
        {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},
        {-2147483649.0, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(truncateSaturating<int32_t>(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(truncateSaturating<int64_t>(1e20), INT64_MAX);
    EXPECT_EQ(truncateSaturating<int64_t>(-9.2e18), static_cast<int64_t>(-9.2e18));
    EXPECT_EQ(truncateSaturating<int64_t>(nan), 0);
    // -2^63 is the one value at the bound that the type holds exactly.
    EXPECT_EQ(truncateSaturating<int64_t>(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(truncateSaturating<int64_t>(-inf), INT64_MIN);
    // 2^63 is the first value past the top: the type can't hold it. Read at run time, so that the
    // compiler's own folding of the conversion can't stand in for the machine's.
    volatile double twoToThe63 = 9223372036854775808.0;
    EXPECT_EQ(truncateSaturating<int64_t>(twoToThe63), INT64_MAX);
}

TEST(NumberConversionTest, KeepsTheLowSixteenBits) {
    // 32768 has only bit 15 set, which is the sign bit of an int16_t, hence -32768.
    const struct {
        int32_t value;
        int16_t expected;
    } cases[] = {{5, 5}, {-1, -1}, {65536, 0}, {65537, 1}, {32768, -32768}, {INT32_MAX, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(low16Bits(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(asKeyEventValue(-1), 0xFFFFFFFFu);
}

}  // namespace
