// The developer views of the 3-D scene: the passability view over the
// navigation grid and the path view along the waypoints still ahead.
//
// Index
//   [SECTION] Passability colours
//   [SECTION] Path beams
//   [SECTION] Debug views

#include "game/debug_views.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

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
// [SECTION] Path beams
//-----------------------------------------------------------------------------

namespace {

// Path points float this far over the ground, metres, so the beams clear the hulls' feet.
constexpr float kPathLift = 0.6f;
constexpr float kPathBeamWidth = 0.12f;
constexpr float kPathCubeSide = 0.5f;
// Shorter legs than this, metres, get no beam: the waypoint sits on the previous point.
constexpr float kPathMinLeg = 0.01f;
// A leg this close to vertical takes x as its reference, as up would give no cross product.
constexpr float kPathSteepLeg = 0.99f;
constexpr glm::vec4 kPathBeamColour(0.3f, 0.8f, 1.0f, 0.7f);
constexpr glm::vec4 kPathCubeColour(0.3f, 0.8f, 1.0f, 0.9f);

void pathViewSetColour(MeshInstance& box, const glm::vec4& colour) {
    for (int32_t k = 0; k < 4; ++k) box.color[k] = colour[k];
}

void pathViewSetAxis(MeshInstance& box, const int32_t column, const glm::vec3& axis) {
    for (int32_t k = 0; k < 3; ++k) box.model[column * 4 + k] = axis[k];
}

}  // namespace

MeshInstance pathBeam(const glm::vec3 from, const glm::vec3 to) {
    const glm::vec3 delta = to - from;
    const float     length = glm::length(delta);
    MeshInstance    beam;
    if (length <= 0.0f) return beam;
    const glm::vec3 direction = delta / length;
    const glm::vec3 reference = std::abs(direction.y) > kPathSteepLeg ? glm::vec3(1.0f, 0.0f, 0.0f)
                                                                       : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 side = glm::normalize(glm::cross(reference, direction));
    const glm::vec3 across = glm::cross(direction, side);
    pathViewSetAxis(beam, 0, kPathBeamWidth * side);
    pathViewSetAxis(beam, 1, kPathBeamWidth * across);
    pathViewSetAxis(beam, 2, direction * length);
    pathViewSetAxis(beam, 3, (from + to) * 0.5f);
    pathViewSetColour(beam, kPathBeamColour);
    return beam;
}

//-----------------------------------------------------------------------------
// [SECTION] Debug views
//-----------------------------------------------------------------------------

namespace {

// Boxes over the cells round the focus that stop a ground vehicle, and over the fords.
void drawNavGridView(Game& game) {
    const NavGrid& grid = game.world->navGrid;
    const Terrain& terrain = game.world->terrain;
    if (grid.width <= 0 || grid.depth <= 0) return;
    const NavClassGrid& ground = grid.classGrid(MoveGround);
    const size_t        cells = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.depth);
    if (ground.blocked.size() != cells || ground.clearanceBlocked.size() != cells) return;

    // cellOf holds both corners inside the grid, so a focus off the map still reads its edge.
    const float     radius = navViewRadius(game.camera.distance);
    const NavCell   low = grid.cellOf(game.camera.focus - glm::vec2(radius));
    const NavCell   high = grid.cellOf(game.camera.focus + glm::vec2(radius));
    const float     side = kNavBoxShare * grid.cellSize;
    std::vector<MeshInstance>& boxes = game.renderer.primitiveInstances[0][1];  // the unit box, alpha-blended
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

// Beams and cubes along the waypoints each entity has still ahead.
void drawPathView(Game& game) {
    const Terrain& terrain = game.world->terrain;
    std::vector<MeshInstance>& glow = game.renderer.primitiveInstances[0][2];  // the unit box, additive
    game.world->registry.view<Transform, Path>().each([&](Entity, const Transform& t, const Path& path) {
        if (path.next >= path.points.size()) return;
        glm::vec3 previous(t.x, t.y + kPathLift, t.z);
        for (size_t i = static_cast<size_t>(path.next); i < path.points.size(); ++i) {
            const glm::vec2 at = path.points[i];
            const glm::vec3 point(at.x, terrain.heightAt(at.x, at.y) + kPathLift, at.y);
            if (glm::distance(previous, point) > kPathMinLeg) glow.push_back(pathBeam(previous, point));
            MeshInstance cube;
            cube.model[0] = kPathCubeSide;
            cube.model[5] = kPathCubeSide;
            cube.model[10] = kPathCubeSide;
            pathViewSetAxis(cube, 3, point);
            pathViewSetColour(cube, kPathCubeColour);
            glow.push_back(cube);
            previous = point;
        }
    });
}

}  // namespace

void Game::drawDebugViews() {
    if (showNavGrid && world != nullptr) drawNavGridView(*this);
    if (showPaths && world != nullptr) drawPathView(*this);
}

}  // namespace bkn
