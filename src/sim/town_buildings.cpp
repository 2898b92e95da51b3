// Installing a town layout in the world: the building list, the navigation
// occupancy of the footprints and the destructible-building state, and the
// standing building at a point.

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/rules.h"
#include "data/town_defs.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bkn {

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

Entity MatchWorld::cityTargetFor(int32_t) { return kNullEntity; }

void MatchWorld::updateTownBuildings() {}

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
