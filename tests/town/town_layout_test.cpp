// Town buildings from painted land use: the walk is deterministic and keeps
// off the map's edge, the roads' paint and blocked ground.

#include "town_fixture.h"

#include "town/town_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bkn {
namespace {

constexpr int32_t kSide = 100;  // cells: a 200 m map

// A map zoned for houses (code 1) from 10 m to 190 m, a street across it at
// z = 100 m, and a block of occupied ground the layout must keep off.
struct ZonedMap {
    Terrain               terrain = test::townGround(kSide, kSide);
    NavGrid               navGrid;
    std::vector<RoadPath> roads;
    TownSettings          settings;
    TownLayoutSpec        spec;

    ZonedMap() {
        // These are vertices, 2 m apart. The value painted into layer 7 has to equal the code of
        // the zone added below, or nothing would be zoned.
        for (int32_t row = 5; row <= 95; ++row)
            for (int32_t col = 5; col <= 95; ++col) terrain.setPaint(col, row, 7, 1);
        RoadPath street;
        street.kind   = RoadKind::Street;
        // The bend to z = 104 keeps the street off the x axis, so lots facing it get a yaw other
        // than 0. The test that counts frontage and infill lots relies on this.
        street.points = {{0.0f, 100.0f}, {80.0f, 104.0f}, {200.0f, 100.0f}};
        terrain.carveRoad(street, false);
        roads = {street};
        // The grid is built from the terrain after the road is carved, and the occupied block is
        // added to the finished grid.
        navGrid.build(terrain, {});
        std::vector<uint8_t> blocked(static_cast<size_t>(kSide) * kSide, 0);
        // The block covers x from 40 to 80 m and z from 120 to 150 m, inside the zoned land, so
        // only the occupancy keeps buildings off it.
        for (int32_t row = 60; row < 75; ++row)
            for (int32_t col = 20; col < 40; ++col) blocked[row * kSide + col] = 1;
        navGrid.addOccupancyMask(blocked);

        test::addZone(settings, "Houses", 1);
        PlotDef& plot   = test::addPlot(settings, "Cottage", 1);
        plot.Rows       = 2;
        plot.Infill     = true;
        plot.roofColours = {{0.4f, 0.2f, 0.1f}, {0.2f, 0.2f, 0.2f}};
        plot.Roof       = {2.0f, 4.0f};
        // The frontage setting is a bit mask with one bit per road kind; here only streets attract
        // lots.
        settings.frontage = 1u << static_cast<int32_t>(RoadKind::Street);
        spec.seed      = 77;
        // The start and the cache both lie on zoned land, so the clearance is what has to keep
        // buildings away from them.
        spec.starts    = {{40.0f, 40.0f}};
        spec.caches    = {{150.0f, 150.0f}};
        spec.clearance = 25.0f;
    }

    TownBuildings layOut() const { return layOutTownBuildings(terrain, navGrid, roads, settings, spec); }
};

bool sameBuilding(const TownBuilding& a, const TownBuilding& b) {
    // Floats are compared exactly on purpose, since a repeated layout must match to the bit. Plots
    // are compared by address, so both layouts must come from the same settings.
    return a.x == b.x && a.z == b.z && a.width == b.width && a.depth == b.depth && a.yaw == b.yaw &&
           a.base == b.base && a.eaves == b.eaves && a.roof == b.roof && a.plot == b.plot && a.colour == b.colour &&
           a.roofColour == b.roofColour && a.style == b.style;
}

TEST(TownLayout, AZonePaintedMapIsLaidOutTheSameEveryTime) {
    const ZonedMap      map;
    const TownBuildings first  = map.layOut();
    const TownBuildings second = map.layOut();
    ASSERT_EQ(first.buildings.size(), second.buildings.size());
    for (size_t i = 0; i < first.buildings.size(); ++i)
        EXPECT_TRUE(sameBuilding(first.buildings[i], second.buildings[i])) << i;
    EXPECT_EQ(first.footprint, second.footprint);
    EXPECT_EQ(first.cellStart, second.cellStart);
    EXPECT_EQ(first.cells, second.cells);

    // Both passes place: street lots face the road, infill lots stand square.
    size_t frontage = 0, infill = 0;
    // A yaw of exactly 0 counts as infill, anything else as frontage.
    for (const TownBuilding& b : first.buildings) (b.yaw == 0.0f ? infill : frontage) += 1;
    EXPECT_GT(frontage, 10u);
    EXPECT_GT(infill, 10u);
}

TEST(TownLayout, BuildingsKeepOffEdgesTracksAndBlockedGround) {
    const ZonedMap      map;
    const TownBuildings t = map.layOut();
    ASSERT_FALSE(t.buildings.empty());
    // Building i owns the cells from cellStart[i] up to cellStart[i + 1], so the offsets need one
    // entry more than there are buildings.
    ASSERT_EQ(t.cellStart.size(), t.buildings.size() + 1);
    EXPECT_EQ(t.cellStart.back(), static_cast<int32_t>(t.cells.size()));
    std::vector<uint8_t> owned(t.footprint.size(), 0);
    const std::vector<uint8_t>& blocked = map.navGrid.classGrid(MoveGround).blocked;
    for (const int32_t cell : t.cells) {
        const int32_t col = cell % kSide, row = cell / kSide;
        EXPECT_EQ(owned[cell], 0) << "cell " << cell << " claimed twice";
        owned[cell] = 1;
        // A margin of 6 m is three cells, so columns and rows from 3 to 97 pass.
        EXPECT_GE(col * 2.0f, 6.0f) << cell;
        EXPECT_GE(row * 2.0f, 6.0f) << cell;
        EXPECT_LE(col * 2.0f, kSide * 2.0f - 6.0f) << cell;
        EXPECT_LE(row * 2.0f, kSide * 2.0f - 6.0f) << cell;
        // Paint lies on vertices, so all four corners of the cell are checked against the road
        // paint in layer 0.
        for (const auto& [dc, dr] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
            EXPECT_LE(map.terrain.paintAt(col + dc, row + dr, 0), 100) << cell;
        EXPECT_EQ(blocked[cell], 0) << cell;
    }
    // Equality works both ways: every claimed cell is in the footprint, and no footprint cell
    // lacks an owner.
    EXPECT_EQ(owned, t.footprint);
    for (const TownBuilding& b : t.buildings) {
        EXPECT_GE(std::hypot(b.x - 40.0f, b.z - 40.0f), 25.0f);
        // Around a cache half the building's longer side is added to the clearance: a lot 12 m
        // long must have its centre at least 31 m away. Around a start the centre alone counts.
        EXPECT_GE(std::hypot(b.x - 150.0f, b.z - 150.0f), std::max(b.width, b.depth) * 0.5f + 25.0f);
        EXPECT_LT(b.colour, 3);
        EXPECT_LT(b.roofColour, 2);
        EXPECT_GE(b.roof, 2.0f);
    }
}

TEST(TownLayout, NothingToLayOut) {
    struct Case {
        const char* name;
        void (*change)(ZonedMap&);
    };
    const Case cases[] = {
        {"no zones", [](ZonedMap& m) { m.settings.zones.clear(); }},
        {"no plots", [](ZonedMap& m) { m.settings.plots.clear(); }},
        {"no paint", [](ZonedMap& m) { m.terrain.setPaintLayers({}, {}, {}); }},
        {"land use off the lattice",
         [](ZonedMap& m) {
             // Clearing every fourth vertex each way removes just 484 of the 8281 zoned ones, yet
             // nothing may be built: the land use that counts is read at those vertices, 8 m
             // apart.
             for (int32_t row = 0; row <= kSide; ++row)
                 for (int32_t col = 0; col <= kSide; ++col)
                     if (col % 4 == 0 && row % 4 == 0) m.terrain.setPaint(col, row, 7, 0);
         }},
        {"no chance",
         [](ZonedMap& m) { m.settings.plots[0].Chance = 0.0f; }},
        {"no frontage and no infill",
         [](ZonedMap& m) {
             // Both passes have to be shut off, as either alone would place buildings. The map's
             // only road is a street, so asking for country roads leaves no frontage.
             m.settings.frontage        = 1u << static_cast<int32_t>(RoadKind::Country);
             m.settings.plots[0].Infill = false;
         }},
    };
    for (const Case& c : cases) {
        ZonedMap map;
        c.change(map);
        EXPECT_TRUE(map.layOut().buildings.empty()) << c.name;
    }
}

TEST(TownLayout, CoverageCountsTheWindow) {
    Terrain t = test::townGround(4, 4);
    t.setPaint(0, 0, 7, 3);
    t.setPaint(1, 0, 7, 3);
    t.setPaint(4, 4, 7, 200);
    // A reach of 2 m is one vertex each way, cut off at the map's edge. Vertex (0, 0) sees 4
    // vertices and vertex (1, 0) sees 6, and both see the two painted with 3.
    const std::vector<float> code = landUseCoverage(t, 2.0f, 7, 3);  // a window of 3 x 3 vertices at most
    EXPECT_FLOAT_EQ(code[0], 2.0f / 4.0f);
    EXPECT_FLOAT_EQ(code[1], 2.0f / 6.0f);
    EXPECT_FLOAT_EQ(code[2 + 2 * 5], 0.0f);
    // A code of 0 counts strong paint instead of a matching value: the 200 in the far corner
    // counts as one of 4 vertices, while the 3s near the origin do not.
    const std::vector<float> marked = landUseCoverage(t, 2.0f, 7, 0);  // above 128
    EXPECT_FLOAT_EQ(marked[4 + 4 * 5], 1.0f / 4.0f);
    EXPECT_FLOAT_EQ(marked[0], 0.0f);
}

}  // namespace
}  // namespace bkn
