// The developer views of the 3-D scene: the passability view over the
// navigation grid.
//
// Index
//   [SECTION] Passability colours
//   [SECTION] Passability view

#include "game/debug_views.h"

#include <algorithm>

#include "game/game.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Passability colours
//-----------------------------------------------------------------------------

namespace {

// Ground steeper than this (about 32 degrees) is too steep for a tank.
constexpr float kSteepNormalY = 0.85f;
// The view never shrinks below this radius, metres; further out it grows with the camera.
constexpr float kNavViewMinRadius = 150.0f;
constexpr float kNavViewDistanceShare = 2.5f;
// Boxes float a little over the ground or water and leave a gap between cells.
constexpr float kNavBoxLift = 0.3f;
constexpr float kNavBoxHeight = 0.2f;
constexpr float kNavBoxShare = 0.9f;

}  // namespace

glm::vec4 navViewColour(const NavViewCell& cell) {
    if (cell.ford) return {0.35f, 1.0f, 0.3f, cell.blocked ? 0.2f : 0.35f};
    if (!cell.blocked) return glm::vec4(0.0f);
    if (!cell.ownBlock) return {1.0f, 0.55f, 0.1f, 0.16f};
    if (cell.waterDepth == 2) return {0.1f, 0.2f, 0.9f, 0.35f};
    if (cell.waterDepth == 1) return {0.3f, 0.75f, 1.0f, 0.35f};
    if (cell.normalY < kSteepNormalY) return {1.0f, 0.15f, 0.1f, 0.35f};
    return {0.75f, 0.3f, 1.0f, 0.35f};  // buildings, walls and other blocks on level ground
}

float navViewRadius(const float cameraDistance) {
    return std::max(kNavViewMinRadius, kNavViewDistanceShare * cameraDistance);
}

//-----------------------------------------------------------------------------
// [SECTION] Passability view
//-----------------------------------------------------------------------------

void Game::drawDebugViews() {
    // The path view comes with the unit movement's drawing.
    if (!showNavGrid || world == nullptr) return;
    const NavGrid& grid = world->navGrid;
    const Terrain& terrain = world->terrain;
    if (grid.width <= 0 || grid.depth <= 0) return;
    const NavClassGrid& ground = grid.classGrid(MoveGround);
    const size_t        cells = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.depth);
    if (ground.blocked.size() != cells) return;

    const float     radius = navViewRadius(camera.distance);
    const NavCell   low = grid.cellOf(camera.focus - glm::vec2(radius));
    const NavCell   high = grid.cellOf(camera.focus + glm::vec2(radius));
    const float     side = kNavBoxShare * grid.cellSize;
    std::vector<MeshInstance>& boxes = renderer.primitiveInstances[0][1];  // the unit box, alpha-blended
    for (int32_t row = low.row; row <= high.row; ++row) {
        for (int32_t col = low.col; col <= high.col; ++col) {
            const size_t index = static_cast<size_t>(row) * static_cast<size_t>(grid.width) + static_cast<size_t>(col);
            NavViewCell cell;
            cell.ford = index < grid.ford.size() && grid.ford[index] != 0;
            cell.blocked = grid.isBlocked({col, row}, MoveGround);
            if (!cell.blocked && !cell.ford) continue;
            const glm::vec2 centre = grid.cellCentre({col, row});
            cell.ownBlock = ground.blocked[index] != 0;
            cell.waterDepth = index < grid.waterDepthClass.size() ? grid.waterDepthClass[index] : 0;
            cell.normalY = terrain.normalAt(centre.x, centre.y).y;
            const glm::vec4 colour = navViewColour(cell);
            const float y = std::max(terrain.waterLevelAt(centre.x, centre.y), terrain.heightAt(centre.x, centre.y));

            MeshInstance box;
            box.model[0] = side;
            box.model[5] = kNavBoxHeight;
            box.model[10] = side;
            box.model[12] = centre.x;
            box.model[13] = y + kNavBoxLift;
            box.model[14] = centre.y;
            for (int32_t k = 0; k < 4; ++k) box.color[k] = colour[k];
            boxes.push_back(box);
        }
    }
}

}  // namespace bkn
