// The editor's main menu bar: File with Test play, Edit, Map, View, Help, and
// the open map's name at the right end.
//
// Index
// [SECTION] Rules
// [SECTION] Helpers
// [SECTION] File
// [SECTION] Edit
// [SECTION] Map
// [SECTION] View
// [SECTION] Help and the map label
// [SECTION] Menu bar

#include "editor/app/editor_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <imgui.h>

#include "base/text.h"
#include "data/rules.h"
#include "editor/app/editor_app.h"
#include "editor/tools/map_document.h"
#include "map/map_paths.h"
#include "terrain/terrain.h"

namespace bkn {

namespace {

// A typed grid spacing below half a metre snaps finer than anyone places by hand,
// and above a kilometre there is nothing left to snap to.
constexpr float kGridSpacingMin = 0.5f;
// The upper end of clampGridSpacing, which holds only typed values; the fixed list below lies
// inside both limits.
constexpr float kGridSpacingMax = 1000.0f;
// The Grid spacing list, metres.
constexpr float kGridSpacings[] = {1.0f, 2.0f, 4.0f, 5.0f, 8.0f, 10.0f, 16.0f, 20.0f, 25.0f, 50.0f, 100.0f};
// Focus on selection never backs the camera off; it closes in to 90 m at most.
constexpr float kFocusDistanceMax = 90.0f;
// Look straight down: 60 degrees of tilt; the camera keeps its own pitch limit.
constexpr float kLookDownTilt = 1.0471976f;
// Whole map: far enough back that the larger side fills the view.
constexpr float kWholeMapDistanceShare = 0.7f;
// The map label keeps clear of the bar's right edge.
constexpr float kMapLabelMargin = 16.0f;
// Test play's option controls are this wide, pixels.
constexpr float kTestPlayControlWidth = 160.0f;
// Width in pixels of the field for a typed spacing at the foot of the Grid spacing submenu.
constexpr float kGridFieldWidth = 110.0f;
// Remove stacked roads reports quietly, in a pale green, for a little longer.
const glm::vec3     kStackedRoadsColour = {0.6f, 0.9f, 0.6f};
constexpr float     kStackedRoadsSeconds = 3.0f;
// Change selection's steps: 15 degrees, 10 cm, a tenth bigger.
constexpr float     kTurnStep = 0.2617994f;
constexpr float     kLiftStep = 0.1f;
constexpr float     kScaleStep = 1.1f;
constexpr float     kShrinkStep = 0.9090909f;  // 1 / 1.1: Smaller undoes Bigger

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Rules
//-----------------------------------------------------------------------------

EditMenuEnabled editMenuEnabled(const EditMenuContext& context) {
    // Starts with everything off, so without a valid pick the caps and the items that depend on
    // the pick's kind stay off.
    EditMenuEnabled enabled;
    enabled.undo = context.undoCount > 0;
    enabled.redo = context.redoCount > 0;
    // The multi-selection can hold things while the single pick is not valid. With pickValid false
    // and three things in the list, Delete and Deselect are on, while Focus, Duplicate and Change
    // selection stay off, since those go by the single pick.
    const bool anything = context.pickValid || context.pickListSize > 0;
    enabled.deleteSelection = anything;
    enabled.deselect = anything;
    enabled.focus = context.pickValid;
    // The kind is asked for its caps only when the pick is valid; pickKind on its own does not
    // show that anything is picked.
    if (context.pickValid) {
        enabled.caps = editMenuCapsFor(context.pickKind);
        enabled.duplicate = enabled.caps.duplicate;
        // Within a valid pick this is the exact opposite of duplicate. With no valid pick both are
        // false, so the greyed item gives no explanation.
        enabled.duplicateTooltip = !enabled.caps.duplicate;
        // One allowed kind of change is enough to open the submenu; its rows are then switched one
        // by one from the same caps.
        enabled.changeSelection = enabled.caps.turn || enabled.caps.raise || enabled.caps.resize;
    }
    return enabled;
}

// Zero gets its own sentence; any other count goes through countOf, which is handed both the
// singular and the plural.
std::string stackedRoadsMessage(const size_t removed) {
    if (removed == 0) return "No stacked roads";
    return countOf(size_t(removed), "road", "roads") + " lying on top of others taken off";
}

void removeStackedRoadsFromMenu(Game& game) {
    // The snapshot has to come before the removal, because only the removal tells how many roads
    // there were to take off. That is why a needless one is dropped afterwards instead of never
    // being made.
    game.pushUndo();
    const size_t removed = game.removeStackedRoads();
    // Nothing changed: the snapshot goes back and the history stays as it was.
    if (removed == 0) game.dropNewestUndo();
    // The toast is set in both cases, so a click that changes nothing still gets an answer.
    game.toastText = stackedRoadsMessage(removed);
    game.toastColour = kStackedRoadsColour;
    game.toastSeconds = kStackedRoadsSeconds;
}

// The id wins over the name for the folder, and the folder is shown in lower case: name "Ridge"
// with id "Ridge01" and unsaved edits reads "Ridge  (maps/ridge01)  * unsaved". Only an empty id
// falls back to the folder made from the name.
std::string mapLabelText(std::string_view name, std::string_view id, bool unsaved) {
    const std::string folder = toLowerCopy(id.empty() ? mapFolderName(name) : std::string(id));
    std::string label = std::string(name) + "  (maps/" + folder + ")";
    if (unsaved) label += "  * unsaved";
    return label;
}

float clampGridSpacing(float typed, float previous) {
    // This test must come before the clamp: every comparison with NaN is false, so std::clamp
    // would hand NaN straight back. Infinity needs no case of its own and ends at the upper limit.
    // Typed 0.2 gives 0.5 and 5000 gives 1000.
    if (std::isnan(typed)) return previous;
    return std::clamp(typed, kGridSpacingMin, kGridSpacingMax);
}

bool mirrorModeEnabled(int32_t mode, int32_t widthCells, int32_t depthCells) {
    // A quarter turn swaps width and depth, so a quarter fits its neighbour only when the two are
    // equal: 256 by 256 cells passes, 256 by 128 does not.
    return mode != 4 || widthCells == depthCells;
}

// Labels count from 1 while the list counts from 0, so row i stands for start i + 1;
// drawTestPlayOptions makes the same step back when a row is chosen.
std::vector<std::string> testPlayStartItems(int32_t worldPlayers) {
    std::vector<std::string> items;
    for (int32_t i = 1; i <= worldPlayers; ++i) items.push_back("Start " + std::to_string(i));
    return items;
}

// Zero or less means no start was chosen and reads as "Start 1", the row the open combo highlights
// in that case.
std::string testPlayStartPreview(int32_t start) { return "Start " + std::to_string(start > 0 ? start : 1); }

PlayersSlider testPlayPlayersSlider(int32_t chosen, int32_t worldPlayers) {
    // The top end is held to 2 so that it never drops below the low end on a map with fewer seats.
    // Without a choice on a map for four the result is 2 to 4, standing at 4.
    return {.low = 2, .high = std::max(2, worldPlayers), .value = chosen > 0 ? chosen : worldPlayers};
}

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

int32_t worldPlayers(const Game& game) { return game.world != nullptr ? game.world->seatsInPlay() : 0; }

//-----------------------------------------------------------------------------
// [SECTION] File
//-----------------------------------------------------------------------------

void drawTestPlayOptions(MapEditorApp& app) {
    // Feeds both the start list and the slider. It is 0 without a world, which leaves the start
    // list empty and the slider running from 2 to 2.
    const int32_t players = worldPlayers(app.game);
    ImGui::SeparatorText("Options");

    // ImGui applies this width to the next control only, so it is repeated before each of the
    // combos and the slider.
    ImGui::SetNextItemWidth(kTestPlayControlWidth);
    // The preview comes from the stored number and not from the list, so a start chosen on a
    // larger map still shows here even when no row matches it.
    if (ImGui::BeginCombo("Your start", testPlayStartPreview(app.testPlayStart).c_str())) {
        // The list is built only while the combo is open, in the frames where BeginCombo returns
        // true.
        const std::vector<std::string> items = testPlayStartItems(players);
        for (size_t i = 0; i < items.size(); ++i) {
            const int32_t start = static_cast<int32_t>(i) + 1;
            // With no choice made, row 1 is highlighted but nothing is stored; testPlayStart
            // changes only on a click.
            const bool selected = app.testPlayStart == start || (app.testPlayStart <= 0 && start == 1);
            if (ImGui::Selectable(items[i].c_str(), selected)) app.testPlayStart = start;
        }
        // EndCombo belongs to a BeginCombo that returned true, so it stays inside the if.
        ImGui::EndCombo();
    }

    ImGui::SetNextItemWidth(kTestPlayControlWidth);
    // An empty id stands for "As in Options". The closed combo shows the stored id, while the rows
    // below show each faction's Name.
    const char* sidePreview = app.testPlayFaction.empty() ? "As in Options" : app.testPlayFaction.c_str();
    if (ImGui::BeginCombo("Your side", sidePreview)) {
        if (ImGui::Selectable("As in Options", app.testPlayFaction.empty())) app.testPlayFaction.clear();
        int32_t row = 0;
        for (const FactionDef* faction : rules().factionOrder) {
            // ImGui tells items apart by label and ID stack, so the row number keeps two factions
            // with the same Name from clashing. Each PushID needs its PopID before the next row.
            ImGui::PushID(row++);
            if (ImGui::Selectable(faction->Name.c_str(), faction->id == app.testPlayFaction))
                app.testPlayFaction = faction->id;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }

    // The slider works on a local copy, written back only when the user moves it. Until then
    // testPlayPlayers keeps its "no choice" value and the slider goes on following the open map's
    // player count.
    PlayersSlider slider = testPlayPlayersSlider(app.testPlayPlayers, players);
    ImGui::SetNextItemWidth(kTestPlayControlWidth);
    if (ImGui::SliderInt("Players", &slider.value, slider.low, slider.high, "%d"))
        app.testPlayPlayers = slider.value;

    ImGui::SetNextItemWidth(kTestPlayControlWidth);
    // Works like the side combo: an empty id is the default. Here the rows show the ids
    // themselves, so preview and rows read the same.
    const char* aiPreview = app.testPlayDifficulty.empty() ? "Normal (the default)" : app.testPlayDifficulty.c_str();
    if (ImGui::BeginCombo("AI", aiPreview)) {
        if (ImGui::Selectable("Normal (the default)", app.testPlayDifficulty.empty()))
            app.testPlayDifficulty.clear();
        int32_t row = 0;
        for (const DifficultyDef* difficulty : rules().difficultyOrder) {
            ImGui::PushID(row++);
            if (ImGui::Selectable(difficulty->id.c_str(), difficulty->id == app.testPlayDifficulty))
                app.testPlayDifficulty = difficulty->id;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }

    ImGui::Checkbox("Camera starts where you're looking", &app.testPlayFromView);
}

void drawTestPlayMenu(MapEditorApp& app) {
    // BeginMenu returns true only while the menu is open, and EndMenu may be called only then.
    // Every menu function here therefore returns at once on false and has its EndMenu at the very
    // end.
    if (!ImGui::BeginMenu("Test play")) return;
    // The four rows differ only in the extra words handed to testPlay. The options drawn beneath
    // them are kept in the app's own fields, so they outlast the menu's closing.
    if (ImGui::MenuItem("You against the AI", "F5")) app.testPlay("");
    if (ImGui::MenuItem("You against a passive AI (it never attacks)")) app.testPlay("--difficulty Passive");
    if (ImGui::MenuItem("Watch the AIs play it")) app.testPlay("--watch");
    if (ImGui::MenuItem("Watch the AIs at 8x")) app.testPlay("--watch --speed 8");
    drawTestPlayOptions(app);
    ImGui::EndMenu();
}

void drawFileMenu(MapEditorApp& app) {
    if (!ImGui::BeginMenu("File")) return;
    Game& game = app.game;
    // Decides for Revert and Exit whether the unsaved-changes popup comes first or the action is
    // carried out at once.
    const bool unsaved = game.editor.changed;
    // Asks about unsaved changes first, as Ctrl+N does.
    if (ImGui::MenuItem("New map...", "Ctrl+N")) app.requestOpen(nullptr, 0);
    if (ImGui::MenuItem("Open...", "Ctrl+O")) {
        // Clears the choice left from an earlier visit, so the popup starts with no map chosen.
        app.openChoice = nullptr;
        app.popupKind = MapEditorApp::kOpenMapPopup;
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Save", "Ctrl+S")) {
        // Save covers both halves of the work, the map and the mission. Exit below saves only the
        // mission and leaves the map's edits to the unsaved-changes popup.
        game.saveEditorMap(false);
        app.saveMission(false);
    }
    if (ImGui::MenuItem("Save as...", "Ctrl+Shift+S")) {
        // The name field starts from the current name, so the user edits it instead of typing it
        // afresh.
        app.saveAsName = game.editor.doc.name;
        app.popupKind = MapEditorApp::kSaveAsPopup;
    }
    const std::string& id = game.editor.doc.id;
    // Null in two cases, both of which grey the item: the map has no id yet, or the rules know no
    // map of that id.
    const MapDef* saved = id.empty() ? nullptr : rules().findMap(id);
    if (ImGui::MenuItem("Revert to saved", nullptr, false, saved != nullptr)) {
        // By id: the dialog's answer may come after a data reload.
        app.pendingMapId = saved->id;
        app.pendingSize = 512;
        app.pendingAction = MapEditorApp::kOpenMap;
        // The pending fields are filled either way. With unsaved edits the popup is raised and
        // nothing is opened yet; without them the map opens here, where the pointer found a moment
        // ago can be used directly.
        if (unsaved) {
            app.popupKind = MapEditorApp::kUnsavedPopup;
        } else {
            app.popupKind = MapEditorApp::kNoPopup;
            game.openEditor(saved, app.pendingSize);
        }
    }
    ImGui::Separator();
    drawTestPlayMenu(app);
    ImGui::Separator();
    // The open mission is saved first; when that fails the editor stays open
    // with its edits, and the status line says why.
    if (ImGui::MenuItem("Exit", "Alt+F4") && app.saveMission(false)) {
        // Reached only after a click and a mission save that worked: the && runs from left to
        // right, so saveMission is not called in the frames where the menu is merely open.
        app.pendingAction = MapEditorApp::kQuit;
        if (unsaved) app.popupKind = MapEditorApp::kUnsavedPopup;
        else app.quitRequested = true;
    }
    ImGui::EndMenu();
}

//-----------------------------------------------------------------------------
// [SECTION] Edit
//-----------------------------------------------------------------------------

void drawEditMenu(MapEditorApp& app) {
    if (!ImGui::BeginMenu("Edit")) return;
    Game& game = app.game;
    EditorState& editor = game.editor;
    // Worked out afresh each frame, because undo, a deletion or another edit can leave the pick
    // naming something that is gone.
    const bool pickValid = game.pickValid(editor.pick);
    const EditMenuEnabled enabled = editMenuEnabled({.pickValid = pickValid,
                                                     .pickKind = editor.pick.kind,
                                                     .pickListSize = editor.picks.size(),
                                                     .undoCount = editor.undoList.size(),
                                                     .redoCount = editor.redoList.size()});
    // One buffer serves both labels, as MenuItem has finished with the text when it returns. The
    // longest count of 64 bits has 20 digits, which fits with room to spare.
    char label[64];
    std::snprintf(label, sizeof(label), "Undo (%zu)", editor.undoList.size());
    // undoMap goes both ways: false steps back, true steps forward again.
    if (ImGui::MenuItem(label, "Ctrl+Z", false, enabled.undo)) app.undoMap(false);
    std::snprintf(label, sizeof(label), "Redo (%zu)", editor.redoList.size());
    if (ImGui::MenuItem(label, "Ctrl+Y", false, enabled.redo)) app.undoMap(true);
    ImGui::Separator();
    if (ImGui::MenuItem("Delete selection", "Del", false, enabled.deleteSelection)) {
        // The multi-selection goes first when it holds anything; the single pick is deleted only
        // when that list is empty. The item is enabled for either, so both paths are needed.
        if (editor.picks.empty()) game.deletePick();
        else game.deletePicked();
    }
    if (ImGui::MenuItem("Duplicate selection", "Ctrl+D", false, enabled.duplicate)) game.duplicatePick();
    if (enabled.duplicateTooltip) itemTooltip("Units and structures copy; other things don't");
    if (ImGui::BeginMenu("Change selection", enabled.changeSelection)) {
        // A change is always all three numbers. The neutral values are 0 for turn and lift but 1
        // for scale, since scale is a factor.
        struct Change {
            const char* label;
            const char* shortcut;
            bool        allowed;
            float       turn, lift, scale;
        };
        // Not static like the mirror table, because the allowed column depends on the pick of this
        // frame. Each row moves one number away from neutral; a positive turn goes left.
        const Change changes[] = {
            {"Turn left", ",", enabled.caps.turn, kTurnStep, 0.0f, 1.0f},
            {"Turn right", ".", enabled.caps.turn, -kTurnStep, 0.0f, 1.0f},
            {"Raise", "=", enabled.caps.raise, 0.0f, kLiftStep, 1.0f},
            {"Lower", "-", enabled.caps.raise, 0.0f, -kLiftStep, 1.0f},
            {"Bigger", "]", enabled.caps.resize, 0.0f, 0.0f, kScaleStep},
            {"Smaller", "[", enabled.caps.resize, 0.0f, 0.0f, kShrinkStep},
        };
        for (const Change& change : changes) {
            // The submenu opens when any one change is allowed, so each row still has to check its
            // own.
            if (ImGui::MenuItem(change.label, change.shortcut, false, change.allowed))
                game.transformPicked(change.turn, change.lift, change.scale);
        }
        ImGui::EndMenu();
    }
    if (ImGui::MenuItem("Deselect", "Esc", false, enabled.deselect)) {
        // Both halves of the selection must go. Were either left, editMenuEnabled would still
        // offer Delete and Deselect.
        editor.pick = Pick{};
        editor.picks.clear();
    }
    // The enabled state was worked out before the items above could run, so the pick is checked
    // once more right before its position is read.
    if (ImGui::MenuItem("Focus on selection", "Home", false, enabled.focus) && game.pickValid(editor.pick)) {
        game.camera.focus = game.pickPosition(editor.pick);
        // From 250 m the camera comes in to 90 m; from 40 m it stays at 40 m.
        game.camera.distance = std::min(game.camera.distance, kFocusDistanceMax);
        // The target is set to the same value so that the two agree and no earlier zoom target is
        // left standing.
        game.camera.distanceTarget = game.camera.distance;
    }
    ImGui::EndMenu();
}

//-----------------------------------------------------------------------------
// [SECTION] Map
//-----------------------------------------------------------------------------

void drawMirrorMenu(MapEditorApp& app, int32_t widthCells, int32_t depthCells) {
    if (!ImGui::BeginMenu("Mirror the map")) return;
    // Drawn above the modes because it picks their labels as well as the side handed to mirrorMap;
    // a click changes the rows below in the same frame.
    ImGui::Checkbox("Keep the east / south side instead", &app.mirrorKeepFarSide);
    ImGui::Separator();
    struct Mode {
        const char* nearLabel;
        const char* farLabel;
        const char* tooltip;
    };
    // A row's place in this table is the mode number given to mirrorModeEnabled and mirrorMap, so
    // the order is fixed and a new row also needs the loop's bound raised.
    static constexpr Mode kModes[] = {
        {"West half onto the east, mirrored", "East half onto the west, mirrored", nullptr},
        {"North half onto the south, mirrored", "South half onto the north, mirrored", nullptr},
        {"West half onto the east, turned round", "East half onto the west, turned round",
         "Point symmetry: the far side is the near side turned through 180 degrees (two sides facing each other)"},
        {"North-west quarter onto all four, mirrored", "South-east quarter onto all four, mirrored", nullptr},
        {"North-west quarter onto all four, turned", "South-east quarter onto all four, turned",
         "Four-way: each quarter the next one turned a quarter (square maps)"},
    };
    for (int32_t mode = 0; mode < 5; ++mode) {
        const Mode& m = kModes[mode];
        const char* label = app.mirrorKeepFarSide ? m.farLabel : m.nearLabel;
        if (ImGui::MenuItem(label, nullptr, false, mirrorModeEnabled(mode, widthCells, depthCells)))
            app.game.mirrorMap(mode, app.mirrorKeepFarSide);
        // Modes whose label says enough hold nullptr here, so the test has to stay before the
        // call.
        if (m.tooltip != nullptr) itemTooltip(m.tooltip);
    }
    ImGui::Separator();
    ImGui::TextDisabled("Everything in the kept part is copied over the rest (ground, paint, rivers, roads,");
    ImGui::TextDisabled("towns, fields, props, starts, units); starts get a team per part. Ctrl+Z undoes it.");
    ImGui::EndMenu();
}

void drawMapMenu(MapEditorApp& app) {
    if (!ImGui::BeginMenu("Map")) return;
    Game& game = app.game;
    if (ImGui::MenuItem("Check the map...")) {
        app.mapCheck.windowOpen = true;
        app.mapCheck.ran = false;  // runs when the window is next drawn
    }
    itemTooltip("Is every start reachable by ground, and does any start get far fewer supplies, less town income "
                "or a closer enemy?");
    ImGui::Separator();
    // Counted in cells, not metres. Without a world both sides are 0, and the menu can still be
    // drawn.
    const int32_t widthCells = game.world != nullptr ? game.world->terrain.width : 0;
    const int32_t depthCells = game.world != nullptr ? game.world->terrain.depth : 0;
    drawMirrorMenu(app, widthCells, depthCells);
    if (ImGui::MenuItem("Map size...")) {
        app.mapSizeWindowOpen = true;
        const float cell = game.world != nullptr ? game.world->terrain.cellSize : 0.0f;
        // Cells times cell size gives the side in metres, with any fraction cut off: 256 cells of
        // 2 m give 512. The fields are filled only on the click, so the window starts from the
        // map's present size and later typing is not overwritten.
        app.mapSizeWidth = static_cast<int32_t>(static_cast<float>(widthCells) * cell);
        app.mapSizeDepth = static_cast<int32_t>(static_cast<float>(depthCells) * cell);
    }
    if (ImGui::MenuItem("Heightmap (export / import)...")) app.heightmapWindowOpen = true;
    ImGui::Separator();
    if (ImGui::MenuItem("Remove stacked roads")) removeStackedRoadsFromMenu(game);
    itemTooltip("Roads mostly under a wider or longer one (a squeezed real-world map's dual carriageways, slip and "
                "service roads) taken off");
    // Offered only while the world's town buildings are not listed one by one; a listed town is
    // not laid out again from here.
    const bool townLaidOut = game.world != nullptr && !game.world->townBuildingsListed;
    if (ImGui::MenuItem("Lay out town buildings again", nullptr, false, townLaidOut)) {
        // Taken before the new layout, so the undo step holds the town as it stood.
        game.pushUndo();
        game.relayTownBuildings();
    }
    itemTooltip("The generated town along the roads as they are now (on a big map road edits leave it until you "
                "do this)");
    ImGui::EndMenu();
}

//-----------------------------------------------------------------------------
// [SECTION] View
//-----------------------------------------------------------------------------

void drawLayersMenu(Game& game) {
    if (!ImGui::BeginMenu("Layers")) return;
    // Each row switches one layer of the world draw.
    struct Layer {
        const char* label;
        // Points at the live setting, so a click on the row and the two commands below write the
        // same flag.
        bool*       shown;
    };
    // Built on each call because it holds addresses inside this game. Five flags belong to the
    // editor's state, while the grass flag sits in the game's settings.
    const Layer layers[] = {
        {"Trees, props and road tiles", &game.editor.showSceneryProps}, {"Woods and bushes painted", &game.editor.showClutter},
        {"Roads and railways", &game.editor.showRoads},                  {"Town buildings", &game.editor.showTownBuildings},
        {"Units and structures", &game.editor.showUnits},                {"Grass blades", &game.settings.grassOn},
    };
    for (const Layer& layer : layers) ImGui::MenuItem(layer.label, nullptr, layer.shown);
    ImGui::Separator();
    // The loop runs after the rows were drawn, so their ticks follow in the next frame.
    if (ImGui::MenuItem("Bare ground (all off)"))
        for (const Layer& layer : layers) *layer.shown = false;
    if (ImGui::MenuItem("Everything"))
        for (const Layer& layer : layers) *layer.shown = true;
    ImGui::EndMenu();
}

void drawGridSpacingMenu(EditorState& editor) {
    if (!ImGui::BeginMenu("Grid spacing")) return;
    for (const float spacing : kGridSpacings) {
        char label[32];
        // %g drops needless zeros, so 2.0 reads "2 m" where %f would give "2.000000 m".
        std::snprintf(label, sizeof(label), "%g m", static_cast<double>(spacing));
        // Exact comparison works here because a click stores the very constant it is compared
        // with. A typed 2 ticks the 2 m row too, and a typed 2.5 ticks none.
        if (ImGui::MenuItem(label, nullptr, editor.snapSpacing == spacing)) {
            editor.snapSpacing = spacing;
            // Choosing a spacing, from the list or typed, also switches snapping on, so it takes
            // effect without a second click.
            editor.snapToGrid = true;
        }
    }
    // The field edits a copy, so a value out of range never reaches snapSpacing, and the old
    // spacing is still there to fall back on when the input is NaN.
    float typed = editor.snapSpacing;
    ImGui::SetNextItemWidth(kGridFieldWidth);
    if (ImGui::InputFloat("m (any)", &typed, 0.5f, 5.0f, "%.1f")) {
        editor.snapSpacing = clampGridSpacing(typed, editor.snapSpacing);
        editor.snapToGrid = true;
    }
    ImGui::EndMenu();
}

void drawViewMenu(MapEditorApp& app) {
    if (!ImGui::BeginMenu("View")) return;
    Game& game = app.game;
    ImGui::SeparatorText("Panels");
    // Names and flags share one index, so a panel must have the same place in both arrays.
    for (int32_t i = 0; i < kEditorPanelCount; ++i)
        ImGui::MenuItem(kEditorPanelNames[i], nullptr, &app.panelVisible[i]);
    // Only raises a flag; nothing is moved while the menu is being drawn.
    if (ImGui::MenuItem("Reset panel layout")) app.resetLayout = true;

    ImGui::SeparatorText("Show");
    drawLayersMenu(game);
    // Given a pointer, MenuItem shows the tick and flips the flag by itself, so these rows need no
    // if.
    ImGui::MenuItem("High graphics", nullptr, &game.settings.highDetail);
    ImGui::MenuItem("Distance haze", nullptr, &app.distanceHaze);
    itemTooltip("Off: the whole map stays clear however far you look (big maps); on: as the game draws it");

    ImGui::SeparatorText("Overlays");
    ImGui::MenuItem("Passability (nav grid)", "F2", &game.showNavGrid);
    itemTooltip("What stops a tank, round where you look: red too steep, purple buildings and walls, dark blue deep "
                "water, light blue water only swimmers cross, green a ford tanks wade, faint orange the room a hull "
                "keeps from them");
    ImGui::MenuItem("Paths", nullptr, &game.showPaths);
    itemTooltip("The waypoints each moving unit still has ahead");
    ImGui::MenuItem("Render debug panel", "F12", &game.showRenderPanel);
    itemTooltip("GPU time of each render pass; while shown, 1 to 0 and Shift+1 to 5 switch render features");
    ImGui::MenuItem("Snap to grid", "G", &game.editor.snapToGrid);
    itemTooltip("What you place, the points you draw and what you drag land on a grid from the map's corner");
    // The submenu switches on the same snapToGrid flag, so picking a spacing there also ticks the
    // row above.
    drawGridSpacingMenu(game.editor);

    ImGui::SeparatorText("Camera");
    if (ImGui::MenuItem("Look straight down")) game.camera.tilt = kLookDownTilt;
    if (ImGui::MenuItem("Level camera", "Home")) game.camera.tilt = 0.0f;
    // The world is tested after the click, since the item stays enabled without one.
    if (ImGui::MenuItem("Whole map") && game.world != nullptr) {
        const Terrain& terrain = game.world->terrain;
        const float width = static_cast<float>(terrain.width) * terrain.cellSize;
        const float depth = static_cast<float>(terrain.depth) * terrain.cellSize;
        // Half of each side is the middle, as the map's corner is the origin. On a map of 1024 by
        // 512 m the focus is (512, 256) and the distance 0.7 x 1024 = 716.8 m.
        game.camera.focus = {width * 0.5f, depth * 0.5f};
        game.camera.distance = kWholeMapDistanceShare * std::max(width, depth);
        game.camera.distanceTarget = game.camera.distance;
    }
    ImGui::EndMenu();
}

//-----------------------------------------------------------------------------
// [SECTION] Help and the map label
//-----------------------------------------------------------------------------

void drawHelpMenu(MapEditorApp& app) {
    if (!ImGui::BeginMenu("Help")) return;
    if (ImGui::MenuItem("Controls")) app.popupKind = MapEditorApp::kControlsPopup;
    // The flag is passed by value, so the tick shows an open guide but a second click does not
    // close it, unlike the panel rows of the View menu.
    if (ImGui::MenuItem("Mission guide", nullptr, app.missionGuideOpen)) app.missionGuideOpen = true;
    ImGui::EndMenu();
}

void drawMapLabel(const Game& game) {
    const bool unsaved = game.editor.changed;
    const std::string label = mapLabelText(game.editor.doc.name, game.editor.doc.id, unsaved);
    // Measured on the finished text, unsaved mark included, so the right edge stays put and the
    // label grows to the left.
    const float width = ImGui::CalcTextSize(label.c_str()).x;
    // In a bar 1600 pixels wide, a label of 300 starts at 1600 - 300 - 16 = 1284.
    ImGui::SameLine(ImGui::GetWindowWidth() - width - kMapLabelMargin);
    const ImVec4 colour = unsaved ? ImVec4(0.95f, 0.7f, 0.25f, 1.0f) : ImVec4(0.6f, 0.6f, 0.55f, 1.0f);
    // The name goes through "%s" because it may itself hold a percent sign, which would otherwise
    // be read as a format.
    ImGui::TextColored(colour, "%s", label.c_str());
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Menu bar
//-----------------------------------------------------------------------------

void MapEditorApp::drawMainMenu() {
    // EndMainMenuBar is owed only when this returns true, hence the early return.
    if (!ImGui::BeginMainMenuBar()) return;
    drawFileMenu(*this);
    drawEditMenu(*this);
    drawMapMenu(*this);
    drawViewMenu(*this);
    drawHelpMenu(*this);
    // Comes last because it moves the cursor to the right end of the bar; a menu drawn after it
    // would land behind the label.
    drawMapLabel(game);
    ImGui::EndMainMenuBar();
}

}  // namespace bkn
