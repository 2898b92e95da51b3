// The town build's shared services: ground sampling, hashes and draws, door
// positions, and the placing of props and ground cover.
//
// Index of this file:
// [SECTION] Ground, hashes and draws
// [SECTION] Facades
// [SECTION] Props and ground cover

#include "town/town_build_context.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "town/ground_surfaces.h"

#include <algorithm>
#include <cmath>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Ground, hashes and draws
// ---------------------------------------------------------------------------

float TownHeightSampler::heightAt(float x, float z) const {
    // A grid under 2 x 2, or a height list shorter than the grid claims, reads as 0, since the
    // blend below needs four neighbouring samples.
    if (samplesPerRow < 2 || rows < 2 || heights.size() < size_t(samplesPerRow) * size_t(rows)) return 0.0f;
    // NaN reads as the first sample.
    const float   gx = std::clamp(x / cell >= 0.0f ? x / cell : 0.0f, 0.0f, float(samplesPerRow) - 1.001f);
    // The upper limit sits just under the last sample so that the next row and column still exist:
    // with 5 rows it is 3.999, so j is at most 3 and j + 1 is 4. Points off the grid take the
    // height at its edge.
    const float   gz = std::clamp(z / cell >= 0.0f ? z / cell : 0.0f, 0.0f, float(rows) - 1.001f);
    const int32_t i = int32_t(gx), j = int32_t(gz);
    const float   fx = gx - float(i), fz = gz - float(j);
    const size_t  row = size_t(j) * size_t(samplesPerRow), next = row + size_t(samplesPerRow);
    const float   h00 = heights[row + size_t(i)], h10 = heights[row + size_t(i) + 1];
    const float   h01 = heights[next + size_t(i)], h11 = heights[next + size_t(i) + 1];
    // Blends along x in both rows, then between the rows along z. With fx 0.5, fz 0.25, h00 10,
    // h10 20, h01 30 and h11 40 the rows give 15 and 35, and the result is 20.
    return ((1.0f - fx) * h00 + fx * h10) * (1.0f - fz) + ((1.0f - fx) * h01 + fx * h11) * fz;
}

// One xorshift step; the low 24 bits give a float from 0 up to but not including 1. The state must
// not be zero, because zero would stay zero and each draw would be 0.
float nextDraw(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state & 0xFFFFFFu) / 16777216.0f;
}

// Turns any hash, zero included, into a usable nonzero state. The first draw is thrown away so
// that the returned state is already mixed.
uint32_t townRandomState(uint32_t hash) {
    uint32_t state = hash * 0x9E3779B1u + 0x9E3779B9u;
    if (state == 0) state = 1;
    nextDraw(state);
    return state;
}

// An empty list returns before drawing, so the state does not advance. Otherwise one draw is used:
// 0.7 with 5 entries gives index 3.
const ModelDef* pickRandom(uint32_t& state, std::span<ModelDef* const> list) {
    if (list.empty()) return nullptr;
    const float  u = nextDraw(state);
    const size_t n = list.size();
    return list[std::min(n - 1, size_t(u * float(n)))];
}

// A nonzero style alone decides the hash, so buildings sharing it hash alike wherever they stand.
// With style 0 the position in quarter metres decides.
uint32_t townBuildingHash(const TownBuilding& building) {
    uint32_t a = uint32_t(building.style);
    if (a == 0) {
        // Through int32 first: a position in the map's margins is negative.
        const uint32_t p = uint32_t(truncateToInt(building.z * 4.0f)) * 19349663u;
        const uint32_t q = uint32_t(truncateToInt(building.x * 4.0f)) * 73856093u;
        // Equal products, as at the origin, would cancel to 0, and the mixing below would leave
        // that 0.
        a = p == q ? 1u : (p ^ q);
    }
    const uint32_t b = (a ^ (a >> 13)) * 0x5BD1E995u;
    return b ^ (b >> 15);
}

// ---------------------------------------------------------------------------
// [SECTION] Facades
// ---------------------------------------------------------------------------

glm::vec3 facadeColour(const TownSettings& settings, int32_t facade, uint32_t hash) {
    // An unknown facade, or one without colours, gives white.
    if (facade < 0 || size_t(facade) >= settings.facades.size()) return glm::vec3(1.0f);
    const std::vector<glm::vec3>& colours = settings.facades[size_t(facade)].colours;
    return colours.empty() ? glm::vec3(1.0f) : colours[hash % colours.size()];
}

int32_t plainFacade(const TownSettings& settings, int32_t facade) {
    if (facade < 0 || size_t(facade) >= settings.facades.size()) return facade;
    // A negative entry means the facade has no plain counterpart and stands for itself.
    const int32_t plain = settings.facades[size_t(facade)].plain;
    return plain >= 0 ? plain : facade;
}

// Repeats the facade's door entries every 12 m along a nominal wall of whole bays, then stretches
// them to the real width, as offsets from the wall's middle. A half-width of 10 gives 7 bays, B =
// 21 and a stretch of 20/21; an entry at 4 yields doors at about -6.19 and 5.24.
std::vector<float> doorPositions(const TownSettings& settings, int32_t facade, float halfWidth) {
    std::vector<float> doors;
    if (facade < 0 || size_t(facade) >= settings.facades.size() || !std::isfinite(halfWidth)) return doors;
    const std::vector<float>& entries = settings.facades[size_t(facade)].Doors;
    // Whole bays of 3 m; a wall is at most 500 m, a few hundred bays.
    const int32_t bays = std::clamp(roundToInt(2.0f * halfWidth / 3.0f), 1, 1000);
    const float   B = float(bays * 3);
    const float   stretch = 2.0f * halfWidth / B;
    for (int32_t repeat = 0; float(repeat) * 12.0f < B; ++repeat)
        for (const float d : entries)
            if (float(repeat) * 12.0f + d < B) doors.push_back(stretch * (float(repeat) * 12.0f + d) - halfWidth);
    return doors;
}

// ---------------------------------------------------------------------------
// [SECTION] Props and ground cover
// ---------------------------------------------------------------------------

float TownBuildContext::groundAt(float x, float z) const {
    // Takes a point in the building's own frame and returns the ground relative to the building's
    // base height, not a world height.
    const glm::vec3 world = builder->toWorld({x, 0.0f, z});
    return sampler->heightAt(world.x, world.z) - builder->baseHeight;
}

float TownBuildContext::highestGroundAlong(glm::vec2 a, glm::vec2 b) const {
    float highest = -1e30f;
    // Five evenly spaced samples, both ends included: every 5 m on a 20 m line.
    for (const float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        const glm::vec2 p = a + (b - a) * t;
        highest = std::max(highest, groundAt(p.x, p.y));
    }
    return highest;
}

// Bits 7 and 15 stand for whole lists of models, which addProp matches itself, so they give null
// here.
const ModelDef* TownBuildContext::propForWithoutBit(int32_t bit) const {
    switch (bit) {
        case 0: return kit->Shed;
        case 1: return kit->Swing;
        case 2: return kit->WashingLine;
        case 3: return kit->Greenhouse;
        case 4: return kit->Bench;
        case 5: return kit->Bins;
        case 6: return kit->Planter;
        case 8: return kit->Gate;
        case 9: return kit->Barrier;
        case 10: return kit->ParkingSign;
        case 11: return kit->TrolleyBay;
        case 12: return kit->TicketMachine;
        case 13: return kit->Bollard;
        case 14: return kit->Lamp;
        default: return nullptr;
    }
}

namespace {

bool listed(std::span<ModelDef* const> list, const ModelDef* model) {
    return std::find(list.begin(), list.end(), model) != list.end();
}

}  // namespace

void TownBuildContext::addProp(const ModelDef* model, float x, float z, float extraYaw, float scale, float range) {
    if (props == nullptr || model == nullptr) return;
    if (without != 0) {
        // The list groups are tested first; the model is not null, so the null results for bits 7
        // and 15 cannot match it in the loop. Bit 10 covers both signs.
        int32_t bit = -1;
        if (listed(kit->Trees, model)) bit = 7;
        else if (listed(kit->Cars, model) || listed(kit->Vans, model) || model == kit->PoliceCar) bit = 15;
        else if (model == kit->ShopSign || model == kit->ParkingSign) bit = 10;
        else
            for (int32_t b = 0; b < 16 && bit < 0; ++b)
                if (propForWithoutBit(b) == model) bit = b;
        if (bit >= 0 && (without & (1u << uint32_t(bit))) != 0) return;
    }
    const glm::vec3 world = builder->toWorld({x, 0.0f, z});
    if (builder->inExclusionRect(world.x, world.z, 0.0f) || builder->inExclusionPolygon(world.x, world.z)) return;
    // Recorded only after every early return, so that one owner is added per prop added.
    if (propOwners != nullptr) propOwners->push_back(index);
    ClutterInstance prop;
    prop.model = model;
    prop.x = world.x;
    prop.y = sampler->heightAt(world.x, world.z);
    prop.z = world.z;
    // The building's own angle is recovered from its sine and cosine; extraYaw turns the prop
    // relative to the building.
    prop.yaw = detAtan2(builder->sinYaw, builder->cosYaw) + extraYaw;
    prop.scale = scale;
    prop.tilt = 0.0f;
    prop.range = range;
    prop.kind = 0;
    props->push_back(prop);
}

void TownBuildContext::parkVehicle(float x, float z, float yaw, uint32_t& state, bool van) {
    // A van request falls back to the cars when there are no vans.
    const std::vector<ModelDef*>& list = van && !kit->Vans.empty() ? kit->Vans : kit->Cars;
    if (list.empty()) return;
    addProp(pickRandom(state, list), x, z, yaw, 1.25f, kit->PropRange);
}

void TownBuildContext::plantLotTree(float x, float z, uint32_t& state, float factor) {
    if (kit->Trees.empty()) return;
    const ModelDef* tree = pickRandom(state, kit->Trees);
    // Both draws happen before addProp can reject the tree, so each call with trees available uses
    // three draws and later choices do not depend on rejection.
    const float     r1 = nextDraw(state);
    const float     r2 = nextDraw(state);
    addProp(tree, x, z, r2 * 6.283f, (0.75f + 0.45f * r1) * factor * kit->TreeScale, kit->PropRange * 2.8f);
}

// Expects x0 <= x1 and z0 <= z1 in the building's frame. The turned rectangle's world box limits
// the search, then each grid point is tested in local coordinates.
void TownBuildContext::maskCoveredCells(float x0, float z0, float x1, float z1) {
    if (mask == nullptr || maskColumns <= 0 || maskRows <= 0) return;
    WorldRect box;
    for (const glm::vec2 corner : {glm::vec2(x0, z0), glm::vec2(x1, z0), glm::vec2(x0, z1), glm::vec2(x1, z1)}) {
        const glm::vec3 w = builder->toWorld({corner.x, 0.0f, corner.y});
        box.minX = std::min(box.minX, w.x);
        box.maxX = std::max(box.maxX, w.x);
        box.minZ = std::min(box.minZ, w.z);
        box.maxZ = std::max(box.maxZ, w.z);
    }
    const float   cell = sampler->cell;
    // Limits before converting to an integer; the negated test also sends NaN to 0.
    const auto    held = [](float v, int32_t hi) { return !(v > 0.0f) ? 0 : v > float(hi) ? hi : int32_t(v); };
    const int32_t j0 = held(std::ceil(box.minX / cell), maskColumns);
    const int32_t j1 = held(std::floor(box.maxX / cell), maskColumns);
    const int32_t i0 = held(std::ceil(box.minZ / cell), maskRows);
    const int32_t i1 = held(std::floor(box.maxZ / cell), maskRows);
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j) {
            const glm::vec2 local = builder->toLocal(float(j) * cell, float(i) * cell);
            // The world box of a turned rectangle also holds points outside it; these are dropped,
            // with half a metre of slack.
            if (local.x < x0 - 0.5f || local.x > x1 + 0.5f || local.y < z0 - 0.5f || local.y > z1 + 0.5f) continue;
            if (!lotPolygon.empty() && !pointInPolygon(local, lotPolygon)) continue;
            // Rows hold maskColumns + 1 points: with 4 columns, i = 2 and j = 3 give entry 13.
            const size_t at = size_t(maskColumns + 1) * size_t(i) + size_t(j);
            if (at < mask->size()) (*mask)[at] = 1;
        }
}

// Replaces polygon and triangles together; null clears both, which lifts the polygon limit in
// maskCoveredCells. The argument must not point at lotPolygon, which is emptied first.
void TownBuildContext::setLotPolygon(const std::vector<MapPoint>* polygon) {
    lotPolygon.clear();
    lotTriangles.clear();
    if (polygon == nullptr) return;
    lotPolygon = *polygon;
    lotTriangles = triangulatePolygon(*polygon);
}

}  // namespace bkn
