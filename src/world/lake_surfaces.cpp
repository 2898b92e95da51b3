// Index of this file:
// [SECTION] Lakes
// [SECTION] Rivers

#include "world/lake_surfaces.h"

#include "terrain/lakes.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Rivers are resampled at most this far apart, metres.
constexpr float kRiverStep = 3.0f;
// Vertices across a river ribbon.
constexpr int32_t kRibbonWidth = 7;
// The ribbon reaches this far past each bank, metres, to meet the carved shore.
constexpr float kRibbonOverhang = 4.0f;
// Points closer than this count as one, metres.
constexpr float kSamePoint = 0.0001f;

// Water has no colour of its own here: the colour channels carry the flow direction in x and z and
// the fall per metre along it.
Vertex waterVertex(float x, float y, float z, float flowX, float flowZ, float fall) {
    Vertex v;
    v.pos[0] = x;
    v.pos[1] = y;
    v.pos[2] = z;
    v.color[0] = flowX;
    v.color[1] = flowZ;
    v.color[2] = fall;
    v.color[3] = 1.0f;
    return v;
}

// ---------------------------------------------------------------------------
// [SECTION] Lakes
// ---------------------------------------------------------------------------

void addLake(const Terrain& terrain, const MapLake& lake, std::vector<Vertex>& vertices,
             std::vector<uint32_t>& indices) {
    // A level at or below the floor means the lake is dry, so it adds nothing.
    if (lake.level <= kLakeLevelFloor) return;
    const std::vector<VertexCoord> flooded = lakeVertices(terrain, lake);
    if (flooded.empty()) return;
    int32_t cmin = flooded[0].col, cmax = cmin, rmin = flooded[0].row, rmax = rmin;
    for (const VertexCoord& v : flooded) {
        cmin = std::min(cmin, v.col);
        cmax = std::max(cmax, v.col);
        rmin = std::min(rmin, v.row);
        rmax = std::max(rmax, v.row);
    }
    // Cells cmin - 1 .. cmax by rmin - 1 .. rmax: every cell touching a flooded vertex.
    const int32_t gridCols = cmax - cmin + 2, gridRows = rmax - rmin + 2;
    // One byte per cell, so a cell shared by several flooded vertices is still drawn once. With
    // flooded columns 5 to 7 the cells run from 4 to 7, which is the 7 - 5 + 2 = 4 columns
    // allotted.
    std::vector<uint8_t> wet(size_t(gridCols) * size_t(gridRows), 0);
    const auto mark = [&](int32_t j, int32_t i) {
        // Shifted by one because the first cell column and row lie before the first flooded
        // vertex.
        wet[size_t(j - (cmin - 1)) + size_t(i - (rmin - 1)) * size_t(gridCols)] = 1;
    };
    // A vertex is the corner of four cells, and all four get water, so the surface runs past the
    // last flooded vertex and meets the rising shore inside the ground.
    for (const VertexCoord& v : flooded) {
        mark(v.col - 1, v.row - 1);
        mark(v.col, v.row - 1);
        mark(v.col - 1, v.row);
        mark(v.col, v.row);
    }
    const float c = terrain.cellSize;
    for (int32_t i = rmin - 1; i <= rmax; ++i)
        for (int32_t j = cmin - 1; j <= cmax; ++j) {
            if (!wet[size_t(j - (cmin - 1)) + size_t(i - (rmin - 1)) * size_t(gridCols)]) continue;
            // Every cell gets four vertices of its own. The indices are relative to what the
            // shared list already holds, so lakes and rivers can be appended in turn.
            const uint32_t b = uint32_t(vertices.size());
            vertices.push_back(waterVertex(float(j) * c, lake.level, float(i) * c, 0.0f, 0.0f, 0.0f));
            vertices.push_back(waterVertex(float(j + 1) * c, lake.level, float(i) * c, 0.0f, 0.0f, 0.0f));
            vertices.push_back(waterVertex(float(j + 1) * c, lake.level, float(i + 1) * c, 0.0f, 0.0f, 0.0f));
            vertices.push_back(waterVertex(float(j) * c, lake.level, float(i + 1) * c, 0.0f, 0.0f, 0.0f));
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
}

// ---------------------------------------------------------------------------
// [SECTION] Rivers
// ---------------------------------------------------------------------------

float horizontalDistance(const RiverPoint& a, const RiverPoint& b) {
    // Levels are left out, so spacing, direction and fall are all measured over the ground plan.
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

void addRiver(const RiverDef& river, std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
    if (river.points.size() < 2) return;
    std::vector<RiverPoint> points;
    for (size_t k = 0; k + 1 < river.points.size(); ++k) {
        const RiverPoint& a = river.points[k];
        const RiverPoint& b = river.points[k + 1];
        // A 10 m stretch gives 4 steps of 2.5 m. The minimum of 1 keeps a point that coincides
        // with the next and avoids dividing by 0 below.
        const int32_t n = std::max(1, int32_t(std::ceil(horizontalDistance(a, b) / kRiverStep)));
        // Stops short of b, which the next stretch adds as its own start. The river's last point
        // is therefore added after the loop.
        for (int32_t i = 0; i < n; ++i) {
            const float t = float(i) / float(n);
            points.push_back({a.x + (b.x - a.x) * t, a.level + (b.level - a.level) * t, a.z + (b.z - a.z) * t});
        }
    }
    points.push_back(river.points.back());

    const float e = river.width * 0.5f + kRibbonOverhang;
    // The head reaches back past the source so the water does not start square at it.
    if (const float d = horizontalDistance(points[0], points[1]); d > kSamePoint) {
        const RiverPoint head = {points[0].x + (points[0].x - points[1].x) / d * e, points[0].level,
                                 points[0].z + (points[0].z - points[1].z) / d * e};
        points.insert(points.begin(), head);
    }

    // Taken before any of this river's vertices are added, as the indices below count from it.
    const uint32_t b = uint32_t(vertices.size());
    const size_t last = points.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
        // Direction and fall are taken from the previous point to the next, which smooths bends.
        // At either end the point itself stands in for the missing neighbour.
        const RiverPoint& p = points[i == 0 ? 0 : i - 1];
        const RiverPoint& q = points[std::min(i + 1, last)];
        const float t = horizontalDistance(p, q);
        // Used when the neighbours coincide: an arbitrary direction along x and no fall, in place
        // of a division by 0.
        float dirX = 1.0f, dirZ = 0.0f, fall = 0.0f;
        if (t > kSamePoint) {
            dirX = (q.x - p.x) / t;
            dirZ = (q.z - p.z) / t;
            // Drop per metre, held at 0 where the level rises downstream. From 12 to 11.4 over 6 m
            // gives 0.1.
            fall = std::max(0.0f, p.level - q.level) / t;
        }
        for (int32_t s = 0; s < kRibbonWidth; ++s) {
            // Runs from -e to +e across the flow. A 10 m wide river has e = 9 and vertices at -9,
            // -6, -3, 0, 3, 6 and 9.
            const float a = (float(s) / float(kRibbonWidth - 1) * 2.0f - 1.0f) * e;
            vertices.push_back(
                waterVertex(points[i].x - a * dirZ, points[i].level, points[i].z + a * dirX, dirX, dirZ, fall));
        }
    }
    // A stretch whose both ends lie dry keeps its vertices but draws nothing.
    for (size_t i = 0; i < last; ++i) {
        if (std::max(points[i].level, points[i + 1].level) <= kLakeLevelFloor) continue;
        for (int32_t s = 0; s < kRibbonWidth - 1; ++s) {
            // Rows of vertices follow one another, so the same place in the next row is
            // kRibbonWidth further on. The 7 and 8 below are that width and one more, and must
            // change with it.
            const uint32_t l = b + uint32_t(kRibbonWidth) * uint32_t(i) + uint32_t(s);
            indices.insert(indices.end(), {l, l + 7, l + 1, l + 1, l + 7, l + 8});
        }
    }
}

}  // namespace

void buildLakeSurfaces(const Terrain& terrain, const std::vector<RiverDef>& rivers,
                       const std::vector<MapLake>& lakes, std::vector<Vertex>& vertices,
                       std::vector<uint32_t>& indices) {
    // Both lists are rebuilt from nothing, so whatever the caller had in them is lost.
    vertices.clear();
    indices.clear();
    for (const MapLake& lake : lakes) addLake(terrain, lake, vertices, indices);
    for (const RiverDef& river : rivers) addRiver(river, vertices, indices);
}

}  // namespace bkn
