/*
 * Checks what the editor overlay hands to the renderer for a given editor state, without drawing a
 * picture. The tests on single drawing routines empty ringInstances themselves, call one routine
 * and read the instances back. The tests on the whole overlay set up the world, camera and editor
 * first, then call overlayMarks, which empties the lists, runs drawEditorOverlay and turns the
 * ring instances into OverlayMark values. Markers are then told apart by colour, size and place,
 * so an expected count holds just as long as no other marker shares the colour and size asked for.
 */
#include "editor/tools/editor_overlay.h"

#include "base/numbers.h"
#include "render/model_draw.h"
#include "render/team_colours.h"
#include "pick_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bkn {
namespace {

// One marker as the world pass gets it: where, how big and in what colour.
struct OverlayMark {
    // World x and z; the second component is z, so code that reads at.y means z and not height.
    glm::vec2 at{0.0f};
    float     y = 0.0f;
    // The scale on the model's x axis, which stands for the whole marker because markers are
    // scaled evenly and not turned.
    float     size = 0.0f;
    glm::vec4 colour{0.0f};
};

// Compares channel by channel with a tolerance, since faded colours are products of floats. At
// 1e-4 it still separates colours that differ just in alpha, such as 0.45 and 0.5.
bool overlayColourIs(const glm::vec4& a, const glm::vec4& b) {
    for (int32_t i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-4f) return false;
    return true;
}

// The markers one call of the overlay appends.
std::vector<OverlayMark> overlayMarks(Game& game) {
    // The drawing code appends, so without these two clears marks of an earlier call would be
    // counted again. The box primitives are left as they are; a test that reads those has to clear
    // them itself.
    game.renderer.ringInstances.clear();
    game.renderer.decals.clear();
    game.drawEditorOverlay();
    std::vector<OverlayMark> marks;
    // The matrix is stored column by column: elements 12, 13 and 14 are the translation and
    // element 0 is the x scale.
    for (const MeshInstance& m : game.renderer.ringInstances)
        marks.push_back({{m.model[12], m.model[14]}, m.model[13], m.model[0],
                         {m.color[0], m.color[1], m.color[2], m.color[3]}});
    return marks;
}

// Keeps the order in which the markers were drawn, so callers may use front(), back() and indices
// to check the drawing order.
std::vector<OverlayMark> overlayMarksWhere(const std::vector<OverlayMark>& marks,
                                           const std::function<bool(const OverlayMark&)>& keep) {
    std::vector<OverlayMark> kept;
    for (const OverlayMark& m : marks)
        if (keep(m)) kept.push_back(m);
    return kept;
}

std::vector<OverlayMark> overlayMarksIn(const std::vector<OverlayMark>& marks, const glm::vec4& colour) {
    return overlayMarksWhere(marks, [&](const OverlayMark& m) { return overlayColourIs(m.colour, colour); });
}

// Returns the first marker within 1 mm of the place, or null if there is none. The pointer leads
// into the given vector, so that vector must outlive it and stay unchanged.
const OverlayMark* overlayMarkAt(const std::vector<OverlayMark>& marks, glm::vec2 at) {
    for (const OverlayMark& m : marks)
        if (glm::length(m.at - at) < 1e-3f) return &m;
    return nullptr;
}

// The three white colours below differ in alpha alone: 0.95 for handles, 0.9 for drawn points and
// lines, 0.4 for the closing line. Changing one alpha to match another would mix up the counts.
const glm::vec4 kOverlayPickColour{0.3f, 0.95f, 1.0f, 0.95f};
const glm::vec4 kOverlayHandleColour{1.0f, 1.0f, 1.0f, 0.95f};
const glm::vec4 kOverlayDrawnColour{1.0f, 1.0f, 1.0f, 0.9f};
const glm::vec4 kOverlayClosingColour{1.0f, 1.0f, 1.0f, 0.4f};

// A blank world of the given side in the editor, with the cursor on the ground at its middle.
class EditorOverlay : public ::testing::Test {
protected:
    // Declared before game, because members are initialised in order and the reference is bound to
    // a part of w.
    test::PickWorld w;
    Game&           game = w.game;

    void SetUp() override {
        // Dot spacings and the land use radius depend on this distance, so expected counts below
        // rest on it. Tests that need other values set them before they call overlayMarks.
        game.camera.distance = 80.0f;
        game.camera.focus = {64.0f, 64.0f};
        cursorAt({64.0f, 64.0f});
    }
    // The blank world made again with this many 2 m cells a side.
    void worldOfCells(int32_t cells) {
        // The old world is destroyed here, so references into it, such as one to its terrain, must
        // not be kept across this call.
        game.world = std::make_unique<MatchWorld>(w.rules);
        buildMatchWorld(*game.world, 1u, true, cells, nullptr);
        // Moves the starts far off the map, so that their rings cannot fall among the markers a
        // test looks for. A test that needs a start sets it again after this call.
        game.world->starts.fill(glm::vec2(-1000.0f));
    }
    // Sets the place and the flag together, since the marker at the cursor is drawn just while the
    // cursor is on the ground.
    void cursorAt(glm::vec2 at) {
        game.editor.cursorGround = at;
        game.editor.cursorOnGround = true;
    }
};

//-----------------------------------------------------------------------------
// Drawing routines
//-----------------------------------------------------------------------------

TEST_F(EditorOverlay, MarkersStandAboveTheSurface) {
    // Different x and z values, so that a swap of the two would show.
    const glm::vec2 at(30.0f, 40.0f);
    game.renderer.ringInstances.clear();
    game.drawMarker(at, 2.5f, {0.1f, 0.2f, 0.3f, 0.4f});
    ASSERT_EQ(game.renderer.ringInstances.size(), 1u);
    const MeshInstance& m = game.renderer.ringInstances[0];
    // Column by column: the size 2.5 on the diagonal, then the translation, which is the ground
    // height at the place plus 0.4 m.
    const float expected[16] = {2.5f, 0, 0, 0, 0, 2.5f, 0, 0, 0, 0, 2.5f, 0,
                                at.x, game.world->terrain.heightAt(at.x, at.y) + 0.4f, at.y, 1.0f};
    for (int32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.model[i], expected[i]) << i;
    EXPECT_TRUE(overlayColourIs({m.color[0], m.color[1], m.color[2], m.color[3]}, {0.1f, 0.2f, 0.3f, 0.4f}));
    for (const float e : m.extra) EXPECT_EQ(e, 0.0f);
}

TEST_F(EditorOverlay, DottedLinesAndSides) {
    const glm::vec4 colour(1.0f, 0.0f, 0.0f, 1.0f);
    struct Case {
        const char*        name;
        std::function<void()> draw;
        std::vector<float> xs;     // dot positions along x, in order
        std::vector<float> sizes;
    };
    // A plain dotted line puts a dot of 0.5 m every 3 m from its start: 9 m gives 3 steps and 4
    // dots, while 8 m gives 2 whole steps and stops at x = 16, short of the end at 18. In the gate
    // case the middle is x = 20 and the gate reaches 3 m either way, so the dots at 18 and 22 are
    // halved and those at 14 and 26 are not.
    const std::vector<Case> cases = {
        {"zero-length line: one dot", [&] { game.drawDottedLine({10, 10}, {10, 10}, colour); }, {10}, {0.5f}},
        {"9 m line: both ends", [&] { game.drawDottedLine({10, 10}, {19, 10}, colour); }, {10, 13, 16, 19},
         {0.5f, 0.5f, 0.5f, 0.5f}},
        {"8 m line: no dot past the end", [&] { game.drawDottedLine({10, 10}, {18, 10}, colour); }, {10, 13, 16},
         {0.5f, 0.5f, 0.5f}},
        {"side with a 6 m gate in its middle",
         [&] { game.drawDottedSide({10, 10}, {30, 10}, colour, 4.0f, 0.8f, 6.0f); }, {10, 14, 18, 22, 26, 30},
         {0.8f, 0.8f, 0.4f, 0.4f, 0.8f, 0.8f}},
        {"side without a gate", [&] { game.drawDottedSide({10, 10}, {20, 10}, colour, 5.0f, 0.8f, 0.0f); },
         {10, 15, 20}, {0.8f, 0.8f, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.renderer.ringInstances.clear();
        c.draw();
        const auto& rings = game.renderer.ringInstances;
        // Stops the test on a wrong count, because the loop below uses the same index for the
        // rings and the expected values.
        ASSERT_EQ(rings.size(), c.xs.size());
        for (size_t i = 0; i < rings.size(); ++i) {
            EXPECT_NEAR(rings[i].model[12], c.xs[i], 1e-4f);
            EXPECT_NEAR(rings[i].model[14], 10.0f, 1e-4f);
            EXPECT_FLOAT_EQ(rings[i].model[0], c.sizes[i]);
        }
    }
}

TEST_F(EditorOverlay, BoxesOutlinesAndFieldCorners) {
    game.renderer.ringInstances.clear();
    // The sides are drawn one by one, so a corner gets a dot from both sides that meet there: 3 +
    // 3 + 2 + 2 = 10.
    game.drawDottedBox({10, 10}, {16, 13}, {1, 1, 1, 1});
    // 6 m sides give three dots each, 3 m sides two.
    EXPECT_EQ(game.renderer.ringInstances.size(), 10u);

    // A 6 x 4 m footprint facing +x: dots every 1.5 m round it, its front 2.2 m ahead.
    game.renderer.ringInstances.clear();
    // At this heading the 6 m width lies along z and the 4 m depth along x. A 6 m side takes 6 /
    // 1.5 + 1 = 5 dots, a 4 m side 2 whole steps and so 3 dots; the last marker is the front.
    game.drawFootprintOutline({50, 50}, {6, 4}, 0.5f * kPi, {1, 1, 1, 1});
    const auto& rings = game.renderer.ringInstances;
    ASSERT_EQ(rings.size(), 5u + 3u + 5u + 3u + 1u);
    // Stops one short of the end, as the last marker is the front and lies off the rectangle.
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        EXPECT_FLOAT_EQ(rings[i].model[0], 0.45f);
        // On the rectangle 2 m either side of the centre along x and 3 m along z.
        const float dx = std::fabs(rings[i].model[12] - 50.0f), dz = std::fabs(rings[i].model[14] - 50.0f);
        // The larger of the two ratios is 1 exactly on the outline. A dot at (52, 51.5) gives 2 /
        // 2 = 1 and 1.5 / 3 = 0.5, so 1; a dot inside would give less and one outside more.
        EXPECT_NEAR(std::max(dx / 2.0f, dz / 3.0f), 1.0f, 1e-4f);
    }
    EXPECT_FLOAT_EQ(rings.back().model[0], 0.9f);
    EXPECT_NEAR(rings.back().model[12], 52.2f, 1e-4f);
    EXPECT_NEAR(rings.back().model[14], 50.0f, 1e-4f);

    MapField field;
    field.x = 100.0f;
    field.z = 50.0f;
    field.halfLength = 20.0f;
    field.halfWidth = 10.0f;
    // A quarter turn lays the length along z and the width along x: x runs over 100 - 10 to 100 +
    // 10 and z over 50 - 20 to 50 + 20.
    field.angle = 0.5f * kPi;
    const std::array<glm::vec2, 4> corners = fieldRectCorners(field);
    // Compared index by index, so the order round the rectangle counts as well as the places.
    const glm::vec2 expected[4] = {{110, 30}, {110, 70}, {90, 70}, {90, 30}};
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(glm::length(corners[i] - expected[i]), 0.0f, 1e-4f) << i;
    EXPECT_EQ(fieldOutline(field).size(), 4u);
    // A field with its own shape is outlined by those points instead of the rectangle. They are
    // world positions already: (2, 7) comes back as it is, not moved by the field's centre at
    // (100, 50).
    field.shape = {{0, 0}, {5, 0}, {5, 5}, {2, 7}, {0, 5}};
    EXPECT_EQ(fieldOutline(field).size(), 5u);
    EXPECT_EQ(fieldOutline(field)[3], glm::vec2(2, 7));

    // The second argument asks for an alpha, but kind 3 stays at 0.5 although 0.2 is given. Kinds
    // 4 and 9 both come out white, 9 with the alpha it was given.
    EXPECT_TRUE(overlayColourIs(boundaryKindColour(0), {0.35f, 0.9f, 0.35f, 0.95f}));
    EXPECT_TRUE(overlayColourIs(boundaryKindColour(3, 0.2f), {0.75f, 0.75f, 0.75f, 0.5f}));
    EXPECT_TRUE(overlayColourIs(boundaryKindColour(4), {1, 1, 1, 0.7f}));
    EXPECT_TRUE(overlayColourIs(boundaryKindColour(9, 0.45f), {1, 1, 1, 0.45f}));
}

TEST_F(EditorOverlay, LotSidesTakeTheirKindsAndGate) {
    MapArea area;
    area.points = {{10, 10}, {20, 10}, {20, 20}};
    area.edges = {EdgeKind::Hedge, EdgeKind::Wall};  // the third side has no byte: none
    // An index into the sides: side 0 runs from the first point to the second, so the middle of
    // the gate is at (15, 10).
    area.gate = 0;
    area.gateWidth = 4.0f;
    game.editor.highlightedLotSide = 1;
    game.renderer.ringInstances.clear();
    // With the last argument true the sides take the colours of their kinds, and the colour passed
    // in is not used for them.
    game.drawLotSides(area, {0, 0, 1, 1}, 2.5f, true);
    std::vector<OverlayMark> marks;
    for (const MeshInstance& m : game.renderer.ringInstances)
        marks.push_back({{m.model[12], m.model[14]}, 0, m.model[0], {m.color[0], m.color[1], m.color[2], m.color[3]}});
    const auto hedge = overlayMarksIn(marks, boundaryKindColour(0));
    const auto wall = overlayMarksIn(marks, boundaryKindColour(2));
    const auto none = overlayMarksIn(marks, boundaryKindColour(3));
    // A side of 10 m with a dot every 2.5 m has 4 steps and so 5 dots. The slanted side has 5
    // whole steps in its 14.1 m and so 6 dots.
    ASSERT_EQ(hedge.size(), 5u);
    ASSERT_EQ(wall.size(), 5u);
    EXPECT_EQ(none.size(), 6u);  // 14.1 m
    // The gate on side 0 halves the dots within 2 m of its middle.
    EXPECT_FLOAT_EQ(hedge[1].size, 0.5f);
    // The dots lie at x = 10, 12.5, 15, 17.5 and 20. The one at 15 is in the gate; its neighbours
    // are 2.5 m from the middle, beyond the 2 m the gate reaches.
    EXPECT_FLOAT_EQ(hedge[2].size, 0.25f);
    EXPECT_FLOAT_EQ(hedge[3].size, 0.5f);
    for (const OverlayMark& m : wall) EXPECT_FLOAT_EQ(m.size, 0.9f);  // the highlighted side

    game.renderer.ringInstances.clear();
    game.drawLotSides(area, {0, 0, 1, 1}, 2.5f, false);
    for (const MeshInstance& m : game.renderer.ringInstances) {
        EXPECT_TRUE(overlayColourIs({m.color[0], m.color[1], m.color[2], m.color[3]}, {0, 0, 1, 1}));
        // Side 1 is still highlighted in the editor state, yet no dot of 0.9 m may appear when the
        // sides are drawn in one colour. The gate still halves its dot.
        EXPECT_TRUE(m.model[0] == 0.5f || m.model[0] == 0.25f);
    }
}

//-----------------------------------------------------------------------------
// The overlay
//-----------------------------------------------------------------------------

TEST_F(EditorOverlay, InactiveEditorDrawsNothing) {
    // The state below would draw a grid, points and a pick, so an empty result can come from this
    // flag alone. The second half switches it on with the rest unchanged.
    game.editor.active = false;
    game.editor.snapToGrid = true;
    game.editor.tool = EditorTool::LandUse;
    game.editor.drawPoints = {{10, 10}, {20, 20}};
    w.prop("Tree", {20, 20});
    game.editor.pick = {PickKind::Prop, 0, kNullEntity};
    EXPECT_TRUE(overlayMarks(game).empty());
    EXPECT_TRUE(game.renderer.decals.empty());

    game.editor.active = true;
    EXPECT_FALSE(overlayMarks(game).empty());
}

TEST_F(EditorOverlay, SnapGridSpan) {
    struct Case {
        const char* name;
        int32_t     cells;
        float       distance;
        float       spacing;
        glm::vec2   cursor;
        // The grid is centred on the crossing nearest the cursor and cut off at the map's edges.
        // With the cursor at 64 and 10 m spacing, 64 / 10 = 6.4 rounds to 6, so the centre is 60
        // and 4 steps reach 20 and 100. At the north-west corner the centre is 0 and the half
        // below zero is dropped. With 0.5 m spacing the grid takes 16 steps, 8 m, each way.
        float       firstX, lastX, firstZ, lastZ;
    };
    const Case cases[] = {
        {"close: 4 steps each way", 64, 20.0f, 10.0f, {64, 64}, 20, 100, 20, 100},
        {"far: 16 steps each way", 256, 1000.0f, 10.0f, {256, 256}, 100, 420, 100, 420},
        // 124 / 8 = 15.5 rounds away from zero to 16: x runs 96..160, of which 128, the edge, is the last.
        {"at the east edge", 64, 20.0f, 8.0f, {124, 64}, 96, 128, 32, 96},
        {"at the north-west corner", 64, 20.0f, 10.0f, {2, 3}, 0, 40, 0, 40},
        {"spacing below 0.5 m counts as 0.5 m", 64, 20.0f, 0.2f, {64, 64}, 56, 72, 56, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the world just when the size changes, so the first case uses the one from SetUp
        // and the case after the 256-cell one gets a new small world.
        if (game.world->terrain.width != c.cells) worldOfCells(c.cells);
        game.camera.distance = c.distance;
        game.editor.snapSpacing = c.spacing;
        cursorAt(c.cursor);
        game.editor.snapToGrid = true;
        // Alpha is ignored here because the dots fade towards the rim. The marker at the snapped
        // cursor is yellow and so stays out.
        const auto white = overlayMarksWhere(overlayMarks(game), [](const OverlayMark& m) {
            return m.colour.r == 1.0f && m.colour.g == 1.0f && m.colour.b == 1.0f;
        });
        // The distinct column and row positions. Exact float comparison works since multiples of
        // 10, 8 and 0.5 in this range are exact in a float.
        std::set<float> xs, zs;
        for (const OverlayMark& m : white) {
            xs.insert(m.at.x);
            zs.insert(m.at.y);
        }
        ASSERT_FALSE(xs.empty());
        // The same lower limit as the grid's own; without it the 0.2 m case would expect far too
        // many columns.
        const float g = std::max(0.5f, c.spacing);
        EXPECT_FLOAT_EQ(*xs.begin(), c.firstX);
        EXPECT_FLOAT_EQ(*xs.rbegin(), c.lastX);
        EXPECT_FLOAT_EQ(*zs.begin(), c.firstZ);
        EXPECT_FLOAT_EQ(*zs.rbegin(), c.lastZ);
        const size_t columns = static_cast<size_t>(std::lround((c.lastX - c.firstX) / g)) + 1;
        const size_t rows = static_cast<size_t>(std::lround((c.lastZ - c.firstZ) / g)) + 1;
        EXPECT_EQ(xs.size(), columns);
        EXPECT_EQ(zs.size(), rows);
        // Together with the two counts above this shows a full grid without doubled dots: 9
        // columns and 9 rows must give 81 markers.
        EXPECT_EQ(white.size(), columns * rows);
        EXPECT_EQ(overlayMarksIn(overlayMarks(game), {1.0f, 0.85f, 0.3f, 0.9f}).size(), 1u);  // the snapped cursor

        // Off the ground the marker at the snapped cursor goes away. The next case puts the flag
        // back through cursorAt.
        game.editor.cursorOnGround = false;
        EXPECT_TRUE(overlayMarksIn(overlayMarks(game), {1.0f, 0.85f, 0.3f, 0.9f}).empty());
    }
}

TEST_F(EditorOverlay, SnapGridDotsFadeAndMarkEveryFifthLine) {
    game.camera.distance = 20.0f;  // dots of 0.2 m
    game.editor.snapSpacing = 10.0f;
    game.editor.snapToGrid = true;
    const auto marks = overlayMarks(game);  // centre (60, 60), n = 4
    struct Case {
        glm::vec2 at;
        float     size, alpha;
    };
    const Case cases[] = {
        {{60, 60}, 0.2f, 0.45f},            // the centre
        {{50, 60}, 0.32f, 0.75f * 0.8f},     // x = 50 is a fifth line, one step out
        {{100, 20}, 0.32f, 0.75f * 0.2f},    // x = 100 a fifth line, at the rim
        {{80, 90}, 0.2f, 0.45f * 0.4f},      // three steps out
    };
    for (const Case& c : cases) {
        const OverlayMark* m = overlayMarkAt(marks, c.at);
        ASSERT_NE(m, nullptr) << c.at.x << ", " << c.at.y;
        EXPECT_FLOAT_EQ(m->size, c.size);
        EXPECT_NEAR(m->colour.a, c.alpha, 1e-5f);
    }
    const auto cursor = overlayMarksIn(marks, {1.0f, 0.85f, 0.3f, 0.9f});
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_FLOAT_EQ(cursor[0].size, 0.8f);
}

TEST_F(EditorOverlay, StartsAndTheirBases) {
    game.world->starts[0] = {30, 30};
    game.world->starts[1] = {90, 90};
    const auto marks = overlayMarks(game);
    for (int32_t i = 0; i < 2; ++i) {
        const glm::vec2 at = game.world->starts[static_cast<size_t>(i)];
        // Both rings of a start share its exact place; the first is the start itself, the second
        // the wider and fainter ring of its base.
        const auto here = overlayMarksWhere(marks, [&](const OverlayMark& m) { return m.at == at; });
        ASSERT_EQ(here.size(), 2u);
        EXPECT_FLOAT_EQ(here[0].size, 12.0f);
        EXPECT_TRUE(overlayColourIs(here[0].colour, teamColour(i)));
        EXPECT_FLOAT_EQ(here[1].size, 44.0f);  // a 128 m map
        EXPECT_FLOAT_EQ(here[1].colour.a, 0.35f);
    }
    worldOfCells(200);  // 400 m
    // Set again because the new world has its starts moved away. The base ring grows with the map,
    // from 44 m to 56 m here.
    game.world->starts[0] = {30, 30};
    const auto big =
        overlayMarksWhere(overlayMarks(game), [](const OverlayMark& m) { return m.at == glm::vec2(30, 30); });
    ASSERT_EQ(big.size(), 2u);
    EXPECT_FLOAT_EQ(big[1].size, 56.0f);
}

TEST_F(EditorOverlay, StalePickDrawsNothingWhileMembersAreDrawn) {
    w.prop("Tree", {20, 20}, 1.5f);
    w.prop("Rock", {40, 20}, 0.5f);
    // Just two props exist, so index 7 points past the end, as a pick can after its object has
    // been removed. The overlay must check the index before it uses it.
    game.editor.pick = {PickKind::Prop, 7, kNullEntity};  // gone
    EXPECT_TRUE(overlayMarksIn(overlayMarks(game), kOverlayPickColour).empty());

    // The stale current pick stays in place on purpose: it must not keep the members of the
    // selection from being drawn.
    game.editor.picks = {{PickKind::Prop, 0, kNullEntity}, {PickKind::Prop, 1, kNullEntity}};
    const auto members = overlayMarksIn(overlayMarks(game), kOverlayPickColour);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].at, glm::vec2(20, 20));
    // Twice the 1.5 given to the prop above; the rock with 0.5 gets 1.
    EXPECT_FLOAT_EQ(members[0].size, 3.0f);
    EXPECT_EQ(members[1].at, glm::vec2(40, 20));
    EXPECT_FLOAT_EQ(members[1].size, 1.0f);
}

TEST_F(EditorOverlay, PickSizesAsCurrentPickAndAsMember) {
    game.world->starts[1] = {100, 100};
    Town zone;
    zone.name = "Mill";
    zone.centre = {30, 90};
    zone.radius = 25.0f;
    game.world->towns.push_back(zone);
    TownBuilding house;
    house.x = 70;
    house.z = 30;
    house.width = 6;
    house.depth = 8;
    game.world->townBuildings.push_back(house);
    struct Case {
        const char* name;
        Pick        pick;
        glm::vec2   at;
        // The size expected when the object is the current pick, and when it is one member of a
        // selection. For the building, 5 equals half the diagonal of its 6 x 8 m footprint: 0.5 *
        // sqrt(36 + 64).
        float       current, member;
    };
    const Case cases[] = {
        {"start", {PickKind::Start, 1, kNullEntity}, {100, 100}, 14.0f, 3.0f},
        {"town zone", {PickKind::TownZone, 0, kNullEntity}, {30, 90}, 25.0f, 3.0f},
        {"town building", {PickKind::TownBuilding, 0, kNullEntity}, {70, 30}, 3.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Either pick or picks is filled at a time, so that the two ways of drawing are measured
        // apart.
        game.editor.picks.clear();
        game.editor.pick = c.pick;
        auto marks = overlayMarksIn(overlayMarks(game), kOverlayPickColour);
        // Drops the dots and front marker of a footprint outline, which have the same colour as
        // the ring. The member check below has no such filter, so a member must come without an
        // outline.
        marks = overlayMarksWhere(marks, [](const OverlayMark& m) { return m.size != 0.45f && m.size != 0.9f; });
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].at, c.at);
        EXPECT_FLOAT_EQ(marks[0].size, c.current);

        game.editor.pick = {};
        game.editor.picks = {c.pick};
        marks = overlayMarksIn(overlayMarks(game), kOverlayPickColour);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_FLOAT_EQ(marks[0].size, c.member);
    }
}

TEST_F(EditorOverlay, RoadHandlesGrowUnderTheCursorAndWhileDragged) {
    RoadPath road;
    road.points = {{20, 20}, {60, 20}, {100, 20}};
    game.world->roads.push_back(road);
    game.editor.pick = {PickKind::Road, 0, kNullEntity};
    // A point counts as under the cursor within one handle size. From (60, 20) to (63, 24) it is
    // exactly 5 m and the handle grows from 3 to 5; to (64, 24) it is about 5.7 m and it stays
    // small.
    game.camera.distance = 200.0f;  // handles of 5 m
    struct Case {
        const char* name;
        bool        onGround;
        glm::vec2   cursor;
        int32_t     dragPoint;
        float       sizes[3];
    };
    const Case cases[] = {
        {"cursor on the middle point", true, {63, 24}, -1, {3, 5, 3}},
        {"cursor just beyond reach", true, {64, 24}, -1, {3, 3, 3}},
        {"cursor off the ground", false, {60, 20}, -1, {3, 3, 3}},
        {"last point dragged", true, {0, 0}, 2, {3, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set by hand, because cursorAt would also put the cursor on the ground, which one case
        // must not have.
        game.editor.cursorGround = c.cursor;
        game.editor.cursorOnGround = c.onGround;
        game.editor.dragPoint = c.dragPoint;
        const auto marks = overlayMarks(game);
        const auto handles = overlayMarksIn(marks, kOverlayHandleColour);
        ASSERT_EQ(handles.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(handles[i].at, glm::vec2(road.points[i].x, road.points[i].z));
            EXPECT_FLOAT_EQ(handles[i].size, c.sizes[i]);
        }
        // The line itself: a dot every 4 m along it.
        EXPECT_EQ(overlayMarksIn(marks, kOverlayPickColour).size(), 21u);
    }
}

TEST_F(EditorOverlay, PowerLineSpansLongerThanUsualShowRed) {
    // A span shows red when it is longer than 1.6 times this value: the limit for 50 m is 80 m, so
    // 80 passes and 81 does not. A value of 0 means no limit.
    w.rules.powerLines.findOrAdd("Pylon").Span = 50.0f;
    w.rules.powerLines.findOrAdd("Poles").Span = 0.0f;
    struct Case {
        const char* name;
        const char* kind;
        float       length;
        bool        red;
    };
    const Case cases[] = {
        {"1.6 times the spacing", "Pylon", 80.0f, false},
        {"a little longer", "Pylon", 81.0f, true},
        {"the kind found whatever its case", "pylon", 81.0f, true},
        {"a kind without a spacing", "Poles", 120.0f, false},
        {"a kind the data lacks", "Cables", 120.0f, false},
    };
    game.editor.tool = EditorTool::PowerLine;
    game.editor.cursorOnGround = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.world->powerLines = {{c.kind, {{4, 10}, {4 + c.length, 10}}}};
        const auto marks = overlayMarks(game);
        const auto red = overlayMarksIn(marks, {1.0f, 0.35f, 0.25f, 0.45f});
        const auto usual = overlayMarksIn(marks, {1.0f, 0.85f, 0.3f, 0.45f});
        // The cast rounds down, so 80 m and 81 m both give 41 dots.
        const size_t dots = static_cast<size_t>(c.length / 2.0f) + 1;  // every 2 m at this distance
        EXPECT_EQ(red.size(), c.red ? dots : 0u);
        // The two poles keep the usual colour even when the span between them is red.
        EXPECT_EQ(usual.size(), (c.red ? 0u : dots) + 2u);  // and the two poles
    }
}

TEST_F(EditorOverlay, PickedPowerLineAloneUnlessTheToolIsOn) {
    w.rules.powerLines.findOrAdd("Pylon").Span = 50.0f;
    game.world->powerLines = {{"Pylon", {{10, 10}, {30, 10}}}, {"Pylon", {{10, 50}, {30, 50}}}};
    game.editor.pick = {PickKind::PowerLine, 1, kNullEntity};
    game.editor.cursorOnGround = false;
    auto marks = overlayMarks(game);
    EXPECT_EQ(overlayMarksIn(marks, {1.0f, 0.85f, 0.3f, 0.95f}).size(), 11u);
    EXPECT_EQ(overlayMarksIn(marks, kOverlayHandleColour).size(), 2u);
    // Without the tool, the line that is not picked leaves no trace.
    EXPECT_TRUE(overlayMarksIn(marks, {1.0f, 0.85f, 0.3f, 0.45f}).empty());

    game.editor.tool = EditorTool::PowerLine;
    marks = overlayMarks(game);
    // 11 dots and 2 poles of the other line. The picked one must not be drawn a second time in the
    // faint colour, which would double this count.
    EXPECT_EQ(overlayMarksIn(marks, {1.0f, 0.85f, 0.3f, 0.45f}).size(), 11u + 2u);
    EXPECT_EQ(overlayMarksIn(marks, {1.0f, 0.85f, 0.3f, 0.95f}).size(), 11u);
}

TEST_F(EditorOverlay, PasteFootprintTurnsWithThePaste) {
    struct Case {
        int32_t widthCells, depthCells, turns;
        float   across, deep;
    };
    // Cells are 2 m, so 50 x 30 cells cover 100 x 60 m. An odd number of turns swaps the sides,
    // and a depth of 0 takes the width, which gives a square.
    const Case cases[] = {
        {50, 30, 0, 100, 60},
        {50, 30, 1, 60, 100},
        {50, 30, 2, 100, 60},
        {50, 0, 1, 100, 100},
    };
    game.editor.tool = EditorTool::CopyPaste;
    game.editor.hasCopy = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns);
        game.editor.copy.widthCells = c.widthCells;
        game.editor.copy.depthCells = c.depthCells;
        game.editor.pasteTurns = c.turns;
        const auto box = overlayMarksIn(overlayMarks(game), {1.0f, 0.85f, 0.3f, 0.8f});
        ASSERT_FALSE(box.empty());
        // Starts with the limits the wrong way round, so the first marker sets both.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const OverlayMark& m : box) {
            lo = glm::min(lo, m.at);
            hi = glm::max(hi, m.at);
        }
        EXPECT_FLOAT_EQ(hi.x - lo.x, c.across);
        EXPECT_FLOAT_EQ(hi.y - lo.y, c.deep);
        // The footprint is centred on the cursor, whichever way it is turned.
        EXPECT_EQ(0.5f * (lo + hi), glm::vec2(64, 64));
    }
    // While a box is being dragged for a new copy, its outline takes the place of the paste
    // footprint, even though a copy is still held.
    game.editor.copyBoxDragging = true;
    game.editor.copyBoxFrom = {10, 10};
    const auto marks = overlayMarks(game);
    EXPECT_TRUE(overlayMarksIn(marks, {1.0f, 0.85f, 0.3f, 0.8f}).empty());
    EXPECT_FALSE(overlayMarksIn(marks, {0.3f, 0.95f, 1.0f, 0.9f}).empty());
}

TEST_F(EditorOverlay, ClosingLineOfDrawnShapes) {
    struct Case {
        EditorTool tool;
        size_t     drawn;
        bool       closes;
    };
    // The cursor counts as a further point. Two drawn points and the cursor make a triangle that
    // can close; one point and the cursor are just a line. Boundaries and power lines are open and
    // do not close, however many points they have.
    const Case cases[] = {
        {EditorTool::Farm, 2, true},         {EditorTool::Farm, 1, false},
        {EditorTool::LotArea, 2, true},      {EditorTool::LotArea, 1, false},
        {EditorTool::LandUseArea, 2, true},  {EditorTool::LandUseArea, 1, false},
        {EditorTool::Boundary, 2, false},    {EditorTool::Boundary, 4, false},
        {EditorTool::PowerLine, 2, false},   {EditorTool::PowerLine, 4, false},
    };
    const std::vector<glm::vec2> points = {{10, 10}, {40, 10}, {40, 40}, {25, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        SCOPED_TRACE(c.drawn);
        game.editor.tool = c.tool;
        game.editor.drawPoints.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(c.drawn));
        cursorAt({10, 40});  // the working list ends here
        const auto marks = overlayMarks(game);
        const auto closing = overlayMarksIn(marks, kOverlayClosingColour);
        if (!c.closes) {
            EXPECT_TRUE(closing.empty());
            continue;
        }
        // Dots every 3 m: 30 / 3 + 1 = 11, drawn from the cursor towards the first point.
        ASSERT_EQ(closing.size(), 11u);  // 30 m from the cursor back to the first point
        EXPECT_EQ(closing.front().at, glm::vec2(10, 40));
        EXPECT_EQ(closing.back().at, glm::vec2(10, 10));
    }
}

TEST_F(EditorOverlay, FieldPreviewLineToTheCursor) {
    game.editor.tool = EditorTool::Field;
    game.editor.drawPoints = {{10, 10}};
    cursorAt({40, 10});
    const auto drawn = overlayMarksIn(overlayMarks(game), kOverlayDrawnColour);
    // The size separates the dots of the line from the larger point markers, which have the same
    // colour.
    const auto line = overlayMarksWhere(drawn, [](const OverlayMark& m) { return m.size == 0.5f; });
    ASSERT_EQ(line.size(), 11u);
    EXPECT_EQ(line.front().at, glm::vec2(10, 10));
    EXPECT_EQ(line.back().at, glm::vec2(40, 10));
    // The drawn point, and the cursor's own preview.
    EXPECT_EQ(overlayMarksWhere(drawn, [](const OverlayMark& m) { return m.size == 1.5f; }).size(), 2u);
}

TEST_F(EditorOverlay, CursorOverThePanelsAddsNoPreviewAndNoPoint) {
    struct Case {
        EditorTool tool;
        float      previewSize;
    };
    const Case cases[] = {{EditorTool::Farm, 1.5f}, {EditorTool::SupplyCache, 7.0f}, {EditorTool::Woods, 12.0f}};
    // Far from the drawn points at z = 10, so a marker within 1 m of it must belong to the cursor.
    const glm::vec2 cursor(90, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        game.editor.tool = c.tool;
        game.editor.drawPoints = c.tool == EditorTool::Farm ? std::vector<glm::vec2>{{10, 10}, {30, 10}}
                                                            : std::vector<glm::vec2>{};
        cursorAt(cursor);
        const auto near = [&](const std::vector<OverlayMark>& marks) {
            return overlayMarksWhere(marks, [&](const OverlayMark& m) { return glm::length(m.at - cursor) < 1.0f; });
        };
        game.editor.uiHasMouse = false;
        auto marks = overlayMarks(game);
        // With the farm tool the preview lines end at the cursor too; asking for the size picks
        // out the one ring among their dots.
        EXPECT_EQ(overlayMarksWhere(near(marks), [&](const OverlayMark& m) { return m.size == c.previewSize; }).size(),
                  1u);

        // The cursor still counts as on the ground, so this flag alone has to hold back the
        // preview and the point it would add.
        game.editor.uiHasMouse = true;
        marks = overlayMarks(game);
        EXPECT_TRUE(near(marks).empty());
        if (c.tool == EditorTool::Farm) {
            // Only the two drawn points and the line between them.
            EXPECT_EQ(overlayMarksIn(marks, kOverlayDrawnColour).size(), 2u + 7u);
            EXPECT_TRUE(overlayMarksIn(marks, kOverlayClosingColour).empty());
        }
    }
    game.editor.uiHasMouse = false;
}

TEST_F(EditorOverlay, CursorPreviewByTool) {
    UnitDef tank;
    tank.id = "Tank";
    tank.Radius = 3.0f;
    tank.Length = 10.0f;
    // The list holds a pointer to the local definition, so tank must live until the last draw of
    // this test.
    game.editor.toolLists.units = {&tank};
    game.editor.placeHeading = 0.5f * kPi;  // facing +x
    game.editor.chosenStart = 1;
    game.editor.chosenOwner = -1;
    game.editor.harbourWidth = 12.0f;
    game.editor.brushRadius = 9.0f;
    struct Case {
        const char* name;
        EditorTool  tool;
        glm::vec2   at;
        float       size;
        glm::vec4   colour;
    };
    // The road tile goes to the nearest multiple of 12: 64 / 12 = 5.33 rounds to 5, which is 60.
    // The harbour wall shows half of its 12 m width and the brush tools show brushRadius as it is.
    const Case cases[] = {
        {"start", EditorTool::Start, {64, 64}, 12.0f, {teamColour(1).r, teamColour(1).g, teamColour(1).b, 0.8f}},
        {"supply cache", EditorTool::SupplyCache, {64, 64}, 7.0f, {0.95f, 0.8f, 0.3f, 0.9f}},
        {"road tile on its 12 m grid", EditorTool::RoadTile, {60, 60}, 8.4f, {0.9f, 0.9f, 0.9f, 0.8f}},
        {"prop without a prefab", EditorTool::Prop, {64, 64}, 2.0f, {0.6f, 1.0f, 0.6f, 0.9f}},
        {"harbour wall", EditorTool::HarbourWall, {64, 64}, 6.0f, {0.8f, 0.8f, 0.85f, 0.9f}},
        {"unit without an owner", EditorTool::Unit, {64, 64}, 3.0f, {1.0f, 0.4f, 0.4f, 0.9f}},
        {"brush", EditorTool::Smooth, {64, 64}, 9.0f, {1.0f, 1.0f, 1.0f, 0.7f}},
        {"measure takes the brush ring", EditorTool::Measure, {64, 64}, 9.0f, {1.0f, 1.0f, 1.0f, 0.7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.editor.tool = c.tool;
        // Leaves out markers at negative x, where worldOfCells puts the starts, so that front() is
        // the ring at the cursor. Further marks, such as the dots to a unit's front, may follow
        // it.
        const auto marks = overlayMarksWhere(overlayMarks(game), [](const OverlayMark& m) { return m.at.x > 0.0f; });
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks.front().at, c.at);
        EXPECT_FLOAT_EQ(marks.front().size, c.size);
        EXPECT_TRUE(overlayColourIs(marks.front().colour, c.colour));
    }
    for (const EditorTool tool : {EditorTool::Select, EditorTool::Crop, EditorTool::TownBuilding}) {
        game.editor.tool = tool;
        EXPECT_TRUE(overlayMarksWhere(overlayMarks(game), [](const OverlayMark& m) { return m.at.x > 0.0f; }).empty());
    }

    // The unit's front: a dotted line 6 m ahead along its heading.
    game.editor.tool = EditorTool::Unit;
    const auto front = overlayMarksWhere(overlayMarks(game), [](const OverlayMark& m) { return m.size == 0.5f; });
    // 6 m at one dot every 3 m: x = 64, 67 and 70.
    ASSERT_EQ(front.size(), 3u);
    EXPECT_NEAR(glm::length(front.back().at - glm::vec2(70, 64)), 0.0f, 1e-4f);

    // Ctrl with a brush: a line from the last place brushed.
    bool keys[kKeyCount] = {};
    keys[SDL_SCANCODE_RCTRL] = true;
    // The input keeps a pointer to this local array, so it must be set back to null before the
    // test ends; the fixture and its game outlive the array.
    game.input.keysHeld = keys;
    game.editor.tool = EditorTool::Smooth;
    game.editor.lastBrushed = {64, 34};
    // From (64, 34) to the cursor at (64, 64) is 30 m, so 11 dots.
    EXPECT_EQ(overlayMarksIn(overlayMarks(game), {1.0f, 1.0f, 1.0f, 0.5f}).size(), 11u);
    // Negative coordinates mean that nothing has been brushed yet, so there is no place to draw a
    // line from.
    game.editor.lastBrushed = {-1, -1};
    EXPECT_TRUE(overlayMarksIn(overlayMarks(game), {1.0f, 1.0f, 1.0f, 0.5f}).empty());
    game.editor.lastBrushed = {64, 34};
    game.editor.tool = EditorTool::Lake;  // not a brush
    EXPECT_TRUE(overlayMarksIn(overlayMarks(game), {1.0f, 1.0f, 1.0f, 0.5f}).empty());
    game.input.keysHeld = nullptr;
}

TEST_F(EditorOverlay, CivilianBuildingPreviewFacesOneWayOrTheOther) {
    BuildingDef house;
    house.id = "CivHouse";
    house.Size = {6.0f, 4.0f};
    house.Civilian = true;
    game.editor.toolLists.civilianBuildings = {&house};
    game.editor.tool = EditorTool::Building;
    struct Case {
        float heading, shown;
    };
    // The preview shows just two headings: 0, or half a turn from a quarter turn up to but not
    // including three quarters. So 1.5, a little below a quarter turn of about 1.571, still shows
    // 0, and 4.0 shows half a turn.
    const Case cases[] = {{0.0f, 0.0f}, {1.5f, 0.0f}, {0.5f * kPi, kPi}, {4.0f, kPi}, {1.5f * kPi, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        game.editor.placeHeading = c.heading;
        auto& ghosts = game.renderer.primitiveInstances[kPrimitiveBox][kCategoryBlended];
        // overlayMarks does not clear this list, so without this the slabs of earlier cases would
        // add up.
        ghosts.clear();
        overlayMarks(game);
        ASSERT_EQ(ghosts.size(), 1u);
        const MeshInstance& slab = ghosts[0];
        // The slab's x axis is the footprint's width turned by the shown heading.
        EXPECT_NEAR(slab.model[0], 6.0f * std::cos(c.shown), 1e-4f);
        EXPECT_NEAR(slab.model[2], -6.0f * std::sin(c.shown), 1e-4f);
        // Snapped with heading 0 in all the cases: half a turn leaves the footprint's sides along
        // the same axes.
        const glm::vec2 snapped = game.world->snapStructurePosition(house, {64, 64}, 0.0f);
        EXPECT_NEAR(slab.model[12], snapped.x, 1e-4f);
        EXPECT_NEAR(slab.model[14], snapped.y, 1e-4f);
        EXPECT_TRUE(overlayColourIs({slab.color[0], slab.color[1], slab.color[2], slab.color[3]},
                                    {0.4f, 1.0f, 0.5f, 0.5f}));
    }
    // With an owner chosen the tool no longer takes its building from the civilian list, so the
    // house must not show.
    game.editor.chosenOwner = 0;  // an owned structure: none listed
    game.renderer.primitiveInstances[kPrimitiveBox][kCategoryBlended].clear();
    overlayMarks(game);
    EXPECT_TRUE(game.renderer.primitiveInstances[kPrimitiveBox][kCategoryBlended].empty());
}

TEST_F(EditorOverlay, RoadPreviewFollowsBothEdges) {
    game.editor.tool = EditorTool::Road;
    game.editor.roadKind = 0;  // a country road, 3.4 m either side
    game.editor.drawPoints = {{20, 50}};
    cursorAt({40, 50});
    // The size picks out the dots on the two edges from the other markers in the same colour.
    const auto edges = overlayMarksWhere(overlayMarksIn(overlayMarks(game), kOverlayDrawnColour),
                                         [](const OverlayMark& m) { return m.size == 0.35f; });
    ASSERT_FALSE(edges.empty());
    // The dots come in pairs, one on either edge, so an odd count means that an edge lost one. The
    // end at x = 40 itself gets none.
    EXPECT_EQ(edges.size() % 2, 0u);
    for (const OverlayMark& m : edges) {
        EXPECT_NEAR(std::fabs(m.at.y - 50.0f), 3.4f, 1e-3f);
        EXPECT_GE(m.at.x, 20.0f - 1e-3f);
        EXPECT_LT(m.at.x, 40.0f);
    }
}

TEST_F(EditorOverlay, LandUseDotsLieOnTheGround) {
    Terrain& terrain = game.world->terrain;
    // Called before the first setPaint, so that the layers written to below exist.
    terrain.ensurePaintLayers();
    // Vertices are 2 m apart, so index 32 is at 64 m. Both painted vertices must lie on the 4 m
    // steps that start at -8: 40 is step 12 and 64 is step 18.
    terrain.setPaint(32, 32, 7, 2);  // the vertex at (64, 64)
    terrain.setPaint(20, 32, 7, 9);  // (40, 64)
    game.editor.tool = EditorTool::LandUse;
    overlayMarks(game);
    const auto& decals = game.renderer.decals;
    // Vertices without land use give no dot. The two come in order of x, not in the order they
    // were painted, so the value 9 at x = 40 is first.
    ASSERT_EQ(decals.size(), 2u);
    // Radius 72 m at a camera distance of 80 m: dots every 4 m from 64 - 72.
    EXPECT_EQ(decals[0].posSize, glm::vec4(40, terrain.heightAt(40, 64) + 0.2f, 64, 2.2f));
    EXPECT_TRUE(overlayColourIs(decals[0].color, {0.85f, 0.4f, 0.95f, 0.55f}));
    EXPECT_EQ(decals[1].posSize, glm::vec4(64, terrain.heightAt(64, 64) + 0.2f, 64, 2.2f));
    EXPECT_TRUE(overlayColourIs(decals[1].color, {0.35f, 0.6f, 1.0f, 0.55f}));
    for (const DecalInstance& d : decals) {
        EXPECT_EQ(d.params, glm::vec4(0, 0, 6, 0));
        EXPECT_EQ(d.unused, glm::vec4(0, 1, 0, 0));
    }

    game.editor.tool = EditorTool::Select;
    // Called for its effect on the decals: it clears them, and with this tool none are added
    // again.
    overlayMarks(game);
    EXPECT_TRUE(game.renderer.decals.empty());
}

TEST_F(EditorOverlay, BoundariesNearTheViewAndThePickedOne) {
    game.world->boundaries = {
        {BoundaryKind::Wall, 1.8f, {{10, 10}, {20, 10}}, {}},
        {BoundaryKind::ChainLink, 1.8f, {{10, 30}, {14, 30}}, {}},
    };
    game.editor.tool = EditorTool::Boundary;
    auto marks = overlayMarks(game);
    // 10 m gives 5 steps and 6 dots; the 4 m chain-link line gives 3.
    EXPECT_EQ(overlayMarksIn(marks, {0.95f, 0.4f, 0.35f, 0.45f}).size(), 6u);  // every 2 m
    EXPECT_EQ(overlayMarksIn(marks, {1.0f, 1.0f, 1.0f, 0.45f}).size(), 3u);

    game.editor.tool = EditorTool::Select;
    // A picked boundary is drawn denser, stronger and with handles at its points. The other one
    // still shows faintly, although the boundary tool is off now.
    game.editor.pick = {PickKind::Boundary, 0, kNullEntity};
    marks = overlayMarks(game);
    EXPECT_EQ(overlayMarksIn(marks, {0.95f, 0.4f, 0.35f, 0.7f}).size(), 11u);  // every 1 m
    EXPECT_EQ(overlayMarksIn(marks, kOverlayHandleColour).size(), 2u);
    EXPECT_EQ(overlayMarksIn(marks, {1.0f, 1.0f, 1.0f, 0.45f}).size(), 3u);

    // Boundaries that are not picked are drawn just near the camera's focus, so moving it away
    // drops the chain-link one.
    game.camera.focus = {600, 600};  // far from the other one now
    marks = overlayMarks(game);
    EXPECT_TRUE(overlayMarksIn(marks, {1.0f, 1.0f, 1.0f, 0.45f}).empty());
}

}  // namespace
}  // namespace bkn
