// The editor's kept erosion walks: a walk that is used again goes first, so
// that an edit undone again and again (each time a new relief, then back to
// the same one) keeps finding the walk of the ground it goes back to, and as
// many are kept as a full undo history can go back to.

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
        ASSERT_EQ(game->bakeCache.keptErosion.size(), 1u);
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

    // Where the kept walk of this relief stands, the last used first; -1: not kept.
    ptrdiff_t keptPlaceOf(const std::vector<float>& relief) const {
        const std::vector<KeptErosion>& kept = game->bakeCache.keptErosion;
        for (size_t i = 0; i < kept.size(); ++i)
            if (sameBytes(kept[i].relief, relief)) return ptrdiff_t(i);
        return -1;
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

// Thirty snapshots, the live ground and a redo: 32 reliefs. Every one of them
// is kept, so going back through them all walks nothing; the next new ground
// lets the least lately used go.
TEST_F(KeptErosionWalks, EveryReliefOfAFullUndoHistoryIsKept) {
    constexpr size_t kGrounds = 32;
    // Ground 0 is the original; each other one has a vertex of its own raised.
    const auto groundVertex = [](size_t ground) { return 1000 + 40 * ground; };
    std::vector<std::vector<float>> reliefs{originalRelief};
    for (size_t ground = 1; ground < kGrounds; ++ground) {
        buildWith(groundVertex(ground), 2.0f);
        reliefs.push_back(game->bakeCache.keptErosion.at(0).relief);
    }
    ASSERT_EQ(game->bakeCache.keptErosion.size(), kGrounds);
    for (size_t ground = 0; ground < kGrounds; ++ground)
        EXPECT_EQ(keptPlaceOf(reliefs[ground]), ptrdiff_t(kGrounds - 1 - ground)) << ground;

    // Back to the original as undo goes, newest first: each walk comes up first, none goes.
    for (size_t ground = kGrounds - 1; ground-- > 0;) {
        SCOPED_TRACE(ground);
        buildWith(ground == 0 ? 0 : groundVertex(ground), ground == 0 ? 0.0f : 2.0f);
        EXPECT_EQ(keptPlaceOf(reliefs[ground]), 0);
        EXPECT_TRUE(sameBytes(game->bakeCache.erosion, game->bakeCache.keptErosion[0].erosion));
        EXPECT_EQ(game->bakeCache.keptErosion.size(), kGrounds);
        for (size_t other = 0; other < kGrounds; ++other) EXPECT_GE(keptPlaceOf(reliefs[other]), 0) << other;
    }

    // New ground: the newest, the one least lately used now, is let go.
    buildWith(groundVertex(kGrounds), 2.0f);
    EXPECT_EQ(game->bakeCache.keptErosion.size(), kGrounds);
    EXPECT_EQ(keptPlaceOf(reliefs[kGrounds - 1]), -1);
    for (size_t ground = 0; ground + 1 < kGrounds; ++ground)
        EXPECT_EQ(keptPlaceOf(reliefs[ground]), ptrdiff_t(ground + 1)) << ground;
}

}  // namespace bkn::kept_erosion_walks_test
