// Twenty tanks driven 540 m across Proving in a Line, a Column and a Block: the
// formation's pace keeps them together without slowing the whole group, so the
// three moves take about as long.

#include "sim/match_world.h"
#include "world/world_build.h"

#include "base/det_math.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/match_record.h"
#include "world_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bkn {
namespace {

constexpr int32_t  kPaceTanks     = 20;
constexpr uint64_t kPaceTickLimit = 9000;  // five minutes of game time
constexpr float    kPaceArrival   = 3.0f;  // metres from its goal a tank may stop, pressed by its neighbours
// Open ground above the river, and 540 m from it toward Aldbury.
const glm::vec2 kPaceFrom(700.0f, 320.0f);
const glm::vec2 kPaceTo(376.0f, 752.0f);

struct PaceDrive {
    uint64_t ticks       = 0;     // from the Move command to the end of the last move, or the limit
    float    farthestEnd = 0.0f;  // metres between a tank's goal and where it stopped
};

PaceDrive driveInFormation(FormationKind kind) {
    PaceDrive drive;
    const MapDef* map = test::shippedRules().findMap("Proving");
    const UnitDef* tank = test::shippedRules().units.find("T72B");
    EXPECT_NE(map, nullptr);
    EXPECT_NE(tank, nullptr);
    if (!map || !tank) return drive;
    MatchWorld world(test::shippedRules());
    world.playerCount = 2;
    buildMatchWorld(world, map->seed, false, map->widthCells, map);

    // Four rows of five facing the target, 10 m apart across and 12 m between rows.
    const glm::vec2 d    = glm::normalize(kPaceTo - kPaceFrom);
    const glm::vec2 side = glm::vec2(d.y, -d.x);
    std::vector<Entity> tanks;
    for (int32_t i = 0; i < kPaceTanks; ++i) {
        const glm::vec2 spot = kPaceFrom + side * (10.0f * static_cast<float>(i % 5 - 2)) -
                               d * (12.0f * static_cast<float>(i / 5));
        tanks.push_back(
            world.createUnit(*tank, 0, world.navGrid.nearestPassable(spot, tank->moveClass()), detAtan2(d.x, d.y)));
    }
    Command pick;
    pick.kind      = CommandKind::Formation;
    pick.seat      = 0;
    pick.units     = tanks;
    pick.formation = static_cast<int32_t>(kind);
    Command move;
    move.kind             = CommandKind::Move;
    move.seat             = 0;
    move.units            = tanks;
    move.point            = kPaceTo;
    world.pendingCommands = {pick, move};
    const auto moving = [&] {
        return std::any_of(tanks.begin(), tanks.end(), [&](Entity e) { return world.registry.allOf<MoveOrder>(e); });
    };
    world.tick(kTickSeconds);
    world.events.clear();
    std::vector<glm::vec2> goals;
    for (const Entity e : tanks) {
        const MoveOrder* order = world.registry.tryGet<MoveOrder>(e);
        goals.push_back(order ? order->goal : glm::vec2(-1.0e6f));
    }
    for (drive.ticks = 1; moving() && drive.ticks < kPaceTickLimit; ++drive.ticks) {
        world.tick(kTickSeconds);
        world.events.clear();
    }
    for (size_t i = 0; i < tanks.size(); ++i) {
        const Transform& t = world.registry.get<Transform>(tanks[i]);
        drive.farthestEnd  = std::max(drive.farthestEnd, glm::distance(glm::vec2(t.x, t.z), goals[i]));
    }
    return drive;
}

TEST(ProvingFormationPace, LineColumnAndBlockEndWithinATimeOfEachOther) {
    ASSERT_NEAR(glm::length(kPaceTo - kPaceFrom), 540.0f, 0.5f);
    struct Case {
        const char*   name;
        FormationKind kind;
        uint64_t      ticks = 0;
    };
    Case cases[] = {{"Line", FormationKind::Line}, {"Column", FormationKind::Column}, {"Block", FormationKind::Block}};
    uint64_t fastest = kPaceTickLimit, slowest = 0;
    for (Case& c : cases) {
        const PaceDrive drive = driveInFormation(c.kind);
        c.ticks               = drive.ticks;
        EXPECT_LT(c.ticks, kPaceTickLimit) << c.name << ": moves left at the limit";
        // Every tank arrived: a move that gave up on the way would end early.
        EXPECT_LE(drive.farthestEnd, kPaceArrival) << c.name << " " << drive.farthestEnd;
        fastest = std::min(fastest, c.ticks);
        slowest = std::max(slowest, c.ticks);
    }
    // 540 m at the tanks' 10 m/s is 1620 ticks; a group takes longer, every shape alike.
    EXPECT_LE(static_cast<double>(slowest), 1.3 * static_cast<double>(fastest))
        << "Line " << cases[0].ticks << ", Column " << cases[1].ticks << ", Block " << cases[2].ticks << " ticks";
}

}  // namespace
}  // namespace bkn
