// The scenery passes of the world draw: ground clutter replayed from parts
// captured once per model, the animals, and the town props.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Ground clutter
//   [SECTION] Town props

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "data/model_def.h"
#include "data/rules.h"
#include "sim/town_records.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

// Side of the square cells that both scenery grids sort their items into, metres.
constexpr float kSceneryCell = 32.0f;
// Livestock is drawn this far from the camera's focus.
constexpr float kLivestockRange = 160.0f;
// Town props stay drawn a little past the kit's own prop range.
constexpr float kPropRangeFactor = 1.4f;

const glm::vec4 kUntinted(1.0f);

// The cells of a square grid of the given side within reach of the target:
// first and last column, first and last row (empty when last < first).
struct CellSpan {
    int32_t col0 = 0, col1 = -1, row0 = 0, row1 = -1;
};

CellSpan cellsWithin(glm::vec2 target, float reach, int32_t side) {
    CellSpan span;
    span.col0 = std::max(0, static_cast<int32_t>((target.x - reach) / kSceneryCell));
    span.col1 = std::min(side - 1, static_cast<int32_t>((target.x + reach) / kSceneryCell));
    span.row0 = std::max(0, static_cast<int32_t>((target.y - reach) / kSceneryCell));
    span.row1 = std::min(side - 1, static_cast<int32_t>((target.y + reach) / kSceneryCell));
    return span;
}

// Standing at a point, turned about the vertical, scaled evenly.
glm::mat4 placedMatrix(glm::vec3 position, float heading, float scale, float tilt = 0.0f) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, heading, glm::vec3(0.0f, 1.0f, 0.0f));
    // A fence or wall panel pitched along its length (+x) with the ground under it.
    if (tilt != 0.0f) m = glm::rotate(m, tilt, glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::scale(m, glm::vec3(scale));
}

bool horizontallyWithin(glm::vec2 target, float x, float z, float reach) {
    const float dx = x - target.x, dz = z - target.y;
    return std::sqrt(dx * dx + dz * dz) <= reach;
}

// A per-vertex mask of the terrain's size marks the vertex nearest the point.
bool vertexMarked(const std::vector<uint8_t>& mask, const Terrain& terrain, float x, float z) {
    if (mask.size() != static_cast<size_t>(terrain.vertexCount())) return false;
    const long col = std::clamp(std::lround(x / terrain.cellSize), 0L, static_cast<long>(terrain.width));
    const long row = std::clamp(std::lround(z / terrain.cellSize), 0L, static_cast<long>(terrain.depth));
    return mask[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(terrain.width + 1)] != 0;
}

MeshInstance replayed(const glm::mat4& matrix, const CapturedInstance& part, bool keepParams) {
    MeshInstance instance;
    std::memcpy(instance.model, glm::value_ptr(matrix), sizeof(instance.model));
    std::memcpy(instance.color, part.colour, sizeof(instance.color));
    if (keepParams) std::memcpy(instance.extra, part.params, sizeof(instance.extra));
    return instance;
}

// Captured parts queued again at an item's matrix: still mesh parts among the
// frame's still things, other mesh parts in their category, primitives in theirs.
void replayParts(Renderer& renderer, const std::vector<CapturedInstance>& parts, const glm::mat4& matrix) {
    for (const CapturedInstance& part : parts) {
        const glm::mat4 placed = matrix * glm::make_mat4(part.matrix);
        if (part.part != nullptr) {
            if (part.category == kCategoryOpaque)
                renderer.pendingInstances[part.part].push_back(replayed(placed, part, true));
            else if (part.category > 0 && part.category < 3)
                renderer.meshInstances[part.category][part.part].push_back(replayed(placed, part, true));
        } else if (part.primitive >= 0 && part.primitive < 3 && part.category >= 0 && part.category < 3) {
            renderer.primitiveInstances[part.primitive][part.category].push_back(replayed(placed, part, false));
        }
    }
}

// What drawModel queues for the model at the identity, collected instead of queued.
void captureModelParts(Renderer& renderer, const ModelDef& model, bool far, std::vector<CapturedInstance>& parts) {
    ModelPose pose;
    pose.reset();
    pose.far = far;
    renderer.captureList = &parts;
    renderer.drawModel(model, glm::mat4(1.0f), kUntinted, pose, kDrawNormal, kUntinted);
    renderer.captureList = nullptr;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Ground clutter
//-----------------------------------------------------------------------------

void Game::drawClutter() {
    if (clutter.empty() || !(clutterReach > 0.0f) || world == nullptr) return;
    // Released GPU models leave the captured parts pointing at nothing.
    if (renderer.modelGeneration != clutterPartsGeneration) {
        clutterNearParts.clear();
        clutterFarParts.clear();
        clutterPartsGeneration = renderer.modelGeneration;
    }
    const Terrain&  terrain = world->terrain;
    const float     detailFactor = renderer.detail ? 1.0f : 0.0f;
    const glm::vec2 target = camera.focus;
    const bool      onDrawnSurface = reliefLayer.size() == static_cast<size_t>(terrain.vertexCount());
    const int32_t   side = clutterBucketSide;

    if (side > 0 && clutterBuckets.size() == static_cast<size_t>(side) * static_cast<size_t>(side)) {
        const CellSpan cells = cellsWithin(target, clutterReach, side);
        for (int32_t row = cells.row0; row <= cells.row1; ++row) {
            for (int32_t col = cells.col0; col <= cells.col1; ++col) {
                const std::vector<uint32_t>& bucket =
                    clutterBuckets[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(side)];
                for (const uint32_t index : bucket) {
                    if (index >= clutter.size()) continue;
                    const ClutterInstance& item = clutter[index];
                    if (item.model == nullptr || !horizontallyWithin(target, item.x, item.z, item.range)) continue;
                    if (vertexMarked(occupiedGroundMask, terrain, item.x, item.z) ||
                        vertexMarked(townMask, terrain, item.x, item.z))
                        continue;

                    // Sit on the surface as the terrain mesh draws it at its present level of detail.
                    float height = item.y;
                    if (onDrawnSurface)
                        height += terrainMesh.drawnHeightAt(reliefLayer, item.x / terrain.cellSize,
                                                            item.z / terrain.cellSize) -
                                  terrain.reliefHeightAt(reliefLayer, item.x, item.z);
                    const glm::mat4 matrix = placedMatrix({item.x, height, item.z}, item.yaw, item.scale, item.tilt);

                    const ModelDef& model = *item.model;
                    const bool      far = !model.farFile.empty() &&
                                     glm::length(glm::vec3(item.x, item.y, item.z) - camera.eye) >
                                         detailFactor * model.farDistance;
                    CapturedParts& cache = far ? clutterFarParts : clutterNearParts;
                    auto           found = cache.find(&model);
                    if (found == cache.end()) {
                        found = cache.emplace(&model, std::vector<CapturedInstance>{}).first;
                        captureModelParts(renderer, model, far, found->second);
                    }

                    replayParts(renderer, found->second, matrix);
                }
            }
        }
    }

    const AnimalInstanceCallback drawAnimal = [this](const ModelDef& model, const glm::mat4& matrix, float gait,
                                                     float cycle) {
        ModelPose pose;
        pose.reset();
        pose.walk = gait;
        pose.walkPhase = cycle;
        renderer.drawModel(model, matrix, kUntinted, pose, kDrawNormal, kUntinted);
    };
    livestock.emitInstances(target, kLivestockRange, drawAnimal);
    wildlife.emitInstances(target, drawAnimal);
}

//-----------------------------------------------------------------------------
// [SECTION] Town props
//-----------------------------------------------------------------------------

namespace {

// The cells a town building stood on keep its index after it falls, so its
// lot props can tell a fallen building from open ground.
bool onFallenTownBuilding(const CityState* city, float x, float z) {
    if (city == nullptr || !(city->cellSize > 0.0f) || !std::isfinite(x) || !std::isfinite(z) || x < 0.0f ||
        z < 0.0f)
        return false;
    const float col = std::floor(x / city->cellSize), row = std::floor(z / city->cellSize);
    if (col >= static_cast<float>(city->gridWidth) || row >= static_cast<float>(city->gridHeight)) return false;
    const size_t cell = static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(city->gridWidth);
    if (cell >= city->cellBuilding.size() || city->cellBuilding[cell] < 0) return false;
    return city->buildingAt(x, z) < 0;
}

}  // namespace

void Game::drawTownProps() {
    if (townProps.empty() || townPropCells.empty()) return;
    const int32_t side = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(townPropCells.size()))));
    if (side <= 0 || static_cast<size_t>(side) * static_cast<size_t>(side) > townPropCells.size()) return;
    const glm::vec2  target = camera.focus;
    const float      reach = kPropRangeFactor * currentRules().town.PropRange;
    const CityState* city = world != nullptr ? world->registry.ctx().find<CityState>() : nullptr;

    const CellSpan cells = cellsWithin(target, reach, side);
    for (int32_t row = cells.row0; row <= cells.row1; ++row) {
        for (int32_t col = cells.col0; col <= cells.col1; ++col) {
            for (const uint32_t index :
                 townPropCells[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(side)]) {
                if (index >= townProps.size()) continue;
                const ClutterInstance& prop = townProps[index];
                if (prop.model == nullptr || !horizontallyWithin(target, prop.x, prop.z, prop.range)) continue;
                // A prop on the ground of a town building that has fallen went down with it.
                if (onFallenTownBuilding(city, prop.x, prop.z)) continue;
                ModelPose pose;
                pose.reset();
                renderer.drawModel(*prop.model, placedMatrix({prop.x, prop.y, prop.z}, prop.yaw, prop.scale), kUntinted,
                                   pose, kDrawNormal, kUntinted);
            }
        }
    }
}

}  // namespace bkn
