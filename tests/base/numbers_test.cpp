/*
 * Fixes what each float-to-integer function returns for halves, values too large for int32_t,
 * infinity and NaN. A plain cast of the out-of-range ones is undefined in C++, so every result
 * here is a rule that callers can rely on.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bkn {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Numbers, FloatToIntegerRules) {
    struct Case {
        float   value;
        int32_t truncated, rounded, held, floorIndex, roundIndex;  // the index rules over 0..10
    };
    // Rounding takes halves away from zero: -2.5 gives -3. truncateHeld stays within plus or minus
    // 1000000000 and sends NaN to the lower end, whereas the index functions clamp to 0..10 and
    // send NaN to 0.
    const Case cases[] = {
        {2.5f, 2, 3, 2, 2, 3},
        {-2.5f, -2, -3, -2, 0, 0},
        {9.6f, 9, 10, 9, 9, 10},
        {10.0f, 10, 10, 10, 10, 10},
        {12.0f, 12, 12, 12, 10, 10},
        {3e9f, 2147483647, 2147483647, 1000000000, 10, 10},
        {-3e9f, -2147483647 - 1, -2147483647 - 1, -1000000000, 0, 0},
        {kInf, 2147483647, 2147483647, 1000000000, 10, 10},
        {kNaN, 0, 0, -1000000000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(truncateToInt(c.value), c.truncated);
        EXPECT_EQ(roundToInt(c.value), c.rounded);
        EXPECT_EQ(truncateHeld(c.value), c.held);
        EXPECT_EQ(floorToIndex(c.value, 10), c.floorIndex);
        EXPECT_EQ(roundToIndex(c.value, 10), c.roundIndex);
    }
    EXPECT_EQ(floorToIndex(5.0f, -1), 0);  // an empty range still gives index 0
}

}  // namespace
}  // namespace bkn
