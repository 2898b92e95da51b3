#include "town/town_list.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "base/ini.h"
#include "data/town_defs.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bkn {

TownBuildings townBuildingsFromList(const Terrain& terrain, std::vector<TownBuilding> buildings) {
    TownBuildings result;
    const int32_t w = std::max(0, terrain.width);
    const int32_t h = std::max(0, terrain.depth);
    result.footprint.assign(static_cast<size_t>(w) * h, 0);
    result.cellStart.push_back(0);
    result.buildings = std::move(buildings);
    if (w == 0 || h == 0) {
        result.cellStart.resize(result.buildings.size() + 1, 0);
        return result;
    }
    for (TownBuilding& b : result.buildings) {
        const float s     = detSin(b.yaw);
        const float c     = detCos(b.yaw);
        const float stepU = std::min(b.width * 0.5f, 1.0f);
        const float stepV = std::min(b.depth * 0.5f, 1.0f);
        float lowest  = 1e30f;
        float highest = -1e30f;
        // The samples are counted, not stepped: a step too small to move a large
        // coordinate cannot hold the walk in place.
        for (int32_t i = 0;; ++i) {
            const float u = -b.width * 0.5f + stepU * static_cast<float>(i);
            if (!(u <= b.width * 0.5f + 0.01f) || (i > 0 && !(stepU > 0.0f))) break;
            for (int32_t k = 0;; ++k) {
                const float v = -b.depth * 0.5f + stepV * static_cast<float>(k);
                if (!(v <= b.depth * 0.5f + 0.01f) || (k > 0 && !(stepV > 0.0f))) break;
                const float px = b.x + c * u - s * v;
                const float pz = b.z - s * u - c * v;
                const float g  = terrain.groundHeightAt(px, pz);
                lowest  = std::min(lowest, g);
                highest = std::max(highest, g);
                const int32_t col  = std::clamp(truncateToInt(px / terrain.cellSize), 0, w - 1);
                const int32_t row  = std::clamp(truncateToInt(pz / terrain.cellSize), 0, h - 1);
                const int32_t cell = col + row * w;
                if (result.footprint[cell]) continue;
                result.footprint[cell] = 1;
                result.cells.push_back(cell);
            }
        }
        if (lowest <= highest) {
            b.base = lowest;
            b.eaves += highest - lowest;
        }
        result.cellStart.push_back(static_cast<int32_t>(result.cells.size()));
    }
    return result;
}

std::vector<TownBuilding> townBuildingsOfCities(const std::vector<MapCity>& cities, const TownSettings& settings) {
    std::vector<TownBuilding> buildings;
    buildings.reserve(cities.size());
    for (const MapCity& city : cities) {
        const PlotDef* plot = nullptr;
        for (const PlotDef& p : settings.plots)
            if (equalsNoCase(p.id, city.plot)) {
                plot = &p;
                break;
            }
        if (!plot) continue;
        const int32_t colours     = static_cast<int32_t>(plot->colours.size());
        const int32_t roofColours = static_cast<int32_t>(plot->roofColours.size());
        buildings.push_back({.x          = city.x,
                             .z          = city.z,
                             .width      = city.frontage,
                             .depth      = city.depth,
                             .yaw        = city.heading,
                             .base       = 0.0f,
                             .eaves      = city.eaves,
                             .roof       = city.roof,
                             .plot       = plot,
                             .colour     = static_cast<uint8_t>(std::max(0, std::min(colours - 1, int32_t{city.color}))),
                             .roofColour = static_cast<uint8_t>(std::max(0, std::min(roofColours - 1, int32_t{city.roofColor}))),
                             .style      = city.style});
    }
    return buildings;
}

}  // namespace bkn
