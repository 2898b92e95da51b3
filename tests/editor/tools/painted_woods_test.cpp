// Woods and thicket painted with the editor's brush grow their trees and bushes
// where the paint went once the stroke ends.

#include "data/scenery_defs.h"
#include "editor/tools/tools_table.h"
#include "editor_fixture.h"
#include "pick_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bkn {
namespace {

class PaintedWoods : public ::testing::Test {
protected:
    test::ShippedEditorData data;
};

// Where the drawn clutter of the kinds that follow a paint channel stands: the
// kind's own models only, as field furniture keeps the first kind's index.
std::vector<glm::vec2> paintedClutter(const Game& game, int32_t paint) {
    const RecordList<ClutterDef>& kinds = rules().clutter;
    std::vector<glm::vec2>        spots;
    for (const ClutterInstance& item : game.clutter) {
        if (item.kind >= kinds.size()) continue;
        const ClutterDef& kind = kinds[item.kind];
        if (kind.paint == paint && std::find(kind.models.begin(), kind.models.end(), item.model) != kind.models.end())
            spots.push_back({item.x, item.z});
    }
    return spots;
}

int32_t countWithin(const std::vector<glm::vec2>& spots, glm::vec2 centre, float reach) {
    return int32_t(std::count_if(spots.begin(), spots.end(),
                                 [&](glm::vec2 p) { return std::hypot(p.x - centre.x, p.y - centre.y) <= reach; }));
}

TEST_F(PaintedWoods, AStrokeGrowsWhatItPaintsInsideTheDab) {
    struct Case {
        const char* name;
        EditorTool  tool;
        int32_t     paint;
        int32_t     atLeast;  // of about 110 candidates a 60 m dab holds, before the clumping
    };
    const Case cases[] = {
        {"woods", EditorTool::Woods, kClutterPaintWoods, 30},
        {"thicket", EditorTool::Thicket, kClutterPaintThicket, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::EditorGame game(256);
        test::InputDriver drive(*game);
        const glm::vec2 centre{128.0f, 128.0f};
        constexpr float kRadius = 30.0f;  // a 60 m dab
        constexpr float kReach = kRadius + 2.0f;  // the bilinear paint reaches one cell past the brush
        const std::vector<glm::vec2> before = paintedClutter(*game, c.paint);

        chooseTool(game->editor, c.tool);
        game->editor.brushRadius = kRadius;
        drive.press(centre);
        for (int i = 0; i < 10; ++i) drive.frame(0.1f);
        drive.release(centre);
        ASSERT_FALSE(game->editor.stroking);

        const std::vector<glm::vec2> after = paintedClutter(*game, c.paint);
        EXPECT_GE(countWithin(after, centre, kRadius), countWithin(before, centre, kRadius) + c.atLeast);
        // Whatever is new stands within the paint's reach.
        for (const glm::vec2 spot : after) {
            if (std::find(before.begin(), before.end(), spot) != before.end()) continue;
            EXPECT_LE(std::hypot(spot.x - centre.x, spot.y - centre.y), kReach) << spot.x << " " << spot.y;
        }
    }
}

}  // namespace
}  // namespace bkn
