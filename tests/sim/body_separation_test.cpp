/*
 * Checks how overlapping units are pushed apart. Two tests cover the plain geometry: a unit's
 * footprint as a capsule, and the nearest points of two segments. The others use a fixture that
 * keeps entities next to their starting placements, turns them into movement records with the
 * caches last, calls separateUnits and reads the new positions back from the registry. The
 * expected numbers follow from two rules: a pair of units resolves half its overlap in a tick,
 * shared out by mass, while a cache pushes a unit fully clear at once.
 */
#include "data/game_rules_settings.h"
#include "data/unit_def.h"
#include "sim/components.h"
#include "sim/movement.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A quarter turn as a float. Its cosine comes out near -4e-8 and not as 0, so the footprint test
// compares sine and cosine with a tolerance.
constexpr float kSeparationHalfPi = 1.5707964f;

// ---------------------------------------------------------------------------
// Capsules
// ---------------------------------------------------------------------------

TEST(BodySeparation, FootprintIsASegmentAlongTheHeadingSweptByHalfTheWidth) {
    struct Case {
        float length, width, heading;
        float halfSegment, radius, sin, cos;
    };
    // halfSegment is (length - width) / 2 and radius is width / 2, so the segment with its round
    // ends is as long as the hull: 40 by 8 gives 16 and 4, and 2 * (16 + 4) = 40.
    const Case cases[] = {
        {6.0f, 3.0f, 0.0f, 1.5f, 1.5f, 0.0f, 1.0f},
        {6.0f, 3.0f, kSeparationHalfPi, 1.5f, 1.5f, 1.0f, 0.0f},
        {1.0f, 1.0f, 2.0f, 0.0f, 0.5f, std::sin(2.0f), std::cos(2.0f)},  // no longer than wide: a disc
        {40.0f, 8.0f, -3.0f, 16.0f, 4.0f, std::sin(-3.0f), std::cos(-3.0f)},
    };
    for (const Case& c : cases) {
        UnitDef def;
        def.Length        = c.length;
        def.Width         = c.width;
        const Capsule got = footprintSegment(def, {3.0f, -4.0f}, c.heading);
        EXPECT_EQ(got.centre, glm::vec2(3.0f, -4.0f));
        EXPECT_FLOAT_EQ(got.halfSegment, c.halfSegment) << c.length << " x " << c.width;
        EXPECT_FLOAT_EQ(got.radius, c.radius);
        EXPECT_NEAR(got.sin, c.sin, 1e-6f) << c.heading;
        EXPECT_NEAR(got.cos, c.cos, 1e-6f) << c.heading;
    }
}

TEST(BodySeparation, ClosestPointsOfSegmentsClampToTheirEnds) {
    // Segments run along the heading: heading 0 along +z, a quarter turn along +x.
    const auto capsule = [](glm::vec2 centre, float heading, float half) {
        // Makes just two directions: a heading near 0 gives exactly (0, 1) for sine and cosine,
        // and any other gives (1, 0). Exact values keep rounding out of the expected points.
        return Capsule{.centre      = centre,
                       .sin         = std::abs(heading) < 1e-3f ? 0.0f : 1.0f,
                       .cos         = std::abs(heading) < 1e-3f ? 1.0f : 0.0f,
                       .halfSegment = half,
                       .radius      = 1.0f};
    };
    struct Case {
        const char* name;
        Capsule     a, b;
        glm::vec2   onA, onB;
    };
    // The second part of each vec2 is world z. Side by side, the segments share z from -1 to 2 and
    // any point there is equally near; the answer is the low end, -1. End to middle, the second
    // spans x from 1 to 5 at z = 4, so both clamp to an end. In the last row the first segment
    // must answer with its centre: its end at z = 2.0004 would miss the tolerance of 1e-5.
    const Case cases[] = {
        {"crossing", capsule({0, 0}, 0, 2), capsule({0, 1}, kSeparationHalfPi, 2), {0, 1}, {0, 1}},
        {"side by side", capsule({0, 0}, 0, 2), capsule({3, 1}, 0, 2), {0, -1}, {3, -1}},
        {"end to end", capsule({0, 0}, 0, 2), capsule({0, 7}, 0, 2), {0, 2}, {0, 5}},
        {"end to middle", capsule({0, 0}, 0, 2), capsule({3, 4}, kSeparationHalfPi, 2), {0, 2}, {1, 4}},
        {"point and segment", capsule({5, 1}, 0, 0), capsule({0, 0}, 0, 2), {5, 1}, {0, 1}},
        {"segment and point", capsule({0, 0}, kSeparationHalfPi, 2), capsule({-9, 3}, 0, 0), {-2, 0}, {-9, 3}},
        {"two points", capsule({1, 2}, 0, 0.0004f), capsule({4, 6}, 0, 0), {1, 2}, {4, 6}},  // 0.0008 m: a point
    };
    for (const Case& c : cases) {
        const SegmentPoints got = closestPointsOfSegments(c.a, c.b);
        EXPECT_NEAR(got.onA.x, c.onA.x, 1e-5f) << c.name;
        EXPECT_NEAR(got.onA.y, c.onA.y, 1e-5f) << c.name;
        EXPECT_NEAR(got.onB.x, c.onB.x, 1e-5f) << c.name;
        EXPECT_NEAR(got.onB.y, c.onB.y, 1e-5f) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Separation through the phase's step, on hand-made movement records
// ---------------------------------------------------------------------------

struct SeparationBody {
    // A placement as a test row writes it. What a row leaves out stands for an unparked ground
    // unit at height 0. The pointer does not own the definition, which belongs to the fixture's
    // rules.
    const UnitDef* def      = nullptr;
    glm::vec2      at       = glm::vec2(0.0f);
    float          heading  = 0.0f;
    float          height   = 0.0f;
    uint8_t        parked   = 0;
    // Set by the row and not worked out from height: a landed helicopter has height 0 and airborne
    // 1.
    uint8_t        airborne = 0;
    uint8_t        afloat   = 0;
    uint8_t        jet      = 0;
};

class BodySeparationWorld : public ::testing::Test {
protected:
    test::SimWorld           sim;
    // Kept from call to call, so later calls work on a grid and lists that an earlier one has
    // already filled.
    MovementScratch          scratch;
    // units[i] and bodies[i] describe the same unit. The two lists must grow and be cleared
    // together, because separate() pairs them by index.
    std::vector<Entity>      units;
    std::vector<SeparationBody> bodies;
    std::vector<Entity>      caches;

    // tank() comes through here with the same id each time it is used, while case tables and
    // bodies still hold pointers from earlier calls, so those definitions must remain usable.
    const UnitDef& def(const std::string& id, float length, float width) {
        UnitDef& d = test::addUnit(sim.rules, id);
        d.Length   = length;
        d.Width    = width;
        return d;
    }
    const UnitDef& tank() { return def("tank", 6.0f, 3.0f); }
    const UnitDef& rifleman() { return def("rifleman", 1.0f, 1.0f); }

    Entity add(const SeparationBody& body) {
        const Entity e = sim.world->registry.create();
        // Transform takes x, height, z and heading, so the second part of the flat position goes
        // to z.
        sim.world->registry.emplace<Transform>(e, Transform{body.at.x, body.height, body.at.y, body.heading});
        units.push_back(e);
        bodies.push_back(body);
        return e;
    }
    Entity addCache(glm::vec2 at, float height = 0.0f) {
        const Entity e = sim.world->registry.create();
        sim.world->registry.emplace<Transform>(e, Transform{at.x, height, at.y, 0.0f});
        sim.world->registry.emplace<SupplyPile>(e, SupplyPile{1000, 1000});
        // Kept apart from units, because a cache's record is filled differently and has to come
        // after theirs.
        caches.push_back(e);
        return e;
    }

    // Needed between the rows of a table, or the bodies of one row would push those of the next.
    // Definitions and scratch are left as they are.
    void clearBodies() {
        for (const Entity e : units) sim.world->registry.destroy(e);
        for (const Entity e : caches) sim.world->registry.destroy(e);
        units.clear();
        bodies.clear();
        caches.clear();
    }

    // Records as the phase makes them (units, then caches), then the separation.
    void separate(uint64_t tick, float mapSize = 128.0f) {
        Registry& registry = sim.world->registry;
        scratch.records.clear();
        for (size_t i = 0; i < units.size(); ++i) {
            const SeparationBody& s = bodies[i];
            const Capsule         c = footprintSegment(*s.def, s.at, s.heading);
            MovementRecord        r;
            // Looked up again on each call, after the row's bodies have been added, since adding
            // components may move the registry's storage.
            r.transform   = &registry.get<Transform>(units[i]);
            r.entity      = units[i];
            // Taken from the starting placement and not from the Transform, so calling separate()
            // again repeats the step from the same place and does not continue it.
            r.x           = s.at.x;
            r.z           = s.at.y;
            r.halfSegment = c.halfSegment;
            r.radius      = c.radius;
            r.airborne    = s.airborne;
            r.jet         = s.jet;
            r.parked      = s.parked;
            r.afloat      = s.afloat;
            r.height      = s.height;
            scratch.records.push_back(r);
        }
        // Marks where units end and caches begin in the records, so it has to be set between the
        // two loops.
        scratch.firstCache = scratch.records.size();
        for (const Entity e : caches) {
            const Transform& t = registry.get<Transform>(e);
            // A cache's record has a position and a radius but no transform pointer, as a cache is
            // not moved.
            MovementRecord   r;
            r.entity = e;
            r.x      = t.x;
            r.z      = t.z;
            r.radius = sim.rules.game.CacheRadius;
            r.parked = 1;
            r.height = t.y;
            scratch.records.push_back(r);
        }
        // A time step of a thirtieth of a second. mapSize limits how far the grid's cells can run.
        MovementContext context{registry,        sim.world->terrain, sim.world->navGrid, sim.rules.game, scratch,
                                1.0f / 30.0f,    tick,               mapSize};
        separateUnits(context);
    }

    glm::vec2 at(Entity e) const {
        const Transform& t = sim.world->registry.get<Transform>(e);
        return {t.x, t.z};
    }
};

TEST_F(BodySeparationWorld, CoincidentTanksSplitAlongXTheFirstTowardPlusX) {
    // Coinciding centres give no direction whatever the headings are, so a fixed one has to stand
    // in for the result to be the same on each run.
    const float headings[][2] = {{0.0f, 0.0f}, {0.0f, kSeparationHalfPi}, {0.7f, 2.1f}};
    for (const auto& h : headings) {
        clearBodies();
        const Entity first  = add({.def = &tank(), .at = {60.0f, 60.0f}, .heading = h[0]});
        const Entity second = add({.def = &tank(), .at = {60.0f, 60.0f}, .heading = h[1]});
        separate(1);
        // Radii 1.5 + 1.5 overlap by 3; equal masses share the half of it that a tick resolves.
        EXPECT_NEAR(at(first).x, 60.75f, 1e-5f) << h[0] << ", " << h[1];
        EXPECT_NEAR(at(second).x, 59.25f, 1e-5f);
        EXPECT_FLOAT_EQ(at(first).y, 60.0f);
        EXPECT_FLOAT_EQ(at(second).y, 60.0f);
    }
}

TEST_F(BodySeparationWorld, CrossingHullsPushApartAlongTheirCentres) {
    // The segments cross at (60, 60.2): no nearest-point direction, so the centres' one.
    const Entity a = add({.def = &tank(), .at = {60.0f, 60.0f}});
    // With the segments touching, the overlap is the full 3 m and each tank takes 0.75 m. The
    // centres differ by (0.5, 0.2), a length of 0.5385, so the direction is about (0.9285, 0.3714)
    // and each shift about (0.6964, 0.2785).
    const Entity b = add({.def = &tank(), .at = {60.5f, 60.2f}, .heading = kSeparationHalfPi});
    separate(1);
    EXPECT_NEAR(at(a).x, 59.303642f, 1e-4f);
    EXPECT_NEAR(at(a).y, 59.721457f, 1e-4f);
    EXPECT_NEAR(at(b).x, 61.196358f, 1e-4f);
    EXPECT_NEAR(at(b).y, 60.478543f, 1e-4f);
}

TEST_F(BodySeparationWorld, AParkedTankMovesAQuarterAsFarAsTheTankPushingIt) {
    struct Case {
        uint8_t parked;
        float   moverX, otherX;
    };
    // Side by side 2 m apart: an overlap of 1 m.
    const Case cases[] = {{0, 59.75f, 62.25f}, {1, 59.6f, 62.1f}};
    // Half of the overlap, 0.5 m, is resolved in the tick. Two moving tanks take 0.25 m each. A
    // parked one counts as four times as heavy, so the shares become 0.4 m and 0.1 m.
    for (const Case& c : cases) {
        clearBodies();
        const Entity mover = add({.def = &tank(), .at = {60.0f, 60.0f}});
        const Entity other = add({.def = &tank(), .at = {62.0f, 60.0f}, .parked = c.parked});
        separate(1);
        EXPECT_NEAR(at(mover).x, c.moverX, 1e-5f) << "parked " << int(c.parked);
        EXPECT_NEAR(at(other).x, c.otherX, 1e-5f);
    }
    // Reads the pair of the last row, the parked one, which the loop leaves in place: 0.1 / 0.4.
    EXPECT_NEAR((at(units[1]).x - 62.0f) / (60.0f - at(units[0]).x), 0.25f, 1e-4f);
}

TEST_F(BodySeparationWorld, OnlyBodiesOfOneKindAndLevelPush) {
    const UnitDef& boat = def("boat", 8.0f, 3.0f);
    const UnitDef& heli = def("heli", 6.0f, 3.0f);
    struct Case {
        const char*    name;
        SeparationBody a, b;
        bool           push;
    };
    // The units are 3 m wide and stand 1 m apart, so each row overlaps and a missing push comes
    // from kind or height. Ground units push when less than 4 m apart in height. Between aircraft
    // height is ignored, and the airborne flag keeps even a landed one apart from a tank.
    const Case cases[] = {
        {"boat and tank on the shore", {.def = &boat, .afloat = 1}, {.def = &tank()}, false},
        {"helicopter and tank", {.def = &heli, .height = 14.0f, .airborne = 1}, {.def = &tank()}, false},
        {"helicopter landed beside a tank", {.def = &heli, .airborne = 1}, {.def = &tank()}, false},
        {"tanks 4 m apart in height", {.def = &tank(), .height = 4.0f}, {.def = &tank()}, false},
        {"tanks 3.9 m apart in height", {.def = &tank(), .height = 3.9f}, {.def = &tank()}, true},
        {"two boats", {.def = &boat, .afloat = 1}, {.def = &boat, .afloat = 1}, true},
        {"helicopters at any heights", {.def = &heli, .height = 30.0f, .airborne = 1},
         {.def = &heli, .height = 14.0f, .airborne = 1}, true},
    };
    for (const Case& c : cases) {
        clearBodies();
        SeparationBody a = c.a, b = c.b;
        a.at             = {60.0f, 60.0f};
        b.at             = {61.0f, 60.0f};
        const Entity ea  = add(a);
        const Entity eb  = add(b);
        separate(4);
        // An exact comparison: a unit that is not pushed must keep its position to the last bit.
        EXPECT_EQ(at(ea).x != 60.0f, c.push) << c.name;
        EXPECT_EQ(at(eb).x != 61.0f, c.push) << c.name;
    }
}

TEST_F(BodySeparationWorld, ParkedPairsMeetOnlyEveryFourthTick) {
    struct Case {
        uint64_t tick;
        uint8_t  secondParked;
        bool     push;
    };
    // Two parked units meet when the tick is a multiple of 4, with 0 included. If one of the pair
    // is moving, they meet on the ticks between as well, as the last two rows show.
    const Case cases[] = {{1, 1, false}, {2, 1, false}, {3, 1, false}, {4, 1, true}, {6, 1, false},
                          {8, 1, true},  {0, 1, true},  {1, 0, true},  {3, 0, true}};
    for (const Case& c : cases) {
        clearBodies();
        const Entity a = add({.def = &tank(), .at = {60.0f, 60.0f}, .parked = 1});
        add({.def = &tank(), .at = {62.0f, 60.0f}, .parked = c.secondParked});
        separate(c.tick);
        EXPECT_EQ(at(a).x != 60.0f, c.push) << "tick " << c.tick << " parked " << int(c.secondParked);
    }
}

TEST_F(BodySeparationWorld, LaterPairsSeeBodiesAlreadyMoved) {
    // Discs of radius 1 in a row, 1.5 m apart: (0, 1) first, then (1, 2) from 1's new place.
    const UnitDef& disc = def("disc", 2.0f, 2.0f);
    const Entity   a    = add({.def = &disc, .at = {60.0f, 60.0f}});
    const Entity   b    = add({.def = &disc, .at = {61.5f, 60.0f}});
    const Entity   c    = add({.def = &disc, .at = {63.0f, 60.0f}});
    // Pair (0, 1) overlaps by 0.5, so each moves 0.125 and b stands at 61.625. It is then 1.375
    // from c, an overlap of 0.625, so each moves 0.15625: b ends at 61.46875 and c at 63.15625.
    // Worked from the starting places, the two pushes on b would cancel and leave it at 61.5.
    separate(1);
    EXPECT_NEAR(at(a).x, 59.875f, 1e-5f);
    EXPECT_NEAR(at(b).x, 61.46875f, 1e-5f);
    EXPECT_NEAR(at(c).x, 63.15625f, 1e-5f);
}

TEST_F(BodySeparationWorld, LongHullsPushAlongTheLineOfTheirNearestPoints) {
    // Hulls 40 m by 4 m end to end: centres 39 m apart, ends 3 m apart, radii 2 + 2.
    // The second lies two 40 m cells on: only a query grown by the first's own extent finds it.
    const UnitDef& ship  = def("ship", 40.0f, 4.0f);
    // Each hull is a segment of half-length 18 with radius 2. The stern ship's segment ends at z =
    // 59 and the other begins at 62, so the overlap is 4 - 3 = 1 m; half of it is resolved, 0.25 m
    // for each.
    const Entity   stern = add({.def = &ship, .at = {60.0f, 41.0f}, .afloat = 1});
    const Entity   bow   = add({.def = &ship, .at = {60.0f, 80.0f}, .afloat = 1});
    separate(1);
    EXPECT_NEAR(at(stern).y, 40.75f, 1e-4f);
    EXPECT_NEAR(at(bow).y, 80.25f, 1e-4f);
    EXPECT_FLOAT_EQ(at(stern).x, 60.0f);
    EXPECT_FLOAT_EQ(scratch.bodyGrid.cellSize, 40.0f);  // twice the largest extent
}

TEST_F(BodySeparationWorld, JetsAndCachesAreNoBodiesAndOnlyXAndZAreWritten) {
    const UnitDef& heli = def("heli", 6.0f, 3.0f);
    const UnitDef& jet  = def("jet", 12.0f, 10.0f);
    const Entity   h    = add({.def = &heli, .at = {60.0f, 60.0f}, .heading = 0.5f, .height = 20.0f, .airborne = 1});
    // Half a metre from the helicopter, airborne and at the same height: the two would push each
    // other if jets counted as bodies.
    const Entity   j    = add({.def = &jet, .at = {60.5f, 60.0f}, .height = 20.0f, .airborne = 1, .jet = 1});
    addCache({90.0f, 90.0f});
    separate(4);
    EXPECT_EQ(at(h), glm::vec2(60.0f, 60.0f));
    EXPECT_EQ(at(j), glm::vec2(60.5f, 60.0f));
    // The helicopter alone: the jet and the cache have records but no entry among the bodies.
    EXPECT_EQ(scratch.bodies.size(), 1u);
    EXPECT_FLOAT_EQ(sim.world->registry.get<Transform>(h).y, 20.0f);
    EXPECT_FLOAT_EQ(sim.world->registry.get<Transform>(h).yaw, 0.5f);
}

TEST_F(BodySeparationWorld, UnitsOnACacheArePushedOutToItsRadiusPlusTheirOwn) {
    const UnitDef& boat = def("boat", 8.0f, 3.0f);
    struct Case {
        const char*    name;
        SeparationBody body;
        float          cacheRadius;
        glm::vec2      expected;
    };
    // A cache pushes the whole way in one tick and does not give ground: a rifleman ends 4 + 0.5 =
    // 4.5 m from its centre, or 6.5 m for the larger one. From the very centre the way out is +x.
    // The tank's near end at (64.5, 61) is 4.61 m away and needs 4 + 1.5 = 5.5, so the hull moves
    // 0.89 m.
    const Case cases[] = {
        {"beside the centre", {.def = &rifleman(), .at = {61.0f, 60.0f}}, 4.0f, {64.5f, 60.0f}},
        {"on the centre", {.def = &rifleman(), .at = {60.0f, 60.0f}}, 4.0f, {64.5f, 60.0f}},
        {"to the north", {.def = &rifleman(), .at = {60.0f, 62.0f}}, 4.0f, {60.0f, 64.5f}},
        {"a larger cache", {.def = &rifleman(), .at = {58.0f, 60.0f}}, 6.0f, {53.5f, 60.0f}},
        {"a hull's end on it", {.def = &tank(), .at = {66.0f, 61.0f}, .heading = kSeparationHalfPi}, 4.0f,
         {66.86903f, 61.193118f}},  // out along the line from the cache to the end, (4.5, 1)
        {"already clear", {.def = &rifleman(), .at = {65.0f, 60.0f}}, 4.0f, {65.0f, 60.0f}},
        {"afloat", {.def = &boat, .at = {61.0f, 60.0f}, .afloat = 1}, 4.0f, {61.0f, 60.0f}},
        {"airborne", {.def = &rifleman(), .at = {61.0f, 60.0f}, .airborne = 1}, 4.0f, {61.0f, 60.0f}},
        {"on a deck above", {.def = &rifleman(), .at = {61.0f, 60.0f}, .height = 5.0f}, 4.0f, {61.0f, 60.0f}},
    };
    for (const Case& c : cases) {
        clearBodies();
        // Must be set before separate(), which copies it into the cache's record.
        sim.rules.game.CacheRadius = c.cacheRadius;
        const Entity unit          = add(c.body);
        add({.def = &rifleman(), .at = {10.0f, 10.0f}});  // widens the occupied cells past the cache's
        const Entity cache = addCache({60.0f, 60.0f});
        separate(1);
        EXPECT_NEAR(at(unit).x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(at(unit).y, c.expected.y, 1e-4f) << c.name;
        EXPECT_EQ(at(cache), glm::vec2(60.0f, 60.0f)) << c.name;
    }
}

TEST_F(BodySeparationWorld, GridSizeFollowsTheMapAndTheLargestBody) {
    struct Case {
        float   mapSize;
        float   width;  // of the two units
        glm::vec2 a, b;
        float   cellSize;
        int32_t lastCell;
    };
    // A cell is twice the largest extent but at least 1 m, and lastCell is the map size divided by
    // the cell size, rounded down. Units 5 m wide have an extent of 2.5 m and get 5 m cells, and
    // 128 / 5 = 25.6 gives 25.
    const Case cases[] = {
        {8000.0f, 0.6f, {1.0f, 1.0f}, {7999.0f, 7999.0f}, 1.0f, 8000},  // 0.3 m units: cells held to 1 m
        {8192.0f, 1.0f, {0.5f, 0.5f}, {8191.5f, 8191.5f}, 1.0f, 8192},  // rifle infantry in opposite corners
        {128.0f, 5.0f, {10.0f, 10.0f}, {100.0f, 100.0f}, 5.0f, 25},
    };
    for (const Case& c : cases) {
        clearBodies();
        // The width is part of the id, so each row gets a definition of its own.
        const UnitDef& d = def("body" + std::to_string(c.width), c.width, c.width);
        add({.def = &d, .at = c.a});
        add({.def = &d, .at = c.b});
        // Three ticks on the same scratch, so the grid that is checked has been rebuilt and not
        // just made once.
        for (uint64_t tick = 1; tick <= 3; ++tick) separate(tick, c.mapSize);
        const UniformGrid& grid = scratch.bodyGrid;
        EXPECT_FLOAT_EQ(grid.cellSize, c.cellSize) << c.mapSize;
        EXPECT_EQ(grid.lastCell, c.lastCell) << c.mapSize;
        // Under 1 MiB, although 8192 by 8192 cells would be some 67 million: two small units in
        // opposite corners must not make the storage grow with the area between them.
        EXPECT_LT(grid.bytes(), size_t(1) << 20) << c.mapSize;
        EXPECT_EQ(at(units[0]), c.a);
        EXPECT_EQ(at(units[1]), c.b);
    }
}

TEST_F(BodySeparationWorld, NoBodiesLeaveOneEmptyCell) {
    addCache({60.0f, 60.0f});
    separate(1);
    EXPECT_TRUE(scratch.bodies.empty());
    // Without a single body the grid still has one cell of 1 m, so its size is valid for a
    // division or a lookup.
    EXPECT_EQ(scratch.bodyGrid.cols, 1);
    EXPECT_EQ(scratch.bodyGrid.rows, 1);
    EXPECT_EQ(scratch.bodyGrid.itemCount(), 0u);
    EXPECT_FLOAT_EQ(scratch.bodyGrid.cellSize, 1.0f);
}

TEST_F(BodySeparationWorld, ABadBodyPushesNoNeighbourIntoNotANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Widths below 0 (the loader sets no bound): masses -4 and 4 would cancel.
    const UnitDef& odd   = def("odd", 8.0f, -2.0f);
    const UnitDef& plain = def("plain", 4.0f, 4.0f);
    struct Case {
        const char*    name;
        SeparationBody bad;
        SeparationBody neighbour;
    };
    // In the second row the sound unit is added first, and just the x of the other is not a
    // number. Neither the order of a pair nor one valid coordinate may let the bad value through.
    const Case cases[] = {
        {"position not a number", {.def = &tank(), .at = {nan, nan}}, {.def = &tank(), .at = {0.2f, 0.2f}}},
        {"neighbour first", {.def = &tank(), .at = {0.2f, 0.2f}}, {.def = &tank(), .at = {nan, 0.2f}}},
        {"masses that cancel", {.def = &odd, .at = {60.0f, 60.0f}}, {.def = &plain, .at = {60.0f, 60.0f}}},
    };
    for (const Case& c : cases) {
        clearBodies();
        add(c.bad);
        add(c.neighbour);
        // The cache has no valid place either, and must not hand that on to a unit through its
        // push.
        addCache({nan, nan});
        separate(4);
        for (size_t i = 0; i < units.size(); ++i) {
            const glm::vec2 was = bodies[i].at;
            // Not a number never equals itself, so a unit that started there cannot be compared.
            // The others must stand exactly where they were placed, which includes both units of
            // the last row.
            if (std::isnan(was.x) || std::isnan(was.y)) continue;
            EXPECT_EQ(at(units[i]), was) << c.name;
        }
    }
}

}  // namespace
}  // namespace bkn
