// The model files a match start loads ahead, and the showcase's line-up of a
// seat's whole arsenal.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/unit_def.h"
#include "drawn_world.h"
#include "log_lines.h"
#include "sim/footprint.h"

namespace bkn {
namespace {

// Collects the keys of the renderer's model map into a sorted set, so the tests compare which
// files were asked for and not what came of loading them.
std::set<std::string> modelPaths(const Game& game) {
    std::set<std::string> paths;
    for (const auto& [path, model] : game.renderer.models) paths.insert(path);
    return paths;
}

// Sets File and variants on the definition with this id and hands back a reference into data.
// Callers keep its address in units, buildings and prop lists while later calls add more, so
// earlier definitions must stay where they are.
ModelDef& addModel(Rules& data, const std::string& id, const std::string& file,
                   std::vector<std::string> variants = {}) {
    ModelDef& model = data.models.findOrAdd(id);
    model.file = file;
    model.variants = std::move(variants);
    return model;
}

TEST(ModelPreload, CollectModelNames) {
    ModelDef withVariants;
    withVariants.file = "b.glb";
    // The File is named again among its own variants, so the expected set proves that b.glb is not
    // treated as a second file.
    withVariants.variants = {"a.glb", "b.glb", "c.glb"};
    ModelDef emptyFile;
    emptyFile.variants = {"v.glb"};
    struct Case {
        const char*           name;
        const ModelDef*       model;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"none", nullptr, {"kept.glb"}},
        {"an empty File adds nothing, not even its variants", &emptyFile, {"kept.glb"}},
        {"the File and each variant once", &withVariants, {"a.glb", "b.glb", "c.glb", "kept.glb"}},
    };
    for (const Case& c : cases) {
        // The set starts with an unrelated name, which shows that the call adds to what earlier
        // calls gathered and never clears it, even for a null model.
        std::set<std::string> names = {"kept.glb"};
        collectModelNames(names, c.model);
        EXPECT_EQ(names, c.names) << c.name;
    }
}

// Two factions; a tank of both, a gun of the north only, a truck sharing the
// tank's file, a headquarters, a church standing on the map, and scenery.
struct ArmouryWorld {
    // Declared before game so that it is destroyed after it: the seats and the prop lists hold
    // pointers to the factions and models in here.
    Rules       data;
    Game        game;
    FactionDef* north = nullptr;
    FactionDef* south = nullptr;

    ArmouryWorld() {
        north = &data.factions.findOrAdd("North");
        south = &data.factions.findOrAdd("South");
        UnitDef& tank = data.units.findOrAdd("Tank");
        tank.Model = &addModel(data, "TankModel", "/missing/tank.glb", {"/missing/tank_b.glb"});
        // A seat of the south gets this model in place of the plain one. With two northern seats
        // its file must stay out of the loaded set.
        tank.FactionModel = {{south, &addModel(data, "SouthTank", "/missing/south_tank.glb")}};
        UnitDef& gun = data.units.findOrAdd("Gun");
        gun.Faction = {north};
        gun.Model = &addModel(data, "GunModel", "/missing/gun.glb");
        UnitDef& truck = data.units.findOrAdd("Truck");
        truck.Model = &addModel(data, "TruckModel", "/missing/tank.glb");
        UnitDef& ghost = data.units.findOrAdd("Ghost");
        // The definition exists and has a variant, but its File is empty, so neither may reach the
        // renderer.
        ghost.Model = &addModel(data, "Ghost", "", {"/missing/ghost_variant.glb"});
        BuildingDef& hq = data.buildings.findOrAdd("HQ");
        hq.Model = &addModel(data, "HQModel", "/missing/hq.glb");
        BuildingDef& church = data.buildings.findOrAdd("Church");
        church.Civilian = true;
        church.Model = &addModel(data, "ChurchModel", "/missing/church.glb");
        BuildingDef& chapel = data.buildings.findOrAdd("Chapel");  // civilian, not on this map
        chapel.Civilian = true;
        chapel.Model = &addModel(data, "ChapelModel", "/missing/chapel.glb");
        // No unit, building or prop in this world points to this model, yet its file is expected
        // among the loaded ones.
        addModel(data, "SupplyCache", "/missing/cache.glb");

        // The definitions are in place before the world is laid, and game.world is used only from
        // here on.
        test::layDrawnWorld(game, data);
        MatchWorld& w = *game.world;
        w.playerCount = 2;
        w.seats[0].faction = north;
        w.seats[1].faction = north;
        w.placeCivilianBuilding(church, {40.0f, 40.0f}, 0.0f);
        // The second prop has no model, so preloading has to get past a null pointer in the list.
        game.sceneryProps = {{&addModel(data, "Oak", "/missing/oak.glb"), glm::mat4(1.0f)}, {nullptr, glm::mat4(1.0f)}};
        game.roadsideProps = {{&addModel(data, "Lamp", "/missing/lamp.glb"), glm::mat4(1.0f)}};
    }
};

TEST(ModelPreload, EverySeatsArsenalTheMapsBuildingsAndScenery) {
    ArmouryWorld world;
    test::LogLines log("");  // every line
    world.game.preloadModels();
    // The tank and the truck share a file: loaded and counted once.
    const std::set<std::string> expected = {
        "/missing/cache.glb", "/missing/church.glb", "/missing/gun.glb",    "/missing/hq.glb",
        "/missing/lamp.glb",  "/missing/oak.glb",    "/missing/tank.glb", "/missing/tank_b.glb",
    };
    EXPECT_EQ(modelPaths(world.game), expected);
    ASSERT_FALSE(log.lines.empty());
    // rfind from position 0 is a prefix test. The count equals the size of the expected set, and
    // the seconds after it vary from run to run, so only the text on both sides of them is
    // checked.
    EXPECT_EQ(log.lines.back().rfind("Preloaded 8 models in ", 0), 0u) << log.lines.back();
    EXPECT_EQ(log.lines.back().substr(log.lines.back().size() - 2), " s");
}

TEST(ModelPreload, AnotherFactionsUnitOnlyForASeatOfThatFaction) {
    struct Case {
        const char* name;
        bool        secondSeatSouth;
        bool        gun, southTank;
    };
    const Case cases[] = {
        {"both seats north", false, true, false},
        {"a southern second seat brings its own tank, not the gun", true, true, true},
    };
    for (const Case& c : cases) {
        // Each case gets a world of its own, since models loaded for one would still be in the
        // renderer for the next.
        ArmouryWorld world;
        // Changing the seat after the world is laid is enough, because preloadModels goes by the
        // factions the seats hold when it is called.
        if (c.secondSeatSouth) world.game.world->seats[1].faction = world.south;
        world.game.preloadModels();
        const std::set<std::string> paths = modelPaths(world.game);
        EXPECT_EQ(paths.count("/missing/gun.glb"), c.gun ? 1u : 0u) << c.name;
        EXPECT_EQ(paths.count("/missing/south_tank.glb"), c.southTank ? 1u : 0u) << c.name;
        EXPECT_EQ(paths.count("/missing/ghost_variant.glb"), 0u) << c.name;
        EXPECT_EQ(paths.count("/missing/chapel.glb"), 0u) << c.name;
    }

    // Only southern seats: the gun of the north is left out.
    ArmouryWorld world;
    world.game.world->seats[0].faction = world.south;
    world.game.world->seats[1].faction = world.south;
    world.game.preloadModels();
    EXPECT_EQ(modelPaths(world.game).count("/missing/gun.glb"), 0u);
    EXPECT_EQ(modelPaths(world.game).count("/missing/tank.glb"), 1u);  // still the truck's
}

// A 256 m map whose centre is (128, 128); three structures 10, 20 and 30 m
// wide of a faction's own, one of another faction, five units.
struct ShowcaseWorld {
    Rules           data;
    Game            game;
    FactionDef*     north = nullptr;
    BuildingDef*    small = nullptr;
    BuildingDef*    medium = nullptr;
    BuildingDef*    large = nullptr;
    SuperweaponDef* salvo = nullptr;

    ShowcaseWorld() {
        north = &data.factions.findOrAdd("North");
        FactionDef& south = data.factions.findOrAdd("South");
        small = &data.buildings.findOrAdd("Small");
        small->Size = {10.0f, 8.0f};
        medium = &data.buildings.findOrAdd("Medium");
        medium->Size = {20.0f, 8.0f};
        BuildingDef& foreign = data.buildings.findOrAdd("Foreign");
        foreign.Faction = {&south};
        large = &data.buildings.findOrAdd("Large");
        large->Size = {30.0f, 8.0f};
        salvo = &data.superweapons.findOrAdd("Salvo");
        salvo->ChargeTime = 90.0f;
        large->Superweapon = salvo;
        // Five units are one more than a row holds, so the last must open a second row.
        for (const char* id : {"A", "B", "C", "D", "E"}) data.units.findOrAdd(id);
        data.units.findOrAdd("SouthOnly").Faction = {&south};
        test::layDrawnWorld(game, data, 128);
        game.world->seats[0].faction = north;
    }

    // Gives the ground positions of every structure of one definition, matched by address. The y
    // of each result is the world's z.
    std::vector<glm::vec2> structuresOf(const BuildingDef& def) const {
        std::vector<glm::vec2> at;
        game.world->registry.view<Transform, Building>().each([&](Entity, const Transform& t, const Building& b) {
            if (b.def == &def) at.emplace_back(t.x, t.z);
        });
        return at;
    }
};

TEST(Showcase, StructuresInARowBehindTheCentre) {
    struct Case {
        const char* name;
        bool        startsWithMedium;
        float       smallX, mediumX, largeX;  // aims, before snapping
    };
    const Case cases[] = {
        {"in file order", false, 128.0f - 31.0f, 128.0f - 12.0f, 128.0f + 17.0f},
        {"the start building first", true, 128.0f - 7.0f, 128.0f - 26.0f, 128.0f + 17.0f},
    };
    for (const Case& c : cases) {
        ShowcaseWorld world;
        // Medium comes second in the rules, so only this setting can bring it to the head of the
        // row.
        if (c.startsWithMedium) world.data.game.StartBuilding = world.medium;
        world.game.lineUpShowcase();
        const MatchWorld& w = *world.game.world;
        const std::pair<const BuildingDef*, float> aims[] = {
            {world.small, c.smallX}, {world.medium, c.mediumX}, {world.large, c.largeX}};
        for (const auto& [def, x] : aims) {
            const std::vector<glm::vec2> at = world.structuresOf(*def);
            ASSERT_EQ(at.size(), 1u) << c.name << " " << def->id;
            // Each structure takes its width plus 4 m: 14 + 24 + 34 = 72, so the row begins 36 m
            // left of the centre. In file order Small's middle is at 128 - 36 + 5 = 97, which is
            // 128 - 31. The expected point goes through the world's own snapping, so the test does
            // not depend on the grid.
            const glm::vec2 snapped = w.snapStructurePosition(*def, {x, 128.0f - 18.0f}, 0.0f);
            EXPECT_EQ(at[0], snapped) << c.name << " " << def->id;
        }
        size_t structures = 0;
        // Counts structures of any definition, so a Foreign one would make it four.
        w.registry.view<Building>().each([&](Entity e) {
            ++structures;
            EXPECT_EQ(w.registry.tryGet<Construction>(e), nullptr) << c.name << ": built complete";
            EXPECT_EQ(w.registry.get<Owner>(e).seat, 0) << c.name;
        });
        EXPECT_EQ(structures, 3u) << c.name << ": nothing of the other faction";
    }
}

TEST(Showcase, UnitsPileMoneySuperweaponsAndSight) {
    ShowcaseWorld world;
    Game&         game = world.game;
    // An amount unlike the one expected below, so that the line-up must have set the money itself.
    game.world->seats[0].money = 700;
    game.lineUpShowcase();
    const MatchWorld& w = *game.world;

    std::vector<glm::vec2> units;
    std::vector<std::string> ids;
    // Positions and ids are pushed together and share an index. The units are looked up by id
    // later because the order of the view is not relied on.
    w.registry.view<Transform, Unit>().each([&](Entity e, const Transform& t, const Unit& unit) {
        units.emplace_back(t.x, t.z);
        ids.push_back(unit.def->id);
        EXPECT_EQ(w.registry.get<Owner>(e).seat, 0);
        EXPECT_EQ(t.yaw, 0.0f);
    });
    // Four abreast 9 m apart, rows going away from the structures.
    const std::vector<std::pair<std::string, glm::vec2>> expected = {
        {"A", {114.5f, 130.0f}}, {"B", {123.5f, 130.0f}}, {"C", {132.5f, 130.0f}},
        {"D", {141.5f, 130.0f}}, {"E", {114.5f, 139.0f}}};
    ASSERT_EQ(units.size(), expected.size());
    // Columns stand at 128 + (column - 1.5) * 9, so A is at 114.5 and D at 141.5. E starts the
    // next row, 9 m further on at z 139.
    for (const auto& [id, aim] : expected) {
        const auto found = std::find(ids.begin(), ids.end(), id);
        ASSERT_NE(found, ids.end()) << id;
        const glm::vec2 at = units[static_cast<size_t>(found - ids.begin())];
        EXPECT_EQ(at, w.navGrid.nearestPassable(aim, MoveGround)) << id;
        // The comparison above would also hold if the nearest passable spot were far away; these
        // bounds make sure that the formation keeps its shape.
        EXPECT_NEAR(at.x, aim.x, 2.0f) << id;
        EXPECT_NEAR(at.y, aim.y, 2.0f) << id;
    }

    size_t piles = 0;
    w.registry.view<Transform, SupplyPile>().each([&](Entity, const Transform& t, const SupplyPile& pile) {
        ++piles;
        // The pile lies 30 m along x and 8 m along z from the centre, resting on the terrain's
        // height there.
        EXPECT_EQ(glm::vec3(t.x, t.y, t.z), glm::vec3(158.0f, w.terrain.heightAt(158.0f, 136.0f), 136.0f));
        EXPECT_EQ(pile.amount, 6000);
        EXPECT_EQ(pile.initialAmount, 6000);
    });
    EXPECT_EQ(piles, 1u);

    EXPECT_EQ(w.seats[0].money, 100000);
    EXPECT_EQ(w.starts[0], glm::vec2(128.0f, 128.0f));
    EXPECT_TRUE(game.revealAll);
    size_t charged = 0;
    w.registry.view<SuperCharge>().each([&](Entity e, const SuperCharge& charge) {
        // Equals the ChargeTime given to Salvo, so the weapon starts fully charged. Only Large
        // carries one, hence the single count below.
        EXPECT_EQ(charge.charge, 90.0f);
        charged += w.isSuperweaponCharged(e) ? 1 : 0;
    });
    EXPECT_EQ(charged, 1u);
}

}  // namespace
}  // namespace bkn
