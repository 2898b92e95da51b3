// The cursor kinds' strokes and their rasterisation.
//
// Index
// [SECTION] Stroke builders
// [SECTION] The kinds
// [SECTION] Distances
// [SECTION] Rasterising

#include "fx/cursors.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace bkn {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Stroke builders
//-----------------------------------------------------------------------------

constexpr glm::vec3 kCursorWhite{0.97f, 0.97f, 0.95f};
constexpr glm::vec3 kCursorGreen{0.36f, 0.93f, 0.36f};
constexpr glm::vec3 kCursorAmber{1.0f, 0.7f, 0.15f};
constexpr glm::vec3 kCursorRed{1.0f, 0.24f, 0.2f};
constexpr glm::vec3 kCursorOrange{1.0f, 0.5f, 0.15f};
constexpr glm::vec3 kCursorLightBlue{0.35f, 0.78f, 1.0f};
constexpr glm::vec3 kCursorYellow{1.0f, 0.86f, 0.25f};
constexpr glm::vec3 kCursorTan{0.86f, 0.66f, 0.3f};
constexpr glm::vec3 kCursorDarkBrown{0.45f, 0.3f, 0.12f};
constexpr glm::vec3 kCursorGold{0.95f, 0.78f, 0.25f};
constexpr glm::vec3 kCursorTeal{0.3f, 0.9f, 0.8f};
constexpr glm::vec3 kCursorDarkTeal{0.05f, 0.3f, 0.27f};
constexpr glm::vec3 kCursorLavender{0.78f, 0.55f, 1.0f};

// The middle of the 32 x 32 grid, and the hot spot of the kinds that do not set their own.
constexpr glm::vec2 kCursorMiddle{16.0f, 16.0f};
// Up, down, left, right on screen (y grows downwards).
constexpr glm::vec2 kCursorDirections[4] = {{0.0f, -1.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}};

// The painted area is everything within halfWidth of the line from a to b, so the ends come out
// round and reach halfWidth beyond both points.
CursorStroke cursorSegment(glm::vec3 colour, glm::vec2 a, glm::vec2 b, float halfWidth) {
    CursorStroke s;
    s.kind = StrokeSegment;
    s.colour = colour;
    s.a = a;
    s.b = b;
    s.halfWidth = halfWidth;
    return s;
}

// Equal start and end make a full ring.
CursorStroke cursorArc(glm::vec3 colour, glm::vec2 centre, float radius, float halfWidth, float start, float end) {
    CursorStroke s;
    s.kind = StrokeRing;
    s.colour = colour;
    s.a = centre;
    s.radius = radius;
    s.halfWidth = halfWidth;
    s.arcStart = start;
    s.arcEnd = end;
    return s;
}

// The radius goes into halfWidth, not into the radius field, because strokeDistance reads a disc's
// size from there.
CursorStroke cursorDisc(glm::vec3 colour, glm::vec2 centre, float radius) {
    CursorStroke s;
    s.kind = StrokeDisc;
    s.colour = colour;
    s.a = centre;
    s.halfWidth = radius;
    return s;
}

// A polygon has no half width: its painted area ends exactly at the outline through the points,
// which closes itself from the last corner to the first.
CursorStroke cursorPolygon(glm::vec3 colour, std::vector<glm::vec2> points) {
    CursorStroke s;
    s.kind = StrokePolygon;
    s.colour = colour;
    s.points = std::move(points);
    return s;
}

// Four triangles whose tips point at the middle.
void addConvergingArrowheads(std::vector<CursorStroke>& strokes, glm::vec3 colour) {
    for (const glm::vec2 d : kCursorDirections) {
        // n is d turned by a quarter, giving the triangle's base its direction. For up, d = (0,
        // -1) and n = (1, 0): the tip is (16, 11.5) and the base runs from (21, 4) to (11, 4).
        const glm::vec2 n{-d.y, d.x};
        strokes.push_back(cursorPolygon(colour, {kCursorMiddle + 4.5f * d, kCursorMiddle + 12.0f * d + 5.0f * n,
                                                 kCursorMiddle + 12.0f * d - 5.0f * n}));
    }
}

// A ring, four ticks across it (turned by 45 degrees when asked) and a dot.
void addSight(std::vector<CursorStroke>& strokes, glm::vec3 colour, float radius, bool turned) {
    strokes.push_back(cursorArc(colour, kCursorMiddle, radius, 1.3f, 0.0f, 0.0f));
    for (int32_t k = 0; k < 4; ++k) {
        const float angle = glm::radians(float(k) * 90.0f + (turned ? 45.0f : 0.0f));
        const glm::vec2 dir{std::cos(angle), std::sin(angle)};
        // Each tick reaches 4.5 units to both sides of the ring: with radius 9 it runs from 4.5 to
        // 13.5 units from the middle, which leaves room for the dot.
        strokes.push_back(
            cursorSegment(colour, kCursorMiddle + (radius - 4.5f) * dir, kCursorMiddle + (radius + 4.5f) * dir, 1.2f));
    }
    strokes.push_back(cursorDisc(colour, kCursorMiddle, 1.6f));
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The kinds
//-----------------------------------------------------------------------------

std::vector<CursorStroke> cursorStrokes(int32_t kind, glm::vec2& hotSpot) {
    // Set before the switch, so an unknown kind also leaves a defined hot spot beside its empty
    // list.
    hotSpot = kCursorMiddle;
    std::vector<CursorStroke> s;
    switch (kind) {
    case CursorArrow:
        // The hot spot is the arrow's tip, the polygon's first corner; the two must move together.
        hotSpot = {2.0f, 2.0f};
        s.push_back(cursorPolygon(kCursorWhite, {{2.0f, 2.0f},
                                                 {2.0f, 24.0f},
                                                 {7.5f, 18.5f},
                                                 {11.5f, 27.5f},
                                                 {15.0f, 26.0f},
                                                 {11.0f, 17.5f},
                                                 {18.5f, 17.5f}}));
        break;
    case CursorConvergingArrows:
        addConvergingArrowheads(s, kCursorGreen);
        break;
    case CursorConvergingArrowsDot:
        addConvergingArrowheads(s, kCursorAmber);
        s.push_back(cursorDisc(kCursorAmber, kCursorMiddle, 2.2f));
        break;
    case CursorSight:
        addSight(s, kCursorRed, 9.0f, false);
        break;
    case CursorDiagonalSight:
        addSight(s, kCursorOrange, 9.0f, true);
        break;
    case CursorDoubleSight:
        addSight(s, kCursorRed, 11.0f, false);
        s.push_back(cursorArc(kCursorRed, kCursorMiddle, 5.0f, 1.0f, 0.0f, 0.0f));
        break;
    case CursorTrayArrow:
        s.push_back(cursorSegment(kCursorLightBlue, {16.0f, 3.0f}, {16.0f, 12.0f}, 1.8f));
        s.push_back(cursorPolygon(kCursorLightBlue, {{9.5f, 11.0f}, {22.5f, 11.0f}, {16.0f, 19.0f}}));
        s.push_back(cursorSegment(kCursorLightBlue, {7.0f, 18.0f}, {7.0f, 27.0f}, 1.6f));
        s.push_back(cursorSegment(kCursorLightBlue, {7.0f, 27.0f}, {25.0f, 27.0f}, 1.6f));
        s.push_back(cursorSegment(kCursorLightBlue, {25.0f, 27.0f}, {25.0f, 18.0f}, 1.6f));
        break;
    case CursorHammer:
        s.push_back(cursorSegment(kCursorYellow, {7.0f, 27.0f}, {18.5f, 13.0f}, 1.9f));
        s.push_back(cursorSegment(kCursorYellow, {14.5f, 6.5f}, {24.5f, 15.0f}, 3.0f));
        break;
    case CursorWrench:
        s.push_back(cursorSegment(kCursorGreen, {7.0f, 26.0f}, {18.0f, 15.0f}, 2.1f));
        // Angles grow clockwise on screen, as y points down. The arc leaves a gap of 100 degrees
        // from 265 round to 5, centred on the upper right, opposite the handle that meets the ring
        // at the lower left.
        s.push_back(cursorArc(kCursorGreen, {21.5f, 11.5f}, 5.0f, 2.1f, 5.0f, 265.0f));
        break;
    case CursorRedCross:
        // The disc comes first because later strokes are painted over earlier ones; after the bars
        // it would hide them.
        s.push_back(cursorDisc(kCursorWhite, kCursorMiddle, 10.5f));
        s.push_back(cursorSegment(kCursorRed, {16.0f, 9.5f}, {16.0f, 22.5f}, 2.4f));
        s.push_back(cursorSegment(kCursorRed, {9.5f, 16.0f}, {22.5f, 16.0f}, 2.4f));
        break;
    case CursorCrate:
        s.push_back(cursorPolygon(kCursorTan, {{8.0f, 14.0f}, {24.0f, 14.0f}, {24.0f, 28.0f}, {8.0f, 28.0f}}));
        s.push_back(cursorSegment(kCursorDarkBrown, {10.0f, 16.0f}, {22.0f, 26.0f}, 0.8f));
        s.push_back(cursorSegment(kCursorDarkBrown, {22.0f, 16.0f}, {10.0f, 26.0f}, 0.8f));
        s.push_back(cursorSegment(kCursorYellow, {16.0f, 1.5f}, {16.0f, 7.0f}, 1.6f));
        s.push_back(cursorPolygon(kCursorYellow, {{11.5f, 6.0f}, {20.5f, 6.0f}, {16.0f, 11.5f}}));
        break;
    case CursorAircraft:
        s.push_back(cursorSegment(kCursorLightBlue, {16.0f, 4.0f}, {16.0f, 26.0f}, 1.7f));
        s.push_back(cursorPolygon(kCursorLightBlue, {{16.0f, 9.0f}, {27.0f, 20.0f}, {5.0f, 20.0f}}));
        s.push_back(cursorPolygon(kCursorLightBlue, {{16.0f, 22.0f}, {21.5f, 28.0f}, {10.5f, 28.0f}}));
        break;
    case CursorFlag:
        // The flag points with the foot of its pole, not with the middle of the picture.
        hotSpot = {9.0f, 29.0f};
        s.push_back(cursorSegment(kCursorWhite, {9.0f, 29.0f}, {9.0f, 3.5f}, 1.2f));
        s.push_back(cursorPolygon(kCursorGreen, {{10.0f, 3.5f}, {26.0f, 9.0f}, {10.0f, 14.5f}}));
        break;
    case CursorCoin:
        s.push_back(cursorDisc(kCursorGold, kCursorMiddle, 11.0f));
        s.push_back(cursorSegment(kCursorDarkBrown, {16.0f, 7.0f}, {16.0f, 25.0f}, 1.0f));
        // Two arcs form an S. The upper one runs from its bottom (90) over the left and top to
        // 340; the lower one from its top (270) over the right and bottom to 160. They meet near y
        // = 16, where 12.8 + 3.4 and 19.2 - 3.4 almost coincide.
        s.push_back(cursorArc(kCursorDarkBrown, {16.0f, 12.8f}, 3.4f, 1.3f, 90.0f, 340.0f));
        s.push_back(cursorArc(kCursorDarkBrown, {16.0f, 19.2f}, 3.4f, 1.3f, 270.0f, 160.0f));
        break;
    case CursorPlusSight:
        // The bars start 4 units out, so the point aimed at stays uncovered.
        for (const glm::vec2 d : kCursorDirections)
            s.push_back(cursorSegment(kCursorWhite, kCursorMiddle + 4.0f * d, kCursorMiddle + 12.0f * d, 1.1f));
        break;
    case CursorNoEntry:
        s.push_back(cursorArc(kCursorRed, kCursorMiddle, 10.0f, 2.2f, 0.0f, 0.0f));
        s.push_back(cursorSegment(kCursorRed, {9.0f, 9.0f}, {23.0f, 23.0f}, 2.2f));
        break;
    case CursorShield:
        s.push_back(cursorPolygon(kCursorTeal, {{7.0f, 6.0f},
                                                {16.0f, 3.0f},
                                                {25.0f, 6.0f},
                                                {24.0f, 17.0f},
                                                {16.0f, 28.0f},
                                                {8.0f, 17.0f}}));
        s.push_back(cursorSegment(kCursorDarkTeal, {16.0f, 8.0f}, {16.0f, 22.0f}, 1.0f));
        s.push_back(cursorSegment(kCursorDarkTeal, {10.5f, 12.0f}, {21.5f, 12.0f}, 1.0f));
        break;
    case CursorTwoWayArrows:
        s.push_back(cursorSegment(kCursorLavender, {6.0f, 11.0f}, {22.0f, 11.0f}, 1.5f));
        s.push_back(cursorPolygon(kCursorLavender, {{20.0f, 6.5f}, {27.0f, 11.0f}, {20.0f, 15.5f}}));
        s.push_back(cursorSegment(kCursorLavender, {10.0f, 21.0f}, {26.0f, 21.0f}, 1.5f));
        s.push_back(cursorPolygon(kCursorLavender, {{12.0f, 16.5f}, {5.0f, 21.0f}, {12.0f, 25.5f}}));
        break;
    default:
        break;
    }
    return s;
}

//-----------------------------------------------------------------------------
// [SECTION] Distances
//-----------------------------------------------------------------------------

namespace {

constexpr float kCursorFar = 1000000000.0f;  // no stroke: nothing within reach

float segmentDistance(glm::vec2 a, glm::vec2 b, float halfWidth, glm::vec2 p) {
    const glm::vec2 ab = b - a;
    // t is the nearest point's place along the segment, held to 0..1 so that beyond an end the
    // distance is to that end. The small floor avoids dividing by zero when a equals b. From (0,
    // 0) to (10, 0) with half width 2, the point (13, 4) gives t = 1 and 5 - 2 = 3.
    const float     t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 0.000001f), 0.0f, 1.0f);
    return glm::length(a + t * ab - p) - halfWidth;
}

float arcDistance(const CursorStroke& s, glm::vec2 p) {
    const glm::vec2 rel = p - s.a;
    const float     ring = std::fabs(glm::length(rel) - s.radius) - s.halfWidth;
    // This must come before the angles: equal ends would give a span of 0 and turn nearly the
    // whole ring into a gap.
    if (s.arcStart == s.arcEnd) return ring;
    // Both measured from the start round to 0..360; fmod keeps the dividend's sign.
    const float angle = glm::degrees(std::atan2(rel.y, rel.x));
    // Adding 360 between the two fmod calls lifts negative remainders. For an arc from 270 to 160,
    // a point at angle 0 gives -270 and so u = 90, while the span is -110 and so 250: the point
    // lies within the arc.
    const float u = std::fmod(std::fmod(angle - s.arcStart, 360.0f) + 360.0f, 360.0f);
    const float span = std::fmod(std::fmod(s.arcEnd - s.arcStart, 360.0f) + 360.0f, 360.0f);
    if (span >= u) return ring;
    // In the gap: the rounded ends.
    const float     end = glm::radians(s.arcEnd), start = glm::radians(s.arcStart);
    const glm::vec2 endPoint = s.a + s.radius * glm::vec2(std::cos(end), std::sin(end));
    const glm::vec2 startPoint = s.a + s.radius * glm::vec2(std::cos(start), std::sin(start));
    // The nearer end point less the half width gives each end a round cap, like a segment's.
    return std::min(glm::length(p - endPoint), glm::length(p - startPoint)) - s.halfWidth;
}

// Distance to the outline, negative where an odd number of edges lie on one side.
float polygonDistance(const std::vector<glm::vec2>& q, glm::vec2 p) {
    if (q.empty()) return kCursorFar;
    // Distances stay squared until the return, so one square root serves all edges. The first
    // corner gives the starting value.
    float        d2 = glm::dot(p - q[0], p - q[0]);
    float        sign = 1.0f;
    const size_t n = q.size();
    // j trails i by one and starts at the last corner, so the closing edge is covered too.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const glm::vec2 e = q[j] - q[i];
        const glm::vec2 w = p - q[i];
        const float     ee = glm::dot(e, e);
        // Two equal neighbouring corners make an edge of length 0; t = 0 then measures to the
        // corner instead of dividing by zero.
        const float     t = ee > 0.0f ? std::clamp(glm::dot(w, e) / ee, 0.0f, 1.0f) : 0.0f;
        const glm::vec2 off = w - e * t;
        d2 = std::min(d2, glm::dot(off, off));
        const bool c1 = p.y >= q[i].y;
        const bool c2 = p.y < q[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        // Flips the sign for each edge crossed by a ray from p towards +x, whichever way the
        // corners run round. One end is tested with >= and the other with <, so a corner at the
        // ray's height is not counted twice and level edges never count. In a square from 0 to 10,
        // the point (5, 5) crosses only the right edge and yields -5; (-2, 5) crosses two and
        // stays positive.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d2);
}

}  // namespace

// An unknown kind is reported as far away, so the rasteriser paints nothing for it.
float strokeDistance(const CursorStroke& stroke, glm::vec2 point) {
    switch (stroke.kind) {
    case StrokeSegment: return segmentDistance(stroke.a, stroke.b, stroke.halfWidth, point);
    case StrokeRing: return arcDistance(stroke, point);
    case StrokeDisc: return glm::length(point - stroke.a) - stroke.halfWidth;
    case StrokePolygon: return polygonDistance(stroke.points, point);
    default: return kCursorFar;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Rasterising
//-----------------------------------------------------------------------------

CursorImage rasteriseStrokes(const std::vector<CursorStroke>& strokes, glm::vec2 hotSpot, int32_t size) {
    // The halo reaches this far beyond the strokes, in grid units.
    constexpr float kHaloReach = 1.4f;
    constexpr float kHaloAlpha = 0.9f;
    constexpr float kHaloGrey = 0.05f;

    CursorImage image;
    // The lower bound also keeps the scale above 0, which the division for each pixel's grid
    // position relies on.
    image.size = std::max(size, 8);
    // 0.03125 is 1/32: a picture of 64 pixels has 2 pixels per grid unit, which puts a hot spot of
    // (9, 29) at pixel (18, 58).
    const float s = float(image.size) * 0.03125f;  // pixels per grid unit
    image.hotX = int32_t(hotSpot.x * s);
    image.hotY = int32_t(hotSpot.y * s);
    image.pixels.assign(size_t(image.size) * size_t(image.size) * 4, 0);

    // Kept per stroke because the halo needs the smallest distance before the first stroke can be
    // blended; the second loop then reuses the values. One buffer serves all pixels.
    std::vector<float> distances(strokes.size());
    for (int32_t i = 0; i < image.size; ++i)
        for (int32_t j = 0; j < image.size; ++j) {
            // Sampled at the pixel's centre, hence the half: at 32 pixels the first one is
            // measured at (0.5, 0.5).
            const glm::vec2 p{(float(j) + 0.5f) / s, (float(i) + 0.5f) / s};
            float           dmin = kCursorFar;
            for (size_t k = 0; k < strokes.size(); ++k) {
                distances[k] = strokeDistance(strokes[k], p);
                dmin = std::min(dmin, distances[k]);
            }
            // The halo lies beneath all strokes and fades over one pixel around its reach: at
            // exactly 1.4 units the clamp gives 0.5, so alpha is 0.45. With no strokes dmin stays
            // far and the whole picture remains transparent.
            float     alpha = std::clamp((kHaloReach - dmin) * s + 0.5f, 0.0f, 1.0f) * kHaloAlpha;
            glm::vec3 colour = alpha > 0.0f ? glm::vec3(kHaloGrey) : glm::vec3(0.0f);
            for (size_t k = 0; k < strokes.size(); ++k) {
                // Coverage of the pixel by the stroke: 1 from half a pixel inside the edge, 0.5 on
                // it and 0 from half a pixel outside.
                const float w = std::clamp(0.5f - distances[k] * s, 0.0f, 1.0f);
                const float next = alpha * (1.0f - w) + w;
                // Paints the stroke over what is there. The colour is not premultiplied by alpha,
                // so the weighted sum is divided by the new alpha, and skipped when that is 0.
                // With alpha 0.9, grey 0.05, w = 0.5 and a stroke channel of 1, next is 0.95 and
                // the channel 0.5225 / 0.95 = 0.55.
                if (next > 0.0f) colour = (colour * alpha * (1.0f - w) + strokes[k].colour * w) / next;
                alpha = next;
            }
            uint8_t* out = &image.pixels[(size_t(i) * size_t(image.size) + size_t(j)) * 4];
            for (int32_t c = 0; c < 3; ++c) out[c] = uint8_t(std::lround(std::clamp(colour[c], 0.0f, 1.0f) * 255.0f));
            // Alpha needs no clamp: each step mixes the old value with 1 by a weight within 0..1.
            out[3] = uint8_t(std::lround(alpha * 255.0f));
        }
    return image;
}

// cursorStrokes has to run first, as it fills in hotSpot. A kind it does not know gives a fully
// transparent picture with the hot spot in the middle.
CursorImage rasteriseCursor(int32_t kind, int32_t size) {
    glm::vec2                       hotSpot;
    const std::vector<CursorStroke> strokes = cursorStrokes(kind, hotSpot);
    return rasteriseStrokes(strokes, hotSpot, size);
}

}  // namespace bkn
