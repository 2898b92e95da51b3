// The Fields stage of a Game without a window: Kessel's own fields, the
// switches that leave the farmland out with its log line, the woods kept out
// of the fields, the crop looks, the grass mask, the clutter buckets and the
// editor's partial rebuild.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/ini.h"
#include "byte_hash.h"
#include "document_load.h"
#include "log_lines.h"

namespace bkn {
namespace {

// Builds the farmland of windowless Games from shipped, blank and hand-made maps, and compares it
// with the map's field lines, with a second build or with a layout computed from nothing. Loading
// a map already lays out its farmland as part of the scenery, so the tests that call buildFarmland
// again are looking at a rebuild over the same world. Whole layouts are compared through one hash
// of their values. All tests share a single rules object and the process environment, so changes
// to either go through scope objects that put the old state back.
uint64_t farmlandHash(const FarmlandLayout& layout) {
    test::ByteHash h;
    for (const FarmlandField& f : layout.fields) {
        // Adding value by value keeps the struct's memory layout out of the hash. The order is
        // part of the result, so equal layouts must list their fields in the same order.
        for (const float v : {f.x, f.z, f.halfLength, f.halfWidth, f.angle, f.clipMinX, f.clipMinZ, f.clipMaxX,
                              f.clipMaxZ})
            h.add(v);
        for (const uint8_t b : {f.crop, f.variation, f.trackPlus, f.trackMinus}) h.add(b);
        for (const MapPoint& p : f.shape) h.add(p);
    }
    h.add(layout.texels);
    // The length passed is an element count, which equals the byte count as long as ids and cover
    // hold one-byte elements.
    h.bytes(layout.ids.data(), layout.ids.size());
    h.bytes(layout.cover.data(), layout.cover.size());
    for (const int32_t n : {layout.candidates, layout.outsideRegions, layout.unsuitable, layout.infilled}) h.add(n);
    return h.value;
}

// An environment switch set while the object lives.
class ScopedFarmEnv {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // need not survive the change. A variable that was not set leaves previous_ without a value.
    ScopedFarmEnv(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name)) previous_ = was;
        setenv(name, value, 1);
    }
    ~ScopedFarmEnv() {
        // A variable that was absent is removed again rather than given a value, so later getenv
        // calls find null as they did before.
        if (previous_) setenv(name_.c_str(), previous_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    // A copy would restore the variable a second time, possibly over a newer value, so copying is
    // ruled out.
    ScopedFarmEnv(const ScopedFarmEnv&) = delete;
    ScopedFarmEnv& operator=(const ScopedFarmEnv&) = delete;

private:
    std::string                name_;
    std::optional<std::string> previous_;
};

// The shipped [Farmland] section changed while the object lives.
class ScopedFarmland {
public:
    // Keeps a copy of the whole settings section, so a test may change any member of it without
    // listing what to undo.
    ScopedFarmland() : kept_(rules().farmland) {}
    ~ScopedFarmland() { rules().farmland = kept_; }
    ScopedFarmland(const ScopedFarmland&) = delete;
    ScopedFarmland& operator=(const ScopedFarmland&) = delete;

private:
    FarmlandSettings kept_;
};

// The rules are loaded once per program, not once per test, so a change left behind in rules()
// would reach the tests that run later.
class FarmlandBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::loadShippedRules()); }
};

// Finds the position of a crop in the [Field] list, ignoring case, which is the number a laid
// field stores as its crop. A name that matches nothing gives 0, the same answer as for the first
// crop.
size_t cropIndex(const std::string& name) {
    const RecordList<FieldTypeDef>& crops = rules().fieldKinds;
    for (size_t i = 0; i < crops.size(); ++i)
        if (equalsNoCase(crops[i].id, name)) return i;
    return 0;
}

// Kessel's farmland is exactly its six Field lines, built the same twice.
TEST_F(FarmlandBuild, KesselIsExactlyItsSixFieldLines) {
    const MapDef* map = rules().findMap("Kessel");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->fields.size(), 6u);
    // Two separate Games load the same map, so the hash comparison at the end shows that nothing
    // carried over or random enters the layout.
    Game first, second;
    test::loadDocument(first, *map);
    test::loadDocument(second, *map);
    const FarmlandLayout& layout = first.farmland;
    EXPECT_EQ(layout.texels, 1024);
    // Stops the test here on a wrong count, since the loop below indexes six fields.
    ASSERT_EQ(layout.fields.size(), 6u);
    // The map's own fields count as candidates too: six lines, none turned away and none infilled,
    // give 6.
    EXPECT_EQ(layout.candidates, 6);
    EXPECT_EQ(layout.outsideRegions, 0);
    EXPECT_EQ(layout.unsuitable, 0);
    EXPECT_EQ(layout.infilled, 0);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const MapField&      m = map->fields[i];
        const FarmlandField& f = layout.fields[i];
        EXPECT_EQ(f.x, m.x);
        EXPECT_EQ(f.z, m.z);
        EXPECT_EQ(f.halfLength, m.halfLength);
        EXPECT_EQ(f.halfWidth, m.halfWidth);
        EXPECT_EQ(f.angle, m.angle);
        EXPECT_EQ(f.crop, cropIndex(m.crop)) << m.crop;
        EXPECT_EQ(f.variation, m.variation);
        EXPECT_EQ(f.trackPlus != 0, m.trackOneSide);
        EXPECT_EQ(f.trackMinus != 0, m.trackOtherSide);
        // The cut holds the least x first and the greatest z last; these two ends are the ones
        // compared.
        EXPECT_EQ(f.clipMinX, m.cut[0]);
        EXPECT_EQ(f.clipMaxZ, m.cut[3]);
        EXPECT_EQ(f.shape, m.shape);
        EXPECT_GT(layout.coverAt(m.x, m.z), 0.5f) << "the field grows where it stands";
    }
    // Names the fifth field's crop outright, while the loop above takes its expected crops from
    // the map itself.
    EXPECT_EQ(layout.fields[4].crop, cropIndex("Plough"));
    EXPECT_EQ(farmlandHash(first.farmland), farmlandHash(second.farmland));
    EXPECT_EQ(first.clutter.size(), second.clutter.size());
}

// BKN_NOFARMS, a showcase and a stress test leave the farmland out; Auto off
// leaves only the map's own fields.
TEST_F(FarmlandBuild, SwitchesThatLeaveTheFarmlandOut) {
    const MapDef* kessel = rules().findMap("Kessel");
    ASSERT_NE(kessel, nullptr);
    // Both Games are shared by the cases below, each of which rebuilds the farmland over the same
    // world.
    Game withFields;
    test::loadDocument(withFields, *kessel);
    Game blank;
    test::loadBlank(blank, 300);
    ASSERT_GT(blank.farmland.fields.size(), 0u) << "open country gets fields of its own";

    struct Case {
        const char* name;
        Game*       game;
        const char* env;
        bool        showcase;
        int32_t     stress;
        bool        autoFields;
        size_t      fields;  // SIZE_MAX: some
    };
    const Case cases[] = {
        {"BKN_NOFARMS", &withFields, "BKN_NOFARMS", false, 0, true, 0},
        {"BKN_NOFARMS set empty", &blank, "BKN_NOFARMS", false, 0, true, 0},
        {"a showcase", &withFields, nullptr, true, 0, true, 0},
        {"a stress test", &blank, nullptr, false, 4, true, 0},
        {"Auto off with the map's fields", &withFields, nullptr, false, 0, false, 6},
        {"Auto off without", &blank, nullptr, false, 0, false, 0},
        {"Auto on", &blank, nullptr, false, 0, true, SIZE_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so Auto returns to its shipped value after each case, also
        // when a check leaves the loop early.
        ScopedFarmland keep;
        rules().farmland.Auto = c.autoFields;
        // Stays empty for cases without a variable. The guard can't be copied, so emplace
        // constructs it in place.
        std::optional<ScopedFarmEnv> env;
        if (c.env) env.emplace(c.env, std::string(c.name).ends_with("empty") ? "" : "1");
        c.game->options.showcase = c.showcase;
        c.game->options.stressCount = c.stress;
        // Starts listening right before the build, so the single line expected below belongs to
        // this case alone.
        test::LogLines log("Farmland:");
        c.game->buildFarmland();
        // Reset before the checks, because a continue or a failed assertion would otherwise leave
        // the options set on a Game that later cases use.
        c.game->options.showcase = false;
        c.game->options.stressCount = 0;
        const FarmlandLayout& layout = c.game->farmland;
        ASSERT_EQ(log.lines.size(), 1u);
        if (c.fields == SIZE_MAX) {
            EXPECT_GT(layout.fields.size(), 0u);
            continue;
        }
        EXPECT_EQ(layout.fields.size(), c.fields);
        // The case that keeps the map's six fields ends here; the rest describes a layout with
        // nothing in it.
        if (c.fields != 0) continue;
        EXPECT_EQ(layout.texels, 0);
        EXPECT_TRUE(layout.ids.empty());
        EXPECT_TRUE(layout.cover.empty());
        EXPECT_EQ(log.lines[0], "Farmland: 0 fields (0 candidates: 0 outside farm regions, 0 on unsuitable ground; 0 infilled)");
        // With no field to thicken the grass, a rebuild must also undo what an earlier layout
        // added to the mask.
        EXPECT_EQ(c.game->grassMask, c.game->grassMaskBase);
    }
}

// The log line carries the layout's counts.
TEST_F(FarmlandBuild, LogLineCountsTheLayout) {
    Game game;
    test::loadBlank(game, 300);
    // Created after loadBlank, whose scenery build lays out farmland too, so one line is expected
    // from the explicit rebuild.
    test::LogLines log("Farmland:");
    game.buildFarmland();
    const FarmlandLayout& l = game.farmland;
    ASSERT_EQ(log.lines.size(), 1u);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "Farmland: %zu fields (%d candidates: %d outside farm regions, %d on unsuitable ground; %d infilled)",
                  l.fields.size(), l.candidates, l.outsideRegions, l.unsuitable, l.infilled);
    EXPECT_EQ(log.lines[0], expected);
    // Taking off the infilled fields leaves those that came from candidates, so at least one
    // candidate must have been turned away: 9 fields with 2 infilled would need 8 candidates or
    // more.
    EXPECT_GT(l.candidates, int32_t(l.fields.size()) - l.infilled);
}

// Nothing of the woods stands in a field or on a track; the rest keep their
// order, and every clutter item sits in the bucket under it. Two fields laid
// by hand in woods, one with tracks on both sides.
TEST_F(FarmlandBuild, WoodsStayOutOfFieldsAndTracks) {
    MapDef map;
    map.id = "Clearings";
    map.seed = 5;
    map.widthCells = 300;
    map.border = false;
    // Paint is held per vertex, one more than the cells along each side: 300 cells have 301
    // vertices.
    const size_t vertices = size_t(301) * 301;
    map.paint1.assign(vertices, 0x80u << 16);  // woods half painted everywhere
    map.paint2.assign(vertices, 0u);
    map.paint3.assign(vertices, 0u);
    MapField a;
    a.crop = "Wheat";
    a.x = 200.0f;
    a.z = 200.0f;
    a.halfLength = 60.0f;
    a.halfWidth = 30.0f;
    a.angle = 0.4f;
    a.trackOneSide = a.trackOtherSide = true;
    // Copies the size and angle. The centres end up about 284 m apart, while each field reaches at
    // most 67 m from its centre, so the two can't overlap.
    MapField b = a;
    b.crop = "Barley";
    b.x = 420.0f;
    b.z = 380.0f;
    b.trackOneSide = b.trackOtherSide = false;
    map.fields = {a, b};
    Game game;
    test::loadDocument(game, map);
    const FarmlandLayout& farmland = game.farmland;
    ASSERT_EQ(farmland.fields.size(), 2u);
    ASSERT_FALSE(game.woods.empty());
    // Points into game.woods, so the woods must not be rebuilt while this list is in use.
    std::vector<const ClutterInstance*> kept;
    size_t                              inFields = 0, onTracks = 0;
    for (const ClutterInstance& item : game.woods) {
        const bool field = farmland.coverAt(item.x, item.z) > 0.0f, track = farmland.isTrackAt(item.x, item.z);
        inFields += field ? 1 : 0;
        // An item in both a field and a track counts as in the field, so none is counted twice.
        onTracks += track && !field ? 1 : 0;
        if (!field && !track) kept.push_back(&item);
    }
    // The woods list still holds the items that stand in fields; without some there, the
    // comparison with the clutter would prove nothing.
    EXPECT_GT(inFields, 20u);
    EXPECT_GT(onTracks, 0u);
    // The kept woods come first in the clutter and other items may follow, hence at least as many
    // rather than equal.
    ASSERT_GE(game.clutter.size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(game.clutter[i].x, kept[i]->x) << i;
        EXPECT_EQ(game.clutter[i].z, kept[i]->z) << i;
        EXPECT_EQ(game.clutter[i].model, kept[i]->model) << i;
    }
    float reach = 0.0f;
    for (const ClutterInstance& item : game.clutter) reach = std::max(reach, item.range);
    EXPECT_EQ(game.clutterReach, reach);
    const int32_t n = game.clutterBucketSide;
    // 600 / 32 is 18.75, rounded up so that the last, partly filled bucket reaches the map's edge.
    EXPECT_EQ(n, 19);  // 600 m in 32 m buckets
    std::vector<int32_t> seen(game.clutter.size(), 0);
    for (int32_t row = 0; row < n; ++row)
        for (int32_t col = 0; col < n; ++col)
            for (const uint32_t i : game.clutterBuckets[size_t(col + row * n)]) {
                ++seen[i];
                // An item at x = 599 m falls in column 18, the last; the min holds anything
                // farther out in that column too.
                EXPECT_EQ(std::min(n - 1, int32_t(game.clutter[i].x / 32.0f)), col);
                EXPECT_EQ(std::min(n - 1, int32_t(game.clutter[i].z / 32.0f)), row);
            }
    // One sighting each means no item was left out of the buckets or put into two.
    for (const int32_t s : seen) ASSERT_EQ(s, 1);
}

// The renderer's crop looks follow the [Field] list; the grass mask grows as
// thick as the fields cover, and stays the base elsewhere.
TEST_F(FarmlandBuild, CropLooksAndGrassMask) {
    Game game;
    test::loadBlank(game, 300);
    const RecordList<FieldTypeDef>& crops = rules().fieldKinds;
    ASSERT_EQ(game.renderer.world.cropLooks.size(), crops.size());
    for (size_t i = 0; i < crops.size(); ++i) {
        const CropLook& look = game.renderer.world.cropLooks[i];
        EXPECT_EQ(look.colour, crops[i].Color);
        EXPECT_EQ(look.rowColour, crops[i].RowColor);
        EXPECT_EQ(look.rows[0], crops[i].RowSpacing);
        EXPECT_EQ(look.tramlines[0], crops[i].Tramlines.x);
        EXPECT_EQ(look.passWidth, crops[i].Bands.x);
        EXPECT_EQ(look.bladeHeight, crops[i].BladeHeight);
    }
    const Terrain& t = game.world->terrain;
    ASSERT_EQ(game.grassMask.size(), game.grassMaskBase.size());
    EXPECT_EQ(game.grassMaskVersion, -1);
    size_t raised = 0;
    // Runs up to and including depth and width, as the mask has a value per vertex rather than per
    // cell.
    for (int32_t row = 0; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col) {
            const size_t v = size_t(t.vertexIndex(col, row));
            const float  cover = game.farmland.coverAt(float(col) * t.cellSize, float(row) * t.cellSize);
            if (cover > 0.0f) {
                // One step of slack allows for rounding: a cover of 0.5 gives 127.5, cut to 127,
                // so 126 or more passes.
                EXPECT_GE(int32_t(game.grassMask[v]), int32_t(cover * 255.0f) - 1);
                EXPECT_GE(game.grassMask[v], game.grassMaskBase[v]);
                raised += game.grassMask[v] > game.grassMaskBase[v] ? 1 : 0;
            } else {
                EXPECT_EQ(game.grassMask[v], game.grassMaskBase[v]);
            }
        }
    // Without this the checks above would also pass on a mask that fields never changed.
    EXPECT_GT(raised, 0u);
}

// After an edit on a large map the farmland comes from the cache, recomputed
// around the edited box, and equals a whole layout of the edited ground.
TEST_F(FarmlandBuild, PartialRebuildMatchesAWholeLayout) {
    Game game;
    test::loadBlank(game, 600);  // 1200 m
    ASSERT_TRUE(game.farmlandCache.valid);
    ASSERT_GT(game.farmland.fields.size(), 0u);
    Terrain& t = game.world->terrain;
    for (int32_t row = 290; row <= 320; ++row)
        for (int32_t col = 280; col <= 330; ++col) t.setPaint(col, row, 2, 255);  // woods painted
    // The box reaches 5 cells beyond the paint on every side, columns 280 to 330 becoming 275 to
    // 335, and a true result is required before the comparison means anything.
    ASSERT_TRUE(game.rebuildSceneryForEditor({275, 285}, {335, 325}));
    std::vector<MapPoint> starts;
    for (const glm::vec2 spot : game.world->startSpots()) starts.push_back({spot.x, spot.y});
    // The same inputs the Game holds after the edit, but with no cache, so everything is computed
    // afresh. The blank world has no map lines, hence no fixed fields.
    const FarmlandLayout whole = layOutFarmland({.terrain = t,
                                                 .groundCover = game.groundCover,
                                                 .fieldTypes = rules().fieldKinds,
                                                 .settings = rules().farmland,
                                                 .keepOut = game.clutterKeepOut,
                                                 .starts = starts,
                                                 .seed = game.scenerySeed,
                                                 .farms = game.world->farms,
                                                 .fixedFields = {},
                                                 .cache = nullptr});
    EXPECT_EQ(farmlandHash(game.farmland), farmlandHash(whole));
    // At 2 m a cell, 610 m is column and row 305, the middle of the painted block.
    EXPECT_EQ(game.farmland.coverAt(610.0f, 610.0f), 0.0f) << "no field in the painted woods";
}

}  // namespace
}  // namespace bkn
