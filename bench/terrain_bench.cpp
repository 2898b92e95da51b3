// Builds and bakes the ground of generated maps of three sizes and prints,
// per stage, the time taken and the peak resident memory during the stage.
//
//   bkn_terrain_bench            1024 m, 4096 m and 8000 m
//   bkn_terrain_bench 2048 ...   the given sizes in metres

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "data/scenery_defs.h"
#include "defs/map_def.h"
#include "terrain/erosion.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_maps.h"
#include "terrain/relief.h"
#include "terrain/terrain.h"

namespace {

using Clock = std::chrono::steady_clock;

// Peak resident set since the last reset, in MiB; the reset (clear_refs 5)
// makes the figure per stage.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

struct Row {
    const char* stage;
    double seconds;
    double peak;
    uint32_t checksum = 0;
};

// FNV-1a over the bytes of a stage's result: a change of any output value shows.
template <typename T>
uint32_t checksum(const std::vector<T>& v) {
    uint32_t h = 2166136261u;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(v.data());
    for (size_t i = 0; i < v.size() * sizeof(T); ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

template <typename F>
Row timed(const char* stage, F&& f) {
    resetPeak();
    const Clock::time_point start = Clock::now();
    f();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    return {stage, s, peakMiB(), 0u};
}

// Stand-in for the nav grid's ground mask: cells whose corners differ by more
// than 1.5 m are impassable.
std::vector<uint8_t> steepCells(const bkn::Terrain& t) {
    std::vector<uint8_t> mask(size_t(t.width) * size_t(t.depth));
    for (int32_t row = 0; row < t.depth; ++row)
        for (int32_t col = 0; col < t.width; ++col) {
            const float a = t.groundVertexHeight(col, row), b = t.groundVertexHeight(col + 1, row);
            const float c = t.groundVertexHeight(col, row + 1), d = t.groundVertexHeight(col + 1, row + 1);
            const float lo = std::fmin(std::fmin(a, b), std::fmin(c, d));
            const float hi = std::fmax(std::fmax(a, b), std::fmax(c, d));
            mask[size_t(row) * size_t(t.width) + size_t(col)] = hi - lo > 1.5f;
        }
    return mask;
}

void benchSize(int32_t metres) {
    const int32_t cells = metres / 2;
    const float side = float(cells) * 2.0f;
    const std::vector<bkn::MapPoint> starts = {
        {side * 0.2f, side * 0.2f}, {side * 0.8f, side * 0.2f}, {side * 0.2f, side * 0.8f}, {side * 0.8f, side * 0.8f}};
    const bkn::CliffSettings cliffs;
    bkn::Terrain terrain;
    std::vector<uint8_t> blocked;
    std::vector<float> relief, erosion;
    std::vector<bkn::CoverWeights> cover;
    bkn::GroundMaps maps;
    int32_t scale = 1;
    std::vector<Row> rows;

    rows.push_back(timed("build", [&] {
        terrain.build(cells, cells, 2.0f, 1962u, starts, false, {}, {}, true);
        // A lake in one corner so the water paths run too.
        for (int32_t row = cells / 3; row < cells / 3 + cells / 10; ++row)
            for (int32_t col = cells / 2; col < cells / 2 + cells / 10; ++col)
                terrain.setVertexWaterLevel(col, row, 0.5f);
    }));
    blocked = steepCells(terrain);
    rows.push_back(timed("relief", [&] { relief = bkn::bakeReliefHeights(terrain, blocked, cliffs); }));
    rows.push_back(timed("erosion", [&] {
        scale = bkn::erosionScaleFor(terrain);
        erosion = bkn::computeErosionMap(relief, terrain.width, terrain.depth, terrain.cellSize, scale,
                                         bkn::kNoWaterLevel, bkn::erosionSeedFor(terrain));
        terrain.applyReliefDetail(blocked, relief, erosion, scale, {0, 0}, {-1, -1});
    }));
    rows.push_back(timed("cover", [&] { cover = bkn::bakeGroundCover(terrain, relief, cliffs); }));
    rows.push_back(timed("ground maps", [&] { maps = bkn::bakeGroundMoisture(terrain, relief, cover); }));

    // An editor edit of a 128 m square in the middle (scale-1 maps only).
    rows[0].checksum = checksum(terrain.heights);
    rows[1].checksum = checksum(relief);
    rows[2].checksum = checksum(erosion) ^ checksum(relief);
    rows[3].checksum = checksum(cover);
    rows[4].checksum = checksum(maps.splat) ^ checksum(maps.landform) ^ checksum(maps.cover);

    Row edit{"edit 128 m", 0.0, 0.0};
    if (scale == 1) {
        const bkn::VertexCoord first{cells / 2 - 32, cells / 2 - 32}, last{cells / 2 + 32, cells / 2 + 32};
        edit = timed("edit 128 m", [&] {
            terrain.roughenSteepGround(blocked, cliffs, first, last, relief);
            bkn::erodeRegion(relief, terrain.width, terrain.depth, terrain.cellSize, bkn::kNoWaterLevel,
                             bkn::erosionSeedFor(terrain), first, last, 12, erosion);
            terrain.applyReliefDetail(blocked, relief, erosion, 1, first, last);
            const int32_t stride = last.col - first.col + 1;
            std::vector<bkn::CoverWeights> rect(size_t(stride) * size_t(stride));
            terrain.groundCoverWeights(relief, cliffs, first, last, rect, first, stride);
            terrain.groundCoverWeights(relief, cliffs, first, last, cover, {0, 0}, 0);
            bkn::updateGroundMoisture(terrain, relief, cover, first, last, maps);
        });
        edit.checksum = checksum(relief) ^ checksum(erosion) ^ checksum(cover) ^ checksum(maps.splat) ^
                        checksum(maps.landform);
    }

    double total = 0.0, peak = 0.0;
    for (const Row& r : rows) {
        total += r.seconds;
        peak = std::fmax(peak, r.peak);
    }
    std::printf("\n%d m map: %d x %d cells, %d vertices, erosion scale %d\n", metres, cells, cells,
                terrain.vertexCount(), scale);
    std::printf("  %-12s %10s %14s  %s\n", "stage", "seconds", "peak RSS MiB", "result checksum");
    for (const Row& r : rows) std::printf("  %-12s %10.3f %14.1f  %08x\n", r.stage, r.seconds, r.peak, r.checksum);
    std::printf("  %-12s %10.3f %14.1f\n", "total", total, peak);
    if (scale == 1)
        std::printf("  %-12s %10.3f %14.1f  %08x\n", edit.stage, edit.seconds, edit.peak, edit.checksum);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int32_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1024, 4096, 8000};
    for (const int32_t m : sizes) benchSize(m);
    return 0;
}
