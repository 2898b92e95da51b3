/*
 * Checks the prop brush by calling scatterProps on a small editor game, where its second argument
 * chooses between scattering and clearing. Scattering is a loop of random attempts: the circle's
 * area and the density give a target count, each attempt draws a spot and tests it, and an
 * accepted spot draws further for prop, heading and size. The generator's state lives in the
 * editor as scatterRandom and starts at 1, so the tests replay the sequence or count draws from
 * the state left behind. Clearing goes through removePropsInCircle, which spares road tiles.
 * Neither path takes an undo snapshot itself, so pushUndo has to come first.
 */
#include "point_tools_data.h"

#include "base/numbers.h"
#include "editor/tools/scatter_tool.h"
#include "sim/match_world.h"
#include "sim/town_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::PointToolGame;

// Each test gets a new game with the scatter tool chosen and exactly two props ticked, which lets
// a test predict the prop chosen from a single draw.
class ScatterTool : public ::testing::Test {
protected:
    PointToolGame g;

    ScatterTool() {
        st().tool = EditorTool::Scatter;
        tick("Tree");
        tick("Crate");
    }
    EditorState&            st() { return g->editor; }
    std::vector<MapObject>& props() { return g.world().decorProps; }
    // Ticks are parallel to the tool's prop list, so the id is turned into an index first. The
    // resize keeps earlier ticks and fills new slots with false. A missing id fails the assertion
    // and leaves the ticks as they were, but the caller carries on.
    void tick(const std::string& id) {
        const std::vector<const ModelDef*>& list = st().toolLists.props;
        const size_t                        i    = test::indexOfId(list, id);
        ASSERT_LT(i, list.size()) << id;
        st().scatterTicked.resize(list.size(), false);
        st().scatterTicked[i] = true;
    }
    void scatter(glm::vec2 at) { g->scatterProps(at, false); }
    void clear(glm::vec2 at) { g->scatterProps(at, true); }
    // A stand-in drawn prop: a rebuild of the scenery replaces it.
    void markScenery() { g->sceneryProps.assign(1, SceneryProp{}); }
    // The marker is one SceneryProp without a model, so either a different count or a model in the
    // first slot proves the list was built anew. Call markScenery right before the step under
    // test, or an earlier rebuild is counted.
    bool sceneryRebuilt() { return g->sceneryProps.size() != 1 || g->sceneryProps[0].model != nullptr; }
    // A road tile is a prop with a decor clearance at the same spot. Both entries are needed:
    // without the clearance, the prop would be cleared like any other.
    void addRoadTile(glm::vec2 at) {
        g.world().decorClearances.push_back({at.x, at.y, 6.0f, 6.0f});
        props().push_back({.id = "RoadStraight", .x = at.x, .z = at.y});
    }
};

// Positions on the ground are vec2, so b.y is compared with the prop's z. Height plays no part.
float scatterDistance(const MapObject& a, glm::vec2 b) { return std::hypot(a.x - b.x, a.z - b.y); }

// The state comes in by value, so the caller's copy stays put and the result can be compared with
// the editor's scatterRandom.
uint32_t scatterStateAfterDraws(uint32_t state, int draws) {
    for (int i = 0; i < draws; ++i) nextScatterDraw(state);
    return state;
}

// A fresh editor game for one case of a table, every prop of the list ticked.
EditorState& scatterTickAll(PointToolGame& game) {
    EditorState& s = game->editor;
    s.tool         = EditorTool::Scatter;
    s.scatterTicked.assign(s.toolLists.props.size(), true);
    return s;
}

//-----------------------------------------------------------------------------
// Random numbers
//-----------------------------------------------------------------------------

TEST(ScatterDraws, XorshiftStepsAndLowTwentyFourBits) {
    uint32_t state = 1;
    // 1 -> 8193 (<< 13) -> 8193 (>> 17) -> 270369 (<< 5).
    EXPECT_FLOAT_EQ(nextScatterDraw(state), 270369.0f / 16777215.0f);
    EXPECT_EQ(state, 270369u);
    // With all bits set, << 13 leaves 0x1FFF, >> 17 changes nothing and << 5 gives 0x3E01F, so the
    // draw is 253983 / 16777215, about 0.015. The expectation below reads high after the call,
    // when it already holds the new state.
    uint32_t high = 0xFFFFFFFFu;
    const float u = nextScatterDraw(high);
    EXPECT_FLOAT_EQ(u, static_cast<float>(high & 0xFFFFFFu) / 16777215.0f);
    EXPECT_GE(u, 0.0f);
    EXPECT_LE(u, 1.0f);
}

//-----------------------------------------------------------------------------
// Scatter
//-----------------------------------------------------------------------------

TEST(ScatterTable, NothingTickedOrNoListSaysSoAndDrawsNothing) {
    struct Case {
        const char*                       name;
        std::function<void(EditorState&)> setUp;
    };
    // The third case keeps its ticks set while the list they index is empty, so a tick must not
    // count unless the list has an entry for it.
    const std::vector<Case> cases = {
        {"no ticks at all", [](EditorState& s) { s.scatterTicked.clear(); }},
        {"every tick off", [](EditorState& s) { s.scatterTicked.assign(s.scatterTicked.size(), false); }},
        {"ticks past an empty list", [](EditorState& s) { s.toolLists.props.clear(); }},
    };
    for (const Case& c : cases) {
        PointToolGame fresh;
        EditorState&  s = scatterTickAll(fresh);
        c.setUp(s);
        // Cleared so that the text checked below can only come from this call.
        fresh->toastText.clear();
        fresh->scatterProps({128.0f, 128.0f}, false);
        EXPECT_EQ(fresh->toastText, "Tick some props to scatter first") << c.name;
        EXPECT_TRUE(fresh.world().decorProps.empty()) << c.name;
        EXPECT_EQ(s.scatterRandom, 1u) << c.name;
    }
}

TEST_F(ScatterTool, FillsTheCircleToTheDensityKeepingItsRules) {
    st().brushRadius    = 12.0f;  // pi 144 x 150 / 10000 = 6.8: seven props
    st().scatterSizeMin = 0.5f;
    st().scatterSizeMax = 2.0f;
    const glm::vec2 p(128.0f, 128.0f);
    // Set after the brush settings and directly before the call, so a rebuild seen afterwards
    // belongs to this scatter.
    markScenery();
    scatter(p);
    ASSERT_EQ(props().size(), 7u);
    EXPECT_TRUE(sceneryRebuilt());
    for (size_t i = 0; i < props().size(); ++i) {
        const MapObject& prop = props()[i];
        EXPECT_TRUE(prop.id == "Tree" || prop.id == "Crate") << prop.id;
        EXPECT_LT(scatterDistance(prop, p), 12.0f);
        EXPECT_EQ(prop.pitch, 0.0f);
        EXPECT_EQ(prop.lift, 0.0f);
        EXPECT_GE(prop.scale, 0.5f);
        EXPECT_LE(prop.scale, 2.0f);
        EXPECT_GE(prop.yaw, 0.0f);
        EXPECT_LE(prop.yaw, 2.0f * kPi);
        // Every pair is compared once, since j stays below i. The test doesn't set scatterSpacing,
        // so the 3 m expected here is the editor's own starting value.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(scatterDistance(prop, {props()[j].x, props()[j].z}), 3.0f) << i << " and " << j;
    }

    // The first attempt on flat, empty ground succeeds: its five draws decide the first prop.
    uint32_t     replay = 1;
    // The replay must draw in the tool's order: angle, reach, prop, heading, size. Each draw has
    // its own statement because swapping two of them would change every value from there on.
    const float  angle  = 2.0f * kPi * nextScatterDraw(replay);
    // The square root spreads the spots evenly over the area. A draw of 0.25 gives 6 m, half the
    // radius, and that inner circle holds a quarter of the area.
    const float  reach  = 12.0f * std::sqrt(nextScatterDraw(replay));
    const float  pickU  = nextScatterDraw(replay);
    const float  yawU   = nextScatterDraw(replay);
    const float  sizeU  = nextScatterDraw(replay);
    const MapObject& first = props()[0];
    EXPECT_NEAR(first.x, p.x + reach * std::cos(angle), 1e-3f);
    EXPECT_NEAR(first.z, p.y + reach * std::sin(angle), 1e-3f);
    const std::vector<const ModelDef*>& list      = st().toolLists.props;
    const bool                          treeFirst = test::indexOfId(list, "Tree") < test::indexOfId(list, "Crate");
    // With two props ticked, a draw below 0.5 takes the one listed first. If Crate comes first and
    // the draw is 0.7, both sides are false, so they are equal and Tree is expected.
    EXPECT_EQ(first.id, (pickU < 0.5f) == treeFirst ? "Tree" : "Crate");
    EXPECT_NEAR(first.yaw, 2.0f * kPi * yawU, 1e-5f);
    // The size runs linearly between the two limits: a draw of 0.5 gives 0.25 + 1.0 = 1.25.
    EXPECT_NEAR(first.scale, (1.0f - sizeU) * 0.5f + sizeU * 2.0f, 1e-5f);

    // Held over the same spot it tops up no further; the draws carry on from the first call.
    const uint32_t carried = st().scatterRandom;
    // Shows that the first call moved the state, so the equality at the end means the second call
    // drew nothing.
    EXPECT_NE(carried, 1u);
    markScenery();
    scatter(p);
    EXPECT_EQ(props().size(), 7u);
    EXPECT_FALSE(sceneryRebuilt());
    EXPECT_EQ(st().scatterRandom, carried);
}

TEST(ScatterTable, WantedPropsFollowTheCircleAndTheCap) {
    struct Case {
        const char* name;
        float       radius;
        float       density;
        int         standing;  // props already in the circle, 4 m apart
        size_t      added;
    };
    // Area times density / 10000 comes to about 0.19, 1.7, 6.8 and 6283 props for radii 2, 6, 12
    // and 100. The targets are 1, 2, 7 and, by the cap, 40. What already stands in the circle is
    // subtracted, so 7 with 3 standing adds 4.
    const std::vector<Case> cases = {
        {"a tiny empty brush still places one", 2.0f, 150.0f, 0, 1},
        {"a tiny brush over a prop places none", 2.0f, 150.0f, 1, 0},
        {"a circle over its target places none", 6.0f, 150.0f, 3, 0},  // target 2
        {"a circle under its target tops up", 12.0f, 150.0f, 3, 4},     // target 7
        {"no more than forty a call", 100.0f, 2000.0f, 0, 40},
    };
    for (const Case& c : cases) {
        PointToolGame fresh;
        EditorState&  s = scatterTickAll(fresh);
        s.brushRadius    = c.radius;
        s.scatterDensity = c.density;
        std::vector<MapObject>& list = fresh.world().decorProps;
        // Holds three places, so a case may ask for at most three standing props. All lie within 4
        // m of the centre, inside the 6 m and 12 m circles.
        const float             offsets[] = {0.0f, -4.0f, 4.0f};
        for (int i = 0; i < c.standing; ++i) list.push_back({.id = "Crate", .x = 128.0f + offsets[i], .z = 128.0f});
        fresh->scatterProps({128.0f, 128.0f}, false);
        EXPECT_EQ(list.size() - static_cast<size_t>(c.standing), c.added) << c.name;
        if (c.added == 0) {
            EXPECT_EQ(s.scatterRandom, 1u) << c.name << ": no attempt was made";
        }
    }
}

TEST(ScatterTable, RefusedGroundTakesNothingAfterTwoHundredAttempts) {
    struct Case {
        const char*                         name;
        std::function<void(PointToolGame&)> spoil;
    };
    // Each entry spoils the whole circle in one way, so that every attempt is refused for that
    // reason. The steep case sets height equal to x, a slope of 45 degrees.
    const std::vector<Case> cases = {
        {"under water", [](PointToolGame& f) { test::shapeGround(f.terrain(), [](float, float) { return -2.0f; }); }},
        {"steep", [](PointToolGame& f) { test::shapeGround(f.terrain(), [](float x, float) { return x; }); }},
        {"a deck",
         [](PointToolGame& f) { f.terrain().deckMask.assign(static_cast<size_t>(f.terrain().vertexCount()), 1); }},
        {"a track",
         [](PointToolGame& f) {
             Terrain& t = f.terrain();
             t.ensurePaintLayers();
             // Paint belongs to vertices, which number one more than the cells each way, hence the
             // inclusive bounds. Layer 0 is the track layer.
             for (int32_t row = 0; row <= t.depth; ++row)
                 for (int32_t col = 0; col <= t.width; ++col) t.setPaint(col, row, 0, 255);
         }},
        {"occupied cells",
         [](PointToolGame& f) {
             NavGrid& nav = f.world().navGrid;
             // An empty grid would make the assign below fill nothing and the case would test open
             // ground. The assertion leaves just this lambda, and the loop goes on.
             ASSERT_GT(nav.width, 0);
             nav.occupancy.assign(static_cast<size_t>(nav.width) * static_cast<size_t>(nav.depth), 1);
         }},
        {"a town building",
         [](PointToolGame& f) {
             CityState city;
             // 128 cells of 2 m cover 256 m, the whole map. Every cell names building 0, the
             // single entry in the hit point lists below.
             city.gridWidth  = 128;
             city.gridHeight = 128;
             city.cellSize   = 2.0f;
             city.cellBuilding.assign(128u * 128u, 0);
             city.hitPoints    = {100.0f};
             city.maxHitPoints = {100.0f};
             f.world().registry.ctx().insertOrAssign(std::move(city));
         }},
        {"crowded",
         [](PointToolGame& f) {
             // The prop stands 22 m from the centre and outside the circle, so the radius is below
             // 22 m and no spot in the circle is 44 m or more from it. A spacing of 50 m therefore
             // refuses them all.
             f->editor.scatterSpacing = 50.0f;
             f.world().decorProps.push_back({.id = "Crate", .x = 128.0f, .z = 150.0f});  // outside the circle
         }},
    };
    for (const Case& c : cases) {
        PointToolGame fresh;
        EditorState&  s = scatterTickAll(fresh);
        c.spoil(fresh);
        const size_t before = fresh.world().decorProps.size();
        fresh->sceneryProps.assign(1, SceneryProp{});
        fresh->scatterProps({128.0f, 128.0f}, false);
        EXPECT_EQ(fresh.world().decorProps.size(), before) << c.name;
        EXPECT_EQ(fresh->sceneryProps.size(), 1u) << c.name << ": nothing rebuilt";
        // Two draws an attempt: a refused one draws nothing more.
        EXPECT_EQ(s.scatterRandom, scatterStateAfterDraws(1u, 400)) << c.name;
    }
}

// Track paint refuses a spot, but other paint must not, and ground whose paint layers are empty
// must be read as unpainted. Both cases reach the full seven props of the default brush.
TEST(ScatterTable, PaintWithoutTrackAndNoPaintLayersBothScatter) {
    for (const bool layers : {false, true}) {
        PointToolGame fresh;
        scatterTickAll(fresh);
        Terrain& t = fresh.terrain();
        if (layers) {
            t.ensurePaintLayers();
            for (int32_t row = 0; row <= t.depth; ++row)
                for (int32_t col = 0; col <= t.width; ++col) t.setPaint(col, row, 1, 255);
        } else {
            for (std::vector<uint32_t>& layer : t.paintLayers) layer.clear();
        }
        fresh->scatterProps({128.0f, 128.0f}, false);
        EXPECT_EQ(fresh.world().decorProps.size(), 7u) << (layers ? "paint without track" : "no paint layers");
    }
}

// Spots drawn beyond the map are moved to the limit 4 m inside it, and the spacing is tested on
// the moved spot. The target of about 565 is capped at 40.
TEST_F(ScatterTool, BrushOverTheEdgePilesAlongItKeepingTheSpacing) {
    st().brushRadius    = 30.0f;
    st().scatterDensity = 2000.0f;
    st().scatterSpacing = 2.0f;
    scatter({1.0f, 1.0f});
    ASSERT_FALSE(props().empty());
    size_t onEdge = 0;
    for (size_t i = 0; i < props().size(); ++i) {
        const MapObject& prop = props()[i];
        EXPECT_GE(prop.x, 4.0f);
        EXPECT_GE(prop.z, 4.0f);
        // Exact comparison works because a spot moved to the limit takes the value 4 itself.
        onEdge += prop.x == 4.0f || prop.z == 4.0f ? 1u : 0u;
        for (size_t j = 0; j < i; ++j) EXPECT_GE(scatterDistance(prop, {props()[j].x, props()[j].z}), 2.0f);
    }
    EXPECT_GE(onEdge, 2u) << "three quarters of the brush lie off the map";
}

//-----------------------------------------------------------------------------
// Clear
//-----------------------------------------------------------------------------

TEST(ScatterCircle, StrictlyInsideAndNotRoadTilesGoLastInOrder) {
    Rules      rules;
    MatchWorld world(rules);
    world.decorClearances.push_back({100.0f, 100.0f, 6.0f, 6.0f});
    // From the centre, b is 1 m away, d 5 m, c exactly 10 m and e 30 m. Although b is within the 6
    // m clearance it goes, so a road tile is told by its position matching the clearance, not by
    // lying inside it.
    std::vector<MapObject> list = {
        {.id = "a", .x = 100.0f, .z = 100.0f},  // the road tile's model
        {.id = "b", .x = 101.0f, .z = 100.0f},
        {.id = "c", .x = 110.0f, .z = 100.0f},  // exactly on the rim: stays
        {.id = "d", .x = 100.0f, .z = 95.0f},
        {.id = "e", .x = 130.0f, .z = 100.0f},
    };
    // Nothing is erased here: the props to keep are moved to the front and the returned iterator
    // marks where the others begin. The tail must stay readable and in order, which the check for
    // "bd" relies on.
    const auto end = removePropsInCircle(list, world, {100.0f, 100.0f}, 10.0f);
    ASSERT_EQ(end - list.begin(), 3);
    std::string kept, gone;
    for (auto it = list.begin(); it != list.end(); ++it) (it < end ? kept : gone) += it->id;
    EXPECT_EQ(kept, "ace");
    EXPECT_EQ(gone, "bd");
}

TEST_F(ScatterTool, ClearingLeavesRoadTilesAndClearsAnyPick) {
    addRoadTile({126.0f, 126.0f});
    props().push_back({.id = "Tree", .x = 130.0f, .z = 128.0f});
    props().push_back({.id = "Crate", .x = 200.0f, .z = 200.0f});
    props().push_back({.id = "Crate", .x = 120.0f, .z = 128.0f});
    g.world().farms.push_back({.outline = {{0.0f, 0.0f}, {50.0f, 0.0f}, {50.0f, 50.0f}}});
    // The picked farm isn't touched by the brush, yet the pick is dropped: once props have gone,
    // clearing resets the pick whatever its kind.
    st().pick = {PickKind::Farm, 0, kNullEntity};
    markScenery();
    clear({128.0f, 128.0f});
    ASSERT_EQ(props().size(), 2u);
    EXPECT_EQ(props()[0].id, "RoadStraight");
    EXPECT_EQ(props()[1].x, 200.0f);
    EXPECT_EQ(st().pick, Pick{});
    EXPECT_TRUE(sceneryRebuilt());
    EXPECT_EQ(st().undoList.size(), 0u) << "the stroke's press takes the snapshot";
}

TEST_F(ScatterTool, ClearingAnEmptyCircleKeepsThePickAndRebuildsNothing) {
    // The road tile is the one thing inside the circle. As it stays, the stroke removes nothing
    // and must leave the pick, the crate at index 1, alone.
    addRoadTile({128.0f, 128.0f});
    props().push_back({.id = "Crate", .x = 200.0f, .z = 200.0f});
    st().pick = {PickKind::Prop, 1, kNullEntity};
    markScenery();
    clear({128.0f, 128.0f});
    EXPECT_EQ(props().size(), 2u);
    EXPECT_EQ(st().pick, (Pick{PickKind::Prop, 1, kNullEntity}));
    EXPECT_FALSE(sceneryRebuilt());
}

//-----------------------------------------------------------------------------
// Undo
//-----------------------------------------------------------------------------

TEST_F(ScatterTool, ScatterAndClearAreUndoneByteForByte) {
    test::TempDir scratch;
    EXPECT_TRUE(test::undoRestoresBytes(*g, scratch.path(), [&] {
        // The tool leaves the snapshot to the press that starts a stroke, so the test takes it
        // here; without it there would be nothing to go back to.
        g->pushUndo();
        scatter({100.0f, 100.0f});
    }));
    EXPECT_TRUE(test::undoRestoresBytes(*g, scratch.path(), [&] {
        g->pushUndo();
        clear({100.0f, 100.0f});
    }));
}

}  // namespace
}  // namespace bkn
