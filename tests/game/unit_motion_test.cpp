// How a drawn vehicle rolls, turns, steers and works between frames, where it
// lays track marks, and the dry-ground test of those marks.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "drawn_world.h"

namespace bkn {
namespace {

struct LaidMark {
    glm::vec2 from, to;
    bool      nearCamera;
};

// A vehicle of the given ground contact driven by hand, frame by frame.
struct Driven {
    Rules                 data;
    UnitDef               truck;
    Game                  game;
    Entity                vehicle = kNullEntity;
    ModelPose             pose;
    std::vector<LaidMark> marks;

    explicit Driven(ModelFootprint contact, glm::vec3 start = {40.0f, 1.0f, 40.0f}, float heading = 0.0f) {
        test::layDrawnWorld(game, data);
        game.dt = 0.05f;
        vehicle = test::placeUnit(*game.world, truck, 0, start, heading);
        // The record a first draw would make, with the contact a model file would give.
        MotionRecord record;
        record.lastPosition = start;
        record.lastHeading = heading;
        record.markFrom = {start.x, start.z};
        record.footprint = contact;
        game.motionRecords[entityBits(vehicle)] = record;
        game.trackMarkProbe = [this](glm::vec2 from, glm::vec2 to, bool near) { marks.push_back({from, to, near}); };
    }

    void drive(glm::vec3 to, float heading) {
        pose.reset();
        game.updateUnitMotionState(vehicle, truck, to, heading, pose);
    }
    const MotionRecord& record() { return game.motionRecords[entityBits(vehicle)]; }
};

const ModelFootprint kWheels{.wheeled = true, .halfGauge = 1.1f, .width = 0.4f};
const ModelFootprint kTracks{.tracked = true, .halfGauge = 1.4f, .width = 0.6f};

TEST(UnitMotion, FirstDrawStartsTheRecordWhereTheUnitIs) {
    Rules data;
    Game  game;
    test::layDrawnWorld(game, data);
    UnitDef       bare;  // no model: no ground contact, no marks ever
    const Entity  e = test::placeUnit(*game.world, bare, 0, {30.0f, 1.0f, 20.0f}, 0.7f);
    ModelPose     pose;
    pose.reset();
    game.updateUnitMotionState(e, bare, {30.0f, 1.0f, 20.0f}, 0.7f, pose);
    const MotionRecord& r = game.motionRecords[entityBits(e)];
    EXPECT_EQ(r.lastPosition, glm::vec3(30.0f, 1.0f, 20.0f));
    EXPECT_EQ(r.lastHeading, 0.7f);
    EXPECT_EQ(r.markFrom, glm::vec2(30.0f, 20.0f));
    EXPECT_FLOAT_EQ(r.workClock, static_cast<float>(entityBits(e) % 97u) * 1.37f);
    EXPECT_FALSE(r.footprint.tracked);
    EXPECT_FALSE(r.footprint.wheeled);
    EXPECT_EQ(pose.rolled, 0.0f);
    EXPECT_EQ(pose.turn, 0.0f);
}

TEST(UnitMotion, SteeringSettlesOnTheCurveDriven) {
    // Constant curvature k: each 0.5 m forward turns the heading by 0.5 k.
    struct Case {
        float curvature;
        float steer;
    };
    const Case cases[] = {{0.1f, std::atan(0.26f)}, {-0.2f, std::atan(-0.52f)}, {0.5f, 0.6f}, {-1.0f, -0.6f}};
    for (const Case& c : cases) {
        Driven    run(kWheels);
        glm::vec3 at(40.0f, 1.0f, 40.0f);
        float     heading = 0.0f;
        for (int32_t frame = 0; frame < 60; ++frame) {
            heading += 0.5f * c.curvature;
            at += glm::vec3(std::sin(heading), 0.0f, std::cos(heading)) * 0.5f;
            run.drive(at, heading);
        }
        EXPECT_NEAR(run.pose.steer, c.steer, 2e-3f) << c.curvature;
        EXPECT_NEAR(run.pose.turn, 30.0f * c.curvature, 1e-3f) << c.curvature;
    }

    // Driving straight again brings the wheels back at min(1, 8 dt) of the way a frame.
    Driven run(kWheels);
    MotionRecord& r = run.game.motionRecords[entityBits(run.vehicle)];
    r.steer = 0.3f;
    run.drive({40.0f, 1.0f, 41.0f}, 0.0f);
    EXPECT_NEAR(run.pose.steer, 0.3f - 0.3f * 0.4f, 1e-5f);
    run.game.dt = 0.5f;  // a long frame goes all the way
    run.drive({40.0f, 1.0f, 42.0f}, 0.0f);
    EXPECT_NEAR(run.pose.steer, 0.0f, 1e-6f);
}

TEST(UnitMotion, RollingAndTurning) {
    struct Case {
        const char*    name;
        ModelFootprint contact;
        glm::vec3      to;
        float          heading;
        float          rolled, turn, steer;
    };
    const Case cases[] = {
        {"forward 2 m", kTracks, {40.0f, 1.0f, 42.0f}, 0.0f, 2.0f, 0.0f, 0.0f},
        {"backing 1.5 m lowers rolled", kTracks, {40.0f, 1.0f, 38.5f}, 0.0f, -1.5f, 0.0f, 0.0f},
        {"sideways rolls nothing", kTracks, {41.0f, 1.0f, 40.0f}, 0.0f, 0.0f, 0.0f, 0.0f},
        {"turning on the spot keeps the steering", kWheels, {40.0f, 1.0f, 40.0f}, 0.4f, 0.0f, 0.4f, 0.25f},
    };
    for (const Case& c : cases) {
        Driven run(c.contact);
        run.game.motionRecords[entityBits(run.vehicle)].steer = c.contact.wheeled ? 0.25f : 0.0f;
        run.drive(c.to, c.heading);
        EXPECT_NEAR(run.pose.rolled, c.rolled, 1e-5f) << c.name;
        EXPECT_NEAR(run.pose.turn, c.turn, 1e-5f) << c.name;
        EXPECT_NEAR(run.pose.steer, c.steer, 1e-6f) << c.name;
    }

    // A heading that wraps from 3.1 to -3.1 rad turned a little further, not back round.
    Driven run(kTracks, {40.0f, 1.0f, 40.0f}, 3.1f);
    run.drive({40.0f, 1.0f, 40.0f}, -3.1f);
    EXPECT_NEAR(run.pose.turn, 2.0f * kPi - 6.2f, 1e-4f);
}

TEST(UnitMotion, TrackMarksEvery1Point6MetresOnDryGroundOnly) {
    Driven run(kTracks);
    for (int32_t frame = 1; frame <= 12; ++frame) run.drive({40.0f, 1.0f, 40.0f + 0.5f * frame}, 0.0f);
    // Segments end 2, 4 and 6 m on: each at the first frame 1.6 m or more past the last end.
    ASSERT_EQ(run.marks.size(), 3u);
    EXPECT_EQ(run.marks[0].from, glm::vec2(40.0f, 40.0f));
    EXPECT_EQ(run.marks[0].to, glm::vec2(40.0f, 42.0f));
    EXPECT_EQ(run.marks[1].from, glm::vec2(40.0f, 42.0f));
    EXPECT_EQ(run.marks[1].to, glm::vec2(40.0f, 44.0f));
    EXPECT_EQ(run.marks[2].to, glm::vec2(40.0f, 46.0f));
    EXPECT_TRUE(run.marks[0].nearCamera);
    EXPECT_EQ(run.record().markFrom, glm::vec2(40.0f, 46.0f));

    // Cells kept clear of marks, or water, lay nothing, but the segment still restarts.
    Terrain& terrain = run.game.world->terrain;
    run.game.occupiedGroundMask.assign(static_cast<size_t>(terrain.vertexCount()), 0);
    run.game.occupiedGroundMask[static_cast<size_t>(terrain.vertexIndex(20, 24))] = 1;  // (40, 48)
    run.drive({40.0f, 1.0f, 48.0f}, 0.0f);
    EXPECT_EQ(run.marks.size(), 3u);
    EXPECT_EQ(run.record().markFrom, glm::vec2(40.0f, 48.0f));
    run.game.occupiedGroundMask.clear();
    terrain.setVertexWaterLevel(20, 25, 1.5f);  // (40, 50) under water
    run.drive({40.0f, 1.0f, 50.0f}, 0.0f);
    EXPECT_EQ(run.marks.size(), 3u);
    EXPECT_EQ(run.record().markFrom, glm::vec2(40.0f, 50.0f));
    terrain.setVertexWaterLevel(20, 25, kNoWaterLevel);

    // Far from where the camera looks only the wear map is stamped.
    run.game.camera.focus = {40.0f, 50.0f + 240.0f};
    run.drive({40.0f, 1.0f, 52.0f}, 0.0f);
    run.game.camera.focus = {40.0f, 54.0f + 219.0f};
    run.drive({40.0f, 1.0f, 54.0f}, 0.0f);
    ASSERT_EQ(run.marks.size(), 5u);
    EXPECT_EQ(run.marks[3].from, glm::vec2(40.0f, 50.0f));
    EXPECT_FALSE(run.marks[3].nearCamera);
    EXPECT_TRUE(run.marks[4].nearCamera);
}

TEST(UnitMotion, AJumpLaysNoMarkAcrossTheGap) {
    Driven run(kWheels);
    run.drive({40.0f, 1.0f, 41.0f}, 0.0f);
    run.drive({40.0f, 1.0f, 46.0f}, 0.0f);  // 5 m in one frame: put down elsewhere
    EXPECT_TRUE(run.marks.empty());
    EXPECT_EQ(run.record().markFrom, glm::vec2(40.0f, 46.0f));
    EXPECT_NEAR(run.pose.rolled, 1.0f, 1e-5f);  // the jump does not roll the wheels
    run.drive({40.0f, 1.0f, 47.0f}, 0.0f);
    run.drive({40.0f, 1.0f, 48.0f}, 0.0f);
    ASSERT_EQ(run.marks.size(), 1u);
    EXPECT_EQ(run.marks[0].from, glm::vec2(40.0f, 46.0f));

    // Without tracks or wheels nothing is ever laid.
    Driven bare(ModelFootprint{});
    for (int32_t frame = 1; frame <= 10; ++frame) bare.drive({40.0f, 1.0f, 40.0f + frame}, 0.0f);
    EXPECT_TRUE(bare.marks.empty());
    EXPECT_EQ(bare.record().markFrom, glm::vec2(40.0f, 40.0f));
}

TEST(UnitMotion, BuilderWorksWithinReachOfItsSite) {
    struct Case {
        const char* name;
        float       siteX;       // the site's centre; an 8 m footprint
        bool        underWay;    // the site still has Construction
        bool        repairing;
        float       stepPerFrame;  // metres driven each frame
        float       work;        // after 2 s, from none
    };
    const Case cases[] = {
        {"at the site", 44.0f, true, false, 0.0f, 1.0f},
        {"exactly BuildReach from its footprint", 52.0f, true, false, 0.0f, 1.0f},
        {"out of reach", 53.0f, true, false, 0.0f, 0.0f},
        {"still driving", 50.0f, true, false, 0.03f, 0.0f},
        {"the site is finished", 50.0f, false, false, 0.0f, 0.0f},
        {"repairing, wherever it is", 200.0f, false, true, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        Driven      run(ModelFootprint{});
        MatchWorld& w = *run.game.world;
        BuildingDef barracks;
        barracks.Size = {8.0f, 8.0f};
        const Entity site = test::placeStructure(w, barracks, 0, {c.siteX, 1.0f, 40.0f}, 4.0f);
        if (c.underWay) w.registry.emplace<Construction>(site);
        Builder builder;
        builder.site = site;
        builder.working = c.repairing ? 1 : 0;
        w.registry.emplace<Builder>(run.vehicle, builder);
        run.game.dt = 0.1f;
        const float clockStart = run.record().workClock;
        glm::vec3   at(40.0f, 1.0f, 40.0f);
        for (int32_t frame = 0; frame < 20; ++frame) {
            at.z += c.stepPerFrame;
            run.drive(at, 0.0f);
        }
        EXPECT_NEAR(run.record().work, c.work, 1e-4f) << c.name;
        EXPECT_NEAR(run.pose.work, c.work, 1e-4f) << c.name;  // smoothstep of 0 and 1
        EXPECT_GE(run.pose.workClock, clockStart) << c.name;
        if (c.work == 0.0f) {
            EXPECT_EQ(run.pose.workClock, clockStart) << c.name;
        }
    }

    // On the way up the work eases in: a quarter of the way shows as smoothstep(0.25) = 0.15625.
    Driven      run(ModelFootprint{});
    MatchWorld& w = *run.game.world;
    w.registry.emplace<Builder>(run.vehicle, Builder{.working = 1});
    run.game.dt = 0.5f;
    run.drive({40.0f, 1.0f, 40.0f}, 0.0f);
    EXPECT_NEAR(run.pose.work, 0.15625f, 1e-5f);
    EXPECT_NEAR(run.record().workClock, 0.15625f * 0.5f, 1e-6f);
}

TEST(DryGround, DryGroundOutsideTheOccupiedMask) {
    Rules data;
    Game  game;
    test::layDrawnWorld(game, data, 16);  // 32 m, ground 1 m high
    Terrain& terrain = game.world->terrain;
    terrain.setVertexWaterLevel(2, 2, 0.96f);  // (4, 4): water 0.04 m under the ground
    terrain.setVertexWaterLevel(4, 4, 0.94f);  // (8, 8): 0.06 m under it
    struct Case {
        const char* name;
        float       x, z;
        bool        maskSet;
        bool        dry;
    };
    const Case cases[] = {
        {"dry ground, no mask", 20.0f, 20.0f, false, true},
        {"water 0.04 m below: too wet", 4.0f, 4.0f, false, false},
        {"water 0.06 m below: dry enough", 8.0f, 8.0f, false, true},
        {"the marked vertex", 20.0f, 20.0f, true, false},
        {"rounded to the marked vertex", 20.9f, 19.1f, true, false},
        {"rounded to its neighbour", 21.1f, 20.0f, true, true},
        {"off the map: held to the edge vertex", -30.0f, 20.0f, true, true},
    };
    for (const Case& c : cases) {
        game.occupiedGroundMask.clear();
        if (c.maskSet) {
            game.occupiedGroundMask.assign(static_cast<size_t>(terrain.vertexCount()), 0);
            game.occupiedGroundMask[static_cast<size_t>(terrain.vertexIndex(10, 10))] = 1;
        }
        EXPECT_EQ(dryGroundOutsideMask(terrain, game, c.x, c.z), c.dry) << c.name;
    }
    // A mask of another size is none at all.
    game.occupiedGroundMask.assign(5, 1);
    EXPECT_TRUE(dryGroundOutsideMask(terrain, game, 20.0f, 20.0f));
}

}  // namespace
}  // namespace bkn
