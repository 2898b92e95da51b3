// Flat roofs with parapets, rooftop plant or a landing pad; and rubble.
//
// Index of this file:
// [SECTION] Slab and parapet
// [SECTION] Landing pad and plant
// [SECTION] Rubble

#include "town/flat_roofs.h"

#include "base/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Slab and parapet
// ---------------------------------------------------------------------------

namespace {

float lerpFlat(float a, float b, float t) { return a + (b - a) * t; }

// A horizontal quad at height y facing up, from its corners' x z.
void addFlatQuad(TownMeshBuilder& builder, float y, const std::array<glm::vec2, 4>& at,
                 const std::array<glm::vec2, 4>& uvs, const TownMaterial& material) {
    const std::array<glm::vec3, 4> corners = {glm::vec3(at[0].x, y, at[0].y), glm::vec3(at[1].x, y, at[1].y),
                                              glm::vec3(at[2].x, y, at[2].y), glm::vec3(at[3].x, y, at[3].y)};
    builder.addPolygonFacing({0.0f, 1.0f, 0.0f}, corners, uvs, material);
}

// The four sides of the roof, front, right, back, left, each run so that a
// wall band along it faces out.
void parapetSide(int32_t side, float W, float D, glm::vec2& a, glm::vec2& b) {
    const std::array<glm::vec2, 5> ring = {glm::vec2(-W, D), {W, D}, {W, -D}, {-W, -D}, {-W, D}};
    a = ring[size_t(side)];
    b = ring[size_t(side) + 1];
}

void buildRoofParapet(TownBuildContext& context, const FlatRoof& roof) {
    TownMeshBuilder&   builder = *context.builder;
    const float        W = context.W, D = context.D, E = context.E;
    const float        T = E + roof.parapet;
    const TownMaterial outer{roof.parapetFacade, roof.wallColour};
    const TownMaterial inner{roof.parapetFacade, roof.wallColour * 0.85f};
    const TownMaterial coping{context.kit->Concrete, glm::vec3(0.78f)};
    const TownMaterial copingEdge{context.kit->Concrete, glm::vec3(0.72f)};
    for (int32_t side = 0; side < 4; ++side) {
        glm::vec2 a, b;
        parapetSide(side, W, D, a, b);
        const float     length = std::sqrt((b - a).x * (b - a).x + (b - a).y * (b - a).y);
        const glm::vec2 along = (b - a) / length;
        const glm::vec2 out(-along.y, along.x);

        builder.addWallBand(a, b, E, T, 0.0f, length / 12.0f, E, 1.0f, outer);

        // The inner face runs between the inner faces of the neighbouring sides.
        const glm::vec2 ia = a - out * 0.25f + along * 0.25f, ib = b - out * 0.25f - along * 0.25f;
        builder.addWallBand(ib, ia, E, T - 0.02f, 0.0f, (length - 0.5f) / 12.0f, E, 1.0f, inner);

        // The coping overhangs the outer face by 0.05 m, mitred at the corners.
        const glm::vec2 oa = a + out * 0.05f - along * 0.05f, ob = b + out * 0.05f + along * 0.05f;
        addFlatQuad(builder, T + 0.06f, {oa, ob, ib, ia},
                    {glm::vec2(0.0f, 0.0f), {length / 12.0f, 0.0f}, {length / 12.0f, 0.05f}, {0.0f, 0.05f}}, coping);
        builder.detail = true;
        builder.addWallBand(oa, ob, T - 0.02f, T + 0.06f, 0.0f, (length + 0.1f) / 12.0f, E, 1.0f, copingEdge);
        builder.detail = false;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Landing pad and plant
// ---------------------------------------------------------------------------

// The helipad marking; false when this roof cannot take one.
bool buildLandingPad(TownBuildContext& context, const FlatRoof& roof) {
    if (!roof.landingPad || context.kit->Signs < 0) return false;
    const float shorter = std::min(2.0f * context.W, 2.0f * context.D);
    if (!(shorter >= 12.0f)) return false;
    const float h = std::min(15.0f, shorter - 3.0f) / 2.0f;
    // The sheet's cell at column 2, row 0, upright seen from the street.
    addFlatQuad(*context.builder, context.E + 0.05f, {glm::vec2(-h, -h), {-h, h}, {h, h}, {h, -h}},
                {glm::vec2(1.0f / 3.0f, 0.0f), {1.0f / 3.0f, 1.0f / 3.0f}, {0.5f, 1.0f / 3.0f}, {0.5f, 0.0f}},
                {context.kit->Signs, glm::vec3(1.0f)});
    return true;
}

void buildRoofPlant(TownBuildContext& context, const FlatRoof& roof, uint32_t& state) {
    TownMeshBuilder& builder = *context.builder;
    const float      W = context.W, D = context.D, E = context.E;
    const float      chance = nextDraw(state);
    if (!(chance < roof.plantShare) || !(W >= 3.0f) || !(D >= 3.0f)) return;
    const float area = 2.0f * W * 2.0f * D;

    // The stair and lift housing, only on a tall, large roof; elsewhere it stands far away.
    float housingX = 1e9f, housingZ = 1e9f;
    if (E > 9.0f && area > 150.0f) {
        const float r1 = nextDraw(state), r2 = nextDraw(state), r3 = nextDraw(state), r4 = nextDraw(state);
        const float hx = (2.6f + r1) / 2.0f, hz = (2.6f + 1.6f * r2) / 2.0f;
        housingX = lerpFlat(1.0f - W + hx, W - 1.0f - hx, r3);
        housingZ = lerpFlat(1.0f - D + hz, D - 1.0f - hz, r4);
        builder.addBox({housingX - hx, E, housingZ - hz}, {housingX + hx, E + 2.7f, housingZ + hz},
                       {roof.parapetFacade, roof.wallColour * 0.95f}, kAllFaces & ~uint32_t(kFaceBottom));
    }

    // One unit per 110 m2 of roof, at most 8; every unit takes its five draws, placed or not.
    const int32_t count = std::clamp(truncateToInt(area / 110.0f), 1, 8);
    const int32_t plant = context.kit->Plant;
    builder.detail = true;
    for (int32_t i = 0; i < count; ++i) {
        const float r1 = nextDraw(state), r2 = nextDraw(state), r3 = nextDraw(state), r4 = nextDraw(state),
                    r5 = nextDraw(state);
        const float hx = (1.0f + 1.4f * r1) / 2.0f, hz = (0.8f + 0.7f * r2) / 2.0f;
        const float height = 0.7f + 0.7f * r3;
        const float x0 = 0.9f - W + hx, x1 = W - 0.9f - hx;
        const float z0 = 0.9f - D + hz, z1 = D - 0.9f - hz;
        const float x = lerpFlat(x0, x1, r4), z = lerpFlat(z0, z1, r5);
        if (std::fabs(x - housingX) < 2.6f && std::fabs(z - housingZ) < 3.0f) continue;
        if (x0 > x1 || z0 > z1) continue;
        builder.addBox({x - hx, E, z - hz}, {x + hx, E + height, z + hz},
                       {plant, facadeColour(*context.settings, plant, uint32_t(i))},
                       kAllFaces & ~uint32_t(kFaceBottom));
    }
    builder.detail = false;
}

}  // namespace

void buildFlatRoof(TownBuildContext& context, const FlatRoof& roof, uint32_t& state) {
    TownMeshBuilder& builder = *context.builder;
    const float      W = context.W, D = context.D;
    addFlatQuad(builder, context.E, {glm::vec2(-W, -D), {-W, D}, {W, D}, {W, -D}},
                {glm::vec2(0.0f, 0.0f), {0.0f, 2.0f * D / 6.0f}, {2.0f * W / 12.0f, 2.0f * D / 6.0f},
                 {2.0f * W / 12.0f, 0.0f}},
                roof.roof);
    if (roof.parapet > 0.05f) buildRoofParapet(context, roof);
    if (buildLandingPad(context, roof)) return;  // nothing else goes on a landing roof
    buildRoofPlant(context, roof, state);
}

// ---------------------------------------------------------------------------
// [SECTION] Rubble
// ---------------------------------------------------------------------------

void buildRubble(TownBuildContext& context, uint32_t hash, FacadePair facades, int32_t roofFacade,
                 glm::vec3 wallColour, glm::vec3 roofColour) {
    TownMeshBuilder& builder = *context.builder;
    const float      W = context.W, D = context.D;
    // Debris height: 0.12 of the eaves, held to 0.6..2.2 m (a NaN eaves gives the least).
    float Q = 0.12f * context.E;
    if (!(Q >= 0.6f)) Q = 0.6f;
    if (Q > 2.2f) Q = 2.2f;

    // Its own stream from the hash, so the heap looks the same at every rebuild.
    uint32_t stream = 0x9E3779B9u - (hash | 1u) * 0x61C8864Fu;
    if (stream == 0) stream = 1;

    const int32_t  dustFacade = context.settings->flatRoof >= 0 ? context.settings->flatRoof : facades.upper;
    const uint32_t open = kAllFaces & ~uint32_t(kFaceBottom);
    builder.addBox({-1.05f * W, 0.0f, -1.05f * D}, {1.05f * W, 0.3f * Q, 1.05f * D},
                   {dustFacade, glm::vec3(0.78f, 0.72f, 0.64f)}, open);

    const TownMaterial dust{dustFacade, 0.6f * (wallColour * 0.5f + glm::vec3(0.39f, 0.36f, 0.32f))};
    const TownMaterial tiles{roofFacade, roofColour * 0.5f};
    for (int32_t i = 0; i < 7; ++i) {
        const float r1 = nextDraw(stream), r2 = nextDraw(stream), r3 = nextDraw(stream), r4 = nextDraw(stream),
                    r5 = nextDraw(stream);
        const float x = (2.0f * r1 - 1.0f) * W / 2.0f, z = (2.0f * r2 - 1.0f) * D / 2.0f;
        const float hx = (0.3f + 0.35f * r3) * W, hz = (0.3f + 0.35f * r4) * D;
        const float d = std::sqrt((x / W) * (x / W) + (z / D) * (z / D));
        const float height = (1.0f - d / 2.0f) * (0.45f + 0.6f * r5) * Q;
        const bool  roofHeap = i % 2 == 0 && roofFacade >= 0;
        builder.addBox({x - hx, 0.0f, z - hz}, {x + hx, height, z + hz}, roofHeap ? tiles : dust, open);
    }

    const TownMaterial stub{facades.upper, wallColour * 0.5f};
    for (int32_t i = 0; i < 3; ++i) {
        const float sx = nextDraw(stream) < 0.5f ? -1.0f : 1.0f;
        const float sz = nextDraw(stream) < 0.5f ? -1.0f : 1.0f;
        const bool  alongX = nextDraw(stream) < 0.5f;
        const float reach = nextDraw(stream);
        const float height = (1.0f + 1.6f * nextDraw(stream)) * Q;
        glm::vec3   lower, upper;
        if (alongX) {
            const float start = sx * (W - 0.2f), end = start - sx * 2.0f * (0.5f + 0.4f * reach * W);
            const float z = sz * (D - 0.2f);
            lower = {std::min(start, end), 0.0f, z - 0.2f};
            upper = {std::max(start, end), height, z + 0.2f};
        } else {
            const float start = sz * (D - 0.2f), end = start - sz * 2.0f * (0.5f + 0.4f * reach * D);
            const float x = sx * (W - 0.2f);
            lower = {x - 0.2f, 0.0f, std::min(start, end)};
            upper = {x + 0.2f, height, std::max(start, end)};
        }
        builder.addBox(lower, upper, stub, open);
    }
}

}  // namespace bkn
