#include "editor/app/selftest_units.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace bkn::selftest_spots_test {

using selftest_units::firstWaterPoint;
using selftest_units::freeSquareCentre;
using selftest_units::SpotTest;

const glm::vec2 kCentre{500.0f, 500.0f};

// The centre the search tries at ring r and turn a, worked out as the search does.
glm::vec2 ringPoint(const float r, const float a) { return kCentre + r * glm::vec2(std::cos(a), std::sin(a)); }

TEST(SelftestSpots, FreeSquareSearchTakesTheFirstClearCentreInOrder) {
    struct Case {
        std::string name;
        float       longerSide;
        SpotTest    pointFree;
        glm::vec2   expected;
    };
    const auto outsideDisc = [](const float radius) {
        return [radius](const glm::vec2 p) { return glm::distance(p, kCentre) >= radius; };
    };
    const std::vector<Case> cases = {
        {"all free: the centre itself", 1000.0f, [](glm::vec2) { return true; }, kCentre},
        {"nothing free: the centre as the fallback", 1000.0f, [](glm::vec2) { return false; }, kCentre},
        // A blocked disc of 60 m: at 100 m every square still reaches into it; at 120 m, turn 0, the
        // square's near side stands 75 m out.
        {"a blocked disc: the first ring clear of it, turn 0", 1000.0f, outsideDisc(60.0f), ringPoint(120.0f, 0.0f)},
        // Rings stop short of 0.45 of the longer side: 200 m allows rings up to 80 m only.
        {"the disc on a small map: nothing within reach", 200.0f, outsideDisc(60.0f), kCentre},
        // Ground east of x = 500 only: the square's west edge (centre - 45) must reach it.
        {"free to the east: ring 60 at turn 0", 1000.0f, [](const glm::vec2 p) { return p.x >= 500.0f; },
         ringPoint(60.0f, 0.0f)},
        // Ground west of x = 430 only: turn 3.0 rad at ring 120 is the first whose east edge gets there.
        {"free to the west: ring 120 at turn 3.0", 1000.0f, [](const glm::vec2 p) { return p.x < 430.0f; },
         ringPoint(120.0f, 3.0f)},
        // The whole lattice counts, corners included: one blocked point at (-45, -45) off the centre.
        {"one blocked corner point moves the square", 1000.0f,
         [](const glm::vec2 p) { return glm::distance(p, kCentre + glm::vec2(-45.0f, -45.0f)) > 0.5f; },
         ringPoint(20.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        const glm::vec2 got = freeSquareCentre(kCentre, c.longerSide, c.pointFree);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f) << c.name;
    }
}

TEST(SelftestSpots, WaterScanGoesRowByRowInItsStepsAndKeepsOffTheEdges) {
    struct Case {
        std::string              name;
        float                    width, depth, step;
        SpotTest                 test;
        std::optional<glm::vec2> expected;
    };
    const auto eastSouth = [](const glm::vec2 p) { return p.x > 100.0f && p.y > 50.0f; };
    const std::vector<Case> cases = {
        {"no water", 1000.0f, 1000.0f, 8.0f, [](glm::vec2) { return false; }, std::nullopt},
        {"water everywhere: 20 m in", 1000.0f, 1000.0f, 8.0f, [](glm::vec2) { return true; }, glm::vec2(20.0f, 20.0f)},
        {"8 m steps", 1000.0f, 1000.0f, 8.0f, eastSouth, glm::vec2(108.0f, 52.0f)},
        {"4 m steps", 1000.0f, 1000.0f, 4.0f, eastSouth, glm::vec2(104.0f, 52.0f)},
        // A row is finished before the next begins, however far east its point lies.
        {"rows first", 1000.0f, 1000.0f, 8.0f,
         [](const glm::vec2 p) { return (p.x > 900.0f && p.y == 20.0f) || (p.x == 20.0f && p.y > 20.0f); },
         glm::vec2(908.0f, 20.0f)},
        {"the far 20 m never scanned", 1000.0f, 1000.0f, 8.0f, [](const glm::vec2 p) { return p.x >= 980.0f; },
         std::nullopt},
        {"the far rows never scanned", 1000.0f, 1000.0f, 4.0f, [](const glm::vec2 p) { return p.y >= 980.0f; },
         std::nullopt},
        {"a map 40 m across has no row", 40.0f, 40.0f, 4.0f, [](glm::vec2) { return true; }, std::nullopt},
        {"a map 41 m across has one point", 41.0f, 41.0f, 4.0f, [](glm::vec2) { return true; },
         glm::vec2(20.0f, 20.0f)},
        {"no step, no scan", 1000.0f, 1000.0f, 0.0f, [](glm::vec2) { return true; }, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<glm::vec2> got = firstWaterPoint(c.width, c.depth, c.step, c.test);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->x, c.expected->x) << c.name;
        EXPECT_EQ(got->y, c.expected->y) << c.name;
    }
}

}  // namespace bkn::selftest_spots_test
