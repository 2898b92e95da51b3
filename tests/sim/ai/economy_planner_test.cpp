// A computer seat's base building: the opening and the build plan, the power
// margin, saving money, failed placements, blocked definitions, the base point,
// rally points and the harbour flags.

#include "sim/ai/economy_planner_local.h"

#include "data/rules.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace bkn::economy_planner_test {

// Flat 128 m ground, an HQ, two power plants, barracks and a pillbox; seat 0
// builds around (40, 40) against seat 1 at (100, 100).
struct EconWorld {
    test::SimWorld   sim{64, 64};
    WeaponDef        gun;
    BuildingDef*     hq        = nullptr;
    BuildingDef*     plant     = nullptr;  // Power 100, Cost 600
    BuildingDef*     generator = nullptr;  // Power 50, Cost 300: the cheapest Power
    BuildingDef*     barracks  = nullptr;
    BuildingDef*     pillbox   = nullptr;
    UnitDef*         engineer  = nullptr;
    UnitDef*         rifle     = nullptr;
    DifficultyValues difficulty;
    PersonaValues    persona;
    EconomyPlanner   planner;
    Perception       perception;

    EconWorld() {
        Rules& r  = sim.rules;
        hq        = &test::addBuilding(r, "FieldHQ", 16, 16);
        plant     = &test::addBuilding(r, "PowerPlant", 12, 12);
        generator = &test::addBuilding(r, "Generator", 8, 8);
        barracks  = &test::addBuilding(r, "Barracks", 12, 10);
        pillbox   = &test::addBuilding(r, "Pillbox", 4, 4);
        hq->Power        = 20;
        plant->Cost      = 600;
        plant->Power     = 100;
        generator->Cost  = 300;
        generator->Power = 50;
        barracks->Cost   = 500;
        barracks->Power  = -10;
        pillbox->Cost    = 400;
        pillbox->Power   = -5;
        pillbox->Weapon  = &gun;
        r.game.StartBuilding = hq;

        engineer          = &test::addUnit(r, "Engineer");
        engineer->Builder = true;
        engineer->BuiltAt = hq;
        rifle                = &test::addUnit(r, "Rifle");
        rifle->Infantry      = true;
        rifle->BuiltAt       = barracks;
        rifle->primaryWeapon = &gun;
        hq->producesUnits       = true;
        barracks->producesUnits = true;
        r.ai.Builder            = engineer;

        MatchWorld& w = world();
        w.starts[0]         = {40.0f, 40.0f};
        w.starts[1]         = {100.0f, 100.0f};
        w.seats[0].money    = 10000;
        w.seats[0].powerMade = 100;
        perception.enemyStrength = 1.0f;  // the army is not enough: no expansion
    }
    MatchWorld& world() { return *sim.world; }
    AiContext   context() { return AiContext{world(), 0, 1, difficulty, persona}; }
    Entity      structure(const BuildingDef& def, glm::vec2 at, bool complete = true) {
        return world().createStructure(0, def, at, complete, 0);
    }
    Entity unit(const UnitDef& def, glm::vec2 at, int32_t seat = 0) { return world().createUnit(def, seat, at, 0.0f); }
    // The HQ at the start and one builder beside it.
    void   base(int32_t builders = 1) {
        structure(*hq, {40.0f, 40.0f});
        for (int32_t i = 0; i < builders; ++i) unit(*engineer, {20.0f + 4.0f * static_cast<float>(i), 70.0f});
    }
    // The definitions of the PlaceBuilding commands appended so far.
    std::vector<const BuildingDef*> placed() const {
        std::vector<const BuildingDef*> defs;
        for (const Command& c : sim.world->pendingCommands)
            if (c.kind == CommandKind::PlaceBuilding) defs.push_back(c.building);
        return defs;
    }
    // The structure step alone, with a budget of its own.
    int64_t structureStep(int64_t budget, int32_t waveSize = 100, bool unfielded = false) {
        AiContext c = context();
        buildStructure(planner, c, perception, waveSize, budget, unfielded);
        return budget;
    }
};

// The structure roles are worked out elsewhere; a build without them cannot show role choices.
bool rolesKnown(const EconWorld& w) {
    return buildingRoleFor(w.sim.rules, *w.generator, nullptr) == BuildingRole::Power;
}

std::string idOf(const BuildingDef* def) { return def ? def->id : std::string("none"); }

std::string idsOf(const std::vector<const BuildingDef*>& defs) {
    std::string text;
    for (const BuildingDef* def : defs) text += idOf(def) + " ";
    return text;
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerChoice, OpeningPowerBarracksPowerWantsTwoPowerStructuresAndOneBarracks) {
    struct Case {
        std::vector<std::string> owned;
        std::string              expected;
    };
    const Case cases[] = {
        {{}, "Generator"},
        {{"Generator"}, "Barracks"},
        {{"Generator", "Barracks"}, "Generator"},
        {{"PowerPlant", "Barracks"}, "Generator"},
        {{"Generator", "PowerPlant", "Barracks"}, "none"},
    };
    for (const Case& c : cases) {
        EconWorld w;
        if (!rolesKnown(w)) GTEST_SKIP() << "structure roles not built yet";
        w.persona.openingRoles = {1, 3, 1};
        w.base();
        float x = 70.0f;
        for (const std::string& id : c.owned) {
            w.structure(*w.sim.rules.findBuilding(id), {x, 100.0f});
            x += 20.0f;
        }
        w.structureStep(10000);
        const std::vector<const BuildingDef*> placed = w.placed();
        EXPECT_EQ(placed.empty() ? "none" : idOf(placed.front()), c.expected) << idsOf(placed);
        EXPECT_LE(placed.size(), 1u);
    }
}

TEST(EconomyPlannerChoice, BuildPlanNamingADefinitionTwiceAsksForTheSecondOnlyOnceTheFirstExists) {
    struct Case {
        int32_t     barracksOwned;
        bool        complete;
        std::string expected;
    };
    const Case cases[] = {
        {0, true, "Barracks"},
        {1, false, "Barracks"},  // a site counts
        {1, true, "Barracks"},
        {2, true, "PowerPlant"},
    };
    for (const Case& c : cases) {
        EconWorld w;
        w.sim.rules.ai.BuildPlan = {w.barracks, w.barracks, w.plant};
        w.base(2);  // two builders: one site may stand unfinished
        for (int32_t i = 0; i < c.barracksOwned; ++i)
            w.structure(*w.barracks, {70.0f + 20.0f * static_cast<float>(i), 100.0f}, c.complete);
        w.structureStep(10000);
        const std::vector<const BuildingDef*> placed = w.placed();
        ASSERT_EQ(placed.size(), 1u) << c.barracksOwned;
        EXPECT_EQ(idOf(placed.front()), c.expected) << c.barracksOwned << " complete " << c.complete;
    }
    // The whole plan built: nothing more.
    EconWorld w;
    w.sim.rules.ai.BuildPlan = {w.barracks, w.barracks, w.plant};
    w.base();
    w.structure(*w.barracks, {70.0f, 100.0f});
    w.structure(*w.barracks, {90.0f, 100.0f});
    w.structure(*w.plant, {100.0f, 70.0f});
    EXPECT_EQ(w.structureStep(10000), 10000);
    EXPECT_TRUE(w.placed().empty());
}

TEST(EconomyPlannerChoice, PowerBelowTheMarginTurnsTheChoiceIntoTheCheapestPower) {
    struct Case {
        std::string plan;
        int32_t     made;
        int32_t     margin;  // the persona's; -1 the shared 4
        std::string expected;
    };
    const Case cases[] = {
        {"Barracks", 0, -1, "Generator"},
        {"Barracks", 13, -1, "Generator"},  // 13 - 10 is below 4
        {"Barracks", 14, -1, "Barracks"},
        {"Barracks", 25, 20, "Generator"},
        {"PowerPlant", 0, -1, "PowerPlant"},  // it makes power itself
        {"Pillbox", 8, -1, "Generator"},
    };
    for (const Case& c : cases) {
        EconWorld w;
        if (!rolesKnown(w)) GTEST_SKIP() << "structure roles not built yet";
        w.sim.rules.ai.BuildPlan  = {w.sim.rules.findBuilding(c.plan)};
        w.world().seats[0].powerMade = c.made;
        w.persona.powerMargin        = c.margin;
        w.base();
        w.structureStep(10000, 0);  // any army is enough for the pillbox
        const std::vector<const BuildingDef*> placed = w.placed();
        ASSERT_EQ(placed.size(), 1u) << c.plan << " " << c.made;
        EXPECT_EQ(idOf(placed.front()), c.expected) << c.plan << " " << c.made;
    }
}

TEST(EconomyPlannerChoice, PowerBalanceCountsUnfinishedStructures) {
    EconWorld w;
    w.world().seats[0].powerMade = 100;
    w.world().seats[0].powerUsed = 30;
    w.structure(*w.barracks, {70.0f, 100.0f}, false);  // -10 once finished
    w.structure(*w.plant, {100.0f, 70.0f}, false);     // +100
    w.structure(*w.pillbox, {100.0f, 100.0f}, true);   // already in powerUsed
    const AiContext c = w.context();
    EXPECT_EQ(powerBalance(c), 100 - 30 - 10 + 100);
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerBudget, SavingDependsOnTheArmyAndWhatIsWanted) {
    struct Case {
        const char* name;
        std::string plan;
        int64_t     budget;
        int32_t     turrets;  // own armed units
        bool        unfielded;
        int64_t     expectedBudget;
        bool        expectPlaced;
    };
    const Case cases[] = {
        {"unaffordable defence, small army: kept", "Pillbox", 100, 0, false, 100, false},
        {"unaffordable defence, army of a wave: saved", "Pillbox", 100, 5, false, 0, false},
        {"affordable defence while an army type is unfielded: kept", "Pillbox", 1000, 0, true, 1000, false},
        {"affordable defence: placed and paid", "Pillbox", 1000, 0, false, 600, true},
        {"new factory, half a base wave: saved", "Barracks", 100, 2, false, 0, false},
        {"new factory, fewer units: kept", "Barracks", 100, 1, false, 100, false},
        {"new factory while a type is unfielded: kept", "Barracks", 100, 5, true, 100, false},
    };
    for (const Case& c : cases) {
        EconWorld w;
        w.sim.rules.ai.BuildPlan = {w.sim.rules.findBuilding(c.plan)};
        w.base();
        for (int32_t i = 0; i < c.turrets; ++i) w.unit(*w.rifle, {10.0f + 3.0f * static_cast<float>(i), 110.0f});
        EXPECT_EQ(w.structureStep(c.budget, 5, c.unfielded), c.expectedBudget) << c.name;
        EXPECT_EQ(w.placed().size(), c.expectPlaced ? 1u : 0u) << c.name;
    }
}

TEST(EconomyPlannerBudget, AnUnaffordablePowerShortageSavesTheBudget) {
    EconWorld w;
    if (!rolesKnown(w)) GTEST_SKIP() << "structure roles not built yet";
    w.sim.rules.ai.BuildPlan     = {w.barracks};
    w.world().seats[0].powerMade = 0;
    w.base();
    EXPECT_EQ(w.structureStep(200), 0);
    EXPECT_TRUE(w.placed().empty());
}

TEST(EconomyPlannerBudget, AFailedPlacementBlocksTheDefinitionAndStillCostsTheBudget) {
    EconWorld w;
    BuildingDef& fortress = test::addBuilding(w.sim.rules, "Fortress", 200, 200);  // fits nowhere
    fortress.Cost         = 700;
    w.sim.rules.ai.BuildPlan = {&fortress, w.barracks};
    w.base();
    w.world().tickCount = 5000;
    EXPECT_EQ(w.structureStep(10000), 9300);
    EXPECT_TRUE(w.placed().empty());
    ASSERT_EQ(w.planner.placementCooldowns.count(&fortress), 1u);
    EXPECT_EQ(w.planner.placementCooldowns.at(&fortress), 6800u);

    struct Case {
        uint64_t tick;
        bool     blocked;
    };
    const Case cases[] = {{5000, true}, {6799, true}, {6800, false}, {9000, false}};
    for (const Case& c : cases) {
        w.world().tickCount = c.tick;
        EXPECT_EQ(w.planner.isBlocked(w.context(), fortress), c.blocked) << c.tick;
    }
    // The next think chooses something else.
    w.world().tickCount = 5030;
    w.structureStep(10000);
    const std::vector<const BuildingDef*> placed = w.placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.front(), w.barracks);
}

TEST(EconomyPlannerBudget, NoStructureWithoutAFreeBuilder) {
    struct Case {
        int32_t builders;
        int32_t sites;
        bool    expectPlaced;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}, {2, 1, true}, {2, 2, false}};
    for (const Case& c : cases) {
        EconWorld w;
        w.sim.rules.ai.BuildPlan = {w.plant, w.barracks, w.barracks, w.barracks};
        w.base(c.builders);
        for (int32_t i = 0; i < c.sites; ++i)
            w.structure(*w.barracks, {70.0f + 20.0f * static_cast<float>(i), 100.0f}, false);
        w.structureStep(10000);
        EXPECT_EQ(w.placed().size(), c.expectPlaced ? 1u : 0u) << c.builders << " " << c.sites;
    }
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerBlocked, FactionSuperweaponsMissionListAndCooldown) {
    struct Case {
        const char* name;
        bool        otherFaction;
        bool        superweapon;
        bool        superweaponsOff;
        bool        restricted;
        bool        listed;
        bool        coolingDown;
        bool        blocked;
    };
    const Case cases[] = {
        {"free", false, false, false, false, false, false, false},
        {"another faction's", true, false, false, false, false, false, true},
        {"superweapon, allowed", false, true, false, false, false, false, false},
        {"superweapon, switched off", false, true, true, false, false, false, true},
        {"mission list without it", false, false, false, true, false, false, true},
        {"mission list with it", false, false, false, true, true, false, false},
        {"cooling down", false, false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        EconWorld      w;
        FactionDef&    own   = w.sim.rules.factions.findOrAdd("Own");
        FactionDef&    other = w.sim.rules.factions.findOrAdd("Other");
        SuperweaponDef silo;
        BuildingDef&   def = *w.barracks;
        w.world().seats[0].faction = &own;
        def.Faction                = {c.otherFaction ? &other : &own};
        if (c.superweapon) def.Superweapon = &silo;
        w.world().superweaponsAllowed = !c.superweaponsOff;
        if (c.restricted) {
            w.world().missionRuntime.restricted[0] = 1;
            if (c.listed) w.world().missionRuntime.allowed[0] = {"Barracks"};
        }
        w.world().tickCount = 100;
        if (c.coolingDown) w.planner.placementCooldowns[&def] = 101;
        EXPECT_EQ(w.planner.isBlocked(w.context(), def), c.blocked) << c.name;
    }
    // A seat without a faction may build only what names no faction.
    EconWorld   w;
    FactionDef& own = w.sim.rules.factions.findOrAdd("Own");
    w.barracks->Faction = {&own};
    EXPECT_TRUE(w.planner.isBlocked(w.context(), *w.barracks));
    EXPECT_FALSE(w.planner.isBlocked(w.context(), *w.plant));
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerBase, TheLowestStructureElseTheBuilder) {
    struct Case {
        const char*              name;
        std::vector<glm::vec2>   structures;
        std::vector<glm::vec2>   builders;
        std::optional<glm::vec2> expected;
    };
    const Case cases[] = {
        {"only a builder", {}, {{30.0f, 50.0f}}, glm::vec2(30.0f, 50.0f)},
        {"builders: the one nearest the origin", {}, {{90.0f, 90.0f}, {30.0f, 50.0f}}, glm::vec2(30.0f, 50.0f)},
        {"a structure and a builder", {{70.0f, 70.0f}}, {{30.0f, 50.0f}}, glm::vec2(70.0f, 70.0f)},
        {"two structures: the first made", {{70.0f, 70.0f}, {30.0f, 30.0f}}, {}, glm::vec2(70.0f, 70.0f)},
        {"nothing", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EconWorld w;
        for (const glm::vec2 at : c.structures) w.structure(*w.generator, at);
        for (const glm::vec2 at : c.builders) w.unit(*w.engineer, at);
        const std::optional<glm::vec2> base = basePointOf(w.context());
        ASSERT_EQ(base.has_value(), c.expected.has_value()) << c.name;
        if (base) {
            EXPECT_NEAR(base->x, c.expected->x, 1.0f) << c.name;
            EXPECT_NEAR(base->y, c.expected->y, 1.0f) << c.name;
        }
    }
}

TEST(EconomyPlannerBase, ASeatWithNothingDoesNothing) {
    EconWorld w;
    w.sim.rules.ai.BuildPlan = {w.barracks};
    w.unit(*w.engineer, {30.0f, 50.0f}, 1);  // another seat's
    AiContext c = w.context();
    w.planner.think(c, w.perception, 5);
    EXPECT_TRUE(w.world().pendingCommands.empty());
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerRally, FactoriesWithoutRallyGetOneMoveToTheStagingPoint) {
    struct Case {
        const char* name;
        int32_t     barracks;
        int32_t     rallied;  // of those, already with a rally point
        size_t      expectedUnits;
    };
    const Case cases[] = {
        {"none", 0, 0, 0},
        {"two", 2, 0, 2},
        {"two, one rallied", 2, 1, 1},
        {"all rallied", 2, 2, 0},
    };
    for (const Case& c : cases) {
        EconWorld   w;
        BuildingDef& depot = test::addBuilding(w.sim.rules, "Depot", 8, 8);
        depot.SupplyDepot   = true;
        depot.producesUnits = true;
        w.base();  // the HQ makes builders: it keeps no rally point here
        w.structure(depot, {20.0f, 20.0f});
        std::vector<Entity> expected;
        for (int32_t i = 0; i < c.barracks; ++i) {
            const Entity e = w.structure(*w.barracks, {70.0f + 20.0f * static_cast<float>(i), 100.0f});
            if (i < c.rallied) w.world().registry.emplace<Rally>(e);
            else expected.push_back(e);
        }
        AiContext context = w.context();
        setRallyPoints(context, {40.0f, 40.0f});
        std::vector<Command>& commands = w.world().pendingCommands;
        if (c.expectedUnits == 0) {
            EXPECT_TRUE(commands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(commands.size(), 1u) << c.name;
        EXPECT_EQ(commands[0].kind, CommandKind::Move);
        EXPECT_EQ(commands[0].seat, 0);
        EXPECT_EQ(commands[0].units.size(), c.expectedUnits) << c.name;
        for (const Entity e : expected)
            EXPECT_NE(std::find(commands[0].units.begin(), commands[0].units.end(), e), commands[0].units.end());
        // 30 m from (40, 40) toward (100, 100).
        const float     step    = 30.0f / std::sqrt(2.0f);
        const glm::vec2 staging = w.world().navGrid.nearestPassable({40.0f + step, 40.0f + step}, MoveGround);
        EXPECT_NEAR(commands[0].point.x, staging.x, 0.05f) << c.name;
        EXPECT_NEAR(commands[0].point.y, staging.y, 0.05f) << c.name;
    }
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerHarbours, WithoutShipCellsBothFlagsAreZeroUntilTheNextCheck) {
    EconWorld w;
    w.base();
    w.world().tickCount = 100;
    AiContext c = w.context();
    w.planner.checkHarbours(c);
    EXPECT_EQ(w.planner.dockyardReachesEnemy, 0);
    EXPECT_EQ(w.planner.shipyardReachesEnemy, 0);
    EXPECT_EQ(w.planner.nextHarbourCheck, 9100u);

    struct Case {
        uint64_t tick;
        int32_t  flag;  // -1 stays until the check is due
    };
    const Case cases[] = {{9099, -1}, {9100, 0}};
    for (const Case& k : cases) {
        w.planner.dockyardReachesEnemy = -1;
        w.world().tickCount            = k.tick;
        w.planner.checkHarbours(c);
        EXPECT_EQ(w.planner.dockyardReachesEnemy, k.flag) << k.tick;
    }
}

}  // namespace bkn::economy_planner_test
