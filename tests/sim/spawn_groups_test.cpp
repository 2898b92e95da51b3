// Spawn groups: the block layout, the free-spot search (against a walk over
// every unit), the sea, jets parked at bases, units made aboard, reinforcements
// from the edge, jets flown in, the base search, batch and registry limits and
// hostile inputs.

#include "sim_fixture.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "sim/mission_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// The facing along +x. A facing of 0 looks along +z, and the south edge is entered at pi.
constexpr float   kSpawnHalfPi  = 1.5707964f;
// Used as a count, a capacity and a tag, where unguarded arithmetic or indexing would overflow or
// run out of bounds.
constexpr int32_t kSpawnMaxInt  = std::numeric_limits<int32_t>::max();
constexpr float   kSpawnNaN     = std::numeric_limits<float>::quiet_NaN();
// One millimetre, for positions that went through float trigonometry or spacing sums.
constexpr float   kSpawnClose   = 1e-3f;

// 512 m of flat ground with a mission of three tags and four areas: the middle,
// near the north edge, a target and near the west edge.
struct SpawnWorld : test::SimWorld {
    // Short names for what the base has already built; they stay valid as long as the base's world
    // is not replaced.
    MatchWorld&  w       = *world;
    Registry&    r       = world->registry;
    UnitDef&     rifle   = test::addUnit(rules, "Rifle");
    UnitDef&     tank    = test::addUnit(rules, "Tank");
    UnitDef&     heli    = test::addUnit(rules, "Heli");
    UnitDef&     fort    = test::addUnit(rules, "Fort");
    UnitDef&     boat    = test::addUnit(rules, "Boat");
    UnitDef&     fighter = test::addUnit(rules, "Fighter");
    UnitDef&     navy    = test::addUnit(rules, "NavyFighter");
    UnitDef&     bomber  = test::addUnit(rules, "Bomber");
    UnitDef&     truck   = test::addUnit(rules, "Truck");
    UnitDef&     lorry   = test::addUnit(rules, "Lorry");
    UnitDef&     carrier = test::addUnit(rules, "Carrier");
    BuildingDef& airfield = test::addBuilding(rules, "Airfield", 40.0f, 80.0f);
    MissionDef   mission;

    SpawnWorld() : SimWorld(256, 256) {
        rifle.Infantry = true;
        // With the spacing test's reach of (r1 + r2) * 1.3 + 0.5, two rifles need 1.8 m between
        // centres.
        rifle.Radius   = 0.5f;
        rifle.MaxHealth = 50.0f;
        tank.Radius    = 2.0f;
        tank.Length    = 6.0f;
        tank.Width     = 3.0f;  // spacing 9 m
        tank.MaxHealth = 400.0f;
        tank.CargoSize = 2;
        heli.Air       = true;
        heli.Radius    = 3.0f;
        // Its reach against a tank is (2 + 300) * 1.3 + 0.5 = 393.1 m, far past the last ring at
        // 99 m.
        fort.Radius    = 300.0f;  // in reach of every ring point
        boat.Naval     = true;
        // The three jets share a body 12 m long, hence a spacing of 15 m; the bomber's length is
        // raised afterwards.
        for (UnitDef* jet : {&fighter, &navy, &bomber}) {
            jet->Jet    = true;
            jet->Air    = true;
            jet->Radius = 4.0f;
            jet->Length = 12.0f;
            jet->Width  = 10.0f;
        }
        // Jets with this flag may use a carrier's slots; the plain fighter may not.
        navy.CarrierJet = true;
        bomber.Length   = 40.0f;  // spacing 43 m: its fly-in line stands inside the map
        truck.Capacity  = 8;
        // Deck space of 5 against tanks of cargo size 2: two fit and 1 is left over.
        lorry.VehicleCapacity = 5;
        carrier.Naval   = true;
        carrier.Length  = 90.0f;
        carrier.Width   = 22.0f;
        carrier.JetSlot = {{5.0f, -20.0f}, {-5.0f, -20.0f}};
        // Runs parallel to JetSlot, one yaw for each slot, so both lists must be changed together.
        carrier.jetSlotYaws = {0.0f, 0.0f};
        airfield.JetSlot     = {{-12.0f, -30.0f}, {-12.0f, -10.0f}, {-12.0f, 10.0f}, {-12.0f, 30.0f}};
        // Every slot faces +x on an unturned airfield, which is the yaw a parked jet must end up
        // with.
        airfield.jetSlotYaws = {kSpawnHalfPi, kSpawnHalfPi, kSpawnHalfPi, kSpawnHalfPi};

        mission.tags  = {"Alpha", "Lift", "Other"};
        mission.areas = {{.name = "Middle", .centreX = 256.0f, .centreZ = 256.0f, .radius = 20.0f, .corners = {}},
                         {.name = "North", .centreX = 200.0f, .centreZ = 20.0f, .radius = 20.0f, .corners = {}},
                         {.name = "Target", .centreX = 300.0f, .centreZ = 320.0f, .radius = 20.0f, .corners = {}},
                         {.name = "West", .centreX = 10.0f, .centreZ = 250.0f, .radius = 20.0f, .corners = {}}};
        // The runtime points at this struct's own member, so a scene must stay where it was built
        // for as long as its world is used.
        w.missionRuntime.mission = &mission;
        // One counter for each tag, sized by hand because most tests do not call
        // startMissionRuntime.
        w.missionRuntime.tagCounts.assign(mission.tags.size(), 0);
    }

    // Leaves the player at its default, which the tests with seat 0 airfields and transports build
    // on. A tag of -1 means untagged.
    MissionAction action(ActionKind kind, const UnitDef& def, int32_t count, int32_t tag = -1) const {
        MissionAction a;
        a.kind  = kind;
        a.unit  = &def;
        a.count = count;
        a.tag   = tag;
        return a;
    }
    Entity    unit(const UnitDef& def, glm::vec2 at, int32_t seat = 0) { return w.createUnit(def, seat, at, 0.0f); }
    // Flattens the ground plane: the y of the result is the world's z.
    glm::vec2 at(Entity e) const { return {r.get<Transform>(e).x, r.get<Transform>(e).z}; }
    int32_t   tagCount(int32_t tag) const { return w.missionRuntime.tagCounts[static_cast<size_t>(tag)]; }
};

// ---------------------------------------------------------------------------
// Block layout
// ---------------------------------------------------------------------------

TEST(SpawnGroupBlock, ColumnsSpreadAcrossTheFacingAndRowZeroStandsInFront) {
    struct Case {
        const char*            name;
        bool                   infantry;
        int32_t                count;
        float                  facing;
        std::vector<glm::vec2> offsets;  // from the area point, in creation order
    };
    // The column count is the smallest c with c * c >= count, so 5 units make 3 columns and 2
    // rows. Rows are centred on the point, which puts row 0 half a row ahead at 1.25 m. A short
    // last row is filled from the left and not centred again.
    const Case cases[] = {
        {"one unit at the area point", true, 1, 0.0f, {{0.0f, 0.0f}}},
        {"five infantry facing +z: 3 then 2, 2.5 m apart, 1.25 m ahead and behind", true, 5, 0.0f,
         {{-2.5f, 1.25f}, {0.0f, 1.25f}, {2.5f, 1.25f}, {-2.5f, -1.25f}, {0.0f, -1.25f}}},
        {"five infantry facing +x: columns run along z", true, 5, kSpawnHalfPi,
         {{1.25f, 2.5f}, {1.25f, 0.0f}, {1.25f, -2.5f}, {-1.25f, 2.5f}, {-1.25f, 0.0f}}},
        {"four tanks: two columns 9 m apart, centred", false, 4, 0.0f,
         {{-4.5f, 4.5f}, {4.5f, 4.5f}, {-4.5f, -4.5f}, {4.5f, -4.5f}}},
        {"three tanks: two, then one behind the left", false, 3, 0.0f, {{-4.5f, 4.5f}, {4.5f, 4.5f}, {-4.5f, -4.5f}}},
    };
    for (const Case& c : cases) {
        SpawnWorld  s;
        MissionAction a = s.action(ActionKind::Spawn, c.infantry ? s.rifle : s.tank, c.count, 0);
        // Seat 3 differs from the default, so a group that ignored the action's player would fail.
        a.player        = 3;
        const std::vector<Entity> made = spawnGroup(s.w, a, {256.0f, 256.0f}, c.facing);
        ASSERT_EQ(made.size(), c.offsets.size()) << c.name;
        for (size_t i = 0; i < made.size(); ++i) {
            const glm::vec2 p = s.at(made[i]);
            EXPECT_NEAR(p.x, 256.0f + c.offsets[i].x, kSpawnClose) << c.name << " unit " << i;
            EXPECT_NEAR(p.y, 256.0f + c.offsets[i].y, kSpawnClose) << c.name << " unit " << i;
            // Compared exactly: the facing is handed through to each unit, not recomputed.
            EXPECT_EQ(s.r.get<Transform>(made[i]).yaw, c.facing) << c.name;
            EXPECT_EQ(s.r.get<Owner>(made[i]).seat, 3) << c.name;
            EXPECT_EQ(s.r.get<ScriptTag>(made[i]).tag, 0) << c.name;
        }
        EXPECT_EQ(s.tagCount(0), c.count) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Free spots
// ---------------------------------------------------------------------------

TEST(SpawnGroupClearance, TakenSlotsMoveToRingsAndAirAndGroundIgnoreEachOther) {
    struct Case {
        const char* name;
        const char* present;  // one unit standing there
        glm::vec2   presentAt;
        const char* spawned;  // one unit spawned at (256, 256)
        glm::vec2   expected;
    };
    // A rifle's spacing is 2.5 m, and ring n has a radius of n spacings.
    const float ring1  = 2.5f;  // a rifle's first ring
    // On ring 11 the angle step is 1/11 radian. Two pi holds 69.1 such steps, so the last index is
    // 69.
    const float last   = 69.0f / 11.0f;  // the last angle of the eleventh ring (steps of 1/11 below 2 pi)
    // The free row stands 1.9 m off, just past the 1.8 m two rifles need; 1.7 m is inside it.
    // There, ring 1 at angle 0 is only 0.8 m from the other rifle, and at one radian it is about
    // 2.1 m away. Two tanks need 5.7 m, so the first ring at 9 m is clear at once.
    const Case  cases[] = {
        {"free: the slot itself", "Rifle", {257.9f, 256.0f}, "Rifle", {256.0f, 256.0f}},
        {"a tank on the slot: the first ring at angle 0", "Tank", {256.0f, 256.0f}, "Tank", {265.0f, 256.0f}},
        {"a rifle 1.7 m off: the first ring point clear of it, one radian round", "Rifle", {257.7f, 256.0f}, "Rifle",
         {256.0f + ring1 * std::cos(1.0f), 256.0f + ring1 * std::sin(1.0f)}},
        {"aircraft ignore ground units", "Tank", {256.0f, 256.0f}, "Heli", {256.0f, 256.0f}},
        {"ground units ignore aircraft", "Heli", {256.0f, 256.0f}, "Tank", {256.0f, 256.0f}},
        {"every point taken: the last point of the last ring", "Fort", {256.0f, 256.0f}, "Tank",
         {256.0f + 99.0f * std::cos(last), 256.0f + 99.0f * std::sin(last)}},
    };
    for (const Case& c : cases) {
        SpawnWorld s;
        // A plain unit made directly, so it stands exactly on the given point without any search.
        s.unit(*s.rules.findUnit(c.present), c.presentAt);
        const std::vector<Entity> made =
            spawnGroup(s.w, s.action(ActionKind::Spawn, *s.rules.findUnit(c.spawned), 1), {256.0f, 256.0f}, 0.0f);
        // Asserted first: even with every point taken the unit is still made, on the last point
        // tried.
        ASSERT_EQ(made.size(), 1u) << c.name;
        EXPECT_NEAR(s.at(made[0]).x, c.expected.x, 2e-3f) << c.name;
        EXPECT_NEAR(s.at(made[0]).y, c.expected.y, 2e-3f) << c.name;
    }
}

// The free-spot search as written: every candidate tested against every unit.
// `moved` counts the units that could not stand on their slot.
std::vector<glm::vec2> spawnByWalkingEveryUnit(MatchWorld& w, const UnitDef& d, int32_t n, glm::vec2 centre,
                                               size_t& moved) {
    // Infantry stand 2.5 m apart; others keep their longer side plus 3 m.
    const float   s    = d.Infantry ? 2.5f : std::max(d.Length, d.Width) + 3.0f;
    // Counts up to the ceiling of the square root in integers, so no float rounding can add or
    // lose a column.
    int32_t       c    = 1;
    while (c * c < n) ++c;
    const auto taken = [&](glm::vec2 p) {
        bool hit = false;
        w.registry.view<Transform, Unit>().each([&](Entity, const Transform& t, const Unit& u) {
            // Aircraft and ground units are at different heights, so only units of the same kind
            // block each other.
            if (u.def->Air != d.Air) return;
            const float reach = (d.Radius + u.def->Radius) * 1.3f + 0.5f;
            const float dx = t.x - p.x, dz = t.z - p.y;
            // Strictly less: units at exactly the reach do not block. Squared distances avoid a
            // square root.
            hit = hit || dx * dx + dz * dz < reach * reach;
        });
        return hit;
    };
    std::vector<glm::vec2> out;
    for (int32_t k = 0; k < n; ++k) {
        const float across = (static_cast<float>(k % c) - static_cast<float>(c - 1) * 0.5f) * s;
        // Integer division gives the row, and (n - 1) / c is the index of the last row, so half of
        // it centres the block.
        const float back   = (static_cast<float>(k / c) - static_cast<float>((n - 1) / c) * 0.5f) * s;
        // Valid for facing 0, where back runs against +z. The clamp keeps 4 m from the map's edge,
        // so slots beyond it can collapse onto one point and compete there.
        const glm::vec2 p0 = w.terrain.clampToMap(centre.x + across, centre.y - back, 4.0f);
        glm::vec2 point    = p0;
        if (taken(p0)) {
            ++moved;
            bool found = false;
            // Rings 1 to 11. When all are taken, point still holds the last candidate, which is
            // then used although it is occupied.
            for (int32_t ring = 1; ring < 12 && !found; ++ring) {
                const float radius = static_cast<float>(ring) * s;
                // The step s / radius is an arc of about one spacing, so outer rings offer more
                // points: ring 1 has 7 of them and ring 11 has 70.
                for (int32_t i = 0; static_cast<float>(i) * (s / radius) < kTwoPi && !found; ++i) {
                    const float angle = static_cast<float>(i) * (s / radius);
                    // The ring is centred on the clamped slot, not the raw one. The angles go
                    // through detCos and detSin, since std functions could differ in the last bit
                    // and fail the exact comparison.
                    point = w.terrain.clampToMap(p0.x + radius * detCos(angle), p0.y + radius * detSin(angle), 4.0f);
                    found = !taken(point);
                }
            }
        }
        // Comes after the search, so the passable cell found is not tested against other units
        // again.
        if (!d.Air) point = w.navGrid.nearestPassable(point, d.moveClass());
        // Made at once, because the next unit of the group has to find this one in the view.
        const Entity e = w.createUnit(d, 0, point, 0.0f);
        // Reads back where the unit really stands, not the point asked for.
        out.push_back({w.registry.get<Transform>(e).x, w.registry.get<Transform>(e).z});
    }
    return out;
}

TEST(SpawnGroupClearance, ACrowdedAreaGivesTheSpotsOfAWalkOverEveryUnit) {
    SpawnWorld grid, walk;
    // The same crowd in both: a packed square of mixed units, aircraft among them,
    // a ring of units far off, and some off the map.
    uint32_t seed = 12345u;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps by definition, so the same seed gives the same crowd on each
        // platform.
        seed = seed * 1664525u + 1013904223u;
        // Keeps the top 24 bits and divides by 2^24: 24 bits fit a float exactly, so the result is
        // in [0, 1) and never rounds up to 1.
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int32_t i = 0; i < 400; ++i) {
        const char*     id = i % 7 == 0 ? "Heli" : (i % 3 == 0 ? "Tank" : "Rifle");
        // Drawn once and then given to both worlds. The order in which the two next() calls run is
        // unspecified, which is harmless as long as both worlds share the point.
        const glm::vec2 p(210.0f + 80.0f * next(), 220.0f + 80.0f * next());
        for (SpawnWorld* s : {&grid, &walk}) s->unit(*s->rules.findUnit(id), p);
    }
    for (int32_t i = 0; i < 40; ++i) {
        // Alternates between 30 m west and 28 m east of the map, with z from 0 to 507. Units
        // outside the ground must not upset the search or be lost from it.
        const glm::vec2 p(i % 2 ? -30.0f : 540.0f, 13.0f * static_cast<float>(i));
        for (SpawnWorld* s : {&grid, &walk}) s->unit(s->tank, p);
    }
    // Groups one after another, the last at the map's corner.
    const struct {
        const char* id;
        int32_t     count;
        glm::vec2   centre;
    } groups[] = {{"Tank", 150, {250.0f, 260.0f}}, {"Rifle", 200, {250.0f, 260.0f}}, {"Heli", 40, {250.0f, 260.0f}},
                  {"Tank", 60, {505.0f, 505.0f}}};
    for (const auto& g : groups) {
        const std::vector<Entity> made =
            spawnGroup(grid.w, grid.action(ActionKind::Spawn, *grid.rules.findUnit(g.id), g.count), g.centre, 0.0f);
        size_t                       moved = 0;
        const std::vector<glm::vec2> expected =
            spawnByWalkingEveryUnit(walk.w, *walk.rules.findUnit(g.id), g.count, g.centre, moved);
        ASSERT_EQ(made.size(), expected.size()) << g.id;
        for (size_t i = 0; i < made.size(); ++i) {
            // Bit for bit: a quicker search has to visit the same candidates in the same order and
            // judge each alike. One different spot would also shift the units after it.
            EXPECT_EQ(grid.at(made[i]).x, expected[i].x) << g.id << " unit " << i;
            EXPECT_EQ(grid.at(made[i]).y, expected[i].y) << g.id << " unit " << i;
        }
        // Guards the test itself. If nearly all slots were free, the comparison would prove
        // nothing about the ring search.
        EXPECT_GT(moved, made.size() / 4) << g.id << ": the crowd moves units off their slots";
    }
}

TEST(SpawnGroupClearance, GroundUnitsAtSeaStandOnTheNearestPassableCell) {
    struct Case {
        const char* name;
        const char* id;
        bool        ashore;  // moved to the nearest passable ground cell
    };
    const Case cases[] = {
        {"a tank", "Tank", true},
        {"a rifle", "Rifle", true},
        {"a boat stays afloat", "Boat", false},
        {"a helicopter stays aloft", "Heli", false},
    };
    for (const Case& c : cases) {
        SpawnWorld s;
        // Sea east of x = 256 m.
        for (int32_t row = 0; row <= s.w.terrain.depth; ++row)
            for (int32_t col = 128; col <= s.w.terrain.width; ++col) s.w.terrain.setVertexWaterLevel(col, row, 3.0f);
        // The fixture built its grid on dry ground; without a rebuild the sea would still count as
        // passable for tanks.
        s.w.navGrid.build(s.w.terrain, {});
        const UnitDef&            d    = *s.rules.findUnit(c.id);
        const std::vector<Entity> made = spawnGroup(s.w, s.action(ActionKind::Spawn, d, 1), {400.0f, 256.0f}, 0.0f);
        ASSERT_EQ(made.size(), 1u) << c.name;
        const glm::vec2 p = s.at(made[0]);
        if (c.ashore) {
            EXPECT_EQ(p, s.w.navGrid.nearestPassable({400.0f, 256.0f}, d.moveClass())) << c.name;
            // The expected point above comes from the grid's own search. This line and the next
            // check independently that it is land: the shore is at x = 256.
            EXPECT_LT(p.x, 256.0f) << c.name;
            EXPECT_FALSE(s.w.navGrid.blockedAt(p, d.moveClass())) << c.name;
        } else {
            // Exact, since the slot is free and neither the boat nor the helicopter is moved to a
            // ground cell.
            EXPECT_EQ(p, glm::vec2(400.0f, 256.0f)) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Jets
// ---------------------------------------------------------------------------

TEST(SpawnGroupJets, JetsTakeFreeSlotsParkedWithinReachAndStopWhenNoBaseIsLeft) {
    struct Case {
        const char* name;
        // The zero vector is a marker, told apart below by x > 0, so no row can place an airfield
        // at x = 0.
        glm::vec2   airfieldAt;  // (0, 0): none
        bool        carrier;     // a carrier at (256, 300) and carrier jets
        int32_t     airfieldSeat;
        int32_t     jetsThere;  // jets already homed at the airfield
        size_t      made;
        bool        parked;
    };
    // Six jets are asked for in each row and the free slots set the limit: four on an airfield,
    // two on the carrier. Jets are made one for each slot found, and the rest are dropped, not
    // left without a home.
    const Case cases[] = {
        {"6 jets, 4 free slots 44 m away: 4 parked", {256.0f, 300.0f}, false, 0, 0, 4, true},
        {"one slot held: 3 parked", {256.0f, 300.0f}, false, 0, 1, 3, true},
        {"an airfield 194 m away: homed where made", {256.0f, 450.0f}, false, 0, 0, 4, false},
        {"a carrier: homed where made", {0.0f, 0.0f}, true, 0, 0, 2, false},
        {"another seat's airfield: none", {256.0f, 300.0f}, false, 1, 0, 0, false},
        {"no base: none", {0.0f, 0.0f}, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SpawnWorld s;
        Entity     base = kNullEntity;
        if (c.airfieldAt.x > 0.0f) base = s.w.createStructure(c.airfieldSeat, s.airfield, c.airfieldAt, true, 0);
        if (c.carrier) base = s.unit(s.carrier, {256.0f, 300.0f});
        // Homes a jet through the same call the game uses, so its slot counts as held even though
        // the jet stands at (100, 100).
        for (int32_t i = 0; i < c.jetsThere; ++i) s.w.homeJet(s.unit(s.fighter, {100.0f, 100.0f}), base);
        const UnitDef&            jet  = c.carrier ? s.navy : s.fighter;
        const std::vector<Entity> made =
            spawnGroup(s.w, s.action(ActionKind::Spawn, jet, 6, 2), {256.0f, 256.0f}, 0.0f);
        ASSERT_EQ(made.size(), c.made) << c.name;
        // The tag counts the jets made, not the six asked for.
        EXPECT_EQ(s.tagCount(2), static_cast<int32_t>(c.made)) << c.name;
        for (const Entity e : made) {
            const Jet&       j = s.r.get<Jet>(e);
            const Transform& t = s.r.get<Transform>(e);
            EXPECT_EQ(j.home, base) << c.name;
            if (c.parked) {
                const glm::vec2 slot = s.w.jetSlotPosition(j);
                EXPECT_EQ(j.mode, JetParked) << c.name;
                // Exactly on the slot the jet was given; the block position is given up.
                EXPECT_EQ(glm::vec2(t.x, t.z), slot) << c.name;
                EXPECT_EQ(t.yaw, kSpawnHalfPi) << c.name;
                const PrevTransform& p = s.r.get<PrevTransform>(e);
                // The previous pose must match too, or the jump onto the slot would look like
                // movement between two ticks.
                EXPECT_EQ(glm::vec4(p.x, p.y, p.z, p.yaw), glm::vec4(t.x, t.y, t.z, t.yaw)) << c.name;
            } else {
                EXPECT_EQ(j.mode, JetAirborne) << c.name;
                // Three columns 15 m apart reach at most about 17 m from the centre, so 30 m tells
                // the block from the base, which is at least 44 m away.
                EXPECT_LT(glm::length(glm::vec2(t.x, t.z) - glm::vec2(256.0f, 256.0f)), 30.0f) << c.name;
            }
        }
    }
}

TEST(NearestJetBase, TheNearestUsableBaseWithAFreeSlotStructuresFirstOnTies) {
    struct Case {
        const char* name;
        bool        carrierJet;
        bool        siteOnly;     // the near airfield is still being built
        bool        nearFull;     // the near airfield's slots are all held
        int32_t     carrierSeat;
        const char* expected;  // "near", "far", "carrier" or "none"
    };
    // From (256, 256) the near airfield and the carrier are both 44 m away, and the far airfield
    // 156 m. The fourth row therefore is a true tie, and the carrier wins only once the near
    // airfield is full.
    const Case cases[] = {
        {"the nearer airfield", false, false, false, 0, "near"},
        {"a site is no base", false, true, false, 0, "far"},
        {"a full base is passed over", false, false, true, 0, "far"},
        {"a carrier as near as the airfield: the structure first", true, false, false, 0, "near"},
        {"a carrier nearer than a full airfield", true, false, true, 0, "carrier"},
        {"a land jet never takes a carrier", false, true, true, 0, "none"},
        {"another seat's carrier is no base", true, false, true, 1, "far"},
    };
    for (const Case& c : cases) {
        SpawnWorld   s;
        const Entity near = s.w.createStructure(0, s.airfield, {300.0f, 256.0f}, !c.siteOnly, 0);
        const Entity far  = s.w.createStructure(0, s.airfield, {100.0f, 256.0f}, true, 0);
        const Entity ship = s.unit(s.carrier, {212.0f, 256.0f}, c.carrierSeat);
        // Four jets hold all four slots. Where they stand does not matter, only their home.
        if (c.nearFull)
            for (int32_t i = 0; i < 4; ++i) s.w.homeJet(s.unit(s.fighter, {0.0f, 0.0f}), near);
        // With both flags set the far airfield becomes a site as well, so the carrier is the one
        // working base left and a land jet must be refused.
        if (c.siteOnly && c.nearFull) s.r.emplaceOrReplace<Construction>(far);
        const Entity found = s.w.nearestJetBase(0, c.carrierJet ? s.navy : s.fighter, {256.0f, 256.0f});
        const Entity expected = std::string(c.expected) == "near"  ? near
                                : std::string(c.expected) == "far" ? far
                                : std::string(c.expected) == "carrier" ? ship
                                                                       : kNullEntity;
        EXPECT_EQ(found, expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Aboard
// ---------------------------------------------------------------------------

TEST(SpawnGroupAboard, UnitsFillTheTaggedTransportsOneAfterAnotherAndNoMore) {
    struct Case {
        const char* name;
        const char* passenger;
        int32_t     count;
        int32_t     otherSeat;    // the second transport's owner
        float       firstHp;      // the first transport's hit points
        std::vector<size_t> aboard;  // items per transport, first and second in view order
    };
    // Each truck seats 8, so 20 riders fill two and the other 4 are not made. Five riders stay
    // together in the first transport and are not shared out.
    const Case cases[] = {
        {"two 8-seat transports, count 20: 16 riders", "Rifle", 20, 0, 200.0f, {8, 8}},
        {"count 5: the first transport in view order only", "Rifle", 5, 0, 200.0f, {5, 0}},
        {"another seat's transport is passed over", "Rifle", 20, 1, 200.0f, {8, 0}},
        {"a wreck is no reason to pass over", "Rifle", 3, 0, 0.0f, {3, 0}},
        {"tanks of cargo size 2 in 5 of deck space", "Tank", 20, 0, 200.0f, {2, 2}},
        {"aircraft never board", "Heli", 20, 0, 200.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        SpawnWorld     s;
        const UnitDef& carrierDef = std::string(c.passenger) == "Tank" ? s.lorry : s.truck;
        s.w.tagUnit(s.unit(carrierDef, {100.0f, 100.0f}), 1);
        s.w.tagUnit(s.unit(carrierDef, {400.0f, 400.0f}), 1);
        // Has plenty of room, so a search that ignored the tag would put riders here and leave the
        // counts below short.
        s.w.tagUnit(s.unit(carrierDef, {300.0f, 100.0f}), 2);  // the wrong tag
        std::vector<Entity> transports;
        // Collected in view order because that order decides which transport fills first; it need
        // not be the order of creation.
        s.r.view<ScriptTag, Owner, Unit>().each([&](Entity e, const ScriptTag& t, const Owner&, const Unit&) {
            if (t.tag == 1) transports.push_back(e);
        });
        ASSERT_EQ(transports.size(), 2u);
        s.r.get<Health>(transports[0]).hp   = c.firstHp;
        // Changed after tagging, so the transport keeps the right tag and differs in its owner
        // alone.
        s.r.get<Owner>(transports[1]).seat = c.otherSeat;
        // Riders are cargo records, not entities, so the number of live entities must not change.
        const size_t  before     = s.r.aliveCount();
        const int32_t tagsBefore = s.tagCount(0);
        MissionAction a          = s.action(ActionKind::Spawn, *s.rules.findUnit(c.passenger), c.count, 0);
        a.aboardTag              = 1;
        // Nothing is returned even when riders were made, so a caller cannot give them orders.
        // Units that find no room are not put on the ground instead.
        EXPECT_TRUE(spawnGroup(s.w, a, {256.0f, 256.0f}, 0.0f).empty()) << c.name;
        EXPECT_EQ(s.r.aliveCount(), before) << c.name;
        size_t total = 0;
        for (size_t i = 0; i < 2; ++i) {
            const std::vector<CargoItem>& items = s.r.get<Cargo>(transports[i]).items;
            ASSERT_EQ(items.size(), c.aboard[i]) << c.name << " transport " << i;
            for (const CargoItem& item : items) {
                EXPECT_EQ(item.def, s.rules.findUnit(c.passenger)) << c.name;
                // A rider is stored with the full hp of its definition, ready for when it is
                // unloaded.
                EXPECT_EQ(item.hp, item.def->MaxHealth) << c.name;
                EXPECT_EQ(item.tag, 0) << c.name;
            }
            total += items.size();
        }
        // Riders count toward their tag like units on the field, and those that found no room do
        // not.
        EXPECT_EQ(s.tagCount(0), tagsBefore + static_cast<int32_t>(total)) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Reinforcements
// ---------------------------------------------------------------------------

TEST(ReinforcementEntry, TheNearestEdgeAtHalfTheBlocksDepthPlus12FacingIn) {
    struct Case {
        const char* name;
        const char* id;
        int32_t     count;
        glm::vec2   from;
        glm::vec2   entry;
        float       facing;
    };
    // The depth is rows * spacing / 2 + 12: for 5 rifles 2 * 2.5 / 2 + 12 = 14.5, and for 5 tanks
    // 2 * 9 / 2 + 12 = 21. The count is capped before the rows are worked out. Uncapped, the
    // largest int would give 46341 rows and an entry about 58 km in.
    const Case cases[] = {
        {"north: 2 rows of rifles, 14.5 m in, facing +z", "Rifle", 5, {200.0f, 20.0f}, {200.0f, 14.5f}, 0.0f},
        {"west", "Rifle", 5, {10.0f, 250.0f}, {14.5f, 250.0f}, kSpawnHalfPi},
        {"east", "Rifle", 5, {500.0f, 250.0f}, {497.5f, 250.0f}, -kSpawnHalfPi},
        {"south", "Rifle", 5, {250.0f, 505.0f}, {250.0f, 497.5f}, kPi},
        {"a tie of west and north: west", "Rifle", 5, {10.0f, 10.0f}, {14.5f, 10.0f}, kSpawnHalfPi},
        {"tanks: 2 rows of 9 m, 21 m in", "Tank", 5, {200.0f, 20.0f}, {200.0f, 21.0f}, 0.0f},
        {"none: 12 m in", "Tank", 0, {200.0f, 20.0f}, {200.0f, 12.0f}, 0.0f},
        {"a count past the batch: 100 rows, 137 m in", "Rifle", kSpawnMaxInt, {200.0f, 20.0f}, {200.0f, 137.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SpawnWorld               s;
        const ReinforcementEntry e =
            reinforcementEntry(s.w, s.action(ActionKind::Reinforce, *s.rules.findUnit(c.id), c.count), c.from);
        EXPECT_NEAR(e.point.x, c.entry.x, kSpawnClose) << c.name;
        EXPECT_NEAR(e.point.y, c.entry.y, kSpawnClose) << c.name;
        // The sign matters: the south edge gives +pi and the east edge -pi / 2, though other
        // values would point the same way.
        EXPECT_NEAR(e.facing, c.facing, 1e-6f) << c.name;
    }
}

TEST(Reinforce, AGroupEntersAtTheEdgeFacingInAndAttackMovesToTheTarget) {
    struct Case {
        const char* name;
        int32_t     fromArea;
        glm::vec2   entry;
        float       facing;
    };
    // In the last row the target at (300, 320) is 192 m from the south edge and 212 m from the
    // east, so the group enters from the south.
    const Case cases[] = {
        {"from near the north edge: enters from the north facing south", 1, {200.0f, 14.5f}, 0.0f},
        {"from near the west edge", 3, {14.5f, 250.0f}, kSpawnHalfPi},
        {"no from area: the target's nearest edge (south)", -1, {300.0f, 497.5f}, kPi},
    };
    for (const Case& c : cases) {
        SpawnWorld    s;
        MissionAction a = s.action(ActionKind::Reinforce, s.rifle, 5, 0);
        a.player        = 2;
        a.area          = 2;
        a.fromArea      = c.fromArea;
        s.w.reinforce(a);
        std::vector<Entity> units = s.r.view<Unit>().entities();
        // View order need not be creation order. In a fresh registry the index rises with each
        // unit made, which restores the order the command lists them in.
        std::sort(units.begin(), units.end(), [](Entity x, Entity y) { return entityIndex(x) < entityIndex(y); });
        ASSERT_EQ(units.size(), 5u) << c.name;
        for (const Entity e : units) {
            // Rows of 3 and 2 rifles 2.5 m apart round the entry point.
            EXPECT_LT(glm::length(s.at(e) - c.entry), 2.8f) << c.name;
            EXPECT_NEAR(s.r.get<Transform>(e).yaw, c.facing, 1e-6f) << c.name;
            EXPECT_EQ(s.r.get<ScriptTag>(e).tag, 0) << c.name;
        }
        // reinforce leaves one queued command for the whole group. It has not run here, so the
        // units still stand where they entered.
        ASSERT_EQ(s.w.pendingCommands.size(), 1u) << c.name;
        const Command& attack = s.w.pendingCommands[0];
        EXPECT_EQ(attack.kind, CommandKind::AttackMove) << c.name;
        EXPECT_EQ(attack.seat, 2) << c.name;
        EXPECT_EQ(attack.units, units) << c.name;
        EXPECT_EQ(attack.point, glm::vec2(300.0f, 320.0f)) << c.name;
        // The unused fields have to hold their "none" values, or the attack-move could be read as
        // aimed at an entity or as fixing a facing.
        EXPECT_EQ(attack.target, kNullEntity) << c.name;
        EXPECT_EQ(attack.facing, -1) << c.name;
        EXPECT_EQ(attack.formation, -1) << c.name;
        EXPECT_EQ(attack.queued, 0) << c.name;
    }
}

TEST(Reinforce, AboardTheUnitsRideAndGetNoOrder) {
    SpawnWorld s;
    s.w.tagUnit(s.unit(s.truck, {480.0f, 480.0f}), 1);  // far from both areas
    MissionAction a = s.action(ActionKind::Reinforce, s.rifle, 5, 0);
    a.area          = 2;
    a.fromArea      = 1;
    a.aboardTag     = 1;
    s.w.reinforce(a);
    // The truck is the one unit in the world: the riders are neither placed at the edge nor at the
    // target.
    EXPECT_EQ(s.r.view<Unit>().entities().size(), 1u);
    const Entity truck = s.r.view<Unit>().entities()[0];
    EXPECT_EQ(s.r.get<Cargo>(truck).items.size(), 5u);
    // Riders have no entity to order, and the truck itself gets no order either.
    EXPECT_TRUE(s.w.pendingCommands.empty());
    EXPECT_EQ(s.tagCount(0), 5);
}

TEST(Reinforce, JetsWithoutABaseFlyInAbreastAndWithOneStandParked) {
    // Without a base: bombers 30 m apart across the facing, 40 m behind the entry
    // point (55 m in: 2 rows of 43 m, halved, plus 12), sent to the target.
    {
        SpawnWorld    s;
        MissionAction a = s.action(ActionKind::Reinforce, s.bomber, 3, 2);
        a.area          = 2;
        a.fromArea      = 1;
        s.w.reinforce(a);
        std::vector<Entity> jets = s.r.view<Jet>().entities();
        std::sort(jets.begin(), jets.end(), [](Entity x, Entity y) { return entityIndex(x) < entityIndex(y); });
        // Unlike a plain Spawn, which makes no jets without a base, Reinforce still makes all
        // three and leaves them airborne.
        ASSERT_EQ(jets.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            // The line is centred on the entry's x = 200: the jets stand at 170, 200 and 230.
            EXPECT_NEAR(s.at(jets[k]).x, 200.0f + (static_cast<float>(k) - 1.0f) * 30.0f, kSpawnClose) << k;
            EXPECT_NEAR(s.at(jets[k]).y, 55.0f - 40.0f, kSpawnClose) << k;
            EXPECT_EQ(s.r.get<Transform>(jets[k]).yaw, 0.0f);
            EXPECT_EQ(s.r.get<Jet>(jets[k]).mode, JetAirborne);
            EXPECT_EQ(s.r.get<ScriptTag>(jets[k]).tag, 2);
        }
        EXPECT_EQ(s.tagCount(2), 3);
        ASSERT_EQ(s.w.pendingCommands.size(), 1u);
        EXPECT_EQ(s.w.pendingCommands[0].kind, CommandKind::AttackMove);
        EXPECT_EQ(s.w.pendingCommands[0].units, jets);
        EXPECT_EQ(s.w.pendingCommands[0].point, glm::vec2(300.0f, 320.0f));
    }
    // Fighters: 19.5 m in, so the line 40 m behind stands on the map's 4 m margin.
    {
        SpawnWorld    s;
        // Two fighters make a single row of 15 m, so the entry is 15 / 2 + 12 = 19.5 m in. Forty
        // metres behind that is -20.5, which the margin lifts to 4.
        MissionAction a = s.action(ActionKind::Reinforce, s.fighter, 2);
        a.area          = 2;
        a.fromArea      = 1;
        s.w.reinforce(a);
        for (const Entity e : s.r.view<Jet>().entities()) EXPECT_EQ(s.at(e).y, 4.0f);
    }
    // With an airfield: made at the target, parked on its slots, no order.
    {
        SpawnWorld   s;
        // Centred 40 m from the target with four free slots, enough to park all three jets.
        const Entity field = s.w.createStructure(0, s.airfield, {300.0f, 360.0f}, true, 0);
        MissionAction a    = s.action(ActionKind::Reinforce, s.fighter, 3);
        a.area             = 2;
        a.fromArea         = 1;
        s.w.reinforce(a);
        std::vector<Entity> jets = s.r.view<Jet>().entities();
        ASSERT_EQ(jets.size(), 3u);
        for (const Entity e : jets) {
            EXPECT_EQ(s.r.get<Jet>(e).home, field);
            EXPECT_EQ(s.r.get<Jet>(e).mode, JetParked);
        }
        EXPECT_TRUE(s.w.pendingCommands.empty());
    }
}

// ---------------------------------------------------------------------------
// Limits and hostile input
// ---------------------------------------------------------------------------

TEST(SpawnGroupLimits, OneFiringMakesAtMostOneBatch) {
    struct Case {
        const char* name;
        ActionKind  kind;
        const char* id;
        bool        aboard;
        bool        flyIn;
    };
    const Case cases[] = {
        {"Spawn", ActionKind::Spawn, "Rifle", false, false},
        {"Reinforce", ActionKind::Reinforce, "Rifle", false, false},
        {"Spawn aboard", ActionKind::Spawn, "Rifle", true, false},
        {"jets flown in", ActionKind::Reinforce, "Fighter", false, true},
    };
    for (const Case& c : cases) {
        SpawnWorld s;
        // Lifts the seat limit, so that the batch cap is what stops the riders. Free seats worked
        // out from this capacity must not overflow.
        s.truck.Capacity = kSpawnMaxInt;
        s.w.tagUnit(s.unit(s.truck, {100.0f, 100.0f}), 1);
        MissionAction a = s.action(c.kind, *s.rules.findUnit(c.id), kSpawnMaxInt, 0);
        a.area          = 2;
        a.aboardTag     = c.aboard ? 1 : -1;
        if (c.kind == ActionKind::Spawn)
            spawnGroup(s.w, a, {256.0f, 256.0f}, 0.0f);
        else
            s.w.reinforce(a);
        // The tagged truck is itself a unit, so it is taken off the count; its cargo is counted
        // where riders are made.
        const size_t made = c.aboard ? s.r.get<Cargo>(s.r.view<Cargo>().entities()[0]).items.size()
                                     : s.r.view<Unit>().entities().size() - 1;
        // One batch, held further by the seat's ceiling on the units a mission makes.
        const int32_t most = std::min(kMaxMissionBatch, kMaxMissionUnitsPerSeat);
        EXPECT_EQ(made, static_cast<size_t>(most)) << c.name;
        EXPECT_EQ(s.tagCount(0), most) << c.name;
        // The attack-move has to name the whole batch; no unit may be left behind at the edge
        // without an order.
        if (c.kind == ActionKind::Reinforce && !c.aboard) {
            ASSERT_EQ(s.w.pendingCommands.size(), 1u) << c.name;
            EXPECT_EQ(s.w.pendingCommands[0].units.size(), static_cast<size_t>(most)) << c.name;
        }
        // The margin is 4 m on a 512 m map. Even when thousands of units crowd the rings or the
        // fly-in line runs past the edge, each must stay inside.
        for (const Entity e : s.r.view<Unit>().entities()) {
            const glm::vec2 p = s.at(e);
            EXPECT_TRUE(p.x >= 4.0f && p.x <= 508.0f && p.y >= 4.0f && p.y <= 508.0f) << c.name;
        }
    }
}

TEST(SpawnGroupLimits, AFullRegistryGetsNothingAndOneSlotLeftGetsOneUnit) {
    struct Case {
        const char* name;
        ActionKind  kind;
        const char* id;
        bool        aboard;
    };
    const Case cases[] = {
        {"Spawn", ActionKind::Spawn, "Rifle", false},
        {"Reinforce", ActionKind::Reinforce, "Rifle", false},
        {"jets flown in", ActionKind::Reinforce, "Fighter", false},
        {"Spawn aboard", ActionKind::Spawn, "Rifle", true},
    };
    // No room and room for exactly one, the two sides of the limit where a check made too late
    // would overshoot.
    for (const size_t room : {size_t{0}, size_t{1}}) {
        for (const Case& c : cases) {
            SpawnWorld s;
            // Made before the registry is filled, because the truck needs an entity of its own.
            s.w.tagUnit(s.unit(s.truck, {100.0f, 100.0f}), 1);
            while (s.r.aliveCount() < kMaxLiveEntities - room) s.r.create();
            MissionAction a = s.action(c.kind, *s.rules.findUnit(c.id), kSpawnMaxInt, 0);
            a.area          = 2;
            a.aboardTag     = c.aboard ? 1 : -1;
            if (c.kind == ActionKind::Spawn)
                spawnGroup(s.w, a, {256.0f, 256.0f}, 0.0f);
            else
                s.w.reinforce(a);
            // Again without the truck; the bare filler entities have no Unit and are not in the
            // view.
            const size_t made = c.aboard ? s.r.get<Cargo>(s.r.view<Cargo>().entities()[0]).items.size()
                                         : s.r.view<Unit>().entities().size() - 1;
            // Riders are no entities: with any room left the truck fills up.
            EXPECT_EQ(made, c.aboard && room > 0 ? size_t{8} : room) << c.name << " with room for " << room;
            EXPECT_LE(s.r.aliveCount(), kMaxLiveEntities) << c.name;
        }
    }
}

TEST(SpawnGroupLimits, HostileActionsMakeNothingUnsafe) {
    struct Case {
        const char* name;
        int32_t     player;
        int32_t     count;
        int32_t     tag;
        glm::vec2   centre;
        float       facing;
        size_t      made;
        int32_t     scriptTag;  // of the units made; -1 none
    };
    const float huge = 1e30f;
    // Each row spoils one input. A bad seat or count makes nothing, while a bad tag, facing or
    // point is corrected and all three tanks are still made.
    const Case  cases[] = {
        {"a seat past the last", 8, 3, 0, {256.0f, 256.0f}, 0.0f, 0, -1},
        {"no seat", -1, 3, 0, {256.0f, 256.0f}, 0.0f, 0, -1},
        {"a negative count", 0, -5, 0, {256.0f, 256.0f}, 0.0f, 0, -1},
        {"a tag past the mission's tags: untagged", 0, 3, kSpawnMaxInt, {256.0f, 256.0f}, 0.0f, 3, -1},
        {"a facing of NaN: facing 0", 0, 3, 0, {256.0f, 256.0f}, kSpawnNaN, 3, 0},
        {"far off the map: held inside it", 0, 3, 0, {huge, -huge}, 0.0f, 3, 0},
        {"a NaN point: held inside the map", 0, 3, 0, {kSpawnNaN, kSpawnNaN}, 0.0f, 3, 0},
    };
    for (const Case& c : cases) {
        SpawnWorld    s;
        MissionAction a = s.action(ActionKind::Spawn, s.tank, c.count, c.tag);
        a.player        = c.player;
        const std::vector<Entity> made = spawnGroup(s.w, a, c.centre, c.facing);
        ASSERT_EQ(made.size(), c.made) << c.name;
        // A tag out of range must neither be counted nor make the list of counters grow.
        EXPECT_EQ(s.w.missionRuntime.tagCounts.size(), s.mission.tags.size()) << c.name;
        for (const Entity e : made) {
            const Transform& t = s.r.get<Transform>(e);
            // Comparisons with NaN are false, so a NaN coordinate that slipped through would fail
            // here too.
            EXPECT_TRUE(t.x >= 4.0f && t.x <= 508.0f && t.z >= 4.0f && t.z <= 508.0f) << c.name;
            // Infinite or NaN facings fall back to 0; a finite one is kept as given.
            EXPECT_EQ(t.yaw, std::isfinite(c.facing) ? c.facing : 0.0f) << c.name;
            const ScriptTag* tag = s.r.tryGet<ScriptTag>(e);
            // A missing component reads as -1. An untagged unit has no ScriptTag at all.
            EXPECT_EQ(tag ? tag->tag : -1, c.scriptTag) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Tags from the map
// ---------------------------------------------------------------------------

TEST(SpawnGroupTags, MapThingsSharingATagTextAllCarryTheMissionTag) {
    SpawnWorld s;
    s.mission.tags = {"Guard"};
    // Emptied on purpose: startMissionRuntime has to size the counters from the mission's tags.
    s.w.missionRuntime.tagCounts.clear();
    // FromMap.tag indexes this list, while ScriptTag.tag indexes the mission's tags. The two are
    // joined by their text.
    s.w.tagNames = {"guard", "Guard"};
    const Entity a = s.unit(s.tank, {100.0f, 100.0f});
    const Entity b = s.unit(s.tank, {120.0f, 100.0f});
    const Entity c = s.unit(s.tank, {140.0f, 100.0f});
    s.r.emplace<FromMap>(a, FromMap{.tag = 1});
    s.r.emplace<FromMap>(b, FromMap{.tag = 1});
    // Its index 0 equals the mission's index for "Guard", so code that copied the number without
    // comparing the text would tag it.
    s.r.emplace<FromMap>(c, FromMap{.tag = 0});  // differs in case only
    startMissionRuntime(s.w, s.mission, MatchSpec{});
    for (const Entity e : {a, b}) {
        const ScriptTag* tag = s.r.tryGet<ScriptTag>(e);
        ASSERT_NE(tag, nullptr);
        // Index 1 among the map's names has become index 0 among the mission's tags.
        EXPECT_EQ(tag->tag, 0);
    }
    EXPECT_FALSE(s.r.allOf<ScriptTag>(c));
    ASSERT_EQ(s.w.missionRuntime.tagCounts.size(), 1u);
    EXPECT_EQ(s.w.missionRuntime.tagCounts[0], 2);
}

}  // namespace
}  // namespace bkn
