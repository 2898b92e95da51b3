// Terrain and the navigation grid built from a small fuzzed map: the map
// reader's header (size, seed, starts, towns, border), its rivers and lakes,
// then the ground, its water and the grid of every movement class. Every
// height, water level and path cost must come out a number.

#include "fuzz_support.h"
#include "map/map_reader.h"
#include "terrain/nav_grid.h"
#include "terrain/nav_grid_local.h"
#include "terrain/terrain.h"
#include "terrain/terrain_build.h"

#include <cmath>
#include <cstdlib>

namespace {

// Maps larger than this many cells a side are skipped: the reader's smallest
// maps (256 m, 128 cells) and small stamps are what this target is about;
// bigger ones only make each input slower.
constexpr int32_t kMaxCells = 128;

void requireNumbers(const std::vector<float>& values) {
    for (const float v : values)
        if (std::isnan(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    std::vector<IniSection> sections;
    if (!fuzz::parseText(fuzz::textOf(data, size), "map.ini", sections) || sections.empty()) return 0;
    MapDef map;
    std::string error;
    // What a failed read leaves is never used by the program either.
    if (!readMapDefWithoutIds(sections[0], fuzz::scratchFolder(), map, error)) return 0;
    const int32_t depthCells = map.depthCells > 0 ? map.depthCells : map.widthCells;
    if (map.widthCells < 1 || map.widthCells > kMaxCells || depthCells < 1 || depthCells > kMaxCells) return 0;

    // One thread: each input is small, and starting workers would cost more
    // than the build (the result is the same for any count).
    Terrain terrain;
    buildTerrainFromMap(terrain, map, {.threads = 1});
    terrain.rebuildWaterLevels(map.rivers, map.lakes);
    requireNumbers(terrain.heights);
    requireNumbers(terrain.surfaceHeights);
    requireNumbers(terrain.waterLevels);

    NavGrid grid;
    grid.build(terrain, {.threads = 1});
    const glm::vec2 from = map.starts.empty() ? glm::vec2(1.0f, 1.0f) : glm::vec2(map.starts[0].x, map.starts[0].z);
    const glm::vec2 farCorner(float(map.widthCells) * 2.0f - 1.0f, float(depthCells) * 2.0f - 1.0f);
    const glm::vec2 to = map.starts.size() < 2 ? farCorner : glm::vec2(map.starts[1].x, map.starts[1].z);
    for (int k = 0; k < kMoveClassCount; ++k) {
        const MoveClass moveClass = MoveClass(k);
        std::vector<glm::vec2> waypoints;
        grid.findPath(waypoints, from, to, moveClass);
        for (const glm::vec2& p : waypoints)
            if (std::isnan(p.x) || std::isnan(p.y)) std::abort();
        for (const SearchNode& node : grid.searchScratch->cellSearch)
            if (std::isnan(node.cost)) std::abort();
    }
    return 0;
}
