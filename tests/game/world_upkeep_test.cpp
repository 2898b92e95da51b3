// The frame's world upkeep without a window: the grass mask after the structures,
// piles, clearings and towns, the night lights handed to the renderer, the town
// tiles rebuilt round structures that came or went, and the vehicles the animals
// shy from or are run over by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/model_def.h"
#include "data/rules.h"
#include "data/sound_def.h"
#include "data/unit_def.h"
#include "data/wildlife_defs.h"
#include "game/game.h"
#include "game/world_upkeep.h"
#include "render/gpu_primitive.h"
#include "sim/components.h"
#include "sim/match_world.h"

namespace bkn::world_upkeep_test {
namespace {

constexpr int32_t kCells = 40;  // an 80 m square map of 2 m cells
// A row of n cells has n + 1 vertices, so the masks, which hold one byte a vertex, are 41 x 41 =
// 1681 long here while the navigation grid stays 40 x 40.
constexpr int32_t kColumns = kCells + 1;
// Neither 0 nor 255, so a vertex that kept the base can be told from one cleared to 0 and from the
// 255 a later test sows.
constexpr uint8_t kBaseGrass = 200;

// A flat world of cells x cells of 2 m with its navigation grid, and the Game's base
// grass mask full of grass.
void giveFlatWorld(Game& game, const Rules& data, int32_t cells = kCells) {
    game.world = std::make_unique<MatchWorld>(data);
    Terrain& terrain = game.world->terrain;
    terrain.build({.widthCells = cells, .depthCells = cells, .flat = true});
    // Built from the terrain, so it has to follow terrain.build. The occupancy the tests write by
    // hand goes into this grid.
    game.world->navGrid.build(terrain, {});
    // The mask is only made from a base with exactly one byte a vertex; tests that want another
    // size overwrite this one afterwards.
    game.grassMask.assign(size_t(terrain.vertexCount()), kBaseGrass);
}

// Puts only the components in the registry and leaves navGrid.occupancy alone: a structure made
// here raises the structure count but marks no cell as built over. The definition is kept by
// pointer, so it must outlive the entity's use.
Entity addStructure(Game& game, const BuildingDef* def, float x, float z, float yaw = 0.0f) {
    Registry&    r = game.world->registry;
    const Entity e = r.create();
    r.emplace<Transform>(e, Transform{.x = x, .z = z, .yaw = yaw});
    r.emplace<Building>(e, Building{.def = def});
    return e;
}

// Row by row, with the row length of the 40-cell map; an index from here is wrong for a world made
// with another cell count.
size_t vertexAt(int32_t col, int32_t row) { return size_t(col) + size_t(row) * size_t(kColumns); }

// Vertex columns c0..c1 and rows r0..r1.
struct VertexBox {
    // Both ends belong to the box, so {9, 9, 4, 4} is the single vertex (9, 4).
    int32_t c0, c1, r0, r1;
    bool    holds(int32_t col, int32_t row) const { return col >= c0 && col <= c1 && row >= r0 && row <= r1; }
};

// The boxes form a union and may overlap. An empty list holds no vertex, which is how a case says
// that nothing changes.
bool inAny(const std::vector<VertexBox>& boxes, int32_t col, int32_t row) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const VertexBox& b) { return b.holds(col, row); });
}

//-----------------------------------------------------------------------------
// Grass mask
//-----------------------------------------------------------------------------

TEST(GrassMask, StructuresPilesClearingsAndTownsTakeTheGrass) {
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        std::vector<VertexBox>     bare;   // no grass
        std::vector<VertexBox>     built;  // built over
    };
    // The setters return a function of the Game, because each case's world does not exist yet when
    // the table is built.
    const auto pile = [](float x, float z) {
        return [x, z](Game& game) {
            Registry&    r = game.world->registry;
            const Entity e = r.create();
            r.emplace<Transform>(e, Transform{.x = x, .z = z});
            r.emplace<SupplyPile>(e, SupplyPile{.amount = 100});
        };
    };
    const auto occupy = [](int32_t col, int32_t row) {
        return [col, row](Game& game) {
            NavGrid& nav = game.world->navGrid;
            // Indexed by cell with the grid's own width, not by vertex with kColumns. The column
            // and row given here are therefore one step coarser in meaning than those in the
            // expected boxes: cell (12, 20) has the corner vertices 12..13 by 20..21.
            nav.occupancy[size_t(col) + size_t(row) * size_t(nav.width)] = 1;
        };
    };
    // The occupancy is a signed counter, so the value is a parameter: 2 must count as built over
    // just as 1 does, and -1 must not.
    const auto occupyCells = [](int32_t c0, int32_t c1, int32_t r0, int32_t r1, int16_t count) {
        return [=](Game& game) {
            NavGrid& nav = game.world->navGrid;
            for (int32_t row = r0; row <= r1; ++row)
                for (int32_t col = c0; col <= c1; ++col) nav.occupancy[size_t(col) + size_t(row) * size_t(nav.width)] = count;
        };
    };
    const auto townMask = [](size_t size, int32_t col, int32_t row) {
        // Sets one vertex in a mask of the given size. Vertex (9, 4) is 9 + 4 * 41 = 173, which
        // also fits the mask that is one entry short. That case therefore does carry a mark, and
        // passes only if the whole mask is ignored for its size.
        return [size, col, row](Game& game) {
            game.townBuild.townCoverMask.assign(size, 0);
            const size_t at = vertexAt(col, row);
            if (at < size) game.townBuild.townCoverMask[at] = 1;
        };
    };
    // Piles reach 3.4 m each way, rounded outwards to whole vertices and cut at the map's edge: at
    // x = 1 that is -2.4..4.4, so columns 0..3; at x = 81 it is 77.6..84.4, so 38..40. Occupied
    // cells are built over at their own corners and lose the grass one vertex further out.
    // Clearings and piles use the same box for both masks, while a town mask takes the grass
    // without marking the ground as built over.
    const Case cases[] = {
        // floor(6.6 / 2) = 3 to ceil(13.4 / 2) = 7, both ways.
        {"a supply pile at (10, 10)", pile(10.0f, 10.0f), {{3, 7, 3, 7}}, {{3, 7, 3, 7}}},
        {"a supply pile at (10, 30)", pile(10.0f, 30.0f), {{3, 7, 13, 17}}, {{3, 7, 13, 17}}},
        {"a pile on the west edge", pile(1.0f, 20.0f), {{0, 3, 8, 12}}, {{0, 3, 8, 12}}},
        {"a pile off the map", pile(-10.0f, 20.0f), {}, {}},
        {"a pile past the east edge", pile(81.0f, 20.0f), {{38, 40, 8, 12}}, {{38, 40, 8, 12}}},
        {"an occupied cell (12, 20)", occupy(12, 20), {{11, 14, 19, 22}}, {{12, 13, 20, 21}}},
        {"an occupied corner cell", occupy(0, 0), {{0, 2, 0, 2}}, {{0, 1, 0, 1}}},
        {"the last cell", occupy(kCells - 1, kCells - 1), {{38, 40, 38, 40}}, {{39, 40, 39, 40}}},
        {"two cells side by side",
         [&](Game& game) {
             occupy(5, 5)(game);
             occupy(6, 5)(game);
         },
         {{4, 8, 4, 7}},
         {{5, 7, 5, 6}}},
        {"a block of 3 x 3 cells", occupyCells(10, 12, 10, 12, 2), {{9, 14, 9, 14}}, {{10, 13, 10, 13}}},
        {"an L of cells",
         [&](Game& game) {
             // The rows must be widened separately: vertex (14, 13) lies in the bounding box of
             // the widened L but in neither of its two boxes, so it keeps its grass.
             occupyCells(10, 12, 10, 10, 1)(game);
             occupyCells(10, 11, 11, 11, 1)(game);
         },
         {{9, 14, 9, 12}, {9, 13, 10, 13}},
         {{10, 13, 10, 11}, {10, 12, 11, 12}}},
        {"a run longer than the one above it",
         [&](Game& game) {
             // The mirror of the L, with the longer run below: vertex (16, 9) must keep its grass,
             // since only the lower run reaches column 16 and it starts clearing at row 10.
             occupyCells(10, 12, 10, 10, 1)(game);
             occupyCells(10, 14, 11, 11, 1)(game);
         },
         {{9, 14, 9, 12}, {9, 16, 10, 13}},
         {{10, 13, 10, 11}, {10, 15, 11, 12}}},
        {"a run across sixteen-cell blocks", occupyCells(14, 17, 5, 5, 1), {{13, 19, 4, 7}}, {{14, 18, 5, 6}}},
        {"a run into the row's last cells", occupyCells(30, 39, 20, 21, 1), {{29, 40, 19, 23}}, {{30, 40, 20, 22}}},
        {"a counter below 0 is no structure", occupyCells(5, 8, 5, 8, -1), {}, {}},
        {"a clearing at (20, 30), half 3 by 1",
         [](Game& game) { game.world->decorClearances.push_back({20.0f, 30.0f, 3.0f, 1.0f}); },
         {{8, 12, 14, 16}},
         {{8, 12, 14, 16}}},
        {"a town mask of the mask's size", townMask(size_t(kColumns) * kColumns, 9, 4), {{9, 9, 4, 4}}, {}},
        {"a town mask of another size is ignored", townMask(size_t(kColumns) * kColumns - 1, 9, 4), {}, {}},
        {"nothing", [](Game&) {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Game for each case, so no mask, count or clearance is carried over from the case
        // before.
        Game game;
        giveFlatWorld(game, rules());
        c.set(game);
        game.updateGrassMask();
        const std::vector<uint8_t>& made = game.renderer.grassMaskBytes;
        // The sizes are asserted before the loops index both masks; a failure here ends the whole
        // test, not just the case.
        ASSERT_EQ(made.size(), size_t(kColumns) * kColumns);
        ASSERT_EQ(game.occupiedGroundMask.size(), made.size());
        // Mismatches are counted and checked once after the loops, so a wrong mask gives one
        // message a case instead of up to 1681.
        size_t wrongGrass = 0, wrongBuilt = 0;
        for (int32_t row = 0; row < kColumns; ++row)
            for (int32_t col = 0; col < kColumns; ++col) {
                const size_t v = vertexAt(col, row);
                if (made[v] != (inAny(c.bare, col, row) ? 0 : kBaseGrass)) ++wrongGrass;
                if (game.occupiedGroundMask[v] != (inAny(c.built, col, row) ? 1 : 0)) ++wrongBuilt;
            }
        EXPECT_EQ(wrongGrass, 0u);
        EXPECT_EQ(wrongBuilt, 0u);
        // The result goes to the renderer's copy. If the base were changed in place, ground
        // cleared once could not get its grass back when a structure goes.
        EXPECT_EQ(game.grassMask, std::vector<uint8_t>(made.size(), kBaseGrass)) << "the base stays as it was";
    }
}

// Made again only when the count of structures changed; never from a base of another size.
TEST(GrassMask, MadeWhenTheStructureCountChangesFromABaseOfTheMapsSize) {
    BuildingDef hut;
    struct Case {
        const char* name;
        int32_t     storedCount;
        int32_t     structures;
        int64_t     baseSize;  // -1: the map's
        bool        made;
    };
    // 41 * 41 = 1681, so the two wrong bases are 1680 and 1722 bytes long.
    const int64_t vertices = int64_t(kColumns) * kColumns;
    const Case cases[] = {
        {"a full build's -1", -1, 0, -1, true},
        {"one more structure", 2, 3, -1, true},
        {"one fewer", 3, 2, -1, true},
        {"the same count", 3, 3, -1, false},
        {"no base", -1, 1, 0, false},
        {"a base one vertex short", -1, 1, vertices - 1, false},
        {"a base a row long", -1, 1, vertices + kColumns, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        giveFlatWorld(game, rules());
        // Replaces the full-sized base giveFlatWorld has just laid; -1 leaves that one in place.
        if (c.baseSize >= 0) game.grassMask.assign(size_t(c.baseSize), kBaseGrass);
        for (int32_t i = 0; i < c.structures; ++i) addStructure(game, &hut, 10.0f + 10.0f * float(i), 40.0f);
        game.grassMaskStructures = c.storedCount;
        game.updateGrassMask();
        // Both masks are empty in a Game that has not made them, so their staying empty shows that
        // the call returned early.
        EXPECT_EQ(game.renderer.grassMaskBytes.empty(), !c.made);
        EXPECT_EQ(game.occupiedGroundMask.empty(), !c.made);
        // With an unusable base the old count has to stay. Were it updated, the counts would match
        // from then on and the mask would still not be made once a base of the right size arrived.
        EXPECT_EQ(game.grassMaskStructures, c.made ? c.structures : c.storedCount) << "the count is stored with the mask";
    }
}

// The base keeps the fields' grass and the mask the structures' ground, whichever changes.
TEST(GrassMask, TheBaseChangingAfterwardsComesThroughOnceTheCountIsReset) {
    Game game;
    giveFlatWorld(game, rules());
    // Reaches 19..21 m both ways, which is vertices 9..11, so (10, 10) is bare and (30, 30) is far
    // outside. No structure is added: the count is 0 throughout and cannot itself cause a second
    // making.
    game.world->decorClearances.push_back({20.0f, 20.0f, 1.0f, 1.0f});
    game.updateGrassMask();
    ASSERT_EQ(game.renderer.grassMaskBytes[vertexAt(10, 10)], 0);
    game.grassMask[vertexAt(30, 30)] = 255;  // a field sown
    game.updateGrassMask();
    EXPECT_EQ(game.renderer.grassMaskBytes[vertexAt(30, 30)], kBaseGrass) << "same count: not made again";
    // No real count is negative, so -1 forces the next call to make the mask, and that also picks
    // up changes the count does not show.
    game.grassMaskStructures = -1;
    game.updateGrassMask();
    EXPECT_EQ(game.renderer.grassMaskBytes[vertexAt(30, 30)], 255);
    EXPECT_EQ(game.renderer.grassMaskBytes[vertexAt(10, 10)], 0);
}

//-----------------------------------------------------------------------------
// Night lights
//-----------------------------------------------------------------------------

TEST(ModelLightPoint, TurnedScaledAndOffsetInTheModelsFrame) {
    struct Case {
        const char* name;
        glm::vec3   rotate, offset;
        float       scale;
        glm::vec3   light, expected;
    };
    // The point is scaled and turned before the offset is added, and the offset itself is not
    // scaled: (1, 2, 3) * 2 + (0, 1, 0) = (2, 5, 6). Angles are in degrees and right-handed, so a
    // quarter turn about y takes +x to -z; with scale 2 and the offset, (1, 0, 0) ends at (0, 1,
    // -2).
    const Case cases[] = {
        {"as it is", {0, 0, 0}, {0, 0, 0}, 1.0f, {1, 2, 3}, {1, 2, 3}},
        {"scaled and offset", {0, 0, 0}, {0, 1, 0}, 2.0f, {1, 2, 3}, {2, 5, 6}},
        {"a quarter turn about y", {0, 90, 0}, {0, 0, 0}, 1.0f, {1, 0, 0}, {0, 0, -1}},
        {"a quarter turn about x", {90, 0, 0}, {0, 0, 0}, 1.0f, {0, 1, 0}, {0, 0, 1}},
        {"a quarter turn about z", {0, 0, 90}, {0, 0, 0}, 1.0f, {1, 0, 0}, {0, 1, 0}},
        {"turned about y, scaled, offset", {0, 90, 0}, {0, 1, 0}, 2.0f, {1, 0, 0}, {0, 1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelDef model;
        model.rotate = c.rotate;
        model.offset = c.offset;
        model.scale = c.scale;
        const glm::vec3 p = model.lightPoint(ModelLight{.position = c.light});
        // Compared with a tolerance because the cosine of 90 degrees in floats is not exactly 0.
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
}

// Tells a frame that handed the renderer a list from one that left it alone by planting a marker
// light with radius -1 beforehand. The three definitions separate the two conditions for a
// building's light: it must be civilian, and its model must have lights.
class NightLights : public ::testing::Test {
protected:
    void SetUp() override {
        giveFlatWorld(game, rules());
        lamp.lights = {ModelLight{.position = {1.0f, 3.0f, 0.0f}, .radius = 12.0f, .colour = {1.0f, 0.8f, 0.5f}}};
        house.Civilian = true;
        house.Model = &lamp;
        barracks.Model = &lamp;
        darkHouse.Civilian = true;
        darkHouse.Model = &dark;
        // A light no list holds: replaced by whatever is handed in.
        game.renderer.nightLights = {NightLight{.radius = -1.0f}};
    }
    // An empty list counts as handed too, since its size is not 1; only the untouched marker gives
    // false.
    bool handed() const {
        return game.renderer.nightLights.size() != 1 || game.renderer.nightLights[0].radius != -1.0f;
    }

    Game        game;
    ModelDef    lamp, dark;
    BuildingDef house, barracks, darkHouse;
};

// The first update runs with no building at all, and the stamp is not reset after one is added.
// The upkeep must notice the new light by itself, in the very next call.
TEST_F(NightLights, ANewLitCivilianBuildingShowsTheNextFrameAtDuskNeverByDay) {
    struct Case {
        const char*        name;
        float              night;
        const BuildingDef* def;
        bool               listed;
    };
    const Case cases[] = {
        {"a lit civilian building at dusk", 0.4f, &house, true},
        {"the same at night", 1.0f, &house, true},
        {"the same by day", 0.0f, &house, false},
        {"a lit military building", 1.0f, &barracks, false},
        {"a civilian building whose model has no lights", 1.0f, &darkHouse, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run again by hand for each case: it makes a new world without the last case's building
        // and puts the marker light back.
        SetUp();
        game.nightLightStamp = 0;
        game.renderer.nightFactor = c.night;
        game.updateNightLights();
        EXPECT_FALSE(handed()) << "nothing lit yet: nothing handed";
        addStructure(game, c.def, 30.0f, 40.0f, 0.5f * kPi);
        // Frame 0 must already show the light, and the later frames check that an unchanged stamp
        // neither drops the list nor hands one where none is due.
        for (int frame = 0; frame < 3; ++frame) {
            game.updateNightLights();
            EXPECT_EQ(handed(), c.listed) << "frame " << frame;
        }
        // The list still holds only the marker here, so there is no light to compare.
        if (!c.listed) continue;
        ASSERT_EQ(game.renderer.nightLights.size(), 1u);
        const NightLight& l = game.renderer.nightLights[0];
        // (1, 3, 0) in the model, turned a quarter about the vertical: 1 m towards -z.
        EXPECT_NEAR(l.x, 30.0f, 1e-4f);
        EXPECT_NEAR(l.y, 3.0f, 1e-4f);
        EXPECT_NEAR(l.z, 39.0f, 1e-4f);
        EXPECT_EQ(l.radius, 12.0f);
        EXPECT_EQ(l.red, 1.0f);
        EXPECT_EQ(l.green, 0.8f);
        EXPECT_EQ(l.blue, 0.5f);
    }
}

TEST_F(NightLights, DaybreakHandsAnEmptyList) {
    addStructure(game, &house, 30.0f, 40.0f);
    game.renderer.nightFactor = 0.7f;
    game.updateNightLights();
    ASSERT_EQ(game.renderer.nightLights.size(), 1u);
    // The extra entry makes the list differ from what the upkeep last made, so an empty list
    // afterwards can only come from a new one being handed in.
    game.renderer.nightLights.push_back(NightLight{});  // to see it replaced
    game.renderer.nightFactor = 0.0f;
    game.updateNightLights();
    EXPECT_TRUE(game.renderer.nightLights.empty());
    // Stamp 0 stands for nothing lit. Leaving the old stamp would make the next dusk look
    // unchanged, and the lights would not come back.
    EXPECT_EQ(game.nightLightStamp, 0u);
}

TEST_F(NightLights, PropsThenRoadsidePropsThenBuildings) {
    // A copy of lamp with its own turn, so the model's rotation is tested apart from the placement
    // matrix: (1, 3, 0) becomes (0, 3, -1), and the identity matrix leaves it there.
    ModelDef turned = lamp;
    turned.rotate = {0.0f, 90.0f, 0.0f};
    game.sceneryProps.push_back({&turned, glm::mat4(1.0f)});
    glm::mat4 moved(1.0f);
    // glm matrices are indexed by column and column 3 is the translation, so lamp's light lands at
    // (1, 3, 0) + (50, 2, 60) = (51, 5, 60).
    moved[3] = glm::vec4(50.0f, 2.0f, 60.0f, 1.0f);
    game.roadsideProps.push_back({nullptr, moved});  // no model: no light
    game.roadsideProps.push_back({&lamp, moved});
    game.roadsideProps.push_back({&dark, moved});
    addStructure(game, &house, 10.0f, 20.0f);
    game.renderer.nightFactor = 1.0f;
    game.updateNightLights();
    const std::vector<NightLight>& lights = game.renderer.nightLights;
    ASSERT_EQ(lights.size(), 3u);
    // In the order of the list: the scenery prop, the one roadside prop with a lit model, then the
    // house at yaw 0, (10, 0, 20) + (1, 3, 0). The prop without a model and the one with a dark
    // model leave no gap.
    const glm::vec3 expected[3] = {{0.0f, 3.0f, -1.0f}, {51.0f, 5.0f, 60.0f}, {11.0f, 3.0f, 20.0f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(lights[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(lights[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(lights[i].z, expected[i].z, 1e-4f) << i;
    }
    // The road build's mark makes the list again though nothing counted changed.
    game.renderer.nightLights.clear();
    // The list was emptied behind the upkeep's back. The stamp still matches the lights, so this
    // call must leave it empty.
    game.updateNightLights();
    EXPECT_TRUE(game.renderer.nightLights.empty());
    // All bits set differs from the stamp these lights give, so the next call makes the list
    // again.
    game.nightLightStamp = ~uint64_t(0);
    game.updateNightLights();
    EXPECT_EQ(game.renderer.nightLights.size(), 3u);
}

//-----------------------------------------------------------------------------
// Town tiles
//-----------------------------------------------------------------------------

// An 800 m map: 4 x 4 town tiles of 256 m, each with a mesh standing in for a built one.
struct TileWorld {
    // 800 / 256 = 3.125, rounded up. The last column and row of tiles run from 768 to 1024 m and
    // so reach past the map.
    static constexpr int32_t kTiles = 4;

    TileWorld() {
        giveFlatWorld(game, rules(), 400);
        game.world->townBuildings.push_back(TownBuilding{.x = 600.0f, .z = 600.0f, .width = 8.0f, .depth = 8.0f});
        game.townBuildingMeshes.resize(size_t(kTiles) * kTiles);
        for (TownBuildingMesh& tile : game.townBuildingMeshes) tile.mesh = new GpuPrimitive;
        // Half of 8 m each way: a depot at 300 has the footprint 296..304.
        depot.Size = {8.0f, 8.0f};
    }
    ~TileWorld() { game.releaseTownMeshes(); }

    // Calls the upkeep for that many frames; per tile, the frames at which it was rebuilt
    // (a rebuild without a window leaves the tile without a mesh: it gets a stand-in again).
    std::vector<std::vector<int>> run(int frames) {
        std::vector<std::vector<int>> rebuilt(game.townBuildingMeshes.size());
        // Counted from 1, so with tileCounter at 0 beforehand a recorded 10 means the tenth call
        // of refreshTownTiles.
        for (int frame = 1; frame <= frames; ++frame) {
            game.refreshTownTiles();
            for (size_t t = 0; t < game.townBuildingMeshes.size(); ++t)
                if (game.townBuildingMeshes[t].mesh == nullptr) {
                    rebuilt[t].push_back(frame);
                    game.townBuildingMeshes[t].mesh = new GpuPrimitive;
                }
        }
        return rebuilt;
    }

    // Declared before game, so it is destroyed after the world whose buildings point at it.
    BuildingDef depot;
    Game        game;
};

bool sameRects(const std::vector<WorldRect>& a, const std::vector<WorldRect>& b) {
    // The form of std::equal with both ends returns false for lists of different length. It
    // compares position by position, so both lists must be in the same order, which the sorting of
    // the footprints provides.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const WorldRect& p, const WorldRect& q) {
        return p.minX == q.minX && p.minZ == q.minZ && p.maxX == q.maxX && p.maxZ == q.maxZ;
    });
}

// The footprints stored before the change are compared with those after it. Each rectangle found
// in only one of the lists is grown by 80 m, and the tiles it touches are rebuilt.
TEST(TownTileRefresh, TilesWithin80MetresOfAStructureThatCameOrWentAreRebuiltOnceEach) {
    struct Case {
        const char*          name;
        glm::vec2            before;  // x < 0: none
        glm::vec2            after;
        std::vector<int32_t> tiles;
    };
    // Tiles are numbered column + row * 4. The move counts as one structure gone and one come: x
    // 16..184 gives column 0 and x 416..584 gives columns 1 and 2, all in row 0. Off the corner,
    // 816..984 lies past the map's 800 m but still within the last tile, 15.
    const Case cases[] = {
        // 296..304 grown by 80: 216..384, tiles 0 and 1 both ways.
        {"destroyed at (300, 300)", {300.0f, 300.0f}, {-1.0f, 0.0f}, {0, 1, 4, 5}},
        // x 96..104: 16..184, column 0; z 696..704: 616..784, rows 2 and 3.
        {"built at (100, 700)", {-1.0f, 0.0f}, {100.0f, 700.0f}, {8, 12}},
        {"moved from (100, 100) to (500, 100)", {100.0f, 100.0f}, {500.0f, 100.0f}, {0, 1, 2}},
        {"off the map's corner", {-1.0f, 0.0f}, {900.0f, 900.0f}, {15}},
        {"unchanged", {300.0f, 300.0f}, {300.0f, 300.0f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileWorld town;
        Game&     game = town.game;
        // Present before and after the change, so its footprint is in both lists. Its
        // surroundings, tiles 2 and 3, must not be rebuilt on its account.
        addStructure(game, &town.depot, 700.0f, 100.0f);  // a bystander
        Entity e = kNullEntity;
        if (c.before.x >= 0.0f) e = addStructure(game, &town.depot, c.before.x, c.before.y);
        // Taken before the change, as if a refresh had just seen this state; the difference the
        // test looks for is made by the lines that follow.
        game.townBuild.lastFootprints = game.buildingFootprints();
        game.townBuild.tileCounter = 0;
        // In the unchanged case the depot is destroyed too and another is made on the same spot.
        // It is a different entity with an equal rectangle, so nothing may be rebuilt: footprints
        // are compared, not entities.
        if (e != kNullEntity) game.world->registry.destroy(e);
        if (c.after.x >= 0.0f) addStructure(game, &town.depot, c.after.x, c.after.y);

        // Goes on well past the tenth call. If the new footprints were not stored after the
        // rebuild, the same difference would be found again and a tile would show more than one
        // frame.
        const std::vector<std::vector<int>> rebuilt = town.run(30);
        for (size_t t = 0; t < rebuilt.size(); ++t) {
            const bool expected = std::find(c.tiles.begin(), c.tiles.end(), int32_t(t)) != c.tiles.end();
            EXPECT_EQ(rebuilt[t], expected ? std::vector<int>{10} : std::vector<int>{}) << "tile " << t;
        }
        EXPECT_TRUE(sameRects(game.townBuild.lastFootprints, game.buildingFootprints()));
    }
}

// Tile 5 lies within reach of the destroyed depot just as tile 0 does, so only its missing mesh
// can keep it from being rebuilt. Without a window a rebuilt tile ends with a null mesh as well.
TEST(TownTileRefresh, ATileWithoutAMeshIsLeftAndNoTilesNoCount) {
    TileWorld town;
    Game&     game = town.game;
    const Entity e = addStructure(game, &town.depot, 300.0f, 300.0f);
    game.townBuild.lastFootprints = game.buildingFootprints();
    game.world->registry.destroy(e);
    delete game.townBuildingMeshes[5].mesh;
    game.townBuildingMeshes[5].mesh = nullptr;
    game.refreshTownTiles();
    // Nine more calls after the one above, ten in all, which is when the tiles are rebuilt.
    for (int frame = 2; frame <= 10; ++frame) game.refreshTownTiles();
    EXPECT_EQ(game.townBuildingMeshes[0].mesh, nullptr) << "rebuilt";
    EXPECT_EQ(game.townBuildingMeshes[5].mesh, nullptr) << "left without a mesh";
    // Tile 2 starts at x = 512, beyond the 384 that the grown footprint reaches.
    EXPECT_NE(game.townBuildingMeshes[2].mesh, nullptr) << "too far: untouched";

    // TileWorld's destructor releases the meshes again, so a second call has to find nothing left
    // to free.
    game.releaseTownMeshes();
    game.townBuild.tileCounter = 0;
    game.refreshTownTiles();
    EXPECT_EQ(game.townBuild.tileCounter, 0) << "no tiles: not counted";
}

// A full build stores the footprints it was made with and has the grass mask made again.
TEST(TownTileRefresh, AFullBuildStoresTheFootprintsSortedAndResetsTheGrassCount) {
    TileWorld town;
    Game&     game = town.game;
    // Added in an order that is not the sorted one: the smallest min x, 96, comes last, and the
    // two at min x 296 come with the larger min z first.
    addStructure(game, &town.depot, 300.0f, 500.0f);
    addStructure(game, &town.depot, 300.0f, 100.0f);
    addStructure(game, &town.depot, 100.0f, 700.0f);
    // Equal to the number of structures, so without the reset the next updateGrassMask would see
    // no change and keep its old mask.
    game.grassMaskStructures = 3;
    game.buildTownMeshes(-1, -1);
    EXPECT_EQ(game.grassMaskStructures, -1);
    const std::vector<WorldRect>& last = game.townBuild.lastFootprints;
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].minZ, 696.0f);
    EXPECT_EQ(last[1].minZ, 96.0f) << "equal min x: the smaller min z first";
    EXPECT_EQ(last[2].minZ, 496.0f);
}

//-----------------------------------------------------------------------------
// Livestock and wildlife
//-----------------------------------------------------------------------------

class AnimalUpkeep : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the world is made from these rules; the sound test compares against this very
        // address.
        data.audio.LivestockRunOver = &runOver;
        giveFlatWorld(game, data);
        helicopter.Air = true;
        boat.Naval = true;
        rifleman.Infantry = true;
    }
    // Gives the unit neither a PrevTransform nor a Body; the tests add those where they matter,
    // and without them the gathering falls back on the yaw and a default radius.
    Entity unit(const UnitDef* def, glm::vec3 at, float speed, float yaw = 0.0f) {
        Registry&    r = game.world->registry;
        const Entity e = r.create();
        r.emplace<Transform>(e, Transform{.x = at.x, .y = at.y, .z = at.z, .yaw = yaw});
        r.emplace<Unit>(e, Unit{.def = def, .speed = speed});
        return e;
    }

    Rules    data;  // outlives the world
    SoundDef runOver;
    UnitDef  tank, helicopter, boat, rifleman;
    Game     game;
};

// The limit itself counts: 0.3 m/s is under way and 0.29 is not. Aircraft and boats go only into
// the wildlife's list, land units into both, and a unit without a definition into neither.
TEST_F(AnimalUpkeep, UnitsUnderWayAtThreeTenthsOfAMetreASecond) {
    struct Case {
        const char*    name;
        const UnitDef* def;
        float          speed;
        float          height;
        size_t         herd, wild;
        uint8_t        air, infantry;
    };
    const Case cases[] = {
        {"a tank at 0.2 m/s", &tank, 0.2f, 0.0f, 0, 0, 0, 0},
        {"a tank at 0.3 m/s", &tank, 0.3f, 0.0f, 1, 1, 0, 0},
        {"a tank at 0.29 m/s", &tank, 0.29f, 0.0f, 0, 0, 0, 0},
        {"a rifleman at 1 m/s", &rifleman, 1.0f, 0.0f, 1, 1, 0, 1},
        {"a helicopter at 20 m/s, 30 m up", &helicopter, 20.0f, 30.0f, 0, 1, 1, 0},
        {"a boat at 4 m/s", &boat, 4.0f, 0.0f, 0, 1, 0, 0},
        {"a unit without a definition", nullptr, 5.0f, 0.0f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the Unit off the entities of earlier cases. They stay in the registry but are no
        // longer gathered, so index 0 is this case's unit.
        game.world->registry.clearComponents<Unit>();
        const float ground = game.world->terrain.heightAt(40.0f, 40.0f);
        // The height in the lists is measured above the ground, so the unit is placed relative to
        // it: ground + 30 must come out as 30.
        unit(c.def, {40.0f, ground + c.height, 40.0f}, c.speed);
        std::vector<LivestockMover> herd;
        std::vector<WildlifeMover>  wild;
        gatherMovingVehicles(*game.world, herd, wild);
        ASSERT_EQ(herd.size(), c.herd);
        ASSERT_EQ(wild.size(), c.wild);
        // No case has a herd entry without a wildlife one, so an empty wildlife list leaves
        // nothing to compare.
        if (c.wild == 0) continue;
        EXPECT_NEAR(wild[0].height, c.height, 1e-4f);
        EXPECT_EQ(wild[0].air, c.air);
        EXPECT_EQ(wild[0].infantry, c.infantry);
        EXPECT_EQ(wild[0].speed, c.speed);
        if (c.herd != 0) {
            EXPECT_EQ(herd[0].onFoot, c.infantry);
        }
    }
}

TEST_F(AnimalUpkeep, HeadingFromTheMoveSinceTheLastTickElseTheYawAndRadiusFromTheBody) {
    struct Case {
        const char* name;
        float       yaw;
        bool        before;
        glm::vec2   from;
        float       body;  // 0: none
        glm::vec2   heading;
        float       radius;
    };
    // From the yaw the heading is (sin, cos), so 0 faces +z and a quarter turn faces +x. From a
    // move it is the normalised step: (40 - 37, 40 - 36) = (3, 4), divided by 5, is (0.6, 0.8).
    // The half-millimetre step points along +z, yet (1, 0) is expected: so short a step gives no
    // dependable direction. Without a Body the radius is 2.
    const Case cases[] = {
        {"facing +z, no last pose", 0.0f, false, {}, 0.0f, {0.0f, 1.0f}, 2.0f},
        {"facing +x", 0.5f * kPi, false, {}, 3.5f, {1.0f, 0.0f}, 3.5f},
        {"moved 3 m east", 0.0f, true, {37.0f, 40.0f}, 0.0f, {1.0f, 0.0f}, 2.0f},
        {"moved 3 m, 4 m", 0.0f, true, {37.0f, 36.0f}, 0.0f, {0.6f, 0.8f}, 2.0f},
        {"a move of half a millimetre keeps the yaw", 0.5f * kPi, true, {40.0f, 39.9995f}, 0.0f, {1.0f, 0.0f}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.world->registry.clearComponents<Unit>();
        const Entity e = unit(&tank, {40.0f, 0.0f, 40.0f}, 3.0f, c.yaw);
        // The y of the case's vec2 is the world's z.
        if (c.before) game.world->registry.emplace<PrevTransform>(e, PrevTransform{.x = c.from.x, .z = c.from.y});
        if (c.body > 0.0f) game.world->registry.emplace<Body>(e, Body{.radius = c.body, .height = 2.0f});
        std::vector<LivestockMover> herd;
        std::vector<WildlifeMover>  wild;
        gatherMovingVehicles(*game.world, herd, wild);
        ASSERT_EQ(herd.size(), 1u);
        EXPECT_NEAR(herd[0].headingX, c.heading.x, 1e-4f);
        EXPECT_NEAR(herd[0].headingZ, c.heading.y, 1e-4f);
        EXPECT_NEAR(wild[0].headingX, c.heading.x, 1e-4f);
        EXPECT_NEAR(wild[0].headingZ, c.heading.y, 1e-4f);
        EXPECT_EQ(herd[0].radius, c.radius);
        EXPECT_EQ(wild[0].radius, c.radius);
    }
}

TEST_F(AnimalUpkeep, AnAnimalRunOverPlaysItsSoundThereWithTheHitEffect) {
    struct Case {
        const char*    name;
        const UnitDef* def;
        float          speed;
        bool           hit;
    };
    // Each miss has its own reason: the slow tank is not under way, the helicopter is not in the
    // herd's list, and the rifleman is in it but marked as on foot.
    const Case cases[] = {
        {"a tank at 5 m/s", &tank, 5.0f, true},
        {"a tank at 0.2 m/s", &tank, 0.2f, false},
        {"a helicopter at 5 m/s", &helicopter, 5.0f, false},
        {"a rifleman at 5 m/s", &rifleman, 5.0f, false},
    };
    // Outside the loop because the animals keep a pointer to it.
    LivestockDef cow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.world->registry.clearComponents<Unit>();
        // Assigning the whole list also removes the animal an earlier case left dead.
        game.livestock.animals = {LivestockAnimal{.def = &cow, .x = 50.0f, .z = 52.0f, .timer = 5.0f}};
        game.effects.decals.clear();
        // At yaw 0 the unit heads towards +z, straight at the animal 1 m ahead, which is within
        // the body's radius of 2 m.
        const Entity e = unit(c.def, {50.0f, 0.0f, 51.0f}, c.speed);
        game.world->registry.emplace<Body>(e, Body{.radius = 2.0f, .height = 2.0f});
        std::vector<glm::vec3> heard;
        // Set again for each case because it captures that case's heard by reference.
        game.audio.requestProbe = [&](const SoundDef* sound, const glm::vec3* at, float volume) {
            EXPECT_EQ(sound, &runOver);
            EXPECT_EQ(volume, 1.0f);
            // An ASSERT in a lambda returns only from the lambda. It keeps the null pointer from
            // being read below, and the missing entry then fails the size check after the update.
            ASSERT_NE(at, nullptr);
            heard.push_back(*at);
        };
        game.updateLivestock(1.0f / 30.0f);
        EXPECT_EQ(game.livestock.animals[0].dead, c.hit ? 1 : 0);
        // Checked before element 0 is read; the decals are checked in the same way.
        ASSERT_EQ(heard.size(), c.hit ? 1u : 0u);
        ASSERT_EQ(game.effects.decals.size(), c.hit ? 1u : 0u);
        if (!c.hit) continue;
        // The sound is expected at the animal's x and z and at the terrain's height there, not at
        // the vehicle's position.
        const float ground = game.world->terrain.heightAt(50.0f, 52.0f);
        EXPECT_EQ(heard[0], glm::vec3(50.0f, ground, 52.0f));
        EXPECT_EQ(game.effects.decals[0].x, 50.0f);
        EXPECT_EQ(game.effects.decals[0].z, 52.0f);
    }
}

}  // namespace
}  // namespace bkn::world_upkeep_test
