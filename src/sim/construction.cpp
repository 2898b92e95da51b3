// Construction sites and builders: sites grow while a builder of their seat is
// in reach, idle builders find sites and damaged structures, and units are
// sent to a structure's door.
//
// [SECTION] Sites
// [SECTION] Builders
// [SECTION] Sending units

#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "sim/group_move.h"
#include "sim/movement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bkn {

namespace {

// The health one step adds: nine tenths of the whole over the building time. A
// BuildTime at or below 0 (or NaN) counts as a step of the whole time.
float constructionGain(float maxHp, float dt, float buildTime) {
    return buildTime > 0.0f ? maxHp * 0.9f * dt / buildTime : maxHp * 0.9f;
}

// Written so that a NaN BuildTime also finishes the site.
bool constructionDone(float progress, float buildTime) { return !(buildTime > 0.0f) || progress >= buildTime; }

struct ConstructionWorker {
    glm::vec2 position;
    int32_t   seat;
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Sites
// ---------------------------------------------------------------------------

void MatchWorld::updateConstruction(float dt) {
    const float reach = rules.game.BuildReach;

    std::vector<ConstructionWorker> workers;
    registry.view<Transform, Builder, Owner>().each([&](Entity, const Transform& t, const Builder&, const Owner& o) {
        workers.push_back({{t.x, t.z}, o.seat});
    });

    std::vector<Entity> finished;
    registry.view<Transform, Building, Construction, Health, Owner>().each(
        [&](Entity e, const Transform& t, const Building& b, Construction& site, Health& health, const Owner& o) {
            if (!b.def) return;
            const BuildingDef& def = *b.def;
            // Any builder of the seat in reach counts, and two build no faster than one.
            const bool advances = std::any_of(workers.begin(), workers.end(), [&](const ConstructionWorker& w) {
                return w.seat == o.seat && footprintDistance(t, def, w.position) <= reach;
            });
            if (!advances) return;
            site.progress += dt;
            // From a tenth to full health over the building time; no NaN gain gets in.
            const float gain = constructionGain(health.maxHp, dt, def.BuildTime);
            if (gain > 0.0f) health.hp = std::min(health.maxHp, health.hp + gain);
            if (constructionDone(site.progress, def.BuildTime)) finished.push_back(e);
        });

    for (const Entity e : finished) {
        registry.remove<Construction>(e);
        const Transform    t    = registry.get<Transform>(e);
        const BuildingDef& def  = *registry.get<Building>(e).def;
        const int32_t      seat = registry.get<Owner>(e).seat;

        MatchEvent event;
        event.kind        = EventStructureComplete;
        event.position    = {t.x, t.y, t.z};
        event.owner       = seat;
        event.buildingDef = &def;
        events.push_back(event);

        if (def.FreeUnit)
            createUnit(*def.FreeUnit, seat, navGrid.nearestPassable(doorPoint(t, def, 3.0f), MoveGround), 0.0f);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Builders
// ---------------------------------------------------------------------------

void MatchWorld::updateBuilders() {
    const float reach = rules.game.BuildReach;

    // Walks the builder toward the structure unless it is in reach or already on its way.
    auto goToWork = [&](Entity builder, glm::vec2 position, Entity target) {
        const Transform* tt = registry.tryGet<Transform>(target);
        const Building*  tb = registry.tryGet<Building>(target);
        if (!tt || !tb || !tb->def) return;
        const BuildingDef& def = *tb->def;
        if (footprintDistance(*tt, def, position) <= reach) return;
        if (registry.allOf<MoveOrder>(builder)) return;

        // 3 m outside the footprint (taken axis-aligned) on the builder's side;
        // the 0.01 m keeps the offset from vanishing inside the footprint.
        const glm::vec2 half = footprintSizeAtHeading(def, tt->yaw) * 0.5f;
        const glm::vec2 c(std::clamp(position.x, tt->x - half.x, tt->x + half.x),
                          std::clamp(position.y, tt->z - half.y, tt->z + half.y));
        const glm::vec2 o(position.x - c.x, position.y - c.y + 0.01f);
        glm::vec2       p = c + 3.0f * o / std::sqrt(o.x * o.x + o.y * o.y);
        p                 = navGrid.nearestPassable(p, MoveGround);
        // The open ground nearest that spot may lie too far off to build from.
        if (footprintDistance(*tt, def, p) > 0.75f * reach) p = doorPoint(*tt, def, 3.0f);
        sendUnitTo(builder, p);
    };

    registry.view<Transform, Builder, Owner>().each([&](Entity e, const Transform& t, Builder& b, const Owner& o) {
        if (b.bridge >= 0) return;  // the bridge work leads it
        const glm::vec2 position(t.x, t.z);

        if (b.site != kNullEntity && (!registry.valid(b.site) || !registry.allOf<Construction>(b.site)))
            b.site = kNullEntity;
        if (b.repairTarget != kNullEntity && !isRepairCandidate(b.repairTarget, o.seat)) b.repairTarget = kNullEntity;
        if (b.repairTarget == kNullEntity) b.autoRepair = 0;

        if (b.site != kNullEntity) {
            goToWork(e, position, b.site);
            return;
        }
        if (b.repairTarget != kNullEntity && !b.autoRepair) {
            goToWork(e, position, b.repairTarget);
            return;
        }
        // The player or a script is moving it.
        if (b.repairTarget == kNullEntity && hasMoveOrAttackOrder(registry, e)) return;

        // Idle or on a repair of its own choosing: the nearest unclaimed site of its seat first.
        Entity site = kNullEntity;
        float  best = 0.0f;
        registry.view<Transform, Construction, Owner, Building>().each(
            [&](Entity s, const Transform& st, const Construction& c, const Owner& so, const Building& sb) {
                if (so.seat != o.seat || !sb.def || registry.valid(c.builder)) return;
                const float dx = st.x - t.x, dz = st.z - t.z;
                const float d  = std::sqrt(dx * dx + dz * dz);
                if (site == kNullEntity || d < best) {
                    site = s;
                    best = d;
                }
            });
        if (site != kNullEntity) {
            assignBuilder(e, site);
            goToWork(e, position, site);
            return;
        }
        if (b.repairTarget == kNullEntity) {
            b.repairTarget = findRepairTarget(e, o.seat, position);
            b.autoRepair   = b.repairTarget != kNullEntity ? 1 : 0;
        }
        if (b.repairTarget != kNullEntity) goToWork(e, position, b.repairTarget);
    });
}

void MatchWorld::assignBuilder(Entity builder, Entity site) {
    Builder*      b = registry.valid(builder) ? registry.tryGet<Builder>(builder) : nullptr;
    Construction* c = registry.valid(site) ? registry.tryGet<Construction>(site) : nullptr;
    if (!b || !c) return;

    registry.view<Construction>().each([&](Entity, Construction& other) {
        if (other.builder == builder) other.builder = kNullEntity;
    });
    b->site         = site;
    b->repairTarget = kNullEntity;
    b->autoRepair   = 0;
    c->builder      = builder;
    // It stops whatever it was doing; the next pass walks it to the site.
    registry.remove<MoveOrder, Path, AttackOrder>(builder);
}

Entity MatchWorld::findRepairTarget(Entity builder, int32_t seat, glm::vec2 position) const {
    const float radius = rules.game.AutoRepairRadius;
    if (!(radius > 0.0f)) return kNullEntity;

    // Structures another builder already repairs are left to it.
    std::vector<Entity> taken;
    registry.view<Builder>().each([&](Entity e, const Builder& b) {
        if (e != builder && b.repairTarget != kNullEntity) taken.push_back(b.repairTarget);
    });

    Entity best         = kNullEntity;
    float  bestFraction = 2.0f;
    float  bestDistance = 0.0f;
    registry.view<Transform, Building, Health>().each(
        [&](Entity e, const Transform& t, const Building& b, const Health& h) {
            if (!b.def || !isRepairCandidate(e, seat)) return;
            const float d = footprintDistance(t, *b.def, position);
            if (!(d <= radius)) return;
            const float fraction = h.hp / h.maxHp;
            if (fraction > bestFraction || (fraction == bestFraction && !(d < bestDistance))) return;
            if (std::find(taken.begin(), taken.end(), e) != taken.end()) return;
            best         = e;
            bestFraction = fraction;
            bestDistance = d;
        });
    return best;
}

// ---------------------------------------------------------------------------
// [SECTION] Sending units
// ---------------------------------------------------------------------------

void MatchWorld::sendUnitTo(Entity entity, glm::vec2 point) {
    const Entity units[] = {entity};
    issueGroupMove(registry, navGrid, units, navGrid.nearestPassable(point, MoveGround), false, FormationKind::Block);
}

glm::vec2 doorPoint(const Transform& t, const BuildingDef& def, float margin) {
    const glm::vec2 f    = sinCosSnapped(t.yaw);
    const glm::vec2 size = footprintSizeAtHeading(def, t.yaw);
    const float     k    = (size.x * std::fabs(f.x) + size.y * std::fabs(f.y)) / 2.0f + margin;
    return {t.x + f.x * k, t.z + f.y * k};
}

}  // namespace bkn
