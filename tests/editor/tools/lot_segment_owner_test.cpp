/*
 * Checks which generated barrier segments count as a lot's own. One lot area and one drawn
 * boundary are put into the world, and segments are then tested against them by lot id and by
 * place.
 */
#include "editor/tools/lots_edit.h"

#include "editor_fixture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn::lot_segment_owner_test {

// A generated segment is a lot's unless it is a drawn boundary's, which the town
// build lists under -1 like lot area 0.
TEST(LotSegmentOwner, DrawnBoundariesAreNoLotsOwn) {
    test::EditorData data;
    test::EditorGame game;
    MatchWorld&      world = *game->world;
    world.areas.push_back({.kind = AreaKind::FrontGarden,
                           .points = {{40.0f, 40.0f}, {80.0f, 40.0f}, {80.0f, 80.0f}},
                           .edges = {EdgeKind::Hedge, EdgeKind::Fence, EdgeKind::Wall},
                           .gate = 0,
                           .gateWidth = 1.2f,
                           .props = 1,
                           .without = 0});
    world.boundaries.push_back(
        {.kind = BoundaryKind::Hedge, .height = 1.2f, .points = {{100.0f, 40.0f}, {160.0f, 40.0f}}, .skip = {}});

    struct Case {
        std::string    name;
        BarrierSegment segment;
        bool           lots;
    };
    // The fields are lot, kind, height, then both ends as x and z. Lot area i has the id -1 - i,
    // so under -1 only the place can decide: a segment is the drawn boundary's if both ends lie on
    // it, and an end at z = 45 is 5 m off the line.
    const std::vector<Case> cases = {
        {"a building's lot", {3, 0, 1.2f, 0.0f, 0.0f, 5.0f, 0.0f}, true},
        {"lot area 0's side", {-1, 0, 1.2f, 40.0f, 40.0f, 80.0f, 40.0f}, true},
        {"lot area 1, even past the list", {-2, 1, 1.5f, 40.0f, 40.0f, 80.0f, 40.0f}, true},
        {"along a drawn boundary", {-1, 0, 1.2f, 100.0f, 40.0f, 130.0f, 40.0f}, false},
        {"one end off the drawn boundary", {-1, 0, 1.2f, 100.0f, 40.0f, 130.0f, 45.0f}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(segmentBelongsToLot(*game, c.segment), c.lots) << c.name;
}

}  // namespace bkn::lot_segment_owner_test
