// Civic buildings: the free ground round each building, the Lot lines that
// attach to buildings, and which buildings become churches, schools,
// hospitals, fire, police and petrol stations.

#include "town_fixture.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "town/civic_buildings.h"
#include "town/easter_egg.h"
#include "town/town_build_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {
namespace {

// A square map of flat ground at 1 m with a house plot (no lot) in its settings.
struct CivicTown {
    Terrain                   ground;
    TownSettings              settings;
    PlotDef*                  house = nullptr;
    std::vector<TownBuilding> buildings;
    std::vector<MapLot>       lots;

    explicit CivicTown(int32_t cells) : ground(test::townGround(cells, cells)) {
        house = &test::addPlot(settings, "House", 0);
    }

    PlotDef& plot(const std::string& id, uint8_t lot, float setback = 4.0f) {
        PlotDef& p = test::addPlot(settings, id, 0);
        p.lot = lot;
        p.Setback = setback;
        return p;
    }

    TownBuilding& add(const PlotDef* plot, float x, float z, float width, float depth, float eaves,
                      float roof = 0.0f, float yaw = 0.0f) {
        TownBuilding& b = buildings.emplace_back();
        b.x = x;
        b.z = z;
        b.width = width;
        b.depth = depth;
        b.eaves = eaves;
        b.roof = roof;
        b.yaw = yaw;
        b.plot = plot;
        return b;
    }

    // Small houses (8 x 8 m, 5 m eaves) that qualify as no civic kind on ground without streets.
    void addCottages(float x0, float z0, int32_t columns, int32_t rows, float spacing) {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                add(house, x0 + float(c) * spacing, z0 + float(r) * spacing, 8.0f, 8.0f, 5.0f);
    }

    // Track paint on every vertex of rows (or columns) from `first` on.
    void paintRowsFrom(int32_t first, uint8_t value = 255) {
        for (int32_t row = first; row <= ground.depth; ++row)
            for (int32_t col = 0; col <= ground.width; ++col) ground.setPaint(col, row, 0, value);
    }
    void paintColumnsFrom(int32_t first, uint8_t value = 255) {
        for (int32_t row = 0; row <= ground.depth; ++row)
            for (int32_t col = first; col <= ground.width; ++col) ground.setPaint(col, row, 0, value);
    }

    CivicPlan plan() const {
        const TownHeightSampler heights{ground.heights, ground.width + 1, ground.depth + 1, ground.cellSize};
        return placeCivicBuildings(ground, heights, buildings, settings, lots);
    }
};

int32_t civicTotal(const CivicPlan& plan) {
    int32_t total = 0;
    for (const int32_t count : plan.counts) total += count;
    return total;
}

// ---------------------------------------------------------------------------
// Neighbourhood and Lot lines
// ---------------------------------------------------------------------------

TEST(CivicBuildings, NearestBuildingIsByRectangleDistanceFirstOfEqualOnes) {
    CivicTown town(100);
    town.add(town.house, 100.0f, 100.0f, 10.0f, 8.0f, 5.0f);
    town.add(town.house, 130.0f, 100.0f, 10.0f, 8.0f, 5.0f);
    // Turned a quarter: its 10 m width runs along z.
    town.add(town.house, 60.0f, 100.0f, 10.0f, 4.0f, 5.0f, 0.0f, kPi / 2.0f);
    const BuildingGrid grid(town.buildings, town.ground.longestSide());

    struct Case {
        glm::vec2 point;
        int32_t   index;
        float     distance;
    };
    const Case cases[] = {
        {{100.0f, 100.0f}, 0, 0.0f},  {{103.0f, 98.0f}, 0, 0.0f},   // inside
        {{115.0f, 100.0f}, 0, 10.0f},                               // halfway: the first wins
        {{115.5f, 100.0f}, 1, 9.5f},  {{64.0f, 100.0f}, 2, 2.0f},   // beyond the turned one's depth
        {{60.0f, 107.0f}, 2, 2.0f},                                 // beyond its width
        {{108.0f, 108.0f}, 0, 5.0f},                                // off a corner
        {{5.0f, 190.0f}, -1, 0.0f},                                 // a cell that lists none
    };
    for (const Case& c : cases) {
        const NearestBuilding nearest = nearestTownBuilding(grid, c.point);
        EXPECT_EQ(nearest.index, c.index) << c.point.x << " " << c.point.y;
        if (c.index >= 0) {
            EXPECT_NEAR(nearest.distance, c.distance, 1e-4f) << c.point.x << " " << c.point.y;
        }
    }
}

TEST(CivicBuildings, LotLinesAttachWithinOneAndAHalfMetresOfTheNearestCentre) {
    struct Case {
        const char*          name;
        std::vector<MapLot>  lots;
        std::vector<int32_t> lotLine;
    };
    const auto at = [](float x, float z) { return MapLot{.x = x, .z = z}; };
    const std::vector<Case> cases = {
        {"on the centre", {at(100.0f, 100.0f)}, {0, -1, -1, -1}},
        {"1.5 m off", {at(101.5f, 100.0f)}, {0, -1, -1, -1}},
        {"1.6 m off, inside", {at(100.0f, 101.6f)}, {-1, -1, -1, -1}},
        {"4 m off, inside", {at(104.0f, 100.0f)}, {-1, -1, -1, -1}},
        {"a later line replaces", {at(100.0f, 100.0f), at(100.5f, 100.0f)}, {1, -1, -1, -1}},
        {"one each", {at(100.0f, 100.0f), at(130.5f, 100.5f)}, {0, 1, -1, -1}},
        // 1.4 m from the small house's centre, but 0.2 m from the long one's side.
        {"the rectangle decides", {at(51.4f, 50.0f)}, {-1, -1, -1, -1}},
        {"off the map", {at(-5.0f, -5.0f)}, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        CivicTown town(100);
        town.add(town.house, 100.0f, 100.0f, 10.0f, 8.0f, 5.0f);
        town.add(town.house, 130.0f, 100.0f, 10.0f, 8.0f, 5.0f);
        town.add(town.house, 50.0f, 50.0f, 2.0f, 2.0f, 3.0f);
        town.add(town.house, 57.6f, 50.0f, 12.0f, 2.0f, 3.0f);
        town.lots = c.lots;
        EXPECT_EQ(town.plan().lotLine, c.lotLine) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Clearances
// ---------------------------------------------------------------------------

// A house with a street 4 m before its front, a neighbour 4.4 m to its left,
// one 12.4 m behind it and low ground (2 m below water level) beyond 15 m to
// its right; laid out turned by `yaw` (a quarter turn at most) about (100, 100).
TEST(CivicBuildings, ClearancesOfAHouseBetweenAStreetAndItsNeighbours) {
    for (const bool turned : {false, true}) {
        CivicTown  town(100);
        const auto world = [&](float lx, float lz) {
            return turned ? glm::vec2(100.0f + lz, 100.0f - lx) : glm::vec2(100.0f + lx, 100.0f + lz);
        };
        const float yaw = turned ? kPi / 2.0f : 0.0f;
        const auto  place = [&](float lx, float lz) {
            const glm::vec2 p = world(lx, lz);
            town.add(town.house, p.x, p.y, 10.0f, 8.0f, 6.0f, 0.0f, yaw);
        };
        place(0.0f, 0.0f);
        place(-14.4f, 0.0f);
        place(0.0f, -20.4f);
        // Street from local z = 8 on; low ground from local x = 20 on.
        if (turned) {
            town.paintColumnsFrom(54);
            for (int32_t row = 0; row <= 40; ++row)
                for (int32_t col = 0; col <= 100; ++col) town.ground.heights[size_t(col + 101 * row)] = -2.0f;
        } else {
            town.paintRowsFrom(54);
            for (int32_t row = 0; row <= 100; ++row)
                for (int32_t col = 60; col <= 100; ++col) town.ground.heights[size_t(col + 101 * row)] = -2.0f;
        }
        const CivicPlan plan = town.plan();
        // Front: the sample 3 m out rounds onto the painted vertices. Left: the
        // neighbour is nearer past the middle of the gap. Right: ground stays
        // above -0.9 m up to 14.27 m out. Back: the middle of the 12.4 m gap.
        const LotClearance expected{.side1 = 2.0f, .side2 = 14.0f, .front = 2.5f, .back = 6.0f, .onStreet = 1};
        EXPECT_EQ(plan.clearances[0], expected) << (turned ? "turned" : "straight");
        EXPECT_EQ(plan.clearances[1].side2, 2.0f) << (turned ? "turned" : "straight");
        EXPECT_EQ(plan.clearances[2].front, 6.0f) << (turned ? "turned" : "straight");
    }
}

// The walk by the plain definition: every sample asks nearestTownBuilding.
LotSide plainLotSide(const Terrain& terrain, const TownHeightSampler& heights, const BuildingGrid& grid,
                     int32_t building, glm::vec2 direction, float halfExtent, float length, float limit) {
    const TownBuilding& b = grid.buildings[size_t(building)];
    const float         c = detCos(b.yaw), s = detSin(b.yaw);
    const glm::vec2     across(direction.y, -direction.x);
    const int32_t       count = std::max(2, 1 + int32_t(length / 2.0f));
    LotSide             side;
    for (int32_t step = 1; 0.5f * float(step) <= limit; ++step) {
        const float e = 0.5f * float(step);
        for (int32_t i = 0; i < count; ++i) {
            const float     t = (float(i) / float(std::max(count - 1, 1)) - 0.5f) * (length - 0.6f);
            const glm::vec2 local = direction * (halfExtent + e) + across * t;
            const float     x = b.x + local.x * c + local.y * s;
            const float     z = b.z + local.y * c - local.x * s;
            bool            free = x >= 1.0f && x <= float(terrain.width) * terrain.cellSize - 1.0f && z >= 1.0f &&
                        z <= float(terrain.depth) * terrain.cellSize - 1.0f;
            if (free && terrain.paintAt(int32_t(std::lround(x / terrain.cellSize)),
                                        int32_t(std::lround(z / terrain.cellSize)), 0) > 100) {
                side.street = true;
                free = false;
            }
            free = free && heights.heightAt(x, z) >= -0.9f && nearestTownBuilding(grid, {x, z}).index == building;
            if (!free) {
                side.depth = e - 0.5f;
                return side;
            }
        }
    }
    side.depth = limit;
    return side;
}

// A crowded town of buildings at every angle, overlapping here and there, with
// streets and water: each walk ends where the plain definition ends it.
TEST(CivicBuildings, ClearancesAgreeWithTheNearestBuildingOfEverySample) {
    CivicTown      town(150);
    const PlotDef& deep = town.plot("Deep", LotNone, 60.0f);  // walks far past the cells that list a rival
    std::mt19937   random(7);
    const auto     draw = [&](float lo, float hi) { return lo + (hi - lo) * float(random() % 10000u) / 10000.0f; };
    for (int32_t i = 0; i < 700; ++i)
        town.add(i % 7 ? town.house : &deep, draw(0.0f, 300.0f), draw(0.0f, 300.0f), draw(2.0f, 24.0f),
                 draw(2.0f, 16.0f), 6.0f, 0.0f, draw(-4.0f, 4.0f));
    for (int32_t i = 0; i < 20; ++i) town.add(town.house, draw(0.0f, 300.0f), draw(0.0f, 300.0f), 2.0f, 2.0f, 3.0f);
    for (int32_t col = 0; col <= 150; ++col) {
        for (const int32_t row : {40, 41, 97}) town.ground.setPaint(col, row, 0, 200);
        town.ground.setPaint(120, col, 0, 101);
        for (int32_t row = 130; row <= 150; ++row)
            if (col < 30) town.ground.heights[size_t(col + 151 * row)] = -3.0f;
    }
    const TownHeightSampler heights{town.ground.heights, 151, 151, 2.0f};
    const BuildingGrid      grid(town.buildings, town.ground.longestSide());
    const CivicPlan         plan = town.plan();
    int32_t                 streets = 0, cut = 0;
    for (int32_t i = 0; i < int32_t(town.buildings.size()); ++i) {
        const TownBuilding& b = town.buildings[size_t(i)];
        const LotSide front = plainLotSide(town.ground, heights, grid, i, {0.0f, 1.0f}, b.depth / 2.0f, b.width,
                                           b.plot->Setback + 3.0f);
        const LotClearance plain{
            .side1 = plainLotSide(town.ground, heights, grid, i, {-1.0f, 0.0f}, b.width / 2.0f, b.depth, 20.0f).depth,
            .side2 = plainLotSide(town.ground, heights, grid, i, {1.0f, 0.0f}, b.width / 2.0f, b.depth, 20.0f).depth,
            .front = front.depth,
            .back = plainLotSide(town.ground, heights, grid, i, {0.0f, -1.0f}, b.depth / 2.0f, b.width, 40.0f).depth,
            .onStreet = uint8_t(front.street ? 1 : 0)};
        EXPECT_EQ(plan.clearances[size_t(i)], plain) << i;
        streets += plain.onStreet;
        cut += plain.back < 40.0f && plain.back > 0.0f ? 1 : 0;
        // A half extent that is not the building's own: the walk starts inside it or well beyond it.
        for (const float half : {0.0f, b.depth})
            for (const glm::vec2 direction : {glm::vec2(0.0f, 1.0f), glm::vec2(-1.0f, 0.0f)}) {
                const LotSide fast = measureLotSide(town.ground, heights, grid, i, direction, half, b.width, 12.0f);
                const LotSide slow = plainLotSide(town.ground, heights, grid, i, direction, half, b.width, 12.0f);
                EXPECT_EQ(fast.depth, slow.depth) << i << " " << half;
                EXPECT_EQ(fast.street, slow.street) << i << " " << half;
            }
    }
    EXPECT_GT(streets, 20);
    EXPECT_GT(cut, 40);
}

TEST(CivicBuildings, ClearancesStopAtTheirLimitsAndAtTheMapEdge) {
    CivicTown town(100);  // no paint layers at all
    town.add(town.house, 50.0f, 100.0f, 10.0f, 8.0f, 5.0f);
    town.add(&town.plot("Deep", LotNone, 10.0f), 150.0f, 100.0f, 10.0f, 8.0f, 5.0f);
    town.add(nullptr, 100.0f, 12.0f, 10.0f, 8.0f, 5.0f);  // back 8 m from the edge
    const CivicPlan plan = town.plan();
    EXPECT_EQ(plan.clearances[0], (LotClearance{.side1 = 20.0f, .side2 = 20.0f, .front = 7.0f, .back = 40.0f}));
    EXPECT_EQ(plan.clearances[1], (LotClearance{.side1 = 20.0f, .side2 = 20.0f, .front = 13.0f, .back = 40.0f}));
    // Without a plot the setback is 4 m; samples keep 1 m inside the map.
    EXPECT_EQ(plan.clearances[2], (LotClearance{.side1 = 20.0f, .side2 = 20.0f, .front = 7.0f, .back = 7.0f}));
    EXPECT_EQ(civicTotal(plan), 0);
}

// A 40 m square hall with a 60 m setback walks 47.5 m out before its samples
// enter the cells that list a shed 89 m before its front; from 44.5 m out the
// shed is nearer, but only the point's own cell is asked.
TEST(CivicBuildings, OnlyTheBuildingsListedInAPointsCellCompeteForIt) {
    CivicTown town(150);
    town.add(&town.plot("Hall", LotNone, 60.0f), 100.0f, 60.0f, 40.0f, 40.0f, 8.0f);
    town.add(town.house, 100.0f, 170.0f, 2.0f, 2.0f, 3.0f);
    EXPECT_EQ(town.plan().clearances[0].front, 47.5f);
}

// ---------------------------------------------------------------------------
// Civic kinds
// ---------------------------------------------------------------------------

TEST(CivicBuildings, AChurchNeedsThirtyBuildingsWithin220Metres) {
    struct Case {
        const char* name;
        int32_t     ring;   // cottages 150 m round the candidate
        float       extra;  // one more cottage this far east, 0 none
        int32_t     churches;
    };
    const Case cases[] = {
        {"29 in all", 28, 0.0f, 0},
        {"30 in all", 29, 0.0f, 1},
        {"the 30th just inside", 28, 219.5f, 1},
        {"the 30th on the circle", 28, 220.0f, 0},
    };
    for (const Case& c : cases) {
        CivicTown town(300);
        town.add(town.house, 300.0f, 300.0f, 12.0f, 8.0f, 6.0f);
        for (int32_t i = 0; i < c.ring; ++i) {
            const float a = float(i) * kTwoPi / 40.0f;
            town.add(town.house, 300.0f + 150.0f * std::cos(a), 300.0f + 150.0f * std::sin(a), 8.0f, 8.0f, 5.0f);
        }
        if (c.extra > 0.0f) town.add(town.house, 300.0f + c.extra, 300.0f, 8.0f, 8.0f, 5.0f);
        const CivicPlan plan = town.plan();
        EXPECT_EQ(plan.counts[kCivicChurch], c.churches) << c.name;
        EXPECT_EQ(plan.kinds[0], c.churches ? kCivicChurch : kCivicOrdinary) << c.name;
        EXPECT_EQ(civicTotal(plan), c.churches) << c.name;
    }
}

// The candidate (20 x 16 m, 10 m eaves, flat) would also make a church or a
// school; once a hospital it is neither.
TEST(CivicBuildings, AHospitalNeeds150BuildingsWithin350MetresAndKeepsItsBuilding) {
    struct Case {
        const char* name;
        int32_t     cottages;  // within 170 m
        float       extra;     // one more cottage this far east, 0 none
        uint8_t     kind;
    };
    const Case cases[] = {
        {"149 in all", 148, 0.0f, kCivicChurch},
        {"150 in all", 149, 0.0f, kCivicHospital},
        {"the 150th just inside", 148, 349.5f, kCivicHospital},
        {"the 150th on the circle", 148, 350.0f, kCivicChurch},
    };
    for (const Case& c : cases) {
        CivicTown town(500);
        town.add(town.house, 500.0f, 500.0f, 20.0f, 16.0f, 10.0f);
        int32_t placed = 0;
        for (int32_t r = 0; r < 13 && placed < c.cottages; ++r)
            for (int32_t k = 0; k < 13 && placed < c.cottages; ++k) {
                const float x = 380.0f + 20.0f * float(k), z = 380.0f + 20.0f * float(r);
                if (std::hypot(x - 500.0f, z - 500.0f) < 25.0f) continue;
                town.add(town.house, x, z, 8.0f, 8.0f, 5.0f);
                ++placed;
            }
        ASSERT_EQ(placed, c.cottages);
        if (c.extra > 0.0f) town.add(town.house, 500.0f + c.extra, 500.0f, 8.0f, 8.0f, 5.0f);
        const CivicPlan plan = town.plan();
        EXPECT_EQ(plan.kinds[0], c.kind) << c.name;
        EXPECT_EQ(civicTotal(plan), 1) << c.name;
        EXPECT_EQ(plan.counts[kCivicSchool], 0) << c.name;
    }
}

// Two church candidates in neighbouring cells of 200 m; the one met first in
// row order is taken, the other only 150 m or more away.
TEST(CivicBuildings, ChurchesStandAtLeastThreeQuartersOfTheirSpacingApart) {
    struct Case {
        float   gap;
        int32_t churches;
    };
    for (const Case c : {Case{100.0f, 1}, Case{149.5f, 1}, Case{150.0f, 2}, Case{200.0f, 2}}) {
        CivicTown town(300);
        town.settings.ChurchEvery = 200.0f;
        town.add(town.house, 190.0f, 300.0f, 12.0f, 8.0f, 6.0f);
        town.add(town.house, 190.0f + c.gap, 300.0f, 12.0f, 8.0f, 6.0f);
        town.addCottages(240.0f, 350.0f, 9, 4, 12.0f);
        const CivicPlan plan = town.plan();
        EXPECT_EQ(plan.counts[kCivicChurch], c.churches) << c.gap;
        EXPECT_EQ(plan.kinds[0], kCivicChurch) << c.gap;
    }

    // A whole town of church candidates 30 m apart.
    CivicTown town(300);
    town.settings.ChurchEvery = 200.0f;
    for (int32_t r = 0; r < 20; ++r)
        for (int32_t k = 0; k < 20; ++k) town.add(town.house, 15.0f + 30.0f * float(k), 15.0f + 30.0f * float(r), 12.0f, 8.0f, 6.0f);
    const CivicPlan        plan = town.plan();
    std::vector<glm::vec2> churches;
    for (size_t i = 0; i < town.buildings.size(); ++i)
        if (plan.kinds[i] == kCivicChurch) churches.emplace_back(town.buildings[i].x, town.buildings[i].z);
    EXPECT_EQ(int32_t(churches.size()), plan.counts[kCivicChurch]);
    EXPECT_GE(churches.size(), 4u);
    for (size_t i = 0; i < churches.size(); ++i)
        for (size_t k = i + 1; k < churches.size(); ++k)
            EXPECT_GE(glm::distance(churches[i], churches[k]), 150.0f) << i << " " << k;
}

// Two equal candidates in one cell: the style numbers pick the winner
// wherever the two stand.
TEST(CivicBuildings, AStyleFixesTheJitterWhateverThePosition) {
    const auto winner = [](int32_t styleA, int32_t styleB, bool swapped) {
        CivicTown         town(200);
        const glm::vec2   p[2] = {{150.0f, 200.0f}, {300.0f, 200.0f}};
        TownBuilding&     a = town.add(town.house, p[swapped].x, p[swapped].y, 12.0f, 8.0f, 6.0f);
        a.style = styleA;
        TownBuilding& b = town.add(town.house, p[!swapped].x, p[!swapped].y, 12.0f, 8.0f, 6.0f);
        b.style = styleB;
        town.addCottages(170.0f, 260.0f, 10, 4, 12.0f);
        const CivicPlan plan = town.plan();
        EXPECT_EQ(plan.counts[kCivicChurch], 1);
        EXPECT_EQ(plan.clearances[0], plan.clearances[1]);
        return plan.kinds[0] == kCivicChurch ? 0 : 1;
    };
    const int32_t first = winner(1, 2, false);
    EXPECT_EQ(winner(1, 2, true), first);
    EXPECT_EQ(winner(2, 1, false), 1 - first);
    EXPECT_EQ(winner(2, 1, true), 1 - first);
}

// A flat building 10 m deep and 5 m high facing a street, with a block of
// cottages behind it.
TEST(CivicBuildings, OnlyABuildingWhoseFrontReachesTrackPaintBecomesAStation) {
    struct Case {
        const char* name;
        uint8_t     lot;
        float       setback;
        float       width;
        int32_t     streetRow;   // paint from this row on (its z is twice it), -1 none
        int32_t     sideColumn;  // paint from this column on, -1 none
        uint8_t     paint;
        int32_t     cottageRows; // of 11 cottages each
        uint8_t     kind;
        float       front;
        uint8_t     onStreet;
    };
    const Case cases[] = {
        {"street 5 m out", LotNone, 4.0f, 10.0f, 105, -1, 255, 6, kCivicFireStation, 3.5f, 1},
        {"a yard on a street", LotYard, 4.0f, 10.0f, 105, -1, 255, 6, kCivicFireStation, 3.5f, 1},
        {"45 buildings within 300 m", LotNone, 4.0f, 10.0f, 105, -1, 255, 4, kCivicOrdinary, 3.5f, 1},
        {"no street", LotNone, 4.0f, 10.0f, -1, -1, 255, 6, kCivicOrdinary, 7.0f, 0},
        {"street past the setback", LotNone, 4.0f, 10.0f, 107, -1, 255, 6, kCivicOrdinary, 7.0f, 0},
        {"paint of 100 is no street", LotNone, 4.0f, 10.0f, 105, -1, 100, 6, kCivicOrdinary, 7.0f, 0},
        {"paint of 101 is", LotNone, 4.0f, 10.0f, 105, -1, 101, 6, kCivicFireStation, 3.5f, 1},
        {"street beside it only", LotNone, 4.0f, 10.0f, -1, 105, 255, 6, kCivicOrdinary, 7.0f, 0},
        {"car park on a street", LotCarPark, 12.0f, 12.0f, 110, -1, 255, 6, kCivicPetrolStation, 13.5f, 1},
        {"car park without one", LotCarPark, 12.0f, 12.0f, -1, -1, 255, 6, kCivicOrdinary, 15.0f, 0},
    };
    for (const Case& c : cases) {
        CivicTown town(200);
        town.add(&town.plot("Candidate", c.lot, c.setback), 200.0f, 200.0f, c.width, 10.0f, 5.0f);
        town.addCottages(140.0f, 160.0f - 12.0f * float(c.cottageRows - 1), 11, c.cottageRows, 12.0f);
        if (c.streetRow >= 0) town.paintRowsFrom(c.streetRow, c.paint);
        if (c.sideColumn >= 0) town.paintColumnsFrom(c.sideColumn, c.paint);
        const CivicPlan plan = town.plan();
        EXPECT_EQ(plan.kinds[0], c.kind) << c.name;
        EXPECT_EQ(plan.clearances[0].front, c.front) << c.name;
        EXPECT_EQ(plan.clearances[0].onStreet, c.onStreet) << c.name;
        EXPECT_EQ(civicTotal(plan), c.kind != kCivicOrdinary ? 1 : 0) << c.name;
        if (c.kind != kCivicOrdinary) {
            EXPECT_EQ(plan.counts[c.kind], 1) << c.name;
        }
    }
}

TEST(CivicBuildings, LogLineNamesKindPlaceSizeAndLot) {
    PlotDef plot;
    plot.id = "Chapel";
    TownBuilding b;
    b.x = 1234.4f;
    b.z = 987.6f;
    b.width = 12.0f;
    b.depth = 8.0f;
    b.plot = &plot;
    EXPECT_EQ(civicLogLine(1, b, {.side1 = 2.0f, .side2 = 3.3f, .front = 7.0f, .back = 12.5f, .onStreet = 1}),
              "Town: civic 1 at 1234 988 (Chapel, 12 x 8 m, lot front 7.0 back 12.5 sides 2.0 3.3, on a street)");
    EXPECT_EQ(civicLogLine(6, b, {.side1 = 20.0f, .side2 = 0.0f, .front = 13.5f, .back = 40.0f}),
              "Town: civic 6 at 1234 988 (Chapel, 12 x 8 m, lot front 13.5 back 40.0 sides 20.0 0.0)");
}

// Positions come from map files and sizes from plots: none of them may stall
// or break the plan, and every clearance stays within its limit.
TEST(CivicBuildings, HostileBuildingsNeitherBreakNorStallThePlan) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    CivicTown town(100);
    PlotDef&  garden = town.plot("Garden", LotGarden);
    garden.facades = {{0, -1}};
    town.add(town.house, 100.0f, 100.0f, 10.0f, 8.0f, 6.0f);
    const float places[][2] = {{nan, 50.0f}, {50.0f, inf}, {-1e30f, 50.0f}, {1e30f, 1e30f}, {-inf, -inf}, {199.9f, 0.0f}};
    for (const auto& p : places) town.add(&garden, p[0], p[1], 10.0f, 8.0f, 6.0f, 3.0f);
    town.add(&garden, 50.0f, 150.0f, nan, 8.0f, 6.0f, 3.0f);
    town.add(&garden, 150.0f, 50.0f, 1e30f, 1e30f, 6.0f, 3.0f);
    town.add(&garden, 150.0f, 150.0f, 500.0f, 500.0f, 500.0f, 500.0f);
    town.add(&garden, 30.0f, 30.0f, 10.0f, 8.0f, nan, inf, nan);
    town.add(&garden, 170.0f, 30.0f, 10.0f, 8.0f, 1e30f, 3.0f, 1e30f);
    town.add(&garden, 30.0f, 170.0f, 10.0f, 8.0f, 6.0f, 3.0f, -inf);
    town.paintRowsFrom(60);
    town.lots = {MapLot{.x = nan, .z = nan}, MapLot{.x = 1e30f, .z = -1e30f}, MapLot{.x = 100.0f, .z = 100.0f}};

    const CivicPlan plan = town.plan();
    const size_t    n = town.buildings.size();
    ASSERT_EQ(plan.clearances.size(), n);
    ASSERT_EQ(plan.kinds.size(), n);
    ASSERT_EQ(plan.lotLine.size(), n);
    EXPECT_EQ(plan.lotLine[0], 2);
    for (size_t i = 0; i < n; ++i) {
        const LotClearance& c = plan.clearances[i];
        EXPECT_TRUE(within(c.front, 0.0f, 7.0f)) << i << " " << c.front;
        EXPECT_TRUE(within(c.back, 0.0f, 40.0f)) << i << " " << c.back;
        EXPECT_TRUE(within(c.side1, 0.0f, 20.0f)) << i << " " << c.side1;
        EXPECT_TRUE(within(c.side2, 0.0f, 20.0f)) << i << " " << c.side2;
    }
    int32_t civic = 0;
    for (const uint8_t kind : plan.kinds) civic += kind != kCivicOrdinary ? 1 : 0;
    EXPECT_EQ(civic, civicTotal(plan));

    const std::vector<ClutterInstance> props = {{.x = nan, .z = nan}, {.x = 1e30f, .z = 0.0f}};
    const EasterEggWindow window = pickEasterEgg(town.buildings, plan, props);
    EXPECT_EQ(window.found, window.normal != glm::vec3(0.0f));
}

}  // namespace
}  // namespace bkn
