// The 3-D world queued for one frame, the ground update after a structure
// levelled the ground, and the ground under the cursor.
//
// Index
//   [SECTION] World draw
//   [SECTION] Levelled ground
//   [SECTION] Ground under the cursor

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "base/frustum.h"
#include "data/rules.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] World draw
//-----------------------------------------------------------------------------

namespace {

// Beyond this a town building draws only its far version; the detailed
// setting doubles it.
constexpr float kTownFarDistance = 165.0f;

// Distance from a point to a box, 0 inside it.
float distanceToBox(const glm::vec3& point, const glm::vec3& boxMin, const glm::vec3& boxMax) {
    return glm::length(glm::max(glm::max(boxMin - point, point - boxMax), glm::vec3(0.0f)));
}

// One opaque instance of a mesh part in white with no parameters. Nothing
// captures instances while the world draw runs, so it goes to the frame's list.
void queueMeshPart(Renderer& renderer, GpuPrimitive* part, const glm::mat4& matrix) {
    MeshInstance instance;
    for (int32_t column = 0; column < 4; ++column)
        for (int32_t row = 0; row < 4; ++row) instance.model[column * 4 + row] = matrix[column][row];
    renderer.meshInstances[0][part].push_back(instance);
}

// Drops the records of entities the registry no longer holds.
template <class Map>
void pruneGoneEntities(Map& records, const Registry& registry) {
    std::erase_if(records, [&](const auto& entry) { return !registry.valid(Entity{entry.first}); });
}

}  // namespace

void Game::drawWorld(float) {
    // Scenery and roadside props come with the model drawing; trains with the train drawing.

    const Frustum frustum = Frustum::fromMatrix(camera.viewProj);

    if (showRoads)
        for (const RoadMesh& road : roadMeshes)
            if (road.mesh != nullptr && boxInFrustum(frustum, road.boxMin, road.boxMax))
                queueMeshPart(renderer, road.mesh, glm::mat4(1.0f));

    if (showTownBuildings) {
        const float farDistance = renderer.detail ? 2.0f * kTownFarDistance : kTownFarDistance;
        for (const TownBuildingMesh& building : townBuildingMeshes) {
            if (building.mesh == nullptr || !boxInFrustum(frustum, building.boxMin, building.boxMax)) continue;
            // A mesh without a far version draws nothing beyond the far distance.
            const bool far = distanceToBox(camera.eye, building.boxMin, building.boxMax) > farDistance;
            building.mesh->mesh.drawLimit = far ? std::max(1, building.farIndexCount) : 0;
            queueMeshPart(renderer, building.mesh, building.matrix);
        }
    }

    // Ground clutter, town props, supply caches, civilian buildings,
    // structures with their rings and rally markers, and units with their
    // walk, rings and soldier markers come with the model drawing.

    if (world != nullptr) {
        pruneGoneEntities(infantryWalk, world->registry);
        pruneGoneEntities(motionRecords, world->registry);
    }

    // Projectiles come with the effects.
}

//-----------------------------------------------------------------------------
// [SECTION] Levelled ground
//-----------------------------------------------------------------------------

void Game::refreshLevelledGround(const MatchEvent& event) {
    // In the editor the edit's own rebuild redraws the ground.
    if (reliefLayer.empty() || editor.active || world == nullptr) return;
    const Terrain& terrain = world->terrain;
    const float    c = terrain.cellSize;
    const float    minX = event.position.x, minZ = event.position.z;
    const float    maxX = event.direction.x, maxZ = event.direction.z;

    // The box grown by two cells, for the clutter standing on it...
    const int32_t grownX0 = static_cast<int32_t>(std::floor(minX / c)) - 2;
    const int32_t grownZ0 = static_cast<int32_t>(std::floor(minZ / c)) - 2;
    const int32_t grownX1 = static_cast<int32_t>(std::ceil(maxX / c)) + 2;
    const int32_t grownZ1 = static_cast<int32_t>(std::ceil(maxZ / c)) + 2;
    // ...and held to the vertex grid for the ground, or the height texture
    // refuses a rectangle that runs off the map and keeps stale heights.
    const int32_t x0 = std::clamp(grownX0, 0, terrain.width), x1 = std::clamp(grownX1, 0, terrain.width);
    const int32_t z0 = std::clamp(grownZ0, 0, terrain.depth), z1 = std::clamp(grownZ1, 0, terrain.depth);

    struct Lifted {
        size_t index;
        float  height;  // above the relief
    };
    std::vector<Lifted> lifted;
    const float boxX0 = static_cast<float>(grownX0) * c, boxX1 = static_cast<float>(grownX1) * c;
    const float boxZ0 = static_cast<float>(grownZ0) * c, boxZ1 = static_cast<float>(grownZ1) * c;
    for (size_t i = 0; i < clutter.size(); ++i) {
        const ClutterInstance& item = clutter[i];
        if (item.x < boxX0 || item.x > boxX1 || item.z < boxZ0 || item.z > boxZ1) continue;
        lifted.push_back({i, item.y - terrain.reliefHeightAt(reliefLayer, item.x, item.z)});
    }

    if (x0 > x1 || z0 > z1) return;  // a box turned inside out
    // The minimap colours are not written by a rectangle update, so the
    // ground colours it takes do not matter here.
    const std::vector<uint32_t> words =
        updateTerrainMeshRect(terrain, world->navGrid.classes[0].terrainBlocked, reliefLayer, rules().cliffs,
                              {x0, z0}, {x1, z1}, terrainMesh, &grassMask, GroundColours{});
    std::vector<uint8_t> weights;
    weights.reserve(words.size() * 4);
    for (const uint32_t word : words)
        for (int32_t shift = 0; shift < 32; shift += 8) weights.push_back(static_cast<uint8_t>(word >> shift));
    renderer.updateHeightRect(reliefLayer, x0, z0, x1 - x0 + 1, z1 - z0 + 1, weights);

    for (const Lifted& item : lifted) {
        ClutterInstance& moved = clutter[item.index];
        moved.y = terrain.reliefHeightAt(reliefLayer, moved.x, moved.z) + item.height;
    }
    grassMaskStructures = -1;
    // The wear under the new footprint comes with the wear map.
}

//-----------------------------------------------------------------------------
// [SECTION] Ground under the cursor
//-----------------------------------------------------------------------------

bool Game::groundUnderCursor(float& x, float& z) const {
    if (world == nullptr) return false;
    const Ray ray = camera.screenRay(input.mouseX, input.mouseY);
    glm::vec3 hit(0.0f);
    if (!world->terrain.raycast(ray.origin, ray.direction, hit)) return false;
    const glm::vec2 inside = world->terrain.clampToMap(hit.x, hit.z, 4.0f);
    x = inside.x;
    z = inside.y;
    return true;
}

}  // namespace bkn
