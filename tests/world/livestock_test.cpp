/*
 * Drives LivestockHerds through its work: taking animals over from placed clutter, being hit or
 * startled by movers and noises, fleeing, idling and being drawn. Many tests put one animal in a
 * known state, run update in frames of 0.1 s and check position, activity and timers. The herd
 * draws its random numbers from its one state word, so a test can replay the draws, or compare the
 * word before and after to show that nothing was drawn. Animals point at definitions owned by the
 * fixture, which must therefore outlive the herd.
 */
#include "world/livestock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "data/model_def.h"
#include "data/wildlife_defs.h"

namespace bkn {
namespace {

// Ground that slopes, so a height taken at the wrong point shows.
float herdTestGround(float x, float z) { return 0.25f * x - 0.125f * z + 3.0f; }

// The herds' own generator, to tell which draws a step took.
float herdTestDraw(uint32_t& state) {
    // The unsigned product wraps at 2^32, which is part of the generator. The constants and the
    // shift must match those of the herds, or the timers and the final state compared in the
    // set-up test no longer agree.
    state = state * 1664525u + 1013904223u;
    // The shift leaves 24 bits, which a float holds exactly, so the draw lies from 0 up to but not
    // including 1 and cannot round up to 1.
    return float(state >> 8) * 0x1p-24f;
}

// A cow with graze, stand and lie models, and a sheep with a graze model only.
struct HerdTestFixture {
    ModelDef                 cowGraze, cowStand, cowLie, sheepGraze, post;
    // A deque keeps existing elements in place when one is added at the end, so references to the
    // cow and sheep, and the pointers animals hold, stay valid after another emplace_back.
    std::deque<LivestockDef> table;

    // The definitions point at the fixture's own models, so a copied fixture would still refer to
    // the models of the first one.
    HerdTestFixture() {
        cowGraze.id = "CowGraze";
        cowStand.id = "CowStand";
        cowLie.id = "CowLie";
        sheepGraze.id = "SheepGraze";
        post.id = "Post";
        LivestockDef& cow = table.emplace_back();
        cow.id = "Cow";
        cow.graze = &cowGraze;
        cow.stand = &cowStand;
        cow.lie = &cowLie;
        LivestockDef& sheep = table.emplace_back();
        sheep.id = "Sheep";
        sheep.graze = &sheepGraze;
        sheep.stand = &sheepGraze;  // as the reader leaves a section without Stand
    }
    const LivestockDef& cow() const { return table[0]; }
    const LivestockDef& sheep() const { return table[1]; }

    // One animal of the definition at the point, facing +z.
    static LivestockHerds herdOf(const LivestockDef& def, float x, float z, Activity activity, float timer = 10.0f) {
        // inField is left empty, which the herds take as field everywhere; a test that needs an
        // edge sets it afterwards. The fixed state 12345 makes every run draw the same numbers.
        LivestockHerds herds;
        LivestockAnimal a;
        a.def = &def;
        a.x = x;
        a.z = z;
        a.activity = activity;
        a.timer = timer;
        herds.animals.push_back(a);
        herds.state = 12345u;
        return herds;
    }
};

// Counts the hits and keeps the last.
struct HerdHits {
    int                 count = 0;
    glm::vec3           point{0.0f};
    const LivestockDef* def = nullptr;
    LivestockHerds::HitCallback callback() {
        return [this](const glm::vec3& p, const LivestockDef& d) {
            ++count;
            point = p;
            def = &d;
        };
    }
};

// The heading is +z, so a greater z is ahead and x is to the side. With a radius of 2 m it touches
// the cow of radius 0.8 m below a distance of 2.8 m.
LivestockMover herdTestMover(float speed, bool onFoot, float x = 0.0f, float z = 0.0f) {
    return {.x = x, .z = z, .headingX = 0.0f, .headingZ = 1.0f, .speed = speed, .radius = 2.0f,
            .onFoot = uint8_t(onFoot ? 1 : 0)};
}

// Compares floats exactly, since two runs from equal states must agree to the last bit; a NaN in a
// compared float makes an animal differ even from itself. A new field of LivestockAnimal has to be
// added here to be covered.
bool sameAnimal(const LivestockAnimal& a, const LivestockAnimal& b) {
    return a.def == b.def && a.x == b.x && a.z == b.z && a.targetX == b.targetX && a.targetZ == b.targetZ &&
           a.heading == b.heading && a.scale == b.scale && a.y == b.y && a.timer == b.timer &&
           a.fleeTimer == b.fleeTimer && a.stride == b.stride && a.gait == b.gait && a.fleeX == b.fleeX &&
           a.fleeZ == b.fleeZ && a.activity == b.activity && a.dead == b.dead;
}

//-----------------------------------------------------------------------------
// Set-up

TEST(LivestockSetUp, AdoptsAnimalModelsAndClosesUpTheRest) {
    HerdTestFixture f;
    // A later definition sharing the cow's graze model loses to the cow.
    LivestockDef& calf = f.table.emplace_back();
    calf.id = "Calf";
    calf.graze = &f.cowGraze;

    // Every number is a different function of x, so a value copied into the wrong field shows up.
    auto at = [](const ModelDef* model, float x) {
        return ClutterInstance{.model = model, .x = x, .y = x + 0.5f, .z = 2.0f * x, .yaw = 0.1f * x,
                               .scale = 1.0f + 0.01f * x};
    };
    // Animals are mixed with other clutter, and an instance without a model stands at the end; the
    // posts and that instance must remain in their order, leaving x = 1, 4 and 7.
    const std::vector<ClutterInstance> original = {at(&f.post, 1),       at(&f.cowGraze, 2), at(&f.cowLie, 3),
                                                   at(&f.post, 4),       at(&f.sheepGraze, 5), at(&f.cowStand, 6),
                                                   at(nullptr, 7)};
    struct Expected {
        const LivestockDef* def;
        Activity            activity;
        float               x;
    };
    const Expected expected[] = {{&f.table[0], Activity::Graze, 2},
                                 {&f.table[0], Activity::Lie, 3},
                                 // The sheep's stand model is its graze model.
                                 {&f.table[1], Activity::Stand, 5},
                                 {&f.table[0], Activity::Stand, 6}};

    for (const uint32_t seed : {10u, 11u}) {  // an even seed is made odd
        std::vector<ClutterInstance> instances = original;
        LivestockHerds herds;
        herds.animals.resize(5);  // replaced, not added to
        bool asked = false;
        // The predicate returns true and records the call in one expression. Set-up must store it
        // without calling it, which the checks of asked before and after the direct call below
        // prove.
        herds.setUp(instances, f.table, [&asked](float, float) { return asked = true; }, seed);

        ASSERT_EQ(instances.size(), 3u);
        EXPECT_EQ(instances[0].x, 1.0f);
        EXPECT_EQ(instances[1].x, 4.0f);
        EXPECT_EQ(instances[2].x, 7.0f);
        EXPECT_EQ(instances[2].model, nullptr);

        ASSERT_EQ(herds.animals.size(), std::size(expected));
        uint32_t state = 11u;
        for (size_t i = 0; i < std::size(expected); ++i) {
            const LivestockAnimal& a = herds.animals[i];
            const float            x = expected[i].x;
            EXPECT_EQ(a.def, expected[i].def) << i;
            EXPECT_EQ(a.activity, expected[i].activity) << i;
            EXPECT_EQ(a.x, x);
            EXPECT_EQ(a.y, x + 0.5f);
            EXPECT_EQ(a.z, 2.0f * x);
            EXPECT_EQ(a.heading, 0.1f * x);
            EXPECT_EQ(a.scale, 1.0f + 0.01f * x);
            // One draw per animal in instance order, giving 4 s up to just under 34 s. An extra
            // draw or another order would throw off the later timers and the final state.
            EXPECT_EQ(a.timer, 4.0f + 30.0f * herdTestDraw(state)) << i;
            EXPECT_EQ(a.fleeTimer, 0.0f);
            EXPECT_EQ(a.dead, 0);
        }
        EXPECT_EQ(herds.state, state);
        ASSERT_TRUE(herds.inField);
        EXPECT_FALSE(asked);
        EXPECT_TRUE(herds.inField(0.0f, 0.0f));
        EXPECT_TRUE(asked);
    }
}

TEST(LivestockSetUp, ActivityFollowsWhichModelTheInstanceShows) {
    ModelDef a, b, c;
    struct Case {
        const char*     name;
        const ModelDef* graze;
        const ModelDef* stand;
        const ModelDef* lie;
        const ModelDef* instance;
        Activity        activity;
        const ModelDef* drawn;  // the model the animal is drawn with before it acts
    };
    // Where models are shared the choice goes to lie first, then stand, then graze; a missing
    // stand counts as the graze model, so the sixth case stands. The drawn model must equal the
    // placed one, so the animal looks the same after it is taken over.
    const Case cases[] = {
        {"graze model", &a, &b, &c, &a, Activity::Graze, &a},
        {"stand model", &a, &b, &c, &b, Activity::Stand, &b},
        {"lie model", &a, &b, &c, &c, Activity::Lie, &c},
        {"all three alike: lying", &a, &a, &a, &a, Activity::Lie, &a},
        {"stand is graze: standing", &a, &a, &c, &a, Activity::Stand, &a},
        {"no stand of its own: standing", &a, nullptr, nullptr, &a, Activity::Stand, &a},
        {"lie is stand: lying", &a, &b, &b, &b, Activity::Lie, &b},
    };
    for (const Case& c : cases) {
        std::deque<LivestockDef> table(1);
        table[0].graze = const_cast<ModelDef*>(c.graze);
        table[0].stand = const_cast<ModelDef*>(c.stand);
        table[0].lie = const_cast<ModelDef*>(c.lie);
        std::vector<ClutterInstance> instances = {{.model = c.instance}};
        LivestockHerds               herds;
        herds.setUp(instances, table, {}, 1u);
        ASSERT_EQ(herds.animals.size(), 1u) << c.name;
        EXPECT_EQ(herds.animals[0].activity, c.activity) << c.name;
        EXPECT_TRUE(instances.empty()) << c.name;
        std::vector<const ModelDef*> drawn;
        herds.emitInstances({0.0f, 0.0f}, 10.0f,
                            [&drawn](const ModelDef& m, const glm::mat4&, float, float) { drawn.push_back(&m); });
        ASSERT_EQ(drawn.size(), 1u) << c.name;
        EXPECT_EQ(drawn[0], c.drawn) << c.name;
    }
}

//-----------------------------------------------------------------------------
// Movers

TEST(LivestockMovers, OnlyVehiclesFasterThanHalfAMetreASecondKill) {
    HerdTestFixture f;
    struct Case {
        const char* name;
        bool        onFoot;
        float       speed;
        float       ahead;  // metres in front of the mover; touching below 0.8 + 2
        bool        dies;
    };
    // Both limits are tested from each side: the speed must exceed 0.5 m/s, so 0.5 itself spares
    // the animal, and contact needs less than 0.8 + 2 = 2.8 m, so 2.7 m kills and 2.9 m does not.
    // Being on foot spares it even at distance 0.
    const Case cases[] = {
        {"vehicle at 0.4 m/s", false, 0.4f, 1.0f, false},   {"vehicle at 0.6 m/s", false, 0.6f, 1.0f, true},
        {"vehicle at 0.5 m/s", false, 0.5f, 1.0f, false},   {"vehicle just touching", false, 0.6f, 2.7f, true},
        {"vehicle just clear", false, 0.6f, 2.9f, false},   {"infantry running", true, 6.0f, 1.0f, false},
        {"infantry on top of it", true, 6.0f, 0.0f, false}, {"fast vehicle on top of it", false, 15.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        // Due to choose its next activity: a killed animal must not.
        LivestockHerds       herds = HerdTestFixture::herdOf(f.cow(), 4.0f, 6.0f + c.ahead, Activity::Graze, 0.0f);
        const uint32_t       before = herds.state;
        // Two equal movers in one frame: the second also touches the animal, so without a test for
        // the dead two hits would be counted.
        const LivestockMover movers[] = {herdTestMover(c.speed, c.onFoot, 4.0f, 6.0f),
                                         herdTestMover(c.speed, c.onFoot, 4.0f, 6.0f)};
        HerdHits             hits;
        herds.update(0.1f, movers, herdTestGround, hits.callback());
        const LivestockAnimal& a = herds.animals[0];
        EXPECT_EQ(a.dead != 0, c.dies) << c.name;
        if (c.dies) {
            EXPECT_EQ(hits.count, 1) << c.name;
            // The height is the ground's under the animal, not under the mover. For a case 1 m
            // ahead it is 0.25 x 4 - 0.125 x 7 + 3 = 3.125, against 3.25 at the mover.
            EXPECT_EQ(hits.point, glm::vec3(4.0f, herdTestGround(4.0f, 6.0f + c.ahead), 6.0f + c.ahead)) << c.name;
            EXPECT_EQ(hits.def, &f.cow()) << c.name;
            EXPECT_EQ(a.y, hits.point.y) << c.name;
            // Killed by the first mover: nothing else of the frame happened to it.
            EXPECT_EQ(herds.state, before) << c.name;
            EXPECT_EQ(a.fleeTimer, 0.0f) << c.name;

            // The dead stay where they fell: no second hit, no scare, not drawn.
            herds.update(0.1f, movers, herdTestGround, hits.callback());
            // Strength 1.3 at 60 m a unit reaches 78 m, well past the body, so only its being dead
            // can keep the animal from a scare here.
            herds.scareFrom({4.0f, 6.0f}, 1.3f);
            int drawn = 0;
            herds.emitInstances({4.0f, 6.0f}, 160.0f, [&drawn](const ModelDef&, const glm::mat4&, float, float) {
                ++drawn;
            });
            EXPECT_EQ(hits.count, 1) << c.name;
            EXPECT_EQ(drawn, 0) << c.name;
            EXPECT_EQ(a.fleeTimer, 0.0f) << c.name;
            EXPECT_EQ(herds.state, before) << c.name;
        } else {
            EXPECT_EQ(hits.count, 0) << c.name;
            // Slow or on foot, it still comes at the animal and startles it.
            EXPECT_GT(a.fleeTimer, 2.0f) << c.name;
            EXPECT_EQ(a.activity, Activity::Stand) << c.name;
        }
    }
}

TEST(LivestockMovers, StartlesAheadWithinShyAndBehindOnlyWithinTwoFifthsOfIt) {
    HerdTestFixture f;  // the cow is shy at 30 m; on foot 9 m
    struct Case {
        const char* name;
        bool        onFoot;
        float       speed;
        float       x, z;  // the animal, from a mover at the origin heading +z
        bool        flees;
    };
    // Ahead the limit is the full shy distance, behind it is two fifths: 0.4 x 30 = 12 m, so at 11
    // m it flees and at 13 m it does not; on foot 0.4 x 9 = 3.6 m. The animal at (20, 20) is 28.3
    // m off and still within 30. Below 0.3 m/s a mover is ignored.
    const Case cases[] = {
        {"ahead within shy", false, 5.0f, 0.0f, 29.0f, true},
        {"ahead beyond shy", false, 5.0f, 0.0f, 31.0f, false},
        {"ahead aside", false, 5.0f, 20.0f, 20.0f, true},
        {"driving away, 11 m behind", false, 5.0f, 0.0f, -11.0f, true},
        {"driving away, 13 m behind", false, 5.0f, 0.0f, -13.0f, false},
        {"driving away, 25 m behind", false, 5.0f, 0.0f, -25.0f, false},
        {"abeam counts as behind, far", false, 5.0f, 20.0f, 0.0f, false},
        {"abeam counts as behind, near", false, 5.0f, -11.0f, 0.0f, true},
        {"creeping at 0.29 m/s", false, 0.29f, 0.0f, 5.0f, false},
        {"creeping at 0.3 m/s", false, 0.3f, 0.0f, 5.0f, true},
        {"on foot, ahead within 9 m", true, 2.0f, 0.0f, 8.9f, true},
        {"on foot, ahead beyond 9 m", true, 2.0f, 0.0f, 9.5f, false},
        {"on foot, 3.5 m behind", true, 2.0f, 0.0f, -3.5f, true},
        {"on foot, 3.7 m behind", true, 2.0f, 0.0f, -3.7f, false},
    };
    for (const Case& c : cases) {
        LivestockHerds       herds = HerdTestFixture::herdOf(f.cow(), c.x, c.z, Activity::Graze);
        const uint32_t       before = herds.state;
        const LivestockMover mover = herdTestMover(c.speed, c.onFoot);
        HerdHits             hits;
        herds.update(0.1f, {&mover, 1}, herdTestGround, hits.callback());
        const LivestockAnimal& a = herds.animals[0];
        EXPECT_EQ(a.fleeTimer > 0.0f, c.flees) << c.name;
        EXPECT_EQ(a.activity == Activity::Stand, c.flees) << c.name;
        EXPECT_EQ(hits.count, 0) << c.name;
        if (!c.flees) {
            EXPECT_EQ(herds.state, before) << c.name;  // an ignored mover draws nothing
        }
    }
}

TEST(LivestockMovers, FleesAwayToItsOwnSideOfThePath) {
    HerdTestFixture f;
    struct Case {
        float x, z;  // from a mover at the origin heading +z
        float sideSign;
    };
    const Case cases[] = {{3.0f, 10.0f, 1.0f}, {-3.0f, 10.0f, -1.0f}, {2.0f, -5.0f, 1.0f}, {-2.0f, -5.0f, -1.0f},
                          // Right in the path it takes the mover's left and still leaves the path.
                          {0.0f, 10.0f, -1.0f}};
    for (const Case& c : cases) {
        LivestockHerds       herds = HerdTestFixture::herdOf(f.cow(), c.x, c.z, Activity::Graze);
        const LivestockMover mover = herdTestMover(5.0f, false);
        HerdHits             hits;
        herds.update(0.1f, {&mover, 1}, herdTestGround, hits.callback());
        const LivestockAnimal& a = herds.animals[0];
        // The flee direction is kept as a unit vector. Its sideways part must exceed 0.3 towards
        // the expected side, and its dot product with the offset from the mover must be positive,
        // which means that it points away from the mover.
        EXPECT_NEAR(a.fleeX * a.fleeX + a.fleeZ * a.fleeZ, 1.0f, 1e-5f) << c.x << " " << c.z;
        EXPECT_GT(a.fleeX * c.sideSign, 0.3f) << c.x << " " << c.z;
        EXPECT_GT(a.fleeX * c.x + a.fleeZ * c.z, 0.0f) << c.x << " " << c.z;  // never towards the mover
    }
}

//-----------------------------------------------------------------------------
// Fleeing

// Frames of 0.1 s until the animal first moves; the mover is there in the first only.
float herdTestSecondsUntilItMoves(LivestockHerds& herds, Activity& afterFirstFrame, float& pause) {
    const LivestockMover mover = herdTestMover(5.0f, false);
    HerdHits             hits;
    const float          x0 = herds.animals[0].x, z0 = herds.animals[0].z;
    herds.update(0.1f, {&mover, 1}, herdTestGround, hits.callback());
    afterFirstFrame = herds.animals[0].activity;
    pause = herds.animals[0].timer;
    for (int frame = 1; frame < 100; ++frame) {
        if (herds.animals[0].x != x0 || herds.animals[0].z != z0) return 0.1f * float(frame);
        herds.update(0.1f, {}, herdTestGround, hits.callback());
    }
    // An animal that never moves within 100 frames gives a time far above the upper limit, so the
    // caller's check fails and the loop still ends.
    return 1e9f;
}

TEST(LivestockFlee, LyingAnimalStandsUpBeforeItRuns) {
    HerdTestFixture f;
    struct Case {
        Activity activity;
        float    minPause, maxPause;
    };
    const Case cases[] = {{Activity::Lie, 1.0f, 1.8f}, {Activity::Graze, 0.3f, 1.0f}, {Activity::Walk, 0.3f, 1.0f}};
    for (const Case& c : cases) {
        for (const uint32_t state : {1u, 77u, 0xDEADBEEFu, 4000000000u}) {
            LivestockHerds herds = HerdTestFixture::herdOf(f.cow(), 0.0f, 10.0f, c.activity);
            herds.state = state;
            Activity    first = Activity::Graze;
            float       pause = 0.0f;
            const float seconds = herdTestSecondsUntilItMoves(herds, first, pause);
            EXPECT_EQ(first, Activity::Stand) << int(c.activity);
            EXPECT_GE(pause + 0.1f, c.minPause) << int(c.activity);
            EXPECT_LE(pause, c.maxPause) << int(c.activity);
            // It moves in the frame after the pause has run out.
            EXPECT_GE(seconds, c.minPause) << int(c.activity);
            // The extra 0.35 s covers rounding the pause up to whole frames and the frame in which
            // it starts to run.
            EXPECT_LE(seconds, c.maxPause + 0.35f) << int(c.activity);
            EXPECT_EQ(herds.animals[0].activity, Activity::Run) << int(c.activity);
        }
    }
}

TEST(LivestockFlee, RunsUntilTheFleeTimerEndsThenStands) {
    HerdTestFixture f;
    LivestockHerds  herds = HerdTestFixture::herdOf(f.cow(), 0.0f, 10.0f, Activity::Graze);
    const LivestockMover mover = herdTestMover(5.0f, false);
    HerdHits             hits;
    herds.update(0.1f, {&mover, 1}, herdTestGround, hits.callback());
    const float fleeFor = herds.animals[0].fleeTimer;
    ASSERT_GE(fleeFor, 2.4f);
    ASSERT_LE(fleeFor, 4.5f);
    float ran = 0.0f, gaitMax = 0.0f;
    int   frames = 1;
    // The cap of 200 frames is 20 s, far above the longest flight of 4.5 s, so a timer that never
    // ran out would still end the loop.
    for (; frames < 200 && herds.animals[0].fleeTimer > 0.0f; ++frames) {
        const float x = herds.animals[0].x, z = herds.animals[0].z;
        herds.update(0.1f, {}, herdTestGround, hits.callback());
        ran += std::hypot(herds.animals[0].x - x, herds.animals[0].z - z);
        gaitMax = std::max(gaitMax, herds.animals[0].gait);
        EXPECT_EQ(herds.animals[0].y, herdTestGround(herds.animals[0].x, herds.animals[0].z));
    }
    const LivestockAnimal& a = herds.animals[0];
    EXPECT_EQ(a.activity, Activity::Stand);
    EXPECT_GE(a.timer, 3.0f);
    EXPECT_LE(a.timer, 7.0f);
    // frames begins at 1 for the startling frame: a remaining flight of 3.0 s needs 30 more, so 31
    // frames or 3.1 s, with 0.15 s for rounding.
    EXPECT_NEAR(float(frames) * 0.1f, fleeFor + 0.1f, 0.15f);
    // At 3.5 m/s for the flight less its startled pause of at most a second.
    EXPECT_GT(ran, 3.5f * (fleeFor - 1.1f));
    EXPECT_LE(ran, 3.5f * fleeFor + 1e-3f);
    EXPECT_GT(gaitMax, 1.3f);  // running adds to the walking gait
    EXPECT_LE(gaitMax, 1.6f);
    // Stride phase counts body lengths: 2 x 0.8 m for a cow of scale 1.
    EXPECT_NEAR(a.stride, ran / 1.6f, 1e-3f);
}

TEST(LivestockFlee, BoxedInTriesEveryWayThenRunsStraightOnWithinTheField) {
    HerdTestFixture          f;
    std::vector<glm::vec2>   asked;
    const glm::vec2          pen(50.0f, 50.0f);  // a pen 1 m across each way of its centre
    LivestockHerds           herds = HerdTestFixture::herdOf(f.cow(), pen.x, pen.y, Activity::Graze, 0.0f);
    herds.inField = [&asked, pen](float x, float z) {
        asked.push_back({x, z});
        return std::hypot(x - pen.x, z - pen.y) <= 1.0f;
    };
    LivestockAnimal& a = herds.animals[0];
    a.fleeTimer = 5.0f;
    a.fleeX = 0.0f;
    a.fleeZ = 1.0f;
    HerdHits hits;
    // The timer is 0 and the flight still has 5 s to go, so this one frame makes the animal choose
    // its way and take its first step.
    herds.update(0.1f, {}, herdTestGround, hits.callback());

    // Each turn is probed 2 m ahead, nearest to straight on first; in a pen of radius 1 m all
    // eight fail. For 0.6 rad the probe is at x - 1.13, z + 1.65. The ninth question is for the
    // step itself.
    const float turns[] = {0.0f, 0.6f, -0.6f, 1.2f, -1.2f, 1.9f, -1.9f, 3.1415927f};
    ASSERT_EQ(asked.size(), 9u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(asked[i].x, pen.x - 2.0f * std::sin(turns[i]), 1e-4f) << i;
        EXPECT_NEAR(asked[i].y, pen.y + 2.0f * std::cos(turns[i]), 1e-4f) << i;
    }
    // Straight on along its flee direction, one running step.
    EXPECT_EQ(a.activity, Activity::Run);
    EXPECT_EQ(a.x, pen.x);
    EXPECT_NEAR(a.z, pen.y + 0.35f, 1e-5f);

    // Each step is checked by itself even after every turn has failed: 0.35 m and 0.70 m are
    // inside the pen's 1 m, while 1.05 m is refused.
    for (int frame = 0; frame < 30; ++frame) {
        herds.update(0.1f, {}, herdTestGround, hits.callback());
        EXPECT_LE(std::hypot(a.x - pen.x, a.z - pen.y), 1.0f);
    }
    // It stopped at the fence: two steps in, the third would leave the pen.
    EXPECT_NEAR(a.z, pen.y + 0.7f, 1e-4f);
}

TEST(LivestockFlee, TakesTheFirstTurnThatStaysInTheField) {
    HerdTestFixture f;
    LivestockHerds  herds = HerdTestFixture::herdOf(f.cow(), 50.0f, 50.0f, Activity::Graze, 0.0f);
    // Only the ground east of x = 50.5 is field: straight on (+z) and a left turn fail.
    herds.inField = [](float x, float) { return x >= 50.5f; };
    // Probes from x = 50: straight on stays at 50 and 0.6 rad one way gives 48.87, both outside;
    // the other way gives 51.13, inside, and is taken.
    LivestockAnimal& a = herds.animals[0];
    a.fleeTimer = 5.0f;
    a.fleeX = 0.0f;
    a.fleeZ = 1.0f;
    HerdHits hits;
    // Turns 4 rad a second towards the way 0.6 rad east of its flee direction.
    herds.update(0.1f, {}, herdTestGround, hits.callback());
    EXPECT_NEAR(a.heading, 0.4f, 1e-5f);
    herds.update(0.1f, {}, herdTestGround, hits.callback());
    EXPECT_NEAR(a.heading, 0.6f, 1e-5f);
    // Its steps would cross out of the field, so it stays.
    EXPECT_EQ(a.x, 50.0f);
    EXPECT_EQ(a.z, 50.0f);
}

//-----------------------------------------------------------------------------
// Grazing, walking, standing, lying

TEST(LivestockIdle, NextActivityKeepsToTheDefinitionAndTheField) {
    HerdTestFixture f;
    struct Case {
        const char*         name;
        const LivestockDef* def;
        bool                fieldEverywhere;
        bool                lies, walks;
    };
    const Case cases[] = {
        {"cow in open country", &f.table[0], true, true, true},
        {"sheep without a lie model", &f.table[1], true, false, true},
        {"cow at a field edge", &f.table[0], false, true, false},
    };
    for (const Case& c : cases) {
        LivestockHerds herds = HerdTestFixture::herdOf(*c.def, 20.0f, 20.0f, Activity::Graze);
        if (!c.fieldEverywhere) herds.inField = [](float, float) { return false; };
        // Indexed by the enum's integer value, so the array needs one slot for each of the five
        // activities; a sixth would write past its end.
        int counts[5] = {};
        for (int i = 0; i < 4000; ++i) {
            // Works on a copy that starts over from the same place and heading each time. Only the
            // herd's random state moves on, so the 4000 rounds sample the choices open to one and
            // the same situation.
            LivestockAnimal a = herds.animals[0];
            a.heading = 1.0f;
            herds.chooseNextActivity(a);
            ++counts[int(a.activity)];
            switch (a.activity) {
            case Activity::Graze:
                if (a.heading != 1.0f) {  // turned back from the field's edge
                    EXPECT_FALSE(c.fieldEverywhere) << c.name;
                    // Wrapped so that a turn across half a circle is measured the short way round;
                    // the new heading must lie at least a quarter turn from the old one, back from
                    // the edge.
                    const float turned = std::fabs(LivestockHerds::wrapHeading(a.heading - 1.0f));
                    EXPECT_GE(turned, 1.5707963f - 1e-4f) << c.name;
                    EXPECT_GE(a.timer, 3.0f) << c.name;
                    EXPECT_LE(a.timer, 9.0f) << c.name;
                } else {
                    EXPECT_GE(a.timer, 6.0f) << c.name;
                    EXPECT_LE(a.timer, 26.0f) << c.name;
                }
                break;
            case Activity::Walk: {
                const float dx = a.targetX - 20.0f, dz = a.targetZ - 20.0f;
                EXPECT_GE(std::hypot(dx, dz), 1.5f - 1e-4f) << c.name;
                EXPECT_LE(std::hypot(dx, dz), 5.5f + 1e-4f) << c.name;
                // atan2 takes dx first because heading 0 is +z. No wrapping is needed: 1 rad give
                // or take 1.2 stays between -0.2 and 2.2, within half a turn.
                EXPECT_LE(std::fabs(std::atan2(dx, dz) - 1.0f), 1.2f + 1e-4f) << c.name;
                // Fixed, not drawn: at 0.5 m/s the farthest target, 5.5 m away, takes 11 s, so 20
                // s is enough to arrive.
                EXPECT_EQ(a.timer, 20.0f) << c.name;
                break;
            }
            case Activity::Stand:
                EXPECT_GE(a.timer, 3.0f) << c.name;
                EXPECT_LE(a.timer, 11.0f) << c.name;
                break;
            case Activity::Lie:
                EXPECT_GE(a.timer, 40.0f) << c.name;
                EXPECT_LE(a.timer, 130.0f) << c.name;
                break;
            // Running comes only from a fright, so an idle choice must never give it.
            case Activity::Run:
                ADD_FAILURE() << c.name;
                break;
            }
        }
        EXPECT_EQ(counts[int(Activity::Lie)] > 0, c.lies) << c.name;
        EXPECT_EQ(counts[int(Activity::Walk)] > 0, c.walks) << c.name;
        EXPECT_GT(counts[int(Activity::Graze)], 1600) << c.name;  // half the time, and the turned-back walks
        EXPECT_GT(counts[int(Activity::Stand)], 200) << c.name;
    }
}

TEST(LivestockIdle, SheepWithoutALieModelNeverLiesDownOverAnHour) {
    HerdTestFixture f;
    LivestockHerds  herds;
    for (int i = 0; i < 6; ++i) {
        LivestockHerds one = HerdTestFixture::herdOf(i % 2 ? f.sheep() : f.cow(), 10.0f * float(i), 0.0f,
                                                     Activity::Graze, 0.5f * float(i));
        herds.animals.push_back(one.animals[0]);
    }
    herds.state = 99u;
    HerdHits hits;
    bool     cowLay = false;
    for (int frame = 0; frame < 36000; ++frame) {
        herds.update(0.1f, {}, herdTestGround, hits.callback());
        for (const LivestockAnimal& a : herds.animals) {
            if (a.def == &f.sheep()) {
                EXPECT_NE(a.activity, Activity::Lie);
            }
            cowLay = cowLay || a.activity == Activity::Lie;
        }
    }
    // Without a cow that lay down at least once, the sheep's check could pass simply because no
    // animal ever lies.
    EXPECT_TRUE(cowLay);
}

TEST(LivestockIdle, WalksToItsTargetThenGrazes) {
    HerdTestFixture f;
    LivestockHerds  herds = HerdTestFixture::herdOf(f.cow(), 0.0f, 0.0f, Activity::Walk, 20.0f);
    LivestockAnimal& a = herds.animals[0];
    a.targetX = 0.0f;
    a.targetZ = 3.02f;
    // Scale 0.5 halves the stride length to 2 x 0.8 x 0.5 = 0.8 m, yet the walking step is still 5
    // cm a frame. Of the 3.02 m, 0.22 m are left after 56 steps and 0.17 m after 57, which is
    // below the 0.2 m that counts as arrival.
    a.scale = 0.5f;
    HerdHits hits;
    int      frames = 0;
    float    gaitMax = 0.0f;
    while (a.activity == Activity::Walk && frames < 200) {
        herds.update(0.1f, {}, herdTestGround, hits.callback());
        gaitMax = std::max(gaitMax, a.gait);
        ++frames;
    }
    // 57 steps of 5 cm bring it within 0.2 m, and a frame notices.
    EXPECT_EQ(frames, 58);
    EXPECT_EQ(a.activity, Activity::Graze);
    EXPECT_GE(a.timer, 6.0f);
    EXPECT_LE(a.timer, 22.0f);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_NEAR(a.z, 2.85f, 1e-4f);
    EXPECT_NEAR(gaitMax, 1.0f, 1e-3f);  // walking at its own pace
    // A stride is two body radii of the animal as scaled.
    EXPECT_NEAR(a.stride, 2.85f / 0.8f, 1e-3f);
    for (int i = 0; i < 20; ++i) herds.update(0.1f, {}, herdTestGround, hits.callback());
    EXPECT_LT(a.gait, 0.01f);  // standing still
}

TEST(LivestockIdle, WalkThatWouldLeaveTheFieldEndsInGrazing) {
    HerdTestFixture f;
    LivestockHerds  herds = HerdTestFixture::herdOf(f.cow(), 0.0f, 0.0f, Activity::Walk, 20.0f);
    // One step of 0.05 m stays inside the field; the next would land on 0.1, which is no longer
    // less than 0.1, so it is not taken.
    herds.inField = [](float, float z) { return z < 0.1f; };
    LivestockAnimal& a = herds.animals[0];
    a.targetZ = 3.0f;
    HerdHits hits;
    herds.update(0.1f, {}, herdTestGround, hits.callback());
    EXPECT_EQ(a.z, 0.05f);
    // The refused step sets the timer to 0, and only the frame after that turns the walk into
    // grazing, so three updates are needed.
    herds.update(0.1f, {}, herdTestGround, hits.callback());
    EXPECT_EQ(a.z, 0.05f);
    EXPECT_EQ(a.timer, 0.0f);
    herds.update(0.1f, {}, herdTestGround, hits.callback());
    EXPECT_EQ(a.activity, Activity::Graze);
    EXPECT_EQ(a.z, 0.05f);
}

//-----------------------------------------------------------------------------
// Frames

TEST(LivestockFrame, StepIsHeldToATenthAndNoneOrNaNDoesNothing) {
    HerdTestFixture f;
    auto            herd = [&f] {
        // The cow is within reach of the mover and the sheep is on a walk, so both fleeing and
        // walking go into the comparison. Each call returns a new herd from the same start, so no
        // run affects another.
        LivestockHerds h = HerdTestFixture::herdOf(f.cow(), 0.0f, 10.0f, Activity::Graze, 0.05f);
        LivestockHerds other = HerdTestFixture::herdOf(f.sheep(), 5.0f, 3.0f, Activity::Walk, 4.0f);
        other.animals[0].targetX = 9.0f;
        h.animals.push_back(other.animals[0]);
        return h;
    };
    const LivestockMover mover = herdTestMover(5.0f, false);
    HerdHits             hits;

    LivestockHerds tenth = herd(), half = herd(), huge = herd();
    for (int i = 0; i < 40; ++i) {
        tenth.update(0.1f, {&mover, 1}, herdTestGround, hits.callback());
        half.update(0.5f, {&mover, 1}, herdTestGround, hits.callback());
        huge.update(std::numeric_limits<float>::infinity(), {&mover, 1}, herdTestGround, hits.callback());
    }
    // Equal random state and equal animals to the last bit mean that 0.5 s and infinity were both
    // cut to exactly 0.1 s, and that no time is carried over to later frames.
    EXPECT_EQ(half.state, tenth.state);
    EXPECT_EQ(huge.state, tenth.state);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(sameAnimal(half.animals[i], tenth.animals[i])) << i;
        EXPECT_TRUE(sameAnimal(huge.animals[i], tenth.animals[i])) << i;
    }

    // NaN compares false with everything, so a test for dt <= 0 alone would let it through; it
    // must leave both animals and the state untouched, even with a mover in reach.
    for (const float dt : {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
        LivestockHerds still = herd();
        const LivestockHerds before = herd();
        still.update(dt, {&mover, 1}, herdTestGround, hits.callback());
        EXPECT_EQ(still.state, before.state) << dt;
        for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(sameAnimal(still.animals[i], before.animals[i])) << dt;
    }
    EXPECT_EQ(hits.count, 0);
}

TEST(LivestockFrame, MissingCallablesAreCallerErrorsWhenFirstNeeded) {
    HerdTestFixture f;
    const LivestockMover tank = herdTestMover(5.0f, false);
    HerdHits             hits;
    {
        LivestockHerds none;
        EXPECT_NO_THROW(none.update(0.1f, {&tank, 1}, {}, {}));  // no animals: nothing needed
    }
    {
        LivestockHerds herds = HerdTestFixture::herdOf(f.cow(), 0.0f, 100.0f, Activity::Graze);
        EXPECT_NO_THROW(herds.update(0.1f, {&tank, 1}, herdTestGround, {}));  // nobody hit
        // An empty std::function throws std::bad_function_call when called. The ground is needed
        // for an animal that is merely alive, the hit callback only when one is killed.
        EXPECT_THROW(herds.update(0.1f, {&tank, 1}, {}, hits.callback()), std::bad_function_call);
    }
    {
        LivestockHerds herds = HerdTestFixture::herdOf(f.cow(), 0.0f, 1.0f, Activity::Graze);
        EXPECT_THROW(herds.update(0.1f, {&tank, 1}, herdTestGround, {}), std::bad_function_call);
    }
}

TEST(LivestockFrame, SameStartSameHerdsFrameAfterFrame) {
    HerdTestFixture              f;
    std::vector<ClutterInstance> instances;
    for (int i = 0; i < 40; ++i)
        instances.push_back({.model = i % 3 == 0 ? &f.cowLie : (i % 3 == 1 ? &f.cowGraze : &f.sheepGraze),
                             .x = float(i % 8) * 6.0f, .z = float(i / 8) * 6.0f, .yaw = 0.3f * float(i)});
    const auto field = [](float x, float z) { return x > -5.0f && x < 50.0f && z > -5.0f && z < 35.0f; };
    std::vector<ClutterInstance> copyA = instances, copyB = instances;
    LivestockHerds               a, b;
    a.setUp(copyA, f.table, field, 0xC0FFEEu);
    b.setUp(copyB, f.table, field, 0xC0FFEEu);
    HerdHits hits;
    for (int frame = 0; frame < 3000; ++frame) {
        // A tractor crosses the field again and again, a walker comes down it,
        // now and then a shot, and once a car comes out of nowhere onto a cow.
        const float                 t = float(frame % 600) * 0.1f;
        std::vector<LivestockMover> movers = {
            {.x = -5.0f + 1.0f * t, .z = 15.0f, .headingX = 1.0f, .headingZ = 0.0f, .speed = 1.0f, .radius = 2.5f},
            {.x = 20.0f, .z = 40.0f - 0.5f * t, .headingX = 0.0f, .headingZ = -1.0f, .speed = 1.5f, .radius = 0.5f,
             .onFoot = 1}};
        // Placed exactly on animal 5 of the first herd and given to both; the two herds are equal
        // up to here, so the animal dies in each.
        if (frame == 100)
            movers.push_back({.x = a.animals[5].x, .z = a.animals[5].z, .headingX = 1.0f, .speed = 10.0f,
                              .radius = 2.0f});
        a.update(0.1f, movers, herdTestGround, hits.callback());
        b.update(0.1f, movers, herdTestGround, hits.callback());
        // Frames 250, 750 and so on to 2750, six shots in all. Each reaches 60 m, which from (25,
        // 25) covers the whole field.
        if (frame % 500 == 250) {
            a.scareFrom({25.0f, 25.0f}, 1.0f);
            b.scareFrom({25.0f, 25.0f}, 1.0f);
        }
    }
    EXPECT_EQ(a.state, b.state);
    ASSERT_EQ(a.animals.size(), b.animals.size());
    int alive = 0;
    for (size_t i = 0; i < a.animals.size(); ++i) {
        EXPECT_TRUE(sameAnimal(a.animals[i], b.animals[i])) << i;
        alive += a.animals[i].dead ? 0 : 1;
        EXPECT_TRUE(std::isfinite(a.animals[i].x) && std::isfinite(a.animals[i].z)) << i;
        EXPECT_GE(a.animals[i].heading, -3.1415927f);
        EXPECT_LE(a.animals[i].heading, 3.1415927f);
    }
    EXPECT_GT(alive, 0);
    EXPECT_TRUE(a.animals[5].dead);
    EXPECT_LT(alive, 40);
    // Both herds report to the same HerdHits, so each death is counted twice; the equality also
    // shows that no animal is reported again after its death.
    EXPECT_EQ(hits.count, 2 * (40 - alive));
}

//-----------------------------------------------------------------------------
// Scares

TEST(LivestockScare, StartlesWithinStrengthTimesStartle) {
    HerdTestFixture f;  // the cow startles at 60 m per unit of strength
    struct Case {
        float    strength;
        float    distance;
        Activity activity;
        float    fleeTimer;  // before
        bool     scared;
        Activity after;
    };
    // Reach is strength times 60 m: 42 m for 0.7, 60 m for 1.0 and 78 m for 1.3, with a distance
    // tried on each side. A negative or NaN strength reaches nobody; compared by its square, -1
    // would reach as far as 1.
    const Case cases[] = {
        {0.7f, 41.0f, Activity::Graze, 0.0f, true, Activity::Stand},
        {0.7f, 43.0f, Activity::Graze, 0.0f, false, Activity::Graze},
        {1.0f, 59.5f, Activity::Walk, 0.0f, true, Activity::Stand},
        {1.0f, 60.5f, Activity::Walk, 0.0f, false, Activity::Walk},
        {1.3f, 77.0f, Activity::Graze, 0.0f, true, Activity::Stand},
        {1.3f, 79.0f, Activity::Graze, 0.0f, false, Activity::Graze},
        {1.0f, 10.0f, Activity::Lie, 0.0f, true, Activity::Lie},  // gets up in its next frame
        {1.0f, 10.0f, Activity::Run, 1.0f, true, Activity::Run},   // already fleeing
        {-1.0f, 10.0f, Activity::Graze, 0.0f, false, Activity::Graze},
        {std::numeric_limits<float>::quiet_NaN(), 10.0f, Activity::Graze, 0.0f, false, Activity::Graze},
    };
    for (const Case& c : cases) {
        // Along a diagonal from the noise at (100, 200).
        const float    s = c.distance * 0.70710677f;
        // Offsets of distance / sqrt(2) on each axis give the wanted distance, and the way
        // straight away from the noise is then (0.707, -0.707), as checked below.
        LivestockHerds herds = HerdTestFixture::herdOf(f.cow(), 100.0f + s, 200.0f - s, c.activity, 7.0f);
        herds.animals[0].fleeTimer = c.fleeTimer;
        const uint32_t before = herds.state;
        herds.scareFrom({100.0f, 200.0f}, c.strength);
        const LivestockAnimal& a = herds.animals[0];
        EXPECT_EQ(a.activity, c.after) << c.strength << " " << c.distance;
        if (!c.scared) {
            EXPECT_EQ(a.fleeTimer, c.fleeTimer) << c.strength << " " << c.distance;
            EXPECT_EQ(herds.state, before);
            continue;
        }
        EXPECT_GE(a.fleeTimer, 3.0f) << c.strength << " " << c.distance;
        EXPECT_LE(a.fleeTimer, 6.0f) << c.strength << " " << c.distance;
        EXPECT_NEAR(a.fleeX, 0.70710677f, 1e-5f);
        EXPECT_NEAR(a.fleeZ, -0.70710677f, 1e-5f);
        if (c.after == Activity::Stand) {
            EXPECT_GE(a.timer, 0.3f);
            EXPECT_LE(a.timer, 1.0f);
        } else {
            // The lying and the running animal get a flee time and direction but keep their timer
            // of 7 s; only those that are stopped into standing draw a pause.
            EXPECT_EQ(a.timer, 7.0f);
        }
    }
}

TEST(LivestockScare, AtTheNoiseItselfRunsSomeWayAtRandom) {
    HerdTestFixture f;
    float           lastX = 2.0f;
    for (const uint32_t state : {1u, 2u, 3u, 1000u}) {
        // At 5 cm from the noise there is hardly an offset to take a direction from, so it is
        // drawn at random and must still have length 1.
        LivestockHerds herds = HerdTestFixture::herdOf(f.cow(), 5.0f, 5.05f, Activity::Graze);
        herds.state = state;
        herds.scareFrom({5.0f, 5.0f}, 1.0f);
        const LivestockAnimal& a = herds.animals[0];
        EXPECT_NEAR(std::hypot(a.fleeX, a.fleeZ), 1.0f, 1e-5f);
        EXPECT_NE(a.fleeX, lastX);
        lastX = a.fleeX;
    }
}

//-----------------------------------------------------------------------------
// Drawing

TEST(LivestockDraw, EmitsLivingAnimalsInRangeWithTheirPose) {
    HerdTestFixture f;
    struct Case {
        Activity        activity;
        const ModelDef* cow;
        const ModelDef* sheep;  // no lie or stand model of its own
    };
    // Walking shares the grazing model and running the standing one. For the sheep each activity
    // falls back to its one model, even lying.
    const Case cases[] = {{Activity::Graze, &f.cowGraze, &f.sheepGraze},
                          {Activity::Walk, &f.cowGraze, &f.sheepGraze},
                          {Activity::Stand, &f.cowStand, &f.sheepGraze},
                          {Activity::Run, &f.cowStand, &f.sheepGraze},
                          {Activity::Lie, &f.cowLie, &f.sheepGraze}};
    for (const Case& c : cases) {
        for (const LivestockDef* def : {&f.cow(), &f.sheep()}) {
            LivestockHerds   herds = HerdTestFixture::herdOf(*def, 30.0f, 40.0f, c.activity);
            LivestockAnimal& a = herds.animals[0];
            a.y = 2.5f;
            a.heading = 2.2f;
            a.scale = 1.3f;
            a.gait = 0.8f;
            a.stride = 17.25f;
            int count = 0;
            herds.emitInstances({0.0f, 0.0f}, 50.0f, [&](const ModelDef& m, const glm::mat4& matrix, float gait,
                                                           float cycle) {
                ++count;
                EXPECT_EQ(&m, def == &f.cow() ? c.cow : c.sheep) << int(c.activity);
                // glm multiplies on the right: a point is scaled first, then turned about the y
                // axis, then moved, so the translation is not scaled.
                glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(30.0f, 2.5f, 40.0f));
                expected = glm::rotate(expected, 2.2f, glm::vec3(0.0f, 1.0f, 0.0f));
                expected = glm::scale(expected, glm::vec3(1.3f));
                for (int col = 0; col < 4; ++col)
                    for (int row = 0; row < 4; ++row) EXPECT_NEAR(matrix[col][row], expected[col][row], 1e-5f);
                // Facing (sin heading, cos heading): the model's +z turns that way.
                const glm::vec4 ahead = matrix * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
                EXPECT_NEAR(ahead.x, 1.3f * std::sin(2.2f), 1e-5f);
                EXPECT_NEAR(ahead.z, 1.3f * std::cos(2.2f), 1e-5f);
                EXPECT_EQ(gait, 0.8f);
                EXPECT_EQ(cycle, 17.25f);
            });
            EXPECT_EQ(count, 1);
        }
    }
}

TEST(LivestockDraw, RangeIsInclusiveAndTheDeadAreNotDrawn) {
    HerdTestFixture f;
    LivestockHerds  herds;
    const float     xs[] = {0.0f, 159.0f, 160.0f, 161.0f, 30.0f};
    for (const float x : xs) herds.animals.push_back(HerdTestFixture::herdOf(f.cow(), x, 0.0f, Activity::Graze).animals[0]);
    herds.animals[4].dead = 1;
    struct Case {
        float range;
        int   drawn;
    };
    // 160 m takes 0, 159 and 160; 0 m only the animal at the centre; 1000 m all four living ones.
    // A range compared only by its square would draw three for -160, where none is expected.
    const Case cases[] = {{160.0f, 3}, {0.0f, 1}, {1000.0f, 4}, {-160.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        int drawn = 0;
        herds.emitInstances({0.0f, 0.0f}, c.range, [&drawn](const ModelDef&, const glm::mat4&, float, float) {
            ++drawn;
        });
        EXPECT_EQ(drawn, c.drawn) << c.range;
    }
}

//-----------------------------------------------------------------------------
// Angles

TEST(LivestockHeading, WrapsIntoHalfTurnsEitherWayAndAlwaysEnds) {
    const float big = 1e20f;
    struct Case {
        float angle;
        float wrapped;
    };
    // Both ends of the range are kept as they are, and -20 needs three full turns to come to about
    // -1.15. Infinities and NaN have no direction and become 0.
    const Case cases[] = {
        {0.0f, 0.0f},
        {3.1415927f, 3.1415927f},
        {-3.1415927f, -3.1415927f},
        {3.2f, 3.2f - 6.2831855f},
        {-3.2f, -3.2f + 6.2831855f},
        {7.0f, 7.0f - 6.2831855f},
        {-20.0f, -20.0f + 3.0f * 6.2831855f},
        {std::numeric_limits<float>::infinity(), 0.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(LivestockHerds::wrapHeading(c.angle), c.wrapped, 2e-6f) << c.angle;
    // At 1e20 neighbouring floats are far more than a turn apart, so taking off 2 pi at a time
    // would never change the value. Only the range is checked, as the exact angle has little
    // meaning at such sizes.
    for (const float angle : {big, -big, 1e9f, -3e7f}) {
        const float w = LivestockHerds::wrapHeading(angle);
        EXPECT_GE(w, -3.1415927f) << angle;
        EXPECT_LE(w, 3.1415927f) << angle;
    }
}

}  // namespace
}  // namespace bkn
