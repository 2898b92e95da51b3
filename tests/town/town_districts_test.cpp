// Town districts: homes for every start, contested towns between them, and
// incomes in steps that add up alike for every start.

#include "town_fixture.h"

#include "town/town_districts.h"
#include "town/town_names.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bkn {
namespace {

// A block of `count` buildings of 20 x 12 m (weight 2.4 each) around a point.
void addBlock(std::vector<TownBuilding>& buildings, float x, float z, int32_t count) {
    // Buildings stand in rows of four, at -33, -11, 11 and 33 m across, with rows 14 m apart from
    // -21 m. Sixteen spread evenly around the point; ten leave the third row half full, so their
    // mean lies 4.4 m in x and 9.8 m in z below it.
    for (int32_t i = 0; i < count; ++i) {
        TownBuilding b;
        b.x     = x + static_cast<float>(i % 4) * 22.0f - 33.0f;
        b.z     = z + static_cast<float>(i / 4) * 14.0f - 21.0f;
        b.width = 20.0f;
        b.depth = 12.0f;
        buildings.push_back(b);
    }
}

// An 800 m by 400 m open map with starts at either end, a block near each, a
// second block for the right-hand start and a block about halfway between them.
// Districts are 170 m across here; each block sits inside one cell of that size.
struct TwoStarts {
    Terrain                   ground = test::townGround(400, 200);
    NavGrid                   navGrid;
    std::vector<TownBuilding> buildings;
    std::vector<glm::vec2>    starts = {{60.0f, 200.0f}, {740.0f, 200.0f}};
    TownSettings              settings;

    TwoStarts() {
        navGrid.build(ground, {});
        // The three blocks at z = 200 are centred 1.5, 2.5 and 3.5 district widths along x, and
        // their building centres reach only 33 m to either side, so moving a block or widening it
        // can spill it into a neighbouring cell.
        addBlock(buildings, 255.0f, 200.0f, 16);
        addBlock(buildings, 425.0f, 200.0f, 16);
        addBlock(buildings, 595.0f, 200.0f, 16);
        addBlock(buildings, 595.0f, 370.0f, 10);
        settings.IncomeStep = 7;
    }
};

TEST(TownDistricts, TwoStartsGetHomesAndShareTheMiddle) {
    const TwoStarts     map;
    const TownDistricts d = clusterTownDistricts(map.navGrid, map.buildings, map.starts, map.settings);
    ASSERT_EQ(d.towns.size(), 4u);
    ASSERT_EQ(d.buildingTown.size(), map.buildings.size());

    const float step = static_cast<float>(map.settings.IncomeStep);
    int32_t contested = 0;
    std::vector<int32_t> homes(2, 0), offStep(2, 0);
    std::vector<float>   earned(2, 0.0f);
    for (const Town& town : d.towns) {
        EXPECT_TRUE(town.fromDistrict);
        EXPECT_EQ(town.owner, -1);
        EXPECT_GT(town.radius, 0.0f);
        const bool onStep = std::fmod(static_cast<float>(town.income), step) == 0.0f;
        // A negative homeSeat marks a contested town. Its seatMask of 3 holds the bits of both
        // starts, and half its income is credited to each, so an income of 21 adds 10.5 to both
        // sums.
        if (town.homeSeat < 0) {
            ++contested;
            EXPECT_EQ(town.seatMask, 3u);
            EXPECT_TRUE(onStep) << town.income;
            earned[0] += town.income * 0.5f;
            earned[1] += town.income * 0.5f;
            EXPECT_NEAR(town.centre.x, 425.0f, 1.0f);
        } else {
            ++homes[town.homeSeat];
            // A home town carries its own start's bit alone: 1 for start 0, 2 for start 1.
            EXPECT_EQ(town.seatMask, 1u << town.homeSeat);
            if (!onStep) ++offStep[town.homeSeat];
            earned[town.homeSeat] += static_cast<float>(town.income);
        }
    }
    EXPECT_EQ(contested, 1);
    EXPECT_EQ(homes, (std::vector<int32_t>{1, 2}));
    // At most one home town per start takes the rounding remainder.
    EXPECT_LE(offStep[0], 1);
    EXPECT_LE(offStep[1], 1);
    // The left start has one home town and the right one two, so equal sums mean that the single
    // town earns as much as the other two together.
    EXPECT_NEAR(earned[0], earned[1], 0.5f);

    // Every member of a block belongs to the block's town.
    for (size_t i = 0; i < map.buildings.size(); ++i) {
        // An index of -1 means no town, so this has to end the test before the value is used as an
        // index.
        ASSERT_GE(d.buildingTown[i], 0) << i;
        const Town& town = d.towns[d.buildingTown[i]];
        // The centre is a 2D point whose y holds the map's z. Building centres within a block are
        // at most about 78 m apart (66 m by 42 m), while the next block is 170 m away, so 80 m
        // tells them apart.
        EXPECT_LT(std::hypot(map.buildings[i].x - town.centre.x, map.buildings[i].z - town.centre.y), 80.0f) << i;
    }
}

TEST(TownDistricts, NoTowns) {
    struct Case {
        const char* name;
        void (*change)(TwoStarts&);
    };
    const Case cases[] = {
        {"one start", [](TwoStarts& m) { m.starts.pop_back(); }},
        {"no buildings", [](TwoStarts& m) { m.buildings.clear(); }},
        {"no grid", [](TwoStarts& m) { m.navGrid = NavGrid{}; }},
        {"nobody can reach them",
         [](TwoStarts& m) {
             // Two walls run the full depth of the map at columns 50 and 350, which is x = 100 m
             // and 700 m. The starts lie outside them and the blocks between them, so no start has
             // a way to a building.
             std::vector<uint8_t> wall(static_cast<size_t>(m.navGrid.width) * m.navGrid.depth, 0);
             for (int32_t row = 0; row < m.navGrid.depth; ++row) wall[row * m.navGrid.width + 50] = 1;
             for (int32_t row = 0; row < m.navGrid.depth; ++row) wall[row * m.navGrid.width + 350] = 1;
             m.navGrid.addOccupancyMask(wall);
             m.starts = {{20.0f, 200.0f}, {780.0f, 200.0f}};
         }},
    };
    for (const Case& c : cases) {
        // Each case changes a map of its own, so one change cannot leak into the next.
        TwoStarts map;
        c.change(map);
        const TownDistricts d = clusterTownDistricts(map.navGrid, map.buildings, map.starts, map.settings);
        EXPECT_TRUE(d.towns.empty()) << c.name;
        // Without towns the result still has one entry per building, each -1; with no buildings
        // that is an empty list.
        EXPECT_EQ(d.buildingTown, std::vector<int32_t>(map.buildings.size(), -1)) << c.name;
    }
}

TEST(TownDistricts, CappedShares) {
    struct Case {
        std::vector<float> weights;
        float              total, cap;
        std::vector<float> shares;
    };
    // In the second case weights of 3 and 1 would split 400 into 300 and 100. The cap holds the
    // first at 250 and the 50 left over goes to the second, giving 150. Weights that add up to
    // zero give zero shares.
    const Case cases[] = {
        {{1.0f, 1.0f}, 100.0f, 250.0f, {50.0f, 50.0f}},
        {{3.0f, 1.0f}, 400.0f, 250.0f, {250.0f, 150.0f}},
        {{0.0f, 0.0f}, 100.0f, 250.0f, {0.0f, 0.0f}},
        {{}, 100.0f, 250.0f, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(cappedShares(c.weights, c.total, c.cap), c.shares) << c.total;
}

TEST(TownNames, EveryNameComesOnceBeforeAnyRepeats) {
    struct Case {
        size_t   count;
        uint32_t stride;
    };
    // Each stride shares no factor with its count, which is what lets steps around the list visit
    // every name once. For 14 names, 7 and 8 both share a factor with it, so the stride is 9.
    const Case cases[] = {{1, 7}, {3, 7}, {7, 8}, {14, 9}, {21, 8}, {70, 9}, {12, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(townNameStride(c.count), c.stride) << c.count;
        std::vector<std::string> names;
        for (size_t i = 0; i < c.count; ++i) names.push_back("N" + std::to_string(i));
        TownNameGenerator generator = makeTownNameGenerator(names, 5);
        std::vector<std::string> given;
        for (size_t i = 0; i < c.count; ++i) given.push_back(nextTownName(generator, 0));
        // The order of the draw does not matter here, only that each name came exactly once, so
        // both lists are sorted before comparing.
        std::sort(given.begin(), given.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(given, names) << c.count;
    }
}

TEST(TownNames, OffsetsSuffixesAndNumbers) {
    // The offset is 4 mod 3 = 1, and a stride of 7 moves on by one in a list of three: Birch,
    // Cedar, Ash, then Birch again with a number added.
    TownNameGenerator three = makeTownNameGenerator({"Ash", "Birch", "Cedar"}, 4);  // offset 1
    EXPECT_EQ(nextTownName(three, 0), "Birch");
    EXPECT_EQ(nextTownName(three, 0), "Cedar");
    EXPECT_EQ(nextTownName(three, 0), "Ash");
    EXPECT_EQ(nextTownName(three, 0), "Birch 2");

    // With no names to draw from, the name is built from the second argument plus one.
    TownNameGenerator none = makeTownNameGenerator({}, 4);
    EXPECT_EQ(nextTownName(none, 5), "Town 6");
    EXPECT_EQ(nextTownName(none, 6), "Town 7");
}

}  // namespace
}  // namespace bkn
