#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace bkn {
namespace {

// A count takes the singular noun for one alone: "1 objective", "0 objectives".
TEST(CountOf, TheNounTakesTheCountsNumber) {
    struct Case {
        size_t      count;
        std::string expected;
    };
    const Case cases[] = {
        {0, "0 objectives"}, {1, "1 objective"}, {2, "2 objectives"}, {11, "11 objectives"}, {21, "21 objectives"},
    };
    for (const Case& c : cases) EXPECT_EQ(countOf(c.count, "objective", "objectives"), c.expected);
    EXPECT_EQ(countOf(1, "boundary", "boundaries"), "1 boundary");
    EXPECT_EQ(countOf(3, "boundary", "boundaries"), "3 boundaries");
}

}  // namespace
}  // namespace bkn
