// The farmland of the scenery build: the fields, their grids and looks, the
// drawn clutter without what stands in them, the field furniture and the herds.

#include "game/game.h"

#include <algorithm>
#include <cmath>

namespace bkn {

void Game::buildFarmland() {
    // Until the fields are laid out the drawn clutter is the woods'.
    clutter = woods;

    clutterReach = 0.0f;
    for (const ClutterInstance& item : clutter) clutterReach = std::max(clutterReach, item.range);

    constexpr float kBucketSide = 32.0f;  // metres: the cells the clutter draw visits round the camera
    clutterBuckets.clear();
    clutterBucketSide = 0;
    if (!world) return;
    const Terrain& t = world->terrain;
    const float    extent = std::max(float(t.width), float(t.depth)) * t.cellSize;
    const int32_t  n = std::max(0, int32_t(std::ceil(extent / kBucketSide)));
    clutterBucketSide = n;
    clutterBuckets.assign(size_t(n) * size_t(n), {});
    if (n == 0) return;
    for (size_t i = 0; i < clutter.size(); ++i) {
        const int32_t col = std::min(n - 1, std::max(0, int32_t(clutter[i].x / kBucketSide)));
        const int32_t row = std::min(n - 1, std::max(0, int32_t(clutter[i].z / kBucketSide)));
        clutterBuckets[size_t(col) + size_t(row) * size_t(n)].push_back(uint32_t(i));
    }
}

}  // namespace bkn
