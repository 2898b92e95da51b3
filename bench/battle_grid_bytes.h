// The uniform grid's bytes for two infantry at opposite corners of an 8192 m map, beside a
// grid that would hold every cell over the same bounds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "data/unit_def.h"
#include "sim/uniform_grid.h"

namespace bkn::bench {

struct FarCorners {
    size_t bytes      = 0;
    size_t denseBytes = 0;  // cellStart and cursor of a grid of every cell over the same bounds
    int32_t cols = 0, rows = 0;
};

inline FarCorners twoInfantryAtOppositeCorners(const UnitDef& infantry) {
    constexpr float side = 8192.0f;
    const Capsule   a    = footprintSegment(infantry, {0.5f, 0.5f}, 0.0f);
    const Capsule   b    = footprintSegment(infantry, {side - 0.5f, side - 0.5f}, 0.0f);
    const float     e    = std::max(a.radius + a.halfSegment, b.radius + b.halfSegment);
    UniformGrid     grid;
    grid.reset(side, std::max(1.0f, 2.0f * e));
    grid.insert(a.centre, 0);
    grid.insert(b.centre, 1);
    grid.finalize();
    FarCorners out;
    out.bytes      = grid.bytes();
    out.cols       = grid.cols;
    out.rows       = grid.rows;
    out.denseBytes = 2 * (static_cast<size_t>(grid.cols) * static_cast<size_t>(grid.rows) + 1) * sizeof(uint32_t);
    return out;
}

}  // namespace bkn::bench
