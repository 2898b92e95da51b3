// The passability view: the colour of a cell by what stops a tank there, the
// reach round the camera's focus and the boxes it queues. The path view: the
// beams and cubes along the waypoints still ahead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

#include "data/rules.h"
#include "game/debug_views.h"
#include "game/game.h"
#include "sim/components.h"

#include <glm/geometric.hpp>

namespace bkn {
namespace {

// The table fixes which reason wins when several hold. A ford comes first, then a cell that is not
// blocked stays clear, then clearance alone, then water, then slope, and what remains is a
// building. Deep water on a slope of 0.5 is therefore blue, not red.
TEST(PassabilityView, ColourOfACell) {
    struct Case {
        const char* name;
        NavViewCell cell;
        glm::vec4   colour;
    };
    const glm::vec4 purple(0.75f, 0.3f, 1.0f, 0.35f);
    // The last three rows pin the slope limit from both sides: a normal of 0.84 counts as too
    // steep, while 0.85 is still climbable and so leaves the block to a building or wall.
    const Case cases[] = {
        {"open ground", {}, glm::vec4(0.0f)},
        {"open water", {.waterDepth = 2}, glm::vec4(0.0f)},
        {"a ford", {.ford = true}, {0.35f, 1.0f, 0.3f, 0.35f}},
        {"a blocked ford, never blue or red",
         {.ford = true, .blocked = true, .ownBlock = true, .waterDepth = 2, .normalY = 0.5f},
         {0.35f, 1.0f, 0.3f, 0.2f}},
        {"the clearance round a block, whatever lies there",
         {.blocked = true, .waterDepth = 2, .normalY = 0.5f}, {1.0f, 0.55f, 0.1f, 0.16f}},
        {"deep water", {.blocked = true, .ownBlock = true, .waterDepth = 2, .normalY = 0.5f},
         {0.1f, 0.2f, 0.9f, 0.35f}},
        {"water only swimmers cross", {.blocked = true, .ownBlock = true, .waterDepth = 1, .normalY = 0.5f},
         {0.3f, 0.75f, 1.0f, 0.35f}},
        {"too steep", {.blocked = true, .ownBlock = true, .normalY = 0.84f}, {1.0f, 0.15f, 0.1f, 0.35f}},
        {"a building on level ground", {.blocked = true, .ownBlock = true, .normalY = 1.0f}, purple},
        {"a wall on a slope a tank still climbs", {.blocked = true, .ownBlock = true, .normalY = 0.85f}, purple},
    };
    for (const Case& c : cases) EXPECT_EQ(navViewColour(c.cell), c.colour) << c.name;
}

TEST(PassabilityView, ReachGrowsWithTheCameraDistance) {
    struct Case {
        float distance;
        float radius;
    };
    // The reach is 2.5 times the distance but at least 150 m. The two rules meet at 60, where 60 *
    // 2.5 = 150, and 200 gives 500.
    const Case cases[] = {{0.0f, 150.0f}, {30.0f, 150.0f}, {60.0f, 150.0f}, {200.0f, 500.0f}, {1000.0f, 2500.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(navViewRadius(c.distance), c.radius) << c.distance;
}

// A flat 512 m world whose navigation grid blocks nothing until a test says so.
class PassabilityViewFrame : public ::testing::Test {
protected:
    void SetUp() override {
        game.world = std::make_unique<MatchWorld>(rules());
        game.world->terrain.build({.widthCells = 256, .depthCells = 256, .flat = true});
        NavGrid& grid = game.world->navGrid;
        // The build comes before the fills because it gives the arrays their size; the fills then
        // wipe whatever it found, so a test sees just the cells it marks.
        grid.build(game.world->terrain, {});
        NavClassGrid& ground = grid.classes[MoveGround];
        std::fill(ground.blocked.begin(), ground.blocked.end(), uint8_t{0});
        std::fill(ground.clearanceBlocked.begin(), ground.clearanceBlocked.end(), uint8_t{0});
        std::fill(grid.ford.begin(), grid.ford.end(), uint8_t{0});
        std::fill(grid.waterDepthClass.begin(), grid.waterDepthClass.end(), uint8_t{0});
        game.camera.focus = {0.0f, 0.0f};
        game.camera.distance = 30.0f;  // 150 m of reach: cells 0 to 75
    }
    // Sets the three flags independently and overwrites what the cell held. A building needs both
    // own and clearance, while clearance alone stands for the ring around one. The water class is
    // left as it was.
    void mark(int32_t col, int32_t row, bool own, bool clearance, bool ford) {
        NavGrid& grid = game.world->navGrid;
        const size_t i = static_cast<size_t>(row) * static_cast<size_t>(grid.width) + static_cast<size_t>(col);
        grid.classes[MoveGround].blocked[i] = own ? 1 : 0;
        grid.classes[MoveGround].clearanceBlocked[i] = clearance ? 1 : 0;
        grid.ford[i] = ford ? 1 : 0;
    }
    // The passability boxes go into category 1 of this list and the path shapes into category 2,
    // so each view can be checked without the other.
    const std::vector<MeshInstance>& boxes() const { return game.renderer.primitiveInstances[0][1]; }

    Game game;
};

TEST_F(PassabilityViewFrame, QueuesABoxOverEachCellThatStopsATankInReach) {
    mark(10, 10, true, true, false);    // a building
    mark(11, 10, false, true, false);   // the room a hull keeps from it
    mark(12, 10, false, false, true);   // a ford
    mark(5, 20, true, true, false);     // a later row
    // Its centre is at 401 m, outside the first reach of 150 m but inside the 500 m that the end
    // of this test uses.
    mark(200, 200, true, true, false);  // beyond the reach

    game.drawDebugViews();
    EXPECT_TRUE(boxes().empty()) << "drawn while the switch is off";

    game.showNavGrid = true;
    game.drawDebugViews();
    struct Expected {
        float     x, z;
        glm::vec4 colour;
    };
    // Boxes come row by row and by column within a row, whatever the order of marking. A centre is
    // (index + 0.5) * 2 m, so column 10 gives 21 and row 20 gives 41.
    const Expected expected[] = {
        {21.0f, 21.0f, {0.75f, 0.3f, 1.0f, 0.35f}},
        {23.0f, 21.0f, {1.0f, 0.55f, 0.1f, 0.16f}},
        {25.0f, 21.0f, {0.35f, 1.0f, 0.3f, 0.35f}},
        {11.0f, 41.0f, {0.75f, 0.3f, 1.0f, 0.35f}},
    };
    ASSERT_EQ(boxes().size(), std::size(expected));
    // The world is flat, so the height at one point serves for all four boxes.
    const float ground = game.world->terrain.heightAt(21.0f, 21.0f);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const MeshInstance& box = boxes()[i];
        SCOPED_TRACE(i);
        // The matrix is stored by columns: elements 12 to 14 are the box's centre, and 0, 5 and 10
        // its size along each axis.
        EXPECT_FLOAT_EQ(box.model[12], expected[i].x);
        EXPECT_FLOAT_EQ(box.model[13], ground + 0.3f);
        EXPECT_FLOAT_EQ(box.model[14], expected[i].z);
        EXPECT_FLOAT_EQ(box.model[0], 1.8f);  // nine tenths of a 2 m cell
        EXPECT_FLOAT_EQ(box.model[5], 0.2f);
        EXPECT_FLOAT_EQ(box.model[10], 1.8f);
        EXPECT_EQ(glm::vec4(box.color[0], box.color[1], box.color[2], box.color[3]), expected[i].colour);
    }
    for (const int32_t category : {0, 2}) {
        EXPECT_TRUE(game.renderer.primitiveInstances[0][category].empty()) << category;
    }

    // Pulled back, the reach takes in the far cell too.
    game.renderer.primitiveInstances[0][1].clear();
    // The list was emptied first because drawing appends to it; without that, the four boxes of
    // the earlier frame would be counted again.
    game.camera.distance = 200.0f;
    game.drawDebugViews();
    EXPECT_EQ(boxes().size(), std::size(expected) + 1);
}

TEST_F(PassabilityViewFrame, NothingWithoutAWorld) {
    game.showNavGrid = true;
    // The switch stays on, so it is the missing world alone that must stop the view.
    game.world.reset();
    game.drawDebugViews();
    EXPECT_TRUE(boxes().empty());
}

TEST_F(PassabilityViewFrame, AFocusOffTheMapReadsOnlyTheNearestEdge) {
    // Both corners of the reach fall off the map on the same side, so each
    // clamps to the same edge cell and only that cell is read.
    struct Case {
        const char* name;
        glm::vec2   focus;
        float       x, z;  // the one box's centre
    };
    const Case cases[] = {
        {"beyond the first corner", {-1000.0f, -1000.0f}, 1.0f, 1.0f},
        {"beyond the far corner", {5000.0f, 5000.0f}, 511.0f, 511.0f},
        {"beyond the far corner's x, the first row", {5000.0f, -400.0f}, 511.0f, 1.0f},
    };
    // Each edge cell has a marked neighbour in its row, so a range even one column too wide would
    // queue a second box and fail the size check.
    mark(0, 0, true, true, false);
    mark(1, 0, true, true, false);
    mark(255, 255, true, true, false);
    mark(254, 255, true, true, false);
    mark(255, 0, true, true, false);
    mark(254, 0, true, true, false);
    game.showNavGrid = true;
    // In the last case x runs from 4850 to 5150 and clamps to column 255, while z runs from -550
    // to -250 and clamps to row 0, giving a centre of (511, 1).
    for (const Case& c : cases) {
        game.renderer.primitiveInstances[0][1].clear();
        game.camera.focus = c.focus;
        game.drawDebugViews();
        ASSERT_EQ(boxes().size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(boxes()[0].model[12], c.x) << c.name;
        EXPECT_FLOAT_EQ(boxes()[0].model[14], c.z) << c.name;
    }

    // A grid of no cells has no range at all.
    game.renderer.primitiveInstances[0][1].clear();
    // The marked cells at the first corner are within reach of this focus, so an empty queue can
    // come only from the grid's width of zero.
    game.camera.focus = {20.0f, 20.0f};
    game.world->navGrid.width = 0;
    game.drawDebugViews();
    EXPECT_TRUE(boxes().empty());
}

// The boxes the view queues, made plainly cell by cell with nothing kept
// between frames: what every cached frame must equal.
std::vector<MeshInstance> passCacheReference(const Game& game) {
    std::vector<MeshInstance> out;
    const NavGrid& grid = game.world->navGrid;
    const Terrain& terrain = game.world->terrain;
    const float    radius = navViewRadius(game.camera.distance);
    const NavCell  low = grid.cellOf(game.camera.focus - glm::vec2(radius));
    const NavCell  high = grid.cellOf(game.camera.focus + glm::vec2(radius));
    // The range includes both ends, and the rows and columns are walked in the order the view must
    // queue them, because the comparison is by position.
    for (int32_t row = low.row; row <= high.row; ++row) {
        for (int32_t col = low.col; col <= high.col; ++col) {
            const size_t i = static_cast<size_t>(row) * static_cast<size_t>(grid.width) + static_cast<size_t>(col);
            NavViewCell cell;
            cell.ford = grid.ford[i] != 0;
            cell.blocked = grid.isBlocked({col, row}, MoveGround);
            // A cell with neither flag gets no box at all, rather than a transparent one.
            if (!cell.blocked && !cell.ford) continue;
            const glm::vec2 c = grid.cellCentre({col, row});
            cell.ownBlock = grid.classes[MoveGround].blocked[i] != 0;
            cell.waterDepth = grid.waterDepthClass[i];
            cell.normalY = terrain.normalAt(c.x, c.y).y;
            const glm::vec4 colour = navViewColour(cell);
            // Elements not set below keep the defaults of MeshInstance. They matter too, since
            // whole instances are compared byte by byte.
            MeshInstance box;
            box.model[0] = box.model[10] = 0.9f * grid.cellSize;
            box.model[5] = 0.2f;
            box.model[12] = c.x;
            // The box rests on the water where that is higher than the ground, so a change of
            // either level can move it.
            box.model[13] = std::max(terrain.waterLevelAt(c.x, c.y), terrain.heightAt(c.x, c.y)) + 0.3f;
            box.model[14] = c.y;
            for (int32_t k = 0; k < 4; ++k) box.color[k] = colour[k];
            out.push_back(box);
        }
    }
    return out;
}

// Equality is bit for bit and in order, with no tolerance for floats, so kept rows must come from
// the same arithmetic as fresh ones. The size test comes first to keep memcmp within both arrays,
// and the test for empty spares it a possibly null pointer.
bool passCacheSame(const std::vector<MeshInstance>& a, const std::vector<MeshInstance>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MeshInstance)) == 0);
}

// A cell pattern with every colour of the view over the first 100 x 100 cells.
void passCacheMarkPattern(MatchWorld& world) {
    NavGrid& grid = world.navGrid;
    for (int32_t row = 0; row < std::min(100, grid.depth); ++row) {
        for (int32_t col = 0; col < std::min(100, grid.width); ++col) {
            const size_t  i = static_cast<size_t>(row) * static_cast<size_t>(grid.width) + static_cast<size_t>(col);
            // Kinds 0 to 2 are blocks of their own with water classes 0, 1 and 2, kinds 3 and 4
            // are clearance only, 5 is a ford and 6 to 10 are open. Column 2 of row 0 gives 14 %
            // 11 = 3, a clearance cell.
            const int32_t kind = (col * 7 + row * 3) % 11;
            grid.classes[MoveGround].blocked[i] = kind < 3 ? 1 : 0;
            grid.classes[MoveGround].clearanceBlocked[i] = kind < 5 ? 1 : 0;
            grid.ford[i] = kind == 5 ? 1 : 0;
            grid.waterDepthClass[i] = static_cast<uint8_t>(kind % 3);
        }
    }
}

// Raises the ground the view reads: the deck layer too where one is laid.
void passCacheRaise(Terrain& terrain, int32_t col0, int32_t row0, int32_t col1, int32_t row1, float metres) {
    for (int32_t row = row0; row <= row1; ++row) {
        for (int32_t col = col0; col <= col1; ++col) {
            // The corners given are vertices, not cells, and both ends are included. The heights
            // are changed in place with no call to the view, which has to notice the difference by
            // itself.
            const size_t v = static_cast<size_t>(terrain.vertexIndex(col, row));
            terrain.heights[v] += metres;
            // The deck layer counts as laid when it has as many entries as the ground; otherwise
            // it must not be indexed.
            if (terrain.surfaceHeights.size() == terrain.heights.size()) terrain.surfaceHeights[v] += metres;
        }
    }
}

// Does what the fixture's mark does but also sets the water class, and takes the Game so that the
// steps in the table can call it.
void passCacheSetCell(Game& game, int32_t col, int32_t row, bool own, bool clearance, bool ford, uint8_t water) {
    NavGrid&     grid = game.world->navGrid;
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(grid.width) + static_cast<size_t>(col);
    grid.classes[MoveGround].blocked[i] = own ? 1 : 0;
    grid.classes[MoveGround].clearanceBlocked[i] = clearance ? 1 : 0;
    grid.ford[i] = ford ? 1 : 0;
    grid.waterDepthClass[i] = water;
}

TEST_F(PassabilityViewFrame, KeptRowsQueueWhatAFreshComputationQueues) {
    // Each step changes the world or the camera, then draws a frame; the frame
    // must equal the plain computation, and each step marked as changing the
    // boxes does change them, so stale rows could not pass unseen.
    struct Case {
        const char*               name;
        std::function<void(Game&)> step;
        bool                      changes;
    };
    // The steps build on one another in a single world, so their order is part of the test: the
    // cell at (110, 110) is first blocked and later turned into deep water. That cell lies outside
    // the marked pattern but inside the first reach, which ends at 250 m, or cell 125.
    const Case cases[] = {
        {"first frame", [](Game&) {}, true},
        {"nothing changed", [](Game&) {}, false},
        {"ground raised under a block of cells", [](Game& g) { passCacheRaise(g.world->terrain, 10, 20, 30, 22, 5.0f); },
         true},
        // Nav row 50's normal reads vertex row 52 (one terrain cell beyond its centre).
        {"one vertex two rows up makes a cell steep",
         [](Game& g) {
             // Rows 50 and 48 of column 40 become plain buildings on dry ground, whose colour
             // depends on the slope. The cells cleared next to them have no box whose changed
             // height could stand in for that change of colour.
             passCacheSetCell(g, 40, 50, true, true, false, 0);
             passCacheSetCell(g, 40, 48, true, true, false, 0);
             passCacheSetCell(g, 40, 51, false, false, false, 0);
             passCacheSetCell(g, 40, 52, false, false, false, 0);
             passCacheSetCell(g, 40, 53, false, false, false, 0);
             passCacheSetCell(g, 41, 50, false, false, false, 0);
         },
         true},
        {"the vertex raised", [](Game& g) { passCacheRaise(g.world->terrain, 41, 52, 41, 52, 40.0f); }, true},
        {"the vertex lowered on a row below",
         [](Game& g) { passCacheRaise(g.world->terrain, 41, 47, 41, 47, -40.0f); }, true},
        {"water rises over some cells",
         [](Game& g) {
             // This touches the terrain's water level and not the grid's water class, so the boxes
             // here change in height and keep their colour.
             for (int32_t row = 60; row <= 61; ++row)
                 for (int32_t col = 0; col <= 20; ++col) g.world->terrain.setVertexWaterLevel(col, row, 10.0f);
         },
         true},
        {"a cell blocked", [](Game& g) { passCacheSetCell(g, 110, 110, true, true, false, 0); }, true},
        {"a cell unblocked", [](Game& g) { passCacheSetCell(g, 0, 0, false, false, false, 0); }, true},
        {"only the clearance grows", [](Game& g) { passCacheSetCell(g, 111, 110, false, true, false, 0); }, true},
        {"a ford appears", [](Game& g) { passCacheSetCell(g, 115, 5, false, false, true, 0); }, true},
        {"a block becomes deep water", [](Game& g) { passCacheSetCell(g, 110, 110, true, true, false, 2); }, true},
        {"decks laid over the ground",
         [](Game& g) {
             // The deck layer starts as a full copy of the ground, because it is read by the same
             // vertex index, and is then raised 3 m along a strip.
             Terrain& t = g.world->terrain;
             t.surfaceHeights = t.heights;
             for (int32_t row = 30; row <= 33; ++row)
                 for (int32_t col = 0; col <= 40; ++col) t.surfaceHeights[size_t(t.vertexIndex(col, row))] += 3.0f;
         },
         true},
        {"focus moved across the map", [](Game& g) { g.camera.focus = {300.0f, 250.0f}; }, true},
        {"pulled back over the whole map", [](Game& g) { g.camera.distance = 400.0f; }, true},
        {"the decks taken up again", [](Game& g) { g.world->terrain.surfaceHeights.clear(); }, true},
        {"a world of another size",
         [](Game& g) {
             // A new world replaces the old one while the view still holds rows from it. With 120
             // by 80 cells and uneven ground, neither their number nor their heights fit any
             // longer.
             g.world = std::make_unique<MatchWorld>(rules());
             g.world->terrain.build({.widthCells = 120, .depthCells = 80, .seed = 7u});
             g.world->navGrid.build(g.world->terrain, {});
             passCacheMarkPattern(*g.world);
         },
         true},
        {"its ground raised", [](Game& g) { passCacheRaise(g.world->terrain, 0, 0, 120, 40, 2.0f); }, true},
    };
    // The pattern is laid before the first frame, so that frame already has boxes and differs from
    // the empty list it is compared with.
    passCacheMarkPattern(*game.world);
    game.showNavGrid = true;
    game.camera.focus = {100.0f, 100.0f};
    std::vector<MeshInstance>  previous;
    std::vector<MeshInstance>& queue = game.renderer.primitiveInstances[0][1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.step(game);
        // The plain computation runs after the step and reads the same state the view is about to
        // draw.
        const std::vector<MeshInstance> expected = passCacheReference(game);
        EXPECT_FALSE(expected.empty());
        // Checks the step itself, not the view: if a step meant to change the boxes left them
        // alone, stale rows would match as well and the case would prove nothing.
        EXPECT_EQ(!passCacheSame(expected, previous), c.changes) << "the step does not test what it says";
        queue.clear();
        game.drawDebugViews();
        EXPECT_EQ(queue.size(), expected.size());
        EXPECT_TRUE(passCacheSame(queue, expected));
        // Keeps the plain result rather than the view's queue, so a wrong frame does not spoil the
        // comparison for the next step.
        previous = expected;
    }

    // Switched off, the view lets go of its rows; back on, it makes them again.
    game.showNavGrid = false;
    game.drawDebugViews();
    // The rows are dropped by a frame drawn with the switch off, not by the switch itself, so the
    // draw above is needed.
    EXPECT_TRUE(game.navViewCache.rows.empty());
    game.showNavGrid = true;
    queue.clear();
    game.drawDebugViews();
    EXPECT_TRUE(passCacheSame(queue, previous));
}

// Columns 0 to 2 are the box's axes with their lengths, and column 3 is its centre; each takes
// four floats, of which the last is skipped.
glm::vec3 pathTestAxis(const MeshInstance& box, int32_t column) {
    return {box.model[column * 4], box.model[column * 4 + 1], box.model[column * 4 + 2]};
}

void expectPathTestNear(const glm::vec3& got, const glm::vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

TEST(PathView, BeamSpansItsLegWithAThinSquareSection) {
    struct Case {
        const char* name;
        glm::vec3   from, to;
        bool        exact;  // the two thin axes below are the expected ones
        glm::vec3   side, across;
    };
    // The listed axes follow from a reference direction: the first is reference cross leg and the
    // second leg cross first, each scaled to 0.12. Up is the reference unless the leg is nearly
    // vertical, when x replaces it. For a leg along x, up cross x gives -z, hence (0, 0, -0.12).
    const Case cases[] = {
        {"level, along x", {0.0f, 1.0f, 0.0f}, {4.0f, 1.0f, 0.0f}, true, {0.0f, 0.0f, -0.12f}, {0.0f, 0.12f, 0.0f}},
        {"level, along z", {3.0f, 2.0f, 3.0f}, {3.0f, 2.0f, 9.0f}, true, {0.12f, 0.0f, 0.0f}, {0.0f, 0.12f, 0.0f}},
        {"straight down: x is the reference", {5.0f, 10.0f, 5.0f}, {5.0f, 2.0f, 5.0f}, true, {0.0f, 0.0f, -0.12f},
         {0.12f, 0.0f, 0.0f}},
        {"straight up", {5.0f, 2.0f, 5.0f}, {5.0f, 3.0f, 5.0f}, true, {0.0f, 0.0f, 0.12f}, {0.12f, 0.0f, 0.0f}},
        // Up 0.989 of the way: up stays the reference.
        {"steep, up the reference", {0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 1.5f}, true, {0.12f, 0.0f, 0.0f},
         {0.0f, 0.0178009f, -0.1186724f}},
        // Up 0.995 of the way: x takes over.
        {"nearly vertical, x the reference", {0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 1.0f}, true,
         {0.0f, -0.0119404f, 0.1194045f}, {0.12f, 0.0f, 0.0f}},
        {"up a slope", {10.0f, 3.0f, 20.0f}, {14.0f, 5.5f, 17.0f}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshInstance beam = pathBeam(c.from, c.to);
        const glm::vec3 side = pathTestAxis(beam, 0);
        const glm::vec3 across = pathTestAxis(beam, 1);
        const glm::vec3 along = pathTestAxis(beam, 2);
        expectPathTestNear(along, c.to - c.from, "the third axis is the leg");
        expectPathTestNear(pathTestAxis(beam, 3), (c.from + c.to) * 0.5f, "centred between the points");
        EXPECT_FLOAT_EQ(beam.model[15], 1.0f);
        // Lengths and right angles are checked for each case, which is what covers the sloping
        // leg, whose two thin axes are not listed.
        EXPECT_NEAR(glm::length(side), 0.12f, 1e-6f);
        EXPECT_NEAR(glm::length(across), 0.12f, 1e-6f);
        EXPECT_NEAR(glm::dot(side, across), 0.0f, 1e-6f);
        EXPECT_NEAR(glm::dot(side, along), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(across, along), 0.0f, 1e-5f);
        // A vertical leg crossed with up has no length, and normalising it would give NaN; the
        // vertical cases are there to catch that.
        EXPECT_FALSE(std::isnan(side.x) || std::isnan(across.x));
        if (c.exact) {
            expectPathTestNear(side, c.side, "first axis");
            expectPathTestNear(across, c.across, "second axis");
        }
        EXPECT_EQ(glm::vec4(beam.color[0], beam.color[1], beam.color[2], beam.color[3]),
                  glm::vec4(0.3f, 0.8f, 1.0f, 0.7f));
    }
}

// The flat world of the passability tests, with the path view on and one
// moving entity made per case.
class PathViewFrame : public PassabilityViewFrame {
protected:
    const std::vector<MeshInstance>& glow() const { return game.renderer.primitiveInstances[0][2]; }
};

TEST_F(PathViewFrame, BeamsAndCubesAlongTheWaypointsAhead) {
    // What one entity's path queues, in order: a beam from the previous point
    // (the entity's own at first) to each waypoint ahead, then the waypoint's cube.
    struct Shape {
        bool      beam;
        glm::vec2 at;  // x, z of the cube or of the beam's far end
    };
    struct Case {
        const char*            name;
        glm::vec3              position;
        std::vector<glm::vec2> points;
        // Index of the first waypoint still ahead. It may equal or exceed the number of points, as
        // in the cases at and past the end, and then nothing is queued.
        uint64_t               next;
        std::vector<Shape>     shapes;
    };
    const float h = game.world->terrain.heightAt(20.0f, 20.0f);
    // A leg of 5 mm, from 10 to 10.005, is too short for a beam, yet its waypoint keeps its cube
    // and the next beam starts from there. The same holds for two waypoints on one spot, where the
    // leg has no length.
    const Case cases[] = {
        {"three waypoints ahead", {10.0f, h, 10.0f}, {{20.0f, 10.0f}, {20.0f, 30.0f}, {40.0f, 30.0f}}, 0,
         {{true, {20.0f, 10.0f}}, {false, {20.0f, 10.0f}}, {true, {20.0f, 30.0f}}, {false, {20.0f, 30.0f}},
          {true, {40.0f, 30.0f}}, {false, {40.0f, 30.0f}}}},
        {"the first waypoint passed", {15.0f, h, 10.0f}, {{10.0f, 10.0f}, {20.0f, 10.0f}, {20.0f, 30.0f}}, 1,
         {{true, {20.0f, 10.0f}}, {false, {20.0f, 10.0f}}, {true, {20.0f, 30.0f}}, {false, {20.0f, 30.0f}}}},
        {"a waypoint on the entity gets a cube, no beam", {10.0f, h, 10.0f}, {{10.005f, 10.0f}, {20.0f, 10.0f}}, 0,
         {{false, {10.005f, 10.0f}}, {true, {20.0f, 10.0f}}, {false, {20.0f, 10.0f}}}},
        {"two waypoints on one spot", {10.0f, h, 10.0f}, {{20.0f, 10.0f}, {20.0f, 10.0f}}, 0,
         {{true, {20.0f, 10.0f}}, {false, {20.0f, 10.0f}}, {false, {20.0f, 10.0f}}}},
        {"at its end", {10.0f, h, 10.0f}, {{20.0f, 10.0f}, {20.0f, 30.0f}}, 2, {}},
        {"past its end", {10.0f, h, 10.0f}, {{20.0f, 10.0f}}, 5, {}},
        {"empty", {10.0f, h, 10.0f}, {}, 0, {}},
    };
    game.showPaths = true;
    Registry& registry = game.world->registry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.renderer.primitiveInstances[0][2].clear();
        const Entity e = registry.create();
        registry.emplace<Transform>(e, Transform{c.position.x, c.position.y, c.position.z, 0.0f});
        registry.emplace<Path>(e, Path{.points = c.points, .next = c.next});
        game.drawDebugViews();
        // The entity goes before the next case, so each frame holds one path and the list can be
        // compared by position.
        registry.destroy(e);

        ASSERT_EQ(glow().size(), c.shapes.size());
        // The path starts 0.6 m above the entity's own y, while the waypoints further down take
        // their height from the terrain.
        glm::vec3 previous(c.position.x, c.position.y + 0.6f, c.position.z);
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            const MeshInstance& box = glow()[i];
            const Shape&        shape = c.shapes[i];
            const glm::vec3 point(shape.at.x, game.world->terrain.heightAt(shape.at.x, shape.at.y) + 0.6f, shape.at.y);
            const glm::vec4 colour(box.color[0], box.color[1], box.color[2], box.color[3]);
            if (shape.beam) {
                expectPathTestNear(pathTestAxis(box, 2), point - previous, "beam");
                expectPathTestNear(pathTestAxis(box, 3), (point + previous) * 0.5f, "beam centre");
                EXPECT_EQ(colour, glm::vec4(0.3f, 0.8f, 1.0f, 0.7f)) << i;
            } else {
                expectPathTestNear(pathTestAxis(box, 3), point, "cube");
                // The cube is half a metre on each side and not rotated, so the elements off the
                // diagonal are zero.
                for (const int32_t k : {0, 5, 10}) EXPECT_FLOAT_EQ(box.model[k], 0.5f) << i;
                for (const int32_t k : {1, 2, 4, 6, 8, 9}) EXPECT_FLOAT_EQ(box.model[k], 0.0f) << i;
                EXPECT_EQ(colour, glm::vec4(0.3f, 0.8f, 1.0f, 0.9f)) << i;
                // The start of the next beam moves on at the cube and not at the beam, because a
                // waypoint without a beam must still become the next starting point.
                previous = point;
            }
        }
    }
    for (const int32_t category : {0, 1}) {
        EXPECT_TRUE(game.renderer.primitiveInstances[0][category].empty()) << category;
    }
}

TEST_F(PathViewFrame, ShownOnlyWhileItsSwitchIsOnAndAfterThePassability) {
    Registry& registry = game.world->registry;
    const Entity walker = registry.create();
    registry.emplace<Transform>(walker, Transform{10.0f, 0.0f, 10.0f, 0.0f});
    registry.emplace<Path>(walker, Path{.points = {{20.0f, 10.0f}}});
    // Without a Transform this entity must add nothing, which the count of two shapes at the end
    // confirms: one beam and one cube, both from the walker.
    const Entity standing = registry.create();  // a path but no place: nothing to start from
    registry.emplace<Path>(standing, Path{.points = {{30.0f, 30.0f}}});
    mark(3, 3, true, true, false);

    game.showNavGrid = true;
    game.drawDebugViews();
    EXPECT_TRUE(glow().empty());
    EXPECT_EQ(boxes().size(), 1u);

    game.showNavGrid = false;
    game.showPaths = true;
    game.drawDebugViews();
    EXPECT_EQ(glow().size(), 2u);
    // The list was not cleared between the frames, so the one box is left from the first; a second
    // would mean the passability view had drawn with its switch off.
    EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace
}  // namespace bkn
