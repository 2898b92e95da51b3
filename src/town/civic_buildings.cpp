// Civic buildings, lot clearances and Lot lines.
//
// Index of this file:
// [SECTION] Building grid
// [SECTION] Lot clearances
// [SECTION] Civic scores
// [SECTION] Civic plan

#include "town/civic_buildings.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/town_defs.h"
#include "terrain/terrain.h"
#include "town/town_build_context.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace bkn {

namespace {

constexpr float kGridCell = 32.0f;
// Far enough beyond a building's corners that every point it can own lies in a
// cell that lists it.
constexpr float kGridMargin = 40.0f;

int32_t gridCellOf(float v, int32_t side) { return floorToIndex(v / kGridCell, side - 1); }

const std::vector<int32_t>& gridCellAt(const BuildingGrid& grid, glm::vec2 point) {
    const int32_t cx = gridCellOf(point.x, grid.side), cz = gridCellOf(point.y, grid.side);
    return grid.cells[size_t(cx) + size_t(cz) * size_t(grid.side)];
}

// Distance from a point to a building's rectangle, 0 inside; NaN for a building without a place.
float rectangleDistance(const BuildingFrame& f, glm::vec2 point) {
    const float dx = point.x - f.x, dz = point.y - f.z;
    const float u = dx * f.cosYaw - dz * f.sinYaw;  // along the width
    const float v = dx * f.sinYaw + dz * f.cosYaw;  // towards the front
    const float qu = std::max(std::fabs(u) - f.halfWidth, 0.0f);
    const float qv = std::max(std::fabs(v) - f.halfDepth, 0.0f);
    return std::sqrt(qu * qu + qv * qv);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Building grid
// ---------------------------------------------------------------------------

BuildingGrid::BuildingGrid(std::span<const TownBuilding> list, float mapSide) : buildings(list) {
    side = 1 + std::max(0, truncateToInt(mapSide / kGridCell));
    cells.resize(size_t(side) * size_t(side));
    frames.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const TownBuilding& b = list[i];
        const float   r = 0.5f * std::sqrt(b.width * b.width + b.depth * b.depth) + kGridMargin;
        const int32_t x0 = gridCellOf(b.x - r, side), x1 = gridCellOf(b.x + r, side);
        const int32_t z0 = gridCellOf(b.z - r, side), z1 = gridCellOf(b.z + r, side);
        frames.push_back({b.x, b.z, detCos(b.yaw), detSin(b.yaw), 0.5f * b.width, 0.5f * b.depth, x0, x1, z0, z1});
        for (int32_t cz = z0; cz <= z1; ++cz)
            for (int32_t cx = x0; cx <= x1; ++cx) cells[size_t(cx) + size_t(cz) * size_t(side)].push_back(int32_t(i));
    }
}

NearestBuilding nearestTownBuilding(const BuildingGrid& grid, glm::vec2 point) {
    NearestBuilding nearest;
    if (grid.side <= 0) return nearest;
    for (const int32_t i : gridCellAt(grid, point)) {
        const float distance = rectangleDistance(grid.frames[size_t(i)], point);
        if (nearest.index < 0 ? distance == distance : distance < nearest.distance) {
            nearest.index = i;
            nearest.distance = distance;
        }
    }
    return nearest;
}

// ---------------------------------------------------------------------------
// [SECTION] Lot clearances
// ---------------------------------------------------------------------------

namespace {

// Samples across a side: one per 2 m of it. Sides come from the map reader
// (at most 500 m) or from plot sizes; a side past 500 m keeps the 500 m count.
constexpr int32_t kMaxSideSamples = 251;
// Track paint above this ends a lot on a street.
constexpr uint8_t kStreetPaint = 100;
// Ground below this is water.
constexpr float kDryGround = -0.9f;

// A building that may own some point of a side's walk.
struct Rival {
    float   reach;  // at most its distance from any point of the walk
    int32_t index;
};

// Cells a walk's box may cover before its samples ask nearestTownBuilding
// itself: ordinary walks cover up to 4 x 4 cells, long or turned walks of huge
// buildings and setbacks could cover the whole grid.
constexpr int32_t kMostWalkCells = 16;

// The question every sample of a walk asks, whether nearestTownBuilding names
// the walking building, answered without scanning the whole cell: the rivals
// of the walk are sorted by how near they can come, and a sample looks only at
// those that can come nearer than the walking building is.
class WalkOwner {
public:
    // The walk's samples lie within `reach` of (along, across) = (out0 .. out1, 0)
    // in the building's frame, along `direction`.
    WalkOwner(const BuildingGrid& grid, int32_t building, glm::vec2 direction, float out0, float out1, float reach)
        : grid_(grid), building_(building), own_(grid.frames[size_t(building)]) {
        const glm::vec2 across(direction.y, -direction.x);
        // The cells of the walk's box, a metre wider for rounding.
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (const float out : {out0, out1})
            for (const float side : {-reach - 1.0f, reach + 1.0f}) {
                const glm::vec2 local = direction * out + across * side;
                const glm::vec2 world(own_.x + local.x * own_.cosYaw + local.y * own_.sinYaw,
                                      own_.z + local.y * own_.cosYaw - local.x * own_.sinYaw);
                lo = glm::min(lo, world);
                hi = glm::max(hi, world);
            }
        const int32_t x0 = gridCellOf(lo.x - 1.0f, grid.side), x1 = gridCellOf(hi.x + 1.0f, grid.side);
        const int32_t z0 = gridCellOf(lo.y - 1.0f, grid.side), z1 = gridCellOf(hi.y + 1.0f, grid.side);
        if (!(lo.x <= hi.x && lo.y <= hi.y) || (x1 - x0 + 1) * (z1 - z0 + 1) > kMostWalkCells) {
            plain_ = true;
            return;
        }
        for (int32_t cz = z0; cz <= z1; ++cz)
            for (int32_t cx = x0; cx <= x1; ++cx)
                for (const int32_t i : grid.cells[size_t(cx) + size_t(cz) * size_t(grid.side)]) {
                    const BuildingFrame& f = grid.frames[size_t(i)];
                    // Each building once: in the first cell of the box that lists it.
                    if (i == building || cx != std::max(f.cellX0, x0) || cz != std::max(f.cellZ0, z0)) continue;
                    const float dx = f.x - own_.x, dz = f.z - own_.z;
                    const glm::vec2 local(dx * own_.cosYaw - dz * own_.sinYaw, dx * own_.sinYaw + dz * own_.cosYaw);
                    const float a = std::max(std::fabs(glm::dot(local, across)) - reach, 0.0f);
                    const float along = glm::dot(local, direction);
                    const float b = std::max(std::max(out0 - along, along - out1), 0.0f);
                    const float halfDiagonal = std::sqrt(f.halfWidth * f.halfWidth + f.halfDepth * f.halfDepth);
                    // A metre of slack covers the rounding of both distances.
                    const float lower = std::sqrt(a * a + b * b) - halfDiagonal - 1.0f;
                    rivals_.push_back({lower == lower ? lower : -1e30f, i});
                }
        std::sort(rivals_.begin(), rivals_.end(), [](const Rival& p, const Rival& q) {
            return p.reach < q.reach || (p.reach == q.reach && p.index < q.index);
        });
    }

    bool owns(glm::vec2 point) const {
        if (plain_) return nearestTownBuilding(grid_, point).index == building_;
        const int32_t cx = gridCellOf(point.x, grid_.side), cz = gridCellOf(point.y, grid_.side);
        if (cx < own_.cellX0 || cx > own_.cellX1 || cz < own_.cellZ0 || cz > own_.cellZ1) return false;
        const float own = rectangleDistance(own_, point);
        if (!(own == own)) return false;
        for (const Rival& rival : rivals_) {
            if (rival.reach > own) break;
            const BuildingFrame& f = grid_.frames[size_t(rival.index)];
            if (cx < f.cellX0 || cx > f.cellX1 || cz < f.cellZ0 || cz > f.cellZ1) continue;
            const float distance = rectangleDistance(f, point);
            if (distance < own || (distance == own && rival.index < building_)) return false;
        }
        return true;
    }

private:
    const BuildingGrid&  grid_;
    int32_t              building_;
    const BuildingFrame& own_;
    std::vector<Rival>   rivals_;
    bool                 plain_ = false;
};

}  // namespace

LotSide measureLotSide(const Terrain& terrain, const TownHeightSampler& heights, const BuildingGrid& grid,
                       int32_t building, glm::vec2 direction, float halfExtent, float length, float limit) {
    LotSide result;
    if (building < 0 || size_t(building) >= grid.buildings.size()) return result;
    const BuildingFrame& f = grid.frames[size_t(building)];
    const glm::vec2      across(direction.y, -direction.x);
    const float         mapWidth = float(terrain.width) * terrain.cellSize;
    const float         mapDepth = float(terrain.depth) * terrain.cellSize;

    const int32_t count = std::clamp(1 + std::clamp(truncateToInt(length / 2.0f), 0, kMaxSideSamples), 2,
                                     kMaxSideSamples);
    const float   spread = length - 0.6f;
    const float   last = float(std::max(count - 1, 1));
    const WalkOwner owner(grid, building, direction, halfExtent + 0.5f, halfExtent + limit, 0.5f * std::fabs(spread));

    // Each step moves the samples 0.5 m further out, so they leave the map
    // within a few map sides of steps however large the limit is.
    for (int32_t step = 1;; ++step) {
        const float e = 0.5f * float(step);
        if (!(e <= limit)) break;
        const float out = halfExtent + e;
        for (int32_t i = 0; i < count; ++i) {
            const float     t = (float(i) / last - 0.5f) * spread;
            const glm::vec2 local = direction * out + across * t;
            const float     x = f.x + local.x * f.cosYaw + local.y * f.sinYaw;
            const float     z = f.z + local.y * f.cosYaw - local.x * f.sinYaw;
            bool            free = x >= 1.0f && x <= mapWidth - 1.0f && z >= 1.0f && z <= mapDepth - 1.0f;
            if (free && terrain.paintAt(roundToInt(x / terrain.cellSize), roundToInt(z / terrain.cellSize), 0) >
                            kStreetPaint) {
                result.street = true;
                free = false;
            }
            free = free && heights.heightAt(x, z) >= kDryGround;
            free = free && owner.owns({x, z});
            if (!free) {
                result.depth = e - 0.5f;
                return result;
            }
        }
    }
    result.depth = limit;
    return result;
}

// ---------------------------------------------------------------------------
// [SECTION] Civic scores
// ---------------------------------------------------------------------------

namespace {

// A building's claim to be a civic building of `kind`; 0 when it cannot be one.
float civicScore(int32_t kind, const TownBuilding& b, const LotClearance& c) {
    const float   w = b.width, d = b.depth, A = w * d, h = b.eaves, r = b.roof;
    const uint8_t L = b.plot->lot;
    const bool    garden = L == LotGarden;
    switch (kind) {
    case kCivicChurch: {
        const bool lot = L == LotNone || garden || L == LotTerrace || L == LotCourtyard;
        if (lot && std::min(w, d) >= 7.0f && std::max(w, d) >= 11.0f && h < 16.0f)
            return (1.0f + 0.02f * std::min(10.0f, c.side1 + c.side2)) * A;
        return 0.0f;
    }
    case kCivicSchool: {
        const float m = std::max(std::max(c.side1, c.side2), c.back);
        if (L == LotTerrace || L == LotYard || !(A >= (garden ? 90.0f : 180.0f)) || !(h <= 13.0f) || !(m >= 16.0f))
            return 0.0f;
        return garden ? (10.0f * m + A) * 0.3f : 10.0f * m + A;
    }
    case kCivicHospital:
        if (!(r > 0.0f) && A >= 280.0f && h >= 9.0f && L != LotYard) return A;
        return 0.0f;
    case kCivicFireStation:
    case kCivicPoliceStation: {
        if (!c.onStreet) return 0.0f;
        const float score = 0.1f * A + 10.0f * w;
        if (garden) return w >= 10.0f && A >= 90.0f && h <= 9.0f ? score * 0.2f : 0.0f;
        const bool lot = L != LotTerrace && L != LotCarPark && (kind != kCivicPoliceStation || L != LotYard);
        return lot && !(r > 0.0f) && w >= 10.0f && h <= 14.0f && A <= 700.0f ? score : 0.0f;
    }
    case kCivicPetrolStation:
        if (c.onStreet && (L == LotCarPark || L == LotYard) && c.front >= 13.0f &&
            std::min(12.0f, c.side1) + w + std::min(12.0f, c.side2) >= 32.0f)
            return c.front * w;
        return 0.0f;
    default: return 0.0f;
    }
}

// How many town buildings, the building itself included, stand strictly within `radius` of it.
int32_t buildingsWithin(std::span<const TownBuilding> buildings, const TownBuilding& b, float radius) {
    int32_t count = 0;
    for (const TownBuilding& other : buildings) {
        const float dx = other.x - b.x, dz = other.z - b.z;
        if (dx * dx + dz * dz < radius * radius) ++count;
    }
    return count;
}

// Whether a town is dense enough round the building for a civic building of `kind`.
bool denseEnough(int32_t kind, std::span<const TownBuilding> buildings, const TownBuilding& b) {
    switch (kind) {
    case kCivicChurch: return buildingsWithin(buildings, b, 220.0f) >= 30;
    case kCivicHospital: return buildingsWithin(buildings, b, 350.0f) >= 150;
    case kCivicSchool: return buildingsWithin(buildings, b, 300.0f) >= 50;
    case kCivicFireStation:
    case kCivicPoliceStation: {
        const int32_t around = buildingsWithin(buildings, b, 300.0f);
        return around >= 50 && !(b.plot->lot == LotGarden && around >= 200);
    }
    default: return true;
    }
}

struct CivicPass {
    int32_t kind;
    float TownKitDef::*every;
    float ox, oz;
};

// The kinds in the order they are handed out: a building taken by one is no
// candidate for the later ones.
constexpr CivicPass kCivicPasses[] = {
    {kCivicHospital, &TownKitDef::HospitalEvery, 0.0f, 0.0f},
    {kCivicChurch, &TownKitDef::ChurchEvery, 0.0f, 0.0f},
    {kCivicSchool, &TownKitDef::SchoolEvery, 0.3f, 0.3f},
    {kCivicFireStation, &TownKitDef::StationEvery, 0.0f, 0.0f},
    {kCivicPoliceStation, &TownKitDef::StationEvery, 0.5f, 0.5f},
    {kCivicPetrolStation, &TownKitDef::PetrolEvery, 0.25f, 0.6f},
};

// The data hold every spacing to at least this, which also bounds the cell count.
constexpr float kLeastCivicSpacing = 100.0f;

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Civic plan
// ---------------------------------------------------------------------------

std::string civicLogLine(int32_t kind, const TownBuilding& building, const LotClearance& clearance) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "Town: civic %d at %.0f %.0f (%s, %.0f x %.0f m, lot front %.1f back %.1f sides %.1f %.1f%s)", kind,
                  double(building.x), double(building.z), building.plot ? building.plot->id.c_str() : "",
                  double(building.width), double(building.depth), double(clearance.front), double(clearance.back),
                  double(clearance.side1), double(clearance.side2), clearance.onStreet ? ", on a street" : "");
    return line;
}

CivicPlan placeCivicBuildings(const Terrain& terrain, const TownHeightSampler& heights,
                              std::span<const TownBuilding> buildings, const TownSettings& settings,
                              std::span<const MapLot> lots) {
    const size_t n = buildings.size();
    CivicPlan    plan;
    plan.clearances.assign(n, LotClearance{});
    plan.kinds.assign(n, kCivicOrdinary);
    plan.lotLine.assign(n, -1);
    if (n == 0) return plan;

    const float        mapSide = terrain.longestSide();
    const BuildingGrid grid(buildings, mapSide);

    for (size_t i = 0; i < lots.size(); ++i) {
        const MapLot&         lot = lots[i];
        const NearestBuilding nearest = nearestTownBuilding(grid, {lot.x, lot.z});
        if (nearest.index < 0) continue;
        const TownBuilding& b = buildings[size_t(nearest.index)];
        const float         dx = lot.x - b.x, dz = lot.z - b.z;
        if (dx * dx + dz * dz <= 1.5f * 1.5f) plan.lotLine[size_t(nearest.index)] = int32_t(i);
    }

    for (size_t i = 0; i < n; ++i) {
        const TownBuilding& b = buildings[i];
        const int32_t       index = int32_t(i);
        const float         setback = b.plot ? b.plot->Setback : 4.0f;
        LotClearance&       c = plan.clearances[i];
        const LotSide front =
            measureLotSide(terrain, heights, grid, index, {0.0f, 1.0f}, 0.5f * b.depth, b.width, setback + 3.0f);
        c.front = front.depth;
        c.onStreet = front.street ? 1 : 0;
        c.back = measureLotSide(terrain, heights, grid, index, {0.0f, -1.0f}, 0.5f * b.depth, b.width, 40.0f).depth;
        c.side1 = measureLotSide(terrain, heights, grid, index, {-1.0f, 0.0f}, 0.5f * b.width, b.depth, 20.0f).depth;
        c.side2 = measureLotSide(terrain, heights, grid, index, {1.0f, 0.0f}, 0.5f * b.width, b.depth, 20.0f).depth;
    }

    const bool log = std::getenv("BKN_TOWNLOG") != nullptr;
    for (const CivicPass& pass : kCivicPasses) {
        const float   s = std::max(kLeastCivicSpacing, settings.*pass.every);
        const int32_t U = std::max(0, truncateToInt(mapSide / s));
        const int32_t across = U + 2;
        std::vector<float>   bestScore(size_t(across) * size_t(across), 0.0f);
        std::vector<int32_t> best(bestScore.size(), -1);
        for (size_t i = 0; i < n; ++i) {
            const TownBuilding& b = buildings[i];
            if (!b.plot || plan.kinds[i] != kCivicOrdinary) continue;
            const float score = civicScore(pass.kind, b, plan.clearances[i]);
            if (!(score > 0.0f)) continue;
            // The hash's low byte lifts a score by up to a tenth, so that equal
            // candidates are told apart by the building, not by list order.
            const uint32_t j = townBuildingHash(b) & 0xFFu;
            const float    jittered = (float(j) * 0.1f / 255.0f + 1.0f) * score;
            const int32_t  cx = std::clamp(truncateToInt(b.x / s + pass.ox), 0, U + 1);
            const int32_t  cz = std::clamp(truncateToInt(b.z / s + pass.oz), 0, U + 1);
            const size_t   cell = size_t(cx) + size_t(cz) * size_t(across);
            if (jittered > bestScore[cell]) {
                bestScore[cell] = jittered;
                best[cell] = int32_t(i);
            }
        }

        std::vector<int32_t> chosen;
        const float          spacing = 0.75f * s;
        for (const int32_t candidate : best) {
            if (candidate < 0) continue;
            const TownBuilding& b = buildings[size_t(candidate)];
            const bool crowded = std::any_of(chosen.begin(), chosen.end(), [&](int32_t other) {
                const float dx = buildings[size_t(other)].x - b.x, dz = buildings[size_t(other)].z - b.z;
                return dx * dx + dz * dz < spacing * spacing;
            });
            if (crowded || !denseEnough(pass.kind, buildings, b)) continue;
            chosen.push_back(candidate);
            plan.kinds[size_t(candidate)] = uint8_t(pass.kind);
            ++plan.counts[size_t(pass.kind)];
            if (log)
                SDL_Log("%s", civicLogLine(pass.kind, b, plan.clearances[size_t(candidate)]).c_str());
        }
    }
    return plan;
}

}  // namespace bkn
