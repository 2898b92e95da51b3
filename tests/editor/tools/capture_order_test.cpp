#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace bkn {
namespace {

// A map laid out again from its own capture captures the same: the caches
// keep the order of the map's lines, so an undo that lays the map out again
// gives back the map that was saved.
TEST(CaptureOrder, CachesKeepTheirOrderThroughALayoutAgain) {
    test::EditorData data;
    test::EditorGame game;
    MapDef map = game->captureEditorDoc();
    map.caches = {{.x = 30.0f, .z = 40.0f, .amount = 5000},
                  {.x = 200.0f, .z = 40.0f, .amount = 10000},
                  {.x = 120.0f, .z = 210.0f, .amount = 15000}};
    for (int pass = 0; pass < 2; ++pass) {
        game->loadEditorDoc(map);
        const MapDef again = game->captureEditorDoc();
        ASSERT_EQ(again.caches.size(), map.caches.size()) << pass;
        for (size_t i = 0; i < map.caches.size(); ++i) {
            EXPECT_EQ(again.caches[i].x, map.caches[i].x) << pass << " " << i;
            EXPECT_EQ(again.caches[i].amount, map.caches[i].amount) << pass << " " << i;
        }
        map = again;
    }
}

}  // namespace
}  // namespace bkn
