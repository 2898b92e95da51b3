/*
 * Pushes commands through a match world's pending list and checks what they change and what they
 * must leave alone. Most tests build a CmdScene, a small world whose units already carry orders,
 * run a command that lists friend and enemy alike, and then look at the components. Where the
 * claim is that nothing else moved, cmdSnapshot turns the world into plain values that compare as
 * a whole, before against after or one scene against a twin. The tests for formation picks, queue
 * cancelling and pings build worlds of their own. Cases do not share a scene, since a command
 * changes the one it runs on.
 */
#include "sim/match_world.h"

#include "data/unit_def.h"
#include "sim/group_move.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {
namespace {

using test::SimWorld;

// Coordinates no order can aim at. The drop test puts them in x alone, in z alone and in both, so
// a check that looked at one axis would not pass.
constexpr float kCmdNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kCmdInf = std::numeric_limits<float>::infinity();

// What a command may change of one entity.
struct CmdEntityState {
    // Stays at zeros for an entity without a Transform. The comparison is by float equality, so a
    // NaN in a pose would make a snapshot differ even from itself.
    std::array<float, 4>        pose       = {};
    bool                        moveOrder  = false;
    glm::vec2                   moveGoal   = glm::vec2(0.0f);
    bool                        path       = false;
    // An entity without an AttackOrder and one whose order names the null entity look the same
    // here.
    Entity                      attacking  = kNullEntity;
    bool                        boardOrder = false, entrainOrder = false;
    bool                        guard = false, patrol = false, hold = false, face = false;
    int32_t                     pick       = -1;  // no FormationPick
    bool                        rally      = false;
    glm::vec2                   rallyPoint = glm::vec2(0.0f);
    std::vector<std::string>    queue;  // ids: scenes compared have rules of their own
    float                       progress   = 0.0f;
    // Also zeros when the entity has no Builder. The handles are kept as their bits beside the
    // small flags, so that one array compares the whole of the work.
    std::array<int64_t, 5>      builder    = {};  // site, repair target, autoRepair, bridge, wireBridge

    // Compares member by member, so a field added above takes part at once. It proves something
    // only when cmdSnapshot fills it too; otherwise both sides keep the default and agree.
    bool operator==(const CmdEntityState&) const = default;
};

// Effects that belong to no single listed entity: money, pings, events, seats about to leave and
// the number of living entities.
struct CmdWorldState {
    std::vector<CmdEntityState> entities;
    std::array<int32_t, 8>      money = {};
    std::vector<int32_t>        pingSeats;
    // Only the number of events is kept, so an event that changed its kind or place would not show
    // in a comparison.
    size_t                      events = 0;
    std::vector<int32_t>        leavingSeats;
    // Catches an entity made or destroyed by a command even when it is not in the list handed to
    // cmdSnapshot.
    size_t                      alive = 0;

    bool operator==(const CmdWorldState&) const = default;
};

// Reads through tryGet and allOf, so a missing component leaves the defaults and needs no special
// case. The states follow the order of the list given, so two snapshots compare meaningfully only
// when both lists name the same roles in the same order.
CmdWorldState cmdSnapshot(const MatchWorld& w, const std::vector<Entity>& entities) {
    const Registry& r = w.registry;
    CmdWorldState   out;
    for (const Entity e : entities) {
        CmdEntityState s;
        if (const Transform* t = r.tryGet<Transform>(e)) s.pose = {t->x, t->y, t->z, t->yaw};
        if (const MoveOrder* m = r.tryGet<MoveOrder>(e)) {
            s.moveOrder = true;
            s.moveGoal  = m->goal;
        }
        s.path = r.allOf<Path>(e);
        // The target is compared as a handle. Two scenes agree on it because their constructors
        // create the same entities in the same order.
        if (const AttackOrder* a = r.tryGet<AttackOrder>(e)) s.attacking = a->target;
        s.boardOrder   = r.allOf<BoardOrder>(e);
        s.entrainOrder = r.allOf<EntrainOrder>(e);
        s.guard        = r.allOf<GuardOrder>(e);
        s.patrol       = r.allOf<PatrolOrder>(e);
        s.hold         = r.allOf<HoldOrder>(e);
        s.face         = r.allOf<FaceOnArrival>(e);
        if (const FormationPick* p = r.tryGet<FormationPick>(e)) s.pick = p->kind;
        if (const Rally* rally = r.tryGet<Rally>(e)) {
            s.rally      = true;
            s.rallyPoint = rally->point;
        }
        if (const ProductionQueue* q = r.tryGet<ProductionQueue>(e)) {
            // Two scenes hold rules of their own, so equal queues have different UnitDef pointers;
            // the id is what they share. A null entry becomes an empty id and is not followed.
            for (const UnitDef* def : q->queue) s.queue.push_back(def ? def->id : "");
            s.progress = q->progress;
        }
        if (const Builder* b = r.tryGet<Builder>(e))
            s.builder = {entityBits(b->site), entityBits(b->repairTarget), b->autoRepair, b->bridge, b->wireBridge};
        out.entities.push_back(s);
    }
    // Runs to the size of the snapshot's array, so the world must have at least eight seats.
    for (size_t seat = 0; seat < out.money.size(); ++seat) out.money[seat] = w.seats[seat].money;
    for (const Ping& p : w.pings) out.pingSeats.push_back(p.seat);
    out.events       = w.events.size();
    out.leavingSeats = w.leavingSeats;
    out.alive        = r.aliveCount();
    return out;
}

// Two tanks of the seat with standing orders, a builder at work, a factory with
// a queue and an enemy tank, all listed by every command the scene makes.
struct CmdScene {
    // The order of these members matters: they are initialised from top to bottom, and the
    // references below reach into the world and the rules that s has to have built first.
    SimWorld    s;
    MatchWorld& w = *s.world;
    Registry&   r = w.registry;
    int32_t     seat;
    // Held by reference while the engineer and the weapon are added after it, so the rules must
    // not move a definition when they grow.
    UnitDef&    tank     = test::addUnit(s.rules, "Tank");
    UnitDef&    engineer = test::addUnit(s.rules, "Engineer");
    Entity      t1, t2, builder, factory, enemy;

    // The own seat may be one the match does not have, such as 8 or -1. The units are then made
    // with it all the same, which the drop test relies on.
    explicit CmdScene(int32_t ownSeat = 0, int32_t enemySeat = 1) : seat(ownSeat) {
        // The tanks share this gun and the engineer gets none, which gives the Attack test one
        // unit that cannot take the order.
        WeaponDef& gun     = s.rules.weapons.findOrAdd("Cannon");
        gun.hitsJets       = false;
        tank.primaryWeapon = &gun;
        tank.Cost          = 300;
        engineer.Builder   = true;

        // Made before the own units because t1's BoardOrder below names it. It carries orders of
        // its own, so that a command that wrongly reaches a listed enemy leaves a visible gap.
        enemy = w.createUnit(tank, enemySeat, {80.0f, 80.0f}, 0.0f);
        r.emplace<HoldOrder>(enemy, glm::vec2(80.0f, 80.0f));
        r.emplace<GuardOrder>(enemy, kNullEntity, glm::vec2(80.0f, 80.0f));
        r.emplace<FaceOnArrival>(enemy, 0.5f);
        r.emplace<FormationPick>(enemy, uint8_t(1));
        r.emplace<BoardOrder>(enemy, kNullEntity, 3);

        // t1 carries a guard, a facing, a pick, both kinds of boarding and a move with its path.
        // It has no hold and no patrol, and the standing order test counts on that.
        t1 = w.createUnit(tank, seat, {40.0f, 40.0f}, 0.0f);
        r.emplace<GuardOrder>(t1, kNullEntity, glm::vec2(40.0f, 40.0f));
        r.emplace<FaceOnArrival>(t1, 0.5f);
        r.emplace<FormationPick>(t1, uint8_t(2));
        r.emplace<BoardOrder>(t1, enemy, 5);
        r.emplace<EntrainOrder>(t1, 0, 7);
        r.emplace<MoveOrder>(t1, MoveOrder{.goal = {70.0f, 40.0f}});
        r.emplace<Path>(t1, Path{.points = {{70.0f, 40.0f}}, .goal = {70.0f, 40.0f}});

        // t2 has the four orders that dropStandingOrders removes and neither a pick nor a move, so
        // an order or a pick that appears on it later came from the command.
        t2 = w.createUnit(tank, seat, {44.0f, 40.0f}, 0.0f);
        r.emplace<PatrolOrder>(t2, PatrolOrder{.points = {{44.0f, 40.0f}, {44.0f, 90.0f}}});
        r.emplace<HoldOrder>(t2, glm::vec2(44.0f, 40.0f));
        r.emplace<GuardOrder>(t2, kNullEntity, glm::vec2(44.0f, 40.0f));
        r.emplace<FaceOnArrival>(t2, 1.5f);

        builder = w.createUnit(engineer, seat, {48.0f, 40.0f}, 0.0f);
        // The first four fields differ from what a move resets them to, which is null, null, 0 and
        // -1, so a missing reset shows. wireBridge is 1 because a move is expected to keep it.
        r.get<Builder>(builder) = Builder{.site = t1, .repairTarget = t2, .autoRepair = 1, .bridge = 2, .wireBridge = 1};

        // Put together by hand and without a Unit component, so it is an owned entity that
        // commands for units must pass over while rally and cancel still find its queue.
        factory = r.create();
        r.emplace<Transform>(factory, 60.0f, 0.0f, 60.0f, 0.0f);
        r.emplace<Owner>(factory, seat);
        r.emplace<Health>(factory, 500.0f, 500.0f);
        // Two equal items and some progress: cancelling one tank takes the second, so the first
        // stays in production at 1.5 and the seat goes from 1000 to 1300.
        r.emplace<ProductionQueue>(factory, ProductionQueue{.queue = {&tank, &tank}, .progress = 1.5f});

        for (SeatState& st : w.seats) st.money = 1000;
    }

    // Serves both as the units of a command and as the entities of a snapshot, so whatever a
    // command was told to touch is also looked at.
    std::vector<Entity> all() const { return {t1, t2, builder, factory, enemy}; }
    // Every field given, so that a kind that reads the wrong one shows.
    Command command(CommandKind kind) const {
        Command c;
        c.kind      = kind;
        c.seat      = seat;
        c.units     = all();
        c.point     = {60.0f, 30.0f};
        c.target    = enemy;
        c.unit      = &tank;
        c.ping      = 1;
        // Differs from t1's pick of 2 and from t2's lack of one, so a Formation that takes effect
        // changes the snapshot.
        c.formation = 3;
        return c;
    }
    // Goes through the pending list as a whole, and also checks that the list is empty afterwards;
    // a command left in it would run a second time with the next call.
    void run(const Command& c) {
        w.pendingCommands.push_back(c);
        w.executeCommands();
        EXPECT_TRUE(w.pendingCommands.empty());
    }
    CmdWorldState snapshot() const { return cmdSnapshot(w, all()); }
    // Makes by hand what a replacing order does to a unit, for the expected side of a comparison.
    // It is also called for the builder and the factory, which have none of the four, so remove
    // has to accept missing components.
    void dropStandingOrders(Entity e) { r.remove<GuardOrder, PatrolOrder, HoldOrder, FaceOnArrival>(e); }
};

// ---------------------------------------------------------------------------

TEST(Commands, UnsoundSeatOrPointDropsTheWholeCommand) {
    // The scene's units are made for the same seat as the command. Without that, an unsound seat
    // would own nothing and the scene would stay unchanged for the wrong reason.
    struct Case {
        std::string name;
        CommandKind kind;
        int32_t     seat;  // the units belong to it too
        glm::vec2   point;
        bool        changes;
    };
    // Seat 8 is the first past the eight that the snapshot reads, and the others lie below 0 or
    // far above. The two sound cases at the end prove that the comparison can see a change at all:
    // one sets picks of 3, the other takes a tank from the queue and pays 300 back.
    const std::vector<Case> cases = {
        {"Move of seat 8", CommandKind::Move, 8, {60.0f, 30.0f}, false},
        {"Move of seat -1", CommandKind::Move, -1, {60.0f, 30.0f}, false},
        {"Move to NaN x", CommandKind::Move, 0, {kCmdNaN, 30.0f}, false},
        {"AttackMove to infinite z", CommandKind::AttackMove, 0, {60.0f, kCmdInf}, false},
        {"Attack at NaN z", CommandKind::Attack, 0, {60.0f, kCmdNaN}, false},
        {"Hold of seat -1", CommandKind::Hold, -1, {60.0f, 30.0f}, false},
        {"Patrol to -infinite x", CommandKind::Patrol, 0, {-kCmdInf, 30.0f}, false},
        {"Guard of seat 1000", CommandKind::Guard, 1000, {60.0f, 30.0f}, false},
        {"Formation of seat 8", CommandKind::Formation, 8, {60.0f, 30.0f}, false},
        {"CancelUnit of seat 8", CommandKind::CancelUnit, 8, {60.0f, 30.0f}, false},
        {"CancelUnit of seat -2147483648", CommandKind::CancelUnit, std::numeric_limits<int32_t>::min(),
         {60.0f, 30.0f}, false},
        {"Ping at NaN", CommandKind::Ping, 0, {kCmdNaN, kCmdNaN}, false},
        {"Leave of seat 9", CommandKind::Leave, 9, {60.0f, 30.0f}, false},
        {"a sound Formation changes the scene", CommandKind::Formation, 0, {60.0f, 30.0f}, true},
        {"a sound CancelUnit changes the scene", CommandKind::CancelUnit, 0, {60.0f, 30.0f}, true},
    };
    for (const Case& c : cases) {
        CmdScene sc(c.seat);
        // Taken before the command is run on the same scene, so the handles on both sides are the
        // same ones.
        const CmdWorldState before = sc.snapshot();
        Command cmd = sc.command(c.kind);
        cmd.point   = c.point;
        sc.run(cmd);
        // Compares two truths: an unchanged scene gives true, which has to match a case that
        // expects no change.
        EXPECT_EQ(sc.snapshot() == before, !c.changes) << c.name;
    }
}

// The command runs on one scene, and its expected effect is made by hand on a twin. Equal
// snapshots then say both that the standing orders went and that boarding, picks, queue, money and
// events stayed.
TEST(Commands, WaitingAndUnknownKindsOnlyDropStandingOrders) {
    struct Case {
        std::string name;
        // A plain number, so that kinds without a name can stand in the same table as those with
        // one.
        int32_t     kind;
        int32_t     city, bridge;
        bool        dropsStandingOrders;
    };
    const std::vector<Case> cases = {
        {"PlaceBuilding", 3, -1, -1, false}, {"QueueUnit", 4, -1, -1, false},
        {"Build", 6, -1, -1, true},          {"Board", 7, -1, -1, true},
        {"Unload", 8, -1, -1, false},        {"FireSuperweapon", 9, -1, -1, false},
        {"Harvest", 10, -1, -1, true},       {"Repair", 11, -1, -1, true},
        {"Sell", 13, -1, -1, false},         {"Rebase", 14, -1, -1, true},
        {"Entrain", 16, -1, -1, true},       {"Attack on a town building", 2, 0, -1, true},
        {"kind 21", 21, -1, -1, false},
        {"kind 25", 25, -1, -1, false},      {"kind -1", -1, -1, -1, false},
        {"kind 2147483647", std::numeric_limits<int32_t>::max(), -1, -1, false},
    };
    for (const Case& c : cases) {
        CmdScene actual;
        CmdScene expected;
        // The Attack case names city 0, which needs an entry in the list to count as a town
        // building. Both scenes get it, so that the command remains the one difference between
        // them.
        for (CmdScene* sc : {&actual, &expected}) sc->w.townBuildings.push_back({.x = 90.0f, .z = 90.0f});
        // The enemy is missing from this list on purpose: it is in the command, but its guard,
        // hold and facing have to survive.
        if (c.dropsStandingOrders)
            for (const Entity e : {expected.t1, expected.t2, expected.builder, expected.factory})
                expected.dropStandingOrders(e);

        Command cmd = actual.command(static_cast<CommandKind>(c.kind));
        cmd.city    = c.city;
        cmd.bridge  = c.bridge;
        actual.run(cmd);
        EXPECT_TRUE(actual.snapshot() == expected.snapshot()) << c.name;
    }
}

// Looks at both directions: orders that replace the standing ones must remove them, and commands
// that merely change a queue, a ping, a seat or a pick must not.
TEST(Commands, StandingOrdersGoWithOrdersThatReplaceThem) {
    struct Case {
        std::string name;
        CommandKind kind;
        bool        dropped;
        bool        faceChecked;  // a move may face its units again
    };
    const std::vector<Case> cases = {
        {"Move", CommandKind::Move, true, false},
        {"AttackMove", CommandKind::AttackMove, true, false},
        {"Attack", CommandKind::Attack, true, true},
        {"CancelUnit", CommandKind::CancelUnit, false, true},
        {"Ping", CommandKind::Ping, false, true},
        {"Leave", CommandKind::Leave, false, true},
        {"Formation", CommandKind::Formation, false, true},
    };
    for (const Case& c : cases) {
        CmdScene sc;
        Command cmd = sc.command(c.kind);
        cmd.target  = kNullEntity;  // an Attack on nothing orders nothing
        sc.run(cmd);
        // t1 started with a guard and a facing, t2 with these and also a hold and a patrol. After
        // a Ping, for example, a hold is expected on t2 but not on t1, which had none to keep.
        for (const Entity e : {sc.t1, sc.t2}) {
            EXPECT_EQ(sc.r.allOf<GuardOrder>(e), !c.dropped) << c.name;
            EXPECT_EQ(sc.r.allOf<HoldOrder>(e), !c.dropped && e == sc.t2) << c.name;
            EXPECT_EQ(sc.r.allOf<PatrolOrder>(e), !c.dropped && e == sc.t2) << c.name;
            if (c.faceChecked) {
                EXPECT_EQ(sc.r.allOf<FaceOnArrival>(e), !c.dropped) << c.name;
            }
        }
        // The enemy was listed in the command too. The second pair of parentheses is needed, since
        // the macro would otherwise split its argument at the commas of the template list.
        EXPECT_TRUE((sc.r.allOf<GuardOrder, HoldOrder, FaceOnArrival>(sc.enemy))) << c.name;
    }
}

// Looks at t2 because it starts with all four of these orders, so whatever a new order should
// clear is really there to be cleared.
TEST(Commands, GuardPatrolAndHoldHandOverTheKeptUnits) {
    struct Case {
        std::string name;
        CommandKind kind;
        bool        queued;
        bool        guard, patrol, hold, face;  // on t2 afterwards
        size_t      patrolPoints;
    };
    // t2 starts with two patrol points. A queued Patrol adds its own, 2 + 1 = 3, and leaves the
    // guard, the hold and the facing; an unqueued one is expected to leave a patrol of two points
    // and none of the others.
    const std::vector<Case> cases = {
        {"Guard", CommandKind::Guard, false, true, false, false, false, 0},
        {"Hold", CommandKind::Hold, false, false, false, true, false, 0},
        {"Patrol", CommandKind::Patrol, false, false, true, false, false, 2},
        {"queued Patrol", CommandKind::Patrol, true, true, true, true, true, 3},
    };
    for (const Case& c : cases) {
        CmdScene sc;
        Command cmd = sc.command(c.kind);
        cmd.queued  = c.queued ? 1 : 0;
        sc.run(cmd);
        EXPECT_EQ(sc.r.allOf<GuardOrder>(sc.t2), c.guard) << c.name;
        EXPECT_EQ(sc.r.allOf<PatrolOrder>(sc.t2), c.patrol) << c.name;
        EXPECT_EQ(sc.r.allOf<HoldOrder>(sc.t2), c.hold) << c.name;
        EXPECT_EQ(sc.r.allOf<FaceOnArrival>(sc.t2), c.face) << c.name;
        // Guard and Hold leave no PatrolOrder, so their 0 in the table is not read; the check of
        // the patrol flag above covers them.
        if (const PatrolOrder* p = sc.r.tryGet<PatrolOrder>(sc.t2)) {
            EXPECT_EQ(p->points.size(), c.patrolPoints) << c.name;
        }
        // The enemy is listed but is not the seat's to order.
        EXPECT_TRUE((sc.r.allOf<GuardOrder, HoldOrder, FaceOnArrival>(sc.enemy))) << c.name;
        EXPECT_FALSE(sc.r.allOf<PatrolOrder>(sc.enemy)) << c.name;
    }
}

// A handle holds more than an index: a destroyed unit's index may be given to a new one, and an
// order for the old handle must not reach it.
TEST(Commands, MoveOrdersOnlyTheSeatsLiveUnits) {
    CmdScene sc;
    // A unit of the seat that is gone, its index made again for a new unit of the seat.
    const Entity gone = sc.w.createUnit(sc.tank, 0, {30.0f, 30.0f}, 0.0f);
    sc.r.destroy(gone);
    const Entity reborn = sc.w.createUnit(sc.tank, 0, {30.0f, 30.0f}, 0.0f);
    // If the index were not used again, the stale handle would point at nothing and the test would
    // pass without proving anything, so it stops here.
    ASSERT_EQ(entityIndex(reborn), entityIndex(gone));
    // A mark on the new unit: it must still hold afterwards, although a command named its index.
    sc.r.emplace<HoldOrder>(reborn, glm::vec2(30.0f, 30.0f));

    Command cmd = sc.command(CommandKind::Move);
    // The two entries that must be skipped come first, so a loop that stopped at an unfit unit
    // would leave t1 and t2 without orders.
    cmd.units   = {sc.enemy, gone, sc.t1, sc.t2};
    sc.run(cmd);
    for (const Entity e : {sc.t1, sc.t2}) {
        ASSERT_TRUE(sc.r.allOf<MoveOrder>(e));
        // Two units cannot share one spot, so a goal near the point is enough. The limit still
        // rejects t1's old order: from (70, 40) to (60, 30) is about 14.1, more than 12.
        EXPECT_LT(glm::distance(sc.r.get<MoveOrder>(e).goal, cmd.point), 12.0f);
        EXPECT_FALSE((sc.r.anyOf<GuardOrder, HoldOrder, PatrolOrder>(e)));
    }
    EXPECT_FALSE(sc.r.allOf<MoveOrder>(sc.enemy));
    EXPECT_TRUE((sc.r.allOf<HoldOrder, GuardOrder, BoardOrder>(sc.enemy)));
    EXPECT_FALSE(sc.r.allOf<MoveOrder>(reborn));
    EXPECT_TRUE(sc.r.allOf<HoldOrder>(reborn));
}

// The same checks for both kinds of move, whose results should differ only in the attackMove flag
// read at the end.
TEST(Commands, MoveEndsBoardingSetsRalliesAndDropsBuilderWork) {
    for (const CommandKind kind : {CommandKind::Move, CommandKind::AttackMove}) {
        const std::string name = kind == CommandKind::Move ? "Move" : "AttackMove";
        CmdScene sc;
        // A second factory has a rally point already; the enemy's builder is not the seat's.
        const Entity rallied = sc.r.create();
        sc.r.emplace<Owner>(rallied, 0);
        sc.r.emplace<ProductionQueue>(rallied);
        // An old point that differs from the command's, so that replacing a Rally is tested here
        // and adding one on the scene's factory.
        sc.r.emplace<Rally>(rallied, glm::vec2(1.0f, 2.0f));
        const Entity enemyBuilder  = sc.w.createUnit(sc.engineer, 1, {90.0f, 90.0f}, 0.0f);
        // Names t1, a unit of the commanding seat, and a bridge, so a reset of this foreign work
        // would change both of the fields compared below.
        const Builder enemyWork    = {.site = sc.t1, .autoRepair = 1, .bridge = 4};
        sc.r.get<Builder>(enemyBuilder) = enemyWork;

        Command cmd = sc.command(kind);
        cmd.units.push_back(rallied);
        cmd.units.push_back(enemyBuilder);
        sc.run(cmd);

        EXPECT_FALSE((sc.r.anyOf<BoardOrder, EntrainOrder>(sc.t1))) << name;
        EXPECT_TRUE(sc.r.allOf<BoardOrder>(sc.enemy)) << name;
        for (const Entity f : {sc.factory, rallied}) {
            ASSERT_TRUE(sc.r.allOf<Rally>(f)) << name;
            EXPECT_EQ(sc.r.get<Rally>(f).point, cmd.point) << name;
        }
        // The rally point is for entities with a production queue; a tank in the same command gets
        // a move and no Rally.
        EXPECT_FALSE(sc.r.allOf<Rally>(sc.t1)) << name;
        const Builder& b = sc.r.get<Builder>(sc.builder);
        EXPECT_EQ(b.site, kNullEntity) << name;
        EXPECT_EQ(b.repairTarget, kNullEntity) << name;
        EXPECT_EQ(b.autoRepair, 0) << name;
        EXPECT_EQ(b.bridge, -1) << name;
        // The one field of the builder's work that outlives a move, while the bridge beside it
        // goes back to -1.
        EXPECT_EQ(b.wireBridge, 1) << name;
        const Builder& e = sc.r.get<Builder>(enemyBuilder);
        EXPECT_EQ(e.site, enemyWork.site) << name;
        EXPECT_EQ(e.bridge, enemyWork.bridge) << name;
        ASSERT_TRUE(sc.r.allOf<MoveOrder>(sc.t1)) << name;
        EXPECT_EQ(sc.r.get<MoveOrder>(sc.t1).attackMove, kind == CommandKind::AttackMove ? 1 : 0) << name;
    }
}

// Units at fixed spots, each of a seat, with or without a Unit and a pick.
struct CmdFormationEntry {
    int32_t seat;
    bool    unit;
    int32_t pick;  // -1: none
};

// The same entries give the same world again, entity for entity, so orders of separate worlds can
// be compared by position.
struct CmdFormationWorld {
    SimWorld            s{96, 96};
    std::vector<Entity> listed, own;

    explicit CmdFormationWorld(const std::vector<CmdFormationEntry>& entries) {
        UnitDef& tank = test::addUnit(s.rules, "Tank");
        Registry& r   = s.world->registry;
        for (size_t i = 0; i < entries.size(); ++i) {
            const CmdFormationEntry& en = entries[i];
            // Four to a row, 6 apart, starting at (40, 40): entry 5 has column 1 and row 1 and
            // stands at (46, 46).
            const glm::vec2          at(40.0f + 6.0f * static_cast<float>(i % 4), 40.0f + 6.0f * static_cast<float>(i / 4));
            Entity                   e;
            if (en.unit) {
                e = s.world->createUnit(tank, en.seat, at, 0.0f);
            } else {
                e = r.create();
                r.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
                r.emplace<Owner>(e, en.seat);
            }
            // A pick of 0 is stored as a component, while -1 adds none, so the two remain
            // different inputs.
            if (en.pick >= 0) r.emplace<FormationPick>(e, static_cast<uint8_t>(en.pick));
            listed.push_back(e);
            if (en.seat == 0) own.push_back(e);
        }
    }
    // Goals and facings of the listed entities.
    std::vector<std::array<float, 3>> orders() const {
        const Registry&                   r = s.world->registry;
        std::vector<std::array<float, 3>> out;
        for (const Entity e : listed) {
            const MoveOrder*     m = r.tryGet<MoveOrder>(e);
            const FaceOnArrival* f = r.tryGet<FaceOnArrival>(e);
            // The fixed numbers mark a missing order, so an entity that got no order does not
            // compare equal to one that was sent somewhere on the map.
            out.push_back({m ? m->goal.x : -1.0f, m ? m->goal.y : -1.0f, f ? f->heading : -9.0f});
        }
        return out;
    }
};

// The kind a move chose cannot be read from the world, so it is recognised by its result: a twin
// world gets the group move directly with the expected kind, and goals and facings must be the
// same.
TEST(Commands, MoveTakesTheMostCommonFormationPick) {
    struct Case {
        std::string                    name;
        std::vector<CmdFormationEntry> entries;
        FormationKind                  expected, other;  // other: a kind the move must not take
    };
    // Kinds are numbered from Block 0 over Line, Column and Wedge to Spread 4, and a unit without
    // a pick counts as Block. Picks 1, 3 and none are therefore one vote each, and the lowest,
    // Block, wins. In the seat case the own votes are Line twice and Block once; counting the
    // three foreign picks of 3 would give Wedge.
    const std::vector<Case> cases = {
        {"picks 2, 2, 3", {{0, true, 2}, {0, true, 2}, {0, true, 3}}, FormationKind::Column, FormationKind::Wedge},
        {"picks 1, 3 and none", {{0, true, 1}, {0, true, 3}, {0, true, -1}}, FormationKind::Block,
         FormationKind::Line},
        {"a tie goes to the lower kind", {{0, true, 4}, {0, true, 3}, {0, true, 3}, {0, true, 4}},
         FormationKind::Wedge, FormationKind::Spread},
        {"only the seat's units count",
         {{0, true, 1}, {1, true, 3}, {1, true, 3}, {1, true, 3}, {0, true, -1}, {0, true, 1}}, FormationKind::Line,
         FormationKind::Wedge},
        {"entities without a Unit do not count",
         {{0, false, 3}, {0, false, 3}, {0, false, 3}, {0, true, 1}, {0, true, 1}}, FormationKind::Line,
         FormationKind::Wedge},
    };
    const glm::vec2 point(150.0f, 120.0f);
    for (const Case& c : cases) {
        CmdFormationWorld commanded(c.entries);
        Command           cmd;
        cmd.kind  = CommandKind::Move;
        cmd.seat  = 0;
        cmd.units = commanded.listed;
        cmd.point = point;
        commanded.s.world->pendingCommands.push_back(cmd);
        commanded.s.world->executeCommands();

        CmdFormationWorld expected(c.entries);
        // Gets just seat 0's entities, while the command above listed the others too and had to
        // sort them out by itself.
        issueGroupMove(expected.s.world->registry, expected.s.world->navGrid, expected.own, point, false, c.expected);
        CmdFormationWorld other(c.entries);
        issueGroupMove(other.s.world->registry, other.s.world->navGrid, other.own, point, false, c.other);

        // If both kinds put the units on the same spots, the comparison below could not tell which
        // one the command took.
        ASSERT_NE(expected.orders(), other.orders()) << c.name << ": the kinds must tell apart";
        EXPECT_EQ(commanded.orders(), expected.orders()) << c.name;
    }
}

TEST(Commands, AttackOrdersTheUnitsThatCanHitAndEndsAHold) {
    struct Case {
        std::string name;
        int32_t     city, bridge;
        bool        attacks;
    };
    // The scene has one town building, so city 0 names it and the entity in target is not
    // attacked. City 1 is past the end and counts as no city, which brings the entity back as the
    // target.
    const std::vector<Case> cases = {
        {"a unit", -1, -1, true},
        {"a town building", 0, -1, false},
        {"a bridge", -1, 0, false},
        {"a town building past the list", 1, -1, true},  // the target is the entity given
    };
    for (const Case& c : cases) {
        CmdScene sc;
        sc.w.townBuildings.push_back({.x = 90.0f, .z = 90.0f});
        Command cmd = sc.command(CommandKind::Attack);
        cmd.city    = c.city;
        cmd.bridge  = c.bridge;
        sc.run(cmd);
        // Neither the enemy nor a unit without a gun takes the order.
        EXPECT_FALSE(sc.r.allOf<AttackOrder>(sc.enemy)) << c.name;
        EXPECT_FALSE(sc.r.allOf<AttackOrder>(sc.builder)) << c.name;
        // t1 had a move under way from the start. An attack ends it, while an order on a town
        // building or a bridge leaves it alone.
        EXPECT_EQ(sc.r.allOf<MoveOrder>(sc.t1), !c.attacks) << c.name;
        // The hold is over, so the next pass of the standing orders keeps the attack.
        sc.w.updateStandingOrders();
        for (const Entity e : {sc.t1, sc.t2}) {
            const AttackOrder* a = sc.r.tryGet<AttackOrder>(e);
            // Without an AttackOrder the left side is false and the target is not read, so one
            // line serves both outcomes.
            EXPECT_EQ(a && a->target == sc.enemy, c.attacks) << c.name;
            EXPECT_FALSE((sc.r.anyOf<HoldOrder, GuardOrder, PatrolOrder>(e))) << c.name;
        }
    }
}

TEST(Commands, CancelUnitTakesTheLastOccurrenceFromTheFirstQueueHoldingIt) {
    // Queues of the seat (or of seat 1) in the order the registry walks them.
    struct Queue {
        int32_t                  seat;
        std::vector<std::string> items;
        float                    progress;
    };
    struct Case {
        std::string        name;
        std::vector<Queue> before;
        std::string        cancel;
        std::vector<Queue> after;
        int32_t            refund;
    };
    // With A, B, A the last A goes and the front one keeps its 2.0 of progress. With A, B, B the
    // only A is the one in production, so B moves up and progress starts again at 0. One command
    // takes one item from the first own queue that holds it, even when a later queue holds it too.
    const std::vector<Case> cases = {
        {"the unit in production", {{0, {"A"}, 3.5f}}, "A", {{0, {}, 0.0f}}, 300},
        {"the last of several", {{0, {"A", "B", "A"}, 2.0f}}, "A", {{0, {"A", "B"}, 2.0f}}, 300},
        {"the front when it is the only one", {{0, {"A", "B", "B"}, 2.0f}}, "A", {{0, {"B", "B"}, 0.0f}}, 300},
        {"one item per command", {{0, {"B"}, 1.0f}, {0, {"A", "A"}, 1.0f}, {0, {"A"}, 1.0f}}, "A",
         {{0, {"B"}, 1.0f}, {0, {"A"}, 1.0f}, {0, {"A"}, 1.0f}}, 300},
        {"another seat's queue", {{1, {"A"}, 1.0f}, {0, {"B", "A"}, 1.0f}}, "A",
         {{1, {"A"}, 1.0f}, {0, {"B"}, 1.0f}}, 300},
        {"a unit no queue holds", {{0, {"B"}, 1.0f}, {1, {"A"}, 1.0f}}, "A", {{0, {"B"}, 1.0f}, {1, {"A"}, 1.0f}},
         0},
        {"no unit named", {{0, {"A"}, 1.0f}}, "", {{0, {"A"}, 1.0f}}, 0},
    };
    for (const Case& c : cases) {
        SimWorld    s;
        MatchWorld& w = *s.world;
        UnitDef&    a = test::addUnit(s.rules, "A");
        UnitDef&    b = test::addUnit(s.rules, "B");
        a.Cost        = 300;
        // Unequal to A's cost, so a refund worked out from the wrong item would leave 1500 and not
        // 1300.
        b.Cost        = 500;
        // Turns the ids of the table into pointers to this case's definitions, which exist only
        // once the world is made. Anything that is not A becomes B.
        auto defs     = [&](const std::vector<std::string>& ids) {
            std::vector<const UnitDef*> out;
            for (const std::string& id : ids) out.push_back(id == "A" ? &a : &b);
            return out;
        };
        for (size_t i = 0; i < c.before.size(); ++i) {
            const Entity f = w.registry.create();
            w.registry.emplace<Owner>(f);
            w.registry.emplace<ProductionQueue>(f);
        }
        // Filled in walking order, so that the table reads in the registry's order.
        const std::vector<Entity> walk = w.registry.view<ProductionQueue>().entities();
        for (size_t i = 0; i < walk.size(); ++i) {
            w.registry.get<Owner>(walk[i]).seat      = c.before[i].seat;
            w.registry.get<ProductionQueue>(walk[i]) = {defs(c.before[i].items), c.before[i].progress};
        }
        w.seats[0].money = 1000;
        w.seats[1].money = 1000;

        Command cmd;
        cmd.kind = CommandKind::CancelUnit;
        cmd.seat = 0;
        // An empty name in the table stands for a command without a unit, which must cancel
        // nothing and pay nothing.
        cmd.unit = c.cancel.empty() ? nullptr : (c.cancel == "A" ? &a : &b);
        w.pendingCommands.push_back(cmd);
        w.executeCommands();

        for (size_t i = 0; i < walk.size(); ++i) {
            const ProductionQueue& q = w.registry.get<ProductionQueue>(walk[i]);
            EXPECT_EQ(q.queue, defs(c.after[i].items)) << c.name << ", queue " << i;
            EXPECT_EQ(q.progress, c.after[i].progress) << c.name << ", queue " << i;
        }
        EXPECT_EQ(w.seats[0].money, 1000 + c.refund) << c.name;
        // The other seat starts with the same sum, so a refund paid to the wrong seat shows here.
        EXPECT_EQ(w.seats[1].money, 1000) << c.name;
    }
}

TEST(Commands, PingKeepsThreePerSeatAndTellsTheFrame) {
    SimWorld    s;
    MatchWorld& w = *s.world;
    w.tickCount   = 40;
    // Only queues the ping. Nothing happens until executeCommands, so several can go into one run.
    auto ping     = [&](int32_t seat, int32_t kind, glm::vec2 point) {
        Command c;
        c.kind  = CommandKind::Ping;
        c.seat  = seat;
        c.ping  = kind;
        c.point = point;
        w.pendingCommands.push_back(c);
    };
    ping(0, 0, {10.0f, 10.0f});
    ping(1, 1, {20.0f, 20.0f});
    ping(0, 1, {30.0f, 30.0f});
    ping(0, 2, {40.0f, 40.0f});
    ping(0, 3, {50.0f, 50.0f});   // no such kind
    ping(0, -1, {50.0f, 50.0f});  // no such kind
    w.executeCommands();
    ping(0, 2, {60.0f, 70.0f});   // the fourth of seat 0 drops its oldest
    w.executeCommands();

    // Seat 0 had pings at 10, 30 and 40 after the first run; the one at 60 makes four, so that at
    // 10 goes. Seat 1's ping does not count towards the limit and now stands first, as the oldest
    // left.
    const std::vector<glm::vec2> points = {{20.0f, 20.0f}, {30.0f, 30.0f}, {40.0f, 40.0f}, {60.0f, 70.0f}};
    const std::vector<int32_t>   seats  = {1, 0, 0, 0};
    ASSERT_EQ(w.pings.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(w.pings[i].point, points[i]) << i;
        EXPECT_EQ(w.pings[i].seat, seats[i]) << i;
        EXPECT_EQ(w.pings[i].tick, 40u) << i;
    }
    // Four good pings in the first run and one in the second make five. The two of unknown kind
    // tell nothing, and the ping dropped from the list keeps its event.
    ASSERT_EQ(w.events.size(), 5u);
    const MatchEvent& last = w.events.back();
    EXPECT_EQ(last.kind, EventPing);
    // The point's second coordinate is z on the map, and the height between them comes from the
    // terrain.
    EXPECT_EQ(last.position, glm::vec3(60.0f, w.terrain.groundHeightAt(60.0f, 70.0f), 70.0f));
    EXPECT_EQ(last.owner, 0);
    EXPECT_EQ(last.value, 2);
}

TEST(Commands, FormationSetsOrRemovesThePickOfUnits) {
    struct Case {
        int32_t formation;
        int32_t t1, t2;  // picks afterwards, -1 none; t1 had 2, t2 none
    };
    // Kind 0 takes the pick away, since no pick already means Block. Kinds 1 to 4 are set on both
    // tanks. For 5, -1 and 300 the old state remains: 2 on t1 and none on t2.
    const std::vector<Case> cases = {
        {0, -1, -1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 2, -1}, {-1, 2, -1}, {300, 2, -1},
    };
    for (const Case& c : cases) {
        CmdScene sc;
        sc.r.emplace<FormationPick>(sc.factory, uint8_t(4));  // not a unit: left alone
        Command cmd   = sc.command(CommandKind::Formation);
        cmd.formation = c.formation;
        sc.run(cmd);
        const auto pick = [&](Entity e) {
            const FormationPick* p = sc.r.tryGet<FormationPick>(e);
            return p ? int32_t(p->kind) : -1;
        };
        EXPECT_EQ(pick(sc.t1), c.t1) << c.formation;
        EXPECT_EQ(pick(sc.t2), c.t2) << c.formation;
        EXPECT_EQ(pick(sc.factory), 4) << c.formation;
        // The scene gave the enemy a pick of 1, and being listed must not change it.
        EXPECT_EQ(pick(sc.enemy), 1) << c.formation;
    }
}

TEST(Commands, RunInListOrderAndLeaveAppendsTheSeat) {
    CmdScene sc;
    const auto formation = [&](int32_t kind) {
        Command c   = sc.command(CommandKind::Formation);
        c.formation = kind;
        return c;
    };
    Command leave2 = sc.command(CommandKind::Leave);
    leave2.seat    = 2;
    // Seat 2 is put before seat 0, so the expected list shows that seats are appended and not
    // sorted. Of the two formations the later one must win, which leaves t1 with 4.
    sc.w.pendingCommands = {leave2, formation(1), formation(4), sc.command(CommandKind::Leave)};
    sc.w.executeCommands();
    EXPECT_TRUE(sc.w.pendingCommands.empty());
    EXPECT_EQ(sc.w.leavingSeats, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(sc.r.get<FormationPick>(sc.t1).kind, 4);
    // Leaving kills nothing at once; the tick does at its end.
    EXPECT_GT(sc.r.get<Health>(sc.t1).hp, 0.0f);
}

}  // namespace
}  // namespace bkn
