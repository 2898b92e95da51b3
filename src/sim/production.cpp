// Factories build their queues; finished units leave by the door for the rally
// point, finished jets stand parked on a slot of their factory.
//
// [SECTION] Counting and progress
// [SECTION] Creation

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/jets.h"
#include "sim/match_world.h"

#include <vector>

namespace bkn {

namespace {

constexpr float kProductionDoorMargin = 3.0f;   // metres beyond the front face where units appear
constexpr float kProductionRollAhead  = 10.0f;  // metres in +z a unit without a rally point rolls

// The group of factories of one owner and one definition, made on first sight.
FactoryGroup& productionGroupOf(std::vector<FactoryGroup>& groups, int32_t owner, const void* factoryDef) {
    for (FactoryGroup& g : groups)
        if (g.owner == owner && g.factoryDef == factoryDef) return g;
    groups.push_back({.owner = owner, .factoryDef = factoryDef});
    return groups.back();
}

const void* productionFactoryDef(const Registry& registry, Entity e) {
    if (const Building* b = registry.tryGet<Building>(e)) return b->def;
    if (const Unit* u = registry.tryGet<Unit>(e)) return u->def;
    return nullptr;
}

// Powered unless the seat uses more than it makes; a seat outside 0..7 has no balance to fall short of.
bool productionPowered(const MatchWorld& world, int32_t seat) {
    if (seat < 0 || seat >= kSeatCount) return true;
    const SeatState& s = world.seats[static_cast<size_t>(seat)];
    return s.powerMade >= s.powerUsed;
}

// A build time at or below 0, or not a number, finishes the item at once.
float productionTimeOf(const UnitDef& def) { return def.BuildTime > 0.0f ? def.BuildTime : 0.0f; }

// ---------------------------------------------------------------------------
// [SECTION] Counting and progress
// ---------------------------------------------------------------------------

void countFactoryGroups(const Registry& registry, std::vector<FactoryGroup>& groups) {
    registry.view<Owner, ProductionQueue>().each([&](Entity e, const Owner& owner, const ProductionQueue& q) {
        if (registry.allOf<Construction>(e)) return;
        FactoryGroup& g = productionGroupOf(groups, owner.seat, productionFactoryDef(registry, e));
        (q.queue.empty() ? g.idle : g.busy) += 1;
    });
}

// Idle factories of the same kind and owner speed up the busy ones.
void advanceFactories(MatchWorld& world, float dt, std::vector<FactoryGroup>& groups,
                      std::vector<FinishedItem>& finished) {
    Registry&   registry = world.registry;
    const float assist   = world.rules.game.FactoryAssist;
    const float lowPower = world.rules.game.LowPowerRate;
    registry.view<Transform, Owner, ProductionQueue>().each(
        [&](Entity e, Transform& t, Owner& owner, ProductionQueue& q) {
            if (q.queue.empty() || registry.allOf<Construction>(e)) return;
            const UnitDef* front = q.queue.front();
            if (!front) {
                q.queue.erase(q.queue.begin());
                q.progress = 0.0f;
                return;
            }
            const FactoryGroup& g = productionGroupOf(groups, owner.seat, productionFactoryDef(registry, e));
            const float rate = g.busy > 0 ? 1.0f + assist * static_cast<float>(g.idle) / static_cast<float>(g.busy)
                                          : 1.0f;
            const bool  powered = productionPowered(world, owner.seat) || registry.allOf<SelfPowered>(e);
            q.progress += rate * dt * (powered ? 1.0f : lowPower);

            // A progress that is not a number finishes the item rather than holding it forever.
            const float buildTime = productionTimeOf(*front);
            if (q.progress < buildTime) return;
            if (front->Jet && world.freeJetSlots(e) < 1) {
                q.progress = buildTime;
                return;
            }

            FinishedItem item;
            item.def                 = front;
            item.owner               = owner.seat;
            item.factory             = e;
            const Building* building = registry.tryGet<Building>(e);
            item.spawn = building && building->def ? doorPoint(t, *building->def, kProductionDoorMargin)
                                                   : glm::vec2(t.x, t.z);
            if (const Rally* rally = registry.tryGet<Rally>(e)) {
                item.rally    = rally->point;
                item.hasRally = true;
            }
            finished.push_back(item);
            q.queue.erase(q.queue.begin());
            q.progress = 0.0f;
        });
}

// ---------------------------------------------------------------------------
// [SECTION] Creation
// ---------------------------------------------------------------------------

// A jet with a slot at its factory stands parked on it from its first tick, so
// it does not slide in from the door; without one it stays aloft and homeless.
void parkProducedJet(MatchWorld& world, Entity unit, Entity factory) {
    Registry& registry = world.registry;
    if (!world.homeJet(unit, factory)) return;
    Jet&            jet  = registry.get<Jet>(unit);
    Transform&      t    = registry.get<Transform>(unit);
    const glm::vec2 slot = world.jetSlotPosition(jet);
    jet.mode             = JetParked;
    t = Transform{slot.x, standingHeight(registry, world.terrain, factory, slot), slot.y, world.jetSlotYaw(jet)};
    parkAtSlot(registry, unit, jet);
    registry.get<PrevTransform>(unit) = PrevTransform{t.x, t.y, t.z, t.yaw};
}

void releaseFinishedItem(MatchWorld& world, const FinishedItem& item) {
    const UnitDef& def = *item.def;
    Entity         unit;
    if (def.Jet) {
        unit = world.createUnit(def, item.owner, item.spawn, 0.0f);
        parkProducedJet(world, unit, item.factory);
    } else {
        unit = world.createUnit(def, item.owner, world.navGrid.nearestPassable(item.spawn, def.moveClass()), 0.0f);
    }

    const Transform& t = world.registry.get<Transform>(unit);
    MatchEvent       ready;
    ready.kind     = EventUnitReady;
    ready.position = glm::vec3(t.x, t.y, t.z);
    ready.owner    = item.owner;
    ready.unitDef  = &def;
    world.events.push_back(ready);

    // Harvesters go to work by themselves.
    if (!def.Jet) {
        if (item.hasRally)
            world.sendUnitTo(unit, item.rally);
        else if (def.HarvestLoad <= 0)
            world.sendUnitTo(unit, item.spawn + glm::vec2(0.0f, kProductionRollAhead));
    }
    world.applyProduceOrders(unit);
}

}  // namespace

// Units made in this tick change nothing of this tick's counting: every factory
// progresses first, then the finished units are made in the order collected.
void updateProduction(MatchWorld& world, float dt) {
    thread_local std::vector<FactoryGroup> groups;
    thread_local std::vector<FinishedItem> finished;
    groups.clear();
    finished.clear();
    countFactoryGroups(world.registry, groups);
    advanceFactories(world, dt, groups, finished);
    for (const FinishedItem& item : finished) releaseFinishedItem(world, item);
}

}  // namespace bkn
