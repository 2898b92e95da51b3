// Where the army goes: the worth of structures as targets, the target picked,
// the cost of a route and the routes planned around danger.

#include "sim/ai/army_state.h"

#include "data/faction_def.h"
#include "sim/ai/army_stage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::army_routes_test {

using test::ArmyStage;

// ---------------------------------------------------------------------------
// Targets
// ---------------------------------------------------------------------------

TEST(ArmyRoutesTargets, WeightByRole) {
    // The structures carry just the traits a role is judged by, and several carry two at once, so
    // the cases also fix which trait wins. The references taken here stay in use while more
    // definitions are added, so findOrAdd must not move entries it has already handed out.
    Rules          rules;
    WeaponDef      gun;
    SuperweaponDef silo;
    BuildingDef&   rulesHq   = rules.buildings.findOrAdd("RulesHQ");
    BuildingDef&   ownHq     = rules.buildings.findOrAdd("OwnHQ");
    FactionDef&    own       = rules.factions.findOrAdd("Own");
    // This is the start structure that counts when no faction is passed. It is armed and still
    // weighs 1.0, while an armed tower weighs 0.5, so being the start structure has to be tested
    // before having a weapon.
    rules.game.StartBuilding = &rulesHq;
    own.StartBuilding        = &ownHq;
    rulesHq.Weapon = ownHq.Weapon = &gun;
    ownHq.Power                   = 20;

    auto building = [&](const char* id) -> BuildingDef& { return rules.buildings.findOrAdd(id); };
    // Links a unit and its building from both ends: the unit points to the building, the building
    // is flagged as a producer and the unit joins the producible list. The rules are filled in
    // code here, so the helper keeps the three in step by hand.
    auto makesUnit = [&](BuildingDef& at, const char* unitId) -> UnitDef& {
        UnitDef& u       = rules.units.findOrAdd(unitId);
        u.BuiltAt        = &at;
        at.producesUnits = true;
        rules.producibleUnits.push_back(&u);
        return u;
    };
    BuildingDef& depot      = building("Depot");
    depot.SupplyDepot       = true;
    // Supplies win over production. As a works this one would weigh 1.3, but as a depot it takes
    // the persona's economy, 2.5.
    BuildingDef& depotWorks = building("DepotWorks");
    depotWorks.SupplyDepot  = true;
    makesUnit(depotWorks, "Truck");
    BuildingDef& power = building("Power");
    power.Power        = 10;
    BuildingDef& barracks = building("Barracks");
    makesUnit(barracks, "Rifleman").Infantry = true;
    BuildingDef& works = building("Works");
    makesUnit(works, "Tank");
    BuildingDef& shipyard = building("Shipyard");
    UnitDef&     cruiser  = makesUnit(shipyard, "Cruiser");
    cruiser.Naval = cruiser.deepWater = true;
    BuildingDef& tower = building("Tower");
    tower.Weapon       = &gun;
    // Has both a superweapon and a gun. The expected 4.0 instead of a tower's 0.5 means that the
    // superweapon decides.
    BuildingDef& missile = building("Missile");
    missile.Superweapon  = &silo;
    missile.Weapon       = &gun;
    // Gives 5 of power and still weighs the plain 1.0, not the 1.6 of the plant above, so a
    // positive Power does not settle the role by itself.
    BuildingDef& hospital = building("Hospital");
    hospital.Repairs      = RepairsInfantry;
    hospital.Power        = 5;
    BuildingDef& shed = building("Shed");

    struct Case {
        const char*        name;
        const BuildingDef* def;
        const FactionDef*  faction;
        float              economy;
        float              weight;
    };
    const Case cases[] = {
        {"a supply depot: the persona's Economy", &depot, nullptr, 2.5f, 2.5f},
        {"a supply depot, another Economy", &depot, nullptr, 0.5f, 0.5f},
        {"a supply depot that makes units", &depotWorks, nullptr, 2.5f, 2.5f},
        {"power", &power, nullptr, 2.5f, 1.6f},
        {"barracks", &barracks, nullptr, 2.5f, 1.3f},
        {"vehicle works", &works, nullptr, 2.5f, 1.3f},
        {"a shipyard", &shipyard, nullptr, 2.5f, 1.3f},
        {"a defence tower", &tower, nullptr, 2.5f, 0.5f},
        {"a superweapon", &missile, nullptr, 2.5f, 4.0f},
        {"the owner's faction's start structure, armed", &ownHq, &own, 2.5f, 1.0f},
        {"the rules' start structure without a faction", &rulesHq, nullptr, 2.5f, 1.0f},
        {"another faction's start structure is a power plant", &ownHq, nullptr, 2.5f, 0.5f},
        {"a hospital", &hospital, nullptr, 2.5f, 1.0f},
        {"no power, no weapon, no units", &shed, nullptr, 2.5f, 1.0f},
    };
    for (const Case& c : cases) {
        PersonaValues persona;
        persona.economy = c.economy;
        // The comparison is exact: a weight has to come back as the very float in the table, with
        // no rounding from arithmetic on the way.
        EXPECT_EQ(structureTargetWeight(rules, *c.def, c.faction, persona), c.weight) << c.name;
    }
}

// Structures at distances along x from the wave at (100, 100); the score is
// weight / (distance + 250) / (1 + threat / max(1, strength)).
TEST(ArmyRoutesTargets, PickStructureTarget) {
    struct Known {
        const char* def;  // Power, Missile, Tower, HQ
        float       distance;
        int32_t     owner;
    };
    struct Case {
        const char*        name;
        std::vector<Known> known;
        bool               guardFirst;  // 5000 of remembered enemy tanks beside the first
        float              strength;
        int32_t            expected;  // index into known; -1 none
    };
    // Worked scores: a plant weighs 1.6, so at 50 m it scores 1.6 / 300 = 0.0053 and at 200 m 1.6
    // / 450 = 0.0036. A superweapon at 300 m scores 4 / 550 = 0.0073 and beats the near plant.
    // With 5000 of threat against a strength of 500 the near plant is divided by 11 and drops to
    // 0.0005, behind the far one; against 100000 it is divided by only 1.05 and stays ahead.
    const Case cases[] = {
        {"nothing known", {}, false, 500.0f, -1},
        {"the nearer of two power plants", {{"Power", 200, 1}, {"Power", 50, 1}}, false, 500.0f, 1},
        {"a far superweapon over a near power plant", {{"Power", 50, 1}, {"Missile", 300, 1}}, false, 500.0f, 1},
        {"equal scores: the first", {{"Power", 80, 1}, {"Power", -80, 1}}, false, 500.0f, 0},
        {"a guarded plant yields to a far one", {{"Power", 50, 1}, {"Power", 200, 1}}, true, 500.0f, 1},
        {"a strong wave minds the guard less", {{"Power", 50, 1}, {"Power", 200, 1}}, true, 100000.0f, 0},
        {"the owner's start structure is worth more than a tower", {{"Tower", 90, 1}, {"HQ", 90, 1}}, false, 500.0f,
         1},
        {"an owner past the eight seats has no faction", {{"Tower", 90, 9}, {"HQ", 90, 9}}, false, 500.0f, 0},
        {"an unowned structure", {{"Power", 90, -1}}, false, 500.0f, 0},
    };
    for (const Case& c : cases) {
        ArmyStage    st(128, {20.0f, 20.0f}, {230.0f, 230.0f});
        WeaponDef    noGround;
        noGround.hitsGround = false;
        BuildingDef& power  = test::addBuilding(st.s.rules, "Power", 8.0f, 8.0f);
        power.Power         = 10;
        BuildingDef& missile = test::addBuilding(st.s.rules, "Missile", 8.0f, 8.0f);
        SuperweaponDef silo;
        missile.Superweapon = &silo;
        // Armed, but against aircraft only, so that they add no ground threat of their own.
        BuildingDef& tower = test::addBuilding(st.s.rules, "Tower", 4.0f, 4.0f);
        tower.Weapon       = &noGround;
        BuildingDef& hq    = test::addBuilding(st.s.rules, "HQ", 8.0f, 8.0f);
        hq.Weapon          = &noGround;
        FactionDef& faction = st.s.rules.factions.findOrAdd("Red");
        faction.StartBuilding = &hq;
        st.world.seats[1].faction = &faction;
        st.tank.Cost              = 5000;
        st.now(3000);

        const glm::vec2        from(100.0f, 100.0f);
        std::vector<glm::vec2> places;
        for (const Known& k : c.known) {
            places.push_back(from + glm::vec2(k.distance, 0.0f));
            st.know(*st.s.rules.findBuilding(k.def), places.back(), k.owner);
        }
        // The tank stands 10 m beside the first structure, close enough to count as its guard. A
        // case that sets guardFirst needs at least one known structure, since places[0] is read
        // here.
        if (c.guardFirst) st.remember(Entity{7}, st.tank, places[0] + glm::vec2(0.0f, 10.0f));

        const std::optional<glm::vec2> target =
            pickStructureTarget(st.army, st.context, st.perception, from, c.strength);
        // The -1 case has to leave the loop here: converted to size_t it would index far past the
        // end of places.
        if (c.expected < 0) {
            EXPECT_FALSE(target.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(target.has_value()) << c.name;
        // Positions are compared exactly, so the answer must be the remembered position itself and
        // not a point near it.
        EXPECT_EQ(*target, places[size_t(c.expected)]) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Route cost
// ---------------------------------------------------------------------------

TEST(ArmyRoutesCost, LengthOverTheDirectWayAndThreatAtEverySample) {
    // From (0, 0) by (60, 80) to (60, 200): the first leg of 100 m is sampled at
    // (36, 48) and its end, the second of 120 m at (60, 140) and (60, 200).
    struct Case {
        const char*            name;
        std::vector<glm::vec2> route;
        float                  direct;
        std::vector<glm::vec2> enemies;  // tanks of 100
        float                  cost;
    };
    // Cost is 20 per metre beyond the direct length, plus the threat at each sample. The route is
    // 100 + 120 = 220 m against 100 m direct, so 120 x 20 = 2400. The tank at (60, 140) is exactly
    // 60 m from (60, 80) and (60, 200) and on top of the third sample; the limit is inclusive, so
    // it adds 3 x 100. Without waypoints the length is 0, and 0 - 50 m gives -1000. The starting
    // point is not sampled: a tank standing on it adds nothing there.
    const Case cases[] = {
        {"no danger", {{60, 80}, {60, 200}}, 100.0f, {}, 2400.0f},
        {"one tank within 60 m of three samples", {{60, 80}, {60, 200}}, 100.0f, {{60, 140}}, 2700.0f},
        {"one tank by the first sample only", {{60, 80}, {60, 200}}, 100.0f, {{0, 48}}, 2500.0f},
        {"the straight way: samples at 60 m and the end", {{0, 100}}, 100.0f, {{0, 100}}, 200.0f},
        {"a leg of no length has no samples", {{0, 0}}, 0.0f, {{0, 0}}, 0.0f},
        {"no waypoints", {}, 50.0f, {{0, 0}}, -1000.0f},
    };
    for (const Case& c : cases) {
        ArmyStage st(128, {20.0f, 20.0f}, {230.0f, 230.0f});
        st.tank.Cost = 100;
        st.now(3000);
        // Each enemy gets an entity id of its own, so that the sightings stand for different
        // tanks.
        uint32_t id = 10;
        for (const glm::vec2 at : c.enemies) st.remember(Entity{id++}, st.tank, at);
        EXPECT_FLOAT_EQ(routeCost(st.world, {0.0f, 0.0f}, c.direct, st.perception, c.route), c.cost) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Route planning
// ---------------------------------------------------------------------------

// From (40, 250) to (440, 250), 400 m: the detours are (240, 110) on side -1 and
// (240, 390) on side +1, each 88 m longer (1765 of cost) than the straight way.
TEST(ArmyRoutesPlan, DetoursAroundDangerAndGatheringPoints) {
    // Each detour point lies 140 m to the side of the midpoint (240, 250), which is 0.35 of the
    // 400 m between the ends.
    const glm::vec2 west(40.0f, 250.0f), east(440.0f, 250.0f), left(240.0f, 110.0f), right(240.0f, 390.0f);
    struct Case {
        const char*            name;
        glm::vec2              from, to;
        int32_t                side;
        std::vector<glm::vec2> enemies;  // tanks of 5000
        bool                   boxLeft;  // the left detour walled in
        float                  gatherBeyond;
        std::vector<glm::vec2> route;
    };
    // A tank at (240, 250) is within 60 m of the straight way's samples at x = 220 and x = 280,
    // which costs 2 x 5000 = 10000, so a clear detour at 1765 wins. With side 0 both clear detours
    // cost the same and side -1 is taken. A tank on a bend touches at least two samples as well,
    // so with danger everywhere a detour costs 11765 or more and straight wins. Sides -1 and +1
    // skip this comparison.
    const Case cases[] = {
        {"under 150 m: straight, whatever the side", {100, 100}, {240, 100}, 1, {{170, 100}}, false, 450.0f,
         {{240, 100}}},
        {"150 m: straight", {100, 100}, {250, 100}, -1, {}, false, 450.0f, {{250, 100}}},
        {"a clear way stays straight", west, east, 0, {}, false, 450.0f, {east}},
        {"danger on the way: the first side", west, east, 0, {{240, 250}}, false, 450.0f, {left, east}},
        {"danger on the way and the first side: the other", west, east, 0, {{240, 250}, left}, false, 450.0f,
         {right, east}},
        {"danger everywhere: the cheapest is straight", west, east, 0, {{240, 250}, left, right}, false, 450.0f,
         {east}},
        {"side -1 detours without danger", west, east, -1, {}, false, 450.0f, {left, east}},
        {"side +1 detours without danger", west, east, 1, {}, false, 450.0f, {right, east}},
        {"side +1 takes its side into danger", west, east, 1, {right}, false, 450.0f, {right, east}},
        {"an unreachable detour is not taken", west, east, -1, {}, true, 450.0f, {east}},
        {"a last leg over 450 m gathers 220 m short", {20, 20}, {480, 20}, 0, {}, false, 450.0f,
         {{260, 20}, {480, 20}}},
        {"a last leg of 450 m does not", {20, 20}, {470, 20}, 0, {}, false, 450.0f, {{470, 20}}},
        {"no GatherBeyond, no gathering", {20, 20}, {480, 20}, 0, {}, false, 0.0f, {{480, 20}}},
    };
    for (const Case& c : cases) {
        ArmyStage st(256, {20.0f, 20.0f}, {480.0f, 480.0f});
        // Only the distance that triggers gathering varies here. The 220 m in the expected route,
        // 480 - 220 = 260, rests on the GatherShort the stage starts with.
        st.s.rules.ai.GatherBeyond = c.gatherBeyond;
        st.tank.Cost               = 5000;
        st.now(3000);
        uint32_t id = 10;
        for (const glm::vec2 at : c.enemies) st.remember(Entity{id++}, st.tank, at);
        // The ground at the detour point itself stays open, so a test of that point alone would
        // accept it; only a reachability test from the start rules it out. The plan then falls
        // back to the straight way, not to the other side.
        if (c.boxLeft) {
            // A closed ring of walls round the left detour, open ground inside.
            st.world.navGrid.addOccupancyRect(left + glm::vec2(0.0f, -22.0f), {48.0f, 4.0f}, 1);
            // Strips 48 m long and centred 22 m out overlap at the corners. Shorter ones would
            // leave gaps there and open the ring.
            st.world.navGrid.addOccupancyRect(left + glm::vec2(0.0f, 22.0f), {48.0f, 4.0f}, 1);
            st.world.navGrid.addOccupancyRect(left + glm::vec2(-22.0f, 0.0f), {4.0f, 48.0f}, 1);
            st.world.navGrid.addOccupancyRect(left + glm::vec2(22.0f, 0.0f), {4.0f, 48.0f}, 1);
            // Checks the setup first: through a leaky ring the detour would be reachable and the
            // case would no longer test what its name says.
            ASSERT_FALSE(st.world.navGrid.canReach(west, left, 15.0f, MoveGround));
        }
        EXPECT_EQ(planRoute(st.army, st.context, st.perception, c.from, c.to, c.side), c.route) << c.name;
    }
}

// The gathering point follows the detour: the leg before it runs from the detour.
TEST(ArmyRoutesPlan, GatheringAfterADetour) {
    // Each leg of the detour is about 244 m, over the 200 m set here, yet just one gathering point
    // is expected: only the last leg gets one.
    ArmyStage st(256, {20.0f, 20.0f}, {480.0f, 480.0f});
    st.s.rules.ai.GatherBeyond = 200.0f;
    st.s.rules.ai.GatherShort  = 100.0f;
    const glm::vec2              from(40.0f, 250.0f), to(440.0f, 250.0f), detour(240.0f, 110.0f);
    const std::vector<glm::vec2> route = planRoute(st.army, st.context, st.perception, from, to, -1);
    ASSERT_EQ(route.size(), 3u);
    EXPECT_EQ(route[0], detour);
    EXPECT_EQ(route[2], to);
    EXPECT_NEAR(glm::length(route[1] - to), 100.0f, 1e-3f);
    const glm::vec2 towardDetour = glm::normalize(detour - to);
    // A dot product of 1 between unit vectors means the same direction. The gathering point is
    // therefore near (358, 193) on the leg from the detour, not at (340, 250) on the straight
    // line.
    EXPECT_NEAR(glm::dot(glm::normalize(route[1] - to), towardDetour), 1.0f, 1e-5f);
}

}  // namespace bkn::army_routes_test
