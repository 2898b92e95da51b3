// The Mission window: the open mission, its list, new missions, save and
// revert, the check after every change, the mission's own undo, test play.
//
// Index
// [SECTION] Helpers
// [SECTION] Window
// [SECTION] New mission dialog
// [SECTION] Open and check
// [SECTION] Undo
// [SECTION] Test play
// [SECTION] Save

#include "editor/app/editor_app.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <SDL3/SDL.h>
#include <imgui.h>

#include "base/ini.h"
#include "base/text.h"
#include "data/folders.h"
#include "data/rules.h"
#include "editor/app/panel_helpers.h"
#include "editor/app/trigger_forms.h"
#include "editor/mission/mission_step_name.h"
#include "editor/tools/map_document.h"
#include "editor/tools/status_line_local.h"
#include "map/map_paths.h"
#include "sim/match_world.h"

namespace bkn {

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

constexpr ImVec4 kMissionWindowWarning{1.0f, 0.45f, 0.35f, 1.0f};
constexpr ImVec4 kMissionWindowGood{0.45f, 0.9f, 0.45f, 1.0f};
// The undo history keeps this many steps; older ones are dropped.
constexpr size_t kMissionWindowUndoSteps = 200;
// Edits closer together than this (seconds) undo as one step.
constexpr double kMissionWindowBurstSeconds = 1.0;
// Undo and redo set the last edit this far back, so the next edit is a step of its own.
constexpr double kMissionWindowNoRecentEdit = -10.0;
constexpr const char* kMissionWindowNewPopup = "New mission";
constexpr std::array<const char*, 6> kMissionWindowTabNames = {"Setup",        "Areas",    "Objectives",
                                                                "At the start", "Triggers", "Groups"};
constexpr int32_t kMissionWindowTriggersTab = 4;
constexpr float kMissionWindowComboRoom = 260.0f;  // left beside the combo for the buttons
constexpr float kMissionWindowComboLeast = 80.0f;
constexpr float kMissionWindowFieldWidth = 300.0f;
constexpr float kMissionWindowButtonWidth = 120.0f;


// Notices that are neither a success nor a refusal, as the loop's own.
void missionWindowNotice(Game& game, const std::string& text) { game.setStatusLine(text, {0.9f, 0.88f, 0.8f}, 2.5f); }

bool missionWindowHasMission(const MapEditorApp& app) { return !app.mission.sections.empty(); }

// The UI clock; without a UI (a tool run without a window) every edit comes at 0.
double missionWindowClock() { return ImGui::GetCurrentContext() != nullptr ? ImGui::GetTime() : 0.0; }

// The open mission's Name, else its id.
std::string missionWindowName(const MissionFile& mission) {
    return mission.sections[0].value("Name", mission.missionId);
}

// The file name part of a path held as text.
std::string missionWindowFileName(const std::string& path) { return fs::path(path).filename().string(); }

// Makes file the open mission with a fresh history; the caller checks it.
void missionWindowAdopt(MapEditorApp& app, MissionFile file) {
    app.mission = std::move(file);
    app.mission.changed = false;
    app.missionSection = app.mission.sections.size() >= 2 ? 1 : -1;
    app.missionArea = -1;
    app.missionUndo.clear();
    app.missionRedo.clear();
    app.missionBaseline = MissionSnapshot(app.mission.sections);
}

// The same mission read again from its file: its unsaved edits and history go.
void missionWindowRevert(MapEditorApp& app) {
    const MissionFile& open = app.mission;
    app.openMission({.id = open.missionId,
                     .name = missionWindowName(open),
                     .map = open.sections[0].value("Map"),
                     .file = open.path});
}

// A row of the combo chosen. A failed save keeps the open mission with its
// edits: opening the other one would throw them away.
void missionWindowChoose(MapEditorApp& app, const MissionListEntry& entry) {
    if (missionWindowHasMission(app) && entry.id == app.mission.missionId) return;
    if (!app.saveMission(false)) return;
    app.openMission(entry);
}

// The start options' mission, tab and trigger; once.
void missionWindowStartOptions(MapEditorApp& app) {
    MapEditorApp::Options& options = app.options;
    if (options.missionId.empty()) return;
    const std::vector<MissionListEntry> list = app.missionList;
    for (const MissionListEntry& entry : list)
        if (equalsNoCase(entry.id, options.missionId)) app.openMission(entry);
    if (options.missionTab >= 0) app.missionTabRequest = options.missionTab;
    if (missionWindowHasMission(app)) {
        const int32_t section = app.mission.findTrigger(options.triggerName);
        if (section > 0) app.missionSection = section;
    }
    options.missionId.clear();
    app.missionListMap = app.game.editor.doc.id;
}

// With no mission open, the first one of a map whose id is new to the window.
void missionWindowOpenForMap(MapEditorApp& app) {
    const std::string& mapId = app.game.editor.doc.id;
    if (missionWindowHasMission(app) || mapId == app.missionListMap) return;
    app.missionListMap = mapId;
    const std::vector<MissionListEntry> list = app.missionList;
    for (const MissionListEntry& entry : list) {
        if (!equalsNoCase(entry.map, mapId)) continue;
        app.openMission(entry);
        return;
    }
}

void missionWindowCombo(MapEditorApp& app) {
    const std::string& mapId = app.game.editor.doc.id;
    std::string preview = "(none on this map)";
    if (missionWindowHasMission(app)) preview = missionWindowName(app.mission) + (app.mission.changed ? " *" : "");
    const float width = ImGui::GetContentRegionAvail().x - uiPixels(kMissionWindowComboRoom);
    ImGui::SetNextItemWidth(std::max(width, uiPixels(kMissionWindowComboLeast)));
    if (!ImGui::BeginCombo("##mission", preview.c_str(), ImGuiComboFlags_HeightLarge)) return;
    // Copied: saving the open mission scans the list again.
    std::vector<MissionListEntry> list = app.missionList;
    int32_t chosen = -1;
    for (const bool thisMap : {true, false}) {
        if (!thisMap) ImGui::SeparatorText("On other maps");
        for (size_t i = 0; i < list.size(); ++i) {
            const MissionListEntry& entry = list[i];
            if (equalsNoCase(entry.map, mapId) != thisMap) continue;
            const std::string label = entry.name + "  (" + entry.id + ", " + missionWindowFileName(entry.file) + ")";
            const bool selected = missionWindowHasMission(app) && entry.id == app.mission.missionId;
            ImGui::PushID(static_cast<int32_t>(i));
            if (ImGui::Selectable(label.c_str(), selected)) chosen = static_cast<int32_t>(i);
            ImGui::PopID();
        }
    }
    ImGui::EndCombo();
    if (chosen >= 0) missionWindowChoose(app, list[static_cast<size_t>(chosen)]);
}

void missionWindowNewDialog(MapEditorApp& app);

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Window
//-----------------------------------------------------------------------------

void MapEditorApp::drawMissionWindow() {
    // The editor's panel layout places the window, as it does every panel.
    if (!ImGui::Begin("Mission")) {
        missionWindowFocused = false;
        ImGui::End();
        return;
    }
    missionWindowFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    if (!missionListScanned) {
        missionList = scanMissionList("");
        missionListScanned = true;
    }
    missionWindowStartOptions(*this);
    missionWindowOpenForMap(*this);

    const std::string mapId = game.editor.doc.id;
    missionWindowCombo(*this);

    ImGui::SameLine();
    if (ImGui::Button("?")) missionGuideOpen = true;
    itemTooltip("The mission builder's guide: how-tos, recipes, every condition and action");

    ImGui::SameLine();
    ImGui::BeginDisabled(mapId.empty());
    if (ImGui::Button("New...")) {
        newMissionName = game.editor.doc.name + " Mission";
        newMissionFile = toLowerCopy(mapId) + ".ini";
        ImGui::OpenPopup(kMissionWindowNewPopup);
    }
    ImGui::EndDisabled();
    if (mapId.empty()) itemTooltip("Save the map first: a mission names the map it plays on");

    const bool open = missionWindowHasMission(*this);
    ImGui::SameLine();
    ImGui::BeginDisabled(!open || !mission.changed);
    if (ImGui::Button("Save")) saveMission(false);
    ImGui::SameLine();
    if (ImGui::Button("Revert")) missionWindowRevert(*this);
    ImGui::EndDisabled();
    itemTooltip("Back to the mission as saved");

    missionWindowNewDialog(*this);

    if (missionChangedOnDisk) {
        ImGui::TextColored(kMissionWindowWarning, "Its file changed on disk since it was opened.");
        ImGui::SameLine();
        if (ImGui::SmallButton("Save over it")) {
            missionChangedOnDisk = false;
            saveMission(true);
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("Keep theirs (revert)")) {
            missionChangedOnDisk = false;
            missionWindowRevert(*this);
        }
    }

    if (!missionWindowHasMission(*this)) {
        ImGui::TextWrapped("No mission is open. Pick one above, or New... makes one for this map: areas, players, "
                           "objectives and triggers, laid out here and test played from here.");
        ImGui::End();
        return;
    }

    if (missionChecksOut) {
        ImGui::TextColored(kMissionWindowGood, "Checks out: %s, %s, %s",
                           countOf(missionCheck.areas.size(), "area", "areas").c_str(),
                           countOf(missionCheck.objectives.size(), "objective", "objectives").c_str(),
                           countOf(missionCheck.triggers.size(), "trigger", "triggers").c_str());
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, kMissionWindowWarning);
        ImGui::TextWrapped("%s", missionCheckMessage.c_str());
        ImGui::PopStyleColor();
        if (missionFaultSection > 0 && ImGui::SmallButton("Show me")) {
            missionSection = missionFaultSection;
            missionTabRequest = kMissionWindowTriggersTab;
        }
    }

    const std::string playsOn = mission.sections[0].value("Map");
    if (!equalsNoCase(playsOn, mapId))
        ImGui::TextColored(kMissionWindowWarning, "It plays on %s, not this map", playsOn.c_str());

    ImGui::BeginDisabled(!missionChecksOut);
    if (ImGui::Button("Test play the mission")) testPlayMission();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::Checkbox("Areas on the map", &showMissionAreas);
    itemTooltip("Drag an area's middle to move it, its ring to size it");

    if (ImGui::BeginTabBar("missiontabs")) {
        for (int32_t tab = 0; tab < static_cast<int32_t>(kMissionWindowTabNames.size()); ++tab) {
            const ImGuiTabItemFlags flags = tab == missionTabRequest ? ImGuiTabItemFlags_SetSelected : 0;
            if (!ImGui::BeginTabItem(kMissionWindowTabNames[static_cast<size_t>(tab)], nullptr, flags)) continue;
            missionTab = tab;
            if (ImGui::BeginChild("tab")) {
                switch (tab) {
                case 0: drawMissionSetupTab(); break;
                case 1: drawMissionAreasTab(); break;
                case 2: drawMissionObjectivesTab(); break;
                case 3:
                    ImGui::TextDisabled("Run in order the moment the mission starts (units, messages, a timer...)");
                    drawTriggerLineForms(*this, 0, "Start", false);
                    break;
                case 4: drawMissionTriggersTab(); break;
                default: drawMissionGroupsTab(); break;
                }
            }
            ImGui::EndChild();
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    missionTabRequest = -1;
    ImGui::End();
}

//-----------------------------------------------------------------------------
// [SECTION] New mission dialog
//-----------------------------------------------------------------------------

namespace {

bool missionWindowIdTaken(const MapEditorApp& app, const std::string& id) {
    if (rules().missions.find(id) != nullptr) return true;
    return std::any_of(app.missionList.begin(), app.missionList.end(),
                       [&](const MissionListEntry& entry) { return equalsNoCase(entry.id, id); });
}

// A plain file name in the missions folder: no folder part, no drive.
bool missionWindowFileGood(const std::string& file) {
    const std::string ending = ".ini";
    return file.size() > ending.size() && file.compare(file.size() - ending.size(), ending.size(), ending) == 0 &&
           file.find_first_of("/\\:") == std::string::npos;
}

// "missions" in the user folder, else in the data folder.
fs::path missionWindowFolder() {
    const std::string& user = userFolderPath();
    return fs::path(user.empty() ? rules().dataFolder : user) / "missions";
}

// True when the new mission is open; otherwise the dialog stays, and the
// status line says why.
bool missionWindowCreate(MapEditorApp& app, const std::string& id) {
    // The open mission's edits come first: when they can't be saved, nothing is made.
    if (!app.saveMission(false)) return false;
    std::vector<MapPoint> starts;
    if (app.game.world != nullptr) {
        const MatchWorld& world = *app.game.world;
        const int32_t count = std::min(world.seatsInPlay(), 2);
        for (int32_t seat = 0; seat < count; ++seat) {
            const glm::vec2 start = world.starts[static_cast<size_t>(seat)];
            starts.push_back({start.x, start.y});
        }
    }
    const fs::path folder = missionWindowFolder();
    std::error_code ignored;  // a folder that can't be made fails the write below, which says so
    fs::create_directories(folder, ignored);
    const std::string path = (folder / app.newMissionFile).string();

    MissionFile created;
    std::string error;
    if (!createMissionFile(created, path, id, app.newMissionName, app.game.editor.doc.id, starts, error)) {
        showEditorToast(app.game, error);
        return false;
    }
    missionWindowAdopt(app, std::move(created));
    app.missionList = scanMissionList("");
    app.missionSection = 1;
    app.checkMission();
    return true;
}

void missionWindowNewDialog(MapEditorApp& app) {
    if (!ImGui::BeginPopupModal(kMissionWindowNewPopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::SetNextItemWidth(uiPixels(kMissionWindowFieldWidth));
    inputString("Name", nullptr, app.newMissionName);
    ImGui::SetNextItemWidth(uiPixels(kMissionWindowFieldWidth));
    inputString("File", nullptr, app.newMissionFile);

    const std::string id = mapFolderName(app.newMissionName);
    const bool taken = missionWindowIdTaken(app, id);
    const bool fileGood = missionWindowFileGood(app.newMissionFile);
    const std::string& user = userFolderPath();
    // Shown with the system's separators, as the file manager shows the path.
    const std::filesystem::path folder = user.empty() ? std::filesystem::path("data") : std::filesystem::path(user);
    const std::string           where  = (folder / "missions" / app.newMissionFile).string();
    ImGui::TextDisabled("Id %s, in %s (added to its end)", id.c_str(), where.c_str());
    if (taken) ImGui::TextColored(kMissionWindowWarning, "A mission with that id is already there");
    if (!fileGood) ImGui::TextColored(kMissionWindowWarning, "The file is a name ending .ini");

    const ImVec2 buttonSize(uiPixels(kMissionWindowButtonWidth), 0.0f);
    ImGui::BeginDisabled(taken || !fileGood);
    if (ImGui::Button("Create", buttonSize) && missionWindowCreate(app, id)) ImGui::CloseCurrentPopup();
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Cancel", buttonSize)) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Open and check
//-----------------------------------------------------------------------------

void MapEditorApp::openMission(const MissionListEntry& entry) {
    MissionFile file;
    std::string error;
    if (!readMissionFile(file, entry.file, entry.id, error)) {
        showEditorToast(game, error);
        return;
    }
    missionWindowAdopt(*this, std::move(file));
    checkMission();
}

void MapEditorApp::checkMission() {
    if (!missionWindowHasMission(*this)) {
        missionChecksOut = false;
        return;
    }
    missionChecksOut = mission.check(missionCheck, missionCheckMessage, missionFaultSection, missionFaultLine,
                                     game.editor.doc.id);
    if (missionChecksOut) missionCheckMessage.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Undo
//-----------------------------------------------------------------------------

void MapEditorApp::noteMissionEdit() {
    mission.changed = true;
    const double now = missionWindowClock();
    // The sections the edit left alone share the baseline's copies.
    MissionSnapshot edited(mission.sections, missionBaseline);
    if (now - missionLastEditTime > kMissionWindowBurstSeconds || missionUndo.empty()) {
        missionUndo.push_back(std::move(missionBaseline));
        if (missionUndo.size() > kMissionWindowUndoSteps) missionUndo.erase(missionUndo.begin());
    }
    missionLastEditTime = now;
    missionRedo.clear();
    missionBaseline = std::move(edited);
    checkMission();
}

void MapEditorApp::undoMission(bool redo) {
    std::vector<MissionSnapshot>& source = redo ? missionRedo : missionUndo;
    std::vector<MissionSnapshot>& target = redo ? missionUndo : missionRedo;
    if (!missionWindowHasMission(*this) || source.empty()) {
        missionWindowNotice(game, redo ? "Nothing to redo in the mission" : "Nothing to undo in the mission");
        return;
    }
    target.push_back(MissionSnapshot(mission.sections, missionBaseline));
    const std::vector<MissionSection> before = std::move(mission.sections);
    mission.sections = source.back().sections();
    // The step's words: what the edit undone did, or what the edit redone does.
    const std::string step =
        redo ? missionStepName(before, mission.sections) : missionStepName(mission.sections, before);
    missionWindowNotice(game, std::string(redo ? "Redo" : "Undo") + " (mission): " + step);
    missionBaseline  = std::move(source.back());
    source.pop_back();
    mission.changed = true;
    missionLastEditTime = kMissionWindowNoRecentEdit;
    missionSection = std::min(missionSection, static_cast<int32_t>(mission.sections.size()) - 1);
    missionArea = -1;
    checkMission();
}

//-----------------------------------------------------------------------------
// [SECTION] Test play
//-----------------------------------------------------------------------------

void MapEditorApp::testPlayMission() {
    if (!missionWindowHasMission(*this)) return;
    if (!missionChecksOut) {
        showEditorToast(game, "Fix the mission first: " + missionCheckMessage);
        return;
    }
    if (!saveMission(false)) return;  // the save said why
    if (!equalsNoCase(mission.sections[0].value("Map"), game.editor.doc.id)) {
        showEditorToast(game, "This mission plays on another map: open that map to test play it");
        return;
    }
    if (game.editor.changed && !game.saveEditorMap(false)) return;  // so did the map's

    const std::string path = findGameExecutable();
    const char* const argv[] = {path.c_str(), "--mission", mission.missionId.c_str(), nullptr};
    SDL_Process* process = SDL_CreateProcess(argv, false);
    if (process == nullptr) {
        showEditorToast(game, std::string("Can't start the game: ") + SDL_GetError());
        return;
    }
    // The game runs on by itself; the editor does not watch it.
    SDL_DestroyProcess(process);
    SDL_Log("Map editor: test play mission %s", mission.missionId.c_str());
}

//-----------------------------------------------------------------------------
// [SECTION] Save
//-----------------------------------------------------------------------------

bool MapEditorApp::saveMission(bool force) {
    if (!missionWindowHasMission(*this) || !mission.changed) return true;
    std::string error;
    if (!saveMissionFile(mission, error, force)) {
        showEditorToast(game, "Mission not saved: " + error);
        missionChangedOnDisk = error.find("changed on disk") != std::string::npos;
        return false;
    }
    missionList = scanMissionList("");
    // The check is the one made after the latest edit.
    if (missionChecksOut) showEditorSuccess(game, "Mission saved");
    else showEditorToast(game, "Mission saved (it has a mistake the game will refuse)");
    return true;
}

}  // namespace bkn
