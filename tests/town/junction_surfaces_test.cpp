// Junction pieces: looks by road, fillets and their cut distances, the
// surface and its fallback fan, verge strips, edge and give-way lines, the
// line painter and the ear clipping.

#include "town/junction_surfaces.h"

#include "base/numbers.h"
#include "town_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {
namespace {

// Drawn ground 1 m above the bare ground, which stands at 1 m.
constexpr float kPieceTestRelief = 2.0f;

// The members are initialised in the order they are declared: relief takes its size from the
// terrain's vertex count, and ground is built from both, so the order must stay. Terrain and
// relief are both level, which lets the tests expect kPieceTestRelief plus a fixed lift at each
// vertex, wherever it lies.
struct PieceTestGround {
    Terrain            terrain = test::townGround(100, 100, 1.0f);
    std::vector<float> relief = std::vector<float>(static_cast<size_t>(terrain.vertexCount()), kPieceTestRelief);
    RoadGround         ground{terrain, relief};
};

// Sets the kind and lane count and leaves the rest at its defaults, which is enough for roadLook
// and for the pieces built here.
RoadPath pieceTestRoad(RoadKind kind, int32_t lanes = 0) {
    RoadPath r;
    r.kind = kind;
    r.lanes = lanes;
    return r;
}

// Legs given by angle, in ascending order as junctions hold them.
RoadJunction pieceTestJunction(JunctionKind kind, glm::vec2 position,
                               const std::vector<std::pair<size_t, float>>& roadAndAngle, int32_t majorA,
                               int32_t majorB) {
    // The angles are not sorted here, so callers must list them in ascending order. The pair's
    // first value indexes the roads vector, while majorA and majorB index the legs: a tee passes 0
    // and 2 with just two roads.
    RoadJunction j;
    j.kind = kind;
    j.position = position;
    // An angle of 0 points along +x and one of pi / 2 along +z, since the second component of
    // these 2D vectors is world z.
    for (const auto& [road, angle] : roadAndAngle)
        j.legs.push_back({road, -1, 50.0f, glm::vec2(std::cos(angle), std::sin(angle))});
    j.majorA = majorA;
    j.majorB = majorB;
    return j;
}

glm::vec3 pieceTestPosition(const MeshVertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }

// Upward facing of each triangle of a kind (positive faces up), and their summed plan area.
std::vector<float> pieceTestFacings(const RoadMeshSet& set, int32_t kind) {
    // Half the y of the cross product is the triangle's area seen from above, signed by its
    // facing. Corners (0,0,0), (0,0,1), (1,0,0) give +0.5, and swapping the last two gives -0.5.
    // Callers add the values up to compare them with pieceTestPlanArea.
    std::vector<float> out;
    const auto& v = set.vertices[size_t(kind)];
    const auto& idx = set.indices[size_t(kind)];
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const glm::vec3 a = pieceTestPosition(v[idx[t]]), b = pieceTestPosition(v[idx[t + 1]]),
                        c = pieceTestPosition(v[idx[t + 2]]);
        out.push_back(glm::cross(b - a, c - a).y / 2.0f);
    }
    return out;
}

// Shoelace sum over the closed outline, the modulo joining the last corner to the first. The
// absolute value makes either winding give the same area. It equals the covered area only for an
// outline that does not cross itself, because the lobes of a folded one can cancel.
float pieceTestPlanArea(const std::vector<glm::vec2>& polygon) {
    float sum = 0.0f;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const glm::vec2 a = polygon[k], b = polygon[(k + 1) % polygon.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::abs(sum) / 2.0f;
}

// The painted quads of kind 12: centre and width across, four vertices each.
struct PieceTestQuad {
    // The y of the centre is world z, so tests compare it with the y of a 2D junction position.
    glm::vec2 centre;
    float     width;
};

// Relies on each painted quad having four vertices of its own, stored one after another. If quads
// shared vertices, the steps of four would mix corners of neighbouring quads.
std::vector<PieceTestQuad> pieceTestPaintQuads(const RoadMeshSet& set) {
    std::vector<PieceTestQuad> out;
    const auto& v = set.vertices[kRoadPaint];
    for (size_t q = 0; q + 3 < v.size(); q += 4) {
        glm::vec2 centre(0.0f);
        for (size_t k = 0; k < 4; ++k) centre += glm::vec2(v[q + k].pos[0], v[q + k].pos[2]) / 4.0f;
        // Vertices 0 and 3 are the two sides of the same end, so their distance is the line's
        // width; 0 to 1 would run along the line. The width is what tells give-way lines from edge
        // lines later.
        const glm::vec2 first(v[q].pos[0], v[q].pos[2]), last(v[q + 3].pos[0], v[q + 3].pos[2]);
        const float     width = glm::distance(first, last);
        out.push_back({centre, width});
    }
    return out;
}

// ---------------------------------------------------------------------------

TEST(JunctionPieces, LooksByRoad) {
    struct Case {
        RoadKind kind;
        int32_t  lanes;
        bool     inTown;
        RoadLook look;
    };
    // The kerb u follows from the widths. One lane has 1.7 m of kerb half width and 0.7 m of
    // verge, 4.8 m across in total, so the kerb lies at 1 - 0.7 / 4.8. The dual divides by 8.2
    // instead of its full width, so the formula in the loop further down does not hold for it. A
    // street outside town takes the country mesh and verge but keeps its own 3.7 m kerb.
    const Case cases[] = {
        {RoadKind::Country, 0, true, {3.3f, 6.0f, true, kRoadCountry, 0.884f, 1.0f}},
        {RoadKind::Track, 0, false, {1.9f, 3.0f, false, kRoadTrack, 0.88f, 0.6f}},
        {RoadKind::Street, 0, true, {3.7f, 4.0f, false, kRoadStreet, 0.80833334f, 2.3f}},
        {RoadKind::Street, 0, false, {3.7f, 6.0f, true, kRoadCountry, 0.884f, 1.0f}},
        {RoadKind::OneWay, 1, false, {1.7f, 8.0f, true, kRoadOneWay1, 1.0f - 0.7f / 4.8f, 0.7f}},
        {RoadKind::OneWay, 3, true, {5.1f, 8.0f, true, kRoadOneWay3, 1.0f - 0.7f / 11.6f, 0.7f}},
        {RoadKind::Dual, 0, false, {8.2f, 8.0f, true, kRoadOneWay2, 1.0f - 0.7f / 8.2f, 0.7f}},
        {RoadKind::Roundabout, 1, false, {1.7f, 6.0f, true, kRoadOneWay1, 1.0f - 0.7f / 4.8f, 0.7f}},
        {RoadKind::Rail, 0, false, {3.3f, 6.0f, true, kRoadCountry, 0.884f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.lanes);
        const RoadLook look = roadLook(pieceTestRoad(c.kind, c.lanes), c.inTown);
        EXPECT_NEAR(look.kerbHalfWidth, c.look.kerbHalfWidth, 1e-5f);
        EXPECT_EQ(look.cornerRadius, c.look.cornerRadius);
        EXPECT_EQ(look.edgeLine, c.look.edgeLine);
        EXPECT_EQ(look.meshKind, c.look.meshKind);
        EXPECT_NEAR(look.kerbU, c.look.kerbU, 1e-6f);
        EXPECT_EQ(look.vergeWidth, c.look.vergeWidth);
    }
    // Where the ribbons have their kerb line: 0.5 + kerb / (2 x (kerb + verge)).
    for (const RoadKind kind : {RoadKind::Country, RoadKind::Track, RoadKind::Street, RoadKind::OneWay}) {
        const RoadLook look = roadLook(pieceTestRoad(kind), true);
        // The tolerance allows for rounded table values: for a country road the formula gives 0.5
        // + 3.3 / 8.6 = 0.8837 against a stored 0.884.
        EXPECT_NEAR(look.kerbU, 0.5f + look.kerbHalfWidth / (2.0f * (look.kerbHalfWidth + look.vergeWidth)), 1e-3f);
    }
}

TEST(JunctionPieces, RightAngleCrossHasFilletsSixMetresOutAndCutsOfTenPointThree) {
    PieceTestGround             g;
    const glm::vec2             c(100.0f, 100.0f);
    const float                 q = kPi / 2.0f;
    // The two roads alternate round the cross, so neighbouring legs belong to different roads and
    // no corner may count as sameRoad.
    const RoadJunction          cross =
        pieceTestJunction(JunctionKind::Cross, c, {{1, -q}, {0, 0.0f}, {1, q}, {0, 2 * q}}, 0, 2);
    const std::vector<RoadPath> roads = {pieceTestRoad(RoadKind::Country), pieceTestRoad(RoadKind::Country)};
    // One look per leg, not per road: junctionCorners reads them in step with the legs.
    const std::vector<RoadLook> looks(4, roadLook(roads[0], false));

    const JunctionCorners geometry = junctionCorners(cross, looks);
    ASSERT_EQ(geometry.corners.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Corner i lies between leg i and the next one, the last corner wrapping round to leg 0.
        const glm::vec2       d1 = cross.legs[i].direction, d2 = cross.legs[(i + 1) % 4].direction;
        const JunctionCorner& corner = geometry.corners[i];
        EXPECT_FALSE(corner.straight);
        EXPECT_FALSE(corner.sameRoad);
        ASSERT_GE(corner.points.size(), 4u);
        // The kerb lines cross 3.3 m out along both legs; the tangent points lie 6 m on.
        const glm::vec2 x = c + 3.3f * d1 + 3.3f * d2;
        EXPECT_NEAR(glm::distance(corner.points.front(), x + 6.0f * d1), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(corner.points.back(), x + 6.0f * d2), 0.0f, 1e-3f);
        for (const glm::vec2& p : corner.points) EXPECT_NEAR(glm::distance(p, x + 6.0f * (d1 + d2)), 6.0f, 1e-3f);
    }
    // 3.3 m to the crossing of the kerb lines, 6 m on to the tangent point and 1 m beyond it make
    // 10.3.
    for (const float cut : geometry.cuts) EXPECT_NEAR(cut, 10.3f, 1e-4f);

    RoadMeshSet set;
    const std::vector<float> cuts = buildJunctionPiece(set, g.ground, cross, roads, {});
    EXPECT_EQ(cuts, geometry.cuts);

    // The surface: a centre and the outline, clipped into triangles that face up and cover it.
    const auto& surface = set.vertices[kRoadPlain];
    ASSERT_GT(surface.size(), 20u);
    std::vector<glm::vec2> outline;
    // Vertex 0 is the centre and no part of the outline, hence the start at 1.
    for (size_t k = 1; k < surface.size(); ++k) outline.push_back({surface[k].pos[0], surface[k].pos[2]});
    float covered = 0.0f;
    for (const float facing : pieceTestFacings(set, kRoadPlain)) {
        EXPECT_GT(facing, 0.0f);
        covered += facing;
    }
    // With every triangle facing up, a sum equal to the outline's area means that overlaps and
    // gaps cannot be hiding behind triangles of opposite sign.
    EXPECT_NEAR(covered, pieceTestPlanArea(outline), 0.01f);
    // Clipping an outline of n points gives n - 2 triangles, whereas the fallback fan gives n, so
    // the count shows which way was taken.
    EXPECT_EQ(set.indices[kRoadPlain].size(), 3 * (outline.size() - 2));  // clipped, not fanned
    for (const MeshVertex& v : surface) {
        EXPECT_FLOAT_EQ(v.pos[1], kPieceTestRelief + 0.08f);
        EXPECT_FLOAT_EQ(v.uv[0], v.pos[0] / 8.0f);
        EXPECT_FLOAT_EQ(v.uv[1], v.pos[2] / 8.0f);
    }
    // Every outline point within the mouths: at most the cut along a leg, the kerb across it.
    for (const glm::vec2& p : outline) EXPECT_LE(glm::length(p - c), std::sqrt(10.3f * 10.3f + 3.3f * 3.3f) + 1e-3f);

    // Four verge strips in the country carriageway, kerb u inside and 1 outside.
    const auto& verge = set.vertices[kRoadCountry];
    ASSERT_FALSE(verge.empty());
    for (size_t k = 0; k < verge.size(); ++k) {
        // The strip's vertices come in pairs, the kerb side at even indices and the outer side at
        // odd ones. The distance check below compares each odd vertex with its partner just before
        // it.
        EXPECT_FLOAT_EQ(verge[k].uv[0], k % 2 == 0 ? 0.884f : 1.0f);
        EXPECT_FLOAT_EQ(verge[k].pos[1], kPieceTestRelief + 0.075f);
        if (k % 2 == 1) {  // the outer edge lies away from the junction
            EXPECT_GT(glm::length(glm::vec2(verge[k].pos[0], verge[k].pos[2]) - c),
                      glm::length(glm::vec2(verge[k - 1].pos[0], verge[k - 1].pos[2]) - c));
        }
    }
    // The small negative bound lets slivers of no area through, which rounding may turn slightly
    // over, but still catches a strip wound the wrong way.
    for (const float facing : pieceTestFacings(set, kRoadCountry)) EXPECT_GT(facing, -1e-4f);

    // Paint lies just above the surface and faces up.
    ASSERT_FALSE(set.vertices[kRoadPaint].empty());
    for (const MeshVertex& v : set.vertices[kRoadPaint]) EXPECT_FLOAT_EQ(v.pos[1], kPieceTestRelief + 0.205f);
    for (const float facing : pieceTestFacings(set, kRoadPaint)) EXPECT_GT(facing, 0.0f);
}

TEST(JunctionPieces, OutlineTheEarClippingCannotFinishIsAFan) {
    // A street meeting a wide dual carriageway at a sharp angle: the outline
    // folds over itself where the dual's kerb line runs past the street's.
    PieceTestGround             g;
    const std::vector<RoadPath> roads = {pieceTestRoad(RoadKind::Street), pieceTestRoad(RoadKind::Dual, 3)};
    // The legs are 0.381 radians apart, about 22 degrees.
    const RoadJunction join = pieceTestJunction(JunctionKind::Join, {100, 100}, {{0, 2.225f}, {1, 2.606f}}, 0, 1);
    RoadMeshSet        set;
    buildJunctionPiece(set, g.ground, join, roads, {});
    const auto& surface = set.vertices[kRoadPlain];
    ASSERT_GT(surface.size(), 4u);
    std::vector<glm::vec2> outline;
    for (size_t k = 1; k < surface.size(); ++k) outline.push_back({surface[k].pos[0], surface[k].pos[2]});
    // Guards the premise of the test: an empty result is how earClipOutline reports failure.
    // Should it ever finish this outline, the comparison with the fan below would no longer be
    // about the fallback.
    ASSERT_TRUE(earClipOutline(outline).empty());
    const uint32_t count = static_cast<uint32_t>(outline.size());
    std::vector<uint32_t> fan;
    // The next outline point comes before the current one so that triangles face up on an outline
    // running from +x towards +z. The modulo closes the ring: with 5 points the last triangle is
    // 0, 1, 5.
    for (uint32_t j = 0; j < count; ++j) fan.insert(fan.end(), {0, 1 + (j + 1) % count, 1 + j});
    EXPECT_EQ(set.indices[kRoadPlain], fan);
    EXPECT_FLOAT_EQ(surface[0].pos[0], 100.0f);
    EXPECT_FLOAT_EQ(surface[0].pos[2], 100.0f);
    EXPECT_FLOAT_EQ(surface[0].pos[1], kPieceTestRelief + 0.08f);
}

TEST(JunctionPieces, SharpFilletsThatReachTooFarTurnStraight) {
    struct Case {
        RoadKind kind;
        int32_t  lanes;
        float    gap;  // radians between the two legs
        bool     straight;
    };
    // The kerb lines of two equal legs cross at the kerb half width divided by sin(gap / 2). For
    // the country road that is 3.3 / sin(0.2), about 16.6 m, at a gap of 0.4, and about 22 m at
    // 0.3. Both are well within the 40 m or so checked below, so the 0.3 case turns straight
    // because of its angle and not its reach.
    const Case cases[] = {
        {RoadKind::Dual, 3, 0.4f, true},      // kerb lines cross about 57 m out
        {RoadKind::Country, 0, 0.4f, false},  // a small fillet 16 m out
        {RoadKind::Country, 0, 0.3f, true},   // too narrow a gap to round
        {RoadKind::Dual, 3, 1.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.gap);
        const RoadJunction join = pieceTestJunction(JunctionKind::Join, {100, 100}, {{0, 0.0f}, {1, c.gap}}, 0, 1);
        const RoadLook     look = roadLook(pieceTestRoad(c.kind, c.lanes), false);
        const std::vector<RoadLook> looks(2, look);
        const JunctionCorners       geometry = junctionCorners(join, looks);
        // Corner 0 spans the narrow gap between the legs; corner 1 takes the rest of the turn, 2
        // pi less the gap.
        EXPECT_EQ(geometry.corners[0].straight, c.straight);
        // A straight corner carries no points, so code that walks the points must test the flag or
        // cope with an empty list.
        EXPECT_EQ(geometry.corners[0].points.empty(), c.straight);
        // The wide side is an arc of 9 points at the kerb half width.
        EXPECT_FALSE(geometry.corners[1].straight);
        ASSERT_EQ(geometry.corners[1].points.size(), 9u);
        for (const glm::vec2& p : geometry.corners[1].points)
            EXPECT_NEAR(glm::distance(p, glm::vec2(100, 100)), look.kerbHalfWidth, 1e-3f);
        for (const float cut : geometry.cuts) {
            // A fillet may push the cut out to at most 9 m beyond the kerb half width. With a
            // straight corner nothing is left to clear but the kerb itself, and the cut drops to
            // the kerb half width plus 1 m: 4.3 m for the country road.
            EXPECT_LE(cut, look.kerbHalfWidth + 9.0f + 1e-5f);
            if (c.straight) {
                EXPECT_FLOAT_EQ(cut, look.kerbHalfWidth + 1.0f);
            }
        }
        for (const glm::vec2& p : geometry.corners[0].points)
            EXPECT_LT(glm::distance(p, glm::vec2(100, 100)), 40.0f + look.kerbHalfWidth);
    }
}

TEST(JunctionPieces, NearlyStraightCornersOfOneRoad) {
    // One road through at 3.2 radians; at a tee a side road leaves to the south.
    PieceTestGround             g;
    const glm::vec2             c(100.0f, 100.0f);
    const std::vector<RoadPath> roads = {pieceTestRoad(RoadKind::Country), pieceTestRoad(RoadKind::Country)};
    // 3.2 - 2 pi is about -3.083, which puts this leg first in ascending order. The two sides of
    // the join then measure 3.083 and 3.2 radians, each within 0.06 of a straight line.
    const float                 bent = 3.2f - kTwoPi;  // the through road's west leg, as atan2 gives it

    RoadMeshSet        joinSet;
    const RoadJunction join = pieceTestJunction(JunctionKind::Join, c, {{0, bent}, {0, 0.0f}}, 0, 1);
    buildJunctionPiece(joinSet, g.ground, join, roads, {});
    const JunctionCorners joinCorners = junctionCorners(join, std::vector<RoadLook>(2, roadLook(roads[0], false)));
    for (const JunctionCorner& corner : joinCorners.corners) {
        EXPECT_TRUE(corner.straight);
        EXPECT_TRUE(corner.sameRoad);
    }
    EXPECT_TRUE(joinSet.vertices[kRoadCountry].empty());  // no verge strips
    // The 2 m threshold lies between the road's middle and its kerb at 3.3 m, so paint near the
    // middle cannot pass for an edge line.
    bool northLine = false, southLine = false;
    for (const PieceTestQuad& quad : pieceTestPaintQuads(joinSet)) {
        northLine |= quad.centre.y > c.y + 2.0f;
        southLine |= quad.centre.y < c.y - 2.0f;
    }
    EXPECT_TRUE(northLine && southLine);  // a join keeps its edge lines on both sides

    RoadMeshSet        teeSet;
    // The side road is leg 1, towards -z. Corners 0 and 1 touch it, while corner 2, from leg 2
    // round to leg 0, is the nearly straight side of the through road.
    const RoadJunction tee =
        pieceTestJunction(JunctionKind::Tee, c, {{0, bent}, {1, -kPi / 2.0f}, {0, 0.0f}}, 0, 2);
    buildJunctionPiece(teeSet, g.ground, tee, roads, {});
    EXPECT_FALSE(teeSet.vertices[kRoadCountry].empty());  // the two corners at the side road
    // An edge line along the far side would lie about 3 m towards +z. None may be there, although
    // the join above, with the same two legs, has one.
    for (const PieceTestQuad& quad : pieceTestPaintQuads(teeSet)) EXPECT_LT(quad.centre.y, c.y + 1.0f);
}

TEST(JunctionPieces, GiveWayLinesAcrossSideRoads) {
    struct Case {
        const char* what;
        RoadKind    sideKind;
        float       sideAngle;
        float       first;  // metres out along the side road
    };
    // The first line sits at the nearer of two distances: the major kerb half width over the sine
    // of the angle plus 0.3, and the side road's cut less 0.6. The sine is held at 0.3 or more, as
    // sin(10 degrees) is only 0.174. That gives min(11.3, 3.7) = 3.7 for the first case and
    // min(3.6, 7.3 - 0.6) = 3.6 for the second.
    const Case cases[] = {
        // km / s + 0.3 = 3.3 / 0.3 + 0.3, held back by the cut: 4.3 - 0.6
        {"10 degrees", RoadKind::Country, degreesToRadians(10.0f), 3.7f},
        // the fillet of radius 3 reaches 7.3 m up the track; 3.3 / 1 + 0.3 is nearer
        {"right angle", RoadKind::Track, kPi / 2.0f, 3.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PieceTestGround             g;
        const glm::vec2             centre(100.0f, 100.0f);
        const std::vector<RoadPath> roads = {pieceTestRoad(RoadKind::Country), pieceTestRoad(c.sideKind)};
        RoadJunction tee = pieceTestJunction(JunctionKind::Tee, centre, {{0, 0.0f}, {1, c.sideAngle}, {0, kPi}}, 0, 2);
        tee.legs[1].end = 1;
        RoadMeshSet              set;
        const std::vector<float> cuts = buildJunctionPiece(set, g.ground, tee, roads, {});
        const glm::vec2          d = tee.legs[1].direction;
        const float              k = roadLook(roads[1], false).kerbHalfWidth;
        std::vector<float>       outs;
        for (const PieceTestQuad& quad : pieceTestPaintQuads(set)) {
            // Edge lines and give-way lines share one mesh kind, so the width is the only thing
            // here that separates them.
            if (std::abs(quad.width - 0.15f) > 1e-3f) continue;  // edge lines are 0.12 m wide
            const float out = glm::dot(quad.centre - centre, d);
            // The perpendicular's direction does not matter, because only the size of the offset
            // is tested.
            const float across = glm::dot(quad.centre - centre, glm::vec2(d.y, -d.x));
            EXPECT_LE(std::abs(across), k - 0.2f);
            // Quads of one row lie equally far out, so distances within a millimetre are merged
            // and outs ends up with one entry per row.
            const auto same = [&](float o) { return std::abs(o - out) < 1e-3f; };
            if (std::find_if(outs.begin(), outs.end(), same) == outs.end()) outs.push_back(out);
        }
        // Sorted so that the test does not depend on which row is painted first.
        std::sort(outs.begin(), outs.end());
        ASSERT_EQ(outs.size(), 2u);
        EXPECT_NEAR(outs[0], c.first, 1e-4f);
        EXPECT_NEAR(outs[1], c.first + 0.45f, 1e-4f);
        EXPECT_LE(outs[0], 3.3f / 0.3f + 0.3f);
        EXPECT_LE(outs[0], cuts[1] - 0.6f + 1e-5f);
    }
}

TEST(JunctionPieces, PaintLineSolidDashedAndSkippedSegments) {
    struct Case {
        const char*            what;
        std::vector<glm::vec2> line;
        float                  dash, period, phase;
        std::vector<float>     starts;  // x of each quad's first corner
        std::vector<float>     lengths;
    };
    // A dash and period of 0 mean a solid line, one quad per segment. The phase moves the start
    // into the pattern: at 0.25 a 0.5 m dash has 0.25 m left, and the next begin 0.75 and 1.75 m
    // along. A phase of -0.75 wraps by the period of 1 to the same thing. In the restart case a
    // pattern running on would place the second dash at x = 11 instead of 10.75.
    const Case cases[] = {
        {"solid", {{10, 10}, {20, 10}, {20, 15}}, 0, 0, 0, {10, 20}, {10, 5}},
        {"dashed", {{10, 10}, {12.75f, 10}}, 0.5f, 1, 0, {10, 11, 12}, {0.5f, 0.5f, 0.5f}},
        {"dashed with a phase", {{10, 10}, {12.75f, 10}}, 0.5f, 1, 0.25f, {10, 10.75f, 11.75f}, {0.25f, 0.5f, 0.5f}},
        {"negative phase", {{10, 10}, {12.75f, 10}}, 0.5f, 1, -0.75f, {10, 10.75f, 11.75f}, {0.25f, 0.5f, 0.5f}},
        // Each segment starts the pattern again: the second dash starts at the second point.
        {"restarts", {{10, 10}, {10.75f, 10}, {11.5f, 10}}, 0.5f, 1, 0, {10, 10.75f}, {0.5f, 0.5f}},
        {"over 200 m and under 1 mm", {{0, 10}, {250, 10}, {250, 10.0005f}, {252, 10.0005f}}, 0, 0, 0, {250}, {2}},
    };
    PieceTestGround g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoadMeshSet set;
        paintLine(set, g.ground, c.line, 0.12f, c.dash, c.period, c.phase);
        const auto& v = set.vertices[kRoadPaint];
        ASSERT_EQ(v.size(), 4 * c.starts.size());
        EXPECT_EQ(set.indices[kRoadPaint].size(), 6 * c.starts.size());
        for (size_t q = 0; q < c.starts.size(); ++q) {
            const MeshVertex* quad = &v[4 * q];
            const glm::vec2   p(quad[0].pos[0], quad[0].pos[2]), e(quad[1].pos[0], quad[1].pos[2]);
            // Vertices 0 and 3 lie either side of the line's start, so their midpoint is back on
            // the line itself, while 0 to 1 measures the length.
            const glm::vec2   start = (p + glm::vec2(quad[3].pos[0], quad[3].pos[2])) / 2.0f;
            EXPECT_NEAR(glm::distance(p, e), c.lengths[q], 1e-4f) << q;
            EXPECT_NEAR(start.x, c.starts[q], 1e-4f) << q;
            // The texture runs at one unit of v per 4 m, so a 10 m quad ends at 2.5.
            EXPECT_NEAR(quad[2].uv[1], c.lengths[q] / 4.0f, 1e-5f);
            EXPECT_NEAR(glm::distance(p, glm::vec2(quad[3].pos[0], quad[3].pos[2])), 0.12f, 1e-5f);
            for (size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(quad[k].pos[1], kPieceTestRelief + 0.205f);
        }
        for (const float facing : pieceTestFacings(set, kRoadPaint)) EXPECT_GT(facing, 0.0f);
    }
}

TEST(JunctionPieces, EarClipping) {
    struct Case {
        const char*            what;
        std::vector<glm::vec2> polygon;
        size_t                 triangles;
    };
    // Both windings of the square must give triangles that face up, so callers need not orient
    // their outline. Points on one line give an empty result, the same answer as for too few
    // points.
    const Case cases[] = {
        {"two points", {{0, 0}, {1, 0}}, 0},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, 1},
        {"square anticlockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2},
        {"square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 2},
        {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 4},
        {"points on one line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> idx = earClipOutline(c.polygon);
        ASSERT_EQ(idx.size(), 3 * c.triangles);
        float covered = 0.0f;
        for (size_t t = 0; t < idx.size(); t += 3) {
            const glm::vec2 a = c.polygon[idx[t]], b = c.polygon[idx[t + 1]], d = c.polygon[idx[t + 2]];
            // The 2D y stands for world z, so this is the same signed area that pieceTestFacings
            // computes from 3D positions.
            const float     up = ((b.y - a.y) * (d.x - a.x) - (b.x - a.x) * (d.y - a.y)) / 2.0f;  // y of the cross
            EXPECT_GT(up, 0.0f);
            covered += up;
        }
        if (c.triangles > 0) {
            EXPECT_NEAR(covered, pieceTestPlanArea(c.polygon), 1e-5f);
        }
    }
    const std::vector<glm::vec2> triangle = {{0, 0}, {1, 0}, {0, 1}};
    // The input runs anticlockwise in x and y, but facing up with y as world z needs the opposite
    // order, hence 0, 2, 1. Taken as 0, 1, 2 the area above would come out as -0.5.
    EXPECT_EQ(earClipOutline(triangle), (std::vector<uint32_t>{0, 2, 1}));
}

}  // namespace
}  // namespace bkn
