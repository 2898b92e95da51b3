// Bridge span meshes.
//
// Index of this file:
// [SECTION] Materials and the ramp rule
// [SECTION] Deck frames, ground and piers
// [SECTION] Deck and edges
// [SECTION] Stone arches
// [SECTION] Steel trusses
// [SECTION] Concrete piers
// [SECTION] Timber trestles
// [SECTION] buildSpanMesh

#include "town/bridge_spans.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "terrain/terrain.h"

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Materials and the ramp rule
// ---------------------------------------------------------------------------

struct BridgeLook {
    // Kind of the deck slabs only; parapets, rails and the structure beneath choose their own
    // kinds.
    int32_t deckKind;
    float   thickness;  // of the deck, metres
};

// The thickness set here fixes the underside of the deck, from which every support below measures
// its top: a stone deck at height 6.0 has its underside at 5.1, a timber one at 5.5.
BridgeLook bridgeLookOf(BridgeMaterial material) {
    switch (material) {
        case BridgeMaterial::Stone:    return {kRoadStone, 0.9f};
        case BridgeMaterial::Steel:    return {kRoadConcrete, 1.1f};
        case BridgeMaterial::Concrete: return {kRoadConcrete, 1.1f};
        case BridgeMaterial::Timber:   return {kRoadTimber, 0.5f};
    }
    // Reached only by a value outside the enumerators. The other switches on the material match
    // nothing for it, so such a bridge gets bare slabs without edges or supports.
    return {kRoadStone, 0.9f};
}

constexpr glm::vec3 kSpanUp(0.0f, 1.0f, 0.0f);
constexpr glm::vec4 kSpanWhite(1.0f);
constexpr glm::vec4 kSteelColour(0.24f, 0.31f, 0.27f, 1.0f);

// A deck whose underside stands higher than this (world height) on a span
// raised over water gets no support there: the ramps lift it clear for boats.
constexpr float kRampSupportLimit = 3.8f;

// Arches spring from no lower than the floor the erosion leaves, however deep the water.
constexpr float kArchGroundFloor = -1.2f;

// Both conditions must hold to refuse a support. With a 0.9 m deck on a raised span, a height of
// 4.5 leaves the underside at 3.6 and keeps its pier, while 5.0 leaves it at 4.1 and loses it.
// With boatRaise at 0 the height does not matter.
bool spanSupportAllowed(const SpanMeshContext& context, float d) {
    return !(context.span.boatRaise > 0.0f && context.span.heightAt(d) - context.thickness > kRampSupportLimit);
}

// The whole number nearest to x, halves away from zero; held to a sane count.
int32_t spanNearest(float x) { return static_cast<int32_t>(std::clamp(std::round(x), -100000.0f, 100000.0f)); }
// Clamped before the cast because converting a float beyond the range of int32_t is undefined. 41
// m over 40 m bays gives 1.025 and so 2.
int32_t spanCeil(float x) { return static_cast<int32_t>(std::clamp(std::ceil(x), -100000.0f, 100000.0f)); }

// Keeps x and z and replaces the height, which lets a box be centred halfway between its own top
// and bottom.
glm::vec3 spanAt(const glm::vec3& p, float y) { return {p.x, y, p.z}; }

// ---------------------------------------------------------------------------
// [SECTION] Deck frames, ground and piers
// ---------------------------------------------------------------------------

float lowestGroundAcross(const Terrain& terrain, const DeckFrame& frame, float halfWidth) {
    // Samples the centre and both edges and takes the lowest, so on a cross slope a support is
    // sized for its downhill side.
    const glm::vec3 left = frame.point - frame.side * halfWidth, right = frame.point + frame.side * halfWidth;
    return std::min({terrain.groundHeightAt(frame.point.x, frame.point.z), terrain.groundHeightAt(left.x, left.z),
                     terrain.groundHeightAt(right.x, right.z)});
}

DeckFrame spanFrame(const SpanMeshContext& context, float d) {
    return deckFrameAt(context.points, context.distances, context.span, d);
}

}  // namespace

// The distances must ascend, because the segment is found by binary search. Distances before the
// first point or past the last give the end points, though the height still comes from the span at
// d itself.
DeckFrame deckFrameAt(std::span<const MapPoint> points, std::span<const float> distances, const SpanProfile& span,
                      float d) {
    DeckFrame    frame;
    const float  y = span.heightAt(d);
    const size_t n = std::min(points.size(), distances.size());
    // With no points, or just one, there is no direction to derive, so the frame keeps its default
    // forward and side.
    if (n == 0) {
        frame.point = {0.0f, y, 0.0f};
        return frame;
    }
    if (n == 1) {
        frame.point = {points[0].x, y, points[0].z};
        return frame;
    }
    // The first segment whose end lies at or past d, at most the last one.
    const auto   end = std::lower_bound(distances.begin() + 1, distances.begin() + static_cast<ptrdiff_t>(n), d);
    // The search starts at the second entry, so the subtraction cannot go below 0, and the cap
    // keeps i + 1 inside the list. With distances 0, 2, 4, 5, d = 3 finds entry 2, so i = 1 and t
    // = 0.5; d = 9 finds the end, so i is held to 2 and t to 1.
    const size_t i = std::min(static_cast<size_t>(end - distances.begin()) - 1, n - 2);
    const MapPoint a = points[i], b = points[i + 1];
    // The lower bound on the length avoids a division by zero where two points share one distance.
    const float    t = std::clamp((d - distances[i]) / std::max(0.0001f, distances[i + 1] - distances[i]), 0.0f, 1.0f);
    frame.point = {a.x + (b.x - a.x) * t, y, a.z + (b.z - a.z) * t};
    // The tiny offset gives coincident points a direction, as normalizing a zero vector would
    // yield NaN and spread it to every box placed on the frame.
    const glm::vec2 f = glm::normalize(glm::vec2(b.x - a.x + 0.00001f, b.z - a.z + 0.00001f));
    frame.forward = {f.x, 0.0f, f.y};
    frame.side = {f.y, 0.0f, -f.x};
    return frame;
}

float groundUnderDeck(const Terrain& terrain, const DeckFrame& frame, float halfWidth) {
    // The 1.5 m sinks the foot into the ground, so callers must not subtract a burial depth of
    // their own.
    return lowestGroundAcross(terrain, frame, halfWidth) - 1.5f;
}

// Makes one upright box from the deck's underside down into the ground. It stays vertical even
// where the deck slopes, and it does nothing where supports are refused.
void addPier(const SpanMeshContext& context, float distance, float length, int32_t kind, float widthFactor) {
    if (!spanSupportAllowed(context, distance)) return;
    const DeckFrame p = spanFrame(context, distance);
    const float     top = p.point.y - context.thickness;
    const float     bottom = groundUnderDeck(context.terrain, p, context.deckHalfWidth);
    // The height includes the 1.5 m below ground, so a pier is dropped only where the underside
    // lies more than 1.2 m under the lowest ground, as it can where the deck runs into a bank.
    if (top - bottom < 0.3f) return;
    // The box takes half extents along forward, up and side, so a length of 2.2 is passed as 1.1.
    // A width factor of 1.05 lets the pier stand out 5 % beyond the deck on each side.
    emitBox(context.set, kind, spanAt(p.point, (top + bottom) / 2.0f), {p.forward, kSpanUp, p.side},
            {length / 2.0f, (top - bottom) / 2.0f, widthFactor * context.deckHalfWidth}, kSpanWhite);
}

// With the underside at 6, the ground at 0 and a 14 m bay, the rise is 5.4, under the limit of
// 6.3. A 10 m bay cuts it to 4.5, and a 1 m bay gives 0.45 although the lower bound is 0.5.
float archRise(float underside, float ground, float bayLength) {
    // Not std::clamp: in a bay under 1.11 m the bounds cross, and the bay's own limit wins.
    return std::min(std::max(underside - ground - 0.6f, 0.5f), 0.45f * bayLength);
}

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Deck and edges
// ---------------------------------------------------------------------------

// Slabs of 2 m (the last one shorter) that tilt with the height line, each
// 5 cm longer at both ends than its stretch so that neighbours overlap.
void emitSpanDeck(const SpanMeshContext& context, BridgeMaterial material, int32_t deckKind) {
    RoadMeshSet& set = context.set;
    const float  th = context.thickness, hw = context.deckHalfWidth;
    const float  start = context.span.from, end = context.span.to;
    for (int32_t k = 0;; ++k) {
        const float s = start + 2.0f * static_cast<float>(k);
        // Drops a remainder of 1 cm or less, which would make a degenerate slab. A 7 m span gets
        // slabs at 0, 2, 4 and 6, the last 1 m long.
        if (!(s < end - 0.01f)) break;
        // Both ends take their height from the span, so the slab is a straight chord of the height
        // line and neighbours share their end points.
        const glm::vec3 a = spanFrame(context, s).point, b = spanFrame(context, std::min(s + 2.0f, end)).point;
        const glm::vec3 f = glm::normalize(b - a + glm::vec3(0.00001f, 0.0f, 0.0f));
        // This side is horizontal and points opposite to DeckFrame::side. That makes no difference
        // here, because the edges are built for both signs.
        const glm::vec3 side = glm::normalize(glm::cross(f, kSpanUp));
        // Perpendicular to the tilted slab and pointing up. Parapets and posts are raised along
        // it, so they lean with the slope instead of standing plumb.
        const glm::vec3 n = glm::cross(side, f);
        const float     F = glm::length(b - a) / 2.0f + 0.05f;
        const glm::vec3 mid = (a + b) * 0.5f;
        // The centre lies half a thickness below the chord because the height line is the top of
        // the deck, not its middle.
        emitBox(set, deckKind, mid - n * (th / 2.0f), {f, n, side}, {F, th / 2.0f, hw}, kSpanWhite);
        for (const float k2 : {-1.0f, 1.0f}) {
            // Centre line of the edge pieces, 0.2 m in from the rim. The stone parapet is 0.22 m
            // to each side of it, so its outer face stands 2 cm proud of the slab.
            const glm::vec3 e = mid + side * ((hw - 0.2f) * k2);
            switch (material) {
                case BridgeMaterial::Stone:
                    emitBox(set, kRoadStone, e + n * 0.5f, {f, n, side}, {F, 0.5f, 0.22f}, kSpanWhite);
                    break;
                case BridgeMaterial::Concrete:
                    emitBox(set, kRoadConcrete, e + n * 0.45f, {f, n, side}, {F, 0.45f, 0.15f}, kSpanWhite);
                    break;
                case BridgeMaterial::Steel:
                    emitBeam(set, kRoadColourOnly, e + n - f * F, e + n + f * F, 0.08f, kSteelColour);
                    // One post at the middle of each slab, which spaces posts 2 m apart except at
                    // a shorter last slab. The rail runs the slab's full overlapped length, so it
                    // shows no gaps.
                    emitBeam(set, kRoadColourOnly, e, e + n * 1.05f, 0.08f, kSteelColour);
                    break;
                case BridgeMaterial::Timber:
                    emitBeam(set, kRoadTimber, e + n * 0.95f - f * F, e + n * 0.95f + f * F, 0.15f, kSpanWhite);
                    emitBeam(set, kRoadTimber, e, e + n, 0.18f, kSpanWhite);
                    break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Stone arches
// ---------------------------------------------------------------------------

// Bays of about 14 m on piers; each bay's spandrel, between an elliptic arch
// and the deck, is filled with 1.04 m blocks at 1 m steps.
void emitStoneArches(const SpanMeshContext& context) {
    const float   start = context.span.from, t = context.span.to - context.span.from;
    const float   th = context.thickness, hw = context.deckHalfWidth;
    // 30 m gives 2.14 and so 2 bays of 15 m. 6 m rounds to 0, which the lower bound turns into a
    // single bay without piers.
    const int32_t bays = std::max(1, spanNearest(t / 14.0f));
    const float   L = t / static_cast<float>(bays);
    for (int32_t k = 1; k < bays; ++k) addPier(context, start + static_cast<float>(k) * L, 2.2f, kRoadStone, 1.05f);
    for (int32_t k = 0; k < bays; ++k) {
        const float s0 = start + static_cast<float>(k) * L;
        // Uses the same test as addPier, so a bay is left open when the joint at either end is
        // refused a pier, and no masonry hangs beside it.
        if (!spanSupportAllowed(context, s0) || !spanSupportAllowed(context, s0 + L)) continue;
        const DeckFrame p = spanFrame(context, s0 + L / 2.0f);
        const float     U = p.point.y - th;
        const float     G = std::max(kArchGroundFloor, lowestGroundAcross(context.terrain, p, hw));
        const float     rise = archRise(U, G, L);
        // Puts the crown 0.6 m under the deck at mid-bay. With U = 6, G = 0 and L = 14 the arch
        // springs from 0; with L = 10 the smaller rise lifts the springing to 0.9.
        const float     springing = U - 0.6f - rise;
        if (!(L > 0.5f)) continue;
        for (int32_t m = 0;; ++m) {
            const float along = 0.5f + static_cast<float>(m);
            if (!(along < L)) break;
            // Maps the bay to -1 to 1 for the ellipse. With L = 14, rise 5.4 and springing 0, the
            // first block at 0.5 m has u = -0.93 and its arch at about 2.0; the one at 6.5 m
            // reaches about 5.39.
            const float     u = 2.0f * along / L - 1.0f;
            const float     y = springing + rise * std::sqrt(std::max(0.0f, 1.0f - u * u));
            const DeckFrame q = spanFrame(context, s0 + along);
            const float     top = q.point.y - th;
            // The arch is level, set from mid-bay, while the top follows the deck at each block.
            // On a slope the two can meet or cross, which would give a flat or inverted box.
            if (top - y < 0.05f) continue;
            emitBox(context.set, kRoadStone, spanAt(q.point, (y + top) / 2.0f), {q.forward, kSpanUp, q.side},
                    {0.52f, (top - y) / 2.0f, hw}, kSpanWhite);
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Steel trusses
// ---------------------------------------------------------------------------

// Bays of at most 40 m on piers, a truss on each edge with a top chord 5 m
// over the deck, and a cross beam over the deck at every panel.
void emitSteelTrusses(const SpanMeshContext& context) {
    RoadMeshSet&  set = context.set;
    const float   start = context.span.from, t = context.span.to - context.span.from;
    // Sets the trusses 0.1 m outside the rim of the deck.
    const float   plane = context.deckHalfWidth + 0.1f;
    // Rounded up, so no bay exceeds 40 m: 90 m makes 3 bays of 30 m.
    const int32_t bays = std::max(1, spanCeil(t / 40.0f));
    const float   L = t / static_cast<float>(bays);
    for (int32_t k = 1; k < bays; ++k) addPier(context, start + static_cast<float>(k) * L, 2.0f, kRoadConcrete, 0.9f);
    // At least two panels, because the top chord runs from the first apex to the last and would
    // have no length with only one. A 30 m bay gets 6 panels of 5 m.
    const int32_t panels = std::max(2, spanNearest(L / 5.0f));
    const float   p = L / static_cast<float>(panels), h = p / 2.0f;
    for (int32_t b = 0; b < bays; ++b) {
        const float s0 = start + static_cast<float>(b) * L;
        for (const float k : {-1.0f, 1.0f}) {
            // A point on the truss of side k, measured from the deck at that very distance, so
            // joints rise and fall with the span.
            const auto truss = [&](float d, float lift) {
                const DeckFrame f = spanFrame(context, d);
                return f.point + f.side * (plane * k) + kSpanUp * lift;
            };
            emitBeam(set, kRoadColourOnly, truss(s0, 0.2f), truss(s0 + L, 0.2f), 0.35f, kSteelColour);
            emitBeam(set, kRoadColourOnly, truss(s0 + h, 5.0f), truss(s0 + L - h, 5.0f), 0.35f, kSteelColour);
            for (int32_t j = 0; j < panels; ++j) {
                const float     panelStart = s0 + static_cast<float>(j) * p;
                const glm::vec3 apex = truss(panelStart + h, 5.0f);
                // Each panel is a pair of diagonals meeting at its apex, with no uprights. The
                // second one ends where the next panel's first one starts.
                emitBeam(set, kRoadColourOnly, truss(panelStart, 0.2f), apex, 0.25f, kSteelColour);
                emitBeam(set, kRoadColourOnly, apex, truss(s0 + static_cast<float>(j + 1) * p, 0.2f), 0.25f,
                         kSteelColour);
            }
        }
        for (int32_t j = 0; j < panels; ++j) {
            // The middle of a panel is where the apexes are, so each beam ties the two trusses
            // together at their top joints.
            const DeckFrame q = spanFrame(context, s0 + (static_cast<float>(j) + 0.5f) * p);
            const glm::vec3 over = spanAt(q.point, q.point.y + 5.0f);
            emitBeam(set, kRoadColourOnly, over + q.side * plane, over - q.side * plane, 0.2f, kSteelColour);
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Concrete piers
// ---------------------------------------------------------------------------

// A cap on two columns at the inner joints of bays of about 24 m.
void emitConcretePiers(const SpanMeshContext& context) {
    const float   start = context.span.from, t = context.span.to - context.span.from;
    const float   hw = context.deckHalfWidth;
    // Halves round up, so 60 m gives 2.5 and so 3 bays of 20 m. Under 36 m there is one bay and no
    // pier.
    const int32_t bays = std::max(1, spanNearest(t / 24.0f));
    for (int32_t k = 1; k < bays; ++k) {
        const float d = start + static_cast<float>(k) * t / static_cast<float>(bays);
        if (!spanSupportAllowed(context, d)) continue;
        const DeckFrame p = spanFrame(context, d);
        const float     U = p.point.y - context.thickness;
        // The cap is 1 m deep and touches the underside, so the columns start 1 m below it.
        emitBox(context.set, kRoadConcrete, spanAt(p.point, U - 0.5f), {p.forward, kSpanUp, p.side}, {0.9f, 0.5f, hw},
                kSpanWhite);
        for (const float k2 : {-1.0f, 1.0f}) {
            const glm::vec3 q = p.point + p.side * (0.55f * hw * k2);
            const float     top = U - 1.0f;
            // Each column reads the ground at its own foot, unlike addPier, so on a cross slope
            // the two differ in length.
            const float     bottom = context.terrain.groundHeightAt(q.x, q.z) - 1.5f;
            if (!(top - bottom > 0.2f)) continue;
            emitBox(context.set, kRoadConcrete, spanAt(q, (top + bottom) / 2.0f), {p.forward, kSpanUp, p.side},
                    {0.6f, (top - bottom) / 2.0f, 0.6f}, kSpanWhite);
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Timber trestles
// ---------------------------------------------------------------------------

// Bents of four posts about every 5 m, both span ends included; the outer
// posts splay, and tall bents get cross braces.
void emitTimberTrestles(const SpanMeshContext& context) {
    RoadMeshSet&  set = context.set;
    const float   start = context.span.from, t = context.span.to - context.span.from;
    const float   hw = context.deckHalfWidth;
    const int32_t bents = std::max(1, spanNearest(t / 5.0f));
    // Runs to bents inclusive, one more than the number of gaps: 12 m gives 2 gaps of 6 m and 3
    // bents.
    for (int32_t k = 0; k <= bents; ++k) {
        const float d = start + static_cast<float>(k) * t / static_cast<float>(bents);
        if (!spanSupportAllowed(context, d)) continue;
        const DeckFrame p = spanFrame(context, d);
        const float     U = p.point.y - context.thickness;
        const float     G = groundUnderDeck(context.terrain, p, hw);
        // H includes the 1.5 m below ground, and the limits and the lean below are measured on it.
        const float     H = U - G;
        if (H < 0.4f) continue;
        glm::vec3 feet[4], tops[4];
        for (int32_t j = 0; j < 4; ++j) {
            // Spreads the tops evenly at -0.85, -0.28, 0.28 and 0.85 of the half width.
            const float a = (2.0f * static_cast<float>(j) / 3.0f - 1.0f) * 0.85f * hw;
            // Only the feet of the outer posts move, outwards by 12 % of the height: 0.6 m for H =
            // 5.
            const float lean = j == 0 ? -0.12f * H : (j == 3 ? 0.12f * H : 0.0f);
            feet[j] = spanAt(p.point + p.side * (a + lean), G);
            tops[j] = spanAt(p.point + p.side * a, U);
            emitBeam(set, kRoadTimber, feet[j], tops[j], 0.32f, kSpanWhite);
        }
        // The beam across the post tops reaches 0.3 m past the outer ones and is raised 0.15 m
        // into the deck, so no gap shows beneath the slabs.
        emitBeam(set, kRoadTimber, tops[0] - p.side * 0.3f + kSpanUp * 0.15f, tops[3] + p.side * 0.3f + kSpanUp * 0.15f,
                 0.35f, kSpanWhite);
        // Because H counts the buried part, braces appear once the underside is more than 0.5 m
        // above the lowest ground.
        if (H > 2.0f) {
            emitBeam(set, kRoadTimber, feet[0] + kSpanUp * 0.6f, tops[3] - kSpanUp * 0.4f, 0.18f, kSpanWhite);
            emitBeam(set, kRoadTimber, feet[3] + kSpanUp * 0.6f, tops[0] - kSpanUp * 0.4f, 0.18f, kSpanWhite);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] buildSpanMesh
// ---------------------------------------------------------------------------

void buildSpanMesh(RoadMeshSet& set, const Terrain& terrain, const RoadPath& road, const SpanProfile& span,
                   std::span<const MapPoint> points, std::span<const float> distances) {
    const size_t n = std::min(points.size(), distances.size());
    // Written as a negation so that a NaN length is turned away as well.
    if (n < 2 || !(span.to - span.from > 0.0f)) return;
    const BridgeLook      look = bridgeLookOf(road.material);
    // Holds references and views, so it is valid only during this call. Both lists are cut to the
    // shorter one's length to keep points and distances paired.
    const SpanMeshContext context{set, terrain, span, points.first(n), distances.first(n), look.thickness,
                                  road.halfWidth() + 1.4f};
    emitSpanDeck(context, road.material, look.deckKind);
    switch (road.material) {
        case BridgeMaterial::Stone:    emitStoneArches(context); break;
        case BridgeMaterial::Steel:    emitSteelTrusses(context); break;
        case BridgeMaterial::Concrete: emitConcretePiers(context); break;
        case BridgeMaterial::Timber:   emitTimberTrestles(context); break;
    }
}

}  // namespace bkn
