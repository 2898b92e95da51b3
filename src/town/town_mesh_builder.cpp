// The town mesh emitters and the tile quantisation.
//
// Index of this file:
// [SECTION] Frames and vertices
// [SECTION] Triangles, polygons, bands and boxes
// [SECTION] Exclusions
// [SECTION] Tile quantisation

#include "town/town_mesh_builder.h"

#include "base/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Frames and vertices
// ---------------------------------------------------------------------------

glm::vec3 TownMeshBuilder::toWorld(const glm::vec3& p) const {
    return {p.x * cosYaw + p.z * sinYaw + originX, p.y + baseHeight, p.z * cosYaw - p.x * sinYaw + originZ};
}

glm::vec3 TownMeshBuilder::turnToWorld(const glm::vec3& d) const {
    return {d.x * cosYaw + d.z * sinYaw, d.y, d.z * cosYaw - d.x * sinYaw};
}

glm::vec2 TownMeshBuilder::toLocal(float worldX, float worldZ) const {
    const float dx = worldX - originX, dz = worldZ - originZ;
    return {dx * cosYaw - dz * sinYaw, dx * sinYaw + dz * cosYaw};
}

uint32_t TownMeshBuilder::addVertex(const glm::vec3& position, const glm::vec3& normal, glm::vec2 uv,
                                    const TownMaterial& material) {
    const glm::vec3 world = toWorld(position);
    glm::vec3       n = turnToWorld(normal);
    const float     length = glm::length(n);
    if (length > 0.0f) n /= length;

    TownVertex vertex;
    vertex.normal = packSnorm10x3(n.x, n.y, n.z);
    const float alpha = layered && material.layer >= 0 ? float(material.layer) / 255.0f : 1.0f;
    vertex.color = packRgba8(material.colour.r, material.colour.g, material.colour.b, alpha);
    vertex.uv[0] = floatToHalf(uv.x - uvOrigin.x);
    vertex.uv[1] = floatToHalf(uv.y - uvOrigin.y);

    mesh->boundsMin = glm::min(mesh->boundsMin, world);
    mesh->boundsMax = glm::max(mesh->boundsMax, world);
    mesh->vertices.push_back(vertex);
    positions->push_back(world);
    return uint32_t(mesh->vertices.size() - 1);
}

// ---------------------------------------------------------------------------
// [SECTION] Triangles, polygons, bands and boxes
// ---------------------------------------------------------------------------

namespace {

bool strictlyInside(const WorldRect& r, float x, float z, float margin) {
    return x > r.minX - margin && x < r.maxX + margin && z > r.minZ - margin && z < r.maxZ + margin;
}

// The polygon normal: from the first three corners, plus the next triangle's
// when there is a fourth corner.
glm::vec3 polygonNormal(std::span<const glm::vec3> corners) {
    const glm::vec3 e1 = corners[1] - corners[0];
    const glm::vec3 e2 = corners[2] - corners[0];
    glm::vec3       n = glm::cross(e1, e2);
    if (corners.size() >= 4) n += glm::cross(e2, corners[3] - corners[0]);
    return n;
}

}  // namespace

void TownMeshBuilder::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    const std::vector<glm::vec3>& p = *positions;
    if (!exclusionRects.empty() || (polygonSwitch && !exclusionPolygons.empty())) {
        const float cx = (p[a].x + p[b].x + p[c].x) / 3.0f;
        const float cz = (p[a].z + p[b].z + p[c].z) / 3.0f;
        for (const WorldRect& r : exclusionRects) {
            if (strictlyInside(r, cx, cz, 0.3f)) return;
            for (const uint32_t corner : {a, b, c})
                if (strictlyInside(r, p[corner].x, p[corner].z, 0.0f)) return;
        }
        if (polygonSwitch)
            for (const MapArea& area : exclusionPolygons)
                if (area.points.size() >= 3 && pointInPolygon({cx, cz}, area.points)) return;
    }
    std::vector<uint32_t>& list = detail ? *detailIndices : *mainIndices;
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
}

namespace {

void emitFan(TownMeshBuilder& builder, std::span<const glm::vec3> corners, std::span<const glm::vec2> uvs,
             const TownMaterial& material, const glm::vec3& normal, bool reversed) {
    const glm::vec2 keptOrigin = builder.uvOrigin;
    builder.uvOrigin = {std::floor(uvs[0].x), std::floor(uvs[0].y)};
    uint32_t first = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const uint32_t index = builder.addVertex(corners[i], normal, uvs[i], material);
        if (i == 0) first = index;
    }
    builder.uvOrigin = keptOrigin;
    for (uint32_t i = 2; i < corners.size(); ++i) {
        if (reversed) builder.addTriangle(first, first + i, first + i - 1);
        else builder.addTriangle(first, first + i - 1, first + i);
    }
}

}  // namespace

void TownMeshBuilder::addPolygon(std::span<const glm::vec3> corners, std::span<const glm::vec2> uvs,
                                 const TownMaterial& material) {
    if (corners.size() < 3 || uvs.size() < corners.size()) return;
    const glm::vec3 n = polygonNormal(corners);
    if (glm::dot(n, n) < 1e-12f) return;
    emitFan(*this, corners, uvs, material, glm::normalize(n), false);
}

void TownMeshBuilder::addPolygonFacing(const glm::vec3& direction, std::span<const glm::vec3> corners,
                                       std::span<const glm::vec2> uvs, const TownMaterial& material) {
    if (corners.size() < 3 || uvs.size() < corners.size()) return;
    const glm::vec3 n = polygonNormal(corners);
    if (glm::dot(n, n) < 1e-12f) return;
    if (glm::dot(n, direction) >= 0.0f) emitFan(*this, corners, uvs, material, glm::normalize(n), false);
    else emitFan(*this, corners, uvs, material, -glm::normalize(n), true);
}

void TownMeshBuilder::addWallBand(glm::vec2 a, glm::vec2 b, float bottom, float top, float uA, float uB,
                                  float storeyBase, float storeyScale, const TownMaterial& material) {
    const auto v = [&](float height) { return 1.0f - (height - storeyBase) / (6.0f * storeyScale); };
    const std::array<glm::vec3, 4> corners = {glm::vec3(a.x, bottom, a.y), glm::vec3(b.x, bottom, b.y),
                                              glm::vec3(b.x, top, b.y), glm::vec3(a.x, top, a.y)};
    const std::array<glm::vec2, 4> uvs = {glm::vec2(uA, v(bottom)), glm::vec2(uB, v(bottom)), glm::vec2(uB, v(top)),
                                          glm::vec2(uA, v(top))};
    addPolygon(corners, uvs, material);
}

void TownMeshBuilder::addBox(const glm::vec3& P, const glm::vec3& Q, const TownMaterial& material, uint32_t faces) {
    // Each face's corners wound counter-clockwise seen from outside; u grows to
    // the right seen from outside on the sides.
    const auto side = [&](uint32_t bit, std::array<glm::vec3, 4> c, auto uOf) {
        if ((faces & bit) == 0) return;
        std::array<glm::vec2, 4> uvs;
        for (size_t i = 0; i < 4; ++i) uvs[i] = {uOf(c[i]), -c[i].y / 6.0f};
        addPolygon(c, uvs, material);
    };
    side(kFacePlusX, {glm::vec3(Q.x, P.y, Q.z), {Q.x, P.y, P.z}, {Q.x, Q.y, P.z}, {Q.x, Q.y, Q.z}},
         [](const glm::vec3& p) { return -p.z / 12.0f; });
    side(kFaceMinusX, {glm::vec3(P.x, P.y, P.z), {P.x, P.y, Q.z}, {P.x, Q.y, Q.z}, {P.x, Q.y, P.z}},
         [](const glm::vec3& p) { return p.z / 12.0f; });
    side(kFacePlusZ, {glm::vec3(P.x, P.y, Q.z), {Q.x, P.y, Q.z}, {Q.x, Q.y, Q.z}, {P.x, Q.y, Q.z}},
         [](const glm::vec3& p) { return p.x / 12.0f; });
    side(kFaceMinusZ, {glm::vec3(Q.x, P.y, P.z), {P.x, P.y, P.z}, {P.x, Q.y, P.z}, {Q.x, Q.y, P.z}},
         [](const glm::vec3& p) { return -p.x / 12.0f; });
    const auto flat = [&](uint32_t bit, std::array<glm::vec3, 4> c) {
        if ((faces & bit) == 0) return;
        std::array<glm::vec2, 4> uvs;
        for (size_t i = 0; i < 4; ++i) uvs[i] = {c[i].x / 12.0f, c[i].z / 6.0f};
        addPolygon(c, uvs, material);
    };
    flat(kFaceTop, {glm::vec3(P.x, Q.y, P.z), {P.x, Q.y, Q.z}, {Q.x, Q.y, Q.z}, {Q.x, Q.y, P.z}});
    flat(kFaceBottom, {glm::vec3(P.x, P.y, P.z), {Q.x, P.y, P.z}, {Q.x, P.y, Q.z}, {P.x, P.y, Q.z}});
}

// ---------------------------------------------------------------------------
// [SECTION] Exclusions
// ---------------------------------------------------------------------------

bool TownMeshBuilder::nearExclusion(float x0, float z0, float x1, float z1) const {
    const bool polygons = polygonSwitch && !exclusionPolygons.empty();
    if (exclusionRects.empty() && !polygons) return false;
    WorldRect box;
    for (const glm::vec2 corner : {glm::vec2(x0, z0), glm::vec2(x1, z0), glm::vec2(x0, z1), glm::vec2(x1, z1)}) {
        const glm::vec3 w = toWorld({corner.x, 0.0f, corner.y});
        box.minX = std::min(box.minX, w.x);
        box.maxX = std::max(box.maxX, w.x);
        box.minZ = std::min(box.minZ, w.z);
        box.maxZ = std::max(box.maxZ, w.z);
    }
    const auto overlaps = [&](const WorldRect& r) {
        return box.minX < r.maxX + 1.0f && box.maxX > r.minX - 1.0f && box.minZ < r.maxZ + 1.0f &&
               box.maxZ > r.minZ - 1.0f;
    };
    for (const WorldRect& r : exclusionRects)
        if (overlaps(r)) return true;
    if (polygons)
        for (const MapArea& area : exclusionPolygons) {
            WorldRect bounds;
            for (const MapPoint& p : area.points) {
                bounds.minX = std::min(bounds.minX, p.x);
                bounds.maxX = std::max(bounds.maxX, p.x);
                bounds.minZ = std::min(bounds.minZ, p.z);
                bounds.maxZ = std::max(bounds.maxZ, p.z);
            }
            if (!area.points.empty() && overlaps(bounds)) return true;
        }
    return false;
}

bool TownMeshBuilder::inExclusionRect(float worldX, float worldZ, float margin) const {
    for (const WorldRect& r : exclusionRects)
        if (strictlyInside(r, worldX, worldZ, margin)) return true;
    return false;
}

bool TownMeshBuilder::inExclusionPolygon(float worldX, float worldZ) const {
    for (const MapArea& area : exclusionPolygons)
        if (area.points.size() >= 3 && pointInPolygon({worldX, worldZ}, area.points)) return true;
    return false;
}

bool pointInPolygon(glm::vec2 point, std::span<const MapPoint> corners) {
    bool inside = false;
    const size_t n = corners.size();
    for (size_t j = 0, i = n - 1; j < n; i = j++) {
        const MapPoint& a = corners[i];
        const MapPoint& b = corners[j];
        if ((a.z > point.y) != (b.z > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.z) / (b.z - a.z) + a.x)
            inside = !inside;
    }
    return inside;
}

// ---------------------------------------------------------------------------
// [SECTION] Tile quantisation
// ---------------------------------------------------------------------------

void finishTownTile(TownTileMesh& tile, std::span<const glm::vec3> positions, std::span<const uint32_t> mainIndices,
                    std::span<const uint32_t> detailIndices) {
    tile.indices.clear();
    tile.mainCount = 0;
    if (tile.vertices.empty()) return;
    const glm::vec3 centre = glm::floor((tile.boundsMin + tile.boundsMax) / 2.0f);
    const glm::vec3 half = glm::max(centre - tile.boundsMin, tile.boundsMax - centre);
    const float     scale = std::max(std::max(half.x, std::max(half.y, half.z)) / 32000.0f, 1.0f / 128.0f);
    tile.centre = centre;
    tile.scale = scale;
    for (size_t i = 0; i < tile.vertices.size() && i < positions.size(); ++i)
        for (int axis = 0; axis < 3; ++axis) {
            const int32_t q = roundToInt((positions[i][axis] - centre[axis]) / scale);
            tile.vertices[i].pos[axis] = int16_t(std::clamp(q, -32768, 32767));
        }
    tile.indices.reserve(mainIndices.size() + detailIndices.size());
    tile.indices.assign(mainIndices.begin(), mainIndices.end());
    tile.indices.insert(tile.indices.end(), detailIndices.begin(), detailIndices.end());
    tile.mainCount = int32_t(mainIndices.size());
}

}  // namespace bkn
