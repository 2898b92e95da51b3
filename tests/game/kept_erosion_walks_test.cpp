// The editor's two kept erosion walks: a walk that is used again goes first,
// so that an edit undone again and again (each time a new relief, then back
// to the same one) keeps finding the walk of the ground it goes back to.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/rules.h"
#include "document_load.h"

namespace bkn::kept_erosion_walks_test {

bool sameBytes(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

class KeptErosionWalks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::loadShippedRules());
        auto world = std::make_unique<MatchWorld>(rules());
        world->fogEnabled = false;
        world->levelsGround = false;
        buildMatchWorld(*world, 1962u, false, 64, nullptr);
        game->world = std::move(world);
        game->editor.active = true;
        original = game->world->terrain.heights;
        game->buildScenery();
        ASSERT_FALSE(game->bakeCache.keptErosion[0].relief.empty());
        originalRelief = game->bakeCache.keptErosion[0].relief;
    }

    // The ground as the original with one vertex raised by lift (0: the original), then the full build.
    void buildWith(size_t vertex, float lift) {
        std::vector<float>& heights = game->world->terrain.heights;
        heights = original;
        heights.at(vertex) += lift;
        game->buildScenery();
    }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::vector<float>    original;
    std::vector<float>    originalRelief;
};

// Edit, undo, another edit, undo: the second undo takes the walk it kept too.
TEST_F(KeptErosionWalks, AWalkUsedAgainOutlivesTheNextNewOne) {
    struct Case {
        size_t vertex;
        float  lift;   // 0: back to the original ground
        bool   kept;   // the walk comes from the kept ones
    };
    const Case cases[] = {
        {2000, 3.0f, false}, {0, 0.0f, true}, {2100, 4.0f, false}, {0, 0.0f, true},
        {2200, 5.0f, false}, {0, 0.0f, true}, {2000, 3.0f, false}, {0, 0.0f, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const std::vector<float> before0 = game->bakeCache.keptErosion[0].erosion;
        buildWith(c.vertex, c.lift);
        if (!c.kept) {
            EXPECT_FALSE(sameBytes(game->bakeCache.keptErosion[0].relief, originalRelief));
        } else {
            // The original's walk is used again and stands first, ahead of the newer one.
            EXPECT_TRUE(sameBytes(game->bakeCache.keptErosion[0].relief, originalRelief));
            EXPECT_TRUE(sameBytes(game->bakeCache.erosion, game->bakeCache.keptErosion[0].erosion));
            EXPECT_TRUE(sameBytes(game->bakeCache.keptErosion[1].erosion, before0));
        }
    }
}

}  // namespace bkn::kept_erosion_walks_test
