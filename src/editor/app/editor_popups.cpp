// The editor's start screen and dialogs: one popup at a time, named by
// popupKind; setting the kind opens it, a dialog closes itself by clearing it.
//
// Index
// [SECTION] Texts
// [SECTION] Buttons
// [SECTION] Drawing helpers
// [SECTION] Dialogs
// [SECTION] Frame

#include "editor/app/editor_popups.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <SDL3/SDL_log.h>
#include <imgui.h>

#include "base/text.h"
#include "data/rules.h"
#include "editor/app/editor_autosave.h"
#include "editor/app/panel_helpers.h"
#include "editor/tools/map_document.h"
#include "editor/tools/status_line_local.h"
#include "map/map_paths.h"
#include "map/map_writer.h"

namespace bkn {

namespace fs = std::filesystem;

namespace {

// Map cells are 2 m a side.
constexpr int32_t kCellMetres = 2;
// Maps opened from a dialog: the size only matters for a new map.
constexpr int32_t kOpenedMapMetres = 512;

}  // namespace

// A plain literal that drawControlsDialog shows as it stands, so a changed key binding has to be
// changed here by hand too. The headings are padded to ten characters and continuation lines start
// with ten spaces.
const char* const kControlsHelpText =
    "Camera:   WASD / arrows or hold RMB and push to move, wheel to zoom,\n"
    "          Q / E or MMB-drag to turn, R / F tilt, Home levels it\n"
    "Tools:    1 Select, 2 Raise, 3 Smooth, 4 Flatten, 5 Woods, 6 Road, 7 River, 8 Prop, 9 Unit,\n"
    "          0 Measure; LMB use, Shift+LMB the opposite (lower, clear, remove)\n"
    "Brushes:  [ ] size, , . strength\n"
    "Drawing:  click points, Enter or click the last again to finish, Backspace undoes\n"
    "          a point, Esc abandons it\n"
    "Selected: drag to move, , . turn (Shift: 90 deg), - = lower / raise, [ ] resize,\n"
    "          Delete removes, Esc lets go, Home centres the camera on it\n"
    "Box:      Select tool, drag on open ground to pick many (Shift: add), Shift+click one\n"
    "          in or out; drag one to move them all, , . turn each, Delete removes them\n"
    "File:     Ctrl+S save, Ctrl+Shift+S save as, Ctrl+O open, Ctrl+N new, F5 test play\n"
    "Edit:     Ctrl+Z undo, Ctrl+Y (or Ctrl+Shift+Z) redo\n"
    "View:     G snap to the grid (View > Grid spacing), F2 what stops a tank,\n"
    "          F12 render debug panel (digits, Shift+1..5 switch its parts)\n"
    "Copy / paste tool: drag a box to copy, click to paste, Space turns it\n"
    "Map menu: check the map, mirror it, its size, its heightmap";

//-----------------------------------------------------------------------------
// [SECTION] Texts
//-----------------------------------------------------------------------------

std::string openMapLabel(const MapDef& map) {
    std::string label = map.name + "  (" + std::to_string(map.widthCells * kCellMetres);
    // A depth of zero counts as square, as in drawMapPreview, so one number is enough. A map 256
    // by 128 cells reads "(512 x 256 m)", one 256 by 256 or 256 by 0 reads "(512 m)".
    if (map.depthCells > 0 && map.depthCells != map.widthCells)
        label += " x " + std::to_string(map.depthCells * kCellMetres);
    label += " m";
    if (map.hidden) label += ", hidden";
    return label + ")";
}

// The filter is matched against the whole label, so the size and the word "hidden" can be searched
// for as well as the name; the id, which the label does not show, is tried second.
bool openMapListed(const MapDef& map, std::string_view filter) {
    return containsNoCase(openMapLabel(map), filter) || containsNoCase(map.id, filter);
}

std::string openMapDetails(const MapDef& map) {
    // A map without start positions of its own is taken as generated, and its player count stands
    // in for the number of starts.
    const bool generated = map.starts.empty();
    const int32_t starts = generated ? map.players : static_cast<int32_t>(map.starts.size());
    // The count is clamped before the cast, because a negative player count turned into size_t
    // would become a huge number.
    return map.id + ", " + countOf(size_t(std::max(0, starts)), "start", "starts") +
           (generated ? ", generated (opens baked)" : "");
}

// Uses the same mapFolderName and lower-casing as saveAsFolderText, so both dialogs preview the
// folder in the same form while the name is being typed.
std::string newMapFolderText(std::string_view name) { return "Saved as maps/" + toLowerCopy(mapFolderName(name)); }

// The loaded game data, not the disk, decide whether the replace warning is added: it appears when
// findMap knows the folder name as a map.
std::string saveAsFolderText(std::string_view name) {
    const std::string folder = mapFolderName(name);
    return "Saved as maps/" + toLowerCopy(folder) + (rules().findMap(folder) ? "  (replaces that map)" : "");
}

std::string autosaveAgeText(int64_t minutes) {
    // The sentence takes about 65 characters and a 64-bit number at most 20 more, so 128 bytes
    // hold it; snprintf would cut it rather than overrun.
    char text[128];
    std::snprintf(text, sizeof text, "Its autosave from %ld minute%s ago has changes the saved map doesn't.",
                  static_cast<long>(minutes), minutes == 1 ? "" : "s");
    return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Buttons
//-----------------------------------------------------------------------------

void createNewMap(MapEditorApp& app) {
    // A null map asks for a new document of the chosen size. This comes before the name is set,
    // since the name has to land on the new document and not on the one being replaced.
    openEditorDocument(app, nullptr, app.newMapPopupSize);
    app.game.editor.doc.name = app.newMapName.empty() ? std::string("Custom") : app.newMapName;
    // Without this, applyStartScreenRule would bring the start screen back as soon as the popup
    // kind is cleared.
    app.startScreenPending = false;
    app.popupKind = MapEditorApp::kNoPopup;
}

// The name goes onto the document before the save, so the save runs under it. The dialog closes
// whatever the save's result.
void saveMapAs(MapEditorApp& app) {
    app.game.editor.doc.name = app.saveAsName.empty() ? std::string("Custom") : app.saveAsName;
    app.game.saveEditorMap(true);  // reports on the status line itself
    app.popupKind = MapEditorApp::kNoPopup;
}

void saveFirst(MapEditorApp& app) {
    // When the save fails, neither popupKind nor pendingAction changes: the unsaved-changes dialog
    // stays up and the user can try again, discard or cancel.
    if (app.game.saveEditorMap(false)) carryOutPendingAction(app);
}

void discardChanges(MapEditorApp& app) {
    // Must run before the pending action, which may replace the document and with it the id that
    // names the autosave.
    app.dropAutosave(app.game.editor.doc.id);
    // The edits thrown away get no new copy; a further change starts one again.
    app.autosavedChange = app.game.editor.editCount;
    carryOutPendingAction(app);
}

// The edits stay marked unsaved until the document is really replaced: a New map
// dialog cancelled, or a map no longer in the data, leaves them as they are.
void carryOutPendingAction(MapEditorApp& app) {
    // Cleared before the switch and not after it, because the new-map case sets a kind of its own.
    app.popupKind = MapEditorApp::kNoPopup;
    switch (app.pendingAction) {
    case MapEditorApp::kNewMap:
        // Nothing is replaced yet: this only puts up the dialog, and createNewMap swaps the
        // document once the user confirms.
        app.newMapName = "Custom";
        app.popupKind = MapEditorApp::kNewMapPopup;
        break;
    case MapEditorApp::kOpenMap:
        // Looked up now: a save in between has reloaded the data.
        if (const MapDef* map = rules().findMap(app.pendingMapId))
            openEditorDocument(app, map, kOpenedMapMetres);
        else
            showEditorToast(app.game, "Couldn't open " + app.pendingMapId +
                                          ": it is no longer in the game data; the open map stays");
        break;
    case MapEditorApp::kQuit:
        // Just raises a flag; the function still returns normally and clears the pending action.
        app.quitRequested = true;
        break;
    default:
        break;
    }
    // Cleared on each path, also when the map was not found, so one request is carried out at most
    // once.
    app.pendingAction = MapEditorApp::kNoAction;
}

namespace {

// Why the reloaded data lacks a map: the load's last complaint about a user file.
std::string missingMapReason(const std::string& id) {
    const std::vector<std::string>& leftOut = rules().leftOutUserFiles;
    // The emptiness check also guards back(), which is undefined on an empty vector.
    return leftOut.empty() ? id + " is not in the game data after the reload" : leftOut.back();
}

}  // namespace

// The copy goes into the map's folder whole or not at all, and stays in the
// autosave folder until the reloaded data has read the map back.
void restoreAutosave(MapEditorApp& app) {
    Game& game = app.game;
    const std::string id = app.recoverMapId;
    app.popupKind = MapEditorApp::kNoPopup;
    // Lower-cased like the folder names the dialogs show, so the copy lands in the folder they
    // speak of.
    const fs::path folder = fs::path(editorMapsBase()) / "maps" / toLowerCopy(id);
    KeptMapFolder kept;
    std::string error;
    // On success, kept holds what is needed to bring the former folder back; it has to end in
    // either restoreMapFolder or dropPreviousMapFolder below.
    if (!restoreFolderFromCopy(app.autosavePathFor(id), folder, kept, error)) {
        showEditorToast(game, "Couldn't restore: " + error + "; the autosave is kept");
        return;
    }
    // An empty reason means success. It is filled in two cases: the reload itself failed, or it
    // went through but the map is not among the data.
    std::string reason;
    const bool reloaded = game.reloadDataKeepWorld(error);
    if (!reloaded)
        reason = error;
    else if (!rules().findMap(id))
        reason = missingMapReason(id);
    // Undo path: the former folder is put back and the autosave is left alone, so the user can try
    // the restore again later.
    if (!reason.empty()) {
        std::string restoreError;
        const bool putBack = restoreMapFolder(kept, restoreError);
        // The data read the restored folder, which is gone again: read what is on disk now.
        if (reloaded) game.reloadDataKeepWorld(error);
        // The message depends on putBack: either the saved map is as it was, or restoreError tells
        // why it could not be put back.
        showEditorToast(game, "Couldn't restore: " + reason +
                                  (putBack ? "; the saved map is as it was and the autosave is kept"
                                           : "; the saved map could not be put back: " + restoreError));
        return;
    }
    // Past this point there is no way back to the former folder, so it waits until the reloaded
    // data are known to contain the map.
    dropPreviousMapFolder(kept);
    // Looked up again after the reload; it cannot be null here, as a missing map would have filled
    // the reason above.
    openEditorDocument(app, rules().findMap(id), kOpenedMapMetres);
    showEditorSuccess(game, "Restored from the autosave (and saved)");
    // Last on purpose: the autosave goes once the restored map is in the data and has been handed
    // to the editor.
    app.dropAutosave(id);
}

// The open document is not touched; only the autosave copy goes, and the dialog closes.
void throwAutosaveAway(MapEditorApp& app) {
    app.dropAutosave(app.recoverMapId);
    app.popupKind = MapEditorApp::kNoPopup;
}

// Called right after the start dialog is drawn. If that dialog was up and left no other kind, it
// was dismissed, so it stops being pending. If it led to New map or Open map it stays pending, and
// cancelling there leaves no kind, which brings the start screen back on the next frame.
void applyStartScreenRule(MapEditorApp& app, int32_t kindBefore) {
    if (kindBefore == MapEditorApp::kStartScreen && app.popupKind == MapEditorApp::kNoPopup)
        app.startScreenPending = false;
    if (app.startScreenPending && app.popupKind == MapEditorApp::kNoPopup) app.popupKind = MapEditorApp::kStartScreen;
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing helpers
//-----------------------------------------------------------------------------

namespace {

// Indexed by popup kind, so the order has to match the kinds in MapEditorApp, from the empty entry
// for kNoPopup to the start screen at the end. Each title is also the ImGui popup id used to open,
// test and begin the dialog, so the titles must differ from one another.
constexpr const char* kDialogTitles[] = {
    "",      "New map", "Open map", "Save as", "Unsaved changes", "Controls", "Recover unsaved changes",
    "Quillmoor Map Editor",
};
constexpr ImVec2 kOpenMapSize(760.0f, 520.0f);
constexpr ImVec2 kStartButton(260.0f, 44.0f);
constexpr float  kFieldWidth = 260.0f;
constexpr float  kSaveAsFieldWidth = 300.0f;
constexpr float  kButtonWidth = 120.0f;
constexpr float  kUnsavedButtonWidth = 130.0f;
constexpr float  kRecoverButtonWidth = 150.0f;
constexpr float  kMapListWidth = 330.0f;
// Room kept under the list and the preview for the buttons' row.
constexpr float  kButtonRowRoom = 40.0f;
// Room kept under the preview picture for the description and the details.
constexpr float  kPreviewTextRoom = 80.0f;

// Keeps indexes into kDialogTitles within the table; a new kind placed after kStartScreen would
// need this bound moved as well.
bool validKind(int32_t kind) { return kind > MapEditorApp::kNoPopup && kind <= MapEditorApp::kStartScreen; }

// Begins the dialog of kind, centred when it opens; false while it is not shown.
// Escape or the title bar's close button ends it; appearing says it just opened.
bool beginDialog(MapEditorApp& app, int32_t kind, ImVec2 centre, bool sized, bool* appearing = nullptr) {
    const char* title = kDialogTitles[kind];
    // Position is set only as the dialog appears, so the user can drag it afterwards; the pivot of
    // one half puts its middle, not its corner, on the centre.
    ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (sized) ImGui::SetNextWindowSize(kOpenMapSize, ImGuiCond_Appearing);
    // Read before the begin call, which can leave open false for a popup that is not open at all.
    // Without this test, drawing one dialog could clear the kind that belongs to another.
    const bool wasOpen = ImGui::IsPopupOpen(title);
    bool open = true;
    const bool visible =
        ImGui::BeginPopupModal(title, &open, sized ? ImGuiWindowFlags_None : ImGuiWindowFlags_AlwaysAutoResize);
    // The close button makes BeginPopupModal return false, so endDialog does not run and the kind
    // must be cleared here. On Escape the dialog is still drawn this frame, and endDialog then
    // sees the changed kind and closes it.
    if (wasOpen && (!open || (visible && ImGui::IsKeyPressed(ImGuiKey_Escape, true)))) app.popupKind = 0;
    if (appearing != nullptr) *appearing = visible && ImGui::IsWindowAppearing();
    return visible;
}

// Closes the dialog when its buttons or Escape left another kind, then ends it.
void endDialog(const MapEditorApp& app, int32_t kind) {
    // CloseCurrentPopup acts on the popup being drawn, so it has to come before EndPopup. This is
    // how a button that merely changes popupKind closes its dialog.
    if (app.popupKind != kind) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// A height of zero lets ImGui size the button from the font and the frame padding.
bool button(const char* label, float width) { return ImGui::Button(label, ImVec2(width, 0.0f)); }

//-----------------------------------------------------------------------------
// [SECTION] Dialogs
//-----------------------------------------------------------------------------

void drawStartDialog(MapEditorApp& app, ImVec2 centre) {
    bool appearing = false;
    if (!beginDialog(app, MapEditorApp::kStartScreen, centre, false, &appearing)) return;
    // Scripts and tests see from the log that the start screen came up.
    if (appearing) SDL_Log("Map editor: the start screen is open");
    ImGui::TextUnformatted("Make a new map, or open one to carry on with.");
    ImGui::Spacing();
    if (ImGui::Button("New map...", kStartButton)) {
        app.newMapName = "Custom";
        // Just names the next dialog: endDialog closes this one, and drawStartScreen opens the
        // other on the next frame.
        app.popupKind = MapEditorApp::kNewMapPopup;
    }
    if (ImGui::Button("Open a saved map...", kStartButton)) {
        // Starts the list without a selection, so a choice from an earlier visit is not previewed
        // or opened.
        app.openChoice = nullptr;
        app.popupKind = MapEditorApp::kOpenMapPopup;
    }
    ImGui::Spacing();
    ImGui::TextDisabled("Esc: work on the new map behind this.");
    endDialog(app, MapEditorApp::kStartScreen);
}

void drawNewMapDialog(MapEditorApp& app, ImVec2 centre) {
    if (!beginDialog(app, MapEditorApp::kNewMapPopup, centre, false)) return;
    ImGui::TextUnformatted("A flat map with a mountain ring round it.");
    ImGui::SetNextItemWidth(kFieldWidth);
    inputString("Name", nullptr, app.newMapName);
    ImGui::SetNextItemWidth(kFieldWidth);
    const std::string current = std::to_string(app.newMapPopupSize) + " m";
    if (ImGui::BeginCombo("Size", current.c_str())) {
        for (const int32_t size : kNewMapSizes) {
            const std::string item = std::to_string(size) + " m";
            // The choice is stored in the app and not in the dialog, so the size last picked is
            // offered again next time.
            if (ImGui::Selectable(item.c_str(), size == app.newMapPopupSize)) app.newMapPopupSize = size;
        }
        ImGui::EndCombo();
    }
    ImGui::TextDisabled("%s", newMapFolderText(app.newMapName).c_str());
    if (button("Create", kButtonWidth)) createNewMap(app);
    ImGui::SameLine();
    if (button("Cancel", kButtonWidth)) app.popupKind = MapEditorApp::kNoPopup;
    endDialog(app, MapEditorApp::kNewMapPopup);
}

// The chosen map's preview picture in the map's proportions, its text and details.
void drawMapPreview(MapEditorApp& app, const MapDef& map) {
    const ImVec2 room = ImGui::GetContentRegionAvail();
    // A zero texture means there is no picture; the description and details are still shown.
    if (const uint32_t texture = app.game.mapPreviewTexture(&map)) {
        const float width = static_cast<float>(map.widthCells * kCellMetres);
        const float depth = static_cast<float>((map.depthCells > 0 ? map.depthCells : map.widthCells) * kCellMetres);
        // The longer side of the map gets this length and the other shrinks with it. With 400 x
        // 430 of room, side is min(430 - 80, 400) = 350, so a 512 x 256 m map is drawn 350 x 175.
        const float side = std::min(room.y - kPreviewTextRoom, room.x);
        const float larger = std::max(width, depth);
        // Guards against a window too low for any picture and against dividing by zero for a map
        // without a size.
        if (side > 0.0f && larger > 0.0f)
            ImGui::Image(ImTextureRef(static_cast<ImTextureID>(texture)),
                         ImVec2(width * side / larger, depth * side / larger));
    }
    ImGui::PushTextWrapPos(0.0f);
    // Unformatted, so a percent sign in a map's description is shown and not read as a format.
    ImGui::TextUnformatted(map.description.c_str());
    ImGui::PopTextWrapPos();
    ImGui::TextDisabled("%s", openMapDetails(map).c_str());
}

void drawOpenMapDialog(MapEditorApp& app, ImVec2 centre) {
    if (!beginDialog(app, MapEditorApp::kOpenMapPopup, centre, true)) return;
    // ImGui reads this tiny negative width as "stretch to the right edge".
    ImGui::SetNextItemWidth(-FLT_MIN);
    inputString("##filter", "Filter maps", app.openFilter);

    // Set by a double click or by the Open button, and acted on only after the list has been
    // drawn, so the list is not being walked when a map is opened.
    const MapDef* openNow = nullptr;
    // The negative height fills the window down to the room kept for the buttons. EndChild is
    // called whatever BeginChild returns, as ImGui requires.
    if (ImGui::BeginChild("maps", ImVec2(kMapListWidth, -kButtonRowRoom), ImGuiChildFlags_Borders)) {
        for (const MapDef* map : rules().mapOrder) {
            if (!openMapListed(*map, app.openFilter)) continue;
            // The pointer makes the id unique, so two maps with the same label remain separate
            // rows.
            ImGui::PushID(map);
            const std::string label = openMapLabel(*map);
            // With the double-click flag the row also reports the second click, which the mouse
            // test below turns into opening the map at once.
            if (ImGui::Selectable(label.c_str(), app.openChoice == map, ImGuiSelectableFlags_AllowDoubleClick)) {
                app.openChoice = map;
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) openNow = map;
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::SameLine();
    if (ImGui::BeginChild("preview", ImVec2(0.0f, -kButtonRowRoom)) && app.openChoice != nullptr)
        drawMapPreview(app, *app.openChoice);
    ImGui::EndChild();

    // A choice made before a data reload is opened by what its id names now.
    if (button("Open", kButtonWidth) && app.openChoice != nullptr) openNow = rules().findMap(app.openChoice->id);
    ImGui::SameLine();
    if (button("Cancel", kButtonWidth)) app.popupKind = MapEditorApp::kNoPopup;
    if (openNow != nullptr) {
        // Cleared before the request, so that a popup kind set by requestOpen would not be
        // overwritten; endDialog closes this dialog in either case, as the kind is no longer its
        // own.
        app.popupKind = MapEditorApp::kNoPopup;
        app.requestOpen(openNow, kOpenedMapMetres);
    }
    endDialog(app, MapEditorApp::kOpenMapPopup);
}

void drawSaveAsDialog(MapEditorApp& app, ImVec2 centre) {
    if (!beginDialog(app, MapEditorApp::kSaveAsPopup, centre, false)) return;
    ImGui::SetNextItemWidth(kSaveAsFieldWidth);
    inputString("Name", nullptr, app.saveAsName);
    // Worked out afresh each frame, so the replace warning follows the name as it is typed.
    ImGui::TextDisabled("%s", saveAsFolderText(app.saveAsName).c_str());
    if (button("Save", kButtonWidth)) saveMapAs(app);
    ImGui::SameLine();
    if (button("Cancel", kButtonWidth)) app.popupKind = MapEditorApp::kNoPopup;
    endDialog(app, MapEditorApp::kSaveAsPopup);
}

void drawUnsavedDialog(MapEditorApp& app, ImVec2 centre) {
    if (!beginDialog(app, MapEditorApp::kUnsavedPopup, centre, false)) return;
    ImGui::Text("%s has unsaved changes.", app.game.editor.doc.name.c_str());
    if (button("Save first", kUnsavedButtonWidth)) saveFirst(app);
    ImGui::SameLine();
    if (button("Discard them", kUnsavedButtonWidth)) discardChanges(app);
    ImGui::SameLine();
    if (button("Cancel", kUnsavedButtonWidth)) {
        // The request is forgotten along with the dialog, so a later save or discard cannot carry
        // out an action the user backed out of.
        app.pendingAction = MapEditorApp::kNoAction;
        app.popupKind = MapEditorApp::kNoPopup;
    }
    endDialog(app, MapEditorApp::kUnsavedPopup);
}

void drawRecoverDialog(MapEditorApp& app, ImVec2 centre) {
    if (!beginDialog(app, MapEditorApp::kRecoverPopup, centre, false)) return;
    // With an error code, last_write_time reports a missing or unreadable file instead of
    // throwing; the age is then given as 0 minutes.
    std::error_code unreadable;
    const fs::file_time_type written = fs::last_write_time(app.autosavePathFor(app.recoverMapId) / "map.ini", unreadable);
    const int64_t minutes = unreadable ? 0 : wholeMinutesSince(written, fs::file_time_type::clock::now());
    ImGui::Text("%s wasn't saved when the editor last closed.", app.game.editor.doc.name.c_str());
    ImGui::TextUnformatted(autosaveAgeText(minutes).c_str());
    // This closes the dialog even when the restore fails; the autosave stays in that case, and a
    // toast says why.
    if (button("Restore them", kRecoverButtonWidth)) restoreAutosave(app);
    ImGui::SameLine();
    if (button("Throw them away", kRecoverButtonWidth)) throwAutosaveAway(app);
    endDialog(app, MapEditorApp::kRecoverPopup);
}

void drawControlsDialog(MapEditorApp& app, ImVec2 centre) {
    if (!beginDialog(app, MapEditorApp::kControlsPopup, centre, false)) return;
    ImGui::TextUnformatted(kControlsHelpText);
    if (button("Close", kButtonWidth)) app.popupKind = MapEditorApp::kNoPopup;
    endDialog(app, MapEditorApp::kControlsPopup);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Frame
//-----------------------------------------------------------------------------

void MapEditorApp::drawStartScreen() {
    // Taken before any dialog runs, since applyStartScreenRule has to compare it with what the
    // start dialog left behind.
    const int32_t kindBefore = popupKind;
    // Opens the popup once, on the first frame its kind is set; a kind set by a dialog further
    // down is therefore opened on the next frame.
    if (validKind(popupKind) && !ImGui::IsPopupOpen(kDialogTitles[popupKind])) ImGui::OpenPopup(kDialogTitles[popupKind]);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The viewport's own position is added because it need not start at the origin.
    const ImVec2 centre(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f);

    drawStartDialog(*this, centre);
    applyStartScreenRule(*this, kindBefore);
    // Each of these draws nothing unless its popup is open, so they can all be called every frame.
    drawNewMapDialog(*this, centre);
    drawOpenMapDialog(*this, centre);
    drawSaveAsDialog(*this, centre);
    drawUnsavedDialog(*this, centre);
    drawRecoverDialog(*this, centre);
    drawControlsDialog(*this, centre);
}

}  // namespace bkn
