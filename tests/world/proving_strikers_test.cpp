// Two Strikers from an Airfield on Proving, sent at six enemy T-72Bs spread on
// the dry ground west of it, drop every bomb they carry within a bounded time,
// whether told to AttackMove to the tanks (to their middle, or to a point
// beside them) or to Attack one of them, and the tanks lose health to them.

#include "sim/match_world.h"
#include "world/world_build.h"

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/jets.h"
#include "sim/match_record.h"
#include "sim/match_event.h"
#include "world_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace bkn {
namespace {

constexpr int32_t  kStrikeSeat = 0;
constexpr int32_t  kTankSeat   = 1;
// Take-off, 300 m out and their passes: every case drops the last bomb by about
// tick 1000; the limit leaves room for more passes.
constexpr uint64_t kStrikeTickLimit = 2700;
constexpr int32_t  kStrikeFallTicks = 90;     // the last bombs' fall
constexpr float    kStrikeTankGap   = 30.0f;  // m between tanks, a spread company
// The Airfield of the jet sorties on the low dry ground west of the sea, and the
// tanks 300 m west of it, in two rows across the jets' way.
const glm::vec2 kStrikeBase(720.0f, 400.0f);
const glm::vec2 kStrikeTanks(420.0f, 400.0f);

struct StrikeCase {
    const char* name;
    CommandKind kind;
    glm::vec2   point;  // of the order, from the tanks' middle
};

const StrikeCase kStrikeCases[] = {
    {"AttackMove to the tanks' middle", CommandKind::AttackMove, {0.0f, 0.0f}},
    {"AttackMove to a point 50 m beside the tanks", CommandKind::AttackMove, {0.0f, 50.0f}},
    {"Attack the first tank", CommandKind::Attack, {0.0f, 0.0f}},
};

struct StrikeRun {
    bool     ready    = false;
    int32_t  carried  = 0;  // bombs aboard at the start
    int32_t  dropped  = 0;  // shot events of the Strikers' weapon
    int32_t  left     = 0;  // bombs aboard at the end
    float    damage   = 0.0f;
    bool     dryTanks = true;
    uint64_t ticks    = 0;  // when the last bomb fell, else the limit
};

class StrikeWorld {
public:
    explicit StrikeWorld(const StrikeCase& strike)
        : strike_(strike), rules_(test::shippedRules()), world_(std::make_unique<MatchWorld>(rules_)) {}

    StrikeRun run() {
        StrikeRun out;
        if (!build(out)) return out;
        out.ready   = true;
        out.carried = bombsAboard();

        Command c;
        c.kind  = strike_.kind;
        c.seat  = kStrikeSeat;
        c.units = jets_;
        c.point = kStrikeTanks + strike_.point;
        if (strike_.kind == CommandKind::Attack) c.target = tanks_.front();
        world_->pendingCommands.push_back(c);

        const float health = tankHealth();
        while (out.dropped < out.carried && world_->tickCount < kStrikeTickLimit) tick(out);
        out.ticks = world_->tickCount;
        for (int32_t t = 0; t < kStrikeFallTicks; ++t) tick(out);
        out.left   = bombsAboard();
        out.damage = health - tankHealth();
        return out;
    }

private:
    const StrikeCase&           strike_;
    const Rules&                rules_;
    std::unique_ptr<MatchWorld> world_;
    const UnitDef*              striker_ = nullptr;
    Entity                      base_    = kNullEntity;
    std::vector<Entity>         jets_;
    std::vector<Entity>         tanks_;

    bool build(StrikeRun& out) {
        MatchWorld&        w        = *world_;
        const MapDef*      map      = rules_.findMap("Proving");
        const BuildingDef* airfield = rules_.findBuilding("Airfield");
        const UnitDef*     tank     = rules_.findUnit("T72B");
        striker_                    = rules_.findUnit("Striker");
        if (!map || !airfield || !tank || !striker_ || !striker_->primaryWeapon) return false;
        w.playerCount = 2;
        buildMatchWorld(w, map->seed, false, map->widthCells, map);
        base_ = w.createStructure(kStrikeSeat, *airfield, kStrikeBase, true, 0);
        for (int32_t i = 0; i < 2; ++i) {
            const Entity e = w.createUnit(*striker_, kStrikeSeat, kStrikeBase, 0.0f);
            if (!w.homeJet(e, base_)) return false;
            park(e);
            jets_.push_back(e);
        }
        // Two rows of three, facing the Airfield.
        for (int32_t row = 0; row < 2; ++row) {
            for (int32_t col = 0; col < 3; ++col) {
                const glm::vec2 at  = kStrikeTanks + kStrikeTankGap * glm::vec2(float(row) - 0.5f, float(col - 1));
                const bool      dry = w.terrain.waterLevelAt(at.x, at.y) < w.terrain.heightAt(at.x, at.y);
                out.dryTanks        = out.dryTanks && dry;
                tanks_.push_back(w.createUnit(*tank, kTankSeat, at, 1.5707964f));
            }
        }
        return true;
    }

    void park(Entity e) { test::parkJetOnSlot(*world_, base_, e); }

    int32_t bombsAboard() const {
        int32_t n = 0;
        for (const Entity e : jets_)
            if (const Jet* jet = world_->registry.tryGet<Jet>(e)) n += jet->rounds[0];
        return n;
    }
    float tankHealth() const {
        float sum = 0.0f;
        for (const Entity e : tanks_)
            if (const Health* h = world_->registry.tryGet<Health>(e)) sum += h->hp;
        return sum;
    }
    void tick(StrikeRun& out) {
        world_->tick(kTickSeconds);
        for (const MatchEvent& ev : world_->events)
            if (ev.kind == EventShot && ev.weapon == striker_->primaryWeapon) ++out.dropped;
        world_->events.clear();
    }
};

TEST(ProvingStrikers, TwoStrikersSentAtSixTanksDropEveryBomb) {
    for (const StrikeCase& strike : kStrikeCases) {
        SCOPED_TRACE(strike.name);
        const StrikeRun run = StrikeWorld(strike).run();
        ASSERT_TRUE(run.ready);
        EXPECT_TRUE(run.dryTanks);
        EXPECT_EQ(run.carried, 4);
        EXPECT_EQ(run.dropped, run.carried) << "by tick " << run.ticks;
        EXPECT_EQ(run.left, 0);
        EXPECT_LT(run.ticks, kStrikeTickLimit);
        EXPECT_GT(run.damage, 0.0f);
    }
}

}  // namespace
}  // namespace bkn
