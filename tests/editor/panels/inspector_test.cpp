// The Inspector's modes, head, typed position and several-picks mode, drawn
// and clicked in real UI frames without a window.

#include "editor/panels/inspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "inspector_fixture.h"

namespace bkn {
namespace {

// ---- rules that do not draw

TEST(InspectorRules, HintFollowsWhatTheKindAllows) {
    struct Case {
        PickKind    kind;
        const char* hint;
    };
    // In the hints ", , ." is a separating comma followed by the comma and full stop keys. The
    // optional parts stand between the drag and Del: a prop adds turn, lift and size, a unit turn
    // and copy, a town zone size alone, a start or road none.
    const Case cases[] = {
        {PickKind::Start, "drag moves, Del deletes"},
        {PickKind::Prop, "drag moves, , . turn, - = lower/raise, [ ] size, Del deletes"},
        {PickKind::Unit, "drag moves, , . turn, Ctrl+D copy, Del deletes"},
        {PickKind::TownZone, "drag moves, [ ] size, Del deletes"},
        {PickKind::Road, "drag moves, Del deletes"},
    };
    for (const Case& c : cases) EXPECT_EQ(inspectorHint(c.kind), c.hint) << static_cast<int>(c.kind);
}

TEST(InspectorRules, GroupsCountEveryOtherKindAsTownBuildings) {
    const std::vector<Pick> picks = {{PickKind::Prop, 0, kNullEntity},         {PickKind::Unit, 0, Entity{1}},
                                     {PickKind::Unit, 0, Entity{2}},           {PickKind::SupplyCache, 0, Entity{3}},
                                     {PickKind::TownBuilding, 4, kNullEntity}, {PickKind::Field, 1, kNullEntity}};
    // The groups run props, units, structures, supply caches, town buildings. The field has no
    // group of its own and falls into the last one, which makes 1 + 1 = 2 there.
    const std::array<size_t, kPickGroupCount> expected = {1, 2, 0, 1, 2};
    EXPECT_EQ(countPickGroups(picks), expected);
}

TEST(InspectorRules, NewStyleSeedsFromThePlaceWhileNoneIsChosen) {
    TownBuilding a;
    // Places count in steps of a quarter: 10.3 x 4 = 41.2 is cut to 41 and 20.6 x 4 = 82.4 to 82.
    // Two places within the same steps therefore share a seed.
    a.x = 10.3f;
    a.z = 20.6f;
    TownBuilding b = a;
    b.width = 99.0f;  // only the place and the style count
    EXPECT_EQ(newTownBuildingStyle(a, 7), newTownBuildingStyle(b, 7));
    // The edit count is part of the mix, so the same building gets another style after another
    // edit.
    EXPECT_NE(newTownBuildingStyle(a, 7), newTownBuildingStyle(a, 8));
    TownBuilding moved = a;
    moved.x = 40.0f;
    EXPECT_NE(newTownBuildingStyle(a, 7), newTownBuildingStyle(moved, 7));

    // By hand: a = trunc(41.2) * 73856093, b = trunc(82.4) * 19349663, s = a ^ b.
    const uint32_t s = (41u * 73856093u) ^ (82u * 19349663u);
    // All of this is unsigned 32-bit arithmetic, where overflow wraps by definition. The u
    // suffixes matter, since signed products of this size would overflow. The shifts and the
    // multiplication must keep this order to give the same bits.
    uint32_t       v = 7u * 40503u - s * 0x61C8864Fu;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    EXPECT_EQ(newTownBuildingStyle(a, 7), v);
    // A chosen style is the seed itself; a place at the origin gives a == b, seed 1.
    TownBuilding styled = a;
    styled.style = 12345;
    TownBuilding origin;
    TownBuilding seedOne;
    // At the origin both products are 0 and so is their xor. Seed 1 stands in for that 0, so a
    // building with style 1 must give the same result.
    seedOne.style = 1;
    EXPECT_EQ(newTownBuildingStyle(origin, 3), newTownBuildingStyle(seedOne, 3));
    EXPECT_NE(newTownBuildingStyle(styled, 7), newTownBuildingStyle(a, 7));
}

// NaN and both infinities give the fallback, while a finite number passes through unchanged, its
// sign included.
TEST(InspectorRules, NonFiniteTypedNumbersKeepTheOldValue) {
    EXPECT_EQ(finiteOr(std::nanf(""), 4.0f), 4.0f);
    EXPECT_EQ(finiteOr(INFINITY, 4.0f), 4.0f);
    EXPECT_EQ(finiteOr(-INFINITY, 4.0f), 4.0f);
    EXPECT_EQ(finiteOr(-7.5f, 4.0f), -7.5f);
}

// ---- the window

using InspectorWindow = InspectorPanel;

TEST_F(InspectorWindow, NothingPickedAndAStalePickShowTheThreeLines) {
    // The lambda reads frameText when it is called, so each use judges the frame drawn last.
    const auto showsNothing = [&] {
        return shows("Nothing selected.") && shows("The Select tool (or the Outliner) picks things;") &&
               shows("whatever you place is selected too.");
    };
    frame();
    EXPECT_TRUE(showsNothing()) << frameText;
    // An index past the end of its list is no pick.
    pick(PickKind::Prop, 5);
    EXPECT_TRUE(showsNothing()) << frameText;
    EXPECT_FALSE(shows("Position")) << frameText;
    // A deleted entity neither.
    const Entity e = unit({100.0f, 100.0f});
    // The handle outlives its entity, so the panel has to test a pick against the registry before
    // it reads any component.
    registry().destroy(e);
    pick(PickKind::Unit, 0, e);
    EXPECT_TRUE(showsNothing()) << frameText;
    EXPECT_TRUE(noImGuiError());
}

TEST_F(InspectorWindow, EveryKindButARoadShowsPositionAndGround) {
    prop({50.0f, 50.0f});
    world().roads.push_back(RoadPath{});
    world().roads.back().points = {{20.0f, 20.0f}, {120.0f, 20.0f}};
    // Seats count from 0 and labels from 1: this unit reads as start 1, and the start at index 1
    // as Start 2.
    const Entity tank = unit({100.0f, 100.0f});
    struct Case {
        Pick        pick;
        const char* label;
        // False for the road alone: it is a run of points, with no single position to type or
        // ground height to show.
        bool        position;
    };
    const Case cases[] = {
        {{PickKind::Prop, 0, kNullEntity}, "Tree", true},
        {{PickKind::Start, 1, kNullEntity}, "Start 2", true},
        {{PickKind::Unit, 0, tank}, "Tank (start 1)", true},
        {{PickKind::Road, 0, kNullEntity}, "Road", false},
    };
    for (const Case& c : cases) {
        pick(c.pick.kind, c.pick.index, c.pick.entity);
        EXPECT_TRUE(shows(c.label)) << frameText;
        EXPECT_EQ(shows("Position"), c.position) << c.label;
        EXPECT_EQ(shows("Ground "), c.position) << c.label;
        EXPECT_TRUE(shows("Centre view")) << c.label;
    }
    // The loop ended on the road, so a start is picked again to have a known hint and something to
    // deselect.
    pick(PickKind::Start, 1);
    EXPECT_TRUE(shows("drag moves, Del deletes")) << frameText;
    ASSERT_TRUE(clickItem("Deselect"));
    EXPECT_EQ(editor().pick, Pick{});
    EXPECT_TRUE(noImGuiError());
}

// Roads, lot areas, boundaries, town buildings and tagged things each get their own section.
TEST_F(InspectorWindow, EachKindIsHandedToItsSection) {
    world().roads.push_back(RoadPath{});
    world().roads.back().points = {{20.0f, 20.0f}, {120.0f, 20.0f}};
    MapArea area;
    area.points = {{40.0f, 140.0f}, {80.0f, 140.0f}, {80.0f, 180.0f}, {40.0f, 180.0f}};
    world().areas.push_back(area);
    MapBoundary boundary;
    // The two points differ only in x, 190 - 150, hence the 40.0 m expected below.
    boundary.points = {{150.0f, 150.0f}, {190.0f, 150.0f}};
    world().boundaries.push_back(boundary);
    const size_t building = townBuilding({200.0f, 60.0f});
    const Entity tank = unit({100.0f, 100.0f});
    const Entity home = house({60.0f, 220.0f}, 0.0f);
    struct Case {
        Pick        pick;
        const char* shown;
    };
    const Case cases[] = {
        {{PickKind::Road, 0, kNullEntity}, "Bridges"},
        {{PickKind::LotArea, 0, kNullEntity}, "Sides"},
        {{PickKind::Boundary, 0, kNullEntity}, "2 points, 40.0 m"},
        {{PickKind::TownBuilding, building, kNullEntity}, "Lot (garden, boundaries, parking)"},
        {{PickKind::Unit, 0, tank}, "Use in the mission"},
        {{PickKind::Structure, 0, home}, "Use in the mission"},
    };
    for (const Case& c : cases) {
        pick(c.pick.kind, c.pick.index, c.pick.entity);
        EXPECT_TRUE(shows(c.shown)) << c.shown << "\n" << frameText;
    }
    // The single pick is cleared and the list filled, which brings up the group form of the
    // mission section instead of the form for one thing.
    editor().pick = Pick{};
    editor().picks = {{PickKind::Unit, 0, tank}, {PickKind::Structure, 0, home}};
    frame();
    EXPECT_TRUE(shows("As a group in the mission")) << frameText;
    EXPECT_TRUE(noImGuiError());
}

// The x part of the Position pair.
ImGuiID positionX(ImGuiID position) {
    // ImGui gives each part of a multi-part field an id by hashing the part's int index with the
    // field's id as seed. Hashing index 0 the same way finds the x box, and 1 would find z. The
    // index has to be an int, as its bytes are what is hashed.
    const int component = 0;
    return ImHashData(&component, sizeof(component), position);
}

TEST_F(InspectorWindow, TypedPositionMovesThePickAsADrop) {
    const size_t p = prop({50.0f, 50.0f});
    pick(PickKind::Prop, p);
    // Only the x box is typed into, so z has to keep its 50.
    EXPECT_TRUE(undoes([&] { typeInto(positionX(itemId("Position")), "80"); }));
    EXPECT_FLOAT_EQ(world().decorProps[p].x, 80.0f);
    EXPECT_FLOAT_EQ(world().decorProps[p].z, 50.0f);
    // No mouse release follows a typed number, so the move itself has to leave both drag flags
    // down, as after a finished drag.
    EXPECT_FALSE(editor().draggingPick);
    EXPECT_FALSE(editor().undoTakenThisDrag);
    EXPECT_TRUE(noImGuiError());
}

TEST_F(InspectorWindow, TypedStructurePositionFreesItsOldFootprint) {
    const Entity depot = structure({100.0f, 100.0f});
    pick(PickKind::Structure, 0, depot);
    const NavGrid& grid = world().navGrid;
    // Cells are stored row by row and the vector's y is the world's z, so the index is row x width
    // + column. The point has to lie on the grid, as the lookup does no bounds check.
    const auto occupiedAt = [&](glm::vec2 at) {
        const int32_t col = static_cast<int32_t>(at.x / grid.cellSize), row = static_cast<int32_t>(at.y / grid.cellSize);
        return grid.occupancy[static_cast<size_t>(row) * static_cast<size_t>(grid.width) + static_cast<size_t>(col)];
    };
    // The old place must be occupied to begin with, or finding it free after the move would prove
    // nothing.
    ASSERT_GT(occupiedAt({100.0f, 100.0f}), 0);
    typeInto(positionX(itemId("Position")), "150");
    // The entity is taken from the pick after the move, not from the depot handle, which the move
    // need not keep.
    ASSERT_TRUE(game().pickValid(editor().pick));
    const Transform& t = registry().get<Transform>(editor().pick.entity);
    // A structure may settle a little off the typed 150, so up to 2 is allowed, and the new
    // footprint is looked for where it really stands.
    EXPECT_NEAR(t.x, 150.0f, 2.0f);
    EXPECT_EQ(occupiedAt({100.0f, 100.0f}), 0);
    EXPECT_GT(occupiedAt({t.x, t.z}), 0);
}

TEST_F(InspectorWindow, NonFinitePositionNeverReachesTheDrag) {
    const Entity tank = unit({100.0f, 100.0f});
    const size_t p = prop({50.0f, 60.0f});
    for (const char* typed : {"nan", "inf", "-inf"}) {
        pick(PickKind::Prop, p);
        // One count serves both halves of the loop, since neither the prop nor the unit may take
        // an undo step for a refused number.
        const size_t before = undos();
        typeInto(positionX(itemId("Position")), typed);
        EXPECT_FLOAT_EQ(world().decorProps[p].x, 50.0f) << typed;
        EXPECT_EQ(undos(), before) << typed;

        pick(PickKind::Unit, 0, tank);
        typeInto(positionX(itemId("Position")), typed);
        const Transform& t = registry().get<Transform>(tank);
        EXPECT_FLOAT_EQ(t.x, 100.0f) << typed;
        EXPECT_FLOAT_EQ(t.z, 100.0f) << typed;
        EXPECT_EQ(undos(), before) << typed;
    }
    EXPECT_TRUE(noImGuiError());
}

// ---- several picks

TEST_F(InspectorWindow, SeveralPicksAreCountedByGroupInOrder) {
    const Entity a = unit({100.0f, 100.0f}), b = unit({120.0f, 100.0f});
    const Entity c = cache({150.0f, 150.0f});
    editor().pick = Pick{};
    // Listed on purpose in another order than the panel's groups: the cache comes first here but
    // has to be shown last.
    editor().picks = {{PickKind::SupplyCache, 0, c}, {PickKind::Unit, 0, a}, {PickKind::Prop, prop({40.0f, 40.0f}), kNullEntity},
                      {PickKind::Unit, 0, b}};
    frame();
    EXPECT_TRUE(shows("4 picked")) << frameText;
    const size_t props = frameText.find("1 props"), units = frameText.find("2 units"),
                 caches = frameText.find("1 supply caches");
    // npos is the largest size_t, so a missing line would let an order check below pass. Each line
    // must be found before the places are compared.
    ASSERT_NE(props, std::string::npos) << frameText;
    ASSERT_NE(units, std::string::npos) << frameText;
    ASSERT_NE(caches, std::string::npos) << frameText;
    EXPECT_LT(props, units);
    EXPECT_LT(units, caches);
    // A group with nothing in it gets no line, not a line with 0.
    EXPECT_FALSE(shows("structures")) << frameText;
    EXPECT_TRUE(shows("Drag one of them to move them all.")) << frameText;

    editor().picks.push_back({PickKind::TownBuilding, 0, kNullEntity});
    frame();
    EXPECT_TRUE(shows("5 picked")) << frameText;
    EXPECT_TRUE(shows("1 town buildings")) << frameText;

    ASSERT_TRUE(clickItem("Unpick (Esc)"));
    EXPECT_TRUE(editor().picks.empty());
    // The button has to clear the single pick as well as the list, or the panel would go on to
    // show one thing instead of the empty text.
    EXPECT_EQ(editor().pick, Pick{});
    frame();
    EXPECT_TRUE(shows("Nothing selected.")) << frameText;
    EXPECT_TRUE(shows("whatever you place is selected too.")) << frameText;
    EXPECT_TRUE(noImGuiError());
}

TEST_F(InspectorWindow, SeveralPicksTurnAndDeleteTogether) {
    const Entity a = unit({100.0f, 100.0f}), b = unit({130.0f, 100.0f});
    editor().picks = {{PickKind::Unit, 0, a}, {PickKind::Unit, 0, b}};
    const float before = registry().get<Transform>(a).yaw;
    ASSERT_TRUE(clickItem("Turn left (,)"));
    // One click turns by pi / 12, which is 15 degrees. remainder() drops whole turns, so the check
    // holds even if the yaw wraps past a full circle.
    EXPECT_NEAR(std::remainder(registry().get<Transform>(a).yaw - before, 6.2831853f), 3.1415927f / 12.0f, 1e-4f);
    ASSERT_TRUE(clickItem("Delete all (Del)"));
    // The turn kept both units in the registry, so their handles still tell whether the delete
    // reached each of them.
    EXPECT_FALSE(registry().valid(a));
    EXPECT_FALSE(registry().valid(b));
}

}  // namespace
}  // namespace bkn
