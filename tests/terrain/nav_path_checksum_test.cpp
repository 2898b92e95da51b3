// Pins the waypoints, partial flags and closed-node counts of thousands of path
// searches on random grids with checksums taken from the plain search that came
// before the fast one: any change to the searches' choices shows up here.

#include "terrain/nav_grid.h"

#include "nav_test_terrain.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bkn {
namespace {

using test::PictureKind;
using test::TestRandom;

struct Checksum {
    uint32_t value = 2166136261u;  // FNV-1a offset basis
    void     add(uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            value ^= (word >> (8 * i)) & 0xFFu;
            value *= 16777619u;
        }
    }
    void add(float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        add(bits);
    }
};

// Random queries over the whole map (blocked and off-grid points too), each class
// given, half of them accepting a partial path; a footprint stamped half way through
// so that the later searches run on refreshed regions.
void runQueries(NavGrid& grid, TestRandom& random, int32_t queries, const std::vector<MoveClass>& moveClasses,
                Checksum& sum) {
    const float side  = static_cast<float>(grid.width) * grid.cellSize;
    const float sideZ = static_cast<float>(grid.depth) * grid.cellSize;
    for (int32_t q = 0; q < queries; ++q) {
        if (q == queries / 2) {
            const glm::vec2 at{random.unit() * side, random.unit() * sideZ};
            grid.addOccupancyRect(at, {2.0f + 2.0f * static_cast<float>(random.below(4)), 6.0f}, 1);
        }
        const glm::vec2 a{random.unit() * side * 1.1f - 0.05f * side, random.unit() * sideZ};
        const glm::vec2 b{random.unit() * side, random.unit() * sideZ * 1.1f - 0.05f * sideZ};
        const MoveClass moveClass = moveClasses[static_cast<size_t>(random.below(static_cast<int32_t>(moveClasses.size())))];
        const bool      allowCut  = random.below(2) == 0;
        const float     waterCost = random.below(2) == 0 ? 3.0f : 1.0f;
        bool            partial   = false;
        std::vector<glm::vec2> path;
        grid.expandedNodes = 0;
        grid.findPath(path, a, b, moveClass, allowCut ? &partial : nullptr, waterCost);
        sum.add(static_cast<uint32_t>(path.size()));
        for (const glm::vec2& p : path) {
            sum.add(p.x);
            sum.add(p.y);
        }
        sum.add(partial ? 1u : 0u);
        sum.add(static_cast<uint32_t>(grid.expandedNodes));
    }
}

TEST(PathChecksum, RandomGridsGiveTheRecordedPaths) {
    struct Case {
        const char* name;
        PictureKind kind;
        int32_t     grids;
        int32_t     minSide, maxSide;
        int32_t     queries;
        uint32_t    expected;
    };
    const Case cases[] = {
        {"scattered", PictureKind::Scattered, 80, 24, 96, 16, 2967387037u},
        {"walls", PictureKind::Walls, 80, 24, 120, 16, 2317813738u},
        {"mazes", PictureKind::Maze, 80, 24, 120, 16, 1603231723u},
        {"large mazes", PictureKind::Maze, 4, 300, 420, 40, 3999890061u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRandom random{0x2545F491u};
        Checksum   sum;
        for (int32_t i = 0; i < c.grids; ++i) {
            const int32_t width    = c.minSide + random.below(c.maxSide - c.minSide + 1);
            const int32_t depth    = c.minSide + random.below(c.maxSide - c.minSide + 1);
            const int32_t corridor = 1 + random.below(3);
            const float   hull     = 2.0f * static_cast<float>(random.below(3));  // 0, 1 or 2 cells of clearance
            NavGrid       grid     = test::gridFromPicture(test::randomPicture(c.kind, width, depth, random, corridor), hull);
            runQueries(grid, random, c.queries, {MoveGround, MoveInfantry, MoveAmphibious}, sum);
        }
        EXPECT_EQ(sum.value, c.expected) << std::hex << sum.value;
    }
}

TEST(PathChecksum, WaterGridsGiveTheRecordedPaths) {
    TestRandom random{0x9E3779B9u};
    Checksum   sum;
    for (int32_t i = 0; i < 60; ++i) {
        const int32_t width = 32 + random.below(90), depth = 32 + random.below(90);
        Terrain       terrain = test::randomWaterTerrain(width, depth, random);
        NavGrid       grid;
        grid.build(terrain, {.groundClearance = 2.0f * static_cast<float>(random.below(3)), .deepWaterClearance = 4.0f});
        runQueries(grid, random, 16, {MoveGround, MoveAmphibious, MoveShip, MoveDeepShip}, sum);
    }
    EXPECT_EQ(sum.value, 4198031231u) << std::hex << sum.value;
}

}  // namespace
}  // namespace bkn
