// The developer views of the 3-D scene: the passability view over the
// navigation grid and the path view along the waypoints still ahead.
//
// Index
//   [SECTION] Passability colours
//   [SECTION] Path beams
//   [SECTION] Passability rows
//   [SECTION] Debug views

#include "game/debug_views.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
// [SECTION] Passability rows
//-----------------------------------------------------------------------------

namespace {

// ---- row signatures: a word-wise hash over the bytes a row's boxes read

constexpr uint64_t kNavHashMul = 0x9E3779B97F4A7C15ull;  // odd, so multiplying by it loses nothing

uint64_t navHashRotl(const uint64_t v, const int r) {
    return (v << r) | (v >> (64 - r));
}

// For a fixed word each step is a bijection of the lane: a change of one word always changes the lane.
uint64_t navHashStep(const uint64_t lane, const uint64_t word) {
    return navHashRotl((lane ^ word) * kNavHashMul, 29);
}

uint64_t navHashFinish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// Four independent lanes so the multiplies overlap and the loop runs at memory speed.
uint64_t navHashBytes(const void* data, const size_t size, const uint64_t seed) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t             a = seed ^ 0x243F6A8885A308D3ull, b = seed ^ 0x13198A2E03707344ull;
    uint64_t             c = seed ^ 0xA4093822299F31D0ull, d = seed ^ 0x082EFA98EC4E6C89ull;
    size_t               i = 0;
    for (; i + 32 <= size; i += 32) {
        uint64_t w[4];
        std::memcpy(w, p + i, sizeof(w));
        a = navHashStep(a, w[0]);
        b = navHashStep(b, w[1]);
        c = navHashStep(c, w[2]);
        d = navHashStep(d, w[3]);
    }
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof(w));
        a = navHashStep(a, w);
    }
    uint64_t tail = 0;
    if (i < size) std::memcpy(&tail, p + i, size - i);
    b = navHashStep(b, tail);
    return navHashFinish(a + navHashRotl(b, 16) + navHashRotl(c, 32) + navHashRotl(d, 48) + size);
}

// The terrain layers the view's lookups read, as Terrain::heightAt and waterLevelAt pick them.
struct NavViewLayers {
    const float* height = nullptr;  // surface heights where decks are laid, else the ground; null: reads 0
    const float* water = nullptr;   // null: no water anywhere
    bool         decks = false;     // height is the surface layer
    int32_t      vertexRows = 0;    // rows hashed one by one; 0 when the grid is too thin to split
    int32_t      stride = 0;        // vertices per row
    uint64_t     salt = 0;          // the whole layers' hash when they are not split into rows
};

NavViewLayers navViewLayers(const Terrain& terrain) {
    NavViewLayers layers;
    const int64_t vertices = static_cast<int64_t>(terrain.width + 1) * static_cast<int64_t>(terrain.depth + 1);
    const auto    sized = [&](const std::vector<float>& layer) {
        return !layer.empty() && static_cast<int64_t>(layer.size()) == vertices;
    };
    layers.decks = sized(terrain.surfaceHeights);
    if (layers.decks)
        layers.height = terrain.surfaceHeights.data();
    else if (sized(terrain.heights))
        layers.height = terrain.heights.data();
    if (sized(terrain.waterLevels)) layers.water = terrain.waterLevels.data();
    if (terrain.width >= 1 && terrain.depth >= 1) {
        layers.vertexRows = terrain.depth + 1;
        layers.stride = terrain.width + 1;
        return layers;
    }
    // A grid less than a cell wide reads its first vertex only; hash whatever layers it has whole.
    if (layers.height != nullptr) layers.salt = navHashBytes(layers.height, size_t(vertices) * sizeof(float), 1);
    if (layers.water != nullptr)
        layers.salt = navHashStep(layers.salt, navHashBytes(layers.water, size_t(vertices) * sizeof(float), 2));
    return layers;
}

// What every row depends on: the world's identity, the grids' sizes and which layers are read.
uint64_t navViewWorldKey(const Game& game, const NavViewLayers& layers) {
    const NavGrid& grid = game.world->navGrid;
    const Terrain& terrain = game.world->terrain;
    uint32_t       gridCell = 0, terrainCell = 0;
    std::memcpy(&gridCell, &grid.cellSize, sizeof(gridCell));
    std::memcpy(&terrainCell, &terrain.cellSize, sizeof(terrainCell));
    const uint64_t words[] = {
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(game.world.get())),
        (uint64_t(uint32_t(grid.width)) << 32) | uint32_t(grid.depth),
        (uint64_t(uint32_t(terrain.width)) << 32) | uint32_t(terrain.depth),
        (uint64_t(gridCell) << 32) | terrainCell,
        (uint64_t(grid.ford.size()) << 32) ^ uint64_t(grid.waterDepthClass.size()),
        (layers.decks ? 1u : 0u) | (layers.height != nullptr ? 2u : 0u) |
            (layers.water != nullptr ? 4u : 0u),
    };
    return navHashBytes(words, sizeof(words), 3);
}

// The terrain vertex rows a navigation row centred at z reads: the normal's
// lookups one terrain cell either side, each bilinear over two rows, and a row
// of margin each way against rounding at the cell edges.
struct NavViewRowSpan {
    int32_t first = 0;
    int32_t last = -1;
};

NavViewRowSpan navViewTerrainRows(const Terrain& terrain, const float z) {
    if (terrain.width < 1 || terrain.depth < 1) return {};
    const float c = terrain.cellSize;
    if (!(c > 0.0f) || !std::isfinite(c)) return {0, terrain.depth};
    const float rows = static_cast<float>(terrain.depth);
    const auto  rowOf = [&](const float at) {
        const float u = at / c;
        if (!(u > 0.0f)) return 0;  // below the map or NaN
        return u < rows ? static_cast<int32_t>(u) : terrain.depth;
    };
    const int32_t a = rowOf(z - c), b = rowOf(z), d = rowOf(z + c);
    const int32_t low = std::min({a, b, d}), high = std::max({a, b, d});
    return {std::max(0, low - 1), std::min(terrain.depth, high + 2)};
}

uint64_t navViewTerrainRowHash(const NavViewLayers& layers, const int32_t row) {
    const size_t offset = static_cast<size_t>(row) * static_cast<size_t>(layers.stride);
    const size_t bytes = static_cast<size_t>(layers.stride) * sizeof(float);
    uint64_t     h = 0;
    if (layers.height != nullptr) h = navHashBytes(layers.height + offset, bytes, 4);
    if (layers.water != nullptr) h = navHashStep(h, navHashBytes(layers.water + offset, bytes, 5));
    return h;
}

// The row's bytes of the navigation arrays the view reads; ford and water
// classes may be shorter than the grid, and only what is there is read.
uint64_t navViewNavRowHash(const NavGrid& grid, const NavClassGrid& ground, const int32_t row) {
    const size_t start = static_cast<size_t>(row) * static_cast<size_t>(grid.width);
    const size_t width = static_cast<size_t>(grid.width);
    const auto   part = [&](const std::vector<uint8_t>& bytes, const uint64_t seed) {
        if (bytes.size() <= start) return navHashBytes(nullptr, 0, seed);
        return navHashBytes(bytes.data() + start, std::min(width, bytes.size() - start), seed);
    };
    uint64_t h = part(ground.blocked, 6);
    h = navHashStep(h, part(ground.clearanceBlocked, 7));
    h = navHashStep(h, part(grid.ford, 8));
    return navHashStep(h, part(grid.waterDepthClass, 9));
}

// Every box of one navigation row, columns ascending.
void navViewMakeRow(const NavGrid& grid, const NavClassGrid& ground, const Terrain& terrain, const int32_t row,
                    NavViewRow& out) {
    out.boxes.clear();
    out.columns.clear();
    const float side = kNavBoxShare * grid.cellSize;
    for (int32_t col = 0; col < grid.width; ++col) {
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
        out.boxes.push_back(box);
        out.columns.push_back(col);
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Debug views
//-----------------------------------------------------------------------------

namespace {

// Boxes over the cells round the focus that stop a ground vehicle, and over
// the fords. Each navigation row's boxes are kept with a signature of every
// byte they read (the row's navigation bytes, the terrain rows its height,
// water and normal lookups touch); a frame remakes only the rows whose
// signature changed and copies the columns in reach of the others.
void drawNavGridView(Game& game) {
    const NavGrid& grid = game.world->navGrid;
    const Terrain& terrain = game.world->terrain;
    NavViewCache&  cache = game.navViewCache;
    if (grid.width <= 0 || grid.depth <= 0) {
        cache.clear();
        return;
    }
    const NavClassGrid& ground = grid.classGrid(MoveGround);
    const size_t        cells = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.depth);
    if (ground.blocked.size() != cells || ground.clearanceBlocked.size() != cells) {
        cache.clear();
        return;
    }

    const NavViewLayers layers = navViewLayers(terrain);
    const uint64_t      worldKey = navViewWorldKey(game, layers);
    if (cache.worldKey != worldKey || cache.rows.size() != static_cast<size_t>(grid.depth)) {
        cache.clear();
        cache.worldKey = worldKey;
        cache.rows.resize(static_cast<size_t>(grid.depth));
    }

    // cellOf holds both corners inside the grid, so a focus off the map still reads its edge.
    const float   radius = navViewRadius(game.camera.distance);
    const NavCell low = grid.cellOf(game.camera.focus - glm::vec2(radius));
    const NavCell high = grid.cellOf(game.camera.focus + glm::vec2(radius));
    if (low.row > high.row || low.col > high.col) return;

    // Terrain rows are hashed once a frame, then shared by the navigation rows over them.
    NavViewRowSpan reach = navViewTerrainRows(terrain, grid.cellCentre({0, low.row}).y);
    for (int32_t row = low.row + 1; row <= high.row; ++row) {
        const NavViewRowSpan span = navViewTerrainRows(terrain, grid.cellCentre({0, row}).y);
        reach.first = std::min(reach.first, span.first);
        reach.last = std::max(reach.last, span.last);
    }
    cache.terrainRowHashes.resize(static_cast<size_t>(std::max(0, layers.vertexRows)));
    for (int32_t r = reach.first; r <= reach.last; ++r)
        cache.terrainRowHashes[static_cast<size_t>(r)] = navViewTerrainRowHash(layers, r);

    std::vector<MeshInstance>& boxes = game.renderer.primitiveInstances[0][1];  // the unit box, alpha-blended
    for (int32_t row = low.row; row <= high.row; ++row) {
        NavViewRow&          cached = cache.rows[static_cast<size_t>(row)];
        const NavViewRowSpan span = navViewTerrainRows(terrain, grid.cellCentre({0, row}).y);
        uint64_t             signature = navViewNavRowHash(grid, ground, row) ^ layers.salt;
        for (int32_t r = span.first; r <= span.last; ++r)
            signature = navHashStep(signature, cache.terrainRowHashes[static_cast<size_t>(r)]);
        signature = navHashFinish(navHashStep(signature, (uint64_t(uint32_t(span.first)) << 32) | uint32_t(span.last)));
        if (!cached.filled || cached.signature != signature) {
            navViewMakeRow(grid, ground, terrain, row, cached);
            cached.signature = signature;
            cached.filled = true;
        }
        const auto first = std::lower_bound(cached.columns.begin(), cached.columns.end(), low.col);
        const auto last = std::upper_bound(first, cached.columns.end(), high.col);
        boxes.insert(boxes.end(), cached.boxes.begin() + (first - cached.columns.begin()),
                     cached.boxes.begin() + (last - cached.columns.begin()));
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

void NavViewCache::clear() {
    worldKey = 0;
    std::vector<NavViewRow>().swap(rows);
    std::vector<uint64_t>().swap(terrainRowHashes);
}

void Game::drawDebugViews() {
    if (showNavGrid && world != nullptr)
        drawNavGridView(*this);
    else if (!navViewCache.rows.empty())
        navViewCache.clear();  // frees the kept rows once the view is off or the world gone
    if (showPaths && world != nullptr) drawPathView(*this);
}

}  // namespace bkn
