// The Tool settings sections of the placing, drawing and measuring tools,
// drawn and clicked in real UI frames without a window.

#include "editor/app/editor_app.h"
#include "editor/app/tool_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/tools/editor_fixture.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

// Street lights, power lines, armed and unarmed units (one of them flies) and
// sounds, some of them for ambience areas.
constexpr const char* kSectionsModels = "[Model HQ]\n[Model Lamp]\n[Model Pole]\n";
// Two kinds of each, with names that differ from the ids in brackets, so a test can tell the name
// a combo shows from the id the editor stores: "Lanterns" is listed, "Lantern" is kept. The order
// matters too, because the tests pick Lantern and Lattice as row 1.
constexpr const char* kSectionsPrefabs =
    "[StreetLight Town]\nName = Town street lamps\nModel = Lamp\n"
    "[StreetLight Lantern]\nName = Lanterns\nModel = Lamp\nSpacing = 20\n"
    "[PowerLine WoodPole]\nName = Wooden poles\nModel = Pole\nSpan = 40\n"
    "[PowerLine Lattice]\nName = Lattice pylons\nModel = Pole\n";
constexpr const char* kSectionsWeapons = "[Weapon Cannon]\nRange = 70\n[Weapon Rockets]\nRange = 40\n";
// One unit for each way through the Measure filter: T72B and BMP2 have a weapon and stay on the
// ground, Truck has no weapon, and Hind is armed but flies. Changing a Weapon or Air line here
// changes the lists that the Measure tests expect.
constexpr const char* kSectionsUnits =
    "[Unit T72B]\nName = T-72B\nModel = HQ\nWeapon = Cannon\nSight = 55\n"
    "[Unit Truck]\nName = Truck\nModel = HQ\n"
    "[Unit Hind]\nName = Hind\nModel = HQ\nAir = yes\nWeapon = Rockets\n"
    "[Unit BMP2]\nName = BMP-2\nModel = HQ\nWeapon = Cannon\n";
// Only AmbienceStream and AmbienceBirds start with the exact prefix. Explosion lacks it and
// ambienceWind has it with a small a, so both have to be left out. Stream stands before Birds to
// show that file order is kept and nothing is sorted.
constexpr const char* kSectionsSounds =
    "[Sound AmbienceStream]\nFile = stream.ogg\n[Sound Explosion]\nFile = bang.ogg\n"
    "[Sound ambienceWind]\nFile = wind.ogg\n[Sound AmbienceBirds]\nFile = birds.ogg\n";

// Writes the ini and an empty file for every File it names, so that no entry points at a missing
// file. A sound added to kSectionsSounds needs its file name added to the loop as well.
void writeSectionsSoundFiles(const test::EditorData& data) {
    data.dir.write("data/sounds.ini", kSectionsSounds);
    for (const char* file : {"stream.ogg", "bang.ogg", "wind.ogg", "birds.ogg"})
        data.dir.write(std::string("data/") + file, "");
}

// The test data with the sections above, and the editor open on a new 256 m map.
class SettingsSections : public UiFrameTest {
protected:
    // The order counts: the ini files have to be on disk before Rules::loadAll reads them, and the
    // rules have to be loaded before the editor opens a map with them. The asserts stop a test
    // here, since world() dereferences a pointer that must not be null.
    void SetUp() override {
        UiFrameTest::SetUp();
        data.dir.write("data/models.ini", kSectionsModels);
        data.dir.write("data/prefabs.ini", kSectionsPrefabs);
        data.dir.write("data/weapons.ini", kSectionsWeapons);
        data.dir.write("data/units.ini", kSectionsUnits);
        writeSectionsSoundFiles(data);
        ASSERT_TRUE(Rules::loadAll(rules(), data.data, data.error)) << data.error;
        app->game.openEditor(nullptr, 256);
        ASSERT_NE(app->game.world, nullptr);
    }

    // ImGui applies the next position and size to the window begun after them, so both calls come
    // before drawToolSettings. The fixed place and size keep the layout the same from run to run
    // for the clicks.
    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(360.0f, 700.0f));
        app->drawToolSettings();
    }

    EditorState& editor() { return app->game.editor; }
    MatchWorld&  world() { return *app->game.world; }

    // ImGui knows a window only once it has been begun, so this is null until the first frame has
    // been drawn.
    ImGuiWindow* settingsWindow() { return ImGui::FindWindowByName("Tool settings"); }
    ImGuiWindow* panelWindow() override { return settingsWindow(); }

    test::EditorData data;
};

// ---- Start and Supply cache

TEST_F(SettingsSections, StartChoiceIsHeldAndNoMoreThanEightAreOffered) {
    // chosen is written to the editor before the frame and held is what the frame leaves there.
    // The index counts from 0 and the labels from 1, so with 3 starts index 3 is "Add start 4". A
    // chosen 12 is therefore pulled back to 3 there, but to 7 on a map with 8 starts, where none
    // can be added.
    struct Case {
        int32_t     players;
        int32_t     chosen;
        int32_t     held;
        const char* count;
        const char* lastItem;
        const char* missing;
    };
    const Case cases[] = {
        {8, 12, 7, "The map has 8 starts (2 to 8)", "Start 7", "Add start"},
        {3, 12, 3, "The map has 3 starts (2 to 8)", "Add start 4", "Start 5"},
    };
    for (const Case& c : cases) {
        world().playerCount = c.players;
        editor().tool = EditorTool::Start;
        editor().chosenStart = c.chosen;
        // Drawing the section is what pulls the index back, so the held value can be read only
        // after a frame.
        frame();
        EXPECT_EQ(editor().chosenStart, c.held) << c.players;
        EXPECT_TRUE(shows(c.count)) << frameText;
        ASSERT_TRUE(openCombo("Start")) << c.players;
        EXPECT_TRUE(shows(c.lastItem)) << frameText;
        EXPECT_FALSE(shows(c.missing)) << frameText;
        // An open popup would still be there for the next case, whose openCombo expects to start
        // from a closed one.
        closePopups();
    }
    // Choosing the one beyond the starts.
    ASSERT_TRUE(chooseInCombo("Start", "Add start 4"));
    EXPECT_EQ(editor().chosenStart, 3);
    EXPECT_TRUE(noImGuiError());
}

// Typed numbers are held to 500 at the low end and 200000 at the high end: 150 becomes 500, 999999
// becomes 200000, and 12345 lies between them and stays as typed.
TEST_F(SettingsSections, SuppliesTypedOutsideTheirRangeAreHeld) {
    struct Case {
        const char* typed;
        int32_t     supplies;
    };
    const Case cases[] = {{"150", 500}, {"999999", 200000}, {"12345", 12345}};
    editor().tool = EditorTool::SupplyCache;
    frame();
    for (const Case& c : cases) {
        typeInto("Supplies", c.typed);
        EXPECT_EQ(editor().cacheSupplies, c.supplies) << c.typed;
    }
    // The preset button writes its amount straight into the same field, replacing the 12345 left
    // by the last case.
    ASSERT_TRUE(clickItem("25k"));
    EXPECT_EQ(editor().cacheSupplies, 25000);
    EXPECT_TRUE(noImGuiError());
}

// ---- Boundary

TEST_F(SettingsSections, BoundaryHeightFollowsOnlyAChangeOfKind) {
    editor().tool = EditorTool::Boundary;
    editor().boundaryKind = 1;  // a fence
    editor().boundaryHeight = 3.0f;
    // Picks the kind that is already set. The height of 3 m differs from what a fresh choice might
    // bring, so it shows that choosing the same row again leaves a height set by the user alone.
    ASSERT_TRUE(chooseInCombo("Kind", [](ImGuiID popup) { return rowEntry(popup, 1, "Fence"); }));
    EXPECT_FLOAT_EQ(editor().boundaryHeight, 3.0f);
    EXPECT_TRUE(shows("Drawing only: units pass through. (Chain link stops infantry.)")) << frameText;
    // The row number is also the kind's number, so row 4 stores kind 4. This is a real change of
    // kind, and the height goes from 3 m to the 2.4 m of a chain link fence.
    ASSERT_TRUE(chooseInCombo("Kind", [](ImGuiID popup) { return rowEntry(popup, 4, "Chain link"); }));
    EXPECT_EQ(editor().boundaryKind, 4);
    EXPECT_FLOAT_EQ(editor().boundaryHeight, 2.4f);
    EXPECT_TRUE(shows("Chain link stops infantry")) << frameText;

    // Nothing generated round the view centre: it says so and takes no snapshot.
    const size_t undos = editor().undoList.size();
    ASSERT_TRUE(clickItem("Bake them round the view centre"));
    EXPECT_EQ(app->game.toastText, "No generated hedges, fences or walls there");
    EXPECT_EQ(editor().undoList.size(), undos);

    // One lot's hedge within the radius of the view centre is baked in one step.
    app->game.camera.focus = {100.0f, 100.0f};
    // The segment runs from (110, 110) to (140, 110). Its near end is about 14 m from the view
    // centre and its far end about 41 m, so a lot that only partly lies within the 30 m is still
    // taken.
    editor().bakeBoundaryRadius = 30.0f;
    app->game.townBuild.lotBoundarySegments = {{7, 0, 1.2f, 110.0f, 110.0f, 140.0f, 110.0f}};
    ASSERT_TRUE(clickItem("Bake them round the view centre"));
    EXPECT_EQ(app->game.toastText, "1 boundary from 1 lot is a drawn one now");
    EXPECT_EQ(editor().undoList.size(), undos + 1);
    ASSERT_EQ(world().boundaries.size(), 1u);
    EXPECT_TRUE(noImGuiError());
}

// ---- Road and Railway

TEST_F(SettingsSections, RoadKindComboOffersTheToolsRows) {
    // kind and lanes go to roadKind and roadVariant, which together pick a row. Both tools share
    // these two fields, so each case sets them along with the tool.
    struct Case {
        EditorTool  tool;
        int32_t     kind, lanes;
        const char* preview;
        const char* listed;
        const char* notListed;
    };
    // The pair 6 and 4 matches no row, so the preview is "?", while 6 and 2 would be "One-way, 2
    // lanes". The last column names a row that belongs to the other tool and must not be offered.
    const Case cases[] = {
        {EditorTool::Road, 6, 4, "?", "Roundabout (centre, then edge)", "Single track"},
        {EditorTool::Road, 0, 0, "Country road", "One-way, 2 lanes", "Electrified double track"},
        {EditorTool::Railway, 2, 0, "Single track", "Electrified double track", "Country road"},
    };
    for (const Case& c : cases) {
        editor().tool = c.tool;
        editor().roadKind = c.kind;
        editor().roadVariant = c.lanes;
        frame();
        // The frame's text puts a combo's preview in braces. Looking for the name with the closing
        // brace finds the preview and not some other text with the same words.
        EXPECT_TRUE(shows(std::string(c.preview) + " }")) << frameText;
        ASSERT_TRUE(openCombo("Kind"));
        EXPECT_TRUE(shows(c.listed)) << frameText;
        EXPECT_FALSE(shows(c.notListed)) << frameText;
        closePopups();
    }
    // Railways have no street lights; roads have them.
    editor().tool = EditorTool::Railway;
    frame();
    EXPECT_FALSE(shows("Street lights"));
    editor().tool = EditorTool::Road;
    // One choice has to set both fields: the row is picked by its label and gives kind 6 with
    // variant 2.
    ASSERT_TRUE(chooseInCombo("Kind", "One-way, 2 lanes"));
    EXPECT_EQ(editor().roadKind, 6);
    EXPECT_EQ(editor().roadVariant, 2);
    EXPECT_TRUE(shows("Street lights"));
    EXPECT_TRUE(noImGuiError());
}

TEST_F(SettingsSections, RampLengthShownForARaisedLine) {
    struct Case {
        EditorTool  tool;
        int32_t     height;
        const char* ramps;  // empty: none shown
    };
    // 6 m up: 6 / 0.1 x 1.15 for a road, 6 / 0.04 x 1.15 (172.5, a hair under in floats) for a railway.
    const Case cases[] = {
        {EditorTool::Road, 0, ""},
        {EditorTool::Road, 1, "Ramps of about 69 m at the ends"},
        {EditorTool::Railway, 2, "Ramps of about 172 m at the ends"},
    };
    for (const Case& c : cases) {
        editor().tool = c.tool;
        // The kind is set to suit the tool, 2 for the railway and 0 for the road, because the
        // field is shared and would otherwise keep the value of the case before.
        editor().roadKind = c.tool == EditorTool::Railway ? 2 : 0;
        editor().roadHeight = c.height;
        // The deck is 6 m in every case, also in the one on the ground. So it is roadHeight 0 that
        // hides the ramp text and the deck field there, not a deck of no height.
        editor().deckHeight = 6.0f;
        frame();
        if (c.ramps[0] == '\0') {
            EXPECT_FALSE(shows("Ramps of about")) << frameText;
            EXPECT_FALSE(shows("Deck")) << frameText;
        } else {
            EXPECT_TRUE(shows(c.ramps)) << frameText;
        }
    }
}

TEST_F(SettingsSections, StreetLightsComboChoosesAKindOrNone) {
    editor().tool = EditorTool::Road;
    // Rows are counted without "None": Town is 0 and Lantern is 1. The row shows the prefab's
    // name, while the field gets its id. "None" is picked by its label and stores an empty string.
    ASSERT_TRUE(chooseInCombo("Street lights", [](ImGuiID popup) { return rowEntry(popup, 1, "Lanterns"); }));
    EXPECT_EQ(editor().streetLights, "Lantern");
    EXPECT_TRUE(shows("Lanterns }")) << frameText;
    ASSERT_TRUE(chooseInCombo("Street lights", "None"));
    EXPECT_EQ(editor().streetLights, "");
    EXPECT_TRUE(shows("None }")) << frameText;
}

TEST_F(SettingsSections, EveryStreetLitOnlyWithAKnownKind) {
    struct Case {
        const char* lights;
        bool        button;
    };
    // No lights and an id without a prefab both hide the button, as there is nothing to give the
    // streets. "town" finds [StreetLight Town] although its case differs, so the button shows.
    const Case cases[] = {{"", false}, {"Floodlight", false}, {"town", true}};
    editor().tool = EditorTool::Road;
    for (const Case& c : cases) {
        editor().streetLights = c.lights;
        frame();
        EXPECT_EQ(shows("Give every street these lights"), c.button) << c.lights;
    }
}

TEST_F(SettingsSections, EveryStreetLitIsOneUndoStepAndLeavesOtherRoads) {
    // Straight parallel roads, each at its own z and 40 m from the next, so that none of them meet
    // and their order is easy to follow in the checks.
    const auto road = [](RoadKind kind, float z, const char* lights) {
        RoadPath r;
        r.kind = kind;
        r.points = {{20.0f, z}, {200.0f, z}};
        r.lights = lights;
        return r;
    };
    // The roads come in through a captured and reloaded document, so the editor builds them by its
    // own loading path. The count is asserted afterwards because the checks below index roads 0 to
    // 3.
    MapDef map = app->game.captureEditorDoc();
    map.roadPaths = {road(RoadKind::Street, 40.0f, ""), road(RoadKind::Country, 80.0f, "Lantern"),
                     road(RoadKind::Street, 120.0f, "Lantern"), road(RoadKind::Dual, 160.0f, "")};
    app->game.loadEditorDoc(map);
    ASSERT_EQ(world().roads.size(), 4u);
    editor().tool = EditorTool::Road;
    editor().streetLights = "town";  // found whatever its letter case; the kind's own id is written
    frame();
    const std::filesystem::path scratch = data.dir.path() / "scratch";
    // An ASSERT inside a lambda returns from the lambda only, and needs it to return void. A
    // failed click is still recorded as a failure of the test.
    const auto light = [&] { ASSERT_TRUE(clickItem("Give every street these lights")); };
    // The roads are read after this call and are still expected to be lit, so the helper has to
    // leave the edit in place once it has tried the undo.
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch, light));
    const std::vector<std::string> lights = {world().roads[0].lights, world().roads[1].lights,
                                             world().roads[2].lights, world().roads[3].lights};
    // Both Street roads get "Town": the first had no lights, the third loses its "Lantern". The
    // Country road keeps "Lantern" and the Dual one stays unlit, so the kind of road decides and
    // not whether it already had lights.
    EXPECT_EQ(lights, (std::vector<std::string>{"Town", "Lantern", "Town", ""}));
    EXPECT_TRUE(noImGuiError());
}

// ---- Power line, Measure and Ambience

TEST_F(SettingsSections, PowerLineKindChosenByName) {
    editor().tool = EditorTool::PowerLine;
    ASSERT_TRUE(openCombo("Kind"));
    EXPECT_TRUE(shows("Wooden poles") && shows("Lattice pylons")) << frameText;
    closePopups();
    // The row is found by its number and shown name, and the field gets the id, "Lattice".
    ASSERT_TRUE(chooseInCombo("Kind", [](ImGuiID popup) { return rowEntry(popup, 1, "Lattice pylons"); }));
    EXPECT_EQ(editor().powerLineKind, "Lattice");
    EXPECT_TRUE(shows("Each click stands one; Backspace takes the last back")) << frameText;
}

// Checks the list itself, with no editor or frames, so only the two ini files it depends on are
// written. Truck drops out for want of a weapon and Hind because it flies; the other two keep
// their file order.
TEST(SettingsChoices, MeasureOffersArmedTypesThatDoNotFly) {
    test::EditorData data;
    data.dir.write("data/weapons.ini", kSectionsWeapons);
    data.dir.write("data/units.ini", kSectionsUnits);
    ASSERT_TRUE(Rules::loadAll(rules(), data.data, data.error)) << data.error;
    std::vector<std::string> ids;
    for (const UnitDef* unit : measureUnitChoices(rules())) ids.push_back(unit->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"T72B", "BMP2"}));
}

TEST(SettingsChoices, AmbienceOffersTheSoundsNamedForIt) {
    test::EditorData data;
    writeSectionsSoundFiles(data);
    ASSERT_TRUE(Rules::loadAll(rules(), data.data, data.error)) << data.error;
    std::vector<std::string> ids;
    for (const SoundDef* sound : ambienceSoundChoices(rules())) ids.push_back(sound->id);
    // The prefix is matched in its own letter case.
    EXPECT_EQ(ids, (std::vector<std::string>{"AmbienceStream", "AmbienceBirds"}));
}

TEST_F(SettingsSections, MeasureComboListsArmedGroundTypesByName) {
    editor().tool = EditorTool::Measure;
    ASSERT_TRUE(openCombo("Ranges of"));
    EXPECT_TRUE(shows("T-72B") && shows("BMP-2")) << frameText;
    EXPECT_FALSE(shows("Hind") || shows("Truck")) << frameText;
    closePopups();
    // ImGui does not draw what follows "##" but hashes it into the item's id. The unit id there
    // keeps two types with the same name apart, and the label has to be given in full to find the
    // row.
    ASSERT_TRUE(chooseInCombo("Ranges of", "BMP-2##BMP2"));
    EXPECT_EQ(editor().measureUnit, "BMP2");
    EXPECT_TRUE(noImGuiError());
}

TEST_F(SettingsSections, AmbienceComboChoosesASound) {
    editor().tool = EditorTool::Ambience;
    // Sounds are listed by id, so the label clicked and the value stored are the same text.
    ASSERT_TRUE(chooseInCombo("Sound", "AmbienceBirds"));
    EXPECT_EQ(editor().ambienceSound, "AmbienceBirds");
    ASSERT_TRUE(openCombo("Sound"));
    EXPECT_FALSE(shows("Explosion") || shows("ambienceWind")) << frameText;
}

// ---- drawn points

TEST_F(SettingsSections, FinishHandsTheDrawnPointsOver) {
    editor().tool = EditorTool::Road;
    // One point is too few for a road: finishing drops it.
    editor().drawPoints = {{50.0f, 50.0f}};
    // The count is taken before the click and compared after it, so the test holds whatever number
    // of roads the map starts with.
    const size_t roads = world().roads.size();
    ASSERT_TRUE(clickItem("Finish (Enter)"));
    EXPECT_TRUE(editor().drawPoints.empty());
    EXPECT_EQ(world().roads.size(), roads);
    EXPECT_TRUE(noImGuiError());
}

}  // namespace
}  // namespace bkn
