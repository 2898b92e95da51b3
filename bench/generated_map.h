#pragma once
// The generated map the world and road benchmarks build beside the shipped ones.

#include <cmath>
#include <string>
#include <cstdint>
#include <utility>
#include <vector>

#include "data/rules.h"
#include "defs/map_def.h"
#include "terrain/rivers.h"
#include "terrain/terrain.h"
#include "terrain/terrain_build.h"

namespace bkn::bench {

// 4096 m of generated hills with a river across the middle, two roads over it,
// a street grid of land use along them and four seats.
inline MapDef generatedMap() {
    MapDef map;
    map.id         = "Generated";
    map.name       = "Generated 4096 m";
    map.seed       = 90210u;
    map.widthCells = 2048;
    map.players    = 4;
    map.border     = true;
    const float side = 4096.0f;

    RiverDef river;
    river.width = 24.0f;
    for (int32_t i = 0; i <= 16; ++i) {
        const float x = side * static_cast<float>(i) / 16.0f;
        river.points.push_back({x, 3.0f - 0.1f * static_cast<float>(i), side * 0.5f + 180.0f * ((i % 4) - 1.5f)});
    }
    Terrain ground;
    buildTerrainFromMap(ground, map);
    carveRiverChannel(ground, river, 2.5f, 8.0f);
    map.heights = ground.heights;
    map.rivers.push_back(river);

    const auto road = [](RoadKind kind, std::vector<MapPoint> points) {
        RoadPath r;
        r.kind   = kind;
        r.points = std::move(points);
        return r;
    };
    map.roadPaths.push_back(road(RoadKind::Country, {{1200.0f, 40.0f}, {1250.0f, 2048.0f}, {1200.0f, 4056.0f}}));
    map.roadPaths.push_back(road(RoadKind::Street, {{2800.0f, 40.0f}, {2850.0f, 2048.0f}, {2800.0f, 4056.0f}}));
    map.roadPaths.push_back(road(RoadKind::Country, {{40.0f, 1000.0f}, {4056.0f, 1000.0f}}));
    map.roadPaths.push_back(road(RoadKind::RailDouble, {{40.0f, 3100.0f}, {4056.0f, 3150.0f}}));
    map.stations.push_back({.name = "Junction", .x = 2000.0f, .z = 3140.0f});
    map.towns.push_back({.name = "Westbridge", .x = 1250.0f, .z = 1000.0f, .radius = 200.0f, .income = 150});

    // Land use: residential and commercial squares along the north-south roads.
    const int32_t columns = map.gridColumns(), rows = map.gridRows();
    map.paint1.assign(static_cast<size_t>(columns) * rows, 0u);
    map.paint2.assign(static_cast<size_t>(columns) * rows, 0u);
    map.paint3.assign(static_cast<size_t>(columns) * rows, 0u);
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t col = 0; col < columns; ++col) {
            const float x = static_cast<float>(col) * 2.0f, z = static_cast<float>(row) * 2.0f;
            const bool  nearWest = x > 900.0f && x < 1600.0f, nearEast = x > 2500.0f && x < 3200.0f;
            const bool  band = (z > 500.0f && z < 1700.0f) || (z > 2400.0f && z < 3600.0f);
            if (!band || !(nearWest || nearEast)) continue;
            const uint32_t zone = nearWest ? 1u : 2u;
            map.paint2[static_cast<size_t>(row) * columns + col] = zone << 24;
        }
    }
    return map;
}

// 2048 m of gentle ground with a street grid every 110 m across its middle
// 1540 m, painted residential with a commercial centre: a dense town of some
// thousands of buildings.
inline MapDef denseTownMap() {
    MapDef map;
    map.id         = "DenseTown";
    map.name       = "Dense town 2048 m";
    map.seed       = 4242u;
    map.widthCells = 1024;
    map.players    = 2;
    map.border     = true;
    map.starts     = {{60.0f, 60.0f}, {1988.0f, 1988.0f}};
    const int32_t columns = map.gridColumns(), rows = map.gridRows();
    map.heights.resize(static_cast<size_t>(columns) * rows);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t col = 0; col < columns; ++col)
            map.heights[static_cast<size_t>(row) * columns + col] =
                4.0f + 0.8f * std::sin(static_cast<float>(col) * 0.01f) * std::cos(static_cast<float>(row) * 0.013f);

    const float from = 254.0f, to = 1794.0f, step = 110.0f;
    for (float at = from; at <= to + 1.0f; at += step) {
        RoadPath across, down;
        across.kind = down.kind = RoadKind::Street;
        across.points = {{from, at}, {to, at}};
        down.points   = {{at, from}, {at, to}};
        map.roadPaths.push_back(std::move(across));
        map.roadPaths.push_back(std::move(down));
    }
    map.paint1.assign(static_cast<size_t>(columns) * rows, 0u);
    map.paint2.assign(static_cast<size_t>(columns) * rows, 0u);
    map.paint3.assign(static_cast<size_t>(columns) * rows, 0u);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t col = 0; col < columns; ++col) {
            const float x = static_cast<float>(col) * 2.0f, z = static_cast<float>(row) * 2.0f;
            if (x < from || x > to || z < from || z > to) continue;
            const bool     centre = std::abs(x - 1024.0f) < 300.0f && std::abs(z - 1024.0f) < 300.0f;
            const uint32_t zone   = centre ? 2u : 1u;
            map.paint2[static_cast<size_t>(row) * columns + col] = zone << 24;
        }
    return map;
}

// count decor props of the loaded models whose id passes keep, spread evenly at
// random over [from, from + span) on both axes, the models taken in turn.
template <class Keep>
void addScatteredDecor(MapDef& map, int32_t count, float from, float span, uint32_t seed, Keep&& keep) {
    const auto draw = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    const Rules&             data = rules();
    std::vector<std::string> models;
    for (const ModelDef& model : data.models)
        if (data.models.loaded(model) && keep(model.id)) models.push_back(model.id);
    for (int32_t i = 0; i < count && !models.empty(); ++i)
        map.decor.push_back({.id = models[size_t(i) % models.size()], .x = from + span * draw(),
                             .z = from + span * draw()});
}

}  // namespace bkn::bench
