// The terrain brush: one dab of a ground or paint tool at a point of the
// live world's terrain, and dabs along a straight line.
//
// Index
// [SECTION] Vertex windows and writes
// [SECTION] Falloff, paint steps and lump noise
// [SECTION] Shell holes
// [SECTION] Erosion
// [SECTION] Dab
// [SECTION] Line

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/rules.h"
#include "editor/tools/tools_table.h"
#include "terrain/erosion.h"

namespace bkn {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Vertex windows and writes
//-----------------------------------------------------------------------------

// The vertices of a square around a point, clamped to the grid; empty when
// first lies beyond last.
struct VertexWindow {
    int32_t col0 = 0, row0 = 0, col1 = -1, row1 = -1;

    bool    empty() const { return col0 > col1 || row0 > row1; }
    int32_t columns() const { return col1 - col0 + 1; }
    int32_t rows() const { return row1 - row0 + 1; }
};

// Clamps before the cast, so a point far off the map cannot overflow it.
int32_t clampedIndex(const double value, const int32_t low, const int32_t high) {
    return static_cast<int32_t>(std::clamp(value, double(low), double(high)));
}

VertexWindow windowAround(const Terrain& terrain, const float x, const float z, const float half) {
    const double c = terrain.cellSize;
    VertexWindow w;
    w.col0 = clampedIndex(std::trunc((double(x) - half) / c), 0, terrain.width + 1);
    w.col1 = clampedIndex(std::trunc((double(x) + half) / c) + 1.0, -1, terrain.width);
    w.row0 = clampedIndex(std::trunc((double(z) - half) / c), 0, terrain.depth + 1);
    w.row1 = clampedIndex(std::trunc((double(z) + half) / c) + 1.0, -1, terrain.depth);
    return w;
}

// A new ground height; the top surface follows wherever no deck is laid.
void writeHeight(Terrain& terrain, const size_t index, const float height) {
    terrain.heights[index] = height;
    if (index < terrain.surfaceHeights.size() && (index >= terrain.deckMask.size() || terrain.deckMask[index] == 0))
        terrain.surfaceHeights[index] = height;
}

// Writes only a changed byte, so clearing paint that is not there makes no layers.
void writePaint(Terrain& terrain, const int32_t col, const int32_t row, const int32_t channel, const uint8_t value) {
    if (terrain.paintAt(col, row, channel) != value) terrain.setPaint(col, row, channel, value);
}

float blendTo(const float h0, const float target, const float weight) {
    const float w = std::min(weight, 1.0f);
    return (1.0f - w) * h0 + w * target;
}

//-----------------------------------------------------------------------------
// [SECTION] Falloff, paint steps and lump noise
//-----------------------------------------------------------------------------

float smoothstep01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Full strength out to 0.45 r, fading to nothing at r.
float softFalloff(const float d, const float r) { return 1.0f - smoothstep01((d - 0.45f * r) / (0.55f * r)); }

// 600 a second fills a channel in 0.425 s at a soft brush's centre.
constexpr float kPaintRate = 600.0f;

uint8_t paintByte(const float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

// Paint rule: add or clear by q; woods and thicket move toward the density instead.
uint8_t paintStep(const uint8_t current, const float q, const bool invert, const bool towardDensity,
                  const float density) {
    const float p = float(current);
    if (towardDensity && !invert) {
        const float target = 255.0f * density;
        return paintByte(p <= target ? std::min(target, p + q) : std::max(target, p - q));
    }
    return paintByte(invert ? p - q : p + q);
}

// Lump corner values: a fixed hash of the lattice point and the layer's seed.
float latticeValue(const int32_t X, const int32_t Z, const uint32_t seed) {
    const uint32_t k = (static_cast<uint32_t>(X) * 73856093u) ^ (static_cast<uint32_t>(Z) * 19349663u);
    uint32_t y = k ^ seed;
    y ^= y >> 13;
    y *= 0x5bd1e995u;
    return float(((y >> 15) ^ y) & 0xffffu) / 65535.0f;
}

float valueNoise(const float u, const float v, const uint32_t seed) {
    const float   fu = std::floor(u), fv = std::floor(v);
    const int32_t ix = static_cast<int32_t>(fu), iz = static_cast<int32_t>(fv);
    const float   tx = smoothstep01(u - fu), tz = smoothstep01(v - fv);
    const float   c00 = latticeValue(ix, iz, seed), c10 = latticeValue(ix + 1, iz, seed);
    const float   c01 = latticeValue(ix, iz + 1, seed), c11 = latticeValue(ix + 1, iz + 1, seed);
    return (1.0f - tz) * ((1.0f - tx) * c00 + tx * c10) + tz * ((1.0f - tx) * c01 + tx * c11);
}

// Two octaves fixed in space, so brushing a place again deepens the same lumps.
float lumpNoise(const float x, const float z, const float grain) {
    return (valueNoise(x / grain, z / grain, 0x22d5fe01u) - 0.5f) +
           0.4f * (valueNoise(3.0f * x / grain, 3.0f * z / grain, 0x36bdfcddu) - 0.5f);
}

//-----------------------------------------------------------------------------
// [SECTION] Shell holes
//-----------------------------------------------------------------------------

constexpr int32_t kScorchChannel = 11;

// One linear congruential step; the draw is 16 bits of the state in 0..1.
float drawHoleRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return float((state >> 8) & 0xffffu) / 65535.0f;
}

// A bowl with a raised rim out to 2.6 hole radii, scorched from its middle out.
void makeShellHole(Terrain& terrain, EditorState& state, const float x, const float z, const float r) {
    const float u1 = drawHoleRandom(state.damageRandom);
    const float u2 = drawHoleRandom(state.damageRandom);
    const float u3 = drawHoleRandom(state.damageRandom);
    const float angle = u1 * kTwoPi;
    const float distance = std::sqrt(u2) * 0.85f * r;
    const float radius = (0.35f + 0.65f * u3) * std::max(0.8f, state.shellHoleBiggest) * 0.5f;
    const float hx = x + distance * detCos(angle);
    const float hz = z + distance * detSin(angle);

    const VertexWindow w = windowAround(terrain, hx, hz, 2.6f * radius);
    for (int32_t row = w.row0; row <= w.row1; ++row)
        for (int32_t col = w.col0; col <= w.col1; ++col) {
            const float dx = float(col) * terrain.cellSize - hx;
            const float dz = float(row) * terrain.cellSize - hz;
            const float q = std::sqrt(dx * dx + dz * dz) / radius;
            if (q > 2.6f) continue;
            const float bowl = q < 1.0f ? -0.55f * radius * (1.0f - q * q) : 0.0f;
            const float rim = 0.55f * radius * 0.35f * detExp(-18.0f * (q - 1.05f) * (q - 1.05f));
            const size_t index = size_t(terrain.vertexIndex(col, row));
            writeHeight(terrain, index, terrain.heights[index] + bowl + rim);
            const uint8_t scorch = paintByte(std::trunc(255.0f * std::clamp((2.6f - q) / 1.8f, 0.0f, 1.0f)));
            if (scorch > terrain.paintAt(col, row, kScorchChannel))
                terrain.setPaint(col, row, kScorchChannel, scorch);
        }
}

void makeShellHoles(Terrain& terrain, EditorState& state, const float x, const float z, const float r,
                    const float seconds) {
    if (!(state.shellHolesPerSecond > 0.0f)) return;
    state.damageTimer -= seconds;
    while (state.damageTimer <= 0.0f) {
        state.damageTimer += 1.0f / state.shellHolesPerSecond;
        makeShellHole(terrain, state, x, z, r);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Erosion
//-----------------------------------------------------------------------------

// Erosion runs at most five times a second whatever the frame rate.
constexpr float kErodeInterval = 0.2f;
// The smallest window the rain simulation can work in, in vertices each way.
constexpr int32_t kErodeMinVertices = 4;

void erodeWindow(Terrain& terrain, EditorState& state, const VertexWindow& w, const float x, const float z,
                 const float seconds) {
    state.erodeTimer -= seconds;
    if (state.erodeTimer > 0.0f) return;
    state.erodeTimer = kErodeInterval;
    if (w.empty() || w.columns() < kErodeMinVertices || w.rows() < kErodeMinVertices) return;

    const size_t       columns = size_t(w.columns());
    std::vector<float> copy(columns * size_t(w.rows()));
    for (int32_t row = w.row0; row <= w.row1; ++row)
        for (int32_t col = w.col0; col <= w.col1; ++col)
            copy[size_t(col - w.col0) + size_t(row - w.row0) * columns] =
                terrain.heights[size_t(terrain.vertexIndex(col, row))];
    std::vector<float> change(copy.size(), 0.0f);
    const uint32_t     seed = state.erodeCount * 7919u + 991u;
    state.erodeCount += 1;
    const int32_t cellsX = w.columns() - 1, cellsZ = w.rows() - 1;
    erodeRegion(copy, cellsX, cellsZ, terrain.cellSize, kNoWaterLevel, seed, {0, 0}, {cellsX, cellsZ}, 3, change);

    const float r = state.brushRadius;
    const float amount = std::min(state.brushStrength, 3.0f);
    for (int32_t row = w.row0; row <= w.row1; ++row)
        for (int32_t col = w.col0; col <= w.col1; ++col) {
            const float dx = float(col) * terrain.cellSize - x;
            const float dz = float(row) * terrain.cellSize - z;
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d > r) continue;
            const size_t index = size_t(terrain.vertexIndex(col, row));
            const float  delta = change[size_t(col - w.col0) + size_t(row - w.row0) * columns];
            writeHeight(terrain, index, terrain.heights[index] + softFalloff(d, r) * delta * amount);
        }
}

// The paint channel of a paint brush that writes one, else -1.
int32_t paintChannelOf(const EditorTool tool) {
    switch (tool) {
        case EditorTool::Track: return 0;
        case EditorTool::Mud: return 1;
        case EditorTool::Woods: return 2;
        case EditorTool::Thicket: return 5;
        case EditorTool::Rock: return 6;
        case EditorTool::Concrete: return 8;
        case EditorTool::Tarmac: return 9;
        default: return -1;
    }
}

constexpr int32_t kLandUseChannel = 7;
constexpr int32_t kFordChannel = 10;
constexpr int32_t kPaintChannels = 12;

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Dab
//-----------------------------------------------------------------------------

void Game::applyTerrainBrush(const glm::vec2 centre, const float seconds, const bool invert) {
    EditorState& st = editor;
    const float  x = centre.x, z = centre.y;
    const float  r = st.brushRadius;
    // A non-finite point or radius would reach the index casts below; it brushes nothing.
    if (!world || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(r) || !std::isfinite(seconds)) return;
    if (!isBrushTool(st.tool)) return;
    Terrain& terrain = world->terrain;
    if (terrain.heights.size() != size_t(terrain.vertexCount())) return;

    st.lastBrushed = centre;
    const WorldRect dab{.minX = x - r, .minZ = z - r, .maxX = x + r, .maxZ = z + r};
    for (WorldRect& box : st.strokeBox) box.add(dab);

    const VertexWindow w = windowAround(terrain, x, z, r);
    const EditorTool   tool = st.tool;

    std::vector<float> before;  // Smooth reads the window as it was
    if (tool == EditorTool::Smooth && !w.empty()) {
        before.reserve(size_t(w.columns()) * size_t(w.rows()));
        for (int32_t row = w.row0; row <= w.row1; ++row)
            for (int32_t col = w.col0; col <= w.col1; ++col)
                before.push_back(terrain.heights[size_t(terrain.vertexIndex(col, row))]);
    }
    if (tool == EditorTool::BattleDamage && !invert) makeShellHoles(terrain, st, x, z, r, seconds);
    if (tool == EditorTool::Erode) {
        erodeWindow(terrain, st, w, x, z, seconds);
        return;
    }
    if (tool == EditorTool::BattleDamage && !invert) return;  // holes only

    const float a = st.brushStrength * seconds;
    const float q0 = kPaintRate * a;  // the soft paint step before falloff
    const int32_t channel = paintChannelOf(tool);
    const float fordDepth = std::clamp(st.fordDepth, 0.1f, std::max(0.1f, world->rules.game.FordDepth - 0.05f));
    const float grain = std::max(1.0f, st.roughenGrain);

    auto beforeAt = [&](int32_t col, int32_t row) {
        col = std::clamp(col, w.col0, w.col1);
        row = std::clamp(row, w.row0, w.row1);
        return before[size_t(col - w.col0) + size_t(row - w.row0) * size_t(w.columns())];
    };

    for (int32_t row = w.row0; row <= w.row1; ++row)
        for (int32_t col = w.col0; col <= w.col1; ++col) {
            const float px = float(col) * terrain.cellSize, pz = float(row) * terrain.cellSize;
            const float dx = std::abs(px - x), dz = std::abs(pz - z);
            const float d = st.squareBrush ? std::max(dx, dz) : std::sqrt(dx * dx + dz * dz);
            if (d > r) continue;
            const float  f = st.hardEdge ? 1.0f : softFalloff(d, r);
            const size_t index = size_t(terrain.vertexIndex(col, row));
            const float  h0 = terrain.heights[index];
            const float  q = st.hardEdge ? 255.0f : q0 * f;

            switch (tool) {
                case EditorTool::RaiseLower: {
                    // 6 m a second at full strength
                    writeHeight(terrain, index, h0 + (invert ? -6.0f : 6.0f) * a * f);
                    break;
                }
                case EditorTool::Smooth: {
                    const float mean = (beforeAt(col - 1, row) + beforeAt(col + 1, row) + beforeAt(col, row - 1) +
                                        beforeAt(col, row + 1) + 2.0f * beforeAt(col, row)) / 6.0f;
                    writeHeight(terrain, index, blendTo(h0, mean, 8.0f * a * f));
                    break;
                }
                case EditorTool::Flatten:
                    writeHeight(terrain, index, blendTo(h0, st.flattenHeight, 6.0f * a * f));
                    break;
                case EditorTool::Water: {
                    // Digs to 2.5 m under the sea at the centre; fills back up to 0.8 m above it.
                    if (!invert) {
                        const float target = kNoWaterLevel - 2.5f * f;
                        if (h0 > target) writeHeight(terrain, index, blendTo(h0, target, 4.0f * a * f));
                    } else {
                        const float target = std::max(h0, kNoWaterLevel + 0.8f);
                        writeHeight(terrain, index, blendTo(h0, target, 4.0f * a * f));
                    }
                    break;
                }
                case EditorTool::Shore: {
                    const float level = terrain.vertexWaterLevel(col, row);
                    const float e = h0 - level;
                    if (std::abs(e) > 6.0f) break;
                    const float shaped = invert ? std::clamp(1.8f * e, -6.0f, 6.0f) : 0.35f * e;
                    writeHeight(terrain, index, blendTo(h0, level + shaped, 3.0f * a * f));
                    break;
                }
                case EditorTool::Ford: {
                    const float step = kPaintRate * a * f;  // a hard edge makes f 1, never a full 255
                    const float mark = float(terrain.paintAt(col, row, kFordChannel));
                    writePaint(terrain, col, row, kFordChannel, paintByte(invert ? mark - step : mark + step));
                    if (invert) break;
                    const float target = terrain.vertexWaterLevel(col, row) - fordDepth;
                    if (h0 < target) writeHeight(terrain, index, blendTo(h0, target, 4.0f * a * f));
                    break;
                }
                case EditorTool::Roughen: {
                    if (!invert) {
                        const float lump = lumpNoise(px, pz, grain);
                        writeHeight(terrain, index, h0 + lump * grain * 0.12f * std::min(1.0f, 2.0f * a) * f);
                    } else {
                        // Neighbours as they stand now, so vertices changed by this dab read as changed.
                        const float mean = (terrain.groundVertexHeight(col - 1, row) +
                                            terrain.groundVertexHeight(col + 1, row) +
                                            terrain.groundVertexHeight(col, row - 1) +
                                            terrain.groundVertexHeight(col, row + 1)) / 4.0f;
                        writeHeight(terrain, index, blendTo(h0, mean, 4.0f * a * f));
                    }
                    break;
                }
                case EditorTool::LandUse: {
                    if (d < 0.85f * r)
                        writePaint(terrain, col, row, kLandUseChannel,
                                   invert ? uint8_t(0) : static_cast<uint8_t>(st.landUseKind & 0xff));
                    break;
                }
                case EditorTool::BattleDamage:  // with invert: clears the scorch
                    writePaint(terrain, col, row, kScorchChannel,
                               paintStep(terrain.paintAt(col, row, kScorchChannel), q, true, false, 0.0f));
                    break;
                case EditorTool::Unpaint:
                    for (int32_t k = 0; k < kPaintChannels; ++k)
                        writePaint(terrain, col, row, k, paintStep(terrain.paintAt(col, row, k), q, true, false, 0.0f));
                    break;
                default: {
                    if (channel < 0) break;
                    const bool towardDensity = tool == EditorTool::Woods || tool == EditorTool::Thicket;
                    writePaint(terrain, col, row, channel,
                               paintStep(terrain.paintAt(col, row, channel), q, invert, towardDensity,
                                         st.paintDensity));
                    break;
                }
            }
        }
}

//-----------------------------------------------------------------------------
// [SECTION] Line
//-----------------------------------------------------------------------------

// A line far longer than any map would otherwise make dabs without end.
constexpr int32_t kMaxLineDabs = 10000;

void Game::brushAlongLine(const glm::vec2 from, const glm::vec2 to, const bool invert) {
    const float r = editor.brushRadius;
    const float step = std::max(0.5f, r / 3.0f);
    const glm::vec2 span = to - from;
    const float length = std::sqrt(span.x * span.x + span.y * span.y);
    if (!std::isfinite(length) || !std::isfinite(step)) return;
    const double steps = std::ceil(double(length) / double(step));
    const int32_t n = std::clamp(static_cast<int32_t>(std::min(steps, double(kMaxLineDabs))), 1, kMaxLineDabs - 1);
    const float seconds = step * 0.5f / std::max(0.5f, r);
    for (int32_t i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        applyTerrainBrush(from + span * t, seconds, invert);
    }
}

}  // namespace bkn
