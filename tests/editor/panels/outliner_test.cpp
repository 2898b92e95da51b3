// The Outliner in real UI frames without a window: the rows of every kind,
// the counts in the headers, the filter, clicks on rows and the rows of
// units and structures placed from the map.

#include "editor/panels/outliner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/tools/tools_table.h"
#include "panel_frame.h"
#include "sim/match_world.h"

namespace bkn {
namespace {

// A tank, a depot, a civilian house and a named power line kind.
class OutlinerPanel : public PanelFrameTest {
protected:
    void writeData(const test::EditorData& d) override {
        d.dir.write("data/models.ini", "[Model HQ]\n[Model Tank]\n[Model Depot]\n[Model House]\n[Model Pole]\n");
        d.dir.write("data/buildings.ini",
                    "[Building HQ]\n"
                    "[Building Depot]\nName = Supply depot\nSize = 8 4\n"
                    "[Building House]\nName = Cottage\nSize = 6 4\nCivilian = yes\n");
        d.dir.write("data/units.ini", "[Unit Tank]\nName = T-80\nModel = Tank\nRadius = 2\n");
        // Lattice has a display name that differs from its key, so a row can show whether the name
        // was looked up.
        d.dir.write("data/prefabs.ini", "[PowerLine Lattice]\nName = Lattice pylons\nModel = Pole\n");
    }
    // This must equal the title given to ImGui::Begin below, because panelWindow() finds the
    // window by this name.
    const char* windowName() const override { return "Outliner"; }
    void        drawPanel() override {
        ImGui::Begin("Outliner");
        app->drawOutliner();
        ImGui::End();
    }

    // ---- the tree and its items
    ImGuiWindow* tree() {
        // ImGui names a child window after its parent, its own id string and a hash, so the tree
        // is found by its parent and a part of its name. The result is null until a frame has
        // drawn the panel.
        for (ImGuiWindow* window : GImGui->Windows)
            if (window->ParentWindow == panelWindow() && std::string(window->Name).find("/tree_") != std::string::npos)
                return window;
        return nullptr;
    }
    // The header's id ignores its count.
    ImGuiID headerId(const std::string& title) { return ImHashStr(("###" + title).c_str(), 0, tree()->ID); }
    // Rebuilds the id ImGui gives a row: its full text, "##" and its zero-based position, hashed
    // with the header's id as the seed. The second field's row is "1  Wheat, 0.0 ha##1" under
    // Fields, so a text cut short gives a different id.
    ImGuiID rowId(const std::string& title, const std::string& text, size_t position) {
        return ImHashStr((text + "##" + std::to_string(position)).c_str(), 0, headerId(title));
    }
    // Opens the one section and closes the others (a frame must have drawn the tree).
    void openOnly(const std::string& title) {
        // ImGui keeps the open state of tree nodes as integers in the window's storage, keyed by
        // id. Zeroing the stored values closes the headers, then the wanted one is set to 1. The
        // frame afterwards draws the rows the checks read.
        ImGuiStorage& states = tree()->StateStorage;
        for (ImGuiStoragePair& pair : states.Data) pair.val_i = 0;
        states.SetInt(headerId(title), 1);
        frame();
    }
    bool clickRow(const std::string& title, const std::string& text, size_t position) {
        // A frame is drawn first so that the click aims at the current layout, after changes a
        // test has just made to the world or the filter.
        frame();
        return clickIn(tree()->Rect(), rowId(title, text, position));
    }

    // ---- things on the map
    Entity unit(glm::vec2 at, int32_t seat = 0, const std::string& tag = {}) {
        MapUnit line;
        // Seats count from 0 and the rows count starts from 1, so seat 1 reads as "Start 2".
        line.player = seat;
        line.id = "Tank";
        line.x = at.x;
        line.z = at.y;
        line.tag = tag;
        return world().spawnMapObjects(line);
    }
    Entity structure(glm::vec2 at, int32_t seat) {
        MapUnit line;
        line.player = seat;
        line.id = "Depot";
        line.isUnit = false;
        line.x = at.x;
        line.z = at.y;
        return world().spawnMapObjects(line);
    }
    Entity house(glm::vec2 at) { return world().placeCivilianBuilding(*rules().findBuilding("House"), at, 0.0f); }
    // The pile is put together from its components directly. The present and initial amounts are
    // separate so that a test can tell which of them a row prints.
    Entity cache(glm::vec2 at, int32_t now, int32_t initial) {
        Registry& registry = world().registry;
        const Entity e = registry.create();
        registry.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        registry.emplace<SupplyPile>(e, now, initial);
        return e;
    }
    static RoadPath road(RoadKind kind, std::vector<MapPoint> points) {
        RoadPath r;
        r.kind = kind;
        r.points = std::move(points);
        return r;
    }
    static MapBoundary boundary(BoundaryKind kind, float height, std::vector<MapPoint> points) {
        MapBoundary b;
        b.kind = kind;
        b.height = height;
        b.points = std::move(points);
        return b;
    }
    // The side is in metres, so a side of 100 gives 10000 square metres, which the rows write as
    // 1.0 ha.
    static MapFarm square(EdgeKind edge, float side) {
        return {.edge = edge, .outline = {{0.0f, 0.0f}, {side, 0.0f}, {side, side}, {0.0f, side}}};
    }
};

// ---------------------------------------------------------------------------
// Rows of every section
// ---------------------------------------------------------------------------

TEST_F(OutlinerPanel, EverySectionWritesItsRowsAndNumbersThem) {
    MatchWorld& w = world();
    // The fractions show that rows round to the nearest metre: 12.4 becomes 12 and 30.6 becomes
    // 31.
    w.starts[0] = {12.4f, 30.6f};
    cache({100.0f, 50.0f}, 1234, 4321);
    w.towns.push_back({.name = "Millbrook", .centre = {90.0f, 90.0f}, .radius = 80.0f, .income = 25});
    // This zone belongs to a station and the next to a district. Neither gets a row under Town
    // zones; Halt appears under Stations instead, with its income of 40.
    w.towns.push_back({.name = "Halt", .centre = {150.0f, 40.0f}, .radius = 30.0f, .income = 40, .fromStation = true});
    w.towns.push_back({.name = "Quarter", .radius = 50.0f, .fromDistrict = true});
    w.stations.push_back({.town = 1, .line = -1});
    w.stations.push_back({.town = 1, .line = 0});
    w.roads.push_back(road(RoadKind::Country, {{10.0f, 10.0f}, {110.0f, 10.0f}}));
    RoadPath bridged = road(RoadKind::Rail, {{10.0f, 200.0f}, {70.0f, 200.0f}});
    // One span, even with default values, is enough for the row to end in "bridged".
    bridged.spans.push_back({});
    w.roads.push_back(bridged);
    MapArea garden;
    garden.kind = AreaKind::FrontGarden;
    garden.points = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}};
    w.areas.push_back(garden);
    // The length runs along the points without closing the shape: 30 m and then 40 m make the 70 m
    // in the row.
    w.boundaries.push_back(boundary(BoundaryKind::Hedge, 1.2f, {{0.0f, 0.0f}, {30.0f, 0.0f}, {30.0f, 40.0f}}));
    // A single point has no segment, so its length must come out as 0 m. The kind is cast from a
    // number and is expected to read as Chain link.
    w.boundaries.push_back(boundary(static_cast<BoundaryKind>(7), 2.0f, {{0.0f, 0.0f}}));
    w.powerLines.push_back({.kind = "Lattice", .points = {{0.0f, 0.0f}, {40.0f, 0.0f}, {80.0f, 0.0f}}});
    // The test data has no section for Pylons, so the row falls back to the kind's own key. The
    // pole count is the number of points.
    w.powerLines.push_back({.kind = "Pylons", .points = {{0.0f, 0.0f}, {40.0f, 0.0f}}});
    w.farms.push_back(square(EdgeKind::Wall, 100.0f));
    // 50 by 50 m is 0.25 ha, which one decimal writes as 0.2.
    w.farms.push_back(square(EdgeKind::None, 50.0f));
    // Half sizes of 50 and 25 make a field of 100 by 50 m, that is 0.5 ha. The crop's key is split
    // at its capitals into "Winter Wheat".
    w.fields.push_back({.crop = "WinterWheat", .x = 60.0f, .z = 60.0f, .halfLength = 50.0f, .halfWidth = 25.0f});
    w.decorProps.push_back({.id = "CivLampPost", .x = 10.0f, .z = 20.0f});
    // No id is set, so the row shows a question mark in its place, followed by width, depth and
    // eaves height.
    w.townBuildings.push_back({.x = 70.0f, .z = 80.0f, .width = 8.0f, .depth = 10.0f, .eaves = 6.0f});
    const Entity tank = unit({30.0f, 40.0f}, 1);
    house({120.0f, 140.0f});
    ASSERT_NE(tank, kNullEntity);

    // A section must show the texts in rows and none of those in absent. The absent ones hold near
    // misses, such as the pile's present amount or a thing that belongs to another section.
    struct Case {
        std::string section;
        std::vector<std::string> rows;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"Starts", {"Start 1  (12, 31)", "Start 2  ("}, {}},
        {"Supply caches", {"$4321  (100, 50)"}, {"$1234"}},
        {"Town zones", {"Millbrook  r 80 m, $25"}, {"Halt  r", "Quarter"}},
        {"Stations", {"Halt  $40, no railway", "Halt  $40"}, {}},
        {"Roads and railways", {"0  Country road, 100 m", "1  Single track, 60 m, bridged"}, {}},
        {"Lot areas", {"1  Front garden, 100 m2"}, {}},
        {"Boundaries", {"1  Hedge, 70 m, 1.2 m tall", "2  Chain link, 0 m, 2.0 m tall"}, {}},
        {"Power lines", {"1  Lattice pylons, 3 poles", "2  Pylons, 2 poles"}, {}},
        {"Farms", {"Farm 1  Stone wall, 1.0 ha", "Farm 2  Open (no boundary), 0.2 ha"}, {}},
        {"Units and structures", {"Start 2  T-80  (30, 40)"}, {"Cottage"}},
        {"Civilian buildings", {"Cottage  (120, 140)"}, {"T-80"}},
        {"Fields", {"0  Winter Wheat, 0.5 ha"}, {}},
        {"Props", {"Lamp Post  (10, 20)"}, {}},
        {"Town buildings", {"Laid out from the land use", "?  8x10 m, 6 m high  (70, 80)"}, {}},
    };
    // The tree's child window exists only after a first frame, and openOnly() reads its storage.
    frame();
    ASSERT_NE(tree(), nullptr);
    for (const Case& c : cases) {
        openOnly(c.section);
        for (const std::string& row : c.rows) EXPECT_TRUE(shows(row)) << c.section << ": " << row << "\n" << frameText;
        for (const std::string& row : c.absent) EXPECT_FALSE(shows(row)) << c.section << ": " << row;
    }
    // Only the station's own zone is left out of the count.
    EXPECT_TRUE(shows("Town zones (1)"));
    EXPECT_TRUE(shows("Stations (2)"));
    // The flag changes the note above the rows from a layout worked out from land use to a fixed
    // list; the building's own row stays the same.
    w.townBuildingsListed = true;
    openOnly("Town buildings");
    EXPECT_TRUE(shows("Town buildings (1)"));
    EXPECT_TRUE(shows("Fixed: each placed, moved and planned by hand"));
    EXPECT_TRUE(shows("?  8x10 m, 6 m high  (70, 80)"));
    EXPECT_TRUE(noImGuiError());
}

TEST_F(OutlinerPanel, PropsOnRoadTilesAreLeftOutAsTheWorldTellsThem) {
    // Tiles in a row along x, and props at fixed random offsets around them on
    // both sides of the 0.01 m a road tile's own prop stands within.
    MatchWorld& w = world();
    // A fixed seed makes the same offsets on every run, so a failure can be repeated. The unsigned
    // arithmetic wraps around by definition, which the generator relies on.
    uint32_t seed = 2024u;
    const auto draw = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly; divided by 2 to the 24th
        // they give a value from 0 up to but not including 1.
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    // The tiles stand 0.015 m apart, from x = 10.0 to 10.585, so a prop can be close to one tile
    // and too far from its neighbour.
    for (int32_t i = 0; i < 40; ++i) w.decorClearances.push_back({10.0f + 0.015f * float(i), 50.0f, 2.0f, 2.0f});
    for (int32_t i = 0; i < 400; ++i) {
        // x falls between 9.99 and 10.59 and z within 0.015 m of the row's 50.0, so the props land
        // on both sides of the 0.01 m limit.
        const float x = 10.0f + 0.6f * draw() - 0.01f, z = 50.0f + 0.03f * draw() - 0.015f;
        w.decorProps.push_back({.id = "Tree", .x = x, .z = z});
    }
    w.decorProps.push_back({.id = "Tree", .x = 10.0f, .z = 50.0f});  // a tile's own
    size_t kept = 0, onTiles = 0;
    // The expected count comes from the world's own test, so the panel is held to the same rule
    // and not to a copy of it.
    for (const MapObject& prop : w.decorProps) (w.isRoadTileProp(prop) ? onTiles : kept) += 1;
    ASSERT_GT(kept, 0u);
    // The prop added last stands exactly on a tile and counts as one, so more than one proves that
    // some of the scattered props hit a tile too.
    ASSERT_GT(onTiles, 1u);
    frame();
    EXPECT_TRUE(shows("Props (" + std::to_string(kept) + ")")) << frameText;
}

// ---------------------------------------------------------------------------
// Headers and the filter
// ---------------------------------------------------------------------------

TEST_F(OutlinerPanel, AnOpenHeaderStaysOpenWhenItsCountChanges) {
    for (int32_t i = 0; i < 3; ++i) world().farms.push_back(square(EdgeKind::Hedge, 100.0f));
    frame();
    EXPECT_TRUE(shows("Farms (3)"));
    EXPECT_FALSE(shows("Farm 1  "));  // closed at the start
    ASSERT_TRUE(clickIn(tree()->Rect(), headerId("Farms")));
    frame();
    EXPECT_TRUE(shows("Farm 3  Hedge"));
    // The header now reads "Farms (4)". If the count were part of its id, ImGui would take it for
    // a new node and draw it closed, and the row for Farm 4 would be missing.
    world().farms.push_back(square(EdgeKind::Fence, 100.0f));
    frame();
    EXPECT_TRUE(shows("Farms (4)"));
    EXPECT_TRUE(shows("Farm 4  Fence, 1.0 ha"));
}

TEST_F(OutlinerPanel, TheLongestTitleKeepsItsStateWhenTheCountGainsADigit) {
    const std::string title = "Town buildings";
    world().townBuildings.assign(9, TownBuilding{.x = 70.0f, .z = 80.0f, .width = 8.0f, .depth = 10.0f, .eaves = 6.0f});
    frame();
    ASSERT_TRUE(clickIn(tree()->Rect(), headerId(title)));
    frame();
    EXPECT_TRUE(shows(title + " (9)"));
    EXPECT_TRUE(shows("?  8x10 m, 6 m high  (70, 80)"));
    // Going from 9 to 10 makes the header's text one character longer, which must neither change
    // its id nor cut the title short.
    world().townBuildings.resize(10, world().townBuildings.front());
    frame();
    EXPECT_TRUE(shows(title + " (10)"));
    EXPECT_TRUE(shows("?  8x10 m, 6 m high  (70, 80)"));
}

TEST_F(OutlinerPanel, TheFilterMatchesRowTextsInAnyCase) {
    MatchWorld& w = world();
    w.farms.push_back(square(EdgeKind::Hedge, 100.0f));
    w.farms.push_back(square(EdgeKind::Fence, 100.0f));
    // The larger side gives 4.0 ha, which tells this hedge from the first farm. A row keeps its
    // own number under a filter: it stays Farm 3 although Farm 2 is hidden.
    w.farms.push_back(square(EdgeKind::Hedge, 200.0f));
    w.boundaries.push_back(boundary(BoundaryKind::Fence, 1.2f, {{0.0f, 0.0f}, {10.0f, 0.0f}}));
    w.boundaries.push_back(boundary(BoundaryKind::Hedge, 1.2f, {{0.0f, 0.0f}, {20.0f, 0.0f}}));

    struct Case {
        std::string filter;
        std::string section;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    const std::vector<Case> cases = {
        {"", "Farms", {"Farm 1  Hedge", "Farm 2  Fence", "Farm 3  Hedge"}, {}},
        {"hedge", "Farms", {"Farm 1  Hedge", "Farm 3  Hedge, 4.0 ha"}, {"Farm 2"}},
        {"HEDGE", "Farms", {"Farm 1  Hedge", "Farm 3  Hedge, 4.0 ha"}, {"Farm 2"}},
        {"hedge", "Boundaries", {"2  Hedge, 20 m"}, {"1  Fence"}},
        {"HEDGE", "Boundaries", {"2  Hedge, 20 m"}, {"1  Fence"}},
        // The title alone does not match: rows only.
        {"farms", "Farms", {"Farms (3)"}, {"Farm 1", "Farm 2", "Farm 3"}},
        {"no such thing", "Farms", {"Farms (3)"}, {"Farm 1", "Farm 2", "Farm 3"}},
    };
    frame();
    for (const Case& c : cases) {
        // The filter is set directly here, and the frame drawn by openOnly() applies it; typing
        // into the box has its own test.
        app->outlinerFilter = c.filter;
        openOnly(c.section);
        for (const std::string& row : c.shown) EXPECT_TRUE(shows(row)) << c.filter << ": " << row;
        for (const std::string& row : c.hidden) EXPECT_FALSE(shows(row)) << c.filter << ": " << row;
    }
    // The counts stay whole under any filter.
    EXPECT_TRUE(shows("Farms (3)"));
    EXPECT_TRUE(shows("Boundaries (2)"));
}

TEST_F(OutlinerPanel, TheFilterBoxWritesTheSharedFilter) {
    world().boundaries.push_back(boundary(BoundaryKind::Fence, 1.2f, {{0.0f, 0.0f}, {10.0f, 0.0f}}));
    world().boundaries.push_back(boundary(BoundaryKind::Hedge, 1.2f, {{0.0f, 0.0f}, {20.0f, 0.0f}}));
    frame();
    openOnly("Boundaries");
    typeInto("##filter", "HeDgE");
    // The text is kept as typed. Case is ignored in the matching, so "HeDgE" still finds the hedge
    // row.
    EXPECT_EQ(app->outlinerFilter, "HeDgE");
    EXPECT_TRUE(shows("2  Hedge"));
    EXPECT_FALSE(shows("1  Fence"));
}

// ---------------------------------------------------------------------------
// Clicks
// ---------------------------------------------------------------------------

TEST_F(OutlinerPanel, RowsOfTheSameTextStayApart) {
    const MapField wheat{.crop = "Wheat", .x = 40.0f, .z = 40.0f, .halfLength = 10.0f, .halfWidth = 10.0f};
    world().fields = {wheat, wheat};
    // The position is not part of a field's row, so apart from the leading number both rows read
    // the same. Each is 20 by 20 m, or 0.04 ha, written as 0.0.
    world().fields[1].x = 140.0f;
    frame();
    openOnly("Fields");
    const std::string rows[2] = {"0  Wheat, 0.0 ha", "1  Wheat, 0.0 ha"};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(clickRow("Fields", rows[i], i)) << i;
        EXPECT_EQ(editor().pick, (Pick{PickKind::Field, i, kNullEntity})) << i;
    }
}

TEST_F(OutlinerPanel, AClickSelectsAndADoubleClickMovesTheCameraIn) {
    world().decorProps.push_back({.id = "Tree", .x = 10.0f, .z = 10.0f});
    world().decorProps.push_back({.id = "Tree", .x = 80.0f, .z = 120.0f});
    // Starting from another tool shows that a click on a row also switches back to Select.
    chooseTool(editor(), EditorTool::Road);
    // The distance and its target are set alike so that the camera is at rest; a later change can
    // then only come from the clicks.
    app->game.camera.distance = app->game.camera.distanceTarget = 200.0f;
    frame();
    openOnly("Props");

    ASSERT_TRUE(clickRow("Props", "Tree  (80, 120)", 1));
    EXPECT_EQ(editor().tool, EditorTool::Select);
    EXPECT_EQ(editor().pick, (Pick{PickKind::Prop, 1, kNullEntity}));
    EXPECT_EQ(app->game.camera.focus, glm::vec2(80.0f, 120.0f));
    // A single click moves the focus but leaves the zoom alone.
    EXPECT_EQ(app->game.camera.distance, 200.0f);

    // A second press at once on the same spot is a double click.
    frame(GImGui->IO.MousePos, true);
    frame(GImGui->IO.MousePos, false);
    EXPECT_EQ(editor().pick, (Pick{PickKind::Prop, 1, kNullEntity}));
    EXPECT_EQ(app->game.camera.distance, 90.0f);
    // The target moves together with the distance, so the camera does not glide away from 90 in
    // later frames.
    EXPECT_EQ(app->game.camera.distanceTarget, 90.0f);
}

// ---------------------------------------------------------------------------
// Units, structures and civilian buildings
// ---------------------------------------------------------------------------

TEST_F(OutlinerPanel, PlacedAndCivilianThingsAreListedAndPickedAsTheViewPicksThem) {
    const Entity tank = unit({30.0f, 40.0f});
    const Entity depot = structure({200.0f, 60.0f}, 2);
    const Entity cottage = house({120.0f, 140.0f});
    const Entity both = house({60.0f, 200.0f});
    // With FromMap added the house belongs to two sections: it counts as the third placed thing
    // and as the second civilian building.
    world().registry.emplace<FromMap>(both);
    frame();
    openOnly("Units and structures");
    EXPECT_TRUE(shows("Units and structures (3)"));
    EXPECT_FALSE(shows("Cottage  (120, 140)"));

    struct Case {
        std::string section;
        std::string text;
        size_t      position;
        Pick        pick;
    };
    // Sorted by entity handle: the tank, the depot, then the house placed from the map.
    const std::vector<Case> cases = {
        {"Units and structures", "Start 1  T-80  (30, 40)", 0, {PickKind::Unit, 0, tank}},
        {"Units and structures", "Start 3  Supply depot  (200, 60)", 1, {PickKind::Structure, 0, depot}},
        {"Units and structures", "Start 1  Cottage  (60, 200)", 2, {PickKind::Structure, 0, both}},
    };
    for (const Case& c : cases) {
        // The pick is cleared before the click, so a selection left from the case before cannot
        // pass for a new one.
        editor().pick = Pick{};
        ASSERT_TRUE(clickRow(c.section, c.text, c.position)) << c.text;
        EXPECT_EQ(editor().pick, c.pick) << c.text;
        // The same pick a click in the 3-D view makes, so the row shows selected for it.
        EXPECT_EQ(app->game.pickAt(app->game.pickPosition(c.pick)), c.pick) << c.text;
    }

    openOnly("Civilian buildings");
    EXPECT_TRUE(shows("Civilian buildings (2)"));
    bool clicked = false;
    // The place of the cottage among the civilian rows follows the registry's view, so it is
    // looked up there and not assumed. A position that did not match the panel's would give an id
    // no row has.
    for (size_t position = 0; position < 2 && !clicked; ++position)
        if (world().registry.view<Transform, Building, Civilian>().entities()[position] == cottage) {
            ASSERT_TRUE(clickRow("Civilian buildings", "Cottage  (120, 140)", position));
            clicked = true;
        }
    // Without this check, a cottage missing from the view would skip the click unnoticed.
    ASSERT_TRUE(clicked);
    EXPECT_EQ(editor().pick, (Pick{PickKind::Structure, 0, cottage}));
    EXPECT_TRUE(shows("Cottage  (60, 200)"));
}

TEST_F(OutlinerPanel, UnitRowsReadTheTagOnlyWhenTheListHoldsIt) {
    world().tagNames = {"alpha", "bravo"};
    // The names are listed before the spawn, so "bravo" is found as index 1, as checked below.
    const Entity tank = unit({30.0f, 40.0f}, 0, "bravo");
    const Entity depot = structure({200.4f, 59.6f}, 2);
    ASSERT_EQ(world().registry.get<FromMap>(tank).tag, 1);

    struct Case {
        Entity      entity;
        int32_t     tag;
        std::string text;
    };
    const std::vector<Case> cases = {
        {tank, 1, "Start 1  T-80  tag bravo  (30, 40)"},
        {tank, 0, "Start 1  T-80  tag alpha  (30, 40)"},
        {tank, -1, "Start 1  T-80  (30, 40)"},
        {tank, 2, "Start 1  T-80  (30, 40)"},  // past the list's end
        {tank, 1 << 30, "Start 1  T-80  (30, 40)"},
        {depot, -1, "Start 3  Supply depot  (200, 60)"},
    };
    for (const Case& c : cases) {
        // The raw index is written past any lookup, which lets the cases use values the list does
        // not hold.
        world().registry.get<FromMap>(c.entity).tag = c.tag;
        EXPECT_EQ(unitRowLabel(world(), c.entity), c.text) << c.tag;
    }
    // The tank still carries the last index given to it, 1 << 30, so this frame shows that the
    // panel itself copes with such a value and leaves the tag out.
    frame();
    openOnly("Units and structures");
    EXPECT_TRUE(shows("Start 1  T-80  (30, 40)"));
    EXPECT_TRUE(noImGuiError());
}

}  // namespace
}  // namespace bkn
