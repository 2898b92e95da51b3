#pragma once
// A small world with hand-made units for the movement phase's tests.

#include "sim/movement.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/group_move.h"
#include "sim/match_world.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bkn::test::movement {

inline constexpr float kMoveTestDt = 1.0f / 30.0f;

// A small world with hand-made units, stepped by the movement phase alone.
struct MoveTestWorld {
    test::SimWorld sim{32, 32};  // 64 m a side; the outer two cells are blocked
    uint64_t       tick = 0;

    MatchWorld& world() { return *sim.world; }
    Registry&   registry() { return sim.world->registry; }
    UnitDef&    def(const std::string& id) { return test::addUnit(sim.rules, id); }

    Entity spawn(const UnitDef& def, glm::vec2 at, float heading = 0.0f) {
        return createUnitEntity(registry(), world().terrain, def, 0, at, heading);
    }
    Entity marker(glm::vec2 at) {
        const Entity e = registry().create();
        registry().emplace<Transform>(e, at.x, 1.0f, at.y, 0.0f);
        return e;
    }
    // A move along a path of one point, as if its search had been made.
    void order(Entity e, glm::vec2 goal, bool attackMove = false) {
        const Transform& t = registry().get<Transform>(e);
        MoveOrder        o;
        o.goal          = goal;
        o.attackMove    = attackMove ? 1 : 0;
        o.bestRemaining = glm::distance(glm::vec2(t.x, t.z), goal);  // no progress from here on
        registry().emplace<MoveOrder>(e, o);
        Path path;
        path.points = {goal};
        path.goal   = goal;
        registry().emplace<Path>(e, path);
    }
    void step(int32_t ticks = 1) {
        for (int32_t i = 0; i < ticks; ++i) {
            ++tick;
            world().navGrid.expandedNodes = 0;
            updateMovement(registry(), world().terrain, world().navGrid, sim.rules, kMoveTestDt, tick);
        }
    }
    Transform& pose(Entity e) { return registry().get<Transform>(e); }
    Unit&      unit(Entity e) { return registry().get<Unit>(e); }

    // Ground at `ground` below row `shoreRow` of vertices and 2 m above the water at or beyond it; water at 0.
    void floodBelow(int32_t shoreRow, float ground) {
        Terrain& t = world().terrain;
        for (int32_t r = 0; r <= t.depth; ++r)
            for (int32_t c = 0; c <= t.width; ++c) t.heights[size_t(t.vertexIndex(c, r))] = r < shoreRow ? ground : 2.0f;
        t.surfaceHeights.clear();
        t.waterLevels.assign(size_t(t.vertexCount()), 0.0f);
        world().navGrid.build(t, {});
    }
    // Blocks the cells under the rectangle for every class.
    void wall(glm::vec2 centre, glm::vec2 size) { world().navGrid.addOccupancyRect(centre, size, 1); }
};

inline WeaponDef& moveTestWeapon(MoveTestWorld& w, const std::string& id, float range) {
    WeaponDef& weapon = w.sim.rules.weapons.findOrAdd(id);
    weapon.Range      = range;
    return weapon;
}

inline TurretDef moveTestLine(int32_t weapon, float facing, float arc, bool turret) {
    TurretDef line;
    line.weapon   = weapon;
    line.facing   = facing;
    line.arc      = arc;
    line.isTurret = turret;
    return line;
}

inline bool moveTestFinite(const Transform& t) {
    return std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z) && std::isfinite(t.yaw);
}
}  // namespace bkn::test::movement
