// Boundary strips and sea walls.
//
// Index of this file:
// [SECTION] Strip profile
// [SECTION] Boundary strips
// [SECTION] Sea walls

#include "town/boundary_strips.h"

#include "base/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// Ground profile samples along a strip, metres apart at most.
constexpr float kStripSampleSpacing = 2.5f;
// How far the simplified profile may stray from a dropped sample.
constexpr float kStripTolerance = 0.06f;
// Faces reach this far into the ground so that no gap shows on a slope.
constexpr float kStripFooting = 0.3f;
// Sea wall faces from the line: the thick side towards the water.
constexpr float kSeaFace = 2.6f;
constexpr float kLandFace = 0.6f;
// Overhang of the coping beyond both wall faces, closed from below by its own underside.
constexpr float kCopingOut = 0.15f;
// The walkway lies this far above the top of the stone.
constexpr float kCopingHeight = 0.25f;

// ---------------------------------------------------------------------------
// [SECTION] Strip profile
// ---------------------------------------------------------------------------

// The ground under a strip: n + 1 samples at distances i L / n.
struct StripProfile {
    // Metres from the start of the strip; entry i belongs to the same sample as ground[i].
    std::vector<float> along;
    std::vector<float> ground;
};

// The samples kept: the first, then from each kept one the farthest that
// leaves every sample between within the tolerance of the straight line.
std::vector<size_t> keptProfileSamples(const StripProfile& profile, bool keepAll) {
    // Needs at least one sample, since size() - 1 would wrap on an empty profile. The caller
    // always passes two or more.
    const size_t        n = profile.ground.size() - 1;
    std::vector<size_t> kept{0};
    if (keepAll) {
        for (size_t i = 1; i <= n; ++i) kept.push_back(i);
        return kept;
    }
    const std::vector<float>& g = profile.ground;
    for (size_t a = 0; a < n;) {
        // The next sample fits by itself, having none in between, so every round advances and the
        // walk always ends on sample n. The strip therefore keeps its full length.
        size_t b = a + 1;
        for (size_t candidate = a + 2; candidate <= n; ++candidate) {
            bool fits = true;
            for (size_t i = a + 1; i < candidate && fits; ++i) {
                // With heights 0, 0.05 and 0.2 the line passes sample 1 at 0.1; the stray of 0.05
                // is within 0.06 and sample 1 is dropped. At height 0 it would stray 0.1 and be
                // kept.
                const float line = g[a] + (g[candidate] - g[a]) * float(i - a) / float(candidate - a);
                fits = std::abs(g[i] - line) <= kStripTolerance;
            }
            // The search stops at the first candidate that fails, even if one farther on would fit
            // again.
            if (!fits) break;
            b = candidate;
        }
        kept.push_back(b);
        a = b;
    }
    return kept;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Boundary strips
// ---------------------------------------------------------------------------

void buildBoundaryStrip(TownBuildContext& context, float x0, float z0, float x1, float z1, float height, float width,
                        const TownMaterial& faces, const TownMaterial& top, float taper) {
    const glm::vec2 start{x0, z0};
    const glm::vec2 line = glm::vec2(x1, z1) - start;
    const float     L = glm::length(line);
    // Written as a negation so that a NaN length returns too. It also keeps the division by L away
    // from zero.
    if (!(L >= 0.3f)) return;
    const glm::vec2 d = line / L;
    // The direction turned a quarter: d = (1, 0) gives p = (0, 1) in x and z. Side offsets below
    // are metres along p.
    const glm::vec2 p{-d.y, d.x};
    const float     H = height;
    const float     h0 = width / 2.0f;
    // Half widths at foot and top: width 0.4 with taper 0.05 gives 0.2 and 0.15. The floor of 1 cm
    // stops a large taper from crossing the two faces over.
    const float     h1 = std::max(h0 - taper, 0.01f);

    const float   sections = std::ceil(L / kStripSampleSpacing);
    // A 6 m line gives ceil(2.4) = 3 sections of 2 m. At least one is kept, because n divides
    // below.
    const int32_t n = std::max(1, truncateHeld(sections));
    StripProfile  profile;
    profile.along.reserve(size_t(n) + 1);
    profile.ground.reserve(size_t(n) + 1);
    for (int32_t i = 0; i <= n; ++i) {
        const float     a = float(i) * L / float(n);
        const glm::vec2 at = start + d * a;
        profile.along.push_back(a);
        profile.ground.push_back(context.groundAt(at.x, at.y));
    }
    TownMeshBuilder& builder = *context.builder;
    // Near a footprint every sample stays, so that the triangles the exclusion drops follow it closely.
    const bool keepAll = builder.nearExclusion(std::min(x0, x1) - h0, std::min(z0, z1) - h0, std::max(x0, x1) + h0,
                                               std::max(z0, z1) + h0);
    const std::vector<size_t> kept = keptProfileSamples(profile, keepAll);

    // uvOrigin belongs to the shared builder, so it is zeroed only while this strip is built and
    // put back at the end. A return added in between would have to restore it as well.
    const glm::vec2 keptOrigin = builder.uvOrigin;
    builder.uvOrigin = {0.0f, 0.0f};
    const auto point = [&](size_t i, float side) { return start + d * profile.along[i] + p * side; };

    // Faces, each side wound to face away from the line.
    for (const float s : {1.0f, -1.0f}) {
        // Square to the leaning face, which moves inward by h0 - h1 while rising H +
        // kStripFooting; swapping the two amounts gives the normal. Without taper it is level. It
        // is not of unit length here.
        const glm::vec3 normal{s * p.x * (H + kStripFooting), h0 - h1, s * p.y * (H + kStripFooting)};
        uint32_t        previous = 0;
        for (size_t k = 0; k < kept.size(); ++k) {
            const size_t    i = kept[k];
            const float     g = profile.ground[i];
            const glm::vec2 foot = point(i, s * h0);
            const glm::vec2 head = point(i, s * h1);
            // One unit of u is 12 m. The sign flips with the side because the strip runs the other
            // way when seen from there, and the texture would otherwise appear mirrored.
            const float     u = s * profile.along[i] / 12.0f;
            // v falls from (H + 0.5) / 6 at the foot to 0.2 / 6 at the top, a span of (H + 0.3) /
            // 6. That is the face's height with its footing, at 6 m per unit.
            const uint32_t  bottom = builder.addVertex({foot.x, g - kStripFooting, foot.y}, normal,
                                                      {u, (H + 0.5f) / 6.0f}, faces);
            builder.addVertex({head.x, g + H, head.y}, normal, {u, 0.2f / 6.0f}, faces);
            if (k > 0) {
                // Each sample adds its bottom vertex and then its top one, so the top index is
                // always bottom + 1. Adding a vertex between those two calls would break this.
                const uint32_t b0 = previous, t0 = previous + 1, b1 = bottom, t1 = bottom + 1;
                // The sides mirror each other, so one order of corners would turn one of them
                // inward. For s = 1 and d along +x, b0, b1, t1 runs counter-clockwise seen from
                // +z, which is the +p side.
                if (s > 0.0f) {
                    builder.addTriangle(b0, b1, t1);
                    builder.addTriangle(b0, t1, t0);
                } else {
                    builder.addTriangle(b0, t1, b1);
                    builder.addTriangle(b0, t0, t1);
                }
            }
            previous = bottom;
        }
    }

    // Fences are too thin for a top or ends.
    if (width >= 0.1f) {
        uint32_t previous = 0;
        for (size_t k = 0; k < kept.size(); ++k) {
            const size_t    i = kept[k];
            const float     g = profile.ground[i];
            const float     u = profile.along[i] / 12.0f;
            // The top spans the tapered half width h1, so its edges meet the heads of both faces.
            // It has vertices of its own because its normal points straight up.
            const glm::vec2 left = point(i, h1);
            const glm::vec2 right = point(i, -h1);
            const uint32_t  first = builder.addVertex({left.x, g + H, left.y}, {0, 1, 0}, {u, 0.0f}, top);
            builder.addVertex({right.x, g + H, right.y}, {0, 1, 0}, {u, width / 6.0f}, top);
            if (k > 0) {
                const uint32_t l0 = previous, r0 = previous + 1, l1 = first, r1 = first + 1;
                // Right, left, next left runs counter-clockwise seen from above, so the top faces
                // up.
                builder.addTriangle(r0, l0, l1);
                builder.addTriangle(r0, l1, r1);
            }
            previous = first;
        }

        // End caps; u runs across in metres, so the tapered top takes its share.
        const float vBottom = (H + 0.5f) / 6.0f, vTop = 0.2f / 6.0f;
        // Only the first and last samples get a cap; they always differ, as there is at least one
        // section.
        for (const size_t i : {size_t(0), profile.ground.size() - 1}) {
            const float                    g = profile.ground[i];
            // The start cap looks back along the line, the end cap forward.
            const float                    outward = i == 0 ? -1.0f : 1.0f;
            const glm::vec2                fl = point(i, h0), fr = point(i, -h0);
            const glm::vec2                hl = point(i, h1), hr = point(i, -h1);
            const std::array<glm::vec3, 4> corners = {glm::vec3(fl.x, g - kStripFooting, fl.y),
                                                      glm::vec3(fr.x, g - kStripFooting, fr.y),
                                                      glm::vec3(hr.x, g + H, hr.y), glm::vec3(hl.x, g + H, hl.y)};
            // In the order of the corners: foot left, foot right, head right, head left. With
            // width 0.4 and taper 0.05 the foot runs from 0 to 0.4 m and the head from 0.05 to
            // 0.35 m, each divided by 12.
            const std::array<glm::vec2, 4> uvs = {glm::vec2(0.0f, vBottom), glm::vec2(width / 12.0f, vBottom),
                                                  glm::vec2((h0 + h1) / 12.0f, vTop),
                                                  glm::vec2((h0 - h1) / 12.0f, vTop)};
            builder.addPolygonFacing({d.x * outward, 0.0f, d.y * outward}, corners, uvs, faces);
        }
    }
    builder.uvOrigin = keptOrigin;
}

// ---------------------------------------------------------------------------
// [SECTION] Sea walls
// ---------------------------------------------------------------------------

void buildSeaWall(TownBuildContext& context, float x0, float z0, float x1, float z1, float height) {
    const glm::vec2 line = glm::vec2(x1, z1) - glm::vec2(x0, z0);
    const float     L = glm::length(line);
    if (!(L >= 0.3f)) return;
    const glm::vec2 d = line / L;
    const glm::vec2 p{-d.y, d.x};
    // A metre past each end, so that the wall meets the next one without a gap.
    const glm::vec2 start = glm::vec2(x0, z0) - d;
    const float     length = L + 2.0f;
    // A 10 m line becomes 12 m long and gets ceil(4.8) = 5 sections of 2.4 m.
    const int32_t   k = std::max(1, truncateHeld(std::ceil(length / kStripSampleSpacing)));

    TownMeshBuilder& builder = *context.builder;
    // Detail is switched off on the shared builder for the whole wall and restored after the last
    // section.
    const bool       keptDetail = builder.detail;
    builder.detail = false;
    const TownMaterial stone{plainFacade(*context.settings, context.kit->Church), {0.95f, 0.9f, 0.8f}};
    const TownMaterial coping{context.kit->Concrete, glm::vec3(0.78f)};
    const glm::vec3    up{0.0f, 1.0f, 0.0f};

    // Each section is a level block shaped by one row of ground samples across its middle, so on
    // uneven ground the wall climbs in steps instead of sloping.
    for (int32_t section = 0; section < k; ++section) {
        const float     a0 = float(section) * length / float(k);
        const float     a1 = float(section + 1) * length / float(k);
        const glm::vec2 middle = start + d * ((a0 + a1) / 2.0f);
        std::array<float, 9> ground{};  // at -4 .. 4 m to the side
        for (int32_t o = -4; o <= 4; ++o) {
            const glm::vec2 at = middle + p * float(o);
            ground[size_t(o + 4)] = context.groundAt(at.x, at.y);
        }
        float T = -1e30f, U = 1e30f;
        for (int32_t o = -4; o <= 4; ++o) {
            // The top counts from the highest ground within 3 m, the bottom from the lowest within
            // 4 m. Ground between 2 and -1 with a height of 1 gives T = 3 and U = -1.6.
            if (std::abs(o) <= 3) T = std::max(T, ground[size_t(o + 4)]);
            U = std::min(U, ground[size_t(o + 4)]);
        }
        T += height;
        U -= 0.6f;
        // The sea lies where the ground 3 m out is lower; +p on a tie.
        const float     sea = ground[size_t(4 - 3)] < ground[size_t(4 + 3)] ? -1.0f : 1.0f;
        // Chosen anew for each section, so the thick side follows the ground there and not the
        // direction in which the line was given.
        const glm::vec2 seaSide = p * sea;
        // Measured from the start of the whole wall, so the texture carries on from one section to
        // the next.
        const float     u0 = a0 / 12.0f, u1 = a1 / 12.0f;
        const glm::vec2 from = start + d * a0, to = start + d * a1;
        const auto at = [](glm::vec2 q, float y) { return glm::vec3(q.x, y, q.y); };

        // Side 1 is towards the sea and -1 towards the land; the same corners serve both, only
        // mirrored and at a different distance from the line.
        for (const float side : {1.0f, -1.0f}) {
            const glm::vec2 out = seaSide * side;
            const glm::vec3 outward{out.x, 0.0f, out.y};
            const float     face = side > 0.0f ? kSeaFace : kLandFace;
            const float     lip = face + kCopingOut;
            const std::array<glm::vec3, 4> wall = {at(from + out * face, U), at(to + out * face, U),
                                                   at(to + out * face, T), at(from + out * face, T)};
            // v is 0 at the top and grows downward by one per 6 m, so the pattern hangs from the
            // top whatever the depth of the foot.
            const std::array<glm::vec2, 4> wallUvs = {glm::vec2(u0, (T - U) / 6.0f), glm::vec2(u1, (T - U) / 6.0f),
                                                      glm::vec2(u1, 0.0f), glm::vec2(u0, 0.0f)};
            builder.addPolygonFacing(outward, wall, wallUvs, stone);

            const float                    topAt = T + kCopingHeight;
            const std::array<glm::vec3, 4> strip = {at(from + out * lip, T), at(to + out * lip, T),
                                                    at(to + out * lip, topAt), at(from + out * lip, topAt)};
            const std::array<glm::vec2, 4> stripUvs = {glm::vec2(u0, 0.05f), glm::vec2(u1, 0.05f),
                                                       glm::vec2(u1, 0.0f), glm::vec2(u0, 0.0f)};
            builder.addPolygonFacing(outward, strip, stripUvs, coping);

            // Fills the 15 cm between the wall face and the coping's lip, which would otherwise be
            // open when seen from below.
            const std::array<glm::vec3, 4> underside = {at(from + out * face, T), at(to + out * face, T),
                                                        at(to + out * lip, T), at(from + out * lip, T)};
            const std::array<glm::vec2, 4> undersideUvs = {glm::vec2(u0, 0.0f), glm::vec2(u1, 0.0f),
                                                           glm::vec2(u1, kCopingOut / 6.0f),
                                                           glm::vec2(u0, kCopingOut / 6.0f)};
            builder.addPolygonFacing(-up, underside, undersideUvs, coping);
        }

        const float                    walkwayAt = T + kCopingHeight;
        // Lip to lip the walkway is 2.75 + 0.75 = 3.5 m wide, joining the upper edges of both
        // coping strips.
        const float                    seaLip = kSeaFace + kCopingOut, landLip = kLandFace + kCopingOut;
        const std::array<glm::vec3, 4> walkway = {at(from + seaSide * seaLip, walkwayAt),
                                                  at(to + seaSide * seaLip, walkwayAt),
                                                  at(to - seaSide * landLip, walkwayAt),
                                                  at(from - seaSide * landLip, walkwayAt)};
        const std::array<glm::vec2, 4> walkwayUvs = {glm::vec2(u0, 0.0f), glm::vec2(u1, 0.0f), glm::vec2(u1, 0.25f),
                                                     glm::vec2(u0, 0.25f)};
        builder.addPolygonFacing(up, walkway, walkwayUvs, coping);

        // End caps across the wall, out of its two ends.
        for (const bool first : {true, false}) {
            // Only the start of the first section and the end of the last are capped; with a
            // single section both caps fall on it.
            if ((first && section != 0) || (!first && section != k - 1)) continue;
            const glm::vec2                end = first ? from : to;
            const glm::vec3                outward = first ? glm::vec3(-d.x, 0.0f, -d.y) : glm::vec3(d.x, 0.0f, d.y);
            // The line is not the middle of the wall, so the cap reaches 2.6 m to the sea side and
            // 0.6 m to the land side.
            const glm::vec2                seaEdge = end + seaSide * kSeaFace, landEdge = end - seaSide * kLandFace;
            const float                    across = (kSeaFace + kLandFace) / 12.0f;
            const std::array<glm::vec3, 4> cap = {at(seaEdge, U), at(landEdge, U), at(landEdge, T), at(seaEdge, T)};
            const std::array<glm::vec2, 4> capUvs = {glm::vec2(0.0f, (T - U) / 6.0f), glm::vec2(across, (T - U) / 6.0f),
                                                     glm::vec2(across, 0.0f), glm::vec2(0.0f, 0.0f)};
            builder.addPolygonFacing(outward, cap, capUvs, stone);
        }
    }
    builder.detail = keptDetail;
}

}  // namespace bkn
