// Where a match start leaves the camera, and a mission named by the options.

#include "match_start.h"

#include "base/numbers.h"
#include "log_lines.h"
#include "sim/mission_runtime.h"

#include <functional>

namespace bkn {
namespace {

using test::MatchStartData;

class MatchStartCamera : public MatchStartData {};
class MatchStartMission : public MatchStartData {};

TEST_F(MatchStartCamera, TheCameraByTheStart) {
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        glm::vec2                  offset;  // from the local start; NaN x: the ground's centre
        float                      distance, yawDegrees;  // 0: as it was
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"a skirmish", [](Game&) {}, {0.0f, 0.0f}, 0.0f, 0.0f},
        {"a showcase", [](Game& g) { g.options.showcase = true; }, {7.0f, 2.0f}, 66.0f, 15.0f},
        {"a stress battle", [](Game& g) { g.options.stressCount = 2; }, {nan, 0.0f}, 160.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = skirmishOn("Duo");
        game->options.startTilt = 12.0f;
        game->camera.distance = game->camera.distanceTarget = 55.0f;
        game->camera.yaw = 0.25f;
        c.set(*game);
        game->startMatch();
        const glm::vec2 want = std::isnan(c.offset.x) ? game->renderer.mapSize * 0.5f : game->world->starts[0] + c.offset;
        EXPECT_EQ(game->camera.focus, want);
        EXPECT_EQ(game->camera.distance, c.distance > 0.0f ? c.distance : 55.0f);
        EXPECT_EQ(game->camera.distanceTarget, c.distance > 0.0f ? c.distance : 55.0f);
        EXPECT_FLOAT_EQ(game->camera.yaw, c.yawDegrees > 0.0f ? degreesToRadians(c.yawDegrees) : 0.25f);
        EXPECT_FLOAT_EQ(game->camera.tilt, degreesToRadians(12.0f));
        EXPECT_FALSE(game->camera.smoothGround);
    }
    // The backdrop's staged battle takes its own tilt and a smoothed ground.
    auto backdrop = skirmishOn("Duo");
    backdrop->options.mainMenuAtStart = backdrop->menuBackdrop = true;
    backdrop->options.startTilt = 12.0f;
    backdrop->startMatch();
    ASSERT_TRUE(backdrop->menuBattleStaged);
    EXPECT_FLOAT_EQ(backdrop->camera.tilt, degreesToRadians(rules().menuBattle.Tilt));
    EXPECT_TRUE(backdrop->camera.smoothGround);
}

TEST_F(MatchStartCamera, ASavedCameraOnlyWhenItIsSound) {
    struct Case {
        const char* meta;  // null: no camera line
        bool        taken;
    };
    const Case cases[] = {
        {"10 20 30 0.5", true}, {nullptr, false},         {"nan 0 0 0", false},  {"0 0 nan 0", false},
        {"inf 1 2 3", false},   {"1 2 3 -inf", false},   {"10 20 0 0.5", false}, {"10 20 -4 0.5", false},
        {"10 20 30", false},    {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meta ? c.meta : "(none)");
        auto game = skirmishOn("Duo");
        game->loadingSave = true;
        game->saveRecord.spec.map = "Duo";
        game->saveRecord.meta.emplace_back("title", "kept");
        if (c.meta) game->saveRecord.meta.emplace_back("camera", c.meta);
        game->camera.distance = game->camera.distanceTarget = 55.0f;
        game->camera.yaw = 0.25f;
        game->startMatch();
        if (c.taken) {
            EXPECT_EQ(game->camera.focus, glm::vec2(10.0f, 20.0f));
            EXPECT_EQ(game->camera.distance, 30.0f);
            EXPECT_EQ(game->camera.distanceTarget, 30.0f);
            EXPECT_EQ(game->camera.yaw, 0.5f);
        } else {
            EXPECT_EQ(game->camera.focus, game->world->starts[0]);
            EXPECT_EQ(game->camera.distance, 55.0f);
            EXPECT_EQ(game->camera.yaw, 0.25f);
        }
        EXPECT_TRUE(std::isfinite(game->camera.focus.x) && std::isfinite(game->camera.focus.y));
    }
}

TEST_F(MatchStartMission, TheOptionsMissionIsItsOwnSetUp) {
    const MissionDef* mission = rules().missions.find("RiverCrossing");
    ASSERT_NE(mission, nullptr);
    auto game = skirmishOn("Duo");
    game->options.mission = "rivercrossing";  // any case
    game->options.seed = 17;
    game->options.startMoney = 900;
    test::LogLines log("Mission: ");
    game->startMatch();
    MatchSpec want = missionMatchSetup(rules(), *mission, 17u);
    want.seats[0].startMoney = 900;
    EXPECT_EQ(game->recording.spec, want);
    EXPECT_EQ(game->world->missionRuntime.mission, mission);
    EXPECT_EQ(game->matchMap, rules().findMap(mission->map));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Mission: " + mission->name + " (" + mission->id + ")");
    ASSERT_GE(mission->cameraArea, 0);
    EXPECT_EQ(game->camera.focus, missionAreaPoint(*mission, mission->cameraArea));
}

}  // namespace
}  // namespace bkn
