// The town pass: which units are free for it, how many a capture takes, which
// towns are left alone, when a threatened town is defended, and town groups.

#include "sim/ai/army_state.h"

#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/ai_stage.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn::army_towns_test {

// Seats 2 and 3 are put on one team by the Stage constructor and seat 0 stays outside it, so the
// tested side does not begin at seat 0 and a mix-up between a seat number and a default of 0 shows
// in the results.
constexpr int32_t kSeat  = 2;
constexpr int32_t kAlly  = 3;
constexpr int32_t kEnemy = 0;
// Must stay larger than the oldest sighting the tests make (1800 ticks), because `seen` subtracts
// the age from it in unsigned arithmetic. A capture made now cools down until 6000 + 2700 = 8700.
constexpr uint64_t kNow  = 6000;

// A 256 m world: seat 2 starts at (20, 20), seat 3 is its ally, seat 0 the enemy.
struct Stage : test::AiStage {
    // Declared before the units because members are initialised in this order and both definitions
    // take its address.
    WeaponDef& cannon  = weapon("Cannon");
    UnitDef&   tank    = unitDef("Tank", {.Cost = 500, .MaxHealth = 200.0f, .weapon = &cannon});
    UnitDef&   gunship = unitDef("Gunship", {.Cost = 800, .weapon = &cannon, .Air = true});

    // 128 cells of 2 m give the 256 m world. The team table and start are set after the base has
    // built the world, and the tick comes last, so every test begins its pass at kNow.
    Stage() : AiStage(128, kSeat, kEnemy) {
        teams(4, {{kSeat, 1}, {kAlly, 1}});
        world.starts[kSeat] = {20.0f, 20.0f};
        world.tickCount     = kNow;
    }

    Entity unit(const UnitDef& def, glm::vec2 at, int32_t seat = kSeat) {
        return world.createUnit(def, seat, at, 0.0f);
    }
    // `count` tanks of the seat in a row going east from the point.
    std::vector<Entity> tanks(int32_t count, glm::vec2 from) {
        // Index 0 is the west end and the last index the east end. The main test town lies to the
        // east at (200, 40), so there the last tank made is the nearest: eight tanks from (100,
        // 40) end at x = 128.
        std::vector<Entity> out;
        for (int32_t i = 0; i < count; ++i) out.push_back(unit(tank, from + glm::vec2(4.0f * float(i), 0.0f)));
        return out;
    }
    // Returns the index of the new town, which is what groups keep as `townIndex` and what
    // `townCooldowns` uses as its key. An owner or capturer of -1 stands for nobody.
    int32_t addTown(glm::vec2 centre, int32_t income, int32_t owner = -1, int32_t capturer = -1) {
        Town town;
        town.centre   = centre;
        town.radius   = 15.0f;
        town.income   = income;
        town.owner    = owner;
        town.capturer = capturer;
        world.towns.push_back(town);
        return static_cast<int32_t>(world.towns.size()) - 1;
    }
    // An enemy unit seen at the point `age` ticks ago.
    Entity seen(const UnitDef& def, glm::vec2 at, uint64_t age = 30) {
        // The unit really exists in the world, but its sighting is written straight into `recent`,
        // so the pass can weigh it without a perception update. The age decides whether it still
        // counts, and the limits differ: 1800 ticks for a guard, 900 for a threat.
        const Entity e    = unit(def, at, kEnemy);
        perception.recent[e] = Sighting{&def, at.x, at.y, kNow - age, 1.0f};
        return e;
    }
};

// ---------------------------------------------------------------------------
// Capture
// ---------------------------------------------------------------------------

TEST(ArmyTownsCapture, TheTownsWeightAndTheIncomeSetTheGroupSize) {
    struct Case {
        float   towns;
        int32_t income;
        size_t  members;
    };
    // The rows fit (2 + income / 100 in whole numbers) times the weight, rounded, with a floor of
    // 2. Income 199 gives 3 and income 200 gives 4; weight 1.5 at income 100 gives 4.5, so 5.
    // Weights of zero, below zero and NaN must all end at the floor, so a bad persona value can
    // neither stop the capture nor produce a wild count.
    const Case cases[] = {
        {0.0f, 100, 2}, {1.0f, 100, 3}, {1.0f, 199, 3}, {1.0f, 200, 4},
        {0.5f, 100, 2}, {1.5f, 100, 5}, {0.0f, 300, 2}, {-3.0f, 100, 2},
        {std::numeric_limits<float>::quiet_NaN(), 100, 2},
    };
    for (const Case& c : cases) {
        // A fresh stage for each row, since a pass leaves groups, cool-downs and commands behind
        // that would hold back the next one.
        Stage st;
        st.persona.towns         = c.towns;
        const int32_t       town = st.addTown({200.0f, 40.0f}, c.income);
        // Eight tanks exceed the largest group here (5) plus the one that must stay, so the number
        // of free units never limits the result.
        const std::vector<Entity> row = st.tanks(8, {100.0f, 40.0f});

        st.army.tendTowns(st.context, st.perception);
        const std::string name = "Towns " + std::to_string(c.towns) + ", income " + std::to_string(c.income);
        ASSERT_EQ(st.army.groups.size(), 1u) << name;
        const TaskGroup& g = st.army.groups[0];
        EXPECT_EQ(g.kind, GroupKind::Town) << name;
        EXPECT_FALSE(g.defend) << name;
        EXPECT_EQ(g.townIndex, town) << name;
        EXPECT_EQ(g.expiry, kNow + 2700) << name;
        // The route is the town's centre alone, with no stop on the way.
        EXPECT_EQ(g.waypoints, std::vector<glm::vec2>{glm::vec2(200.0f, 40.0f)}) << name;
        // The nearest to the town: the east end of the row.
        const std::vector<Entity> nearest(row.rbegin(), row.rbegin() + static_cast<std::ptrdiff_t>(c.members));
        // The vectors are compared in order, so the members must be listed nearest first. For
        // three members that means tanks 7, 6 and 5 of the row, at x = 128, 124 and 120.
        EXPECT_EQ(g.members, nearest) << name;
        // Comparing the whole map also proves that no other key was written.
        EXPECT_EQ(st.army.townCooldowns, (std::map<int32_t, uint64_t>{{town, kNow + 2700}})) << name;
        // One command serves the whole group, however many members it has.
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << name;
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::AttackMove) << name;
        EXPECT_EQ(st.world.pendingCommands[0].seat, kSeat) << name;
    }
}

// Income 100 asks for three units here, so four free units are the fewest that send a group. With
// exactly three the capture is dropped rather than sent smaller, and a fifth unit does not enlarge
// it.
TEST(ArmyTownsCapture, OneFreeUnitMoreThanNeededMustBeLeft) {
    struct Case {
        int32_t free;
        size_t  sent;
    };
    const Case cases[] = {{2, 0}, {3, 0}, {4, 3}, {5, 3}};
    for (const Case& c : cases) {
        Stage st;
        st.addTown({200.0f, 40.0f}, 100);
        st.tanks(c.free, {100.0f, 40.0f});
        st.army.tendTowns(st.context, st.perception);
        if (c.sent == 0) {
            EXPECT_TRUE(st.army.groups.empty()) << c.free << " free";
            // A refused capture must leave no trace. A cool-down written without a group would
            // keep the seat away from the town for 2700 ticks for nothing.
            EXPECT_TRUE(st.army.townCooldowns.empty()) << c.free << " free";
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.free << " free";
            continue;
        }
        ASSERT_EQ(st.army.groups.size(), 1u) << c.free << " free";
        EXPECT_EQ(st.army.groups[0].members.size(), c.sent) << c.free << " free";
    }
}

// Which towns are candidates; seats come from maps and replays, so owners and
// capturers of -1 or past the eighth seat are among the cases.
TEST(ArmyTownsCapture, TownsTheSideHoldsOrTakesAreLeftAlone) {
    struct Case {
        const char* name;
        int32_t     owner, capturer, income;
        bool        atSea;
        bool        cooling;
        bool        taken;
    };
    // A town is left out when its owner or its capturer is on the seat's side, whoever holds the
    // other role: the enemy's town that the seat is already capturing is skipped. Seat numbers
    // such as 9, -5 and -7 must be treated as strangers and not used to look up a team.
    const Case cases[] = {
        {"unowned", -1, -1, 100, false, false, true},
        {"the enemy's", kEnemy, -1, 100, false, false, true},
        {"the seat's own", kSeat, -1, 100, false, false, false},
        {"the ally's", kAlly, -1, 100, false, false, false},
        {"the ally is capturing it", -1, kAlly, 100, false, false, false},
        {"the seat is capturing it", kEnemy, kSeat, 100, false, false, false},
        {"the enemy is capturing it", -1, kEnemy, 100, false, false, true},
        {"a capturer past the seats", -1, 9, 100, false, false, true},
        {"an owner past the seats", 9, -1, 100, false, false, true},
        {"an owner below -1", -5, -7, 100, false, false, true},
        {"no income", -1, -1, 0, false, false, false},
        {"taken from the water", -1, -1, 100, true, false, false},
        {"a group went there lately", -1, -1, 100, false, true, false},
    };
    for (const Case& c : cases) {
        Stage st;
        const int32_t town                = st.addTown({200.0f, 40.0f}, c.income, c.owner, c.capturer);
        st.world.towns[size_t(town)].atSea = c.atSea;
        // One tick ahead is the shortest cool-down that still holds; the next test covers the tick
        // at which it ends.
        if (c.cooling) st.army.townCooldowns[town] = kNow + 1;
        // Five free tanks are more than the four a capture needs, so the town alone decides each
        // row.
        st.tanks(5, {100.0f, 40.0f});
        st.army.tendTowns(st.context, st.perception);
        EXPECT_EQ(st.army.groups.size(), c.taken ? 1u : 0u) << c.name;
    }
}

// The stored tick is the first one at which the town is open again, so a value equal to the
// present tick no longer blocks. The launch then overwrites the old entry with 8700.
TEST(ArmyTownsCapture, ACooldownThatHasRunOutNoLongerHolds) {
    Stage st;
    const int32_t town          = st.addTown({200.0f, 40.0f}, 100);
    st.army.townCooldowns[town] = kNow;
    st.tanks(5, {100.0f, 40.0f});
    st.army.tendTowns(st.context, st.perception);
    ASSERT_EQ(st.army.groups.size(), 1u);
    EXPECT_EQ(st.army.townCooldowns.at(town), kNow + 2700);
}

TEST(ArmyTownsCapture, TwoSeenArmedEnemiesGuardATown) {
    struct Case {
        const char* name;
        int32_t     tanks;      // armed ground units seen near the town
        int32_t     gunships;   // aircraft seen there do not guard it
        uint64_t    age;        // ticks since they were seen
        float       distance;   // from the town's centre (radius 15)
        bool        taken;
    };
    // The guard zone reaches 15 + 40 = 55 m from the centre, hence the rows at 54 and 56 m. The
    // last row has two enemies in the zone but only one that counts, which leaves the town open.
    const Case cases[] = {
        {"one armed enemy", 1, 0, 30, 10.0f, true},
        {"two armed enemies", 2, 0, 30, 10.0f, false},
        {"two just inside radius + 40 m", 2, 0, 30, 54.0f, false},
        {"two beyond radius + 40 m", 2, 0, 30, 56.0f, true},
        {"two seen 1799 ticks ago", 2, 0, 1799, 10.0f, false},
        {"two seen 1800 ticks ago", 2, 0, 1800, 10.0f, true},
        {"one tank and one gunship", 1, 1, 30, 10.0f, true},
    };
    for (const Case& c : cases) {
        Stage st;
        st.addTown({200.0f, 40.0f}, 100);
        st.tanks(5, {100.0f, 40.0f});
        // The enemies stand 1 m apart across the line, which barely changes their distance: at 54
        // m the second one is about 54.01 m from the centre, still inside 55.
        for (int32_t i = 0; i < c.tanks; ++i) st.seen(st.tank, {200.0f + c.distance, 40.0f + float(i)}, c.age);
        for (int32_t i = 0; i < c.gunships; ++i) st.seen(st.gunship, {200.0f, 40.0f + c.distance}, c.age);
        st.army.tendTowns(st.context, st.perception);
        EXPECT_EQ(st.army.groups.size(), c.taken ? 1u : 0u) << c.name;
    }
}

// The distance in the score runs from the seat's start at (20, 20), not from the tanks. The scores
// are about 0.245, 0.25 and 0.24. Measured from the tanks at (100, 100), the 150 town would win
// instead with 150 / (300 + 198), so this layout also tells the two apart. The winner is neither
// the first nor the last town added.
TEST(ArmyTownsCapture, TheBestTownIsRichAndNear) {
    Stage st;
    st.addTown({240.0f, 240.0f}, 150);                      // 150 / (300 + 311)
    const int32_t near = st.addTown({120.0f, 20.0f}, 100);  // 100 / 400: the best
    st.addTown({20.0f, 220.0f}, 120);                       // 120 / 500
    st.tanks(5, {100.0f, 100.0f});
    st.army.tendTowns(st.context, st.perception);
    ASSERT_EQ(st.army.groups.size(), 1u);
    EXPECT_EQ(st.army.groups[0].townIndex, near);
}

// ---------------------------------------------------------------------------
// Free units
// ---------------------------------------------------------------------------

TEST(ArmyTownsFreeUnits, OnlyIdleArmedGroundUnitsGo) {
    enum class Kind { Plain, Aircraft, Ship, Harvester, Builder, Unarmed, Grouped, Held, Attacking, AttackMoving, Moving };
    struct Case {
        const char* name;
        Kind        kind;
        bool        free;
    };
    const Case cases[] = {
        {"a plain tank", Kind::Plain, true},        {"an aircraft", Kind::Aircraft, false},
        {"a ship", Kind::Ship, false},              {"a harvester", Kind::Harvester, false},
        {"a builder", Kind::Builder, false},        {"unarmed", Kind::Unarmed, false},
        {"in a group", Kind::Grouped, false},       {"held for repair", Kind::Held, false},
        {"attacking", Kind::Attacking, false},      {"attack-moving", Kind::AttackMoving, false},
        {"moving", Kind::Moving, true},
    };
    for (const Case& c : cases) {
        Stage    st;
        UnitDef& odd = test::addUnit(st.s.rules, "Odd");
        // The whole definition is copied from the tank, so each row differs from a plain tank by a
        // single property. The copy brings the tank's id along, which is why the id is set again
        // afterwards.
        odd      = st.tank;
        odd.id   = "Odd";
        if (c.kind == Kind::Aircraft) odd.Air = true;
        if (c.kind == Kind::Ship) odd.Naval = true;
        if (c.kind == Kind::Harvester) odd.HarvestLoad = 10;
        if (c.kind == Kind::Builder) odd.Builder = true;
        if (c.kind == Kind::Unarmed) odd.primaryWeapon = nullptr;
        st.addTown({200.0f, 40.0f}, 100);
        // Three plain tanks and the odd unit make exactly the four that a capture needs. If the
        // odd unit is not free, nothing goes at all; if it is free, three go and it leads the
        // list, being only 10 m from the town.
        st.tanks(3, {100.0f, 40.0f});
        // The odd unit stands nearest the town: when free, it goes.
        const Entity e = st.unit(odd, {190.0f, 40.0f});
        // The entry itself marks the unit as taken, even with a value of -1.
        if (c.kind == Kind::Grouped) st.army.groupOf[e] = -1;
        if (c.kind == Kind::Held) st.army.held[e] = HeldEntry{e, kNullEntity, kNow + 100};
        // The order points at the unit itself because the test only needs an order to be present;
        // no tick is run that would carry it out.
        if (c.kind == Kind::Attacking) st.world.registry.emplace<AttackOrder>(e, AttackOrder{e});
        if (c.kind == Kind::AttackMoving || c.kind == Kind::Moving) {
            MoveOrder order;
            order.goal       = {0.0f, 0.0f};
            // Only an attack-move makes the unit busy. A plain move leaves it free, so the pass
            // may send it elsewhere.
            order.attackMove = c.kind == Kind::AttackMoving ? 1 : 0;
            st.world.registry.emplace<MoveOrder>(e, order);
        }
        st.army.tendTowns(st.context, st.perception);
        if (!c.free) {
            EXPECT_TRUE(st.army.groups.empty()) << c.name << ": three free tanks are one too few";
            continue;
        }
        ASSERT_EQ(st.army.groups.size(), 1u) << c.name;
        EXPECT_EQ(st.army.groups[0].members.front(), e) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Defence
// ---------------------------------------------------------------------------

TEST(ArmyTownsDefence, ThreatenedTownsOfTheSideGetAGroupTheFreeUnitsCanMatch) {
    struct Case {
        const char* name;
        int32_t     free;      // tanks of 500
        int32_t     threat;    // enemy tanks of 500 seen in the town
        size_t      defenders; // 0: not defended
    };
    // The rows fit this rule: take free units nearest first, always leaving one, until there are
    // at least three worth 1.2 times the threat; then go only if the value taken at least equals
    // the threat. In the last row the threat is 2000 and the goal 2400, but only four of the five
    // may go, and their 2000 is just enough. In the third row three tanks bring 1500 against 2000,
    // so nobody goes.
    const Case cases[] = {
        {"four free send at most three", 4, 1, 3},
        {"three free are too few to go", 3, 1, 0},
        {"a threat beyond the free units", 4, 4, 0},
        {"three match the threat at once", 8, 2, 3},   // 1500 >= 1.2 x 1000
        {"taking goes on to 1.2 x the threat", 8, 3, 4},  // 2000 >= 1800
        {"the last free unit stays", 5, 4, 4},  // 2000 matches 2000, short of 2400
    };
    for (const Case& c : cases) {
        Stage st;
        st.persona.towns = 1.0f;
        const int32_t town = st.addTown({200.0f, 40.0f}, 100, kSeat);
        st.tanks(c.free, {100.0f, 40.0f});
        // Four enemies reach at most (205, 46), about 7.8 m from the centre, so each of them
        // stands inside the 15 m radius.
        for (int32_t i = 0; i < c.threat; ++i) st.seen(st.tank, {205.0f, 40.0f + 2.0f * float(i)});
        st.army.tendTowns(st.context, st.perception);
        if (c.defenders == 0) {
            // The only town belongs to the seat, so no capture group can appear here and hide a
            // missing defence.
            EXPECT_TRUE(st.army.groups.empty()) << c.name;
            continue;
        }
        ASSERT_GE(st.army.groups.size(), 1u) << c.name;
        const TaskGroup& g = st.army.groups[0];
        EXPECT_EQ(g.kind, GroupKind::Town) << c.name;
        EXPECT_TRUE(g.defend) << c.name;
        EXPECT_EQ(g.townIndex, town) << c.name;
        EXPECT_EQ(g.expiry, kNow + 2700) << c.name;
        EXPECT_EQ(g.members.size(), c.defenders) << c.name;
        // A defence sets no capture cool-down.
        EXPECT_TRUE(st.army.townCooldowns.empty()) << c.name;
    }
}

TEST(ArmyTownsDefence, WhichTownsAreDefended) {
    struct Case {
        const char* name;
        float       towns;
        int32_t     owner;
        bool        atSea;
        bool        groupThere;
        uint64_t    age;
        bool        gunship;
        bool        defended;
    };
    // A threat goes stale at 900 ticks, half the time for which a guard keeps a capture away.
    // Weight 0 turns defence off altogether, although the same weight still sends a capture group
    // of two.
    const Case cases[] = {
        {"the seat's own", 1.0f, kSeat, false, false, 30, false, true},
        {"the ally's", 1.0f, kAlly, false, false, 30, false, true},
        {"Towns 0", 0.0f, kSeat, false, false, 30, false, false},
        {"unowned", 1.0f, -1, false, false, 30, false, false},
        {"an owner past the seats", 1.0f, 9, false, false, 30, false, false},
        {"the enemy's", 1.0f, kEnemy, false, false, 30, false, false},
        {"taken from the water", 1.0f, kSeat, true, false, 30, false, false},
        {"a town group is already there", 1.0f, kSeat, false, true, 30, false, false},
        {"seen 899 ticks ago", 1.0f, kSeat, false, false, 899, false, true},
        {"seen 900 ticks ago", 1.0f, kSeat, false, false, 900, false, false},
        {"an aircraft is no threat", 1.0f, kSeat, false, false, 30, true, false},
    };
    for (const Case& c : cases) {
        Stage st;
        st.persona.towns                    = c.towns;
        const int32_t town                  = st.addTown({200.0f, 40.0f}, 100, c.owner);
        st.world.towns[size_t(town)].atSea = c.atSea;
        // A town not the side's may draw a capture group: that is no defence.
        st.tanks(5, {100.0f, 40.0f});
        st.seen(c.gunship ? st.gunship : st.tank, {205.0f, 40.0f}, c.age);
        if (c.groupThere) {
            // The kind and the town index are enough to mark the town as served; this group has no
            // members and is not a defence.
            TaskGroup other;
            other.kind      = GroupKind::Town;
            other.townIndex = town;
            st.army.groups.push_back(other);
        }
        const size_t before = st.army.groups.size();
        st.army.tendTowns(st.context, st.perception);
        // Looking at the last group is enough because there is one town, so one pass adds at most
        // one group. A capture group for a town that is not the side's has `defend` false and so
        // counts as undefended.
        const bool defended = st.army.groups.size() > before && st.army.groups.back().defend;
        EXPECT_EQ(defended, c.defended) << c.name;
    }
}

TEST(ArmyTownsDefence, DefendersLeaveTheFreeListBeforeTheCapture) {
    Stage st;
    st.persona.towns = 1.0f;
    st.addTown({200.0f, 40.0f}, 100, kSeat);
    const int32_t prize = st.addTown({20.0f, 200.0f}, 100);
    // The threat of 500 takes the three tanks at the east end. Five remain, one more than the four
    // a capture needs, so the second town can still be served in the same pass.
    const std::vector<Entity> row = st.tanks(8, {100.0f, 40.0f});
    st.seen(st.tank, {205.0f, 40.0f});
    st.army.tendTowns(st.context, st.perception);
    ASSERT_EQ(st.army.groups.size(), 2u);
    EXPECT_TRUE(st.army.groups[0].defend);
    EXPECT_EQ(st.army.groups[0].members, (std::vector<Entity>{row[7], row[6], row[5]}));
    EXPECT_FALSE(st.army.groups[1].defend);
    EXPECT_EQ(st.army.groups[1].townIndex, prize);
    // The prize lies to the south-west of the row in map coordinates (20, 200), so its nearest
    // tanks are at the west end and the order is the reverse of the defenders'.
    EXPECT_EQ(st.army.groups[1].members, (std::vector<Entity>{row[0], row[1], row[2]}));
}

// ---------------------------------------------------------------------------
// Town groups for other stages
// ---------------------------------------------------------------------------

TEST(ArmyTownsGroups, FormTownGroup) {
    struct Case {
        const char* name;
        int32_t     town;  // 0 the one town
        int32_t     members;
        bool        formed;
    };
    // With one town the valid index is 0, so 1 is the first index past the end. Two units are
    // enough here: the size and leave-one-behind rules of `tendTowns` do not apply to a group
    // formed on request.
    const Case cases[] = {
        {"two units to the town", 0, 2, true},
        {"no units", 0, 0, false},
        {"no such town", 1, 2, false},
        {"a town below 0", -1, 2, false},
    };
    for (const Case& c : cases) {
        Stage st;
        st.addTown({200.0f, 40.0f}, 100);
        const std::vector<Entity> units = st.tanks(c.members, {100.0f, 40.0f});
        TaskGroup*                g     = st.army.formTownGroup(st.context, units, c.town);
        if (!c.formed) {
            EXPECT_EQ(g, nullptr) << c.name;
            // A refusal must change nothing, so a caller that gets null can still use its units
            // for something else.
            EXPECT_TRUE(st.army.groups.empty()) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_NE(g, nullptr) << c.name;
        EXPECT_EQ(g->kind, GroupKind::Town) << c.name;
        EXPECT_FALSE(g->defend) << c.name;
        EXPECT_EQ(g->townIndex, c.town) << c.name;
        EXPECT_EQ(g->expiry, kNow + 2700) << c.name;
        // The members keep the caller's order. The row is handed over west to east, the farthest
        // tank first, so sorting by distance would fail here.
        EXPECT_EQ(g->members, units) << c.name;
        EXPECT_EQ(g->waypoints, std::vector<glm::vec2>{glm::vec2(200.0f, 40.0f)}) << c.name;
        // Other stages' town groups set no cool-down.
        EXPECT_TRUE(st.army.townCooldowns.empty()) << c.name;
    }
}

}  // namespace bkn::army_towns_test
