/*
 * Checks the geometry that the overlay's queue functions append to a layer, without drawing
 * anything. Each rectangle, line or image becomes six vertices, two triangles sharing a diagonal,
 * and a box is built from up to five such groups. The tests cut groups out of the vertex list by
 * offset, so the order of the calls and of the parts within a box matters. Images also record
 * runs, which tell from which vertex on a texture applies.
 */
#include "render/overlay.h"

#include <gtest/gtest.h>

#include <vector>

namespace bkn {
namespace {

const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
// White with zero alpha, so a shape left out for this colour is left out because of its alpha
// alone.
const float kClear[4] = {1.0f, 1.0f, 1.0f, 0.0f};

struct Corner {
    float x, y;
};

// Copies the positions of count vertices from first on, by default the first group of six. The
// layer must hold at least first + count vertices, as the index is not checked.
std::vector<Corner> corners(const OverlayLayer& layer, size_t first = 0, size_t count = 6) {
    std::vector<Corner> out;
    for (size_t i = first; i < first + count; ++i) out.push_back({layer.vertices[i].x, layer.vertices[i].y});
    return out;
}

void expectCorners(const std::vector<Corner>& got, const std::vector<Corner>& want, const char* what) {
    // A size mismatch leaves this helper at once, which keeps the loop from reading past the end
    // of want; the calling test still goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << what << " #" << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << what << " #" << i;
    }
}

TEST(OverlayShapes, RectangleCornersInAnyOrder) {
    OverlayLayer layer;
    queueRect(layer, {10.0f, 20.0f}, {4.0f, 2.0f}, kRed);
    // The corners are sorted first, so the result runs from (4, 2) to (10, 20): top left, top
    // right, bottom right, then top left, bottom right, bottom left.
    expectCorners(corners(layer), {{4, 2}, {10, 2}, {10, 20}, {4, 2}, {10, 20}, {4, 20}}, "rect");
    for (const OverlayVertex& v : layer.vertices) {
        EXPECT_EQ(v.u, -1.0f);
        EXPECT_EQ(v.v, -1.0f);
        EXPECT_EQ(v.r, 1.0f);
        EXPECT_EQ(v.a, 1.0f);
    }
    // A rectangle is queued whatever its colour and size.
    queueRect(layer, {3.0f, 3.0f}, {3.0f, 3.0f}, kClear);
    EXPECT_EQ(layer.vertices.size(), 12u);
}

TEST(OverlayShapes, BoxFillAndBorder) {
    struct Case {
        const float* fill;
        const float* border;
        size_t       vertices;
    };
    // A fill adds 6 vertices and a border 4 * 6 = 24, so both give 30. A part with zero alpha adds
    // none, unlike a plain rectangle.
    const Case cases[] = {{kRed, kRed, 30}, {kClear, kRed, 24}, {kRed, kClear, 6}, {kClear, kClear, 0}};
    for (const Case& c : cases) {
        OverlayLayer layer;
        queueBox(layer, {40.0f, 30.0f}, {10.0f, 10.0f}, c.fill, c.border);
        EXPECT_EQ(layer.vertices.size(), c.vertices);
    }
    // Border rows one pixel inside each edge: top, bottom, left, right.
    OverlayLayer layer;
    queueBox(layer, {10.0f, 10.0f}, {40.0f, 30.0f}, kClear, kRed);
    expectCorners(corners(layer, 0), {{10, 10}, {40, 10}, {40, 11}, {10, 10}, {40, 11}, {10, 11}}, "top");
    expectCorners(corners(layer, 6), {{10, 29}, {40, 29}, {40, 30}, {10, 29}, {40, 30}, {10, 30}}, "bottom");
    // The side strips run the full height, so they overlap the top and bottom strips in the corner
    // pixels.
    expectCorners(corners(layer, 12), {{10, 10}, {11, 10}, {11, 30}, {10, 10}, {11, 30}, {10, 30}}, "left");
    expectCorners(corners(layer, 18), {{39, 10}, {40, 10}, {40, 30}, {39, 10}, {40, 30}, {39, 30}}, "right");
    // A box 1 pixel high gets its top and bottom rows on top of each other.
    OverlayLayer thin;
    queueBox(thin, {0.0f, 5.0f}, {8.0f, 6.0f}, kClear, kRed);
    // From y 5 to 6 the top strip is 5 to 5 + 1 and the bottom one 6 - 1 to 6, the same band.
    expectCorners(corners(thin, 0), corners(thin, 6), "thin");
}

TEST(OverlayShapes, LineBandWithSquareEnds) {
    OverlayLayer layer;
    queueLine(layer, {10.0f, 10.0f}, {30.0f, 10.0f}, 4.0f, kRed);
    // n = (-dy, dx) / length x 2 = (0, 2).
    expectCorners(corners(layer), {{10, 8}, {30, 8}, {30, 12}, {10, 8}, {30, 12}, {10, 12}}, "line");
    queueLine(layer, {5.0f, 5.0f}, {5.0f, 5.0f}, 3.0f, kRed);
    // Lines with no length, or next to none, have no usable direction for the division by length.
    // They are skipped, and only the first line's six vertices remain.
    queueLine(layer, {5.0f, 5.0f}, {5.0f, 5.0005f}, 3.0f, kRed);
    EXPECT_EQ(layer.vertices.size(), 6u);
}

TEST(OverlayShapes, ImagesRunsAndTextureCoordinates) {
    struct Case {
        uint32_t second;
        size_t   runs;
    };
    // The calls put the images at vertices 6 and 18. The same texture again continues the run
    // despite the rectangle in between, another one opens a run at 18, and texture 0 queues
    // nothing, leaving 18 vertices.
    const Case cases[] = {{7, 1}, {9, 2}, {0, 1}};
    for (const Case& c : cases) {
        OverlayLayer layer;
        queueRect(layer, {0.0f, 0.0f}, {1.0f, 1.0f}, kRed);
        queueImage(layer, 7, {0.0f, 0.0f}, {8.0f, 8.0f}, kRed, {0.0f, 0.0f}, {1.0f, 1.0f});
        queueRect(layer, {0.0f, 0.0f}, {1.0f, 1.0f}, kRed);
        queueImage(layer, c.second, {0.0f, 0.0f}, {8.0f, 8.0f}, kRed, {0.0f, 0.0f}, {1.0f, 1.0f});
        ASSERT_EQ(layer.runs.size(), c.runs) << c.second;
        EXPECT_EQ(layer.runs[0].first, 6u);
        EXPECT_EQ(layer.runs[0].texture, 7u);
        if (c.runs == 2) {
            EXPECT_EQ(layer.runs[1].first, 18u);
            EXPECT_EQ(layer.runs[1].texture, 9u);
        }
        EXPECT_EQ(layer.vertices.size(), c.second == 0 ? 18u : 24u);
    }
    // Swapped corners mirror: positions as given, coordinates plus 2.
    OverlayLayer layer;
    queueImage(layer, 3, {20.0f, 0.0f}, {0.0f, 10.0f}, kRed, {0.25f, 0.5f}, {0.75f, 1.0f});
    struct Want {
        float x, y, u, v;
    };
    // Positions are not sorted as a rectangle's are. The first corner, x = 20, keeps its own u of
    // 0.25, stored as 2.25, and x = 0 gets 2.75, which is what mirrors the image.
    const Want want[6] = {{20, 0, 2.25f, 2.5f}, {0, 0, 2.75f, 2.5f},   {0, 10, 2.75f, 3.0f},
                          {20, 0, 2.25f, 2.5f}, {0, 10, 2.75f, 3.0f}, {20, 10, 2.25f, 3.0f}};
    for (int i = 0; i < 6; ++i) {
        const OverlayVertex& v = layer.vertices[size_t(i)];
        EXPECT_EQ(v.x, want[i].x) << i;
        EXPECT_EQ(v.y, want[i].y) << i;
        EXPECT_FLOAT_EQ(v.u, want[i].u) << i;
        EXPECT_FLOAT_EQ(v.v, want[i].v) << i;
    }
}

}  // namespace
}  // namespace bkn
