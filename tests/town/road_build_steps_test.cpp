// The road build's steps around the mesh build: the junction log, roads cut
// round fallen bridges, the town building points, and the mesh set cut into
// map chunks.

#include "town/road_build_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "town_fixture.h"

namespace bkn {

namespace {

// The road runs along x from 0 at a constant z of 50, so a distance along it equals x. That lets
// the tests compare point positions directly with span metres.
RoadPath straightFallenRoad(float length, std::vector<std::pair<float, float>> fallen) {
    RoadPath road;
    road.kind = RoadKind::Country;
    road.points = {{0.0f, 50.0f}, {length, 50.0f}};
    for (const auto& [from, to] : fallen) {
        SpanProfile span;
        span.from = from;
        span.to = to;
        span.down = true;
        road.spans.push_back(span);
    }
    return road;
}

// Only the position is filled in, as chunking is tested by position and index. Note the argument
// order: height comes last.
MeshVertex chunkVertexAt(float x, float z, float y = 0.0f) {
    MeshVertex v;
    v.pos[0] = x;
    v.pos[1] = y;
    v.pos[2] = z;
    return v;
}

// A triangle of three new vertices, the first at (x, z).
void addChunkTriangle(RoadMeshSet& set, int32_t kind, float x, float z) {
    auto& v = set.vertices[size_t(kind)];
    // Taken before the vertices are added, so the three indices point at the new ones. Heights 0,
    // 1 and 2 and legs of 4 m give a known box, from (x, 0, z) to (x + 4, 2, z + 4).
    const uint32_t base = uint32_t(v.size());
    v.push_back(chunkVertexAt(x, z));
    v.push_back(chunkVertexAt(x + 4.0f, z, 1.0f));
    v.push_back(chunkVertexAt(x, z + 4.0f, 2.0f));
    set.indices[size_t(kind)].insert(set.indices[size_t(kind)].end(), {base, base + 1, base + 2});
}

}  // namespace

// A fallen bridge at 100..140 m of a 300 m road leaves 0..102 and 138..300 m:
// the broken deck ends reach 2 m into the gap.
TEST(RoadPieces, CutRoundFallenSpans) {
    struct Case {
        const char*                          name;
        std::vector<std::pair<float, float>> fallen;
        std::vector<std::pair<float, float>> pieces;
    };
    // Each gap is narrowed by 2 m at both ends, so between two fallen spans the piece runs from
    // 140 - 2 = 138 to 200 + 2 = 202. The spans near a road end would leave stubs of 3 m, 0..3 and
    // 297..300, and these give no piece.
    const Case cases[] = {
        {"one fallen span", {{100, 140}}, {{0, 102}, {138, 300}}},
        {"a fallen span 1 m in leaves no first piece", {{1, 40}}, {{38, 300}}},
        {"two fallen spans", {{100, 140}, {200, 250}}, {{0, 102}, {138, 202}, {248, 300}}},
        {"a fallen span 2 m short of the end", {{250, 299}}, {{0, 252}}},
    };
    for (const Case& c : cases) {
        const std::vector<RoadPiece> pieces = roadPiecesForMeshing({straightFallenRoad(300.0f, c.fallen)});
        // Stops the test on a wrong count, because the loop indexes the expected pieces by the
        // same i.
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.name;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].points.front().x, c.pieces[i].first, 1e-3f) << c.name << " piece " << i;
            EXPECT_NEAR(pieces[i].points.back().x, c.pieces[i].second, 1e-3f) << c.name << " piece " << i;
            EXPECT_NEAR(pieces[i].points.front().z, 50.0f, 1e-3f) << c.name;
            EXPECT_EQ(pieces[i].kind, RoadKind::Country);
        }
    }

    // Standing bridges leave the road whole.
    RoadPath standing = straightFallenRoad(300.0f, {{100, 140}});
    standing.spans[0].down = false;
    const std::vector<RoadPiece> whole = roadPiecesForMeshing({standing});
    ASSERT_EQ(whole.size(), 1u);
    // Compares the whole road and not just its ends, so an uncut road has to come through with its
    // points and spans unchanged.
    EXPECT_EQ(whole[0], standing);
}

TEST(RoadPieces, CutKeepsSpansAndSpacesItsPoints) {
    RoadPath road = straightFallenRoad(300.0f, {});
    SpanProfile span;
    span.from = 50.0f;
    span.to = 80.0f;
    span.deckFrom = 3.0f;
    road.spans = {span};
    road.lights = "Town";

    // The span at 50..80 is clipped to the cut's 60..80 and then measured from the piece's start,
    // which gives 0..20. Its deckFrom stays 3, although the span's beginning was cut away.
    const RoadPath piece = cutRoadPiece(road, 60.0f, 200.0f);
    EXPECT_EQ(piece.lights, "Town");
    ASSERT_EQ(piece.spans.size(), 1u);
    EXPECT_FLOAT_EQ(piece.spans[0].from, 0.0f);
    EXPECT_FLOAT_EQ(piece.spans[0].to, 20.0f);
    EXPECT_FLOAT_EQ(piece.spans[0].deckFrom, 3.0f);
    EXPECT_NEAR(piece.points.front().x, 60.0f, 1e-3f);
    EXPECT_NEAR(piece.points.back().x, 200.0f, 1e-3f);
    // Inner points keep 1.5 m from the ends and 3 m from each other.
    for (size_t i = 1; i + 1 < piece.points.size(); ++i) {
        EXPECT_GT(piece.points[i].x, 61.5f);
        EXPECT_LT(piece.points[i].x, 198.5f);
        // Point 0 is the piece's end, from which an inner point needs only 1.5 m. The 3 m rule
        // therefore starts with the second inner point.
        if (i >= 2) {
            EXPECT_GE(piece.points[i].x - piece.points[i - 1].x, 3.0f - 1e-3f);
        }
    }
    // The cut ends at 40 m, before the span begins at 50, so the span is dropped and not kept with
    // zero length.
    EXPECT_TRUE(cutRoadPiece(road, 0.0f, 40.0f).spans.empty());
}

RoadPath logTestRoad(RoadKind kind, std::vector<MapPoint> points) {
    RoadPath road;
    road.kind = kind;
    road.points = std::move(points);
    return road;
}

TEST(RoadBuildSteps, JunctionLogLines) {
    using K = RoadKind;
    struct Case {
        std::string              what;
        std::vector<RoadPath>    roads;
        std::vector<std::string> lines;
    };
    const std::vector<RoadPath> apart = {logTestRoad(K::Country, {{10.0f, 10.0f}, {40.0f, 10.0f}}),
                                         logTestRoad(K::Track, {{10.0f, 30.0f}, {40.0f, 30.0f}}),
                                         logTestRoad(K::Street, {{10.0f, 50.0f}, {40.0f, 50.0f}})};
    // The three roads lying apart and the rail line take part in no junction. They push the
    // meeting roads to places 3 and 5, which shows that the log names roads by their place in the
    // input list.
    std::vector<RoadPath> tee = apart;
    tee.push_back(logTestRoad(K::Country, {{100.0f, 40.0f}, {100.0f, 100.0f}}));
    tee.push_back(logTestRoad(K::Rail, {{10.0f, 180.0f}, {190.0f, 180.0f}}));
    tee.push_back(logTestRoad(K::Country, {{0.0f, 100.0f}, {200.0f, 100.0f}}));
    // An arm reads as road number, then s, e or p for a road that starts, ends or passes there,
    // then the angle at which it leaves the node. Road 3 comes from z = 40 to a node at z = 100,
    // so it leaves towards -z, at -90. Arms are listed by rising angle, and the major pair gives
    // places in that list, not road numbers.
    const Case cases[] = {
        {"road 3 ends on road 5's middle", tee, {"Road node tee at 100 100: 3e@-90 5p@0 5p@180 (major 1 2)"}},
        {"a seamless join",
         {logTestRoad(K::Country, {{0.0f, 50.0f}, {100.0f, 50.0f}}),
          logTestRoad(K::Country, {{100.0f, 50.0f}, {150.0f, 100.0f}})},
         {"Road node join at 100 50: 1s@45 0e@180 (major 0 1) seamless"}},
        {"a street joining a country road",
         {logTestRoad(K::Country, {{0.0f, 50.0f}, {100.0f, 50.0f}}),
          logTestRoad(K::Street, {{100.0f, 50.0f}, {100.0f, 150.0f}})},
         {"Road node join at 100 50: 1s@90 0e@180 (major 0 1)"}},
        {"a crossing",
         {logTestRoad(K::Track, {{50.0f, 0.0f}, {50.0f, 100.0f}}),
          logTestRoad(K::Track, {{0.0f, 50.0f}, {100.0f, 50.0f}})},
         {"Road node cross at 50 50: 0p@-90 1p@0 0p@90 1p@180 (major 0 2)"}},
        {"roads apart", apart, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (const RoadJunction& j : classifyJunctions(c.roads)) lines.push_back(roadNodeLogLine(j));
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(RoadBuildSteps, TownBuildingPoints) {
    // With no buildings the result is still one point, far outside the map, so the list is not
    // empty and the point lies near no road.
    const std::vector<MapPoint> none = townBuildingPoints({});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], (MapPoint{-10000.0f, -10000.0f}));
    TownBuilding a, b;
    a.x = 10.0f;
    a.z = 20.0f;
    b.x = 30.0f;
    b.z = 40.0f;
    EXPECT_EQ(townBuildingPoints({a, b}), (std::vector<MapPoint>{{10.0f, 20.0f}, {30.0f, 40.0f}}));
}

TEST(RoadChunks, ChunksPerSide) {
    struct Case {
        int32_t width, depth;
        int32_t expected;
    };
    // The numbers fit one chunk for each full 128 cells of the longer side, plus one: 512 gives 4
    // + 1 = 5, 500 gives 3 + 1 = 4 and 127 gives 0 + 1 = 1. The extra one takes in points lying
    // exactly on the far edge.
    const Case cases[] = {{512, 512, 5}, {500, 100, 4}, {100, 500, 4}, {127, 127, 1}, {128, 64, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(roadChunksPerSide(test::townGround(c.width, c.depth)), c.expected) << c.width << " x " << c.depth;
}

// A 1024 m map has 5 x 5 chunks; a triangle goes to the chunk of its first vertex.
TEST(RoadChunks, TrianglesByTheirFirstVertex) {
    RoadMeshSet set;
    addChunkTriangle(set, kRoadCountry, 1024.0f, 10.0f);  // the last column
    addChunkTriangle(set, kRoadCountry, 300.0f, 600.0f);  // column 1, row 2
    addChunkTriangle(set, kRoadCountry, -5.0f, 2000.0f);  // held to column 0, row 4
    addChunkTriangle(set, kRoadCountry, 254.0f, 600.0f);  // column 0, row 2, reaching into column 1
    addChunkTriangle(set, kRoadColourOnly, 20.0f, 20.0f);
    // Vertices without triangles still make the kind appear in the result, but with an empty chunk
    // list.
    set.vertices[kRoadPaint].push_back(chunkVertexAt(1.0f, 1.0f));  // vertices, no triangle

    const std::vector<RoadKindChunks> kinds = chunkRoadMeshes(set, 5);
    ASSERT_EQ(kinds.size(), 3u);  // the kinds without vertices are left out
    EXPECT_EQ(kinds[0].kind, kRoadCountry);
    EXPECT_EQ(kinds[1].kind, kRoadColourOnly);
    EXPECT_EQ(kinds[2].kind, kRoadPaint);
    EXPECT_TRUE(kinds[2].chunks.empty());

    const std::vector<RoadChunk>& chunks = kinds[0].chunks;
    ASSERT_EQ(chunks.size(), 4u);
    // A cell is row * 5 + column. The triangles were added in the order 4, 11, 20, 10, so this
    // also checks the sorting; row 2 and column 1 give 11.
    const int32_t cells[] = {4, 10, 11, 20};  // in cell order
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(chunks[i].cell, cells[i]);
    // Positions stay in map coordinates and are not moved to the chunk's corner.
    EXPECT_EQ(chunks[0].vertices[0].pos[0], 1024.0f);
    EXPECT_EQ(chunks[1].vertices[0].pos[0], 254.0f);
    // The box covers the whole triangle. It reaches x = 258 although the triangle belongs to
    // column 0, since the next column's triangle at x = 300 shows where ownership changes but does
    // not clip anything.
    EXPECT_EQ(chunks[1].boxMin, glm::vec3(254.0f, 0.0f, 600.0f));
    EXPECT_EQ(chunks[1].boxMax, glm::vec3(258.0f, 2.0f, 604.0f));
    for (const RoadChunk& chunk : chunks) {
        EXPECT_EQ(chunk.vertices.size(), 3u);
        // Indices start from 0 again in each chunk, whatever the vertices' places in the full
        // mesh.
        EXPECT_EQ(chunk.indices, (std::vector<uint32_t>{0, 1, 2}));
    }
}

// Vertices shared by triangles of one chunk are kept once, in order of first use;
// shared across chunks, each chunk gets its own copy.
TEST(RoadChunks, SharedVerticesRenumbered) {
    RoadMeshSet set;
    auto& v = set.vertices[kRoadStreet];
    v = {chunkVertexAt(0, 0), chunkVertexAt(300, 0), chunkVertexAt(10, 0), chunkVertexAt(10, 10), chunkVertexAt(300, 10)};
    // Two triangles in chunk 0 sharing vertices 2 and 3, one in chunk 1 using vertex 3 too.
    set.indices[kRoadStreet] = {3, 2, 0, 2, 3, 4, 1, 4, 3};
    const std::vector<RoadKindChunks> kinds = chunkRoadMeshes(set, 2);
    ASSERT_EQ(kinds.size(), 1u);
    ASSERT_EQ(kinds[0].chunks.size(), 2u);
    const RoadChunk& first = kinds[0].chunks[0];
    // New numbers follow first use: old 3, 2, 0 become 0, 1, 2. The second triangle 2, 3, 4 then
    // reuses 1 and 0, and old 4 becomes 3.
    EXPECT_EQ(first.indices, (std::vector<uint32_t>{0, 1, 2, 1, 0, 3}));
    ASSERT_EQ(first.vertices.size(), 4u);
    const float expectedX[] = {10, 10, 0, 300};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(first.vertices[i].pos[0], expectedX[i]) << i;
    const RoadChunk& second = kinds[0].chunks[1];
    EXPECT_EQ(second.cell, 1);
    EXPECT_EQ(second.indices, (std::vector<uint32_t>{0, 1, 2}));
    // Old vertex 3 is the third one used here, so it becomes number 2. Its z of 10 shows that this
    // chunk has its own copy, besides the one that is number 0 in the first chunk.
    EXPECT_EQ(second.vertices[2].pos[2], 10.0f);
}

}  // namespace bkn
