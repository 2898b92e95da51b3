// Harvesters carry supplies from caches to their seat's depots and earn money.
//
// [SECTION] Docking spots
// [SECTION] Choosing a cache
// [SECTION] The harvesting pass

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "sim/match_world.h"
#include "sim/movement.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// A cache's spots lie on a circle 45 degrees apart. A harvester holds its spot by index, so this
// number and the order of the spots give spotIndex its meaning.
constexpr int32_t kHarvestCacheSpots  = 8;
constexpr float   kHarvestDockGap     = 0.8f;  // metres between a harvester's nose and the cache or wall
// Being near the spot is one of two ways to arrive. Being within loading or unloading reach of the
// target itself is the other, so a harvester nudged off its spot still works.
constexpr float   kHarvestNearSpot    = 3.0f;  // this near its spot a harvester has arrived
constexpr float   kHarvestShortMargin = 8.0f;  // stopping this far beyond the loading reach is a failed arrival
constexpr int32_t kHarvestMaxAttempts = 2;     // more failed arrivals than this give the cache up
constexpr int64_t kHarvestAvoidTicks  = 1800;  // one minute
constexpr float   kHarvestDangerRange = 70.0f; // caches this near a seen enemy structure are left alone
// A side of a real depot holds a few dozen spots; the cap only keeps an absurd
// Size from asking for millions.
constexpr int32_t kHarvestMaxSideSpots = 1024;

float harvestDistance(glm::vec2 a, glm::vec2 b) {
    const float dx = a.x - b.x, dz = a.y - b.y;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Docking spots
// ---------------------------------------------------------------------------

namespace {

// Off the grid counts as impassable: a spot there has no cell.
bool harvestSpotPassable(const NavGrid& navGrid, glm::vec2 point) {
    // The bounds are tested on the floats, before the cast: -0.5 would truncate to cell 0 and look
    // valid. The negated form also turns away a NaN coordinate.
    const float fx = point.x / navGrid.cellSize, fz = point.y / navGrid.cellSize;
    if (!(fx >= 0.0f && fz >= 0.0f && fx < static_cast<float>(navGrid.width) && fz < static_cast<float>(navGrid.depth)))
        return false;
    return !navGrid.isBlocked({static_cast<int32_t>(fx), static_cast<int32_t>(fz)}, MoveGround);
}

// Rows of spots along the four sides of a depot, or its door point when none is passable.
void harvestDepotSpots(std::vector<glm::vec2>& spots, const MatchWorld& world, const Transform& t,
                       const BuildingDef& def, const UnitDef& harvester) {
    const glm::vec2 sc     = sinCosSnapped(t.yaw);
    const glm::vec2 half   = footprintSizeAtHeading(def, t.yaw) * 0.5f;
    // One direction, its two perpendiculars and its opposite: each gives one side of the footprint
    // its row of spots.
    const glm::vec2 dirs[] = {{sc.x, sc.y}, {sc.y, -sc.x}, {-sc.y, sc.x}, {-sc.x, -sc.y}};
    // A Radius at or below -0.2 would make the gap 0 or negative.
    const float     gap    = 2.0f * std::max(harvester.Radius, 0.0f) + 0.4f;
    const float     margin = harvester.Length / 2.0f + kHarvestDockGap;
    const glm::vec2 centre(t.x, t.z);
    for (const glm::vec2 d : dirs) {
        // g is how far the wall lies from the centre along d, w how long that side is. With half
        // extents 10 by 6 and d = (0, 1), g is 6 and w is 20.
        const float     g     = std::fabs(d.x) * half.x + std::fabs(d.y) * half.y;
        const float     w     = 2.0f * (std::fabs(d.y) * half.x + std::fabs(d.x) * half.y);
        // A side shorter than one gap still gets a single spot at its middle. With w = 20 and a
        // gap of 3 there are 6 spots, at offsets of 1.5, 4.5 and 7.5 to either side.
        const int32_t   n     = std::clamp(truncateToInt(w / gap), 1, kHarvestMaxSideSpots);
        const glm::vec2 along = {d.y, -d.x};  // right of d: a row runs left to right looking out
        const glm::vec2 front = centre + d * (g + margin);
        for (int32_t i = 0; i < n; ++i) {
            const float     offset = (static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f) * gap;
            const glm::vec2 spot   = front + along * offset;
            // Impassable spots are left out, so an index counts the passable ones only, side by
            // side and along each row.
            if (harvestSpotPassable(world.navGrid, spot)) spots.push_back(spot);
        }
    }
    if (spots.empty()) spots.push_back(doorPoint(t, def, margin));
}

}  // namespace

// The list is empty for a dead target, one without a Transform, or one that is neither a cache nor
// a building with a def. For a depot the door point fallback leaves at least one spot.
std::vector<glm::vec2> dockSpots(const MatchWorld& world, Entity target, const UnitDef& harvester) {
    std::vector<glm::vec2> spots;
    if (!world.registry.valid(target)) return spots;
    const Transform* t = world.registry.tryGet<Transform>(target);
    if (t == nullptr) return spots;
    if (world.registry.tryGet<SupplyPile>(target) != nullptr) {
        // This is the same sum as the loading reach in harvestCollect; change both together, or
        // harvesters stop where they cannot load. With Length 6 and CacheRadius 4 it is 3 + 4 +
        // 0.8 = 7.8 m.
        const float radius = harvester.Length / 2.0f + world.rules.game.CacheRadius + kHarvestDockGap;
        spots.reserve(kHarvestCacheSpots);
        for (int32_t k = 0; k < kHarvestCacheSpots; ++k) {
            const float angle = static_cast<float>(k) * kTwoPi / static_cast<float>(kHarvestCacheSpots);
            spots.emplace_back(t->x + radius * detCos(angle), t->z + radius * detSin(angle));
        }
        return spots;
    }
    if (const Building* b = world.registry.tryGet<Building>(target); b != nullptr && b->def != nullptr)
        harvestDepotSpots(spots, world, *t, *b->def, harvester);
    return spots;
}

// The choice is kept in spotTarget and spotIndex, so repeated calls give the same spot until the
// target changes, a caller sets spotIndex to -1, or the index runs past the list. With no spot to
// offer it returns the harvester's own position.
glm::vec2 dockSpot(MatchWorld& world, Entity harvester, Harvester& h, Entity target, glm::vec2 position) {
    const Unit* unit = world.registry.tryGet<Unit>(harvester);
    if (unit == nullptr || unit->def == nullptr) return position;
    const std::vector<glm::vec2> spots = dockSpots(world, target, *unit->def);
    if (spots.empty()) return position;
    const int32_t count = static_cast<int32_t>(spots.size());
    if (h.spotTarget != target || h.spotIndex < 0 || h.spotIndex >= count) {
        std::vector<uint8_t> taken(spots.size(), 0);
        world.registry.view<Harvester>().each([&](Entity other, Harvester& o) {
            // A claim is just another harvester's stored target and index; it ends when that
            // harvester picks a spot elsewhere. The range test is needed because harvesters of
            // other sizes can hold indexes from a longer list.
            if (other != harvester && o.spotTarget == target && o.spotIndex >= 0 && o.spotIndex < count)
                taken[static_cast<size_t>(o.spotIndex)] = 1;
        });
        // Two searches in one pass: the nearest unclaimed spot, and the nearest of all as a
        // fallback, so that harvesters share a spot when every one is claimed. On equal distances
        // the lower index wins.
        int32_t free = -1, any = 0;
        float   freeDistance = 0.0f, anyDistance = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const float distance = harvestDistance(spots[static_cast<size_t>(i)], position);
            if (i == 0 || distance < anyDistance) {
                any         = i;
                anyDistance = distance;
            }
            if (!taken[static_cast<size_t>(i)] && (free < 0 || distance < freeDistance)) {
                free         = i;
                freeDistance = distance;
            }
        }
        h.spotIndex  = free >= 0 ? free : any;
        h.spotTarget = target;
    }
    return spots[static_cast<size_t>(h.spotIndex)];
}

// ---------------------------------------------------------------------------
// [SECTION] Choosing a cache
// ---------------------------------------------------------------------------

Entity choosePile(const MatchWorld& world, Entity, const Harvester& h, int32_t owner, glm::vec2 position) {
    const Registry& registry = world.registry;

    std::vector<glm::vec2> danger;
    // The owner indexes seenBy below, so an owner that is no seat gets an empty danger list.
    if (owner >= 0 && owner < kSeatCount) {
        registry.view<Transform, Building, Owner>().each([&](Entity, const Transform& t, const Building& b,
                                                             const Owner& o) {
            if (!world.sameSide(owner, o.seat) && b.seenBy[static_cast<size_t>(owner)]) danger.emplace_back(t.x, t.z);
        });
    }

    const auto isDepot = [](const BuildingDef& def) { return def.SupplyDepot; };
    // The pile given up last is passed over while the tick is below avoidUntil: given up at tick
    // 5000, it can be chosen again from tick 6800.
    const bool avoiding = static_cast<int64_t>(world.tickCount) < h.avoidUntil;
    Entity     best     = kNullEntity;
    float      bestCost = 0.0f;
    registry.view<SupplyPile, Transform>().each([&](Entity pile, const SupplyPile& s, const Transform& t) {
        if (s.amount <= 0 || (avoiding && pile == h.avoidPile)) return;
        const glm::vec2 at(t.x, t.z);
        // This return ends the visit of one pile; the view goes on with the next.
        for (const glm::vec2 d : danger)
            if (harvestDistance(d, at) <= kHarvestDangerRange) return;
        float        cost  = harvestDistance(position, at);
        const Entity depot = world.nearestStructureWhere(owner, at, isDepot);
        if (depot != kNullEntity) {
            const Transform& d = registry.get<Transform>(depot);
            cost += harvestDistance(at, {d.x, d.z});
        }
        if (best == kNullEntity || cost < bestCost) {
            best     = pile;
            bestCost = cost;
        }
    });
    return best;
}

// ---------------------------------------------------------------------------
// [SECTION] The harvesting pass
// ---------------------------------------------------------------------------

namespace {

// Sends the harvester to its spot at the target, choosing the spot afresh when it has none.
void harvestSendToSpot(MatchWorld& world, Entity e, Harvester& h, Entity target, glm::vec2 position, glm::vec2 spot) {
    if (h.spotIndex < 0) spot = dockSpot(world, e, h, target, position);
    // A negative timer marks a harvester under way. If the collect or deliver step finds it
    // negative while the harvester is still out of reach, the order has ended short of the target.
    h.timer = -1.0f;
    world.sendUnitTo(e, spot);
}

void harvestCollect(MatchWorld& world, Entity e, Harvester& h, const UnitDef& def, int32_t owner,
                    glm::vec2 position, float dt) {
    const bool        live = world.registry.valid(h.pile);
    const SupplyPile* pile = live ? world.registry.tryGet<SupplyPile>(h.pile) : nullptr;
    const Transform*  pt   = live ? world.registry.tryGet<Transform>(h.pile) : nullptr;
    // The pile may have been emptied by others or be gone. With no replacement the harvester
    // stands still and looks again the next time it is updated.
    if (pile == nullptr || pt == nullptr || pile->amount < 1) {
        h.pile     = choosePile(world, e, h, owner, position);
        h.attempts = 0;
        if (h.pile == kNullEntity) return;
        pt = &world.registry.get<Transform>(h.pile);
    }
    const glm::vec2 centre(pt->x, pt->z);
    const glm::vec2  spot     = dockSpot(world, e, h, h.pile, position);
    const float      reach    = def.Length / 2.0f + world.rules.game.CacheRadius + kHarvestDockGap;
    const float      fromPile = harvestDistance(position, centre);
    if (harvestDistance(position, spot) > kHarvestNearSpot && fromPile > reach + 1.0f) {
        if (h.timer < 0.0f) {
            // With a reach of 7.8 m, stopping 15.8 m or more from the centre counts as a failed
            // arrival. A smaller miss, beyond 8.8 m, just drops the spot, and the nearest free one
            // from here is chosen.
            if (fromPile >= reach + kHarvestShortMargin) {
                // Counted before the test, so the third failed arrival in a row gives the pile up.
                if (++h.attempts > kHarvestMaxAttempts) {
                    // The pile must be noted before it is cleared. The timer goes back to 0 so
                    // that the next pile does not begin with a failed arrival.
                    h.avoidPile  = h.pile;
                    h.pile       = kNullEntity;
                    h.avoidUntil = static_cast<int64_t>(world.tickCount) + kHarvestAvoidTicks;
                    h.timer      = 0.0f;
                    h.attempts   = 0;
                    h.spotIndex  = -1;
                    return;
                }
            } else {
                h.spotIndex = -1;
            }
        }
        harvestSendToSpot(world, e, h, h.pile, position, spot);
        return;
    }
    h.attempts = 0;
    // The max lifts the -1 of the journey to 0, so loading takes its full time.
    h.timer    = std::max(0.0f, h.timer) + dt;
    if (h.timer >= def.LoadTime) {
        // Fetched afresh, because the pointer above may be null or belong to the pile that was
        // just replaced.
        SupplyPile&   s     = world.registry.get<SupplyPile>(h.pile);
        // The last load may be a part load: 120 left with a HarvestLoad of 300 gives 120. A load
        // above 0 is what sends the harvester to harvestDeliver next.
        const int32_t taken = std::max(0, std::min(s.amount, def.HarvestLoad));
        s.amount -= taken;
        h.load  = taken;
        h.timer = 0.0f;
    }
}

void harvestDeliver(MatchWorld& world, Entity e, Harvester& h, const UnitDef& def, int32_t owner,
                    glm::vec2 position, float dt) {
    // The depot is looked up anew on each call, so a lost depot or a nearer one changes the
    // target, and dockSpot then picks a new spot.
    const Entity depot =
        world.nearestStructureWhere(owner, position, [](const BuildingDef& b) { return b.SupplyDepot; });
    if (depot == kNullEntity) return;  // no depot: it waits with its load
    const Transform&   t    = world.registry.get<Transform>(depot);
    const BuildingDef* bdef = world.registry.get<Building>(depot).def;
    if (bdef == nullptr) return;
    const glm::vec2    spot = dockSpot(world, e, h, depot, position);
    // Reach is measured to the footprint, not the centre, because a depot's walls lie at different
    // distances from its middle.
    if (harvestDistance(position, spot) > kHarvestNearSpot &&
        footprintDistance(t, *bdef, position) > def.Length / 2.0f + kHarvestDockGap + 1.0f) {
        // A miss here changes the spot but is not counted: depots are not given up as caches are.
        if (h.timer < 0.0f) h.spotIndex = -1;
        harvestSendToSpot(world, e, h, depot, position, spot);
        return;
    }
    h.timer = std::max(0.0f, h.timer) + dt;
    if (h.timer < def.UnloadTime) return;
    if (owner >= 0 && owner < kSeatCount) {
        SeatState&    seat   = world.seats[static_cast<size_t>(owner)];
        // The scale acts on the whole load and the result is rounded once: 250 at a scale of 1.5
        // earns 375.
        const int32_t income = roundToInt(static_cast<float>(h.load) * seat.incomeScale);
        seat.addMoney(income);
        seat.earned += income;
    }
    // Clearing the load turns the harvester back to collecting. This also happens for an owner
    // that is no seat, which earns nothing.
    h.load  = 0;
    h.timer = 0.0f;
}

}  // namespace

// Harvesters with a move or attack order are left alone, including those sent by this pass itself;
// they are taken up again when the order is gone. The load alone decides between delivering and
// collecting.
void updateHarvesters(MatchWorld& world, float dt) {
    world.registry.view<Transform, Harvester, Owner, Unit>().each(
        [&](Entity e, Transform& t, Harvester& h, Owner& o, Unit& u) {
            if (u.def == nullptr || hasMoveOrAttackOrder(world.registry, e)) return;
            const glm::vec2 position(t.x, t.z);
            if (h.load > 0)
                harvestDeliver(world, e, h, *u.def, o.seat, position, dt);
            else
                harvestCollect(world, e, h, *u.def, o.seat, position, dt);
        });
}

}  // namespace bkn
