// Mission units brought in as blocks: spawned at an area, made aboard
// transports, reinforcements from the map's edge and jets flown in.
//
// [SECTION] Block shape and clearance
// [SECTION] Spawn groups
// [SECTION] Reinforcements
// [SECTION] Jet bases and fly-in

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "sim/jets.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>

namespace bkn {

namespace {

constexpr float   kSpawnMapMargin    = 4.0f;    // metres kept from the map's edge
constexpr float   kSpawnParkReach    = 150.0f;  // metres: a jet made nearer its airfield stands on its slot
constexpr float   kSpawnEntryDepth   = 12.0f;   // metres inside the edge before the block's half depth
constexpr float   kSpawnFlyInSpacing = 30.0f;   // metres between jets flying in abreast
constexpr float   kSpawnFlyInBack    = 40.0f;   // metres behind the entry point
constexpr int32_t kSpawnRings        = 12;      // rings of the free-spot search reach below 12 spacings
constexpr int32_t kSpawnGridCells    = 256;     // most cells of the clearance grid along an axis

// ---------------------------------------------------------------------------
// [SECTION] Block shape and clearance
// ---------------------------------------------------------------------------

float spawnSpacing(const UnitDef* def) {
    if (def == nullptr) return 0.0f;
    return def->Infantry ? 2.5f : std::max(def->Length, def->Width) + 3.0f;
}

// Columns of a block of n units: the square root rounded up, at least 1.
int32_t spawnColumns(int32_t n) {
    int32_t c = 0;
    while (static_cast<int64_t>(c) * c < n) ++c;
    return std::max(c, 1);
}

// Two units stand too close: within (r1 + r2) x 1.3 + 0.5 m in x and z.
bool spawnTooClose(glm::vec2 p, float ownRadius, float x, float z, float radius) {
    const float reach = (ownRadius + radius) * 1.3f + 0.5f;
    const float dx    = x - p.x;
    const float dz    = z - p.y;
    return reach > 0.0f && dx * dx + dz * dz < reach * reach;
}

// The units a group's new units keep clear of: those of the group's Air flag
// near the points the search may try, bucketed once per group on a uniform grid
// whose cells are no smaller than the longest reach, so that the 3 x 3 cells
// round a point hold every unit a walk over all units would find. The group's
// units join as they are made.
class SpawnClearance {
public:
    SpawnClearance(const Registry& registry, bool air, float radius, glm::vec2 lo, glm::vec2 hi) : ownRadius(radius) {
        float largest = radius;
        registry.view<Transform, Unit>().each([&](Entity, const Transform&, const Unit& u) {
            if (u.def != nullptr && u.def->Air == air && u.def->Radius > largest) largest = u.def->Radius;
        });
        const double reach = (static_cast<double>(radius) + largest) * 1.3 + 0.5;
        if (!(reach > 0.0)) return;  // nothing can stand too close
        // A little over the reach, so that rounding never puts a unit in reach two cells away.
        cellReach = reach * 1.0001 + 0.001;
        lowX      = static_cast<double>(lo.x) - cellReach;
        lowZ      = static_cast<double>(lo.y) - cellReach;
        highX     = static_cast<double>(hi.x) + cellReach;
        highZ     = static_cast<double>(hi.y) + cellReach;
        cellSize  = std::max({cellReach, (highX - lowX) / kSpawnGridCells, (highZ - lowZ) / kSpawnGridCells});
        if (std::isfinite(cellSize)) {
            columns = static_cast<int32_t>(std::min((highX - lowX) / cellSize, double{kSpawnGridCells})) + 1;
            rows    = static_cast<int32_t>(std::min((highZ - lowZ) / cellSize, double{kSpawnGridCells})) + 1;
        }
        heads.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), -1);
        registry.view<Transform, Unit>().each([&](Entity, const Transform& t, const Unit& u) {
            if (u.def != nullptr && u.def->Air == air) add({t.x, t.z}, u.def->Radius);
        });
    }

    bool taken(glm::vec2 p) const {
        if (heads.empty()) return false;
        const int32_t col = columnOf(p.x), row = rowOf(p.y);
        for (int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r)
            for (int32_t c = std::max(col - 1, 0); c <= std::min(col + 1, columns - 1); ++c)
                for (int32_t i = heads[cellAt(c, r)]; i >= 0; i = bodies[static_cast<size_t>(i)].next) {
                    const SpawnBody& b = bodies[static_cast<size_t>(i)];
                    if (spawnTooClose(p, ownRadius, b.x, b.z, b.radius)) return true;
                }
        return false;
    }

    // A unit far from every point the search may try can never be in reach: it is left out.
    void add(glm::vec2 p, float radius) {
        if (heads.empty()) return;
        if (!(p.x >= lowX && p.x <= highX && p.y >= lowZ && p.y <= highZ)) return;
        const size_t cell = cellAt(columnOf(p.x), rowOf(p.y));
        bodies.push_back({p.x, p.y, radius, heads[cell]});
        heads[cell] = static_cast<int32_t>(bodies.size() - 1);
    }

private:
    struct SpawnBody {
        float   x = 0.0f, z = 0.0f, radius = 0.0f;
        int32_t next = -1;  // the next body of the cell; -1 ends it
    };

    static int32_t spawnCellIndex(double offset, double size, int32_t count) {
        const double v = offset / size;
        if (!(v >= 0.0)) return 0;  // below the grid, or NaN
        return v >= count - 1 ? count - 1 : static_cast<int32_t>(v);
    }
    int32_t columnOf(float x) const { return spawnCellIndex(x - lowX, cellSize, columns); }
    int32_t rowOf(float z) const { return spawnCellIndex(z - lowZ, cellSize, rows); }
    size_t  cellAt(int32_t c, int32_t r) const {
        return static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
    }

    float                  ownRadius = 0.0f;
    double                 cellReach = 0.0, cellSize = 1.0;
    double                 lowX = 0.0, lowZ = 0.0, highX = 0.0, highZ = 0.0;
    int32_t                columns = 1, rows = 1;
    std::vector<int32_t>   heads;  // per cell: its last body; empty when nothing can be in reach
    std::vector<SpawnBody> bodies;
};

// The base point itself when free, else the first free point on rings of one,
// two ... spacings round it (below 12), each walked from angle 0 in steps of one
// spacing of arc; the last point tried when none is free. Ring points are held
// to the map like the base point, so a block at the edge never spills off it.
glm::vec2 spawnFreeSpot(const Terrain& terrain, const SpawnClearance& clearance, glm::vec2 p0, float s) {
    if (!clearance.taken(p0)) return p0;
    glm::vec2   last  = p0;
    const float limit = static_cast<float>(kSpawnRings) * s;
    for (int32_t ring = 1; ring < kSpawnRings; ++ring) {
        const float radius = static_cast<float>(ring) * s;
        if (!(radius < limit)) break;
        const float step = s / radius;
        if (!(step > 0.0f)) break;
        for (int32_t i = 0;; ++i) {
            const float angle = static_cast<float>(i) * step;
            if (!(angle < kTwoPi)) break;
            last = terrain.clampToMap(p0.x + radius * detCos(angle), p0.y + radius * detSin(angle), kSpawnMapMargin);
            if (!clearance.taken(last)) return last;
        }
    }
    return last;
}

// n cargo records in the first of the player's transports with that tag that
// still have room, one transport after another.
void spawnAboard(MatchWorld& world, const MissionAction& action, const UnitDef& def, int32_t n, int32_t tag) {
    Registry&           registry = world.registry;
    std::vector<Entity> transports;
    registry.view<ScriptTag, Owner, Unit>().each([&](Entity e, const ScriptTag& t, const Owner& o, const Unit& u) {
        if (t.tag == action.aboardTag && o.seat == action.player && u.def != nullptr &&
            (u.def->Capacity > 0 || u.def->VehicleCapacity > 0))
            transports.push_back(e);
    });
    // Room only shrinks as units go aboard: a transport passed over stays full for this group.
    size_t at = 0;
    for (int32_t k = 0; k < n && world.missionMayCreate(); ++k) {
        while (at < transports.size() && !world.canCarry(transports[at], def)) ++at;
        if (at == transports.size()) return;
        Cargo* cargo = registry.tryGet<Cargo>(transports[at]);
        if (cargo == nullptr) cargo = &registry.emplace<Cargo>(transports[at]);
        cargo->items.push_back(CargoItem{&def, def.MaxHealth, tag, true});
        if (tag >= 0) world.addTagCount(tag, 1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Spawn groups
// ---------------------------------------------------------------------------

std::vector<Entity> spawnGroup(MatchWorld& world, const MissionAction& action, glm::vec2 centre, float facing) {
    std::vector<Entity> made;
    const UnitDef*      d = action.unit;
    if (d == nullptr || missionBatch(action.count) == 0 || !seatInRange(action.player)) return made;
    const int32_t n = world.missionUnitsAllowed(action.player, missionBatch(action.count));
    if (n == 0) return made;
    const int32_t tag = missionTagOrNone(world.missionRuntime.mission, action.tag);
    if (action.aboardTag >= 0) {
        spawnAboard(world, action, *d, n, tag);
        return made;
    }

    if (!std::isfinite(facing)) facing = 0.0f;
    const float   s    = spawnSpacing(d);
    const int32_t c    = spawnColumns(n);
    const float   cosB = detCos(facing), sinB = detSin(facing);
    const float   middleRow = static_cast<float>((n - 1) / c) * 0.5f;
    // Every slot's base point first: they bound the points the search may try.
    std::vector<glm::vec2> bases(static_cast<size_t>(n));
    glm::vec2              lo(0.0f), hi(0.0f);
    for (int32_t k = 0; k < n; ++k) {
        const float across = (static_cast<float>(k % c) - static_cast<float>(c - 1) * 0.5f) * s;
        const float back   = (static_cast<float>(k / c) - middleRow) * s;
        const glm::vec2 p0 = world.terrain.clampToMap(centre.x + across * cosB - back * sinB,
                                                      centre.y - across * sinB - back * cosB, kSpawnMapMargin);
        bases[static_cast<size_t>(k)] = p0;
        lo = k == 0 ? p0 : glm::min(lo, p0);
        hi = k == 0 ? p0 : glm::max(hi, p0);
    }
    // Ring points lie within 12 spacings of their base point; a little more for rounding.
    const float ringSpan = std::isfinite(s) && s > 0.0f ? static_cast<float>(kSpawnRings) * s * 1.001f + 1.0f : 0.0f;
    SpawnClearance clearance(world.registry, d->Air, d->Radius, lo - glm::vec2(ringSpan), hi + glm::vec2(ringSpan));

    Registry& registry = world.registry;
    made.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        if (!world.missionMayCreate()) break;
        Entity base = kNullEntity;
        if (d->Jet) {
            base = world.nearestJetBase(action.player, *d, centre);
            if (base == kNullEntity) break;
        }
        glm::vec2 point = spawnFreeSpot(world.terrain, clearance, bases[static_cast<size_t>(k)], s);
        if (!d->Air) point = world.navGrid.nearestPassable(point, d->moveClass());
        const Entity unit = world.createUnit(*d, action.player, point, facing);
        if (d->Jet && world.homeJet(unit, base)) {
            const Transform* at = registry.tryGet<Building>(base) ? registry.tryGet<Transform>(base) : nullptr;
            const float      dx = at ? at->x - point.x : 0.0f, dz = at ? at->z - point.y : 0.0f;
            if (at != nullptr && dx * dx + dz * dz < kSpawnParkReach * kSpawnParkReach) {
                Jet&            jet  = registry.get<Jet>(unit);
                const glm::vec2 slot = world.jetSlotPosition(jet);
                jet.mode             = JetParked;
                const Transform t{slot.x, standingHeight(registry, world.terrain, base, slot), slot.y,
                                  world.jetSlotYaw(jet)};
                registry.get<Transform>(unit)     = t;
                registry.get<PrevTransform>(unit) = PrevTransform{t.x, t.y, t.z, t.yaw};
            }
        }
        const Transform& t = registry.get<Transform>(unit);
        clearance.add({t.x, t.z}, d->Radius);
        world.markMissionMade(unit);
        world.tagUnit(unit, tag);
        made.push_back(unit);
    }
    return made;
}

// ---------------------------------------------------------------------------
// [SECTION] Reinforcements
// ---------------------------------------------------------------------------

ReinforcementEntry reinforcementEntry(const MatchWorld& world, const MissionAction& action, glm::vec2 from) {
    const float W = static_cast<float>(world.terrain.width) * world.terrain.cellSize;
    const float H = static_cast<float>(world.terrain.depth) * world.terrain.cellSize;
    // The nearest edge, the first of west, east, north and south on ties.
    const float distances[4] = {from.x, W - from.x, from.y, H - from.y};
    int32_t     edge         = 0;
    for (int32_t e = 1; e < 4; ++e)
        if (distances[e] < distances[edge]) edge = e;

    const int32_t n       = missionBatch(action.count);
    const int32_t columns = spawnColumns(n);
    const int32_t rows    = (n + columns - 1) / columns;
    const float   depth   = static_cast<float>(rows) * spawnSpacing(action.unit) * 0.5f + kSpawnEntryDepth;
    constexpr float    kInward[4][2] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
    ReinforcementEntry entry;
    switch (edge) {
    case 0: entry.point = {depth, from.y}; break;
    case 1: entry.point = {W - depth, from.y}; break;
    case 2: entry.point = {from.x, depth}; break;
    default: entry.point = {from.x, H - depth}; break;
    }
    entry.facing = detAtan2(kInward[edge][0], kInward[edge][1]);
    return entry;
}

std::vector<Entity> MatchWorld::reinforce(const MissionAction& action) {
    const MissionDef* mission = missionRuntime.mission;
    const UnitDef*    d       = action.unit;
    if (mission == nullptr || d == nullptr || !seatInRange(action.player)) return {};
    const glm::vec2 target = missionAreaPoint(*mission, action.area);
    const glm::vec2 from   = action.fromArea < 0 ? target : missionAreaPoint(*mission, action.fromArea);

    if (d->Jet) {
        // Jets with a base are made parked there (or homed on it) and wait for orders.
        if (nearestJetBase(action.player, *d, target) != kNullEntity) return spawnGroup(*this, action, target, 0.0f);
        return flyInJets(action, from, target, action.count);
    }
    const ReinforcementEntry  entry = reinforcementEntry(*this, action, from);
    const std::vector<Entity> units = spawnGroup(*this, action, entry.point, entry.facing);
    if (units.empty()) return units;
    Command attack = missionCommand(CommandKind::AttackMove, action.player);
    attack.point   = target;
    for (const Entity e : units)
        if (registry.valid(e)) attack.units.push_back(e);
    pendingCommands.push_back(std::move(attack));
    return units;
}

// ---------------------------------------------------------------------------
// [SECTION] Jet bases and fly-in
// ---------------------------------------------------------------------------

Entity MatchWorld::nearestJetBase(int32_t seat, const UnitDef& jet, glm::vec2 point) const {
    Entity     best     = kNullEntity;
    float      bestDist = 0.0f;
    const auto consider = [&](Entity e, const Transform& t) {
        if (!isUsableJetBase(e, seat) || !jetMayUseBase(jet, e) || freeJetSlots(e) <= 0) return;
        const float dx = t.x - point.x, dz = t.z - point.y;
        const float dist = std::sqrt(dx * dx + dz * dz);
        if (best == kNullEntity || dist < bestDist) {
            best     = e;
            bestDist = dist;
        }
    };
    // Structures first, then units with jet slots.
    registry.view<Building, Transform>().each([&](Entity e, const Building&, const Transform& t) { consider(e, t); });
    registry.view<Unit, Transform>().each([&](Entity e, const Unit& u, const Transform& t) {
        if (u.def != nullptr && !u.def->JetSlot.empty()) consider(e, t);
    });
    return best;
}

std::vector<Entity> MatchWorld::flyInJets(const MissionAction& action, glm::vec2 from, glm::vec2 target,
                                          int32_t count) {
    std::vector<Entity> jets;
    const UnitDef*      d = action.unit;
    if (d == nullptr || !seatInRange(action.player)) return jets;
    const int32_t            n     = missionUnitsAllowed(action.player, missionBatch(count));
    const int32_t            tag   = missionTagOrNone(missionRuntime.mission, action.tag);
    const ReinforcementEntry entry = reinforcementEntry(*this, action, from);
    const float              cosC = detCos(entry.facing), sinC = detSin(entry.facing);
    jets.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n && missionMayCreate(); ++k) {
        // Abreast across the facing, behind the entry point.
        const float     o     = (static_cast<float>(k) - static_cast<float>(n - 1) * 0.5f) * kSpawnFlyInSpacing;
        const glm::vec2 point = terrain.clampToMap(entry.point.x + cosC * o - kSpawnFlyInBack * sinC,
                                                   entry.point.y - sinC * o - kSpawnFlyInBack * cosC, kSpawnMapMargin);
        const Entity jet = createUnit(*d, action.player, point, entry.facing);
        markMissionMade(jet);
        tagUnit(jet, tag);
        jets.push_back(jet);
    }
    Command attack = missionCommand(CommandKind::AttackMove, action.player);
    attack.units   = jets;
    attack.point   = target;
    pendingCommands.push_back(std::move(attack));
    return jets;
}

}  // namespace bkn
