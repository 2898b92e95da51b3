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
    // The 64 x 64 cells are 2 m wide, which gives the 128 m. Cases that need positions beyond that
    // lay a larger ground themselves.
    test::SimWorld   sim{64, 64};
    // Shared by the pillbox and the rifle, which keep its address, so it has to live as long as
    // the rules are used. Its default values matter: the defence scores further down count on
    // Damage 10, Reload 2 and Range 40.
    WeaponDef        gun;
    // These point into sim.rules. Cases go on adding definitions after the constructor and still
    // use the pointers, so the rules must keep the addresses stable when they grow.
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

    // Fills in by hand what the planner reads from loaded rules. The order in which the buildings
    // are added is their data order, and ties between equal costs are settled by it: PowerPlant
    // comes before Generator.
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
        // The weapon is what makes the pillbox a Defence structure; its role is derived from such
        // fields and is not stored as a number here.
        pillbox->Weapon  = &gun;
        r.game.StartBuilding = hq;

        engineer          = &test::addUnit(r, "Engineer");
        engineer->Builder = true;
        // BuiltAt together with producesUnits ties a unit to its factory. The HQ makes builders
        // and the barracks make the rifle, which the role and rally cases depend on.
        engineer->BuiltAt = hq;
        rifle                = &test::addUnit(r, "Rifle");
        rifle->Infantry      = true;
        rifle->BuiltAt       = barracks;
        rifle->primaryWeapon = &gun;
        hq->producesUnits       = true;
        barracks->producesUnits = true;
        r.ai.Builder            = engineer;
        r.producibleUnits       = {engineer, rifle};  // as the loader lists them

        MatchWorld& w = world();
        w.starts[0]         = {40.0f, 40.0f};
        w.starts[1]         = {100.0f, 100.0f};
        // The structure step spends the budget handed to it, so the cases vary that budget and
        // leave this money as it is.
        w.seats[0].money    = 10000;
        // Set by hand and left alone when a structure is created: the HQ's Power of 20 does not
        // show up in the margin cases. With 100 made, barracks leave 100 - 10 = 90, well over the
        // margin, so a case that does not lower it sees no shortage.
        w.seats[0].powerMade = 100;
        perception.enemyStrength = 1.0f;  // the army is not enough: no expansion
    }
    MatchWorld& world() { return *sim.world; }
    // Seat 0 plans and seat 1 is its enemy. The context sees the world live, so a case may change
    // the tick after making one and use it again.
    AiContext   context() { return AiContext{world(), 0, 1, difficulty, persona}; }
    Entity      structure(const BuildingDef& def, glm::vec2 at, bool complete = true) {
        return world().createStructure(0, def, at, complete, 0);
    }
    Entity unit(const UnitDef& def, glm::vec2 at, int32_t seat = 0) { return world().createUnit(def, seat, at, 0.0f); }
    // The HQ at the start and one builder beside it.
    void   base(int32_t builders = 1) {
        // The HQ has to be created before any other structure of the seat, because the base point
        // is the first structure made. That keeps the searches centred on (40, 40).
        structure(*hq, {40.0f, 40.0f});
        // The builders stand 4 m apart at 70 m, clear of the HQ, which covers 32 to 48 m on both
        // axes.
        for (int32_t i = 0; i < builders; ++i) unit(*engineer, {20.0f + 4.0f * static_cast<float>(i), 70.0f});
    }
    // The definitions of the PlaceBuilding commands appended so far.
    std::vector<const BuildingDef*> placed() const {
        // Nothing here clears pendingCommands, so a second step in the same world adds to what the
        // first one appended.
        std::vector<const BuildingDef*> defs;
        for (const Command& c : sim.world->pendingCommands)
            if (c.kind == CommandKind::PlaceBuilding) defs.push_back(c.building);
        return defs;
    }
    // The structure step alone, with a budget of its own.
    int64_t structureStep(int64_t budget, int32_t waveSize = 100, bool unfielded = false) {
        // The budget parameter is a copy that buildStructure lowers, and the return value is what
        // is left: unchanged when nothing was chosen or saved for, 0 when all of it was held back.
        // The default wave of 100 is larger than any army in these cases, so a case about defences
        // passes a smaller one.
        AiContext c = context();
        buildStructure(planner, c, perception, waveSize, budget, unfielded);
        return budget;
    }
};

// The hand-made rules give the roles the cases expect: the generator is a Power structure.
bool rolesKnown(const EconWorld& w) {
    // Cases assert this first, so a change in how roles are derived shows up as a broken
    // precondition and not as a puzzling choice later on.
    return buildingRoleFor(w.sim.rules, *w.generator, nullptr) == BuildingRole::Power;
}

// Turns a null choice into "none", so the tables can expect "no building" with the same string
// comparison as a real id.
std::string idOf(const BuildingDef* def) { return def ? def->id : std::string("none"); }

// Used for the failure message, where it lists all that was placed and not just the first.
std::string idsOf(const std::vector<const BuildingDef*>& defs) {
    std::string text;
    for (const BuildingDef* def : defs) text += idOf(def) + " ";
    return text;
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerChoice, OpeningPowerBarracksPowerWantsTwoPowerStructuresAndOneBarracks) {
    // The listed roles are counted against what the seat owns, and the first one that is short is
    // filled with its cheapest definition. With a Generator and barracks owned, the first Power
    // and the barracks are met, the second Power is not, and the Generator at 300 beats the
    // PowerPlant at 600. The last row shows that two different Power definitions fill both places.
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
        ASSERT_TRUE(rolesKnown(w));
        // Role 1 is Power and role 3 is barracks, so the opening reads Power, barracks, Power. The
        // plan stays empty, which is why "none" can follow a finished opening.
        w.persona.openingRoles = {1, 3, 1};
        w.base();
        float x = 70.0f;
        // The structures stand 20 m apart so that the 12 m wide ones do not overlap.
        for (const std::string& id : c.owned) {
            w.structure(*w.sim.rules.findBuilding(id), {x, 100.0f});
            x += 20.0f;
        }
        w.structureStep(10000);
        const std::vector<const BuildingDef*> placed = w.placed();
        EXPECT_EQ(placed.empty() ? "none" : idOf(placed.front()), c.expected) << idsOf(placed);
        // One step places one structure at most, even with money for several.
        EXPECT_LE(placed.size(), 1u);
    }
}

TEST(EconomyPlannerChoice, BuildPlanNamingADefinitionTwiceAsksForTheSecondOnlyOnceTheFirstExists) {
    // The n-th mention of a definition is met once n of them exist. With one barracks the first
    // entry is met and the second is not, so barracks are wanted again; with two the choice moves
    // on to the PowerPlant.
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
        // Power is ample and there is no opening, so the plan alone decides.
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
    // The budget comes back whole: with nothing left to want, nothing is paid and nothing is
    // saved.
    EXPECT_EQ(w.structureStep(10000), 10000);
    EXPECT_TRUE(w.placed().empty());
}

TEST(EconomyPlannerChoice, PowerBelowTheMarginTurnsTheChoiceIntoTheCheapestPower) {
    // The balance after building the planned structure is compared with the margin, and only a
    // result below it changes the choice. Barracks at 14 leave 14 - 10 = 4, which is not below 4;
    // at 25 with a margin of 20 they leave 15, so the Generator comes first. The pillbox at 8
    // leaves 8 - 5 = 3.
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
        ASSERT_TRUE(rolesKnown(w));
        w.sim.rules.ai.BuildPlan  = {w.sim.rules.findBuilding(c.plan)};
        // Set before the structures are made, which is fine because creating them does not touch
        // this figure.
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
    // Made and used are plain inputs here. They stand for the finished structures, and
    // powerBalance adds the Power of the sites on top.
    w.world().seats[0].powerMade = 100;
    w.world().seats[0].powerUsed = 30;
    w.structure(*w.barracks, {70.0f, 100.0f}, false);  // -10 once finished
    w.structure(*w.plant, {100.0f, 70.0f}, false);     // +100
    w.structure(*w.pillbox, {100.0f, 100.0f}, true);   // already in powerUsed
    const AiContext c = w.context();
    // The two sites give -10 and +100, which makes 160. The finished pillbox must not be
    // subtracted a second time; doing so would give 155.
    EXPECT_EQ(powerBalance(c), 100 - 30 - 10 + 100);
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerBudget, SavingDependsOnTheArmyAndWhatIsWanted) {
    // Saving means that the budget drops to 0 without a command, so nothing is left for units.
    // That is worth it only with an army at hand: in a wave of 5, a defence is saved for with 5
    // armed units but not with 0, and a factory with 2 but not with 1. An unfielded army type
    // comes first and keeps the money free, even when the pillbox is affordable.
    struct Case {
        const char* name;
        std::string plan;
        int64_t     budget;
        int32_t     turrets;  // own armed units
        bool        unfielded;
        int64_t     expectedBudget;
        bool        expectPlaced;
    };
    // The placed pillbox costs 400, so 1000 leaves 600.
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
        // The turrets count is filled with rifles. They qualify as armed through their primary
        // weapon, which the engineer lacks, so the builder from base() adds nothing to the army.
        for (int32_t i = 0; i < c.turrets; ++i) w.unit(*w.rifle, {10.0f + 3.0f * static_cast<float>(i), 110.0f});
        EXPECT_EQ(w.structureStep(c.budget, 5, c.unfielded), c.expectedBudget) << c.name;
        EXPECT_EQ(w.placed().size(), c.expectPlaced ? 1u : 0u) << c.name;
    }
}

TEST(EconomyPlannerBudget, AnUnaffordablePowerShortageSavesTheBudget) {
    EconWorld w;
    ASSERT_TRUE(rolesKnown(w));
    // With 0 made the barracks would leave -10, so the choice turns into the Generator. Its 300 is
    // more than the budget of 200, and the money is saved although the seat has no army at all.
    w.sim.rules.ai.BuildPlan     = {w.barracks};
    w.world().seats[0].powerMade = 0;
    w.base();
    EXPECT_EQ(w.structureStep(200), 0);
    EXPECT_TRUE(w.placed().empty());
}

TEST(EconomyPlannerBudget, AFailedPlacementBlocksTheDefinitionAndStillCostsTheBudget) {
    EconWorld w;
    // At 200 m a side it is larger than the 128 m ground, so the search for a site must fail
    // whatever its preferences are.
    BuildingDef& fortress = test::addBuilding(w.sim.rules, "Fortress", 200, 200);  // fits nowhere
    fortress.Cost         = 700;
    w.sim.rules.ai.BuildPlan = {&fortress, w.barracks};
    w.base();
    w.world().tickCount = 5000;
    // The cost of 700 is taken off although no command was appended: 10000 - 700 = 9300. The step
    // ends there and does not go on to the barracks in the same think.
    EXPECT_EQ(w.structureStep(10000), 9300);
    EXPECT_TRUE(w.placed().empty());
    ASSERT_EQ(w.planner.placementCooldowns.count(&fortress), 1u);
    // The entry holds the tick at which the block ends: 5000 + 1800 = 6800. At 30 ticks a second
    // the block lasts 60 s.
    EXPECT_EQ(w.planner.placementCooldowns.at(&fortress), 6800u);

    struct Case {
        uint64_t tick;
        bool     blocked;
    };
    // The end tick itself is free again: 6799 is still blocked, 6800 is not.
    const Case cases[] = {{5000, true}, {6799, true}, {6800, false}, {9000, false}};
    for (const Case& c : cases) {
        w.world().tickCount = c.tick;
        EXPECT_EQ(w.planner.isBlocked(w.context(), fortress), c.blocked) << c.tick;
    }
    // The next think chooses something else.
    w.world().tickCount = 5030;
    // The loop above left the tick at 9000, where the fortress would be free, so it is set back
    // first. At 5030 the fortress is still blocked and the plan's next entry is taken.
    w.structureStep(10000);
    const std::vector<const BuildingDef*> placed = w.placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.front(), w.barracks);
}

TEST(EconomyPlannerBudget, NoStructureWithoutAFreeBuilder) {
    // Each unfinished site ties up one builder, so a new structure needs more builders than sites.
    struct Case {
        int32_t builders;
        int32_t sites;
        bool    expectPlaced;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}, {2, 1, true}, {2, 2, false}};
    for (const Case& c : cases) {
        EconWorld w;
        // No case owns the plant, so there is something to want in each row, and an empty result
        // can come only from the number of builders.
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
    // Each blocked row differs from an allowed one in a single condition, so a failure names the
    // rule that broke.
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
    // A superweapon is not blocked as such; the match setting has to be off as well. A mission
    // list counts only for a seat marked as restricted, and then a definition missing from it is
    // blocked.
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
        // A definition names the factions that may build it. Here the list holds one entry, either
        // the seat's own faction or the other one.
        def.Faction                = {c.otherFaction ? &other : &own};
        if (c.superweapon) def.Superweapon = &silo;
        w.world().superweaponsAllowed = !c.superweaponsOff;
        if (c.restricted) {
            w.world().missionRuntime.restricted[0] = 1;
            // The list holds ids, not pointers, so the text has to match the definition's id. When
            // it stays empty on a restricted seat, the barracks are blocked.
            if (c.listed) w.world().missionRuntime.allowed[0] = {"Barracks"};
        }
        w.world().tickCount = 100;
        // One tick later than the current 100, the shortest block that still holds.
        if (c.coolingDown) w.planner.placementCooldowns[&def] = 101;
        EXPECT_EQ(w.planner.isBlocked(w.context(), def), c.blocked) << c.name;
    }
    // A seat without a faction may build only what names no faction.
    EconWorld   w;
    FactionDef& own = w.sim.rules.factions.findOrAdd("Own");
    // The seat keeps no faction in this world, so a list with any name shuts it out, while the
    // plant's empty list leaves it open.
    w.barracks->Faction = {&own};
    EXPECT_TRUE(w.planner.isBlocked(w.context(), *w.barracks));
    EXPECT_FALSE(w.planner.isBlocked(w.context(), *w.plant));
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerBase, TheLowestStructureElseTheBuilder) {
    // Structures win over builders whatever their positions, and among structures the first made
    // wins although the second lies nearer the origin. Builders are compared by position instead:
    // the one at (30, 50) is chosen although the one at (90, 90) was made first.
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
        // Both must agree on having a value before the coordinates are read, since the expected
        // point is empty in the last row.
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
    // This goes through the whole think and not a single step. The engineer of seat 1 must not
    // serve as a base point for seat 0, and without a base point no command may be appended, plan
    // or not.
    w.planner.think(c, w.perception, 5);
    EXPECT_TRUE(w.world().pendingCommands.empty());
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerRally, FactoriesWithoutRallyGetOneMoveToTheStagingPoint) {
    // All factories without a rally point share one Move command; with none left there is no
    // command at all, not an empty one.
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
        // The depot produces units and has no rally point, yet it must not turn up in the command.
        // It is in no expected count, so including it would fail each row.
        depot.SupplyDepot   = true;
        depot.producesUnits = true;
        w.base();  // the HQ makes builders: it keeps no rally point here
        w.structure(depot, {20.0f, 20.0f});
        std::vector<Entity> expected;
        for (int32_t i = 0; i < c.barracks; ++i) {
            const Entity e = w.structure(*w.barracks, {70.0f + 20.0f * static_cast<float>(i), 100.0f});
            // The bare component is enough to mark a factory as rallied; its contents do not
            // matter here.
            if (i < c.rallied) w.world().registry.emplace<Rally>(e);
            else expected.push_back(e);
        }
        AiContext context = w.context();
        setRallyPoints(context, {40.0f, 40.0f});
        std::vector<Command>& commands = w.world().pendingCommands;
        if (c.expectedUnits == 0) {
            EXPECT_TRUE(commands.empty()) << c.name;
            // Without a command there is no commands[0] to look at below.
            continue;
        }
        ASSERT_EQ(commands.size(), 1u) << c.name;
        EXPECT_EQ(commands[0].kind, CommandKind::Move);
        EXPECT_EQ(commands[0].seat, 0);
        EXPECT_EQ(commands[0].units.size(), c.expectedUnits) << c.name;
        // Together with the equal size this proves that the command names exactly the factories
        // without a rally point.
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
    // The ground is all land, so there is nothing a ship could cross and both flags settle at 0.
    w.planner.checkHarbours(c);
    EXPECT_EQ(w.planner.dockyardReachesEnemy, 0);
    EXPECT_EQ(w.planner.shipyardReachesEnemy, 0);
    // The check at tick 100 sets the next one 9000 ticks later, which is 300 s at 30 ticks a
    // second.
    EXPECT_EQ(w.planner.nextHarbourCheck, 9100u);

    struct Case {
        uint64_t tick;
        int32_t  flag;  // -1 stays until the check is due
    };
    const Case cases[] = {{9099, -1}, {9100, 0}};
    for (const Case& k : cases) {
        // -1 is put in as a marker: it survives a call that returns early and is overwritten with
        // 0 by a real check. The check is due at the stored tick itself, so 9099 leaves the marker
        // and 9100 replaces it.
        w.planner.dockyardReachesEnemy = -1;
        w.world().tickCount            = k.tick;
        w.planner.checkHarbours(c);
        EXPECT_EQ(w.planner.dockyardReachesEnemy, k.flag) << k.tick;
    }
}


// ---------------------------------------------------------------------------

TEST(EconomyPlannerRoles, CheapestOfARoleAndTheBuildPlan) {
    // The role is passed as a number: 1 is Power, 3 barracks, 10 Defence. 100 stands for anti-air,
    // which is counted by its own rule and matches no definition in this search.
    struct Case {
        const char* name;
        int32_t     role;
        int32_t     plantCost;
        bool        generatorForOthers;
        std::string expected;
    };
    // On a tie the later definition must not replace the earlier one, so at 300 each the
    // PowerPlant, added first, is kept.
    const Case cases[] = {
        {"the cheaper", 1, 600, false, "Generator"},
        {"a tie: the first in data order", 1, 300, false, "PowerPlant"},
        {"another faction's is left out", 1, 600, true, "PowerPlant"},
        {"defence", 10, 600, false, "Pillbox"},
        {"barracks", 3, 600, false, "Barracks"},
        {"none of the role", 7, 600, false, "none"},
        {"anti-air is no role of a definition", 100, 600, false, "none"},
    };
    for (const Case& c : cases) {
        EconWorld w;
        ASSERT_TRUE(rolesKnown(w));
        FactionDef& own   = w.sim.rules.factions.findOrAdd("Own");
        FactionDef& other = w.sim.rules.factions.findOrAdd("Other");
        w.plant->Cost     = c.plantCost;
        // Own and Other are separate factions and the search runs for Own, so the cheaper
        // Generator drops out and the PowerPlant at 600 remains.
        if (c.generatorForOthers) w.generator->Faction = {&other};
        EXPECT_EQ(idOf(cheapestBuildingOfRole(w.sim.rules, &own, c.role)), c.expected) << c.name;
    }
}

TEST(EconomyPlannerRoles, BuildPlanOfTheFactionElseTheSharedOne) {
    EconWorld   w;
    FactionDef& planned = w.sim.rules.factions.findOrAdd("Planned");
    FactionDef& bare    = w.sim.rules.factions.findOrAdd("Bare");
    // Planned has a plan of its own, which replaces the shared one and is not joined to it. Bare
    // has an empty plan and falls back to the shared one, as does no faction at all.
    planned.BuildPlan   = {w.barracks};
    w.sim.rules.ai.BuildPlan = {w.plant, w.pillbox};
    EXPECT_EQ(buildPlanFor(w.sim.rules, &planned), planned.BuildPlan);
    EXPECT_EQ(buildPlanFor(w.sim.rules, &bare), w.sim.rules.ai.BuildPlan);
    EXPECT_EQ(buildPlanFor(w.sim.rules, nullptr), w.sim.rules.ai.BuildPlan);
}

TEST(EconomyPlannerRoles, AntiAirCountsStructuresHittingHelicoptersWithoutASuperweapon) {
    EconWorld      w;
    WeaponDef      flak;
    SuperweaponDef silo;
    flak.hitsHelicopters = true;
    BuildingDef& site    = test::addBuilding(w.sim.rules, "AASite", 6, 6);
    BuildingDef& bastion = test::addBuilding(w.sim.rules, "Bastion", 6, 6);
    site.Weapon          = &flak;
    bastion.Weapon       = &flak;
    // The bastion carries the same gun as the site but also a superweapon, which takes it out of
    // both the anti-air and the Defence count.
    bastion.Superweapon  = &silo;
    w.structure(site, {20.0f, 100.0f});
    w.structure(site, {40.0f, 100.0f}, false);
    w.structure(bastion, {60.0f, 100.0f});
    w.structure(*w.pillbox, {80.0f, 100.0f});
    w.world().createStructure(1, site, {100.0f, 100.0f}, true, 0);  // another seat's
    // The two sites count, the unfinished one included. The bastion drops out for its superweapon,
    // the pillbox because its gun does not hit helicopters.
    EXPECT_EQ(countOwnStructuresOfRole(w.planner, w.context(), 100), 2);
    ASSERT_TRUE(rolesKnown(w));
    // The two sites and the pillbox. An anti-air structure is a Defence at the same time, so the
    // two counts overlap.
    EXPECT_EQ(countOwnStructuresOfRole(w.planner, w.context(), 10), 3);  // Defence: weapons without a superweapon
    EXPECT_EQ(countStructuresOfRole(w.world(), 0, 10), 3);
}

// ---------------------------------------------------------------------------

// The recent sightings of these units, one each.
void sight(Perception& perception, const std::vector<const UnitDef*>& units) {
    // Each sighting needs a key of its own, or two units of one definition would overwrite each
    // other and count once. The ids are made up and only the definition is filled in, so this
    // suits code that reads nothing else from a sighting.
    uint32_t id = 1;
    for (const UnitDef* def : units) perception.recent[Entity{id++}] = Sighting{.def = def};
}

TEST(EconomyPlannerDefence, TheDefenceThatHitsWhatWasSeenHardestPerCost) {
    // A defence earns its score for each sighting it can hit, times the target's armour
    // multiplier. For a tank and a helicopter the pillbox gets 0.5 and the flak 1.25. When the
    // tank takes triple damage the pillbox gets 3 x 0.5 = 1.5 and wins. With damage 8 the flak's
    // score is 8 x 50 / 800 = 0.5, a tie that goes to the pillbox as the first in data order.
    struct Case {
        const char*                 name;
        std::vector<std::string>    seen;  // "tank", "heli", "armoured"
        int32_t                     flakCost;
        float                       flakDamage;
        std::string                 expected;
    };
    // Pillbox: 10 / 2 x 40 / 400 = 0.5 a sighting it hits; flak: 20 / 1 x 50 / 800 = 1.25.
    const Case cases[] = {
        {"nothing seen: every weapon counts", {}, 800, 20.0f, "Flak"},
        {"tanks: flak cannot hit them", {"tank", "tank"}, 800, 20.0f, "Pillbox"},
        {"a tank and a helicopter", {"tank", "heli"}, 800, 20.0f, "Flak"},
        {"armour that takes triple damage", {"armoured", "heli"}, 800, 20.0f, "Pillbox"},
        {"a Cost of 0 is never chosen", {}, 0, 20.0f, "Pillbox"},
        {"equal scores: the first", {}, 800, 8.0f, "Pillbox"},
    };
    for (const Case& c : cases) {
        EconWorld w;
        ASSERT_TRUE(rolesKnown(w));
        WeaponDef flakGun;
        // Cleared explicitly, as this is what gives the flak a score of 0 against tanks.
        flakGun.hitsGround      = false;
        flakGun.hitsHelicopters = true;
        flakGun.Damage          = c.flakDamage;
        flakGun.Reload          = 1.0f;
        flakGun.Range           = 50.0f;
        BuildingDef& flak = test::addBuilding(w.sim.rules, "Flak", 6, 6);
        flak.Weapon       = &flakGun;
        // In one row this is 0. The score divides by the cost, so such a definition has to be left
        // out or it would beat all others.
        flak.Cost         = c.flakCost;
        ArmorDef heavy;
        heavy.multipliers = {3.0f};
        UnitDef tank, heli, armoured;
        heli.Air       = true;
        armoured.Armor = &heavy;
        std::vector<const UnitDef*> seen;
        // Any name other than "tank" and "heli" becomes the armoured unit, so a misspelt name in
        // the table would not be noticed.
        for (const std::string& s : c.seen) seen.push_back(s == "tank" ? &tank : s == "heli" ? &heli : &armoured);
        sight(w.perception, seen);
        EXPECT_EQ(idOf(bestDefence(w.context(), w.perception)), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerUrgent, AntiAirRadarThenAHospital) {
    // The needs are checked in order: anti-air from two aircraft seen, then a radar, then a
    // hospital from three wounded infantry. A need that is met lets the next one through, as the
    // last row shows.
    struct Case {
        const char* name;
        int32_t     aircraft;
        bool        ownsAntiAir;
        bool        ownsRadar;
        int32_t     wounded;
        bool        ownsHospital;
        std::string expected;
    };
    const Case cases[] = {
        {"one aircraft", 1, false, false, 0, false, "none"},
        {"two aircraft", 2, false, false, 0, false, "AASite"},
        {"two aircraft, anti-air owned", 2, true, false, 0, false, "Radar"},
        {"two aircraft, both owned", 2, true, true, 0, false, "none"},
        {"three wounded", 0, false, false, 3, false, "Hospital"},
        {"two wounded", 0, false, false, 2, false, "none"},
        {"three wounded, a hospital owned", 0, false, false, 3, true, "none"},
        {"aircraft covered, three wounded", 2, true, true, 3, false, "Hospital"},
    };
    for (const Case& c : cases) {
        EconWorld w;
        WeaponDef flak;
        flak.hitsHelicopters = true;
        BuildingDef& antiAir  = test::addBuilding(w.sim.rules, "AASite", 6, 6);
        BuildingDef& radar    = test::addBuilding(w.sim.rules, "Radar", 8, 8);
        BuildingDef& hospital = test::addBuilding(w.sim.rules, "Hospital", 8, 8);
        // The roles come from these fields: a weapon that hits helicopters, a radar range, and the
        // repair of infantry.
        antiAir.Weapon    = &flak;
        radar.Radar       = 200.0f;
        hospital.Repairs  = RepairsInfantry;
        if (c.ownsAntiAir) w.structure(antiAir, {20.0f, 100.0f});
        if (c.ownsRadar) w.structure(radar, {40.0f, 100.0f});
        // Left unfinished on purpose: a hospital under construction already counts as owned, so a
        // second one is not asked for.
        if (c.ownsHospital) w.structure(hospital, {60.0f, 100.0f}, false);
        UnitDef jet;
        jet.Air = true;
        // One entry for each aircraft, all with the same definition; a count of 0 gives an empty
        // list and no sightings.
        sight(w.perception, std::vector<const UnitDef*>(static_cast<size_t>(c.aircraft), &jet));
        for (int32_t i = 0; i < 4; ++i) {
            const Entity e = w.unit(*w.rifle, {10.0f + 3.0f * static_cast<float>(i), 120.0f});
            Health&      h = w.world().registry.get<Health>(e);
            h.maxHp        = 100.0f;
            // With a maximum of 100 these are 0.59 and 0.61, one on each side of the limit. There
            // are four rifles in each case, so the unhurt ones show that the limit is applied and
            // not just the infantry counted.
            h.hp           = i < c.wounded ? 59.0f : 61.0f;  // below 0.6 of the maximum counts
        }
        EXPECT_EQ(idOf(urgentChoice(w.context(), w.perception)), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------

TEST(EconomyPlannerExpansion, FactoriesWithIncomeDefencesWithTimeHarboursWithNavy) {
    // Each wish has its own trigger. The first factory needs no income, the second needs 3000. A
    // defence becomes due at 7200 ticks, which is 240 s at 30 ticks a second, and a dockyard at
    // 9000 ticks with 1200 income and water to the enemy. Rows just under a limit check that the
    // limit itself is included.
    struct Case {
        const char* name;
        float       income;
        int32_t     works;  // owned
        uint64_t    tick;
        float       defences;
        int32_t     maxDefences;
        int32_t     dockyardFlag;
        std::string expected;
    };
    // NaN compares false with everything, and neither NaN nor 1e30 can be converted to an integer
    // in a defined way. The number of factories must therefore be bounded before any conversion.
    const float nan = std::nanf("");
    // The dockyard rows set defences to 0, because at tick 9000 a defence would be due as well and
    // could take the place of the expected result. A maximum of 0 turns defences off, while -1
    // does not hold them back.
    const Case  cases[] = {
        {"no factory yet", 0.0f, 0, 0, 1.0f, -1, 0, "Works"},
        {"one is enough at low income", 2999.0f, 1, 0, 1.0f, -1, 0, "none"},
        {"a second at 3000", 3000.0f, 1, 0, 1.0f, -1, 0, "Works"},
        {"never above MaxVehicleWorks", 1e30f, 3, 0, 1.0f, -1, 0, "none"},
        {"NaN income counts as none", nan, 1, 0, 1.0f, -1, 0, "none"},
        {"a defence every 240 s", 0.0f, 1, 7200, 1.0f, -1, 0, "Pillbox"},
        {"not before", 0.0f, 1, 7199, 1.0f, -1, 0, "none"},
        {"max defences 0", 0.0f, 1, 7200, 1.0f, 0, 0, "none"},
        {"a dockyard after 300 s with 1200 income", 1200.0f, 1, 9000, 0.0f, -1, 1, "Dock"},
        {"not without water to the enemy", 1200.0f, 1, 9000, 0.0f, -1, 0, "none"},
        {"not with less income", 1199.0f, 1, 9000, 0.0f, -1, 1, "none"},
    };
    for (const Case& c : cases) {
        EconWorld w;
        ASSERT_TRUE(rolesKnown(w));
        BuildingDef& works = test::addBuilding(w.sim.rules, "Works", 18, 16);
        BuildingDef& dock  = test::addBuilding(w.sim.rules, "Dock", 16, 20);
        UnitDef&     tank  = test::addUnit(w.sim.rules, "Tank");
        UnitDef&     boat  = test::addUnit(w.sim.rules, "Boat");
        works.Cost = 2000;
        dock.Cost  = 1500;
        // The units decide what the two buildings are: a ground vehicle makes one a vehicle
        // factory, a naval unit makes the other a dockyard.
        tank.BuiltAt          = &works;
        boat.BuiltAt          = &dock;
        boat.Naval            = true;
        works.producesUnits   = true;
        dock.producesUnits    = true;
        // These units have to be in the list of producible units too, which the constructor filled
        // before they existed.
        w.sim.rules.producibleUnits.push_back(&tank);
        w.sim.rules.producibleUnits.push_back(&boat);
        for (int32_t i = 0; i < c.works; ++i) w.structure(works, {20.0f + 30.0f * static_cast<float>(i), 100.0f});
        w.world().tickCount            = c.tick;
        w.perception.incomeRate        = c.income;
        w.persona.defences             = c.defences;
        w.persona.maxDefences          = c.maxDefences;
        // Set directly, since a real check on this dry ground would give 0 and the dockyard rows
        // could not be reached.
        w.planner.dockyardReachesEnemy = c.dockyardFlag;
        EXPECT_EQ(idOf(expansionChoice(w.planner, w.context(), w.perception)), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------

Entity addPile(MatchWorld& world, glm::vec2 at, int32_t amount) {
    // A pile is an entity with a position and an amount. The second coordinate of the point goes
    // to z, as y is the height, and the equal amounts make it a pile nobody has taken from.
    const Entity e = world.registry.create();
    world.registry.emplace<Transform>(e, Transform{.x = at.x, .z = at.y});
    world.registry.emplace<SupplyPile>(e, SupplyPile{.amount = amount, .initialAmount = amount});
    return e;
}

TEST(EconomyPlannerSupplies, ADepotByTheBestPileOrMoneySavedForIt) {
    // A true result means that the step has used this think, either by placing the depot or by
    // keeping the money for it; the budget tells the two apart. A seat with a factory and no depot
    // is low on supplies and may build at any pile. Otherwise a finished depot and permission to
    // expand are needed.
    struct Case {
        const char* name;
        bool        depotDef;
        bool        factoryOwned;
        bool        mayExpand;
        bool        ownDepot;    // complete, beside the pile at (40, 100)
        bool        enemyKnown;  // a known enemy structure by the pile at (100, 40)
        int64_t     budget;
        bool        result;
        int64_t     budgetAfter;
        std::optional<glm::vec2> pile;  // the placed depot's centre of search
    };
    // A placed depot leaves 10000 - 1500 = 8500. With 1000 the depot is out of reach, so all of it
    // is saved and the budget ends at 0.
    const Case cases[] = {
        {"no depot definition", false, true, true, false, false, 10000, false, 10000, std::nullopt},
        {"low: the best scoring pile", true, true, false, false, false, 10000, true, 8500, glm::vec2(100.0f, 40.0f)},
        {"low, short of money: saved", true, true, false, false, false, 1000, true, 0, std::nullopt},
        {"not low and no reach", true, false, false, false, false, 10000, false, 10000, std::nullopt},
        {"reach from a finished depot: a rich pile", true, false, true, true, false, 10000, true, 8500,
         glm::vec2(100.0f, 40.0f)},
        {"reach, the rich pile by a known enemy", true, false, true, true, true, 10000, false, 10000, std::nullopt},
    };
    for (const Case& c : cases) {
        EconWorld    w;
        BuildingDef& depot = test::addBuilding(w.sim.rules, "Depot", 14, 12);
        depot.Cost              = 1500;
        // The 100 made leave 80 after the depot, so no power shortage gets in the way.
        depot.Power             = -20;
        depot.SupplyDepot       = true;
        // This flag is what the search for a depot goes by: without it the rules hold no depot to
        // build, although SupplyDepot is still set.
        depot.BuildNearSupplies = c.depotDef;
        w.base();
        // Scored from the start (40, 40): 4000 - 40 x 60 = 1600 and 6000 - 40 x 60 = 3600.
        addPile(w.world(), {40.0f, 100.0f}, 4000);
        addPile(w.world(), {100.0f, 40.0f}, 6000);
        addPile(w.world(), {110.0f, 110.0f}, 900);  // too small to count
        // 16 m from the pile at (40, 100), which counts as served from here on, so the expansion
        // goes to the other one.
        if (c.ownDepot) w.structure(depot, {40.0f, 84.0f});
        if (c.enemyKnown) {
            const Entity e = w.world().createStructure(1, *w.plant, {110.0f, 20.0f}, true, 0);
            // Marks the structure as seen by seat 0. It stands about 22 m from the rich pile, near
            // enough to rule that pile out, and the other pile is already served.
            w.world().registry.get<Building>(e).seenBy[0] = 1;
        }
        int64_t   budget = c.budget;
        AiContext context = w.context();
        EXPECT_EQ(expandToSupplies(w.planner, context, budget, c.factoryOwned, c.mayExpand), c.result) << c.name;
        EXPECT_EQ(budget, c.budgetAfter) << c.name;
        const std::vector<const BuildingDef*> placed = w.placed();
        ASSERT_EQ(placed.size(), c.pile ? 1u : 0u) << c.name;
        // Without a placement there may be no command at all, and back() on an empty list is
        // undefined.
        if (!c.pile) continue;
        const glm::vec2 at = w.world().pendingCommands.back().point;
        // The depot has to stand within supply reach of the pile; the extra 2 m allow for the
        // width of one grid cell.
        EXPECT_LE(std::hypot(at.x - c.pile->x, at.y - c.pile->y), w.sim.rules.game.SupplyReach + 2.0f) << c.name;
    }
}


// ---------------------------------------------------------------------------

TEST(EconomyPlannerPlacement, EveryThirdDefenceGuardsAFarDepot) {
    // The defence being placed is the one after those owned, so owning 2 or 5 makes it the third
    // or the sixth. The depot also has to be far from the base: 90 m qualifies, 70 m does not, and
    // then the defence goes to the base as usual.
    struct Case {
        const char* name;
        int32_t     defences;  // owned already
        glm::vec2   depot;
        bool        atDepot;
    };
    const Case cases[] = {
        {"the third, depot 90 m away", 2, {40.0f, 130.0f}, true},
        {"the third, depot 70 m away", 2, {40.0f, 110.0f}, false},
        {"the second", 1, {40.0f, 130.0f}, false},
        {"the sixth", 5, {40.0f, 130.0f}, true},
    };
    for (const Case& c : cases) {
        EconWorld w;
        ASSERT_TRUE(rolesKnown(w));
        // The depots at 130 m would lie outside the fixture's 128 m, so the ground is laid again
        // with 96 cells a side before anything is placed.
        test::layFlatGround(w.world(), 96, 96);  // 192 m
        BuildingDef& depot = test::addBuilding(w.sim.rules, "Depot", 14, 12);
        depot.SupplyDepot  = true;
        w.sim.rules.ai.BuildPlan = {w.pillbox};
        w.base();
        w.structure(depot, c.depot);
        for (int32_t i = 0; i < c.defences; ++i) w.structure(*w.pillbox, {10.0f + 6.0f * static_cast<float>(i), 10.0f});
        // Seven mentions, so that a pillbox is still wanted when five are owned.
        w.sim.rules.ai.BuildPlan = {w.pillbox, w.pillbox, w.pillbox, w.pillbox, w.pillbox, w.pillbox, w.pillbox};
        // A wave of 0 makes any army large enough, so the defence is not put off.
        w.structureStep(10000, 0);
        const std::vector<const BuildingDef*> placed = w.placed();
        ASSERT_EQ(placed.size(), 1u) << c.name;
        ASSERT_EQ(placed.front(), w.pillbox) << c.name;
        const glm::vec2 at       = w.world().pendingCommands.back().point;
        const float     fromBase = std::hypot(at.x - 40.0f, at.y - 40.0f);
        const float     fromDepot = std::hypot(at.x - c.depot.x, at.y - c.depot.y);
        if (c.atDepot) {
            // The ring around the depot runs from 8 to 30 m, the one around the base from 16 to 46
            // m, both with 2 m of slack. With the depot 90 m away they cannot be confused: a site
            // within 32 m of it is at least 58 m from the base.
            EXPECT_GE(fromDepot, 8.0f - 2.0f) << c.name;
            EXPECT_LE(fromDepot, 30.0f + 2.0f) << c.name;
        } else {
            EXPECT_GE(fromBase, 16.0f - 2.0f) << c.name;
            EXPECT_LE(fromBase, 46.0f + 2.0f) << c.name;
        }
    }
}

TEST(EconomyPlannerPlacement, ALargeStructureStillToComeKeepsItsSiteFree) {
    // A later plan entry gets its site kept free when its footprint is at least twice that of the
    // structure being placed. Twice 64 is 128: a side of 12 gives 144 and is reserved, a side of
    // 11 gives 121 and is not. Once the big structure is owned there is nothing left to keep free.
    struct Case {
        const char* name;
        float       bigSide;
        bool        ownsBig;
        bool        reserved;
    };
    const Case cases[] = {
        {"twice the footprint: reserved", 12.0f, false, true},
        {"under twice: not reserved", 11.0f, false, false},
        {"already owned: not reserved", 12.0f, true, false},
    };
    for (const Case& c : cases) {
        EconWorld    w;
        BuildingDef& big = test::addBuilding(w.sim.rules, "Big", c.bigSide, c.bigSide);
        big.Cost         = 100;
        w.generator->Size = {8.0f, 8.0f};  // 64 against the big one's 144 or 121
        w.sim.rules.ai.BuildPlan = {w.generator, &big};
        w.base();
        if (c.ownsBig) w.structure(big, {100.0f, 110.0f});
        AiContext context = w.context();
        // The same search the planner makes for a structure that is no defence: from 22 m to the
        // larger side plus 52 m around the base, with no preferred point.
        const std::optional<glm::vec2> bigSite =
            findBuildSite(context, big, {40.0f, 40.0f}, 22.0f, c.bigSide + 52.0f, std::nullopt, std::nullopt,
                          std::nullopt);
        // Where the generator would go if nothing were reserved, which is the point to compare the
        // real placement with.
        const std::optional<glm::vec2> freeSite =
            findBuildSite(context, *w.generator, {40.0f, 40.0f}, 22.0f, 8.0f + 52.0f, std::nullopt, std::nullopt,
                          std::nullopt);
        ASSERT_TRUE(bigSite && freeSite) << c.name;
        w.structureStep(10000);
        const std::vector<const BuildingDef*> placed = w.placed();
        ASSERT_EQ(placed.size(), 1u) << c.name;
        ASSERT_EQ(placed.front(), w.generator) << c.name;
        const float gap      = w.sim.rules.game.BuildingGap;
        // Two sites collide when their centres are closer than half of both sides plus the
        // building gap on both axes. For the 8 m generator and a 12 m side that is 4 + 6 m plus
        // the gap.
        const auto  overlaps = [&](glm::vec2 p) {
            return std::fabs(p.x - bigSite->x) < 4.0f + c.bigSide * 0.5f + gap &&
                   std::fabs(p.y - bigSite->y) < 4.0f + c.bigSide * 0.5f + gap;
        };
        const glm::vec2 at = w.world().pendingCommands.back().point;
        if (c.reserved) {
            // Proves that the case means something: if the free site did not collide, the next
            // check would pass without any reservation.
            EXPECT_TRUE(overlaps(*freeSite)) << c.name;  // the nearest site would take the big one's place
            EXPECT_FALSE(overlaps(at)) << c.name;
        }
        if (!c.reserved) {
            // Both points come from the same search with the same arguments, so they have to be
            // equal to the last bit.
            EXPECT_EQ(at, *freeSite) << c.name;
        }
    }
}


TEST(EconomyPlannerPlacement, TheThreatDirectionSetsThePreferredPoint) {
    // Power goes behind the base as seen from the threat and the first defence goes toward it. The
    // second defence looks to the enemy start again, as does any defence while there is no threat.
    struct Case {
        const char* name;
        std::string plan;
        int32_t     defences;  // owned already
        bool        threat;
        int32_t     preferred;  // 0 none, 1 base - 15 d, 2 base + 200 d, 3 the enemy start
    };
    const Case cases[] = {
        {"a plant, no threat", "PowerPlant", 0, false, 0},
        {"a plant, a threat", "PowerPlant", 0, true, 1},
        {"the first defence, a threat", "Pillbox", 0, true, 2},
        {"the second defence, a threat", "Pillbox", 1, true, 3},
        {"a defence, no threat", "Pillbox", 0, false, 3},
    };
    for (const Case& c : cases) {
        EconWorld w;
        w.perception.pressure[1] = c.threat ? 2.0f : 0.0f;
        // The direction is read back from the perception and not written down here, so the case
        // does not depend on which way the pressure entry points.
        const std::optional<glm::vec2> d = w.perception.threatDirection();
        if (c.threat) {
            ASSERT_TRUE(d.has_value());
        }
        ASSERT_TRUE(rolesKnown(w));
        BuildingDef* planned     = w.sim.rules.findBuilding(c.plan);
        // Named twice, so that a second pillbox is still wanted when one is owned.
        w.sim.rules.ai.BuildPlan = {planned, planned};
        w.base();
        for (int32_t i = 0; i < c.defences; ++i) w.structure(*w.pillbox, {10.0f + 6.0f * static_cast<float>(i), 10.0f});
        w.structureStep(10000, 0);
        const std::vector<const BuildingDef*> placed = w.placed();
        ASSERT_EQ(placed.size(), 1u) << c.name;
        const BuildingDef&       def  = *placed.front();
        const glm::vec2          base(40.0f, 40.0f);
        // The zero vector is a filler: the rows without a threat expect no preferred point or the
        // enemy start, and neither uses it.
        const glm::vec2          dir  = d.value_or(glm::vec2(0.0f));
        std::optional<glm::vec2> preferred;
        // 15 m from the base on the side away from the threat.
        if (c.preferred == 1) preferred = base - 15.0f * dir;
        // From (40, 40) this lies outside the 128 m ground in any direction. The point only pulls
        // the choice that way and need not be buildable, since the site itself still has to lie
        // within the ring.
        if (c.preferred == 2) preferred = base + 200.0f * dir;
        if (c.preferred == 3) preferred = glm::vec2(100.0f, 100.0f);
        const bool      defence = def.Weapon != nullptr;
        AiContext       context = w.context();
        // The expected point comes from the real search and only the preferred point is the test's
        // own. A defence uses the ring from 16 to 46 m; the 12 m plant uses 22 m to 12 + 52 = 64
        // m.
        const std::optional<glm::vec2> expected =
            findBuildSite(context, def, base, defence ? 16.0f : 22.0f, defence ? 46.0f : 64.0f, preferred,
                          std::nullopt, std::nullopt);
        ASSERT_TRUE(expected.has_value()) << c.name;
        EXPECT_EQ(w.world().pendingCommands.back().point, *expected) << c.name;
    }
}

}  // namespace bkn::economy_planner_test
