// What a seat owns and may build: counts of builders, structures, factories
// and units, the mission's build lists, nearest builders and structures, and
// the defeat test. Queries only: nothing here changes the world.
//
// [SECTION] Counts
// [SECTION] Permissions
// [SECTION] Nearest
// [SECTION] Defeat

#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/unit_def.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Distances start here, so that an infinite or NaN distance is never the nearest.
constexpr float kPermsFarAway = 1e30f;

// Distance over the ground only: the y of point holds a world z, and the height of the transform
// plays no part.
float permsDistance(const Transform& t, glm::vec2 point) {
    const float dx = t.x - point.x, dz = t.z - point.y;
    return std::sqrt(dx * dx + dz * dz);
}

// An empty list admits every faction, and a seat without one is not asked.
bool permsFactionMayBuild(const std::vector<FactionDef*>& factions, const FactionDef* faction) {
    // The two shortcuts come before the search, so a seat with no faction passes even where the
    // list names some. Factions match by pointer, not by name.
    return factions.empty() || faction == nullptr ||
           std::find(factions.begin(), factions.end(), faction) != factions.end();
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Counts
// ---------------------------------------------------------------------------

int32_t MatchWorld::countBuilders(int32_t seat) const {
    int32_t count = 0;
    registry.view<Builder, Owner>().each([&](Entity, const Builder&, const Owner& owner) {
        if (owner.seat == seat) ++count;
    });
    return count;
}

// A null def counts the seat's structures of every definition. Sites still under construction
// count too unless completeOnly is set.
int32_t MatchWorld::countStructuresOfDef(int32_t seat, const BuildingDef* def, bool completeOnly) const {
    int32_t count = 0;
    registry.view<Building, Owner>().each([&](Entity e, const Building& building, const Owner& owner) {
        if (owner.seat != seat || (def != nullptr && building.def != def)) return;
        if (completeOnly && registry.allOf<Construction>(e)) return;
        ++count;
    });
    return count;
}

// Ownership is not looked at here, so callers test the seat themselves. An entity with a Building
// is judged by the first branch alone and never reaches the carrier test.
bool MatchWorld::factoryCanMake(Entity factory, const UnitDef& unit) const {
    // BuiltAt is tested for null first, otherwise a unit without one would match a building whose
    // def is null as well. A building still carrying Construction makes nothing.
    if (const Building* building = registry.tryGet<Building>(factory))
        return unit.BuiltAt != nullptr && building->def == unit.BuiltAt && !registry.allOf<Construction>(factory);
    // A carrier launches the jets that name its definition.
    if (const Unit* carrier = registry.tryGet<Unit>(factory))
        return carrier->def != nullptr &&
               std::find(unit.carriers.begin(), unit.carriers.end(), carrier->def) != unit.carriers.end();
    return false;
}

int32_t MatchWorld::countFactoriesFor(int32_t seat, const UnitDef& unit) const {
    int32_t count = 0;
    registry.view<ProductionQueue, Owner>().each([&](Entity e, const ProductionQueue&, const Owner& owner) {
        if (owner.seat == seat && factoryCanMake(e, unit)) ++count;
    });
    return count;
}

// Entries match by the address of the definition, so the caller must pass the same object the
// queues point to; a copy would count as 0.
int32_t MatchWorld::queuedCount(int32_t seat, const UnitDef& unit) const {
    int32_t count = 0;
    registry.view<ProductionQueue, Owner>().each([&](Entity, const ProductionQueue& pq, const Owner& owner) {
        if (owner.seat != seat) return;
        // Repeated orders count one by one, the front entry included: a queue of A, B, A adds 2
        // for A.
        count += static_cast<int32_t>(std::count(pq.queue.begin(), pq.queue.end(), &unit));
    });
    return count;
}

// Sums queued, living and carried units, so that orders already placed use up a limit: one queued,
// one on the map and one in a transport give 3, and canPlayerBuild then refuses a unit whose Limit
// is 3.
int32_t MatchWorld::countOfDef(int32_t seat, const UnitDef& unit) const {
    int32_t count = queuedCount(seat, unit);
    registry.view<Unit, Owner>().each([&](Entity, const Unit& u, const Owner& owner) {
        if (owner.seat == seat && u.def == &unit) ++count;
    });
    // Units riding in the seat's transports exist only as cargo records.
    registry.view<Cargo, Owner>().each([&](Entity, const Cargo& cargo, const Owner& owner) {
        // Cargo is credited to the owner of the transport; the records are matched by definition
        // alone.
        if (owner.seat != seat) return;
        for (const CargoItem& item : cargo.items)
            if (item.def == &unit) ++count;
    });
    return count;
}

// The share done by the most advanced queue that has this unit at its front; queues where it waits
// behind another are passed over. With a BuildTime of 20 and progress of 5 and 8 in two queues the
// result is 0.4. The quotient is not held to 1.
float MatchWorld::productionProgressOf(int32_t seat, const UnitDef& unit) const {
    bool  found = false;
    float best  = 0.0f;
    registry.view<ProductionQueue, Owner>().each([&](Entity, const ProductionQueue& pq, const Owner& owner) {
        if (owner.seat != seat || pq.queue.empty() || pq.queue.front() != &unit) return;
        // Kept apart from best, because a unit at the front with no progress yet must differ from
        // one not in production: with a BuildTime of 0 the first gives 1 and the second 0.
        found = true;
        if (pq.progress > best) best = pq.progress;
    });
    if (!found) return 0.0f;
    // A unit without a positive build time is made at once: there is nothing to divide by.
    if (!(unit.BuildTime > 0.0f)) return 1.0f;
    return best / unit.BuildTime;
}

// ---------------------------------------------------------------------------
// [SECTION] Permissions
// ---------------------------------------------------------------------------

bool MatchWorld::missionAllows(int32_t seat, const std::string& id) const {
    // Besides letting unknown seats through, this guards the two indexed reads below.
    if (!seatInRange(seat)) return true;
    const size_t s = static_cast<size_t>(seat);
    // The list counts only while the seat is restricted. A restricted seat with an empty list may
    // build nothing.
    if (missionRuntime.restricted[s] == 0) return true;
    const std::vector<std::string>& allowed = missionRuntime.allowed[s];
    return std::find(allowed.begin(), allowed.end(), id) != allowed.end();
}

bool MatchWorld::canPlayerBuild(int32_t seat, const UnitDef& unit) const {
    const bool inRange = seatInRange(seat);
    const FactionDef* faction = inRange ? seats[static_cast<size_t>(seat)].faction : nullptr;
    if (!permsFactionMayBuild(unit.Faction, faction)) return false;
    // A Limit of 0 or less means no limit, and the count over the registry is then skipped.
    if (unit.Limit > 0 && countOfDef(seat, unit) >= unit.Limit) return false;
    // missionAllows lets every unit through for an unrestricted seat, so mission units need this
    // extra test. Together the two admit such a unit only where a restricted seat's list names it.
    if (unit.MissionOnly && !(inRange && missionRuntime.restricted[static_cast<size_t>(seat)] != 0)) return false;
    if (!missionAllows(seat, unit.id)) return false;
    // The search stops at the first factory of the seat that can make the unit; how long its queue
    // is makes no difference.
    return registry.view<ProductionQueue, Owner>().findIf([&](Entity e, const ProductionQueue&, const Owner& owner) {
        return owner.seat == seat && factoryCanMake(e, unit);
    });
}

// Covers permission only: neither a builder nor a count of existing structures is asked for.
bool MatchWorld::mayBuildStructure(int32_t seat, const BuildingDef& def) const {
    const FactionDef* faction = seatInRange(seat) ? seats[static_cast<size_t>(seat)].faction : nullptr;
    if (!permsFactionMayBuild(def.Faction, faction)) return false;
    if (def.Superweapon != nullptr && !superweaponsAllowedFor(seat)) return false;
    return missionAllows(seat, def.id);
}

// ---------------------------------------------------------------------------
// [SECTION] Nearest
// ---------------------------------------------------------------------------

Entity MatchWorld::nearestBuilder(int32_t seat, glm::vec2 point, bool idleOnly) const {
    Entity best     = kNullEntity;
    float  bestDist = kPermsFarAway;
    registry.view<Transform, Builder, Owner>().each(
        [&](Entity e, const Transform& t, const Builder& builder, const Owner& owner) {
            // The idle test below asks whether the site is still valid before reading its
            // components, since a builder may hold the handle of a site that is gone; such a
            // builder counts as idle.
            if (owner.seat != seat) return;
            // Busy: its site still stands unfinished.
            if (idleOnly && registry.valid(builder.site) && registry.allOf<Construction>(builder.site)) return;
            const float d = permsDistance(t, point);
            // Strictly nearer, so the first visited of equally distant builders is kept.
            if (d < bestDist) {
                bestDist = d;
                best     = e;
            }
        });
    return best;
}

Entity MatchWorld::nearestStructureWhere(int32_t seat, glm::vec2 point,
                                         const std::function<bool(const BuildingDef&)>& test) const {
    // Stays null when no finished structure of the seat passes the test, so callers must be ready
    // for kNullEntity.
    Entity best     = kNullEntity;
    float  bestDist = kPermsFarAway;
    registry.view<Transform, Building, Owner>().each(
        [&](Entity e, const Transform& t, const Building& building, const Owner& owner) {
            // The null check has to come before the test, which receives the definition by
            // reference.
            if (owner.seat != seat || building.def == nullptr || registry.allOf<Construction>(e)) return;
            if (!test(*building.def)) return;
            const float d = permsDistance(t, point);
            if (d < bestDist) {
                bestDist = d;
                best     = e;
            }
        });
    return best;
}

// ---------------------------------------------------------------------------
// [SECTION] Defeat
// ---------------------------------------------------------------------------

bool MatchWorld::isPlayerDefeated(int32_t seat) const {
    // Construction is not asked about, so even an unfinished site keeps a seat in the match.
    const bool hasStructure = registry.view<Building, Owner>().findIf(
        [&](Entity, const Building&, const Owner& owner) { return owner.seat == seat; });
    // Builders are counted only once no structure is found. Other units do not save a seat, and a
    // seat that owns nothing at all is reported as defeated.
    return !hasStructure && countBuilders(seat) == 0;
}

}  // namespace bkn
