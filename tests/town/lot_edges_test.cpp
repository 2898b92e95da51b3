// Lot edges, the map's Boundary lines and chain-link fences: the barrier list
// they fill, the looks and heights they hand the strip builder, and the
// chain-link geometry read back from the written vertices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "town/lot_edges.h"
#include "town_mesh_fixture.h"

namespace bkn {
namespace {

using test::TownMeshRig;

// A rig whose context keeps a barrier list.
struct EdgesRig : TownMeshRig {
    std::vector<BarrierSegment> barriers;

    EdgesRig() { context.barriers = &barriers; }

    // The context as the tile build hands it a Boundary line: no building, index -1.
    void asBoundary() {
        context.building = nullptr;
        context.plot = nullptr;
        context.index = -1;
    }
};

bool edgesAllFinite(const EdgesRig& rig) {
    for (const glm::vec3& p : rig.positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    return true;
}

glm::vec3 edgesNormal(const TownVertex& v) {
    const auto field = [&](int shift) {
        int32_t raw = int32_t((v.normal >> shift) & 0x3FFu);
        if (raw >= 512) raw -= 1024;
        return float(raw) / 511.0f;
    };
    return {field(0), field(10), field(20)};
}

// Posts are the only things that reach 0.3 m below the ground: four sides of two low corners each.
size_t edgesPostCount(const EdgesRig& rig, float ground) {
    size_t low = 0;
    for (const glm::vec3& p : rig.positions)
        if (std::fabs(p.y - (ground - 0.3f)) < 1e-3f) ++low;
    return low / 8;
}

// The top of the post standing at a world point: the highest of its box corners.
float edgesPostTop(const EdgesRig& rig, float x, float z) {
    float top = -1e30f;
    for (const glm::vec3& p : rig.positions)
        if (std::fabs(std::fabs(p.x - x) - 0.045f) < 1e-3f && std::fabs(std::fabs(p.z - z) - 0.045f) < 1e-3f)
            top = std::max(top, p.y);
    return top;
}

enum class EdgesPanel { Standing, Flat, Unclear };

// How the panel from along `from` to `to` of the world line a -> b stands, read
// from the wires in its middle: standing wires reach the top rail in the
// fence's plane; a flat panel lies on the ground (height 0 here) towards the fold side.
EdgesPanel edgesPanelState(const EdgesRig& rig, glm::vec2 a, glm::vec2 b, float from, float to, float height) {
    const glm::vec2 d = glm::normalize(b - a);
    const glm::vec2 fold{-d.y, d.x};
    bool            standing = false, flat = false;
    for (const glm::vec3& p : rig.positions) {
        const glm::vec2 r = glm::vec2(p.x, p.z) - a;
        const float     along = glm::dot(r, d), out = glm::dot(r, fold);
        if (along < from + 0.3f * (to - from) || along > from + 0.7f * (to - from)) continue;
        if (std::fabs(out) < 0.01f && p.y > height - 0.2f) standing = true;
        if (out > 1.0f && out < height + 0.1f && std::fabs(p.y - 0.05f) < 1e-3f) flat = true;
    }
    if (standing == flat) return EdgesPanel::Unclear;
    return standing ? EdgesPanel::Standing : EdgesPanel::Flat;
}

MapBoundary edgesLine(BoundaryKind kind, float height, std::vector<MapPoint> points, std::vector<uint8_t> skip = {}) {
    MapBoundary line;
    line.kind = kind;
    line.height = height;
    line.points = std::move(points);
    line.skip = std::move(skip);
    return line;
}

// ---------------------------------------------------------------------------
// Boundary lines
// ---------------------------------------------------------------------------

TEST(LotEdges, BoundaryOfOnePointBuildsNothing) {
    for (const BoundaryKind kind : {BoundaryKind::Hedge, BoundaryKind::Fence, BoundaryKind::Wall,
                                    BoundaryKind::SeaWall, BoundaryKind::ChainLink}) {
        EdgesRig rig;
        rig.asBoundary();
        buildBoundary(rig.context, edgesLine(kind, 2.0f, {{30.0f, 30.0f}}, {1, 1}));
        buildBoundary(rig.context, edgesLine(kind, 2.0f, {}));
        EXPECT_TRUE(rig.positions.empty()) << int(kind);
        EXPECT_TRUE(rig.barriers.empty()) << int(kind);
        EXPECT_EQ(rig.builder.originX, 64.0f) << "the frame is left alone";
    }
}

// Two segments of 4 m and 7 m: 2 + 3 panels, the skip list read across them in
// order; the fifth entry is missing, so that panel stands.
TEST(LotEdges, ChainLinkReadsItsSkipListAcrossSegments) {
    EdgesRig rig;
    rig.asBoundary();
    rig.builder.detail = true;
    const float H = 2.4f;
    const std::vector<MapPoint> points = {{20.0f, 20.0f}, {24.0f, 20.0f}, {24.0f, 13.0f}};
    buildBoundary(rig.context, edgesLine(BoundaryKind::ChainLink, H, points, {0, 1, 1, 0}));
    EXPECT_TRUE(edgesAllFinite(rig));
    EXPECT_TRUE(rig.detailIndices.empty()) << "chain link is main-range geometry";
    EXPECT_FALSE(rig.mainIndices.empty());
    EXPECT_TRUE(rig.builder.detail) << "the detail switch is restored";
    EXPECT_EQ(rig.context.building, nullptr);
    EXPECT_TRUE(rig.barriers.empty()) << "chain link is no barrier";
    EXPECT_EQ(edgesPostCount(rig, 0.0f), 3u + 4u);

    struct Panel {
        glm::vec2  a, b;
        float      from, to;
        EdgesPanel state;
    };
    const glm::vec2 p0{20.0f, 20.0f}, p1{24.0f, 20.0f}, p2{24.0f, 13.0f};
    const float     g = 7.0f / 3.0f;
    const Panel     panels[] = {
        {p0, p1, 0.0f, 2.0f, EdgesPanel::Standing},  {p0, p1, 2.0f, 4.0f, EdgesPanel::Flat},
        {p1, p2, 0.0f, g, EdgesPanel::Flat},         {p1, p2, g, 2.0f * g, EdgesPanel::Standing},
        {p1, p2, 2.0f * g, 7.0f, EdgesPanel::Standing},
    };
    for (size_t k = 0; k < std::size(panels); ++k) {
        const Panel& p = panels[k];
        EXPECT_EQ(edgesPanelState(rig, p.a, p.b, p.from, p.to, H), p.state) << "panel " << k;
    }

    // Posts: a stub only where every panel beside it lies flat.
    struct Post {
        float x, z, top;
    };
    const float full = H + 0.08f;
    const Post  posts[] = {{20.0f, 20.0f, full}, {22.0f, 20.0f, full}, {24.0f, 20.0f, 0.25f},
                           {24.0f, 20.0f - g, full}, {24.0f, 20.0f - 2.0f * g, full}, {24.0f, 13.0f, full}};
    for (const Post& post : posts) EXPECT_NEAR(edgesPostTop(rig, post.x, post.z), post.top, 1e-4f) << post.z;
}

// A segment too short to build still takes its one flag: the next segment's
// panels read on from there.
TEST(LotEdges, ChainLinkShortSegmentKeepsItsPlaceInTheSkipList) {
    EdgesRig rig;
    rig.asBoundary();
    const float H = 2.0f;
    const std::vector<MapPoint> points = {{20.0f, 20.0f}, {20.25f, 20.0f}, {20.25f, 20.0f}, {23.25f, 20.0f}};
    buildBoundary(rig.context, edgesLine(BoundaryKind::ChainLink, H, points, {0, 0, 1}));
    EXPECT_EQ(edgesPostCount(rig, 0.0f), 2u);
    EXPECT_EQ(edgesPanelState(rig, {20.25f, 20.0f}, {23.25f, 20.0f}, 0.0f, 3.0f, H), EdgesPanel::Flat);
    EXPECT_NEAR(edgesPostTop(rig, 23.25f, 20.0f), 0.25f, 1e-4f);
}

TEST(LotEdges, ChainLinkPanelsByLength) {
    struct Case {
        float  length;
        size_t posts;
    };
    const Case cases[] = {{0.2f, 0}, {0.29f, 0}, {0.3f, 2}, {2.0f, 2}, {3.0f, 2}, {3.01f, 3}, {4.0f, 3}, {7.0f, 4}};
    for (const Case& c : cases) {
        EdgesRig rig;
        buildChainLinkFence(rig.context, 0.0f, 0.0f, c.length, 0.0f, 2.0f, {});
        EXPECT_EQ(edgesPostCount(rig, 0.0f), c.posts) << c.length;
        if (c.posts == 0) {
            EXPECT_TRUE(rig.positions.empty()) << c.length;
            continue;
        }
        // Evenly spaced posts at both ends.
        const float step = c.length / float(c.posts - 1);
        for (size_t i = 0; i < c.posts; ++i)
            EXPECT_NEAR(edgesPostTop(rig, 64.0f + float(i) * step, 64.0f), 2.08f, 1e-4f) << c.length << " post " << i;
    }
}

TEST(LotEdges, ChainLinkPostStubsBesideFlatPanels) {
    struct Case {
        std::vector<uint8_t> flags;
        bool                 stubs[4];
    };
    const Case cases[] = {
        {{1, 1, 0}, {true, true, false, false}}, {{0, 1, 0}, {false, false, false, false}},
        {{1}, {true, false, false, false}},      {{1, 1, 1}, {true, true, true, true}},
        {{}, {false, false, false, false}},      {{0, 0, 1, 1}, {false, false, false, true}},
    };
    const float H = 1.8f;
    for (size_t n = 0; n < std::size(cases); ++n) {
        EdgesRig rig;
        // Ground at 3 m under a building based at 1 m: posts are measured from the ground.
        std::fill(rig.heights.begin(), rig.heights.end(), 3.0f);
        rig.building.base = 1.0f;
        rig.place();
        buildChainLinkFence(rig.context, -4.5f, 2.0f, 4.5f, 2.0f, H, cases[n].flags);
        EXPECT_EQ(edgesPostCount(rig, 3.0f), 4u) << n;
        for (int32_t i = 0; i < 4; ++i) {
            const float top = cases[n].stubs[i] ? 0.25f : H + 0.08f;
            EXPECT_NEAR(edgesPostTop(rig, 64.0f - 4.5f + 3.0f * float(i), 66.0f), 3.0f + top, 1e-4f)
                << "case " << n << " post " << i;
        }
    }
}

// A standing panel is in the fence's plane facing across it; a flat one lies
// 0.05 m above the ground folded towards (-d.z, d.x), facing up and down. The
// ground is at 3 m under a building based at 1 m.
TEST(LotEdges, ChainLinkPanelGeometry) {
    for (const bool flat : {false, true}) {
        EdgesRig rig;
        std::fill(rig.heights.begin(), rig.heights.end(), 3.0f);
        rig.building.base = 1.0f;
        rig.place();
        const float H = 2.1f;
        // Along -z: the fold side is +x.
        buildChainLinkFence(rig.context, 0.0f, 3.0f, 0.0f, 0.0f, H, std::vector<uint8_t>{uint8_t(flat)});
        ASSERT_FALSE(rig.positions.empty());
        size_t faces = 0, front = 0, back = 0;
        float  reach = 0.0f;
        for (size_t i = 0; i < rig.positions.size(); ++i) {
            const glm::vec3 local = rig.positions[i] - glm::vec3(64.0f, 0.0f, 64.0f);
            const bool      post = std::fabs(std::fabs(local.x) - 0.045f) < 1e-3f;
            if (post) continue;
            ++faces;
            const glm::vec3 n = edgesNormal(rig.tile.vertices[i]);
            if ((flat ? n.y : n.x) > 0.99f) ++front;
            if ((flat ? n.y : n.x) < -0.99f) ++back;
            EXPECT_GE(local.z, -0.05f);
            EXPECT_LE(local.z, 3.05f);
            if (flat) {
                EXPECT_NEAR(local.y, 3.05f, 1e-4f);
                EXPECT_GE(local.x, 0.07f);
                EXPECT_NEAR(std::fabs(n.y), 1.0f, 0.01f);
                reach = std::max(reach, local.x);
            } else {
                EXPECT_NEAR(local.x, 0.0f, 1e-4f);
                EXPECT_GE(local.y, 3.07f);
                EXPECT_NEAR(std::fabs(n.x), 1.0f, 0.01f);
                reach = std::max(reach, local.y - 3.0f);
            }
        }
        EXPECT_GT(faces, 0u);
        EXPECT_NEAR(reach, H + 0.03f, 1e-3f) << "the top rail's upper edge";
        // Every bar is drawn from both sides.
        EXPECT_EQ(front, back);
        EXPECT_EQ(front + back, faces);
    }
}

// The wires cross at 45 degrees, 0.5 m apart at the bottom rail, clipped to the panel.
TEST(LotEdges, ChainLinkWiresRunAtFortyFiveDegrees) {
    EdgesRig rig;
    rig.kit.Concrete = rig.addFacade("concrete");
    rig.builder.layered = true;
    const float H = 1.1f;  // wires rise 1 m
    buildChainLinkFence(rig.context, 0.0f, 0.0f, 2.0f, 0.0f, H, {});
    const uint8_t wireGrey = uint8_t(std::lround(0.85f * 255.0f));
    std::vector<glm::vec3> wire;
    for (size_t i = 0; i < rig.positions.size(); ++i)
        if ((rig.tile.vertices[i].color & 0xFFu) == wireGrey)
            wire.push_back(rig.positions[i] - glm::vec3(64.0f, 0.0f, 64.0f));
    ASSERT_EQ(wire.size() % 8, 0u);
    // Each strip: four corners written twice; its centre line rises as fast as it runs.
    size_t strips = 0;
    for (size_t s = 0; s < wire.size(); s += 8) {
        const glm::vec3 start = (wire[s] + wire[s + 3]) / 2.0f, end = (wire[s + 1] + wire[s + 2]) / 2.0f;
        EXPECT_NEAR(std::fabs(end.x - start.x), std::fabs(end.y - start.y), 1e-4f);
        EXPECT_GE(std::min(start.x, end.x), -1e-4f);
        EXPECT_LE(std::max(start.x, end.x), 2.0f + 1e-4f);
        EXPECT_NEAR(glm::length(wire[s + 3] - wire[s]), 0.03f, 1e-4f);
        ++strips;
    }
    // A 2 m panel with a 1 m rise: each way 4 wires start on the bottom rail
    // and 1 enters from the side.
    EXPECT_EQ(strips, 10u);
}

// ---------------------------------------------------------------------------
// Pieces, runs and gapped edges
// ---------------------------------------------------------------------------

TEST(LotEdges, PiecesRecordBarriersOfAtLeastThirtyCentimetres) {
    struct Case {
        BoundaryKind kind;
        float        length;
        bool         barrier;
    };
    const Case cases[] = {
        {BoundaryKind::Wall, 0.25f, false}, {BoundaryKind::Wall, 0.3f, true},    {BoundaryKind::Hedge, 0.29f, false},
        {BoundaryKind::Hedge, 0.3f, true},  {BoundaryKind::Fence, 12.0f, true},  {BoundaryKind::SeaWall, 12.0f, false},
        {BoundaryKind::ChainLink, 12.0f, false}, {BoundaryKind::Wall, 0.0f, false},
    };
    for (const Case& c : cases) {
        EdgesRig rig;
        rig.building.yaw = 0.7f;
        rig.place();
        rig.context.index = ~3;
        const bool detail = true;
        rig.builder.detail = detail;
        rig.context.buildEdgePiece(1.0f, 0.0f, 1.0f, c.length, c.kind, 1.3f);
        EXPECT_EQ(rig.builder.detail, detail);
        if (c.kind == BoundaryKind::ChainLink) {
            EXPECT_TRUE(rig.detailIndices.empty()) << "chain link is main-range geometry";
            EXPECT_FALSE(rig.mainIndices.empty());
        }
        ASSERT_EQ(rig.barriers.size(), c.barrier ? 1u : 0u) << int(c.kind) << " " << c.length;
        if (!c.barrier) continue;
        const glm::vec3 from = rig.builder.toWorld({1.0f, 0.0f, 0.0f});
        const glm::vec3 to = rig.builder.toWorld({1.0f, 0.0f, c.length});
        EXPECT_EQ(rig.barriers[0], (BarrierSegment{~3, uint8_t(c.kind), 1.3f, from.x, from.z, to.x, to.z}));
    }
    // Without a barrier list a piece still builds.
    EdgesRig rig;
    rig.context.barriers = nullptr;
    rig.context.buildEdgePiece(0.0f, 0.0f, 6.0f, 0.0f, BoundaryKind::ChainLink, 2.0f);
    EXPECT_FALSE(rig.positions.empty());
}

TEST(LotEdges, EdgeRunHeightsAndDraws) {
    // The hedge spans as single floats give them.
    EXPECT_EQ(1.3f - 0.8f, 0.49999994f);
    EXPECT_EQ(2.0f - 1.6f, 0.39999998f);
    struct Case {
        EdgeKind kind;
        bool     tall;
        float    low, span;  // height = low + draw x span; span 0: no draw
        bool     built;
    };
    const Case cases[] = {
        {EdgeKind::Hedge, false, 0.8f, 0.49999994f, true}, {EdgeKind::Hedge, true, 1.6f, 0.39999998f, true},
        {EdgeKind::Fence, false, 0.95f, 0.0f, true},       {EdgeKind::Fence, true, 1.75f, 0.0f, true},
        {EdgeKind::Wall, false, 0.75f, 0.0f, true},        {EdgeKind::Wall, true, 1.8f, 0.0f, true},
        {EdgeKind::None, false, 0.0f, 0.0f, false},        {EdgeKind::None, true, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        EdgesRig       rig;
        const uint32_t start = 0x2545F491u;
        uint32_t       state = start, reference = start;
        const float    draw = c.span > 0.0f ? nextDraw(reference) : 0.0f;
        rig.context.buildEdgeRun(-3.0f, 4.0f, 3.0f, 4.0f, c.kind, c.tall, state);
        EXPECT_EQ(state, reference) << int(c.kind) << c.tall;
        ASSERT_EQ(rig.barriers.size(), c.built ? 1u : 0u);
        if (!c.built) continue;
        EXPECT_EQ(rig.barriers[0].height, c.low + draw * c.span);
        EXPECT_EQ(rig.barriers[0].kind, uint8_t(c.kind));
        EXPECT_EQ(rig.barriers[0].building, 0);
    }
}

TEST(LotEdges, GappedEdgeRunsBetweenItsGaps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using Gaps = std::vector<std::pair<float, float>>;
    struct Case {
        std::string          name;
        glm::vec4            line;  // x0 z0 x1 z1
        Gaps                 gaps;
        std::vector<glm::vec4> runs;
    };
    const glm::vec4 x10{0.0f, 1.0f, 10.0f, 1.0f};
    const Case      cases[] = {
        {"no gaps", x10, {}, {{0, 1, 10, 1}}},
        {"gap covers it", x10, {{-1.0f, 11.0f}}, {}},
        {"gap exactly on it", x10, {{0.0f, 10.0f}}, {}},
        {"overlapping, any order", x10, {{6.0f, 8.0f}, {2.0f, 4.0f}, {3.0f, 7.0f}}, {{0, 1, 2, 1}, {8, 1, 10, 1}}},
        {"separate, any order", x10, {{7.0f, 8.0f}, {2.0f, 3.0f}}, {{0, 1, 2, 1}, {3, 1, 7, 1}, {8, 1, 10, 1}}},
        {"inner gap inside another", x10, {{2.0f, 9.0f}, {3.0f, 4.0f}}, {{0, 1, 2, 1}, {9, 1, 10, 1}}},
        {"short leftovers dropped", x10, {{0.2f, 5.0f}, {5.5f, 9.75f}}, {{5, 1, 5.5f, 1}}},
        {"gaps beyond the ends", x10, {{-5.0f, -1.0f}, {12.0f, 14.0f}}, {{0, 1, 10, 1}}},
        {"reversed line", {10.0f, 1.0f, 0.0f, 1.0f}, {{4.0f, 6.0f}}, {{0, 1, 4, 1}, {6, 1, 10, 1}}},
        {"along z at the first x", {3.0f, 0.0f, 3.5f, 10.0f}, {{4.0f, 6.0f}}, {{3, 0, 3, 4}, {3, 6, 3, 10}}},
        {"a tie runs along x at the first z", {0.0f, 0.0f, 5.0f, 5.0f}, {}, {{0, 0, 5, 0}}},
        {"zero length", {2.0f, 2.0f, 2.0f, 2.0f}, {}, {}},
        {"gap that is not a number", x10, {{nan, 4.0f}, {6.0f, nan}}, {{0, 1, 10, 1}}},
    };
    for (const Case& c : cases) {
        EdgesRig rig;
        uint32_t state = 77u, reference = 77u;
        rig.context.buildGappedEdge(c.line.x, c.line.y, c.line.z, c.line.w, c.gaps, EdgeKind::Hedge, false, state);
        ASSERT_EQ(rig.barriers.size(), c.runs.size()) << c.name;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            const glm::vec3 from = rig.builder.toWorld({c.runs[i].x, 0.0f, c.runs[i].y});
            const glm::vec3 to = rig.builder.toWorld({c.runs[i].z, 0.0f, c.runs[i].w});
            const BarrierSegment& got = rig.barriers[i];
            EXPECT_EQ(glm::vec4(got.x0, got.z0, got.x1, got.z1), glm::vec4(from.x, from.z, to.x, to.z))
                << c.name << " run " << i;
            // One hedge draw per run, in order.
            EXPECT_EQ(got.height, 0.8f + nextDraw(reference) * 0.49999994f) << c.name;
        }
        EXPECT_EQ(state, reference) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Looks and the piece hash
// ---------------------------------------------------------------------------

// The hash of a record without a plot, worked out in 64 bits.
uint32_t edgesPositionHash(float x, float z) {
    const int64_t a = int64_t(std::trunc(7.0f * z)) * 19349663;
    const int64_t b = int64_t(std::trunc(7.0f * x)) * 73856093;
    return uint32_t(uint64_t(a) & 0xFFFFFFFFu) ^ uint32_t(uint64_t(b) & 0xFFFFFFFFu);
}

TEST(LotEdges, PieceLooks) {
    EdgesRig rig;
    std::vector<glm::vec3> greens, browns;
    for (int32_t i = 0; i < 7; ++i) greens.push_back({0.1f * float(i), 0.5f, 0.1f});
    for (int32_t i = 0; i < 5; ++i) browns.push_back({0.5f, 0.1f * float(i), 0.1f});
    rig.kit.Hedge = rig.addFacade("hedge", greens);
    rig.kit.Fence = rig.addFacade("fence", browns);
    rig.kit.Wall = rig.addFacade("wall", {glm::vec3(0.3f)});
    rig.kit.Concrete = rig.addFacade("concrete");
    rig.building.style = 987654321;

    // A building with a plot hashes as the building does.
    const uint32_t h = townBuildingHash(rig.building);
    EXPECT_EQ(edgePieceHash(rig.context), h);
    const EdgePieceLook hedge = edgePieceLook(rig.context, BoundaryKind::Hedge, 1.2f);
    EXPECT_EQ(hedge.faces.layer, rig.kit.Hedge);
    EXPECT_EQ(hedge.faces.colour, greens[(h >> 6) % 7]);
    EXPECT_EQ(hedge.top.colour, hedge.faces.colour);
    EXPECT_EQ(hedge.width, 0.7f);
    EXPECT_EQ(hedge.taper, 0.12f);
    EXPECT_EQ(edgePieceLook(rig.context, BoundaryKind::Hedge, 1.4f).width, 0.8f);
    EXPECT_EQ(edgePieceLook(rig.context, BoundaryKind::Hedge, 1.3999f).width, 0.7f);
    const EdgePieceLook fence = edgePieceLook(rig.context, BoundaryKind::Fence, 1.8f);
    EXPECT_EQ(fence.faces.layer, rig.kit.Fence);
    EXPECT_EQ(fence.faces.colour, browns[(h >> 9) % 5]);
    EXPECT_EQ(fence.width, 0.06f);
    EXPECT_EQ(fence.taper, 0.0f);
    const EdgePieceLook wall = edgePieceLook(rig.context, BoundaryKind::Wall, 0.9f);
    EXPECT_EQ(wall.faces.layer, rig.kit.Wall);
    EXPECT_EQ(wall.faces.colour, glm::vec3(1.0f));
    EXPECT_EQ(wall.top.layer, rig.kit.Concrete);
    EXPECT_EQ(wall.top.colour, glm::vec3(0.7f));
    EXPECT_EQ(wall.width, 0.24f);

    // Without Hedge and Fence facades: plain white.
    rig.kit.Hedge = -1;
    rig.kit.Fence = -1;
    for (const BoundaryKind kind : {BoundaryKind::Hedge, BoundaryKind::Fence}) {
        const EdgePieceLook look = edgePieceLook(rig.context, kind, 1.0f);
        EXPECT_EQ(look.faces.layer, -1);
        EXPECT_EQ(look.faces.colour, glm::vec3(1.0f));
    }
}

// A Boundary line hashes its first point only: the rest of the line and the
// ground under it change nothing; moving the first point may recolour it all.
TEST(LotEdges, BoundaryColoursFollowTheFirstPointOnly) {
    EdgesRig rig;
    rig.asBoundary();
    std::vector<glm::vec3> greens;
    for (int32_t i = 0; i < 11; ++i) greens.push_back({0.05f * float(i), 0.6f, 0.2f});
    rig.kit.Hedge = rig.addFacade("hedge", greens);
    for (size_t i = 0; i < rig.heights.size(); ++i) rig.heights[i] = float(i % 65) * 0.25f;

    const auto colourOf = [&](const MapBoundary& line) {
        const TownBuilding record = boundaryRecord(line, rig.sampler);
        rig.context.building = &record;
        const uint32_t  h = edgePieceHash(rig.context);
        const glm::vec3 colour = edgePieceLook(rig.context, BoundaryKind::Hedge, line.height).faces.colour;
        rig.context.building = nullptr;
        return std::pair(h, colour);
    };
    struct Case {
        MapBoundary line;
        float       x, z;  // the first point
    };
    const Case cases[] = {
        {edgesLine(BoundaryKind::Hedge, 1.2f, {{10.5f, 20.25f}, {40.0f, 20.0f}}), 10.5f, 20.25f},
        {edgesLine(BoundaryKind::Hedge, 1.2f, {{10.5f, 20.25f}, {12.0f, 90.0f}, {100.0f, 3.0f}}), 10.5f, 20.25f},
        {edgesLine(BoundaryKind::Hedge, 3.0f, {{10.5f, 20.25f}, {10.5f, 20.25f}}), 10.5f, 20.25f},
        {edgesLine(BoundaryKind::Hedge, 1.2f, {{-3.5f, -480.3f}, {40.0f, 20.0f}}), -3.5f, -480.3f},
        {edgesLine(BoundaryKind::Hedge, 1.2f, {{8000.0f, 8499.9f}, {0.0f, 0.0f}}), 8000.0f, 8499.9f},
    };
    const auto reference = colourOf(cases[0].line);
    for (const Case& c : cases) {
        const auto [h, colour] = colourOf(c.line);
        EXPECT_EQ(h, edgesPositionHash(c.x, c.z)) << c.x << " " << c.z;
        EXPECT_EQ(colour, greens[(h >> 6) % greens.size()]);
        if (c.x == cases[0].x && c.z == cases[0].z) {
            EXPECT_EQ(colour, reference.second);
        }
    }
    EXPECT_NE(colourOf(cases[3].line).second, reference.second) << "pick first points that recolour";

    // The record stands on the lowest ground under the line's points.
    const MapBoundary line = edgesLine(BoundaryKind::ChainLink, 2.0f, {{40.0f, 10.0f}, {12.0f, 10.0f}, {30.0f, 30.0f}});
    const TownBuilding record = boundaryRecord(line, rig.sampler);
    EXPECT_EQ(record.x, 40.0f);
    EXPECT_EQ(record.z, 10.0f);
    EXPECT_EQ(record.base, rig.sampler.heightAt(12.0f, 10.0f));
    EXPECT_EQ(record.plot, nullptr);
    // Built on that sloping ground, every post foot is 0.3 m below the ground under it.
    buildBoundary(rig.context, line);
    EXPECT_EQ(rig.builder.baseHeight, record.base);
    EXPECT_EQ(rig.context.building, nullptr);
    size_t feet = 0;
    for (const glm::vec3& p : rig.positions)
        if (p.y < rig.sampler.heightAt(p.x, p.z) - 0.2f) {
            EXPECT_NEAR(p.y, rig.sampler.heightAt(p.x, p.z) - 0.3f, 0.02f);
            ++feet;
        }
    EXPECT_EQ(feet, 8u * (11u + 10u));  // 28 m in 10 panels, 26.9 m in 9
}

// ---------------------------------------------------------------------------
// The shipped map and degenerate lines
// ---------------------------------------------------------------------------

// Proving's five Boundary lines as its map file has them (default heights:
// Hedge 1.2, Wall 0.9).
std::vector<MapBoundary> edgesProvingLines() {
    return {
        edgesLine(BoundaryKind::Hedge, 1.2f, {{560, 135}, {820, 135}}),
        edgesLine(BoundaryKind::Fence, 1.5f, {{485, 825}, {555, 825}}),
        edgesLine(BoundaryKind::Wall, 0.9f, {{230, 640}, {270, 640}, {270, 650}}),
        edgesLine(BoundaryKind::SeaWall, 2.0f, {{850, 925}, {900, 925}, {900, 1000}}),
        edgesLine(BoundaryKind::ChainLink, 2.4f, {{130, 540}, {170, 540}, {170, 580}, {130, 580}, {130, 540}}),
    };
}

TEST(LotEdges, ProvingBoundariesRecordHedgeFenceAndWallPieces) {
    EdgesRig rig;
    rig.asBoundary();
    for (const MapBoundary& line : edgesProvingLines()) buildBoundary(rig.context, line);
    const std::vector<BarrierSegment> expected = {
        {-1, uint8_t(BoundaryKind::Hedge), 1.2f, 560, 135, 820, 135},
        {-1, uint8_t(BoundaryKind::Fence), 1.5f, 485, 825, 555, 825},
        {-1, uint8_t(BoundaryKind::Wall), 0.9f, 230, 640, 270, 640},
        {-1, uint8_t(BoundaryKind::Wall), 0.9f, 270, 640, 270, 650},
    };
    EXPECT_EQ(rig.barriers, expected);
    // The strips draw in the detail range.
    EXPECT_FALSE(rig.detailIndices.empty());
    EXPECT_TRUE(edgesAllFinite(rig));
    // The chain link alone: four sides of 40 m, 14 panels each, in the main range.
    EdgesRig chain;
    chain.asBoundary();
    buildBoundary(chain.context, edgesProvingLines()[4]);
    EXPECT_EQ(edgesPostCount(chain, 0.0f), 4u * 15u);
    EXPECT_TRUE(chain.detailIndices.empty());
    EXPECT_EQ(rig.context.building, nullptr);
}

TEST(LotEdges, DegenerateLinesStayBounded) {
    // Zero-length segments: no piece is recorded, the others are.
    {
        EdgesRig rig;
        rig.asBoundary();
        buildBoundary(rig.context, edgesLine(BoundaryKind::Fence, 1.0f,
                                             {{10, 10}, {10, 10}, {14, 10}, {14, 10}, {14, 10.1f}, {14, 12}}));
        ASSERT_EQ(rig.barriers.size(), 2u);
        EXPECT_EQ(rig.barriers[0].x1, 14.0f);
        EXPECT_EQ(rig.barriers[1].z0, 10.1f);
    }
    // A chain link of repeated points builds nothing; after them its real segment reads on.
    {
        EdgesRig rig;
        rig.asBoundary();
        buildBoundary(rig.context, edgesLine(BoundaryKind::ChainLink, 2.0f, {{10, 10}, {10, 10}, {10, 10}}, {1, 1}));
        EXPECT_TRUE(rig.positions.empty());
    }
    // Heights with no room for wires, and none at all.
    struct Case {
        float height;
        bool  built;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c : {Case{0.1f, true}, Case{0.05f, true}, Case{0.0f, true},
                         Case{std::numeric_limits<float>::quiet_NaN(), false}, Case{inf, false}}) {
        EdgesRig rig;
        buildChainLinkFence(rig.context, 0.0f, 0.0f, 6.0f, 0.0f, c.height, {});
        EXPECT_EQ(!rig.positions.empty(), c.built) << c.height;
        EXPECT_TRUE(edgesAllFinite(rig)) << c.height;
        // Posts and rails only: no wire grey.
        for (const TownVertex& v : rig.tile.vertices) EXPECT_NE(v.color & 0xFFu, uint32_t(std::lround(0.85f * 255.0f)));
    }
    // A line as long as a map with its margins: one post every 3 m.
    {
        EdgesRig rig;
        buildChainLinkFence(rig.context, -500.0f, -500.0f, 8500.0f, -500.0f, 2.0f, {});
        EXPECT_EQ(edgesPostCount(rig, 0.0f), 3001u);
    }
    // A gap covering a zero-length edge, and a gapped edge of None.
    {
        EdgesRig rig;
        uint32_t state = 5u;
        rig.context.buildGappedEdge(4.0f, 4.0f, 4.0f, 4.0f, {{0.0f, 10.0f}}, EdgeKind::Wall, false, state);
        rig.context.buildGappedEdge(0.0f, 4.0f, 8.0f, 4.0f, {{3.0f, 4.0f}}, EdgeKind::None, false, state);
        EXPECT_TRUE(rig.barriers.empty());
        EXPECT_EQ(state, 5u);
    }
}

}  // namespace
}  // namespace bkn
