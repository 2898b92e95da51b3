#include "sim/jets.h"

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "sim/match_world.h"
#include "terrain/terrain.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr float kFlightTestDt = 1.0f / 30.0f;

// A registry on flat ground 1 m high, 2048 m a side in cells of 8 m, with the
// shipped Airfield, Fighter and Carrier and variants of them made here.
struct FlightWorld {
    Registry                registry;
    Terrain                 terrain;
    std::deque<BuildingDef> buildings;  // variants, at fixed addresses
    std::deque<UnitDef>     units;

    explicit FlightWorld(int32_t cells = 256, float cellSize = 8.0f) {
        terrain.build({.widthCells = cells, .depthCells = cells, .cellSize = cellSize, .flat = true});
    }
    float size() const { return float(terrain.width) * terrain.cellSize; }

    static const BuildingDef& shippedAirfield() { return *test::shippedRules().findBuilding("Airfield"); }
    static const UnitDef&     shippedFighter() { return *test::shippedRules().findUnit("Fighter"); }
    static const UnitDef&     shippedCarrier() { return *test::shippedRules().findUnit("Carrier"); }

    BuildingDef& airfieldVariant() { return buildings.emplace_back(shippedAirfield()); }
    UnitDef&     fighterVariant() { return units.emplace_back(shippedFighter()); }

    Entity structure(const BuildingDef& def, glm::vec2 at, float yaw = 0.0f, float height = 1.0f) {
        const Entity e = registry.create();
        registry.emplace<Transform>(e, at.x, height, at.y, yaw);
        registry.emplace<Building>(e, Building{.def = &def});
        registry.emplace<Owner>(e, 0);
        return e;
    }
    Entity carrier(const UnitDef& def, glm::vec2 at, float yaw, float height = 0.0f) {
        const Entity e = createUnitEntity(registry, terrain, def, 0, at, yaw);
        registry.get<Transform>(e).y = height;
        registry.emplace<Carrier>(e);
        return e;
    }
    // A jet of the home in the mode, at the point and heading.
    Entity jet(const UnitDef& def, Entity home, int32_t slot, int32_t mode, glm::vec2 at, float yaw = 0.0f,
               float height = 1.15f, float speed = 0.0f) {
        const Entity e = createUnitEntity(registry, terrain, def, 0, at, yaw);
        registry.get<Transform>(e).y = height;
        registry.get<Unit>(e).speed  = speed;
        Jet state;
        state.home = home;
        state.slot = slot;
        state.mode = mode;
        registry.emplace<Jet>(e, state);
        return e;
    }
    // A jet parked on its slot.
    Entity parked(const UnitDef& def, Entity home, int32_t slot) {
        Jet probe;
        probe.home = home;
        probe.slot = slot;
        AirfieldLayout layout;
        EXPECT_TRUE(airfieldLayoutOf(registry, probe, layout));
        return jet(def, home, slot, JetParked, layout.slotPos, layout.slotYaw);
    }
    void order(Entity e, glm::vec2 goal) {
        registry.emplaceOrReplace<MoveOrder>(e, MoveOrder{.goal = goal});
        Path path;
        path.points = {goal};
        path.goal   = goal;
        registry.emplaceOrReplace<Path>(e, path);
    }

    void step(Entity e) {
        moveJet(registry, terrain, e, registry.get<Transform>(e), registry.get<Unit>(e), registry.get<Jet>(e),
                kFlightTestDt);
    }
    // One tick of every jet, in the registry's order.
    void tick() {
        registry.view<Jet, Transform, Unit>().each([&](Entity e, Jet& state, Transform& t, Unit& unit) {
            moveJet(registry, terrain, e, t, unit, state, kFlightTestDt);
        });
    }

    Jet&           state(Entity e) { return registry.get<Jet>(e); }
    Transform&     pose(Entity e) { return registry.get<Transform>(e); }
    glm::vec2      at(Entity e) { return {pose(e).x, pose(e).z}; }
    AirfieldLayout layout(Entity e) {
        AirfieldLayout l;
        EXPECT_TRUE(airfieldLayoutOf(registry, state(e), l));
        return l;
    }
    // Every number of the pose and speed finite, and the jet on the map.
    bool poseSound(Entity e) {
        const Transform& t = pose(e);
        return std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z) && std::isfinite(t.yaw) &&
               std::isfinite(registry.get<Unit>(e).speed) && t.x >= 0.0f && t.z >= 0.0f && t.x <= size() &&
               t.z <= size();
    }
};


// A point given in the frame of a thing at the centre and heading.
glm::vec2 flightTestInFrame(glm::vec2 centre, float yaw, glm::vec2 local) {
    const float c = std::cos(yaw), s = std::sin(yaw);
    return centre + glm::vec2(local.x * c + local.y * s, local.y * c - local.x * s);
}

// The shipped Airfield at the map's centre, 1 m up like the ground.
constexpr glm::vec2 kFlightTestBase(1024.0f, 1024.0f);

// ---------------------------------------------------------------------------
// Layout and standing height
// ---------------------------------------------------------------------------

TEST(JetFlightLayout, SlotsRunwayAndTaxiwayInTheWorld) {
    struct Case {
        const char* name;
        bool        carrier;
        float       yaw;
        int32_t     slot;
        glm::vec2   slotPos;
        float       slotYaw;
        glm::vec2   runwayStart, runwayDir;
        float       runwayLength, slotAlong;
        glm::vec2   abeam, exit, taxiwayA, taxiwayB;
    };
    const Case cases[] = {
        {"the Airfield as drawn", false, 0.0f, 1, {1012, 1019}, 1.5707964f, {1032, 986}, {0, 1}, 76, 33,
         {1032, 1019}, {1017, 1019}, {1018, 994}, {1028, 994}},
        {"the Airfield turned a quarter", false, 1.5707964f, 1, {1019, 1036}, -kPi, {986, 1016}, {1, 0}, 76, 33,
         {1019, 1016}, {1019, 1031}, {994, 1030}, {994, 1020}},
        {"the Carrier turned a quarter", true, 1.5707964f, 0, {1004, 1019}, -1.5707964f, {984, 1024}, {1, 0}, 50, 0,
         {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld    w;
        const Entity   base = c.carrier ? w.carrier(FlightWorld::shippedCarrier(), kFlightTestBase, c.yaw, 2.0f)
                                        : w.structure(FlightWorld::shippedAirfield(), kFlightTestBase, c.yaw);
        Jet            jet;
        jet.home = base;
        jet.slot = c.slot;
        AirfieldLayout l;
        ASSERT_TRUE(airfieldLayoutOf(w.registry, jet, l));
        const auto near = [](glm::vec2 a, glm::vec2 b) { return glm::distance(a, b) < 1e-3f; };
        EXPECT_TRUE(near(l.slotPos, c.slotPos)) << l.slotPos.x << " " << l.slotPos.y;
        EXPECT_NEAR(l.slotYaw, c.slotYaw, 1e-5f);
        EXPECT_TRUE(l.hasRunway);
        EXPECT_TRUE(near(l.runwayStart, c.runwayStart)) << l.runwayStart.x << " " << l.runwayStart.y;
        EXPECT_TRUE(near(l.runwayDir, c.runwayDir));
        EXPECT_NEAR(l.runwayLength, c.runwayLength, 1e-3f);
        EXPECT_EQ(l.onCarrier, c.carrier);
        EXPECT_EQ(l.hasTaxiway, !c.carrier);
        if (c.carrier) {
            EXPECT_FLOAT_EQ(l.deckLevel, 14.0f) << "the carrier's height and its DeckHeight";
            continue;
        }
        EXPECT_NEAR(l.slotAlong, c.slotAlong, 1e-3f);
        EXPECT_TRUE(near(l.abeamSlot, c.abeam));
        EXPECT_TRUE(near(l.slotExit, c.exit)) << l.slotExit.x << " " << l.slotExit.y;
        EXPECT_TRUE(near(l.taxiwayA, c.taxiwayA));
        EXPECT_TRUE(near(l.taxiwayB, c.taxiwayB));
    }
}

TEST(JetFlightLayout, NoLayoutWithoutABaseAndSlot) {
    FlightWorld  w;
    BuildingDef& stub = w.airfieldVariant();
    stub.Runway       = {8.0f, 5.0f, 8.0f, 5.0f};  // two equal points: no runway, so no taxiway either
    BuildingDef& bare = w.airfieldVariant();
    bare.JetSlot.clear();
    bare.jetSlotYaws.clear();
    const Entity airfield = w.structure(FlightWorld::shippedAirfield(), kFlightTestBase);
    const Entity stubbed  = w.structure(stub, {500.0f, 500.0f});
    const Entity depot    = w.structure(bare, {1500.0f, 500.0f});
    const Entity fighter  = w.jet(FlightWorld::shippedFighter(), kNullEntity, -1, JetAirborne, {300.0f, 300.0f});
    const Entity gone     = w.registry.create();
    w.registry.destroy(gone);

    struct Case {
        const char* name;
        Entity      home;
        int32_t     slot;
        bool        layout;
    };
    const Case cases[] = {
        {"no home", kNullEntity, 0, false},
        {"a home that is gone", gone, 0, false},
        {"a slot past the last", airfield, 4, false},
        {"no slot", airfield, -1, false},
        {"a unit without slots", fighter, 0, false},
        {"a structure without slots", depot, 0, false},
        {"a runway of no length", stubbed, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Jet jet;
        jet.home = c.home;
        jet.slot = c.slot;
        AirfieldLayout l;
        l.runwayLength = -5.0f;  // a refusal leaves the layout as it was
        EXPECT_EQ(airfieldLayoutOf(w.registry, jet, l), c.layout);
        if (!c.layout) {
            EXPECT_EQ(l.runwayLength, -5.0f);
            continue;
        }
        EXPECT_FALSE(l.hasRunway);
        EXPECT_FALSE(l.hasTaxiway);
        EXPECT_EQ(l.runwayLength, 0.0f);
    }
}

TEST(JetFlightStanding, DeckInsideTheCarrierPadInsideTheStructureElseTheGround) {
    FlightWorld w;
    // Deep water east of x = 1024, ground 1 m high west of it.
    for (int32_t r = 0; r <= w.terrain.depth; ++r)
        for (int32_t c = 0; c <= w.terrain.width; ++c)
            w.terrain.heights[size_t(w.terrain.vertexIndex(c, r))] = c > 128 ? -20.0f : 1.0f;
    w.terrain.waterLevels.assign(size_t(w.terrain.vertexCount()), 0.0f);
    const glm::vec2 sea(1500.0f, 1000.0f), land(500.0f, 1000.0f);
    const Entity    carrier  = w.carrier(FlightWorld::shippedCarrier(), sea, 0.5f, -0.5f);  // 22 m wide, 90 long
    const Entity    airfield = w.structure(FlightWorld::shippedAirfield(), land, 0.0f, 5.0f);  // 40 by 80
    const Entity    turned   = w.structure(FlightWorld::shippedAirfield(), {500.0f, 1500.0f}, 0.5f, 5.0f);
    const Entity    sunk     = w.registry.create();
    w.registry.destroy(sunk);

    struct Case {
        const char* name;
        Entity      host;
        glm::vec2   point;
        float       height;
    };
    const Case cases[] = {
        {"the carrier's centre", carrier, sea, 11.5f},
        {"inside the carrier's corner", carrier, flightTestInFrame(sea, 0.5f, {10.9f, -44.9f}), 11.5f},
        {"just off its side", carrier, flightTestInFrame(sea, 0.5f, {11.2f, 0.0f}), -1.05f},
        {"just off its bow", carrier, flightTestInFrame(sea, 0.5f, {0.0f, 45.2f}), -1.05f},
        {"open water far off", carrier, {1900.0f, 1900.0f}, -1.05f},
        {"land near a carrier host", carrier, {300.0f, 300.0f}, 1.15f},
        {"open water without a host", kNullEntity, {1900.0f, 1900.0f}, -19.85f},
        {"open water with a host that is gone", sunk, {1900.0f, 1900.0f}, -19.85f},
        {"the airfield's pad", airfield, land + glm::vec2(19.9f, -39.9f), 5.15f},
        {"just off the pad", airfield, land + glm::vec2(20.1f, 0.0f), 1.15f},
        {"inside a turned pad's corner", turned, flightTestInFrame({500.0f, 1500.0f}, 0.5f, {19.0f, 39.0f}), 5.15f},
        {"in the turned pad's box but off the pad", turned, {500.0f + 30.0f, 1500.0f + 30.0f}, 1.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(standingHeight(w.registry, w.terrain, c.host, c.point), c.height, 1e-4f);
    }
    // A pad below the ground stands on the ground.
    w.registry.get<Transform>(airfield).y = -3.0f;
    EXPECT_NEAR(standingHeight(w.registry, w.terrain, airfield, land), 1.15f, 1e-4f);
}

// ---------------------------------------------------------------------------
// The whole cycle
// ---------------------------------------------------------------------------

// A parked jet sent 600 m away taxis out, takes off, circles its goal until the
// move is done, comes home when sent (the bases pass does that), lands, taxis
// back and parks on its own slot facing the slot's heading.
TEST(JetFlightCycle, ASortieEndsParkedOnTheJetsOwnSlot) {
    struct Case {
        const char* name;
        bool        runway;
        bool        taxiway;
        int32_t     slot;
        float       yaw;
        const char* modes;  // in the order the jet went through them
    };
    const Case cases[] = {
        {"the shipped Airfield, slot 0", true, true, 0, 0.0f, "12345670"},
        {"the shipped Airfield, slot 3", true, true, 3, 0.0f, "12345670"},
        {"the shipped Airfield turned a quarter", true, true, 1, 1.5707964f, "12345670"},
        {"the shipped Airfield turned freely", true, true, 2, 2.5f, "12345670"},
        {"no taxiway, slot 0", true, false, 0, 0.0f, "12345670"},
        {"no taxiway, slot 3", true, false, 3, 0.0f, "12345670"},
        {"no runway", false, false, 2, 0.0f, "1340"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        if (!c.runway) def.Runway = glm::vec4(0.0f);
        if (!c.taxiway) def.Taxiway = glm::vec4(0.0f);
        const Entity         base = w.structure(def, kFlightTestBase, c.yaw);
        const Entity         jet  = w.parked(FlightWorld::shippedFighter(), base, c.slot);
        const AirfieldLayout home = w.layout(jet);
        w.order(jet, kFlightTestBase + glm::vec2(0.0f, 600.0f));
        w.state(jet).mode = JetTaxiOut;

        std::string modes = "1";
        for (int32_t tick = 0; tick < 9000 && w.state(jet).mode != JetParked; ++tick) {
            const glm::vec2 before  = w.at(jet);
            const int32_t   wasMode = w.state(jet).mode;
            w.tick();
            ASSERT_TRUE(w.poseSound(jet)) << "tick " << tick;
            Jet& s = w.state(jet);
            // Back on the ground a jet rolls; it never jumps, not even onto its slot.
            if (wasMode == JetLandingRoll || wasMode == JetTaxiBack) {
                EXPECT_LE(glm::distance(before, w.at(jet)), 1.6f) << "tick " << tick << ", mode " << s.mode;
            }
            if (s.mode != modes.back() - '0') modes += char('0' + s.mode);
            if (s.mode == JetAirborne && !w.registry.allOf<MoveOrder>(jet)) {  // sent home
                EXPECT_FALSE(w.registry.allOf<Path>(jet));
                s.mode     = JetReturning;
                s.step     = 0;
                s.progress = 0.0f;
            }
        }
        EXPECT_EQ(modes, c.modes);
        EXPECT_NEAR(w.at(jet).x, home.slotPos.x, 1e-3f);
        EXPECT_NEAR(w.at(jet).y, home.slotPos.y, 1e-3f);
        EXPECT_FLOAT_EQ(w.pose(jet).yaw, home.slotYaw);
        EXPECT_FLOAT_EQ(w.pose(jet).y, 1.15f) << "on the pad";
        EXPECT_EQ(w.registry.get<Unit>(jet).speed, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Vertical take-off and landing
// ---------------------------------------------------------------------------

TEST(JetFlightVertical, WithoutARunwayJetsLiftOffAndSetDownOnTheirSlot) {
    const float yaws[] = {0.0f, 0.5f, 3.0f};
    for (const float yaw : yaws) {
        SCOPED_TRACE(yaw);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        def.Runway       = glm::vec4(0.0f);
        const Entity base = w.structure(def, kFlightTestBase, yaw);

        const Entity leaving = w.parked(FlightWorld::shippedFighter(), base, 0);
        w.order(leaving, {200.0f, 200.0f});
        w.state(leaving).mode = JetTaxiOut;
        w.step(leaving);
        EXPECT_EQ(w.state(leaving).mode, JetAirborne) << "straight into the air";
        EXPECT_GT(w.pose(leaving).y, 1.15f);

        const Entity returning = w.jet(FlightWorld::shippedFighter(), base, 1, JetReturning,
                                       kFlightTestBase + glm::vec2(-500.0f, 300.0f), -2.0f, 61.0f, 60.0f);
        const AirfieldLayout slot = w.layout(returning);
        glm::vec2            last = w.at(returning);
        int32_t   tick = 0;
        for (; tick < 3000 && w.state(returning).mode == JetReturning; ++tick) {
            last = w.at(returning);
            w.step(returning);
            ASSERT_TRUE(w.poseSound(returning));
        }
        ASSERT_EQ(w.state(returning).mode, JetParked) << "still flying after " << tick << " ticks";
        EXPECT_LE(glm::distance(last, slot.slotPos), 3.0f) << "set down from within 3 m";
        EXPECT_EQ(w.at(returning), slot.slotPos);
        EXPECT_EQ(w.pose(returning).yaw, slot.slotYaw);
        EXPECT_FLOAT_EQ(w.pose(returning).y, 1.15f);
        EXPECT_EQ(w.registry.get<Unit>(returning).speed, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Runway sides and the take-off roll
// ---------------------------------------------------------------------------

// The Airfield's runway runs 76 m along z from 38 m before its centre; approaches
// stay 24 m inside the map's edges (2048 m).
TEST(JetFlightSides, JetsTakeOffAndLandTowardTheSideWithMoreRoom) {
    struct Case {
        const char* name;
        bool        taxiway;
        int32_t     slot;
        float       z;  // of the Airfield's centre
        float       yaw;
        float       takeOff, landing;
    };
    const Case cases[] = {
        {"mid-map", true, 0, 1024.0f, 0.0f, 1.0f, 1.0f},
        {"first end 277 m from the edge line", true, 0, 300.0f, 0.0f, -1.0f, -1.0f},
        {"second end near the edge", true, 0, 1748.0f, 0.0f, 1.0f, 1.0f},
        {"turned round, first end near the edge", true, 0, 1748.0f, kPi, -1.0f, -1.0f},
        {"room of one side just over half the other's", true, 0, 699.0f, 0.0f, 1.0f, 1.0f},
        {"just under half", true, 0, 697.0f, 0.0f, -1.0f, -1.0f},
        {"no taxiway, a slot near the first end", false, 0, 1024.0f, 0.0f, 1.0f, -1.0f},
        {"no taxiway, a slot near the second end", false, 3, 1024.0f, 0.0f, -1.0f, 1.0f},
        {"no taxiway, a slot near the second end, first end near the edge", false, 3, 300.0f, 0.0f, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        if (!c.taxiway) def.Taxiway = glm::vec4(0.0f);
        const Entity base = w.structure(def, {1024.0f, c.z}, c.yaw);

        const Entity holding = w.parked(FlightWorld::shippedFighter(), base, c.slot);
        Jet&         out     = w.state(holding);
        out.mode             = JetTaxiOut;
        out.step             = 1;
        out.side             = -c.takeOff;
        w.step(holding);
        EXPECT_EQ(out.step, 2);
        EXPECT_EQ(out.side, c.takeOff) << "taking off";

        const Entity returning =
            w.jet(FlightWorld::shippedFighter(), base, c.slot, JetReturning, {200.0f, 1024.0f}, 0.0f, 61.0f, 48.0f);
        Jet& in = w.state(returning);
        in.step = 1;
        in.side = -c.landing;
        w.step(returning);
        EXPECT_EQ(in.side, c.landing) << "landing";
    }
}

TEST(JetFlightTakeOff, AccelerationStaysWithin4And30) {
    struct Case {
        const char* name;
        float       maxSpeed;
        float       runway;  // length
        float       side;
        float       rolledFrom;  // along the runway
        float       acceleration;
    };
    // u = 0.62 MaxSpeed reached after 60 % of the runway left: u^2 / (1.2 left).
    const Case cases[] = {
        {"the Fighter from the start of the shipped runway", 60.0f, 76.0f, 1.0f, 0.0f, 15.1737f},
        {"from 10 m before its end, capped", 60.0f, 76.0f, 1.0f, 66.0f, 30.0f},
        {"a slow jet 10 m before the end: 20 m counted", 30.0f, 76.0f, 1.0f, 66.0f, 14.415f},
        {"a slow jet at the very end", 30.0f, 76.0f, 1.0f, 76.0f, 14.415f},
        {"side -1, 10 m before its end", 30.0f, 76.0f, -1.0f, 10.0f, 14.415f},
        {"side -1 from the second point", 30.0f, 76.0f, -1.0f, 76.0f, 4.0f},
        {"a very slow jet, floored", 10.0f, 76.0f, 1.0f, 0.0f, 4.0f},
        {"a long runway, floored", 60.0f, 300.0f, 1.0f, 0.0f, 4.0f},
        {"a long runway from its middle", 60.0f, 300.0f, 1.0f, 200.0f, 11.532f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        def.Runway       = {8.0f, -c.runway / 2.0f, 8.0f, c.runway / 2.0f};
        UnitDef& fighter = w.fighterVariant();
        fighter.MaxSpeed = c.maxSpeed;
        const Entity base = w.structure(def, kFlightTestBase);
        const Entity jet  = w.jet(fighter, base, 0, JetTakeOffRoll,
                                  kFlightTestBase + glm::vec2(8.0f, c.rolledFrom - c.runway / 2.0f));
        Jet& s     = w.state(jet);
        s.side     = c.side;
        s.progress = c.rolledFrom;
        w.step(jet);
        EXPECT_NEAR(w.registry.get<Unit>(jet).speed / kFlightTestDt, c.acceleration, 1e-2f);
        EXPECT_NEAR(wrapAngle(w.pose(jet).yaw - (c.side > 0.0f ? 0.0f : kPi)), 0.0f, 1e-6f) << "along the runway";
        EXPECT_EQ(w.at(jet).x, 1032.0f) << "on the centre line";
    }
}

// ---------------------------------------------------------------------------
// Circling the move goal
// ---------------------------------------------------------------------------

// A Fighter at cruise height flying at a goal 400 m ahead.
struct FlightOrbitCase {
    FlightWorld     w;
    const glm::vec2 goal = {1024.0f, 1100.0f};
    Entity          jet  = w.jet(FlightWorld::shippedFighter(), kNullEntity, -1, JetAirborne, {1024.0f, 700.0f},
                                 0.0f, 61.0f, 60.0f);
    FlightOrbitCase() { w.order(jet, goal); }
    Jet& state() { return w.state(jet); }
};

float flightTestBearing(glm::vec2 from, glm::vec2 at) { return std::atan2(at.y - from.y, at.x - from.x); }

TEST(JetFlightOrbit, FourLapsRoundTheGoalEndTheMove) {
    FlightOrbitCase f;
    int32_t         tick = 0;
    for (; tick < 600 && f.state().orbitTurned < 0.0f; ++tick) f.w.step(f.jet);
    ASSERT_GE(f.state().orbitTurned, 0.0f) << "never reached the goal";
    EXPECT_LE(glm::distance(f.w.at(f.jet), f.goal), 25.0f + 60.0f * kFlightTestDt) << "starts within 25 m";
    EXPECT_EQ(f.state().orbitCentre, f.goal);

    // The turning measured here from the jet's own track, in the tick's order:
    // the bearing is taken before the jet moves.
    float turned = 0.0f, bearing = flightTestBearing(f.goal, f.w.at(f.jet)), farthest = 0.0f;
    while (f.w.registry.allOf<MoveOrder>(f.jet) && tick++ < 6000) {
        f.w.step(f.jet);
        const float now = flightTestBearing(f.goal, f.w.at(f.jet));
        if (f.w.registry.allOf<MoveOrder>(f.jet)) {
            ASSERT_LT(turned, 4.0f * kTwoPi + 0.1f);
            turned += std::fabs(wrapAngle(now - bearing));
        }
        bearing  = now;
        farthest = std::max(farthest, glm::distance(f.w.at(f.jet), f.goal));
    }
    EXPECT_FALSE(f.w.registry.allOf<MoveOrder>(f.jet)) << "still circling after " << tick << " ticks";
    EXPECT_FALSE(f.w.registry.allOf<Path>(f.jet));
    EXPECT_NEAR(turned, 4.0f * kTwoPi, 0.1f) << "four laps";
    EXPECT_EQ(f.state().orbitTurned, -1.0f);
    EXPECT_EQ(f.state().mode, JetAirborne) << "the bases pass sends it home";
    EXPECT_LT(farthest, 2.0f * 96.0f) << "round a circle of 1.6 MaxSpeed / TurnRate";
}

TEST(JetFlightOrbit, ANewGoalWhileCirclingRestartsTheApproach) {
    FlightOrbitCase f;
    for (int32_t tick = 0; tick < 1200 && f.state().orbitTurned < kPi; ++tick) f.w.step(f.jet);
    ASSERT_GE(f.state().orbitTurned, kPi);

    const glm::vec2 next(1500.0f, 1500.0f);
    f.w.registry.get<MoveOrder>(f.jet).goal = next;
    f.w.step(f.jet);
    EXPECT_EQ(f.state().orbitTurned, -1.0f) << "circling stops at once";
    float closest = glm::distance(f.w.at(f.jet), next);
    for (int32_t tick = 0; tick < 1200 && f.state().orbitTurned < 0.0f; ++tick) {
        f.w.step(f.jet);
        closest = std::min(closest, glm::distance(f.w.at(f.jet), next));
    }
    EXPECT_LE(closest, 25.0f) << "flew to the new goal";
    EXPECT_GE(f.state().orbitTurned, 0.0f);
    EXPECT_EQ(f.state().orbitCentre, next);
    EXPECT_TRUE(f.w.registry.allOf<MoveOrder>(f.jet));
}

// ---------------------------------------------------------------------------
// Runway conflicts
// ---------------------------------------------------------------------------

// A jet holding short at the shipped Airfield (or one without its taxiway) and
// another jet of the base, held in its state for one tick of the first.
TEST(JetFlightRunway, HoldingShortWaitsForTheRunwayAndInboundJets) {
    struct Case {
        const char* name;
        bool        taxiway;
        int32_t     mode, step;
        glm::vec2   offset;  // from the Airfield's centre; the runway is x = 8, z from -38 to 38
        float       progress;
        bool        enters;
    };
    const Case cases[] = {
        {"alone", true, JetParked, 0, {-12, -5}, 0, true},
        {"another holding short", true, JetTaxiOut, 1, {-6, -30}, 0, true},
        {"another entering the runway", true, JetTaxiOut, 2, {6, -30}, 0, false},
        {"another lining up", true, JetTaxiOut, 3, {8, -30}, 0, false},
        {"another 34 m into its roll", true, JetTakeOffRoll, 0, {8, 4}, 8, false},
        {"another 35 m into its roll", true, JetTakeOffRoll, 0, {8, 5}, 8, true},
        {"rolling 34 m toward the first point", true, JetTakeOffRoll, 0, {8, -4}, 68, false},
        {"rolling 35 m toward the first point", true, JetTakeOffRoll, 0, {8, -5}, 68, true},
        {"without a taxiway, 70 m into its roll", false, JetTakeOffRoll, 0, {8, 34}, 2, false},
        {"without a taxiway, climbing out", false, JetAirborne, 1, {8, 60}, 0, true},
        {"another on final", true, JetFinalApproach, 0, {8, -400}, 0, false},
        {"another landing", true, JetLandingRoll, 0, {8, 0}, 0, false},
        {"taxiing back on the centre line", true, JetTaxiBack, 0, {8, 10}, 0, false},
        {"taxiing back 7 m off it", true, JetTaxiBack, 0, {1, 10}, 0, true},
        {"without a taxiway, 7 m off it", false, JetTaxiBack, 0, {1, 10}, 0, false},
        {"parking", true, JetTaxiBack, 1, {-12, 10}, 0, true},
        {"returning 300 m out", true, JetReturning, 0, {300, 0}, 0, false},
        {"returning 300 m out, on the pattern", true, JetReturning, 1, {300, 0}, 0, false},
        {"without a taxiway, returning on the pattern", false, JetReturning, 1, {300, 0}, 0, true},
        {"returning 361 m out", true, JetReturning, 0, {361, 0}, 0, true},
        {"flying its orders near by", true, JetAirborne, 0, {50, 0}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        if (!c.taxiway) def.Taxiway = glm::vec4(0.0f);
        const Entity base  = w.structure(def, kFlightTestBase);
        const Entity other = w.jet(FlightWorld::shippedFighter(), base, 1, c.mode, kFlightTestBase + c.offset);
        w.state(other).step     = c.step;
        w.state(other).progress = c.progress;
        const Entity holding = w.parked(FlightWorld::shippedFighter(), base, 0);
        w.state(holding).mode = JetTaxiOut;
        w.state(holding).step = 1;
        w.step(holding);
        EXPECT_EQ(w.state(holding).step, c.enters ? 2 : 1);
    }
}

// Two jets holding short at once: one goes, the other waits until the first has
// rolled 35 m (with a taxiway) or left the runway.
TEST(JetFlightRunway, OfTwoJetsHoldingShortOneEntersAtATime) {
    for (const bool taxiway : {true, false}) {
        SCOPED_TRACE(taxiway ? "with a taxiway" : "without a taxiway");
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        if (!taxiway) def.Taxiway = glm::vec4(0.0f);
        const Entity base = w.structure(def, kFlightTestBase);
        Entity       jets[2];
        for (int32_t i = 0; i < 2; ++i) {
            jets[i] = w.parked(FlightWorld::shippedFighter(), base, i);
            w.order(jets[i], {1024.0f, 1900.0f});
            w.state(jets[i]).mode = JetTaxiOut;
        }
        // Both taxi to the runway; the first to hold short is not known beforehand.
        Entity first = kNullEntity, second = kNullEntity;
        for (int32_t tick = 0; tick < 3000 && second == kNullEntity; ++tick) {
            const bool wasHolding[2] = {w.state(jets[0]).step <= 1, w.state(jets[1]).step <= 1};
            w.tick();
            for (int32_t i = 0; i < 2; ++i) {
                const Jet& s = w.state(jets[i]);
                if (!wasHolding[i] || (s.mode == JetTaxiOut && s.step <= 1)) continue;
                if (first == kNullEntity) first = jets[i];
                else if (jets[i] != first) second = jets[i];
            }
            ASSERT_FALSE(first != kNullEntity && second == kNullEntity && w.state(jets[0]).step > 1 &&
                         w.state(jets[1]).step > 1 && w.state(jets[0]).mode == JetTaxiOut &&
                         w.state(jets[1]).mode == JetTaxiOut)
                << "both left the hold at tick " << tick;
        }
        ASSERT_NE(second, kNullEntity);
        const Jet&           lead = w.state(first);
        const AirfieldLayout l    = w.layout(first);
        if (taxiway) {
            ASSERT_EQ(lead.mode, JetTakeOffRoll);
            const float rolled = glm::dot(w.at(first) - l.runwayStart, l.runwayDir) - lead.progress;
            EXPECT_GE(std::fabs(rolled), 35.0f);
            EXPECT_LT(std::fabs(rolled), 35.0f + 40.0f * kFlightTestDt) << "and no later";
        } else {
            EXPECT_EQ(lead.mode, JetAirborne) << "off the runway";
        }
    }
}

// A Fighter on the extended centre line 330 m short of the touchdown point, on
// the pattern's intercept. The gate lies between G + 10 and 0.4 G short of it, G
// the glide length: 300 m for the Fighter, 70 m for a jet flying 14 m up.
TEST(JetFlightRunway, AJetOnFinalTurnsAwayAtTheGateWhenTheRunwayIsTaken) {
    enum class Then { Lands, GoesAround, Holds };
    struct Case {
        const char* name;
        float       flyHeight;
        int32_t     mode, step;
        float       side;
        glm::vec2   offset;  // from the touchdown point
        Then        then;
    };
    const Case cases[] = {
        {"a free runway", 60.0f, JetParked, 0, 1.0f, {-20, 3}, Then::Lands},
        {"a free runway, flying low", 14.0f, JetParked, 0, 1.0f, {-20, 3}, Then::Lands},
        {"a jet entering the runway", 14.0f, JetTaxiOut, 2, 1.0f, {-4, -7}, Then::GoesAround},
        {"a jet in its take-off roll", 14.0f, JetTakeOffRoll, 0, 1.0f, {0, 30}, Then::GoesAround},
        {"a jet landing the other way", 14.0f, JetLandingRoll, 0, -1.0f, {0, 45}, Then::GoesAround},
        {"a jet landing the same way, ahead", 14.0f, JetLandingRoll, 0, 1.0f, {0, 60}, Then::Lands},
        {"a jet on final 35 m ahead at the gate", 14.0f, JetFinalApproach, 0, 1.0f, {0, -45}, Then::GoesAround},
        {"a jet taxiing back on the runway", 14.0f, JetTaxiBack, 0, -1.0f, {0, 30}, Then::GoesAround},
        {"a jet taxiing back off the runway", 14.0f, JetTaxiBack, 0, -1.0f, {-20, 30}, Then::Lands},
        // With a long glide the jet circles short of the gate until the runway is free.
        {"a jet entering the runway, a long glide", 60.0f, JetTaxiOut, 2, 1.0f, {-4, -7}, Then::Holds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld    w;
        UnitDef&       def  = w.fighterVariant();
        def.FlyHeight       = c.flyHeight;
        const float    glide = c.flyHeight > 14.0f ? 300.0f : 70.0f;
        const Entity   base = w.structure(FlightWorld::shippedAirfield(), kFlightTestBase);
        const glm::vec2 touchdown(1032.0f, 1024.0f - 38.0f + 15.2f);  // a fifth of the runway in
        const Entity    other = w.jet(def, base, 1, c.mode, touchdown + c.offset);
        w.state(other).step   = c.step;
        w.state(other).side   = c.side;
        const Entity jet = w.jet(def, base, 0, JetReturning, touchdown - glm::vec2(0.0f, 330.0f), 0.0f,
                                 c.flyHeight + 1.0f, 48.0f);
        w.state(jet).progress = 1.0f;

        float   shortBy = 330.0f;
        int32_t tick    = 0;
        for (; tick < 600 && w.state(jet).mode == JetReturning && w.state(jet).step == 0; ++tick) {
            shortBy = touchdown.y - w.at(jet).y;
            w.step(jet);
            ASSERT_TRUE(w.poseSound(jet));
        }
        switch (c.then) {
        case Then::Lands:
            EXPECT_EQ(w.state(jet).mode, JetFinalApproach);
            EXPECT_LT(shortBy, glide + 10.0f);
            EXPECT_GT(shortBy, glide + 8.0f) << "on reaching the gate";
            continue;
        case Then::Holds:
            EXPECT_EQ(tick, 600);
            EXPECT_EQ(w.state(jet).mode, JetReturning) << "no final while the runway is taken";
            break;
        case Then::GoesAround:
            ASSERT_EQ(w.state(jet).mode, JetReturning);
            EXPECT_EQ(w.state(jet).step, 1) << "goes round";
            EXPECT_LE(shortBy, 0.4f * glide);
            EXPECT_GT(shortBy, 0.4f * glide - 2.0f) << "only as the gate closes";
        }

        // The runway free again, it comes round and lands.
        w.registry.destroy(other);
        std::string steps;
        for (tick = 0; tick < 4000 && w.state(jet).mode != JetLandingRoll; ++tick) {
            w.step(jet);
            ASSERT_TRUE(w.poseSound(jet));
            const Jet& s   = w.state(jet);
            const char now = s.mode == JetReturning ? char('a' + s.step) : char('0' + s.mode);
            if (steps.empty() || steps.back() != now) steps += now;
        }
        if (c.then == Then::GoesAround)
            EXPECT_EQ(steps, "ba56") << "out to the initial point, the intercept, final and touchdown";
        else
            EXPECT_EQ(steps.substr(steps.size() - 2), "56");
    }
}

// ---------------------------------------------------------------------------
// Heights
// ---------------------------------------------------------------------------

TEST(JetFlightHeights, JetsOfOneBaseFlyStaggeredBy2MUpTo12) {
    FlightWorld          w;
    const Entity         base = w.structure(FlightWorld::shippedAirfield(), {1800.0f, 1800.0f});
    std::vector<Entity>  jets;
    for (int32_t i = 0; i < 9; ++i) {
        jets.push_back(w.jet(FlightWorld::shippedFighter(), base, i % 4, JetAirborne,
                             {200.0f + 20.0f * float(i), 200.0f}, 0.0f, 1.15f, 60.0f));
        w.order(jets.back(), {200.0f + 20.0f * float(i), 1600.0f});
    }
    for (int32_t tick = 0; tick < 300; ++tick) w.tick();
    std::vector<int32_t> seen(7, 0);
    for (const Entity e : jets) {
        const float above = w.pose(e).y - 1.0f - 60.0f;  // the ground and FlyHeight
        EXPECT_NEAR(above, 2.0f * float(entityIndex(e) % 7u), 1e-3f);
        const int32_t k = int32_t(std::lround(above / 2.0f));
        ASSERT_TRUE(k >= 0 && k < 7) << above;
        ++seen[size_t(k)];
    }
    for (size_t k = 0; k < 7; ++k) EXPECT_GE(seen[k], 1) << "a jet " << 2 * k << " m up";
}

// ---------------------------------------------------------------------------
// Degenerate data
// ---------------------------------------------------------------------------

// Turn rates of 0 and less count as 0.01 rad/s: a circle, a pattern, a turn-away
// all divide by the rate.
TEST(JetFlightFaults, JetsThatCannotTurnStayFiniteInsideTheMap) {
    struct Case {
        const char* name;
        float       turnRate;
        int32_t     mode;
        bool        spanning;  // a runway from edge line to edge line
    };
    const Case cases[] = {
        {"TurnRate 0 on a move", 0.0f, JetAirborne, false},
        {"TurnRate -1 on a move", -1.0f, JetAirborne, false},
        {"TurnRate 0 coming home", 0.0f, JetReturning, false},
        {"TurnRate -1 coming home", -1.0f, JetReturning, false},
        {"TurnRate 0 coming home to a runway across the map", 0.0f, JetReturning, true},
        {"the Fighter coming home to a runway across the map", 1.0f, JetReturning, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        if (c.spanning) def.Runway = {8.0f, -1016.0f, 8.0f, 1016.0f};
        UnitDef& fighter = w.fighterVariant();
        fighter.TurnRate = c.turnRate;
        const Entity base = w.structure(def, kFlightTestBase);
        const Entity jet  = w.jet(fighter, base, 0, c.mode, {1024.0f, 300.0f}, 0.0f, 61.0f, 60.0f);
        if (c.mode == JetAirborne) w.order(jet, {1024.0f, 900.0f});
        float closest = 1e9f;
        for (int32_t tick = 0; tick < 3000; ++tick) {
            w.tick();
            ASSERT_TRUE(w.poseSound(jet)) << "tick " << tick;
            closest = std::min(closest, glm::distance(w.at(jet), {1024.0f, 900.0f}));
        }
        if (c.mode == JetAirborne) {
            EXPECT_LE(closest, 25.0f) << "reached its goal";
        }
    }
}

// Touchdown 24 m inside the map's edge: no room for a glide, which counts as 1 m.
TEST(JetFlightFaults, AJetLandsOnATouchdownPointAtTheApproachLimit) {
    FlightWorld  w;
    BuildingDef& def = w.airfieldVariant();
    def.Runway       = {8.0f, -1016.0f, 8.0f, 1016.0f};  // touchdown points at z = 24 and z = 2024
    const Entity base = w.structure(def, kFlightTestBase);
    const Entity jet  = w.jet(FlightWorld::shippedFighter(), base, 0, JetFinalApproach, {1032.0f, 19.0f}, 0.0f, 2.0f,
                              36.0f);
    int32_t tick = 0;
    for (; tick < 60 && w.state(jet).mode == JetFinalApproach; ++tick) {
        w.step(jet);
        ASSERT_TRUE(w.poseSound(jet)) << "tick " << tick;
    }
    EXPECT_EQ(w.state(jet).mode, JetLandingRoll);
    EXPECT_FLOAT_EQ(w.pose(jet).y, 1.15f);
    EXPECT_GT(w.at(jet).y, 24.0f) << "past the touchdown point";
    EXPECT_LT(w.at(jet).y, 34.0f) << "and soon after";
}

TEST(JetFlightFaults, PosesAndGoalsThatAreNotNumbersStayOutOfTheWorld) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int32_t     mode;
        bool        jetPose, homePose, goal, target;
    };
    const Case cases[] = {
        {"the jet's own pose, flying", JetAirborne, true, false, false, false},
        {"the jet's own pose, taxiing", JetTaxiBack, true, false, false, false},
        {"the home's pose, coming home", JetReturning, false, true, false, false},
        {"the home's pose, on final", JetFinalApproach, false, true, false, false},
        {"the home's pose, taxiing", JetTaxiOut, false, true, false, false},
        {"the move's goal", JetAirborne, false, false, true, false},
        {"the target's pose", JetAirborne, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        const Entity base   = w.structure(FlightWorld::shippedAirfield(), kFlightTestBase);
        const Entity jet    = w.jet(FlightWorld::shippedFighter(), base, 0, c.mode, {1032.0f, 900.0f}, 0.0f, 40.0f,
                                    40.0f);
        const Entity target = w.jet(FlightWorld::shippedFighter(), kNullEntity, -1, JetAirborne, {500.0f, 500.0f});
        w.order(jet, c.goal ? glm::vec2(nan, 800.0f) : glm::vec2(200.0f, 1800.0f));
        if (c.target) {
            w.registry.emplace<AttackOrder>(jet, AttackOrder{target});
            w.pose(target).z = nan;
        }
        if (c.jetPose) w.pose(jet).x = nan;
        if (c.homePose) w.pose(base).x = nan;
        for (int32_t tick = 0; tick < 300; ++tick) {
            w.step(jet);
            if (!w.poseSound(jet)) { ADD_FAILURE() << "tick " << tick; break; }
        }
    }
}

// ---------------------------------------------------------------------------
// Carriers
// ---------------------------------------------------------------------------

TEST(JetFlightCarrier, TouchdownGivesTheDeckPose) {
    FlightWorld w;
    w.terrain.heights.assign(w.terrain.heights.size(), -20.0f);
    w.terrain.waterLevels.assign(size_t(w.terrain.vertexCount()), 0.0f);
    const float  yaw     = 0.7f;
    const Entity carrier = w.carrier(FlightWorld::shippedCarrier(), kFlightTestBase, yaw);
    const Entity jet     = w.jet(FlightWorld::shippedFighter(), carrier, 1, JetFinalApproach,
                                 flightTestInFrame(kFlightTestBase, yaw, {0.0f, -39.0f}), yaw, 12.8f, 30.0f);
    int32_t tick = 0;
    for (; tick < 30 && w.state(jet).mode == JetFinalApproach; ++tick) w.step(jet);
    ASSERT_EQ(w.state(jet).mode, JetLandingRoll);
    const Jet& s = w.state(jet);
    EXPECT_NEAR(s.deckPos.x, 0.0f, 1e-3f) << "on the landing lane";
    EXPECT_GE(s.deckPos.y, -37.0f) << "past the touchdown point 3 m along it";
    EXPECT_LT(s.deckPos.y, -37.0f + 30.0f * kFlightTestDt);
    EXPECT_NEAR(s.deckYaw, 0.0f, 1e-5f);
    const glm::vec2 world = flightTestInFrame(kFlightTestBase, yaw, s.deckPos);
    EXPECT_NEAR(w.at(jet).x, world.x, 1e-3f);
    EXPECT_NEAR(w.at(jet).y, world.y, 1e-3f);
    EXPECT_FLOAT_EQ(w.pose(jet).y, 12.0f) << "on the deck";
    EXPECT_NEAR(w.pose(jet).yaw, yaw, 1e-5f);
}

TEST(JetFlightCarrier, InboundJetsNearTheirBase) {
    struct Case {
        const char* name;
        bool        taxiway;
        int32_t     mode, step;
        float       distance;
        bool        otherBase;
        bool        inbound;
    };
    const Case cases[] = {
        {"returning 359 m out", true, JetReturning, 0, 359, false, true},
        {"returning 361 m out", true, JetReturning, 0, 361, false, false},
        {"on the pattern at a base with a taxiway", true, JetReturning, 1, 300, false, true},
        {"on the pattern at a base without one", false, JetReturning, 1, 300, false, false},
        {"intercepting at a base without one", false, JetReturning, 0, 300, false, true},
        {"on final", true, JetFinalApproach, 0, 100, false, false},
        {"flying its orders", true, JetAirborne, 0, 100, false, false},
        {"returning to another base", true, JetReturning, 0, 100, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        if (!c.taxiway) def.Taxiway = glm::vec4(0.0f);
        const Entity base    = w.structure(def, kFlightTestBase);
        const Entity another = w.structure(def, {300.0f, 300.0f});
        const Entity self    = w.parked(FlightWorld::shippedFighter(), base, 0);
        const Entity other   = w.jet(FlightWorld::shippedFighter(), c.otherBase ? another : base, 1, c.mode,
                                     kFlightTestBase + glm::vec2(c.distance, 0.0f));
        w.state(other).step = c.step;
        EXPECT_EQ(inboundJetNear(w.registry, base, self), c.inbound);
        EXPECT_FALSE(inboundJetNear(w.registry, base, other)) << "never the jet asking";
    }
    FlightWorld w;
    EXPECT_FALSE(inboundJetNear(w.registry, kNullEntity, kNullEntity));
}

}  // namespace
}  // namespace bkn
