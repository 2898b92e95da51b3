#include "terrain/terrain_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "data/scenery_defs.h"
#include "terrain/ground_cover.h"

// Sections:
//   [vertices]   one mesh vertex, its minimap colour and grass byte
//   [chunks]     chunk steps, index lists and skirts
//   [builders]   buildTerrainMesh, rewriteTerrainVertices, updateTerrainMeshRect
//   [mesh]       TerrainMesh members: rewrites, drawn height, levels, draw ranges

namespace bkn {

namespace {

// ============================================================================
// [vertices]
// ============================================================================

struct BuiltVertex {
    MeshVertex vertex;
    uint8_t    rgba[4] = {0, 0, 0, 255};
    uint8_t    grass = 0;
};

uint8_t unitByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

BuiltVertex buildVertex(const Terrain& terrain, const std::vector<float>& relief, const CoverWeights& w,
                        float outside, int32_t col, int32_t row, const GroundColours& colours) {
    BuiltVertex out;
    MeshVertex& v = out.vertex;
    const glm::vec3 n = gridVertexNormal(relief, terrain.width, terrain.depth, terrain.cellSize, col, row);
    v.pos[0] = static_cast<float>(col) * terrain.cellSize;
    v.pos[1] = relief[static_cast<size_t>(terrain.vertexIndex(col, row))];
    v.pos[2] = static_cast<float>(row) * terrain.cellSize;
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
    v.weights[0] = w.grass;
    v.weights[1] = w.dirt;
    v.weights[2] = w.rock;
    v.weights[3] = w.mud;
    v.extra[0] = w.ledge;
    v.extra[1] = w.cavity;
    v.outside[0] = outside;

    out.grass = unitByte((1.0f - w.ledge) * w.grass);

    glm::vec3 colour;
    if (terrain.groundVertexHeight(col, row) < terrain.vertexWaterLevel(col, row)) {
        colour = glm::vec3(0.2f, 0.33f, 0.42f);
    } else {
        static const glm::vec3 kSun = glm::normalize(glm::vec3(-0.45f, 0.8f, -0.35f));
        const float light = 0.75f + 0.35f * glm::dot(n, kSun);
        const float e = w.ledge;
        colour = light * (w.grass * (1.0f - e) * colours[0] + w.dirt * (1.0f - e) * colours[1] +
                          w.rock * colours[2] + w.mud * colours[3] + (w.grass + w.dirt) * e * colours[4]);
    }
    out.rgba[0] = unitByte(colour.r);
    out.rgba[1] = unitByte(colour.g);
    out.rgba[2] = unitByte(colour.b);
    return out;
}

bool gridFits(const Terrain& terrain) {
    return terrain.width >= 0 && terrain.depth >= 0 &&
           terrain.heights.size() == static_cast<size_t>(terrain.vertexCount());
}

// ============================================================================
// [chunks]
// ============================================================================

struct ChunkSpan {
    int32_t x0, z0, cw, ch;
};

ChunkSpan chunkSpan(int32_t width, int32_t depth, int32_t cx, int32_t cz) {
    const int32_t x0 = kTerrainChunkCells * cx;
    const int32_t z0 = kTerrainChunkCells * cz;
    return {x0, z0, std::min(kTerrainChunkCells, width - x0), std::min(kTerrainChunkCells, depth - z0)};
}

// Appends the skirt copy of a vertex on first use.
uint32_t skirtCopy(uint32_t vertex, std::vector<MeshVertex>& vertices, std::vector<int32_t>& skirtOf) {
    if (skirtOf[vertex] < 0) {
        MeshVertex copy = vertices[vertex];
        copy.pos[1] -= kSkirtDrop;
        skirtOf[vertex] = static_cast<int32_t>(vertices.size());
        vertices.push_back(copy);
    }
    return static_cast<uint32_t>(skirtOf[vertex]);
}

// Both faces of the skirt under the edge p-q.
void appendSkirt(uint32_t p, uint32_t q, std::vector<MeshVertex>& vertices, std::vector<int32_t>& skirtOf,
                 std::vector<uint32_t>& indices) {
    const uint32_t P = skirtCopy(p, vertices, skirtOf);
    const uint32_t Q = skirtCopy(q, vertices, skirtOf);
    indices.insert(indices.end(), {p, P, Q, p, Q, q, p, Q, P, p, q, Q});
}

void appendChunkLevel(const ChunkSpan& span, int32_t m, int32_t width, std::vector<MeshVertex>& vertices,
                      std::vector<int32_t>& skirtOf, std::vector<uint32_t>& indices) {
    const auto at = [width](int32_t col, int32_t row) {
        return static_cast<uint32_t>(col) + static_cast<uint32_t>(width + 1) * static_cast<uint32_t>(row);
    };
    const int32_t x1 = span.x0 + span.cw;
    const int32_t z1 = span.z0 + span.ch;
    for (int32_t z = span.z0; z < z1; z += m) {
        for (int32_t x = span.x0; x < x1; x += m) {
            const uint32_t a = at(x, z);
            indices.insert(indices.end(), {a, at(x, z + m), at(x + m, z + m), a, at(x + m, z + m), at(x + m, z)});
        }
    }
    for (int32_t x = span.x0; x < x1; x += m) appendSkirt(at(x, span.z0), at(x + m, span.z0), vertices, skirtOf, indices);
    for (int32_t x = span.x0; x < x1; x += m) appendSkirt(at(x, z1), at(x + m, z1), vertices, skirtOf, indices);
    for (int32_t z = span.z0; z < z1; z += m) appendSkirt(at(span.x0, z), at(span.x0, z + m), vertices, skirtOf, indices);
    for (int32_t z = span.z0; z < z1; z += m) appendSkirt(at(x1, z), at(x1, z + m), vertices, skirtOf, indices);
}

}  // namespace

int32_t terrainChunkStep(int32_t lod, int32_t chunkCells, int32_t chunkRows) {
    int32_t m = 1 << std::clamp(lod, 0, kTerrainLods - 1);
    while (m > 1 && (chunkCells % m != 0 || chunkRows % m != 0)) m /= 2;
    return m;
}

// ============================================================================
// [builders]
// ============================================================================

void buildTerrainMesh(const Terrain& terrain, const std::vector<float>& relief, const CliffSettings& settings,
                      TerrainMesh& mesh, std::vector<uint8_t>& minimap, const GroundColours& colours,
                      std::vector<uint8_t>* grassMask, const std::vector<CoverWeights>* cover,
                      const std::vector<float>* outside) {
    mesh.clear();
    minimap.clear();
    if (grassMask) grassMask->clear();
    if (!gridFits(terrain)) return;
    const int32_t width = terrain.width;
    const int32_t depth = terrain.depth;
    const size_t  count = static_cast<size_t>(terrain.vertexCount());
    // A relief of the wrong size would be read out of bounds; the bare ground stands in.
    const std::vector<float>& heights = relief.size() == count ? relief : terrain.heights;
    std::vector<CoverWeights> baked;
    if (!cover || cover->size() != count) {
        baked = bakeGroundCover(terrain, heights, settings);
        cover = &baked;
    }
    const bool useOutside = outside && outside->size() == count;

    std::vector<MeshVertex> vertices(count);
    minimap.assign(count * 4, 0);
    if (grassMask) grassMask->assign(count, 0);
    for (int32_t row = 0; row <= depth; ++row) {
        for (int32_t col = 0; col <= width; ++col) {
            const size_t      i = static_cast<size_t>(terrain.vertexIndex(col, row));
            const BuiltVertex b = buildVertex(terrain, heights, (*cover)[i], useOutside ? (*outside)[i] : 0.0f, col,
                                              row, colours);
            vertices[i] = b.vertex;
            std::copy(b.rgba, b.rgba + 4, minimap.begin() + static_cast<std::ptrdiff_t>(i * 4));
            if (grassMask) (*grassMask)[i] = b.grass;
        }
    }

    mesh.gridSize[0] = width;
    mesh.gridSize[1] = depth;
    mesh.skirtOf.assign(count, -1);
    std::vector<uint32_t> indices;
    const int32_t across = (width + kTerrainChunkCells - 1) / kTerrainChunkCells;
    const int32_t down = (depth + kTerrainChunkCells - 1) / kTerrainChunkCells;
    for (int32_t cz = 0; cz < down; ++cz) {
        for (int32_t cx = 0; cx < across; ++cx) {
            const ChunkSpan span = chunkSpan(width, depth, cx, cz);
            TerrainChunk chunk;
            const MeshVertex& corner = vertices[static_cast<size_t>(terrain.vertexIndex(span.x0, span.z0))];
            std::copy(corner.pos, corner.pos + 3, chunk.boundsMin);
            std::copy(corner.pos, corner.pos + 3, chunk.boundsMax);
            for (int32_t row = span.z0; row <= span.z0 + span.ch; ++row) {
                for (int32_t col = span.x0; col <= span.x0 + span.cw; ++col) {
                    const MeshVertex& v = vertices[static_cast<size_t>(terrain.vertexIndex(col, row))];
                    for (int k = 0; k < 3; ++k) {
                        chunk.boundsMin[k] = std::min(chunk.boundsMin[k], v.pos[k]);
                        chunk.boundsMax[k] = std::max(chunk.boundsMax[k], v.pos[k]);
                    }
                }
            }
            chunk.boundsMin[1] -= kSkirtDrop;
            for (int32_t lod = 0; lod < kTerrainLods; ++lod) {
                chunk.firstIndex[lod] = static_cast<int32_t>(indices.size());
                appendChunkLevel(span, terrainChunkStep(lod, span.cw, span.ch), width, vertices, mesh.skirtOf,
                                 indices);
                chunk.indexCount[lod] = static_cast<int32_t>(indices.size()) - chunk.firstIndex[lod];
            }
            mesh.chunks.push_back(chunk);
        }
    }
    mesh.gpu.upload(std::move(vertices), std::move(indices));
    mesh.chunkLod.assign(mesh.chunks.size(), 0);
    mesh.chunkVisible.assign(mesh.chunks.size(), 1);
}

namespace {

// The rectangle cut to the grid; false when nothing is left.
bool cutToGrid(const Terrain& terrain, VertexCoord& first, VertexCoord& last) {
    first.col = std::max(first.col, 0);
    first.row = std::max(first.row, 0);
    last.col = std::min(last.col, terrain.width);
    last.row = std::min(last.row, terrain.depth);
    return first.col <= last.col && first.row <= last.row;
}

bool meshMatches(const Terrain& terrain, const TerrainMesh& mesh) {
    return mesh.gridSize[0] == terrain.width && mesh.gridSize[1] == terrain.depth;
}

}  // namespace

void rewriteTerrainVertices(const Terrain& terrain, const std::vector<float>& relief,
                            const std::vector<CoverWeights>& cover, const std::vector<float>& outside,
                            VertexCoord first, VertexCoord last, TerrainMesh& mesh, std::vector<uint8_t>& minimap,
                            std::vector<uint8_t>& grassMask, const GroundColours& colours) {
    if (!gridFits(terrain) || !cutToGrid(terrain, first, last)) return;
    const size_t count = static_cast<size_t>(terrain.vertexCount());
    if (relief.size() != count || cover.size() != count) return;
    const bool useOutside = outside.size() == count;
    const bool writeMesh = meshMatches(terrain, mesh);
    std::vector<MeshVertex> row(static_cast<size_t>(last.col - first.col + 1));
    for (int32_t r = first.row; r <= last.row; ++r) {
        for (int32_t c = first.col; c <= last.col; ++c) {
            const size_t      i = static_cast<size_t>(terrain.vertexIndex(c, r));
            const BuiltVertex b = buildVertex(terrain, relief, cover[i], useOutside ? outside[i] : 0.0f, c, r, colours);
            row[static_cast<size_t>(c - first.col)] = b.vertex;
            if (minimap.size() == count * 4) std::copy(b.rgba, b.rgba + 4, minimap.begin() + static_cast<std::ptrdiff_t>(i * 4));
            if (grassMask.size() == count) grassMask[i] = b.grass;
        }
        if (writeMesh) mesh.rewriteRow(first.col, r, row);
    }
}

std::vector<uint32_t> updateTerrainMeshRect(const Terrain& terrain, const std::vector<uint8_t>& mask,
                                            std::vector<float>& relief, const CliffSettings& settings,
                                            VertexCoord first, VertexCoord last, TerrainMesh& mesh,
                                            std::vector<uint8_t>* grassMask, const GroundColours& colours) {
    std::vector<uint32_t> splat;
    if (!gridFits(terrain) || !cutToGrid(terrain, first, last)) return splat;
    const size_t count = static_cast<size_t>(terrain.vertexCount());
    if (relief.size() != count) return splat;
    terrain.roughenSteepGround(mask, settings, first, last, relief);
    const int32_t rectWidth = last.col - first.col + 1;
    const int32_t rectDepth = last.row - first.row + 1;
    std::vector<CoverWeights> cover(static_cast<size_t>(rectWidth) * static_cast<size_t>(rectDepth));
    terrain.groundCoverWeights(relief, settings, first, last, cover, first, rectWidth);

    const bool writeMesh = meshMatches(terrain, mesh);
    splat.reserve(cover.size());
    std::vector<MeshVertex> row(static_cast<size_t>(rectWidth));
    for (int32_t r = first.row; r <= last.row; ++r) {
        for (int32_t c = first.col; c <= last.col; ++c) {
            const CoverWeights& w = cover[static_cast<size_t>(c - first.col) + static_cast<size_t>(r - first.row) * rectWidth];
            const BuiltVertex   b = buildVertex(terrain, relief, w, 0.0f, c, r, colours);
            row[static_cast<size_t>(c - first.col)] = b.vertex;
            if (grassMask && grassMask->size() == count) (*grassMask)[static_cast<size_t>(terrain.vertexIndex(c, r))] = b.grass;
            const auto byte = [](float x) {
                return static_cast<uint32_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f);
            };
            splat.push_back(byte(w.grass) | byte(w.dirt) << 8 | byte(w.rock) << 16 | byte(w.mud) << 24);
        }
        if (writeMesh) mesh.rewriteRow(first.col, r, row);
    }
    return splat;
}

// ============================================================================
// [mesh]
// ============================================================================

void TerrainMesh::clear() {
    gpu.release();
    gpu.centerX = gpu.centerY = gpu.centerZ = 0.0f;
    gpu.radius = -1.0f;
    gridSize[0] = gridSize[1] = 0;
    skirtOf.clear();
    chunks.clear();
    chunkLod.clear();
    chunkVisible.clear();
    drawCounts.clear();
    drawOffsets.clear();
    drawCount = 0;
}

void TerrainMesh::rewriteRow(int32_t firstCol, int32_t row, const std::vector<MeshVertex>& rowVertices) {
    const int32_t width = gridSize[0];
    const int32_t depth = gridSize[1];
    const size_t  count = static_cast<size_t>(width + 1) * static_cast<size_t>(depth + 1);
    if (!gpu.hasVertexBuffer() || rowVertices.empty() || row < 0 || row > depth || skirtOf.size() != count) return;
    // Only the part of the run that lies on the row is written.
    const int64_t runEnd = static_cast<int64_t>(firstCol) + static_cast<int64_t>(rowVertices.size()) - 1;
    const int32_t col0 = std::max(firstCol, 0);
    const int32_t col1 = static_cast<int32_t>(std::min<int64_t>(runEnd, width));
    if (col0 > col1) return;
    const size_t rowStart = static_cast<size_t>(row) * static_cast<size_t>(width + 1);
    const MeshVertex* run = rowVertices.data() + (col0 - firstCol);
    gpu.writeInstances(rowStart + static_cast<size_t>(col0), run, static_cast<size_t>(col1 - col0 + 1));

    const int32_t across = chunksAcross();
    const int32_t down = (depth + kTerrainChunkCells - 1) / kTerrainChunkCells;
    // Chunk rows holding this grid row: its own and, on a seam, the one before.
    int32_t cz[2] = {row / kTerrainChunkCells, -1};
    if (row % kTerrainChunkCells == 0 && row > 0) cz[1] = cz[0] - 1;
    for (int32_t col = col0; col <= col1; ++col) {
        MeshVertex v = run[col - col0];
        const int32_t skirt = skirtOf[rowStart + static_cast<size_t>(col)];
        if (skirt >= 0) {
            v.pos[1] -= kSkirtDrop;
            gpu.writeInstances(static_cast<size_t>(skirt), &v, 1);
            v.pos[1] += kSkirtDrop;
        }
        int32_t cx[2] = {col / kTerrainChunkCells, -1};
        if (col % kTerrainChunkCells == 0 && col > 0) cx[1] = cx[0] - 1;
        for (const int32_t z : cz) {
            for (const int32_t x : cx) {
                if (x < 0 || z < 0 || x >= across || z >= down) continue;
                const size_t c = static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(across);
                if (c >= chunks.size()) continue;
                chunks[c].boundsMin[1] = std::min(chunks[c].boundsMin[1], v.pos[1] - kSkirtDrop);
                chunks[c].boundsMax[1] = std::max(chunks[c].boundsMax[1], v.pos[1]);
            }
        }
    }
}

float TerrainMesh::drawnHeightAt(const std::vector<float>& relief, float u, float v) const {
    const int32_t width = gridSize[0];
    const int32_t depth = gridSize[1];
    // A grid one row deep has no cell to interpolate over.
    if (width < 1 || depth < 1 || relief.size() != static_cast<size_t>(width + 1) * static_cast<size_t>(depth + 1)) {
        return 0.0f;
    }
    u = std::isnan(u) ? 0.0f : std::clamp(u, 0.0f, static_cast<float>(width) - 0.001f);
    v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, static_cast<float>(depth) - 0.001f);
    const int32_t i = static_cast<int32_t>(u);
    const int32_t j = static_cast<int32_t>(v);

    int32_t       m = 1;
    const int32_t across = chunksAcross();
    const int32_t cx = i / kTerrainChunkCells;
    const int32_t cz = j / kTerrainChunkCells;
    const size_t  c = static_cast<size_t>(cx) + static_cast<size_t>(cz) * static_cast<size_t>(across);
    int32_t       x0 = i, z0 = j;
    if (c < chunks.size() && c < chunkLod.size()) {
        const ChunkSpan span = chunkSpan(width, depth, cx, cz);
        m = terrainChunkStep(chunkLod[c], span.cw, span.ch);
        x0 = span.x0;
        z0 = span.z0;
    }
    const int32_t i0 = i - (i - x0) % m;
    const int32_t j0 = j - (j - z0) % m;
    const float   fu = (u - static_cast<float>(i0)) / static_cast<float>(m);
    const float   fv = (v - static_cast<float>(j0)) / static_cast<float>(m);
    const auto    h = [&](int32_t col, int32_t row) {
        return relief[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(width + 1)];
    };
    const float h00 = h(i0, j0);
    const float h10 = h(i0 + m, j0);
    const float h01 = h(i0, j0 + m);
    const float h11 = h(i0 + m, j0 + m);
    // The drawn quads split along the (00)-(11) diagonal.
    if (fu <= fv) return h00 + (h01 - h00) * fv + (h11 - h01) * fu;
    return h00 + (h10 - h00) * fu + (h11 - h10) * fv;
}

void TerrainMesh::chooseLods(const glm::mat4& viewProjection, const glm::vec3& eye) {
    // Frustum planes from the rows of the matrix (inside: dot(plane, p) >= 0).
    glm::vec4 rows[4];
    for (int r = 0; r < 4; ++r) {
        rows[r] = glm::vec4(viewProjection[0][r], viewProjection[1][r], viewProjection[2][r], viewProjection[3][r]);
    }
    const glm::vec4 planes[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                 rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    chunkLod.resize(chunks.size(), 0);
    chunkVisible.resize(chunks.size(), 1);
    for (size_t c = 0; c < chunks.size(); ++c) {
        const TerrainChunk& chunk = chunks[c];
        const glm::vec3 lo(chunk.boundsMin[0], chunk.boundsMin[1], chunk.boundsMin[2]);
        const glm::vec3 hi(chunk.boundsMax[0], chunk.boundsMax[1], chunk.boundsMax[2]);
        bool inside = true;
        for (const glm::vec4& p : planes) {
            // The box corner farthest along the plane's normal.
            const glm::vec3 far(p.x >= 0.0f ? hi.x : lo.x, p.y >= 0.0f ? hi.y : lo.y, p.z >= 0.0f ? hi.z : lo.z);
            if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0.0f) {
                inside = false;
                break;
            }
        }
        chunkVisible[c] = inside ? 1 : 0;
        const glm::vec3 nearest = glm::clamp(eye, lo, hi);
        const float     distance = glm::length(eye - nearest);
        uint8_t lod = 0;
        for (float limit = 300.0f; lod < kTerrainLods - 1 && distance > limit; limit *= 2.0f) ++lod;
        chunkLod[c] = lod;
    }
}

void TerrainMesh::gatherDrawRanges() {
    drawCounts.clear();
    drawOffsets.clear();
    for (size_t c = 0; c < chunks.size(); ++c) {
        if (c < chunkVisible.size() && !chunkVisible[c]) continue;
        const int32_t lod = c < chunkLod.size() ? std::min<int32_t>(chunkLod[c], kTerrainLods - 1) : 0;
        if (chunks[c].indexCount[lod] <= 0) continue;
        drawCounts.push_back(chunks[c].indexCount[lod]);
        drawOffsets.push_back(static_cast<uint64_t>(chunks[c].firstIndex[lod]) * sizeof(uint32_t));
    }
    drawCount = static_cast<int32_t>(drawCounts.size());
}

}  // namespace bkn
