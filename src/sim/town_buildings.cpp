// Installing a town layout in the world: the building list, the navigation
// occupancy of the footprints and the destructible-building state, and the
// standing building at a point; the attack proxies of town buildings and what
// a fallen building frees and lowers.
//
// [SECTION] Layouts and queries
// [SECTION] Attack proxies and fallen buildings

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/rules.h"
#include "data/town_defs.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Layouts and queries
// ---------------------------------------------------------------------------

namespace {

// A building without a plot counts with the [Plot] defaults of Health and Worth.
const PlotDef& plotOf(const TownBuilding& building) {
    static const PlotDef defaults;
    return building.plot ? *building.plot : defaults;
}

}  // namespace

float townBuildingHitPoints(const TownBuilding& building) {
    return plotOf(building).Health * building.width * building.depth / 100.0f * std::max(building.eaves / 6.0f, 1.0f);
}

float townBuildingWorth(const TownBuilding& building) {
    return plotOf(building).Worth * building.width * building.depth / 100.0f;
}

void MatchWorld::storeTownBuildings(TownBuildings layout, bool addToNavigation) {
    if (addToNavigation && !layout.buildings.empty()) navGrid.addOccupancyMask(layout.footprint);
    townBuildings = std::move(layout.buildings);

    CityState city;
    city.gridWidth  = navGrid.width;
    city.gridHeight = navGrid.depth;
    city.cellSize   = navGrid.cellSize;
    city.cellBuilding.assign(static_cast<size_t>(std::max(0, navGrid.width)) * std::max(0, navGrid.depth), -1);
    city.cellStart.assign(layout.cellStart.begin(), layout.cellStart.end());
    city.cells.assign(layout.cells.begin(), layout.cells.end());
    city.armor = rules.town.armor;

    const size_t count = townBuildings.size();
    city.boxes.reserve(count);
    city.hitPoints.reserve(count);
    city.maxHitPoints.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const TownBuilding& b = townBuildings[i];
        city.boxes.push_back({.x = b.x, .z = b.z, .halfLength = b.width * 0.5f, .halfWidth = b.depth * 0.5f,
                              .yaw = b.yaw, .base = b.base, .top = b.base + b.eaves + b.roof * 0.5f});
        const float hitPoints = townBuildingHitPoints(b);
        city.hitPoints.push_back(hitPoints);
        city.maxHitPoints.push_back(hitPoints);
        // A layout whose cell lists do not match its buildings owns no cells past its end.
        if (i + 1 >= layout.cellStart.size()) continue;
        const size_t first = static_cast<size_t>(std::max(0, layout.cellStart[i]));
        const size_t last  = std::min(layout.cells.size(), static_cast<size_t>(std::max(0, layout.cellStart[i + 1])));
        for (size_t k = first; k < last; ++k) {
            const int32_t cell = layout.cells[k];
            if (cell >= 0 && static_cast<size_t>(cell) < city.cellBuilding.size())
                city.cellBuilding[cell] = static_cast<int32_t>(i);
        }
    }
    registry.ctx().insertOrAssign(std::move(city));
}

int32_t CityState::buildingAt(float x, float z) const {
    if (!(cellSize > 0.0f) || !std::isfinite(x) || !std::isfinite(z) || x < 0.0f || z < 0.0f) return -1;
    const float col = std::floor(x / cellSize), row = std::floor(z / cellSize);
    if (col >= static_cast<float>(gridWidth) || row >= static_cast<float>(gridHeight)) return -1;
    const size_t cell = static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(gridWidth);
    if (cell >= cellBuilding.size()) return -1;
    const int32_t building = cellBuilding[cell];
    if (building < 0 || static_cast<size_t>(building) >= hitPoints.size()) return -1;
    return hitPoints[static_cast<size_t>(building)] > 0.0f ? building : -1;
}

float CityState::distanceToBuilding(const size_t index, const glm::vec3 point) const {
    if (index >= boxes.size()) return 1e30f;
    const TownBuildingBox& box = boxes[index];
    const float c = detCos(box.yaw), s = detSin(box.yaw);
    const float dx = point.x - box.x, dz = point.z - box.z;
    // Along the width (yaw 0: x) and along the depth (yaw 0: z), as the footprint is sampled;
    // only the parts outside the box count, so a point inside is at 0.
    const float along  = std::max(std::fabs(dx * c - dz * s) - box.halfLength, 0.0f);
    const float across = std::max(std::fabs(dx * s + dz * c) - box.halfWidth, 0.0f);
    const float up     = std::max(point.y - box.top, 0.0f) + std::max(box.base - point.y, 0.0f);
    return std::sqrt(along * along + across * across + up * up);
}

void CityState::buildingsNear(float x, float z, float radius, std::vector<int32_t>& out) const {
    out.clear();
    if (gridWidth <= 0 || gridHeight <= 0 || !(cellSize > 0.0f)) return;
    const auto cellRange = [&](float v, int32_t count) {
        return std::pair(std::clamp(truncateHeld((v - radius) / cellSize), 0, count - 1),
                         std::clamp(truncateHeld((v + radius) / cellSize), 0, count - 1));
    };
    const auto [col0, col1] = cellRange(x, gridWidth);
    const auto [row0, row1] = cellRange(z, gridHeight);
    for (int32_t row = row0; row <= row1; ++row) {
        for (int32_t col = col0; col <= col1; ++col) {
            const size_t cell = static_cast<size_t>(row) * static_cast<size_t>(gridWidth) + static_cast<size_t>(col);
            if (cell >= cellBuilding.size()) continue;
            const int32_t building = cellBuilding[cell];
            if (building < 0 || static_cast<size_t>(building) >= hitPoints.size()) continue;
            if (hitPoints[static_cast<size_t>(building)] > 0.0f) out.push_back(building);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// ---------------------------------------------------------------------------
// [SECTION] Attack proxies and fallen buildings
// ---------------------------------------------------------------------------

Entity MatchWorld::cityTargetFor(const int32_t building) {
    const CityState* city = registry.ctx().find<CityState>();
    if (city == nullptr || building < 0) return kNullEntity;
    const size_t i = static_cast<size_t>(building);
    if (i >= city->hitPoints.size() || i >= city->maxHitPoints.size() || i >= city->boxes.size()) return kNullEntity;
    if (!(city->hitPoints[i] > 0.0f)) return kNullEntity;

    Entity found = kNullEntity;
    registry.view<CityTarget>().findIf([&](const Entity e, const CityTarget& target) {
        if (target.building != building) return false;
        found = e;
        return true;
    });
    if (found != kNullEntity) return found;

    // A box or hit points past the float range would put a NaN in the proxy.
    const TownBuildingBox& box = city->boxes[i];
    const float            hp = city->hitPoints[i], maxHp = city->maxHitPoints[i];
    for (const float v : {box.x, box.z, box.base, box.top, box.yaw, box.halfLength, box.halfWidth, hp, maxHp})
        if (!std::isfinite(v)) return kNullEntity;
    const float radius = 0.8f * std::sqrt(box.halfLength * box.halfLength + box.halfWidth * box.halfWidth);
    if (!std::isfinite(radius)) return kNullEntity;

    const Entity proxy = registry.create();
    registry.emplace<Transform>(proxy, Transform{.x = box.x, .y = box.base, .z = box.z, .yaw = box.yaw});
    registry.emplace<Health>(proxy, Health{.hp = hp, .maxHp = maxHp});
    registry.emplace<Body>(proxy, Body{.radius = radius, .height = box.top - box.base});
    registry.emplace<CityTarget>(proxy, CityTarget{.building = building});
    return proxy;
}

namespace {

// The building's footprint cells that its fall frees: only offsets inside both
// lists, each cell once, and never a cell that another standing building holds.
void townFallenCells(const CityState& city, const size_t building, std::vector<int32_t>& out) {
    out.clear();
    if (building + 1 >= city.cellStart.size()) return;
    const size_t first = city.cellStart[building];
    const size_t last  = std::min<size_t>(city.cellStart[building + 1], city.cells.size());
    for (size_t k = first; k < last; ++k) {
        const uint32_t cell = city.cells[k];
        if (cell >= city.cellBuilding.size()) continue;
        const int32_t holder = city.cellBuilding[cell];
        if (holder >= 0 && static_cast<size_t>(holder) != building &&
            static_cast<size_t>(holder) < city.hitPoints.size() && city.hitPoints[static_cast<size_t>(holder)] > 0.0f)
            continue;
        out.push_back(static_cast<int32_t>(cell));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace

void MatchWorld::updateTownBuildings() {
    CityState* city = registry.ctx().find<CityState>();
    if (city == nullptr) return;

    // Damage dealt to a proxy itself never counts: it always shows its building.
    registry.view<CityTarget, Health>().each([&](Entity, const CityTarget& target, Health& health) {
        if (target.building < 0 || static_cast<size_t>(target.building) >= city->hitPoints.size()) return;
        const float hp = city->hitPoints[static_cast<size_t>(target.building)];
        health.hp      = std::isnan(hp) ? 0.0f : hp;
    });
    if (city->fallen.empty()) return;

    const std::vector<int32_t> fallen = std::exchange(city->fallen, {});
    std::vector<uint8_t>       handled(city->hitPoints.size(), 0);  // per building: fell in this update
    std::vector<int32_t>       cells;
    for (const int32_t index : fallen) {
        // Only a building that is down, named once: the list may come from anywhere.
        if (index < 0 || static_cast<size_t>(index) >= city->hitPoints.size() ||
            static_cast<size_t>(index) >= city->boxes.size())
            continue;
        const size_t i = static_cast<size_t>(index);
        if (city->hitPoints[i] > 0.0f || handled[i]) continue;
        handled[i] = 1;

        townFallenCells(*city, i, cells);
        if (!cells.empty()) navGrid.releaseCells(cells);

        const TownBuildingBox& box = city->boxes[i];
        MatchEvent             event;
        event.kind     = EventTownBuildingFell;
        event.position = glm::vec3(box.x, box.base, box.z);
        event.heading  = box.yaw;
        event.owner    = -1;
        event.size     = glm::vec2(box.halfLength * 2.0f, box.halfWidth * 2.0f);
        event.subject  = index;
        events.push_back(event);

        if (i >= townOfBuilding.size() || i >= townBuildings.size()) continue;
        const int32_t t = townOfBuilding[i];
        if (t < 0 || static_cast<size_t>(t) >= towns.size()) continue;
        Town&       town  = towns[static_cast<size_t>(t)];
        const float worth = townBuildingWorth(townBuildings[i]);
        const float left  = town.remainingWorth - worth;
        town.remainingWorth = left > 0.0f ? left : 0.0f;  // NaN too ends at 0
        town.income = town.startWorth > 0.0f
                          ? roundToInt(static_cast<float>(town.baseIncome) * town.remainingWorth / town.startWorth)
                          : 0;
    }

    // Proxies go last, after every fallen building has been seen.
    std::vector<Entity> gone;
    registry.view<CityTarget>().each([&](const Entity e, const CityTarget& target) {
        if (target.building >= 0 && static_cast<size_t>(target.building) < handled.size() &&
            handled[static_cast<size_t>(target.building)])
            gone.push_back(e);
    });
    for (const Entity e : gone) registry.destroy(e);
}

std::vector<WorldRect> MatchWorld::townSquares() const {
    std::vector<WorldRect> squares;
    constexpr int32_t kFieldsPaint = 4;  // land painted for farming decides its own clearings
    if (terrain.hasPaint(kFieldsPaint)) return squares;
    for (const Town& town : towns) {
        if (town.fromStation || town.fromDistrict) continue;
        squares.push_back({.minX = town.centre.x - town.radius, .minZ = town.centre.y - town.radius,
                           .maxX = town.centre.x + town.radius, .maxZ = town.centre.y + town.radius});
    }
    return squares;
}

}  // namespace bkn
