#pragma once
// Lasting wear of the ground: ruts cut by tracks and wheels and ground
// trampled round new structures, two bytes per cell over the whole map. Only
// ever grows until the next init; purely visual, uploaded by the changed
// rectangle each frame.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

// Cells x0..x1, z0..z1, ends exclusive; empty when x1 is not above x0.
struct CellRect {
    int32_t x0 = 0, z0 = 0, x1 = 0, z1 = 0;

    bool empty() const { return x1 <= x0; }
};

inline constexpr int32_t kWearMaxCells = 4096;  // per side
inline constexpr float   kWearMinCell = 0.5f;   // metres
inline constexpr float   kApronMargin = 3.5f;   // metres of trampled band round a new structure

struct WearMap {
    int32_t              size = 0;         // cells per side; 0 until init
    float                cellSize = 0.0f;  // metres
    std::vector<uint8_t> cells;            // (row * size + column) * 2: ruts, trampled
    CellRect             dirty;            // changed since the renderer last took them

    // Sized for a map whose larger side is worldSize metres; every cell cleared, the whole grid dirty.
    void     init(float worldSize, float minCellSize);
    // Tramples an oriented rectangle (half extents along its local x and z) and a noisy band round it.
    void     stampRect(glm::vec2 centre, glm::vec2 halfExtents, float yaw, float margin);
    // Ruts and trampling of one straight move, start included, end excluded.
    void     stampTrack(glm::vec2 from, glm::vec2 to, float halfSpan, float treadWidth, bool tracked);
    // The changed rectangle, emptied.
    CellRect takeDirtyRect();
};

}  // namespace bkn
