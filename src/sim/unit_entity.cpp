// The entity of one unit with the components every unit has.

#include "sim/match_world.h"

#include "data/unit_def.h"

namespace bkn {

namespace {

// Height of every unit's body for hit tests and aiming.
constexpr float kUnitBodyHeight = 2.2f;

}  // namespace

Entity createUnitEntity(Registry& registry, const Terrain& terrain, const UnitDef& def, int32_t seat,
                        glm::vec2 position, float heading) {
    const Entity e = registry.create();
    const float  y = def.Naval ? terrain.waterLevelAt(position.x, position.y) - (def.Submarine ? def.Dive : 0.0f)
                               : terrain.heightAt(position.x, position.y);
    registry.emplace<Transform>(e, position.x, y, position.y, heading);
    registry.emplace<PrevTransform>(e, position.x, y, position.y, heading);
    registry.emplace<Unit>(e, Unit{.def = &def});
    registry.emplace<Owner>(e, seat);
    registry.emplace<Health>(e, def.MaxHealth, def.MaxHealth);
    registry.emplace<Body>(e, def.Radius, kUnitBodyHeight);
    if (def.Submarine) registry.emplace<Submerged>(e);
    if (!def.primaryWeapon) return e;

    Turret turret;
    // Spread the target searches of units made together over ten ticks.
    turret.retargetTicks = static_cast<int32_t>(entityIndex(e) % 10) + 1;
    for (size_t i = 0; i < 4; ++i) turret.magazine[i] = def.magazines[i] < 1 ? -1 : def.magazines[i];
    size_t line = 0;
    for (const TurretDef& t : def.turrets) {
        if (!t.isTurret) continue;
        if (line >= turret.lines.size()) break;
        turret.lines[line++].yaw = t.facing;
    }
    registry.emplace<Turret>(e, turret);
    return e;
}

}  // namespace bkn
