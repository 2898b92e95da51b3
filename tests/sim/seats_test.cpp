/*
 * Checks which match seats count as allied or hostile, and where each seat starts on the map. The
 * alliance tests set team numbers on seats, run updateAlliances, then read the result through the
 * world's queries, its fog data and the registry context. Team changes show up in those queries
 * only after that call or a tick. The start spot tests need no world, just a map definition and a
 * seat.
 */
#include "sim/match_world.h"

#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace bkn {
namespace {

TEST(Alliances, GroupsAreTheLowestSeatOfEachTeam) {
    struct Case {
        int32_t                playerCount;
        std::vector<int32_t>   teams;
        std::array<uint8_t, 8> groups;
    };
    // In the third case seats 0, 3 and 5 share team 3 and get group 0, seats 1, 2 and 6 share team
    // 5 and get group 1, and seats 4 and 7 have team -1, so they keep their own numbers.
    const Case cases[] = {
        {4, {1, 2, 1, -1}, {0, 1, 0, 3, 4, 5, 6, 7}},
        {2, {-1, -1}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {8, {3, 5, 5, 3, -1, 3, 5, -1}, {0, 1, 1, 0, 4, 0, 1, 7}},
        {3, {2, 2, 2, 2, 2}, {0, 0, 0, 3, 4, 5, 6, 7}},  // seats past the count stay alone
    };
    for (const Case& c : cases) {
        Rules      rules;
        MatchWorld w(rules);
        w.playerCount = c.playerCount;
        for (size_t i = 0; i < c.teams.size(); ++i) w.seats[i].team = c.teams[i];
        w.updateAlliances();
        EXPECT_EQ(w.alliances(), c.groups) << c.playerCount;
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(w.fog.teamOf[i], static_cast<int8_t>(c.groups[i]));
        ASSERT_NE(w.registry.ctx().find<Alliances>(), nullptr);
    }
}

TEST(Alliances, EnemiesAndSides) {
    struct Case {
        int32_t a;
        int32_t b;
        bool    enemies;
        bool    sameSide;
    };
    // Seats 0 and 1 without a team, 2 and 5 in team 3.
    const Case cases[] = {
        {0, 1, true, false}, {2, 5, false, true}, {0, 2, true, false}, {3, 3, false, true},
        {-1, 2, false, false}, {2, -1, false, false}, {-1, -1, false, true}, {8, 0, false, false},
    };
    Rules      rules;
    MatchWorld w(rules);
    w.playerCount   = 6;
    w.seats[2].team = 3;
    w.seats[5].team = 3;
    w.updateAlliances();
    for (const Case& c : cases) {
        EXPECT_EQ(w.areEnemies(c.a, c.b), c.enemies) << c.a << " " << c.b;
        // Two equal indices are on the same side even at -1, while an invalid index paired with a
        // real seat is neither enemy nor ally.
        EXPECT_EQ(w.sameSide(c.a, c.b), c.sameSide) << c.a << " " << c.b;
    }
    MatchWorld fresh(rules);
    fresh.seats[0].team = 1;
    fresh.seats[1].team = 1;
    EXPECT_TRUE(fresh.areEnemies(0, 1));  // no Alliances value yet: every seat alone
    fresh.tick(kTickSeconds);             // the tick works them out
    EXPECT_FALSE(fresh.areEnemies(0, 1));
}

TEST(StartSpots, DefaultSpotsByMapSizeAndSeat) {
    struct Case {
        int32_t   widthCells;
        int32_t   depthCells;
        int32_t   seat;
        glm::vec2 expected;
    };
    // Cells are two units wide, so 256 cells span 512 and seat 2 sits at 512 - 84 = 428. Seat -1
    // lands where seat 0 does, and 12 where seat 7 does.
    const Case cases[] = {
        {256, 256, 2, {428.0f, 84.0f}}, {256, 256, 7, {84.0f, 256.0f}}, {150, 400, 1, {240.0f, 740.0f}},
        {256, 0, 0, {84.0f, 84.0f}},    {400, 400, 5, {400.0f, 700.0f}}, {256, 256, -1, {84.0f, 84.0f}},
        {256, 256, 12, {84.0f, 256.0f}}, {100, 100, 6, {140.0f, 100.0f}},
    };
    for (const Case& c : cases) {
        MapDef map;
        map.widthCells = c.widthCells;
        map.depthCells = c.depthCells;
        EXPECT_EQ(startSpotOrDefault(map, c.seat), c.expected) << c.widthCells << "x" << c.depthCells << " seat " << c.seat;
    }
    MapDef listed;
    listed.starts = {{10.0f, 20.0f}, {30.0f, 40.0f}};
    EXPECT_EQ(startSpotOrDefault(listed, 1), glm::vec2(30.0f, 40.0f));
    // A seat beyond the listed starts falls back to the default layout.
    EXPECT_EQ(startSpotOrDefault(listed, 2), defaultStartSpot(512.0f, 512.0f, 2));
}

}  // namespace
}  // namespace bkn
