// Junction pieces: corner fillets, the outline and its surface, verge strips,
// edge and give-way lines, and the line painter and ear clipping they use.
//
// Index of this file:
// [SECTION] Looks
// [SECTION] Corners
// [SECTION] Piece
// [SECTION] Painted lines
// [SECTION] Ear clipping

#include "town/junction_surfaces.h"

#include "base/det_math.h"
#include "base/numbers.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// Lifts above the relief that keep coplanar road surfaces apart, metres.
constexpr float kPieceSurfaceLift = 0.08f;
// 5 mm below the piece surface, so where a verge strip runs under the piece the surface stays on
// top.
constexpr float kPieceVergeLift = 0.075f;
// Measured from the relief like the other two lifts, which puts paint 0.125 m above the piece
// surface.
constexpr float kPaintLineLift = 0.205f;
// The plain junction texture repeats every 8 m in world space.
constexpr float kPieceUvMetres = 8.0f;
// Verge strips take a texture length every 16 m, painted lines every 4 m.
constexpr float kPieceVergeVMetres = 16.0f;
constexpr float kPaintLineVMetres = 4.0f;

// A vec2 in this file holds world x and z, so its y is z. For d = (1, 0) this gives (0, 1), a
// quarter turn towards growing pieceAngle.
glm::vec2 pieceLeftOf(glm::vec2 d) { return {-d.y, d.x}; }   // the kerb side (-dz, dx)
glm::vec2 pieceRightOf(glm::vec2 d) { return {d.y, -d.x}; }  // the side direction (dz, -dx)

float pieceAngle(glm::vec2 d) { return detAtan2(d.y, d.x); }

// Takes the ground position as x z and the height apart: p.y ends up in pos[2], not pos[1].
MeshVertex pieceVertex(glm::vec2 p, float y, float u, float v) {
    MeshVertex vertex;  // normal up, white
    vertex.pos[0] = p.x;
    vertex.pos[1] = y;
    vertex.pos[2] = p.y;
    vertex.uv[0] = u;
    vertex.uv[1] = v;
    return vertex;
}

// Roads missing from the list meet junctions with the default look.
const RoadPath& pieceLegRoad(std::span<const RoadPath> roads, size_t index) {
    // Static, so the reference handed back outlives the call.
    static const RoadPath kDefaultRoad;
    return index < roads.size() ? roads[index] : kDefaultRoad;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Looks
// ---------------------------------------------------------------------------

RoadLook roadLook(const RoadPath& road, bool inTown) {
    // Starts from the defaults of RoadLook; the cases below override them, and a kind without a
    // case keeps them apart from the kerb half width.
    RoadLook look;
    look.kerbHalfWidth = road.kerbHalfWidth();
    // The lane roads' kerb u is where their ribbon's texture has its kerb line.
    const float laneKerbU = 1.0f - 0.7f / (road.lanesWidth() + 0.6f);
    switch (road.kind) {
        case RoadKind::Track:
            look.cornerRadius = 3.0f;
            look.edgeLine = false;
            look.meshKind = kRoadTrack;
            look.kerbU = 0.88f;
            look.vergeWidth = 0.6f;
            break;
        case RoadKind::Street:
            // A street outside town leaves here with the default look.
            if (!inTown) break;
            look.cornerRadius = 4.0f;
            look.edgeLine = false;
            look.meshKind = kRoadStreet;
            look.kerbU = 0.80833334f;
            look.vergeWidth = 2.3f;
            break;
        case RoadKind::OneWay:
        case RoadKind::Dual:
        case RoadKind::Roundabout:
            look.cornerRadius = road.kind == RoadKind::Roundabout ? 6.0f : 8.0f;
            look.edgeLine = true;
            // Lane roads pick their mesh kind by lane count, counted up from kRoadStreet.
            // pieceEmitVerge checks the range before it indexes with the result.
            look.meshKind = kRoadStreet + road.laneCount();
            // For lanes 7 m wide in all this is 1 - 0.7 / 7.6, about 0.908.
            look.kerbU = laneKerbU;
            look.vergeWidth = 0.7f;
            break;
        default:
            break;
    }
    return look;
}

// ---------------------------------------------------------------------------
// [SECTION] Corners
// ---------------------------------------------------------------------------

JunctionCorners junctionCorners(const RoadJunction& junction, std::span<const RoadLook> looks) {
    // Corner i lies between leg i and the next leg, the last one wrapping to leg 0. The legs must
    // be ordered by rising angle, since each gap is measured from one leg forward to the next.
    // Legs without a look use the default one.
    const size_t    n = junction.legs.size();
    const glm::vec2 c = junction.position;
    const RoadLook  fallback;
    const auto      lookOf = [&](size_t i) -> const RoadLook& { return i < looks.size() ? looks[i] : fallback; };

    float widest = 0.0f;
    for (size_t i = 0; i < n; ++i) widest = std::max(widest, lookOf(i).kerbHalfWidth);
    JunctionCorners out;
    // The least cut for any leg is 1 m past the widest kerb; the fillets below can only lengthen
    // it until the final cap.
    out.cuts.assign(n, widest + 1.0f);
    out.corners.resize(n);

    for (size_t i = 0; i < n; ++i) {
        const size_t    j = (i + 1) % n;
        const glm::vec2 d1 = junction.legs[i].direction;
        const glm::vec2 d2 = junction.legs[j].direction;
        const float     k1 = lookOf(i).kerbHalfWidth;
        const float     k2 = lookOf(j).kerbHalfWidth;
        JunctionCorner& corner = out.corners[i];
        corner.sameRoad = junction.legs[i].road == junction.legs[j].road;

        float gap = pieceAngle(d2) - pieceAngle(d1);
        // Brings the gap into one full turn. With a single leg both directions are the same, the
        // gap of 0 becomes a whole turn, and the open-side arc below closes the end with a half
        // circle.
        if (!(gap > 0.0f)) gap += kTwoPi;
        // Nearly straight on, or legs nearly on top of each other: no rounding.
        if ((gap > 2.8f && gap < 3.5f) || gap < 0.35f) {
            // A straight corner keeps no points, so buildJunctionPiece joins the two mouths
            // directly.
            corner.straight = true;
            continue;
        }
        if (gap >= 3.5f) {
            // A wide open side: an arc around the centre from kerb to kerb.
            const float r = std::max(k1, k2);
            // The arc starts on the left kerb side of d1 and sweeps gap - pi, which ends on the
            // right side of d2. A gap of 270 degrees therefore gives a 90 degree arc in eight
            // parts.
            const float a0 = pieceAngle(pieceLeftOf(d1));
            for (int32_t s = 0; s <= 8; ++s) {
                const float a = a0 + (gap - kPi) * static_cast<float>(s) / 8.0f;
                corner.points.push_back(c + r * glm::vec2(detCos(a), detSin(a)));
            }
            continue;
        }

        // A fillet tangent to both kerb lines, crossing at X.
        const glm::vec2 a = c + k1 * pieceLeftOf(d1);
        // a lies on the kerb line of leg i that faces leg j, and b on the facing kerb line of leg
        // j.
        const glm::vec2 b = c + k2 * pieceRightOf(d2);
        const glm::vec2 ab = b - a;
        // Distance along d1 from a to X, by cross products. The divisor is the sine of the gap,
        // kept away from zero by the straight test above. Legs along (1, 0) and (0, 1) with 4 m
        // half widths give l = 4 and X 4 m out on both axes.
        const float     l = (ab.x * d2.y - ab.y * d2.x) / (d1.x * d2.y - d1.y * d2.x);
        const glm::vec2 x = a + l * d1;
        const float     half = gap / 2.0f;
        const float     tanHalf = detSin(half) / detCos(half);
        float           h = std::min(lookOf(i).cornerRadius, lookOf(j).cornerRadius);
        // m is the distance from X along either kerb to the point where the arc touches it.
        float           m = h / tanHalf;
        const float     reach = std::max(k1, k2) + 8.0f;
        if (l + m > reach) {
            // m grows in step with h, so this scaling brings l + m back to reach. With a 60 degree
            // gap, 4 m half widths and an 8 m radius, l is 6.93 and m 13.86; reach is 12, so h
            // drops to about 2.93. The floor of 0.02 keeps the radius above zero when X itself
            // lies beyond reach.
            h *= std::max((reach - l) / m, 0.02f);
            m = h / tanHalf;
        }
        // A crossing far behind the centre or far out along the leg would throw the outline away
        // from the junction, so such a corner falls back to a direct join.
        if (!std::isfinite(l) || !std::isfinite(m) || l < -30.0f || l + m > 40.0f) {
            corner.straight = true;
            continue;
        }
        const glm::vec2 t1 = x + m * d1;
        const glm::vec2 t2 = x + m * d2;
        // On the bisector, h / sin(half) from X, the centre is exactly h from both kerb lines. The
        // sum d1 + d2 can't vanish here, because nearly opposite legs were handled as straight.
        const glm::vec2 centre = x + glm::normalize(d1 + d2) * (h / detSin(half));
        const float     a1 = pieceAngle(t1 - centre);
        // Wrapped below to at most half a turn either way, so the arc takes the short way between
        // the tangent points instead of going round the circle.
        float           sweep = pieceAngle(t2 - centre) - a1;
        while (sweep > kPi) sweep -= kTwoPi;
        while (sweep <= -kPi) sweep += kTwoPi;
        // The sweep times the radius is the arc length, so segments are about 1 m long: a quarter
        // turn at 8 m is 12.57 m and gets 12.
        const int32_t segments = std::clamp(truncateToInt(std::abs(sweep) * h), 3, 48);
        for (int32_t s = 0; s <= segments; ++s) {
            const float angle = a1 + sweep * static_cast<float>(s) / static_cast<float>(segments);
            corner.points.push_back(centre + h * glm::vec2(detCos(angle), detSin(angle)));
        }
        // Each leg is cut 1 m past its tangent point, measured along that leg. A leg borders two
        // corners, so the max keeps the longer demand of the two.
        out.cuts[i] = std::max(out.cuts[i], glm::dot(t1 - c, d1) + 1.0f);
        out.cuts[j] = std::max(out.cuts[j], glm::dot(t2 - c, d2) + 1.0f);
    }
    // No piece reaches more than 9 m past the widest kerb.
    for (float& cut : out.cuts) cut = std::min(cut, widest + 9.0f);
    // The cuts are final only here; points already stored in the corners don't move with the cap.
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Piece
// ---------------------------------------------------------------------------

namespace {

// The closed outline with every edge divided into parts of about 3 m, and
// points closer than 5 cm to their predecessor (or, at the end, to the first) dropped.
std::vector<glm::vec2> pieceDivideOutline(const std::vector<glm::vec2>& corners) {
    // An edge adds its start and inner points but not its end, which the next edge adds. A 10 m
    // edge becomes three parts of 3.33 m; edges under 6 m stay whole.
    std::vector<glm::vec2> outline;
    const auto keep = [&](glm::vec2 p) {
        if (outline.empty() || glm::distance(p, outline.back()) >= 0.05f) outline.push_back(p);
    };
    for (size_t e = 0; e < corners.size(); ++e) {
        const glm::vec2 a = corners[e];
        const glm::vec2 b = corners[(e + 1) % corners.size()];
        const int32_t   parts = std::clamp(truncateToInt(glm::distance(a, b) / 3.0f), 1, 40);
        for (int32_t q = 0; q < parts; ++q) keep(a + (b - a) * (static_cast<float>(q) / static_cast<float>(parts)));
    }
    while (outline.size() > 3 && glm::distance(outline.back(), outline.front()) < 0.05f) outline.pop_back();
    return outline;
}

// Adds one surface to the plain road mesh. The centre goes in first at base and outline point k at
// base + 1 + k, so both the ear-clipped indices and the fan need that offset. Texture coordinates
// come from world position, which lets neighbouring plain pieces line up.
void pieceEmitSurface(RoadMeshSet& set, const RoadGround& ground, glm::vec2 centre,
                      const std::vector<glm::vec2>& outline) {
    std::vector<MeshVertex>& vertices = set.vertices[kRoadPlain];
    std::vector<uint32_t>&   indices = set.indices[kRoadPlain];
    const uint32_t           base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(pieceVertex(centre, ground.heightAt(centre) + kPieceSurfaceLift, centre.x / kPieceUvMetres,
                                   centre.y / kPieceUvMetres));
    for (const glm::vec2& p : outline)
        vertices.push_back(pieceVertex(p, ground.heightAt(p) + kPieceSurfaceLift, p.x / kPieceUvMetres,
                                       p.y / kPieceUvMetres));
    const std::vector<uint32_t> triangles = earClipOutline(outline);
    if (!triangles.empty()) {
        for (const uint32_t index : triangles) indices.push_back(base + 1 + index);
        return;
    }
    // Ear clipping could not finish: a fan from the centre.
    const uint32_t count = static_cast<uint32_t>(outline.size());
    // Wound centre, next, current: the outline runs counter-clockwise in x z, and this reversed
    // order turns the triangles upwards.
    for (uint32_t j = 0; j < count; ++j)
        indices.insert(indices.end(), {base, base + 1 + (j + 1) % count, base + 1 + j});
}

// The outer part of a leg's carriageway texture along a rounded corner.
void pieceEmitVerge(RoadMeshSet& set, const RoadGround& ground, const std::vector<glm::vec2>& corner,
                    const RoadLook& look) {
    // A look whose kind has no mesh in the set gets no strip.
    if (look.meshKind < 0 || look.meshKind >= kRoadMeshKinds) return;
    std::vector<MeshVertex>&     vertices = set.vertices[size_t(look.meshKind)];
    std::vector<uint32_t>&       indices = set.indices[size_t(look.meshKind)];
    const uint32_t               base = static_cast<uint32_t>(vertices.size());
    // The sign is opposite to that of the edge line in buildJunctionPiece, so the verge and the
    // paint fall on different sides of the kerb line. The loop reads outer in step with corner and
    // needs one offset point for each corner point.
    const std::vector<glm::vec2> outer = offsetPolyline(corner, -look.vergeWidth);
    float                        run = 0.0f;
    for (size_t p = 0; p < corner.size(); ++p) {
        // Both vertices of a pair share the v measured along the kerb, so the texture stays
        // aligned across the strip.
        if (p > 0) run += glm::distance(corner[p], corner[p - 1]);
        const float v = run / kPieceVergeVMetres;
        vertices.push_back(pieceVertex(corner[p], ground.heightAt(corner[p]) + kPieceVergeLift, look.kerbU, v));
        vertices.push_back(pieceVertex(outer[p], ground.heightAt(outer[p]) + kPieceVergeLift, 1.0f, v));
        if (p > 0) {
            // Points come in pairs, kerb then outer, so q is the kerb vertex of this pair and q -
            // 2 that of the one before.
            const uint32_t q = base + 2 * static_cast<uint32_t>(p);
            indices.insert(indices.end(), {q - 2, q, q - 1, q - 1, q, q + 1});
        }
    }
}

}  // namespace

// Adds the surface, verges and paint of one junction to the set and returns, for each leg, how far
// from the centre the piece reaches along it. The result is empty for a junction without legs.
// Legs past the end of legInTown count as out of town.
std::vector<float> buildJunctionPiece(RoadMeshSet& set, const RoadGround& ground, const RoadJunction& junction,
                                      std::span<const RoadPath> roads, const std::vector<bool>& legInTown) {
    const size_t n = junction.legs.size();
    if (n == 0) return {};
    const glm::vec2 c = junction.position;

    std::vector<RoadLook> looks;
    looks.reserve(n);
    for (size_t i = 0; i < n; ++i)
        looks.push_back(roadLook(pieceLegRoad(roads, junction.legs[i].road), i < legInTown.size() && legInTown[i]));
    const JunctionCorners geometry = junctionCorners(junction, looks);
    const std::vector<float>& cuts = geometry.cuts;

    // Mouth points where each leg's kerb lines meet the piece's end.
    const auto mouthLeft = [&](size_t i) {
        const glm::vec2 d = junction.legs[i].direction;
        return c + cuts[i] * d + looks[i].kerbHalfWidth * pieceLeftOf(d);
    };
    const auto mouthRight = [&](size_t i) {
        const glm::vec2 d = junction.legs[i].direction;
        return c + cuts[i] * d + looks[i].kerbHalfWidth * pieceRightOf(d);
    };
    // The full kerb line of each corner, from the left mouth of leg i through the rounding to the
    // right mouth of the next leg. The outline, the verge and the edge line all use these same
    // points, so they stay aligned.
    std::vector<std::vector<glm::vec2>> cornerLines(n);
    for (size_t i = 0; i < n; ++i) {
        std::vector<glm::vec2>& line = cornerLines[i];
        line.push_back(mouthLeft(i));
        line.insert(line.end(), geometry.corners[i].points.begin(), geometry.corners[i].points.end());
        line.push_back(mouthRight((i + 1) % n));
    }

    std::vector<glm::vec2> corners;
    for (size_t i = 0; i < n; ++i) {
        // Right mouth, left mouth, then the corner line to the next leg: this order runs
        // counter-clockwise round the centre. Each right mouth appears twice, and
        // pieceDivideOutline drops the repeat.
        corners.push_back(mouthRight(i));
        corners.insert(corners.end(), cornerLines[i].begin(), cornerLines[i].end());
    }
    pieceEmitSurface(set, ground, c, pieceDivideOutline(corners));

    for (size_t i = 0; i < n; ++i) {
        const JunctionCorner& corner = geometry.corners[i];
        // Both conditions are needed: a straight corner between two different roads still gets its
        // strip.
        if (corner.straight && corner.sameRoad) continue;
        const size_t j = (i + 1) % n;
        // The narrower leg sets the strip's texture and width; on a tie it is leg i.
        pieceEmitVerge(set, ground, cornerLines[i],
                       looks[i].kerbHalfWidth <= looks[j].kerbHalfWidth ? looks[i] : looks[j]);
    }

    const bool   join = junction.kind == JunctionKind::Join;
    // A negative major index turns into a huge value that matches no leg, so the comparisons below
    // simply fail.
    const size_t majorA = static_cast<size_t>(junction.majorA);
    const size_t majorB = static_cast<size_t>(junction.majorB);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        if (!looks[i].edgeLine && !looks[j].edgeLine) continue;
        // The main road runs on through its own side: no line across it.
        if (!join && ((i == majorA && j == majorB) || (i == majorB && j == majorA))) continue;
        // Set 0.25 m off the kerb line; a period of 0 makes the line solid.
        paintLine(set, ground, offsetPolyline(cornerLines[i], 0.25f), 0.12f, 0.0f, 0.0f, 0.0f);
    }

    // Give-way lines cross each leg that isn't part of the main road. The signed test comes first,
    // as the cast has lost the sign.
    if (!join && junction.majorA >= 0 && majorA < n) {
        const glm::vec2 dm = junction.legs[majorA].direction;
        const float     km = looks[majorA].kerbHalfWidth;
        for (size_t i = 0; i < n; ++i) {
            if (i == majorA || i == majorB) continue;
            const glm::vec2 d = junction.legs[i].direction;
            // Reaches from the leg's centre line to 0.2 m short of its kerb; used both ways, it
            // spans the whole width.
            const glm::vec2 across = (looks[i].kerbHalfWidth - 0.2f) * pieceRightOf(d);
            // Held back from the main road's kerb however sharply the side road meets it.
            const float     s = std::max(std::abs(d.x * dm.y - d.y * dm.x), 0.3f);
            // km / s is where the side road's centre line meets the main kerb: with km = 4 a
            // right-angled leg starts at 4.3 m, one at 30 degrees at 8.3 m. The other limit leaves
            // room for the second row, which starts 0.45 m on and so stays 0.15 m inside the cut.
            const float     first = std::min(cuts[i] - 0.6f, km / s + 0.3f);
            for (const float v : {first, first + 0.45f}) {
                const std::vector<glm::vec2> line = {c + v * d + across, c + v * d - across};
                // Dashes of 0.5 m with gaps of 0.4 m.
                paintLine(set, ground, line, 0.15f, 0.5f, 0.9f, 0.0f);
            }
        }
    }
    return cuts;
}

// ---------------------------------------------------------------------------
// [SECTION] Painted lines
// ---------------------------------------------------------------------------

namespace {

// One flat quad, with the ground sampled only at its four corners. v starts again at 0 for each
// piece, at the same texture scale whatever the length.
void paintLinePiece(RoadMeshSet& set, const RoadGround& ground, glm::vec2 p, glm::vec2 q, glm::vec2 direction,
                    float width) {
    const glm::vec2 s = pieceLeftOf(direction) * (width / 2.0f);
    const auto      lifted = [&](glm::vec2 at) { return glm::vec3(at.x, ground.heightAt(at) + kPaintLineLift, at.y); };
    emitQuad(set, kRoadPaint, {lifted(p - s), lifted(q - s), lifted(q + s), lifted(p + s)}, {0.0f, 1.0f, 0.0f},
             {0.0f, 0.0f}, {1.0f, glm::distance(p, q) / kPaintLineVMetres}, glm::vec4(1.0f));
}

}  // namespace

void paintLine(RoadMeshSet& set, const RoadGround& ground, std::span<const glm::vec2> polyline, float width,
               float dashLength, float period, float phase) {
    // Without a positive period the line is solid, and dashLength and phase have no effect.
    const bool  dashed = period > 0.0f;
    // The second fmod brings a negative phase into range: -0.2 with a period of 0.9 becomes 0.7.
    const float offset = dashed ? std::fmod(std::fmod(phase, period) + period, period) : 0.0f;
    for (size_t i = 0; i + 1 < polyline.size(); ++i) {
        const glm::vec2 p = polyline[i];
        const glm::vec2 q = polyline[i + 1];
        const float     length = glm::distance(p, q);
        // Must come before the division by length; the upper bound also limits how many dashes one
        // segment can produce.
        if (!std::isfinite(length) || length < 0.001f || length > 200.0f) continue;
        const glm::vec2 direction = (q - p) / length;
        const auto      at = [&](float t) { return p + (q - p) * (t / length); };
        if (!dashed) {
            paintLinePiece(set, ground, p, q, direction, width);
            continue;
        }
        // Every step moves on by at least 2 cm, so the walk always ends.
        float t = 0.0f;
        // t restarts at each polyline point, so the phase counts from there. A 2 m segment with
        // dash 0.5, period 0.9 and no offset is painted at 0 to 0.5, 0.9 to 1.4 and 1.8 to 2, the
        // last dash cut by the segment's end.
        while (t < length - 0.001f) {
            const float phaseAt = std::fmod(t + offset, period);
            if (phaseAt < dashLength) {
                const float end = std::min(length, t + std::max(0.02f, dashLength - phaseAt));
                paintLinePiece(set, ground, at(t), at(end), direction, width);
                t = end;
            } else {
                t += std::max(0.02f, period - phaseAt);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Ear clipping
// ---------------------------------------------------------------------------

namespace {

// Twice the triangle's signed area, positive where a counter-clockwise outline bends outwards at
// cur: (0, 0), (1, 0), (1, 1) gives 1.
float earClipTurn(glm::vec2 prev, glm::vec2 cur, glm::vec2 next) {
    return (next.y - prev.y) * (cur.x - prev.x) - (cur.y - prev.y) * (next.x - prev.x);
}

// Inside the triangle or on its border, whichever way it winds.
bool earClipInside(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const auto side = [](glm::vec2 u, glm::vec2 v, glm::vec2 w) {
        return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
    };
    const float s1 = side(a, b, p), s2 = side(b, c, p), s3 = side(c, a, p);
    const bool  negative = s1 < 0.0f || s2 < 0.0f || s3 < 0.0f;
    const bool  positive = s1 > 0.0f || s2 > 0.0f || s3 > 0.0f;
    // A zero sets neither flag, so a point on an edge counts as inside and blocks the ear.
    return !(negative && positive);
}

}  // namespace

// Returns index triples into the polygon as passed in, or nothing at all if clipping gets stuck. A
// partial result is never returned, so pieceEmitSurface can take empty as its sign to draw the
// fan.
std::vector<uint32_t> earClipOutline(std::span<const glm::vec2> polygon) {
    const size_t count = polygon.size();
    if (count < 3) return {};
    float area = 0.0f;
    for (size_t k = 0; k < count; ++k) {
        const glm::vec2 a = polygon[k];
        const glm::vec2 b = polygon[(k + 1) % count];
        area += b.y * a.x - b.x * a.y;
    }
    // Indices listed counter-clockwise whichever way the input runs, because the turn test below
    // depends on it. They still refer to the caller's point order.
    std::vector<uint32_t> remaining(count);
    for (size_t k = 0; k < count; ++k)
        remaining[k] = static_cast<uint32_t>(area >= 0.0f ? k : count - 1 - k);

    std::vector<uint32_t> triangles;
    triangles.reserve((count - 2) * 3);
    // Each pass removes one corner or returns, so count - 3 passes leave the last triangle; the
    // bound is just a ceiling.
    for (size_t step = 0; step < count * count; ++step) {
        const size_t m = remaining.size();
        if (m == 3) {
            triangles.insert(triangles.end(), {remaining[0], remaining[2], remaining[1]});
            return triangles;
        }
        bool clipped = false;
        for (size_t i = 0; i < m && !clipped; ++i) {
            const uint32_t prev = remaining[(i + m - 1) % m];
            const uint32_t cur = remaining[i];
            const uint32_t next = remaining[(i + 1) % m];
            // Rejects inward bends and corners that are almost in line, whose triangles would have
            // next to no area.
            if (!(earClipTurn(polygon[prev], polygon[cur], polygon[next]) > 0.000001f)) continue;
            bool blocked = false;
            for (const uint32_t other : remaining) {
                // Compared by index, not position, so another point lying exactly on one of the
                // three corners still blocks the ear.
                if (other == prev || other == cur || other == next) continue;
                if (earClipInside(polygon[other], polygon[prev], polygon[cur], polygon[next])) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;
            // prev, next, cur reverses the counter-clockwise order, which makes the triangle face
            // up; the final triangle above is swapped in the same way.
            triangles.insert(triangles.end(), {prev, next, cur});
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) return {};
    }
    return {};
}

}  // namespace bkn
