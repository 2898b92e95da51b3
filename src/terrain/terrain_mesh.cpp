/*
 * Turns a terrain's relief heights and cover weights into one vertex buffer and one index buffer
 * cut into chunks, and picks the chunk levels to draw. The grid vertices come first in the buffer
 * and the skirt copies follow, found through skirtOf. buildTerrainMesh makes everything;
 * afterwards rewriteTerrainVertices and updateTerrainMeshRect recompute a rectangle with the same
 * buildVertex and hand it row by row to rewriteRow, which also re-hangs skirts and widens bounds
 * while the indices stay as they are. chooseLods must run before gatherDrawRanges and
 * drawnHeightAt if those are to follow the current camera.
 */
#include "terrain/terrain_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "base/frustum.h"
#include "data/scenery_defs.h"
#include "terrain/ground_cover.h"

// Index:
// [SECTION] Vertices
// [SECTION] Chunks
// [SECTION] Skirt depths
// [SECTION] Builders
// [SECTION] Mesh

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Vertices
// ---------------------------------------------------------------------------

struct BuiltVertex {
    Vertex vertex;
    // Alpha stays at 255, since buildVertex writes only the first three bytes.
    uint8_t    rgba[4] = {0, 0, 0, 255};
    uint8_t    grass = 0;
};

// Truncates rather than rounds: 0.5 gives 127, and 255 is reached only at 1 and above.
uint8_t unitByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

// The full build and both rectangle updates go through here, so equal inputs give an equal vertex
// whichever path wrote it. The relief is indexed unchecked, so callers must have matched its size
// to the grid first.
BuiltVertex buildVertex(const Terrain& terrain, const std::vector<float>& relief, const CoverWeights& w,
                        float outside, int32_t col, int32_t row, const GroundColours& colours) {
    BuiltVertex out;
    Vertex& v = out.vertex;
    // The normal comes from the relief that is drawn, not from the bare ground heights.
    const glm::vec3 n = gridVertexNormal(relief, terrain.width, terrain.depth, terrain.cellSize, col, row);
    v.pos[0] = static_cast<float>(col) * terrain.cellSize;
    v.pos[1] = relief[static_cast<size_t>(terrain.vertexIndex(col, row))];
    v.pos[2] = static_cast<float>(row) * terrain.cellSize;
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
    // The colour channels carry the four cover weights, not a colour; ledge and cavity travel in
    // uv and the outside value in wheel[0].
    v.color[0] = w.grass;
    v.color[1] = w.dirt;
    v.color[2] = w.rock;
    v.color[3] = w.mud;
    v.uv[0] = w.ledge;
    v.uv[1] = w.cavity;
    v.wheel[0] = outside;

    // A ledge takes its share away from the grass: grass 0.5 with ledge 0.5 leaves 0.25, stored as
    // 63.
    out.grass = unitByte((1.0f - w.ledge) * w.grass);

    glm::vec3 colour;
    // Water is tested against the bare ground, not the relief, and strictly, so ground exactly at
    // the water level is coloured as dry.
    if (terrain.groundVertexHeight(col, row) < terrain.vertexWaterLevel(col, row)) {
        colour = glm::vec3(0.2f, 0.33f, 0.42f);
    } else {
        // For a unit normal the light runs from 0.4 facing away from the sun to 1.1 facing it;
        // unitByte cuts off what exceeds 1.
        static const glm::vec3 kSun = glm::normalize(glm::vec3(-0.45f, 0.8f, -0.35f));
        const float light = 0.75f + 0.35f * glm::dot(n, kSun);
        const float e = w.ledge;
        // The ledge moves part of the grass and dirt weight to the fifth colour and keeps the
        // total. Grass 0.6, dirt 0.2 and ledge 0.5 become 0.3 grass, 0.1 dirt and 0.4 ledge
        // colour, still 0.8 together. Rock and mud are untouched.
        colour = light * (w.grass * (1.0f - e) * colours[0] + w.dirt * (1.0f - e) * colours[1] +
                          w.rock * colours[2] + w.mud * colours[3] + (w.grass + w.dirt) * e * colours[4]);
    }
    out.rgba[0] = unitByte(colour.r);
    out.rgba[1] = unitByte(colour.g);
    out.rgba[2] = unitByte(colour.b);
    return out;
}

// The precondition for indexing per-vertex data by vertexIndex. A grid zero cells wide or deep
// still passes: it has vertices but yields no chunks.
bool gridFits(const Terrain& terrain) {
    return terrain.width >= 0 && terrain.depth >= 0 &&
           terrain.heights.size() == static_cast<size_t>(terrain.vertexCount());
}

// ---------------------------------------------------------------------------
// [SECTION] Chunks
// ---------------------------------------------------------------------------

struct ChunkSpan {
    // First cell and size in cells; cw and ch fall short of a full chunk at the far edges of a map
    // that is not a whole number of chunks.
    int32_t x0, z0, cw, ch;
};

// The chunk must lie on the map, or the size comes out zero or negative. With chunks of 32 cells,
// say, a width of 70 gives chunk column 2 x0 = 64 and cw = 6.
ChunkSpan chunkSpan(int32_t width, int32_t depth, int32_t cx, int32_t cz) {
    const int32_t x0 = kTerrainChunkCells * cx;
    const int32_t z0 = kTerrainChunkCells * cz;
    return {x0, z0, std::min(kTerrainChunkCells, width - x0), std::min(kTerrainChunkCells, depth - z0)};
}

// Appends the skirt copy of a vertex on first use.
uint32_t skirtCopy(uint32_t vertex, std::vector<Vertex>& vertices, std::vector<int32_t>& skirtOf) {
    // A negative entry means no copy yet. Neighbouring chunks and all levels share the one copy,
    // so a vertex gets at most one.
    if (skirtOf[vertex] < 0) {
        // The copy keeps the normal and weights of its top vertex. The drop used here is
        // provisional: hangAllSkirts places the copy again once the depths are known.
        Vertex copy = vertices[vertex];
        copy.pos[1] -= kSkirtDrop;
        skirtOf[vertex] = static_cast<int32_t>(vertices.size());
        vertices.push_back(copy);
    }
    return static_cast<uint32_t>(skirtOf[vertex]);
}

// Both faces of the skirt under the edge p-q.
void appendSkirt(uint32_t p, uint32_t q, std::vector<Vertex>& vertices, std::vector<int32_t>& skirtOf,
                 std::vector<uint32_t>& indices) {
    // Upper case is the skirt copy of the lower-case vertex. The first two triangles face one way
    // and the last two repeat them with reversed winding, so callers need not care which side of
    // the edge the skirt is seen from.
    const uint32_t P = skirtCopy(p, vertices, skirtOf);
    const uint32_t Q = skirtCopy(q, vertices, skirtOf);
    indices.insert(indices.end(), {p, P, Q, p, Q, q, p, Q, P, p, q, Q});
}

// The indices appendChunkLevel gives every chunk at every level.
size_t chunkIndexCount(int32_t width, int32_t depth, int32_t across, int32_t down) {
    size_t count = 0;
    for (int32_t cz = 0; cz < down; ++cz) {
        for (int32_t cx = 0; cx < across; ++cx) {
            const ChunkSpan span = chunkSpan(width, depth, cx, cz);
            for (int32_t lod = 0; lod < kTerrainLods; ++lod) {
                const int32_t m    = std::max(1, terrainChunkStep(lod, span.cw, span.ch));
                // Rounding up matches the loops in appendChunkLevel, which run while the position
                // is short of the chunk's end.
                const size_t  cols = static_cast<size_t>(std::max(0, (span.cw + m - 1) / m));
                const size_t  rows = static_cast<size_t>(std::max(0, (span.ch + m - 1) / m));
                // Six indices per quad, and twelve for each of the 2 * (cols + rows) skirt edges.
                // A chunk of 8 by 8 cells at step 2 has 4 by 4 quads: 96 + 24 * 8 = 288. Change
                // this together with appendChunkLevel.
                count += 6 * cols * rows + 24 * (cols + rows);
            }
        }
    }
    return count;
}

// The step m must divide both sides of the span, as terrainChunkStep ensures; otherwise x + m or z
// + m would run past the chunk. Coarser levels skip vertices of the shared grid instead of adding
// their own.
void appendChunkLevel(const ChunkSpan& span, int32_t m, int32_t width, std::vector<Vertex>& vertices,
                      std::vector<int32_t>& skirtOf, std::vector<uint32_t>& indices) {
    const auto at = [width](int32_t col, int32_t row) {
        return static_cast<uint32_t>(col) + static_cast<uint32_t>(width + 1) * static_cast<uint32_t>(row);
    };
    const int32_t x1 = span.x0 + span.cw;
    const int32_t z1 = span.z0 + span.ch;
    for (int32_t z = span.z0; z < z1; z += m) {
        for (int32_t x = span.x0; x < x1; x += m) {
            const uint32_t a = at(x, z);
            // Both triangles share the diagonal from (x, z) to (x + m, z + m). drawnHeightAt
            // interpolates over the same split, so the two must change together.
            indices.insert(indices.end(), {a, at(x, z + m), at(x + m, z + m), a, at(x + m, z + m), at(x + m, z)});
        }
    }
    // All four sides get skirts, also along the map's edge where no neighbour lies.
    for (int32_t x = span.x0; x < x1; x += m) appendSkirt(at(x, span.z0), at(x + m, span.z0), vertices, skirtOf, indices);
    for (int32_t x = span.x0; x < x1; x += m) appendSkirt(at(x, z1), at(x + m, z1), vertices, skirtOf, indices);
    for (int32_t z = span.z0; z < z1; z += m) appendSkirt(at(span.x0, z), at(span.x0, z + m), vertices, skirtOf, indices);
    for (int32_t z = span.z0; z < z1; z += m) appendSkirt(at(x1, z), at(x1, z + m), vertices, skirtOf, indices);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Skirt depths
// ---------------------------------------------------------------------------
//
// Two chunks drawn at different levels meet along a seam with edges that follow
// their own vertices: the coarser edge cuts straight across the finer one's bumps.
// The skirt of whichever edge lies higher must reach down to the other. Along a
// segment of its edge a skirt's bottom runs straight between the depths of its two
// ends, so each end gets the widest gap anywhere on the segments it bounds, against
// every level of the chunk across the seam. A vertex on several seams (a corner)
// takes the deepest.

namespace {

// A run of vertices along a chunk edge, with the chunks on its two sides (-1 for
// none, at the map's edge).
struct Seam {
    int32_t col, row;  // first vertex
    bool    alongX;    // the run goes along x (a chunk's first or last row)
    int32_t cells;     // length
    // sideA is the chunk at the lower row or column, sideB the one at the higher.
    int32_t sideA, sideB;
};

// Map size in cells with the chunk counts rounded up, so the last chunk of a row or column may be
// partial.
struct ChunkGrid {
    int32_t width, depth, across, down;
    int32_t chunkAt(int32_t cx, int32_t cz) const {
        // Anything outside the map gives -1, which lets callers ask for neighbours without
        // checking the edge first.
        return cx >= 0 && cz >= 0 && cx < across && cz < down ? cx + cz * across : -1;
    }
};

// The seam along x at grid row z under chunk column cx, and the one along z at
// grid column x beside chunk row cz. Only rows and columns on chunk edges have seams.
Seam seamAlongX(const ChunkGrid& g, int32_t cx, int32_t z) {
    const int32_t x0 = kTerrainChunkCells * cx;
    // Subtracting one before dividing finds the chunk that ends at this row, also when the map
    // ends inside a chunk. With 32-cell chunks and a depth of 70, row 64 has chunk row 1 above and
    // 2 below; row 70 has 2 above and none below.
    const int32_t above = z > 0 && (z % kTerrainChunkCells == 0 || z == g.depth) ? (z - 1) / kTerrainChunkCells : -1;
    const int32_t below = z % kTerrainChunkCells == 0 && z < g.depth ? z / kTerrainChunkCells : -1;
    return {x0, z, true, std::min(kTerrainChunkCells, g.width - x0), g.chunkAt(cx, above), g.chunkAt(cx, below)};
}

// The same rule as seamAlongX with the axes swapped: left is the chunk ending at column x, right
// the one starting there.
Seam seamAlongZ(const ChunkGrid& g, int32_t x, int32_t cz) {
    const int32_t z0 = kTerrainChunkCells * cz;
    const int32_t left = x > 0 && (x % kTerrainChunkCells == 0 || x == g.width) ? (x - 1) / kTerrainChunkCells : -1;
    const int32_t right = x % kTerrainChunkCells == 0 && x < g.width ? x / kTerrainChunkCells : -1;
    return {x, z0, false, std::min(kTerrainChunkCells, g.depth - z0), g.chunkAt(left, cz), g.chunkAt(right, cz)};
}

// The map's last line counts as an edge even when it is no multiple of the chunk size.
bool onChunkEdge(int32_t line, int32_t last) { return line % kTerrainChunkCells == 0 || line == last; }

// The distinct steps a chunk is drawn at.
std::vector<int32_t> chunkSteps(const ChunkGrid& g, int32_t chunk) {
    std::vector<int32_t> steps;
    if (chunk < 0) return steps;
    // Undoes chunkAt: the remainder by the chunks across is the column, the quotient the row.
    const ChunkSpan span = chunkSpan(g.width, g.depth, chunk % g.across, chunk / g.across);
    for (int32_t lod = 0; lod < kTerrainLods; ++lod) {
        const int32_t m = terrainChunkStep(lod, span.cw, span.ch);
        // Levels whose step had to be halved can end up with the same step, which needs comparing
        // only once.
        if (std::find(steps.begin(), steps.end(), m) == steps.end()) steps.push_back(m);
    }
    return steps;
}

// Height of the edge drawn at step m at vertex i of a seam of heights y.
float edgeAt(const std::vector<float>& y, int32_t m, int32_t i) {
    // The start of the step that holds i. For i = 5 and m = 4, k is 4 and the result lies a
    // quarter of the way from y[4] to y[8].
    const int32_t k = i - i % m;
    // Returning here also keeps the seam's last vertex from reading y[k + m] past the end.
    if (k == i) return y[size_t(i)];
    const float f = float(i - k) / float(m);
    return y[size_t(k)] + (y[size_t(k + m)] - y[size_t(k)]) * f;
}

// The depth each vertex of the seam needs: the widest gap between an edge of one
// side and any edge of the other over the segments the vertex bounds.
void seamDepths(const ChunkGrid& g, const Seam& seam, const std::vector<float>& y, std::vector<float>& need) {
    need.assign(size_t(seam.cells) + 1, 0.0f);
    // At the map's edge there is nothing to meet, so the needs stay zero and the skirts keep their
    // least depth.
    if (seam.sideA < 0 || seam.sideB < 0) return;
    const std::vector<int32_t> stepsA = chunkSteps(g, seam.sideA), stepsB = chunkSteps(g, seam.sideB);
    for (int32_t side = 0; side < 2; ++side) {
        // Each side takes a turn as the upper edge, because either may lie higher at a given
        // place.
        const std::vector<int32_t>& own = side == 0 ? stepsA : stepsB;
        const std::vector<int32_t>& other = side == 0 ? stepsB : stepsA;
        // Every step of one side is compared with every step of the other, so the depths hold for
        // whatever levels chooseLods picks and need no update when the camera moves.
        for (const int32_t m : own)
            for (int32_t k = 0; k + m <= seam.cells; k += m) {
                float widest = 0.0f;
                // Both edges run straight between neighbouring vertices, so the gap between them
                // is greatest at a vertex and testing the vertices is enough.
                for (int32_t i = k; i <= k + m; ++i) {
                    const float top = edgeAt(y, m, i);
                    // Starting from zero drops places where this edge is the lower one; the other
                    // turn covers those. With heights 0, 3, 0, step 1 against step 2 finds a gap
                    // of 3 at the middle vertex.
                    for (const int32_t o : other) widest = std::max(widest, top - edgeAt(y, o, i));
                }
                // Both ends take the gap, since a bottom hung deep at one end only would rise
                // above the widest place.
                need[size_t(k)] = std::max(need[size_t(k)], widest);
                need[size_t(k + m)] = std::max(need[size_t(k + m)], widest);
            }
    }
}

// Position i along the seam, from 0 to cells inclusive, as an index into the grid vertices.
size_t seamVertex(const ChunkGrid& g, const Seam& seam, int32_t i) {
    const int32_t col = seam.alongX ? seam.col + i : seam.col;
    const int32_t row = seam.alongX ? seam.row : seam.row + i;
    return size_t(col) + size_t(g.width + 1) * size_t(row);
}

// Deepens the skirts of the seam's vertices to what the seam needs; with
// `only`, just the vertices it marks.
void deepenAlongSeam(const ChunkGrid& g, const Seam& seam, const std::vector<Vertex>& vertices,
                     const std::vector<int32_t>& skirtOf, std::vector<float>& skirtDepth,
                     const std::vector<uint8_t>* only) {
    // Heights are read back from the vertex buffer, so the grid vertices must already hold their
    // new values.
    std::vector<float> y(size_t(seam.cells) + 1), need;
    for (int32_t i = 0; i <= seam.cells; ++i) y[size_t(i)] = vertices[seamVertex(g, seam, i)].pos[1];
    seamDepths(g, seam, y, need);
    const size_t count = skirtOf.size();
    for (int32_t i = 0; i <= seam.cells; ++i) {
        const size_t v = seamVertex(g, seam, i);
        if (skirtOf[v] < 0 || (only && !(*only)[v])) continue;
        // skirtDepth has one entry per copy, not per vertex. With 81 grid vertices, the copy at
        // index 85 has its depth in entry 4.
        float& depth = skirtDepth[size_t(skirtOf[v]) - count];
        // The depth only grows here, so the order of seams and repeated seams do not matter, but a
        // depth that may shrink must be reset by the caller first.
        depth = std::max(depth, need[size_t(i)]);
    }
}

// Every seam that holds vertex (col, row): up to two along x and two along z at a corner.
void seamsThrough(const ChunkGrid& g, int32_t col, int32_t row, std::vector<Seam>& out) {
    // Starting from the chunk of the previous vertex picks up both chunks that meet at a chunk
    // edge. With 32-cell chunks, column 64 tries chunk columns 1 and 2 and column 65 only 2.
    // Results are appended, so out may hold a seam twice.
    const int32_t firstCx = std::max(0, (col - 1) / kTerrainChunkCells);
    const int32_t firstCz = std::max(0, (row - 1) / kTerrainChunkCells);
    if (onChunkEdge(row, g.depth))
        for (int32_t cx = firstCx; cx <= std::min(g.across - 1, col / kTerrainChunkCells); ++cx)
            if (col >= cx * kTerrainChunkCells && col <= std::min(g.width, (cx + 1) * kTerrainChunkCells))
                out.push_back(seamAlongX(g, cx, row));
    if (onChunkEdge(col, g.width))
        for (int32_t cz = firstCz; cz <= std::min(g.down - 1, row / kTerrainChunkCells); ++cz)
            if (row >= cz * kTerrainChunkCells && row <= std::min(g.depth, (cz + 1) * kTerrainChunkCells))
                out.push_back(seamAlongZ(g, col, cz));
}

// Every seam of the map: along x on each chunk row edge, along z on each chunk column edge.
template <typename F>
void forEachSeam(const ChunkGrid& g, F&& f) {
    // A seam knows both its sides, so each shared edge is visited once rather than once per chunk.
    for (int32_t z = 0; z <= g.depth; ++z)
        if (onChunkEdge(z, g.depth))
            for (int32_t cx = 0; cx < g.across; ++cx) f(seamAlongX(g, cx, z));
    for (int32_t x = 0; x <= g.width; ++x)
        if (onChunkEdge(x, g.width))
            for (int32_t cz = 0; cz < g.down; ++cz) f(seamAlongZ(g, x, cz));
}

// The skirt copy of vertex v hung at its depth below it.
Vertex hungSkirt(const Vertex& top, float depth) {
    // The whole top vertex is copied again, so changed normals and weights reach the skirt along
    // with the height.
    Vertex copy = top;
    copy.pos[1] -= depth;
    return copy;
}

// Widens the y bounds of every chunk whose edges or inside hold vertex (col, row).
void widenBoundsAt(const ChunkGrid& g, std::vector<TerrainChunk>& chunks, int32_t col, int32_t row, float low,
                   float high) {
    // A vertex on a chunk edge belongs to the chunks on both sides, and one on a corner to as many
    // as four; -1 fills the unused slots and chunkAt rejects it.
    int32_t cx[2] = {col / kTerrainChunkCells, -1};
    if (col % kTerrainChunkCells == 0 && col > 0) cx[1] = cx[0] - 1;
    int32_t cz[2] = {row / kTerrainChunkCells, -1};
    if (row % kTerrainChunkCells == 0 && row > 0) cz[1] = cz[0] - 1;
    for (const int32_t z : cz)
        for (const int32_t x : cx) {
            const int32_t c = g.chunkAt(x, z);
            if (c < 0 || size_t(c) >= chunks.size()) continue;
            // Bounds are only ever widened here. After ground is lowered a box may stay larger
            // than needed until the next full build, but it still encloses its vertices.
            chunks[size_t(c)].boundsMin[1] = std::min(chunks[size_t(c)].boundsMin[1], low);
            chunks[size_t(c)].boundsMax[1] = std::max(chunks[size_t(c)].boundsMax[1], high);
        }
}

// After a build: every skirt at the depth its seams need, the chunk bounds down
// to the skirts' bottoms.
void hangAllSkirts(const ChunkGrid& g, std::vector<Vertex>& vertices, const std::vector<int32_t>& skirtOf,
                   std::vector<float>& skirtDepth, std::vector<TerrainChunk>& chunks) {
    const size_t count = skirtOf.size();
    // Every copy starts from the least depth; the seams can only deepen it.
    skirtDepth.assign(vertices.size() - count, kSkirtDrop);
    forEachSeam(g, [&](const Seam& seam) { deepenAlongSeam(g, seam, vertices, skirtOf, skirtDepth, nullptr); });
    // Copies are placed only after all seams have spoken, because a corner's depth depends on
    // several of them.
    for (size_t v = 0; v < count; ++v) {
        if (skirtOf[v] < 0) continue;
        const size_t copy = size_t(skirtOf[v]);
        vertices[copy] = hungSkirt(vertices[v], skirtDepth[copy - count]);
        // Undoes the vertex index: the remainder by width + 1 is the column, the quotient the row.
        const int32_t col = int32_t(v % size_t(g.width + 1)), row = int32_t(v / size_t(g.width + 1));
        widenBoundsAt(g, chunks, col, row, vertices[copy].pos[1], vertices[v].pos[1]);
    }
}

}  // namespace

// The wanted step doubles per level and is halved until it divides both sides of the chunk: a step
// of 8 on 12 by 20 cells becomes 4, and a chunk 7 cells wide is always drawn at step 1. Index
// building, skirt depths and drawnHeightAt must all use this function to agree on the drawn
// triangles.
int32_t terrainChunkStep(int32_t lod, int32_t chunkCells, int32_t chunkRows) {
    int32_t m = 1 << std::clamp(lod, 0, kTerrainLods - 1);
    while (m > 1 && (chunkCells % m != 0 || chunkRows % m != 0)) m /= 2;
    return m;
}

// ---------------------------------------------------------------------------
// [SECTION] Builders
// ---------------------------------------------------------------------------

void buildTerrainMesh(const Terrain& terrain, const std::vector<float>& relief, const CliffSettings& settings,
                      TerrainMesh& mesh, std::vector<uint8_t>& minimap, const GroundColours& colours,
                      std::vector<uint8_t>* grassMask, const std::vector<CoverWeights>* cover,
                      const std::vector<float>* outside) {
    // The outputs are emptied before the check, so a grid that does not fit leaves them empty
    // rather than stale.
    mesh.clear();
    minimap.clear();
    if (grassMask) grassMask->clear();
    if (!gridFits(terrain)) return;
    const int32_t width = terrain.width;
    const int32_t depth = terrain.depth;
    const size_t  count = static_cast<size_t>(terrain.vertexCount());
    // A relief of the wrong size would be read out of bounds; the bare ground stands in.
    const std::vector<float>& heights = relief.size() == count ? relief : terrain.heights;
    // Declared outside the branch because cover may point to it for the rest of the function.
    std::vector<CoverWeights> baked;
    // Cover of the wrong size is treated as missing and baked anew.
    if (!cover || cover->size() != count) {
        baked = bakeGroundCover(terrain, heights, settings);
        cover = &baked;
    }
    const bool useOutside = outside && outside->size() == count;

    // At most one skirt copy per vertex on a chunk row or column edge: room for
    // them from the start, so the grid is never moved to make it.
    const size_t edgeRows = static_cast<size_t>(depth / kTerrainChunkCells + 2);
    // The far edge may add a line to the multiples of the chunk size: with 32-cell chunks a width
    // of 70 gives 70 / 32 + 2 = 4 columns, at 0, 32, 64 and 70.
    const size_t edgeCols = static_cast<size_t>(width / kTerrainChunkCells + 2);
    std::vector<Vertex> vertices;
    vertices.reserve(count + edgeRows * static_cast<size_t>(width + 1) + edgeCols * static_cast<size_t>(depth + 1));
    // The grid takes the first count entries, so a vertex index works unchanged in the buffer and
    // every index from count on is a skirt copy.
    vertices.resize(count);
    minimap.assign(count * 4, 0);
    if (grassMask) grassMask->assign(count, 0);
    // All grid vertices are filled before any chunk is made, since the chunk bounds and the skirt
    // copies read them.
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
    const int32_t across = (width + kTerrainChunkCells - 1) / kTerrainChunkCells;
    const int32_t down = (depth + kTerrainChunkCells - 1) / kTerrainChunkCells;
    std::vector<uint32_t> indices;
    indices.reserve(chunkIndexCount(width, depth, across, down));
    for (int32_t cz = 0; cz < down; ++cz) {
        for (int32_t cx = 0; cx < across; ++cx) {
            const ChunkSpan span = chunkSpan(width, depth, cx, cz);
            TerrainChunk chunk;
            const Vertex& corner = vertices[static_cast<size_t>(terrain.vertexIndex(span.x0, span.z0))];
            // The box starts from a vertex of the chunk; starting from zero would stretch it to
            // the origin.
            std::copy(corner.pos, corner.pos + 3, chunk.boundsMin);
            std::copy(corner.pos, corner.pos + 3, chunk.boundsMax);
            // The end row and column are included: chunks share the vertices on their common edge.
            for (int32_t row = span.z0; row <= span.z0 + span.ch; ++row) {
                for (int32_t col = span.x0; col <= span.x0 + span.cw; ++col) {
                    const Vertex& v = vertices[static_cast<size_t>(terrain.vertexIndex(col, row))];
                    for (int k = 0; k < 3; ++k) {
                        chunk.boundsMin[k] = std::min(chunk.boundsMin[k], v.pos[k]);
                        chunk.boundsMax[k] = std::max(chunk.boundsMax[k], v.pos[k]);
                    }
                }
            }
            // Room for the least skirt only; hangAllSkirts lowers it further where the seams need
            // more.
            chunk.boundsMin[1] -= kSkirtDrop;
            for (int32_t lod = 0; lod < kTerrainLods; ++lod) {
                // Each level of a chunk is one unbroken run of indices, so it can be drawn from a
                // single offset and count.
                chunk.firstIndex[lod] = static_cast<int32_t>(indices.size());
                appendChunkLevel(span, terrainChunkStep(lod, span.cw, span.ch), width, vertices, mesh.skirtOf,
                                 indices);
                chunk.indexCount[lod] = static_cast<int32_t>(indices.size()) - chunk.firstIndex[lod];
            }
            mesh.chunks.push_back(chunk);
        }
    }
    // Must follow the chunk loop: the number of skirt copies is final only now, and the bounds it
    // widens must exist.
    hangAllSkirts({width, depth, across, down}, vertices, mesh.skirtOf, mesh.skirtDepth, mesh.chunks);
    // Taken after the skirts are hung, so that the sphere encloses them too.
    computeMeshBounds(vertices.empty() ? nullptr : vertices[0].pos, sizeof(Vertex), vertices.size(), mesh.gpu.center,
                      mesh.gpu.radius);
    mesh.vertices = std::move(vertices);
    mesh.indices = std::move(indices);
    // No partial rewrite is outstanding for a newly built buffer.
    mesh.pendingFirst = mesh.pendingEnd = 0;
    // Until chooseLods runs, each chunk counts as visible and at its finest level.
    mesh.chunkLod.assign(mesh.chunks.size(), 0);
    mesh.chunkVisible.assign(mesh.chunks.size(), 1);
}

namespace {

// The rectangle cut to the grid; false when nothing is left.
bool cutToGrid(const Terrain& terrain, VertexCoord& first, VertexCoord& last) {
    // Limits are vertices, both ends included, so the last column allowed is width itself, not
    // width - 1. A rectangle given the wrong way round comes out as empty.
    first.col = std::max(first.col, 0);
    first.row = std::max(first.row, 0);
    last.col = std::min(last.col, terrain.width);
    last.row = std::min(last.row, terrain.depth);
    return first.col <= last.col && first.row <= last.row;
}

// A mesh built for another map size must not be written with this grid's indices.
bool meshMatches(const Terrain& terrain, const TerrainMesh& mesh) {
    return mesh.gridSize[0] == terrain.width && mesh.gridSize[1] == terrain.depth;
}

}  // namespace

// For callers that already hold relief and cover for the whole map. Minimap, grass mask and mesh
// are each written only when their own size fits, so one that does not fit is skipped without
// stopping the others.
void rewriteTerrainVertices(const Terrain& terrain, const std::vector<float>& relief,
                            const std::vector<CoverWeights>& cover, const std::vector<float>& outside,
                            VertexCoord first, VertexCoord last, TerrainMesh& mesh, std::vector<uint8_t>& minimap,
                            std::vector<uint8_t>& grassMask, const GroundColours& colours) {
    if (!gridFits(terrain) || !cutToGrid(terrain, first, last)) return;
    const size_t count = static_cast<size_t>(terrain.vertexCount());
    if (relief.size() != count || cover.size() != count) return;
    const bool useOutside = outside.size() == count;
    const bool writeMesh = meshMatches(terrain, mesh);
    std::vector<Vertex> row(static_cast<size_t>(last.col - first.col + 1));
    for (int32_t r = first.row; r <= last.row; ++r) {
        for (int32_t c = first.col; c <= last.col; ++c) {
            const size_t      i = static_cast<size_t>(terrain.vertexIndex(c, r));
            const BuiltVertex b = buildVertex(terrain, relief, cover[i], useOutside ? outside[i] : 0.0f, c, r, colours);
            row[static_cast<size_t>(c - first.col)] = b.vertex;
            if (minimap.size() == count * 4) std::copy(b.rgba, b.rgba + 4, minimap.begin() + static_cast<std::ptrdiff_t>(i * 4));
            if (grassMask.size() == count) grassMask[i] = b.grass;
        }
        // rewriteRow measures seams along z while later rows still hold old heights. That settles
        // itself: the last rewritten row on such a seam measures it again with all heights in
        // place.
        if (writeMesh) mesh.rewriteRow(first.col, r, row);
    }
}

// Returns the cover weights packed one word per vertex, row by row, for the rectangle after it was
// cut to the grid. The result is empty when the sizes do not fit or nothing of the rectangle is
// left.
std::vector<uint32_t> updateTerrainMeshRect(const Terrain& terrain, const std::vector<uint8_t>& mask,
                                            std::vector<float>& relief, const CliffSettings& settings,
                                            VertexCoord first, VertexCoord last, TerrainMesh& mesh,
                                            std::vector<uint8_t>* grassMask, const GroundColours& colours) {
    std::vector<uint32_t> splat;
    if (!gridFits(terrain) || !cutToGrid(terrain, first, last)) return splat;
    const size_t count = static_cast<size_t>(terrain.vertexCount());
    if (relief.size() != count) return splat;
    // The relief must be renewed first, since both the cover weights and the vertices below are
    // worked out from it.
    terrain.roughenSteepGround(mask, settings, first, last, relief);
    const int32_t rectWidth = last.col - first.col + 1;
    const int32_t rectDepth = last.row - first.row + 1;
    std::vector<CoverWeights> cover(static_cast<size_t>(rectWidth) * static_cast<size_t>(rectDepth));
    // Stores relative to the rectangle, not by vertex index: with first at (10, 5) and a width of
    // 4, vertex (11, 6) goes to entry 1 + 1 * 4 = 5.
    terrain.groundCoverWeights(relief, settings, first, last, cover, first, rectWidth);

    const bool writeMesh = meshMatches(terrain, mesh);
    splat.reserve(cover.size());
    std::vector<Vertex> row(static_cast<size_t>(rectWidth));
    for (int32_t r = first.row; r <= last.row; ++r) {
        for (int32_t c = first.col; c <= last.col; ++c) {
            const CoverWeights& w = cover[static_cast<size_t>(c - first.col) + static_cast<size_t>(r - first.row) * rectWidth];
            const BuiltVertex   b = buildVertex(terrain, relief, w, 0.0f, c, r, colours);
            row[static_cast<size_t>(c - first.col)] = b.vertex;
            if (grassMask && grassMask->size() == count) (*grassMask)[static_cast<size_t>(terrain.vertexIndex(c, r))] = b.grass;
            // Rounds to nearest, unlike unitByte: 0.5 gives 128 here.
            const auto byte = [](float x) {
                return static_cast<uint32_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f);
            };
            // Grass sits in the lowest byte and mud in the highest, so pure grass packs to
            // 0x000000FF.
            splat.push_back(byte(w.grass) | byte(w.dirt) << 8 | byte(w.rock) << 16 | byte(w.mud) << 24);
        }
        if (writeMesh) mesh.rewriteRow(first.col, r, row);
    }
    return splat;
}

// ---------------------------------------------------------------------------
// [SECTION] Mesh
// ---------------------------------------------------------------------------

void TerrainMesh::clear() {
    // The GL objects stay with gpu: the renderer releases them, or replaces
    // them at the next upload.
    gpu.center[0] = gpu.center[1] = gpu.center[2] = 0.0f;
    gpu.radius = -1.0f;
    vertices.clear();
    // clear alone keeps the capacity; this asks for the memory back as well.
    vertices.shrink_to_fit();
    indices.clear();
    indices.shrink_to_fit();
    pendingFirst = pendingEnd = 0;
    gridSize[0] = gridSize[1] = 0;
    skirtOf.clear();
    skirtDepth.clear();
    chunks.clear();
    chunkLod.clear();
    chunkVisible.clear();
    drawCounts.clear();
    drawOffsets.clear();
    drawCount = 0;
    seamMarks = std::vector<uint8_t>();
}

// Replaces part of one grid row and brings all that hangs on it up to date: the bounds, the skirt
// depths of the seams it touches and the range waiting for upload. The relief itself is not
// touched.
void TerrainMesh::rewriteRow(int32_t firstCol, int32_t row, const std::vector<Vertex>& rowVertices) {
    const int32_t width = gridSize[0];
    const int32_t depth = gridSize[1];
    const size_t  count = static_cast<size_t>(width + 1) * static_cast<size_t>(depth + 1);
    // These sizes make the index arithmetic below valid: one skirtOf entry per grid vertex, and
    // one skirtDepth entry per vertex behind the grid.
    if (vertices.empty() || rowVertices.empty() || row < 0 || row > depth || skirtOf.size() != count ||
        vertices.size() != count + skirtDepth.size())
        return;
    // Only the part of the run that lies on the row is written.
    const int64_t runEnd = static_cast<int64_t>(firstCol) + static_cast<int64_t>(rowVertices.size()) - 1;
    // On a grid 10 cells wide, five vertices from column -2 end at column 2; columns 0 to 2 are
    // written, from the third vertex of the run on.
    const int32_t col0 = std::max(firstCol, 0);
    const int32_t col1 = static_cast<int32_t>(std::min<int64_t>(runEnd, width));
    if (col0 > col1) return;
    const size_t rowStart = static_cast<size_t>(row) * static_cast<size_t>(width + 1);
    const Vertex* run = rowVertices.data() + (col0 - firstCol);
    // The heights go in before any seam is measured, because deepenAlongSeam reads them from the
    // buffer.
    writeVertices(rowStart + static_cast<size_t>(col0), run, static_cast<size_t>(col1 - col0 + 1));

    const ChunkGrid g{width, depth, chunksAcross(), (depth + kTerrainChunkCells - 1) / kTerrainChunkCells};
    for (int32_t col = col0; col <= col1; ++col) {
        const float y = run[col - col0].pos[1];
        // Covers the least skirt; copies that end up deeper widen the bounds again when they are
        // hung.
        widenBoundsAt(g, chunks, col, row, y - kSkirtDrop, y);
    }

    // The seams through the rewritten vertices: along x when the row is a chunk
    // edge, along z at each chunk-edge column of the run.
    std::vector<Seam> seams;
    if (onChunkEdge(row, depth))
        for (int32_t cx = col0 / kTerrainChunkCells; cx <= std::min(g.across - 1, col1 / kTerrainChunkCells); ++cx) {
            seams.push_back(seamAlongX(g, cx, row));
            // A run that starts exactly on a corner also touches the seam ending there, which the
            // loop's first chunk column does not include.
            if (cx > 0 && col0 == cx * kTerrainChunkCells) seams.push_back(seamAlongX(g, cx - 1, row));
        }
    for (int32_t col = col0; col <= col1; ++col) {
        if (!onChunkEdge(col, width)) continue;
        const int32_t cz = row / kTerrainChunkCells;
        // A row on a chunk edge ends one seam and starts the next, so both are taken; on the map's
        // last row only the ending one may exist.
        if (cz < g.down) seams.push_back(seamAlongZ(g, col, cz));
        if (row % kTerrainChunkCells == 0 && cz > 0) seams.push_back(seamAlongZ(g, col, cz - 1));
    }
    // Vertices inside a chunk have no skirts, so nothing is left to do.
    if (seams.empty()) return;

    // Their vertices start again from the least depth; then every seam through any
    // of them (the corners bring the seams across) deepens them as it needs.
    if (seamMarks.size() != count) seamMarks.assign(count, 0);
    // Kept in the mesh so that a row costs no allocation of map size. The marks must be all zero
    // between calls, which the last loop restores.
    std::vector<uint8_t>& touched = seamMarks;
    std::vector<size_t>   hung;
    for (const Seam& seam : seams)
        for (int32_t i = 0; i <= seam.cells; ++i) {
            const size_t v = seamVertex(g, seam, i);
            if (touched[v] || skirtOf[v] < 0) continue;
            // The mark keeps a vertex shared by several seams from being listed twice.
            touched[v] = 1;
            hung.push_back(v);
            // Resetting lets a skirt become shallower again after the ground was smoothed, since
            // deepening alone could only make it grow.
            skirtDepth[static_cast<size_t>(skirtOf[v]) - count] = kSkirtDrop;
        }
    // A separate list, because seamsThrough appends while the loop walks seams.
    std::vector<Seam> across = seams;
    for (const Seam& seam : seams)
        for (const int32_t i : {0, seam.cells}) {
            const int32_t col = seam.alongX ? seam.col + i : seam.col;
            const int32_t r = seam.alongX ? seam.row : seam.row + i;
            seamsThrough(g, col, r, across);
        }
    // Only the vertices that were reset may change. The others on the crossing seams keep their
    // depths, as their copies are not rewritten below.
    for (const Seam& seam : across) deepenAlongSeam(g, seam, vertices, skirtOf, skirtDepth, &touched);
    for (const size_t v : hung) {
        const size_t copy = static_cast<size_t>(skirtOf[v]);
        const Vertex skirt = hungSkirt(vertices[v], skirtDepth[copy - count]);
        // Going through writeVertices puts the copy into the pending range as well.
        writeVertices(copy, &skirt, 1);
        widenBoundsAt(g, chunks, static_cast<int32_t>(v % static_cast<size_t>(width + 1)),
                      static_cast<int32_t>(v / static_cast<size_t>(width + 1)), skirt.pos[1], vertices[v].pos[1]);
    }
    // Clears just the marks that were set, which costs far less than wiping the whole map's.
    for (const size_t v : hung) touched[v] = 0;
}

void TerrainMesh::writeVertices(size_t first, const Vertex* records, size_t count) {
    if (vertices.empty() || count == 0 || records == nullptr) return;
    // A run past the end would write outside the buffer.
    if (first > vertices.size() || count > vertices.size() - first) return;
    std::copy(records, records + count, vertices.begin() + static_cast<std::ptrdiff_t>(first));
    // The pending range is half open, and first >= end means empty. Only one range is kept: writes
    // to 10..20 and then 50..60 leave 10..60, unchanged vertices included.
    if (pendingFirst >= pendingEnd) {
        pendingFirst = first;
        pendingEnd = first + count;
    } else {
        pendingFirst = std::min(pendingFirst, first);
        pendingEnd = std::max(pendingEnd, first + count);
    }
    // The sphere was computed from the former vertices; a negative radius replaces it.
    gpu.radius = -1.0f;
}

// Gives the height of the triangle drawn at the chunk's present level, which can differ from the
// relief's finest shape. u and v are in cells, not metres, and the heights come from the relief
// passed in, not from the vertex buffer.
float TerrainMesh::drawnHeightAt(const std::vector<float>& relief, float u, float v) const {
    const int32_t width = gridSize[0];
    const int32_t depth = gridSize[1];
    // A grid one row deep has no cell to interpolate over.
    if (width < 1 || depth < 1 || relief.size() != static_cast<size_t>(width + 1) * static_cast<size_t>(depth + 1)) {
        return 0.0f;
    }
    // The small margin puts the far edge into the last cell, so a vertex beyond it exists to read.
    // NaN is caught first because clamp would pass it through.
    u = std::isnan(u) ? 0.0f : std::clamp(u, 0.0f, static_cast<float>(width) - 0.001f);
    v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, static_cast<float>(depth) - 0.001f);
    const int32_t i = static_cast<int32_t>(u);
    const int32_t j = static_cast<int32_t>(v);

    // Step 1 from the cell itself stands in when no level is recorded for the chunk.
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
    // Steps count from the chunk's first vertex. With x0 = 32 and m = 4, u = 37.5 gives i = 37, i0
    // = 36 and fu = 0.375. As m divides the chunk, i0 + m stays within it.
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
    // The triangle on the h10 side, where h01 plays no part: h00 = 0, h10 = 4, h11 = 8 at fu =
    // 0.5, fv = 0.25 give 2 + 1 = 3. On the diagonal both formulas agree, so there is no jump.
    return h00 + (h10 - h00) * fu + (h11 - h10) * fv;
}

// Records visibility and level per chunk for gatherDrawRanges and drawnHeightAt. Chunks out of
// view get a level too, since both may ask for it.
void TerrainMesh::chooseLods(const glm::mat4& viewProjection, const glm::vec3& eye) {
    const Frustum frustum = Frustum::fromMatrix(viewProjection);
    chunkLod.resize(chunks.size(), 0);
    chunkVisible.resize(chunks.size(), 1);
    for (size_t c = 0; c < chunks.size(); ++c) {
        const TerrainChunk& chunk = chunks[c];
        const glm::vec3 lo(chunk.boundsMin[0], chunk.boundsMin[1], chunk.boundsMin[2]);
        const glm::vec3 hi(chunk.boundsMax[0], chunk.boundsMax[1], chunk.boundsMax[2]);
        chunkVisible[c] = boxInFrustum(frustum, lo, hi) ? 1 : 0;
        // Measured to the nearest point of the chunk's box, so it is zero with the eye inside and
        // a large chunk is not judged by its far side.
        const float distance = glm::length(eye - glm::clamp(eye, lo, hi));
        // One level per doubling of 300 m; a distance on a threshold keeps the finer level.
        uint8_t lod = 0;
        // At 700 m the limits 300 and 600 are passed and 1200 is not, which gives level 2 where
        // that many levels exist; the coarsest level caps the rest.
        for (float limit = 300.0f; lod < kTerrainLods - 1 && distance > limit; limit *= 2.0f) ++lod;
        chunkLod[c] = lod;
    }
}

// With no matrix the visibility from chooseLods decides; with one, each chunk's box is tested
// against it instead. A chunk without a recorded visibility counts as visible.
void TerrainMesh::gatherDrawRanges(const glm::mat4* viewProjection) {
    Frustum frustum;
    if (viewProjection) frustum = Frustum::fromMatrix(*viewProjection);
    drawCounts.clear();
    drawOffsets.clear();
    for (size_t c = 0; c < chunks.size(); ++c) {
        const TerrainChunk& chunk = chunks[c];
        const bool drawn = viewProjection
            ? boxInFrustum(frustum, glm::vec3(chunk.boundsMin[0], chunk.boundsMin[1], chunk.boundsMin[2]),
                           glm::vec3(chunk.boundsMax[0], chunk.boundsMax[1], chunk.boundsMax[2]))
            : (c >= chunkVisible.size() || chunkVisible[c] != 0);
        if (!drawn) continue;
        // The camera's level even under another matrix.
        const int32_t lod = c < chunkLod.size() ? std::min<int32_t>(chunkLod[c], kTerrainLods - 1) : 0;
        if (chunk.indexCount[lod] <= 0) continue;
        // Counts and offsets grow together, so entry k of both describes the same draw.
        drawCounts.push_back(chunk.indexCount[lod]);
        // Offsets are in bytes, not indices: first index 600 becomes 2400.
        drawOffsets.push_back(static_cast<uint64_t>(chunk.firstIndex[lod]) * sizeof(uint32_t));
    }
    drawCount = static_cast<int32_t>(drawCounts.size());
}

}  // namespace bkn
