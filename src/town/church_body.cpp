// The church body: nave, steep roof, tower with its belfry, spire or cap.
//
// Index of this file:
// [SECTION] Church frame
// [SECTION] Nave and tower
// [SECTION] Church

#include "town/church_body.h"

#include "base/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Church frame
// ---------------------------------------------------------------------------

namespace {

// The church is laid out along its long axis and across it; along runs with
// the building's x when it is at least as wide as deep, else towards -z.
struct ChurchFrame {
    TownMeshBuilder* builder = nullptr;
    bool             alongX = true;

    glm::vec3 put(float along, float y, float across) const {
        return alongX ? glm::vec3(along, y, across) : glm::vec3(across, y, -along);
    }
    glm::vec2 put(glm::vec2 p) const { return alongX ? p : glm::vec2(p.y, -p.x); }

    template <size_t N>
    void polygon(const glm::vec3& facing, const std::array<glm::vec3, N>& corners, const std::array<glm::vec2, N>& uvs,
                 const TownMaterial& material) const {
        std::array<glm::vec3, N> placed;
        for (size_t i = 0; i < N; ++i) placed[i] = put(corners[i].x, corners[i].y, corners[i].z);
        builder->addPolygonFacing(put(facing.x, facing.y, facing.z), placed, uvs, material);
    }

    // A wall band from a to b (along, across); for the direction (dx, dz) it faces (-dz, dx).
    void wall(glm::vec2 a, glm::vec2 b, float bottom, float top, float u, float storeyBase,
              const TownMaterial& material) const {
        builder->addWallBand(put(a), put(b), bottom, top, 0.0f, u, storeyBase, 1.0f, material);
    }
};

// The corners of a rectangle (along, across) in wall order, the first repeated at the end;
// its walls face out.
std::array<glm::vec2, 5> churchRing(float along0, float along1, float across) {
    return {glm::vec2(along0, across), {along1, across}, {along1, -across}, {along0, -across}, {along0, across}};
}

float churchSideLength(glm::vec2 a, glm::vec2 b) { return std::sqrt((b - a).x * (b - a).x + (b - a).y * (b - a).y); }

// ---------------------------------------------------------------------------
// [SECTION] Nave and tower
// ---------------------------------------------------------------------------

// The church's measures, in its own frame.
struct ChurchShape {
    float g = 0.0f;      // long half-length
    float h = 0.0f;      // half span
    float walls = 0.0f;  // nave walls' height H
    float rise = 0.0f;   // nave roof rise 1.15 h
    float ridge = 0.0f;  // R
    float tower = 0.0f;  // the tower's side T
    float start = 0.0f;  // the tower's first end along
    float top = 0.0f;    // the tower's top J
};

struct ChurchMaterials {
    TownMaterial nave, plain, roof, soffit, cornice;
};

void buildChurchNave(const ChurchFrame& f, const ChurchShape& c, const ChurchMaterials& m) {
    const float                    g = c.g, h = c.h, H = c.walls, R = c.ridge;
    const std::array<glm::vec2, 5> ring = churchRing(-g, g, h);
    for (size_t i = 0; i < 4; ++i) {
        const float bays = float(roundToInt(churchSideLength(ring[i], ring[i + 1]) / 3.0f));
        f.wall(ring[i], ring[i + 1], 0.0f, H, bays * 3.0f / 12.0f, 0.0f, i % 2 == 0 ? m.nave : m.plain);
    }

    // The slope of rise 1.15 over 1 run on 0.3 m past the walls: eaves 0.345 m lower.
    const float eaves = H - 0.345f;
    const float end = g + 0.2f;
    const float top = (R - eaves) / (c.rise / std::sqrt(c.rise * c.rise + h * h)) / 6.0f;
    for (const float s : {1.0f, -1.0f})
        f.polygon<4>({0.0f, 1.0f, 0.0f},
                     {glm::vec3(-end, eaves, s * (h + 0.3f)), {end, eaves, s * (h + 0.3f)}, {end, R, 0.0f},
                      {-end, R, 0.0f}},
                     {glm::vec2(-end / 12.0f, 0.0f), {end / 12.0f, 0.0f}, {end / 12.0f, top}, {-end / 12.0f, top}},
                     m.roof);
    for (const float s : {-1.0f, 1.0f})
        f.polygon<3>({s, 0.0f, 0.0f}, {glm::vec3(s * g, H, -h), {s * g, H, h}, {s * g, R, 0.0f}},
                     {glm::vec2(0.0f, 0.0f), {2.0f * h / 12.0f, 0.0f}, {h / 12.0f, -c.rise / 6.0f}}, m.plain);
    for (const float s : {1.0f, -1.0f}) {
        const float in = s * h, out = s * (h + 0.3f);
        f.polygon<4>({0.0f, -1.0f, 0.0f},
                     {glm::vec3(-end, eaves, in), {end, eaves, in}, {end, eaves, out}, {-end, eaves, out}},
                     {glm::vec2(-end / 12.0f, in / 6.0f), {end / 12.0f, in / 6.0f}, {end / 12.0f, out / 6.0f},
                      {-end / 12.0f, out / 6.0f}},
                     m.soffit);
    }
}

void buildChurchTower(const ChurchFrame& f, const ChurchShape& c, const ChurchMaterials& m, uint32_t& state,
                      float copperShare) {
    const float                    T = c.tower, a = c.start, J = c.top;
    const float                    K = J - 4.0f;  // the belfry stage from here up
    const std::array<glm::vec2, 5> ring = churchRing(a, a + T, T / 2.0f);
    const float                    u = float(std::max(1, roundToInt(T / 3.0f))) * 3.0f / 12.0f;
    for (size_t i = 0; i < 4; ++i) {
        f.wall(ring[i], ring[i + 1], 0.0f, K, u, 0.0f, m.plain);
        // The belfry shows the texture's upper storey: v 0.85 at K up to 0.1833 at J.
        f.wall(ring[i], ring[i + 1], K, J, u / 2.0f, J - 4.9f, m.nave);
    }

    // Both draws are always made: the spire's height first, then copper.
    const float        apexY = nextDraw(state) < 0.6f ? J + 2.2f * T : J + 0.25f * T;
    const bool         copper = nextDraw(state) < copperShare;
    const TownMaterial spire{m.roof.layer, copper ? glm::vec3(0.45f, 0.62f, 0.55f) : m.roof.colour};
    const glm::vec3    apex(a + T / 2.0f, apexY, 0.0f);
    for (size_t i = 0; i < 4; ++i) {
        const glm::vec2 p = ring[i], q = ring[i + 1];
        const glm::vec2 out = (p + q) / 2.0f - glm::vec2(apex.x, apex.z);
        f.polygon<3>({out.x, 0.0f, out.y}, {glm::vec3(p.x, J, p.y), {q.x, J, q.y}, apex},
                     {glm::vec2(0.0f, 0.0f), {T / 2.0f / 12.0f, 0.0f}, {T / 4.0f / 12.0f, 0.4f}}, spire);
    }

    const glm::vec3 c0 = f.put(a - 0.15f, J - 0.3f, -(T / 2.0f + 0.15f));
    const glm::vec3 c1 = f.put(a + T + 0.15f, J, T / 2.0f + 0.15f);
    f.builder->addBox(glm::min(c0, c1), glm::max(c0, c1), m.cornice, kAllFaces);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Church
// ---------------------------------------------------------------------------

void buildChurch(TownBuildContext& context, uint32_t& state, int32_t roofFacade, glm::vec3 roofColour,
                 glm::vec3 wallColour) {
    TownMeshBuilder& builder = *context.builder;
    builder.detail = false;
    const ChurchFrame f{&builder, context.W >= context.D};

    ChurchShape c;
    c.g = std::max(context.W, context.D);
    c.h = std::min(context.W, context.D);
    c.walls = std::max(6.0f, context.E);
    c.rise = 1.15f * c.h;
    c.ridge = c.walls + c.rise;
    c.tower = std::clamp(2.0f * c.h, 3.5f, 7.0f);
    c.start = f.alongX ? c.g - c.tower : -c.g;
    c.top = 0.9f * c.tower + c.ridge;

    const int32_t   church = context.kit->Church;
    const int32_t   plain = plainFacade(*context.settings, church);  // the Church facade itself when it has none
    ChurchMaterials m;
    m.nave = {church, wallColour};
    m.plain = {plain, wallColour};
    m.roof = {roofFacade, roofColour};
    m.soffit = {context.kit->Concrete, glm::vec3(0.5f)};
    m.cornice = {plain, wallColour * 0.85f};

    buildChurchNave(f, c, m);
    buildChurchTower(f, c, m, state, context.kit->CopperSpires);
}

}  // namespace bkn
