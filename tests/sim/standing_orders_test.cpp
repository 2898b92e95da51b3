/*
 * Tests the guard, hold and patrol orders of MatchWorld: how a command hands them out, how the
 * recurring pass carries them out, and how a guard picks its target. The tests build a small
 * StandWorld, place units, and either issue a command or write the order components straight into
 * the registry. They then run updateStandingOrders at a chosen tick and read back which orders the
 * units hold. The tick matters, because searches for enemies and walks back to a post happen on a
 * unit's own turn, one tick in eight, while other checks run on any pass. Target selection is
 * tested by calling findGuardTarget directly.
 */
#include "sim/match_world.h"

#include "data/weapon_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace bkn {
namespace {

// A 128 m flat world where every seat sees everything, with tanks that carry a 30 m gun.
struct StandWorld {
    // The world has to be declared first: members are initialised in declaration order, and the
    // three references below are bound to things inside it.
    test::SimWorld s;
    MatchWorld&    w;
    WeaponDef&     gun;
    UnitDef&       tank;  // Radius 2, Length 4: body radius 2

    StandWorld()
        : w(*s.world), gun(s.rules.weapons.findOrAdd("Gun")), tank(test::addUnit(s.rules, "Tank")) {
        // The distances in the guard and patrol tests are worked out from this range. The tank
        // points at this very gun, so a test that alters gun also alters what the tanks carry.
        gun.Range          = 30.0f;
        tank.primaryWeapon = &gun;
        // Target searches skip enemies in the fog, so every cell is opened up here; the fog row of
        // the FindGuardTarget tests closes a single cell again.
        for (auto& team : w.fog.visibleNow) std::fill(team.begin(), team.end(), uint8_t{1});
    }

    Entity add(int32_t seat, glm::vec2 at, const UnitDef* def = nullptr) {
        return w.createUnit(def != nullptr ? *def : tank, seat, at, 0.0f);
    }
    // Writes the position straight into the Transform, the y of the 2D point going to z. Orders
    // are left as they are, so this can play a unit being pushed as well as one arriving.
    void moveTo(Entity e, glm::vec2 at) {
        Transform& t = w.registry.get<Transform>(e);
        t.x          = at.x;
        t.z          = at.y;
    }
    // A tick on which the unit has its turn, and one on which it has not.
    static uint64_t turnTick(Entity e) { return 64 + (8 - (entityBits(e) & 0xFFu) % 8) % 8; }
    // The unit's turn comes when the tick plus the low byte of its entity bits is divisible by 8.
    // A low byte of 3 gives 64 + 5 = 69, and 69 + 3 = 72. For a multiple of 8 the outer % 8 turns
    // the 8 into 0, which gives 64. One tick later the sum leaves a remainder of 1, so it is not
    // the unit's turn.
    static uint64_t offTurnTick(Entity e) { return turnTick(e) + 1; }
    // Runs the standing order pass on its own. Units are not moved by it, so positions stay where
    // the test put them, and ticks need not go forward from one call to the next.
    void passAt(uint64_t tick) {
        w.tickCount = tick;
        w.updateStandingOrders();
    }
    // Issues the command as seat 0, whoever owns the listed units. The list is passed on
    // unfiltered, so leaving out unsuitable units is up to applyStandingOrderCommand.
    void command(CommandKind kind, std::vector<Entity> units, glm::vec2 point, Entity target = kNullEntity,
                 bool queued = false) {
        Command c;
        c.kind   = kind;
        c.seat   = 0;
        c.units  = units;
        c.point  = point;
        c.target = target;
        c.queued = queued ? 1 : 0;
        w.applyStandingOrderCommand(c, units);
    }
};

// ---------------------------------------------------------------------------
// Command

TEST(StandingOrderCommand, TakesOnlyUnitsWithoutAJobOfTheirOwn) {
    struct Case {
        const char* what;
        CommandKind kind;
        bool        immobile;
        bool        jet;
        bool        builder;
        bool        taken;
    };
    // A pinned unit can hold, which needs no walking, but cannot guard or patrol. A jet is the
    // reverse: it can patrol but has no spot to hold or to guard from. Builders are refused
    // although nothing hinders their moving.
    const Case cases[] = {
        {"plain unit, guard", CommandKind::Guard, false, false, false, true},
        {"plain unit, hold", CommandKind::Hold, false, false, false, true},
        {"pinned unit, guard", CommandKind::Guard, true, false, false, false},
        {"pinned unit, patrol", CommandKind::Patrol, true, false, false, false},
        {"pinned unit, hold", CommandKind::Hold, true, false, false, true},
        {"jet, hold", CommandKind::Hold, false, true, false, false},
        {"jet, guard", CommandKind::Guard, false, true, false, false},
        {"jet, patrol", CommandKind::Patrol, false, true, false, true},
        {"builder, patrol", CommandKind::Patrol, false, false, true, false},
        {"builder, hold", CommandKind::Hold, false, false, true, false},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the components and orders of one case from leaking into
        // the next.
        StandWorld f;
        const Entity e = f.add(0, {40.0f, 40.0f});
        if (c.immobile) f.w.registry.emplace<Immobile>(e, 40.0f, 0.0f, 40.0f, 0.0f);
        if (c.jet) f.w.registry.emplace<Jet>(e);
        if (c.builder) f.w.registry.emplace<Builder>(e);
        f.command(c.kind, {e}, {70.0f, 70.0f});
        // Looks for any of the three orders, so a refused unit must not end up with a different
        // standing order either.
        const bool got = f.w.registry.anyOf<GuardOrder, PatrolOrder, HoldOrder>(e);
        EXPECT_EQ(got, c.taken) << c.what;
    }
}

TEST(StandingOrderCommand, HarvestersAndConvoysAreLeftAlone) {
    StandWorld f;
    const Entity harvester = f.add(0, {40.0f, 40.0f});
    const Entity convoy    = f.add(0, {44.0f, 40.0f});
    f.w.registry.emplace<Harvester>(harvester);
    f.w.registry.emplace<ConvoyRun>(convoy);
    // Both units are in one selection, and each has to be passed over for its own component. The
    // point is left empty because hold does not use it.
    f.command(CommandKind::Hold, {harvester, convoy}, {});
    EXPECT_FALSE(f.w.registry.anyOf<HoldOrder>(harvester));
    EXPECT_FALSE(f.w.registry.anyOf<HoldOrder>(convoy));
}

TEST(StandingOrderCommand, GuardTakesOnlyALiveFriendlyChargeElseThePoint) {
    enum Charge { Own, Ally, Enemy, DeadOwn, OwnJet, Nothing };
    struct Case {
        const char* what;
        Charge      charge;
        bool        guardsCharge;
    };
    // A charge that is refused does not cancel the command: the guard falls back to the clicked
    // point. Only the first two rows keep the target.
    const Case cases[] = {
        {"own unit", Own, true},           {"allied unit", Ally, true},
        {"enemy unit", Enemy, false},      {"dead own unit", DeadOwn, false},
        {"own jet", OwnJet, false},        {"no target", Nothing, false},
    };
    const glm::vec2 point(90.0f, 20.0f);
    for (const Case& c : cases) {
        StandWorld f;
        Alliances  groups;
        groups.group[1] = 0;  // seat 1 sides with seat 0
        // The alliance table lives in the registry context. Seat 2 is left out of seat 0's group,
        // which makes it the enemy in this test.
        f.w.registry.ctx().insertOrAssign<Alliances>(groups);
        const Entity guard  = f.add(0, {20.0f, 20.0f});
        const int32_t seat  = c.charge == Ally ? 1 : c.charge == Enemy ? 2 : 0;
        const Entity target = c.charge == Nothing ? kNullEntity : f.add(seat, {60.0f, 50.0f});
        if (c.charge == DeadOwn) f.w.registry.get<Health>(target).hp = 0.0f;
        if (c.charge == OwnJet) f.w.registry.emplace<Jet>(target);
        // The guard starts with a move, an attack, a path, a boarding and an entraining order. The
        // new command has to clear them all, or an old job would compete with the guard order.
        f.w.registry.emplace<MoveOrder>(guard);
        f.w.registry.emplace<AttackOrder>(guard, target);
        f.w.registry.emplace<Path>(guard);
        f.w.registry.emplace<BoardOrder>(guard);
        f.w.registry.emplace<EntrainOrder>(guard);

        // The target is deliberately part of the selection as well, as happens when a player
        // orders a whole group to guard one of its own members.
        f.command(CommandKind::Guard, {guard, target}, point, target);
        const GuardOrder* order = f.w.registry.tryGet<GuardOrder>(guard);
        // ASSERT rather than EXPECT, because the lines below dereference the order.
        ASSERT_NE(order, nullptr) << c.what;
        EXPECT_EQ(order->target, c.guardsCharge ? target : kNullEntity) << c.what;
        // With a charge, the order stores the charge's position at the time of the command, (60,
        // 50), and ignores the clicked (90, 20). That stored spot is what remains to be guarded if
        // the charge is lost.
        EXPECT_EQ(order->point, c.guardsCharge ? glm::vec2(60.0f, 50.0f) : point) << c.what;
        EXPECT_FALSE((f.w.registry.anyOf<MoveOrder, AttackOrder, Path, BoardOrder, EntrainOrder>(guard))) << c.what;
        // The charge never guards itself.
        if (c.guardsCharge) {
            EXPECT_FALSE(f.w.registry.allOf<GuardOrder>(target)) << c.what;
        }
    }
}

// The clicked point (100, 100) must play no part: each unit's hold point is its own position, so a
// group keeps its layout. Moves and attacks under way are dropped, since they would pull the unit
// off that point.
TEST(StandingOrderCommand, HoldPinsEachUnitWhereItStands) {
    StandWorld f;
    const Entity a = f.add(0, {20.0f, 30.0f});
    const Entity b = f.add(0, {50.0f, 60.0f});
    f.w.registry.emplace<MoveOrder>(a);
    f.w.registry.emplace<AttackOrder>(b, a);
    f.command(CommandKind::Hold, {a, b}, {100.0f, 100.0f});
    EXPECT_EQ(f.w.registry.get<HoldOrder>(a).point, glm::vec2(20.0f, 30.0f));
    EXPECT_EQ(f.w.registry.get<HoldOrder>(b).point, glm::vec2(50.0f, 60.0f));
    EXPECT_FALSE(f.w.registry.allOf<MoveOrder>(a));
    EXPECT_FALSE(f.w.registry.allOf<AttackOrder>(b));
}

TEST(StandingOrderCommand, PatrolStartsFromWhereEachUnitStandsKeepingTheGroupWithin20m) {
    StandWorld f;
    // 60 m apart: each is 30 m from the centre (40, 40), shortened to 20 m.
    const Entity left  = f.add(0, {10.0f, 40.0f});
    // The route's second point is the clicked point plus the unit's offset from the group centre.
    // For left the offset (-30, 0) is cut to (-20, 0), so clicking (64, 90) sends it to (44, 90),
    // and right goes to (84, 90).
    const Entity right = f.add(0, {70.0f, 40.0f});
    // Close together: offsets of 3 m stay as they are.
    const Entity near  = f.add(0, {37.0f, 100.0f});
    // Old standing orders, facing and attacks are put on both units so that the checks at the end
    // can show that the patrol replaced them.
    f.w.registry.emplace<GuardOrder>(left);
    f.w.registry.emplace<HoldOrder>(right);
    f.w.registry.emplace<FaceOnArrival>(left);
    f.w.registry.emplace<AttackOrder>(right, left);
    f.command(CommandKind::Patrol, {left, right}, {64.0f, 90.0f});
    // A second, separate command, so its centre is (40, 100) and does not mix with that of the
    // first pair. The offset of near is (-3, 0), which turns the click on (64, 20) into (61, 20).
    f.command(CommandKind::Patrol, {near, f.add(0, {43.0f, 100.0f})}, {64.0f, 20.0f});

    struct Case {
        Entity    unit;
        glm::vec2 from;
        glm::vec2 to;
    };
    const Case cases[] = {
        {left, {10.0f, 40.0f}, {44.0f, 90.0f}},
        {right, {70.0f, 40.0f}, {84.0f, 90.0f}},
        {near, {37.0f, 100.0f}, {61.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        const PatrolOrder* p = f.w.registry.tryGet<PatrolOrder>(c.unit);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->points.size(), 2u);
        EXPECT_EQ(p->points[0], c.from);
        EXPECT_EQ(p->points[1], c.to);
        // The unit already stands at point 0, so it heads for point 1. The command itself sends it
        // off, which is why one try is already counted, and the leash starts where the unit
        // stands.
        EXPECT_EQ(p->next, 1);
        EXPECT_EQ(p->step, 1);
        EXPECT_EQ(p->loop, 0);
        EXPECT_EQ(p->tries, 1);
        EXPECT_EQ(p->leashPoint, c.from);
    }
    for (const Case& c : cases) {
        const MoveOrder* move = f.w.registry.tryGet<MoveOrder>(c.unit);
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->goal, c.to);
        // Patrols walk with attackMove set, unlike the returns of held and guarding units.
        // Although ordered as a group, the units get separate goals and no formation.
        EXPECT_EQ(move->attackMove, 1);
        EXPECT_EQ(move->formationId, 0u);
    }
    EXPECT_FALSE((f.w.registry.anyOf<GuardOrder, HoldOrder, FaceOnArrival, AttackOrder>(left)));
    EXPECT_FALSE((f.w.registry.anyOf<GuardOrder, HoldOrder, FaceOnArrival, AttackOrder>(right)));
}

TEST(StandingOrderCommand, QueuedPatrolPointExtendsOrClosesTheRoute) {
    const glm::vec2 a(20.0f, 20.0f), b(80.0f, 20.0f), c(80.0f, 80.0f);
    struct Case {
        const char*            what;
        std::vector<glm::vec2> route;
        uint8_t                loop;
        int32_t                next;
        glm::vec2              point;
        std::vector<glm::vec2> expectedRoute;
        uint8_t                expectedLoop;
        int32_t                expectedNext;
    };
    // The offset (6, 8) has length 10, since 36 + 64 = 100; a distance along one axis alone would
    // not give that away.
    const glm::vec2 nearA = a + glm::vec2(6.0f, 8.0f);   // 10 m from A
    const glm::vec2 nearB = b + glm::vec2(0.0f, 10.0f);  // 10 m from B
    const glm::vec2 far(20.0f, 100.0f);
    // Dropping the first point shifts the others down by one, so next goes down with them: heading
    // for C at index 2 of {A, B, C} becomes index 1 of {B, C}. If next was 0 it stays 0 and now
    // means B, as -1 would end the patrol. With two points the drop is not done, because it would
    // leave no more than B and C's place empty.
    const Case cases[] = {
        {"far point is appended", {a, b}, 0, 1, far, {a, b, far}, 0, 1},
        {"10 m from the first closes the loop", {a, b, c}, 0, 2, nearA, {a, b, c}, 1, 2},
        {"10 m from the second drops the first", {a, b, c}, 0, 2, nearB, {b, c}, 1, 1},
        {"next stays at 0", {a, b, c}, 0, 0, nearB, {b, c}, 1, 0},
        {"two points: near the second is appended", {a, b}, 0, 1, nearB, {a, b, nearB}, 0, 1},
        {"12 m from the first is appended", {a, b}, 0, 1, a + glm::vec2(0.0f, 12.0f),
         {a, b, a + glm::vec2(0.0f, 12.0f)}, 0, 1},
        {"a loop takes nothing more", {a, b, c}, 1, 2, far, {a, b, c}, 1, 2},
    };
    for (const Case& k : cases) {
        StandWorld f;
        const Entity e = f.add(0, {50.0f, 50.0f});
        PatrolOrder& p = f.w.registry.emplace<PatrolOrder>(e);
        p.points       = k.route;
        p.loop         = k.loop;
        p.next         = k.next;
        // A freshly started patrol has tries at 1. Finding 2 afterwards shows that the route was
        // edited in place and the walk in progress was not started over.
        p.tries        = 2;
        f.command(CommandKind::Patrol, {e}, k.point, kNullEntity, true);
        const PatrolOrder& got = f.w.registry.get<PatrolOrder>(e);
        EXPECT_EQ(got.points, k.expectedRoute) << k.what;
        EXPECT_EQ(got.loop, k.expectedLoop) << k.what;
        EXPECT_EQ(got.next, k.expectedNext) << k.what;
        EXPECT_EQ(got.tries, 2) << k.what;
    }
}

// With nothing to extend, queued makes no difference: the route runs from where the unit stands to
// the point, as for a plain patrol command.
TEST(StandingOrderCommand, QueuedPatrolWithoutARouteStartsOne) {
    StandWorld f;
    const Entity e = f.add(0, {50.0f, 50.0f});
    f.command(CommandKind::Patrol, {e}, {90.0f, 50.0f}, kNullEntity, true);
    const PatrolOrder& p = f.w.registry.get<PatrolOrder>(e);
    EXPECT_EQ(p.points, (std::vector<glm::vec2>{{50.0f, 50.0f}, {90.0f, 50.0f}}));
    EXPECT_EQ(p.tries, 1);
}

TEST(StandingOrderCommand, PatrolWaypointIsMovedOffBlockedGround) {
    StandWorld f;
    // The occupied rectangle is centred on the point that will be clicked, so that point cannot be
    // walked to as it is.
    f.w.navGrid.addOccupancyRect({90.0f, 50.0f}, {12.0f, 12.0f}, +1);
    const Entity e = f.add(0, {30.0f, 50.0f});
    f.command(CommandKind::Patrol, {e}, {90.0f, 50.0f});
    // at() throws if the second point is missing. Where exactly the waypoint lands is left open;
    // it must be free for ground movement and differ from the click.
    const glm::vec2 waypoint = f.w.registry.get<PatrolOrder>(e).points.at(1);
    EXPECT_FALSE(f.w.navGrid.blockedAt(waypoint, MoveGround));
    EXPECT_NE(waypoint, glm::vec2(90.0f, 50.0f));
}

// ---------------------------------------------------------------------------
// Hold

TEST(StandingOrders, HeldUnitsDropAttackOrdersOnEveryPass) {
    // Both kinds of tick are tried because dropping attacks must not wait for the unit's turn.
    // Otherwise a held unit could chase an enemy for up to seven ticks.
    for (const bool onTurn : {true, false}) {
        StandWorld f;
        const Entity held  = f.add(0, {40.0f, 40.0f});
        const Entity enemy = f.add(1, {50.0f, 40.0f});
        f.command(CommandKind::Hold, {held}, {});
        // The attack is added after the command, since taking the hold order would already have
        // removed it. The enemy is 10 m away, well within the gun's 30 m, so distance is not what
        // ends the attack.
        f.w.registry.emplace<AttackOrder>(held, enemy);
        f.w.registry.emplace<Path>(held);
        f.passAt(onTurn ? StandWorld::turnTick(held) : StandWorld::offTurnTick(held));
        EXPECT_FALSE(f.w.registry.allOf<AttackOrder>(held)) << onTurn;
        EXPECT_FALSE(f.w.registry.allOf<Path>(held)) << onTurn;
        EXPECT_TRUE(f.w.registry.allOf<HoldOrder>(held)) << onTurn;
    }
}

TEST(StandingOrders, HeldUnitPushedOffItsSpotWalksBackOnItsTurn) {
    struct Case {
        const char* what;
        float       pushed;
        bool        onTurn;
        bool        pinned;
        bool        walksBack;
    };
    // Being 2 m off is tolerated, which keeps units from shuffling back after every small nudge,
    // while 4 m calls for a return. The pinned unit accepts the hold order but must not be given a
    // move.
    const Case cases[] = {
        {"4 m, its turn", 4.0f, true, false, true},
        {"4 m, not its turn", 4.0f, false, false, false},
        {"2 m, its turn", 2.0f, true, false, false},
        {"4 m, pinned to the map", 4.0f, true, true, false},
    };
    const glm::vec2 spot(40.0f, 40.0f);
    for (const Case& c : cases) {
        StandWorld f;
        const Entity held = f.add(0, spot);
        if (c.pinned) f.w.registry.emplace<Immobile>(held, spot.x, 0.0f, spot.y, 0.0f);
        f.command(CommandKind::Hold, {held}, {});
        f.moveTo(held, spot + glm::vec2(0.0f, c.pushed));
        f.passAt(c.onTurn ? StandWorld::turnTick(held) : StandWorld::offTurnTick(held));
        const MoveOrder* move = f.w.registry.tryGet<MoveOrder>(held);
        ASSERT_EQ(move != nullptr, c.walksBack) << c.what;
        if (move) {
            EXPECT_EQ(move->goal, spot) << c.what;
            // The way back is a plain move: with attackMove set, the unit could be drawn into a
            // fight away from the spot it is to hold.
            EXPECT_EQ(move->attackMove, 0) << c.what;
            EXPECT_EQ(move->formationId, 0u) << c.what;
        }
    }
}

TEST(StandingOrders, HeldUnitOnItsWayBackIsNotSentAgain) {
    StandWorld f;
    const Entity held = f.add(0, {40.0f, 40.0f});
    f.command(CommandKind::Hold, {held}, {});
    f.moveTo(held, {40.0f, 50.0f});
    // The unit is 10 m off its spot on its turn, so it would be sent back if it had no move. The
    // odd goal (1, 2) makes a renewed order visible, since that would overwrite it with (40, 40).
    f.w.registry.emplace<MoveOrder>(held, MoveOrder{.goal = {1.0f, 2.0f}});
    f.passAt(StandWorld::turnTick(held));
    EXPECT_EQ(f.w.registry.get<MoveOrder>(held).goal, glm::vec2(1.0f, 2.0f));
}

// ---------------------------------------------------------------------------
// Guard

TEST(StandingOrders, GuardFollowsItsChargeAndKeepsTheLastSpotWhenItDies) {
    enum End { Alive, Killed, Destroyed };
    for (const End end : {Alive, Killed, Destroyed}) {
        StandWorld f;
        const Entity charge = f.add(0, {60.0f, 60.0f});
        const Entity guard  = f.add(0, {50.0f, 60.0f});
        f.command(CommandKind::Guard, {guard}, {}, charge);
        // The charge moves after the command, so the order still holds (60, 60) until a pass
        // copies the new position.
        f.moveTo(charge, {70.0f, 64.0f});
        if (end == Killed) f.w.registry.get<Health>(charge).hp = 0.0f;
        // Off turn on purpose: following the charge is done on any pass, not just on the guard's
        // turn.
        f.passAt(StandWorld::offTurnTick(guard));
        if (end == Destroyed) {
            // The first pass has stored (70, 64) while the charge was alive. The second finds the
            // entity gone, clears the target and keeps that spot. In the Killed case the charge is
            // dead before the first pass, so (60, 60) was never updated.
            f.w.registry.destroy(charge);
            f.passAt(StandWorld::offTurnTick(guard) + 1);
        }
        const GuardOrder& g = f.w.registry.get<GuardOrder>(guard);
        EXPECT_EQ(g.target, end == Alive ? charge : kNullEntity) << end;
        // Killed in place: the spot is where it was made at; destroyed after a pass: where it went.
        EXPECT_EQ(g.point, end == Killed ? glm::vec2(60.0f, 60.0f) : glm::vec2(70.0f, 64.0f)) << end;
    }
}

TEST(StandingOrders, GuardEngagesWithinTheLeashAndLetsGoBeyondIt) {
    // Gun range 30 m: L = 30 guarding a point, 32 guarding a tank (body radius 2).
    struct Case {
        const char* what;
        bool        guardsTank;
        float       enemyDistance;  // from the guarded point
        bool        alreadyAttacking;
        bool        attacking;
    };
    // The limit for keeping an attack lies well outside the one for starting it: 31 m is too far
    // to engage from a point, yet an attack at 44 m goes on. The gap stops a guard from flipping
    // between the two when an enemy hovers at the edge. Guarding a tank moves both limits outward
    // with its body radius, so 46 m is still kept there.
    const Case cases[] = {
        {"point: 29 m is engaged", false, 29.0f, false, true},
        {"point: 31 m is not", false, 31.0f, false, false},
        {"tank: 31 m is engaged", true, 31.0f, false, true},
        {"point: attack kept at 44 m", false, 44.0f, true, true},
        {"point: attack dropped at 46 m", false, 46.0f, true, false},
        {"tank: attack kept at 46 m", true, 46.0f, true, true},
        {"tank: attack dropped at 48 m", true, 48.0f, true, false},
    };
    const glm::vec2 spot(20.0f, 64.0f);
    for (const Case& c : cases) {
        StandWorld f;
        const Entity charge = c.guardsTank ? f.add(0, spot) : kNullEntity;
        // The guard stands 6 m to the side of the guarded spot, along the other axis from the
        // enemy. The distances in the table are counted from the spot, not from the guard.
        const Entity guard  = f.add(0, spot - glm::vec2(0.0f, 6.0f));
        const Entity enemy  = f.add(1, spot + glm::vec2(c.enemyDistance, 0.0f));
        f.command(CommandKind::Guard, {guard}, spot, charge);
        if (c.alreadyAttacking) {
            f.w.registry.emplace<AttackOrder>(guard, enemy);
            // The path is there so that a dropped attack can be seen to take its path along; left
            // behind, it would lead on towards the enemy.
            f.w.registry.emplace<Path>(guard);
        }
        // Attacks are weighed on every pass, searches only on the unit's turn.
        f.passAt(c.alreadyAttacking ? StandWorld::offTurnTick(guard) : StandWorld::turnTick(guard));
        const AttackOrder* attack = f.w.registry.tryGet<AttackOrder>(guard);
        EXPECT_EQ(attack != nullptr, c.attacking) << c.what;
        if (attack) {
            EXPECT_EQ(attack->target, enemy) << c.what;
        }
        if (c.alreadyAttacking && !c.attacking) {
            EXPECT_FALSE(f.w.registry.allOf<Path>(guard)) << c.what;
        }
    }
}

TEST(StandingOrders, GuardEngagingDropsItsMove) {
    StandWorld f;
    const Entity guard = f.add(0, {20.0f, 20.0f});
    const Entity enemy = f.add(1, {40.0f, 20.0f});
    f.command(CommandKind::Guard, {guard}, {20.0f, 20.0f});
    // These are added after the command because a new guard order clears earlier moves and paths.
    f.w.registry.emplace<MoveOrder>(guard);
    f.w.registry.emplace<Path>(guard);
    f.w.registry.emplace<FaceOnArrival>(guard);
    f.passAt(StandWorld::offTurnTick(guard));
    EXPECT_FALSE(f.w.registry.allOf<AttackOrder>(guard));  // searches wait for the unit's turn
    f.passAt(StandWorld::turnTick(guard));
    EXPECT_EQ(f.w.registry.get<AttackOrder>(guard).target, enemy);
    // The move must go when the attack begins, or the unit would be under two orders at once.
    EXPECT_FALSE((f.w.registry.anyOf<MoveOrder, Path, FaceOnArrival>(guard)));
}

TEST(StandingOrders, GuardKeepsStationRoundItsCharge) {
    StandWorld f;
    const glm::vec2 spot(60.0f, 60.0f);
    const Entity    guard = f.add(0, {20.0f, 20.0f});
    f.command(CommandKind::Guard, {guard}, spot);
    f.passAt(StandWorld::offTurnTick(guard));
    ASSERT_FALSE(f.w.registry.allOf<MoveOrder>(guard));  // returns wait for the unit's turn
    f.passAt(StandWorld::turnTick(guard));
    const MoveOrder* move = f.w.registry.tryGet<MoveOrder>(guard);
    ASSERT_NE(move, nullptr);
    // The station is read from the first move and reused for all cases below. That works because
    // it does not depend on where the guard happens to stand, as the second case shows by getting
    // the same goal from another place.
    const glm::vec2 station = move->goal;
    // Its own body radius 2 plus 3 m from a guarded point.
    EXPECT_NEAR(glm::length(station - spot), 5.0f, 1e-4f);
    EXPECT_EQ(move->attackMove, 0);

    struct Case {
        const char* what;
        glm::vec2   at;
        bool        moving;     // already under way, to this goal
        glm::vec2   goal;
        bool        sent;
    };
    // The same slack, between 4 and 6 m, applies to an idle guard's position and to the goal of a
    // move under way. A move that ends near enough to the station is therefore left alone instead
    // of being replaced on each turn.
    const Case cases[] = {
        {"4 m from the station", station + glm::vec2(0.0f, 4.0f), false, {}, false},
        {"6 m from the station", station + glm::vec2(6.0f, 0.0f), false, {}, true},
        {"heading 4 m off the station", {20.0f, 20.0f}, true, station + glm::vec2(4.0f, 0.0f), false},
        {"heading 6 m off the station", {20.0f, 20.0f}, true, station + glm::vec2(0.0f, -6.0f), true},
    };
    for (const Case& c : cases) {
        f.moveTo(guard, c.at);
        f.w.registry.remove<MoveOrder, Path>(guard);
        if (c.moving) f.w.registry.emplace<MoveOrder>(guard, MoveOrder{.goal = c.goal});
        // Eight ticks after one turn is the next turn of the same unit.
        f.passAt(StandWorld::turnTick(guard) + 8);
        const MoveOrder* now = f.w.registry.tryGet<MoveOrder>(guard);
        // If no new move is sent, the old goal must survive unchanged. For the idle case that
        // sends nothing this value is not used.
        const glm::vec2  expected = c.sent ? station : c.goal;
        if (c.moving || c.sent) {
            ASSERT_NE(now, nullptr) << c.what;
            EXPECT_EQ(now->goal, expected) << c.what;
        } else {
            EXPECT_EQ(now, nullptr) << c.what;
        }
    }
}

TEST(StandingOrders, UnarmedGuardDoesNotEngage) {
    StandWorld f;
    // The truck is given no weapon. The enemy is 5 m from the guarded point, a distance at which a
    // tank would attack.
    UnitDef& truck = test::addUnit(f.s.rules, "Truck");
    const Entity guard = f.add(0, {20.0f, 20.0f}, &truck);
    f.add(1, {25.0f, 20.0f});
    f.command(CommandKind::Guard, {guard}, {20.0f, 20.0f});
    f.passAt(StandWorld::turnTick(guard));
    EXPECT_FALSE(f.w.registry.allOf<AttackOrder>(guard));
}

TEST(StandingOrders, EachUnitIsLookedAtOnceEveryEightTicksSpreadOverTheTicks) {
    StandWorld f;
    std::vector<Entity> guards;
    // Sixteen guards over eight turns make two per tick. This relies on units created one after
    // another getting entity bits that spread evenly over the remainders of 8.
    for (int32_t i = 0; i < 16; ++i) guards.push_back(f.add(0, {20.0f + 2.0f * static_cast<float>(i), 20.0f}));
    // About 10.8 m from the guarded point (36, 20), so a guard finds it whenever it searches, and
    // an attack order appearing marks one look.
    f.add(1, {40.0f, 30.0f});
    f.command(CommandKind::Guard, guards, {36.0f, 20.0f});

    std::vector<int32_t>  looks(guards.size(), 0);
    std::vector<int32_t>  perTick;
    // The 24 ticks cover three full rounds whatever tick they begin on: 16 guards with 3 looks
    // each make 48, the same as 24 ticks with 2 looks.
    for (uint64_t tick = 100; tick < 124; ++tick) {
        f.passAt(tick);
        int32_t now = 0;
        for (size_t i = 0; i < guards.size(); ++i) {
            if (!f.w.registry.allOf<AttackOrder>(guards[i])) continue;
            ++looks[i];
            ++now;
            // Taken away again at once, because an attack order that stayed would be counted on
            // each following tick as well.
            f.w.registry.remove<AttackOrder>(guards[i]);
        }
        perTick.push_back(now);
    }
    for (size_t i = 0; i < guards.size(); ++i) EXPECT_EQ(looks[i], 3) << "guard " << i;
    for (size_t t = 0; t < perTick.size(); ++t) EXPECT_EQ(perTick[t], 2) << "tick " << 100 + t;
}

// ---------------------------------------------------------------------------
// Patrol

TEST(StandingOrders, PatrolRoutesWalkBackAndForthOrRoundTheLoop) {
    const glm::vec2 a(20.0f, 20.0f), b(80.0f, 20.0f), c(80.0f, 80.0f);
    struct Case {
        const char*            what;
        std::vector<glm::vec2> route;
        uint8_t                loop;
        std::vector<int32_t>   walked;  // waypoints headed for after each arrival
    };
    // The walk begins with next at 1. On A, B, C it goes 1 to 2, turns round at the end for 1 and
    // 0, then turns again for 1, 2, 1. With the loop set, 2 is followed by 0 and the direction
    // does not change.
    const Case cases[] = {
        {"A, B", {a, b}, 0, {0, 1, 0, 1, 0}},
        {"A, B, C", {a, b, c}, 0, {2, 1, 0, 1, 2, 1}},
        {"looped A, B, C", {a, b, c}, 1, {2, 0, 1, 2, 0}},
    };
    for (const Case& k : cases) {
        StandWorld f;
        UnitDef& scout = test::addUnit(f.s.rules, "Scout");
        const Entity e = f.add(0, a, &scout);
        PatrolOrder& p = f.w.registry.emplace<PatrolOrder>(e);
        p.points       = k.route;
        p.loop         = k.loop;
        std::vector<int32_t> walked;
        for (size_t i = 0; i < k.walked.size(); ++i) {
            // Arrive at the waypoint headed for: the move is over.
            const PatrolOrder& now = f.w.registry.get<PatrolOrder>(e);
            // The offset of (1, 1) puts the unit about 1.4 m from the waypoint: near enough counts
            // as arrived.
            f.moveTo(e, now.points[static_cast<size_t>(now.next)] + glm::vec2(1.0f, 1.0f));
            f.w.registry.remove<MoveOrder, Path>(e);
            // Consecutive ticks, most of them not the unit's turn, so moving on to the next
            // waypoint must work on any pass.
            f.passAt(200 + i);
            const PatrolOrder& after = f.w.registry.get<PatrolOrder>(e);
            walked.push_back(after.next);
            const MoveOrder* move = f.w.registry.tryGet<MoveOrder>(e);
            ASSERT_NE(move, nullptr) << k.what;
            EXPECT_EQ(move->goal, after.points[static_cast<size_t>(after.next)]) << k.what;
            EXPECT_EQ(move->attackMove, 1) << k.what;
        }
        EXPECT_EQ(walked, k.walked) << k.what;
    }
}

TEST(StandingOrders, PatrolMovesOnAfterThreeTriesOrOnArrival) {
    struct Case {
        const char* what;
        float       fromWaypoint;
        float       radius;
        int32_t     tries;
        int32_t     next;
        int32_t     triesAfter;
    };
    // A far unit without a move is sent to the same waypoint again until three tries are counted,
    // then the patrol turns to the next one and counts from 1. With radius 2 arrival is reached at
    // about 6 m, with radius 0.5 at about 4 m. Three times 0.5 would be just 1.5 m, so small units
    // get a more generous distance.
    const Case cases[] = {
        {"far, second try", 30.0f, 2.0f, 1, 1, 2},
        {"far, third try", 30.0f, 2.0f, 2, 1, 3},
        {"far, tries spent", 30.0f, 2.0f, 3, 0, 1},
        {"5.9 m with radius 2", 5.9f, 2.0f, 1, 0, 1},
        {"6.1 m with radius 2", 6.1f, 2.0f, 1, 1, 2},
        {"3.9 m with radius 0.5", 3.9f, 0.5f, 1, 0, 1},
        {"4.1 m with radius 0.5", 4.1f, 0.5f, 1, 1, 2},
    };
    const glm::vec2 a(20.0f, 40.0f), b(90.0f, 40.0f);
    for (const Case& c : cases) {
        StandWorld f;
        UnitDef& scout = test::addUnit(f.s.rules, "Scout");
        scout.Radius   = c.radius;
        const Entity e = f.add(0, b - glm::vec2(c.fromWaypoint, 0.0f), &scout);
        PatrolOrder& p = f.w.registry.emplace<PatrolOrder>(e);
        p.points       = {a, b};
        p.tries        = c.tries;
        // The unit has no move order here, which is what tells the pass that the last leg has
        // ended, by arrival or by giving up.
        f.passAt(StandWorld::offTurnTick(e));
        const PatrolOrder& got = f.w.registry.get<PatrolOrder>(e);
        EXPECT_EQ(got.next, c.next) << c.what;
        EXPECT_EQ(got.tries, c.triesAfter) << c.what;
        // Whenever the unit is sent off, the leash point is renewed to where it stands at that
        // moment, so the leash travels along the route.
        EXPECT_EQ(got.leashPoint, b - glm::vec2(c.fromWaypoint, 0.0f)) << c.what;
    }
}

TEST(StandingOrders, UnusableRoutesEndThePatrol) {
    struct Case {
        const char*            what;
        std::vector<glm::vec2> route;
        int32_t                next;
        bool                   kept;
    };
    // A patrol needs two points and a next from 0 to one below their number. Anything else drops
    // the order, since next is used as an index into the points.
    const Case cases[] = {
        {"two points", {{20.0f, 20.0f}, {60.0f, 20.0f}}, 1, true},
        {"one point", {{20.0f, 20.0f}}, 0, false},
        {"no points", {}, 1, false},
        {"next past the end", {{20.0f, 20.0f}, {60.0f, 20.0f}}, 2, false},
        {"next below 0", {{20.0f, 20.0f}, {60.0f, 20.0f}}, -1, false},
    };
    for (const Case& c : cases) {
        StandWorld f;
        const Entity e = f.add(0, {40.0f, 40.0f});
        PatrolOrder& p = f.w.registry.emplace<PatrolOrder>(e);
        p.points       = c.route;
        p.next         = c.next;
        f.passAt(StandWorld::turnTick(e));
        EXPECT_EQ(f.w.registry.allOf<PatrolOrder>(e), c.kept) << c.what;
    }
}

TEST(StandingOrders, PatrolFightsWhatComesWithinReachAndKeepsToItsLeash) {
    // Gun range 30 m: enemies within 40 m are engaged, attacks kept within 45 m of the leash point.
    struct Case {
        const char* what;
        float       enemyDistance;
        bool        alreadyAttacking;
        bool        attacking;
    };
    // Between 40 and 45 m an enemy is not picked up but a fight already begun goes on. The 46 m
    // case runs on the unit's turn, and as that is also past 40 m the search cannot take the same
    // enemy up again.
    const Case cases[] = {
        {"39 m is engaged", 39.0f, false, true},
        {"41 m is not", 41.0f, false, false},
        {"attack kept at 44 m", 44.0f, true, true},
        {"attack dropped at 46 m", 46.0f, true, false},
    };
    const glm::vec2 at(20.0f, 60.0f);
    for (const Case& c : cases) {
        StandWorld f;
        const Entity e     = f.add(0, at);
        const Entity enemy = f.add(1, at + glm::vec2(c.enemyDistance, 0.0f));
        PatrolOrder& p     = f.w.registry.emplace<PatrolOrder>(e);
        p.points           = {at, {20.0f, 120.0f}};
        // A value other than 0, so that the check below can see the reset.
        p.tries            = 2;
        p.leashPoint       = at;
        if (c.alreadyAttacking) f.w.registry.emplace<AttackOrder>(e, enemy);
        f.w.registry.emplace<MoveOrder>(e);  // under way: no new move
        f.passAt(StandWorld::turnTick(e));
        const AttackOrder* attack = f.w.registry.tryGet<AttackOrder>(e);
        EXPECT_EQ(attack != nullptr, c.attacking) << c.what;
        if (c.attacking && !c.alreadyAttacking) {
            const PatrolOrder& got = f.w.registry.get<PatrolOrder>(e);
            // Starting a fight sets the count back to 0, so the interruption does not use up tries
            // for the waypoint.
            EXPECT_EQ(got.tries, 0) << c.what;
            EXPECT_EQ(got.leashPoint, at) << c.what;
            EXPECT_FALSE(f.w.registry.allOf<MoveOrder>(e)) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------
// Guard targets

TEST(FindGuardTarget, TakesTheNearestEnemyItCanSeeAndHit) {
    enum Spoil { None, SameSeat, Allied, NoSeat, Dead, Shot, Unseen, HiddenSubmarine, GroundGunless, GunInFurtherSlot };
    // Farther means the spoiled enemy was skipped and the search went on; Neither means that no
    // enemy could be hit at all.
    enum Found { Nearer, Farther, Neither };
    struct Row {
        const char* what;
        Spoil       spoil;  // what is wrong with the nearer of two enemies
        Found       found;
    };
    const Row rows[] = {
        {"plain enemy", None, Nearer},          {"own seat", SameSeat, Farther},
        {"allied seat", Allied, Farther},       {"no seat", NoSeat, Farther},
        {"dead", Dead, Farther},                {"a projectile", Shot, Farther},
        {"in the fog", Unseen, Farther},        {"undetected submarine", HiddenSubmarine, Farther},
        {"no gun for ground targets", GroundGunless, Neither},
        {"the ground gun in a further slot", GunInFurtherSlot, Nearer},
    };
    for (const Row& r : rows) {
        StandWorld f;
        Alliances  groups;
        groups.group[2] = 0;  // seat 2 sides with seat 0
        f.w.registry.ctx().insertOrAssign<Alliances>(groups);
        const int32_t seat = r.spoil == SameSeat ? 0 : r.spoil == Allied ? 2 : r.spoil == NoSeat ? -1 : 1;
        // The nearer enemy is 10 m from the search centre and the farther one 20 m, both well
        // within the radius of 50, so distance decides only the order between them.
        const Entity nearer  = f.add(seat, {30.0f, 20.0f});
        const Entity farther = f.add(1, {40.0f, 20.0f});
        if (r.spoil == Dead) f.w.registry.get<Health>(nearer).hp = 0.0f;
        if (r.spoil == Shot) f.w.registry.emplace<Projectile>(nearer);
        // Cells are stored row by row: 20 / 4 gives row 5 and 30 / 4 gives column 7. The farther
        // enemy at x = 40 is in column 10 and stays visible.
        if (r.spoil == Unseen) f.w.fog.visibleNow[0][f.w.fog.width * 5 + 7] = 0;  // the 4 m cell of (30, 20)
        if (r.spoil == HiddenSubmarine) f.w.registry.emplace<Submerged>(nearer);
        // A copy, so that adding a further weapon leaves the shared tank definition as it is. Its
        // primary weapon still points at f.gun.
        UnitDef   guardDef = f.tank;
        // Has to be copied before the next line clears hitsGround on f.gun, because this copy
        // plays the gun that can still hit ground targets.
        WeaponDef groundGun = f.gun;
        if (r.spoil == GroundGunless || r.spoil == GunInFurtherSlot) f.gun.hitsGround = false;
        if (r.spoil == GunInFurtherSlot) guardDef.extraWeapons = {&groundGun};
        const Entity got = f.w.findGuardTarget(0, guardDef, {20.0f, 20.0f}, 50.0f, kNullEntity, 0.0f);
        EXPECT_EQ(got, r.found == Nearer ? nearer : r.found == Farther ? farther : kNullEntity) << r.what;
    }
}

TEST(FindGuardTarget, BeyondTheInnerRadiusOnlyThoseAimingAtTheCharge) {
    struct Case {
        const char* what;
        float       distance;
        bool        aimsAtCharge;
        bool        chargeGiven;
        bool        found;
    };
    // Inside 20 m any enemy will do. From 20 to 30 m it has to be aiming at the charge, and past
    // 30 m not even that counts. In the last row the missing charge must not be taken for a match
    // with a turret that has no target.
    const Case cases[] = {
        {"inside, idle", 19.0f, false, true, true},
        {"outside, idle", 25.0f, false, true, false},
        {"outside, aiming at the charge", 25.0f, true, true, true},
        {"past the outer radius, aiming", 31.0f, true, true, false},
        {"outside, idle, no charge", 25.0f, false, false, false},
    };
    for (const Case& c : cases) {
        StandWorld f;
        const Entity charge = f.add(0, {20.0f, 20.0f});
        const Entity enemy  = f.add(1, {20.0f + c.distance, 20.0f});
        // The turret is aimed by hand, since no combat step runs here to choose a target for it.
        if (c.aimsAtCharge) f.w.registry.get<Turret>(enemy).target = charge;
        const Entity got = f.w.findGuardTarget(0, f.tank, {20.0f, 20.0f}, 20.0f,
                                               c.chargeGiven ? charge : kNullEntity, 30.0f);
        EXPECT_EQ(got, c.found ? enemy : kNullEntity) << c.what;
    }
}

}  // namespace
}  // namespace bkn
