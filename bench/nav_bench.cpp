// Path search timings: the grid's hierarchical findPath against a straightforward
// plain cell A* over the same layers, side by side in one run, on generated maps of
// 2048 m and 8000 m with hills, cliffs, lakes, building footprints and chain-link
// fences. Each path is timed several times and its median kept; the table gives per
// map and class the mean and median time, the ratio to the plain A* per path (median
// and worst, and the worst by CPU time), the time per closed node of each, and the
// length of the straightened path against the shortest grid path found by Dijkstra;
// then each class's worst ratio against the goal of no path slower than the plain A*.
// The navigation grid build is timed with one thread and with all.

#include "benches.h"
#include "bench_support.h"

#include "base/parallel.h"
#include "defs/map_def.h"
#include "terrain/fence_mask.h"
#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace nav_bench {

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

// ---- the baseline: a straightforward A* over every cell of the class's layer, same
// rules and costs: binary heap, octile heuristic, flat arrays, the neighbour loop inline.

struct PlainAStar {
    std::vector<float>    cost;
    std::vector<uint32_t> stamp;  // 2g open, 2g + 1 closed
    uint32_t              generation = 0;

    // Cost of the way found (cells), or -1 when none. heuristicWeight 0 makes it Dijkstra;
    // withFactors false prices every cell 1 (pure grid length).
    float run(const NavGrid& grid, NavCell start, NavCell goal, MoveClass moveClass, float waterCost, float heuristicWeight,
              bool withFactors, int64_t& closedCount) {
        const int           k = grid.resolveClass(moveClass);
        const NavClassGrid& g = grid.classes[k];
        const int32_t       w = grid.width, d = grid.depth;
        const size_t        cells = static_cast<size_t>(w) * static_cast<size_t>(d);
        if (cost.size() != cells) {
            cost.assign(cells, 0.0f);
            stamp.assign(cells, 0u);
            generation = 0;
        }
        ++generation;
        const uint32_t open = generation * 2u, closed = open + 1u;
        const uint8_t* blocked = g.clearanceBlocked.data();
        const bool     fordCosts = withFactors && (k == MoveGround || k == MoveInfantry);
        const bool     waterCosts = withFactors && k == MoveAmphibious;
        const auto     octile = [&](int32_t c, int32_t r) {
            const int32_t dc = std::abs(c - goal.col), dr = std::abs(r - goal.row);
            return heuristicWeight * (static_cast<float>(std::min(dc, dr)) * 0.41421354f + static_cast<float>(std::max(dc, dr)));
        };
        using Entry = std::pair<float, int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        const int32_t s = start.row * w + start.col, e = goal.row * w + goal.col;
        cost[s]         = 0.0f;
        stamp[s]        = open;
        heap.push({octile(start.col, start.row), s});
        closedCount = 0;
        while (!heap.empty()) {
            const int32_t node = heap.top().second;
            heap.pop();
            if (stamp[node] == closed) continue;
            stamp[node] = closed;
            ++closedCount;
            if (node == e) return cost[node];
            const int32_t col = node % w, row = node / w;
            const float   base = cost[node];
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const int32_t nr = row + dy;
                if (nr < 0 || nr >= d) continue;
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nc = col + dx;
                    if ((dx == 0 && dy == 0) || nc < 0 || nc >= w) continue;
                    const int32_t n = nr * w + nc;
                    if (blocked[n] || stamp[n] == closed) continue;
                    const bool diagonal = dx != 0 && dy != 0;
                    if (diagonal && (blocked[row * w + nc] || blocked[nr * w + col])) continue;
                    float factor = 1.0f;
                    if (fordCosts && grid.ford[n]) factor = 2.5f;
                    else if (waterCosts && grid.waterDepthClass[n] != 0) factor = waterCost;
                    const float next = base + (diagonal ? 1.4142135f : 1.0f) * factor;
                    if (stamp[n] != open || next < cost[n]) {
                        cost[n]  = next;
                        stamp[n] = open;
                        heap.push({next + octile(nc, nr), n});
                    }
                }
            }
        }
        return -1.0f;
    }
};

// ---- measuring

double millisecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// CPU time of this thread, in milliseconds: on a shared machine a short search's wall
// clock time is mostly the time others held the core.
double threadCpuMs() {
    return 1e3 * bench::threadCpuSeconds();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t at = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, at > 0 ? at - 1 : 0)];
}

double mean(const std::vector<double>& v) {
    double sum = 0.0;
    for (const double x : v) sum += x;
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

uint32_t addToChecksum(uint32_t sum, uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        sum ^= (word >> (8 * i)) & 0xFFu;
        sum *= 16777619u;
    }
    return sum;
}

uint32_t addToChecksum(uint32_t sum, float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return addToChecksum(sum, bits);
}

uint32_t gridChecksum(const NavGrid& grid) {
    uint32_t sum = 2166136261u;
    const auto bytes = [&sum](const auto& layer) {
        for (const auto v : layer) sum = addToChecksum(sum, static_cast<uint32_t>(v));
    };
    bytes(grid.waterDepthClass);
    bytes(grid.ford);
    for (const NavClassGrid& g : grid.classes) {
        bytes(g.terrainBlocked);
        bytes(g.clearanceBlocked);
        bytes(g.regionOfCell);
        sum = addToChecksum(sum, static_cast<uint32_t>(g.passableCount));
        for (const auto& sector : g.sectorRegions)
            for (const NavRegion& region : sector) {
                sum = addToChecksum(sum, static_cast<uint32_t>(region.rep.col * 65536 + region.rep.row));
                bytes(region.neighbours);
            }
    }
    return sum;
}

float polylineMetres(glm::vec2 from, const std::vector<glm::vec2>& points) {
    float sum = 0.0f;
    for (const glm::vec2& p : points) {
        sum += std::hypot(p.x - from.x, p.y - from.y);
        from = p;
    }
    return sum;
}

// A long way: two random points at least `share` of the map's side apart.
void longWay(Random& random, float side, float share, glm::vec2& a, glm::vec2& b) {
    do {
        a = {random.unit() * side, random.unit() * side};
        b = {random.unit() * side, random.unit() * side};
    } while (std::hypot(a.x - b.x, a.y - b.y) < share * side);
}

// Per class, the least of plain / findPath over its paths, by the wall clock and by CPU time.
struct WorstRatios {
    double wall[kMoveClassCount] = {};
    double cpu[kMoveClassCount]  = {};
};

WorstRatios benchMap(int32_t cells, int32_t pathsPerClass, int32_t buildings, int32_t fences, int32_t repeats,
                     uint32_t expectedWaypoints) {
    WorstRatios worst;
    Random       random{0x9E3779B9u ^ static_cast<uint32_t>(cells)};
    auto         t0        = std::chrono::steady_clock::now();
    Terrain      terrain   = makeTerrain(cells, 1234u);
    const double terrainMs = millisecondsSince(t0);

    NavGrid grid, oneThread;
    t0 = std::chrono::steady_clock::now();
    oneThread.build(terrain, {.groundClearance = 2.0f, .deepWaterClearance = 6.0f, .threads = 1});
    const double buildOneMs = millisecondsSince(t0);
    t0 = std::chrono::steady_clock::now();
    grid.build(terrain, {.groundClearance = 2.0f, .deepWaterClearance = 6.0f, .threads = 0});
    const double buildAllMs = millisecondsSince(t0);
    const bool   sameBuild  = gridChecksum(grid) == gridChecksum(oneThread);
    oneThread = NavGrid{};

    stampBuildings(grid, random, buildings);
    grid.setDynamicBlocks(buildFenceMask(makeFences(grid, random, fences), grid));
    std::printf("\nmap %d m (%d x %d cells): terrain %.0f ms; grid build 1 thread %.0f ms, %d threads %.0f ms "
                "(x%.1f, %s); infantry layers %s\n",
                cells * 2, cells, cells, terrainMs, buildOneMs, hardwareThreads(), buildAllMs, buildOneMs / buildAllMs,
                sameBuild ? "identical" : "DIFFERENT", grid.class4Enabled ? "on" : "off");
    std::printf("%-5s %5s %7s | %8s %8s %8s %6s | %8s %8s %8s %6s | %7s %7s %7s | %7s %7s %7s\n", "class", "paths",
                "metres", "find ms", "find med", "nodes", "ns/nd", "plain ms", "plain med", "nodes", "ns/nd", "x med",
                "x worst", "cpu x w", "len med", "len p99", "len max");

    PlainAStar  plain;
    uint32_t    waypointSum = 2166136261u;
    const float side        = static_cast<float>(cells) * 2.0f;
    for (int m = 0; m < kMoveClassCount; ++m) {
        const MoveClass     moveClass = static_cast<MoveClass>(m);
        std::vector<double> findMs, plainMs, ratios, cpuRatios, lengths, nodes, plainNodes;
        double              metres = 0.0;
        int32_t             tries  = 0;
        while (static_cast<int32_t>(findMs.size()) < pathsPerClass && tries < pathsPerClass * 400) {
            ++tries;
            // Land ways span most of the map; the sea in the east is narrower.
            const float share = moveClass == MoveShip || moveClass == MoveDeepShip ? 0.4f : 0.8f;
            glm::vec2   a, b;
            longWay(random, side, share, a, b);
            if (grid.isBlocked(grid.cellOf(a), moveClass) || grid.isBlocked(grid.cellOf(b), moveClass)) continue;
            if (!grid.canReach(a, b, 1.0f, moveClass)) continue;
            if (grid.straightLineClear(a, b, moveClass)) continue;

            std::vector<glm::vec2> path;
            std::vector<double>    findRuns, plainRuns, findCpu, plainCpu;
            int64_t                closed = 0;
            for (int32_t rep = 0; rep < repeats; ++rep) {
                grid.expandedNodes = 0;
                double cpu0        = threadCpuMs();
                t0                 = std::chrono::steady_clock::now();
                grid.findPath(path, a, b, moveClass, nullptr, 3.0f);
                findRuns.push_back(millisecondsSince(t0));
                findCpu.push_back(threadCpuMs() - cpu0);
                cpu0 = threadCpuMs();
                t0   = std::chrono::steady_clock::now();
                plain.run(grid, grid.cellOf(a), grid.cellOf(b), moveClass, 3.0f, 1.0f, true, closed);
                plainRuns.push_back(millisecondsSince(t0));
                plainCpu.push_back(threadCpuMs() - cpu0);
            }
            cpuRatios.push_back(median(plainCpu) / std::max(median(findCpu), 1e-6));
            plainNodes.push_back(static_cast<double>(closed));
            waypointSum = addToChecksum(waypointSum, static_cast<uint32_t>(path.size()));
            for (const glm::vec2& p : path) waypointSum = addToChecksum(addToChecksum(waypointSum, p.x), p.y);
            waypointSum = addToChecksum(waypointSum, static_cast<uint32_t>(grid.expandedNodes));
            nodes.push_back(static_cast<double>(grid.expandedNodes));

            const double f = median(findRuns), p = median(plainRuns);
            findMs.push_back(f);
            plainMs.push_back(p);
            ratios.push_back(p / std::max(f, 1e-6));
            if (std::getenv("BKN_NAV_BENCH_SLOW") && p < f)
                std::fprintf(stderr, "slow class %d: find %.3f plain %.3f nodes %d plain nodes %lld waypoints %zu\n",
                             m, f, p, grid.expandedNodes, static_cast<long long>(closed), path.size());
            int64_t     ignored  = 0;
            const float shortest = plain.run(grid, grid.cellOf(a), grid.cellOf(b), moveClass, 3.0f, 0.0f, false, ignored);
            if (shortest > 0.0f) lengths.push_back(polylineMetres(a, path) / (shortest * grid.cellSize));
            metres += std::hypot(a.x - b.x, a.y - b.y);
        }
        std::sort(ratios.begin(), ratios.end());
        std::sort(cpuRatios.begin(), cpuRatios.end());
        worst.wall[m] = ratios.empty() ? 0.0 : ratios.front();
        worst.cpu[m]  = cpuRatios.empty() ? 0.0 : cpuRatios.front();
        // Time per closed node: what each search pays for one step of its own, whatever their counts.
        const auto perNode = [](const std::vector<double>& ms, const std::vector<double>& n) {
            return mean(n) > 0.0 ? 1e6 * mean(ms) / mean(n) : 0.0;
        };
        std::printf("%-5d %5zu %7.0f | %8.3f %8.3f %8.0f %6.0f | %8.3f %8.3f %8.0f %6.0f | %7.1f %7.2f %7.2f | %7.3f %7.3f %7.3f\n",
                    moveClass, findMs.size(), metres / std::max<double>(1.0, static_cast<double>(findMs.size())),
                    mean(findMs), median(findMs), mean(nodes), perNode(findMs, nodes), mean(plainMs), median(plainMs),
                    mean(plainNodes), perNode(plainMs, plainNodes), median(ratios), worst.wall[m], worst.cpu[m],
                    median(lengths), percentile(lengths, 0.99),
                    lengths.empty() ? 0.0 : *std::max_element(lengths.begin(), lengths.end()));
    }
    std::printf("waypoint checksum %08x: %s\n", waypointSum,
                waypointSum == expectedWaypoints ? "the recorded paths" : "DIFFERS from the recorded paths");
    return worst;
}

// The goal line: no class's path slower than the plain A* on the same query, that is
// every class's worst ratio at least 1, by the wall clock and by CPU time.
void printGoal(const char* map, const WorstRatios& worst) {
    for (int k = 0; k < 2; ++k) {
        const double* ratios = k == 0 ? worst.wall : worst.cpu;
        bool          met    = true;
        std::printf("%s, %-9s worst plain / findPath per class:", map, k == 0 ? "wall," : "CPU time,");
        for (int m = 0; m < kMoveClassCount; ++m) {
            std::printf(" %d: %.2f", m, ratios[m]);
            met = met && ratios[m] >= 1.0;
        }
        std::printf("   goal: no path slower than the plain A*: %s\n", met ? "met" : "not met");
    }
}

constexpr int32_t kRepeats = 5;  // runs per path; the median is kept

}  // namespace nav_bench

int nav_bench::run(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // An argument picks one map size in metres (2048 or 8000); none runs both.
    const int only = argc > 1 ? std::atoi(argv[1]) : 0;
    std::printf("findPath (region corridor, then cells) against a plain cell A* on long ways (land 0.8 of the side, sea 0.4); times are the\n"
                "median of %d runs per path; x = plain / findPath per path; len = waypoint polyline / shortest grid path\n",
                kRepeats);
    std::printf("load %s\n", bench::loadAverageText().c_str());
    WorstRatios small, large;
    if (only == 0 || only == 2048) small = benchMap(1024, 60, 3000, 300, kRepeats, 0x67c3acc1u);
    if (only == 0 || only == 8000) large = benchMap(4000, 12, 40000, 4000, kRepeats, 0x86377124u);
    std::printf("\nload %s\n", bench::loadAverageText().c_str());
    if (only == 0 || only == 2048) printGoal("2048 m", small);
    if (only == 0 || only == 8000) printGoal("8000 m", large);
    return 0;
}
