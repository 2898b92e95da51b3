#include "data/unit_def.h"
#include "sim/group_move.h"
#include "sim/match_world.h"
#include "sim_fixture.h"
#include "terrain/fence_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr float kFencesNaN = std::numeric_limits<float>::quiet_NaN();

MapBoundary fencesLine(std::vector<MapPoint> points, BoundaryKind kind = BoundaryKind::ChainLink,
                       float height = 2.0f) {
    MapBoundary b;
    b.kind   = kind;
    b.height = height;
    b.points = std::move(points);
    return b;
}

// The numbers of the flagged panels.
std::vector<size_t> fencesBroken(const MapBoundary& b) {
    std::vector<size_t> out;
    for (size_t i = 0; i < b.skip.size(); ++i)
        if (b.skip[i]) out.push_back(i);
    return out;
}

std::vector<size_t> fencesRange(size_t first, size_t last) {
    std::vector<size_t> out;
    for (size_t i = first; i <= last; ++i) out.push_back(i);
    return out;
}

int32_t fencesEventCount(const MatchWorld& w) {
    int32_t n = 0;
    for (const MatchEvent& e : w.events) n += e.kind == EventFenceFlattened ? 1 : 0;
    return n;
}

bool fencesMaskAt(const NavGrid& grid, int32_t col, int32_t row) {
    return !grid.dynamicMask.empty() && grid.dynamicMask[static_cast<size_t>(row) * grid.width + col] != 0;
}

size_t fencesBlockedCells(const NavGrid& grid) {
    return static_cast<size_t>(std::count(grid.dynamicMask.begin(), grid.dynamicMask.end(), uint8_t{1}));
}

// A 128 m flat world with hand-made unit kinds.
struct FencesWorld {
    test::SimWorld sim{64, 64};
    UnitDef&       tank;
    UnitDef&       rifle;
    UnitDef&       heli;
    UnitDef&       boat;

    FencesWorld()
        : tank(test::addUnit(sim.rules, "Tank")), rifle(test::addUnit(sim.rules, "Rifle")),
          heli(test::addUnit(sim.rules, "Heli")), boat(test::addUnit(sim.rules, "Boat")) {
        rifle.Infantry = true;
        heli.Air       = true;
        boat.Naval     = true;
    }
    MatchWorld& world() { return *sim.world; }
    void        setFences(std::vector<MapBoundary> list) {
        world().boundaries = std::move(list);
        world().refreshAreaBlocks();
    }
};

// A fence right across the map along z = 41 (row 20), 129 m in 43 panels of 3 m:
// panel k runs from x = 3k - 0.5 to 3k + 2.5.
MapBoundary fencesAcross(float z = 41.0f) { return fencesLine({{-0.5f, z}, {128.5f, z}}); }

// ---------------------------------------------------------------------------
// Panels
// ---------------------------------------------------------------------------

// The mask and the flattening number panels alike: a first segment of the given
// length, then 30 m east along z = 11 in ten panels of 3 m. A tank at x = 40 breaks
// that segment's panels 5 to 8 (x 35 to 47), and the mask opens exactly there.
TEST(FencePanels, TheMaskAndTheFlatteningNumberPanelsAlike) {
    struct Case {
        float  firstLength;
        size_t firstPanels;
    };
    const Case cases[] = {{7.0f, 3}, {2.0f, 1}, {6.0f, 2}, {6.5f, 3}, {0.0f, 1}, {1.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLength);
        FencesWorld w;
        w.setFences({fencesLine({{20.0f, 11.0f - c.firstLength}, {20.0f, 11.0f}, {50.0f, 11.0f}})});
        ASSERT_EQ(fencePanelCount({20.0f, 11.0f - c.firstLength}, {20.0f, 11.0f}), static_cast<double>(c.firstPanels));
        w.world().createUnit(w.tank, 0, {40.0f, 11.0f}, 0.0f);
        w.world().flattenFences();

        EXPECT_EQ(fencesBroken(w.world().boundaries[0]), fencesRange(c.firstPanels + 5, c.firstPanels + 8));
        const NavGrid& grid = w.world().navGrid;
        EXPECT_TRUE(fencesMaskAt(grid, 17, 5));  // panel 4 ends at x = 35
        for (int32_t col = 18; col <= 22; ++col) EXPECT_FALSE(fencesMaskAt(grid, col, 5)) << "col " << col;
        EXPECT_TRUE(fencesMaskAt(grid, 23, 5));  // panel 9 starts at x = 47
    }
}

// ---------------------------------------------------------------------------
// Who breaks what
// ---------------------------------------------------------------------------

TEST(FlattenFences, VehiclesOnBlockedCellsBreakThePanelsWithinReach) {
    enum Kind { Tank, Rifle, Heli, Boat };
    struct Case {
        const char*         name;
        Kind                kind;
        glm::vec2           at;
        float               width;  // the tank's Width
        std::vector<size_t> broken;
    };
    const Case cases[] = {
        {"tank on the fence: x 45.5 to 54.5", Tank, {50.0f, 41.0f}, 4.0f, fencesRange(15, 18)},
        {"wider tank: x 43 to 57", Tank, {50.0f, 41.0f}, 9.0f, fencesRange(14, 19)},
        // 1 m off the line the reach covers x 44.56 to 53.34 of it, not 44.45 to 53.45.
        {"tank 1 m off the line", Tank, {48.95f, 40.0f}, 4.0f, fencesRange(15, 17)},
        {"tank beside it on an open cell", Tank, {50.0f, 43.0f}, 4.0f, {}},
        {"infantry", Rifle, {50.0f, 41.0f}, 4.0f, {}},
        {"aircraft", Heli, {50.0f, 41.0f}, 4.0f, {}},
        {"ship", Boat, {50.0f, 41.0f}, 4.0f, {}},
        {"off the map beside a blocked edge cell", Tank, {-3.0f, 41.0f}, 4.0f, {}},
        {"position not a number", Tank, {kFencesNaN, 41.0f}, 4.0f, {}},
        {"width not a number", Tank, {50.0f, 41.0f}, kFencesNaN, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FencesWorld w;
        // A low chain link and a hedge beside the fence block nothing and are never broken.
        w.setFences({fencesAcross(), fencesLine({{0.0f, 43.0f}, {128.0f, 43.0f}}, BoundaryKind::ChainLink, 0.9f),
                     fencesLine({{0.0f, 39.0f}, {128.0f, 39.0f}}, BoundaryKind::Hedge, 2.0f)});
        w.tank.Width = c.width;
        const UnitDef* defs[] = {&w.tank, &w.rifle, &w.heli, &w.boat};
        const Entity   e      = w.world().createUnit(*defs[c.kind], 0, {50.0f, 20.0f}, 0.0f);
        const size_t   before = fencesBlockedCells(w.world().navGrid);
        Transform&     t      = w.world().registry.get<Transform>(e);
        t.x                   = c.at.x;
        t.z                   = c.at.y;
        w.world().flattenFences();

        EXPECT_EQ(fencesBroken(w.world().boundaries[0]), c.broken);
        EXPECT_TRUE(w.world().boundaries[1].skip.empty());
        EXPECT_TRUE(w.world().boundaries[2].skip.empty());
        ASSERT_EQ(fencesEventCount(w.world()), c.broken.empty() ? 0 : 1);
        if (!c.broken.empty()) {
            const MatchEvent& ev = w.world().events.back();
            EXPECT_EQ(ev.index, 0);
            EXPECT_EQ(ev.value, -1);
            EXPECT_EQ(ev.position, glm::vec3(t.x, t.y, t.z));
        }
        // The mask follows at once.
        EXPECT_EQ(fencesBlockedCells(w.world().navGrid) < before, !c.broken.empty());
    }
}

TEST(FlattenFences, OneEventPerFencePerVehicleAndNoneForWhatIsAlreadyDown) {
    FencesWorld w;
    MatchWorld& m = w.world();
    // Two blocking fences 2 m apart, both within each tank's reach; a third far off.
    w.setFences({fencesAcross(41.0f), fencesAcross(43.0f), fencesAcross(101.0f)});
    m.createUnit(w.tank, 0, {50.0f, 41.5f}, 0.0f);
    m.createUnit(w.tank, 1, {80.0f, 41.0f}, 0.0f);
    m.flattenFences();

    std::vector<int32_t> indices;
    for (const MatchEvent& e : m.events)
        if (e.kind == EventFenceFlattened) indices.push_back(e.index);
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(fencesBroken(m.boundaries[0]), (std::vector<size_t>{15, 16, 17, 18, 25, 26, 27, 28}));
    EXPECT_TRUE(m.boundaries[2].skip.empty());

    // Panels flagged down but not yet redrawn: a tank on a cell still blocked breaks
    // nothing new, gives no event and leaves the mask as it is.
    m.events.clear();
    m.boundaries[0].skip.assign(43, 1);
    m.boundaries[1].skip.assign(43, 1);
    m.createUnit(w.tank, 0, {20.0f, 41.0f}, 0.0f);
    const std::vector<uint8_t> mask = m.navGrid.dynamicMask;
    ASSERT_TRUE(fencesMaskAt(m.navGrid, 10, 20));
    m.flattenFences();
    EXPECT_TRUE(m.events.empty());
    EXPECT_EQ(m.navGrid.dynamicMask, mask);
}

TEST(FlattenFences, NothingBreaksWithoutABlockMaskInForce) {
    FencesWorld w;
    MatchWorld& m = w.world();
    m.boundaries  = {fencesAcross()};  // never refreshed: no mask
    m.createUnit(w.tank, 0, {50.0f, 41.0f}, 0.0f);
    m.flattenFences();
    EXPECT_TRUE(m.boundaries[0].skip.empty());
    EXPECT_TRUE(m.events.empty());
}

// Lines built to make a careless walk run for ever or a skip list grow without end.
TEST(FlattenFences, HostileLinesBreakOnlyNumberedPanelsNearTheVehicle) {
    struct Case {
        const char*           name;
        std::vector<MapPoint> points;
        glm::vec2             tank;
        std::vector<size_t>   broken;
    };
    const float mile  = 1.0e12f;
    const float limit = static_cast<float>(kMaxFencePanels);
    const Case  cases[] = {
        // About 3.3e11 panels of almost exactly 3 m from x = 10: x 45.5 to 54.5 is panels 11 to 14.
        {"a segment a billion kilometres long", {{10.0f, 41.0f}, {mile, 41.0f}}, {50.0f, 41.0f}, fencesRange(11, 14)},
        // Segments with an end not a number have no panels: the third starts at 0 (70 m, 24 panels).
        {"ends not a number", {{10.0f, 41.0f}, {kFencesNaN, 41.0f}, {30.0f, 41.0f}, {100.0f, 41.0f}},
         {50.0f, 41.0f}, fencesRange(5, 8)},
        // Panels numbered past the limit always stand.
        {"panels past the numbered limit", {{50.0f, -3.0e9f}, {50.0f, 41.0f}, {120.0f, 41.0f}}, {60.0f, 41.0f}, {}},
        // The limit falls inside the second segment: of its panels 2 to 5 (z 7 to 19), only those
        // numbered below the limit break, and the list ends there.
        {"the numbered limit inside a segment",
         {{10.0f, 1.0f - 3.0f * (limit - 4.0f)}, {10.0f, 1.0f}, {10.0f, 31.0f}},
         {10.0f, 14.0f},
         fencesRange(static_cast<size_t>(kMaxFencePanels) - 2, static_cast<size_t>(kMaxFencePanels) - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FencesWorld w;
        w.setFences({fencesLine(c.points)});
        ASSERT_TRUE(w.world().navGrid.class4Enabled);
        w.world().createUnit(w.tank, 0, c.tank, 0.0f);
        w.world().flattenFences();
        const MapBoundary& fence = w.world().boundaries[0];
        EXPECT_EQ(fencesBroken(fence), c.broken);
        EXPECT_EQ(fencesEventCount(w.world()), c.broken.empty() ? 0 : 1);
        EXPECT_LE(fence.skip.size(), static_cast<size_t>(kMaxFencePanels));
    }
}

// The mask reads the same limit: flags past it are ignored, and the panels below it
// that the tank broke open the line (rows 4 and 5 of column 5).
TEST(FlattenFences, TheMaskKeepsPanelsPastTheNumberedLimitStanding) {
    FencesWorld w;
    const float limit = static_cast<float>(kMaxFencePanels);
    w.setFences({fencesLine({{10.0f, 1.0f - 3.0f * (limit - 4.0f)}, {10.0f, 1.0f}, {10.0f, 31.0f}})});
    w.world().createUnit(w.tank, 0, {10.0f, 14.0f}, 0.0f);
    w.world().flattenFences();
    MapBoundary& fence = w.world().boundaries[0];
    ASSERT_EQ(fence.skip.size(), static_cast<size_t>(kMaxFencePanels));
    fence.skip.resize(fence.skip.size() + 16, 1);  // flags no flattening could set
    w.world().refreshAreaBlocks();
    const NavGrid& grid = w.world().navGrid;
    for (int32_t row = 0; row <= 15; ++row)
        EXPECT_EQ(fencesMaskAt(grid, 5, row), row < 4 || row > 5) << "row " << row;
}

// ---------------------------------------------------------------------------
// In the match
// ---------------------------------------------------------------------------

TEST(FlattenFences, ATankDrivenThroughAFenceLetsInfantryThroughTheGapOnly) {
    FencesWorld w;
    MatchWorld& m = w.world();
    w.setFences({fencesAcross()});
    ASSERT_FALSE(m.navGrid.canReach({50.0f, 20.0f}, {50.0f, 70.0f}, 1.0f, MoveInfantry));

    const Entity tank    = m.createUnit(w.tank, 0, {50.0f, 20.0f}, 0.0f);
    const Entity units[] = {tank};
    issueGroupMove(m.registry, m.navGrid, units, {50.0f, 70.0f}, false, FormationKind::Block);
    int32_t events = 0;
    for (int32_t tick = 0; tick < 900 && m.registry.allOf<MoveOrder>(tank); ++tick) {
        m.tick(kTickSeconds);
        events += fencesEventCount(m);
        m.events.clear();
    }
    ASSERT_FALSE(m.registry.allOf<MoveOrder>(tank));
    ASSERT_GT(m.registry.get<Transform>(tank).z, 60.0f);

    EXPECT_EQ(events, 1);
    EXPECT_EQ(fencesBroken(m.boundaries[0]), fencesRange(15, 18));  // x 44.5 to 56.5
    EXPECT_TRUE(m.navGrid.canReach({50.0f, 20.0f}, {50.0f, 70.0f}, 1.0f, MoveInfantry));

    // From the west end the route still crosses the line inside the gap.
    std::vector<glm::vec2> route;
    m.navGrid.findPath(route, {8.0f, 20.0f}, {8.0f, 70.0f}, MoveInfantry);
    ASSERT_FALSE(route.empty());
    glm::vec2 from(8.0f, 20.0f);
    int32_t   crossings = 0;
    for (const glm::vec2 to : route) {
        if ((from.y - 41.0f) * (to.y - 41.0f) <= 0.0f && from.y != to.y) {
            const float x = from.x + (to.x - from.x) * (41.0f - from.y) / (to.y - from.y);
            EXPECT_GE(x, 44.5f);
            EXPECT_LE(x, 56.5f);
            ++crossings;
        }
        from = to;
    }
    EXPECT_EQ(crossings, 1);
}

}  // namespace
}  // namespace bkn
