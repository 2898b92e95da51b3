// The frame's world upkeep besides the fog: the grass mask, the night lights,
// the town tiles and the animals. Each keeps the look of the match in step with
// the simulation and changes nothing in it.
//
// Index
//   [SECTION] Grass mask
//   [SECTION] Night lights
//   [SECTION] Town tiles
//   [SECTION] Livestock and wildlife

#include "game/world_upkeep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <tuple>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/model_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "game/game.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "terrain/nav_grid.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Grass mask
//-----------------------------------------------------------------------------

namespace {

// Grass keeps this far from a supply pile's centre, metres.
constexpr float kPileClearance = 3.4f;

// Vertices from floor(lo / cell) to ceil(hi / cell), held to 0..top: empty when
// none of them lies on the map (or a bound is not a number).
struct VertexSpan {
    int32_t first = 1;
    int32_t last = 0;
};

VertexSpan vertexSpan(float lo, float hi, float cell, int32_t top) {
    const float first = std::max(std::floor(lo / cell), 0.0f);
    const float last = std::min(std::ceil(hi / cell), float(top));
    if (!(first <= last)) return {};
    return {int32_t(first), int32_t(last)};
}

// The grass mask being made and the built-over map beside it, both a byte per vertex.
struct GroundBytes {
    uint8_t* grass = nullptr;
    uint8_t* built = nullptr;
    size_t   stride = 0;  // vertices a row
};

// Every vertex of the spans loses its grass and is built over.
void clearAndMark(const GroundBytes& out, VertexSpan cols, VertexSpan rows) {
    if (cols.first > cols.last || rows.first > rows.last) return;
    const size_t count = size_t(cols.last - cols.first + 1);
    for (int32_t row = rows.first; row <= rows.last; ++row) {
        const size_t at = size_t(row) * out.stride + size_t(cols.first);
        std::memset(out.grass + at, 0, count);
        std::memset(out.built + at, 1, count);
    }
}

// A stretch of occupied cells in one row of the navigation grid.
struct CellRun {
    int32_t first = 0;
    int32_t last = 0;
};

// Four counters read as one word.
uint64_t counterWord(const int16_t* counters) {
    uint64_t word = 0;
    std::memcpy(&word, counters, sizeof(word));
    return word;
}

// Bit i set when counter i of the word is above 0: not zero, and no sign bit.
uint32_t occupiedLanes(uint64_t word) {
    constexpr uint64_t kLow = 0x7FFF7FFF7FFF7FFFull, kHigh = 0x8000800080008000ull;
    const uint64_t nonZero = (((word & kLow) + kLow) | word) & kHigh;
    const uint64_t above = nonZero & ~word;
    // The four lane bits (15, 31, 47, 63) gathered into bits 45 to 48 of the product.
    return uint32_t((((above >> 15) * 0x0000200040008001ull) >> 45) & 0xFu);
}

// The cells from `at` on, bit i of mask for cell at + i: the runs they open and close.
// Only where a cell differs from the one before is there anything to do.
void followCells(int32_t at, uint32_t mask, int32_t count, int32_t& open, std::vector<CellRun>& runs) {
    const uint32_t all = (1u << count) - 1u;
    const uint32_t before = (mask << 1) | (open >= 0 ? 1u : 0u);  // bit i: cell at + i - 1 occupied
    uint32_t       changes = (mask ^ before) & all;
    while (changes != 0) {
        const int32_t i = std::countr_zero(changes);
        if ((mask >> i) & 1u) {
            open = at + i;
        } else {
            runs.push_back({open, at + i - 1});
            open = -1;
        }
        changes &= changes - 1u;
    }
}

// The runs of cells whose counter is above 0 in one row, left to right. Free ground,
// nearly all of a map, is passed over sixteen counters at a time.
void findOccupiedRuns(const int16_t* counters, int32_t w, std::vector<CellRun>& runs) {
    runs.clear();
    int32_t open = -1;  // the first cell of the run under way
    int32_t a = 0;
    for (; a + 16 <= w; a += 16) {
        const uint64_t w0 = counterWord(counters + a), w1 = counterWord(counters + a + 4);
        const uint64_t w2 = counterWord(counters + a + 8), w3 = counterWord(counters + a + 12);
        if ((w0 | w1 | w2 | w3) == 0 && open < 0) [[likely]]
            continue;
        const uint32_t mask = occupiedLanes(w0) | occupiedLanes(w1) << 4 | occupiedLanes(w2) << 8 |
                              occupiedLanes(w3) << 12;
        followCells(a, mask, 16, open, runs);
    }
    for (; a < w; ++a) followCells(a, counters[a] > 0 ? 1u : 0u, 1, open, runs);
    if (open >= 0) runs.push_back({open, w - 1});
}

// The occupied run of row r: the grass of the vertices up to two cells off goes and
// the corners of its cells are built over. A run the row before had the same did
// all of that but the last row of each.
void clearOccupiedRun(const GroundBytes& out, CellRun run, int32_t r, bool continued, int32_t topCol,
                      int32_t topRow) {
    const int32_t c0 = std::max(run.first - 1, 0), c1 = std::min(run.last + 2, topCol);
    if (c0 <= c1)
        for (int32_t row = std::max(continued ? r + 2 : r - 1, 0), end = std::min(r + 2, topRow); row <= end; ++row)
            std::memset(out.grass + size_t(row) * out.stride + size_t(c0), 0, size_t(c1 - c0 + 1));
    const int32_t m0 = run.first, m1 = std::min(run.last + 1, topCol);
    if (m0 <= m1)
        for (int32_t row = continued ? r + 1 : r, end = std::min(r + 1, topRow); row <= end; ++row)
            std::memset(out.built + size_t(row) * out.stride + size_t(m0), 1, size_t(m1 - m0 + 1));
}

// What the rows of the masks are made from.
struct GroundSources {
    const uint8_t* base = nullptr;
    const uint8_t* town = nullptr;  // null: no town mask of the map's size
    const NavGrid& nav;
};

// One pass down the map: each vertex row copied from the base (less the town's) and
// its built-over row cleared, then the occupied runs of the navigation row two above,
// whose clearing reaches down to it, each beside the runs of the row before. The rows
// written are those just made, still close at hand.
void makeGroundRows(const GroundSources& from, const GroundBytes& out, int32_t topCol, int32_t topRow) {
    const NavGrid& nav = from.nav;
    const int32_t  w = nav.width;
    const bool     runs = w > 0 && nav.depth > 0 && nav.occupancy.size() == size_t(w) * size_t(nav.depth);
    const int32_t  h = runs ? nav.depth : 0;
    std::vector<CellRun> before, now;
    for (int32_t i = 0; i <= topRow || i - 2 < h; ++i) {
        if (i <= topRow) {
            const size_t at = size_t(i) * out.stride;
            if (from.town != nullptr)
                for (size_t v = at, end = at + out.stride; v < end; ++v)
                    out.grass[v] = from.town[v] != 0 ? uint8_t{0} : from.base[v];
            else
                std::memcpy(out.grass + at, from.base + at, out.stride);
            std::memset(out.built + at, 0, out.stride);
        }
        const int32_t r = i - 2;
        if (r < 0 || r >= h) continue;
        findOccupiedRuns(nav.occupancy.data() + size_t(r) * size_t(w), w, now);
        size_t k = 0;
        for (const CellRun& run : now) {
            while (k < before.size() && before[k].first < run.first) ++k;
            const bool continued = k < before.size() && before[k].first == run.first && before[k].last == run.last;
            clearOccupiedRun(out, run, r, continued, topCol, topRow);
        }
        std::swap(before, now);
    }
}

}  // namespace

void Game::updateGrassMask() {
    if (world == nullptr) return;
    const Registry&          registry = world->registry;
    const Storage<Building>* buildings = registry.findStorage<Building>();
    const int32_t            structures = buildings != nullptr ? int32_t(buildings->size()) : 0;
    if (structures == grassMaskStructures || grassMask.empty()) return;

    const Terrain& terrain = world->terrain;
    const int32_t  c = terrain.width, d = terrain.depth;
    if (c <= 0 || d <= 0) return;
    const size_t columns = size_t(c) + 1, vertices = columns * (size_t(d) + 1);
    // A base of another size (a map resized in the editor) is not read: no mask, and
    // the count stays, so the mask is made once the base fits again.
    if (grassMask.size() != vertices) return;
    grassMaskStructures = structures;

    std::vector<uint8_t>& made = renderer.grassMaskBytes;
    made.resize(vertices);
    occupiedGroundMask.resize(vertices);
    const NavGrid&    nav = world->navGrid;
    const GroundBytes out{.grass = made.data(), .built = occupiedGroundMask.data(), .stride = columns};
    // What the towns forbid, when their mask fits.
    const std::vector<uint8_t>& cover = townBuild.townCoverMask;
    makeGroundRows({.base = grassMask.data(), .town = cover.size() == vertices ? cover.data() : nullptr, .nav = nav},
                   out, c, d);

    const float g = nav.cellSize;
    if (g > 0.0f) {
        registry.view<Transform, SupplyPile>().each([&](Entity, const Transform& t, const SupplyPile&) {
            clearAndMark(out, vertexSpan(t.x - kPileClearance, t.x + kPileClearance, g, c),
                         vertexSpan(t.z - kPileClearance, t.z + kPileClearance, g, d));
        });
        for (const std::array<float, 4>& r : world->decorClearances)
            clearAndMark(out, vertexSpan(r[0] - r[2], r[0] + r[2], g, c), vertexSpan(r[1] - r[3], r[1] + r[3], g, d));
    }

    if (window.glContext != nullptr) renderer.setGrassMaskTexture(made, c + 1, d + 1);
}

//-----------------------------------------------------------------------------
// [SECTION] Night lights
//-----------------------------------------------------------------------------

namespace {

// Weights of the change hash: the props and the roadside props counted apart.
constexpr uint64_t kPropWeight = 100003;
constexpr uint64_t kRoadsideWeight = 7919;

const ModelDef* litCivilianModel(const Building& building) {
    if (building.def == nullptr || !building.def->Civilian) return nullptr;
    const ModelDef* model = building.def->Model;
    return model != nullptr && !model->lights.empty() ? model : nullptr;
}

NightLight nightLightAt(const glm::vec3& at, const ModelLight& light) {
    return {.x = at.x, .y = at.y, .z = at.z, .radius = light.radius,
            .red = light.colour.r, .green = light.colour.g, .blue = light.colour.b};
}

void addPropLights(const std::vector<SceneryProp>& props, std::vector<NightLight>& lights) {
    for (const SceneryProp& prop : props) {
        if (prop.model == nullptr) continue;
        for (const ModelLight& light : prop.model->lights)
            lights.push_back(nightLightAt(glm::vec3(prop.matrix * glm::vec4(prop.model->lightPoint(light), 1.0f)), light));
    }
}

}  // namespace

void Game::updateNightLights() {
    uint64_t litBuildings = 0;
    if (world != nullptr)
        world->registry.view<Building>().each([&](Entity, const Building& b) {
            if (litCivilianModel(b) != nullptr) ++litBuildings;
        });
    const bool townLights = renderer.nightFactor > 0.0f;
    const uint64_t hash =
        townLights ? litBuildings + kPropWeight * (uint64_t(sceneryProps.size()) +
                                                   kRoadsideWeight * uint64_t(roadsideProps.size()))
                   : 0;
    if (hash == nightLightStamp) return;
    nightLightStamp = hash;

    std::vector<NightLight> lights;
    if (townLights) {
        addPropLights(sceneryProps, lights);
        addPropLights(roadsideProps, lights);
        if (world != nullptr)
            world->registry.view<Transform, Building>().each([&](Entity, const Transform& t, const Building& b) {
                const ModelDef* model = litCivilianModel(b);
                if (model == nullptr) return;
                // Turned about the vertical as the structure stands: yaw 0 faces +z.
                const float s = std::sin(t.yaw), c = std::cos(t.yaw);
                for (const ModelLight& light : model->lights) {
                    const glm::vec3 p = model->lightPoint(light);
                    const glm::vec3 at{t.x + c * p.x + s * p.z, t.y + p.y, t.z - s * p.x + c * p.z};
                    lights.push_back(nightLightAt(at, light));
                }
            });
    }
    // Handed in also when empty: that takes the lights away.
    renderer.nightLights = std::move(lights);
    if (window.glContext != nullptr) renderer.setNightLights(renderer.nightLights);
}

//-----------------------------------------------------------------------------
// [SECTION] Town tiles
//-----------------------------------------------------------------------------

namespace {

// The footprints are compared every this many frames.
constexpr int32_t kTileCheckFrames = 10;
// The counter starts again here, a multiple of the check, long before it could overflow.
constexpr int32_t kTileCounterWrap = 2000000000;
// A structure that came or went changes the town tiles this far round it, metres.
constexpr float kTileReach = 80.0f;

bool rectLess(const WorldRect& a, const WorldRect& b) {
    return std::tie(a.minX, a.minZ, a.maxX, a.maxZ) < std::tie(b.minX, b.minZ, b.maxX, b.maxZ);
}

bool sameRects(const std::vector<WorldRect>& a, const std::vector<WorldRect>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const WorldRect& p, const WorldRect& q) {
        return p.minX == q.minX && p.minZ == q.minZ && p.maxX == q.maxX && p.maxZ == q.maxZ;
    });
}

}  // namespace

void Game::refreshTownTiles() {
    if (townBuildingMeshes.empty() || world == nullptr) return;
    townBuild.tileCounter = townBuild.tileCounter >= kTileCounterWrap ? 1 : townBuild.tileCounter + 1;
    if (townBuild.tileCounter % kTileCheckFrames != 0) return;

    std::vector<WorldRect> now = buildingFootprints();
    std::vector<WorldRect>& last = townBuild.lastFootprints;
    if (sameRects(now, last)) return;
    std::vector<WorldRect> changed;
    std::set_symmetric_difference(now.begin(), now.end(), last.begin(), last.end(), std::back_inserter(changed),
                                  rectLess);
    last = std::move(now);

    const Terrain& terrain = world->terrain;
    const float    extent = float(std::max(terrain.width, terrain.depth)) * terrain.cellSize;
    const int32_t  n = townTilesPerSide(extent);
    std::vector<int32_t> tiles;
    for (const WorldRect& r : changed) {
        const int32_t row0 = floorToIndex((r.minZ - kTileReach) / kTownTileSide, n - 1);
        const int32_t row1 = floorToIndex((r.maxZ + kTileReach) / kTownTileSide, n - 1);
        const int32_t col0 = floorToIndex((r.minX - kTileReach) / kTownTileSide, n - 1);
        const int32_t col1 = floorToIndex((r.maxX + kTileReach) / kTownTileSide, n - 1);
        for (int32_t row = row0; row <= row1; ++row)
            for (int32_t col = col0; col <= col1; ++col) tiles.push_back(row * n + col);
    }
    std::sort(tiles.begin(), tiles.end());
    tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
    for (const int32_t tile : tiles)
        if (size_t(tile) < townBuildingMeshes.size() && townBuildingMeshes[size_t(tile)].mesh != nullptr)
            buildTownMeshes(-1, tile);
}

//-----------------------------------------------------------------------------
// [SECTION] Livestock and wildlife
//-----------------------------------------------------------------------------

namespace {

// Slower than this a unit is not under way, m/s.
constexpr float kMoverSpeed = 0.3f;
// A shorter move since the last tick keeps the heading of the yaw, metres.
constexpr float kHeadingMove = 0.001f;
// The reach of a unit without a body, metres.
constexpr float kBodilessRadius = 2.0f;

}  // namespace

void gatherMovingVehicles(const MatchWorld& world, std::vector<LivestockMover>& herdMovers,
                          std::vector<WildlifeMover>& wildMovers) {
    herdMovers.clear();
    wildMovers.clear();
    const Registry& registry = world.registry;
    const Terrain&  terrain = world.terrain;
    registry.view<Transform, Unit>().each([&](Entity e, const Transform& t, const Unit& unit) {
        if (unit.def == nullptr || !(unit.speed >= kMoverSpeed)) return;
        float hx = std::sin(t.yaw), hz = std::cos(t.yaw);
        if (const PrevTransform* before = registry.tryGet<PrevTransform>(e)) {
            const float dx = t.x - before->x, dz = t.z - before->z;
            const float moved = std::sqrt(dx * dx + dz * dz);
            if (moved > kHeadingMove) {
                hx = dx / moved;
                hz = dz / moved;
            }
        }
        const Body*   body = registry.tryGet<Body>(e);
        const float   radius = body != nullptr ? body->radius : kBodilessRadius;
        const UnitDef& def = *unit.def;
        const float   height = def.Air ? t.y - terrain.heightAt(t.x, t.z) : 0.0f;
        wildMovers.push_back({.x = t.x, .height = height, .z = t.z, .headingX = hx, .headingZ = hz,
                              .speed = unit.speed, .radius = radius, .infantry = uint8_t(def.Infantry ? 1 : 0),
                              .air = uint8_t(def.Air ? 1 : 0)});
        if (def.Air || def.Naval) return;
        herdMovers.push_back({.x = t.x, .z = t.z, .headingX = hx, .headingZ = hz, .speed = unit.speed,
                              .radius = radius, .onFoot = uint8_t(def.Infantry ? 1 : 0)});
    });
}

void Game::updateLivestock(float frameDt) {
    if (world == nullptr) return;
    if (livestock.animals.empty() && wildlife.groups.empty() && wildlife.animals.empty()) return;
    std::vector<LivestockMover> herdMovers;
    std::vector<WildlifeMover>  wildMovers;
    gatherMovingVehicles(*world, herdMovers, wildMovers);

    const Terrain&  terrain = world->terrain;
    const SoundDef* sound = world->rules.audio.LivestockRunOver;
    const auto      struck = [&](const glm::vec3& point) {
        effects.emitAnimalHit(point);
        audio.playAt(sound, point, 1.0f);
    };
    livestock.update(
        frameDt, herdMovers, [&](float x, float z) { return terrain.reliefHeightAt(reliefLayer, x, z); },
        [&](const glm::vec3& point, const LivestockDef&) { struck(point); });
    wildlife.update(frameDt, camera.focus, wildMovers, struck);
}

}  // namespace bkn
