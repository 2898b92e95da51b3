// The cursor pictures: their sizes and hot spots, the strokes' signed
// distances (segments, full rings, arcs across 0 degrees, concave polygons),
// the halo and coverage blend of single pixels, and every kind drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/trigonometric.hpp>

#include "fx/cursors.h"

namespace bkn {
namespace {

using CursorRgba = std::array<int32_t, 4>;

// Pixels are stored row by row with four bytes each: column 16 of row 10 in a 32-pixel picture
// starts at (10 * 32 + 16) * 4 = 1344. There is no bounds check, so callers keep both coordinates
// below image.size. The bytes are widened to int32_t so that a failure prints numbers and not
// characters.
CursorRgba cursorPixel(const CursorImage& image, int32_t column, int32_t row) {
    const size_t i = (size_t(row) * size_t(image.size) + size_t(column)) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

// Radius, angles and colour keep their defaults, so this suits segments, discs and polygons. The
// ring and arc cases take real strokes from cursorKindStroke instead.
CursorStroke cursorTestStroke(int32_t kind, glm::vec2 a, glm::vec2 b, float halfWidth,
                              std::vector<glm::vec2> points = {}) {
    CursorStroke s;
    s.kind = kind;
    s.a = a;
    s.b = b;
    s.halfWidth = halfWidth;
    s.points = std::move(points);
    return s;
}

// The kind's stroke at index, or an empty stroke when the kind has fewer.
CursorStroke cursorKindStroke(int32_t kind, size_t index) {
    glm::vec2                       hot;
    const std::vector<CursorStroke> strokes = cursorStrokes(kind, hot);
    // The index is checked first, so a kind that loses a stroke leads to a failed distance case
    // and not to a read past the end of the list.
    if (index < strokes.size()) return strokes[index];
    CursorStroke none;
    none.kind = -1;
    return none;
}

// A point at the angle (degrees, towards +y) on a ring or arc's centre line.
glm::vec2 cursorOnRadius(const CursorStroke& arc, float degrees) {
    const float a = glm::radians(degrees);
    // The point lies on the centre line, so within the arc's span the expected distance is just
    // minus the half width, such as -2.1 for the wrench.
    return arc.a + arc.radius * glm::vec2(std::cos(a), std::sin(a));
}

TEST(CursorImages, SizeIsAtLeastEightAndHotSpotsScaleWithIt) {
    struct Case {
        int32_t kind;
        int32_t size;
        int32_t expectedSize;
        int32_t hotX, hotY;
    };
    // Hot spots are 32-grid positions times size / 32 with the fraction dropped. The flag's (9,
    // 29) at size 8 is (2.25, 7.25) and gives (2, 7); the arrow's 0.5 gives 0. Sizes below 8, zero
    // and negative ones included, are raised to 8 before this scaling, and an unknown kind gets
    // the middle.
    const Case cases[] = {
        {CursorArrow, 32, 32, 2, 2},       {CursorFlag, 32, 32, 9, 29},   {CursorCoin, 32, 32, 16, 16},
        {CursorArrow, 3, 8, 0, 0},         {CursorFlag, 0, 8, 2, 7},      {CursorSight, -5, 8, 4, 4},
        {CursorFlag, 64, 64, 18, 58},      {CursorArrow, 48, 48, 3, 3},   {CursorWrench, 8, 8, 4, 4},
        {kCursorKindCount, 2, 8, 4, 4},
    };
    for (const Case& c : cases) {
        const CursorImage image = rasteriseCursor(c.kind, c.size);
        const std::string name = "kind " + std::to_string(c.kind) + " at " + std::to_string(c.size);
        EXPECT_EQ(image.size, c.expectedSize) << name;
        EXPECT_EQ(image.pixels.size(), size_t(c.expectedSize) * size_t(c.expectedSize) * 4) << name;
        EXPECT_EQ(image.hotX, c.hotX) << name;
        EXPECT_EQ(image.hotY, c.hotY) << name;
    }
    // At 32 pixels the hot spots are the grid's: the arrow's tip, the flag's foot, else the middle.
    for (int32_t kind = 0; kind < kCursorKindCount; ++kind) {
        const CursorImage image = rasteriseCursor(kind, 32);
        // A kind added with a hot spot of its own needs an entry in these two lines, as the
        // remaining kinds are expected at the middle.
        const int32_t     x = kind == CursorArrow ? 2 : kind == CursorFlag ? 9 : 16;
        const int32_t     y = kind == CursorArrow ? 2 : kind == CursorFlag ? 29 : 16;
        EXPECT_EQ(image.hotX, x) << kind;
        EXPECT_EQ(image.hotY, y) << kind;
    }
}

TEST(CursorImages, StrokeDistanceIsNegativeInsideByKind) {
    const std::vector<glm::vec2> square = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}};
    // The same corners in reverse order: the sign inside a polygon must not depend on which way it
    // is wound.
    const std::vector<glm::vec2> squareTurnedBack(square.rbegin(), square.rend());
    const CursorStroke segment = cursorTestStroke(StrokeSegment, {0.0f, 0.0f}, {10.0f, 0.0f}, 1.0f);
    // The indices follow the order in which cursorStrokes lists a kind's strokes. Reordering those
    // strokes makes these cases measure a different shape.
    const CursorStroke wrenchArc = cursorKindStroke(CursorWrench, 1);    // 5 to 265 degrees
    const CursorStroke coinArc = cursorKindStroke(CursorCoin, 3);        // 270 to 160 degrees
    const CursorStroke noEntryRing = cursorKindStroke(CursorNoEntry, 0);  // full ring, radius 10
    const CursorStroke arrow = cursorKindStroke(CursorArrow, 0);
    struct Case {
        const char*  name;
        CursorStroke stroke;
        glm::vec2    point;
        float        expected;
    };
    // Distances run to the nearest centre line point, less the half width. Beyond the segment's
    // end, (13, 4) is 5 from (10, 0), so 5 - 1 = 4; the single point must give the same without
    // dividing by its zero length. In the wrench's gap, 315 degrees is 50 from either end, and the
    // chord 2 * 5 * sin(25) is the expected 10 * sin(25). The coin's gap at 200 is 40 degrees from
    // the end at 160, hence sin(20). A polygon measures to its nearest edge or corner.
    const Case cases[] = {
        {"segment: beside", segment, {5.0f, 3.0f}, 2.0f},
        {"segment: on the centre line", segment, {4.0f, 0.0f}, -1.0f},
        {"segment: beyond the end", segment, {13.0f, 4.0f}, 4.0f},
        {"segment: before the start", segment, {-3.0f, 0.0f}, 2.0f},
        {"segment: a single point", cursorTestStroke(StrokeSegment, {2.0f, 2.0f}, {2.0f, 2.0f}, 1.0f), {5.0f, 6.0f},
         4.0f},
        {"disc", cursorTestStroke(StrokeDisc, {16.0f, 16.0f}, {}, 2.2f), {19.0f, 20.0f}, 2.8f},
        {"full ring: at the centre", noEntryRing, {16.0f, 16.0f}, 7.8f},
        {"full ring: just outside the radius", noEntryRing, {28.0f, 16.0f}, -0.2f},
        // The wrench's gap lies between 265 and 365 degrees, closed by the round ends.
        {"wrench arc at 135", wrenchArc, cursorOnRadius(wrenchArc, 135.0f), -2.1f},
        {"wrench arc at 5 (an end)", wrenchArc, cursorOnRadius(wrenchArc, 5.0f), -2.1f},
        {"wrench arc at 315: the gap", wrenchArc, cursorOnRadius(wrenchArc, 315.0f),
         10.0f * std::sin(glm::radians(25.0f)) - 2.1f},
        // The coin's arc runs from 270 through 0 to 160.
        {"coin arc at 0", coinArc, cursorOnRadius(coinArc, 0.0f), -1.3f},
        {"coin arc at 300", coinArc, cursorOnRadius(coinArc, 300.0f), -1.3f},
        {"coin arc at 200: the gap", coinArc, cursorOnRadius(coinArc, 200.0f),
         6.8f * std::sin(glm::radians(20.0f)) - 1.3f},
        {"square: middle", cursorTestStroke(StrokePolygon, {}, {}, 0.0f, square), {5.0f, 5.0f}, -5.0f},
        {"square: beside", cursorTestStroke(StrokePolygon, {}, {}, 0.0f, square), {13.0f, 5.0f}, 3.0f},
        {"square: off a corner", cursorTestStroke(StrokePolygon, {}, {}, 0.0f, square), {13.0f, 14.0f}, 5.0f},
        {"square wound back: middle", cursorTestStroke(StrokePolygon, {}, {}, 0.0f, squareTurnedBack),
         {5.0f, 4.0f}, -4.0f},
        {"square wound back: beside", cursorTestStroke(StrokePolygon, {}, {}, 0.0f, squareTurnedBack),
         {-2.0f, 5.0f}, 2.0f},
        // The arrow is concave: the notch between its head and its tail is outside.
        {"arrow: in the notch", arrow, {5.0f, 25.0f}, 2.0f * std::sqrt(2.0f)},
        {"arrow: in the tail", arrow, {12.0f, 24.0f}, -17.5f / std::sqrt(88.25f)},
        {"arrow: in the head", arrow, {4.0f, 10.0f}, -2.0f},
        {"unknown stroke kind", cursorTestStroke(7, {0.0f, 0.0f}, {1.0f, 0.0f}, 1.0f), {0.0f, 0.0f}, 1000000000.0f},
    };
    // The tolerance leaves room for the float sines and cosines that place the points on the arcs.
    for (const Case& c : cases)
        EXPECT_NEAR(strokeDistance(c.stroke, c.point), c.expected, 1e-3f) << c.name;
}

// One horizontal segment across a picture in the colour (1, 0.2, 0.6): the
// pixel's colour and alpha by its distance from the segment's edge.
TEST(CursorImages, PixelsBlendCoverageOverTheHalo) {
    struct Case {
        const char* name;
        int32_t     size;
        float       halfWidth;  // the segment runs along y = 10.5 grid units
        int32_t     row;
        CursorRgba  expected;
    };
    // A pixel is measured at its centre, so row 12 lies at 12.5, 2 units from the line: distance 0
    // for half width 2. Half coverage over a halo of alpha 0.9 gives 0.5 + 0.5 * 0.9 = 0.95, or
    // 242. Red is (1 * 0.5 + 0.05 * 0.45) / 0.95 = 0.55, or 140, so colours are stored without
    // being multiplied by alpha. This is also why the halo stays at 13 while its alpha falls from
    // 207 to 92.
    const Case cases[] = {
        {"on the centre line", 32, 1.5f, 10, {255, 51, 153, 255}},
        {"on the edge: half covered over the halo", 32, 2.0f, 12, {140, 33, 87, 242}},
        {"one unit outside: halo only", 32, 2.0f, 13, {13, 13, 13, 207}},
        {"1.4 units outside", 32, 1.6f, 13, {13, 13, 13, 115}},
        {"1.5 units outside", 32, 1.5f, 13, {13, 13, 13, 92}},
        {"two units outside: clear", 32, 1.5f, 14, {0, 0, 0, 0}},
        // At two pixels a unit the halo fades out over half a grid unit.
        {"1.25 units outside at 64", 64, 1.5f, 26, {13, 13, 13, 184}},
        {"1.75 units outside at 64", 64, 1.5f, 27, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The segment spans the full width of the grid and the pixel is read in the middle column,
        // so the round ends have no part in the result.
        CursorStroke stroke = cursorTestStroke(StrokeSegment, {0.0f, 10.5f}, {32.0f, 10.5f}, c.halfWidth);
        stroke.colour = {1.0f, 0.2f, 0.6f};
        const CursorImage image = rasteriseStrokes({stroke}, {16.0f, 16.0f}, c.size);
        EXPECT_EQ(cursorPixel(image, c.size / 2, c.row), c.expected) << c.name;
    }
}

TEST(CursorImages, KindsPaintTheirStrokesInOrder) {
    constexpr CursorRgba kWhite = {247, 247, 242, 255};
    constexpr CursorRgba kGreen = {92, 237, 92, 255};
    struct Case {
        const char* name;
        int32_t     kind;
        int32_t     column, row;
        CursorRgba  expected;
    };
    // The points lie well inside a stroke or gap, clear of blended edges. The red cross pair shows
    // that a later stroke covers an earlier one. The coin pair shows that its arc passes through 0
    // degrees: one drawn from 160 up to 270 would swap the two colours.
    const Case cases[] = {
        {"arrow: head", CursorArrow, 4, 10, kWhite},
        {"arrow: corner, beyond the halo", CursorArrow, 0, 0, {0, 0, 0, 0}},
        {"red cross: the cross over the disc", CursorRedCross, 15, 15, {255, 61, 51, 255}},
        {"red cross: the disc beside the cross", CursorRedCross, 21, 21, kWhite},
        {"flag: the cloth", CursorFlag, 14, 8, kGreen},
        {"wrench: the arc's bottom", CursorWrench, 21, 16, kGreen},
        {"wrench: the gap shows only the halo", CursorWrench, 24, 7, {13, 13, 13, 98}},
        {"coin: dark arc at 0 degrees", CursorCoin, 19, 18, {115, 77, 31, 255}},
        {"coin: gold in the arc's gap at 200 degrees", CursorCoin, 12, 17, {242, 199, 64, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cursorPixel(rasteriseCursor(c.kind, 32), c.column, c.row), c.expected) << c.name;
}

TEST(CursorImages, EveryKindDrawsInsideItsPictureAndOthersNothing) {
    for (int32_t kind = 0; kind < kCursorKindCount; ++kind) {
        const CursorImage image = rasteriseCursor(kind, 32);
        int32_t           opaque = 0;
        // Starts at 3 and steps by 4 to read alpha alone. The halo pixels tested above reach no
        // more than 207, so counting 255 finds pixels that a stroke itself covers.
        for (size_t i = 3; i < image.pixels.size(); i += 4) opaque += image.pixels[i] == 255 ? 1 : 0;
        EXPECT_GT(opaque, 20) << kind;
        // The strokes and their halo keep clear of the corners.
        for (const auto& [column, row] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}})
            EXPECT_EQ(cursorPixel(image, column, row)[3], 0) << kind << " at " << column << ", " << row;
    }
    // One kind below the range, the first one past it and one far beyond. Each must still give a
    // full-size picture of 4096 zero bytes, so a caller can use it like any other.
    for (const int32_t kind : {-1, kCursorKindCount, 1000}) {
        glm::vec2 hot;
        EXPECT_TRUE(cursorStrokes(kind, hot).empty()) << kind;
        const CursorImage image = rasteriseCursor(kind, 32);
        // An assertion, because the count of zeros below is compared with the picture's own size
        // and would also hold for an empty one.
        ASSERT_EQ(image.pixels.size(), size_t(32 * 32 * 4)) << kind;
        EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), uint8_t(0)), int64_t(image.pixels.size()))
            << kind;
    }
}

}  // namespace
}  // namespace bkn
