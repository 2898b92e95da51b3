// The road mesh build: town ground, roundabout rings and the stretches they
// leave, trimmed and cross-fallen surface profiles, straight and seamless
// joins, chains drawn once, and the town look of street junctions.

#include "town/road_mesh_build.h"

#include "town/junction_surfaces.h"
#include "town/road_junctions.h"
#include "town_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

namespace bkn {
namespace {

// 300 m of 2 m cells; the drawn ground stands at 2 m unless a test tilts it.
constexpr float kMeshBuildRelief = 2.0f;

struct MeshBuildGround {
    Terrain            terrain = test::townGround(150, 150, 1.0f);
    std::vector<float> relief = std::vector<float>(size_t(terrain.vertexCount()), kMeshBuildRelief);
    RoadGround         ground{terrain, relief};

    // Drawn ground rising by `slope` metres per metre of z.
    void tiltAlongZ(float slope) {
        for (int32_t r = 0; r <= terrain.depth; ++r)
            for (int32_t c = 0; c <= terrain.width; ++c)
                relief[size_t(r) * size_t(terrain.width + 1) + size_t(c)] = slope * float(r) * terrain.cellSize;
    }
};

RoadPath meshBuildRoad(RoadKind kind, std::vector<MapPoint> points, int32_t lanes = 0) {
    RoadPath r;
    r.kind = kind;
    r.lanes = lanes;
    r.points = std::move(points);
    return r;
}

// Vertices of a kind at a height (within a tenth of a millimetre).
size_t meshBuildVerticesAt(const RoadMeshSet& set, int32_t kind, float y) {
    size_t n = 0;
    for (const MeshVertex& v : set.vertices[size_t(kind)]) n += std::fabs(v.pos[1] - y) < 1e-4f ? 1 : 0;
    return n;
}

// The farthest vertex of a kind from a point, in plan.
float meshBuildReach(const RoadMeshSet& set, int32_t kind, glm::vec2 from) {
    float reach = 0.0f;
    for (const MeshVertex& v : set.vertices[size_t(kind)])
        reach = std::max(reach, glm::length(glm::vec2(v.pos[0], v.pos[2]) - from));
    return reach;
}

// ---------------------------------------------------------------------------
// Town ground
// ---------------------------------------------------------------------------

TEST(RoadMeshBuild, TownGroundIsEveryCellTheSquareRoundATownPointReaches) {
    const Terrain terrain = test::townGround(150, 150);  // 300 m: 19 x 19 cells
    struct Case {
        std::string           what;
        std::vector<MapPoint> points;
        size_t                townCells;
        std::vector<MapPoint> inTown;
        std::vector<MapPoint> outOfTown;
    };
    const Case cases[] = {
        {"no town points", {}, 19u * 19u, {{0.0f, 0.0f}, {299.0f, 299.0f}, {150.0f, 10.0f}}, {}},
        {"the far point", {{-10000.0f, -10000.0f}}, 0u, {}, {{0.0f, 0.0f}, {150.0f, 150.0f}}},
        // Columns and rows int(75 / 16) = 4 to int(125 / 16) = 7.
        {"one building", {{100.0f, 100.0f}}, 16u, {{64.0f, 64.0f}, {127.9f, 127.9f}, {100.0f, 70.0f}},
         {{63.9f, 100.0f}, {128.0f, 100.0f}, {100.0f, 128.0f}}},
        // Near the corner the square is cut at the grid's edge: columns and rows 0 to 1.
        {"at the corner", {{5.0f, 5.0f}}, 4u, {{0.0f, 0.0f}, {31.0f, 31.0f}, {-50.0f, -50.0f}},
         {{32.0f, 5.0f}}},
        // Two overlapping squares mark their union once: columns 4 to 8, rows 4 to 7.
        {"two buildings", {{100.0f, 100.0f}, {110.0f, 100.0f}}, 20u, {{64.0f, 100.0f}, {143.9f, 100.0f}},
         {{144.0f, 100.0f}, {100.0f, 128.0f}}},
        // A point just off the map still reaches the edge column: int(-45 / 16) = -2 is held at 0, int(5 / 16) = 0.
        {"off the west edge", {{-20.0f, 100.0f}}, 4u, {{0.0f, 100.0f}}, {{16.0f, 100.0f}}},
    };
    for (const Case& c : cases) {
        const RoadGrid grid = townGroundGrid(terrain, c.points);
        EXPECT_EQ(grid.columns, 19) << c.what;
        EXPECT_EQ(grid.rows, 19) << c.what;
        EXPECT_EQ(size_t(std::count(grid.cells.begin(), grid.cells.end(), uint8_t(1))), c.townCells) << c.what;
        for (const MapPoint& p : c.inTown) EXPECT_TRUE(grid.occupied(p.x, p.z)) << c.what << " " << p.x << " " << p.z;
        for (const MapPoint& p : c.outOfTown)
            EXPECT_FALSE(grid.occupied(p.x, p.z)) << c.what << " " << p.x << " " << p.z;
    }
}

// ---------------------------------------------------------------------------
// Roundabouts and the stretches they leave
// ---------------------------------------------------------------------------

// Five 80 m roads leaving one point, which makes a roundabout junction.
std::vector<RoadPath> fiveRoadsFrom(glm::vec2 centre, const std::vector<RoadKind>& kinds, int32_t lanes = 0) {
    std::vector<RoadPath> roads;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const float angle = 0.3f + 2.0f * 3.14159265f * float(k) / float(kinds.size());
        const glm::vec2 out = centre + 80.0f * glm::vec2(std::cos(angle), std::sin(angle));
        roads.push_back(meshBuildRoad(kinds[k], {{centre.x, centre.y}, {out.x, out.y}}, lanes));
    }
    return roads;
}

TEST(RoadMeshBuild, RoundaboutRingFollowsTheWidestKerbWithin12And26Metres) {
    using K = RoadKind;
    struct Case {
        std::string           what;
        std::vector<RoadKind> kinds;
        int32_t               lanes;
        float                 radius;
    };
    const Case cases[] = {
        {"Country legs, kerb 3.3", {K::Country, K::Country, K::Country, K::Country, K::Country}, 0, 14.6f},
        {"Track legs only", {K::Track, K::Track, K::Track, K::Track, K::Track}, 0, 12.0f},
        {"one Country among Tracks", {K::Track, K::Track, K::Country, K::Track, K::Track}, 0, 14.6f},
        {"Streets, kerb 3.7", {K::Street, K::Street, K::Street, K::Street, K::Street}, 0, 15.4f},
        {"three-lane Duals, kerb 11.6", {K::Dual, K::Dual, K::Dual, K::Dual, K::Dual}, 3, 26.0f},
    };
    const glm::vec2 centre(150.0f, 150.0f);
    for (const Case& c : cases) {
        const std::vector<RoadPath>     roads = fiveRoadsFrom(centre, c.kinds, c.lanes);
        const std::vector<RoadJunction> junctions = classifyJunctions(roads);
        ASSERT_EQ(junctions.size(), 1u) << c.what;
        ASSERT_EQ(junctions[0].kind, JunctionKind::Roundabout) << c.what;
        EXPECT_NEAR(roundaboutRadius(junctions[0], roads), c.radius, 1e-4f) << c.what;

        // Every road is cut back to the ring's reach; the ring comes last.
        const std::vector<RoadPiece> pieces = roundaboutPieces(roads);
        ASSERT_EQ(pieces.size(), 6u) << c.what;
        const RoadPiece& ring = pieces.back();
        EXPECT_EQ(ring.kind, RoadKind::Roundabout) << c.what;
        EXPECT_EQ(ring.lanes, 1) << c.what;
        EXPECT_TRUE(ring.isLoop()) << c.what;
        for (const MapPoint& p : ring.points)
            EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z) - centre), c.radius, 1e-3f) << c.what;
        const float reach = c.radius + 2.6f;  // half the ring's one lane and half a metre
        for (size_t r = 0; r < 5; ++r) {
            EXPECT_EQ(pieces[r].kind, roads[r].kind) << c.what;
            const MapPoint first = pieces[r].points.front(), last = pieces[r].points.back();
            EXPECT_NEAR(glm::length(glm::vec2(first.x, first.z) - centre), reach, 0.01f) << c.what << " " << r;
            EXPECT_NEAR(last.x, roads[r].points.back().x, 1e-3f) << c.what << " " << r;
            EXPECT_NEAR(last.z, roads[r].points.back().z, 1e-3f) << c.what << " " << r;
        }
    }
}

TEST(RoadMeshBuild, StretchesOf4MetresOrLessBetweenCutsAreDropped) {
    // A 100 m straight road along x.
    const RoadPath road = meshBuildRoad(RoadKind::Country, {{0.0f, 50.0f}, {100.0f, 50.0f}});
    struct Case {
        std::string                         what;
        std::vector<RoadCut>                cuts;
        std::vector<std::pair<float, float>> kept;  // x of each kept stretch's ends
    };
    const Case cases[] = {
        {"a cut 3 m from the far end", {{20.0f, 97.0f}}, {{0.0f, 20.0f}}},
        {"a cut 5 m from the far end", {{20.0f, 95.0f}}, {{0.0f, 20.0f}, {95.0f, 100.0f}}},
        {"a cut 3 m from the start", {{3.0f, 30.0f}}, {{30.0f, 100.0f}}},
        {"a cut 4 m from the start", {{4.0f, 30.0f}}, {{30.0f, 100.0f}}},
        {"cuts out of order", {{60.0f, 80.0f}, {10.0f, 30.0f}}, {{0.0f, 10.0f}, {30.0f, 60.0f}, {80.0f, 100.0f}}},
        {"a cut inside another", {{10.0f, 50.0f}, {20.0f, 40.0f}}, {{0.0f, 10.0f}, {50.0f, 100.0f}}},
        {"3 m between two cuts", {{10.0f, 30.0f}, {33.0f, 50.0f}}, {{0.0f, 10.0f}, {50.0f, 100.0f}}},
        {"the whole road", {{-10.0f, 110.0f}}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<RoadPiece> pieces = keptStretches(road, c.cuts);
        ASSERT_EQ(pieces.size(), c.kept.size()) << c.what;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].points.front().x, c.kept[i].first, 1e-3f) << c.what << " " << i;
            EXPECT_NEAR(pieces[i].points.back().x, c.kept[i].second, 1e-3f) << c.what << " " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Profiles
// ---------------------------------------------------------------------------

TEST(RoadMeshBuild, TrimsAreHeldTo45PercentOfThePiece) {
    MeshBuildGround g;
    struct Case {
        float length;
        float startTrim;
        float endTrim;
        float first;  // distance of the first and last profile points
        float last;
    };
    const Case cases[] = {
        {10.0f, 0.0f, 0.0f, 0.0f, 10.0f},  {10.0f, 2.0f, 3.0f, 2.0f, 7.0f},
        {10.0f, 20.0f, 20.0f, 4.5f, 5.5f}, {10.0f, 20.0f, 0.0f, 4.5f, 10.0f},
        {40.0f, 30.0f, 30.0f, 18.0f, 22.0f}, {40.0f, 10.3f, 25.0f, 10.3f, 22.0f},
    };
    for (const Case& c : cases) {
        const RoadPath     piece = meshBuildRoad(RoadKind::Country, {{100.0f, 100.0f}, {100.0f + c.length, 100.0f}});
        const PieceProfile profile = pieceProfile(piece, g.ground, c.startTrim, c.endTrim);
        const std::string  what = std::to_string(c.length) + " m, trims " + std::to_string(c.startTrim) + " " +
                                 std::to_string(c.endTrim);
        ASSERT_GE(profile.points.size(), 2u) << what;
        ASSERT_EQ(profile.heights.size(), profile.points.size()) << what;
        ASSERT_EQ(profile.slopes.size(), profile.points.size()) << what;
        ASSERT_EQ(profile.distances.size(), profile.points.size()) << what;
        EXPECT_NEAR(profile.distances.front(), c.first, 1e-3f) << what;
        EXPECT_NEAR(profile.distances.back(), c.last, 1e-3f) << what;
        EXPECT_NEAR(profile.points.front().x, 100.0f + c.first, 1e-3f) << what;
        EXPECT_NEAR(profile.points.back().x, 100.0f + c.last, 1e-3f) << what;
        // Between the ends only resampled points clear of them by 0.3 m.
        for (size_t i = 1; i + 1 < profile.distances.size(); ++i) {
            EXPECT_GT(profile.distances[i], c.first + 0.3f) << what;
            EXPECT_LT(profile.distances[i], c.last - 0.3f) << what;
            EXPECT_LT(profile.distances[i - 1], profile.distances[i]) << what;
        }
        for (float h : profile.heights) EXPECT_FLOAT_EQ(h, kMeshBuildRelief) << what;
    }
}

TEST(RoadMeshBuild, CrossFallsAreFlatOnSpansAndRailwaysAndNeverBeyond12Percent) {
    struct Case {
        std::string what;
        float       slope;  // of the ground across the road, rising to +z
        RoadKind    kind;
        float       crossFall;
    };
    // The road runs along +x, so its side (dz, -dx) looks to -z: a rise to +z is a fall to that side.
    const Case cases[] = {
        {"a 5 % fall", 0.05f, RoadKind::Country, -0.05f},
        {"the other way", -0.05f, RoadKind::Track, 0.05f},
        {"a 50 % fall is held", 0.5f, RoadKind::Street, -0.12f},
        {"and the other way", -0.5f, RoadKind::Dual, 0.12f},
        {"under 0.4 % is flat", 0.003f, RoadKind::Country, 0.0f},
        {"a railway", 0.05f, RoadKind::Rail, 0.0f},
        {"a double railway on steep ground", 0.5f, RoadKind::RailDouble, 0.0f},
    };
    for (const Case& c : cases) {
        MeshBuildGround g;
        g.tiltAlongZ(c.slope);
        RoadPath piece = meshBuildRoad(c.kind, {{50.0f, 150.0f}, {250.0f, 150.0f}});
        SpanProfile span;
        span.from = 80.0f;
        span.to = 120.0f;
        span.deckFrom = 20.0f;
        span.deckTo = 24.0f;
        piece.spans = {span};
        const PieceProfile profile = pieceProfile(piece, g.ground, 0.0f, 0.0f);
        ASSERT_GT(profile.points.size(), 100u) << c.what;
        size_t onSpan = 0, off = 0;
        for (size_t i = 0; i < profile.points.size(); ++i) {
            const float d = profile.distances[i];
            EXPECT_LE(std::fabs(profile.slopes[i]), 0.12f) << c.what;
            if (d >= span.from && d <= span.to) {
                ++onSpan;
                EXPECT_EQ(profile.slopes[i], 0.0f) << c.what << " at " << d;
                EXPECT_FLOAT_EQ(profile.heights[i], span.heightAt(d)) << c.what << " at " << d;
            } else {
                ++off;
                EXPECT_NEAR(profile.heights[i], c.slope * 150.0f, 1e-3f) << c.what << " at " << d;
                // The seven-point mean reaches the span's flat deck within 4.5 m of it.
                if (d < span.from - 5.0f || d > span.to + 5.0f) {
                    EXPECT_NEAR(profile.slopes[i], c.crossFall, 1e-4f) << c.what << " at " << d;
                }
            }
        }
        EXPECT_GT(onSpan, 20u) << c.what;
        EXPECT_GT(off, 80u) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Joins, chains and junction looks
// ---------------------------------------------------------------------------

TEST(RoadMeshBuild, AStraightJoinThatIsNotSeamlessGetsNoJunctionPiece) {
    MeshBuildGround g;
    struct Case {
        std::string what;
        MapPoint    trackEnd;
        bool        piece;
    };
    const Case cases[] = {
        {"straight on", {250.0f, 150.0f}, false},
        {"a slight bend (dot -0.95)", {150.0f + 95.0f, 150.0f + 31.2f}, false},
        {"a right angle", {150.0f, 250.0f}, true},
    };
    for (const Case& c : cases) {
        // A Country road and a Track meet end to end at (150, 150).
        const std::vector<RoadPath> roads = {meshBuildRoad(RoadKind::Country, {{50.0f, 150.0f}, {150.0f, 150.0f}}),
                                             meshBuildRoad(RoadKind::Track, {{150.0f, 150.0f}, c.trackEnd})};
        RoadMeshSet set;
        buildRoadMeshes(set, g.terrain, g.relief, roads, {{-10000.0f, -10000.0f}});
        EXPECT_EQ(set.vertices[kRoadPlain].empty(), !c.piece) << c.what;
        EXPECT_EQ(set.vertices[kRoadPaint].empty(), !c.piece) << c.what;
        ASSERT_FALSE(set.vertices[kRoadCountry].empty()) << c.what;
        ASSERT_FALSE(set.vertices[kRoadTrack].empty()) << c.what;
        if (c.piece) continue;
        // Both ribbons run up to the shared point.
        float countryEnd = 0.0f;
        for (const MeshVertex& v : set.vertices[kRoadCountry]) countryEnd = std::max(countryEnd, v.pos[0]);
        float trackStart = 1e9f;
        for (const MeshVertex& v : set.vertices[kRoadTrack]) trackStart = std::min(trackStart, v.pos[0]);
        EXPECT_NEAR(countryEnd, 150.0f, 0.1f) << c.what;
        EXPECT_NEAR(trackStart, 150.0f, 0.8f) << c.what;
    }
}

TEST(RoadMeshBuild, ASeamlessLoopIsDrawnOnceAsOneChain) {
    MeshBuildGround g;
    // Three Country roads closing a triangle end to start, and one road on its own.
    const std::vector<RoadPath> roads = {
        meshBuildRoad(RoadKind::Country, {{100.0f, 100.0f}, {200.0f, 100.0f}}),
        meshBuildRoad(RoadKind::Country, {{200.0f, 100.0f}, {150.0f, 190.0f}}),
        meshBuildRoad(RoadKind::Country, {{150.0f, 190.0f}, {100.0f, 100.0f}}),
        meshBuildRoad(RoadKind::Country, {{20.0f, 270.0f}, {120.0f, 270.0f}}),
    };
    for (const RoadJunction& j : classifyJunctions(roads)) EXPECT_TRUE(j.seamless);
    RoadMeshSet set;
    buildRoadMeshes(set, g.terrain, g.relief, roads, {{-10000.0f, -10000.0f}});
    EXPECT_TRUE(set.vertices[kRoadPlain].empty());  // seamless joins lay no junction piece

    // One chain of the three profiles, the two inner shared points given once;
    // the road on its own is chain 1, lifted 12 mm above chain 0.
    size_t loopPoints = 0;
    for (size_t r = 0; r < 3; ++r) loopPoints += pieceProfile(roads[r], g.ground, 0.0f, 0.0f).points.size();
    const size_t lonePoints = pieceProfile(roads[3], g.ground, 0.0f, 0.0f).points.size();
    const std::vector<MeshVertex>& country = set.vertices[kRoadCountry];
    EXPECT_EQ(meshBuildVerticesAt(set, kRoadCountry, kMeshBuildRelief + 0.1f), 2 * (loopPoints - 2));
    EXPECT_EQ(meshBuildVerticesAt(set, kRoadCountry, kMeshBuildRelief + 0.112f), 2 * lonePoints);
    EXPECT_EQ(country.size(), 2 * (loopPoints - 2) + 2 * lonePoints);
    EXPECT_EQ(set.indices[kRoadCountry].size(), 6 * (loopPoints - 3) + 6 * (lonePoints - 1));
}

TEST(RoadMeshBuild, AStreetJunctionTakesTheTownLookOnTownGroundOnly) {
    MeshBuildGround g;
    // A street ending on another's middle at (150, 150).
    const std::vector<RoadPath> roads = {meshBuildRoad(RoadKind::Street, {{50.0f, 150.0f}, {250.0f, 150.0f}}),
                                         meshBuildRoad(RoadKind::Street, {{150.0f, 250.0f}, {150.0f, 150.0f}})};
    const float verge = kMeshBuildRelief + 0.075f;
    struct Case {
        std::string           what;
        std::vector<MapPoint> towns;
        int32_t               vergeKind;
        int32_t               otherKind;
        float                 surfaceReach;  // of the mouth points: cut distance along, kerb half width across
    };
    const Case cases[] = {
        // Corner radius 4: tangent points 3.7 + 4 m out, the legs cut 1 m beyond.
        {"all town ground", {}, kRoadStreet, kRoadCountry, std::hypot(8.7f, 3.7f)},
        {"a building by the junction", {{160.0f, 160.0f}}, kRoadStreet, kRoadCountry, std::hypot(8.7f, 3.7f)},
        // Corner radius 6.
        {"no buildings", {{-10000.0f, -10000.0f}}, kRoadCountry, kRoadStreet, std::hypot(10.7f, 3.7f)},
        {"a building far off", {{20.0f, 20.0f}}, kRoadCountry, kRoadStreet, std::hypot(10.7f, 3.7f)},
    };
    for (const Case& c : cases) {
        RoadMeshSet set;
        buildRoadMeshes(set, g.terrain, g.relief, roads, c.towns);
        EXPECT_NEAR(meshBuildReach(set, kRoadPlain, {150.0f, 150.0f}), c.surfaceReach, 0.01f) << c.what;
        EXPECT_GT(meshBuildVerticesAt(set, c.vergeKind, verge), 0u) << c.what;
        EXPECT_EQ(meshBuildVerticesAt(set, c.otherKind, verge), 0u) << c.what;
    }
}

TEST(RoadMeshBuild, SideRoadsStopInsideTheJunctionPieceAndTheThroughRoadRunsOn) {
    MeshBuildGround g;
    // A Country road ending on another's middle at (150, 150).
    const std::vector<RoadPath> roads = {meshBuildRoad(RoadKind::Country, {{50.0f, 150.0f}, {250.0f, 150.0f}}),
                                         meshBuildRoad(RoadKind::Country, {{150.0f, 250.0f}, {150.0f, 150.0f}})};
    RoadMeshSet set;
    buildRoadMeshes(set, g.terrain, g.relief, roads, {{-10000.0f, -10000.0f}});
    ASSERT_FALSE(set.vertices[kRoadPlain].empty());
    // The side road's cut distance is 3.3 + 6 + 1 m; its ribbon reaches 0.6 m into the piece.
    float sideEnd = 1e9f, throughFrom = 1e9f, throughTo = 0.0f;
    for (const MeshVertex& v : set.vertices[kRoadCountry]) {
        if (v.pos[1] < kMeshBuildRelief + 0.09f) continue;  // the verge strips of the junction piece
        if (v.pos[2] > 157.0f) sideEnd = std::min(sideEnd, v.pos[2]);
        if (std::fabs(v.pos[2] - 150.0f) < 5.0f) {
            throughFrom = std::min(throughFrom, v.pos[0]);
            throughTo = std::max(throughTo, v.pos[0]);
        }
    }
    EXPECT_NEAR(sideEnd, 150.0f + 10.3f - 0.6f, 0.01f);
    EXPECT_NEAR(throughFrom, 50.0f, 0.01f);
    EXPECT_NEAR(throughTo, 250.0f, 0.01f);

    // Across the side road's mouth (10.3 m either way) the through road's verge on
    // its side is cut back to 2.95 m, a centimetre above the full ribbon; the far verge stays.
    size_t cut = 0;
    for (const MeshVertex& v : set.vertices[kRoadCountry]) {
        if (std::fabs(v.pos[1] - (kMeshBuildRelief + 0.11f)) > 1e-4f) continue;
        ++cut;
        EXPECT_GT(v.pos[0], 150.0f - 10.3f - 1.6f);
        EXPECT_LT(v.pos[0], 150.0f + 10.3f + 1.6f);
        EXPECT_TRUE(std::fabs(v.pos[2] - 152.95f) < 1e-3f || std::fabs(v.pos[2] - 145.7f) < 1e-3f) << v.pos[2];
    }
    EXPECT_GE(cut, 28u);
}

TEST(RoadMeshBuild, RoundaboutRoadsEndAtTheirRing) {
    MeshBuildGround g;
    const glm::vec2 centre(150.0f, 150.0f);
    const std::vector<RoadPath> roads = fiveRoadsFrom(centre, std::vector<RoadKind>(5, RoadKind::Country));
    RoadMeshSet set;
    buildRoadMeshes(set, g.terrain, g.relief, roads, {{-10000.0f, -10000.0f}});
    // The ring of radius 14.6: one lane 4.2 m wide with 0.3 m over, and its island's kerb.
    ASSERT_FALSE(set.vertices[kRoadOneWay1].empty());
    ASSERT_FALSE(set.vertices[kRoadConcrete].empty());
    for (const MeshVertex& v : set.vertices[kRoadOneWay1]) {
        if (v.pos[1] < kMeshBuildRelief + 0.09f) continue;  // the ring's look in the entries' verge strips
        const float r = glm::length(glm::vec2(v.pos[0], v.pos[2]) - centre);
        EXPECT_GT(r, 14.6f - 2.4f - 0.05f);
        EXPECT_LT(r, 14.6f + 2.4f + 0.05f);
    }
    // Every entry has its junction piece, and the roads stop outside the ring's reach.
    EXPECT_FALSE(set.vertices[kRoadPlain].empty());
    size_t ribbon = 0;
    for (const MeshVertex& v : set.vertices[kRoadCountry]) {
        if (v.pos[1] < kMeshBuildRelief + 0.09f) continue;  // verge strips
        ++ribbon;
        EXPECT_GT(glm::length(glm::vec2(v.pos[0], v.pos[2]) - centre), 14.6f + 2.6f);
    }
    EXPECT_GT(ribbon, 5u * 2u * 40u);
}

// Each approach's ribbon starts inside its entry piece: no strip of ground
// between them, for five and six roads of each kind.
TEST(RoadMeshBuild, RoundaboutApproachesMeetTheirEntryPieces) {
    struct Case {
        RoadKind kind;
        int32_t  lanes;
    };
    const Case kinds[] = {{RoadKind::Country, 0}, {RoadKind::Track, 0}, {RoadKind::Street, 0}, {RoadKind::Dual, 2}};
    const glm::vec2 centre(150.0f, 150.0f);
    for (const Case& c : kinds)
        for (const size_t count : {size_t(5), size_t(6)}) {
            // Ground all round the junction, so that every approach lies on it.
            const Terrain               terrain = test::townGround(300, 300, 1.0f);
            const std::vector<float>    relief(size_t(terrain.vertexCount()), kMeshBuildRelief);
            const std::vector<RoadPath> roads = fiveRoadsFrom(centre, std::vector<RoadKind>(count, c.kind), c.lanes);
            const std::vector<RoadJunction> junctions = classifyJunctions(roads);
            ASSERT_EQ(junctions.size(), 1u);
            ASSERT_EQ(junctions[0].kind, JunctionKind::Roundabout);
            const float radius = roundaboutRadius(junctions[0], roads);
            RoadMeshSet set;
            buildRoadMeshes(set, terrain, relief, roads, {{-10000.0f, -10000.0f}});
            const int32_t ribbonKind = roadLook(roads[0], false).meshKind;
            const float   half = roads[0].halfWidth();
            for (size_t r = 0; r < count; ++r) {
                SCOPED_TRACE(std::to_string(count) + " roads of kind " + std::to_string(int(c.kind)) + ", road " +
                             std::to_string(r));
                const glm::vec2 axis = glm::normalize(glm::vec2(roads[r].points.back().x, roads[r].points.back().z) - centre);
                // Along the approach's axis and within its verges, out to where the ribbon has taken over.
                const auto along = [&](const MeshVertex& v, float& out) {
                    const glm::vec2 d = glm::vec2(v.pos[0], v.pos[2]) - centre;
                    out = glm::dot(d, axis);
                    return std::abs(axis.x * d.y - axis.y * d.x) < half + 1.0f && out > radius + 2.5f && out < 40.0f;
                };
                float pieceReach = 0.0f, ribbonStart = 1e9f, u = 0.0f;
                for (const MeshVertex& v : set.vertices[kRoadPlain])
                    if (along(v, u)) pieceReach = std::max(pieceReach, u);
                for (const MeshVertex& v : set.vertices[size_t(ribbonKind)])
                    if (v.pos[1] >= kMeshBuildRelief + 0.09f && along(v, u)) ribbonStart = std::min(ribbonStart, u);
                ASSERT_GT(pieceReach, radius + 2.5f) << "no entry piece";
                EXPECT_LE(ribbonStart, pieceReach + 0.05f) << "a strip of ground from " << pieceReach << " to "
                                                            << ribbonStart << " m";
            }
        }
}

TEST(RoadMeshBuild, BridgesAreDrawnOnTheSpansOfEveryPiece) {
    MeshBuildGround g;
    RoadPath    road = meshBuildRoad(RoadKind::Country, {{50.0f, 150.0f}, {250.0f, 150.0f}});
    SpanProfile span;
    span.from = 60.0f;
    span.to = 120.0f;
    span.deckFrom = 8.0f;
    span.deckTo = 8.0f;
    road.spans = {span};
    RoadMeshSet set;
    buildRoadMeshes(set, g.terrain, g.relief, {road}, {{-10000.0f, -10000.0f}});
    ASSERT_FALSE(set.vertices[kRoadStone].empty());
    for (const MeshVertex& v : set.vertices[kRoadStone]) {
        EXPECT_GE(v.pos[0], 50.0f + span.from - 1.0f);
        EXPECT_LE(v.pos[0], 50.0f + span.to + 1.0f);
    }
    // The carriageway rides the deck on the span.
    float highest = 0.0f;
    for (const MeshVertex& v : set.vertices[kRoadCountry]) highest = std::max(highest, v.pos[1]);
    EXPECT_GT(highest, 8.0f);
}

TEST(RoadMeshBuild, ARebuildEmptiesTheSetFirst) {
    MeshBuildGround g;
    const std::vector<RoadPath> roads = {meshBuildRoad(RoadKind::Country, {{50.0f, 150.0f}, {250.0f, 150.0f}})};
    RoadMeshSet first, second;
    buildRoadMeshes(first, g.terrain, g.relief, roads, {});
    second.vertices[kRoadTimber].resize(3);
    second.indices[kRoadTimber] = {0, 1, 2};
    buildRoadMeshes(second, g.terrain, g.relief, roads, {});
    buildRoadMeshes(second, g.terrain, g.relief, roads, {});
    for (int32_t k = 0; k < kRoadMeshKinds; ++k) {
        EXPECT_EQ(second.vertices[size_t(k)].size(), first.vertices[size_t(k)].size()) << k;
        EXPECT_EQ(second.indices[size_t(k)], first.indices[size_t(k)]) << k;
    }
    EXPECT_TRUE(second.vertices[kRoadTimber].empty());
}

}  // namespace
}  // namespace bkn
