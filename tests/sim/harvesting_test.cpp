/*
 * Checks how supply trucks fetch goods from caches and turn them into a seat's money at depots.
 * The early tests call the choices directly: dockSpots lists the places to stand at a target,
 * dockSpot settles on one and notes it in the harvester, and choosePile picks the cache. The later
 * ones run updateHarvesters through HarvestScene::pass, where nothing drives, so a test places a
 * truck by hand and reads its state from the Harvester component. There a timer of -1 means sent
 * on its way, and 0 that no work is under way. The last test runs whole ticks, with the trucks
 * really moving.
 */
#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/components.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr glm::vec2 kHarvestMid(64.0f, 64.0f);

// A 128 m flat world with a supply truck (load 100, 2 s to load, 1 s to
// unload, Radius 2, Length 4), a depot and a plain hut, both 8 m square.
struct HarvestScene {
    // Must stay the first member: the references below are initialised in declaration order, and
    // they all reach into this world or its rules.
    test::SimWorld s;
    MatchWorld&    w;
    Registry&      r;
    // The three definitions are references into the scene's own rules, so a test that alters
    // truck.Radius or depot.Size alters them for that scene alone.
    UnitDef&       truck;
    BuildingDef&   depot;
    BuildingDef&   hut;

    // A cell is 2 m wide, so the usual 64 cells give 128 m and kHarvestMid is the centre of the
    // map.
    explicit HarvestScene(int32_t cells = 64)
        : s(cells, cells), w(*s.world), r(w.registry), truck(test::addUnit(s.rules, "SupplyTruck")),
          depot(test::addBuilding(s.rules, "Depot", 8.0f, 8.0f)), hut(test::addBuilding(s.rules, "Hut", 8.0f, 8.0f)) {
        truck.HarvestLoad = 100;
        truck.LoadTime    = 2.0f;
        truck.UnloadTime  = 1.0f;
        truck.Radius      = 2.0f;
        truck.Length      = 4.0f;
        depot.SupplyDepot = true;
    }

    // Builds the cache straight from its two components. The 2D points used in these tests are
    // ground positions, so at.y goes into the transform's z, and the height stays 0.
    Entity cache(glm::vec2 at, int32_t amount) {
        const Entity e = r.create();
        r.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        r.emplace<SupplyPile>(e, amount, amount);
        return e;
    }
    Entity harvester(glm::vec2 at, int32_t seat = 0) { return w.createUnit(truck, seat, at, 0.0f); }
    // Builds finished structures only. A test that needs a building site calls createStructure
    // itself with false for completion.
    Entity structure(const BuildingDef& def, glm::vec2 at, int32_t seat = 0, int32_t rotation = 0) {
        return w.createStructure(seat, def, at, true, rotation);
    }
    void place(Entity e, glm::vec2 at) {
        Transform& t = r.get<Transform>(e);
        t.x          = at.x;
        t.z          = at.y;
    }
    glm::vec2 where(Entity e) const {
        const Transform& t = r.get<Transform>(e);
        return {t.x, t.z};
    }
    // Drops the move a pass gave, as if the harvester had stopped where it is.
    void stop(Entity e) { r.remove<MoveOrder, Path>(e); }
    // Runs the harvesting step alone. No movement follows, so a truck that was sent keeps both its
    // position and its MoveOrder until the test takes the order away with stop().
    void pass() { updateHarvesters(w, kTickSeconds); }
};

// The spot k of eight on a circle of the radius round the centre.
glm::vec2 harvestRingSpot(glm::vec2 centre, float radius, int32_t k) {
    // The factor is an eighth of a turn in radians, counted from +x towards +z: k = 0 is east, 2
    // north, 4 west and 6 south. The tests below name spots by these numbers.
    const float a = static_cast<float>(k) * 0.78539816f;
    return centre + radius * glm::vec2(std::cos(a), std::sin(a));
}

// Compares in order, since spotIndex is a position in this list. The size is asserted first
// because a failed ASSERT leaves this helper, which keeps the loop from reading past the end of
// got; the calling test still goes on.
void harvestExpectSpots(const std::vector<glm::vec2>& got, const std::vector<glm::vec2>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << what << " spot " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << what << " spot " << i;
    }
}

// ---------------------------------------------------------------------------
// Docking spots

TEST(HarvestDockSpots, RingTheCacheAndLineTheDepotSides) {
    const float ring = 2.0f + 4.0f + 0.8f;  // Length / 2 + CacheRadius + 0.8
    {
        HarvestScene sc;
        const Entity pile = sc.cache(kHarvestMid, 500);
        std::vector<glm::vec2> want;
        for (int32_t k = 0; k < 8; ++k) want.push_back(harvestRingSpot(kHarvestMid, ring, k));
        harvestExpectSpots(dockSpots(sc.w, pile, sc.truck), want, "cache");
    }
    // Depots at the middle; Radius 2 keeps spots 4.4 m apart, 2.8 m off the wall.
    struct Case {
        const char*            what;
        glm::vec2              size;
        int32_t                rotation;
        std::vector<glm::vec2> offsets;  // from the depot's centre, in order
    };
    // The 2.8 m off the wall is Length / 2 + 0.8, so an 8 m side gives 4 + 2.8 = 6.8 from the
    // centre and a 12 m side 6 + 2.8 = 8.8. A side holds as many spots as fit at 4.4 m: 8 / 4.4
    // gives one, 12 / 4.4 gives two, at 2.2 m either side of its middle. A quarter turn takes an
    // offset (x, z) to (z, -x), so (-2.2, 6.8) becomes (6.8, 2.2).
    const std::vector<Case> cases = {
        {"square, yaw 0: front, right, left, back", {8.0f, 8.0f}, 0,
         {{0.0f, 6.8f}, {6.8f, 0.0f}, {-6.8f, 0.0f}, {0.0f, -6.8f}}},
        {"12 m front: two spots on the long sides", {12.0f, 8.0f}, 0,
         {{-2.2f, 6.8f}, {2.2f, 6.8f}, {8.8f, 0.0f}, {-8.8f, 0.0f}, {2.2f, -6.8f}, {-2.2f, -6.8f}}},
        {"a quarter turn faces +x and swaps the sides", {12.0f, 8.0f}, 1,
         {{6.8f, 2.2f}, {6.8f, -2.2f}, {0.0f, -8.8f}, {0.0f, 8.8f}, {-6.8f, -2.2f}, {-6.8f, 2.2f}}},
        {"half a turn faces -z", {8.0f, 8.0f}, 2, {{0.0f, -6.8f}, {-6.8f, 0.0f}, {6.8f, 0.0f}, {0.0f, 6.8f}}},
    };
    for (const Case& c : cases) {
        HarvestScene sc;
        // The size is set before the structure is created, so that the building put on the map and
        // the definition its spots are measured from agree.
        sc.depot.Size      = c.size;
        const Entity depot = sc.structure(sc.depot, kHarvestMid, 0, c.rotation);
        std::vector<glm::vec2> want;
        for (const glm::vec2 o : c.offsets) want.push_back(kHarvestMid + o);
        harvestExpectSpots(dockSpots(sc.w, depot, sc.truck), want, c.what);
    }
}

TEST(HarvestDockSpots, SkipBlockedCellsAndFallBackToTheDoor) {
    {
        // A hut against the depot's right side blocks the spot there.
        HarvestScene sc;
        const Entity depot = sc.structure(sc.depot, kHarvestMid);
        // The depot ends at x = 68 and the hut covers 68 to 76, so the right-hand spot at 64 + 6.8
        // = 70.8 falls inside the hut. The other three keep their order, which means that an index
        // can stand for another place once a neighbour is built.
        sc.structure(sc.hut, kHarvestMid + glm::vec2(8.0f, 0.0f));
        harvestExpectSpots(dockSpots(sc.w, depot, sc.truck),
                    {kHarvestMid + glm::vec2(0.0f, 6.8f), kHarvestMid + glm::vec2(-6.8f, 0.0f),
                     kHarvestMid + glm::vec2(0.0f, -6.8f)},
                    "right side blocked");
    }
    {
        // On a map no larger than the depot every spot lies off the grid:
        // the one spot is 2.8 m beyond the front face.
        HarvestScene sc(4);
        // The depot covers the whole 8 m map, and its four spots would lie at -2.8 or 10.8 on one
        // axis. The fallback, 4 + 4 + 2.8 = 10.8, is the same point as the ordinary front spot, so
        // it is the list's length of one that shows the fallback at work.
        const Entity depot = sc.structure(sc.depot, {4.0f, 4.0f});
        harvestExpectSpots(dockSpots(sc.w, depot, sc.truck), {{4.0f, 10.8f}}, "no passable spot");
    }
    {
        HarvestScene sc;
        const Entity unit = sc.harvester(kHarvestMid);
        EXPECT_TRUE(dockSpots(sc.w, unit, sc.truck).empty()) << "neither cache nor structure";
        EXPECT_TRUE(dockSpots(sc.w, kNullEntity, sc.truck).empty()) << "null";
    }
}

TEST(HarvestDockSpots, ANegativeRadiusCountsAsZero) {
    // With Radius at -0.2 the gap between spots would be 0; below it negative.
    // Radius 0 keeps spots 0.4 m apart: 20 on each 8 m side.
    for (const float radius : {0.0f, -0.2f, -0.19999999f, -0.3f, -50.0f}) {
        // The gap is 2 * Radius + 0.4. The value -0.19999999f is one float step short of -0.2f and
        // would leave a gap of about 3e-8 m, which asks for hundreds of millions of spots on a
        // side, so clamping only a gap of zero or less would not be enough.
        HarvestScene sc;
        sc.truck.Radius    = radius;
        const Entity depot = sc.structure(sc.depot, kHarvestMid);
        const std::vector<glm::vec2> spots = dockSpots(sc.w, depot, sc.truck);
        ASSERT_EQ(spots.size(), 80u) << "Radius " << radius;
        for (size_t i = 0; i < spots.size(); ++i) {
            ASSERT_TRUE(std::isfinite(spots[i].x) && std::isfinite(spots[i].y)) << "Radius " << radius;
            EXPECT_LE(std::abs(spots[i].x - kHarvestMid.x), 6.8f + 1e-4f) << "Radius " << radius;
            EXPECT_LE(std::abs(spots[i].y - kHarvestMid.y), 6.8f + 1e-4f) << "Radius " << radius;
            // Every twentieth spot starts a new side, and the step to it goes round a corner, so
            // the 0.4 m spacing is checked only within a side.
            if (i % 20 != 0) {
                EXPECT_NEAR(glm::distance(spots[i], spots[i - 1]), 0.4f, 1e-4f) << "Radius " << radius;
            }
        }
        // The front row is centred on the front face.
        EXPECT_NEAR(spots[0].x + spots[19].x, 2.0f * kHarvestMid.x, 1e-4f) << "Radius " << radius;
        EXPECT_NEAR(spots[0].y, kHarvestMid.y + 6.8f, 1e-4f) << "Radius " << radius;
    }
}

TEST(HarvestDockSpot, KeepsItsChoiceUntilTheTargetOrListChanges) {
    // The harvester stands east of the cache, a little north: spot 0 is the
    // nearest, spot 1 the next.
    struct Case {
        const char* what;
        bool        sameTarget;   // its spotTarget is already this cache
        int32_t     index;        // its spotIndex
        int32_t     otherIndex;   // another harvester's spot here, -1 none
        bool        otherElsewhere;  // that other one chose at another cache
        int32_t     expected;
    };
    // A stored choice holds as long as the target is the same and the index is within the list,
    // even if another harvester has the same spot; occupancy matters only for a fresh choice. With
    // eight spots, 8 is the first index past the end.
    const Case cases[] = {
        {"kept", true, 5, -1, false, 5},
        {"kept though the spot is another's too", true, 5, 5, false, 5},
        {"index past the list", true, 8, -1, false, 0},
        {"negative index", true, -1, -1, false, 0},
        {"new target: nearest", false, 5, -1, false, 0},
        {"new target, nearest taken: next nearest", false, 5, 0, false, 1},
        {"a choice at another cache takes nothing here", false, 5, 0, true, 0},
    };
    for (const Case& c : cases) {
        HarvestScene sc;
        const Entity pile  = sc.cache(kHarvestMid, 500);
        const Entity other = sc.cache({20.0f, 20.0f}, 500);
        // The 1 m to the north makes the order of preference definite: spots 1 and 7 lie at equal
        // angles either side of spot 0, and due east of the cache they would tie for second place.
        const Entity e     = sc.harvester(kHarvestMid + glm::vec2(30.0f, 1.0f));
        Harvester&   h     = sc.r.get<Harvester>(e);
        h.spotTarget       = c.sameTarget ? pile : kNullEntity;
        h.spotIndex        = c.index;
        if (c.otherIndex >= 0) {
            Harvester& o = sc.r.get<Harvester>(sc.harvester({30.0f, 100.0f}));
            o.spotTarget = c.otherElsewhere ? other : pile;
            o.spotIndex  = c.otherIndex;
        }
        // The call both returns the point and writes the choice into h, so the expectations below
        // check the component as well as the result.
        const glm::vec2 spot = dockSpot(sc.w, e, h, pile, sc.where(e));
        EXPECT_EQ(h.spotIndex, c.expected) << c.what;
        EXPECT_EQ(h.spotTarget, pile) << c.what;
        const glm::vec2 want = harvestRingSpot(kHarvestMid, 6.8f, c.expected);
        EXPECT_NEAR(spot.x, want.x, 1e-4f) << c.what;
        EXPECT_NEAR(spot.y, want.y, 1e-4f) << c.what;
    }
}

TEST(HarvestDockSpot, EightHarvestersTakeEightSpotsAndANinthSharesTheNearest) {
    HarvestScene sc;
    const Entity pile = sc.cache(kHarvestMid, 5000);
    // The trucks stand in a line east of the cache, so most of them would like the same few spots
    // and have to be pushed on to others.
    for (int32_t i = 0; i < 9; ++i) sc.harvester({100.0f, 40.0f + 4.0f * static_cast<float>(i)});
    sc.pass();
    // Reads the trucks back in the registry's view order, so that the last entry can be taken as
    // the one served when all eight spots were gone.
    const std::vector<Entity> order = sc.r.view<Transform, Harvester, Owner, Unit>().entities();
    ASSERT_EQ(order.size(), 9u);
    std::set<int32_t> spots;
    for (size_t i = 0; i < 8; ++i) {
        const Harvester& h = sc.r.get<Harvester>(order[i]);
        EXPECT_EQ(h.pile, pile);
        EXPECT_EQ(h.spotTarget, pile);
        EXPECT_EQ(h.timer, -1.0f) << "sent";
        spots.insert(h.spotIndex);
    }
    EXPECT_EQ(spots, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // All eight taken: the ninth takes the spot nearest to it of all.
    const glm::vec2 ninth  = sc.where(order[8]);
    // Worked out here because it depends on which truck comes last: from (100, 72) spot 0 is the
    // nearest, from (100, 40) it is spot 7. Occupied spots are not left out, since sharing is what
    // is expected.
    int32_t         nearest = 0;
    for (int32_t k = 1; k < 8; ++k)
        if (glm::distance(harvestRingSpot(kHarvestMid, 6.8f, k), ninth) <
            glm::distance(harvestRingSpot(kHarvestMid, 6.8f, nearest), ninth))
            nearest = k;
    EXPECT_EQ(sc.r.get<Harvester>(order[8]).spotIndex, nearest);
}

// ---------------------------------------------------------------------------
// Choosing a cache

TEST(HarvestChoosePile, LowestTripCostAmongCachesWithSupplies) {
    struct Pile {
        glm::vec2 at;
        int32_t   amount;
    };
    struct Case {
        const char*            what;
        std::vector<Pile>      piles;
        std::vector<glm::vec2> depots;  // seat 0's
        int32_t                avoided;       // index of the cache given up, -1 none
        int64_t                ticksToReturn; // avoidUntil - the current tick
        int32_t                expected;      // index, -1 none
    };
    const glm::vec2 at(20.0f, 64.0f);
    // The cost is the way to the cache plus the way from there to the depot nearest it. With one
    // depot at (20, 110) the first cache costs 20 + 50.2 and the second 30 + 16, so the farther
    // cache wins; a depot at (50, 64) cuts the first to 20 + 10 and turns the choice round.
    // Without a depot only the way to the cache counts.
    const std::vector<Case> cases = {
        {"nearest", {{{50.0f, 64.0f}, 100}, {{40.0f, 64.0f}, 100}}, {}, -1, 0, 1},
        {"an empty cache is passed over", {{{50.0f, 64.0f}, 100}, {{40.0f, 64.0f}, 0}}, {}, -1, 0, 0},
        {"every cache empty", {{{50.0f, 64.0f}, 0}}, {}, -1, 0, -1},
        {"no cache", {}, {}, -1, 0, -1},
        {"the way on to the depot counts", {{{40.0f, 64.0f}, 100}, {{20.0f, 94.0f}, 100}}, {{20.0f, 110.0f}}, -1, 0, 1},
        {"the depot nearest the cache counts",
         {{{40.0f, 64.0f}, 100}, {{20.0f, 94.0f}, 100}},
         {{20.0f, 110.0f}, {50.0f, 64.0f}},
         -1, 0, 0},
        {"a given-up cache is skipped", {{{50.0f, 64.0f}, 100}, {{40.0f, 64.0f}, 100}}, {}, 1, 1, 0},
        {"until the tick comes", {{{50.0f, 64.0f}, 100}, {{40.0f, 64.0f}, 100}}, {}, 1, 0, 1},
        {"the only cache given up", {{{40.0f, 64.0f}, 100}}, {}, 0, 1800, -1},
    };
    for (const Case& c : cases) {
        HarvestScene        sc;
        std::vector<Entity> piles;
        for (const Pile& p : c.piles) piles.push_back(sc.cache(p.at, p.amount));
        for (const glm::vec2 d : c.depots) sc.structure(sc.depot, d);
        const Entity e = sc.harvester(at);
        // A free-standing component, not the one the truck owns: choosePile takes the cache given
        // up from the Harvester passed to it.
        Harvester    h;
        sc.w.tickCount = 5000;
        if (c.avoided >= 0) {
            h.avoidPile  = piles[static_cast<size_t>(c.avoided)];
            // A cache is avoided while the tick is below avoidUntil. One tick to go still skips
            // it, and with none to go it may be chosen again.
            h.avoidUntil = 5000 + c.ticksToReturn;
        }
        const Entity want = c.expected < 0 ? kNullEntity : piles[static_cast<size_t>(c.expected)];
        EXPECT_EQ(choosePile(sc.w, e, h, 0, at), want) << c.what;
    }
}

TEST(HarvestChoosePile, EqualCostsGoToTheFirstVisited) {
    HarvestScene sc;
    // Both caches lie 20 m from the harvester and there is no depot, so their costs are equal.
    const Entity a = sc.cache({64.0f, 84.0f}, 100);
    const Entity b = sc.cache({64.0f, 44.0f}, 100);
    const Entity e = sc.harvester(kHarvestMid);
    // Which cache the registry visits first is its own affair, so the expected one is read from
    // the view instead of being assumed to be the first created.
    const std::vector<Entity> order = sc.r.view<SupplyPile, Transform>().entities();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(choosePile(sc.w, e, sc.r.get<Harvester>(e), 0, kHarvestMid), order[0]);
    EXPECT_TRUE(order[0] == a || order[0] == b);
}

TEST(HarvestChoosePile, StaysAwayFromSeenEnemyStructures) {
    // A cache 40 m east of the harvester, a second one 80 m west as the fallback;
    // a hut of another seat stands north of the first.
    struct Case {
        const char* what;
        int32_t     seat;      // the hut's
        float       distance;  // from the first cache
        bool        seen;      // by seat 0
        bool        allied;    // seat 1 on seat 0's team
        int32_t     owner;     // the harvester's
        bool        nearOne;   // the first cache is chosen
    };
    // The 70 and 71 m rows pin the limit, which is inclusive: an enemy structure at exactly 70 m
    // still rules the cache out. The remaining rows change who owns the hut, who has seen it or
    // who is asking.
    const Case cases[] = {
        {"seen enemy at 65 m", 1, 65.0f, true, false, 0, false},
        {"seen enemy at 70 m", 1, 70.0f, true, false, 0, false},
        {"seen enemy at 71 m", 1, 71.0f, true, false, 0, true},
        {"unseen enemy at 65 m", 1, 65.0f, false, false, 0, true},
        {"seen ally at 20 m", 1, 20.0f, true, true, 0, true},
        {"own at 20 m", 0, 20.0f, true, false, 0, true},
        {"seen hostile seat at 20 m", kHostileSeat, 20.0f, true, false, 0, false},
        // No seat record to read for an owner past the last seat.
        {"harvester of no seat", 1, 20.0f, true, false, 9, true},
    };
    for (const Case& c : cases) {
        // The first cache lies at x = 140, beyond the edge of the usual 128 m world, so this scene
        // is 192 m wide.
        HarvestScene sc(96);
        const glm::vec2 at(100.0f, 40.0f);
        const Entity    nearOne = sc.cache(at + glm::vec2(40.0f, 0.0f), 100);
        const Entity    farOne  = sc.cache(at - glm::vec2(80.0f, 0.0f), 100);
        // The hut stays at least 120 m from the second cache, so it can only ever rule out the
        // first.
        const Entity    hut     = sc.structure(sc.hut, at + glm::vec2(40.0f, c.distance), c.seat);
        sc.r.get<Building>(hut).seenBy.fill(c.seen ? 1 : 0);
        // Seats with the same group number are allied. Seats 0 and 1 share group 0 here, and the
        // others each stand alone.
        if (c.allied) sc.r.ctx().insertOrAssign(Alliances{.group = {0, 0, 2, 3, 4, 5, 6, 7}});
        const Entity e = sc.harvester(at, c.owner);
        EXPECT_EQ(choosePile(sc.w, e, sc.r.get<Harvester>(e), c.owner, at), c.nearOne ? nearOne : farOne) << c.what;
    }
}

// ---------------------------------------------------------------------------
// The harvesting pass

TEST(HarvestPass, LoadsWhatTheCacheHoldsAtItsSpotOrWithinReach) {
    // The reach from the centre is 6.8 + 1 m; a spot counts within 3 m.
    struct Case {
        const char* what;
        int32_t     amount;
        glm::vec2   offset;  // from the cache
        int32_t     spot;    // chosen before
        int32_t     load;
        int32_t     left;
    };
    // Either test is enough to load. At 9.5 m the truck is past the 7.8 m reach but 9.5 - 6.8 =
    // 2.7 m from spot 0. At 7.7 m south it is 14.5 m from its spot in the north, but within reach
    // of the cache itself.
    const Case cases[] = {
        {"less than a load: all of it", 30, {6.8f, 0.0f}, 0, 30, 0},
        {"exactly a load", 100, {6.8f, 0.0f}, 0, 100, 0},
        {"more than a load", 250, {6.8f, 0.0f}, 0, 100, 150},
        {"one left", 1, {6.8f, 0.0f}, 0, 1, 0},
        {"9.5 m out, 2.7 m from its spot", 250, {9.5f, 0.0f}, 0, 100, 150},
        {"7.7 m out, far from its spot", 250, {0.0f, -7.7f}, 2, 100, 150},
    };
    for (const Case& c : cases) {
        HarvestScene sc;
        const Entity pile = sc.cache(kHarvestMid, c.amount);
        const Entity e    = sc.harvester(kHarvestMid + c.offset);
        Harvester&   h    = sc.r.get<Harvester>(e);
        // Cache and spot are filled in beforehand so that the pass keeps the given spot; left
        // unset, it would choose the nearest one, and the last row would no longer test the reach
        // alone.
        h.pile            = pile;
        h.spotTarget      = pile;
        h.spotIndex       = c.spot;
        int32_t ticks     = 0;
        // The load arrives all at once when the time is up, so the first change of load marks the
        // end of loading. The cap of 100 keeps a truck that never loads from hanging the test.
        while (h.load == 0 && ticks < 100) {
            sc.pass();
            ++ticks;
        }
        // Two seconds are 60 ticks of a thirtieth; one either way is allowed because the time is
        // summed in floats.
        EXPECT_NEAR(ticks, 60, 1) << c.what << ": LoadTime 2 s";
        EXPECT_EQ(h.load, c.load) << c.what;
        EXPECT_EQ(sc.r.get<SupplyPile>(pile).amount, c.left) << c.what;
        EXPECT_EQ(h.timer, 0.0f) << c.what;
        EXPECT_EQ(h.attempts, 0) << c.what;
        EXPECT_FALSE(sc.r.allOf<MoveOrder>(e)) << c.what;
    }
}

TEST(HarvestPass, TravelsWhenAwayFromItsSpotAndTheReach) {
    struct Case {
        const char* what;
        glm::vec2   offset;
        int32_t     spot;  // chosen afresh
    };
    // These rows sit just outside both limits. In the west, 9.9 m is past the 7.8 m reach and 9.9
    // - 6.8 = 3.1 m from spot 4, over the 3 m allowed there.
    const Case cases[] = {
        // 8.5 m out at 20 degrees: 3.1 m from spot 0, beyond the 7.8 m reach.
        {"between two spots", {7.9874f, 2.9072f}, 0},
        {"just past the reach, west", {-9.9f, 0.0f}, 4},
        {"far south", {0.0f, -40.0f}, 6},
    };
    for (const Case& c : cases) {
        HarvestScene sc;
        const Entity pile = sc.cache(kHarvestMid, 500);
        const Entity e    = sc.harvester(kHarvestMid + c.offset);
        sc.pass();
        const Harvester& h = sc.r.get<Harvester>(e);
        EXPECT_EQ(h.pile, pile) << c.what;
        EXPECT_EQ(h.timer, -1.0f) << c.what;
        EXPECT_EQ(h.spotIndex, c.spot) << c.what;
        EXPECT_EQ(h.load, 0) << c.what;
        EXPECT_EQ(sc.r.get<SupplyPile>(pile).amount, 500) << c.what;
    }
}

TEST(HarvestPass, GivesACacheUpAfterThreeShortArrivals) {
    HarvestScene sc;
    const Entity pile = sc.cache(kHarvestMid, 500);
    // 30 m out: far beyond the reach plus 8 m.
    const Entity e = sc.harvester(kHarvestMid + glm::vec2(30.0f, 0.0f));
    Harvester&   h = sc.r.get<Harvester>(e);
    sc.w.tickCount = 100;
    sc.pass();  // sent
    EXPECT_EQ(h.timer, -1.0f);
    EXPECT_EQ(h.attempts, 0);
    // Since nothing moves, taking the order away leaves the truck 30 m out with its timer at -1,
    // which the next pass reads as an arrival that fell short. Two of these send it again; the
    // third gives the cache up.
    for (int32_t arrival = 1; arrival <= 2; ++arrival) {
        sc.stop(e);
        sc.pass();
        EXPECT_EQ(h.attempts, arrival);
        EXPECT_EQ(h.timer, -1.0f) << "sent again";
        EXPECT_EQ(h.pile, pile);
    }
    sc.stop(e);
    sc.pass();
    EXPECT_EQ(h.pile, kNullEntity);
    EXPECT_EQ(h.avoidPile, pile);
    // 1800 ticks are 60 s, counted from the tick on which the cache was given up.
    EXPECT_EQ(h.avoidUntil, 100 + 1800);
    EXPECT_EQ(h.attempts, 0);
    EXPECT_EQ(h.timer, 0.0f);
    EXPECT_EQ(h.spotIndex, -1);
    EXPECT_FALSE(sc.r.allOf<MoveOrder>(e));

    // Skipped by it alone, until its minute is over.
    const Entity other = sc.harvester(kHarvestMid + glm::vec2(-30.0f, 0.0f));
    // The last avoided tick, as 100 + 1800 = 1900 is the first on which the cache may be chosen
    // again. The second harvester takes the cache at once, so the memory belongs to the harvester
    // and not to the cache.
    sc.w.tickCount     = 1899;
    sc.pass();
    EXPECT_EQ(h.pile, kNullEntity) << "idles: its only cache is avoided";
    EXPECT_EQ(sc.r.get<Harvester>(other).pile, pile);
    sc.w.tickCount = 1900;
    sc.pass();
    EXPECT_EQ(h.pile, pile);
}

TEST(HarvestPass, AStopNearTheCacheChoosesTheSpotAgainWithoutCounting) {
    HarvestScene sc;
    const Entity pile = sc.cache(kHarvestMid, 500);
    // 10 m south: beyond the 7.8 m reach, short of 6.8 + 8.
    const Entity e = sc.harvester(kHarvestMid + glm::vec2(0.0f, -10.0f));
    Harvester&   h = sc.r.get<Harvester>(e);
    h.pile         = pile;
    h.spotTarget   = pile;
    h.spotIndex    = 2;  // north, taken before it found the way blocked
    // A timer of -1 without a MoveOrder is how a truck looks when its drive has just ended.
    h.timer        = -1.0f;
    sc.pass();
    EXPECT_EQ(h.attempts, 0);
    EXPECT_EQ(h.spotIndex, 6) << "the south spot, nearest";
    // The south spot is still 10 - 6.8 = 3.2 m away, over the 3 m allowed, so the truck is sent on
    // and does not start to load.
    EXPECT_EQ(h.timer, -1.0f);
}

TEST(HarvestPass, AnOrderedHarvesterWaitsAndThenCarriesOn) {
    struct Case {
        const char* what;
        bool        loaded;
        bool        attack;  // an AttackOrder instead of a MoveOrder
    };
    const Case cases[] = {
        {"empty, moved", false, false},
        {"empty, attacking", false, true},
        {"loaded, moved", true, false},
        {"loaded, attacking", true, true},
    };
    for (const Case& c : cases) {
        HarvestScene sc;
        const Entity pile  = sc.cache({30.0f, 64.0f}, 500);
        const Entity depot = sc.structure(sc.depot, {100.0f, 64.0f});
        // Each stands at its work: the empty one at the cache, the loaded one at the depot.
        const glm::vec2 at = c.loaded ? dockSpots(sc.w, depot, sc.truck)[0] : glm::vec2(36.8f, 64.0f);
        const Entity    e  = sc.harvester(at);
        Harvester&      h  = sc.r.get<Harvester>(e);
        h.pile             = pile;
        h.load             = c.loaded ? 80 : 0;
        h.timer            = -1.0f;  // it was on its way when the order came
        if (c.attack)
            sc.r.emplace<AttackOrder>(e);
        else
            sc.r.emplace<MoveOrder>(e);
        // 90 passes are 3 s, longer than loading (2 s) or unloading (1 s) takes, so the work would
        // have been finished by now if the order did not hold it back.
        for (int32_t i = 0; i < 90; ++i) sc.pass();
        EXPECT_EQ(h.timer, -1.0f) << c.what;
        EXPECT_EQ(h.load, c.loaded ? 80 : 0) << c.what;
        EXPECT_EQ(sc.r.get<SupplyPile>(pile).amount, 500) << c.what;
        EXPECT_EQ(sc.w.seats[0].money, 0) << c.what;

        sc.r.remove<MoveOrder, AttackOrder, Path>(e);
        // Enough for the 60 passes of loading with a few to spare. A truck that finishes early is
        // sent on but does not move here, so it can't begin the next half of its trip and spoil
        // the numbers below.
        for (int32_t i = 0; i < 65; ++i) sc.pass();
        if (c.loaded) {
            EXPECT_EQ(h.load, 0) << c.what << ": delivered";
            EXPECT_EQ(sc.w.seats[0].money, 80) << c.what;
        } else {
            EXPECT_EQ(h.load, 100) << c.what << ": loaded";
            EXPECT_EQ(sc.r.get<SupplyPile>(pile).amount, 400) << c.what;
        }
    }
}

TEST(HarvestPass, IncomeIsRoundedPerTripAndSaturates) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        int32_t     load;
        float       scale;
        int32_t     moneyBefore;
        int32_t     money;
        // Wider than money, because it keeps counting when money has stopped at its top.
        int64_t     earned;
    };
    // The load times the scale is rounded once for the trip: 3 * 0.1 = 0.3 gives nothing, and 1 *
    // 0.5 gives 1. One trip's income is itself held to the int32_t range, which is why a scale of
    // 1e30 adds kMax to earned and no more.
    const Case cases[] = {
        {"50 at 1.25: 62.5 rounds up", 50, 1.25f, 0, 63, 63},
        {"plain", 100, 1.0f, 10, 110, 100},
        {"a half rounds away from zero", 1, 0.5f, 0, 1, 1},
        {"below a half gives nothing", 3, 0.1f, 0, 0, 0},
        {"money stops at its top, earned takes it all", 500, 1.0f, kMax - 100, kMax, 500},
        {"a huge scale saturates", 100, 1e30f, 0, kMax, kMax},
        {"no number, no money", 100, std::numeric_limits<float>::quiet_NaN(), 5, 5, 0},
    };
    for (const Case& c : cases) {
        HarvestScene sc;
        const Entity depot         = sc.structure(sc.depot, kHarvestMid);
        // Placed on the depot's first spot, so the unloading starts without a drive and the ticks
        // counted below are unloading time only.
        const Entity e             = sc.harvester(dockSpots(sc.w, depot, sc.truck)[0]);
        sc.w.seats[0].incomeScale  = c.scale;
        sc.w.seats[0].money        = c.moneyBefore;
        Harvester& h               = sc.r.get<Harvester>(e);
        h.load                     = c.load;
        int32_t ticks              = 0;
        while (h.load != 0 && ticks < 100) {
            sc.pass();
            ++ticks;
        }
        EXPECT_NEAR(ticks, 30, 1) << c.what << ": UnloadTime 1 s";
        EXPECT_EQ(sc.w.seats[0].money, c.money) << c.what;
        EXPECT_EQ(sc.w.seats[0].earned, c.earned) << c.what;
        EXPECT_EQ(h.timer, 0.0f) << c.what;
    }
}

TEST(HarvestPass, DeliversToTheNearestOwnFinishedDepot) {
    HarvestScene sc;
    const Entity farDepot  = sc.structure(sc.depot, {100.0f, 64.0f});
    const Entity nearDepot = sc.structure(sc.depot, {40.0f, 64.0f});
    sc.structure(sc.depot, {20.0f, 64.0f}, 1);                   // another seat's, nearer
    sc.w.createStructure(0, sc.depot, {20.0f, 100.0f}, false, 0);  // a site, nearer
    // From here the other seat's depot is 16.1 m away, the site 20.1 m, the right one 24.1 m and
    // the far one 79.6 m. Ignoring either the owner or the completion would therefore change the
    // answer.
    const Entity e = sc.harvester({22.0f, 80.0f});
    Harvester&   h = sc.r.get<Harvester>(e);
    h.load         = 100;
    sc.pass();
    EXPECT_EQ(h.spotTarget, nearDepot);
    EXPECT_NE(h.spotTarget, farDepot);
    EXPECT_EQ(h.timer, -1.0f) << "sent";
    EXPECT_EQ(h.load, 100);
}

TEST(HarvestPass, ALoadedHarvesterWithoutADepotWaits) {
    struct Case {
        const char* what;
        int32_t     seat;      // of the structure, -1 none
        bool        isDepot;
        bool        complete;
    };
    const Case cases[] = {
        {"nothing at all", -1, false, true},
        {"only a hut", 0, false, true},
        {"only another seat's depot", 1, true, true},
        {"only a depot site", 0, true, false},
    };
    for (const Case& c : cases) {
        HarvestScene sc;
        // A full cache is on offer to show that a loaded truck does not set out for it while it
        // has nowhere to deliver.
        sc.cache({100.0f, 64.0f}, 500);
        if (c.seat >= 0) sc.w.createStructure(c.seat, c.isDepot ? sc.depot : sc.hut, {40.0f, 64.0f}, c.complete, 0);
        const Entity e = sc.harvester({50.0f, 64.0f});
        Harvester&   h = sc.r.get<Harvester>(e);
        h.load         = 100;
        for (int32_t i = 0; i < 100; ++i) sc.pass();
        EXPECT_EQ(h.load, 100) << c.what;
        // It was never sent: a timer of -1 here would mean that it had taken one of the wrong
        // structures for its depot.
        EXPECT_EQ(h.timer, 0.0f) << c.what;
        EXPECT_FALSE(sc.r.allOf<MoveOrder>(e)) << c.what;
        EXPECT_EQ(sc.w.seats[0].money, 0) << c.what;
        EXPECT_EQ(sc.w.seats[0].earned, 0) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Whole ticks

TEST(HarvestCycle, TrucksEarnWhatTheCachesLose) {
    HarvestScene sc;
    sc.structure(sc.depot, {30.0f, 64.0f});
    const Entity pile = sc.cache({90.0f, 64.0f}, 250);
    const Entity a    = sc.harvester({40.0f, 60.0f});
    const Entity b    = sc.harvester({40.0f, 70.0f});
    int32_t      lastMoney = 0;
    // The cap of 9000 ticks, five minutes of play, ends the loop if the trucks get stuck, and the
    // expectation after it then reports the missing money.
    for (int32_t tick = 0; tick < 9000 && sc.w.seats[0].money < 250; ++tick) {
        sc.w.tick(kTickSeconds);
        const int32_t carried = sc.r.get<Harvester>(a).load + sc.r.get<Harvester>(b).load;
        const int32_t money   = sc.w.seats[0].money;
        // Holds after every tick: what has left the cache is either on a truck or already paid in,
        // one for one. Loading and delivery must each change both sides in the same tick.
        ASSERT_EQ(money + carried, 250 - sc.r.get<SupplyPile>(pile).amount) << "tick " << tick;
        ASSERT_EQ(sc.w.seats[0].earned, money) << "tick " << tick;
        // 250 splits into loads of 100, 100 and 50, so money only rises, and by multiples of 50.
        // Any other step would mean that a load was paid in part.
        ASSERT_TRUE(money >= lastMoney && (money - lastMoney) % 50 == 0) << "tick " << tick;
        lastMoney = money;
    }
    EXPECT_EQ(sc.w.seats[0].money, 250);
    EXPECT_EQ(sc.r.get<SupplyPile>(pile).amount, 0);
    // Nothing left to fetch: both idle where they are.
    for (int32_t tick = 0; tick < 60; ++tick) sc.w.tick(kTickSeconds);
    // With the cache empty there is no choice left, so both trucks must have dropped it as their
    // target.
    EXPECT_EQ(sc.r.get<Harvester>(a).pile, kNullEntity);
    EXPECT_EQ(sc.r.get<Harvester>(b).pile, kNullEntity);
    EXPECT_EQ(sc.w.seats[0].money, 250);
}

}  // namespace
}  // namespace bkn
