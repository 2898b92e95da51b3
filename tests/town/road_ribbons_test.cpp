// Road ribbons: chain lifts, verged carriageways and their cut-back verges,
// town and country runs of streets, railway beds, rails and overhead lines,
// lane carriageways and the island kerb of a roundabout; the town grid lookup.

#include "town/road_ribbons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "defs/road_geometry.h"

namespace bkn {
namespace {

// A chain's parallel lists.
struct TestChain {
    // Index i means the same point in each list, so the five must keep equal lengths. A point
    // holds map x and z, which makes its y the z coordinate.
    std::vector<glm::vec2> points;
    std::vector<float>     heights;
    std::vector<float>     slopes;
    std::vector<float>     distances;
    // Holds kVergeCutLeft and kVergeCutRight flags for the stretch that starts at the point.
    std::vector<uint8_t>   sideBits;
};

// A straight chain along +x at height 0, `count` points `spacing` apart.
TestChain straightChain(size_t count, float spacing, float z) {
    TestChain c;
    for (size_t i = 0; i < count; ++i) {
        c.points.push_back({spacing * static_cast<float>(i), z});
        // Distances come from the index rather than a running sum, so rounding does not build up:
        // point 64 at 1.5625 m lies at exactly 100 m.
        c.distances.push_back(spacing * static_cast<float>(i));
    }
    c.heights.assign(count, 0.0f);
    c.slopes.assign(count, 0.0f);
    c.sideBits.assign(count, 0);
    return c;
}

TestChain chainThrough(const std::vector<MapPoint>& points) {
    TestChain c;
    for (const MapPoint& p : points) c.points.push_back({p.x, p.z});
    std::vector<MapPoint> copy(points);
    // Distances are measured along the bends here, unlike in straightChain, where they equal x.
    c.distances = cumulativeLengths(copy);
    c.heights.assign(points.size(), 0.0f);
    c.slopes.assign(points.size(), 0.0f);
    c.sideBits.assign(points.size(), 0);
    return c;
}

RoadGrid townEverywhere(int32_t columns, int32_t rows, bool town) {
    // Cells are stored row by row, so a cell's index is row * columns + column. A cell covers 16 m
    // each way, which makes a 4 by 4 grid 64 m wide.
    return {columns, rows, std::vector<uint8_t>(static_cast<size_t>(columns * rows), town ? 1 : 0)};
}

void drawChain(RoadMeshSet& set, const RoadPath& road, TestChain& chain, const RoadGrid& grid, int32_t number = 0) {
    // The heights are raised in place by the chain's lift, which is why the chain is taken by
    // non-const reference. Build a fresh chain for each draw, or a test will start from heights
    // that are already lifted.
    buildRoadRibbons(set, road, chain.points, chain.heights, chain.slopes, chain.distances, chain.sideBits, grid,
                     number);
}

RoadPath roadOfKind(RoadKind kind, int32_t lanes = 0) {
    // The path's own points stay empty, as the geometry comes from the chain. The roundabout test
    // is the one that fills them in.
    RoadPath road;
    road.kind = kind;
    road.lanes = lanes;
    return road;
}

// One ribbon of a kind's list, told apart by the pairs of vertices it appends.
struct RibbonPart {
    std::vector<glm::vec3> left, right;  // per point, the vertices at the lower and upper offset
    std::vector<float>     uLeft, uRight;
};

// Splits a kind's vertex pairs into ribbons wherever consecutive pairs lie further apart than `gap`.
std::vector<RibbonPart> ribbonParts(const RoadMeshSet& set, int32_t kind, float gap = 3.0f) {
    std::vector<RibbonPart> parts;
    const auto&             v = set.vertices[size_t(kind)];
    // The far start value only matters as a placeholder, since the first pair opens a part through
    // parts.empty().
    glm::vec3               previous(1e30f);
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        const glm::vec3 a(v[i].pos[0], v[i].pos[1], v[i].pos[2]), b(v[i + 1].pos[0], v[i + 1].pos[1], v[i + 1].pos[2]);
        const glm::vec3 mid = (a + b) * 0.5f;
        // The gap must exceed the spacing of the points, here about 1.5 m. Parallel ribbons come
        // apart because the second starts back at the chain's beginning: 30 points end at x = 43.5
        // and the next pair lies at x = 0. Two runs of one kind that meet at a shared point would
        // be merged into one part.
        if (parts.empty() || glm::length(mid - previous) > gap) parts.emplace_back();
        parts.back().left.push_back(a);
        parts.back().right.push_back(b);
        parts.back().uLeft.push_back(v[i].uv[0]);
        parts.back().uRight.push_back(v[i + 1].uv[0]);
        previous = mid;
    }
    return parts;
}

// Boxes of a kind (24 vertices each) as centre and half-axis vectors.
struct RibbonBox {
    glm::vec3 centre{0.0f};
    // Axis 0 runs along a beam and axis 1 across it. They are half lengths, so sizes need
    // doubling.
    glm::vec3 axis[3];
    float     thickness() const { return 2.0f * glm::length(axis[1]); }
};

std::vector<RibbonBox> ribbonBoxes(const RoadMeshSet& set, int32_t kind) {
    std::vector<RibbonBox> boxes;
    // Works only for a kind that holds nothing but boxes, because the list is cut blindly into
    // blocks of 24 vertices.
    const auto&            v = set.vertices[size_t(kind)];
    const auto faceCentre = [&](size_t first) {
        glm::vec3 sum(0.0f);
        for (size_t k = first; k < first + 4; ++k) sum += glm::vec3(v[k].pos[0], v[k].pos[1], v[k].pos[2]);
        return sum / 4.0f;
    };
    for (size_t b = 0; b + 24 <= v.size(); b += 24) {
        RibbonBox box;
        for (int32_t a = 0; a < 3; ++a) {
            // Each axis owns eight vertices, its plus face first and its minus face next: 0 to 3
            // and 4 to 7 for axis 0, then 8 to 15 and 16 to 23. A change to the face order in
            // emitBox would swap or flip the axes read here.
            const glm::vec3 plus = faceCentre(b + 8 * size_t(a)), minus = faceCentre(b + 8 * size_t(a) + 4);
            // Half the way from the minus face to the plus face: faces centred at x = 4 and x = -4
            // give the half axis (4, 0, 0) and the centre 0.
            box.axis[a] = (plus - minus) * 0.5f;
            box.centre = (plus + minus) * 0.5f;
        }
        boxes.push_back(box);
    }
    return boxes;
}

// ---------------------------------------------------------------------------

TEST(RoadRibbons, ChainsAreLiftedByTheirNumber) {
    // The lift is 0.1 m plus 0.012 m times the number modulo 5, so neighbouring numbers lie at
    // different heights. Number 11 leaves 1 and gets 0.112, while 5 starts over at 0.1.
    const struct Case {
        int32_t number;
        float   lift;
    } cases[] = {{0, 0.1f}, {1, 0.112f}, {2, 0.124f}, {3, 0.136f}, {4, 0.148f}, {5, 0.1f}, {11, 0.112f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        RoadMeshSet set;
        TestChain   chain = straightChain(5, 1.5f, 10.0f);
        drawChain(set, roadOfKind(RoadKind::Country), chain, townEverywhere(4, 4, false), c.number);
        // Both the chain's own heights and the drawn vertices must carry the lift, since later
        // users of the chain read the raised values.
        for (const float h : chain.heights) EXPECT_NEAR(h, c.lift, 1e-6f);
        ASSERT_EQ(set.vertices[kRoadCountry].size(), 10u);
        for (const MeshVertex& v : set.vertices[kRoadCountry]) EXPECT_NEAR(v.pos[1], c.lift, 1e-6f);
    }
}

TEST(RoadRibbons, CountryAndTrackCarriageways) {
    const struct Case {
        RoadKind kind;
        int32_t  meshKind;
        float    halfWidth;
    } cases[] = {{RoadKind::Country, kRoadCountry, 4.3f}, {RoadKind::Track, kRoadTrack, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        RoadMeshSet set;
        TestChain   chain = straightChain(11, 1.5f, 10.0f);
        // The grid is town everywhere, which shows that these two kinds keep their own surface and
        // width on town ground, unlike a street.
        drawChain(set, roadOfKind(c.kind), chain, townEverywhere(4, 4, true));
        const auto parts = ribbonParts(set, c.meshKind);
        ASSERT_EQ(parts.size(), 1u);
        ASSERT_EQ(parts[0].left.size(), 11u);
        for (size_t i = 0; i < 11; ++i) {
            // Along +x the side direction is (0, -1): the lower offset lies at larger z.
            EXPECT_NEAR(parts[0].left[i].z, 10.0f + c.halfWidth, 1e-4f);
            EXPECT_NEAR(parts[0].right[i].z, 10.0f - c.halfWidth, 1e-4f);
            EXPECT_EQ(parts[0].uLeft[i], 0.0f);
            EXPECT_EQ(parts[0].uRight[i], 1.0f);
        }
        // Carriageway textures repeat every 16 m.
        EXPECT_NEAR(set.vertices[size_t(c.meshKind)].back().uv[1], 15.0f / 16.0f, 1e-6f);
        // Eleven points make ten segments of two triangles, so 60 indices.
        EXPECT_EQ(set.indices[size_t(c.meshKind)].size(), 60u);
    }
}

TEST(RoadRibbons, SideBitsCutTheVergeBackOnTheirSide) {
    // The cut edge keeps the texture's scale instead of squeezing it: u is 0.5 plus or minus inset
    // / (2 * w), and 2.95 / 8.6 is about 0.343, so a cut left edge starts at about u = 0.157 and a
    // cut right edge ends at about 0.843.
    const float w = 4.3f, inset = 2.95f;
    const struct Case {
        uint8_t bits;
        float   leftZ, rightZ;  // offsets from the centre line of the cut stretch's edges
        float   uLeft, uRight;
    } cases[] = {
        {kVergeCutLeft, inset, -w, 0.5f - inset / (2.0f * w), 1.0f},
        {kVergeCutRight, w, -inset, 0.0f, 0.5f + inset / (2.0f * w)},
        {kVergeCutLeft | kVergeCutRight, inset, -inset, 0.5f - inset / (2.0f * w), 0.5f + inset / (2.0f * w)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bits));
        RoadMeshSet set;
        TestChain   chain = straightChain(20, 1.5f, 10.0f);
        // A point's bits rule the segment that starts there. Flags on points 5 to 9 therefore cut
        // the road from point 5 as far as point 10.
        for (size_t i = 5; i < 10; ++i) chain.sideBits[i] = c.bits;
        emitSurfaceRibbon(set, kRoadCountry, chain.points, chain.heights, chain.slopes, chain.distances,
                          chain.sideBits, w, inset);
        // Three runs that share their end points: 0..5, 5..10 and 10..19.
        const auto& v = set.vertices[kRoadCountry];
        ASSERT_EQ(v.size(), 2u * (6 + 6 + 10));
        ASSERT_EQ(set.indices[kRoadCountry].size(), 6u * (5 + 5 + 9));
        // Vertices come in pairs: the first run's 6 points fill 0 to 11 and the cut run's 6 points
        // fill 12 to 23.
        const size_t cutFirst = 12, cutEnd = 24;
        EXPECT_NEAR(v[cutFirst - 2].pos[0], 7.5f, 1e-3f);  // both runs hold point 5
        EXPECT_NEAR(v[cutFirst].pos[0], 7.5f, 1e-3f);
        EXPECT_NEAR(v[cutEnd - 2].pos[0], 15.0f, 1e-3f);   // and point 10
        EXPECT_NEAR(v[cutEnd].pos[0], 15.0f, 1e-3f);
        for (size_t i = cutFirst; i < cutEnd; i += 2) {
            // The cut run lies 0.01 m higher than the whole runs, which stay at exactly 0. No
            // chain lift is added, because emitSurfaceRibbon is called directly.
            EXPECT_NEAR(v[i].pos[1], 0.01f, 1e-6f);
            EXPECT_NEAR(v[i].pos[2], 10.0f + c.leftZ, 1e-4f);
            EXPECT_NEAR(v[i + 1].pos[2], 10.0f + c.rightZ, 1e-4f);
            EXPECT_NEAR(v[i].uv[0], c.uLeft, 1e-6f);
            EXPECT_NEAR(v[i + 1].uv[0], c.uRight, 1e-6f);
        }
        for (size_t i = 0; i < v.size(); i += 2) {
            if (i >= cutFirst && i < cutEnd) continue;
            EXPECT_EQ(v[i].pos[1], 0.0f);
            EXPECT_NEAR(v[i].pos[2], 10.0f + w, 1e-4f);
            EXPECT_NEAR(v[i + 1].pos[2], 10.0f - w, 1e-4f);
            EXPECT_EQ(v[i].uv[0], 0.0f);
            EXPECT_EQ(v[i + 1].uv[0], 1.0f);
        }
    }
}

TEST(RoadRibbons, SurfaceRibbonOfFewerThanTwoPointsIsNothing) {
    // Differs from emitRibbon, which appends a pair of vertices even for a single point. Here
    // neither one point nor none may leave anything behind.
    RoadMeshSet set;
    TestChain   one = straightChain(1, 1.5f, 0.0f);
    emitSurfaceRibbon(set, kRoadCountry, one.points, one.heights, one.slopes, one.distances, one.sideBits, 4.0f,
                      2.0f);
    TestChain none;
    emitSurfaceRibbon(set, kRoadCountry, none.points, none.heights, none.slopes, none.distances, none.sideBits, 4.0f,
                      2.0f);
    EXPECT_TRUE(set.vertices[kRoadCountry].empty());
}

// A street along z = 8 through town ground below x = 144 and from x = 448 on.
RoadGrid townBothEnds() {
    // The 38 columns of 16 m reach 608 m and so cover the 600 m chain. Columns 0 to 8 end at x =
    // 144 and column 28 begins at x = 448.
    RoadGrid grid = townEverywhere(38, 2, false);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t col = 0; col < 38; ++col)
            if (col < 9 || col >= 28) grid.cells[size_t(row * 38 + col)] = 1;
    return grid;
}

TEST(RoadRibbons, StreetLeavingATownBecomesACountryRoadAndComesBack) {
    RoadMeshSet set;
    // The chain runs through the middle of row 0, from x = 0 to x = 600.
    TestChain   chain = straightChain(401, 1.5f, 8.0f);
    drawChain(set, roadOfKind(RoadKind::Street), chain, townBothEnds());
    const auto town = ribbonParts(set, kRoadStreet);
    const auto country = ribbonParts(set, kRoadCountry);
    // The two town runs share a mesh kind but lie about 300 m apart, so ribbonParts separates them
    // by their gap.
    ASSERT_EQ(town.size(), 2u);
    ASSERT_EQ(country.size(), 1u);
    for (const auto* part : {&town[0], &town[1]})
        for (size_t i = 0; i < part->left.size(); ++i) {
            EXPECT_NEAR(part->left[i].z - 8.0f, 6.0f, 1e-4f);
            EXPECT_NEAR(part->right[i].z - 8.0f, -6.0f, 1e-4f);
        }
    for (size_t i = 0; i < country[0].left.size(); ++i) {
        // Out of town a street is 10 m wide instead of 12 m. That is still wider than a road of
        // the Country kind, whose half width is 4.3 m.
        EXPECT_NEAR(country[0].left[i].z - 8.0f, 5.0f, 1e-4f);
        EXPECT_NEAR(country[0].right[i].z - 8.0f, -5.0f, 1e-4f);
    }
    // Each run ends on the point where the next begins, near the town's edges.
    EXPECT_NEAR(town[0].left.front().x, 0.0f, 1e-3f);
    EXPECT_NEAR(town[0].left.back().x, country[0].left.front().x, 1e-3f);
    EXPECT_NEAR(country[0].left.back().x, town[1].left.front().x, 1e-3f);
    EXPECT_NEAR(town[1].left.back().x, 600.0f, 1e-3f);
    // The change may fall a few points away from the cell's edge, hence the tolerance of 12 m.
    EXPECT_NEAR(country[0].left.front().x, 144.0f, 12.0f);
    EXPECT_NEAR(country[0].left.back().x, 448.0f, 12.0f);
}

// Ribbons in a kind: each appends its points as pairs and joins them with two
// triangles a segment, so the ribbons number points less segments.
size_t ribbonCount(const RoadMeshSet& set, int32_t kind) {
    // A ribbon of n points has n - 1 segments, so each one leaves a difference of 1, and an unused
    // kind gives 0. Unlike ribbonParts this needs no gap between the ribbons, which suits runs
    // that touch.
    return set.vertices[size_t(kind)].size() / 2 - set.indices[size_t(kind)].size() / 6;
}

TEST(RoadRibbons, AFewPointsOffTownMakeNoRunOfTheirOwn) {
    // Row 0 is town ground, row 1 is not; the chosen points stray into row 1.
    const struct Case {
        // At 1.5 m spacing up to 6 points off town are absorbed by the street. A seventh splits it
        // into town, country and town again.
        size_t strays;
        size_t townRuns, countryRuns;
    } cases[] = {{0, 1, 0}, {3, 1, 0}, {6, 1, 0}, {7, 2, 1}, {12, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strays);
        RoadGrid grid = townEverywhere(10, 2, false);
        // The first ten cells are row 0, so z from 0 to 16 is town and z from 16 to 32 is not.
        for (int32_t col = 0; col < 10; ++col) grid.cells[size_t(col)] = 1;
        TestChain chain = straightChain(80, 1.5f, 8.0f);
        // Only the position moves, to z = 24 in row 1. The distances stay those of the straight
        // chain.
        for (size_t i = 40; i < 40 + c.strays; ++i) chain.points[i].y = 24.0f;
        RoadMeshSet set;
        drawChain(set, roadOfKind(RoadKind::Street), chain, grid);
        EXPECT_EQ(ribbonCount(set, kRoadStreet), c.townRuns);
        EXPECT_EQ(ribbonCount(set, kRoadCountry), c.countryRuns);
        // Neighbouring runs share one point.
        EXPECT_EQ(set.vertices[kRoadStreet].size() + set.vertices[kRoadCountry].size(),
                  2 * (80 + c.townRuns + c.countryRuns - 1));
    }
}

TEST(RoadRibbons, RailwayBedsAndRails) {
    const struct Case {
        RoadKind           kind;
        std::vector<float> beds;
        std::vector<float> rails;
    } cases[] = {
        {RoadKind::Rail, {0.0f}, {-0.72f, 0.72f}},
        {RoadKind::RailDouble, {-2.0f, 2.0f}, {-2.72f, -1.28f, 1.28f, 2.72f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        RoadMeshSet set;
        // 64 segments of 1.5625 m make exactly 100 m, so the 4 m bed texture ends at v = 25.
        TestChain   chain = straightChain(65, 1.5625f, 20.0f);  // 100 m
        drawChain(set, roadOfKind(c.kind), chain, townEverywhere(4, 4, true));
        const auto beds = ribbonParts(set, kRoadRailBed);
        ASSERT_EQ(beds.size(), c.beds.size());
        for (size_t b = 0; b < beds.size(); ++b) {
            // An offset o lies at z - o along +x; beds are 4.8 m wide, no slopes.
            const float centre = (beds[b].left[3].z + beds[b].right[3].z) / 2.0f;
            EXPECT_NEAR(20.0f - centre, c.beds[b], 1e-4f);
            EXPECT_NEAR(beds[b].left[3].z - beds[b].right[3].z, 4.8f, 1e-4f);
        }
        EXPECT_NEAR(set.vertices[kRoadRailBed].back().uv[1], 25.0f, 1e-4f);  // 4 m repeat

        const auto rails = ribbonBoxes(set, kRoadColourOnly);
        // Each rail is one box per segment, 128 for a single line and 256 for a double one. Masts,
        // arms and wires share this mesh kind, so a stray one would break the count.
        ASSERT_EQ(rails.size(), c.rails.size() * 64);  // no masts
        std::vector<float> offsets;
        for (const RibbonBox& r : rails) {
            EXPECT_NEAR(r.thickness(), 0.12f, 1e-4f);
            // Rails are centred 0.2 m above the chain, which number 0 has lifted by 0.1 m.
            EXPECT_NEAR(r.centre.y, 0.1f + 0.2f, 1e-5f);
            const float o = 20.0f - r.centre.z;
            // Gathers the distinct offsets, treating values within 1 mm as the same rail. They are
            // sorted afterwards so that the order of drawing does not matter.
            if (std::none_of(offsets.begin(), offsets.end(), [&](float x) { return std::abs(x - o) < 1e-3f; }))
                offsets.push_back(o);
        }
        std::sort(offsets.begin(), offsets.end());
        ASSERT_EQ(offsets.size(), c.rails.size());
        for (size_t k = 0; k < offsets.size(); ++k) EXPECT_NEAR(offsets[k], c.rails[k], 1e-4f);
    }
}

TEST(RoadRibbons, ElectricLinesGetMastsEvery45Metres) {
    RoadMeshSet set;
    const float spacing = 1.5625f;
    TestChain   chain = straightChain(65, spacing, 20.0f);  // 100 m along +x: the side (dz, -dx) is -z
    drawChain(set, roadOfKind(RoadKind::RailElectric), chain, townEverywhere(4, 4, true));
    std::vector<RibbonBox> masts, arms, wires;
    size_t                 rails = 0;
    for (const RibbonBox& b : ribbonBoxes(set, kRoadColourOnly)) {
        // The parts share one mesh kind and are told apart by thickness alone. Two parts given the
        // same thickness would land in one list and upset the counts below.
        const float t = b.thickness();
        if (std::abs(t - 0.3f) < 1e-3f) masts.push_back(b);
        else if (std::abs(t - 0.16f) < 1e-3f) arms.push_back(b);
        else if (std::abs(t - 0.04f) < 1e-3f) wires.push_back(b);
        else if (std::abs(t - 0.12f) < 1e-3f) ++rails;
    }
    EXPECT_EQ(rails, 4u * 64);
    ASSERT_EQ(masts.size(), 3u);
    ASSERT_EQ(arms.size(), 3u);
    const float lift = 0.1f;
    // A fourth mast would need 135 m, beyond the 100 m chain. The 45 m mast stands on point 28 at
    // 43.75 m and the 90 m mast on point 57 at 89.0625 m.
    const float wanted[3] = {0.0f, 45.0f, 90.0f};
    for (size_t m = 0; m < 3; ++m) {
        // Each mast stands on the last chain point at or before its distance, 5.2 m out.
        EXPECT_LE(masts[m].centre.x, wanted[m] + 1e-4f);
        EXPECT_GT(masts[m].centre.x, wanted[m] - spacing);
        EXPECT_NEAR(masts[m].centre.z, 20.0f - 5.2f, 1e-3f);
        EXPECT_NEAR(2.0f * glm::length(masts[m].axis[0]), 7.2f, 1e-4f);
        // The mast's foot is 0.3 m below the lifted chain. Half of its 7.2 m height on top puts
        // the centre at 3.4 m.
        EXPECT_NEAR(masts[m].centre.y, lift - 0.3f + 3.6f, 1e-4f);
        // The arm runs from the mast to 2.6 m past the centre line at 6.8 m.
        const glm::vec3 half = arms[m].axis[0];
        // The half axis may point either way along z, so both ends are tried and the larger or
        // smaller one taken.
        EXPECT_NEAR(std::max(arms[m].centre.z + half.z, arms[m].centre.z - half.z), 20.0f + 2.6f, 1e-3f);
        EXPECT_NEAR(std::min(arms[m].centre.z + half.z, arms[m].centre.z - half.z), 20.0f - 5.2f, 1e-3f);
        EXPECT_NEAR(arms[m].centre.y, lift - 0.3f + 6.8f, 1e-4f);
    }
    // Two contact wires 2 m either side of the centre, each joining three contact points.
    ASSERT_EQ(wires.size(), 4u);
    for (const RibbonBox& w : wires) {
        EXPECT_NEAR(std::abs(w.centre.z - 20.0f), 2.0f, 1e-3f);
        EXPECT_NEAR(w.centre.y, lift - 0.3f + 6.2f, 1e-4f);
    }
}

TEST(RoadRibbons, LaneCarriageways) {
    const struct Case {
        RoadKind           kind;
        int32_t            lanes;
        int32_t            meshKind;
        float              halfWidth;
        std::vector<float> centres;  // offsets along the side direction
    } cases[] = {
        {RoadKind::Dual, 2, kRoadOneWay2, 4.1f, {-4.8f, 4.8f}},
        {RoadKind::Dual, 0, kRoadOneWay2, 4.1f, {-4.8f, 4.8f}},
        {RoadKind::OneWay, 1, kRoadOneWay1, 2.4f, {0.0f}},
        {RoadKind::OneWay, 3, kRoadOneWay3, 5.8f, {0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " " << c.lanes);
        RoadMeshSet set;
        TestChain   chain = straightChain(30, 1.5f, 50.0f);
        drawChain(set, roadOfKind(c.kind, c.lanes), chain, townEverywhere(4, 4, true));
        const auto parts = ribbonParts(set, c.meshKind);
        ASSERT_EQ(parts.size(), c.centres.size());
        for (size_t k = 0; k < parts.size(); ++k) {
            // Offsets run towards -z, so the centre is 50 - z. The parts are compared in drawing
            // order, which puts the carriageway with the negative offset first.
            const float centre = 50.0f - (parts[k].left[7].z + parts[k].right[7].z) / 2.0f;
            EXPECT_NEAR(centre, c.centres[k], 1e-4f);
            EXPECT_NEAR((parts[k].left[7].z - parts[k].right[7].z) / 2.0f, c.halfWidth, 1e-4f);
        }
        // Sums the vertices over the whole range of mesh kinds. Equal totals prove that nothing
        // else, such as a kerb or a bed, was drawn along with the lanes.
        size_t drawn = 0;
        for (int32_t kind = 0; kind < kRoadMeshKinds; ++kind) drawn += set.vertices[size_t(kind)].size();
        EXPECT_EQ(drawn, set.vertices[size_t(c.meshKind)].size());
    }
}

TEST(RoadRibbons, CrossFallsTiltCarriagewaysButNotRailBeds) {
    const struct Case {
        RoadKind kind;
        int32_t  meshKind;
        float    halfWidth;
        bool     tilted;
    } cases[] = {
        {RoadKind::Country, kRoadCountry, 4.3f, true},
        {RoadKind::Track, kRoadTrack, 2.5f, true},
        {RoadKind::Dual, kRoadOneWay2, 4.1f, true},
        {RoadKind::RailDouble, kRoadRailBed, 2.4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        RoadMeshSet set;
        TestChain   chain = straightChain(10, 1.5f, 50.0f);
        // A slope is metres of rise for each metre sideways. Over the 8.6 m of a country road, 0.1
        // gives 0.86 m between the edges, while a rail bed has to stay level across its width.
        chain.slopes.assign(10, 0.1f);
        drawChain(set, roadOfKind(c.kind), chain, townEverywhere(4, 4, true));
        const auto parts = ribbonParts(set, c.meshKind);
        ASSERT_FALSE(parts.empty());
        // A rise of k a metre towards the side direction: the upper offset lies higher.
        const float drop = c.tilted ? 2.0f * c.halfWidth * 0.1f : 0.0f;
        for (size_t i = 0; i < parts[0].left.size(); ++i)
            EXPECT_NEAR(parts[0].right[i].y - parts[0].left[i].y, drop, 1e-4f);
    }
}

TEST(RoadRibbons, RoundaboutKerbLiesOnTheIslandEdgeEitherWayRound) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        RoadPath ring = roadOfKind(RoadKind::Roundabout);
        // The second point lies on the ring, which makes the radius 14.6 m.
        ring.points = ringPolyline({100.0f, 100.0f}, {114.6f, 100.0f});
        // Reversing swaps the side direction from inwards to outwards. The kerb must change the
        // sign of its offset with it, or it would land on the outer edge.
        if (reversed) std::reverse(ring.points.begin(), ring.points.end());
        // Built after the reversal, so the distances grow in the order in which the ring is drawn.
        TestChain   chain = chainThrough(ring.points);
        RoadMeshSet set;
        drawChain(set, ring, chain, townEverywhere(4, 4, true));
        // One lane: lanes width 4.2 m, carriageway half width 2.4 m, kerb 2.25 m inside the centre line.
        ASSERT_FALSE(set.vertices[kRoadOneWay1].empty());
        const auto& kerb = set.vertices[kRoadConcrete];
        ASSERT_EQ(kerb.size(), 2 * ring.points.size());
        // Leaves out the first and last pairs and checks the radius only on the points between
        // them.
        for (size_t i = 2; i + 2 < kerb.size(); i += 2) {
            const float inner = glm::length(glm::vec2(kerb[i].pos[0] - 100.0f, kerb[i].pos[2] - 100.0f));
            const float outer = glm::length(glm::vec2(kerb[i + 1].pos[0] - 100.0f, kerb[i + 1].pos[2] - 100.0f));
            // The kerb's middle lies at a radius of 12.35 m and its edges at 12.17 and 12.53 m, so
            // it covers the carriageway's inner edge at 12.2 m.
            EXPECT_NEAR((inner + outer) / 2.0f, 14.6f - 2.25f, 1e-3f);
            EXPECT_NEAR(std::abs(inner - outer), 0.36f, 1e-3f);
            // The kerb lies 0.12 m above the carriageway, which sits at the chain's lift of 0.1 m.
            EXPECT_NEAR(kerb[i].pos[1], 0.1f + 0.12f, 1e-5f);
        }
        for (const MeshVertex& v : set.vertices[kRoadOneWay1]) EXPECT_NEAR(v.pos[1], 0.1f, 1e-5f);
    }
}

TEST(RoadGridLookup, CellsAndEdges) {
    // Three columns by two rows of 16 m cells cover x from 0 to 48 and z from 0 to 32.
    RoadGrid grid = townEverywhere(3, 2, false);
    grid.cells[2] = 1;  // column 2, row 0
    grid.cells[3] = 1;  // column 0, row 1
    const struct Case {
        float x, z;
        bool  town;
    } cases[] = {
        {40.0f, 5.0f, true},   {31.9f, 5.0f, false}, {500.0f, -300.0f, true}, {-5.0f, 20.0f, true},
        {-5.0f, 5.0f, false},  {1e30f, 1e30f, false}, {20.0f, 1e9f, false},   {std::nanf(""), 20.0f, true},
    };
    // Points off the grid take the nearest edge cell: (500, -300) reads column 2 of row 0, which
    // is town, and (-5, 20) reads column 0 of row 1. Huge values have to be limited before they
    // become integers, because converting an out-of-range float is undefined. A NaN x counts as
    // column 0.
    for (const Case& c : cases) EXPECT_EQ(grid.occupied(c.x, c.z), c.town) << c.x << " " << c.z;
    // A grid without cells has no edge cell to fall back on, so the lookup must answer false
    // before it reads the list.
    EXPECT_FALSE(RoadGrid{}.occupied(0.0f, 0.0f));
}

}  // namespace
}  // namespace bkn
