// The deaths phase.

#include "sim/deaths.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/components.h"
#include "sim/footprint.h"
#include "sim/match_event.h"
#include "terrain/nav_grid.h"

#include <utility>

namespace bkn {

namespace {

constexpr float kDeathTicksPerSecond = 30.0f;  // a tick's move times this is metres per second

// The death report of one unit or structure; the entity still has its components.
MatchEvent deathEvent(const Registry& registry, Entity e, const Transform& t) {
    MatchEvent event;
    event.kind     = EventDeath;
    event.position = glm::vec3(t.x, t.y, t.z);
    event.heading  = t.yaw;
    if (const Turret* turret = registry.tryGet<Turret>(e)) event.turretYaw = turret->yaw;
    const Owner* owner = registry.tryGet<Owner>(e);
    event.owner        = owner ? owner->seat : -1;
    event.subject      = static_cast<int32_t>(entityBits(e));

    if (const Unit* unit = registry.tryGet<Unit>(e); unit && unit->def) {
        const UnitDef& def = *unit->def;
        event.unitDef      = &def;
        event.model        = def.Model;
        event.infantry     = def.Infantry ? 1 : 0;
        if (def.Air) {
            const Jet* jet = registry.tryGet<Jet>(e);
            const bool aloft =
                !jet || jet->mode == JetAirborne || jet->mode == JetReturning || jet->mode == JetFinalApproach;
            event.airborne = aloft ? 1 : 0;
            if (const PrevTransform* prev = registry.tryGet<PrevTransform>(e))
                event.direction = glm::vec3(t.x - prev->x, t.y - prev->y, t.z - prev->z) * kDeathTicksPerSecond;
        }
    }
    if (const Building* building = registry.tryGet<Building>(e); building && building->def) {
        const BuildingDef& def = *building->def;
        event.buildingDef      = &def;
        event.size             = turnsOffGrid(def, t.yaw) ? def.Size : footprintSizeAtHeading(def, t.yaw);
    }
    return event;
}

}  // namespace

void removeDeadEntities(Registry& registry, NavGrid& navGrid, std::vector<MatchEvent>& events) {
    thread_local std::vector<Entity> doomed;
    doomed.clear();
    bool structureDied = false;

    const Registry& reg = std::as_const(registry);
    reg.view<Transform, Health>().each([&](Entity e, const Transform& t, const Health& health) {
        // NaN health is not above 0 either: such an entity could never die otherwise.
        if (health.hp > 0.0f || reg.allOf<Projectile>(e)) return;  // shots are the projectiles phase's own
        events.push_back(deathEvent(reg, e, t));
        if (const Building* building = reg.tryGet<Building>(e)) {
            if (building->def) {
                const BuildingDef& def = *building->def;
                navGrid.stampFootprint(def, {t.x, t.z}, stampedYaw(def, t.yaw, reg.allOf<Owner>(e)), -1);
            }
            structureDied = true;
        }
        doomed.push_back(e);
    });

    for (const Entity e : doomed) registry.destroy(e);
    // Routes planned around the freed ground are stale.
    if (structureDied && reg.findStorage<Path>()) registry.clearComponents<Path>();
}

}  // namespace bkn
