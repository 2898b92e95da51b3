// Twenty tanks of one seat driven across Proving by Move commands, out in a
// block and back in a line: every move ends, no tank stands on ground its class
// may not, the group arrives where its goals are, the line ends facing its way,
// and a second run of the same orders is the same tick by tick.

#include "sim/match_world.h"
#include "world/world_build.h"

#include "base/det_math.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "sim/match_record.h"
#include "world_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr int32_t  kProvingTanks      = 20;
constexpr int32_t  kProvingSeat       = 0;
constexpr uint64_t kProvingMoveLimit  = 5400;  // ticks from the command to the last move's end
constexpr uint64_t kProvingSettleLimit = 600;  // ticks to stop and turn to the formation's facing
// Open ground above the river and a point 500 m from it short of Aldbury; the way
// between passes a supply cache.
const glm::vec2 kProvingFrom(700.0f, 320.0f);
const glm::vec2 kProvingTo(400.0f, 720.0f);

// ---------------------------------------------------------------------------
// The tick-by-tick hash of every unit
// ---------------------------------------------------------------------------

// Positions, headings, speeds, health and orders of every unit, in view order.
uint32_t provingUnitsHash(Registry& registry) {
    test::ByteHash h;
    registry.view<Transform, Unit>().each([&](Entity e, Transform& t, Unit& u) {
        h.value(e);
        h.value(t.x);
        h.value(t.y);
        h.value(t.z);
        h.value(t.yaw);
        h.value(u.speed);
        if (const Health* health = registry.tryGet<Health>(e)) h.value(health->hp);
        if (const MoveOrder* m = registry.tryGet<MoveOrder>(e)) {
            h.value(m->goal);
            h.value(m->attackMove);
            h.value(m->bestRemaining);
            h.value(m->stuckTicks);
            h.value(m->formationId);
            h.value(m->groupSpeed);
        } else {
            h.value(uint8_t{0xAA});
        }
        if (const Path* p = registry.tryGet<Path>(e)) {
            h.value(p->points.size());
            for (const glm::vec2& point : p->points) h.value(point);
            h.value(p->next);
            h.value(p->goal);
            h.value(p->moveClass);
            h.value(p->partial);
        } else {
            h.value(uint8_t{0xBB});
        }
        if (const FaceOnArrival* f = registry.tryGet<FaceOnArrival>(e)) h.value(f->heading);
        if (const AttackOrder* a = registry.tryGet<AttackOrder>(e)) h.value(a->target);
    });
    return h.h;
}

// ---------------------------------------------------------------------------
// Two legs: out in a block, back in a line
// ---------------------------------------------------------------------------

struct ProvingLeg {
    FormationKind formation    = FormationKind::Block;
    glm::vec2     target       = glm::vec2(0.0f);
    float         facing       = 0.0f;  // from the tanks' centroid toward the target
    bool          goalsGiven   = false; // every tank had a MoveOrder after the command's tick
    uint64_t      moveTicks    = 0;     // from the command's tick to the last move's end
    bool          ended        = false;
    bool          settled      = false; // stopped, and turned where a facing was asked
    glm::vec2     meanGoal     = glm::vec2(0.0f);
    glm::vec2     meanEnd      = glm::vec2(0.0f);
    float         worstFacing  = 0.0f;  // the largest turn left to the facing at the end
};

struct ProvingRun {
    bool                  pointsOpen = false;  // both points open to tanks and one reachable from the other
    std::vector<uint32_t> hashes;              // one per tick
    std::string           firstBlocked;  // the first tank found on blocked ground, if any
    ProvingLeg            legs[2];
};

class ProvingDrive {
public:
    ProvingDrive() : world_(std::make_unique<MatchWorld>(test::shippedRules())) {
        const MapDef* map = test::shippedRules().findMap("Proving");
        EXPECT_NE(map, nullptr);
        if (!map) return;
        world_->playerCount = 2;
        buildMatchWorld(*world_, map->seed, false, map->widthCells, map);
        tank_ = test::shippedRules().units.find("T72B");
        EXPECT_NE(tank_, nullptr);
    }

    bool ready() const { return tank_ != nullptr && !world_->terrain.heights.empty(); }
    MatchWorld& world() { return *world_; }

    // Twenty tanks in four rows of five facing the target, each on open ground.
    void placeTanks(glm::vec2 at, glm::vec2 toward) {
        const glm::vec2 d    = glm::normalize(toward - at);
        const glm::vec2 side = glm::vec2(d.y, -d.x);
        const float     yaw  = detAtan2(d.x, d.y);
        for (int32_t i = 0; i < kProvingTanks; ++i) {
            const glm::vec2 spot =
                at + side * (10.0f * static_cast<float>(i % 5 - 2)) - d * (12.0f * static_cast<float>(i / 5));
            tanks_.push_back(world_->createUnit(*tank_, kProvingSeat,
                                                world_->navGrid.nearestPassable(spot, tank_->moveClass()), yaw));
        }
    }

    void drive(ProvingLeg& leg, ProvingRun& run) {
        Registry& registry = world_->registry;
        glm::vec2 centroid(0.0f);
        for (const Entity e : tanks_) {
            const Transform& t = registry.get<Transform>(e);
            centroid += glm::vec2(t.x, t.z) / static_cast<float>(kProvingTanks);
        }
        leg.facing = detAtan2(leg.target.x - centroid.x, leg.target.y - centroid.y);

        Command pick;
        pick.kind      = CommandKind::Formation;
        pick.seat      = kProvingSeat;
        pick.units     = tanks_;
        pick.formation = static_cast<int32_t>(leg.formation);
        Command move;
        move.kind  = CommandKind::Move;
        move.seat  = kProvingSeat;
        move.units = tanks_;
        move.point = leg.target;
        world_->pendingCommands = {pick, move};
        step(run);

        leg.goalsGiven = true;
        for (const Entity e : tanks_) {
            const MoveOrder* order = registry.tryGet<MoveOrder>(e);
            leg.goalsGiven         = leg.goalsGiven && order != nullptr;
            if (order) leg.meanGoal += order->goal / static_cast<float>(kProvingTanks);
        }
        for (leg.moveTicks = 1; leg.moveTicks <= kProvingMoveLimit && moving(); ++leg.moveTicks) step(run);
        leg.ended = !moving();
        for (uint64_t t = 0; t < kProvingSettleLimit && !settled(); ++t) step(run);
        leg.settled = settled();

        for (const Entity e : tanks_) {
            const Transform& t = registry.get<Transform>(e);
            leg.meanEnd += glm::vec2(t.x, t.z) / static_cast<float>(kProvingTanks);
            leg.worstFacing = std::max(leg.worstFacing, std::abs(wrapAngle(t.yaw - leg.facing)));
        }
    }

private:
    std::unique_ptr<MatchWorld> world_;
    const UnitDef*              tank_ = nullptr;
    std::vector<Entity>         tanks_;

    bool moving() const {
        for (const Entity e : tanks_)
            if (world_->registry.allOf<MoveOrder>(e)) return true;
        return false;
    }

    bool settled() const {
        for (const Entity e : tanks_)
            if (world_->registry.get<Unit>(e).speed != 0.0f || world_->registry.anyOf<MoveOrder, FaceOnArrival>(e))
                return false;
        return true;
    }

    void step(ProvingRun& run) {
        world_->tick(kTickSeconds);
        world_->events.clear();
        run.hashes.push_back(provingUnitsHash(world_->registry));
        if (!run.firstBlocked.empty()) return;
        for (size_t i = 0; i < tanks_.size(); ++i) {
            const Transform& t = world_->registry.get<Transform>(tanks_[i]);
            if (!world_->navGrid.blockedAt({t.x, t.z}, tank_->moveClass())) continue;
            std::ostringstream where;
            where << "tank " << i << " at " << t.x << " " << t.z << " on tick " << world_->tickCount;
            run.firstBlocked = where.str();
            return;
        }
    }
};

ProvingRun driveOutAndBack() {
    ProvingRun  run;
    ProvingDrive drive;
    if (!drive.ready()) return run;
    NavGrid& grid  = drive.world().navGrid;
    run.pointsOpen = !grid.blockedAt(kProvingFrom, MoveGround) && !grid.blockedAt(kProvingTo, MoveGround) &&
                     grid.canReach(kProvingFrom, kProvingTo, 3.0f, MoveGround);
    drive.placeTanks(kProvingFrom, kProvingTo);
    run.legs[0].formation = FormationKind::Block;
    run.legs[0].target    = kProvingTo;
    drive.drive(run.legs[0], run);
    run.legs[1].formation = FormationKind::Line;
    run.legs[1].target    = kProvingFrom;
    drive.drive(run.legs[1], run);
    return run;
}

TEST(ProvingMoves, TwentyTanksDriveOutInABlockAndBackInALineTheSameEveryRun) {
    ASSERT_NEAR(glm::length(kProvingTo - kProvingFrom), 500.0f, 1e-3f);
    const ProvingRun first = driveOutAndBack();
    ASSERT_TRUE(first.pointsOpen);
    ASSERT_FALSE(first.hashes.empty());
    for (const ProvingLeg& leg : first.legs) {
        const int kind = static_cast<int>(leg.formation);
        EXPECT_TRUE(leg.goalsGiven) << kind;
        EXPECT_TRUE(leg.ended) << kind << ": moves left after " << kProvingMoveLimit << " ticks";
        EXPECT_TRUE(leg.settled) << kind;
        EXPECT_LE(glm::length(leg.meanEnd - leg.meanGoal), 5.0f)
            << kind << ": ends about " << leg.meanEnd.x << " " << leg.meanEnd.y << ", goals about " << leg.meanGoal.x
            << " " << leg.meanGoal.y;
        if (leg.formation == FormationKind::Line) {
            EXPECT_LE(leg.worstFacing, 0.02f) << kind;
        }
    }
    EXPECT_EQ(first.firstBlocked, "");

    const ProvingRun second = driveOutAndBack();
    ASSERT_EQ(second.hashes.size(), first.hashes.size());
    for (size_t i = 0; i < first.hashes.size(); ++i)
        ASSERT_EQ(second.hashes[i], first.hashes[i]) << "the runs part on tick " << i + 1;
}

}  // namespace
}  // namespace bkn
