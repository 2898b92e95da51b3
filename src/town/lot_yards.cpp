// Yards, courtyards, car parks and civic grounds.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Kerb cars
// [SECTION] Car parks and forecourts
// [SECTION] Courtyards
// [SECTION] Yards
// [SECTION] School grounds
// [SECTION] Churchyards
// [SECTION] Ground boxes

#include "town/lot_yards.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "town/boundary_strips.h"
#include "town/ground_surfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------

namespace {

// Runs that step by a fixed length (kerb spots, trees along a lawn) stop here
// whatever the sizes: a lot is never kilometres wide, a map line's size can be.
constexpr int32_t kYardMaxSteps = 4096;
// Gravestone tries of a churchyard.
constexpr int32_t kYardGravestoneTries = 30;
// A quarter turn as kerbside cars are turned, to four places.
constexpr float kYardQuarterTurn = 1.5708f;

// The mask holds one bit per PropKind, at the kind's own numeric value, and a set bit means that
// kind is left out of the lot. Kinds must stay below 32 for the shift to be defined.
bool yardWithoutHas(const TownBuildContext& context, PropKind kind) {
    return (context.without & (1u << uint32_t(kind))) != 0;
}

// The edge kind of a lot option (-1 unset); None when unset.
EdgeKind yardOptionEdge(int8_t option) { return option >= 0 && option <= 2 ? EdgeKind(option) : EdgeKind::None; }

// EdgeKind::None and any kind outside these three count as no edge, so callers can skip the gaps
// and the run altogether.
bool yardEdgeIsReal(EdgeKind kind) {
    return kind == EdgeKind::Hedge || kind == EdgeKind::Fence || kind == EdgeKind::Wall;
}

// Takes a pointer to member, so one helper reads any of the plot's float shares. A lot with no
// plot gets zero, which callers treat as no cars or trees.
float yardPlotShare(const TownBuildContext& context, float PlotDef::*share) {
    return context.plot != nullptr ? context.plot->*share : 0.0f;
}

// A surface over a local rectangle in a facade and colour, its uvs from the
// local origin, marking the ground cover.
void layYardSurface(TownBuildContext& context, float x0, float z0, float x1, float z1, float lift, int32_t facade,
                glm::vec3 colour = glm::vec3(1.0f), bool mask = true) {
    // Field lines pass mask as false, because the lawn laid under them has already marked the same
    // ground.
    layGroundSurface(context, x0, z0, x1, z1, lift, {facade, colour}, glm::vec2(0.0f), false, false, mask);
}

// A vertical rectangle facing the horizontal direction out, centred on a local
// x z point, with explicit uvs: u0 at its left end seen from outside, vTop at its top.
void addYardFacingQuad(TownMeshBuilder& builder, glm::vec2 centre, glm::vec2 out, float halfLength, float bottom,
                   float top, float u0, float u1, float vTop, float vBottom, const TownMaterial& material) {
    // Turns out by a quarter so that right points to the right hand of someone facing the quad
    // from outside: out (0, 1) gives right (1, 0). This keeps lettering readable on every side
    // without the caller swapping u0 and u1.
    const glm::vec2                right(out.y, -out.x);
    const glm::vec2                a = centre - right * halfLength, b = centre + right * halfLength;
    // Corners run bottom left, bottom right, top right, top left as seen from outside, and the uvs
    // below must keep that same order.
    const std::array<glm::vec3, 4> corners = {glm::vec3(a.x, bottom, a.y), glm::vec3(b.x, bottom, b.y),
                                              glm::vec3(b.x, top, b.y), glm::vec3(a.x, top, a.y)};
    const std::array<glm::vec2, 4> uvs = {glm::vec2(u0, vBottom), glm::vec2(u1, vBottom), glm::vec2(u1, vTop),
                                          glm::vec2(u0, vTop)};
    builder.addPolygonFacing({out.x, 0.0f, out.y}, corners, uvs, material);
}

// The detail switch on for the life of the guard, as it was after.
struct YardDetailRange {
    // A reference, so the builder must outlive the guard.
    TownMeshBuilder& builder;
    // Read from the builder before the constructor body switches detail on. Guards can therefore
    // nest: an inner one puts back true, and the outermost puts back the caller's value.
    bool             kept;
    explicit YardDetailRange(TownMeshBuilder& b) : builder(b), kept(b.detail) { builder.detail = true; }
    ~YardDetailRange() { builder.detail = kept; }
    // A copy would write the kept value back a second time, possibly in the middle of another
    // range, so copying is ruled out.
    YardDetailRange(const YardDetailRange&) = delete;
    YardDetailRange& operator=(const YardDetailRange&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Kerb cars
// ---------------------------------------------------------------------------

void parkKerbCars(TownBuildContext& context, const LotClearance& lot, uint32_t& state, float share) {
    const float W = context.W;
    // Leaves before any draw when there is nothing to park, so the state is untouched. The negated
    // comparisons also turn away NaN sizes and shares.
    if (lot.onStreet == 0 || !(share > 0.0f) || !(W > 1.5f)) return;
    const float z = context.D + lot.front + 2.6f;
    for (int32_t k = 0; k < kYardMaxSteps; ++k) {
        // Spots are 5 apart from 2 - W and stop short of W - 1. With W = 10 they are -8, -3, 2 and
        // 7; the next, 12, is past the limit of 9.
        const float x = 2.0f - W + 5.0f * float(k);
        if (!(x < W - 1.0f)) break;
        // Every spot costs one draw and only a taken spot costs more, so changing the share also
        // shifts what every later user of this state receives.
        if (!(nextDraw(state) < share)) continue;
        const float yaw = nextDraw(state) < 0.5f ? kYardQuarterTurn : -kYardQuarterTurn;
        context.parkVehicle(x, z, yaw, state, false);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Car parks and forecourts
// ---------------------------------------------------------------------------

void buildCarPark(TownBuildContext& context, const LotClearance& lot, uint32_t& state, bool forecourt) {
    // A shallower front gets nothing at all from this function, not even the path strip, and uses
    // no draws.
    if (!(lot.front >= 3.0f)) return;
    const TownKitDef& kit = *context.kit;
    const MapLot*     options = context.lot;
    const float       W = context.W, D = context.D;
    const float       gl = std::min(12.0f, lot.side1), gr = std::min(12.0f, lot.side2);

    // The footway runs from D to D + 2.5 and reaches at most 3 past W on each side. The parking
    // area begins at D + 2.7, just beyond it.
    layYardSurface(context, -W - std::min(3.0f, gl), D, W + std::min(3.0f, gr), D + 2.5f, 0.07f, kit.Path);

    // Side room counts up to 12, less a 0.3 inset. With W = 10, side1 = 20 and side2 = 5 the area
    // runs from -21.7 to 14.7, so its middle need not be at x = 0.
    const float x0 = -W - gl + 0.3f, x1 = W + gr - 0.3f;
    const float z0 = D + 2.7f, z1 = D + lot.front - 0.4f;

    const EdgeKind front = yardOptionEdge(options != nullptr ? options->front : int8_t(-1));
    if (yardEdgeIsReal(front)) {
        // The entrance is an 8 wide gap at the middle of the whole area, not of the building.
        const float middle = (x0 + x1) / 2.0f;
        const float line = D + lot.front - 0.2f;
        context.buildGappedEdge(x0, line, x1, line, {{middle - 4.0f, middle + 4.0f}}, front, false, state);
    }

    const bool trees = !yardWithoutHas(context, PropKind::Trees);
    // Parking set to 0 turns the area into a lawn with one row of trees and skips props,
    // forecourt, cars and lamps. An unset option does not equal 0 and goes on to the car park.
    if (options != nullptr && options->parking == 0) {
        layYardSurface(context, x0, z0, x1, z1, 0.05f, kit.Lawn);
        if (!trees) return;
        const float middle = (z0 + z1) / 2.0f;
        for (int32_t k = 0; k < kYardMaxSteps; ++k) {
            // Trees stand 9 apart, starting 3 in from the left. From x0 = -21.7 to x1 = 21.7 that
            // gives -18.7, -9.7, -0.7, 8.3 and 17.3, as 26.3 is past the limit of 19.7.
            const float x = x0 + 3.0f + 9.0f * float(k);
            if (!(x < x1 - 2.0f)) break;
            context.plantLotTree(x, middle, state, 0.9f);
        }
        return;
    }

    // A missing lot or a negative option falls back to level 1. The level also scales the share of
    // cars further down.
    const int32_t level = options != nullptr && options->props >= 0 ? options->props : 1;
    // Building car parks serve the shops and petrol stations that stand on them.
    context.placeCarParkProps(x0, z0, x1, z1, level, context.without, true);

    float parkEnd = x1;
    // The forecourt takes the right 17 of the area and the bays stop 0.5 before it, so the least
    // width of 32 still leaves 14.5 for parking. A depth of 9.5 holds the canopy, which is 8 deep.
    if (forecourt && x1 - x0 >= 32.0f && z1 - z0 >= 9.5f) {
        buildForecourt(context, x1 - 17.0f, z0, x1, z1, state);
        parkEnd = x1 - 17.5f;
    }

    // Level 2 and above fills the bays more densely: a plot share of 0.5 becomes 0.7. When cars
    // are left out the share is zero, but the car park itself is still laid.
    const float share = yardWithoutHas(context, PropKind::Cars)
                            ? 0.0f
                            : (level < 2 ? 1.0f : 1.4f) * yardPlotShare(context, &PlotDef::Cars);
    context.layCarPark(x0, z0, parkEnd, z1, state, share, !yardWithoutHas(context, PropKind::Lamps), false);

    if (!trees) return;
    const float treeShare = yardPlotShare(context, &PlotDef::Trees);
    // One draw for each front corner. The right one is measured from x1, not parkEnd, so it stays
    // at the lot's edge when a forecourt is there.
    for (const float x : {x0 + 1.0f, x1 - 1.0f})
        if (nextDraw(state) < treeShare) context.plantLotTree(x, z1 + 0.2f, state, 0.9f);
}

void buildForecourt(TownBuildContext& context, float x0, float z0, float x1, float z1, uint32_t& state) {
    const TownKitDef& kit = *context.kit;
    TownMeshBuilder&  builder = *context.builder;
    const float       cx = (x0 + x1) / 2.0f, cz = (z0 + z1) / 2.0f;
    // One ground height at the centre serves the whole canopy, which keeps it level on a slope;
    // pillars, islands and pumps look up the ground where they stand.
    const float       g = context.groundAt(cx, cz);

    layYardSurface(context, x0, z0, x1, z1, 0.08f, kit.Asphalt);

    // The canopy: its soffit and roof in trim, its fascia the sign sheet's forecourt strip.
    const TownMaterial trim{kit.Trim, glm::vec3(0.92f)};
    const float        under = g + 4.6f, over = g + 5.5f;
    // Only the top and bottom come from the box. Its four open sides are closed by the fascia
    // quads, which use the same under and over heights and must keep matching its extents.
    builder.addBox({cx - 6.5f, under, cz - 4.0f}, {cx + 6.5f, over, cz + 4.0f}, trim, kFaceTop | kFaceBottom);
    const TownMaterial fascia{kit.Signs, glm::vec3(1.0f)};
    // Here half is half the length of a side and reach its distance from the centre, so the two
    // swap between the long sides (6.5, 4) and the short ones (4, 6.5).
    const auto         fasciaFace = [&](glm::vec2 out, float half, float reach) {
        addYardFacingQuad(builder, glm::vec2(cx, cz) + out * reach, out, half, under, over, 0.5f, 0.6667f, 0.1f,
                          0.2333f, fascia);
    };
    fasciaFace({0.0f, 1.0f}, 6.5f, 4.0f);
    fasciaFace({1.0f, 0.0f}, 4.0f, 6.5f);
    fasciaFace({0.0f, -1.0f}, 6.5f, 4.0f);
    fasciaFace({-1.0f, 0.0f}, 4.0f, 6.5f);

    // Pillars start 0.2 below their own ground, so a slope shows no gap, and end at the soffit.
    // Both ends are hidden, which is why only the four upright faces are built.
    for (const float px : {cx - 5.0f, cx + 5.0f})
        for (const float pz : {cz - 2.8f, cz + 2.8f})
            builder.addBox({px - 0.18f, context.groundAt(px, pz) - 0.2f, pz - 0.18f}, {px + 0.18f, under, pz + 0.18f},
                           trim, kFacePlusX | kFaceMinusX | kFacePlusZ | kFaceMinusZ);

    {
        const YardDetailRange detail(builder);
        const TownMaterial    island{kit.Concrete, glm::vec3(0.75f)};
        const TownMaterial    pump{kit.Trim, glm::vec3(0.25f, 0.6f, 0.35f)};
        const uint32_t        standing = kAllFaces & ~uint32_t(kFaceBottom);
        for (const float ix : {cx - 2.5f, cx + 2.5f}) {
            // The pump boxes below are also measured from the ground, not from the island: on
            // level ground a pump of 1.7 shows 1.5 above the 0.2 kerb.
            addGroundBox(context, ix - 0.5f, cz - 2.2f, ix + 0.5f, cz + 2.2f, 0.2f, island, standing);
            for (const float pz : {cz - 1.1f, cz + 1.1f})
                addGroundBox(context, ix - 0.3f, pz - 0.4f, ix + 0.3f, pz + 0.4f, 1.7f, pump, standing);
        }
    }

    // The three lanes lie outside and between the islands, which cover 2 to 3 on either side of
    // cx. Each lane is filled on half the draws.
    for (const float x : {cx - 4.5f, cx, cx + 4.5f}) {
        if (!(nextDraw(state) < 0.5f)) continue;
        // Shifts the car by up to 1 along its lane so that they do not line up: a draw of 0.25
        // gives cz - 0.5.
        const float z = cz + (2.0f * nextDraw(state) - 1.0f);
        context.parkVehicle(x, z, 0.0f, state, false);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Courtyards
// ---------------------------------------------------------------------------

void buildCourtyard(TownBuildContext& context, const LotClearance& lot, uint32_t& state, std::span<const float> doors,
                    float share) {
    const TownKitDef& kit = *context.kit;
    const MapLot*     options = context.lot;
    const float       W = context.W, D = context.D;
    const float       hl = std::min(18.0f, lot.side1), hr = std::min(18.0f, lot.side2);
    const float       w = std::min(20.0f, lot.back);
    const float       zf = D + lot.front - 0.3f;

    if (lot.front > 1.0f)
        for (const float x : doors) layYardSurface(context, x - 1.0f, D, x + 1.0f, D + lot.front, 0.07f, kit.Path);

    // A set option decides the edge without a draw; only an unset one rolls for a hedge. That roll
    // comes before the depth test below, so the state moves on the same way whether or not the
    // edge is built.
    EdgeKind front = EdgeKind::None;
    if (options != nullptr && options->front >= 0) front = yardOptionEdge(options->front);
    else front = nextDraw(state) < 0.6f ? EdgeKind::Hedge : EdgeKind::None;
    if (lot.front >= 2.0f && yardEdgeIsReal(front)) {
        std::vector<std::pair<float, float>> gaps;
        gaps.reserve(doors.size());
        // Gaps are 2.4 wide around paths 2 wide, leaving 0.2 clear at each side of a door's path.
        for (const float x : doors) gaps.emplace_back(x - 1.2f, x + 1.2f);
        context.buildGappedEdge(-W - hl + 0.3f, zf, W + hr - 0.3f, zf, std::move(gaps), front, false, state);
    }

    // Side and back edges come from the map's options only; the back one stands tall.
    if (options != nullptr) {
        // The three runs form a chain from right front to right back, left back and left front,
        // each starting at the corner where the last one ended.
        const float right = W + hr - 0.3f, left = -W - hl + 0.3f, back = -D - w + 0.3f;
        context.buildEdgeRun(right, zf, right, back, yardOptionEdge(options->right), false, state);
        context.buildEdgeRun(right, back, left, back, yardOptionEdge(options->back), true, state);
        context.buildEdgeRun(left, back, left, zf, yardOptionEdge(options->left), false, state);
    }

    // Parking 0 forbids cars, while 1 guarantees some by raising an empty share to 0.4 and leaves
    // a positive share alone. Any other value keeps the caller's share.
    if (options != nullptr && options->parking == 0) share = 0.0f;
    else if (options != nullptr && options->parking == 1 && !(share > 0.0f)) share = 0.4f;
    // Comes after the parking option so that leaving out cars wins over a lot that asks for
    // parking.
    if (yardWithoutHas(context, PropKind::Cars)) share = 0.0f;
    const bool lamps = !yardWithoutHas(context, PropKind::Lamps);

    bool sideRows = false;
    // The row goes on the side with more room, the right one on a tie, and needs 6.5 there.
    if (std::max(hl, hr) >= 6.5f && share > 0.0f) {
        // The row reaches up to 6 past the building at both ends, less 0.5. With D = 6, w = 20 and
        // a front of 4 it runs from -11.5 to 9.5.
        const float za = -D - std::min(6.0f, w) + 0.5f, zb = D + std::min(6.0f, lot.front) - 0.5f;
        if (hl <= hr) context.layCarPark(W + 0.6f, za, W + hr - 0.4f, zb, state, share, lamps, false);
        else context.layCarPark(-W - hl + 0.4f, za, -W - 0.6f, zb, state, share, lamps, false);
        sideRows = true;
    }

    const float treeShare = yardPlotShare(context, &PlotDef::Trees);
    // Cars behind need a depth of 8. This row keeps within -W to W and side rows start 0.6 beyond
    // W, so the two never overlap.
    if (w >= 8.0f && share > 0.0f) {
        context.layCarPark(-W, -D - w + 0.4f, W, -D - 1.5f, state, share, lamps, false);
    } else {
        // Without cars behind, the back strip gets up to two trees halfway to the boundary, each
        // with its own chance.
        if (w >= 3.0f)
            for (int32_t i = 0; i < 2; ++i) {
                if (!(nextDraw(state) < treeShare)) continue;
                const float r = nextDraw(state);
                // Maps the draw onto 2 - W to W - 2: with W = 10, a draw of 0.25 gives -4.
                context.plantLotTree((2.0f - W) + ((W - 2.0f) - (2.0f - W)) * r, -D - w / 2.0f, state, 1.0f);
            }
        // Cars go to the kerb only when the lot has neither a back nor a side row. With a zero
        // share the call returns at once.
        if (!sideRows) parkKerbCars(context, lot, state, share);
    }

    if (lot.front >= 4.0f) {
        const float z = D + lot.front - 1.5f;
        // The trees stand 1.5 in from the ends of a front that counts at most 3 of side room, so
        // they stay near the building on a wide lot.
        for (const float x : {-W - std::min(3.0f, hl) + 1.5f, W + std::min(3.0f, hr) - 1.5f})
            if (nextDraw(state) < treeShare) context.plantLotTree(x, z, state, 1.0f);
    }

    if (hl >= 2.5f) {
        const YardDetailRange detail(*context.builder);
        addGroundBox(context, -W - 2.2f, 1.0f - D, -W - 0.3f, 3.4f - D, 1.4f,
                     {plainFacade(*context.settings, kit.Wall), glm::vec3(0.9f)}, kAllFaces & ~uint32_t(kFaceBottom));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Yards
// ---------------------------------------------------------------------------

void buildYard(TownBuildContext& context, const LotClearance& lot, uint32_t& state, bool fireStation, bool petrol) {
    const TownKitDef& kit = *context.kit;
    const float       W = context.W, D = context.D;

    if (petrol) {
        // An x position, not a width: with W = 10 and side2 = 20 it is 22, and the forecourt spans
        // 5 to 21.7.
        const float right = std::min(12.0f, lot.side2) + W;
        buildForecourt(context, right - 17.0f, D + lot.front - 13.0f, right - 0.3f, D + lot.front - 0.4f, state);
        // The yard surface takes the rest of the front and stops 0.2 short of the forecourt's left
        // edge.
        if (lot.front >= 2.0f)
            layYardSurface(context, -W - std::min(12.0f, lot.side1) + 0.2f, D, right - 17.2f, D + lot.front - 0.3f,
                           0.08f, kit.Yard);
        return;
    }

    // The hash picks both the yard's colour and, further down, the facade pair whose doors are
    // used, so neither choice costs a draw. A lot without a building uses 0.
    const uint32_t  hash = context.building != nullptr ? townBuildingHash(*context.building) : 0u;
    const glm::vec3 colour = facadeColour(*context.settings, kit.Yard, hash);
    const float     gl = std::min(8.0f, lot.side1), gr = std::min(8.0f, lot.side2);
    if (lot.front >= 2.0f)
        layYardSurface(context, -W - gl + 0.2f, D, W + gr - 0.2f, D + lot.front - 0.3f, 0.08f, kit.Yard, colour);
    // A fire station keeps just the front surface, with no side yard, parked vehicles or lamps.
    if (fireStation) return;

    // The side yard uses the roomier side, the right one on a tie, and ends at D where the front
    // surface begins. It shares that surface's colour and lift, so both read as one yard.
    if (std::max(gl, gr) >= 4.0f) {
        const float za = -D - std::min(8.0f, lot.back) + 0.3f;
        if (gl <= gr) layYardSurface(context, W + 0.2f, za, W + gr - 0.2f, D, 0.08f, kit.Yard, colour);
        else layYardSurface(context, -W - gl + 0.2f, za, -W - 0.2f, D, 0.08f, kit.Yard, colour);
    }

    if (lot.front >= 6.0f && context.plot != nullptr && !context.plot->facades.empty()) {
        const std::vector<FacadePair>& pairs = context.plot->facades;
        // The modulo relies on the test above that the list is not empty.
        const FacadePair&              pair = pairs[hash % pairs.size()];
        const float                    cars = context.plot->Cars;
        // Vehicles stand in line with the doors of the ground facade, or of the upper one when the
        // pair has no ground facade.
        for (const float x : doorPositions(*context.settings, pair.ground >= 0 ? pair.ground : pair.upper, W)) {
            if (!(nextDraw(state) < cars)) continue;
            // Van and direction are drawn in separate statements because C++ leaves the order of
            // function arguments open, and a different order would change the result for the same
            // state.
            const bool  van = nextDraw(state) < 0.6f;
            const float yaw = nextDraw(state) < 0.5f ? 0.0f : kPi;
            context.parkVehicle(x, D + 3.5f, yaw, state, van);
        }
    }

    // A short row at the left of the front line, over 40 percent of 2W but ending at most 16 from
    // -W. With W = 10 it runs from -9.5 to -2; with W = 30 from -29.5 to -14.
    if (lot.front >= 10.0f && 2.0f * W >= 20.0f)
        context.layCarPark(0.5f - W, D + lot.front - 4.6f, std::min(0.4f * (2.0f * W), 16.0f) - W,
                           D + lot.front - 0.4f, state, 0.5f, false, false);

    // The kit may have no lamp model, so the pointer is tested before the pair is placed.
    if (kit.Lamp != nullptr && lot.front >= 6.0f)
        for (const float x : {-W - 0.5f, W + 0.5f})
            context.addProp(kit.Lamp, x, D + lot.front - 1.0f, 0.0f, 1.3f, kit.PropRange);
}

// ---------------------------------------------------------------------------
// [SECTION] School grounds
// ---------------------------------------------------------------------------

namespace {

// Lines of the playing field: white strips a little above the lawn.
constexpr float kYardFieldLineWidth = 0.18f;
// The lawn lies at 0.06, so the lines clear it by 0.04 and do not flicker against it.
constexpr float kYardFieldLineLift = 0.1f;
// How far in from the field's edge its outer lines run.
constexpr float kYardFieldMargin = 2.5f;
// Twenty marks put one every 18 degrees.
constexpr int32_t kYardCircleMarks = 20;

void layYardFieldMarkings(TownBuildContext& context, float x0, float z0, float x1, float z1) {
    const TownKitDef& kit = *context.kit;
    const glm::vec3   white(0.95f);
    const float       h = kYardFieldLineWidth / 2.0f;
    const auto        line = [&](float ax, float az, float bx, float bz) {
        layYardSurface(context, ax, az, bx, bz, kYardFieldLineLift, kit.Trim, white, false);
    };
    // These are the centres of the outer lines, each of which spreads h to both sides. The
    // caller's least field size of 12 leaves at least 7 between opposite lines.
    const float lx0 = x0 + kYardFieldMargin, lx1 = x1 - kYardFieldMargin;
    const float lz0 = z0 + kYardFieldMargin, lz1 = z1 - kYardFieldMargin;
    // The lines along x reach over the corners; those along z fit between them.
    line(lx0 - h, lz0 - h, lx1 + h, lz0 + h);
    line(lx0 - h, lz1 - h, lx1 + h, lz1 + h);
    line(lx0 - h, lz0 + h, lx0 + h, lz1 - h);
    line(lx1 - h, lz0 + h, lx1 + h, lz1 - h);

    const float cx = (x0 + x1) / 2.0f, cz = (z0 + z1) / 2.0f;
    // Must stay the same test as in buildSchoolGrounds, which places the goals by it; otherwise
    // the halfway line would run from goal to goal.
    const bool  longAlongX = x1 - x0 >= z1 - z0;
    if (longAlongX) line(cx - h, lz0 + h, cx + h, lz1 - h);
    else line(lx0 + h, cz - h, lx1 - h, cz + h);

    // Scales with the shorter side so the circle fits either way round: a side of 30 gives a
    // radius of 4.5, with marks about 1.4 apart.
    const float radius = 0.15f * std::min(x1 - x0, z1 - z0);
    const float half = 0.12f;
    for (int32_t i = 0; i < kYardCircleMarks; ++i) {
        const float a = kTwoPi * float(i) / float(kYardCircleMarks);
        const float mx = cx + radius * detCos(a), mz = cz + radius * detSin(a);
        // The marks are small squares along the axes, not turned to follow the circle.
        line(mx - half, mz - half, mx + half, mz + half);
    }
}

// A goal on the field's goal line at along position a, its posts across the short axis.
void addYardFieldGoal(TownBuildContext& context, bool longAlongX, float a, float across, float spread) {
    TownMeshBuilder&   builder = *context.builder;
    const TownMaterial white{context.kit->Trim, glm::vec3(0.97f)};
    // Lets the rest be written once for both directions: it swaps the two values when the field is
    // long along z. The y of the returned vector is a local z.
    const auto         at = [&](float along, float side) {
        return longAlongX ? glm::vec2(along, side) : glm::vec2(side, along);
    };
    const glm::vec2 centre = at(a, across);
    // Posts stand in their own ground; the frame's top follows the goal's middle.
    const float top = context.groundAt(centre.x, centre.y);
    const float t = 0.06f;
    for (const float side : {across - spread / 2.0f, across + spread / 2.0f}) {
        const glm::vec2 p = at(a, side);
        // Posts end at 2.0 above the shared height, inside the crossbar that spans 1.94 to 2.06,
        // so no post top shows even when the ground differs between them.
        builder.addBox({p.x - t, context.groundAt(p.x, p.y) - 0.1f, p.y - t}, {p.x + t, top + 2.0f, p.y + t}, white,
                       kAllFaces & ~uint32_t(kFaceBottom));
    }
    // Widened by t past the post centres so the bar covers the posts' outer faces. Both values
    // grow from lo to hi, so the box stays the right way round after the swap.
    const glm::vec2 lo = at(a - t, across - spread / 2.0f - t), hi = at(a + t, across + spread / 2.0f + t);
    builder.addBox({lo.x, top + 1.94f, lo.y}, {hi.x, top + 2.06f, hi.y}, white, kAllFaces);
}

}  // namespace

void buildSchoolGrounds(TownBuildContext& context, const LotClearance& lot, uint32_t& state) {
    const TownKitDef& kit = *context.kit;
    const float       W = context.W, D = context.D;

    float x0 = 0.0f, z0 = 0.0f, x1 = 0.0f, z1 = 0.0f;
    // Behind is preferred when there is room. The least back of 18 gives a field 14 deep, and at
    // most 50 counts, giving 46.
    if (lot.back >= 18.0f) {
        x0 = -W - std::min(10.0f, lot.side1) + 0.5f;
        x1 = W + std::min(10.0f, lot.side2) - 0.5f;
        z0 = -D - std::min(50.0f, lot.back) + 1.0f;
        z1 = -D - 3.0f;
    } else {
        z0 = -D - std::min(8.0f, lot.back) + 0.5f;
        z1 = D + std::min(8.0f, lot.front) - 0.5f;
        // Otherwise the field goes beside the building on the roomier side, the right one on a
        // tie. That side needs 16 of room to reach the width of 12 asked for below.
        if (lot.side1 <= lot.side2) {
            x0 = W + 3.0f;
            x1 = W + std::min(50.0f, lot.side2) - 1.0f;
        } else {
            x0 = -W - std::min(50.0f, lot.side1) + 1.0f;
            x1 = -W - 3.0f;
        }
    }

    // A field too small in either direction is dropped with its lines, goals and trees, and no
    // draws are spent on it. The asphalt and the sign do not depend on it.
    if (x1 - x0 >= 12.0f && z1 - z0 >= 12.0f) {
        layYardSurface(context, x0, z0, x1, z1, 0.06f, kit.Lawn);
        layYardFieldMarkings(context, x0, z0, x1, z1);
        const bool  longAlongX = x1 - x0 >= z1 - z0;
        const float shorter = std::min(x1 - x0, z1 - z0);
        // The goal's width is 0.36 of the shorter side, which counts up to 20: a side of 14 gives
        // 5.04, and 20 or more gives 7.2.
        const float spread = 2.0f * 0.18f * std::min(20.0f, shorter);
        {
            const YardDetailRange detail(*context.builder);
            const float           across = longAlongX ? (z0 + z1) / 2.0f : (x0 + x1) / 2.0f;
            const float           start = longAlongX ? x0 : z0, end = longAlongX ? x1 : z1;
            // Uses the same margin as the markings, so each goal stands on the centre of its end
            // line.
            addYardFieldGoal(context, longAlongX, start + kYardFieldMargin, across, spread);
            addYardFieldGoal(context, longAlongX, end - kYardFieldMargin, across, spread);
        }
        context.plantLotTree(x0 - 0.5f, z0 - 0.5f, state, 1.0f);
        context.plantLotTree(x1 + 0.5f, z0 - 0.5f, state, 1.0f);
    }

    // Kept in a variable because the sign is placed from it too: the sign's centre stays 1.4
    // inside this edge, which leaves 0.3 beyond its half length of 1.1.
    const float asphaltRight = W + std::min(4.0f, lot.side2);
    if (lot.front >= 3.0f)
        layYardSurface(context, -W - std::min(4.0f, lot.side1), D, asphaltRight, D + lot.front - 0.3f, 0.07f,
                       kit.Asphalt);
    if (lot.front >= 2.0f)
        buildSchoolSign(context, std::min(asphaltRight - 1.4f, W / 2.0f + 2.0f), D + lot.front - 0.9f, kit.SchoolSign);
}

void buildSchoolSign(TownBuildContext& context, float x, float z, SignCell cell) {
    const TownKitDef& kit = *context.kit;
    // A negative index means the kit has no sign sheet, and then neither boards nor posts are
    // built.
    if (kit.Signs < 0) return;
    TownMeshBuilder& builder = *context.builder;
    const float      g = context.groundAt(x, z);
    const float      bottom = g + 0.6f, top = g + 1.5f;

    // The sheet has six columns, and its rows are each a third of the height. Row 1 spans v from
    // 2/6 to 4/6, while row 2 uses only 4.6/6 to 5.4/6.
    const float u0 = float(cell.column) / 6.0f, u1 = u0 + 1.0f / 6.0f;
    // The bottom row of the sheet holds its signs in a band across the cell's middle.
    const float vTop = cell.row == 2 ? (4.0f + 0.6f) / 6.0f : 2.0f * float(cell.row) / 6.0f;
    const float vBottom = cell.row == 2 ? (4.0f + 1.4f) / 6.0f : (2.0f * float(cell.row) + 2.0f) / 6.0f;
    const TownMaterial board{kit.Signs, glm::vec3(1.0f)};
    // Two boards back to back, 0.08 apart. Each takes its left end from its own outside, so the
    // sign reads correctly from both directions.
    addYardFacingQuad(builder, {x, z + 0.04f}, {0.0f, 1.0f}, 1.1f, bottom, top, u0, u1, vTop, vBottom, board);
    addYardFacingQuad(builder, {x, z - 0.04f}, {0.0f, -1.0f}, 1.1f, bottom, top, u0, u1, vTop, vBottom, board);

    const YardDetailRange detail(builder);
    const TownMaterial    frame{kit.Trim, glm::vec3(0.3f, 0.32f, 0.35f)};
    // Closes the open sides and top between the two boards.
    builder.addBox({x - 1.1f, top, z - 0.04f}, {x + 1.1f, top + 0.05f, z + 0.04f}, frame,
                   kFacePlusX | kFaceMinusX | kFaceTop);
    for (const float px : {x - 1.0f, x + 1.0f})
        builder.addBox({px - 0.05f, context.groundAt(px, z) - 0.2f, z - 0.05f}, {px + 0.05f, top, z + 0.05f}, frame,
                       kFacePlusX | kFaceMinusX | kFacePlusZ | kFaceMinusZ);
}

// ---------------------------------------------------------------------------
// [SECTION] Churchyards
// ---------------------------------------------------------------------------

void buildChurchyard(TownBuildContext& context, const LotClearance& lot, uint32_t& state) {
    const TownKitDef& kit = *context.kit;
    TownMeshBuilder&  builder = *context.builder;
    const float       W = context.W, D = context.D;
    // Unlike the reaches in the functions above, these are finished local positions with W and D
    // already included.
    const float       cl = -W - std::min(10.0f, lot.side1), cr = W + std::min(10.0f, lot.side2);
    const float       zb = -D - std::min(16.0f, lot.back), zf = D + lot.front;
    const int32_t     stone = plainFacade(*context.settings, kit.Church);

    if (lot.front > 1.0f) {
        layYardSurface(context, -1.0f, D, 1.0f, zf - 0.1f, 0.07f, kit.Path);
        const YardDetailRange detail(builder);
        const TownMaterial    faces{stone, glm::vec3(0.85f)};
        const TownMaterial    top{kit.Concrete, glm::vec3(0.7f)};
        const float           line = zf - 0.3f;
        // Two runs of wall leave an opening of 2.8 around the path, which is 2 wide.
        buildBoundaryStrip(context, cl, line, -1.4f, line, 0.9f, 0.35f, faces, top, 0.0f);
        buildBoundaryStrip(context, 1.4f, line, cr, line, 0.9f, 0.35f, faces, top, 0.0f);
    }

    {
        const YardDetailRange detail(builder);
        const TownMaterial    grave{stone, glm::vec3(0.8f)};
        // A rejected place is not tried again, so 30 is the most stones a churchyard can get and a
        // small one gets fewer.
        for (int32_t i = 0; i < kYardGravestoneTries; ++i) {
            // The two draws have their own statements, which fixes which one becomes x and which
            // z.
            const float r1 = nextDraw(state);
            const float r2 = nextDraw(state);
            const float x = (cl + 0.8f) + ((cr - 0.8f) - (cl + 0.8f)) * r1;
            const float z = (zb + 0.8f) + ((zf - 1.2f) - (zb + 0.8f)) * r2;
            // Skips places on the building or within 0.8 of it. Both tests have to hold, as a
            // stone beside or behind it is fine.
            if (std::fabs(x) < W + 0.8f && std::fabs(z) < D + 0.8f) continue;
            // Keeps the path clear, but only in front of D, where it lies.
            if (std::fabs(x) < 1.5f && z > D) continue;
            const float g = context.groundAt(x, z);
            // Drawn after the tests, so a rejected try costs two draws and a placed stone three.
            // Heights run from 0.6 up to 1.0.
            const float height = 0.6f + 0.4f * nextDraw(state);
            builder.addBox({x - 0.3f, g - 0.2f, z - 0.06f}, {x + 0.3f, g + height, z + 0.06f}, grave,
                           kAllFaces & ~uint32_t(kFaceBottom));
        }
    }

    // The places are fixed and no draw decides whether a tree stands there. The back left corner
    // is left without one.
    for (const glm::vec2 tree : {glm::vec2(cr - 1.5f, zf - 2.0f), glm::vec2(cl + 1.5f, zf - 2.0f),
                                 glm::vec2(cr - 1.5f, zb + 2.0f)})
        if (tree.x >= cl && tree.x <= cr && tree.y >= zb && tree.y <= zf)
            context.plantLotTree(tree.x, tree.y, state, 1.1f);
}

// ---------------------------------------------------------------------------
// [SECTION] Ground boxes
// ---------------------------------------------------------------------------

void addGroundBox(TownBuildContext& context, float x0, float z0, float x1, float z1, float height,
                  const TownMaterial& material, uint32_t faces) {
    // The box starts below the lowest corner and measures its height from the highest, so it
    // neither floats nor sinks on a slope. With corners between 10.0 and 10.5 and a height of 1.4
    // it spans 9.7 to 11.9.
    float low = 1e30f, high = -1e30f;
    for (const glm::vec2 corner : {glm::vec2(x0, z0), glm::vec2(x1, z0), glm::vec2(x0, z1), glm::vec2(x1, z1)}) {
        const float g = context.groundAt(corner.x, corner.y);
        low = std::min(low, g);
        high = std::max(high, g);
    }
    context.builder->addBox({x0, low - 0.3f, z0}, {x1, high + height, z1}, material, faces);
}

}  // namespace bkn
