// The road build's own steps around the mesh build: the junction log, road
// pieces round fallen bridges, town building points and the chunking of the
// mesh set.
//
// Index of this file:
// [SECTION] Junction log
// [SECTION] Road pieces
// [SECTION] Town building points
// [SECTION] Chunks

#include "town/road_build_steps.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "base/polyline.h"
#include "defs/road_geometry.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cstdio>

#include <glm/common.hpp>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Junction log
// ---------------------------------------------------------------------------

std::string roadNodeLogLine(const RoadJunction& junction) {
    // Room for two positions of any float and the kind's name.
    char text[160];
    std::snprintf(text, sizeof(text), "Road node %s at %.0f %.0f:", junctionKindName(junction.kind),
                  double(junction.position.x), double(junction.position.y));
    std::string line = text;
    for (const JunctionLeg& leg : junction.legs) {
        const char    end = leg.end == 0 ? 's' : leg.end == 1 ? 'e' : 'p';
        const int32_t heading = roundToInt(detAtan2(leg.direction.y, leg.direction.x) * 57.2958f);
        std::snprintf(text, sizeof(text), " %zu%c@%d", leg.road, end, int(heading));
        line += text;
    }
    std::snprintf(text, sizeof(text), " (major %d %d)", int(junction.majorA), int(junction.majorB));
    line += text;
    if (junction.seamless) line += " seamless";
    return line;
}

// ---------------------------------------------------------------------------
// [SECTION] Road pieces
// ---------------------------------------------------------------------------

namespace {

// How far a broken deck end reaches into the gap of its fallen bridge, metres.
constexpr float kBrokenDeckReach = 2.0f;
// A stretch must be longer than this to be meshed, metres.
constexpr float kShortestFallenCut = 3.0f;

bool hasFallenSpan(const RoadPath& road) {
    return std::any_of(road.spans.begin(), road.spans.end(), [](const SpanProfile& s) { return s.down; });
}

}  // namespace

std::vector<RoadPiece> roadPiecesForMeshing(const std::vector<RoadPath>& roads) {
    std::vector<RoadPiece> pieces;
    pieces.reserve(roads.size());
    for (const RoadPath& road : roads) {
        if (!hasFallenSpan(road)) {
            pieces.push_back(road);
            continue;
        }
        const std::vector<float> lengths = cumulativeLengths(resamplePolyline(road.points, kRoadSampleStep));
        const float length = lengths.empty() ? 0.0f : lengths.back();
        float       w = 0.0f;
        for (const SpanProfile& span : road.spans) {
            if (!span.down) continue;
            const float end = span.from + kBrokenDeckReach;
            if (end - w > kShortestFallenCut) pieces.push_back(cutRoadPiece(road, w, end));
            w = span.to - kBrokenDeckReach;
        }
        if (length - w > kShortestFallenCut) pieces.push_back(cutRoadPiece(road, w, length));
    }
    return pieces;
}

// ---------------------------------------------------------------------------
// [SECTION] Town building points
// ---------------------------------------------------------------------------

std::vector<MapPoint> townBuildingPoints(const std::vector<TownBuilding>& buildings) {
    // An empty list would make the whole map town ground: a point far off the map marks none.
    if (buildings.empty()) return {{-10000.0f, -10000.0f}};
    std::vector<MapPoint> points;
    points.reserve(buildings.size());
    for (const TownBuilding& b : buildings) points.push_back({b.x, b.z});
    return points;
}

// ---------------------------------------------------------------------------
// [SECTION] Chunks
// ---------------------------------------------------------------------------

int32_t roadChunksPerSide(const Terrain& terrain) {
    const float side = float(std::max(terrain.width, terrain.depth)) * terrain.cellSize;
    return 1 + std::max(0, truncateToInt(side / kRoadChunkSide));
}

namespace {

int32_t roadChunkIndexOf(float metres, int32_t perSide) {
    return std::clamp(truncateToInt(metres / kRoadChunkSide), 0, perSide - 1);
}

// One chunk of a kind: the listed triangles with their vertices renumbered in
// order of first use. `slot` maps a vertex of the kind to its new index and
// `owner` says which chunk set it; both persist across chunks, so neither is cleared.
RoadChunk gatherRoadChunk(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices,
                          const std::vector<uint32_t>& triangles, int32_t cell, std::vector<uint32_t>& slot,
                          std::vector<int32_t>& owner) {
    RoadChunk chunk;
    chunk.cell = cell;
    chunk.indices.reserve(triangles.size() * 3);
    for (const uint32_t first : triangles)
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t v = indices[first + k];
            if (owner[v] != cell) {
                owner[v] = cell;
                slot[v] = uint32_t(chunk.vertices.size());
                chunk.vertices.push_back(vertices[v]);
            }
            chunk.indices.push_back(slot[v]);
        }
    chunk.boxMin = glm::vec3(1e30f);
    chunk.boxMax = glm::vec3(-1e30f);
    for (const MeshVertex& v : chunk.vertices) {
        const glm::vec3 p(v.pos[0], v.pos[1], v.pos[2]);
        chunk.boxMin = glm::min(chunk.boxMin, p);
        chunk.boxMax = glm::max(chunk.boxMax, p);
    }
    return chunk;
}

}  // namespace

std::vector<RoadKindChunks> chunkRoadMeshes(const RoadMeshSet& set, int32_t chunksPerSide) {
    const int32_t n = std::max(1, chunksPerSide);
    std::vector<RoadKindChunks> kinds;
    std::vector<std::vector<uint32_t>> triangles(size_t(n) * size_t(n));  // first index of each, per chunk
    std::vector<uint32_t> slot;
    std::vector<int32_t>  owner;
    for (int32_t kind = 0; kind < kRoadMeshKinds; ++kind) {
        const std::vector<MeshVertex>& vertices = set.vertices[size_t(kind)];
        const std::vector<uint32_t>&   indices = set.indices[size_t(kind)];
        if (vertices.empty()) continue;
        RoadKindChunks& out = kinds.emplace_back();
        out.kind = kind;
        for (std::vector<uint32_t>& list : triangles) list.clear();
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            // A triangle naming a vertex the kind does not have is left out rather than read past the list.
            if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() ||
                indices[t + 2] >= vertices.size())
                continue;
            const MeshVertex& v = vertices[indices[t]];
            const int32_t     cell = roadChunkIndexOf(v.pos[0], n) + n * roadChunkIndexOf(v.pos[2], n);
            triangles[size_t(cell)].push_back(uint32_t(t));
        }
        slot.assign(vertices.size(), 0);
        owner.assign(vertices.size(), -1);
        for (int32_t cell = 0; cell < n * n; ++cell) {
            if (triangles[size_t(cell)].empty()) continue;
            out.chunks.push_back(gatherRoadChunk(vertices, indices, triangles[size_t(cell)], cell, slot, owner));
        }
    }
    return kinds;
}

}  // namespace bkn
