// The battle behind the main menu: the two sides' frames from the starts, the
// army lines in columns and rows facing the enemy, their orders' aim, jets homed
// or left out, structure lines skipped for a faction or for want of room, the
// sides' money, the shipped battle on its map mirrored or turned half a turn
// with the second side's superweapons behind, and bounds on how much it places.

#include "records/match_staging.h"

#include "base/det_math.h"
#include "data/building_def.h"
#include "data/menu_settings.h"
#include "data/rules.h"
#include "sim/jets.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A side as the battle lays it out: its start, the way to the enemy, and the
// vector its side offsets run along.
struct BattleFrame {
    // Points are in the ground plane: x is the world's x and y the world's z, as pointOf reads
    // them.
    glm::vec2 origin;
    // Of unit length, like right, so the offsets given to at() are metres.
    glm::vec2 forward;
    glm::vec2 right;

    // A negative forwardOffset lies behind the start, away from the enemy. From origin (150, 256)
    // with forward (1, 0) and right (0, 1), at(40, 10) is (190, 266).
    glm::vec2 at(float forwardOffset, float sideOffset) const {
        return origin + forward * forwardOffset + right * sideOffset;
    }
};

// The sides' frames: forward from each start to the other ((1, 0) for starts a
// metre apart or closer), right forward turned left; side 1's right the same as
// side 0's when mirrored, else the opposite.
std::array<BattleFrame, 2> framesOf(const MatchWorld& world, bool mirror) {
    const glm::vec2 delta  = world.starts[1] - world.starts[0];
    const float     length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // The length test keeps the division from a zero or tiny delta, which would give NaN or a
    // direction made of noise.
    const glm::vec2 f      = length > 1.0f ? delta / length : glm::vec2(1.0f, 0.0f);
    // Not simply -f: with the starts together both sides face (1, 0), where -f would turn side 1
    // round to (-1, 0).
    const glm::vec2 back   = length > 1.0f ? -f : glm::vec2(1.0f, 0.0f);
    const glm::vec2 left(-f.y, f.x);
    // With f = (1, 0), side 0's right is (0, 1). Side 1 has back = (-1, 0), whose left turn is (0,
    // -1); mirrored, that is negated to (0, 1), the same as side 0's. With the starts together
    // back is (1, 0) as well, so there the mirrored right comes out opposite to side 0's.
    return {BattleFrame{world.starts[0], f, left},
            BattleFrame{world.starts[1], back, mirror ? -glm::vec2(-back.y, back.x) : glm::vec2(-back.y, back.x)}};
}

// Two seats on a generated ground of 256 cells (512 m), starts placed by the test.
std::unique_ptr<MatchWorld> battleWorld(glm::vec2 start0, glm::vec2 start1) {
    MatchSpec spec;
    spec.terrainSeed  = 5;
    spec.terrainCells = 256;
    spec.players      = 2;
    auto world        = std::make_unique<MatchWorld>(test::shippedRules());
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and so compile
    // only in functions returning void. A failed staging is reported and the helper goes on.
    EXPECT_TRUE(stageMatchWorld(*world, spec));
    // The starts are overwritten after staging, so whatever staging did with its own starts is
    // already done. They must be set before framesOf and placeStartingForces are called, or the
    // expected and the placed points would come from different starts.
    world->starts[0] = start0;
    world->starts[1] = start1;
    return world;
}

// The shipped map of the battle, staged for two seats.
std::unique_ptr<MatchWorld> shippedBattleWorld() {
    const Rules& rules = test::shippedRules();
    MatchSpec    spec;
    // The map is taken from the rules and not named here, so the tests built on this follow the
    // settings when they pick another map. The starts stay as staged.
    spec.map     = rules.menuBattle.Map;
    spec.players = 2;
    auto world   = std::make_unique<MatchWorld>(rules);
    EXPECT_TRUE(stageMatchWorld(*world, spec));
    return world;
}

// One army line for both sides, offset in each side's own frame. The order of the ids matters: a
// side without a faction takes the first one listed.
MenuBattleArmy armyLine(int32_t count, float forward, float side, std::vector<const char*> units) {
    MenuBattleArmy line;
    line.count   = count;
    line.forward = forward;
    line.side    = side;
    for (const char* id : units) {
        UnitDef* def = test::shippedRules().findUnit(id);
        EXPECT_NE(def, nullptr) << id;
        line.units.push_back(def);
    }
    return line;
}

// The aggregate is filled by position, so building, forward and side must stay in this order in
// MenuBattleStructure.
MenuBattleStructure structureLine(const char* id, float forward, float side) {
    BuildingDef* def = test::shippedRules().findBuilding(id);
    EXPECT_NE(def, nullptr) << id;
    return MenuBattleStructure{def, forward, side};
}

// The seat's structures of one def, first made first, so back() is the one made last. The defs are
// compared by address: a copy of a BuildingDef counts as a different building, which the test of
// skipped structure lines relies on.
std::vector<Entity> structuresOf(const MatchWorld& world, int32_t seat, const BuildingDef* def) {
    std::vector<Entity> found;
    world.registry.view<Building, Owner>().each([&](Entity e, const Building& b, const Owner& owner) {
        if (owner.seat == seat && b.def == def) found.push_back(e);
    });
    std::reverse(found.begin(), found.end());  // views walk from the last made
    return found;
}

// Counts the units of all seats, whoever made them, so callers take the count before placing and
// compare the difference.
size_t unitCount(const MatchWorld& world) {
    size_t n = 0;
    world.registry.view<Unit>().each([&](Entity, const Unit&) { ++n; });
    return n;
}

size_t structureCount(const MatchWorld& world) {
    size_t n = 0;
    world.registry.view<Building>().each([&](Entity, const Building&) { ++n; });
    return n;
}

// Drops the height, t.y, leaving the ground point that the frames and orders are written in.
glm::vec2 pointOf(const MatchWorld& world, Entity e) {
    const Transform& t = world.registry.get<Transform>(e);
    return {t.x, t.z};
}

// The point reflected across the perpendicular bisector of the two starts.
glm::vec2 mirrored(const MatchWorld& world, glm::vec2 p) {
    const glm::vec2 a = world.starts[0], b = world.starts[1];
    // The starts must differ: normalizing a zero vector gives NaN.
    const glm::vec2 u = glm::normalize(b - a);
    const glm::vec2 m = (a + b) * 0.5f;
    // Takes away twice the distance from the bisector along u. With starts (150, 256) and (362,
    // 256), m is (256, 256) and u is (1, 0); p = (190, 266) has a dot of -66, so it goes to (322,
    // 266). That is at(40, 10) in side 1's mirrored frame, as p is in side 0's.
    return p - 2.0f * glm::dot(p - m, u) * u;
}

// The point turned half a turn about the middle of the two starts.
glm::vec2 turned(const MatchWorld& world, glm::vec2 p) { return world.starts[0] + world.starts[1] - p; }

// ---------------------------------------------------------------------------

TEST(MenuBattle, ArmyLinesStandInColumnsAndRowsFacingTheEnemy) {
    struct Case {
        const char*              name;
        int32_t                  count;
        std::vector<const char*> units;
        bool                     factionless;  // the sides' factions taken away
        const char*              side0Unit;
        const char*              side1Unit;
        std::vector<glm::vec2>   slots;  // across (along right), behind: in spacings from the centre
    };
    // Column c of n stands at c - (n - 1) / 2 spacings. A lone unit still gets two columns, so it
    // stands at -0.5 and not in the centre.
    const std::vector<glm::vec2> one   = {{-0.5f, 0.0f}};
    const std::vector<glm::vec2> three = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    // Row by row, the front row first. The order is part of the expectation, since unit k of an
    // order is compared with slot k.
    const std::vector<glm::vec2> eight = {{-1.5f, 0.0f}, {-0.5f, 0.0f}, {0.5f, 0.0f}, {1.5f, 0.0f},
                                          {-1.5f, 1.0f}, {-0.5f, 1.0f}, {0.5f, 1.0f}, {1.5f, 1.0f}};
    // The tank line lists the T72B first, yet side 0 must get the M1A2, which shows that the
    // faction decides and not the order. The factionless case uses the same list, and there the
    // first entry wins for both sides.
    const Case cases[] = {
        {"one rifleman: two columns", 1, {"RifleInfantry"}, false, "RifleInfantry", "RifleInfantry", one},
        {"three riflemen", 3, {"RifleInfantry"}, false, "RifleInfantry", "RifleInfantry", three},
        {"eight riflemen: four columns, two rows", 8, {"RifleInfantry"}, false, "RifleInfantry", "RifleInfantry",
         eight},
        {"each side its faction's tank", 8, {"T72B", "M1A2"}, false, "M1A2", "T72B", eight},
        {"no faction: the first listed", 1, {"T72B", "M1A2"}, true, "T72B", "T72B", one},
        {"none", 0, {"RifleInfantry"}, false, nullptr, nullptr, {}},
    };
    const Rules& rules = test::shippedRules();
    for (const Case& c : cases) {
        // The starts are slanted on purpose of the check: forward is about (0.98, 0.20), so a
        // mix-up of axes or signs shows up, which starts along x could hide.
        auto world = battleWorld({150.0f, 256.0f}, {362.0f, 300.0f});
        // The expected tanks hang on these factions, so the case stops here if staging hands out
        // others.
        ASSERT_EQ(world->seats[0].faction, rules.findFaction("AtlanticCompact")) << c.name;
        ASSERT_EQ(world->seats[1].faction, rules.findFaction("RedDirectorate")) << c.name;
        if (c.factionless) world->seats[0].faction = world->seats[1].faction = nullptr;
        MenuBattleSettings battle;
        battle.Army.push_back(armyLine(c.count, 40.0f, 10.0f, c.units));
        const size_t unitsBefore = unitCount(*world);

        // The settings below leave Mirror at its default, so this also expects that default to be
        // mirrored.
        const std::array<BattleFrame, 2> frames = framesOf(*world, true);
        const char* const unitIds[2] = {c.side0Unit, c.side1Unit};
        // Where each unit should stand, moved as the placement moves it onto open ground.
        std::vector<glm::vec2> wanted[2];
        // The test for empty slots keeps the "none" case, whose unit ids are null, from reaching
        // findUnit and the use of def.
        for (int32_t s = 0; s < 2 && !c.slots.empty(); ++s) {
            const UnitDef* def     = rules.findUnit(unitIds[s]);
            // Eight riflemen thus stand at -3.75, -1.25, 1.25 and 3.75 m across, with the second
            // row 2.5 m behind. Vehicles are spaced by their longer side plus 3 m, in both
            // directions.
            const float    spacing = def->Infantry ? 2.5f : std::max(def->Length, def->Width) + 3.0f;
            const BattleFrame& f   = frames[s];
            for (const glm::vec2 slot : c.slots)
                wanted[s].push_back(world->navGrid.nearestPassable(
                    f.at(40.0f, 10.0f) + f.right * (slot.x * spacing) - f.forward * (slot.y * spacing),
                    def->moveClass()));
        }

        placeStartingForces(*world, battle);
        EXPECT_EQ(unitCount(*world), unitsBefore + 2 * c.slots.size()) << c.name;
        // A line that places no units must give no order at all, not an order with an empty unit
        // list.
        ASSERT_EQ(world->pendingCommands.size(), c.slots.empty() ? 0u : 2u) << c.name;
        // There is one army line, so the index of an order is also its side: side 0's order comes
        // first.
        for (size_t s = 0; s < world->pendingCommands.size(); ++s) {
            const Command& order = world->pendingCommands[s];
            EXPECT_EQ(order.kind, CommandKind::AttackMove) << c.name;
            EXPECT_EQ(order.seat, static_cast<int32_t>(s)) << c.name;
            EXPECT_EQ(order.target, kNullEntity) << c.name;
            EXPECT_EQ(order.point, frames[1 - s].origin) << c.name << " side " << s;
            ASSERT_EQ(order.units.size(), c.slots.size()) << c.name;
            // The yaw is compared exactly, so it has to come from detAtan2 with x before y;
            // another arctangent could differ in the last bit.
            const float heading = detAtan2(frames[s].forward.x, frames[s].forward.y);
            for (size_t k = 0; k < order.units.size(); ++k) {
                const Entity e = order.units[k];
                EXPECT_EQ(world->registry.get<Unit>(e).def->id, unitIds[s]) << c.name << " side " << s;
                EXPECT_EQ(world->registry.get<Owner>(e).seat, static_cast<int32_t>(s)) << c.name;
                EXPECT_EQ(pointOf(*world, e), wanted[s][k]) << c.name << " side " << s << " unit " << k;
                EXPECT_EQ(world->registry.get<Transform>(e).yaw, heading) << c.name << " side " << s;
            }
        }
    }
}

TEST(MenuBattle, StartsAtOnePointFaceOneWayAlongX) {
    const glm::vec2 start(256.0f, 256.0f);
    auto            world = battleWorld(start, start);
    MenuBattleSettings battle;
    // One unit stands half a spacing off the centre: 0.5 * 2.5 = 1.25 m against its side's right.
    // Going 20 m forward from 256 gives x = 276 for both sides, and the opposite rights put them
    // at z = 254.75 and 257.25.
    battle.Army.push_back(armyLine(1, 20.0f, 0.0f, {"RifleInfantry"}));
    placeStartingForces(*world, battle);

    ASSERT_EQ(world->pendingCommands.size(), 2u);
    // Forward (1, 0) for both; right (0, 1) for side 0 and, mirrored, (0, -1) for side 1.
    const glm::vec2 expected[2] = {{276.0f, 256.0f - 1.25f}, {276.0f, 256.0f + 1.25f}};
    for (size_t s = 0; s < 2; ++s) {
        ASSERT_EQ(world->pendingCommands[s].units.size(), 1u);
        const Entity e = world->pendingCommands[s].units[0];
        // If the ground here were blocked, the unit would be moved and the check below would fail
        // for a reason that has nothing to do with the frames.
        ASSERT_EQ(world->navGrid.nearestPassable(expected[s], MoveInfantry), expected[s]) << "open ground wanted";
        EXPECT_EQ(pointOf(*world, e), expected[s]) << s;
        EXPECT_EQ(world->registry.get<Transform>(e).yaw, detAtan2(1.0f, 0.0f)) << s;
    }
}

TEST(MenuBattleShipped, JetsNeedASideStructureWithFreeSlots) {
    const Rules&       rules    = test::shippedRules();
    const BuildingDef* airfield = rules.findBuilding("Airfield");
    ASSERT_NE(airfield, nullptr);
    ASSERT_TRUE(hasJetSlots(*airfield));
    EXPECT_FALSE(hasJetSlots(*rules.findBuilding("FieldHQ")));
    // Read from the def, so the expected numbers follow the data when the airfield's slots change.
    const int32_t slots = static_cast<int32_t>(airfield->JetSlot.size());
    struct Case {
        const char* name;
        bool        withAirfield;
        int32_t     count;
        int32_t     placed;  // a side
    };
    // The 9 must stay above the airfield's slot count, or the last case no longer asks for more
    // jets than there are places.
    const Case cases[] = {
        {"no base", false, 3, 0},
        {"fewer than the slots", true, 2, 2},
        {"more than the slots", true, 9, slots},
    };
    for (const Case& c : cases) {
        auto world = shippedBattleWorld();
        MenuBattleSettings battle;
        // The airfield and the jets come from the same call, and the jets must find their home in
        // it: the structures have to stand before the army lines are placed.
        if (c.withAirfield) battle.Structure.push_back(structureLine("Airfield", -60.0f, 40.0f));
        battle.Army.push_back(armyLine(c.count, 30.0f, -20.0f, {"Fighter"}));
        placeStartingForces(*world, battle);

        // Without a home no jet is placed and no order is given. Placed jets give one order a
        // side.
        ASSERT_EQ(world->pendingCommands.size(), c.placed > 0 ? 2u : 0u) << c.name;
        for (size_t s = 0; s < world->pendingCommands.size(); ++s) {
            const int32_t             seat  = static_cast<int32_t>(s);
            const std::vector<Entity> bases = structuresOf(*world, seat, airfield);
            ASSERT_EQ(bases.size(), 1u) << c.name;
            const Command& order = world->pendingCommands[s];
            ASSERT_EQ(order.units.size(), static_cast<size_t>(c.placed)) << c.name;
            // Halfway between the army and the enemy's army of the same line.
            const std::array<BattleFrame, 2> frames = framesOf(*world, true);
            const glm::vec2                  centre = frames[s].at(30.0f, -20.0f);
            const glm::vec2                  enemy  = frames[1 - s].at(30.0f, -20.0f);
            // In mirrored frames the forward parts cancel out, so both sides get the same point:
            // the middle of the starts, 20 m against right.
            EXPECT_EQ(order.point, (enemy + centre) * 0.5f) << c.name << " side " << s;
            for (const Entity jet : order.units) EXPECT_EQ(world->registry.get<Jet>(jet).home, bases[0]) << c.name;
            // Each placed jet takes up one slot. With 2 jets, slots - 2 remain; with 9 wanted,
            // none.
            EXPECT_EQ(world->freeJetSlots(bases[0]), slots - c.placed) << c.name;
        }
    }
}

TEST(MenuBattleShipped, OrdersAimAtTheEnemyStartOrTheMatchingSpotAndUnitsKeepToTheirGround) {
    const Rules& rules = test::shippedRules();
    struct Case {
        const char* unit;
        MoveClass   ground;  // where a unit is moved to stand
        bool        atSpot;  // the order's point: the enemy's matching spot, else its start
    };
    const Case cases[] = {
        {"RifleInfantry", MoveInfantry, false},
        {"T72B", MoveGround, false},
        {"Hovercraft", MoveAmphibious, false},
        {"PBR", MoveShip, true},
        {"Burke", MoveDeepShip, true},
    };
    // One line a case, 40 m apart across; units placed move no other line's ground.
    auto world = shippedBattleWorld();
    world->seats[0].faction = world->seats[1].faction = nullptr;  // every unit for both sides
    const std::array<BattleFrame, 2> frames = framesOf(*world, true);
    MenuBattleSettings               battle;
    std::vector<glm::vec2>           wanted[2];
    for (size_t j = 0; j < std::size(cases); ++j) {
        const UnitDef* def = rules.findUnit(cases[j].unit);
        ASSERT_NE(def, nullptr) << cases[j].unit;
        // The lines run at -80, -40, 0, 40 and 80 m across.
        const float side = -80.0f + 40.0f * static_cast<float>(j);
        battle.Army.push_back(armyLine(2, 50.0f, side, {cases[j].unit}));
        // Two units make two columns and one row, so they stand half a spacing to either side of
        // the line's point.
        const float spacing = def->Infantry ? 2.5f : std::max(def->Length, def->Width) + 3.0f;
        for (size_t s = 0; s < 2; ++s)
            for (const float across : {-0.5f, 0.5f})
                wanted[s].push_back(world->navGrid.nearestPassable(
                    frames[s].at(50.0f, side) + frames[s].right * (across * spacing), cases[j].ground));
    }
    placeStartingForces(*world, battle);

    // The orders come side by side, not line by line: side 0's five lines, then side 1's five.
    // Side 1's PBR line, j = 3, is therefore order 5 + 3 = 8.
    ASSERT_EQ(world->pendingCommands.size(), 2 * std::size(cases));
    for (size_t s = 0; s < 2; ++s) {
        for (size_t j = 0; j < std::size(cases); ++j) {
            const Case&     c     = cases[j];
            const Command&  order = world->pendingCommands[s * std::size(cases) + j];
            const glm::vec2 aim   = c.atSpot ? frames[1 - s].at(50.0f, battle.Army[j].side) : frames[1 - s].origin;
            EXPECT_EQ(order.seat, static_cast<int32_t>(s)) << c.unit;
            EXPECT_EQ(order.point, aim) << c.unit << " side " << s;
            ASSERT_EQ(order.units.size(), 2u) << c.unit;
            // Each case pushed two points for a side, so case j owns entries 2 * j and 2 * j + 1
            // of wanted[s].
            for (size_t k = 0; k < 2; ++k)
                EXPECT_EQ(pointOf(*world, order.units[k]), wanted[s][2 * j + k])
                    << c.unit << " side " << s << " unit " << k;
        }
    }
}

TEST(MenuBattleShipped, StructureLinesOfOtherFactionsOrWithoutRoomPlaceNothing) {
    const Rules& rules    = test::shippedRules();
    // Copies, so that the three lines have defs at different addresses and structuresOf can tell
    // their plants apart.
    BuildingDef  redPlant = *rules.findBuilding("PowerPlant");
    // Copied before redPlant's Faction is narrowed, so that only the lack of room can stop this
    // one.
    BuildingDef  farPlant = redPlant;
    redPlant.Faction      = {rules.findFaction("RedDirectorate")};
    struct Case {
        const char*  name;
        BuildingDef* def;
        float        forward;
        float        side;
        bool         side0, side1;  // placed
    };
    const Case cases[] = {
        {"any faction", rules.findBuilding("PowerPlant"), 60.0f, 0.0f, true, true},
        {"the second side's faction only", &redPlant, 60.0f, 40.0f, false, true},
        {"far off the map", &farPlant, -5000.0f, 0.0f, false, false},
    };
    // Declared after the local defs and so destroyed before them: the placed buildings point at
    // redPlant.
    auto world = shippedBattleWorld();
    // The second case needs side 1 to be of the plant's faction and side 0 not to be.
    ASSERT_EQ(world->seats[1].faction, rules.findFaction("RedDirectorate"));
    ASSERT_NE(world->seats[0].faction, world->seats[1].faction);
    MenuBattleSettings battle;
    for (const Case& c : cases) battle.Structure.push_back(MenuBattleStructure{c.def, c.forward, c.side});
    placeStartingForces(*world, battle);
    const std::array<BattleFrame, 2> frames = framesOf(*world, true);
    for (const Case& c : cases) {
        const bool placed[2] = {c.side0, c.side1};
        for (int32_t s = 0; s < 2; ++s) {
            const std::vector<Entity> found = structuresOf(*world, s, c.def);
            ASSERT_EQ(found.size(), placed[s] ? 1u : 0u) << c.name << " side " << s;
            if (!placed[s]) continue;
            // The wanted point was free: snapped to the grid, not searched for.
            const glm::vec2 wantedPoint = frames[static_cast<size_t>(s)].at(c.forward, c.side);
            // Snapping to a 2 m grid moves a point by at most half a cell's diagonal, about 1.41
            // m. A larger distance would mean that the place was searched for.
            EXPECT_LE(glm::length(pointOf(*world, found[0]) - wantedPoint), 1.5f) << c.name << " side " << s;
        }
    }
}

TEST(MenuBattle, SidesAreRaisedToTheStartingMoney) {
    struct Case {
        int32_t before;
        int32_t after;
    };
    // The money is a floor and not a grant: 19999 goes up by one, while 35000 is left alone rather
    // than cut to 20000. The settings passed are default ones without lines, so 20000 is the
    // default Money.
    const Case cases[] = {{0, 20000}, {19999, 20000}, {20000, 20000}, {35000, 35000}};
    for (const Case& c : cases) {
        auto world = battleWorld({150.0f, 256.0f}, {362.0f, 256.0f});
        world->seats[0].money = world->seats[1].money = c.before;
        world->seats[2].money = 5;  // not a side
        placeStartingForces(*world, MenuBattleSettings{});
        EXPECT_EQ(world->seats[0].money, c.after) << c.before;
        EXPECT_EQ(world->seats[1].money, c.after) << c.before;
        EXPECT_EQ(world->seats[2].money, 5) << c.before;
    }
}

TEST(MenuBattle, OneSeatInPlayPlacesNothing) {
    auto world         = battleWorld({150.0f, 256.0f}, {362.0f, 256.0f});
    // Lowered after staging, so the world still has both starts and only the count of players can
    // stop the placement.
    world->playerCount = 1;
    const size_t units = unitCount(*world), structures = structureCount(*world);
    MenuBattleSettings battle = test::shippedRules().menuBattle;
    placeStartingForces(*world, battle);
    EXPECT_EQ(unitCount(*world), units);
    EXPECT_EQ(structureCount(*world), structures);
    EXPECT_TRUE(world->pendingCommands.empty());
    // Not even the money is raised. The check needs staging to leave seat 0 with a sum other than
    // battle.Money.
    EXPECT_NE(world->seats[0].money, battle.Money);
}

// The shipped battle with one superweapon line more: the shipped lines hold none.
MenuBattleSettings shippedBattleWithSilo(bool mirror) {
    // A copy, so that changing Mirror and adding a line leaves the shared rules as they are for
    // the other tests.
    MenuBattleSettings battle = test::shippedRules().menuBattle;
    battle.Mirror             = mirror;
    battle.Structure.push_back(structureLine("MissileSilo", 40.0f, -35.0f));
    return battle;
}

TEST(MenuBattleShipped, TheShippedBattleStandsMirroredOrTurnedHalfATurn) {
    // Half the diagonal of a 2 m cell is about 1.41 m; the point on each side may be off by that
    // much, 2.83 m together.
    constexpr float kTwoSnaps = 3.0f;  // metres: two half diagonals of a 2 m cell, and a little
    const Rules&    rules     = test::shippedRules();
    // With empty lists the loops below would check nothing and still pass.
    ASSERT_FALSE(rules.menuBattle.Structure.empty());
    ASSERT_FALSE(rules.menuBattle.Army.empty());
    struct Case {
        bool mirror;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        auto world = shippedBattleWorld();
        ASSERT_EQ(world->terrain.width, rules.findMap(rules.menuBattle.Map)->widthCells);
        const MenuBattleSettings battle = shippedBattleWithSilo(c.mirror);
        placeStartingForces(*world, battle);
        // Mirrored sides share the direction of right, which makes side 1 a reflection of side 0.
        // Otherwise the rights are opposite as well as the forwards, which makes it a half turn.
        auto opposite = [&](glm::vec2 p) { return c.mirror ? mirrored(*world, p) : turned(*world, p); };

        // Each structure line stands on both sides, side 1's where side 0's lands
        // in the other side's frame. Both are snapped to the 2 m grid, and the
        // units moved onto open ground at cell middles: up to a cell's diagonal
        // each, when the starts' bisector does not run along a grid line.
        for (const MenuBattleStructure& line : battle.Structure) {
            const std::vector<Entity> a = structuresOf(*world, 0, line.building);
            const std::vector<Entity> b = structuresOf(*world, 1, line.building);
            ASSERT_FALSE(a.empty()) << line.building->id;
            ASSERT_EQ(a.size(), b.size()) << line.building->id;
            // Where a side has several structures of one def, the last made on each side are
            // compared, so both sides must be built in the same order.
            const glm::vec2 there = opposite(pointOf(*world, a.back()));
            EXPECT_LE(glm::length(pointOf(*world, b.back()) - there), kTwoSnaps)
                << line.building->id << " mirror " << c.mirror;
        }

        // The armies unit by unit, in creation order.
        ASSERT_EQ(world->pendingCommands.size(), 2 * battle.Army.size()) << c.mirror;
        const size_t lines = battle.Army.size();
        for (size_t j = 0; j < lines; ++j) {
            const Command& own   = world->pendingCommands[j];
            const Command& other = world->pendingCommands[lines + j];
            ASSERT_EQ(own.seat, 0);
            ASSERT_EQ(other.seat, 1);
            EXPECT_EQ(own.point, world->starts[1]);
            EXPECT_EQ(other.point, world->starts[0]);
            // The full count is wanted: a unit dropped on both sides alike would pass the
            // comparison of the sizes below.
            ASSERT_EQ(own.units.size(), static_cast<size_t>(battle.Army[j].count)) << j;
            ASSERT_EQ(other.units.size(), own.units.size()) << j;
            for (size_t k = 0; k < own.units.size(); ++k) {
                const glm::vec2 there = opposite(pointOf(*world, own.units[k]));
                EXPECT_LE(glm::length(pointOf(*world, other.units[k]) - there), kTwoSnaps)
                    << "line " << j << " unit " << k << " mirror " << c.mirror;
            }
        }

        // Side 0's superweapons charged to the fraction, side 1's to 0.85 of that.
        const BuildingDef* silo = rules.findBuilding("MissileSilo");
        // Checked before the charge time is read through this pointer.
        ASSERT_NE(silo->Superweapon, nullptr);
        const std::vector<Entity> a = structuresOf(*world, 0, silo);
        const std::vector<Entity> b = structuresOf(*world, 1, silo);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        const float charge0 = world->registry.get<SuperCharge>(a[0]).charge;
        const float charge1 = world->registry.get<SuperCharge>(b[0]).charge;
        EXPECT_EQ(charge0, silo->Superweapon->ChargeTime * battle.Charge);
        // With a ChargeTime of 200 and a Charge of 0.5, side 0 would hold 100 and side 1 would
        // hold 85, so the two do not become ready together.
        EXPECT_EQ(charge1, charge0 * 0.85f);
        // Side 0 holds the larger charge, so it is the one that could be ready at the start.
        EXPECT_FALSE(world->isSuperweaponCharged(a[0]));
    }
}

// ---------------------------------------------------------------------------

TEST(MenuBattleBounds, AnArmyLineIsHeldToOneBatch) {
    auto world = battleWorld({150.0f, 256.0f}, {362.0f, 256.0f});
    MenuBattleSettings battle;
    // A billion still fits in int32_t, so what is tested is the limit on the count and not an
    // overflow in the test's own number.
    battle.Army.push_back(armyLine(1000000000, 20.0f, 0.0f, {"RifleInfantry"}));
    const size_t before = unitCount(*world);
    placeStartingForces(*world, battle);
    ASSERT_EQ(world->pendingCommands.size(), 2u);
    for (const Command& order : world->pendingCommands)
        EXPECT_EQ(order.units.size(), static_cast<size_t>(kMaxMissionBatch));
    // The limit holds for each side's line, not for both together. The count of units is checked
    // too, since units made but left out of the orders would not show above.
    EXPECT_EQ(unitCount(*world), before + 2 * static_cast<size_t>(kMaxMissionBatch));
}

TEST(MenuBattleBounds, AFullRegistryPlacesNothing) {
    auto world = battleWorld({150.0f, 256.0f}, {362.0f, 256.0f});
    // Bare entities fill it: the bound counts every live entity.
    while (world->registry.aliveCount() < kMaxLiveEntities) world->registry.create();
    // Counted after the filling, with the units and structures from staging included.
    const size_t units = unitCount(*world), structures = structureCount(*world);
    MenuBattleSettings battle = test::shippedRules().menuBattle;
    battle.Army.push_back(armyLine(1000000000, 20.0f, 0.0f, {"RifleInfantry"}));
    placeStartingForces(*world, battle);
    // Equality also rules out that placing destroyed entities to make room for its own.
    EXPECT_EQ(world->registry.aliveCount(), kMaxLiveEntities);
    EXPECT_EQ(unitCount(*world), units);
    EXPECT_EQ(structureCount(*world), structures);
    EXPECT_TRUE(world->pendingCommands.empty());
    EXPECT_EQ(world->seats[0].money, battle.Money);  // the money still comes
}

}  // namespace
}  // namespace bkn
