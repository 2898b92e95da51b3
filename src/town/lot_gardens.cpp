// Gardens of houses and yards of terraced plots.
//
// Index of this file:
// [SECTION] Sizes and options
// [SECTION] Parking
// [SECTION] The garden

#include "town/lot_gardens.h"

#include "base/numbers.h"
#include "town/ground_surfaces.h"
#include "town/lot_areas.h"
#include "town/lot_yards.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Sizes and options
// ---------------------------------------------------------------------------

// Map option values: Garden None 0, Lawn 1, Trees 2; Parking No 0, Yes 1; -1 unset.
constexpr int8_t kGardenNone = 0;
constexpr int8_t kGardenLawn = 1;
constexpr int8_t kGardenTrees = 2;
constexpr int8_t kParkingNo = 0;
constexpr int8_t kParkingYes = 1;

constexpr PropKind kGardenProps[] = {PropKind::Shed,        PropKind::Shed,       PropKind::Swing,
                                     PropKind::WashingLine, PropKind::Greenhouse, PropKind::Bench};
constexpr PropKind kTerraceProps[] = {PropKind::Bins, PropKind::WashingLine, PropKind::Bench, PropKind::Planter};

// The lot in the building's frame, and what every step measures from.
struct GardenSizes {
    float W = 0.0f, D = 0.0f;
    float left = 0.0f, right = 0.0f, front = 0.0f, back = 0.0f;
    float G = 0.0f;             // garden depth behind the house
    float SL = 0.0f, SR = 0.0f;  // side widths
    float XL = 0.0f, XR = 0.0f;  // the garden's sides
    float ZB = 0.0f;             // its back edge
    float ZF = 0.0f;             // the front boundary's line
    float P = 0.0f;              // patio depth
    float s = 1.0f;              // the wider side: +1 right, -1 left
    float S = 0.0f;              // its width
};

GardenSizes gardenSizes(const TownBuildContext& context, const LotClearance& lot, bool terraced) {
    GardenSizes g;
    g.W = context.W;
    g.D = context.D;
    g.left = lot.side1;
    g.right = lot.side2;
    g.front = lot.front;
    g.back = lot.back;
    g.G = std::min(g.back, terraced ? 8.0f : 14.0f);
    g.SL = std::min(g.left, 6.0f);
    g.SR = std::min(g.right, 6.0f);
    g.XL = -g.W - g.SL;
    g.XR = g.W + g.SR;
    g.ZB = -g.D - g.G;
    g.ZF = g.D + g.front - 0.25f;
    g.P = !(g.G >= 2.0f) ? 0.0f : terraced ? g.G - 0.5f : std::min(g.G - 0.5f, 2.5f);
    g.s = g.right >= g.left ? 1.0f : -1.0f;
    g.S = std::max(g.SL, g.SR);
    return g;
}

bool gardenLeavesOut(uint32_t without, PropKind kind) { return (without & (1u << uint32_t(kind))) != 0; }

bool realGardenEdge(EdgeKind kind) {
    return kind == EdgeKind::Hedge || kind == EdgeKind::Fence || kind == EdgeKind::Wall;
}

// An edge option of the map's Lot line; unset keeps the fallback.
EdgeKind gardenEdgeOption(int8_t option, EdgeKind fallback) {
    if (option < 0) return fallback;
    return option <= int8_t(EdgeKind::None) ? EdgeKind(option) : EdgeKind::None;
}

// The drive's colour index: the building's style number or a hash of its
// position, mixed once.
uint32_t gardenDriveHash(const TownBuilding& building) {
    uint32_t h = uint32_t(building.style);
    if (h == 0) {
        // Through int32 first: a position in the map's margins is negative.
        h = (uint32_t(truncateToInt(4.0f * building.x)) * 73856093u) ^
            (uint32_t(truncateToInt(4.0f * building.z)) * 19349663u);
        if (h == 0) h = 1;
    }
    h = (h ^ (h >> 13)) * 0x5BD1E995u;
    return (h >> 4) ^ (h >> 19);
}

// A surface in the building's frame that follows the ground and marks it covered.
void layGardenSurface(TownBuildContext& context, float x0, float z0, float x1, float z1, float lift,
                      const TownMaterial& material) {
    layGroundSurface(context, x0, z0, x1, z1, lift, material, glm::vec2(0.0f), false, false, true);
}

// ---------------------------------------------------------------------------
// [SECTION] Parking
// ---------------------------------------------------------------------------

// What the parking step leaves to the later ones.
struct GardenParking {
    bool  car = false;        // a car was put on a drive or pad
    bool  garage = false;     // a garage on the wider side
    bool  sideDrive = false;  // a side drive on the wider side
    float garageBack = 0.0f;
};

// A garage of 3 m by 5.6 m beside the house on the wider side, its drive, and maybe a car on it.
void buildGarage(TownBuildContext& context, const GardenSizes& g, uint32_t& state, bool carsOut,
                 const TownMaterial& drive, std::vector<std::pair<float, float>>& gaps, std::vector<LotDisc>& discs,
                 GardenParking& parking) {
    const TownKitDef& kit = *context.kit;
    const float x0 = g.s > 0.0f ? g.W + 0.3f : -g.W - 3.3f;
    const float x1 = g.s > 0.0f ? g.W + 3.3f : -g.W - 0.3f;
    const float z0 = g.D - 6.2f, z1 = g.D - 0.6f;
    float       lowest = context.groundAt(x0, z0), highest = lowest;
    for (const std::array<float, 2> corner : {std::array{x1, z0}, std::array{x0, z1}, std::array{x1, z1}}) {
        const float ground = context.groundAt(corner[0], corner[1]);
        lowest = std::min(lowest, ground);
        highest = std::max(highest, ground);
    }
    const float bottom = lowest - 0.3f, top = highest + 2.6f;
    // The door's picture sits in the facade's upper 3 m, whatever the ground does below it.
    context.builder->addWallBand({x0, z1}, {x1, z1}, bottom, top, 0.0f, 0.25f, top - 3.0f, 1.0f,
                                 {kit.Garage, glm::vec3(1.0f)});
    context.builder->addBox({x0, bottom, z0}, {x1, top, z1}, {kit.Wall, glm::vec3(1.0f)},
                            kFacePlusX | kFaceMinusX | kFaceMinusZ);
    context.builder->addBox({x0 - 0.1f, top, z0 - 0.1f}, {x1 + 0.1f, top + 0.2f, z1 + 0.15f},
                            {kit.Concrete, glm::vec3(0.55f)}, kAllFaces);
    if (g.front >= 1.2f) layGardenSurface(context, x0, z1, x1, g.ZF, 0.08f, drive);
    gaps.emplace_back(x0 - 0.1f, x1 + 0.1f);

    if (!carsOut && g.ZF - z1 >= 3.8f && nextDraw(state) < context.plot->Cars) {
        parking.car = true;
        if (!kit.Cars.empty()) {
            const ModelDef* car = pickRandom(state, kit.Cars);
            const float     yaw = nextDraw(state) < 0.5f ? 0.0f : kPi;
            context.addProp(car, (x0 + x1) / 2.0f, (z1 + g.ZF) / 2.0f, yaw, 1.25f, kit.PropRange);
        }
    }
    discs.push_back({(x0 + x1) / 2.0f, (z0 + z1) / 2.0f, 3.5f});
    parking.garage = true;
    parking.garageBack = z0;
}

// A garage, a parking pad or a side drive, as the room beside the house allows.
GardenParking buildGardenParking(TownBuildContext& context, const GardenSizes& g, uint32_t& state,
                                 std::span<const float> doors, int8_t parkingOption, bool carsOut,
                                 std::vector<std::pair<float, float>>& gaps, std::vector<LotDisc>& discs) {
    const TownKitDef&  kit = *context.kit;
    const TownMaterial drive{kit.Drive,
                             facadeColour(*context.settings, kit.Drive, gardenDriveHash(*context.building))};
    GardenParking      parking;
    if (g.S >= 3.4f && (parkingOption == kParkingYes || nextDraw(state) < context.plot->Garages)) {
        buildGarage(context, g, state, carsOut, drive, gaps, discs, parking);
    } else if (g.S < 2.8f) {
        if (g.front >= (parkingOption == kParkingYes ? 3.5f : 5.0f)) {
            const float cx = !doors.empty() && doors.front() > 0.0f ? 1.6f - g.W : g.W - 1.6f;
            layGardenSurface(context, cx - 1.4f, g.D, cx + 1.4f, g.ZF, 0.08f, drive);
            gaps.emplace_back(cx - 1.5f, cx + 1.5f);
            if (!carsOut && nextDraw(state) < context.plot->Cars) {
                parking.car = true;
                context.parkVehicle(cx, (g.D + g.ZF) / 2.0f, 0.0f, state, false);
            }
        }
    } else if (g.S < 3.4f) {
        // Only a side too narrow for a garage takes a side drive; a garage the
        // draw refused leaves its lot to the kerb.
        const float x0 = g.s > 0.0f ? g.W + 0.2f : -g.W - 2.8f;
        const float x1 = g.s > 0.0f ? g.W + 2.8f : -g.W - 0.2f;
        layGardenSurface(context, x0, 1.0f - g.D, x1, g.ZF, 0.08f, drive);
        gaps.emplace_back(x0 - 0.1f, x1 + 0.1f);
        if (!carsOut && nextDraw(state) < context.plot->Cars) {
            parking.car = true;
            context.parkVehicle((x0 + x1) / 2.0f, g.D - 1.5f, 0.0f, state, false);
        }
        parking.sideDrive = true;
    }
    return parking;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The garden
// ---------------------------------------------------------------------------

void buildGarden(TownBuildContext& context, const LotClearance& lot, uint32_t& state, std::span<const float> doors,
                 bool terraced) {
    if (context.builder == nullptr || context.kit == nullptr || context.settings == nullptr ||
        context.plot == nullptr || context.building == nullptr)
        return;
    const TownKitDef& kit = *context.kit;
    const PlotDef&    plot = *context.plot;
    const MapLot*     options = context.lot;
    const GardenSizes g = gardenSizes(context, lot, terraced);
    const int8_t      garden = options != nullptr ? options->garden : int8_t(-1);
    const int8_t      parkingOption = options != nullptr ? options->parking : int8_t(-1);
    const int8_t      leftOption = options != nullptr ? options->left : int8_t(-1);
    const int8_t      rightOption = options != nullptr ? options->right : int8_t(-1);
    const uint32_t    without = context.without;
    const bool        carsOut = gardenLeavesOut(without, PropKind::Cars);
    // With map options the lot gets its gates, bins and planter as asked, without draws.
    const bool optionProps = options != nullptr && options->props >= 1;

    std::vector<std::pair<float, float>> gaps;
    std::vector<LotDisc>                 discs;

    // Boundary kinds.
    EdgeKind frontKind;
    const float r = nextDraw(state);
    if (terraced) frontKind = r < 0.75f ? EdgeKind::Wall : EdgeKind::Hedge;
    else frontKind = r < 1.0f / 3.0f ? EdgeKind::Hedge : r < 2.0f / 3.0f ? EdgeKind::Wall : EdgeKind::Fence;
    if (options != nullptr) frontKind = gardenEdgeOption(options->front, frontKind);
    const EdgeKind otherKind = terraced ? EdgeKind::Wall : EdgeKind::Fence;

    // Front paths, each a gap in the front boundary.
    if (g.front >= 1.2f)
        for (const float door : doors) {
            layGardenSurface(context, door - 0.55f, g.D, door + 0.55f, g.ZF, 0.07f, {kit.Path, glm::vec3(1.0f)});
            gaps.emplace_back(door - 0.6f, door + 0.6f);
        }

    // Parking; a terraced plot may pave its front instead.
    GardenParking parking;
    if (!terraced) {
        if (parkingOption != kParkingNo)
            parking = buildGardenParking(context, g, state, doors, parkingOption, carsOut, gaps, discs);
    } else if (g.front >= 1.2f && garden < 0 && nextDraw(state) < 0.5f) {
        layGardenSurface(context, -g.W, g.D, g.W, g.ZF, 0.06f, {kit.Path, glm::vec3(1.0f)});
    }

    // Kerb cars when nothing stands on a drive or pad.
    if (!parking.car && parkingOption != kParkingNo && !carsOut) parkKerbCars(context, lot, state, 0.6f * plot.Cars);

    // Lawns.
    if (garden == kGardenLawn || garden == kGardenTrees) {
        const TownMaterial lawn{kit.Lawn, glm::vec3(1.0f)};
        if (g.front >= 1.2f) layGardenSurface(context, g.XL + 0.2f, g.D, g.XR - 0.2f, g.ZF, 0.05f, lawn);
        if (g.G - g.P > 1.0f)
            layGardenSurface(context, g.XL + 0.2f, g.ZB + 0.3f, g.XR - 0.2f, -g.D - g.P, 0.05f, lawn);
    }

    // The front boundary with its gaps and gates, and the sides of the front garden.
    if (g.front >= 1.2f) {
        context.buildGappedEdge(g.XL + 0.1f, g.ZF, g.XR - 0.1f, g.ZF, std::move(gaps), frontKind, false, state);
        if (!gardenLeavesOut(without, PropKind::Gate) && realGardenEdge(frontKind) && kit.Gate != nullptr &&
            (options != nullptr || nextDraw(state) < 0.35f))
            for (const float door : doors) context.addProp(kit.Gate, door, g.ZF, 0.0f, 0.85f, 0.7f * kit.PropRange);
        const EdgeKind right = gardenEdgeOption(rightOption, g.right >= 0.4f ? frontKind : EdgeKind::None);
        const EdgeKind left = gardenEdgeOption(leftOption, g.left >= 0.4f ? frontKind : EdgeKind::None);
        context.buildEdgeRun(g.XR - 0.1f, g.ZF, g.XR - 0.1f, g.D, right, false, state);
        context.buildEdgeRun(g.XL + 0.1f, g.ZF, g.XL + 0.1f, g.D, left, false, state);
    }

    // The back garden: patio, back boundary and the sides behind the house.
    if (g.G >= 2.0f) {
        layGardenSurface(context, -g.W, -g.D - g.P, g.W, -g.D, 0.06f, {kit.Path, glm::vec3(1.0f)});
        const float    zb = g.ZB + 0.15f;
        const EdgeKind back = gardenEdgeOption(options != nullptr ? options->back : int8_t(-1), otherKind);
        context.buildEdgeRun(g.XL + 0.1f, zb, g.XR - 0.1f, zb, back, true, state);
        // Where the side starts: the house's back, a garage reaching further back, or the side drive's end.
        const auto sideStart = [&](float side) {
            if (side != g.s) return -g.D;
            if (parking.garage) return std::min(-g.D, parking.garageBack);
            return parking.sideDrive ? 1.0f - g.D : -g.D;
        };
        const EdgeKind left = gardenEdgeOption(leftOption, g.left >= 0.2f ? otherKind : EdgeKind::None);
        const EdgeKind right = gardenEdgeOption(rightOption, g.right >= 0.2f ? otherKind : EdgeKind::None);
        context.buildEdgeRun(g.XL + 0.1f, sideStart(-1.0f), g.XL + 0.1f, zb, left, true, state);
        context.buildEdgeRun(g.XR - 0.1f, sideStart(1.0f), g.XR - 0.1f, zb, right, true, state);
    }

    // Garden props behind the patio.
    int32_t count = 0;
    if (options != nullptr && options->props >= 0) {
        count = 2 * int32_t(options->props);
    } else if (garden != kGardenNone) {
        const float r1 = nextDraw(state);
        const float r2 = nextDraw(state);
        count = terraced ? int32_t(r1 < 0.3f) : int32_t(r2 < 0.35f) + int32_t(r1 < 0.55f);
    }
    if (count > 0 && g.G - g.P > 2.5f) {
        const std::span<const PropKind> kinds = terraced ? std::span<const PropKind>(kTerraceProps)
                                                         : std::span<const PropKind>(kGardenProps);
        scatterLotProps(context, g.XL + 0.3f, g.ZB + 0.4f, g.XR - 0.3f, -g.D - g.P - 0.3f, count, kinds, without, state,
                        discs);
    }

    // Bins beside the house and a planter by the door.
    if (garden != kGardenNone) {
        if (kit.Bins != nullptr && !gardenLeavesOut(without, PropKind::Bins) && g.S >= 1.2f &&
            (options != nullptr ? optionProps : nextDraw(state) < 0.4f)) {
            const float z = parking.garage || parking.sideDrive ? g.D - 7.0f : g.D - 1.0f;
            context.addProp(kit.Bins, g.s * (g.W + 0.7f), z, g.s * kPi / 2.0f, 1.0f, 0.7f * kit.PropRange);
        }
        if (g.front >= 2.5f && !doors.empty() && kit.Planter != nullptr &&
            !gardenLeavesOut(without, PropKind::Planter) &&
            (options != nullptr ? optionProps : nextDraw(state) < 0.25f))
            context.addProp(kit.Planter, doors.front() + 1.5f, g.D + 0.6f, 0.0f, 1.0f, 0.7f * kit.PropRange);
    }

    // Trees: one in the back garden, one in a front corner.
    if (garden != kGardenNone && garden != kGardenLawn && !gardenLeavesOut(without, PropKind::Trees)) {
        if (g.G >= 4.0f && (garden == kGardenTrees || nextDraw(state) < plot.Trees)) {
            const float r1 = nextDraw(state);
            const float r2 = nextDraw(state);
            const float x = (g.XL + 1.5f) + (g.XR - 1.5f - (g.XL + 1.5f)) * r2;
            context.plantLotTree(x, g.ZB + (0.25f + 0.2f * r1) * g.G, state, 1.0f);
        }
        if (!terraced && g.front >= 3.0f && (garden == kGardenTrees || nextDraw(state) < 0.35f * plot.Trees)) {
            const float x = nextDraw(state) < 0.5f ? g.XL + 1.2f : g.XR - 1.2f;
            context.plantLotTree(x, g.D + g.front - 1.3f, state, 0.7f);
        }
    }
}

}  // namespace bkn
