// Path search timings: the grid's hierarchical findPath against a plain cell A*
// over the same layers, on generated maps of 2048 m and 8000 m with hills, cliffs,
// lakes, building footprints and chain-link fences. Prints one table row per map and class.

#include "defs/map_def.h"
#include "terrain/fence_mask.h"
#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace {

using namespace bkn;

// ---- deterministic numbers

struct Random {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float unit() { return static_cast<float>(next() & 0xFFFFFF) / 16777215.0f; }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
};

float lattice(int32_t col, int32_t row, uint32_t seed) {
    uint32_t k = static_cast<uint32_t>(col) * 374761393u + static_cast<uint32_t>(row) * 668265263u + seed;
    const uint32_t w = (k ^ (k >> 13)) * 1274126177u;
    return static_cast<float>((w ^ (w >> 16)) & 0xFFFFFF) / 16777215.0f;
}

float valueNoise(float x, float z, uint32_t seed) {
    const float   fx = std::floor(x), fz = std::floor(z);
    const int32_t i = static_cast<int32_t>(fx), j = static_cast<int32_t>(fz);
    const float   u = x - fx, v = z - fz;
    const float   su = u * u * (3.0f - 2.0f * u), sv = v * v * (3.0f - 2.0f * v);
    const float   a = lattice(i, j, seed), b = lattice(i + 1, j, seed);
    const float   c = lattice(i, j + 1, seed), d = lattice(i + 1, j + 1, seed);
    return (a + (b - a) * su) * (1.0f - sv) + (c + (d - c) * su) * sv;
}

float fbm(float x, float z, uint32_t seed) {
    float sum = 0.0f, amp = 0.5f, freq = 1.0f;
    for (int o = 0; o < 4; ++o) {
        sum += amp * valueNoise(x * freq, z * freq, seed + static_cast<uint32_t>(o) * 101u);
        amp *= 0.5f;
        freq *= 2.0f;
    }
    return sum;
}

// ---- the generated map

Terrain makeTerrain(int32_t cells, uint32_t seed) {
    Terrain t;
    t.width    = cells;
    t.depth    = cells;
    t.cellSize = 2.0f;
    t.heights.resize(static_cast<size_t>(t.vertexCount()));
    t.waterLevels.assign(t.heights.size(), kNoWaterLevel);
    for (int32_t r = 0; r <= cells; ++r) {
        for (int32_t c = 0; c <= cells; ++c) {
            const float x = static_cast<float>(c) * 2.0f, z = static_cast<float>(r) * 2.0f;
            float       h = 60.0f * fbm(x / 700.0f, z / 700.0f, seed) - 22.0f;
            // A sea with islands over the eastern part, so that ships have long ways too.
            const float sea = std::clamp((x / (static_cast<float>(cells) * 2.0f) - 0.55f) / 0.2f, 0.0f, 1.0f);
            h -= 30.0f * sea;
            // Cliff bands: a sharp 10 m step where a second noise crosses its middle.
            const float n2 = fbm(x / 300.0f, z / 300.0f, seed + 7u);
            const float s  = std::clamp((n2 - 0.52f) / 0.01f, 0.0f, 1.0f);
            if (h > 1.0f) h += 10.0f * s * s * (3.0f - 2.0f * s);
            t.heights[t.vertexIndex(c, r)] = h;
        }
    }
    // Water at level 0 over low ground and one vertex beyond it, as lakes are laid.
    for (int32_t r = 0; r <= cells; ++r)
        for (int32_t c = 0; c <= cells; ++c)
            if (t.heights[t.vertexIndex(c, r)] < 0.0f)
                for (int32_t dr = -1; dr <= 1; ++dr)
                    for (int32_t dc = -1; dc <= 1; ++dc) t.setVertexWaterLevel(c + dc, r + dr, 0.0f);
    return t;
}

void stampBuildings(NavGrid& grid, Random& random, int32_t count) {
    const float side = static_cast<float>(grid.width) * grid.cellSize;
    for (int32_t i = 0; i < count; ++i) {
        const glm::vec2 at{random.unit() * side, random.unit() * side};
        if (grid.isBlocked(grid.cellOf(at), MoveGround)) continue;
        const glm::vec2 size{8.0f + 2.0f * static_cast<float>(random.below(7)), 8.0f + 2.0f * static_cast<float>(random.below(7))};
        grid.addOccupancyRect(at, size, 1);
    }
}

std::vector<MapBoundary> makeFences(const NavGrid& grid, Random& random, int32_t count) {
    const float              side = static_cast<float>(grid.width) * grid.cellSize;
    std::vector<MapBoundary> fences;
    for (int32_t i = 0; i < count; ++i) {
        MapBoundary fence;
        fence.kind   = BoundaryKind::ChainLink;
        fence.height = 2.0f;
        MapPoint p{random.unit() * side, random.unit() * side};
        fence.points.push_back(p);
        for (int k = 0; k < 3; ++k) {
            p.x += (random.unit() - 0.5f) * 120.0f;
            p.z += (random.unit() - 0.5f) * 120.0f;
            fence.points.push_back(p);
        }
        fences.push_back(std::move(fence));
    }
    return fences;
}

// ---- the baseline: A* over every cell of the class's layer, same rules and costs

struct PlainAStar {
    std::vector<SearchNode> nodes;
    uint32_t                generation = 0;

    int32_t run(const NavGrid& grid, NavCell start, NavCell goal, int moveClass, float waterCost) {
        const NavClassGrid& g = grid.classGrid(moveClass);
        if (nodes.empty()) nodes.assign(static_cast<size_t>(grid.width) * grid.depth, SearchNode{});
        ++generation;
        const uint32_t open = generation * 2u, closed = open + 1u;
        using Entry = std::pair<float, int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        const int32_t s = start.row * grid.width + start.col, e = goal.row * grid.width + goal.col;
        nodes[s]        = {0.0f, -1, open};
        heap.push({octileDistance(start, goal), s});
        int32_t expanded = 0;
        while (!heap.empty()) {
            const int32_t node = heap.top().second;
            heap.pop();
            if (nodes[node].stamp == closed) continue;
            nodes[node].stamp = closed;
            ++expanded;
            if (node == e) break;
            const int32_t col = node % grid.width, row = node / grid.width;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const int32_t nc = col + dx, nr = row + dy;
                    if (!grid.passable(g, nc, nr)) continue;
                    const int32_t n = nr * grid.width + nc;
                    if (nodes[n].stamp == closed) continue;
                    const bool diagonal = dx != 0 && dy != 0;
                    if (diagonal && (!grid.passable(g, col + dx, row) || !grid.passable(g, col, row + dy))) continue;
                    const float cost =
                        nodes[node].cost + (diagonal ? 1.4142135f : 1.0f) * grid.costFactor(g, n, waterCost);
                    if (nodes[n].stamp != open || cost < nodes[n].cost) {
                        nodes[n] = {cost, node, open};
                        heap.push({cost + octileDistance({nc, nr}, goal), n});
                    }
                }
            }
        }
        return expanded;
    }
};

// ---- measuring

struct Figures {
    double meanMs = 0.0, p95Ms = 0.0, meanNodes = 0.0;
};

Figures summarise(std::vector<double> ms, const std::vector<int64_t>& nodes) {
    Figures f;
    if (ms.empty()) return f;
    for (const double v : ms) f.meanMs += v;
    f.meanMs /= static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    f.p95Ms = ms[std::min(ms.size() - 1, static_cast<size_t>(std::ceil(0.95 * static_cast<double>(ms.size()))) - 1)];
    for (const int64_t n : nodes) f.meanNodes += static_cast<double>(n);
    f.meanNodes /= static_cast<double>(nodes.size());
    return f;
}

double millisecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void benchMap(int32_t cells, int32_t pathsPerClass, int32_t buildings, int32_t fences) {
    Random    random{0x9E3779B9u ^ static_cast<uint32_t>(cells)};
    auto      t0      = std::chrono::steady_clock::now();
    Terrain   terrain = makeTerrain(cells, 1234u);
    const double terrainMs = millisecondsSince(t0);
    NavGrid   grid;
    t0 = std::chrono::steady_clock::now();
    grid.build(terrain, {.groundClearance = 2.0f, .deepWaterClearance = 6.0f});
    const double buildMs = millisecondsSince(t0);
    stampBuildings(grid, random, buildings);
    grid.setDynamicBlocks(buildFenceMask(makeFences(grid, random, fences), grid));
    std::printf("\nmap %d m (%d x %d cells): terrain %.0f ms, grid build %.0f ms, infantry layers %s\n",
                cells * 2, cells, cells, terrainMs, buildMs, grid.class4Enabled ? "on" : "off");
    std::printf("%-6s %5s %8s | %10s %10s %10s | %10s %10s %10s | %7s %7s\n", "class", "paths", "metres", "find ms",
                "find p95", "find nodes", "plain ms", "plain p95", "plain nodes", "ms x", "nodes x");

    PlainAStar  plain;
    const float side = static_cast<float>(cells) * 2.0f;
    for (int moveClass = 0; moveClass < kMoveClassCount; ++moveClass) {
        std::vector<double>  findMs, plainMs;
        std::vector<int64_t> findNodes, plainNodes;
        double               metres = 0.0;
        int32_t              tries  = 0;
        while (static_cast<int32_t>(findMs.size()) < pathsPerClass && tries < pathsPerClass * 400) {
            ++tries;
            const glm::vec2 a{random.unit() * side, random.unit() * side};
            const glm::vec2 b{random.unit() * side, random.unit() * side};
            const float     d = std::hypot(a.x - b.x, a.y - b.y);
            // Long paths only, between passable points of one component.
            const float longWay = moveClass == MoveShip || moveClass == MoveDeepShip ? 0.25f : 0.4f;
            if (d < side * longWay && tries < pathsPerClass * 300) continue;
            if (grid.isBlocked(grid.cellOf(a), moveClass) || grid.isBlocked(grid.cellOf(b), moveClass)) continue;
            if (!grid.canReach(a, b, 1.0f, moveClass)) continue;
            if (grid.straightLineClear(a, b, moveClass)) continue;

            std::vector<glm::vec2> path;
            grid.expandedNodes = 0;
            t0                 = std::chrono::steady_clock::now();
            grid.findPath(path, a, b, moveClass, nullptr, 3.0f);
            findMs.push_back(millisecondsSince(t0));
            findNodes.push_back(grid.expandedNodes);

            t0 = std::chrono::steady_clock::now();
            plainNodes.push_back(plain.run(grid, grid.cellOf(a), grid.cellOf(b), moveClass, 3.0f));
            plainMs.push_back(millisecondsSince(t0));
            metres += d;
        }
        const Figures f = summarise(findMs, findNodes);
        const Figures p = summarise(plainMs, plainNodes);
        const double  n = std::max<double>(1.0, static_cast<double>(findMs.size()));
        std::printf("%-6d %5zu %8.0f | %10.3f %10.3f %10.0f | %10.3f %10.3f %10.0f | %7.1f %7.1f\n", moveClass,
                    findMs.size(), metres / n, f.meanMs, f.p95Ms, f.meanNodes, p.meanMs, p.p95Ms, p.meanNodes,
                    f.meanMs > 0.0 ? p.meanMs / f.meanMs : 0.0, f.meanNodes > 0.0 ? p.meanNodes / f.meanNodes : 0.0);
    }
}

}  // namespace

int main() {
    std::printf("findPath (region corridor, then cells) against a plain cell A*; means over random long paths\n");
    benchMap(1024, 100, 3000, 300);
    benchMap(4000, 25, 40000, 4000);
    return 0;
}
