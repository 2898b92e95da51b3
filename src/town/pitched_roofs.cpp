// Pitched roofs: hipped and gabled, with their eaves, trims, chimney and dormers.
//
// Index of this file:
// [SECTION] Roof frame
// [SECTION] Eaves: fascias, gutters, downpipes, cappings
// [SECTION] Hipped roof
// [SECTION] Gabled roof
// [SECTION] Chimney and dormers
// [SECTION] Entry

#include "town/pitched_roofs.h"

#include "base/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Roof frame
// ---------------------------------------------------------------------------

namespace {

// The slopes face the roof frame's +z and -z, the ridge runs along its x. A
// hipped roof deeper than wide turns the frame a quarter: (x, y, z) stands at
// (z, y, -x) in the building.
struct RoofFrame {
    TownBuildContext* context = nullptr;
    bool              swapped = false;
    float             run = 0.0f;       // R: wall line to ridge line, across
    float             half = 0.0f;      // the walls' half length along the ridge
    float             eaves = 0.0f;     // E
    float             rise = 0.0f;      // H
    float             ridge = 0.0f;     // Y = E + H
    float             lowEaves = 0.0f;  // the eave edge's height, below E where the slope runs on
    float             slant = 0.0f;     // rise per metre up the slope, H / S

    TownMeshBuilder& builder() const { return *context->builder; }

    glm::vec3 put(const glm::vec3& p) const { return swapped ? glm::vec3(p.z, p.y, -p.x) : p; }

    // v up a slope: the slant distance from the eave edge, / 6.
    float slopeV(float y) const { return (y - lowEaves) / slant / 6.0f; }

    template <size_t N>
    void polygon(const glm::vec3& facing, std::array<glm::vec3, N> corners, const std::array<glm::vec2, N>& uvs,
                 const TownMaterial& material) const {
        for (glm::vec3& c : corners) c = put(c);
        builder().addPolygonFacing(put(facing), corners, uvs, material);
    }

    // A roof-frame box; its face bits are turned with it.
    void box(const glm::vec3& lower, const glm::vec3& upper, const TownMaterial& material, uint32_t faces) const {
        if (!swapped) {
            builder().addBox(lower, upper, material, faces);
            return;
        }
        uint32_t turned = faces & (kFaceTop | kFaceBottom);
        if (faces & kFacePlusX) turned |= kFaceMinusZ;
        if (faces & kFaceMinusX) turned |= kFacePlusZ;
        if (faces & kFacePlusZ) turned |= kFacePlusX;
        if (faces & kFaceMinusZ) turned |= kFaceMinusX;
        builder().addBox({lower.z, lower.y, -upper.x}, {upper.z, upper.y, -lower.x}, material, turned);
    }
};

const glm::vec3 kRoofUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kRoofDown(0.0f, -1.0f, 0.0f);

// ---------------------------------------------------------------------------
// [SECTION] Eaves: fascias, gutters, downpipes, cappings
// ---------------------------------------------------------------------------

TownMaterial roofTrim(const TownBuildContext& context, glm::vec3 colour) { return {context.kit->Trim, colour}; }

// A board 0.2 m deep hanging from the eave edge from a to b (x z), facing `out`.
void addRoofFascia(const RoofFrame& f, glm::vec2 a, glm::vec2 b, const glm::vec3& out, const TownMaterial& trim) {
    const float top = f.lowEaves, bottom = f.lowEaves - 0.2f;
    f.polygon<4>(out, {glm::vec3(a.x, bottom, a.y), {b.x, bottom, b.y}, {b.x, top, b.y}, {a.x, top, a.y}},
                 {glm::vec2(0.0f, 0.04f), {1.0f, 0.04f}, {1.0f, 0.0f}, {0.0f, 0.0f}}, trim);
}

// A gutter along the front (side 1) or back (side -1) eave edge from x0 to x1,
// open towards the wall.
void addRoofGutter(const RoofFrame& f, float side, float x0, float x1, const TownMaterial& material) {
    const float edge = f.run + 0.35f;
    const float z0 = side > 0.0f ? edge : -edge - 0.13f;
    const float z1 = side > 0.0f ? edge + 0.13f : -edge;
    f.box({x0, f.lowEaves - 0.24f, z0}, {x1, f.lowEaves - 0.1f, z1}, material,
          kFaceTop | kFaceBottom | (side > 0.0f ? kFacePlusZ : kFaceMinusZ));
}

// A downpipe 0.07 m out from the front (side 1) or back (side -1) wall at x,
// from under the ground to just below the gutter; its face to the wall is left out.
void addRoofDownpipe(const RoofFrame& f, float side, float x, const TownMaterial& material) {
    const float     z = side * (f.run + 0.07f);
    const glm::vec3 foot = f.put({x, 0.0f, z});
    const float     bottom = f.context->groundAt(foot.x, foot.z) - 0.2f;
    const float     top = f.lowEaves - 0.15f;
    if (!(bottom < top)) return;  // ground above the gutter: no pipe to draw
    f.box({x - 0.05f, bottom, z - 0.05f}, {x + 0.05f, top, z + 0.05f}, material,
          kFacePlusX | kFaceMinusX | (side > 0.0f ? kFacePlusZ : kFaceMinusZ));
}

// A capping strip over the line p..q: a quad to each side, raised 0.1 m, whose
// outer edge 0.16 m out follows the roof plane down. A hip line crosses the
// slopes at 45 degrees, so its sideways step drops by 0.7071 as much.
void addRoofCapping(const RoofFrame& f, const glm::vec3& p, const glm::vec3& q, bool hip,
                    const TownMaterial& material) {
    glm::vec2   along(q.x - p.x, q.z - p.z);
    const float flat = std::sqrt(along.x * along.x + along.y * along.y);
    if (!(flat >= 0.01f)) return;
    along /= flat;
    const glm::vec2 side(along.y, -along.x);
    const float     drop = 0.16f * f.rise / f.run * (hip ? 0.7071f : 1.0f);
    const float     length = std::sqrt(flat * flat + (q.y - p.y) * (q.y - p.y)) / 12.0f;
    for (const float sign : {1.0f, -1.0f}) {
        const glm::vec3 out(side.x * 0.16f * sign, 0.1f - drop, side.y * 0.16f * sign);
        const glm::vec3 lift(0.0f, 0.1f, 0.0f);
        f.polygon<4>(kRoofUp, {p + lift, q + lift, q + out, p + out},
                     {glm::vec2(0.0f, 0.0f), {length, 0.0f}, {length, 0.03f}, {0.0f, 0.03f}}, material);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Hipped roof
// ---------------------------------------------------------------------------

void buildHippedRoof(const RoofFrame& f, const PitchedRoof& roof) {
    TownBuildContext& context = *f.context;
    const float       R = f.run, L = f.half, Y = f.ridge, Ee = f.lowEaves;
    const float       r0 = std::max(L - R, 0.0f);
    const float       ex = L + 0.35f, ez = R + 0.35f;

    // Slopes and hip ends; a square roof has no ridge and its slopes are triangles.
    for (const float s : {1.0f, -1.0f}) {
        const glm::vec3 a(-ex, Ee, s * ez), b(ex, Ee, s * ez);
        if (r0 > 0.0f)
            f.polygon<4>(kRoofUp, {a, b, glm::vec3(r0, Y, 0.0f), glm::vec3(-r0, Y, 0.0f)},
                         {glm::vec2(a.x / 12.0f, 0.0f), {b.x / 12.0f, 0.0f}, {r0 / 12.0f, f.slopeV(Y)},
                          {-r0 / 12.0f, f.slopeV(Y)}},
                         roof.roof);
        else
            f.polygon<3>(kRoofUp, {a, b, glm::vec3(0.0f, Y, 0.0f)},
                         {glm::vec2(a.x / 12.0f, 0.0f), {b.x / 12.0f, 0.0f}, {0.0f, f.slopeV(Y)}}, roof.roof);
    }
    // A hip end's u runs along its own eave.
    for (const float s : {1.0f, -1.0f}) {
        f.polygon<3>(kRoofUp, {glm::vec3(s * ex, Ee, -ez), {s * ex, Ee, ez}, {s * r0, Y, 0.0f}},
                     {glm::vec2(s * ez / 12.0f, 0.0f), {-s * ez / 12.0f, 0.0f}, {0.0f, f.slopeV(Y)}}, roof.roof);
    }

    // Soffits from the wall line to the eave edge, mitred at the corners.
    const TownMaterial trim = roofTrim(context, roof.trimColour);
    const auto         soffit = [&](std::array<glm::vec3, 4> corners) {
        f.polygon<4>(kRoofDown, corners, {glm::vec2(0.0f, 0.0f), {1.0f, 0.0f}, {1.0f, 0.05f}, {0.0f, 0.05f}}, trim);
    };
    for (const float s : {1.0f, -1.0f}) {
        soffit({glm::vec3(-L, Ee, s * R), {L, Ee, s * R}, {ex, Ee, s * ez}, {-ex, Ee, s * ez}});
        soffit({glm::vec3(s * L, Ee, -R), {s * L, Ee, R}, {s * ex, Ee, ez}, {s * ex, Ee, -ez}});
    }

    context.builder->detail = true;
    for (const float s : {1.0f, -1.0f}) addRoofFascia(f, {-ex, s * ez}, {ex, s * ez}, {0.0f, 0.0f, s}, trim);
    for (const float s : {-1.0f, 1.0f}) addRoofFascia(f, {s * ex, -ez}, {s * ex, ez}, {s, 0.0f, 0.0f}, trim);
    const TownMaterial gutter = roofTrim(context, roof.trimColour * 0.85f);
    for (const float s : {1.0f, -1.0f}) addRoofGutter(f, s, -ex, ex, gutter);
    for (const float s : {1.0f, -1.0f})
        for (const float x : {-(L - 0.25f), L - 0.25f}) addRoofDownpipe(f, s, x, gutter);

    const TownMaterial cap{roof.roof.layer, roof.roof.colour * 0.72f};
    addRoofCapping(f, {-r0, Y, 0.0f}, {r0, Y, 0.0f}, false, cap);
    for (const float sx : {1.0f, -1.0f})
        for (const float sz : {1.0f, -1.0f})
            addRoofCapping(f, {sx * r0, Y, 0.0f}, {sx * ex, Ee, sz * ez}, true, cap);
    context.builder->detail = false;
}

// ---------------------------------------------------------------------------
// [SECTION] Gabled roof
// ---------------------------------------------------------------------------

void buildGabledRoof(const RoofFrame& f, const PitchedRoof& roof) {
    TownBuildContext& context = *f.context;
    const float       R = f.run, W = f.half, Y = f.ridge, E = f.eaves, Ee = f.lowEaves;
    const float       ez = R + 0.35f;

    // A terraced house has no overhang where the neighbour's wall stands close.
    const float leftOver = roof.terraced && roof.clearance.side1 < 0.5f ? 0.0f : 0.25f;
    const float rightOver = roof.terraced && roof.clearance.side2 < 0.5f ? 0.0f : 0.25f;
    const float x0 = -(W + leftOver), x1 = W + rightOver;

    for (const float s : {1.0f, -1.0f})
        f.polygon<4>(kRoofUp, {glm::vec3(x0, Ee, s * ez), {x1, Ee, s * ez}, {x1, Y, 0.0f}, {x0, Y, 0.0f}},
                     {glm::vec2(x0 / 12.0f, 0.0f), {x1 / 12.0f, 0.0f}, {x1 / 12.0f, f.slopeV(Y)},
                      {x0 / 12.0f, f.slopeV(Y)}},
                     roof.roof);

    // The gables carry on the walls' storey pattern.
    const float scale = context.L;
    const auto  gableV = [&](float y) { return 1.0f - (y - roof.storeyBase) / (6.0f * scale); };
    for (const float s : {-1.0f, 1.0f})
        f.polygon<3>({s, 0.0f, 0.0f}, {glm::vec3(s * W, E, -R), {s * W, E, R}, {s * W, Y, 0.0f}},
                     {glm::vec2(-R / 12.0f, gableV(E)), {R / 12.0f, gableV(E)}, {0.0f, gableV(Y)}}, roof.gable);

    const TownMaterial trim = roofTrim(context, roof.trimColour);
    for (const float s : {1.0f, -1.0f})
        f.polygon<4>(kRoofDown, {glm::vec3(x0, Ee, s * R), {x1, Ee, s * R}, {x1, Ee, s * ez}, {x0, Ee, s * ez}},
                     {glm::vec2(0.0f, 0.0f), {1.0f, 0.0f}, {1.0f, 0.05f}, {0.0f, 0.05f}}, trim);

    context.builder->detail = true;
    const TownMaterial gutter = roofTrim(context, roof.trimColour * 0.85f);
    for (const float s : {1.0f, -1.0f}) {
        addRoofFascia(f, {x0, s * ez}, {x1, s * ez}, {0.0f, 0.0f, s}, trim);
        addRoofGutter(f, s, x0, x1, gutter);
        for (const float x : {-(W - 0.25f), W - 0.25f}) addRoofDownpipe(f, s, x, gutter);
    }
    // Each overhanging verge closed below the slope, between 0.01 m and 0.22 m
    // under the roof surface: an underside and a bargeboard.
    for (const float end : {-1.0f, 1.0f}) {
        if ((end < 0.0f ? leftOver : rightOver) <= 0.0f) continue;
        const float wall = end * W, edge = end < 0.0f ? x0 : x1;
        for (const float s : {1.0f, -1.0f}) {
            f.polygon<4>(kRoofDown,
                         {glm::vec3(wall, Y - 0.22f, 0.0f), {edge, Y - 0.22f, 0.0f}, {edge, Ee - 0.22f, s * ez},
                          {wall, Ee - 0.22f, s * ez}},
                         {glm::vec2(0.0f, 0.0f), {0.0f, 0.05f}, {1.0f, 0.05f}, {1.0f, 0.0f}}, trim);
            f.polygon<4>({end, 0.0f, 0.0f},
                         {glm::vec3(edge, Y - 0.01f, 0.0f), {edge, Ee - 0.01f, s * ez}, {edge, Ee - 0.22f, s * ez},
                          {edge, Y - 0.22f, 0.0f}},
                         {glm::vec2(0.0f, 0.0f), {1.0f, 0.0f}, {1.0f, 0.04f}, {0.0f, 0.04f}}, trim);
        }
    }

    const TownMaterial cap{roof.roof.layer, roof.roof.colour * 0.72f};
    for (const float s : {1.0f, -1.0f})
        f.polygon<4>(kRoofUp,
                     {glm::vec3(x0, Y + 0.1f, 0.0f), {x1, Y + 0.1f, 0.0f}, {x1, Y - 0.04f, s * 0.17f},
                      {x0, Y - 0.04f, s * 0.17f}},
                     {glm::vec2(x0 / 12.0f, 0.0f), {x1 / 12.0f, 0.0f}, {x1 / 12.0f, 0.03f}, {x0 / 12.0f, 0.03f}},
                     cap);
    context.builder->detail = false;
}

// ---------------------------------------------------------------------------
// [SECTION] Chimney and dormers
// ---------------------------------------------------------------------------

void buildRoofChimney(const RoofFrame& f, const PitchedRoof& roof, bool hipped, uint32_t& state) {
    TownBuildContext& context = *f.context;
    float             x = 0.0f, z = 0.0f, top = 0.0f;
    if (hipped) {
        const float r0 = std::max(f.half - f.run, 0.0f);
        x = (2.0f * nextDraw(state) - 1.0f) * r0;
        z = nextDraw(state) < 0.5f ? 0.7f : -0.7f;
        top = f.ridge + 0.5f;
    } else {
        // A terraced house's stack stands on the party wall.
        if (roof.terraced) x = f.half;
        else x = nextDraw(state) < 0.5f ? f.half - 0.7f : -(f.half - 0.7f);
        top = f.ridge + 0.9f;
    }
    const TownMaterial stack{roof.chimneyMaterial.layer, roof.chimneyMaterial.colour * 0.92f};
    f.box({x - 0.45f, f.eaves - 0.5f, z - 0.32f}, {x + 0.45f, top, z + 0.32f}, stack,
          kFacePlusX | kFaceMinusX | kFacePlusZ | kFaceMinusZ);
    f.box({x - 0.52f, top, z - 0.39f}, {x + 0.52f, top + 0.12f, z + 0.39f}, {context.kit->Concrete, glm::vec3(0.6f)},
          kAllFaces);

    const int32_t      pots = 1 + truncateToInt(2.5f * nextDraw(state));
    const TownMaterial pot = roofTrim(context, {0.62f, 0.33f, 0.2f});
    context.builder->detail = true;
    for (int32_t i = 0; i < pots; ++i) {
        const float px = x + (float(i) - float(pots - 1) / 2.0f) * 0.28f;
        f.box({px - 0.09f, top + 0.12f, z - 0.09f}, {px + 0.09f, top + 0.55f, z + 0.09f}, pot,
              kAllFaces & ~uint32_t(kFaceBottom));
    }
    context.builder->detail = false;
}

void buildRoofDormer(const RoofFrame& f, const PitchedRoof& roof, float c) {
    TownBuildContext& context = *f.context;
    const float       R = f.run, E = f.eaves, H = f.rise;
    const float       zf = 0.45f * R;                 // the face, where the roof stands at the sill
    const float       F = E + 0.55f * H;              // sill
    const float       T = F + 1.3f;                   // window top
    const float       P = T + 0.55f;                  // dormer ridge
    const float       zT = (1.0f - (T - E) / H) * R;  // where the main roof reaches T
    const float       zP = (1.0f - (P - E) / H) * R;  // and P

    f.polygon<4>({0.0f, 0.0f, 1.0f},
                 {glm::vec3(c - 0.85f, F - 0.1f, zf), {c + 0.85f, F - 0.1f, zf}, {c + 0.85f, T, zf},
                  {c - 0.85f, T, zf}},
                 {glm::vec2(0.308f, 0.392f), {0.442f, 0.392f}, {0.442f, 0.167f}, {0.308f, 0.167f}}, roof.dormer);

    const TownMaterial cheek{plainFacade(*context.settings, roof.dormer.layer), roof.dormer.colour};
    for (const float s : {-1.0f, 1.0f}) {
        const float x = c + s * 0.85f;
        f.polygon<3>({s, 0.0f, 0.0f}, {glm::vec3(x, F, zf), {x, T, zf}, {x, T, zT}},
                     {glm::vec2(-s * zf / 12.0f, -F / 6.0f), {-s * zf / 12.0f, -T / 6.0f},
                      {-s * zT / 12.0f, -T / 6.0f}},
                     cheek);
    }

    const float front = zf + 0.25f;
    const float eave = T - 0.05f;
    const float up = std::sqrt(0.97f * 0.97f + (P - eave) * (P - eave)) / 6.0f;
    for (const float s : {-1.0f, 1.0f}) {
        const float x = c + s * 0.97f;
        f.polygon<4>(kRoofUp, {glm::vec3(x, eave, front), {c, P, front}, {c, P, zP}, {x, eave, zP}},
                     {glm::vec2(front / 12.0f, 0.0f), {front / 12.0f, up}, {zP / 12.0f, up}, {zP / 12.0f, 0.0f}},
                     roof.roof);
    }

    const float z = zf + 0.01f;
    f.polygon<3>({0.0f, 0.0f, 1.0f}, {glm::vec3(c - 0.85f, T, z), {c + 0.85f, T, z}, {c, P - 0.04f, z}},
                 {glm::vec2((c - 0.85f) / 12.0f, -T / 6.0f), {(c + 0.85f) / 12.0f, -T / 6.0f},
                  {c / 12.0f, -(P - 0.04f) / 6.0f}},
                 roofTrim(context, roof.trimColour));
}

void buildRoofDormers(const RoofFrame& f, const PitchedRoof& roof) {
    const float W = f.context->W;
    const float P = f.eaves + 0.55f * f.rise + 1.3f + 0.55f;
    if (!(P < f.ridge - 0.25f)) return;  // the dormer ridge must stay under the main one
    if (W < 5.0f) {
        buildRoofDormer(f, roof, 0.0f);
        return;
    }
    for (const float s : {-1.0f, 1.0f}) buildRoofDormer(f, roof, s * 0.45f * W);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry
// ---------------------------------------------------------------------------

void buildPitchedRoof(TownBuildContext& context, const PitchedRoof& roof, uint32_t& state) {
    const float H = roof.height;
    // A roof without a finite rise has no slope to build.
    if (!(H > 0.0f) || !std::isfinite(H)) return;

    const bool hipped = roof.kind == RoofHip;
    RoofFrame  f;
    f.context = &context;
    f.swapped = hipped && context.D > context.W;
    f.run = f.swapped ? context.W : context.D;
    f.half = f.swapped ? context.D : context.W;
    f.eaves = context.E;
    f.rise = H;
    f.ridge = context.E + H;
    f.lowEaves = context.E - H * 0.35f / f.run;
    f.slant = H / std::sqrt(f.run * f.run + H * H);

    context.builder->detail = false;
    if (hipped) buildHippedRoof(f, roof);
    else buildGabledRoof(f, roof);

    if (roof.chimney && roof.chimneyMaterial.layer >= 0) buildRoofChimney(f, roof, hipped, state);

    if (roof.dormers && !f.swapped && H >= 2.4f && f.run >= 4.0f) buildRoofDormers(f, roof);
    context.builder->detail = false;
}

}  // namespace bkn
