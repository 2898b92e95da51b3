/*
 * Answers height, water, deck and paint queries on a terrain and edits the layers behind them.
 * Each layer is a flat array of vertices, row by row with width + 1 entries to a row, and counts
 * as present only while its size equals vertexCount(); otherwise queries fall back to the ground
 * or to a fixed value. Map positions are read by blending four vertices, while vertex queries
 * clamp their indices. Decks live in a copy of the ground made when the first one is raised, so
 * ground edits belong before the decks.
 */
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "terrain/ground_math.h"
#include "terrain/terrain_lookup_local.h"

// Index:
// [SECTION] Lookups
// [SECTION] Water
// [SECTION] Decks
// [SECTION] Ground edits
// [SECTION] Paint

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Lookups
// ---------------------------------------------------------------------------

namespace {

// The bilinear rule shared by every query (the axis rule in
// terrain_lookup_local.h): the last cell serves the far edge, points off the map
// read the nearest edge point.
template <typename Fetch>
float bilinearLookup(const Terrain& t, float x, float z, Fetch fetch) {
    // A map without cells has no four corners to blend, so its first vertex answers for every
    // point.
    if (t.width < 1 || t.depth < 1) return fetch(0, 0);
    const LookupAxis ax = lookupAxis(x, t.cellSize, t.width);
    const LookupAxis az = lookupAxis(z, t.cellSize, t.depth);
    const int32_t i = ax.cell, j = az.cell;
    const float fu = ax.frac, fv = az.frac;
    // With 0 and 10 on the near row, 20 and 30 on the far row, fu = 0.25 and fv = 0.5, the rows
    // give 2.5 and 22.5 and the result is 12.5.
    return ((1.0f - fu) * fetch(i, j) + fu * fetch(i + 1, j)) * (1.0f - fv) +
           ((1.0f - fu) * fetch(i, j + 1) + fu * fetch(i + 1, j + 1)) * fv;
}

}  // namespace

float Terrain::longestSide() const {
    return std::max(float(width) * cellSize, float(depth) * cellSize);
}

// The upper limit is applied last and wins when the margins overlap: on a side of 10 with margin
// 6, x = 5 is first raised to 6 and then cut to 4.
glm::vec2 Terrain::clampToMap(float x, float z, float margin) const {
    return {std::min(float(width) * cellSize - margin, std::max(margin, x)),
            std::min(float(depth) * cellSize - margin, std::max(margin, z))};
}

float Terrain::groundVertexHeight(int32_t col, int32_t row) const {
    if (heights.size() != size_t(vertexCount()) || heights.empty()) return 0.0f;
    col = std::clamp(col, 0, width);
    row = std::clamp(row, 0, depth);
    return heights[size_t(vertexIndex(col, row))];
}

// Reads the deck copy where there is one, else the ground, so callers need not know whether decks
// exist.
float Terrain::surfaceVertexHeight(int32_t col, int32_t row) const {
    if (surfaceHeights.empty() || surfaceHeights.size() != size_t(vertexCount()))
        return groundVertexHeight(col, row);
    col = std::clamp(col, 0, width);
    row = std::clamp(row, 0, depth);
    return surfaceHeights[size_t(vertexIndex(col, row))];
}

float Terrain::groundHeightAt(float x, float z) const {
    if (heights.size() != size_t(vertexCount()) || heights.empty()) return 0.0f;
    const float* h = heights.data();
    const int32_t stride = width + 1;
    return bilinearLookup(*this, x, z, [h, stride](int32_t c, int32_t r) { return h[c + stride * r]; });
}

float Terrain::heightAt(float x, float z) const {
    if (surfaceHeights.empty() || surfaceHeights.size() != size_t(vertexCount())) return groundHeightAt(x, z);
    const float* h = surfaceHeights.data();
    const int32_t stride = width + 1;
    return bilinearLookup(*this, x, z, [h, stride](int32_t c, int32_t r) { return h[c + stride * r]; });
}

// Serves a layer kept outside the terrain; one of the wrong size reads as 0 rather than being
// indexed out of range.
float Terrain::sampleVertexLayer(const std::vector<float>& layer, float x, float z) const {
    if (layer.empty() || layer.size() != size_t(vertexCount())) return 0.0f;
    const float* h = layer.data();
    const int32_t stride = width + 1;
    return bilinearLookup(*this, x, z, [h, stride](int32_t c, int32_t r) { return h[c + stride * r]; });
}

// Takes the slope from the heights one cell to each side. Where the ground climbs 1 per unit along
// x and cellSize is 2, the vector is (-4, 4, 0) before it is normalised. Beyond the map both
// lookups hold the edge height, so slopes flatten at the border.
glm::vec3 Terrain::groundNormalAt(float x, float z) const {
    const float c = cellSize;
    return glm::normalize(glm::vec3(groundHeightAt(x - c, z) - groundHeightAt(x + c, z), 2.0f * c,
                                    groundHeightAt(x, z - c) - groundHeightAt(x, z + c)));
}

glm::vec3 Terrain::normalAt(float x, float z) const {
    const float c = cellSize;
    return glm::normalize(
        glm::vec3(heightAt(x - c, z) - heightAt(x + c, z), 2.0f * c, heightAt(x, z - c) - heightAt(x, z + c)));
}

// Steps along the ray until a sample lies under the surface, decks included, then narrows the
// crossing down. Distances are multiples of direction, so the steps are half a unit long only if
// it has length 1. outPoint is left alone when nothing is hit.
bool Terrain::raycast(const glm::vec3& origin, const glm::vec3& direction, glm::vec3& outPoint) const {
    const auto below = [&](float t) {
        const glm::vec3 p = origin + direction * t;
        return heightAt(p.x, p.z) > p.y;
    };
    // Samples 0, 0.5, ..., 1499.5 counted in whole steps so that no rounding
    // drift adds or drops a sample.
    for (int32_t k = 0; k < 3000; ++k) {
        const float t = float(k) * 0.5f;
        if (!below(t)) continue;
        // An origin already under the surface has no earlier sample; lo and hi are both 0 and the
        // origin itself is returned.
        float lo = k == 0 ? 0.0f : t - 0.5f;
        float hi = t;
        // Sixteen halvings shrink the interval of 0.5 to 0.5 / 65536, about 0.000008. hi stays on
        // the side below the surface throughout.
        for (int32_t n = 0; n < 16; ++n) {
            const float mid = (lo + hi) * 0.5f;
            if (below(mid))
                hi = mid;
            else
                lo = mid;
        }
        outPoint = origin + direction * hi;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// [SECTION] Water
// ---------------------------------------------------------------------------

float Terrain::vertexWaterLevel(int32_t col, int32_t row) const {
    if (waterLevels.empty() || waterLevels.size() != size_t(vertexCount())) return kNoWaterLevel;
    col = std::clamp(col, 0, width);
    row = std::clamp(row, 0, depth);
    return waterLevels[size_t(vertexIndex(col, row))];
}

float Terrain::waterLevelAt(float x, float z) const {
    if (waterLevels.empty() || waterLevels.size() != size_t(vertexCount())) return kNoWaterLevel;
    const float* h = waterLevels.data();
    const int32_t stride = width + 1;
    return bilinearLookup(*this, x, z, [h, stride](int32_t c, int32_t r) { return h[c + stride * r]; });
}

// Writes off the map are dropped, where reads clamp to the edge. The first write creates the layer
// with no water anywhere, and a layer of another size is replaced.
void Terrain::setVertexWaterLevel(int32_t col, int32_t row, float level) {
    if (col < 0 || row < 0 || col > width || row > depth) return;
    if (waterLevels.size() != size_t(vertexCount())) waterLevels.assign(size_t(vertexCount()), kNoWaterLevel);
    waterLevels[size_t(vertexIndex(col, row))] = level;
}

// Searches a square of vertices, not a circle: radius 2 around column 1, row 10 covers columns 0
// to 3 and rows 8 to 12 on a large enough map. Water counts only where it stands above the bare
// ground, decks ignored.
bool Terrain::nearWater(int32_t col, int32_t row, int32_t radius) const {
    if (waterLevels.empty() || waterLevels.size() != size_t(vertexCount())) return false;
    if (heights.size() != waterLevels.size()) return false;
    const int32_t c0 = std::max(0, col - radius), c1 = std::min(width, col + radius);
    const int32_t r0 = std::max(0, row - radius), r1 = std::min(depth, row + radius);
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            const size_t i = size_t(vertexIndex(c, r));
            if (waterLevels[i] > heights[i]) return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// [SECTION] Decks
// ---------------------------------------------------------------------------

float Terrain::deckEdgeDistanceAt(float x, float z) const {
    if (deckEdge.empty() || deckEdge.size() != size_t(vertexCount())) return kNoDeckEdge;
    const float* h = deckEdge.data();
    const int32_t stride = width + 1;
    return bilinearLookup(*this, x, z, [h, stride](int32_t c, int32_t r) { return h[c + stride * r]; });
}

bool Terrain::isOnDeck(float x, float z) const {
    if (deckMask.empty() || deckMask.size() != size_t(vertexCount())) return false;
    // The nearest vertex decides, without blending: x = 7 with cellSize 2 gives 3.5, which rounds
    // to column 4.
    const int32_t col = std::clamp(truncateHeld(std::round(x / cellSize)), 0, width);
    const int32_t row = std::clamp(truncateHeld(std::round(z / cellSize)), 0, depth);
    return deckMask[size_t(vertexIndex(col, row))] != 0;
}

// Lays a deck along a line of points. Each vertex near the line takes the height of the closest
// point on it, provided that lies within reach and above the ground. Several calls add up, and
// heights itself is never changed.
void Terrain::raiseDeck(const std::vector<glm::vec3>& points, float reach, float edgeHalfWidth) {
    if (points.size() < 2) return;
    const size_t n = size_t(vertexCount());
    if (heights.size() != n) return;
    if (surfaceHeights.size() != n) {
        surfaceHeights = heights;
        deckMask.assign(n, 0);
        deckEdge.assign(n, kNoDeckEdge);
    }
    float minX = points[0].x, maxX = points[0].x, minZ = points[0].z, maxZ = points[0].z;
    for (const glm::vec3& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    const int32_t c0 = std::max(0, truncateHeld((minX - reach) / cellSize));
    const int32_t c1 = std::min(width, truncateHeld((maxX + reach) / cellSize) + 1);
    const int32_t r0 = std::max(0, truncateHeld((minZ - reach) / cellSize));
    const int32_t r1 = std::min(depth, truncateHeld((maxZ + reach) / cellSize) + 1);
    for (int32_t row = r0; row <= r1; ++row) {
        const float Z = float(row) * cellSize;
        for (int32_t col = c0; col <= c1; ++col) {
            const float X = float(col) * cellSize;
            float best = 0.0f, level = 0.0f;
            bool found = false;
            for (size_t k = 0; k + 1 < points.size(); ++k) {
                const glm::vec3& a = points[k];
                const glm::vec3& b = points[k + 1];
                const float dx = b.x - a.x, dz = b.z - a.z;
                // t is the foot of the vertex on the segment, held between its ends. The lower
                // bound on the divisor covers two equal points, where t becomes 0 and the first
                // point is used.
                const float t = std::clamp(((X - a.x) * dx + (Z - a.z) * dz) / std::max(0.0001f, dx * dx + dz * dz),
                                           0.0f, 1.0f);
                const float ex = X - (a.x + t * dx), ez = Z - (a.z + t * dz);
                const float dist = std::sqrt(ex * ex + ez * ez);
                if (!found || dist < best) {
                    found = true;
                    best = dist;
                    level = (1.0f - t) * a.y + t * b.y;
                }
            }
            const size_t i = size_t(vertexIndex(col, row));
            const float ground = heights[i];
            // Written as negated tests so that a NaN distance or level also skips the vertex.
            if (!(best <= reach) || !(level > ground)) continue;
            // Where decks overlap the higher one wins. On a vertex without a deck the copy holds
            // only ground, so the level simply replaces it.
            surfaceHeights[i] = deckMask[i] ? std::max(level, surfaceHeights[i]) : level;
            deckMask[i] = 1;
            if (level - ground > 1.0f) {
                // Positive inside the edge and negative beyond it: half width 3 gives 2 at
                // distance 1 and -1 at distance 4. Overlapping decks keep the larger value, and
                // spots at most 1 above the ground get none.
                const float e = edgeHalfWidth - best;
                deckEdge[i] = deckEdge[i] != kNoDeckEdge ? std::max(e, deckEdge[i]) : e;
            }
        }
    }
}

// With the layers empty, height queries fall back to the ground, and the next raiseDeck copies the
// heights as they are then.
void Terrain::clearDecks() {
    surfaceHeights.clear();
    deckMask.clear();
    deckEdge.clear();
}

// ---------------------------------------------------------------------------
// [SECTION] Ground edits
// ---------------------------------------------------------------------------

void Terrain::flattenDisc(float x, float z, float radius, float blend) {
    if (!(cellSize > 0.0f) || heights.size() != size_t(vertexCount())) return;
    // Walk the sample square in whole steps: a float counter that stopped
    // growing would loop forever on a huge radius.
    float sum = 0.0f;
    int32_t count = 0;
    const float r2 = radius * radius;
    float dz = -radius;
    for (int32_t sz = 0; dz <= radius && sz < 100000; ++sz, dz += cellSize) {
        float dx = -radius;
        for (int32_t sx = 0; dx <= radius && sx < 100000; ++sx, dx += cellSize) {
            // Radius 4 with cellSize 2 walks 5 by 5 points and keeps the 13 inside the circle. The
            // whole mean is taken before a height is written, so the result does not depend on the
            // order of the vertices.
            if (dx * dx + dz * dz <= r2) {
                sum += heightAt(x + dx, z + dz);
                ++count;
            }
        }
    }
    // A negative radius takes no samples, and this return avoids the division by zero.
    if (count == 0) return;
    const float level = sum / float(count);
    const float outer = radius + blend;
    const int32_t c0 = std::max(0, truncateHeld((x - outer) / cellSize));
    const int32_t c1 = std::min(width, truncateHeld((x + outer) / cellSize) + 1);
    const int32_t r0 = std::max(0, truncateHeld((z - outer) / cellSize));
    const int32_t r1 = std::min(depth, truncateHeld((z + outer) / cellSize) + 1);
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t col = c0; col <= c1; ++col) {
            const float ex = float(col) * cellSize - x, ez = float(row) * cellSize - z;
            const float d = std::sqrt(ex * ex + ez * ez);
            // s is the share of the old height that stays: 0 within radius, 1 from the outer edge
            // on. With s = 0.25, an old height of 8 and a level of 4 give 5.
            const float s = smoothstepUnit(rampFraction(d - radius, outer - radius));
            float& h = heights[size_t(vertexIndex(col, row))];
            h = s * h + (1.0f - s) * level;
        }
}

// ---------------------------------------------------------------------------
// [SECTION] Paint
// ---------------------------------------------------------------------------

std::vector<uint32_t>& Terrain::paintLayer(int32_t index) {
    // An index outside 0 to 2 falls to the middle layer, so the reference is valid for any
    // argument.
    return paintLayers[size_t(index >= 0 && index <= 2 ? index : 1)];
}

const std::vector<uint32_t>& Terrain::paintLayer(int32_t index) const {
    return paintLayers[size_t(index >= 0 && index <= 2 ? index : 1)];
}

// Wipes all paint, whatever the layers held; setPaint calls it only when a layer has the wrong
// size.
void Terrain::ensurePaintLayers() {
    for (std::vector<uint32_t>& layer : paintLayers) layer.assign(size_t(vertexCount()), 0u);
}

void Terrain::setPaintLayers(const std::vector<uint32_t>& layer1, const std::vector<uint32_t>& layer2,
                             const std::vector<uint32_t>& layer3) {
    const size_t n = size_t(vertexCount());
    const std::vector<uint32_t>* images[3] = {&layer1, &layer2, &layer3};
    // When no image fits the map the terrain becomes unpainted. If at least one fits, the others
    // are filled with zeros below so that all three layers keep the same size.
    if (layer1.size() != n && layer2.size() != n && layer3.size() != n) {
        for (std::vector<uint32_t>& layer : paintLayers) layer.clear();
        return;
    }
    for (size_t k = 0; k < 3; ++k) {
        if (images[k]->size() == n)
            paintLayers[k] = *images[k];
        else
            paintLayers[k].assign(n, 0u);
    }
}

void Terrain::setPaint(int32_t col, int32_t row, int32_t channel, uint8_t value) {
    if (col < 0 || row < 0 || col > width || row > depth || channel < 0 || channel > 11) return;
    const size_t n = size_t(vertexCount());
    if (paintLayers[0].empty() || paintLayers[0].size() != n || paintLayers[1].size() != n ||
        paintLayers[2].size() != n)
        ensurePaintLayers();
    // Twelve channels lie in three layers of four bytes each: channel 6 is layer 1, shift 16. Only
    // that byte of the word is replaced.
    uint32_t& word = paintLayers[size_t(channel / 4)][size_t(vertexIndex(col, row))];
    const uint32_t shift = uint32_t(channel % 4) * 8u;
    word = (word & ~(0xFFu << shift)) | (uint32_t(value) << shift);
}

uint8_t Terrain::paintAt(int32_t col, int32_t row, int32_t channel) const {
    if (channel < 0 || channel > 11) return 0;
    const std::vector<uint32_t>& layer = paintLayers[size_t(channel / 4)];
    if (layer.empty() || layer.size() != size_t(vertexCount())) return 0;
    col = std::clamp(col, 0, width);
    row = std::clamp(row, 0, depth);
    return uint8_t(layer[size_t(vertexIndex(col, row))] >> (uint32_t(channel % 4) * 8u));
}

uint32_t Terrain::paintRgbaAt(int32_t col, int32_t row) const {
    const std::vector<uint32_t>& layer = paintLayers[0];
    if (layer.empty() || layer.size() != size_t(vertexCount())) return 0;
    return layer[size_t(vertexIndex(std::clamp(col, 0, width), std::clamp(row, 0, depth)))];
}

uint32_t Terrain::paint2RgbaAt(int32_t col, int32_t row) const {
    const std::vector<uint32_t>& layer = paintLayers[1];
    if (layer.empty() || layer.size() != size_t(vertexCount())) return 0;
    return layer[size_t(vertexIndex(std::clamp(col, 0, width), std::clamp(row, 0, depth)))];
}

// Blends the paint of the four corners as fractions of 255, so halfway between a fully painted
// vertex and a bare one it gives 0.5.
float Terrain::paintWeightAt(float x, float z, int32_t channel) const {
    if (paintLayers[0].empty()) return 0.0f;
    return bilinearLookup(*this, x, z,
                          [this, channel](int32_t c, int32_t r) { return float(paintAt(c, r, channel)) / 255.0f; });
}

// A channel counts as painted once some vertex has at least 128 of 255; a fainter trace of 127
// does not.
bool Terrain::hasPaint(int32_t channel) const {
    if (channel < 0 || channel > 11) return false;
    const std::vector<uint32_t>& layer = paintLayers[size_t(channel / 4)];
    const uint32_t shift = uint32_t(channel % 4) * 8u;
    for (const uint32_t word : layer)
        if (((word >> shift) & 0xFFu) >= 128u) return true;
    return false;
}

// Unlike hasPaint there is no threshold: a value of 1 in one of channels 8 to 11 is enough.
bool Terrain::hasPaintLayer3() const {
    for (const uint32_t word : paintLayers[2])
        if (word != 0u) return true;
    return false;
}

}  // namespace bkn
