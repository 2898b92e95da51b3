#pragma once
// Small town settings and grounds for the town builder tests.

#include "data/town_defs.h"
#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

#include <string>

namespace bkn::test {

// Flat dry ground of 2 m cells at the given height.
inline Terrain townGround(int32_t width, int32_t depth, float height = 1.0f) {
    Terrain t;
    t.width    = width;
    t.depth    = depth;
    t.cellSize = 2.0f;
    t.heights.assign(static_cast<size_t>(t.vertexCount()), height);
    return t;
}

inline ZoneDef& addZone(TownSettings& settings, const std::string& id, int32_t code) {
    ZoneDef& zone = settings.zones.add(id);
    zone.Code     = code;
    return zone;
}

inline PlotDef& addPlot(TownSettings& settings, const std::string& id, int32_t zone) {
    PlotDef& plot = settings.plots.add(id);
    plot.zone     = zone;
    plot.colours  = {{1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}};
    return plot;
}

}  // namespace bkn::test
