// The Map panel in real UI frames without a display: what it shows, what its
// fields store, what each edit leaves for Ctrl+Z, and the picture hand-over
// from the file dialog's thread.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/ini.h"
#include "inspector_fixture.h"

namespace bkn {
namespace {

// Two skies and a weather; the map panel's look section chooses among them.
constexpr const char* kMapPanelSkies = "[Sky Clear]\nSunElevation = 30\nSunAzimuth = 120\n"
                                       "[Sky Overcast]\nSunElevation = 20\nSunAzimuth = 200\n"
                                       "[Weather Fair]\nSky = Clear\n";

// Fixture that shows the Map panel alone, in a window of its own, over data that includes skies.
// Tests change the document or the live world directly, draw a frame so the panel picks that up,
// and then read the text or click items by ID.
class MapPanel : public InspectorPanel {
protected:
    void writeData(const test::EditorData& d) override {
        // The base class writes its files first; the sky file is then added to the same folder.
        InspectorPanel::writeData(d);
        if (withSkies()) d.dir.write("data/sky.ini", kMapPanelSkies);
    }
    // A virtual switch rather than a field, so a derived fixture can leave the skies out while the
    // data is being written.
    virtual bool withSkies() const { return true; }

    // Has to be the same title that drawPanel gives to Begin. drawMapPanel adds its items to
    // whatever window is open, so the window itself is made here.
    const char* windowName() const override { return "Map"; }
    void        drawPanel() override {
        ImGui::Begin("Map");
        app->drawMapPanel();
        ImGui::End();
    }
    // Tall enough that every item of the panel can be clicked without scrolling.
    void draw() override {
        // The display is made taller than the 2300 pixel window, so the window's lower end is on
        // screen and the mouse can reach it.
        ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 2400.0f);
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(460.0f, 2300.0f));
        drawPanel();
    }

    // The live document, not a copy: tests write through it to set a case up and read it to see
    // what a field stored.
    MapDef& doc() { return editor().doc; }

    // An item of the table's row: zones under their index, stations under 100000 plus theirs.
    ImGuiID rowItem(int32_t scope, const char* label) {
        // The ID is built from the table, then the row's scope, then the label. rowItem(100000,
        // "##name") is the first station's name and can't collide with that of zone 0.
        return rowEntry(ImHashStr("points", 0, panelWindow()->ID), scope, label);
    }
    // A map zone of the live world, built with the world's own fields.
    size_t zone(const char* name, glm::vec2 centre, float radius, int32_t income = 100) {
        // Returns the index in world().towns, which is also the row's scope in the table. income
        // and baseIncome start out equal, so a test can tell whether an edit reached both.
        Town town;
        town.name = name;
        town.centre = centre;
        town.radius = radius;
        town.income = income;
        town.baseIncome = income;
        world().towns.push_back(town);
        return world().towns.size() - 1;
    }
    // Puts an 8 m square town building into the world without any zone around it and without an
    // undo step; at.y is the world's z.
    void looseBuilding(glm::vec2 at) {
        TownBuilding building;
        building.x = at.x;
        building.z = at.y;
        building.width = 8.0f;
        building.depth = 8.0f;
        world().townBuildings.push_back(building);
    }
    // Ctrl+click, the text and Enter, after a click beside the window: the mouse
    // still over a field it has just typed into does not open that field again.
    void typeNumber(ImGuiID field, const char* text) {
        closePopups();
        typeIntoSlider(field, text);
    }
    // For fields that stand directly in the window; those in the table need the ID from rowItem
    // and the other overload.
    void typeNumber(const char* label, const char* text) {
        frame();  // the window exists from its first frame
        typeNumber(itemId(label), text);
    }
    // Clicks into a text field, deletes all of its text and presses Enter.
    void clearField(ImGuiID field) {
        // A failed ASSERT leaves just this helper, and the test that called it goes on.
        ASSERT_TRUE(clickIn(panelWindow()->Rect(), field));
        ImGuiIO& io = ImGui::GetIO();
        // Ctrl+A selects the text. The keys are held for one frame and let go before the next, so
        // the field sees a whole key press.
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        io.AddKeyEvent(ImGuiKey_A, true);
        frame();
        io.AddKeyEvent(ImGuiKey_A, false);
        // Ctrl is up again before Backspace and Enter, so that they arrive as plain keys and not
        // as shortcuts.
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        frame();
        // Backspace deletes the selected text, and Enter then ends the edit, which is when the
        // field hands its value over.
        for (const ImGuiKey key : {ImGuiKey_Backspace, ImGuiKey_Enter}) {
            io.AddKeyEvent(key, true);
            frame();
            io.AddKeyEvent(key, false);
            frame();
        }
    }
};

// The same panel over data to which no sky or weather was added, for the values it falls back on.
class MapPanelWithoutSkies : public MapPanel {
protected:
    bool withSkies() const override { return false; }
};

// ---- the head: check, name, folder

TEST_F(MapPanel, CheckButtonOpensTheCheckAndAsksForARun) {
    // Starts as true so that the button has to clear it. This fixture doesn't draw the check's own
    // window, so nothing makes the run and ran stays false.
    app->mapCheck.ran = true;
    ASSERT_TRUE(clickItem("Check the map"));
    EXPECT_TRUE(app->mapCheck.windowOpen);
    EXPECT_FALSE(app->mapCheck.ran);
    EXPECT_TRUE(noImGuiError());
}

TEST_F(MapPanel, SavesToShowsTheIdOrTheNamesFolderInLowerCase) {
    struct Case {
        const char* id;
        const char* name;
        const char* shown;
    };
    // An id wins over the name and is put in lower case. From a name the spaces go too, and with
    // neither the folder is "custom". The line break in the first two makes sure that no "Save as"
    // hint follows.
    const Case cases[] = {
        {"", "Bocage run 2", "Saves to data/maps/bocagerun2\n"},
        {"", "", "Saves to data/maps/custom\n"},
        {"Hill_Two", "Anything", "Saves to data/maps/hill_two  (Save as for a copy)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().id = c.id;
        doc().name = c.name;
        frame();
        EXPECT_TRUE(shows(c.shown)) << frameText;
    }
    // The last case left an id behind, which would hide the name in the line; it is cleared so
    // that the typed name decides the folder.
    doc().id.clear();
    editor().changed = false;
    typeInto("Name", "Ost Wall");
    EXPECT_EQ(doc().name, "Ost Wall");
    EXPECT_TRUE(editor().changed);
    frame();
    EXPECT_TRUE(shows("Saves to data/maps/ostwall")) << frameText;
}

// ---- town buildings outside the zones and the district count

TEST_F(MapPanel, OutsideBuildingsCountOnlyMapZonesAsCover) {
    frame();
    EXPECT_TRUE(shows("Every town building is inside a Town zone"));
    EXPECT_TRUE(shows("None yet: the Town zone and Station tools add them"));

    // The first building is in the middle of Mill and is covered. The second will stand inside
    // Halt alone, which doesn't count.
    looseBuilding({50.0f, 50.0f});
    looseBuilding({200.0f, 200.0f});
    zone("Mill", {50.0f, 50.0f}, 30.0f);
    // A zone a station made covers nothing and is not listed.
    const size_t made = zone("Halt", {200.0f, 200.0f}, 60.0f);
    world().towns[made].fromStation = true;
    // Strictly inside: a building on the rim is outside.
    looseBuilding({80.0f, 50.0f});
    // Of the three buildings two are outside: the one in the station's zone, and the one at x 80,
    // exactly Mill's radius of 30 m from its centre at 50.
    frame();
    EXPECT_TRUE(shows("2 town buildings outside every Town zone")) << frameText;
    EXPECT_TRUE(shows("Count the districts"));
    EXPECT_FALSE(shows("Halt"));

    // Without districts the button and its result go, but the count of outside buildings stays, as
    // it doesn't depend on them.
    doc().districts = false;
    frame();
    EXPECT_TRUE(shows("2 town buildings outside every Town zone"));
    EXPECT_FALSE(shows("Count the districts"));
    EXPECT_FALSE(shows("-player match adds"));
}

TEST_F(MapPanel, DistrictCountShowsUntilTheOutsideBuildingsChange) {
    // The count is made for a match, so both players' starts are given fixed places, in opposite
    // corners away from the buildings.
    world().starts[0] = {40.0f, 40.0f};
    world().starts[1] = {216.0f, 216.0f};
    // Six buildings from x 100 to 140, each 8 m wide and 8 m from the next, so they stand wall to
    // wall.
    for (int32_t i = 0; i < 6; ++i) looseBuilding({100.0f + 8.0f * static_cast<float>(i), 128.0f});
    frame();
    EXPECT_FALSE(shows("-player match adds"));
    ASSERT_TRUE(clickItem("Count the districts"));
    frame();
    // A reference, so the checks below see the panel's state as it is then, not as it was after
    // the click.
    const MapPanelState& kept = app->mapPanel;
    // Any number from 0 up shows that a count was made. How many districts the six buildings give
    // isn't fixed by this test.
    ASSERT_GE(kept.districts, 0);
    // The number of outside buildings is kept with the result and tells the panel whether the
    // result still fits.
    EXPECT_EQ(kept.countedOutside, 6u);
    // The text is built from the kept numbers, so this checks how they are shown and not how they
    // were worked out.
    char line[96];
    std::snprintf(line, sizeof(line), "A 2-player match adds %d districts, $%d/min in all", kept.districts,
                  kept.districtIncome);
    EXPECT_TRUE(shows(line)) << frameText;

    // The seventh building no longer matches the six the count was made for, so the line is hidden
    // until the number is six again.
    looseBuilding({20.0f, 230.0f});
    frame();
    EXPECT_FALSE(shows("-player match adds")) << frameText;
    // The count itself is kept, and shows again once the number is back.
    world().townBuildings.pop_back();
    frame();
    EXPECT_TRUE(shows(line));
}

// ---- the points table

TEST_F(MapPanel, ZoneRowsEditTheZoneWithOneUndoStepEach) {
    zone("Mill", {60.0f, 60.0f}, 40.0f);
    frame();
    // A name made safe for the map file when the field is let go.
    EXPECT_TRUE(undoes([&] { typeInto(rowItem(0, "##name"), "Ost;dorf"); }));
    // Compared with what iniSafeValue makes of it, so the test doesn't fix the replacement. The
    // next line still makes sure that the semicolon is gone.
    EXPECT_EQ(world().towns[0].name, iniSafeValue("Ost;dorf"));
    EXPECT_EQ(world().towns[0].name.find(';'), std::string::npos);

    struct Case {
        const char* field;
        const char* typed;
        int32_t     income;
        float       radius;
    };
    // The cases build on each other: each expects both fields, with the untouched one as the case
    // before left it. Income is held to 0 to 2000 and radius to 15 to 300, while nan and inf leave
    // the old radius.
    const Case cases[] = {
        {"##income", "5000", 2000, 40.0f}, {"##income", "-3", 0, 40.0f},   {"##income", "250", 250, 40.0f},
        {"##radius", "nan", 250, 40.0f},   {"##radius", "inf", 250, 40.0f}, {"##radius", "1000", 250, 300.0f},
        {"##radius", "5", 250, 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        typeNumber(rowItem(0, c.field), c.typed);
        EXPECT_EQ(world().towns[0].income, c.income);
        EXPECT_FLOAT_EQ(world().towns[0].radius, c.radius);
    }
    // The last case left the radius at 15, so 120 is a real change within the range and has
    // something to undo.
    EXPECT_TRUE(undoes([&] { typeNumber(rowItem(0, "##radius"), "120"); }));
    EXPECT_TRUE(noImGuiError());
}

TEST_F(MapPanel, ZoneIncomeReachesTheSavedMapWhenBuildingsStandInIt) {
    // A zone with buildings in it is saved with the income it was built with.
    const size_t index = zone("Mill", {60.0f, 60.0f}, 40.0f, 100);
    // Marks the zone as one with buildings of some worth, which makes the save take the base
    // income.
    world().towns[index].startWorth = 5.0f;
    frame();
    EXPECT_TRUE(undoes([&] { typeNumber(rowItem(0, "##income"), "300"); }));
    // Had the field changed just the live income, the saved zone would still come out with the 100
    // it was made with.
    EXPECT_EQ(app->game.captureEditorDoc().towns.at(0).income, 300);
}

TEST_F(MapPanel, PickColumnSelectsTheRow) {
    zone("Mill", {60.0f, 60.0f}, 40.0f);
    zone("Ford", {160.0f, 60.0f}, 40.0f);
    frame();
    // The button's label is part of its ID, so an unpicked row is found under "o".
    ASSERT_TRUE(clickIn(panelWindow()->Rect(), rowItem(1, "o")));
    EXPECT_EQ(editor().pick, (Pick{PickKind::TownZone, 1, kNullEntity}));
    // The picked row shows ">" under the same scope; the other still "o".
    ASSERT_TRUE(clickIn(panelWindow()->Rect(), rowItem(1, ">")));
    // Clicking the row that is already picked keeps it picked; the button doesn't toggle.
    EXPECT_EQ(editor().pick, (Pick{PickKind::TownZone, 1, kNullEntity}));
    ASSERT_TRUE(clickIn(panelWindow()->Rect(), rowItem(0, "o")));
    EXPECT_EQ(editor().pick, (Pick{PickKind::TownZone, 0, kNullEntity}));
}

TEST_F(MapPanel, StationRowsWriteTheListBack) {
    // Goes through rebuildStations and not straight into the world's list, as a station also
    // brings a zone with it.
    app->game.rebuildStations({MapStation{.name = "Halt", .x = 128.0f, .z = 128.0f}});
    ASSERT_EQ(world().stations.size(), 1u);
    frame();
    EXPECT_FALSE(shows("None yet"));
    EXPECT_TRUE(shows("station"));
    // The scope of the first station's row: 100000 plus index 0.
    const int32_t row = 100000;

    EXPECT_TRUE(undoes([&] { typeInto(rowItem(row, "##income"), "250000"); }));
    // Stations have a higher limit than zones: 250000 is cut to 100000. The value is read from
    // listStations, the list that an edit writes back.
    EXPECT_EQ(app->game.listStations()[0].income, 100000);
    EXPECT_TRUE(undoes([&] { typeInto(rowItem(row, "##name"), "Nord;bahnhof"); }));
    EXPECT_EQ(app->game.listStations()[0].name, iniSafeValue("Nord;bahnhof"));

    // A name cleared to nothing keeps the old one and takes no undo step.
    const size_t before = undos();
    clearField(rowItem(row, "##name"));
    // The empty text is refused when the field is let go, so the last good name is still there.
    EXPECT_EQ(app->game.listStations()[0].name, iniSafeValue("Nord;bahnhof"));
    EXPECT_EQ(undos(), before);

    ASSERT_TRUE(clickIn(panelWindow()->Rect(), rowItem(row, "o")));
    // The pick holds the station's own index, 0, and not the 100000 that is used for the row's ID.
    EXPECT_EQ(editor().pick, (Pick{PickKind::Station, 0, kNullEntity}));
    EXPECT_TRUE(noImGuiError());
}

// ---- the look

TEST_F(MapPanel, WeatherComboListsTheDataAndDefault) {
    frame();
    // A map without a weather of its own uses the first one in the data, and the preview names it.
    EXPECT_TRUE(shows("(the first: Fair)")) << frameText;
    editor().changed = false;
    // The entries have a scope each, so Fair is looked up under its place in the list. "(default)"
    // below stands outside the list and needs no scope.
    ASSERT_TRUE(chooseInCombo("Weather", [](ImGuiID popup) { return rowEntry(popup, 0, "Fair"); }));
    EXPECT_EQ(doc().weather, "Fair");
    EXPECT_TRUE(editor().changed);
    ASSERT_TRUE(chooseInCombo("Weather", "(default)"));
    // The default is stored as an empty name, so the map goes on following the data.
    EXPECT_EQ(doc().weather, "");
}

TEST_F(MapPanelWithoutSkies, WeatherPreviewNamesNoneWithoutWeathers) {
    frame();
    // With no weathers in the data there is no first one to name, and the preview has to say so
    // instead of reading an empty list.
    EXPECT_TRUE(shows("(the first: none)")) << frameText;
}

TEST_F(MapPanel, LightClearsTheSkyAndTheSkyLeavesTheLight) {
    // Overcast is the second sky in the data, hence scope 1. The light is still at its Day value,
    // which choosing a sky doesn't touch.
    ASSERT_TRUE(chooseInCombo("Sky", [](ImGuiID popup) { return rowEntry(popup, 1, "Overcast"); }));
    EXPECT_EQ(doc().sky, "Overcast");
    EXPECT_EQ(doc().light, MapLight::Day);

    ASSERT_TRUE(chooseInCombo("Light", [](ImGuiID popup) { return rowEntry(popup, 1, "Dusk"); }));
    EXPECT_EQ(doc().light, MapLight::Dusk);
    // Choosing a light empties the sky, so the map's own sky can't stand in its way.
    EXPECT_EQ(doc().sky, "");

    ASSERT_TRUE(chooseInCombo("Sky", [](ImGuiID popup) { return rowEntry(popup, 0, "Clear"); }));
    EXPECT_EQ(doc().sky, "Clear");
    // The other direction does nothing of the kind: Dusk is still set after a sky is chosen, so
    // the order of the two choices matters.
    EXPECT_EQ(doc().light, MapLight::Dusk);
    ASSERT_TRUE(chooseInCombo("Sky", "(the weather's)"));
    // Going back to the weather's sky is stored as an empty name.
    EXPECT_EQ(doc().sky, "");
}

TEST_F(MapPanel, OwnSunTakesTheResolvedSkysSunAndGivesItBack) {
    // The document names no sky, so the sun has to come by way of the weather: Fair uses Clear,
    // which has 30 and 120. Overcast would give 20 and 200.
    doc().weather = "Fair";
    ASSERT_TRUE(clickItem("Own sun position"));
    EXPECT_FLOAT_EQ(doc().sunElevation, 30.0f);
    EXPECT_FLOAT_EQ(doc().sunBearing, 120.0f);
    EXPECT_TRUE(editor().changed);

    struct Case {
        const char* slider;
        const char* typed;
        float       elevation;
        float       bearing;
    };
    // Values carry over from case to case. nan and inf are ignored, -5 is raised to the lowest
    // height of 2, and a bearing of 400 is held at 360, not turned round to 40.
    const Case cases[] = {
        {"Sun height", "60", 60.0f, 120.0f},  {"Sun height", "nan", 60.0f, 120.0f}, {"Sun height", "-5", 2.0f, 120.0f},
        {"Sun bearing", "inf", 2.0f, 120.0f}, {"Sun bearing", "400", 2.0f, 360.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " " + c.typed);
        typeNumber(c.slider, c.typed);
        EXPECT_FLOAT_EQ(doc().sunElevation, c.elevation);
        EXPECT_FLOAT_EQ(doc().sunBearing, c.bearing);
    }

    ASSERT_TRUE(clickItem("Own sun position"));
    // -1 in both fields means that the map has no sun of its own, so the sky's applies again.
    EXPECT_FLOAT_EQ(doc().sunElevation, -1.0f);
    EXPECT_FLOAT_EQ(doc().sunBearing, -1.0f);
    frame();
    EXPECT_FALSE(shows("Sun height"));
}

TEST_F(MapPanelWithoutSkies, OwnSunWithoutAnySkyStartsAt45And300) {
    // With no sky to copy from, the panel starts from fixed values, so the sliders begin inside
    // their range and not at -1.
    ASSERT_TRUE(clickItem("Own sun position"));
    EXPECT_FLOAT_EQ(doc().sunElevation, 45.0f);
    EXPECT_FLOAT_EQ(doc().sunBearing, 300.0f);
    ASSERT_TRUE(clickItem("Own sun position"));
    EXPECT_FLOAT_EQ(doc().sunElevation, -1.0f);
    EXPECT_FLOAT_EQ(doc().sunBearing, -1.0f);
}

TEST_F(MapPanel, OwnShorelineCopiesTheDataAndTheViewFollows) {
    // The shoreline values from the data, which the map uses as long as it has none of its own.
    const ShoreSettings& shore = rules().shore;
    ASSERT_TRUE(clickItem("Own shoreline look"));
    // The order of the document's four shore values: index 0 is the foam's depth and index 2 the
    // wet band, which the two edits below rely on.
    const float expected[4] = {shore.FoamDepth, shore.FoamOpacity, shore.WetBand, shore.WetDarken};
    for (int32_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(doc().shore[k], expected[k]) << k;

    typeNumber("Wet band", "2.5");
    EXPECT_FLOAT_EQ(doc().shore[2], 2.5f);
    typeNumber("Foam reach", "nan");
    // nan is refused, so the value copied from the data is still there.
    EXPECT_FLOAT_EQ(doc().shore[0], shore.FoamDepth);
    // applySky has put the new look on the view at once.
    EXPECT_FLOAT_EQ(app->game.renderer.shore[2], 2.5f);

    ASSERT_TRUE(clickItem("Own shoreline look"));
    // All four go back to -1, meaning not set, and the view has to return to the data's wet band
    // at once.
    for (int32_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(doc().shore[k], -1.0f) << k;
    EXPECT_FLOAT_EQ(app->game.renderer.shore[2], shore.WetBand);
}

// ---- bridges, water, lists, summary

TEST_F(MapPanel, BridgeButtonsSetEveryRoadAndTakeAnUndoStep) {
    // With no bridges at all the press still takes a step and marks the map.
    frame();
    EXPECT_TRUE(shows("0 of 0 bridged roads' bridges can be brought down"));
    editor().changed = false;
    // Counted by hand here, since without a road there is no change in the world that an undo
    // could be checked by.
    const size_t before = undos();
    ASSERT_TRUE(clickItem("All can fall"));
    EXPECT_EQ(undos(), before + 1);
    EXPECT_TRUE(editor().changed);

    RoadPath road;
    road.points = {{20.0f, 100.0f}, {220.0f, 100.0f}};
    // One bridge span, from 80 to 120 m along the road. The rail and the fixed road below are
    // copies and so have it too.
    road.spans = {SpanProfile{.from = 80.0f, .to = 120.0f}};
    world().roads.push_back(road);
    RoadPath rail = road;
    // A bridged railway, which the count leaves out.
    rail.kind = RoadKind::Rail;
    world().roads.push_back(rail);
    road.points = {{20.0f, 200.0f}, {220.0f, 200.0f}};
    // The same variable is used again for a third line that already can't be brought down.
    road.fixed = true;
    world().roads.push_back(road);
    RoadPath plain;
    plain.points = {{20.0f, 20.0f}, {220.0f, 20.0f}};
    world().roads.push_back(plain);
    frame();
    // Two roads have bridges and one of them is fixed, hence 1 of 2. The railway isn't counted,
    // and the plain road has no span.
    EXPECT_TRUE(shows("1 of 2 bridged roads' bridges can be brought down")) << frameText;

    // The ASSERT sits in a lambda without a result, as the macro needs; on failure it leaves the
    // lambda, not the test.
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("None can fall")); }));
    // The flag is written on every entry, the railway and the road without a bridge included,
    // though the count shows neither.
    for (const RoadPath& r : world().roads) EXPECT_TRUE(r.fixed);
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("All can fall")); }));
    for (const RoadPath& r : world().roads) EXPECT_FALSE(r.fixed);
}

TEST_F(MapPanel, WaterStepIsHeldAndKeptAcrossMaps) {
    struct Case {
        const char* typed;
        float       step;
    };
    // The step is held between 0.1 and 10 m. nan keeps the 2.5 from the case before, and the last
    // case leaves 3 for the checks after the loop.
    const Case cases[] = {{"2.5", 2.5f}, {"nan", 2.5f}, {"50", 10.0f}, {"0", 0.1f}, {"3", 3.0f}};
    for (const Case& c : cases) {
        typeNumber("By", c.typed);
        EXPECT_FLOAT_EQ(app->mapPanel.waterStep, c.step) << c.typed;
    }
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("Raise the water")); }));
    EXPECT_TRUE(undoes([&] { ASSERT_TRUE(clickItem("Lower the water")); }));
    app->game.openEditor(nullptr, 512);
    frame();
    // The step belongs to the panel's state and not to the document, so a new map of another size
    // doesn't reset it.
    EXPECT_FLOAT_EQ(app->mapPanel.waterStep, 3.0f);
}

TEST_F(MapPanel, ListTicksSetTheDocument) {
    struct Case {
        const char* label;
        // A pointer to the member, so one loop can test ticks that differ only in the field they
        // set.
        bool MapDef::*field;
    };
    const Case cases[] = {{"Hidden (work in progress)", &MapDef::hidden},
                          {"Default (behind the menu)", &MapDef::defaultMap},
                          {"Add districts at load", &MapDef::districts}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Tested against the value before the click, so the cases hold whatever a new map starts
        // with.
        const bool was = doc().*c.field;
        editor().changed = false;
        ASSERT_TRUE(clickItem(c.label));
        EXPECT_EQ(doc().*c.field, !was);
        EXPECT_TRUE(editor().changed);
    }
}

TEST_F(MapPanel, AboutSumsUpTheMap) {
    frame();
    char line[64];
    // A square map is given by one number. The starts are read from the world, so the test doesn't
    // depend on how many a new map has.
    std::snprintf(line, sizeof(line), "256 m across, %d starts", world().seatsInPlay());
    EXPECT_TRUE(shows(line)) << frameText;
    // A new map comes with its starts' supply caches.
    int32_t caches = 0;
    // Counted and not written as a number, since how many caches a start gets isn't this test's
    // concern.
    registry().view<SupplyPile>().each([&](const Entity) { ++caches; });
    std::snprintf(line, sizeof(line), "%d caches, 0 roads, 0 farms", caches);
    EXPECT_TRUE(shows(line));
    EXPECT_TRUE(shows("0 civilian buildings, 0 town buildings"));
    EXPECT_FALSE(shows("Aerial photo"));

    cache({100.0f, 100.0f});
    house({150.0f, 150.0f}, 0.0f);
    looseBuilding({30.0f, 30.0f});
    // A field of three corners. The line keeps its plural for a single one, so the text is "1
    // farms".
    world().farms.push_back(MapFarm{EdgeKind::Hedge, {{40.0f, 40.0f}, {90.0f, 40.0f}, {90.0f, 90.0f}}});
    doc().aerial = "photo.jpg";
    doc().aerialCover = 3.0f;
    frame();
    std::snprintf(line, sizeof(line), "%d caches, 0 roads, 1 farms", caches + 1);
    EXPECT_TRUE(shows(line)) << frameText;
    EXPECT_TRUE(shows("1 civilian buildings, 1 town buildings"));
    EXPECT_TRUE(shows("Aerial photo, 3 map widths across"));

    // Two different sides switch the text from "across" to "512 x 256 m". The starts are asked for
    // again because the resize may change them.
    app->game.resizeMap(512, 256, 0, 0);
    frame();
    std::snprintf(line, sizeof(line), "512 x 256 m, %d starts", world().seatsInPlay());
    EXPECT_TRUE(shows(line)) << frameText;
}

// ---- the loading picture

// The dialog's answer from a thread of its own, as SDL may give it.
void answerFromAnotherThread(MapEditorApp& app, const std::vector<const char*>* list) {
    // The callback gets the app as a plain pointer, and the list as an array ended by a null
    // entry, or null when the dialog failed.
    std::thread dialog([&] { onLoadingPicturePicked(&app, list != nullptr ? list->data() : nullptr, 0); });
    // Waits for the thread, as it refers to this function's arguments. The answer is therefore
    // complete when the test goes on.
    dialog.join();
}

TEST_F(MapPanel, PickedPictureArrivesOnTheNextFrame) {
    frame();
    EXPECT_TRUE(shows("None: the loading screen shows the map"));
    const std::vector<const char*> first = {"/home/me/shots/first.png", nullptr};
    // Two files in one answer: the first is the one taken. The backslashes matter below, where the
    // name has to be split from a Windows path.
    const std::vector<const char*> second = {"C:\\shots\\Dawn.jpg", "/other.png", nullptr};
    answerFromAnotherThread(*app, &first);
    answerFromAnotherThread(*app, &second);
    // Nothing changes until a frame of the panel takes it; the later pick wins.
    EXPECT_EQ(doc().picture, "");
    editor().changed = false;
    frame();
    // The whole path is stored, and the map is marked as changed by the frame that took the pick,
    // not by the callback.
    EXPECT_EQ(doc().picture, "C:\\shots\\Dawn.jpg");
    EXPECT_TRUE(editor().changed);
    // Taking the pick lowers the flag, so later frames don't store the same picture again.
    EXPECT_FALSE(app->picturePicked);
    frame();
    // The panel shows the file name alone, so both kinds of slash have to count as separators on
    // whatever system this runs.
    EXPECT_TRUE(shows("Dawn.jpg\n")) << frameText;
    EXPECT_FALSE(shows("shots"));

    // A cancelled dialog (an empty list) and a failed one (no list) change nothing.
    const std::vector<const char*> cancelled = {nullptr};
    answerFromAnotherThread(*app, &cancelled);
    answerFromAnotherThread(*app, nullptr);
    // Neither answer raises the flag, so the next frame has nothing to take and the earlier
    // picture stays.
    EXPECT_FALSE(app->picturePicked);
    frame();
    EXPECT_EQ(doc().picture, "C:\\shots\\Dawn.jpg");

    editor().changed = false;
    ASSERT_TRUE(clickItem("None"));
    EXPECT_EQ(doc().picture, "");
    EXPECT_TRUE(editor().changed);
    editor().changed = false;
    ASSERT_TRUE(clickItem("None"));
    // With no picture left there is nothing to clear, so the second press must not mark the map as
    // changed.
    EXPECT_FALSE(editor().changed);
    EXPECT_TRUE(noImGuiError());
}

}  // namespace
}  // namespace bkn
