#include "terrain/lakes.h"

#include "base/numbers.h"
#include "terrain/rivers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>

namespace bkn {

namespace {

// The spill search pops at most this many vertices.
constexpr int32_t kMaxSpillSteps = 2000000;

VertexCoord seedOf(const Terrain& terrain, float x, float z) {
    return {roundToIndex(x / terrain.cellSize, terrain.width), roundToIndex(z / terrain.cellSize, terrain.depth)};
}

}  // namespace

std::vector<VertexCoord> lakeVertices(const Terrain& terrain, const MapLake& lake) {
    std::vector<VertexCoord> flooded;
    if (!hasGrid(terrain)) return flooded;
    const VertexCoord seed = seedOf(terrain, lake.x, lake.z);
    if (!(terrain.groundVertexHeight(seed.col, seed.row) < lake.level)) return flooded;

    std::vector<uint8_t> seen(terrain.heights.size(), 0);
    seen[static_cast<size_t>(terrain.vertexIndex(seed.col, seed.row))] = 1;
    flooded.push_back(seed);
    constexpr int32_t kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // The result list doubles as the breadth-first queue.
    for (size_t next = 0; next < flooded.size(); ++next) {
        const VertexCoord at = flooded[next];
        for (const auto& step : kSteps) {
            const int32_t col = at.col + step[0];
            const int32_t row = at.row + step[1];
            if (col < 0 || row < 0 || col > terrain.width || row > terrain.depth) continue;
            const size_t i = static_cast<size_t>(terrain.vertexIndex(col, row));
            if (seen[i]) continue;
            seen[i] = 1;
            if (terrain.heights[i] < lake.level) flooded.push_back({col, row});
        }
    }
    return flooded;
}

float fillLake(const Terrain& terrain, MapPoint point) {
    if (!hasGrid(terrain)) return 0.0f;
    VertexCoord at = seedOf(terrain, point.x, point.z);

    // Down to the bottom of the hollow; heights fall strictly, so this ends.
    for (;;) {
        VertexCoord lowest = at;
        float       lowestHeight = terrain.groundVertexHeight(at.col, at.row);
        for (int32_t dr = -1; dr <= 1; ++dr) {
            for (int32_t dc = -1; dc <= 1; ++dc) {
                const int32_t col = std::clamp(at.col + dc, 0, terrain.width);
                const int32_t row = std::clamp(at.row + dr, 0, terrain.depth);
                const float   h = terrain.groundVertexHeight(col, row);
                if (h < lowestHeight) {
                    lowestHeight = h;
                    lowest = {col, row};
                }
            }
        }
        if (lowest.col == at.col && lowest.row == at.row) break;
        at = lowest;
    }

    using Entry = std::pair<float, int32_t>;  // height, vertex index
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    std::vector<uint8_t> marked(terrain.heights.size(), 0);
    const int32_t start = terrain.vertexIndex(at.col, at.row);
    marked[static_cast<size_t>(start)] = 1;
    open.push({terrain.heights[static_cast<size_t>(start)], start});
    float level = terrain.heights[static_cast<size_t>(start)];
    const int32_t rowLength = terrain.width + 1;

    for (int32_t pops = 0; pops < kMaxSpillSteps && !open.empty(); ++pops) {
        const auto [height, index] = open.top();
        open.pop();
        const int32_t col = index % rowLength;
        const int32_t row = index / rowLength;
        if (height < level - 0.01f) break;  // past the rim, running down the far side
        if (col == 0 || row == 0 || col == terrain.width || row == terrain.depth) break;  // opens off the map
        // Reached a lake or a river; the sea's surface alone is no such water, so a
        // hollow dug below it fills to its rim.
        const float water = terrain.vertexWaterLevel(col, row);
        if (water > kNoWaterLevel && water > height) break;
        level = std::max(level, height);
        const int32_t next[4] = {index + 1, index - 1, index + rowLength, index - rowLength};
        for (const int32_t n : next) {
            const size_t  s = static_cast<size_t>(n);
            const float   h = terrain.heights[s];
            // A NaN height would break the heap's order; such a vertex holds no water.
            if (marked[s] || std::isnan(h)) continue;
            marked[s] = 1;
            open.push({h, n});
        }
    }
    return level;
}

}  // namespace bkn
