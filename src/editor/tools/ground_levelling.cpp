// Levelling the ground under placed things: a flat floor or an even ramp in a
// box, blended back into the old ground over a margin.

#include "editor/tools/ground_levelling.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/game.h"
#include "terrain/terrain.h"

namespace bkn {

namespace {

// Footprints in the sea stand on a floor this high.
constexpr float kLowestFloor = -0.4f;
constexpr float kSampleStep = 2.0f;

float smoothstep01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Flat at both ends, so the blend meets the floor and the old ground without a crease: 0.25
    // gives about 0.16 and 0.5 gives 0.5.
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

float meanHeightOverBox(const Terrain& terrain, const glm::vec2 point, const glm::vec2 half) {
    double  sum = 0.0;
    int32_t count = 0;
    // Samples start at the low edge: a half size of 3 gives offsets -3, -1, 1 and 3, and a half
    // size of 0 takes a single sample at the point.
    for (float dz = -half.y; dz <= half.y; dz += kSampleStep)
        for (float dx = -half.x; dx <= half.x; dx += kSampleStep) {
            sum += terrain.heightAt(point.x + dx, point.y + dz);
            ++count;
        }
    // Only a negative half size, or one that is not a number, leaves nothing to average.
    if (count == 0) return 0.0f;
    return std::max(kLowestFloor, static_cast<float>(sum / count));
}

void setLevelledHeight(Terrain& terrain, const int32_t column, const int32_t row, const float height) {
    // Vertices number one more than cells each way, so column == width is still on the grid.
    if (column < 0 || row < 0 || column > terrain.width || row > terrain.depth) return;
    const size_t i = static_cast<size_t>(terrain.vertexIndex(column, row));
    terrain.heights[i] = height;
    // Where the deck mask is set the surface height differs from the ground on purpose, so only
    // the ground is moved.
    const bool decked = i < terrain.deckMask.size() && terrain.deckMask[i] != 0;
    if (i < terrain.surfaceHeights.size() && !decked) terrain.surfaceHeights[i] = height;
}

void Game::levelGroundBox(const glm::vec2 centre, const glm::vec2 half, const float margin, const float heightA,
                          const float heightB, const glm::vec2 direction) {
    if (world == nullptr) return;
    Terrain&    terrain = world->terrain;
    const float c = terrain.cellSize;
    // The visited rows and columns are held to the grid, so a box at a corner stays inside it.
    const auto firstIndex = [&](const float at, const float reach) {
        return std::max(0, static_cast<int32_t>(std::trunc((at - reach) / c)));
    };
    const auto lastIndex = [&](const float at, const float reach, const int32_t cells) {
        // The extra one takes in the vertex beyond the truncated position.
        return std::min(cells, static_cast<int32_t>(std::trunc((at + reach) / c)) + 1);
    };
    const int32_t row0 = firstIndex(centre.y, half.y + margin);
    const int32_t row1 = lastIndex(centre.y, half.y + margin, terrain.depth);
    const int32_t col0 = firstIndex(centre.x, half.x + margin);
    const int32_t col1 = lastIndex(centre.x, half.x + margin, terrain.width);
    // Half the box's extent along the direction; the minimum keeps a zero direction from dividing
    // by zero.
    const float   along = std::max(0.01f, half.x * std::fabs(direction.x) + half.y * std::fabs(direction.y));
    for (int32_t row = row0; row <= row1; ++row) {
        for (int32_t col = col0; col <= col1; ++col) {
            const glm::vec2 vertex(static_cast<float>(col) * c, static_cast<float>(row) * c);
            // Vertices in the margin take the target of the closest point of the box, so the
            // ramp's edge height carries on outwards.
            const glm::vec2 nearest(std::clamp(vertex.x, centre.x - half.x, centre.x + half.x),
                                    std::clamp(vertex.y, centre.y - half.y, centre.y + half.y));
            const float d = glm::length(vertex - nearest);
            if (d > margin) continue;
            // Runs from 0 at the heightA end to 1 at the heightB end. With half.x 4, direction (1,
            // 0) and a point 2 past the centre, f is 0.75; heights 1 and 3 then give 2.5.
            const float f = std::clamp(
                ((direction.x * (nearest.x - centre.x) + direction.y * (nearest.y - centre.y)) / along + 1.0f) / 2.0f,
                0.0f, 1.0f);
            const float target = (1.0f - f) * heightA + f * heightB;
            // With no margin only vertices at distance 0 get here, and 0 / 0 must be avoided; they
            // take the target in full.
            const float w = margin == 0.0f ? 0.0f : smoothstep01(d / margin);
            const float old = terrain.heights[static_cast<size_t>(terrain.vertexIndex(col, row))];
            setLevelledHeight(terrain, col, row, w * old + (1.0f - w) * target);
        }
    }
}

}  // namespace bkn
