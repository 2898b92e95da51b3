#pragma once
// A bucket grid of square cells over the map, rebuilt from scratch every tick:
// the movement phase finds neighbours for separation and look-ahead with it, the
// turrets phase with its own cell size. Only occupied cells are stored (rows of
// occupied cells, each row's cells by column), so two units at opposite corners
// of a large map cost a few cells, not the whole square. Queries visit cells rows
// outer, columns inner, and a cell's items in insertion order, exactly as a dense
// grid over the occupied bounds would; results depend on that order.
//
// Also here: the capsule of a unit in the ground plane and the body records that
// separation pushes apart.

#include "ecs/registry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bkn {

class Registry;
struct Transform;
struct UnitDef;

// A unit in the ground plane: a segment through its position along its facing,
// swept by a disc.
struct Capsule {
    glm::vec2 centre      = glm::vec2(0.0f);
    float     sin         = 0.0f;  // of the heading
    float     cos         = 1.0f;
    float     halfSegment = 0.0f;  // max(0, Length/2 - Width/2)
    float     radius      = 0.0f;  // Width/2
};

Capsule footprintSegment(const UnitDef& def, glm::vec2 position, float heading);

// The nearest points of the two capsules' segments; a segment of squared length
// at most 1e-6 is its centre.
struct SegmentPoints {
    glm::vec2 onA = glm::vec2(0.0f);
    glm::vec2 onB = glm::vec2(0.0f);
};
SegmentPoints closestPointsOfSegments(const Capsule& a, const Capsule& b);

// One unit's body for separation, made after every unit has moved.
struct BodyRecord {
    Transform* transform   = nullptr;
    float      x           = 0.0f;  // after the unit's own move
    float      z           = 0.0f;
    float      sin         = 0.0f;  // of the new heading
    float      cos         = 1.0f;
    float      halfSegment = 0.0f;
    float      radius      = 0.0f;
    uint8_t    airborne    = 0;
    uint8_t    parked      = 0;
    uint8_t    afloat      = 0;
    float      height      = 0.0f;
    float      mass        = 0.0f;  // radius * (radius + halfSegment), four times when parked
};

class UniformGrid {
public:
    static constexpr int32_t kMaxCellsPerSide = 65536;

    float   cellSize = 1.0f;
    int32_t lastCell = 0;  // cells per side minus 1
    int32_t minCol = 0, minRow = 0, maxCol = 0, maxRow = 0;  // bounds of the occupied cells, by finalize
    int32_t cols = 1, rows = 1;                              // set by finalize

    // Empties the grid for a square map of mapSize metres.
    void reset(float mapSize, float cellSize);
    // Its cell is found by finalize, with the bounds.
    void insert(glm::vec2 point, uint32_t item) { entries_.push_back({0, item, point}); }
    // Sorts the inserted items into their cells (a stable counting sort).
    void finalize();

    // Every item of the cells from (colLo, rowLo) to (colHi, rowHi), each value
    // clamped to 0..lastCell and then to the occupied bounds.
    template <class Visit>
    void forEachInCells(int32_t colLo, int32_t rowLo, int32_t colHi, int32_t rowHi, Visit&& visit) const;
    // Every item of the cells that the disc's bounding square touches.
    template <class Visit>
    void forEachInDisc(glm::vec2 centre, float radius, Visit&& visit) const;
    // Every item other than `asking` that lies within halfWidth of the segment's
    // line, in the cells near the segment a..b.
    template <class Visit>
    void forEachAlongSegment(glm::vec2 a, glm::vec2 b, float halfWidth, uint32_t asking, Visit&& visit) const;
    // Every item other than `asking` that lies within halfWidth of the segment's line
    // and between its ends (give or take kCorridorSlack), in the same order; a cell's items
    // are tested four at a time. a and b lie apart.
    static constexpr float kCorridorSlack = 0.01f;  // metres: more than the rounding of any caller's own along
    template <class Visit>
    void forEachInCorridor(glm::vec2 a, glm::vec2 b, float halfWidth, uint32_t asking, Visit&& visit) const;

    int32_t cellOf(float v) const;       // floor(v / cellSize) held to 0..lastCell; NaN gives 0
    size_t  itemCount() const { return items_.size(); }
    size_t  occupiedCells() const { return cellCol_.size(); }
    size_t  bytes() const;               // storage held, capacities included

    // Separation of the bodies (in place), and bodies pushed off supply caches;
    // the grid holds the bodies, each by its index.
    void separateBodies(std::vector<BodyRecord>& bodies, float largestExtent, uint64_t tick);
    void pushOutOfCaches(std::vector<BodyRecord>& bodies, const Registry& registry, float cacheRadius,
                         float largestExtent) const;

private:
    struct Entry {
        uint32_t  key  = 0;  // col + row * 65536, set by finalize
        uint32_t  item = 0;
        glm::vec2 at   = glm::vec2(0.0f);
    };
    std::vector<Entry>     entries_;
    std::vector<Entry>     sorted_;    // working copy of the sort
    std::vector<uint32_t>  counts_;    // working counts of the sort
    std::vector<uint32_t>  rowStart_;  // per local row, its first occupied cell; rows + 1
    std::vector<int32_t>   cellCol_;   // per occupied cell, its local column
    std::vector<uint32_t>  cellStart_; // per occupied cell, its first item; cells + 1
    std::vector<uint32_t>  items_;     // item numbers ordered by cell
    // Their inserted points, x and z apart so that four load at once; kLanes - 1 zeros
    // follow the last, so the four from any item on lie in the array.
    static constexpr uint32_t kLanes = 4;
    std::vector<float>     itemX_;
    std::vector<float>     itemZ_;

    // The corridor test of forEachInCorridor, set up once per query.
    struct Corridor {
        glm::vec2 a         = glm::vec2(0.0f);
        glm::vec2 dir       = glm::vec2(0.0f);
        float     halfWidth = 0.0f;
        float     alongMax  = 0.0f;  // len + kCorridorSlack
    };
    // Bit k set when item first + k lies in the corridor (k < kLanes; lanes past the
    // cell's end are the caller's to drop).
    uint32_t corridorLanes(const Corridor& c, uint32_t first) const;

    // The first occupied cell of local row r at local column c or beyond.
    uint32_t firstCellFrom(int32_t r, int32_t c) const {
        uint32_t       lo = rowStart_[static_cast<size_t>(r)];
        uint32_t       hi = rowStart_[static_cast<size_t>(r) + 1];
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (cellCol_[mid] < c) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }
    // Every occupied cell of the rectangle (values clamped as forEachInCells says),
    // rows outer, columns inner: visitCell(cell, col, row).
    template <class VisitCell>
    void forEachOccupiedCell(int32_t colLo, int32_t rowLo, int32_t colHi, int32_t rowHi, VisitCell&& visitCell) const;
};

// ---------------------------------------------------------------------------

// floor(q) > 0 exactly when q >= 1, and from 1 on truncation is the floor: no floor
// call, which without SSE4.1 costs more than the rest of the lookup.
inline int32_t UniformGrid::cellOf(float v) const {
    const float q = v / cellSize;
    if (!(q >= 1.0f)) return 0;
    return q >= static_cast<float>(lastCell) ? lastCell : static_cast<int32_t>(q);
}

template <class VisitCell>
void UniformGrid::forEachOccupiedCell(int32_t colLo, int32_t rowLo, int32_t colHi, int32_t rowHi,
                                      VisitCell&& visitCell) const {
    if (items_.empty()) return;  // also keeps the bounds of a grid not yet finalized out of use
    const int32_t c0 = std::clamp(std::clamp(colLo, 0, lastCell), minCol, maxCol) - minCol;
    const int32_t c1 = std::clamp(std::clamp(colHi, 0, lastCell), minCol, maxCol) - minCol;
    const int32_t r0 = std::clamp(std::clamp(rowLo, 0, lastCell), minRow, maxRow) - minRow;
    const int32_t r1 = std::clamp(std::clamp(rowHi, 0, lastCell), minRow, maxRow) - minRow;
    for (int32_t r = r0; r <= r1; ++r) {
        const uint32_t end = rowStart_[static_cast<size_t>(r) + 1];
        for (uint32_t cell = firstCellFrom(r, c0); cell < end && cellCol_[cell] <= c1; ++cell)
            visitCell(cell, cellCol_[cell] + minCol, r + minRow);
    }
}

template <class Visit>
void UniformGrid::forEachInCells(int32_t colLo, int32_t rowLo, int32_t colHi, int32_t rowHi, Visit&& visit) const {
    forEachOccupiedCell(colLo, rowLo, colHi, rowHi, [&](uint32_t cell, int32_t, int32_t) {
        for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) visit(items_[i]);
    });
}

template <class Visit>
void UniformGrid::forEachInDisc(glm::vec2 centre, float radius, Visit&& visit) const {
    forEachInCells(cellOf(centre.x - radius), cellOf(centre.y - radius), cellOf(centre.x + radius),
                   cellOf(centre.y + radius), visit);
}

template <class Visit>
void UniformGrid::forEachAlongSegment(glm::vec2 a, glm::vec2 b, float halfWidth, uint32_t asking,
                                      Visit&& visit) const {
    const glm::vec2 ab      = b - a;
    const float     lenSq   = std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f);
    const float     reach   = halfWidth + 0.7072f * cellSize;
    const float     reachSq = reach * reach;
    const float     len     = std::sqrt(lenSq);
    const glm::vec2 dir     = ab / len;
    // Each cell's centre is tested before its items.
    forEachOccupiedCell(cellOf(std::min(a.x, b.x) - halfWidth), cellOf(std::min(a.y, b.y) - halfWidth),
                        cellOf(std::max(a.x, b.x) + halfWidth), cellOf(std::max(a.y, b.y) + halfWidth),
                        [&](uint32_t cell, int32_t col, int32_t row) {
                            const glm::vec2 centre((static_cast<float>(col) + 0.5f) * cellSize,
                                                   (static_cast<float>(row) + 0.5f) * cellSize);
                            const glm::vec2 ac = centre - a;
                            const float     t  = std::clamp((ac.x * ab.x + ac.y * ab.y) / lenSq, 0.0f, 1.0f);
                            const glm::vec2 d  = centre - (a + ab * t);
                            if (d.x * d.x + d.y * d.y > reachSq) return;
                            for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
                                if (items_[i] == asking) continue;
                                const glm::vec2 rel    = glm::vec2(itemX_[i], itemZ_[i]) - a;
                                const float     across = rel.x * dir.y - rel.y * dir.x;
                                if (std::abs(across) <= halfWidth) visit(items_[i]);
                            }
                        });
}

inline uint32_t UniformGrid::corridorLanes(const Corridor& c, uint32_t first) const {
    // The same operations in the same order as one item at a time, so the same bits.
#if defined(__SSE2__)
    const __m128 atX    = _mm_sub_ps(_mm_loadu_ps(itemX_.data() + first), _mm_set1_ps(c.a.x));
    const __m128 atZ    = _mm_sub_ps(_mm_loadu_ps(itemZ_.data() + first), _mm_set1_ps(c.a.y));
    const __m128 dirX   = _mm_set1_ps(c.dir.x);
    const __m128 dirZ   = _mm_set1_ps(c.dir.y);
    const __m128 across = _mm_sub_ps(_mm_mul_ps(atX, dirZ), _mm_mul_ps(atZ, dirX));
    const __m128 along  = _mm_add_ps(_mm_mul_ps(atX, dirX), _mm_mul_ps(atZ, dirZ));
    const __m128 absAcross = _mm_andnot_ps(_mm_set1_ps(-0.0f), across);
    const __m128 inside    = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(absAcross, _mm_set1_ps(c.halfWidth)),
                                                   _mm_cmpge_ps(along, _mm_set1_ps(-kCorridorSlack))),
                                        _mm_cmple_ps(along, _mm_set1_ps(c.alongMax)));
    return static_cast<uint32_t>(_mm_movemask_ps(inside));
#else
    uint32_t lanes = 0;
    for (uint32_t k = 0; k < kLanes; ++k) {
        const float atX    = itemX_[first + k] - c.a.x;
        const float atZ    = itemZ_[first + k] - c.a.y;
        const float across = atX * c.dir.y - atZ * c.dir.x;
        const float along  = atX * c.dir.x + atZ * c.dir.y;
        if (std::abs(across) <= c.halfWidth && along >= -kCorridorSlack && along <= c.alongMax) lanes |= 1u << k;
    }
    return lanes;
#endif
}

template <class Visit>
void UniformGrid::forEachInCorridor(glm::vec2 a, glm::vec2 b, float halfWidth, uint32_t asking, Visit&& visit) const {
    const glm::vec2 ab    = b - a;
    const float     lenSq = std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f);
    const float     len   = std::sqrt(lenSq);
    const Corridor  corridor{.a = a, .dir = ab / len, .halfWidth = halfWidth, .alongMax = len + kCorridorSlack};
    const float     pad = halfWidth + kCorridorSlack;
    forEachOccupiedCell(cellOf(std::min(a.x, b.x) - pad), cellOf(std::min(a.y, b.y) - pad),
                        cellOf(std::max(a.x, b.x) + pad), cellOf(std::max(a.y, b.y) + pad),
                        [&](uint32_t cell, int32_t, int32_t) {
                            const uint32_t end = cellStart_[cell + 1];
                            for (uint32_t first = cellStart_[cell]; first < end; first += kLanes) {
                                uint32_t lanes = corridorLanes(corridor, first);
                                if (end - first < kLanes) lanes &= (1u << (end - first)) - 1u;
                                for (; lanes != 0; lanes &= lanes - 1u) {
                                    const uint32_t item = items_[first + static_cast<uint32_t>(std::countr_zero(lanes))];
                                    if (item != asking) visit(item);
                                }
                            }
                        });
}

}  // namespace bkn
