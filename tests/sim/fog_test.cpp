/*
 * Checks how sight turns into fog grids kept per team and into the seenBy marks on structures and
 * submarines. The first tests drive a bare VisibilityGrids through reset and then revealDisc or
 * the queries. The later ones create objects in a match world, run fog.update on its registry and
 * read back both the grids and the marks left on the components. Positions are in metres while the
 * grids hold 4 m cells.
 */
#include "sim/visibility_grids.h"

#include "sim/match_world.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

using test::SimWorld;

// Cells marked in a team's visible grid, as (column, row) pairs.
std::vector<std::pair<int32_t, int32_t>> marked(const VisibilityGrids& g, int32_t team) {
    // Cells are collected row by row, so the expected lists must be sorted by row first and column
    // second for the vectors to compare equal: {2, 1} comes before {1, 2}.
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t r = 0; r < g.height; ++r)
        for (int32_t c = 0; c < g.width; ++c)
            if (g.visibleNow[static_cast<size_t>(team)][static_cast<size_t>(c + r * g.width)]) out.emplace_back(c, r);
    return out;
}

TEST(Fog, RevealDiscsMarkTheirTeamsCellsOnly) {
    struct Case {
        const char*                              name;
        int32_t                                  seat;
        glm::vec2                                centre;
        float                                    radius;
        int32_t                                  team;  // whose grid is marked; -1: nobody's
        std::vector<std::pair<int32_t, int32_t>> cells;
    };
    // A cell is marked when its centre lies within the radius, the limit included. Column 2, row 1
    // has its centre at (2 * 4 + 2, 1 * 4 + 2) = (10, 6), so radius 0 marks it from there and
    // marks nothing from (11, 6). The disc at (-2, 2) is centred off the map, yet the centre of
    // cell (0, 0) at (2, 2) is exactly 4 m away.
    const Case cases[] = {
        {"radius 0 on a cell centre", 1, {10.0f, 6.0f}, 0.0f, 1, {{2, 1}}},
        {"radius 0 off every centre", 1, {11.0f, 6.0f}, 0.0f, 1, {}},
        {"radius 4 reaches the four neighbours", 2, {10.0f, 10.0f}, 4.0f, 2, {{2, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}}},
        {"allied seat marks the shared team", 3, {10.0f, 6.0f}, 0.0f, 1, {{2, 1}}},
        {"centre off the map", 0, {-2.0f, 2.0f}, 4.0f, 0, {{0, 0}}},
        {"seat -1 marks nothing", -1, {10.0f, 10.0f}, 8.0f, -1, {}},
        {"seat 8 marks nothing", 8, {10.0f, 10.0f}, 8.0f, -1, {}},
    };
    for (const Case& c : cases) {
        VisibilityGrids g;
        // Seats 1 and 3 share team 1, so a reveal by seat 3 must land in grid 1 and leave grid 3
        // empty.
        g.teamOf = {0, 1, 2, 1, 4, 5, 6, 7};
        g.reset({40.0f, 32.0f}, true);
        ASSERT_EQ(g.width, 10);
        ASSERT_EQ(g.height, 8);
        g.revealDisc(c.seat, c.centre, c.radius);
        for (int32_t team = 0; team < 8; ++team) {
            // With team -1 no pass of the loop matches, so a rejected seat must leave the eight
            // grids empty.
            const auto expected = team == c.team ? c.cells : std::vector<std::pair<int32_t, int32_t>>{};
            EXPECT_EQ(marked(g, team), expected) << c.name << ", team " << team;
            EXPECT_EQ(g.explored[static_cast<size_t>(team)], g.visibleNow[static_cast<size_t>(team)]) << c.name;
        }
    }
}

// The seat is checked before it indexes the team table.
TEST(Fog, QueriesOfNoSeatSeeNothing) {
    VisibilityGrids g;
    g.reset({40.0f, 32.0f}, false);  // fog off: every cell set
    struct Case {
        int32_t seat;
        bool    sees;
    };
    const Case cases[] = {{-1, false}, {8, false}, {-100, false}, {0, true}, {7, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(g.isVisibleAt(c.seat, {5.0f, 5.0f}), c.sees) << c.seat;
        // The point is outside the 40 by 32 m map; with the fog off, valid seats still read it as
        // explored.
        EXPECT_EQ(g.isExploredAt(c.seat, {500.0f, -5.0f}), c.sees) << c.seat;
        EXPECT_EQ(g.cellState(c.seat, 1, 1), c.sees ? 2 : 0) << c.seat;
    }
}

TEST(Fog, UpdateMarksOwnedSightAndRemembersStructures) {
    SimWorld     s;
    UnitDef&     scout = test::addUnit(s.rules, "Scout");
    BuildingDef& tower = test::addBuilding(s.rules, "Tower", 4.0f, 4.0f);
    scout.Sight        = 10.0f;
    tower.Sight        = 10.0f;
    MatchWorld& w      = *s.world;
    w.playerCount      = 3;
    w.updateAlliances();
    const Entity own    = w.createUnit(scout, 0, {22.0f, 22.0f}, 0.0f);
    const Entity enemy  = w.createStructure(1, tower, {30.0f, 20.0f}, true, 0);
    const Entity nobody = w.createUnit(scout, -1, {100.0f, 100.0f}, 0.0f);
    ASSERT_TRUE(w.registry.valid(nobody));
    w.fog.reveals.push_back({.seat = 2, .x = 60.0f, .z = 60.0f, .radius = 5.0f});
    w.fog.reveals.push_back({.seat = 8, .x = 80.0f, .z = 80.0f, .radius = 5.0f});
    w.fog.update(w.registry);
    EXPECT_TRUE(w.fog.isVisibleAt(0, {20.0f, 20.0f}));
    // The structure's cell has its centre at (30, 22), 8 m from the scout and so inside its sight
    // of 10 m.
    EXPECT_TRUE(w.fog.isVisibleAt(0, {30.0f, 20.0f}));
    EXPECT_TRUE(w.fog.isVisibleAt(1, {30.0f, 20.0f}));
    // This point falls in the cell centred on (22, 10), about 12.8 m from the tower and beyond its
    // sight.
    EXPECT_FALSE(w.fog.isVisibleAt(1, {20.0f, 10.0f}));
    EXPECT_FALSE(w.fog.isVisibleAt(0, {100.0f, 100.0f}));  // an owner below 0 reveals nothing
    EXPECT_TRUE(w.fog.isVisibleAt(2, {60.0f, 60.0f}));
    // Seat 8 is out of range, so its reveal must be dropped and not spill into another seat's
    // grid.
    for (int32_t seat = 0; seat < 8; ++seat) EXPECT_FALSE(w.fog.isVisibleAt(seat, {80.0f, 80.0f})) << seat;
    EXPECT_EQ(w.registry.get<Building>(enemy).seenBy, (std::array<uint8_t, 8>{1, 1, 0, 0, 0, 0, 0, 0}));

    // The scout leaves: what it saw is explored but no longer visible, and the structure stays known.
    w.registry.get<Transform>(own).x = 120.0f;
    w.fog.update(w.registry);
    EXPECT_FALSE(w.fog.isVisibleAt(0, {20.0f, 20.0f}));
    EXPECT_TRUE(w.fog.isExploredAt(0, {20.0f, 20.0f}));
    // Cell (5, 5) spans 20 to 24 m on both axes, where the scout stood. State 1 is explored but
    // out of sight, 2 is visible.
    EXPECT_EQ(w.fog.cellState(0, 5, 5), 1);
    EXPECT_EQ(w.registry.get<Building>(enemy).seenBy, (std::array<uint8_t, 8>{1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(Fog, FogOffShowsEverythingToEverySeat) {
    SimWorld     s;
    BuildingDef& tower = test::addBuilding(s.rules, "Tower", 4.0f, 4.0f);
    MatchWorld&  w     = *s.world;
    w.fog.reset({128.0f, 128.0f}, false);
    const Entity e = w.createStructure(1, tower, {30.0f, 20.0f}, true, 0);
    w.fog.update(w.registry);
    EXPECT_EQ(w.registry.get<Building>(e).seenBy, (std::array<uint8_t, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(w.fog.isVisibleAt(5, {127.0f, 3.0f}));
    EXPECT_EQ(w.fog.cellState(3, 31, 31), 2);
    // The entity carries Submerged and nothing else, so with the fog off the answer must not
    // depend on a position, an owner or a sonar contact.
    const Entity sub = w.registry.create();
    w.registry.emplace<Submerged>(sub);
    EXPECT_TRUE(w.fog.isEntityVisibleTo(w.registry, 2, sub));
}

// The range limit is included: 40 * 0.75 = 30 m just reaches the boat, 40 * 0.5 = 20 m does not.
// Exposure overrides range, since noise 0.1 gives only 4 m and the mask is still full. Bit n
// stands for team n, and the owner's bit 0 is set in each row.
TEST(Fog, SubmarinesAreFoundBySonarWithinRangeTimesNoise) {
    struct Case {
        const char* name;
        float       noise;
        float       exposure;
        uint8_t     mask;
    };
    // Submarine of seat 0 (team 0); detector of seat 1 (team 1) 30 m away with Sonar 40.
    const Case cases[] = {
        {"loud", 0.75f, 0.0f, 0b011},
        {"quiet", 0.5f, 0.0f, 0b001},
        {"exposed", 0.1f, 2.0f, 0xFF},
    };
    for (const Case& c : cases) {
        SimWorld s;
        UnitDef& boat     = test::addUnit(s.rules, "Sub");
        UnitDef& hunter   = test::addUnit(s.rules, "Hunter");
        // Must be set before createUnit, which attaches the Submerged component read below.
        boat.Submarine    = true;
        boat.Noise        = c.noise;
        hunter.Sonar      = 40.0f;
        MatchWorld& w     = *s.world;
        const Entity sub  = w.createUnit(boat, 0, {40.0f, 40.0f}, 0.0f);
        w.createUnit(hunter, 1, {70.0f, 40.0f}, 0.0f);
        w.registry.get<Submerged>(sub).exposure = c.exposure;
        w.fog.update(w.registry);
        EXPECT_EQ(w.registry.get<Submerged>(sub).seenBy, c.mask) << c.name;
        EXPECT_EQ(w.fog.isEntityVisibleTo(w.registry, 1, sub), (c.mask & 2) != 0) << c.name;
        // Even a mask of 0xFF gives nothing to a seat below 0.
        EXPECT_FALSE(w.fog.isEntityVisibleTo(w.registry, -1, sub)) << c.name;
    }
}

}  // namespace
}  // namespace bkn
