// Ground surfaces and the polygon routines they need.
//
// Index of this file:
// [SECTION] Polygon routines
// [SECTION] Surface vertices
// [SECTION] Draped over the lot polygon
// [SECTION] Simplified height grid
// [SECTION] Ground surfaces

#include "town/ground_surfaces.h"

#include "base/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// Grid cells of a surface, metres.
constexpr float kSurfaceCell = 2.0f;
// How far the simplified grid may stray from the ground before a finer step is tried.
constexpr float kSurfaceTolerance = 0.03f;
// Ear-clipping scans before giving up on a polygon that has no proper ears left.
constexpr int32_t kMaxEarSteps = 4096;

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Polygon routines
// ---------------------------------------------------------------------------

std::vector<int32_t> gridSteps(int32_t n, int32_t s) {
    // A step below 1 would never reach n.
    const int64_t        step = std::max<int64_t>(s, 1);
    std::vector<int32_t> steps;
    for (int64_t i = 0; i < n; i += step) steps.push_back(int32_t(i));
    steps.push_back(n);
    return steps;
}

namespace {

// One Sutherland-Hodgman pass against an axis plane; keeps the side where
// sign x (coordinate - plane) >= 0.
std::vector<MapPoint> clipAgainstPlane(const std::vector<MapPoint>& polygon, bool alongX, float plane, float sign) {
    std::vector<MapPoint> out;
    const size_t          n = polygon.size();
    out.reserve(n + 2);
    const auto coordinate = [&](const MapPoint& p) { return alongX ? p.x : p.z; };
    const auto inside = [&](const MapPoint& p) { return sign * (coordinate(p) - plane) >= 0.0f; };
    for (size_t i = 0; i < n; ++i) {
        const MapPoint& p = polygon[i];
        const MapPoint& q = polygon[(i + 1) % n];
        const bool      pIn = inside(p);
        if (pIn) out.push_back(p);
        if (pIn != inside(q)) {
            const float t = (plane - coordinate(p)) / (coordinate(q) - coordinate(p));
            // The crossing lies on the plane exactly, so that neighbouring cells share their edge points.
            if (alongX) out.push_back({plane, p.z + t * (q.z - p.z)});
            else out.push_back({p.x + t * (q.x - p.x), plane});
        }
    }
    return out;
}

// Twice the signed area; positive when the corners run counter-clockwise in x z.
float signedAreaTwice(const std::vector<MapPoint>& polygon) {
    float        sum = 0.0f;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const MapPoint& a = polygon[i];
        const MapPoint& b = polygon[(i + 1) % n];
        sum += a.x * b.z - a.z * b.x;
    }
    return sum;
}

// Which side of the edge from a to b the point lies on: >= 0 on the left or on it.
float edgeSide(const MapPoint& a, const MapPoint& b, const MapPoint& p) {
    return (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
}

bool isEar(const std::vector<MapPoint>& corners, size_t k) {
    const size_t    n = corners.size();
    const MapPoint& b = corners[(k + n - 1) % n];
    const MapPoint& c = corners[k];
    const MapPoint& d = corners[(k + 1) % n];
    if ((d.z - b.z) * (c.x - b.x) - (d.x - b.x) * (c.z - b.z) <= 1e-6f) return false;
    for (const MapPoint& p : corners) {
        if (p == b || p == c || p == d) continue;
        if (edgeSide(b, c, p) >= 0.0f && edgeSide(c, d, p) >= 0.0f && edgeSide(d, b, p) >= 0.0f) return false;
    }
    return true;
}

}  // namespace

std::vector<MapPoint> clipToRect(const std::vector<MapPoint>& polygon, MapPoint min, MapPoint max) {
    std::vector<MapPoint> clipped = polygon;
    if (!clipped.empty()) clipped = clipAgainstPlane(clipped, true, min.x, 1.0f);
    if (!clipped.empty()) clipped = clipAgainstPlane(clipped, true, max.x, -1.0f);
    if (!clipped.empty()) clipped = clipAgainstPlane(clipped, false, min.z, 1.0f);
    if (!clipped.empty()) clipped = clipAgainstPlane(clipped, false, max.z, -1.0f);
    return clipped;
}

std::vector<std::array<MapPoint, 3>> triangulatePolygon(const std::vector<MapPoint>& polygon) {
    std::vector<std::array<MapPoint, 3>> triangles;
    std::vector<MapPoint>                corners = polygon;
    if (signedAreaTwice(corners) < 0.0f) std::reverse(corners.begin(), corners.end());
    for (int32_t step = 0; step < kMaxEarSteps && corners.size() >= 4; ++step) {
        const size_t n = corners.size();
        size_t       ear = n;
        for (size_t k = 0; k < n && ear == n; ++k)
            if (isEar(corners, k)) ear = k;
        if (ear == n) break;
        triangles.push_back({corners[(ear + n - 1) % n], corners[ear], corners[(ear + 1) % n]});
        corners.erase(corners.begin() + std::ptrdiff_t(ear));
    }
    if (corners.size() == 3) triangles.push_back({corners[0], corners[1], corners[2]});
    return triangles;
}

// ---------------------------------------------------------------------------
// [SECTION] Surface vertices
// ---------------------------------------------------------------------------

namespace {

// What every vertex of one surface shares.
struct SurfaceLayer {
    TownBuildContext&   context;
    const TownMaterial& material;
    glm::vec2           uvOffset;
    bool                axisSwap = false;
    bool                flip = false;
    float               lift = 0.0f;

    glm::vec2 uvAt(float x, float z) const {
        const float primary = axisSwap ? z : x;
        const float secondary = axisSwap ? x : z;
        const float v = (secondary - uvOffset.y) / 6.0f;
        return {(primary - uvOffset.x) / 12.0f, flip ? -v : v};
    }

    // A vertex over the local point, ground - base + lift high; ground is that
    // height above the base when the caller has it already.
    uint32_t addAt(float x, float z, float ground) const {
        TownMeshBuilder&         builder = *context.builder;
        const TownHeightSampler& sampler = *context.sampler;
        const glm::vec3          world = builder.toWorld({x, 0.0f, z});
        const float              c = sampler.cell;
        // The terrain's own normal, in world terms, turned back into the local frame.
        const glm::vec3 n{sampler.heightAt(world.x - c, world.z) - sampler.heightAt(world.x + c, world.z), 2.0f * c,
                          sampler.heightAt(world.x, world.z - c) - sampler.heightAt(world.x, world.z + c)};
        const glm::vec3 local{n.x * builder.cosYaw - n.z * builder.sinYaw, n.y,
                              n.x * builder.sinYaw + n.z * builder.cosYaw};
        return builder.addVertex({x, ground + lift, z}, local, uvAt(x, z), material);
    }

    uint32_t addAt(float x, float z) const { return addAt(x, z, context.groundAt(x, z)); }
};

// How many 2 m steps from start it takes to reach end (at least 0).
int32_t stepsBetween(float start, float end) {
    const float steps = std::ceil((end - start) / kSurfaceCell);
    return steps > 0.0f ? truncateHeld(steps) : 0;
}

// ---------------------------------------------------------------------------
// [SECTION] Draped over the lot polygon
// ---------------------------------------------------------------------------

void drapeOverLotPolygon(const SurfaceLayer& layer, float x0, float z0, float x1, float z1) {
    for (const std::array<MapPoint, 3>& triangle : layer.context.lotTriangles) {
        const std::vector<MapPoint> piece = clipToRect({triangle.begin(), triangle.end()}, {x0, z0}, {x1, z1});
        if (piece.size() < 3) continue;
        MapPoint lo = piece[0], hi = piece[0];
        for (const MapPoint& p : piece) {
            lo = {std::min(lo.x, p.x), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.z, p.z)};
        }
        // Whole cells of the local grid, counted so that the runs end however large the bounds.
        const float   startX = kSurfaceCell * std::floor(lo.x / kSurfaceCell);
        const float   startZ = kSurfaceCell * std::floor(lo.z / kSurfaceCell);
        const int32_t columns = stepsBetween(startX, hi.x);
        const int32_t rows = stepsBetween(startZ, hi.z);
        for (int32_t row = 0; row < rows; ++row) {
            const float z = startZ + kSurfaceCell * float(row);
            for (int32_t column = 0; column < columns; ++column) {
                const float                 x = startX + kSurfaceCell * float(column);
                const std::vector<MapPoint> cell =
                    clipToRect(piece, {x, z}, {x + kSurfaceCell, z + kSurfaceCell});
                if (cell.size() < 3) continue;
                uint32_t first = 0;
                for (size_t i = 0; i < cell.size(); ++i) {
                    const uint32_t index = layer.addAt(cell[i].x, cell[i].z);
                    if (i == 0) first = index;
                }
                for (uint32_t i = 2; i < cell.size(); ++i)
                    layer.context.builder->addTriangle(first, first + i, first + i - 1);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Simplified height grid
// ---------------------------------------------------------------------------

// Ground heights at the grid points of a surface, row by row.
struct SurfaceSamples {
    int32_t            columns = 0;  // cells across; one more point per row
    std::vector<float> heights;

    float at(int32_t i, int32_t j) const { return heights[size_t(j) * size_t(columns + 1) + size_t(i)]; }
};

// Whether the two triangles of every coarse cell stay within the tolerance of every sample inside it.
bool coarseGridFits(const SurfaceSamples& g, const std::vector<int32_t>& columns, const std::vector<int32_t>& rows) {
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        const int32_t r0 = rows[r], r1 = rows[r + 1];
        for (size_t c = 0; c + 1 < columns.size(); ++c) {
            const int32_t c0 = columns[c], c1 = columns[c + 1];
            const float   g00 = g.at(c0, r0), g10 = g.at(c1, r0), g01 = g.at(c0, r1), g11 = g.at(c1, r1);
            for (int32_t j = r0; j <= r1; ++j)
                for (int32_t i = c0; i <= c1; ++i) {
                    const float a = float(i - c0) / float(c1 - c0);
                    const float b = float(j - r0) / float(r1 - r0);
                    const float flat = a <= b ? g00 + b * (g01 - g00) + a * (g11 - g01)
                                              : g00 + a * (g10 - g00) + b * (g11 - g10);
                    if (!(std::abs(flat - g.at(i, j)) < kSurfaceTolerance)) return false;
                }
        }
    }
    return true;
}

void laySimplifiedGrid(const SurfaceLayer& layer, float x0, float z0, float x1, float z1) {
    const int32_t nx = std::max(1, stepsBetween(x0, x1));
    const int32_t nz = std::max(1, stepsBetween(z0, z1));
    const auto    pointX = [&](int32_t i) { return x0 + (x1 - x0) * float(i) / float(nx); };
    const auto    pointZ = [&](int32_t j) { return z0 + (z1 - z0) * float(j) / float(nz); };

    SurfaceSamples g;
    g.columns = nx;
    g.heights.reserve(size_t(nx + 1) * size_t(nz + 1));
    for (int32_t j = 0; j <= nz; ++j)
        for (int32_t i = 0; i <= nx; ++i) g.heights.push_back(layer.context.groundAt(pointX(i), pointZ(j)));

    // One step for the whole rectangle; near an exclusion the full grid lets
    // the per-triangle test trim the surface finely.
    std::vector<int32_t> columns = gridSteps(nx, 1);
    std::vector<int32_t> rows = gridSteps(nz, 1);
    if (!layer.context.builder->nearExclusion(x0, z0, x1, z1)) {
        for (const int32_t s : {8, 4, 2}) {
            std::vector<int32_t> coarseColumns = gridSteps(nx, s);
            std::vector<int32_t> coarseRows = gridSteps(nz, s);
            if (coarseGridFits(g, coarseColumns, coarseRows)) {
                columns = std::move(coarseColumns);
                rows = std::move(coarseRows);
                break;
            }
        }
    }

    const size_t          across = columns.size();
    std::vector<uint32_t> index;
    index.reserve(across * rows.size());
    for (const int32_t j : rows)
        for (const int32_t i : columns) index.push_back(layer.addAt(pointX(i), pointZ(j), g.at(i, j)));
    TownMeshBuilder& builder = *layer.context.builder;
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (size_t c = 0; c + 1 < across; ++c) {
            const uint32_t A = index[r * across + c], B = index[r * across + c + 1];
            const uint32_t C = index[(r + 1) * across + c], D = index[(r + 1) * across + c + 1];
            builder.addTriangle(A, C, D);
            builder.addTriangle(A, D, B);
        }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Ground surfaces
// ---------------------------------------------------------------------------

void layGroundSurface(TownBuildContext& context, float x0, float z0, float x1, float z1, float lift,
                      const TownMaterial& material, glm::vec2 uvOffset, bool axisSwap, bool flip, bool mask) {
    if (!(x1 - x0 >= 0.05f) || !(z1 - z0 >= 0.05f)) return;
    TownMeshBuilder&   builder = *context.builder;
    const SurfaceLayer layer{context, material, uvOffset, axisSwap, flip, lift};
    const glm::vec2    keptOrigin = builder.uvOrigin;
    const glm::vec2    corner = layer.uvAt(x0, z0);
    builder.uvOrigin = {std::floor(corner.x), std::floor(corner.y)};

    // A drawn lot whose polygon left no triangles gets no surface rather than its whole rectangle.
    if (!context.lotPolygon.empty() || !context.lotTriangles.empty()) drapeOverLotPolygon(layer, x0, z0, x1, z1);
    else laySimplifiedGrid(layer, x0, z0, x1, z1);

    if (mask) context.maskCoveredCells(x0, z0, x1, z1);
    builder.uvOrigin = keptOrigin;
}

}  // namespace bkn
