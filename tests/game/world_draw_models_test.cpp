// The models the world draw queues through the model drawing: scenery props,
// trains, supply caches, civilian buildings, structures, units, town props,
// captured clutter and the placement ghost. Each model here is one box of its
// own shapes, so its instance shows the matrix and colour it was drawn with.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/unit_def.h"
#include "drawn_world.h"
#include "render/team_colours.h"
#include "sim/town_records.h"

namespace bkn {
namespace {

// Hands out the renderer's own list, not a copy. Draws add to it, so a test that draws twice
// clears it in between to count the second draw alone.
const std::vector<MeshInstance>& solidBoxes(const Game& game) {
    return game.renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque];
}

// The matrix is held column by column as in glm, so elements 12 to 14 are its translation.
glm::vec3 placeOf(const MeshInstance& instance) {
    return {instance.model[12], instance.model[13], instance.model[14]};
}

glm::vec4 paintOf(const MeshInstance& instance) {
    return {instance.color[0], instance.color[1], instance.color[2], instance.color[3]};
}

// Compares element by element within 1e-4, since the drawn matrix comes from float trigonometry.
// On failure it prints the label and the element's index, counted down the columns.
void expectMatrix(const MeshInstance& instance, const glm::mat4& expected, const char* what) {
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(instance.model[i], glm::value_ptr(expected)[i], 1e-4f) << what << " " << i;
}

// A 400 m line along +z at x = 100 and a supply train of one box car on it.
void runOneCarTrain(Game& game, Rules& data, const std::string& carModel) {
    // The car refers to its model by name, so the caller has to put a model of that name into the
    // rules before the draw.
    data.railway.cars = {{carModel, 12.0f}};
    RailLine line;
    // 101 points 2 m apart run from z = 10 to z = 210. lengths holds the distance from the start
    // to the point of the same index: 0, 2, 4 and so on up to 200.
    for (int32_t i = 0; i <= 100; ++i) {
        line.points.emplace_back(100.0f, 10.0f + 2.0f * static_cast<float>(i));
        line.lengths.push_back(2.0f * static_cast<float>(i));
    }
    game.world->railLines = {line};
    Train train;
    // With both positions equal, the train stands still between ticks and the fraction given to
    // drawWorld has no influence on its place.
    train.position = train.previousPosition = 100.0f;
    game.world->trains = {train};
}

TEST(WorldDrawModels, EveryLayerOffStillShowsTrainsCachesAndProjectiles) {
    Rules data;
    data.models.findOrAdd("Car") = test::boxModel("Car");
    Game game;
    test::layDrawnWorld(game, data, 128);
    runOneCarTrain(game, data, "Car");
    MatchWorld& w = *game.world;
    const Entity pile = w.registry.create();
    w.registry.emplace<Transform>(pile, Transform{20.0f, 1.0f, 20.0f, 0.0f});
    w.registry.emplace<SupplyPile>(pile, SupplyPile{3000, 6000});
    // The prop and the tank share a model that would add a solid box each, so the count of 11
    // below also proves that their layers are off.
    ModelDef box = test::boxModel("Prop");
    game.sceneryProps = {{&box, glm::mat4(1.0f)}};
    UnitDef tank;
    tank.Model = &box;
    test::placeUnit(w, tank, 0, {50.0f, 1.0f, 50.0f}, 0.0f);
    WeaponDef gun;
    const Entity shot = w.registry.create();
    // The shot is queued as an additive box, apart from the solid ones, so it is counted
    // separately at the end.
    w.registry.emplace<Projectile>(shot, Projectile{.pos = {1, 5, 2}, .prevPos = {1, 5, 1}, .weapon = &gun});

    game.editor.showSceneryProps = game.editor.showClutter = game.editor.showRoads = game.editor.showTownBuildings = game.editor.showUnits = false;
    game.drawWorld(1.0f);
    // The car, then the procedural cache: its pad and nine crates.
    ASSERT_EQ(solidBoxes(game).size(), 11u);
    EXPECT_NEAR(placeOf(solidBoxes(game)[0]).x, 100.0f, 1e-3f);
    EXPECT_EQ(game.renderer.primitiveInstances[kPrimitiveBox][kCategoryAdditive].size(), 1u);
}

// The fill is amount / capacity held between 0 and 1, and the number of crates is that fill times
// 18, rounded up. The pad is drawn even when there are no crates.
TEST(WorldDrawModels, SupplyCacheFillHeldToItsCapacity) {
    struct Case {
        const char* name;
        int32_t     amount, capacity;
        size_t      boxes;  // the pad and ceil(fill x 18) crates
    };
    // For example 3060 / 6000 = 0.51, and 0.51 x 18 = 9.18 rounds up to 10 crates, 11 boxes with
    // the pad. 9000 / 6000 = 1.5 is held to 1 and gives 18 crates. A capacity of 0 has no usable
    // ratio and counts as empty.
    const Case cases[] = {
        {"empty", 0, 6000, 1},
        {"half", 3000, 6000, 10},
        {"just over half", 3060, 6000, 11},
        {"full", 6000, 6000, 19},
        {"more than its capacity", 9000, 6000, 19},
        {"a pile of no capacity", 500, 0, 1},
        {"a negative amount", -5, 100, 1},
    };
    for (const Case& c : cases) {
        // A fresh game for each case keeps the boxes of earlier cases out of the count.
        Rules data;
        Game  game;
        test::layDrawnWorld(game, data);
        const Entity pile = game.world->registry.create();
        game.world->registry.emplace<Transform>(pile, Transform{20.0f, 1.0f, 20.0f, 0.0f});
        game.world->registry.emplace<SupplyPile>(pile, SupplyPile{c.amount, c.capacity});
        game.drawWorld(1.0f);
        EXPECT_EQ(solidBoxes(game).size(), c.boxes) << c.name;
    }
}

TEST(WorldDrawModels, SceneryPropsInWhiteWhileTheirLayerIsOn) {
    for (const bool layer : {true, false}) {
        Rules data;
        Game  game;
        test::layDrawnWorld(game, data);
        // A part in the team colour takes on whatever colour the drawing passes in, so the box
        // reveals the colour chosen for props.
        ModelDef        tree = test::boxModel("Tree", PartColour::Team);
        const glm::mat4 a = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 1.0f, 6.0f));
        const glm::mat4 b = glm::translate(glm::mat4(1.0f), glm::vec3(7.0f, 1.0f, 8.0f));
        // The entry without a model has to be skipped: the count below is one scenery prop and one
        // roadside prop. One layer flag governs both lists.
        game.sceneryProps = {{&tree, a}, {nullptr, a}};
        game.roadsideProps = {{&tree, b}};
        game.editor.showSceneryProps = layer;
        game.drawWorld(1.0f);
        ASSERT_EQ(solidBoxes(game).size(), layer ? 2u : 0u);
        // With the layer off there are no instances to index, so the checks of matrix and colour
        // end here.
        if (!layer) continue;
        expectMatrix(solidBoxes(game)[0], a, "scenery prop");
        expectMatrix(solidBoxes(game)[1], b, "roadside prop");
        EXPECT_EQ(paintOf(solidBoxes(game)[0]), glm::vec4(1.0f));  // the team colour is white
    }
}

TEST(WorldDrawModels, CivilianBuildingsAndStructures) {
    Rules       data;
    FactionDef& east = data.factions.findOrAdd("East");
    Game        game;
    test::layDrawnWorld(game, data);
    MatchWorld& w = *game.world;
    w.seats[1].faction = &east;
    // The two models tell the cases apart by paint: this one shows the colour passed to the
    // drawing, the next one keeps its own colour whoever owns it.
    ModelDef    teamBox = test::boxModel("TeamBox", PartColour::Team);
    ModelDef    eastBox = test::boxModel("EastBox", PartColour::Own, {0.1f, 0.2f, 0.3f, 1.0f});
    BuildingDef church;
    church.Civilian = true;
    church.Model = &teamBox;
    BuildingDef barracks;
    barracks.Model = &teamBox;
    // Progress is measured against this time: the 10 given to the rising barracks below is half of
    // 20, which gives a height of 0.5.
    barracks.BuildTime = 20.0f;
    BuildingDef depot;
    depot.Model = &teamBox;
    // The depot has a common model and one for East. Seat 1 plays East, so the faction's entry
    // must win over the common model.
    depot.FactionModel = {{&east, &eastBox}};

    const Entity civilian = w.registry.create();
    w.registry.emplace<Transform>(civilian, Transform{30.0f, 1.0f, 30.0f, 0.0f});
    w.registry.emplace<Building>(civilian, Building{.def = &church});
    w.registry.emplace<Civilian>(civilian);
    test::placeStructure(w, barracks, 0, {50.0f, 1.0f, 50.0f}, 4.0f);
    const Entity rising = test::placeStructure(w, barracks, 0, {70.0f, 1.0f, 50.0f}, 4.0f);
    // The Construction component is what sets this barracks apart from its finished twin. It
    // brings the lowered height and eight scaffold boxes.
    w.registry.emplace<Construction>(rising, Construction{.progress = 10.0f});
    test::placeStructure(w, depot, 1, {90.0f, 1.0f, 50.0f}, 4.0f);

    game.drawWorld(1.0f);
    const std::vector<MeshInstance>& boxes = solidBoxes(game);
    // The church, then the structures in registry order (last made first), the rising one with its scaffold.
    ASSERT_EQ(boxes.size(), 1u + 1u + 1u + 8u + 1u);
    EXPECT_EQ(placeOf(boxes[0]), glm::vec3(30.0f, 1.0f, 30.0f));
    // Civilian buildings belong to no seat, so their team coloured parts come out in a neutral
    // grey.
    EXPECT_EQ(paintOf(boxes[0]), glm::vec4(0.6f, 0.6f, 0.6f, 1.0f));
    // The structures are found by place, not by index. These flags make the test fail if the loop
    // meets no box at one of the places, which would otherwise skip its checks unnoticed.
    bool sawDepot = false, sawBuilt = false, sawRising = false;
    for (const MeshInstance& box : boxes) {
        const glm::vec3 at = placeOf(box);
        if (at == glm::vec3(90.0f, 1.0f, 50.0f)) {
            sawDepot = true;
            EXPECT_EQ(paintOf(box), glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));  // the faction's own model
        }
        if (at == glm::vec3(50.0f, 1.0f, 50.0f)) {
            sawBuilt = true;
            EXPECT_EQ(paintOf(box), teamColour(0));
            // Element 5 is the y part of the matrix's y axis. These buildings stand upright, so it
            // is the height scale.
            EXPECT_NEAR(box.model[5], 1.0f, 1e-6f);
        }
        if (at == glm::vec3(70.0f, 1.0f, 50.0f)) {
            sawRising = true;
            EXPECT_NEAR(box.model[5], 0.5f, 1e-6f);  // half built: half height
        }
    }
    EXPECT_TRUE(sawDepot);
    EXPECT_TRUE(sawBuilt);
    EXPECT_TRUE(sawRising);

    // Without its layer the church is not drawn; the structures are.
    game.renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque].clear();
    game.editor.showTownBuildings = false;
    game.drawWorld(1.0f);
    // The twelve boxes of the first draw less the church: depot, finished barracks, rising
    // barracks and its eight scaffold boxes.
    EXPECT_EQ(solidBoxes(game).size(), 11u);
}

TEST(WorldDrawModels, UnitsBetweenTicksInTheirSidesColour) {
    Rules       data;
    FactionDef& east = data.factions.findOrAdd("East");
    Game        game;
    test::layDrawnWorld(game, data);
    MatchWorld& w = *game.world;
    w.seats[1].faction = &east;
    ModelDef teamBox = test::boxModel("TeamBox", PartColour::Team);
    UnitDef  tank;
    tank.Model = &teamBox;
    UnitDef eastOnly;  // a model only for its faction
    // Model stays unset here, so the unit can be drawn only through its faction's entry, which
    // applies because seat 1 plays East.
    eastOnly.FactionModel = {{&east, &teamBox}};
    UnitDef bare;  // no model at all: only its ring shows
    const Entity moving = test::placeUnit(w, tank, 1, {40.0f, 1.0f, 40.0f}, 0.0f);
    // The move leaves the unit with a previous and a current state, which the draw blends by the
    // fraction it is given.
    test::moveUnit(w, moving, {40.0f, 1.0f, 44.0f}, 1.0f);
    test::placeUnit(w, eastOnly, 1, {60.0f, 1.0f, 60.0f}, 0.0f);
    const Entity ringOnly = test::placeUnit(w, bare, 1, {70.0f, 1.0f, 60.0f}, 0.0f);
    w.registry.emplace<Selected>(ringOnly);

    // At 0.5 the tank is halfway: z = 40 + (44 - 40) x 0.5 = 42, and its heading is 0.5.
    game.drawWorld(0.5f);
    const std::vector<MeshInstance>& boxes = solidBoxes(game);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(game.renderer.ringInstances.size(), 1u);
    for (const MeshInstance& box : boxes) {
        EXPECT_EQ(paintOf(box), teamColour(1));
        // The other box is the East unit at x = 60. The tank's x is 40 in both ticks, so blending
        // leaves it exact and it can be compared without a tolerance.
        if (placeOf(box).x != 40.0f) continue;
        // Halfway from (40, 40) heading 0 to (40, 44) heading 1.
        expectMatrix(box, frameFromYawAndUp({40.0f, 1.0f, 42.0f}, 0.5f, {0.0f, 1.0f, 0.0f}), "moving tank");
    }
}

TEST(WorldDrawModels, HelicopterBobsOnlyOffTheGround) {
    Rules data;
    Game  game;
    test::layDrawnWorld(game, data);
    // The bob depends on the elapsed time, so the time is fixed to make the expected height
    // computable.
    game.elapsed = 0.5;
    MatchWorld& w = *game.world;
    ModelDef    box = test::boxModel("Heli");
    UnitDef     helicopter;
    helicopter.Air = true;
    helicopter.Model = &box;
    test::placeUnit(w, helicopter, 0, {40.0f, 1.0f, 40.0f}, 0.0f);
    // The ground lies at y = 1, so this one flies 10 m up while the other stands on it.
    const Entity aloft = test::placeUnit(w, helicopter, 0, {60.0f, 11.0f, 40.0f}, 0.0f);
    game.drawWorld(1.0f);
    ASSERT_EQ(solidBoxes(game).size(), 2u);
    for (const MeshInstance& box : solidBoxes(game)) {
        if (placeOf(box).x == 40.0f) {
            EXPECT_EQ(placeOf(box).y, 1.0f);
        } else {
            // The entity's bits modulo 97 shift the phase, so helicopters of different remainder
            // do not bob in step. At 0.5 s the time adds 0.8 to the phase, and the height swings
            // by at most 0.25 m.
            const double bob = std::sin(0.5 * 1.6 + static_cast<double>(entityBits(aloft) % 97u)) * 0.25;
            EXPECT_NEAR(placeOf(box).y, 11.0f + static_cast<float>(bob), 1e-4f);
        }
    }
}

// Town props on 32 m cells of a 128 m map, with a town building standing on
// the cells round (20, 20).
struct PropWorld {
    // Props keep a pointer to the lamp member, so a PropWorld has to stay where it was made: a
    // copy's props would still point into the first one.
    Rules    data;
    Game     game;
    ModelDef lamp = test::boxModel("Lamp");

    PropWorld() {
        test::layDrawnWorld(game, data);
        TownBuildings layout;
        TownBuilding  house;
        house.x = 21.0f;
        house.z = 21.0f;
        house.width = house.depth = 4.0f;
        layout.buildings = {house};
        // The footprint has 64 x 64 cells over 128 m, so a cell is 2 m wide. The house's cells 10
        // and 11 span 20 to 24 m on both axes.
        layout.footprint.assign(64 * 64, 0);
        // The cells of building i are the entries from cellStart[i] up to, but not including,
        // cellStart[i + 1]. The one house therefore owns entries 0 to 3.
        layout.cellStart = {0, 4};
        for (const int32_t cell : {10 + 10 * 64, 11 + 10 * 64, 10 + 11 * 64, 11 + 11 * 64}) {
            layout.cells.push_back(cell);
            layout.footprint[static_cast<size_t>(cell)] = 1;
        }
        game.world->storeTownBuildings(std::move(layout), true);
        game.townPropCells.assign(16, {});
    }

    // Files the prop under its 32 m cell, four to a row: (64, 84) goes to 2 + 4 x 2 = 10. Cells
    // hold indices into townProps, which stay right when that vector grows. Both coordinates must
    // lie from 0 to below 128, or the prop lands in a wrong cell or outside the list.
    void addProp(float x, float z, float range) {
        game.townProps.push_back(ClutterInstance{.model = &lamp, .x = x, .y = 1.0f, .z = z, .range = range});
        const size_t cell = static_cast<size_t>(x / 32.0f) + 4 * static_cast<size_t>(z / 32.0f);
        game.townPropCells[cell].push_back(static_cast<uint32_t>(game.townProps.size() - 1));
    }
};

TEST(WorldDrawModels, TownPropsByDrawDistanceAndStandingBuildings) {
    PropWorld world;
    Game&     game = world.game;
    // With the focus at (64, 64) this prop is 20 m away, equal to its range, and is still drawn.
    // The next one, at 20.01 m, is not.
    world.addProp(64.0f, 84.0f, 20.0f);     // exactly at its draw distance from the focus
    world.addProp(64.0f, 84.01f, 20.0f);    // just beyond
    world.addProp(21.0f, 21.0f, 100.0f);    // on the house's ground
    world.addProp(30.0f, 30.0f, 100.0f);    // open ground beside it
    game.drawWorld(1.0f);
    EXPECT_EQ(solidBoxes(game).size(), 3u);

    // The house falls and frees its cells: its lot prop goes with it, the one on open ground stays.
    game.renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque].clear();
    // No simulation step runs here, so the test itself sets both signs of a fallen house: no hit
    // points, and its cells free in the navigation grid.
    game.world->registry.ctx().find<CityState>()->hitPoints[0] = 0.0f;
    for (const int32_t cell : {10 + 10 * 64, 11 + 10 * 64, 10 + 11 * 64, 11 + 11 * 64})
        game.world->navGrid.occupancy[static_cast<size_t>(cell)] = 0;
    game.drawWorld(1.0f);
    ASSERT_EQ(solidBoxes(game).size(), 2u);
    for (const MeshInstance& box : solidBoxes(game)) EXPECT_NE(placeOf(box), glm::vec3(21.0f, 1.0f, 21.0f));

    game.renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque].clear();
    // Town props share the layer of the town buildings, so turning it off hides the prop on open
    // ground too.
    game.editor.showTownBuildings = false;
    game.drawWorld(1.0f);
    EXPECT_TRUE(solidBoxes(game).empty());
}

TEST(WorldDrawModels, ClutterPartsCapturedOnceAndReplayed) {
    Rules    data;
    Game     game;
    test::layDrawnWorld(game, data);
    ModelDef bush = test::boxModel("Bush");
    // The part sits 0.5 m above the model's origin, so the test can see whether the part's own
    // transform is kept and scaled with the item.
    bush.parts[0].transform = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.5f, 0.0f));
    game.woods = {ClutterInstance{.model = &bush, .x = 60.0f, .y = 1.0f, .z = 70.0f, .scale = 2.0f},
                  ClutterInstance{.model = &bush, .x = 70.0f, .y = 1.0f, .z = 60.0f}};
    game.buildFarmland();
    game.drawWorld(1.0f);
    // Parts are recorded by model, not by item: two bushes were drawn, yet one entry stands here.
    // A model that was not captured would give an empty list and fail the check.
    ASSERT_EQ(game.clutterNearParts[&bush].size(), 1u);
    EXPECT_EQ(game.clutterNearParts[&bush][0].part, nullptr);
    // The recorded matrix is relative to the model and holds just the part's lift. Place and scale
    // of an item must stay out of it, because the same record serves both bushes.
    EXPECT_EQ(game.clutterNearParts[&bush][0].matrix[13], 0.5f);
    // Rows of cells are visited outer: the item at z = 60 comes first.
    ASSERT_EQ(solidBoxes(game).size(), 2u);
    EXPECT_EQ(placeOf(solidBoxes(game)[0]).x, 70.0f);
    EXPECT_NEAR(placeOf(solidBoxes(game)[0]).y, 1.5f, 1e-5f);
    EXPECT_EQ(placeOf(solidBoxes(game)[1]).x, 60.0f);
    EXPECT_NEAR(placeOf(solidBoxes(game)[1]).y, 2.0f, 1e-5f);  // 1 m ground + 0.5 m lift scaled by 2
}

TEST(WorldDrawModels, PlacementGhostTints) {
    struct Case {
        const char* name;
        bool        shore;
        glm::vec4   tint;
        float       slabY;  // the ghost's slab floats 0.1 m over its base
    };
    const Case cases[] = {
        {"a new base that fits", false, {0.3f, 1.0f, 0.4f, 0.45f}, 1.0f + 0.1f},
        {"a shore structure that fits nowhere: at the sea level", true, {1.0f, 0.25f, 0.2f, 0.45f}, -1.2f + 0.1f},
    };
    for (const Case& c : cases) {
        Rules data;
        Game  game;
        test::layDrawnWorld(game, data);
        BuildingDef def;
        def.Size = {8.0f, 6.0f};
        // The first case is a new base on dry, flat ground, which fits. The second is a shore
        // structure on the same ground, which has no shore to stand at.
        def.NewBase = !c.shore;
        def.Shore = c.shore;
        game.placing = &def;
        // The ghost takes its place from the fixed point below, so the test needs neither cursor
        // nor camera.
        game.placeFixed = true;
        game.placeFixedPoint = {41.0f, 41.0f};
        // The ghost is updated without a world draw, so the instance lists hold nothing but its
        // boxes.
        game.updatePlacementGhost();
        EXPECT_TRUE(game.ghostShown) << c.name;
        const std::vector<MeshInstance>& slabs = game.renderer.primitiveInstances[kPrimitiveBox][kCategoryBlended];
        ASSERT_EQ(slabs.size(), 1u) << c.name;
        EXPECT_EQ(paintOf(slabs[0]), c.tint) << c.name;
        EXPECT_NEAR(placeOf(slabs[0]).y, c.slabY, 1e-5f) << c.name;
        // Snapping may shift the ghost away from the fixed point, so the slab is compared with the
        // resolved position and not with 41.
        EXPECT_NEAR(placeOf(slabs[0]).x, game.ghostPosition.x, 1e-5f) << c.name;
        EXPECT_TRUE(solidBoxes(game).empty()) << c.name << ": no plinth, no scaffold";
    }
}

}  // namespace
}  // namespace bkn
