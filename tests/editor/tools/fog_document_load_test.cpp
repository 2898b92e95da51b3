// A document load replaces the world without a match start: the drawn fog
// follows the new world's grid, dark, with nothing of the old map's kept.

#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace bkn {
namespace {

TEST(FogDocumentLoad, TheFogArraysTakeTheNewGridDark) {
    test::EditorData data;
    test::EditorGame small(256);
    test::EditorGame large(512);
    Game& game = *small;
    EXPECT_EQ(game.fogTexture.width, game.world->fog.width) << "the open sizes them too";
    EXPECT_EQ(game.fogTexture.levels.size(), size_t(game.world->fog.width) * size_t(game.world->fog.height));

    struct Case {
        const char* name;
        MapDef      map;
    };
    const Case cases[] = {
        {"a larger map", large->captureEditorDoc()},
        {"the same map again", large->captureEditorDoc()},
        {"a smaller map", game.captureEditorDoc()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the last map showed, a mark past the end of a smaller grid and a band half way down.
        std::fill(game.fogTexture.levels.begin(), game.fogTexture.levels.end(), 1.0f);
        std::fill(game.fogTexture.bytes.begin(), game.fogTexture.bytes.end(), uint8_t{255});
        game.fogTexture.revealList.push_back(uint32_t(game.fogTexture.levels.size()) - 1u);
        game.fogTexture.bandCursor = 60;

        game.loadEditorDoc(c.map);
        const VisibilityGrids& fog = game.world->fog;
        ASSERT_GT(fog.width, 0);
        EXPECT_EQ(game.fogTexture.width, fog.width);
        EXPECT_EQ(game.fogTexture.height, fog.height);
        const size_t cells = size_t(fog.width) * size_t(fog.height);
        EXPECT_EQ(game.fogTexture.levels, std::vector<float>(cells, 0.0f));
        EXPECT_EQ(game.fogTexture.bytes, std::vector<uint8_t>(cells, 0));
        EXPECT_EQ(game.fogTexture.revealMarks, std::vector<uint8_t>(cells, 0));
        EXPECT_TRUE(game.fogTexture.revealList.empty());
        EXPECT_EQ(game.fogTexture.bandCursor, 0);
    }
    EXPECT_EQ(game.fogTexture.width, 64) << "256 m of 4 m cells";
}

}  // namespace
}  // namespace bkn
