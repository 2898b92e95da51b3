// Jets on an attack-move, on flat ground with the shipped rules and every phase
// of the tick: two Strikers sent over six enemy T-72Bs spread 30 m apart drop
// every bomb they carry from whatever side they come, as they do when told to
// attack one of the tanks; a Striker holds the tank it acquired while it turns
// for its pass, and with its target gone flies its laps round the goal again
// with the bomb it kept.

#include "sim_fixture.h"

#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/jets.h"
#include "sim/match_record.h"
#include "sim/match_event.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace bkn {
namespace {

constexpr int32_t  kStrikeSeat  = 0;
constexpr int32_t  kTankSeat    = 1;
// A minute of play: the Strikers come from 500 m away and have 80 s of fuel
// without a base.
constexpr uint64_t kStrikeTicks     = 1800;
constexpr int32_t  kStrikeFallTicks = 90;     // the last bombs' fall
constexpr float    kStrikeTankGap   = 30.0f;  // m between tanks, a spread company
const glm::vec2    kStrikeGoal(512.0f, 512.0f);

// A 1024 m flat world with the shipped rules and fog, two seats.
struct StrikeWorld {
    std::unique_ptr<MatchWorld> world;
    const UnitDef*              striker = nullptr;
    const UnitDef*              tank    = nullptr;
    std::vector<Entity>         jets;
    std::vector<Entity>         tanks;
    int32_t                     bombs  = 0;     // shot events of the Strikers' weapon
    float                       damage = 0.0f;  // health the tanks lost

    StrikeWorld() : world(std::make_unique<MatchWorld>(test::shippedRules())) {
        world->playerCount = 2;
        test::layFlatGround(*world, 512, 512);
        striker = world->rules.findUnit("Striker");
        tank    = world->rules.findUnit("T72B");
    }

    // Six tanks in two rows of three round the goal, facing south.
    void placeTanks() {
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t col = 0; col < 3; ++col) {
                const glm::vec2 at = kStrikeGoal + kStrikeTankGap * glm::vec2(float(col - 1), float(row) - 0.5f);
                tanks.push_back(world->createUnit(*tank, kTankSeat, at, 3.14159265f));
            }
    }
    // Strikers aloft at their height and speed, 500 m from the goal and 30 m
    // apart, coming from the heading; no base.
    void launchJets(int32_t count, float heading) {
        const glm::vec2 ahead(std::sin(heading), std::cos(heading));
        const glm::vec2 right(ahead.y, -ahead.x);
        for (int32_t i = 0; i < count; ++i) {
            const glm::vec2 at = kStrikeGoal - 500.0f * ahead + (30.0f * float(i) - 15.0f) * right;
            const Entity    e  = world->createUnit(*striker, kStrikeSeat, at, heading);
            world->registry.get<Transform>(e).y = striker->FlyHeight;
            world->registry.get<Unit>(e).speed  = striker->MaxSpeed;
            jets.push_back(e);
        }
    }
    void order(CommandKind kind) {
        Command c;
        c.kind  = kind;
        c.seat  = kStrikeSeat;
        c.units = jets;
        c.point = kStrikeGoal;
        if (kind == CommandKind::Attack) c.target = tanks.front();
        world->pendingCommands.push_back(c);
    }
    float tankHealth() const {
        float sum = 0.0f;
        for (const Entity e : tanks)
            if (const Health* h = world->registry.tryGet<Health>(e)) sum += h->hp;
        return sum;
    }
    void tick() {
        const float before = tankHealth();
        world->tick(kTickSeconds);
        for (const MatchEvent& ev : world->events)
            if (ev.kind == EventShot && ev.weapon == striker->primaryWeapon) ++bombs;
        world->events.clear();
        damage += before - tankHealth();
    }
    // Bombs the Strikers still carry.
    int32_t bombsLeft() const {
        int32_t left = 0;
        for (const Entity e : jets)
            if (const Jet* jet = world->registry.tryGet<Jet>(e)) left += jet->rounds[0];
        return left;
    }
};

struct StrikeCase {
    const char* name;
    CommandKind kind;
    float       heading;  // the Strikers come flying this way
};

const StrikeCase kStrikeCases[] = {
    {"AttackMove from the south", CommandKind::AttackMove, 0.0f},
    {"AttackMove from the south-west", CommandKind::AttackMove, 0.7f},
    {"AttackMove from the west", CommandKind::AttackMove, 1.5707964f},
    {"AttackMove from the north-west", CommandKind::AttackMove, 2.5f},
    {"Attack the first tank from the south-west", CommandKind::Attack, 0.7f},
};

TEST(JetAttackMove, TwoStrikersOverSixTanksDropEveryBomb) {
    for (const StrikeCase& c : kStrikeCases) {
        SCOPED_TRACE(c.name);
        StrikeWorld s;
        ASSERT_NE(s.striker, nullptr);
        ASSERT_NE(s.tank, nullptr);
        ASSERT_NE(s.striker->primaryWeapon, nullptr);
        s.placeTanks();
        s.launchJets(2, c.heading);
        const int32_t carried = s.bombsLeft();
        ASSERT_EQ(carried, 2 * s.striker->primaryWeapon->Ammo);
        s.order(c.kind);
        while (s.world->tickCount < kStrikeTicks && s.bombs < carried) s.tick();
        EXPECT_EQ(s.bombs, carried) << "after " << s.world->tickCount << " ticks";
        EXPECT_EQ(s.bombsLeft(), 0);
        for (int32_t t = 0; t < kStrikeFallTicks; ++t) s.tick();
        EXPECT_GT(s.damage, 0.0f);
    }
}

TEST(JetAttackMove, AStrikerHoldsItsTargetForItsPassAndWithItGoneCirclesTheGoalAgain) {
    StrikeWorld s;
    ASSERT_NE(s.striker, nullptr);
    ASSERT_NE(s.tank, nullptr);
    s.placeTanks();
    s.launchJets(1, 0.7f);
    s.order(CommandKind::AttackMove);
    const Entity jet = s.jets.front();
    Registry&    r   = s.world->registry;

    // Turning back for its pass it holds a tank farther off than it sees, which
    // nothing but a held target can be.
    const float far    = s.striker->Sight + 20.0f;
    bool        heldOut = false;
    while (s.world->tickCount < kStrikeTicks && !heldOut) {
        s.tick();
        const Turret&    turret = r.get<Turret>(jet);
        const Transform* aim    = r.tryGet<Transform>(turret.target);
        const Transform& at     = r.get<Transform>(jet);
        heldOut = aim && std::hypot(aim->x - at.x, aim->z - at.z) > far;
    }
    ASSERT_TRUE(heldOut) << "no target held " << far << " m off after " << s.world->tickCount << " ticks";

    // Every tank goes; the Striker keeps its order and the bombs it has left.
    for (const Entity e : s.tanks)
        if (Health* h = r.tryGet<Health>(e)) h->hp = 0.0f;
    const int32_t left = s.bombsLeft();
    float         laps = r.get<Jet>(jet).orbitTurned;
    for (int32_t t = 0; t < 900; ++t) {
        s.tick();
        ASSERT_TRUE(r.valid(jet));
        laps = std::max(laps, r.get<Jet>(jet).orbitTurned);
    }
    EXPECT_EQ(r.get<Turret>(jet).target, kNullEntity);
    const MoveOrder* move = r.tryGet<MoveOrder>(jet);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->attackMove, 1);
    EXPECT_GE(left, 1);
    EXPECT_EQ(s.bombsLeft(), left);
    EXPECT_GT(laps, 3.14159265f);  // half a lap at least in 30 s
    const Transform& at = r.get<Transform>(jet);
    EXPECT_LT(std::hypot(at.x - kStrikeGoal.x, at.z - kStrikeGoal.y), 250.0f);
}

}  // namespace
}  // namespace bkn
