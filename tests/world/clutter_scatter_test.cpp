/*
 * Runs scatterClutter over grounds whose answer is known and checks the instances it returns. Most
 * tests build a small synthetic ground, add one or two kinds, scatter with a fixed seed and
 * compare the list with a second scatter or with a rule about where instances may stand.
 * Comparisons between lists are exact, in order and in each float, because a scatter has to repeat
 * for the same seed. The last test instead loads the shipped rules into the shared rules() and
 * takes real maps through the terrain, relief, cover and moisture steps before it scatters.
 */
#include "world/clutter_scatter.h"

#include "base/numbers.h"
#include "data/model_def.h"
#include "data/rules.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_maps.h"
#include "terrain/nav_grid.h"
#include "terrain/relief.h"
#include "terrain/terrain.h"
#include "terrain/terrain_build.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace bkn {
namespace {

// No test fills these in. They serve as addresses: an instance's model pointer is compared with
// them to see which one was drawn, and as globals they outlive each list that points to them.
ModelDef gOak, gPine, gStone;

// 200 m of gently sloping grass, no paint, no water.
struct Ground {
    Terrain                   terrain;
    std::vector<float>        relief;
    std::vector<CoverWeights> cover;

    Ground() {
        terrain.width = 100;
        terrain.depth = 100;
        terrain.cellSize = 2.0f;
        terrain.heights.resize(size_t(terrain.vertexCount()));
        // There are 101 vertices a side for 100 cells. Heights climb from 2.0 in one corner to 2.0
        // + 2.0 + 1.0 = 5.0 in the opposite one, so the level of 3.5 in the water cases below
        // leaves half the ground above water.
        for (int32_t i = 0; i <= 100; ++i)
            for (int32_t j = 0; j <= 100; ++j)
                terrain.heights[size_t(terrain.vertexIndex(j, i))] = 2.0f + 0.02f * float(j) + 0.01f * float(i);
        relief = terrain.heights;
        // The relief lies 0.25 m above the terrain everywhere, so a check on an instance's y can
        // tell which of the two surfaces it was placed on.
        for (float& h : relief) h += 0.25f;
        cover.assign(size_t(terrain.vertexCount()), CoverWeights{});
    }
};

void addKind(RecordList<ClutterDef>& kinds, const char* id, std::vector<ModelDef*> models, float density,
             const std::function<void(ClutterDef&)>& adjust = {}) {
    ClutterDef& k = kinds.add(id);
    k.models = std::move(models);
    k.Density = density;
    // The adjustment runs last so that it can override the density and models set above, which the
    // cases without density or models rely on. The test for an empty function is needed because
    // calling one throws.
    if (adjust) adjust(k);
}

// Trees that bunch, and stones everywhere they may stand.
void addTwoKinds(RecordList<ClutterDef>& kinds) {
    // The order of adding is the kind index that instances carry: Trees are 0 and Stones 1.
    addKind(kinds, "Trees", {&gOak, &gPine}, 40.0f, [](ClutterDef& k) { k.Scale = {0.7f, 1.4f}; });
    addKind(kinds, "Stones", {&gStone}, 10.0f, [](ClutterDef& k) {
        k.Clump = 0.0f;
        k.Range = 90.0f;
    });
}

// Floats are compared exactly, with no tolerance. A field added to ClutterInstance has to be added
// here too, or differences in it go unnoticed.
bool sameInstance(const ClutterInstance& a, const ClutterInstance& b) {
    return a.model == b.model && a.x == b.x && a.y == b.y && a.z == b.z && a.yaw == b.yaw && a.scale == b.scale &&
           a.tilt == b.tilt && a.range == b.range && a.kind == b.kind;
}

void expectSameList(const std::vector<ClutterInstance>& got, const std::vector<ClutterInstance>& want,
                    const std::string& what) {
    // A wrong size ends this helper before the loop can index past the shorter list. It does not
    // end the calling test, which carries on with its next step.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(sameInstance(got[i], want[i])) << what << " #" << i;
}

TEST(ClutterScatter, ABoxScatterEqualsTheWholeScatterInsideTheBox) {
    const Ground g;
    RecordList<ClutterDef> kinds;
    addTwoKinds(kinds);
    // This full scatter is the reference for each box. A limited scatter must give the same
    // instances in the same order, so what a spot draws may not depend on how many other spots
    // were visited first.
    const std::vector<ClutterInstance> whole = scatterClutter(g.terrain, g.relief, g.cover, kinds, {.scenerySeed = 77});
    ASSERT_GT(whole.size(), 100u);
    // The boxes cover uneven coordinates, the corner of the map, parts beyond its 200 m, a strip
    // only 2 m deep and a box half a metre wide.
    const WorldRect boxes[] = {
        {37.3f, 51.9f, 121.7f, 160.2f},
        {0.0f, 0.0f, 50.0f, 50.0f},
        {150.0f, 0.0f, 260.0f, 300.0f},
        {-40.0f, 99.0f, 400.0f, 101.0f},
        {90.0f, 90.0f, 90.5f, 90.5f},
    };
    for (const WorldRect& box : boxes) {
        std::vector<ClutterInstance> inside;
        // The lower bounds belong to the box and the upper ones do not, so an instance on the edge
        // shared by two neighbouring boxes is in exactly one of them.
        for (const ClutterInstance& c : whole)
            if (c.x >= box.minX && c.x < box.maxX && c.z >= box.minZ && c.z < box.maxZ) inside.push_back(c);
        const std::vector<ClutterInstance> boxed =
            scatterClutter(g.terrain, g.relief, g.cover, kinds, {.scenerySeed = 77, .limit = box});
        expectSameList(boxed, inside, std::to_string(box.minX) + " " + std::to_string(box.minZ));
    }
}

TEST(ClutterScatter, InstancesCarryTheirKindsDrawsAndStandOnTheRelief) {
    const Ground g;
    RecordList<ClutterDef> kinds;
    addTwoKinds(kinds);
    const std::vector<ClutterInstance> all = scatterClutter(g.terrain, g.relief, g.cover, kinds, {.scenerySeed = 5});
    size_t previousKind = 0, oaks = 0, pines = 0;
    for (const ClutterInstance& c : all) {
        ASSERT_GE(c.kind, previousKind);  // by kind first
        previousKind = c.kind;
        const ClutterDef& k = kinds[c.kind];
        EXPECT_GE(c.scale, k.Scale.first);
        EXPECT_LE(c.scale, k.Scale.second);
        EXPECT_GE(c.yaw, 0.0f);
        EXPECT_LE(c.yaw, kTwoPi);
        EXPECT_EQ(c.range, k.Range);
        EXPECT_EQ(c.tilt, 0.0f);
        // The expected height is read from the relief. Placement on the terrain itself would come
        // out 0.25 m too low and fail.
        EXPECT_FLOAT_EQ(c.y, g.terrain.reliefHeightAt(g.relief, c.x, c.z));
        // Nothing within 4 m of the edge.
        EXPECT_TRUE(c.x >= 4.0f && c.z >= 4.0f && c.x <= 196.0f && c.z <= 196.0f);
        // The comparison adds 1 or 0. Trees list two models and both counts must end above zero,
        // so a draw that kept to one model would fail.
        oaks += c.model == &gOak;
        pines += c.model == &gPine;
        if (c.kind == 1) {
            EXPECT_EQ(c.model, &gStone);
        }
    }
    EXPECT_GT(oaks, 0u);
    EXPECT_GT(pines, 0u);
}

TEST(ClutterScatter, TheSeedChangesTheWoodsAndTheSameSeedRepeatsThem) {
    const Ground g;
    RecordList<ClutterDef> kinds;
    addTwoKinds(kinds);
    const auto a = scatterClutter(g.terrain, g.relief, g.cover, kinds, {.scenerySeed = 1});
    expectSameList(scatterClutter(g.terrain, g.relief, g.cover, kinds, {.scenerySeed = 1}), a, "again");
    const auto b = scatterClutter(g.terrain, g.relief, g.cover, kinds, {.scenerySeed = 2});
    // Sizes are compared first because std::equal reads as many elements of b as a has, and would
    // run past the end of a shorter b.
    EXPECT_FALSE(a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameInstance));
}

// Each case changes the ground or the kind and says which spots may keep clutter.
TEST(ClutterScatter, EachKindGrowsOnlyWhereTheGroundSuitsIt) {
    struct Case {
        const char*                              name;
        std::function<void(Ground&)>             ground;
        std::function<void(ClutterDef&)>         kind;
        // Whether at least one instance is expected. Where it is true, the function below must
        // also accept each instance; either of the two change functions above may be left empty.
        bool                                     any;
        std::function<bool(const Ground&, const ClutterInstance&)> allowed;
    };
    const auto everywhere = [](const Ground&, const ClutterInstance&) { return true; };
    // The plain row is the control: it shows that the unchanged ground and kind do grow clutter,
    // so an empty result in another row comes from that row's change. In the row with the wrong
    // size, one weight is missing from the 10201 vertices, and the whole scatter must come out
    // empty.
    const Case cases[] = {
        {"plain", {}, {}, true, everywhere},
        {"no density", {}, [](ClutterDef& k) { k.Density = 0.0f; }, false, everywhere},
        {"no models", {}, [](ClutterDef& k) { k.models.clear(); }, false, everywhere},
        {"paint on a map without paint", {}, [](ClutterDef& k) { k.paint = kClutterPaintWoods; }, false, everywhere},
        {"paint where painted",
         [](Ground& g) {
             // Columns 0 to 50 are painted, which is x from 0 to 100 m. The limit of 102 m takes
             // in the one cell between the last painted vertex and the first bare one.
             for (int32_t i = 0; i <= 100; ++i)
                 for (int32_t j = 0; j <= 50; ++j) g.terrain.setPaint(j, i, kClutterPaintWoods, 255);
         },
         [](ClutterDef& k) { k.paint = kClutterPaintWoods; }, true,
         [](const Ground&, const ClutterInstance& c) { return c.x < 102.0f; }},
        {"paint on the bare forest floor it lays, for a kind of Dirt",
         [](Ground& g) {
             // The dirt covers the whole map but the paint only half of it, so cover alone must
             // not be enough: the unpainted half has to stay empty.
             g.cover.assign(g.cover.size(), {.grass = 0.12f, .dirt = 0.88f});
             for (int32_t i = 0; i <= 100; ++i)
                 for (int32_t j = 0; j <= 50; ++j) g.terrain.setPaint(j, i, kClutterPaintWoods, 255);
         },
         [](ClutterDef& k) {
             k.paint  = kClutterPaintWoods;
             k.ground = kGroundDirt;
         },
         true,
         [](const Ground&, const ClutterInstance& c) { return c.x < 102.0f; }},
        {"paint on rock",
         [](Ground& g) {
             // Paint covers every vertex here, so only the rock can keep the kind away. Paint does
             // not replace the demand on the ground.
             g.cover.assign(g.cover.size(), {.grass = 0.0f, .rock = 1.0f});
             for (int32_t i = 0; i <= 100; ++i)
                 for (int32_t j = 0; j <= 100; ++j) g.terrain.setPaint(j, i, kClutterPaintWoods, 255);
         },
         [](ClutterDef& k) { k.paint = kClutterPaintWoods; }, false, everywhere},
        {"track paint keeps clear",
         [](Ground& g) {
             for (int32_t i = 0; i <= 100; ++i)
                 for (int32_t j = 0; j <= 50; ++j) g.terrain.setPaint(j, i, 0, 255);
         },
         {}, true, [](const Ground&, const ClutterInstance& c) { return c.x > 100.0f; }},
        {"the wrong cover", [](Ground& g) { g.cover.assign(g.cover.size(), {.grass = 0.0f, .dirt = 1.0f}); }, {},
         false, everywhere},
        {"ledge cover", [](Ground& g) { g.cover.assign(g.cover.size(), {.grass = 1.0f, .ledge = 0.8f}); },
         [](ClutterDef& k) { k.ground = 4; }, true, everywhere},
        {"cover of the wrong size", [](Ground& g) { g.cover.pop_back(); }, {}, false, everywhere},
        {"too steep", [](Ground&) {}, [](ClutterDef& k) { k.MaxSlope = 0.00001f; }, false, everywhere},
        {"on a deck", [](Ground& g) { g.terrain.deckMask.assign(size_t(g.terrain.vertexCount()), 1); }, {}, false,
         everywhere},
        {"dry of the water",
         [](Ground& g) { g.terrain.waterLevels.assign(size_t(g.terrain.vertexCount()), 3.5f); }, {}, true,
         [](const Ground& g, const ClutterInstance& c) {
             // The margin is taken from the terrain, not the relief: with the level at 3.5 the
             // ground must reach 3.8. Measured on the relief, which is 0.25 m higher, ground at
             // 3.6 would wrongly pass.
             return g.terrain.heightAt(c.x, c.z) - g.terrain.waterLevelAt(c.x, c.z) >= 0.3f;
         }},
        {"near water",
         [](Ground& g) { g.terrain.waterLevels.assign(size_t(g.terrain.vertexCount()), 3.5f); },
         [](ClutterDef& k) { k.NearWater = 1.0f; }, true,
         [](const Ground& g, const ClutterInstance& c) {
             const float above = g.terrain.heightAt(c.x, c.z) - g.terrain.waterLevelAt(c.x, c.z);
             // With NearWater at 1 the terrain must lie between 3.35 and 4.5, so instances may
             // stand slightly in the water here, unlike in the case above.
             return above >= -0.15f && above <= 1.0f;
         }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh ground, since its change would otherwise carry over into the next
        // one.
        Ground g;
        if (c.ground) c.ground(g);
        RecordList<ClutterDef> kinds;
        addKind(kinds, "Only", {&gOak}, 60.0f, c.kind);
        const auto all = scatterClutter(g.terrain, g.relief, g.cover, kinds, {.scenerySeed = 9});
        // The check works both ways. Without it a case that wrongly grew nothing would pass, as
        // the loop below would have nothing to look at.
        EXPECT_EQ(!all.empty(), c.any) << c.name;
        for (const ClutterInstance& i : all) EXPECT_TRUE(c.allowed(g, i)) << c.name << " at " << i.x << " " << i.z;
    }
}

TEST(ClutterScatter, LandformRangesAndChannelFilter) {
    struct Case {
        uint8_t                 wet, channel, hollow;
        std::pair<float, float> wetRange, dryRange;
        float                   channelAtLeast;
        bool                    any;
    };
    // The bytes stand for 0 to 1, and the rows come in pairs with opposite outcomes. Wet 255 is
    // 1.0, which fits a range up to 1 but not one up to 0.5. Channel 100 is about 0.39 and falls
    // short of 0.5, while 200 is about 0.78 and passes.
    const Case cases[] = {
        {255, 0, 128, {0.0f, 1.0f}, {0.0f, 1.0f}, 0.0f, true},
        {255, 0, 128, {0.0f, 0.5f}, {0.0f, 1.0f}, 0.0f, false},
        {0, 0, 0, {0.0f, 1.0f}, {0.0f, 0.5f}, 0.0f, false},  // a crest: dry 1
        {0, 0, 0, {0.0f, 1.0f}, {0.9f, 1.0f}, 0.0f, true},
        {0, 100, 128, {0.0f, 1.0f}, {0.0f, 1.0f}, 0.5f, false},
        {0, 200, 128, {0.0f, 1.0f}, {0.0f, 1.0f}, 0.5f, true},
    };
    const Ground g;
    for (const Case& c : cases) {
        std::vector<uint8_t> landform;
        // The landform holds four bytes per vertex in this order, and each vertex gets the same
        // four, so a case either suits the kind everywhere or nowhere.
        for (int32_t v = 0; v < g.terrain.vertexCount(); ++v) landform.insert(landform.end(), {0, c.wet, c.channel, c.hollow});
        RecordList<ClutterDef> kinds;
        addKind(kinds, "Only", {&gOak}, 60.0f, [&c](ClutterDef& k) {
            k.Wet = c.wetRange;
            k.Dry = c.dryRange;
            k.Channel = c.channelAtLeast;
        });
        const auto all = scatterClutter(g.terrain, g.relief, g.cover, kinds, {.scenerySeed = 9, .landform = landform});
        EXPECT_EQ(!all.empty(), c.any) << int(c.wet) << " " << int(c.channel) << " " << int(c.hollow);
    }
}

TEST(ClutterScatter, KeepOutBoxesHoldOnlyStrictlyInside) {
    const Ground g;
    RecordList<ClutterDef> kinds;
    addTwoKinds(kinds);
    const auto all = scatterClutter(g.terrain, g.relief, g.cover, kinds, {.scenerySeed = 3});
    ASSERT_FALSE(all.empty());
    // Any instance would do. The boxes below are built around its exact position, and the later
    // scatters use the same seed so that it can be found again.
    const ClutterInstance& one = all[all.size() / 2];
    struct Case {
        WorldRect box;
        bool      kept;
    };
    // In the first two rows the instance sits on a corner of the box and must stay; in the third
    // it is 1 cm inside each edge and must go.
    const Case cases[] = {
        {{one.x, one.z, one.x + 5.0f, one.z + 5.0f}, true},
        {{one.x - 5.0f, one.z - 5.0f, one.x, one.z}, true},
        {{one.x - 0.01f, one.z - 0.01f, one.x + 0.01f, one.z + 0.01f}, false},
    };
    for (const Case& c : cases) {
        const WorldRect keepOut[] = {c.box};
        const auto kept = scatterClutter(g.terrain, g.relief, g.cover, kinds, {.keepOut = keepOut, .scenerySeed = 3});
        const bool found = std::any_of(kept.begin(), kept.end(), [&](const ClutterInstance& i) {
            return sameInstance(i, one);
        });
        EXPECT_EQ(found, c.kept) << c.box.minX << " " << c.box.minZ;
        // Neighbours inside a 5 m box may disappear as well, so the count can drop, but a keep-out
        // box must never add instances.
        EXPECT_LE(kept.size(), all.size());
    }
}

TEST(ClutterScatter, ValueNoiseStaysWithinZeroAndOneAndIsContinuous) {
    for (uint32_t seed : {0u, 1u, 0x9E37u, 0xFFFFFFFFu})
        for (float x = -50.0f; x < 50.0f; x += 0.7f) {
            const float a = valueNoise(x, 0.5f * x, 12.0f, seed);
            // The step of 0.001 is tiny beside the cell size of 12, so smooth noise hardly moves
            // and a difference above 0.01 would mean a jump. Starting at -50 takes the walk
            // through negative coordinates and across zero.
            const float b = valueNoise(x + 0.001f, 0.5f * x, 12.0f, seed);
            EXPECT_GE(a, 0.0f);
            EXPECT_LE(a, 1.0f);
            EXPECT_NEAR(a, b, 0.01f);
        }
    // At a lattice point the noise is the corner's hash value.
    EXPECT_EQ(valueNoise(0.0f, 0.0f, 10.0f, 0u), valueNoise(0.0f, 0.0f, 3.0f, 0u));
}

// The shipped clutter over each shipped map's own ground, as the scenery
// build scatters it. The painted woods and thicket grow on the bare forest
// floor their paint lays, so each map's painted woods hold their trees.
TEST(ClutterScatter, ShippedMapCountsAreStableAndNotZero) {
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    struct Case {
        const char*                   map;
        std::map<std::string, size_t> counts;
    };
    // The counts are exact, so a change to the shipped rules, the maps or the draws can shift
    // them. A kind without instances gets no entry, so leaving Scrub out for Kessel and Hamlet
    // asserts that none grows there.
    const Case cases[] = {
        {"Kessel", {{"Forest", 1536}, {"Undergrowth", 1028}}},
        {"Hamlet", {{"Forest", 443}, {"Undergrowth", 198}}},
        {"Proving", {{"Forest", 717}, {"Scrub", 113}, {"Undergrowth", 406}}},
    };
    for (const Case& c : cases) {
        const MapDef* map = rules().findMap(c.map);
        ASSERT_NE(map, nullptr) << c.map;
        Terrain t;
        buildTerrainFromMap(t, *map);
        t.rebuildWaterLevels(map->rivers, map->lakes);
        NavGrid grid;
        grid.build(t, {});
        // The order matters from here: the relief needs the blocked cells of the nav grid, the
        // cover needs the relief, and the moisture step needs both to give the landform that the
        // scatter reads.
        const std::vector<float> relief = bakeReliefHeights(t, grid.classes[0].terrainBlocked, rules().cliffs);
        const std::vector<CoverWeights> cover = bakeGroundCover(t, relief, rules().cliffs);
        const GroundMaps maps = bakeGroundMoisture(t, relief, cover);
        // The seed comes from the terrain, not from a constant, so each map has its own and gets
        // the same woods at each build.
        const int32_t seed = scenerySeedOf(t);
        const auto scatter = [&] {
            return scatterClutter(t, relief, cover, rules().clutter, {.scenerySeed = seed, .landform = maps.landform});
        };
        const std::vector<ClutterInstance> woods = scatter();
        expectSameList(scatter(), woods, std::string(c.map) + " again");
        std::map<std::string, size_t> counts;
        for (const ClutterInstance& i : woods) ++counts[rules().clutter[i.kind].id];
        EXPECT_EQ(counts, c.counts) << c.map;
    }
}

}  // namespace
}  // namespace bkn
