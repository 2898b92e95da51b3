// Wildlife from frame to frame: the frame step, vehicles running animals over,
// who startles whom, scares, flocks that take off and land, swimmers,
// basking animals and the draw instances.

#include "world/wildlife.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/model_def.h"
#include "data/wildlife_defs.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <glm/ext/matrix_transform.hpp>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace bkn {
namespace {

// Only the addresses matter: the definitions point at these models and the draw tests compare
// pointers.
ModelDef gWildGraze, gWildStand, gWildFly, gWildSwim;

// 512 m of flat dry ground at 1 m with a lake (ground -2 m, water at 0) over
// x 300..420, z 100..400.
struct WildPond {
    // The groups keep pointers to the terrain and, through each animal, to the definitions, so
    // both are declared before them and destroyed after them. A deque is used because adding a
    // definition at its end leaves references to the earlier ones valid; a vector could move them.
    Terrain                 terrain;
    std::deque<WildlifeDef> defs;  // deer, rook, duck, coot, seal
    WildlifeGroups          wild;

    WildPond() {
        terrain.width = terrain.depth = 128;
        terrain.cellSize = 4.0f;
        terrain.heights.resize(size_t(terrain.vertexCount()));
        // The water level is 0 everywhere, so being dry or wet depends on the ground alone: 1 m is
        // dry, -2 m lies under 2 m of water.
        terrain.waterLevels.assign(size_t(terrain.vertexCount()), 0.0f);
        for (int32_t row = 0; row <= 128; ++row)
            for (int32_t col = 0; col <= 128; ++col) {
                const float x = float(col) * 4.0f, z = float(row) * 4.0f;
                // Both limits are inclusive, which makes columns 75 to 105 and rows 25 to 100 the
                // lake. The bank falls between x 296 and x 300.
                const bool  lake = x >= 300.0f && x <= 420.0f && z >= 100.0f && z <= 400.0f;
                terrain.heights[size_t(terrain.vertexIndex(col, row))] = lake ? -2.0f : 1.0f;
            }

        WildlifeDef& deer = defs.emplace_back();
        deer.id = "Deer";
        deer.moves = MovesGround;
        deer.habitat = HabitatMeadow | HabitatWoodsEdge;
        deer.graze = &gWildGraze;
        deer.stand = &gWildStand;
        deer.Walk = 0.8f;
        deer.Run = 8.0f;
        // The distances in the test tables rest on these two numbers, 60 m for Shy and 110 m for
        // Startle. Changing one means working out the cases again.
        deer.Shy = 60.0f;
        deer.Startle = 110.0f;
        deer.Radius = 0.5f;
        deer.Hop = 0.2f;

        WildlifeDef& rook = defs.emplace_back();
        rook.id = "Rook";
        rook.moves = MovesBird;
        rook.habitat = HabitatMeadow | HabitatFields;
        rook.stand = &gWildStand;
        rook.fly = &gWildFly;
        rook.Spread = 12.0f;
        // The flock tests count on this Spread: a bird's place in the formation is 0.4 x 12 = 4.8
        // m from the landing spot at size 1.
        rook.FlySpeed = 11.0f;
        rook.Shy = 40.0f;

        WildlifeDef& duck = defs.emplace_back();
        duck.id = "Duck";
        duck.moves = MovesSwim;
        duck.habitat = HabitatWater | HabitatShore;
        duck.swim = &gWildSwim;
        duck.stand = &gWildStand;
        duck.fly = &gWildFly;
        duck.Spread = 5.0f;
        duck.Run = 1.5f;

        // A copy of the duck without a fly model, so it differs only in having to flee through the
        // water.
        WildlifeDef& coot = defs.emplace_back(duck);
        coot.id = "Coot";
        coot.fly = nullptr;

        WildlifeDef& seal = defs.emplace_back();
        seal.id = "Seal";
        seal.moves = MovesBask;
        seal.habitat = HabitatShore;
        seal.stand = &gWildStand;
        seal.swim = &gWildSwim;
        seal.Run = 1.2f;
        seal.Shy = 50.0f;

        WildlifeInputs in;
        in.terrain = &terrain;
        // The surface lies a quarter of a metre above the bare ground, so an animal put at the
        // ground height instead of the surface height is noticed.
        in.surfaceHeight = [this](float x, float z) { return terrain.groundHeightAt(x, z) + 0.25f; };
        in.waterLevel = [this](float x, float z) { return terrain.waterLevelAt(x, z); };
        // The tests count on this build leaving no animals or groups behind: the first one added
        // is animals[0] in groups[0].
        wild.build(std::move(in), {}, WildlifeSettings{}, 11);
    }
    // A copy would still point at the first pond's terrain and definitions, and the two height
    // functions hold its address as well.
    WildPond(const WildPond&) = delete;

    const WildlifeDef& deer() const { return defs[0]; }
    const WildlifeDef& rook() const { return defs[1]; }
    const WildlifeDef& duck() const { return defs[2]; }
    const WildlifeDef& coot() const { return defs[3]; }
    const WildlifeDef& seal() const { return defs[4]; }

    // A group of its own at the point, or a member of the given group.
    WildAnimal& add(const WildlifeDef& def, glm::vec2 at, uint8_t state = kWildGrazing, int32_t group = -1) {
        // The long timer keeps a new group from doing anything by itself. Its index is its place
        // in the list, so animals refer to it by number and not by address.
        if (group < 0) {
            WildGroup g;
            g.def = &def;
            g.home = g.centre = g.landing = at;
            g.altitude = 20.0f;
            g.circleRadius = 30.0f;
            g.timer = 1000.0f;
            group = int32_t(wild.groups.size());
            wild.groups.push_back(g);
        }
        WildAnimal a;
        a.def = &def;
        a.group = group;
        const bool swims = def.moves == MovesSwim;
        // Swimmers sit on the water at 0, others on the surface, which is 1.25 m on dry ground.
        a.position = {at.x, swims ? 0.0f : wild.inputs.surfaceHeight(at.x, at.y), at.y};
        a.state = state;
        a.timer = 1000.0f;  // nothing of its own happens unless a test says so
        // Fixed, because the landing tests work out a bird's place in the formation from it.
        a.phase = 0.7f;
        a.size = 1.0f;
        wild.animals.push_back(a);
        // The reference leads into a vector and may dangle after the next add. Set what you need
        // at once, or read the animal again through its index.
        return wild.animals.back();
    }

    void run(float seconds, std::span<const WildlifeMover> movers = {}, const WildlifeGroups::HitCallback& hit = {}) {
        // Rounded rather than cut, so that a quotient a hair below a whole number does not lose a
        // frame: 2 s is 20 frames.
        for (int32_t frames = int32_t(std::lround(seconds / 0.1f)); frames > 0; --frames)
            wild.update(0.1f, {256.0f, 256.0f}, movers, hit);
    }
};

glm::vec2 flatOf(const WildAnimal& a) { return {a.position.x, a.position.z}; }

// Runs frames until the group is down (at most the time given) and returns where each bird touched down.
std::vector<glm::vec2> runUntilLanded(WildPond& p, size_t group, float most) {
    // A bird that was not seen to land keeps -1, -1, which is off the map and so fails a check of
    // its distance from the spot.
    std::vector<glm::vec2> touchdowns(p.wild.animals.size(), glm::vec2(-1.0f));
    for (float waited = 0.0f; p.wild.groups[group].airborne && waited < most; waited += 0.1f) {
        // The states are noted before each frame, because a bird may walk on once it is down. Its
        // position has to be taken in the very frame it stops flying.
        std::vector<uint8_t> was;
        for (const WildAnimal& a : p.wild.animals) was.push_back(a.state);
        p.run(0.1f);
        for (size_t i = 0; i < p.wild.animals.size(); ++i)
            if (was[i] == kWildFlying && p.wild.animals[i].state != kWildFlying)
                touchdowns[i] = flatOf(p.wild.animals[i]);
    }
    return touchdowns;
}

bool startled(const WildAnimal& a) { return a.fleeTimer > 0.0f; }

bool sameAnimals(const WildlifeGroups& a, const WildlifeGroups& b) {
    // Exact comparison throughout: two runs given the same steps must agree to the last bit. Sizes
    // are checked first because the loops index both sides.
    if (a.state != b.state || a.animals.size() != b.animals.size() || a.groups.size() != b.groups.size())
        return false;
    for (size_t i = 0; i < a.animals.size(); ++i) {
        const WildAnimal &x = a.animals[i], &y = b.animals[i];
        if (x.position != y.position || x.velocity != y.velocity || x.target != y.target || x.flee != y.flee ||
            x.heading != y.heading || x.bank != y.bank || x.pitch != y.pitch || x.timer != y.timer ||
            x.fleeTimer != y.fleeTimer || x.cycle != y.cycle || x.gait != y.gait || x.hop != y.hop ||
            x.state != y.state || x.hidden != y.hidden)
            return false;
    }
    for (size_t i = 0; i < a.groups.size(); ++i) {
        const WildGroup &x = a.groups[i], &y = b.groups[i];
        if (x.centre != y.centre || x.landing != y.landing || x.circleAngle != y.circleAngle ||
            x.timer != y.timer || x.airborne != y.airborne || x.landingNow != y.landingNow)
            return false;
    }
    return true;
}

// Deer walking, fleeing and grazing, a flock in the air, a duck fleeing.
void fillBusyPond(WildPond& p) {
    // The order of the adds fixes the indices: the walker is animal 0 and the rook's group is
    // group 3, and the test of the frame step uses both.
    WildAnimal& walker = p.add(p.deer(), {100.0f, 100.0f}, kWildWalking);
    walker.target = {110.0f, 104.0f};
    walker.timer = 20.0f;
    p.add(p.deer(), {150.0f, 60.0f});
    p.wild.startle(p.add(p.deer(), {60.0f, 160.0f}), {55.0f, 160.0f}, 1.0f);
    WildAnimal& rook = p.add(p.rook(), {200.0f, 200.0f}, kWildFlying);
    rook.position.y = 25.0f;
    p.wild.groups[size_t(rook.group)].airborne = true;
    p.wild.groups[size_t(rook.group)].timer = 1.0f;  // picks a landing spot on the way
    // A coot rather than a duck, so that it paddles away and does not fly.
    p.wild.startle(p.add(p.coot(), {360.0f, 250.0f}), {358.0f, 250.0f}, 1.0f);
}

TEST(WildlifeFrame, NoStepWithoutTimeAndLongStepsCappedAtATenth) {
    // NaN is neither below nor above zero, so a plain test for a step of zero or less would let it
    // through. It has its own case for that reason.
    for (const float dt : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(dt);
        WildPond p;
        fillBusyPond(p);
        WildPond q;
        fillBusyPond(q);
        // Only one of two equal ponds gets the step. If they still match, the step changed
        // nothing.
        p.wild.update(dt, {256.0f, 256.0f}, {}, {});
        EXPECT_TRUE(sameAnimals(p.wild, q.wild));
    }
    WildPond slow, capped;
    fillBusyPond(slow);
    fillBusyPond(capped);
    for (int32_t frame = 0; frame < 30; ++frame) {
        slow.wild.update(0.1f, {256.0f, 256.0f}, {}, {});
        // Steps of 0.5 s and 7 s must both act as 0.1 s, so both ponds live through 3 s in 30
        // frames.
        capped.wild.update(frame % 2 == 0 ? 0.5f : 7.0f, {256.0f, 256.0f}, {}, {});
    }
    EXPECT_TRUE(sameAnimals(slow.wild, capped.wild));
    // Two ponds in which nothing moves would match as well. The walker must have left its place,
    // and the rook's group, whose timer was 1 s, must be coming down or already landed.
    EXPECT_NE(slow.wild.animals[0].position.x, 100.0f);
    EXPECT_TRUE(slow.wild.groups[3].landingNow || !slow.wild.groups[3].airborne);
}

TEST(WildlifeFrame, OnlyVehiclesRunAnimalsOver) {
    struct Case {
        const char* what;
        float       speed;
        uint8_t     infantry, air;
        float       height;
        bool        runOver;
    };
    // The slow vehicle gets from z 98 to about 99.8 in its 40 frames, well within its radius of
    // the deer, so it is the speed that spares the animal and not the distance.
    const Case cases[] = {
        {"tank", 5.0f, 0, 0, 0.0f, true},
        {"slow vehicle", 0.45f, 0, 0, 0.0f, false},
        {"infantry", 5.0f, 1, 0, 0.0f, false},
        {"low aircraft", 5.0f, 0, 1, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WildPond p;
        p.add(p.deer(), {100.0f, 100.0f});
        const glm::vec3 grazing = p.wild.animals[0].position;
        int32_t         calls = 0;
        glm::vec3       hitAt{0.0f};
        const auto      hit = [&](const glm::vec3& at) {
            ++calls;
            hitAt = at;
        };
        // The mover drives straight through the deer, one frame at a time.
        for (int32_t frame = 0; frame < 40; ++frame) {
            WildlifeMover m;
            m.x = 100.2f;
            // The tank moves half a metre a frame and passes the deer in the fifth.
            m.z = 98.0f + float(frame) * c.speed * 0.1f;
            m.headingZ = 1.0f;
            m.speed = c.speed;
            m.radius = 2.0f;
            m.infantry = c.infantry;
            m.air = c.air;
            m.height = c.height;
            p.wild.update(0.1f, {256.0f, 256.0f}, std::span(&m, 1), hit);
        }
        // The vehicle overlaps the deer for several frames, yet the callback must come once: an
        // animal already run over is not hit again.
        EXPECT_EQ(p.wild.animals[0].hidden, c.runOver ? 1 : 0);
        EXPECT_EQ(calls, c.runOver ? 1 : 0);
        if (c.runOver) {
            // The place reported is where the deer was grazing, so it was caught before it took a
            // step.
            EXPECT_EQ(hitAt, grazing);
        }
        std::vector<const ModelDef*> drawn;
        // The camera stands at the deer, so range cannot be the reason why it is not drawn.
        p.wild.emitInstances({100.0f, 100.0f}, [&](const ModelDef& m, const glm::mat4&, float, float) {
            drawn.push_back(&m);
        });
        EXPECT_EQ(drawn.size(), c.runOver ? 0u : 1u);
    }
}

// One frame of a mover near an animal: the flight distance is Shy (x 1.5 for
// aircraft, x 0.35 for infantry), ahead of the mover, or within half of it
// anywhere; aircraft higher than 40 m disturb birds only.
TEST(WildlifeFrame, WhoStartlesWhom) {
    enum Animal { Deer, Duck, Seal, Rook };
    struct Case {
        const char* what;
        Animal      animal;
        glm::vec2   offset;  // of the animal from the mover, which heads along +z
        uint8_t     infantry, air;
        float       height;
        bool        startles;
    };
    // The distances lie just either side of each limit. Deer have a Shy of 60, so the limit is 30
    // behind a vehicle and 0.35 x 60 = 21 ahead of infantry. Rooks have 40, which an aircraft
    // raises to 60 ahead and 30 behind.
    const Case cases[] = {
        {"vehicle, deer ahead at Shy", Deer, {0.0f, 60.0f}, 0, 0, 0.0f, true},
        {"vehicle, deer ahead beyond Shy", Deer, {0.0f, 61.0f}, 0, 0, 0.0f, false},
        {"vehicle driving away, deer behind within half", Deer, {0.0f, -29.0f}, 0, 0, 0.0f, true},
        {"vehicle driving away, deer behind beyond half", Deer, {0.0f, -31.0f}, 0, 0, 0.0f, false},
        {"infantry, deer ahead within 0.35 Shy", Deer, {0.0f, 20.5f}, 1, 0, 0.0f, true},
        {"infantry, deer ahead beyond 0.35 Shy", Deer, {0.0f, 21.5f}, 1, 0, 0.0f, false},
        {"helicopter 60 m up over a deer", Deer, {0.0f, 1.0f}, 0, 1, 60.0f, false},
        {"helicopter 60 m up over a duck", Duck, {0.0f, 1.0f}, 0, 1, 60.0f, false},
        {"helicopter 60 m up over a seal", Seal, {0.0f, 1.0f}, 0, 1, 60.0f, false},
        {"helicopter 30 m up over a deer", Deer, {0.0f, 1.0f}, 0, 1, 30.0f, true},
        {"helicopter 60 m up, rook ahead within 1.5 Shy", Rook, {0.0f, 59.0f}, 0, 1, 60.0f, true},
        {"helicopter 60 m up, rook ahead beyond 1.5 Shy", Rook, {0.0f, 61.0f}, 0, 1, 60.0f, false},
        {"helicopter 60 m up, rook behind within 0.75 Shy", Rook, {0.0f, -29.0f}, 0, 1, 60.0f, true},
        {"helicopter 60 m up, rook behind beyond 0.75 Shy", Rook, {0.0f, -31.0f}, 0, 1, 60.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WildPond          p;
        // Each kind starts where it belongs: the duck in the lake, the seal on the dry bank beside
        // it, the others on open ground.
        const glm::vec2   mover = c.animal == Duck ? glm::vec2(360.0f, 250.0f)
                                : c.animal == Seal ? glm::vec2(290.0f, 250.0f)
                                                   : glm::vec2(150.0f, 250.0f);
        const WildlifeDef& def = c.animal == Deer ? p.deer() : c.animal == Duck ? p.duck()
                               : c.animal == Seal ? p.seal() : p.rook();
        p.add(def, mover + c.offset);
        WildlifeMover m;
        m.x = mover.x;
        m.z = mover.y;
        m.headingZ = 1.0f;
        m.speed = 6.0f;
        m.infantry = c.infantry;
        m.air = c.air;
        m.height = c.height;
        p.wild.update(0.1f, {256.0f, 256.0f}, std::span(&m, 1), {});
        const WildAnimal& a = p.wild.animals[0];
        const bool flockUp = p.wild.groups[0].airborne;
        // Birds and ducks answer as a flock that goes up, the others with a flee timer of their
        // own, so the sign of being startled depends on the kind.
        EXPECT_EQ(c.animal == Rook || c.animal == Duck ? flockUp : startled(a), c.startles);
        if (c.animal == Rook && c.startles) {
            EXPECT_EQ(a.state, kWildFlying);
        }
        if (!c.startles) {
            // Without a startle nothing at all may have changed, neither the state nor the timer
            // nor the flock.
            EXPECT_TRUE(!startled(a) && !flockUp && a.state == kWildGrazing);
        }
    }
}

TEST(WildlifeFrame, ScaresReachStrengthTimesStartle) {
    struct Case {
        const char* what;
        float       distance, strength;
        glm::vec2   viewPoint;
        bool        startles;
    };
    // The reach is the strength times 110 m: 1.3 gives 143, so 140 startles, and 0.7 gives 77, so
    // 80 does not. The last two cases lie either side of 650 m from the camera.
    const Case cases[] = {
        {"within Startle", 109.0f, 1.0f, {150.0f, 150.0f}, true},
        {"beyond Startle", 111.0f, 1.0f, {150.0f, 150.0f}, false},
        {"a strong scare reaches farther", 140.0f, 1.3f, {150.0f, 150.0f}, true},
        {"a weak scare less far", 80.0f, 0.7f, {150.0f, 150.0f}, false},
        {"far from the camera", 10.0f, 1.0f, {150.0f + 651.0f, 150.0f}, false},
        {"at the camera's reach", 10.0f, 1.0f, {150.0f + 649.0f, 150.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WildPond p;
        p.add(p.deer(), {150.0f, 150.0f + c.distance});
        p.wild.scareFrom({150.0f, 150.0f}, c.strength, c.viewPoint);
        EXPECT_EQ(startled(p.wild.animals[0]), c.startles);
        if (c.startles) {
            // The deer stands along z from the scare, and the y of this flat vector is the map's
            // z.
            EXPECT_NEAR(p.wild.animals[0].flee.y, 1.0f, 1e-6f);  // away from the scare
        }
    }
}

// A startled deer stands 0.2 to 0.7 s, then runs away until its flee timer runs out.
TEST(WildlifeGround, StartlePauseThenFlight) {
    WildPond p;
    WildAnimal& deer = p.add(p.deer(), {150.0f, 150.0f});
    p.wild.startle(deer, {140.0f, 150.0f}, 1.0f);
    ASSERT_EQ(deer.state, kWildStanding);
    EXPECT_TRUE(deer.timer >= 0.2f && deer.timer <= 0.7f);
    EXPECT_TRUE(deer.fleeTimer >= 4.0f && deer.fleeTimer <= 8.0f);
    const glm::vec2 start = flatOf(deer);
    float stood = 0.0f;
    // Waits for the first change of position. The limit of 2 s ends the loop if the deer stays
    // put.
    while (flatOf(p.wild.animals[0]) == start && stood < 2.0f) {
        p.run(0.1f);
        stood += 0.1f;
    }
    EXPECT_GE(stood, 0.2f);
    // The longest pause is 0.7 s; the rest is slack for whole frames.
    EXPECT_LE(stood, 0.9f);
    p.run(2.0f);
    const WildAnimal& ran = p.wild.animals[0];
    EXPECT_EQ(ran.state, kWildFleeing);
    // Two seconds at a Run of 8 would cover 16 m, so 10 leaves room for getting up to speed.
    EXPECT_GT(ran.position.x - start.x, 10.0f);  // away from the scare, at Run
    EXPECT_GT(ran.gait, 1.0f);
    EXPECT_FLOAT_EQ(ran.position.y, p.wild.inputs.surfaceHeight(ran.position.x, ran.position.z));
    // The flee timer starts at no more than 8 s, so 100 frames of 0.1 s are enough to see it run
    // out.
    for (int32_t frame = 0; frame < 100 && p.wild.animals[0].fleeTimer > 0.0f; ++frame) p.run(0.1f);
    EXPECT_LE(p.wild.animals[0].fleeTimer, 0.0f);
    EXPECT_EQ(p.wild.animals[0].state, kWildStanding);
    EXPECT_TRUE(p.wild.animals[0].timer >= 3.0f && p.wild.animals[0].timer <= 8.0f);
}

// A deer fleeing towards the lake turns along the shore rather than into the water.
TEST(WildlifeGround, FleeingAnimalsStayOnDryLand) {
    WildPond p;
    WildAnimal& deer = p.add(p.deer(), {290.0f, 250.0f});
    // The scare comes from the west, so the straight way out leads east into the lake.
    p.wild.startle(deer, {280.0f, 250.0f}, 1.0f);
    for (int32_t frame = 0; frame < 60; ++frame) {
        p.run(0.1f);
        EXPECT_TRUE(p.wild.isDryLand(flatOf(p.wild.animals[0])));
    }
    // Standing still would keep it dry too, so it must also have covered some distance.
    EXPECT_GT(glm::length(flatOf(p.wild.animals[0]) - glm::vec2(290.0f, 250.0f)), 10.0f);
}

// A flock with Aloft 1 takes off when its timer runs out, circles its centre
// at its altitude, then picks a spot of its habitat and comes down there.
TEST(WildlifeFlock, TakesOffCirclesAndLands) {
    WildPond p;
    // Its own copy of the rook, so the shared definition keeps its Aloft. The other definitions
    // stay where they are because they sit in a deque.
    WildlifeDef& eager = p.defs.emplace_back(p.rook());
    eager.Aloft = 1.0f;
    p.add(eager, {150.0f, 150.0f});
    for (int32_t k = 1; k < 4; ++k) p.add(eager, {150.0f + 2.0f * float(k), 150.0f}, kWildStanding, 0);
    // Shorter than the step of 0.1 s, so the very next flock step finds it run out.
    p.wild.groups[0].timer = 0.05f;
    // Only the flock step runs here, not a whole frame, so the climb speeds and timers given at
    // take-off can be read before any bird has moved.
    p.wild.updateFlock(0, 0.1f);
    const WildGroup& g = p.wild.groups[0];
    ASSERT_TRUE(g.airborne);
    EXPECT_FALSE(g.landingNow);
    EXPECT_EQ(g.centre, glm::vec2(150.0f, 150.0f)) << "not startled: the flock circles where it was";
    EXPECT_TRUE(g.altitude >= eager.Altitude.min && g.altitude <= eager.Altitude.max);
    EXPECT_TRUE(g.circleRadius >= 20.0f && g.circleRadius <= 50.0f);
    for (const WildAnimal& a : p.wild.animals) {
        EXPECT_EQ(a.state, kWildFlying);
        EXPECT_TRUE(a.velocity.y >= 3.0f && a.velocity.y <= 5.0f);
        EXPECT_TRUE(a.timer >= 0.0f && a.timer <= 0.4f);
    }

    // Long enough for the birds to climb past half the altitude, and the flock must still be
    // circling afterwards.
    p.run(12.0f);
    ASSERT_TRUE(g.airborne);
    for (const WildAnimal& a : p.wild.animals) {
        EXPECT_EQ(a.state, kWildFlying);
        const float above = a.position.y - p.wild.inputs.surfaceHeight(a.position.x, a.position.z);
        EXPECT_GT(above, g.altitude * 0.5f);
        EXPECT_LT(glm::length(flatOf(a) - g.centre), g.circleRadius * 1.2f + 15.0f);
        EXPECT_GT(a.cycle, 0.0f);
    }

    const std::vector<glm::vec2> touchdowns = runUntilLanded(p, 0, 200.0f);
    ASSERT_FALSE(g.airborne);
    EXPECT_FALSE(g.landingNow);
    EXPECT_EQ(g.centre, g.landing);
    EXPECT_NE(p.wild.habitatAt(g.landing) & HabitatMeadow, 0);
    for (size_t i = 0; i < touchdowns.size(); ++i) {
        const WildAnimal& a = p.wild.animals[i];
        // Each bird has a place of its own around the spot, 4.8 m out at size 1. The touchdown is
        // compared, not the present position, since the first birds down may have walked on.
        EXPECT_NEAR(glm::length(touchdowns[i] - g.landing), eager.Spread * 0.4f * a.size, 1e-3f);
        EXPECT_NE(a.state, kWildFlying);
        EXPECT_FLOAT_EQ(a.position.y, p.wild.inputs.surfaceHeight(a.position.x, a.position.z));
        EXPECT_EQ(a.velocity, glm::vec3(0.0f));
    }
}

// Birds coming down that are startled go up again, and still land on the spot they were making for.
TEST(WildlifeFlock, AStartledLandingFlockLandsOnItsSpot) {
    WildPond p;
    WildAnimal& lead = p.add(p.rook(), {150.0f, 150.0f}, kWildFlying);
    lead.position.y = 30.0f;
    // Copied now, because the next add may move the animals and leave lead dangling.
    const int32_t group = lead.group;
    p.add(p.rook(), {140.0f, 160.0f}, kWildFlying, group).position.y = 25.0f;
    const glm::vec2 spot{180.0f, 160.0f};
    WildAnimal& down = p.add(p.rook(), spot + glm::vec2(2.0f, 0.0f), kWildStanding, group);
    down.timer = 3.0f;
    // Taken after the adds. These joined an existing group, so the list of groups does not grow
    // again in this test and the reference stays good.
    WildGroup& g = p.wild.groups[size_t(group)];
    g.airborne = true;
    g.landingNow = true;
    g.landing = spot;
    for (WildAnimal& a : p.wild.animals) a.timer = 0.0f;

    // Startling one bird must lift the whole flock, including the one already down, without giving
    // up the landing or choosing another spot.
    p.wild.startle(p.wild.animals[0], {170.0f, 160.0f}, 1.0f);
    EXPECT_TRUE(g.airborne && g.landingNow);
    EXPECT_EQ(g.landing, spot);
    for (const WildAnimal& a : p.wild.animals) EXPECT_EQ(a.state, kWildFlying);
    EXPECT_GE(p.wild.animals[2].velocity.y, 3.0f) << "the bird on the ground goes up";

    const std::vector<glm::vec2> touchdowns = runUntilLanded(p, size_t(group), 120.0f);
    ASSERT_FALSE(g.airborne);
    EXPECT_EQ(g.centre, spot);
    for (size_t i = 0; i < touchdowns.size(); ++i)
        EXPECT_NEAR(glm::length(touchdowns[i] - spot), p.rook().Spread * 0.4f * p.wild.animals[i].size, 1e-3f);
}

// A place in the formation over water would keep a bird, and with it the
// whole flock, in the air for good: it comes down on the spot itself.
TEST(WildlifeFlock, BirdsWhoseFormationPlaceIsWetLandOnTheSpot) {
    WildPond p;
    const glm::vec2 spot{294.0f, 250.0f};  // 6 m from the lake
    WildAnimal& lead = p.add(p.rook(), {250.0f, 250.0f}, kWildFlying);
    lead.position.y = 20.0f;
    lead.timer = 0.0f;
    WildGroup& g = p.wild.groups[size_t(lead.group)];
    g.airborne = g.landingNow = true;
    g.landing = spot;
    // With phase 0.7 and 4.8 m the place is about 297.7, 253.1, on the bank that falls into the
    // lake. The check below makes sure it really is wet, as otherwise the test would show nothing.
    const glm::vec2 place = spot + glm::vec2(detCos(lead.phase), detSin(lead.phase)) * (p.rook().Spread * 0.4f);
    ASSERT_FALSE(p.wild.isDryLand(place));
    const std::vector<glm::vec2> touchdowns = runUntilLanded(p, size_t(p.wild.animals[0].group), 120.0f);
    EXPECT_FALSE(g.airborne);
    // Exactly the spot, with no offset left over.
    EXPECT_EQ(touchdowns[0], spot);
}

// With no spot of its habitat within reach, a flock comes down at home rather than where it cannot land.
TEST(WildlifeFlock, NoLandingSpotInReachMeansHome) {
    WildPond p;
    WildAnimal& duck = p.add(p.duck(), {360.0f, 250.0f}, kWildFlying);
    WildGroup&  g = p.wild.groups[size_t(duck.group)];
    g.airborne = true;
    // Moved to a dry corner about 290 m from the nearest part of the lake, while home stays in the
    // water at 360, 250.
    g.centre = {20.0f, 480.0f};
    g.timer = 0.0f;
    p.wild.updateFlock(size_t(duck.group), 0.1f);
    ASSERT_TRUE(g.landingNow);
    EXPECT_EQ(g.landing, g.home);
    // Home is usable for a duck only because it lies in water, so this confirms the fallback is a
    // place where it can land.
    EXPECT_TRUE(p.wild.isWater(g.landing));
}

TEST(WildlifeSwimmers, FleeThroughTheWaterOrFlyOff) {
    struct Case {
        const char* what;
        bool        flies;  // the definition has a fly model
        float       strength, distance;
        bool        takesOff;
    };
    // Strength decides first: a scare of 1 lifts the duck even at 30 m, while one of 0.7 does so
    // at 15 m but not at 30 m. Without a fly model not even 1.3 gets a bird off the water.
    const Case cases[] = {
        {"no fly model, strong scare", false, 1.3f, 5.0f, false},
        {"fly model, strong scare", true, 1.0f, 30.0f, true},
        {"fly model, weak scare close by", true, 0.7f, 15.0f, true},
        {"fly model, weak scare farther than half of Shy", true, 0.7f, 30.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WildPond p;
        const glm::vec2 start{360.0f, 250.0f};
        p.add(c.flies ? p.duck() : p.coot(), start);
        // The scare lies to the west, so the way out is along x with open lake ahead.
        p.wild.scareFrom(start - glm::vec2(c.distance, 0.0f), c.strength, {256.0f, 256.0f});
        EXPECT_EQ(p.wild.groups[0].airborne, c.takesOff);
        // The flight itself is covered by the flock tests. What follows is about birds that stay
        // on the water.
        if (c.takesOff) continue;
        bool flew = false;
        for (int32_t frame = 0; frame < 100; ++frame) {
            p.run(0.1f);
            const WildAnimal& a = p.wild.animals[0];
            // Remembers a flight in any frame, so a short hop that ended before the last frame
            // still fails.
            flew = flew || a.state == kWildFlying || p.wild.groups[0].airborne;
            ASSERT_TRUE(p.wild.isWater(flatOf(a)));
            EXPECT_EQ(a.position.y, 0.0f);
        }
        const WildAnimal& a = p.wild.animals[0];
        EXPECT_FALSE(flew);
        EXPECT_GT(a.position.x - start.x, 4.0f) << "it paddled away";
        const glm::vec2 centre = p.wild.groups[0].centre;
        EXPECT_GT(centre.x, start.x + 0.5f) << "the group's centre follows";
        // The centre moves after the bird but lags behind it, and so lies between the start and
        // the bird.
        EXPECT_LT(centre.x, a.position.x);
    }
}

TEST(WildlifeBaskers, MakeForTheWaterAndComeBack) {
    WildPond p;
    WildAnimal& seal = p.add(p.seal(), {294.0f, 250.0f});
    p.wild.startle(seal, {288.0f, 250.0f}, 1.0f);
    float waited = 0.0f;
    // The time limit turns a seal that does not reach the water into a failed check instead of an
    // endless loop.
    while (p.wild.animals[0].state != kWildSubmerged && waited < 20.0f) {
        p.run(0.1f);
        waited += 0.1f;
    }
    const WildAnimal& under = p.wild.animals[0];
    ASSERT_EQ(under.state, kWildSubmerged);
    EXPECT_TRUE(p.wild.isWater(flatOf(under)));
    EXPECT_EQ(under.fleeTimer, 0.0f);
    int32_t drawn = 0;
    const auto count = [&](const ModelDef&, const glm::mat4&, float, float) { ++drawn; };
    p.wild.emitInstances({256.0f, 256.0f}, count);
    EXPECT_EQ(drawn, 0);
    // A strong scare from close by, so only being under water can explain that nothing happens.
    p.wild.startle(p.wild.animals[0], {300.0f, 250.0f}, 1.3f);
    EXPECT_EQ(p.wild.animals[0].fleeTimer, 0.0f) << "nothing startles it under water";

    // The timer holds the time left under water and is read before the run changes it. Two more
    // frames let it run out.
    p.run(under.timer + 0.2f);
    const WildAnimal& back = p.wild.animals[0];
    EXPECT_EQ(back.state, kWildGrazing);
    // It comes back to its place around the spot where it started, found from its phase and
    // Spread. The comparison is exact, so this sum has to use the same deterministic sine and
    // cosine.
    const glm::vec2 spot = glm::vec2(294.0f, 250.0f) +
                           glm::vec2(detCos(back.phase), detSin(back.phase)) * (p.seal().Spread * 0.4f * back.size);
    EXPECT_EQ(flatOf(back), spot);
    p.wild.emitInstances({256.0f, 256.0f}, count);
    // The count goes on from the draw above, which added nothing.
    EXPECT_EQ(drawn, 1);
}

// With no water within 6 m the animal runs along its flee direction and gives
// up 10 s after its flee timer ran out.
TEST(WildlifeBaskers, GiveUpTenSecondsAfterTheFleeTimer) {
    WildPond p;
    // About 200 m from the lake, so it finds no water on its way.
    WildAnimal& seal = p.add(p.seal(), {100.0f, 450.0f});
    p.wild.startle(seal, {90.0f, 450.0f}, 1.0f);
    // Copied before the first frame, since both timers run down with the update.
    const float pause = seal.timer, flee = seal.fleeTimer;
    ASSERT_EQ(seal.state, kWildStanding);
    float waited = 0.0f;
    while (p.wild.animals[0].state != kWildGrazing && waited < 60.0f) {
        p.run(0.1f);
        waited += 0.1f;
        const uint8_t s = p.wild.animals[0].state;
        EXPECT_TRUE(s == kWildStanding || s == kWildFleeing || s == kWildGrazing);
    }
    // The flee timer starts to count only after the pause, so the three parts add up. The
    // tolerance covers two frames.
    EXPECT_NEAR(waited, pause + flee + 10.0f, 0.25f);
    const WildAnimal& gaveUp = p.wild.animals[0];
    EXPECT_EQ(gaveUp.fleeTimer, 0.0f);
    // A fifth less than the full distance at Run. A flee timer of 4 s would ask for 0.8 x 1.2 x 14
    // = 13.4 m.
    EXPECT_GT(gaveUp.position.x - 100.0f, 0.8f * p.seal().Run * (flee + 10.0f));
    EXPECT_NEAR(gaveUp.position.z, 450.0f, 2.0f);
}

TEST(WildlifeDraw, ModelHeightAndMatrixByKindAndState) {
    WildPond p;
    // The deer without its graze model, to show that grazing then falls back to the stand model.
    WildlifeDef& grazeless = p.defs.emplace_back(p.deer());
    grazeless.graze = nullptr;

    struct Case {
        const char*        what;
        const WildlifeDef* def;
        uint8_t            state;
        const ModelDef*    model;  // none: not drawn
    };
    const Case cases[] = {
        {"deer grazing", &p.deer(), kWildGrazing, &gWildGraze},
        {"deer fleeing", &p.deer(), kWildFleeing, &gWildStand},
        {"deer without a graze model grazing", &grazeless, kWildGrazing, &gWildStand},
        {"rook pecking", &p.rook(), kWildGrazing, &gWildStand},
        {"rook flying", &p.rook(), kWildFlying, &gWildFly},
        {"duck floating", &p.duck(), kWildGrazing, &gWildSwim},
        {"duck standing", &p.duck(), kWildStanding, &gWildSwim},
        {"seal basking", &p.seal(), kWildGrazing, &gWildStand},
        {"seal submerged", &p.seal(), kWildSubmerged, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists are emptied together, because animals refer to groups by index. The next add
        // starts again at group 0.
        p.wild.animals.clear();
        p.wild.groups.clear();
        WildAnimal& a = p.add(*c.def, {200.0f, 210.0f}, c.state);
        // The values differ from each other and from the defaults set by add, so a swapped or
        // forgotten term shows in the matrix.
        a.position.y = 3.0f;
        a.heading = 0.8f;
        a.bank = 0.3f;
        a.pitch = 0.2f;
        a.scale = 1.05f;
        a.hop = 0.12f;
        a.cycle = 1.7f;
        a.gait = 0.6f;
        std::vector<std::pair<const ModelDef*, glm::mat4>> got;
        p.wild.emitInstances({256.0f, 256.0f}, [&](const ModelDef& m, const glm::mat4& matrix, float gait, float cycle) {
            got.emplace_back(&m, matrix);
            EXPECT_EQ(gait, 0.6f);
            EXPECT_EQ(cycle, 1.7f);
        });
        if (c.model == nullptr) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].first, c.model);

        // The pose depends on the kind. In flight pitch and bank count, with pitch reversed: -0.2.
        // A ground animal is raised by its hop to 3.12. A swimmer bobs by at most 2 cm, here to
        // about 2.98. A bird on the ground dips its head, here by about 0.1, with the negative
        // half of the wave cut off. A basking animal lies as it is.
        float y = 3.0f, tilt = 0.0f, bank = 0.0f;
        if (c.state == kWildFlying) {
            tilt = -0.2f;
            bank = 0.3f;
        } else if (c.def->moves == MovesGround) {
            y += 0.12f;
        } else if (c.def->moves == MovesSwim) {
            y += std::sin(1.7f * 2.1f + a.phase) * 0.02f;
        } else if (c.def->moves == MovesBird) {
            tilt = std::max(0.0f, std::sin(1.7f * 5.0f + a.phase)) * 0.45f;
        }
        // Each call multiplies from the right, so a vertex is scaled first, then banked, tilted,
        // turned and moved. Another order gives another matrix once more than one angle is set.
        glm::mat4 want = glm::translate(glm::mat4(1.0f), glm::vec3(200.0f, y, 210.0f));
        want = glm::rotate(want, 0.8f, glm::vec3(0.0f, 1.0f, 0.0f));
        want = glm::rotate(want, tilt, glm::vec3(1.0f, 0.0f, 0.0f));
        want = glm::rotate(want, bank, glm::vec3(0.0f, 0.0f, 1.0f));
        want = glm::scale(want, glm::vec3(1.05f));
        for (int32_t col = 0; col < 4; ++col)
            for (int32_t row = 0; row < 4; ++row) EXPECT_NEAR(got[0].second[col][row], want[col][row], 1e-4f);
    }
}

TEST(WildlifeDraw, OnlyWithinDrawRangeAndNotRunOver) {
    WildPond p;
    const glm::vec2 view{100.0f, 100.0f};
    // The limit is inclusive: an animal exactly at DrawRange is drawn, one a metre farther is not.
    // The third stands at the camera and is left out only because it is hidden.
    p.add(p.deer(), view + glm::vec2(0.0f, p.deer().DrawRange));
    p.add(p.deer(), view + glm::vec2(0.0f, p.deer().DrawRange + 1.0f));
    p.add(p.deer(), view).hidden = 1;
    std::vector<float> drawnZ;
    // The fourth column of the matrix holds the position.
    p.wild.emitInstances(view, [&](const ModelDef&, const glm::mat4& m, float, float) { drawnZ.push_back(m[3].z); });
    ASSERT_EQ(drawnZ.size(), 1u);
    EXPECT_EQ(drawnZ[0], view.y + p.deer().DrawRange);
}

// Numbers no loader should let through (NaN, infinite, huge) keep every frame finite in time and indices.
TEST(WildlifeFrame, BrokenNumbersNeverStopTheFrame) {
    // 3e38 is finite but close to the largest float, so doubling it already overflows to infinity.
    for (const float bad : {std::nanf(""), INFINITY, -INFINITY, 3e38f}) {
        SCOPED_TRACE(bad);
        WildPond p;
        for (size_t k = 0; k < 5; ++k) {
            WildlifeDef& d = p.defs[k];
            d.Walk = d.Run = d.FlySpeed = d.Spread = d.Shy = d.Startle = d.Radius = d.Hop = d.Aloft = d.Glide = bad;
            d.Flap = d.DrawRange = bad;
            d.Altitude = {bad, bad};
        }
        const glm::vec2 spots[] = {{150.0f, 150.0f}, {160.0f, 150.0f}, {360.0f, 250.0f}, {360.0f, 260.0f},
                                   {294.0f, 250.0f}};
        // Timers at zero make the animals and groups choose something new from the first frame on,
        // which brings the broken numbers into use at once.
        for (size_t k = 0; k < 5; ++k) p.add(p.defs[k], spots[k]).timer = 0.0f;
        for (WildGroup& g : p.wild.groups) g.timer = 0.0f;
        WildlifeMover m;
        m.x = 200.0f;
        m.z = 200.0f;
        m.headingX = 1.0f;
        m.speed = 5.0f;
        m.radius = bad;
        for (int32_t frame = 0; frame < 300; ++frame) {
            // A scare every 5 s keeps sending the animals through startling and fleeing during the
            // 30 s.
            if (frame % 50 == 0) p.wild.scareFrom({200.0f, 200.0f}, 1.3f, {256.0f, 256.0f});
            p.wild.update(0.1f, {256.0f, 256.0f}, std::span(&m, 1), {});
        }
        p.wild.emitInstances({256.0f, 256.0f}, [](const ModelDef&, const glm::mat4&, float, float) {});
        // Reaching this line is most of the test: an endless loop or a bad index would have ended
        // it earlier. The states must still be within the known range.
        for (const WildAnimal& a : p.wild.animals) EXPECT_LE(a.state, kWildSubmerged);
    }
}

}  // namespace
}  // namespace bkn
