// The showcase's ford point: the last river's point nearest the middle row.

#include "editor/app/showcase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/map_def.h"

namespace bkn::showcase_test {

// The second coordinate of each point becomes the river's z, which is what the search compares
// with the middle row.
RiverDef riverThrough(const std::vector<glm::vec2>& points) {
    RiverDef river;
    for (const glm::vec2 p : points) river.points.push_back({.x = p.x, .level = 0.0f, .z = p.y});
    return river;
}

TEST(ShowcaseFordPoint, LastRiversPointNearestTheMiddleRow) {
    struct Case {
        std::string           name;
        std::vector<RiverDef> rivers;
        glm::vec2             expected;
    };
    // The middle row is z = 512. Of 400, 500 and 530 the distances are 112, 12 and 18, so 500
    // wins; 519 and 505 both lie 7 away, and the earlier point is kept. A last river without
    // points gives the fixed fallback, even when an earlier river has a point exactly on the row.
    const Case cases[] = {
        {"no river", {}, {332.0f, 512.0f}},
        {"a last river without points", {riverThrough({{10.0f, 512.0f}}), RiverDef{}}, {332.0f, 512.0f}},
        {"the nearest z wins", {riverThrough({{1.0f, 400.0f}, {2.0f, 500.0f}, {3.0f, 530.0f}})}, {2.0f, 500.0f}},
        {"the first of two as near", {riverThrough({{1.0f, 500.0f}, {2.0f, 524.0f}})}, {1.0f, 500.0f}},
        {"above and below alike", {riverThrough({{1.0f, 900.0f}, {2.0f, 519.0f}, {3.0f, 506.0f}})}, {3.0f, 506.0f}},
        {"a tie across the row", {riverThrough({{2.0f, 519.0f}, {3.0f, 505.0f}})}, {2.0f, 519.0f}},
        {"the last river, not the first",
         {riverThrough({{7.0f, 512.0f}}), riverThrough({{8.0f, 100.0f}, {9.0f, 700.0f}})},
         {9.0f, 700.0f}},
        {"one point", {riverThrough({{40.0f, -30.0f}})}, {40.0f, -30.0f}},
    };
    for (const Case& c : cases) {
        // The expected coordinates are whole numbers taken straight from the river's points, so
        // exact comparison works.
        const glm::vec2 ford = showcaseFordPoint(c.rivers);
        EXPECT_EQ(ford.x, c.expected.x) << c.name;
        EXPECT_EQ(ford.y, c.expected.y) << c.name;
    }
}

}  // namespace bkn::showcase_test
