/*
 * Checks that seats outside 0 to 7 read as one neutral colour and ignore writes, while a valid
 * seat takes its new colour with alpha 1.
 */
#include "render/team_colours.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

TEST(TeamColours, SeatsOutsideTheTableReadNeutralAndAreNotSet) {
    const glm::vec4 neutral{0.6f, 0.6f, 0.3f, 1.0f};
    EXPECT_EQ(teamColour(-1), neutral);
    EXPECT_EQ(teamColour(8), neutral);
    EXPECT_EQ(teamColour(0), glm::vec4(0.33f, 0.46f, 0.68f, 1.0f));

    const glm::vec4 before = teamColour(7);
    setTeamColour(8, {1.0f, 0.0f, 0.0f});
    setTeamColour(-1, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(teamColour(8), neutral);
    EXPECT_EQ(teamColour(7), before);

    setTeamColour(7, {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(teamColour(7), glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    // Puts seat 7 back, because the colours outlive this test.
    setTeamColour(7, glm::vec3(before));
}

}  // namespace
}  // namespace bkn
