// The Inspector's section of each kind of picked thing: its fields, its
// buttons, typed numbers held to their ranges, and one undo step per edit.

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

// Sliders take degrees while the world stores yaw in radians, so expected angles go through this
// factor: 90 becomes about 1.5708.
constexpr float kSectionsDegree = 1.0f / 57.29578f;

using InspectorSections = InspectorPanel;

// ---- props

TEST_F(InspectorSections, PropTurnModelAndDuplicate) {
    // The Model combo takes its rows from this list, so its order matters: the rock has to stay
    // second for the row 1 chosen below.
    editor().toolLists.props = {rules().findModel("Tree"), rules().findModel("CivRock")};
    const size_t p = prop({50.0f, 50.0f});
    pick(PickKind::Prop, p);
    EXPECT_TRUE(undoes([&] { typeIntoSlider("Turn", "90"); }));
    EXPECT_NEAR(world().decorProps[p].yaw, 90.0f * kSectionsDegree, 1e-5f);
    // undoes() runs the edit, then an undo and a redo, so the thing is picked afresh before the
    // next edit.
    pick(PickKind::Prop, p);
    // Text that parses to a non-finite number has to be dropped: the lift stays at 0, and the turn
    // set before must survive as well.
    for (const char* typed : {"nan", "inf"}) {
        typeIntoSlider("Lift", typed);
        EXPECT_EQ(world().decorProps[p].lift, 0.0f) << typed;
        EXPECT_NEAR(world().decorProps[p].yaw, 90.0f * kSectionsDegree, 1e-5f) << typed;
    }
    // The callback turns the popup's id into the id of one row, counted from 0. A failed ASSERT
    // inside the lambda leaves only the lambda, so undoes() and the checks after it still run.
    EXPECT_TRUE(undoes([&] {
        ASSERT_TRUE(chooseInCombo("Model", [](ImGuiID popup) { return rowEntry(popup, 1, "Rock"); }));
    }));
    EXPECT_EQ(world().decorProps[p].id, "CivRock");
    pick(PickKind::Prop, p);
    EXPECT_TRUE(undoes([&] {
        ASSERT_TRUE(clickItem("Duplicate"));
        // Checked inside the lambda, straight after the click, because it is the edit itself that
        // must move the pick to the copy, before any undo or redo.
        EXPECT_EQ(editor().pick, (Pick{PickKind::Prop, 1, kNullEntity}));
    }));
    ASSERT_EQ(world().decorProps.size(), 2u);
    // The copy stands 3 further along x (50 + 3) with z unchanged, although the original has been
    // turned by 90 degrees.
    EXPECT_FLOAT_EQ(world().decorProps[1].x, 53.0f);
    EXPECT_FLOAT_EQ(world().decorProps[1].z, 50.0f);
    EXPECT_TRUE(noImGuiError());
}

// ---- units and structures

TEST_F(InspectorSections, UnitFacingAndImmobile) {
    const Entity tank = unit({100.0f, 100.0f});
    pick(PickKind::Unit, 0, tank);
    EXPECT_TRUE(shows("Immobile")) << frameText;
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("Immobile")); }));
    // The unit is looked up again after the undo and redo instead of trusting the handle from
    // before them. The same is done after the turn below.
    Entity held = lastWith<Unit>();
    ASSERT_TRUE(registry().allOf<Immobile>(held));
    pick(PickKind::Unit, 0, held);
    EXPECT_TRUE(undoes([&] { typeIntoSlider("Facing", "90"); }));
    held = lastWith<Unit>();
    EXPECT_NEAR(registry().get<Transform>(held).yaw, 90.0f * kSectionsDegree, 1e-5f);
    // Immobile carries a yaw of its own beside the one in Transform. A turn has to write both, or
    // the two would disagree about where the unit faces.
    EXPECT_NEAR(registry().get<Immobile>(held).yaw, 90.0f * kSectionsDegree, 1e-5f);
    pick(PickKind::Unit, 0, held);
    for (const char* typed : {"nan", "inf"}) {
        typeIntoSlider("Facing", typed);
        EXPECT_NEAR(registry().get<Transform>(held).yaw, 90.0f * kSectionsDegree, 1e-5f) << typed;
    }
    EXPECT_TRUE(noImGuiError());
}

// Each case types one number and checks both the health and the count of undo steps, so a refused
// or unchanged value may not leave an empty step behind.
TEST_F(InspectorSections, HitPointsChangeOnlyForADifferentValueOfAtLeastOne) {
    const Entity tank = unit({100.0f, 100.0f});
    pick(PickKind::Unit, 0, tank);
    struct Case {
        const char* typed;
        float       hp;
        bool        snapshot;
    };
    // The field works in whole numbers, so 250 counts as the value already there and must not
    // shave 250.4 down. 0 lies below the least allowed value of 1 and is refused, not raised to 1.
    // Only 300 is a real change.
    const Case cases[] = {{"0", 250.4f, false},   {"250", 250.4f, false}, {"nan", 250.4f, false},
                          {"inf", 250.4f, false}, {"300", 300.0f, true}};
    for (const Case& c : cases) {
        // Health is set back before each case so that no case depends on the one before. No undo
        // runs inside the loop, which is why the first handle can serve throughout.
        registry().get<Health>(tank) = Health{250.4f, 250.4f};
        const size_t before = undos();
        typeInto("Hit points", c.typed);
        EXPECT_FLOAT_EQ(registry().get<Health>(tank).hp, c.hp) << c.typed;
        // One typed number sets both the current and the greatest hit points, so an edited unit is
        // at full health.
        EXPECT_FLOAT_EQ(registry().get<Health>(tank).maxHp, c.hp) << c.typed;
        EXPECT_EQ(undos(), before + (c.snapshot ? 1u : 0u)) << c.typed;
    }
    // Here the whole undo and redo is run, so the result is read from the unit found afterwards.
    EXPECT_TRUE(undoes([&] { typeInto("Hit points", "1200"); }));
    EXPECT_FLOAT_EQ(registry().get<Health>(lastWith<Unit>()).maxHp, 1200.0f);
    EXPECT_TRUE(noImGuiError());
}

TEST_F(InspectorSections, StartChangesTheOwner) {
    const Entity tank = unit({100.0f, 100.0f});
    pick(PickKind::Unit, 0, tank);
    // The slider counts starts from 1 and Owner counts seats from 0, so typing 2 gives seat 1.
    EXPECT_TRUE(undoes([&] { typeIntoSlider("Start", "2"); }));
    const Entity held = lastWith<Unit>();
    EXPECT_EQ(registry().get<Owner>(held).seat, 1);
    // Past the starts the slider holds to the last one.
    pick(PickKind::Unit, 0, held);
    typeIntoSlider("Start", "7");
    EXPECT_EQ(registry().get<Owner>(held).seat, 1);
}

TEST_F(InspectorSections, CivilianBuildingTurnsHalfRoundAndStructuresAreNeverImmobile) {
    // A yaw of pi is south here and 0 is north. The button's label names the current facing, not
    // the one it turns to.
    const Entity south = house({100.0f, 100.0f}, 3.1415927f);
    pick(PickKind::Structure, 0, south);
    EXPECT_TRUE(shows("Facing south (turn)")) << frameText;
    EXPECT_FALSE(shows("Immobile")) << frameText;
    EXPECT_TRUE(shows("Duplicate (Ctrl+D)")) << frameText;
    ASSERT_TRUE(clickItem("Facing south (turn)"));
    // From here the entity is read from the pick, not from the handle made above, so the check
    // also holds if the turn puts a new entity in place of the old one.
    ASSERT_TRUE(game().pickValid(editor().pick));
    const float yaw = registry().get<Transform>(editor().pick.entity).yaw;
    // remainder() folds whole turns away, so pi + pi = 6.2831853 and a plain 0 both come out as
    // about 0.
    EXPECT_NEAR(std::remainder(yaw, 6.2831853f), 0.0f, 1e-3f);
    // frameText holds the last drawn frame, so another frame is needed before the new label can be
    // seen.
    frame();
    EXPECT_TRUE(shows("Facing north (turn)")) << frameText;
    EXPECT_TRUE(noImGuiError());
}

TEST_F(InspectorSections, ThingsNotFromTheMapHaveNoMapFields) {
    // Made directly in the registry, not through the fixture's unit(), so nothing ties this tank
    // to an entry of the map.
    const Entity loose = createUnitEntity(registry(), world().terrain, *rules().findUnit("Tank"), 0, {90.0f, 90.0f}, 0.0f);
    pick(PickKind::Unit, 0, loose);
    // This has to hold first: on an empty panel the checks for missing labels below would pass
    // without proving anything.
    ASSERT_TRUE(shows("Facing")) << frameText;
    for (const char* label : {"Duplicate (Ctrl+D)", "Hit points", "Start"})
        EXPECT_FALSE(shows(label)) << label << "\n" << frameText;
    const Entity depot = structure({150.0f, 150.0f});
    pick(PickKind::Structure, 0, depot);
    EXPECT_TRUE(shows("Depot, 8 x 4 m")) << frameText;
    EXPECT_TRUE(shows("Hit points")) << frameText;
}

// ---- caches, starts, town zones, stations

TEST_F(InspectorSections, SuppliesAreHeldToTheirRange) {
    const Entity c = cache({150.0f, 150.0f});
    // The rest reads components through this entity, so a cache that could not be placed stops the
    // test here.
    ASSERT_NE(c, kNullEntity);
    pick(PickKind::SupplyCache, 0, c);
    struct Case {
        const char* typed;
        int32_t     supplies;
    };
    // Supplies are clamped to 500 to 200000, unlike hit points, where a number too low is refused.
    // The order of the cases counts: nan and inf must keep what the case before them left, which
    // is 200000.
    const Case cases[] = {{"150", 500}, {"999999", 200000}, {"nan", 200000}, {"inf", 200000}, {"12345", 12345}};
    for (const Case& c2 : cases) {
        typeInto("Supplies", c2.typed);
        // The starting amount and the present amount are written together, so an edited cache is a
        // full one.
        EXPECT_EQ(registry().get<SupplyPile>(c).initialAmount, c2.supplies) << c2.typed;
        EXPECT_EQ(registry().get<SupplyPile>(c).amount, c2.supplies) << c2.typed;
    }
    EXPECT_TRUE(undoes([&] { typeInto("Supplies", "40000"); }));
    EXPECT_EQ(registry().get<SupplyPile>(lastWith<SupplyPile>()).initialAmount, 40000);
}

TEST_F(InspectorSections, LevelTheBaseAgain) {
    const glm::vec2 start = world().starts[0];
    Terrain&        terrain = world().terrain;
    // Both loops include the upper bound because a grid has one more vertex than cells along each
    // side. The heights rise by 0.2 a column and 0.1 a row, so no part of the ground is level
    // before the click.
    for (int32_t row = 0; row <= terrain.depth; ++row)
        for (int32_t col = 0; col <= terrain.width; ++col)
            terrain.heights[static_cast<size_t>(terrain.vertexIndex(col, row))] =
                0.2f * static_cast<float>(col) + 0.1f * static_cast<float>(row);
    pick(PickKind::Start, 0);
    EXPECT_TRUE(shows("Player 1 starts here")) << frameText;
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("Level the base again")); }));
    // The two points lie 6 apart along x, the steeper direction of the slope, on either side of
    // the start. start.y is the world's z.
    EXPECT_NEAR(terrain.groundHeightAt(start.x - 3.0f, start.y), terrain.groundHeightAt(start.x + 3.0f, start.y), 0.05f);
}

TEST_F(InspectorSections, TownZoneFields) {
    Town town;
    town.name = "Lipki";
    town.centre = {120.0f, 120.0f};
    town.radius = 60.0f;
    town.income = 100;
    town.baseIncome = 100;
    world().towns.push_back(town);
    pick(PickKind::TownZone, 0);
    EXPECT_TRUE(shows("$ a minute to whoever holds it")) << frameText;
    // Radius is a slider and Income a typed field, so both ways of entering a number are tried
    // with non-finite text.
    for (const char* typed : {"nan", "inf"}) {
        typeIntoSlider("Radius", typed);
        EXPECT_FLOAT_EQ(world().towns[0].radius, 60.0f) << typed;
        typeInto("Income", typed);
        EXPECT_EQ(world().towns[0].income, 100) << typed;
    }
    EXPECT_TRUE(undoes([&] { typeInto("Income", "5000"); }));
    // 5000 is held to the upper limit of 2000, and the held value is still one undoable edit.
    EXPECT_EQ(world().towns[0].income, 2000);
    pick(PickKind::TownZone, 0);
    EXPECT_TRUE(undoes([&] { typeInto("Name", "Borki"); }));
    EXPECT_EQ(world().towns[0].name, "Borki");
}

// The station's delivery has three states: -1 while it sets none and the data's amount applies, 0
// when trains pay nothing, and a positive amount of its own.
TEST_F(InspectorSections, StationPaysByTrainOrNot) {
    game().rebuildStations({MapStation{.name = "Halt", .x = 128.0f, .z = 128.0f}});
    ASSERT_EQ(world().stations.size(), 1u);
    pick(PickKind::Station, 0);
    EXPECT_TRUE(shows("No railway within 80 m: a plain town until one is drawn")) << frameText;
    // The data's money a train while the station sets none, and no "Default" then.
    EXPECT_TRUE(shows("150")) << frameText;
    EXPECT_FALSE(shows("Default")) << frameText;
    EXPECT_TRUE(undoes([&] { typeInto("$ a train", "400"); }));
    // Read back through listStations(), where an amount left unset can be told from one that was
    // typed.
    EXPECT_EQ(game().listStations()[0].delivery, 400);
    pick(PickKind::Station, 0);
    EXPECT_TRUE(shows("Default")) << frameText;
    for (const char* typed : {"nan", "inf"}) {
        typeInto("Income $/min", typed);
        // The station was built without an income, so 100 is the value it had before typing.
        EXPECT_EQ(game().listStations()[0].income, 100) << typed;
    }
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("Trains pay its holder")); }));
    // Switching the payment off stores 0 over the typed 400. Switching it on again gives -1, so
    // the 400 is not remembered and the data's amount applies once more.
    EXPECT_EQ(game().listStations()[0].delivery, 0);
    pick(PickKind::Station, 0);
    ASSERT_TRUE(clickItem("Trains pay its holder"));
    EXPECT_EQ(game().listStations()[0].delivery, -1);
    EXPECT_EQ(editor().pick, (Pick{PickKind::Station, 0, kNullEntity}));
    EXPECT_TRUE(noImGuiError());
}

// ---- farms and fields

TEST_F(InspectorSections, FarmBoundaryAndFill) {
    // The square is 160 m a side: 160 x 160 = 25600 square metres, or 2.56 ha, shown as 2.6.
    world().farms.push_back(MapFarm{EdgeKind::Hedge, {{40.0f, 40.0f}, {200.0f, 40.0f}, {200.0f, 200.0f}, {40.0f, 200.0f}}});
    pick(PickKind::Farm, 0);
    EXPECT_TRUE(shows("4 corners, 2.6 ha")) << frameText;
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(chooseInCombo("Boundary", "Fence")); }));
    EXPECT_EQ(world().farms[0].edge, EdgeKind::Fence);
    game().bakeFarmland(true);
    world().fields.push_back(MapField{.crop = "Wheat", .x = 100.0f, .z = 100.0f});
    pick(PickKind::Farm, 0);
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("Fill with fields again")); }));
    EXPECT_FALSE(world().fields.empty());
}

TEST_F(InspectorSections, FieldCropSizeAndDuplicate) {
    game().bakeFarmland(true);
    world().fields.push_back(MapField{.crop = "Wheat", .x = 100.0f, .z = 100.0f, .halfLength = 20.0f, .halfWidth = 10.0f});
    // A single cut above 0 is enough for the panel to say that the field is cut.
    world().fields[0].cut[2] = 5.0f;
    pick(PickKind::Field, 0);
    EXPECT_TRUE(shows("Cut to its farm zone")) << frameText;
    EXPECT_TRUE(undoes([&] {
        ASSERT_TRUE(chooseInCombo("Crop", [](ImGuiID popup) { return rowEntry(popup, 1, "Sugar Beet"); }));
    }));
    // The combo lists the crop by its display name, with a space, while the field keeps the id.
    EXPECT_EQ(world().fields[0].crop, "SugarBeet");
    pick(PickKind::Field, 0);
    for (const char* typed : {"nan", "inf"}) {
        typeIntoSlider("Length", typed);
        typeIntoSlider("Width", typed);
        EXPECT_FLOAT_EQ(world().fields[0].halfLength, 20.0f) << typed;
        EXPECT_FLOAT_EQ(world().fields[0].halfWidth, 10.0f) << typed;
    }
    EXPECT_TRUE(undoes([&] { typeIntoSlider("Length", "60"); }));
    // The sliders show whole lengths and the field stores halves, so 60 is kept as 30.
    EXPECT_FLOAT_EQ(world().fields[0].halfLength, 30.0f);
    EXPECT_EQ(world().fields[0].cut[2], 0.0f);  // a new size drops the cut
    pick(PickKind::Field, 0);
    EXPECT_TRUE(undoes([&] {
        ASSERT_TRUE(clickItem("Duplicate"));
        EXPECT_EQ(editor().pick, (Pick{PickKind::Field, 1, kNullEntity}));
    }));
    ASSERT_EQ(world().fields.size(), 2u);
    EXPECT_NEAR(world().fields[1].z, 123.0f, 1e-3f);  // angle 0: 2 x 10 + 3 m towards +z
    EXPECT_NEAR(world().fields[1].x, 100.0f, 1e-3f);
    EXPECT_TRUE(noImGuiError());
}

// ---- town buildings

TEST_F(InspectorSections, TownBuildingPlotStyleAndDuplicate) {
    const size_t b = townBuilding({120.0f, 120.0f});
    ASSERT_TRUE(world().townBuildingsListed);
    // Set to a colour other than the first so that the change of plot below has something to
    // reset.
    world().townBuildings[b].colour = 2;
    pick(PickKind::TownBuilding, b);
    EXPECT_FALSE(shows("Laid out from the land use: editing bakes them all")) << frameText;
    EXPECT_TRUE(shows("Colour")) << frameText;
    for (const char* typed : {"nan", "inf"}) {
        // Taken anew for each text, since the frontage comes from the fixture and is not a number
        // fixed here.
        const float width = world().townBuildings[b].width;
        typeIntoSlider("Frontage", typed);
        EXPECT_FLOAT_EQ(world().townBuildings[b].width, width) << typed;
    }
    EXPECT_TRUE(undoes([&] {
        ASSERT_TRUE(chooseInCombo("Plot", [](ImGuiID popup) { return rowEntry(popup, 1, "Shop Front"); }));
    }));
    EXPECT_EQ(world().townBuildings[b].plot->id, "ShopFront");
    EXPECT_EQ(world().townBuildings[b].colour, 0);  // one wall colour
    pick(PickKind::TownBuilding, b);
    EXPECT_FALSE(shows("Roof colour")) << frameText;

    // Two buildings at one place with one edit count get one style.
    world().townBuildings[b].style = 0;
    // A copy, not a reference: the click overwrites the style, and the expected value has to be
    // worked out from the building as it was.
    const TownBuilding before = world().townBuildings[b];
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("New style")); }));
    const uint32_t style = static_cast<uint32_t>(world().townBuildings[b].style);
    EXPECT_NE(style, 0u);
    // The style is drawn after the undo push has raised the count. From a count of 10 the push
    // makes 11, undo 12 and redo 13, and 13 - 2 gives back the 11 that was used.
    EXPECT_EQ(style, newTownBuildingStyle(before, editor().editCount - 2));  // the push, then undo and redo
    pick(PickKind::TownBuilding, b);

    EXPECT_TRUE(undoes([&] {
        ASSERT_TRUE(clickItem("Duplicate"));
        EXPECT_EQ(editor().pick, (Pick{PickKind::TownBuilding, b + 1, kNullEntity}));
    }));
    // b is an index, so with the building at b and its copy at b + 1 the list holds b + 2.
    ASSERT_EQ(world().townBuildings.size(), b + 2);
    const TownBuilding& copy = world().townBuildings[b + 1];
    const TownBuilding& original = world().townBuildings[b];
    // Only the distance is checked, one frontage plus a gap of 2, so the test does not depend on
    // which way the building faces.
    EXPECT_NEAR(std::hypot(copy.x - original.x, copy.z - original.z), original.width + 2.0f, 0.01f);
    EXPECT_TRUE(noImGuiError());
}

// ---- power lines

TEST_F(InspectorSections, PowerLineKindAndSpans) {
    // The legs are 30 m and 40 m long, which gives the 70 m in all and the longest span of 40 m.
    world().powerLines.push_back(MapPowerLine{"WoodPole", {{10.0f, 10.0f}, {40.0f, 10.0f}, {40.0f, 50.0f}}});
    pick(PickKind::PowerLine, 0);
    EXPECT_TRUE(shows("3 poles, 70 m, longest span 40 m")) << frameText;
    EXPECT_TRUE(shows("Wooden poles")) << frameText;
    EXPECT_TRUE(undoes([&] {
        ASSERT_TRUE(chooseInCombo("Kind", [](ImGuiID popup) { return rowEntry(popup, 1, "Lattice pylons"); }));
    }));
    // The combo shows a display name, and the line stores the short id of the kind.
    EXPECT_EQ(world().powerLines[0].kind, "Lattice");
}

}  // namespace
}  // namespace bkn
