/*
 * Checks how a match is set up before its first tick: start bases for the seats, and two kinds of
 * stress test that fill the map with armies. A test first changes the rules, factions and start
 * points of a StagingWorld, then makes one staging call, and last reads the result back from the
 * registry, the seats, the queued commands and the fog. The changes have to come before the call,
 * since staging reads them at once. Staging adds to the registry, so each table case that stages
 * builds a new world. Units are compared by creation order, which ties them to their expected
 * places.
 */
#include "sim/match_world.h"

#include "base/numbers.h"
#include "data/faction_def.h"
#include "data/unit_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// Rules with three factions, a start structure of 8 x 8 m (it snaps to grid
// lines), two buildable units and flat ground of the given size (512 m by default).
struct StagingWorld : test::SimWorld {
    // These references are set after the SimWorld base is built, so its world and rules already
    // exist. The definitions are held by reference while more are added, which needs earlier
    // entries to stay where they are.
    MatchWorld&  w     = *world;
    Registry&    r     = world->registry;
    BuildingDef& base  = test::addBuilding(rules, "Base", 8.0f, 8.0f);
    BuildingDef& depot = test::addBuilding(rules, "Depot", 8.0f, 8.0f);
    UnitDef&     rifle = test::addUnit(rules, "Rifle");
    UnitDef&     tank  = test::addUnit(rules, "Tank");
    FactionDef&  north = rules.factions.findOrAdd("North");
    FactionDef&  south = rules.factions.findOrAdd("South");
    FactionDef&  east  = rules.factions.findOrAdd("East");

    // A cell is 2 m wide, so 256 cells make the 512 m map whose centre is (256, 256).
    explicit StagingWorld(int32_t cells = 256) : SimWorld(cells, cells) {
        // This order gives the faction indices 0, 1 and 2 that the tables expect.
        rules.factionOrder       = {&north, &south, &east};
        rules.game.StartMoney    = 2500;
        rules.game.StartBuilding = &base;
        base.Power               = 20;
        rifle.Infantry           = true;
        rifle.Radius             = 0.5f;
        rifle.MaxHealth          = 50.0f;
        tank.Radius              = 2.0f;
        tank.MaxHealth           = 400.0f;
    }

    // The seat's units in the order they were made.
    std::vector<Entity> unitsOf(int32_t seat) const {
        std::vector<Entity> out;
        r.view<Unit, Owner>().each([&](Entity e, const Unit&, const Owner& o) {
            if (o.seat == seat) out.push_back(e);
        });
        // A view promises no creation order, so units are sorted by entity index. That matches
        // creation order only while no entity is destroyed and its index used again, which holds
        // for these tests.
        std::sort(out.begin(), out.end(), [](Entity a, Entity b) { return entityIndex(a) < entityIndex(b); });
        return out;
    }
    int32_t structuresOf(int32_t seat) const {
        int32_t n = 0;
        r.view<Building, Owner>().each([&](Entity, const Building&, const Owner& o) { n += o.seat == seat; });
        return n;
    }
    glm::vec2 at(Entity e) const { return {r.get<Transform>(e).x, r.get<Transform>(e).z}; }
    float     yaw(Entity e) const { return r.get<Transform>(e).yaw; }
    const UnitDef* defOf(Entity e) const { return r.get<Unit>(e).def; }
    // Fills up with bare entities. They have no Unit or Owner, so the counts per seat don't see
    // them.
    void fillRegistry() {
        while (r.aliveCount() < kMaxLiveEntities) r.create();
    }
};

int32_t stagingFactionIndex(const StagingWorld& s, const FactionDef* f) {
    for (size_t i = 0; i < s.rules.factionOrder.size(); ++i)
        if (s.rules.factionOrder[i] == f) return static_cast<int32_t>(i);
    // Also the result for a seat without a faction, which the tables write as -1.
    return -1;
}

constexpr float kStagingNear = 1e-3f;

// ---------------------------------------------------------------------------
// Start bases
// ---------------------------------------------------------------------------

TEST(StartBases, FactionsMoneyStructuresAndUnitsPerSeat) {
    struct Case {
        const char*          name;
        int32_t              players;
        // Bit i stands for seat i and decides only about the structure and the units; faction and
        // money go to each seat below the player count.
        uint32_t             mask;
        int32_t              presetSeat;     // given the third faction beforehand; -1 none
        std::vector<int32_t> faction;        // expected faction index per seat
        std::vector<int32_t> structures;     // per seat
        std::vector<int32_t> units;          // per seat
    };
    // A seat takes the faction at its number modulo three, so seats 3 and 4 get 0 and 1 again. A
    // faction set beforehand stays and isn't reserved: with seat 1 on the third faction, seat 2
    // still gets index 2 as well.
    const Case cases[] = {
        {"every bit set", 2, ~0u, -1, {0, 1}, {1, 1}, {3, 3}},
        {"a cleared bit: faction and money only", 2, 0b01u, -1, {0, 1}, {1, 0}, {3, 0}},
        {"no bit set", 2, 0u, -1, {0, 1}, {0, 0}, {0, 0}},
        {"five seats over three factions", 5, ~0u, -1, {0, 1, 2, 0, 1}, {1, 1, 1, 1, 1}, {3, 3, 3, 3, 3}},
        {"a seat's own faction stays", 3, 0b101u, 1, {0, 2, 2}, {1, 0, 1}, {3, 0, 3}},
        {"seats past the player count are left alone", 2, ~0u, -1, {0, 1, -1}, {1, 1, 0}, {3, 3, 0}},
    };
    for (const Case& c : cases) {
        StagingWorld s;
        s.rules.game.StartUnit = {{&s.rifle, 3}};
        s.w.playerCount        = c.players;
        s.w.starts             = {glm::vec2(100.0f, 100.0f), glm::vec2(400.0f, 400.0f), glm::vec2(100.0f, 400.0f),
                                  glm::vec2(400.0f, 100.0f), glm::vec2(256.0f, 100.0f), glm::vec2(0.0f),
                                  glm::vec2(0.0f), glm::vec2(0.0f)};
        // An odd amount that staging would not produce, so a seat that still has 7 was not
        // touched.
        for (SeatState& seat : s.w.seats) seat.money = 7;
        if (c.presetSeat >= 0) s.w.seats[static_cast<size_t>(c.presetSeat)].faction = &s.east;

        s.w.placeStartBases(c.mask);
        for (size_t i = 0; i < c.faction.size(); ++i) {
            const int32_t seat = static_cast<int32_t>(i);
            EXPECT_EQ(stagingFactionIndex(s, s.w.seats[i].faction), c.faction[i]) << c.name << " seat " << i;
            EXPECT_EQ(s.w.seats[i].money, seat < c.players ? 2500 : 7) << c.name << " seat " << i;
            EXPECT_EQ(s.structuresOf(seat), c.structures[i]) << c.name << " seat " << i;
            EXPECT_EQ(static_cast<int32_t>(s.unitsOf(seat).size()), c.units[i]) << c.name << " seat " << i;
            // Each structure gives 20, and no tick has run, so the staging call itself must have
            // counted the power.
            EXPECT_EQ(s.w.seats[i].powerMade, 20 * c.structures[i]) << c.name << ": power counted after staging";
        }
        EXPECT_TRUE(s.w.pendingCommands.empty()) << c.name;
    }
}

TEST(StartBases, StartUnitsStandInLinesOfFourTowardTheCentre) {
    // Offsets of start unit k from the structure: (ahead, to the right) in metres.
    struct Slot {
        float ahead, right;
    };
    // Unit k stands 16 + 7 * (k / 4) m ahead, in whole lines, and 6 * (k % 4) - 9 m to the right.
    // The ninth, k = 8, opens the third line at (30, -9).
    const Slot slots[] = {{16, -9}, {16, -3}, {16, 3}, {16, 9}, {23, -9}, {23, -3}, {23, 3}, {23, 9}, {30, -9}};
    struct Case {
        const char* name;
        glm::vec2   start;
        glm::vec2   structure;  // snapped
        glm::vec2   ahead;      // unit vector toward the centre (256, 256)
        float       heading;
    };
    const float kDiag = 0.70710677f;
    // Heading 0 is +z and kPi / 2 is +x. The corner start of 56.6 snaps to the grid line at 56,
    // and places count from the snapped structure, not from the start point. A start on the centre
    // has no direction toward it, so +z stands in.
    const Case  cases[] = {
        {"west of the centre faces east", {100.0f, 256.0f}, {100.0f, 256.0f}, {1.0f, 0.0f}, kPi / 2.0f},
        {"north of it faces south", {256.0f, 450.0f}, {256.0f, 450.0f}, {0.0f, -1.0f}, kPi},
        {"a corner faces the diagonal", {56.6f, 56.6f}, {56.0f, 56.0f}, {kDiag, kDiag}, kPi / 4.0f},
        {"the very centre faces +z", {256.0f, 256.0f}, {256.0f, 256.0f}, {0.0f, 1.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        StagingWorld s;
        // Both entries share one running count: the fifth rifle opens the second line and the
        // tanks fill up behind it, instead of starting a line of their own.
        s.north.StartUnit = {{&s.rifle, 5}, {&s.tank, 4}};
        s.w.starts[0]     = c.start;
        s.w.placeStartBases(1u);

        const std::vector<Entity> units = s.unitsOf(0);
        ASSERT_EQ(units.size(), 9u) << c.name;
        // Right of a facing (x, z) is (z, -x): facing +z it is +x, facing +x it is -z.
        const glm::vec2 right(c.ahead.y, -c.ahead.x);
        for (size_t k = 0; k < units.size(); ++k) {
            const glm::vec2 expected = c.structure + slots[k].ahead * c.ahead + slots[k].right * right;
            EXPECT_NEAR(s.at(units[k]).x, expected.x, kStagingNear) << c.name << " unit " << k;
            EXPECT_NEAR(s.at(units[k]).y, expected.y, kStagingNear) << c.name << " unit " << k;
            EXPECT_NEAR(s.yaw(units[k]), c.heading, 1e-5f) << c.name << " unit " << k;
            EXPECT_EQ(s.defOf(units[k]), k < 5 ? &s.rifle : &s.tank) << c.name << " unit " << k;
        }
        // The ninth stands 30 m ahead, on the side opposite the fourth.
        const glm::vec2 ninth = s.at(units[8]) - c.structure, fourth = s.at(units[3]) - c.structure;
        EXPECT_NEAR(glm::dot(ninth, c.ahead), 30.0f, kStagingNear) << c.name;
        EXPECT_NEAR(glm::dot(ninth, right), -glm::dot(fourth, right), kStagingNear) << c.name;
        EXPECT_TRUE(s.w.fog.isVisibleAt(0, s.at(units[8]))) << c.name << ": the fog is drawn";
    }
}

TEST(StartBases, StructureAndUnitListsFallBackToTheRules) {
    struct Case {
        const char*        name;
        bool               factionBuilding;
        bool               factionUnits;
        const char*        structure;
        const char*        unit;
    };
    // Structure and units fall back separately. A faction's unit list replaces the one in the
    // rules and isn't added to it, so two units stand there in each case.
    const Case cases[] = {
        {"the faction's own", true, true, "Depot", "Tank"},
        {"the rules' structure", false, true, "Base", "Tank"},
        {"the rules' units", true, false, "Depot", "Rifle"},
    };
    for (const Case& c : cases) {
        StagingWorld s;
        s.rules.game.StartUnit = {{&s.rifle, 2}};
        if (c.factionBuilding) s.north.StartBuilding = &s.depot;
        if (c.factionUnits) s.north.StartUnit = {{&s.tank, 2}};
        s.w.placeStartBases(1u);

        std::string built;
        s.r.view<Building, Owner>().each([&](Entity, const Building& b, const Owner& o) {
            if (o.seat == 0) built = b.def->id;
        });
        EXPECT_EQ(built, c.structure) << c.name;
        const std::vector<Entity> units = s.unitsOf(0);
        ASSERT_EQ(units.size(), 2u) << c.name;
        for (const Entity e : units) EXPECT_EQ(s.defOf(e)->id, c.unit) << c.name;
    }
}

TEST(StartBases, UnitsOnTheStructureStepOntoPassableGround) {
    // A 40 m structure covers the first line, 16 m ahead of its centre.
    StagingWorld s;
    // Around x = 100 the footprint reaches from 80 to 120, so the first line at x = 116 falls
    // inside it. The units have to move forward past 120, but keep their places across, within a
    // metre.
    s.base.Size       = {40.0f, 40.0f};
    s.north.StartUnit = {{&s.rifle, 4}};
    s.w.starts[0]     = {100.0f, 256.0f};
    s.w.placeStartBases(1u);

    const std::vector<Entity> units = s.unitsOf(0);
    ASSERT_EQ(units.size(), 4u);
    const float sides[] = {265.0f, 259.0f, 253.0f, 247.0f};  // right of east is -z
    for (size_t k = 0; k < units.size(); ++k) {
        const glm::vec2 p = s.at(units[k]);
        EXPECT_FALSE(s.w.navGrid.blockedAt(p, MoveGround)) << "unit " << k;
        EXPECT_GT(p.x, 120.0f) << "unit " << k << " is off the footprint";
        EXPECT_LT(p.x, 123.0f) << "unit " << k << " is on the nearest free cell";
        EXPECT_NEAR(p.y, sides[k], 1.0f) << "unit " << k;
    }
}

// ---------------------------------------------------------------------------
// Stress unit
// ---------------------------------------------------------------------------

TEST(StressUnit, TwoArmiesInRowsOfThirtyTwoFacingEachOther) {
    struct Case {
        const char* name;
        glm::vec2   start0, start1;
        glm::vec2   dir0;  // seat 0's facing; seat 1 faces the other way unless the starts coincide
        glm::vec2   dir1;
        float       heading0, heading1;
    };
    // Armies stand 80 m ahead of their starts, each facing the other's. In the last row the starts
    // are about 0.71 m apart, too close to give a direction, so both face +z. The two armies then
    // overlap and still keep their exact places: a spot is not avoided because another unit stands
    // on it.
    const Case cases[] = {
        {"starts apart along z", {256.0f, 100.0f}, {256.0f, 400.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}, 0.0f, kPi},
        {"starts apart along x", {100.0f, 256.0f}, {400.0f, 256.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}, kPi / 2.0f,
         -kPi / 2.0f},
        {"starts under a metre apart face +z", {256.0f, 200.0f}, {256.5f, 200.5f}, {0.0f, 1.0f}, {0.0f, 1.0f},
         0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        StagingWorld s;
        s.w.starts[0] = c.start0;
        s.w.starts[1] = c.start1;
        s.w.stageStressUnit(40, &s.tank);

        for (int32_t seat = 0; seat < 2; ++seat) {
            const std::vector<Entity> units = s.unitsOf(seat);
            ASSERT_EQ(units.size(), 40u) << c.name;
            const glm::vec2 start = seat == 0 ? c.start0 : c.start1;
            const glm::vec2 dir   = seat == 0 ? c.dir0 : c.dir1;
            const glm::vec2 right(dir.y, -dir.x);
            const glm::vec2 base = start + 80.0f * dir;
            for (size_t j = 0; j < units.size(); ++j) {
                // Rows of 32: the 33rd unit starts a second row 7 m behind the first.
                const float     across   = (static_cast<float>(j % 32) - 16.0f) * 7.0f;
                const float     behind   = j < 32 ? 0.0f : 7.0f;
                const glm::vec2 expected = base + across * right - behind * dir;
                EXPECT_NEAR(s.at(units[j]).x, expected.x, kStagingNear) << c.name << " seat " << seat << " unit " << j;
                EXPECT_NEAR(s.at(units[j]).y, expected.y, kStagingNear) << c.name << " seat " << seat << " unit " << j;
                EXPECT_NEAR(s.yaw(units[j]), seat == 0 ? c.heading0 : c.heading1, 1e-5f) << c.name;
            }
        }
        // Only seat 1 is sent: at seat 0's start, with every unit of its own.
        ASSERT_EQ(s.w.pendingCommands.size(), 1u) << c.name;
        const Command& order = s.w.pendingCommands[0];
        EXPECT_EQ(order.kind, CommandKind::AttackMove) << c.name;
        EXPECT_EQ(order.seat, 1) << c.name;
        // Compares the units in order as well, so the command has to list them as they were made.
        EXPECT_EQ(order.units, s.unitsOf(1)) << c.name;
        EXPECT_EQ(order.point, c.start0) << c.name;
        EXPECT_EQ(order.target, kNullEntity) << c.name;
        EXPECT_EQ(order.facing, -1) << c.name;
        EXPECT_EQ(order.formation, -1) << c.name;
        EXPECT_EQ(order.queued, 0) << c.name;
    }
}

TEST(StressUnit, WithoutADefinitionEachSeatCyclesItsMix) {
    struct Case {
        const char*                 name;
        bool                        southMix;       // seat 1 holds South, with its own mix
        std::vector<const char*>    seat0, seat1;   // expected definitions in order
    };
    // The mix is cycled entry by entry and the shares are ignored: Tank has five times the share
    // of Rifle, yet the two alternate. A seat without a faction takes the mix from the AI rules.
    const Case cases[] = {
        {"both without a faction: the AI mix", false, {"Rifle", "Tank", "Rifle", "Tank", "Rifle"},
         {"Rifle", "Tank", "Rifle", "Tank", "Rifle"}},
        {"a faction's own mix", true, {"Rifle", "Tank", "Rifle", "Tank", "Rifle"},
         {"Tank", "Tank", "Tank", "Tank", "Tank"}},
    };
    for (const Case& c : cases) {
        StagingWorld s;
        s.w.starts[0]     = {256.0f, 100.0f};
        s.w.starts[1]     = {256.0f, 400.0f};
        s.rules.ai.ArmyUnit = {{&s.rifle, 1.0f}, {&s.tank, 5.0f}};
        if (c.southMix) {
            s.south.ArmyUnit  = {{&s.tank, 1.0f}};
            s.w.seats[1].faction = &s.south;
        }
        s.w.stageStressUnit(5, nullptr);
        // Unlike the stress armies, this staging assigns no factions, so seat 0 still has none
        // afterwards.
        EXPECT_EQ(s.w.seats[0].faction, nullptr) << c.name << ": no faction is given";
        const std::vector<Entity> units0 = s.unitsOf(0), units1 = s.unitsOf(1);
        ASSERT_EQ(units0.size(), c.seat0.size()) << c.name;
        ASSERT_EQ(units1.size(), c.seat1.size()) << c.name;
        for (size_t j = 0; j < units0.size(); ++j) EXPECT_EQ(s.defOf(units0[j])->id, c.seat0[j]) << c.name;
        for (size_t j = 0; j < units1.size(); ++j) EXPECT_EQ(s.defOf(units1[j])->id, c.seat1[j]) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Stress armies
// ---------------------------------------------------------------------------

TEST(StressArmies, RowsAtEachEndSentAcrossTheMap) {
    StagingWorld s;  // 512 m: 56 units a row
    // No faction here has a mix of its own, so the seats fall back to this one.
    s.rules.ai.ArmyUnit = {{&s.tank, 1.0f}};
    s.w.playerCount     = 3;
    for (SeatState& seat : s.w.seats) seat.money = 7;
    s.w.stageStressArmies(60);

    struct Slot {
        int32_t   seat;
        size_t    index;
        glm::vec2 point;
        float     heading;
    };
    // Columns start at x = 60 and step 7 m, which gives (512 - 120) / 7 = 56 a row, the last at 60
    // + 55 * 7 = 445. Unit 56 opens a second row 7 m farther from the centre: z = 143 for seat 0,
    // 369 for the others. Seats 1 and 2 share the far end and stand on the same spots.
    const Slot slots[] = {
        {0, 0, {60.0f, 150.0f}, 0.0f},  {0, 55, {445.0f, 150.0f}, 0.0f}, {0, 56, {60.0f, 143.0f}, 0.0f},
        {0, 59, {81.0f, 143.0f}, 0.0f}, {1, 0, {60.0f, 362.0f}, kPi},    {1, 55, {445.0f, 362.0f}, kPi},
        {1, 56, {60.0f, 369.0f}, kPi},  {2, 0, {60.0f, 362.0f}, kPi},    {2, 56, {60.0f, 369.0f}, kPi},
    };
    for (const Slot& slot : slots) {
        const std::vector<Entity> units = s.unitsOf(slot.seat);
        ASSERT_EQ(units.size(), 60u);
        // Exact comparison works because these places are whole numbers, which a float holds
        // without rounding.
        EXPECT_EQ(s.at(units[slot.index]), slot.point) << "seat " << slot.seat << " unit " << slot.index;
        EXPECT_EQ(s.yaw(units[slot.index]), slot.heading) << "seat " << slot.seat << " unit " << slot.index;
    }

    ASSERT_EQ(s.w.pendingCommands.size(), 3u);
    // Each army is sent to the middle of the row at the other end, so seats 1 and 2 have the same
    // goal.
    const glm::vec2 goals[] = {{256.0f, 362.0f}, {256.0f, 150.0f}, {256.0f, 150.0f}};
    for (int32_t seat = 0; seat < 3; ++seat) {
        const Command& order = s.w.pendingCommands[static_cast<size_t>(seat)];
        EXPECT_EQ(order.kind, CommandKind::AttackMove);
        EXPECT_EQ(order.seat, seat);
        EXPECT_EQ(order.units, s.unitsOf(seat));
        EXPECT_EQ(order.point, goals[seat]);
        EXPECT_EQ(order.facing, -1);
        EXPECT_EQ(order.queued, 0);
        EXPECT_EQ(stagingFactionIndex(s, s.w.seats[static_cast<size_t>(seat)].faction), seat);
        EXPECT_EQ(s.w.seats[static_cast<size_t>(seat)].money, 7) << "money is not touched";
        EXPECT_EQ(s.structuresOf(seat), 0);
    }
    EXPECT_TRUE(s.w.fog.isVisibleAt(1, {60.0f, 362.0f})) << "the fog is drawn";
}

TEST(StressArmies, TheMixIsComposedByShares) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char*        name;
        std::vector<float> shares;  // Rifle, then Tanks
        int32_t            count;
        std::string        expected;  // R rifle, T tank, in creation order
    };
    // The strings follow from a running credit. Each pass adds share / total to every entry in
    // turn, and an entry with 1 or more makes one unit and pays 1. For 3 and 1 the steps are 0.75
    // and 0.25: R comes in passes 2, 3 and 4, and T joins in pass 4, giving RRRT. With a NaN or
    // infinite total no credit would reach 1, so such a mix makes nothing. The sum 3e38 + 3e38 is
    // past the range of a float.
    const Case cases[] = {
        {"3 and 1", {3.0f, 1.0f}, 8, "RRRTRRRT"},
        {"1 and 3", {1.0f, 3.0f}, 8, "TTRTTTRT"},
        {"equal shares alternate", {2.0f, 2.0f}, 5, "RTRTR"},
        {"one entry", {0.25f}, 3, "RRR"},
        {"a negative share with a positive total", {3.0f, -1.0f}, 4, "RRRR"},
        {"one unit an entry a pass, past a whole share", {3.0f, 1.0f, -2.0f}, 6, "RRTRRT"},
        {"a zero total", {1.0f, -1.0f}, 8, ""},
        {"zero shares", {0.0f, 0.0f}, 8, ""},
        {"a negative total", {-2.0f}, 8, ""},
        {"a NaN share", {kNaN, 1.0f}, 8, ""},
        {"an infinite share", {kInf, 1.0f}, 8, ""},
        {"shares summing to infinity", {3e38f, 3e38f}, 8, ""},
        {"an empty mix", {}, 8, ""},
        {"a count of 0", {1.0f}, 0, ""},
        {"a negative count", {1.0f}, -5, ""},
    };
    for (const Case& c : cases) {
        StagingWorld s;
        s.north.ArmyUnit.clear();
        for (size_t e = 0; e < c.shares.size(); ++e)
            s.north.ArmyUnit.push_back({e == 0 ? &s.rifle : &s.tank, c.shares[e]});
        // Seat 1 gets a valid mix, so a bad one on seat 0 can be seen to stop only its own army.
        s.south.ArmyUnit = {{&s.tank, 1.0f}};
        s.w.stageStressArmies(c.count);

        std::string made;
        for (const Entity e : s.unitsOf(0)) made += s.defOf(e) == &s.rifle ? 'R' : 'T';
        EXPECT_EQ(made, c.expected) << c.name;
        // The other seat is staged whatever seat 0's mix holds.
        EXPECT_EQ(static_cast<int32_t>(s.unitsOf(1).size()), std::max(c.count, 0)) << c.name;
    }
}

TEST(StressArmies, AMapNarrowerThan127MetresStagesNothing) {
    struct Case {
        int32_t cells;
        size_t  perSeat;
        size_t  commands;
    };
    // A row holds (width - 120) / 7 units, rounded down: 126 m gives 0 and 128 m gives 1. With no
    // units there are no commands either, instead of orders with an empty list.
    const Case cases[] = {{63, 0, 0}, {60, 0, 0}, {64, 3, 2}};  // 126 m, 120 m, 128 m (one unit a row)
    for (const Case& c : cases) {
        StagingWorld s(c.cells);
        s.rules.ai.ArmyUnit = {{&s.rifle, 1.0f}};
        s.w.stageStressArmies(3);
        EXPECT_EQ(s.unitsOf(0).size(), c.perSeat) << c.cells << " cells";
        EXPECT_EQ(s.w.pendingCommands.size(), c.commands) << c.cells << " cells";
        if (c.perSeat > 0) {
            // One a row: the rows step 7 m away from the centre.
            const std::vector<Entity> units = s.unitsOf(0);
            // The third unit stands two rows behind the first: 150 - 2 * 7 = 136.
            EXPECT_EQ(s.at(units[2]), glm::vec2(60.0f, 136.0f));
        }
        // Factions are assigned before the width can end the staging, so a map that is too narrow
        // still changes the seats.
        EXPECT_EQ(stagingFactionIndex(s, s.w.seats[1].faction), 1) << "factions are given even so";
    }
}

// ---------------------------------------------------------------------------
// Bounds on what a staging makes
// ---------------------------------------------------------------------------

TEST(StagingBounds, CountsAreHeldToABatchAndAFullRegistryGetsNothing) {
    constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
    enum Staging { Bases, StressUnit, StressMix, Armies };
    struct Case {
        const char* name;
        Staging     staging;
        bool        full;
        size_t      perSeat;
    };
    // The limit holds for each seat by itself, not for both together and not for each entry of a
    // list.
    const Case cases[] = {
        {"start units", Bases, false, static_cast<size_t>(kMaxMissionBatch)},
        {"stress unit", StressUnit, false, static_cast<size_t>(kMaxMissionBatch)},
        {"stress unit from the mix", StressMix, false, static_cast<size_t>(kMaxMissionBatch)},
        {"stress armies", Armies, false, static_cast<size_t>(kMaxMissionBatch)},
        {"start bases, full", Bases, true, 0},
        {"stress unit, full", StressUnit, true, 0},
        {"stress armies, full", Armies, true, 0},
    };
    for (const Case& c : cases) {
        StagingWorld s;
        s.w.starts[0]          = {256.0f, 100.0f};
        s.w.starts[1]          = {256.0f, 400.0f};
        // Two entries of the largest int32_t: adding them up as int32_t would overflow, and the
        // limit has to hold for their sum.
        s.rules.game.StartUnit = {{&s.rifle, kHuge}, {&s.tank, kHuge}};
        s.rules.ai.ArmyUnit    = {{&s.rifle, 3.0f}, {&s.tank, 1.0f}};
        // Filled before the count is taken, so any entity made by the staging would show up, the
        // start structure included.
        if (c.full) s.fillRegistry();
        const size_t before = s.r.aliveCount();
        switch (c.staging) {
        case Bases: s.w.placeStartBases(~0u); break;
        case StressUnit: s.w.stageStressUnit(kHuge, &s.tank); break;
        case StressMix: s.w.stageStressUnit(kHuge, nullptr); break;
        case Armies: s.w.stageStressArmies(kHuge); break;
        }
        for (int32_t seat = 0; seat < 2; ++seat) EXPECT_EQ(s.unitsOf(seat).size(), c.perSeat) << c.name;
        if (c.full) {
            EXPECT_EQ(s.r.aliveCount(), before) << c.name << ": nothing at all is made";
        }
        for (const Entity e : s.unitsOf(0)) {
            // Row numbers grow with the count, so even the last places of a full batch must come
            // out as finite numbers.
            ASSERT_TRUE(std::isfinite(s.at(e).x) && std::isfinite(s.at(e).y)) << c.name;
        }
    }
}

}  // namespace
}  // namespace bkn
