// The wear grid: sizing, the structure apron, vehicle tracks and the changed rectangle.
//
// Index
//   [SECTION] Cell ranges
//   [SECTION] Sizing
//   [SECTION] Stamps

#include "fx/wear_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bkn {

namespace {

constexpr float kTrackRutCap = 110.0f;   // deeper cuts spill into trampling
constexpr float kTrackSpill = 0.5f;      // of the rut gain past the cap
constexpr float kByteCap = 255.0f;
constexpr float kSegmentLength = 1.6f;   // metres: a full stamp's move
constexpr float kMinMove = 0.001f;       // metres
constexpr float kMinSoftEdge = 0.2f;     // metres of fade at a tread's edge
constexpr float kApronTrample = 200.0f;
constexpr float kApronRuts = 70.0f;

// Rut and trampling gains per full segment.
struct WearGains {
    float ruts;
    float trample;
};
constexpr WearGains kTrackGains{90.0f, 40.0f};
constexpr WearGains kWheelGains{50.0f, 24.0f};

// An inclusive range of cells on one axis.
struct WearSpan {
    int32_t first = 0, last = -1;
};

//-----------------------------------------------------------------------------
// [SECTION] Cell ranges
//-----------------------------------------------------------------------------

// The cells from lo - reach to hi + reach on one axis, clipped to the grid;
// empty when nothing of it lies on the grid or a bound is not a number.
// Clipped as floats, so that no far-off coordinate overflows an integer.
WearSpan wearSpan(float lo, float hi, float reach, float cellSize, int32_t size) {
    const float first = std::trunc((lo - reach) / cellSize);
    const float last = std::trunc((hi + reach) / cellSize);
    if (!(first <= last)) return {};
    const float clippedFirst = std::max(first, 0.0f);
    const float clippedLast = std::min(last, static_cast<float>(size - 1));
    if (!(clippedFirst <= clippedLast)) return {};
    return {static_cast<int32_t>(clippedFirst), static_cast<int32_t>(clippedLast)};
}

bool wearSpanEmpty(const WearSpan& span) { return span.last < span.first; }

// The whole range counts as changed, also the cells a stamp left alone.
void wearGrowDirty(CellRect& dirty, const WearSpan& columns, const WearSpan& rows) {
    const CellRect range{columns.first, rows.first, columns.last + 1, rows.last + 1};
    if (dirty.empty()) {
        dirty = range;
        return;
    }
    dirty.x0 = std::min(dirty.x0, range.x0);
    dirty.z0 = std::min(dirty.z0, range.z0);
    dirty.x1 = std::max(dirty.x1, range.x1);
    dirty.z1 = std::max(dirty.z1, range.z1);
}

float wearSmoothstep(float t) { return t * t * (3.0f - 2.0f * t); }

bool wearFinite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Sizing
//-----------------------------------------------------------------------------

void WearMap::init(float worldSize, float minCellSize) {
    // A side of no size gets the one-cell grid, a minimum of none no minimum;
    // but a cell must have a size.
    const float world = std::isfinite(worldSize) && worldSize > 0.0f ? worldSize : 0.0f;
    const float minCell = std::isfinite(minCellSize) && minCellSize > 0.0f ? minCellSize : 0.0f;
    cellSize = std::max(world / static_cast<float>(kWearMaxCells), minCell);
    if (!(cellSize > 0.0f)) cellSize = kWearMinCell;
    const float cellsPerSide = std::ceil(world / cellSize);
    size = static_cast<int32_t>(std::clamp(cellsPerSide, 1.0f, static_cast<float>(kWearMaxCells)));
    cells.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 2, 0);
    dirty = {0, 0, size, size};
}

CellRect WearMap::takeDirtyRect() {
    const CellRect taken = dirty;
    dirty.x0 = 0;
    dirty.x1 = 0;
    return taken;
}

//-----------------------------------------------------------------------------
// [SECTION] Stamps
//-----------------------------------------------------------------------------

void WearMap::stampRect(glm::vec2 centre, glm::vec2 halfExtents, float yaw, float margin) {
    if (size < 1 || !(margin > 0.0f) || !std::isfinite(margin) || !std::isfinite(yaw) || !wearFinite(centre) ||
        !wearFinite(halfExtents)) {
        return;
    }
    const float hx = halfExtents.x, hz = halfExtents.y;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const float ex = (hx + margin) * std::fabs(c) + (hz + margin) * std::fabs(s);
    const float ez = (hz + margin) * std::fabs(c) + (hx + margin) * std::fabs(s);
    const WearSpan columns = wearSpan(centre.x, centre.x, ex, cellSize, size);
    const WearSpan rows = wearSpan(centre.y, centre.y, ez, cellSize, size);
    if (wearSpanEmpty(columns) || wearSpanEmpty(rows)) return;

    for (int32_t r = rows.first; r <= rows.last; ++r) {
        const float oz = (static_cast<float>(r) + 0.5f) * cellSize - centre.y;
        uint8_t*    row = cells.data() + static_cast<size_t>(r) * static_cast<size_t>(size) * 2;
        for (int32_t col = columns.first; col <= columns.last; ++col) {
            const float ox = (static_cast<float>(col) + 0.5f) * cellSize - centre.x;
            const float localX = c * ox - s * oz;
            const float localZ = c * oz + s * ox;
            const float outX = std::max(0.0f, std::fabs(localX) - hx);
            const float outZ = std::max(0.0f, std::fabs(localZ) - hz);
            const float d = std::sqrt(outX * outX + outZ * outZ);
            // Noise of the offset, so every apron has the same ragged edge.
            const float noise =
                0.5f + 0.5f * std::sin(2.0f * std::sin(0.23f * oz) + 0.37f * ox) * std::cos(0.31f * oz - 0.11f * ox);
            const float band = (0.65f + 0.35f * noise) * margin;
            const float inner = 0.35f * band;
            const float t = std::clamp((d - inner) / (band - inner), 0.0f, 1.0f);
            const float strength = 1.0f - wearSmoothstep(t);
            if (!(strength > 0.0f)) continue;
            uint8_t*      cell = row + static_cast<size_t>(col) * 2;
            const uint8_t trampled = static_cast<uint8_t>(strength * kApronTrample);
            const float   q = std::clamp((strength - 0.6f) / (1.0f - 0.6f), 0.0f, 1.0f);
            const uint8_t ruts = static_cast<uint8_t>(wearSmoothstep(q) * noise * kApronRuts);
            cell[0] = std::max(cell[0], ruts);
            cell[1] = std::max(cell[1], trampled);
        }
    }
    wearGrowDirty(dirty, columns, rows);
}

void WearMap::stampTrack(glm::vec2 from, glm::vec2 to, float halfSpan, float treadWidth, bool tracked) {
    if (size < 1 || !wearFinite(from) || !wearFinite(to) || !std::isfinite(halfSpan) || !std::isfinite(treadWidth))
        return;
    const glm::vec2 move = to - from;
    const float     len = std::sqrt(move.x * move.x + move.y * move.y);
    if (!(len >= kMinMove) || !std::isfinite(len)) return;

    const float    hw = treadWidth * 0.5f;
    const float    reach = hw + halfSpan + cellSize;
    const WearSpan columns = wearSpan(std::min(from.x, to.x), std::max(from.x, to.x), reach, cellSize, size);
    const WearSpan rows = wearSpan(std::min(from.y, to.y), std::max(from.y, to.y), reach, cellSize, size);
    if (wearSpanEmpty(columns) || wearSpanEmpty(rows)) return;

    const WearGains gains = tracked ? kTrackGains : kWheelGains;
    const float     f = std::min(len / kSegmentLength, 1.0f);
    const glm::vec2 u = move / len;
    const float     soft = std::max(kMinSoftEdge, cellSize);

    for (int32_t r = rows.first; r <= rows.last; ++r) {
        const float oz = (static_cast<float>(r) + 0.5f) * cellSize - from.y;
        uint8_t*    row = cells.data() + static_cast<size_t>(r) * static_cast<size_t>(size) * 2;
        for (int32_t col = columns.first; col <= columns.last; ++col) {
            const float ox = (static_cast<float>(col) + 0.5f) * cellSize - from.x;
            // Start included, end excluded: consecutive stamps join without overlap.
            const float along = u.x * ox + u.y * oz;
            if (along < 0.0f || along >= len) continue;
            const float across = std::fabs(u.x * oz - u.y * ox);
            const float tread = std::clamp((soft * 0.5f + hw - std::fabs(across - halfSpan)) / soft, 0.0f, 1.0f);
            const float body = std::clamp((hw + halfSpan - across) / soft + 0.5f, 0.0f, 1.0f);
            if (tread <= 0.0f && body <= 0.0f) continue;
            uint8_t*    cell = row + static_cast<size_t>(col) * 2;
            const float cut = static_cast<float>(cell[0]) + tread * gains.ruts * f;
            const float spill = std::max(cut - kTrackRutCap, 0.0f) * kTrackSpill;
            cell[0] = static_cast<uint8_t>(std::min(cut, kTrackRutCap));
            const float trampled = static_cast<float>(cell[1]) + body * gains.trample * f + spill;
            cell[1] = static_cast<uint8_t>(std::min(trampled, kByteCap));
        }
    }
    wearGrowDirty(dirty, columns, rows);
}

}  // namespace bkn
