#pragma once
// A registry on flat ground with the shipped Airfield for the jet flight tests.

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

namespace bkn::test::flight {

inline constexpr float kFlightTestDt = 1.0f / 30.0f;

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
inline glm::vec2 flightTestInFrame(glm::vec2 centre, float yaw, glm::vec2 local) {
    const float c = std::cos(yaw), s = std::sin(yaw);
    return centre + glm::vec2(local.x * c + local.y * s, local.y * c - local.x * s);
}

// The shipped Airfield at the map's centre, 1 m up like the ground.
inline constexpr glm::vec2 kFlightTestBase(1024.0f, 1024.0f);
}  // namespace bkn::test::flight
