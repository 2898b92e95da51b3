// Bridge span meshes: deck frames, slabs and edges, stone bays and arches,
// steel trusses, concrete piers, timber trestles and the rule that keeps
// supports out from under a deck raised for boats.

#include "town_fixture.h"

#include "town/bridge_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "base/polyline.h"
#include "defs/road_geometry.h"

namespace bkn {
namespace {

// A box of the set (24 vertices) as its centre, half-axis vectors and bounds.
struct SpanBox {
    glm::vec3 centre{0.0f};
    // axis[0] runs along the piece's own length, so it follows the road for a slab but is upright
    // for a post and crosses the road for a cross beam. axis[1] is the thickness and axis[2] the
    // width.
    glm::vec3 axis[3];
    glm::vec3 lo{1e30f}, hi{-1e30f};
    float     thickness() const { return 2.0f * glm::length(axis[1]); }
};

// Rebuilds the boxes from bare vertices, 24 to a box: six faces of four, in the order plus and
// minus side of axis 0, then of axis 1 and axis 2. The tests depend on that order, since they read
// length, thickness and width by axis number.
std::vector<SpanBox> spanBoxes(const RoadMeshSet& set, int32_t kind) {
    std::vector<SpanBox> boxes;
    const auto&          v = set.vertices[size_t(kind)];
    const auto           at = [&](size_t k) { return glm::vec3(v[k].pos[0], v[k].pos[1], v[k].pos[2]); };
    const auto           faceCentre = [&](size_t first) {
        return (at(first) + at(first + 1) + at(first + 2) + at(first + 3)) / 4.0f;
    };
    EXPECT_EQ(v.size() % 24, 0u);
    for (size_t b = 0; b + 24 <= v.size(); b += 24) {
        SpanBox box;
        for (size_t a = 0; a < 3; ++a) {
            const glm::vec3 plus = faceCentre(b + 8 * a), minus = faceCentre(b + 8 * a + 4);
            // Opposite face centres lie one half-axis either side of the centre, so half their
            // difference is the axis and half their sum the centre, whatever way the box is
            // turned.
            box.axis[a] = (plus - minus) * 0.5f;
            box.centre = (plus + minus) * 0.5f;
        }
        for (size_t k = b; k < b + 24; ++k) {
            box.lo = glm::min(box.lo, at(k));
            box.hi = glm::max(box.hi, at(k));
        }
        boxes.push_back(box);
    }
    return boxes;
}

// Tests find their pieces by shape and place, as the boxes carry no labels. keep sees one box at a
// time, and the mesh order is kept.
template <typename Keep>
std::vector<SpanBox> boxesWhere(const RoadMeshSet& set, int32_t kind, Keep keep) {
    std::vector<SpanBox> kept;
    for (const SpanBox& b : spanBoxes(set, kind))
        if (keep(b)) kept.push_back(b);
    return kept;
}

// Beams of one thickness.
std::vector<SpanBox> boxesOfThickness(const RoadMeshSet& set, int32_t kind, float thickness) {
    return boxesWhere(set, kind, [&](const SpanBox& b) { return std::abs(b.thickness() - thickness) < 1e-4f; });
}

// Sorted, so a test need not know the order of building. Boxes at the same x stay as separate
// entries: a bent of four posts gives its x four times.
std::vector<float> centresAlong(const std::vector<SpanBox>& boxes) {
    std::vector<float> x;
    for (const SpanBox& b : boxes) x.push_back(b.centre.x);
    std::sort(x.begin(), x.end());
    return x;
}

void expectPositions(const std::vector<float>& got, const std::vector<float>& wanted) {
    // A wrong count leaves this helper at once, before indexing past the shorter list; the calling
    // test goes on.
    ASSERT_EQ(got.size(), wanted.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], wanted[i], 1e-3f) << i;
}

// A Country road along +x at z = 50 (deck half width 4.8 m) over flat ground;
// the span's distances are its x.
constexpr float kRoadZ = 50.0f;
constexpr float kDeckHalf = 3.4f + 1.4f;

// Describes one span and builds its mesh; a test names only the fields that matter to it. The road
// starts at x = 0, so the default span lies from x = 20 to 40.
struct TestBridge {
    BridgeMaterial material = BridgeMaterial::Stone;
    float          from = 20.0f;
    float          length = 20.0f;
    float          deck = 8.0f;    // both ends
    float          ground = 1.0f;
    bool           level = true;
    float          boatRaise = 0.0f;
    float          boatRaiseLength = 0.0f;

    SpanProfile span() const {
        SpanProfile s;
        s.from = from;
        s.to = from + length;
        s.deckFrom = s.deckTo = deck;
        s.level = level;
        s.boatRaise = boatRaise;
        s.boatRaiseLength = boatRaiseLength;
        return s;
    }
    RoadMeshSet draw() const {
        RoadPath road;
        road.kind = RoadKind::Country;
        road.material = material;
        road.points = {{0.0f, kRoadZ}, {300.0f, kRoadZ}};
        const std::vector<MapPoint> points = resamplePolyline(road.points, kRoadSampleStep);
        const std::vector<float>    distances = cumulativeLengths(points);
        const Terrain               terrain = test::townGround(160, 60, ground);
        RoadMeshSet                 set;
        buildSpanMesh(set, terrain, road, span(), points, distances);
        return set;
    }
};

// Boxes that reach down to the footing under the ground (piers, columns, posts).
std::vector<SpanBox> footedBoxes(const RoadMeshSet& set, int32_t kind, float ground) {
    // Footings go 1.5 m below the ground, and 0.1 m of slack absorbs rounding. Over ground at 1 m
    // a footing at -0.5 passes the limit of -0.4, while an arch block above the ground does not.
    return boxesWhere(set, kind, [&](const SpanBox& b) { return b.lo.y < ground - 1.4f; });
}

// ---------------------------------------------------------------------------
// Frames and ground

TEST(BridgeSpans, DeckFrameInTheSegmentHoldingTheDistance) {
    const std::vector<MapPoint> points = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}};
    const std::vector<float>    distances = {0.0f, 10.0f, 20.0f};
    SpanProfile                 span;
    span.from = 0.0f;
    span.to = 20.0f;
    // The height line rises 2 m over 20 m, so d = 4 gives 1 + 2 x 4 / 20 = 1.4 and d = 15 gives
    // 2.5.
    span.deckFrom = 1.0f;
    span.deckTo = 3.0f;
    span.level = true;
    const struct Case {
        float     d;
        glm::vec3 point, forward, side;
    } cases[] = {
        {4.0f, {4.0f, 1.4f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {10.0f, {10.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},  // a joint belongs to the first segment
        {15.0f, {10.0f, 2.5f, 5.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {25.0f, {10.0f, 3.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},  // held to the last point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        // side is up crossed with forward: forward +x gives side -z, and after the corner forward
        // +z gives side +x.
        const DeckFrame f = deckFrameAt(points, distances, span, c.d);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(f.point[k], c.point[k], 1e-4f);
            EXPECT_NEAR(f.forward[k], c.forward[k], 1e-4f);
            EXPECT_NEAR(f.side[k], c.side[k], 1e-4f);
        }
    }
}

TEST(BridgeSpans, GroundUnderDeckIsTheLowestOfThreeLessOneAndAHalf) {
    // The ground rises 0.1 m per metre of z, with rows 2 m apart: row 10 is z = 20 at 2 m.
    Terrain terrain = test::townGround(30, 30, 0.0f);
    for (int32_t row = 0; row <= 30; ++row)
        for (int32_t col = 0; col <= 30; ++col)
            terrain.heights[size_t(terrain.vertexIndex(col, row))] = 0.1f * 2.0f * static_cast<float>(row);
    DeckFrame along;  // travelling +x: the side runs across the slope
    along.point = {20.0f, 9.0f, 20.0f};
    // Samples at z = 15, 20 and 25 read 1.5, 2.0 and 2.5; the lowest less 1.5 is 0.
    EXPECT_NEAR(groundUnderDeck(terrain, along, 5.0f), 1.5f - 1.5f, 1e-4f);
    DeckFrame across;  // travelling +z: the side runs along the contour
    across.point = {20.0f, 9.0f, 20.0f};
    across.forward = {0.0f, 0.0f, 1.0f};
    across.side = {1.0f, 0.0f, 0.0f};
    // All three samples now lie at z = 20 and read 2.0, leaving 0.5.
    EXPECT_NEAR(groundUnderDeck(terrain, across, 5.0f), 2.0f - 1.5f, 1e-4f);
}

// ---------------------------------------------------------------------------
// Deck and edges

TEST(BridgeSpans, SlabsOverlapAndTheLastOneIsShorter) {
    TestBridge bridge{.material = BridgeMaterial::Concrete, .from = 20.0f, .length = 7.0f, .deck = 5.0f};
    const auto slabs = boxesWhere(bridge.draw(), kRoadConcrete,
                                  [](const SpanBox& b) { return std::abs(b.hi.y - 5.0f) < 1e-3f; });
    ASSERT_EQ(slabs.size(), 4u);
    // Slabs are 2 m long with a 1 m rest, and each runs 0.05 m past both its ends: 20 to 22
    // becomes 19.95 to 22.05, and the short one, 26 to 27, becomes 25.95 to 27.05.
    const float ends[4][2] = {{19.95f, 22.05f}, {21.95f, 24.05f}, {23.95f, 26.05f}, {25.95f, 27.05f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(slabs[i].lo.x, ends[i][0], 1e-3f);
        EXPECT_NEAR(slabs[i].hi.x, ends[i][1], 1e-3f);
        EXPECT_NEAR(slabs[i].lo.y, 5.0f - 1.1f, 1e-3f);
        EXPECT_NEAR(slabs[i].hi.z - kRoadZ, kDeckHalf, 1e-3f);
        EXPECT_NEAR(slabs[i].lo.z - kRoadZ, -kDeckHalf, 1e-3f);
    }
}

TEST(BridgeSpans, SlabsTiltWithTheHeightLine) {
    // From 2 m to 12 m over 20 m: every slab's top runs through the line's heights at its ends.
    TestBridge        bridge{.material = BridgeMaterial::Timber, .from = 20.0f, .length = 20.0f, .deck = 2.0f};
    SpanProfile       span = bridge.span();
    span.deckTo = 12.0f;
    RoadPath road;
    road.material = BridgeMaterial::Timber;
    road.points = {{0.0f, kRoadZ}, {300.0f, kRoadZ}};
    const std::vector<MapPoint> points = resamplePolyline(road.points, kRoadSampleStep);
    const std::vector<float>    distances = cumulativeLengths(points);
    RoadMeshSet                 set;
    buildSpanMesh(set, test::townGround(160, 60, -20.0f), road, span, points, distances);
    const auto slabs = boxesWhere(set, kRoadTimber, [](const SpanBox& b) {
        // Slabs are picked by their width, as wide as the deck. Bounds would not do here, because
        // a tilted slab's highest point is a corner.
        return std::abs(glm::length(b.axis[2]) - kDeckHalf) < 1e-3f;
    });
    ASSERT_EQ(slabs.size(), 10u);
    for (const SpanBox& s : slabs) {
        const glm::vec3 n = glm::normalize(s.axis[1]);
        // axis[1] may point down, so the sign takes the upper face.
        const glm::vec3 top = s.centre + s.axis[1] * (n.y > 0.0f ? 1.0f : -1.0f);
        // The middle of a tilted top is shifted along x from the box's centre, so the line is read
        // at the top's own x.
        EXPECT_NEAR(top.y, span.heightAt(top.x), 1e-3f);
        EXPECT_NEAR(s.axis[0].y / s.axis[0].x, 0.5f, 1e-3f);
        EXPECT_NEAR(glm::length(s.axis[1]), 0.25f, 1e-4f);
    }
}

TEST(BridgeSpans, EdgesByMaterial) {
    const struct Case {
        BridgeMaterial material;
        int32_t        kind;
        size_t         perEdgeAndSlab;
        float          height;  // top above the deck
    } cases[] = {
        {BridgeMaterial::Stone, kRoadStone, 1, 1.0f},
        {BridgeMaterial::Concrete, kRoadConcrete, 1, 0.9f},
        {BridgeMaterial::Steel, kRoadColourOnly, 2, 1.05f},
        {BridgeMaterial::Timber, kRoadTimber, 2, 1.025f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.material));
        const TestBridge bridge{.material = c.material, .length = 6.0f, .deck = 8.0f};
        const auto       edges = boxesWhere(bridge.draw(), c.kind, [](const SpanBox& b) {
            // Edge pieces are centred 0.2 m inside the deck's edge, 4.6 m from the road's line,
            // and start no lower than the deck's top.
            return std::abs(std::abs(b.centre.z - kRoadZ) - (kDeckHalf - 0.2f)) < 1e-3f && b.lo.y > 8.0f - 1e-3f;
        });
        // 6 m is three slabs, with an edge on both sides: 6 pieces for stone and concrete, 12
        // where an edge has two per slab.
        ASSERT_EQ(edges.size(), 3 * 2 * c.perEdgeAndSlab);
        float top = 0.0f;
        for (const SpanBox& e : edges) top = std::max(top, e.hi.y);
        EXPECT_NEAR(top, 8.0f + c.height, 1e-3f);
    }
}

// ---------------------------------------------------------------------------
// Stone

TEST(BridgeSpans, ArchRiseIsHeldWithinHalfAMetreAndItsBay) {
    // The rise is underside - 0.6 - ground, held between 0.5 m and 0.45 of the bay. Row one: 7.1 -
    // 0.6 - 1 = 5.5, under 0.45 x 15 = 6.75. Row two comes to -0.1 and is lifted to 0.5. Row three
    // comes to 19.4 and is cut to 4.5.
    const struct Case {
        float underside, ground, bay, rise;
    } cases[] = {
        {7.1f, 1.0f, 15.0f, 5.5f},   // crown 0.6 m below the underside, springing on the ground
        {2.0f, 1.5f, 14.0f, 0.5f},   // never flatter than 0.5 m
        {20.0f, 0.0f, 10.0f, 4.5f},  // never more than 0.45 of the bay
        {7.1f, 1.0f, 1.0f, 0.45f},   // bounds crossed in a bay under 1.11 m: the bay wins
        {1.0f, 5.0f, 0.5f, 0.225f},
    };
    for (const Case& c : cases) EXPECT_NEAR(archRise(c.underside, c.ground, c.bay), c.rise, 1e-5f) << c.bay;
}

TEST(BridgeSpans, StoneBaysPiersAndSpandrels) {
    // Bays are the nearest whole number of 14 m lengths, at least one: 60 / 14 = 4.3 gives 4, 21 /
    // 14 = 1.5 gives 2 and 6 / 14 gives 1. Piers stand at the inner joints only. Blocks are about
    // a metre long, so two bays of 10.5 m hold 10 each.
    const struct Case {
        float              length;
        std::vector<float> piers;  // distances from the span's start
        size_t             blocks;
    } cases[] = {
        {60.0f, {15.0f, 30.0f, 45.0f}, 60},  // 4 bays of 15 m
        {21.0f, {10.5f}, 20},                // 1.5 bays round up
        {6.0f, {}, 6},
        {1.0f, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const TestBridge bridge{.material = BridgeMaterial::Stone, .length = c.length, .deck = 8.0f, .ground = 1.0f};
        const RoadMeshSet set = bridge.draw();
        const auto        piers = footedBoxes(set, kRoadStone, 1.0f);
        std::vector<float> wanted;
        for (const float d : c.piers) wanted.push_back(bridge.from + d);
        expectPositions(centresAlong(piers), wanted);
        for (const SpanBox& p : piers) {
            EXPECT_NEAR(p.hi.y, 8.0f - 0.9f, 1e-3f);
            EXPECT_NEAR(2.0f * glm::length(p.axis[0]), 2.2f, 1e-3f);
            EXPECT_NEAR(glm::length(p.axis[2]), 1.05f * kDeckHalf, 1e-3f);
        }
        // Spandrel blocks hang from the deck's underside down to the arch.
        const auto blocks = boxesWhere(set, kRoadStone, [](const SpanBox& b) {
            // Piers end at the same 7.1 m but go down below 0, so the lower bound leaves them out.
            return std::abs(b.hi.y - 7.1f) < 1e-3f && b.lo.y > 0.0f;
        });
        EXPECT_EQ(blocks.size(), c.blocks);
        for (const SpanBox& b : blocks) {
            EXPECT_LE(b.lo.y, 7.1f - 0.6f + 1e-3f);
            EXPECT_NEAR(2.0f * glm::length(b.axis[0]), 1.04f, 1e-4f);
        }
    }
}

TEST(BridgeSpans, OneMetreStoneSpanGetsAFlatCrownBlock) {
    const TestBridge  bridge{.material = BridgeMaterial::Stone, .length = 1.0f, .deck = 8.0f, .ground = 1.0f};
    const RoadMeshSet set = bridge.draw();
    const auto        blocks = boxesWhere(set, kRoadStone, [](const SpanBox& b) { return b.hi.y < 7.2f; });
    ASSERT_EQ(blocks.size(), 1u);
    // The bay holds the rise to 0.45 m, measured down from the crown at 6.5 m and not up from the
    // ground, which would give 1.45 m.
    EXPECT_NEAR(blocks[0].lo.y, 7.1f - 0.6f, 1e-4f);
    EXPECT_NEAR(blocks[0].centre.x, 20.5f, 1e-4f);
}

TEST(BridgeSpans, ArchesSpringNoLowerThanTheErosionFloor) {
    // Ground 10 m down: the arch takes -1.2 m as its ground, rise 4.1 + 1.2 - 0.6 = 4.7 m.
    const TestBridge  bridge{.material = BridgeMaterial::Stone, .length = 14.0f, .deck = 5.0f, .ground = -10.0f};
    const RoadMeshSet set = bridge.draw();
    const auto        blocks = boxesWhere(set, kRoadStone, [](const SpanBox& b) {
        return std::abs(b.hi.y - 4.1f) < 1e-3f && std::abs(glm::length(b.axis[0]) - 0.52f) < 1e-4f;
    });
    ASSERT_EQ(blocks.size(), 14u);
    for (const SpanBox& b : blocks) {
        // u goes from -1 to 1 across the bay, and the arch is half an ellipse over it. At x =
        // 20.5, u = -0.929 and the arch stands at -1.2 + 4.7 x 0.371 = 0.54 m.
        const float u = 2.0f * (b.centre.x - bridge.from) / 14.0f - 1.0f;
        EXPECT_NEAR(b.lo.y, -1.2f + 4.7f * std::sqrt(1.0f - u * u), 1e-3f) << b.centre.x;
    }
    EXPECT_TRUE(footedBoxes(set, kRoadStone, -10.0f).empty());
}

// ---------------------------------------------------------------------------
// Steel

TEST(BridgeSpans, SteelBaysPanelsAndPiers) {
    // In these cases no bay is longer than 40 m and no panel longer than 5 m: 50 m splits into two
    // bays of 25 with five panels each, while 39 m stays one bay of eight panels, 4.9 m long.
    const struct Case {
        float              length;
        std::vector<float> piers;
        size_t             bays, panels;  // panels a bay
    } cases[] = {
        {50.0f, {25.0f}, 2, 5},
        {39.0f, {}, 1, 8},
        {120.0f, {40.0f, 80.0f}, 3, 8},
        {6.0f, {}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const TestBridge  bridge{.material = BridgeMaterial::Steel, .length = c.length, .deck = 8.0f};
        const RoadMeshSet set = bridge.draw();
        std::vector<float> wanted;
        for (const float d : c.piers) wanted.push_back(bridge.from + d);
        const auto piers = footedBoxes(set, kRoadConcrete, 1.0f);
        expectPositions(centresAlong(piers), wanted);
        for (const SpanBox& p : piers) EXPECT_NEAR(glm::length(p.axis[2]), 0.9f * kDeckHalf, 1e-3f);

        // These steel pieces share one kind and are told apart by thickness alone, so two sorts of
        // piece given the same thickness would spoil the counts below.
        const auto ofThickness = [&](float t) { return boxesOfThickness(set, kRoadColourOnly, t); };
        const auto crossBeams = ofThickness(0.2f);
        // Length of one panel: 50 m over 2 x 5 panels is 5 m, which puts the first cross beams at
        // 22.5 and 27.5, mid-panel.
        const float p = c.length / static_cast<float>(c.bays * c.panels);
        std::vector<float> mids;
        for (size_t j = 0; j < c.bays * c.panels; ++j) mids.push_back(bridge.from + (static_cast<float>(j) + 0.5f) * p);
        expectPositions(centresAlong(crossBeams), mids);
        for (const SpanBox& b : crossBeams) {
            EXPECT_NEAR(b.centre.y, 8.0f + 5.0f, 1e-3f);
            EXPECT_NEAR(glm::length(b.axis[0]), kDeckHalf + 0.1f, 1e-3f);
        }
        EXPECT_EQ(ofThickness(0.25f).size(), c.bays * 2 * c.panels * 2);  // two diagonals a panel on each side
        const auto chords = ofThickness(0.35f);
        EXPECT_EQ(chords.size(), c.bays * 2 * 2);
        for (const SpanBox& b : chords) EXPECT_NEAR(std::abs(b.centre.z - kRoadZ), kDeckHalf + 0.1f, 1e-3f);
    }
}

// ---------------------------------------------------------------------------
// Concrete

TEST(BridgeSpans, ConcretePiersAtTheInnerJoints) {
    // Sections are the nearest whole number of 24 m lengths: 35 / 24 = 1.46 leaves one and no
    // joint, 36 / 24 = 1.5 rounds up to two with a joint at 18 m, and 60 / 24 = 2.5 gives three of
    // 20 m.
    const struct Case {
        float              length;
        std::vector<float> caps;
    } cases[] = {
        {20.0f, {}},
        {35.0f, {}},  // under 36 m nearest(t / 24) is 1
        {36.0f, {18.0f}},
        {60.0f, {20.0f, 40.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const TestBridge  bridge{.material = BridgeMaterial::Concrete, .length = c.length, .deck = 8.0f};
        const RoadMeshSet set = bridge.draw();
        const float       underside = 8.0f - 1.1f;
        const auto caps = boxesWhere(set, kRoadConcrete, [&](const SpanBox& b) {
            // A cap hangs right under the deck and is 1 m deep, here 6.9 down to 5.9 m. Matching
            // both ends leaves out the columns, and the slabs, whose lower side is at 6.9.
            return std::abs(b.hi.y - underside) < 1e-3f && std::abs(b.lo.y - (underside - 1.0f)) < 1e-3f;
        });
        std::vector<float> wanted;
        for (const float d : c.caps) wanted.push_back(bridge.from + d);
        expectPositions(centresAlong(caps), wanted);
        const auto columns = footedBoxes(set, kRoadConcrete, 1.0f);
        ASSERT_EQ(columns.size(), 2 * c.caps.size());
        for (const SpanBox& col : columns) {
            EXPECT_NEAR(std::abs(col.centre.z - kRoadZ), 0.55f * kDeckHalf, 1e-3f);
            EXPECT_NEAR(col.hi.y, underside - 1.0f, 1e-3f);
            EXPECT_NEAR(col.lo.y, 1.0f - 1.5f, 1e-3f);
        }
    }
}

// ---------------------------------------------------------------------------
// Timber

TEST(BridgeSpans, TimberBentsByHeight) {
    // Bents stand at most 5 m apart, one more than the intervals: 20 / 5 = 4 gives five, and 22.5
    // / 5 = 4.5 becomes five intervals and six bents. A braced bent has two braces.
    const struct Case {
        float  length, deck;
        size_t bents, braces;
    } cases[] = {
        {20.0f, 5.0f, 5, 10},  // 5 m high bents, both span ends included
        {22.5f, 5.0f, 6, 12},  // 4.5 intervals round up
        {20.0f, 2.3f, 5, 10},  // 2.3 m: braced
        {20.0f, 1.8f, 5, 0},   // 1.8 m: no braces
        {20.0f, 0.5f, 5, 0},   // 0.5 m: bare posts
        {20.0f, 0.3f, 0, 0},   // 0.3 m: no bent at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.deck);
        const TestBridge  bridge{
            .material = BridgeMaterial::Timber, .length = c.length, .deck = c.deck, .ground = 1.0f};
        const RoadMeshSet set = bridge.draw();
        // U is the deck's underside, G the footing and H the bent's height between them. With the
        // ground at 1 m, H equals the deck's height: for 5 m, 4.5 - (-0.5) = 5.
        const float       U = c.deck - 0.5f, G = 1.0f - 1.5f, H = U - G;
        const auto        posts = boxesOfThickness(set, kRoadTimber, 0.32f);
        ASSERT_EQ(posts.size(), 4 * c.bents);
        // With no bents the loop body never runs, so the division by bents - 1 is not reached with
        // 0.
        std::vector<float> wanted;
        for (size_t k = 0; k < c.bents; ++k)
            for (int32_t j = 0; j < 4; ++j)
                wanted.push_back(bridge.from + static_cast<float>(k) * c.length / static_cast<float>(c.bents - 1));
        expectPositions(centresAlong(posts), wanted);
        // The outer posts splay by 0.12 H at their feet.
        for (const SpanBox& p : posts) {
            // axis[0] lies along the post but may point either way, so height decides which end is
            // the foot.
            const glm::vec3 a = p.centre - p.axis[0], b = p.centre + p.axis[0];
            const glm::vec3 foot = a.y < b.y ? a : b, top = a.y < b.y ? b : a;
            EXPECT_NEAR(foot.y, G, 1e-3f);
            EXPECT_NEAR(top.y, U, 1e-3f);
            const float topOut = std::abs(top.z - kRoadZ), footOut = std::abs(foot.z - kRoadZ);
            // Outer posts are known by their tops, 0.85 x 4.8 = 4.08 m from the road's line. At H
            // = 5 their feet stand 0.6 m further out; inner posts stand upright.
            const float splay = topOut > 0.85f * kDeckHalf - 1e-3f ? 0.12f * H : 0.0f;
            EXPECT_NEAR(footOut - topOut, splay, 1e-3f);
        }
        const auto caps = boxesOfThickness(set, kRoadTimber, 0.35f);
        EXPECT_EQ(caps.size(), c.bents);
        const auto braces = boxesWhere(set, kRoadTimber, [&](const SpanBox& b) {
            return std::abs(b.thickness() - 0.18f) < 1e-4f && b.hi.y < c.deck - 0.1f;
        });
        EXPECT_EQ(braces.size(), c.braces);
    }
}

// ---------------------------------------------------------------------------
// Supports under a deck raised for boats

// How many supports each material stands on, by its footed pieces.
size_t supportsOf(BridgeMaterial material, const RoadMeshSet& set, float ground) {
    // Turns pieces into supports: a stone or steel pier is one box, a concrete pier two columns
    // and a timber bent four posts, hence the divisions.
    switch (material) {
        case BridgeMaterial::Stone:    return footedBoxes(set, kRoadStone, ground).size();
        case BridgeMaterial::Steel:    return footedBoxes(set, kRoadConcrete, ground).size();
        case BridgeMaterial::Concrete: return footedBoxes(set, kRoadConcrete, ground).size() / 2;
        case BridgeMaterial::Timber:   return footedBoxes(set, kRoadTimber, ground).size() / 4;
    }
    return 0;
}

std::vector<SpanBox> supportBoxes(BridgeMaterial material, const RoadMeshSet& set, float ground) {
    // A steel bridge stands on concrete piers, so it shares the concrete kind.
    const int32_t kind = material == BridgeMaterial::Stone    ? kRoadStone
                         : material == BridgeMaterial::Timber ? kRoadTimber
                                                              : kRoadConcrete;
    return footedBoxes(set, kind, ground);
}

float deckThickness(BridgeMaterial material) {
    // Depth from the deck's top to its underside, where a support would begin. Steel takes the
    // same 1.1 m as concrete.
    return material == BridgeMaterial::Stone ? 0.9f : material == BridgeMaterial::Timber ? 0.5f : 1.1f;
}

TEST(BridgeSpans, NoSupportUnderADeckRaisedForBoats) {
    // A 200 m span bowing 1.2 m over a 4 m deck: with a ramp height set, only the
    // ends low enough keep their supports. A ramp length of 0 keeps the height
    // line the same with the rule and without it.
    const struct Case {
        // The counts without the rule follow from 200 m: 14 stone bays have 13 inner joints, 5
        // steel bays 4, 8 concrete sections 7, and 40 timber intervals have 41 bents with both
        // ends.
        BridgeMaterial material;
        size_t         kept, all;
    } cases[] = {
        {BridgeMaterial::Stone, 4, 13},
        {BridgeMaterial::Steel, 2, 4},
        {BridgeMaterial::Concrete, 4, 7},
        {BridgeMaterial::Timber, 8, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.material));
        TestBridge bridge{.material = c.material, .length = 200.0f, .deck = 4.0f, .ground = 0.0f, .level = false};
        EXPECT_EQ(supportsOf(c.material, bridge.draw(), 0.0f), c.all);
        bridge.boatRaise = 2.0f;
        const RoadMeshSet set = bridge.draw();
        EXPECT_EQ(supportsOf(c.material, set, 0.0f), c.kept);
        const SpanProfile span = bridge.span();
        // The supports left stand where the underside is no higher than 3.8 m, which allows a deck
        // top of 4.3 m for timber and 4.7 m for stone.
        for (const SpanBox& b : supportBoxes(c.material, set, 0.0f))
            EXPECT_LE(span.heightAt(b.centre.x) - deckThickness(c.material), 3.8f) << b.centre.x;
        if (c.material == BridgeMaterial::Stone) {
            // Arches only in the bays whose both ends may stand: 0, 1, 12 and 13 of 14.
            const float L = 200.0f / 14.0f;
            const auto  blocks = boxesWhere(set, kRoadStone, [](const SpanBox& b) {
                return std::abs(glm::length(b.axis[0]) - 0.52f) < 1e-4f;
            });
            EXPECT_FALSE(blocks.empty());
            for (const SpanBox& b : blocks) {
                // Bays are 14.29 m long. Piers 1, 2, 12 and 13 stay, so bay 2, between piers 2 and
                // 3, loses its arch.
                const int32_t bay = static_cast<int32_t>((b.centre.x - bridge.from) / L);
                EXPECT_TRUE(bay <= 1 || bay >= 12) << b.centre.x;
            }
        }
    }
}

TEST(BridgeSpans, RampRuleReadsTheDecksWorldHeight) {
    // Ground at 10 m and a deck 2 m above it: standing high in the world, not
    // above the ground, keeps every support away once the span has ramps.
    for (const BridgeMaterial material :
         {BridgeMaterial::Stone, BridgeMaterial::Steel, BridgeMaterial::Concrete, BridgeMaterial::Timber}) {
        SCOPED_TRACE(static_cast<int>(material));
        // The underside is at 10.9 to 11.5 m in the world, well past 3.8 m, yet only 0.9 to 1.5 m
        // above the ground. A rule measuring from the ground would keep the supports and fail
        // here.
        TestBridge bridge{.material = material, .length = 60.0f, .deck = 12.0f, .ground = 10.0f};
        // Shows that there are supports to lose; without it the zero below would prove nothing.
        EXPECT_GT(supportsOf(material, bridge.draw(), 10.0f), 0u);
        bridge.boatRaise = 1.0f;
        bridge.boatRaiseLength = 5.0f;
        const RoadMeshSet set = bridge.draw();
        EXPECT_EQ(supportsOf(material, set, 10.0f), 0u);
        if (material == BridgeMaterial::Stone) {
            EXPECT_TRUE(boxesWhere(set, kRoadStone, [](const SpanBox& b) {
                return std::abs(glm::length(b.axis[0]) - 0.52f) < 1e-4f;
            }).empty());
        }
    }
}

TEST(BridgeSpans, TimberBentsOnlyUnderTheLowEndsOfRamps) {
    // Ramps of 4 m over 20 m from a 3 m deck: the underside passes 3.8 m between 5 and 10 m in.
    const TestBridge bridge{.material = BridgeMaterial::Timber, .length = 100.0f, .deck = 3.0f, .ground = 0.0f,
                            .boatRaise = 4.0f, .boatRaiseLength = 20.0f};
    // At 5 m apart, 100 m has room for 21 bents; here two at each end stay, 16 posts in all.
    const auto posts = footedBoxes(bridge.draw(), kRoadTimber, 0.0f);
    std::vector<float> wanted;
    for (const float d : {0.0f, 5.0f, 95.0f, 100.0f})
        for (int32_t j = 0; j < 4; ++j) wanted.push_back(bridge.from + d);
    expectPositions(centresAlong(posts), wanted);
}

TEST(BridgeSpans, NothingWithoutPointsOrLength) {
    const Terrain terrain = test::townGround(10, 10, 0.0f);
    RoadPath      road;
    SpanProfile   span;
    span.to = 10.0f;
    const std::vector<MapPoint> one = {{1.0f, 1.0f}};
    const std::vector<float>    oneDistance = {0.0f};
    RoadMeshSet                 set;
    // A single point has no segment to build along, though the span itself is 10 m long.
    buildSpanMesh(set, terrain, road, span, one, oneDistance);
    const std::vector<MapPoint> two = {{1.0f, 1.0f}, {11.0f, 1.0f}};
    const std::vector<float>    twoDistances = {0.0f, 10.0f};
    span.to = 0.0f;
    for (const BridgeMaterial material :
         {BridgeMaterial::Stone, BridgeMaterial::Steel, BridgeMaterial::Concrete, BridgeMaterial::Timber}) {
        road.material = material;
        // The same set takes the output of each call, so one look at the end covers them all.
        buildSpanMesh(set, terrain, road, span, two, twoDistances);
    }
    for (int32_t kind = 0; kind < kRoadMeshKinds; ++kind) EXPECT_TRUE(set.vertices[size_t(kind)].empty()) << kind;
}

}  // namespace
}  // namespace bkn
