// The editor's frame loop, its panel layout, the shortcuts and the small
// requests through which windows open maps and look at picks.
//
// Index
// [SECTION] Frame loop
// [SECTION] Click replay
// [SECTION] Panels
// [SECTION] Shortcuts
// [SECTION] Requests

#include "editor/app/editor_app.h"
#include "editor/app/editor_autosave.h"
#include "editor/app/map_step_name.h"

#include <algorithm>
#include <cstring>

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl3.h>
#include <imgui_internal.h>

#include "data/rules.h"
#include "editor/tools/tools_table.h"
#include "frontend/screenshot.h"

namespace bkn {

namespace {

// How often the frame rate is measured and the title set, seconds.
constexpr float kRateWindow = 0.5f;
// Frames of one replayed click: move, settle, press, hold, release, settle.
constexpr int32_t kClickFrames = 5;
// Frames between one replayed click and the next, whatever their times: a menu
// the click opened is laid out and shown by then, however slow the frames.
constexpr int32_t kClickGapFrames = 6;
// --focus keeps asking for focus while the first windows appear.
constexpr int32_t kFocusFrames = 8;

void clearMouse(InputState& input) {
    std::memset(input.mouseHeld, 0, sizeof(input.mouseHeld));
    std::memset(input.mousePressed, 0, sizeof(input.mousePressed));
    std::memset(input.mouseReleased, 0, sizeof(input.mouseReleased));
    input.wheel = 0.0f;
}

void mapSize(const Game& game, int32_t& widthCells, int32_t& depthCells, float& cellSize) {
    if (game.world != nullptr) {
        widthCells = game.world->terrain.width;
        depthCells = game.world->terrain.depth;
        cellSize = game.world->terrain.cellSize;
        return;
    }
    const MapDef& doc = game.editor.doc;
    widthCells = doc.widthCells;
    depthCells = doc.depthCells > 0 ? doc.depthCells : doc.widthCells;
    cellSize = 2.0f;
}

void showStatus(Game& game, const std::string& text) { game.setStatusLine(text, {0.9f, 0.88f, 0.8f}, 2.5f); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Frame loop
//-----------------------------------------------------------------------------

void MapEditorApp::run() {
    const bool screenshotMode = !options.screenshotPath.empty();
    uint64_t previous = SDL_GetTicksNS();
    int32_t  rateFrames = 0;
    float    rateSeconds = 0.0f;
    double   elapsed = 0.0;
    int32_t  uiFrame = 0;
    InputState& input = game.input;
    bool running = !quitRequested;
    while (running) {
        game.window.pumpEvents(input);
        if (options.mouseSet) {
            input.mouseX = options.mousePos.x;
            input.mouseY = options.mousePos.y;
        }
        if (input.quitRequested) {
            input.quitRequested = false;
            // The open mission is saved first; when that fails the editor stays
            // open with its edits, and the status line says why.
            if (screenshotMode || saveMission(false)) {
                if (!game.editor.changed || screenshotMode) break;
                pendingAction = kQuit;
                popupKind = kUnsavedPopup;
            }
        }

        const uint64_t now = SDL_GetTicksNS();
        const float frameDt = clampedFrameSeconds(previous, now);
        ++rateFrames;
        rateSeconds += frameDt;
        elapsed += frameDt;
        if (rateSeconds >= kRateWindow) {
            framesPerSecond = static_cast<float>(rateFrames) / rateSeconds;
            rateFrames = 0;
            rateSeconds = 0.0f;
            int32_t w = 0, d = 0;
            float cell = 2.0f;
            mapSize(game, w, d, cell);
            const std::string title = editorWindowTitle(game.editor.doc.name, game.editor.changed, w, d, cell);
            game.window.setTitle(title.c_str());
        }

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGuiIO& io = ImGui::GetIO();
        if (options.mouseSet) io.AddMousePosEvent(options.mousePos.x, options.mousePos.y);
        replayClicks(elapsed);

        ImGui::NewFrame();
        drawUi(uiFrame);

        game.editor.uiHasMouse = io.WantCaptureMouse && !options.mouseSet;
        if (game.editor.uiHasMouse) clearMouse(input);
        if (io.WantTextInput) {
            std::memset(input.keysPressed, 0, sizeof(input.keysPressed));
        } else {
            handleShortcuts();
        }
        // What the mission's area tools took this frame, the map's tools don't get.
        if (editAreasInView()) {
            input.mouseHeld[SDL_BUTTON_LEFT] = 0;
            input.mousePressed[SDL_BUTTON_LEFT] = 0;
            for (const SDL_Scancode key : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER,
                                           SDL_SCANCODE_BACKSPACE})
                input.keysPressed[key] = 0;
        }

        const bool replayedPress = nextClick > 0 && input.mousePressed[SDL_BUTTON_LEFT] != 0;
        game.updateEditor(frameDt);
        // A script's click on the 3-D view says where it met the ground.
        if (replayedPress && game.editor.cursorOnGround)
            SDL_Log("--click %.0f %.0f: on the ground at %.1f %.1f", double(input.mouseX), double(input.mouseY),
                    double(game.editor.cursorGround.x), double(game.editor.cursorGround.y));
        if (game.world != nullptr) game.world->refreshAreaBlocks();
        if (!screenshotMode && !options.selftest) autosaveTick(frameDt);
        game.updateAndDraw(1.0f, frameDt);

        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        saveLayoutWhenAsked();
        ++uiFrame;

        if (screenshotMode && elapsed >= static_cast<double>(options.screenshotAfter) && clicksDone()) {
            int32_t width = 0, height = 0;
            game.window.pixelSize(width, height);
            const bool saved = saveScreenshotPng(width, height, options.screenshotPath);
            SDL_Log("Screenshot %s: %s", options.screenshotPath.c_str(), saved ? "saved" : "FAILED");
            if (!saved) scriptFailed = true;
            break;
        }
        previous = now;
        game.window.swapBuffers();
        running = !quitRequested;
    }
}

void MapEditorApp::drawUi(int32_t uiFrame) {
    drawStatusBar();
    drawMainMenu();
    drawDockedPanels();
    drawMissionGuide();
    drawMapCheck();
    drawHeightmapWindow();
    if (!options.focusWindow.empty() && uiFrame < kFocusFrames) {
        if (options.focusWindow == "Mission guide") missionGuideOpen = true;
        focusWindowNamed(options.focusWindow);
    }
    drawStartScreen();
    drawAreaLabels();
    drawMeasureReadout();
    noteLeftOutUserFiles(rules().leftOutUserFiles);
    returnFocusToView();
}

uint32_t MapEditorApp::openDialogs() const {
    uint32_t open = 0;
    const auto note = [&](bool shown, uint32_t bit) { open |= shown ? bit : 0u; };
    note(popupKind != kNoPopup, 1u << 0);
    note(mapCheck.windowOpen, 1u << 1);
    note(heightmapWindowOpen, 1u << 2);
    note(mapSizeWindowOpen, 1u << 3);
    note(missionGuideOpen, 1u << 4);
    // The modal dialogs of the panels (New mission); a combo's or a menu's list is no dialog.
    if (ImGui::GetCurrentContext() != nullptr)
        for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
            note(popup.Window != nullptr && (popup.Window->Flags & ImGuiWindowFlags_Modal) != 0, 1u << 5);
    return open;
}

void MapEditorApp::returnFocusToView() {
    const uint32_t open = openDialogs();
    const bool closed = (openDialogs_ & ~open) != 0u;
    openDialogs_ = open;
    if (!closed) return;
    // Left to itself the UI hands the keyboard to the window focused before the
    // dialog, and Ctrl+Z over the view would then undo in the Mission window.
    ImGui::SetWindowFocus(nullptr);
    missionWindowFocused = false;
}

//-----------------------------------------------------------------------------
// [SECTION] Click replay
//-----------------------------------------------------------------------------

bool MapEditorApp::clicksDone() const {
    return nextClick >= options.clicks.size() && clickPhase == 0 && clickGap == 0;
}

void MapEditorApp::replayClicks(double elapsed) {
    ImGuiIO& io = ImGui::GetIO();
    InputState& input = game.input;
    if (clickPhase == 0) {
        if (clickGap > 0) {
            --clickGap;
            return;
        }
        if (nextClick >= options.clicks.size()) return;
        const Click& click = options.clicks[nextClick];
        if (elapsed < static_cast<double>(click.seconds)) return;
        ++nextClick;
        clickPhase = kClickFrames;
        clickGap = kClickGapFrames;
        // The system pointer goes there too: ImGui's backend reads it while the
        // window has the focus, and it would pull the mouse back each frame.
        if (game.window.sdlWindow != nullptr) SDL_WarpMouseInWindow(game.window.sdlWindow, click.x, click.y);
        io.AddMousePosEvent(click.x, click.y);
        SDL_Log("--click %.0f %.0f at %.1f s", click.x, click.y, elapsed);
        return;
    }
    const Click& click = options.clicks[nextClick - 1];
    io.AddMousePosEvent(click.x, click.y);
    input.mouseX = click.x;
    input.mouseY = click.y;
    if (clickPhase == 4) {
        io.AddMouseButtonEvent(0, true);
        input.mousePressed[SDL_BUTTON_LEFT] = 1;
        input.mouseHeld[SDL_BUTTON_LEFT] = 1;
    } else if (clickPhase == 3) {
        input.mouseHeld[SDL_BUTTON_LEFT] = 1;
    } else if (clickPhase == 2) {
        // The game sees the release too, so a replayed click ends as a real one does.
        io.AddMouseButtonEvent(0, false);
        input.mouseReleased[SDL_BUTTON_LEFT] = 1;
    }
    --clickPhase;
}

//-----------------------------------------------------------------------------
// [SECTION] Panels
//-----------------------------------------------------------------------------

namespace {

constexpr int32_t kOutliner = static_cast<int32_t>(EditorPanel::Outliner);
constexpr int32_t kMapPanel = static_cast<int32_t>(EditorPanel::Map);
constexpr int32_t kMissionPanel = static_cast<int32_t>(EditorPanel::Mission);

}  // namespace

void MapEditorApp::drawDockedPanels() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const PanelRect area{viewport->WorkPos.x, viewport->WorkPos.y, viewport->WorkSize.x, viewport->WorkSize.y};
    // The first frame places only windows the layout file does not know; a reset
    // or a new window size places them all again.
    ImGuiCond condition = ImGuiCond_FirstUseEver;
    if (resetLayout || (layoutBuilt && !(area == lastDockArea_))) condition = ImGuiCond_Always;
    lastDockArea_ = area;
    resetLayout = false;
    layoutBuilt = true;

    const EditorDockLayout layout = editorDockLayout(area);
    // A hidden Mission window has no focus to keep Ctrl+Z from the map.
    if (!panelVisible[kMissionPanel]) missionWindowFocused = false;
    for (int32_t i = 0; i < kEditorPanelCount; ++i) {
        if (!panelVisible[i]) continue;
        // The Map panel is a tab beside the Outliner's while that one is shown.
        if (i == kMapPanel && panelVisible[kOutliner]) continue;
        const PanelRect& r = layout.panels[i];
        ImGui::SetNextWindowPos(ImVec2(r.x, r.y), condition);
        ImGui::SetNextWindowSize(ImVec2(r.width, r.height), condition);
        if (i == static_cast<int32_t>(EditorPanel::Tools)) {
            drawToolsPalette();
            continue;
        }
        if (i == static_cast<int32_t>(EditorPanel::ToolSettings)) {
            drawToolSettings();
            continue;
        }
        if (i == static_cast<int32_t>(EditorPanel::Inspector)) {
            drawInspector();
            continue;
        }
        if (i == kOutliner || i == kMapPanel) {
            drawOutlinerAndMap();
            continue;
        }
        if (i == static_cast<int32_t>(EditorPanel::Minimap)) {
            drawMinimap();
            continue;
        }
        if (i == kMissionPanel) drawMissionWindow();
    }
}

void MapEditorApp::drawOutlinerAndMap() {
    // No title bar: the tab bar stands in for it, as on a docked pair.
    const bool shown = ImGui::Begin(kOutlinerMapWindow, nullptr, ImGuiWindowFlags_NoTitleBar);
    if (shown && ImGui::BeginTabBar("##OutlinerMapTabs")) {
        for (const int32_t panel : {kOutliner, kMapPanel}) {
            if (!panelVisible[panel]) continue;
            const ImGuiTabItemFlags flags = panel == tabToSelect_ ? ImGuiTabItemFlags_SetSelected : 0;
            // A tab's close button is the panel's switch in View > Panels.
            bool open = true;
            if (ImGui::BeginTabItem(kEditorPanelNames[panel], &open, flags)) {
                if (panel == kOutliner) drawOutliner();
                else drawMapPanel();
                ImGui::EndTabItem();
            }
            panelVisible[panel] = open;
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
    tabToSelect_ = -1;
}

void MapEditorApp::focusWindowNamed(const std::string& name) {
    for (const int32_t panel : {kOutliner, kMapPanel}) {
        if (name != kEditorPanelNames[panel]) continue;
        tabToSelect_ = panel;
        ImGui::SetWindowFocus(kOutlinerMapWindow);
        return;
    }
    ImGui::SetWindowFocus(name.c_str());
}

//-----------------------------------------------------------------------------
// [SECTION] Shortcuts
//-----------------------------------------------------------------------------

void MapEditorApp::handleShortcuts() {
    InputState& input = game.input;
    const auto held = [&](SDL_Scancode code) { return input.keysHeld != nullptr && input.keysHeld[code]; };
    const auto pressed = [&](SDL_Scancode code) { return input.keysPressed[code] != 0; };
    const bool ctrl = held(SDL_SCANCODE_LCTRL) || held(SDL_SCANCODE_RCTRL);
    const bool shift = held(SDL_SCANCODE_LSHIFT) || held(SDL_SCANCODE_RSHIFT);
    if (ctrl) {
        if (pressed(SDL_SCANCODE_S) && shift) {
            saveAsName = game.editor.doc.name;
            popupKind = kSaveAsPopup;
        } else if (pressed(SDL_SCANCODE_S)) {
            game.saveEditorMap(false);
            saveMission(false);
        }
        // The Mission window keeps a history of its own.
        if (pressed(SDL_SCANCODE_Z)) {
            if (missionWindowFocused) undoMission(shift);
            else undoMap(shift);
        }
        if (pressed(SDL_SCANCODE_Y)) {
            if (missionWindowFocused) undoMission(true);
            else undoMap(true);
        }
        if (pressed(SDL_SCANCODE_D)) game.duplicatePick();
        if (pressed(SDL_SCANCODE_N)) {
            pendingMapId.clear();
            pendingSize = 0;
            pendingAction = kNewMap;
            if (game.editor.changed) {
                popupKind = kUnsavedPopup;
            } else {
                newMapName = "Custom";
                popupKind = kNewMapPopup;
            }
        }
        if (pressed(SDL_SCANCODE_O)) {
            openChoice = nullptr;
            popupKind = kOpenMapPopup;
        }
    }
    if (pressed(SDL_SCANCODE_F2)) {
        game.showNavGrid = !game.showNavGrid;
        showStatus(game, game.showNavGrid ? "Passability shown round where you look (F2 hides it)"
                                          : "Passability hidden");
    }
    if (pressed(SDL_SCANCODE_F12)) game.showRenderPanel = !game.showRenderPanel;
    if (game.showRenderPanel && !ctrl) {
        // While the panel shows, the digits switch render features instead of choosing tools.
        static constexpr SDL_Scancode kFeatureKeys[10] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3,
                                                          SDL_SCANCODE_4, SDL_SCANCODE_5, SDL_SCANCODE_6,
                                                          SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9,
                                                          SDL_SCANCODE_0};
        for (int32_t key = 0; key < 10; ++key) {
            if (!pressed(kFeatureKeys[key])) continue;
            const int32_t feature = shift ? key + 10 : key;
            if (feature < kRenderFeatureCount) game.renderer.featureOff ^= 1u << feature;
            input.keysPressed[kFeatureKeys[key]] = 0;
        }
    }
    if (pressed(SDL_SCANCODE_F5)) testPlay("");
    if (pressed(SDL_SCANCODE_HOME)) focusOnPick(false);
    // Keys pressed with Ctrl belong to the shortcut, not to the viewport's tools.
    if (ctrl) std::memset(input.keysPressed, 0, sizeof(input.keysPressed));
}

void MapEditorApp::undoMap(bool redo) {
    EditorState& editor = game.editor;
    const bool any = !(redo ? editor.redoList : editor.undoList).empty();
    game.undoOrRedo(redo);
    const std::vector<MapDef>& other = redo ? editor.undoList : editor.redoList;
    if (!any || other.empty() || game.world == nullptr) return;  // the status line says there was nothing
    // The other list's newest snapshot is the map as it stood before the step.
    const MapDef now = game.captureEditorDoc();
    const std::string step = redo ? mapStepName(other.back(), now) : mapStepName(now, other.back());
    showStatus(game, std::string(redo ? "Redo" : "Undo") + " (map): " + step);
}

//-----------------------------------------------------------------------------
// [SECTION] Requests
//-----------------------------------------------------------------------------

void MapEditorApp::requestOpen(const MapDef* map, int32_t size) {
    pendingMapId = map != nullptr ? map->id : std::string();
    pendingSize = size;
    pendingAction = map != nullptr ? kOpenMap : kNewMap;
    if (game.editor.changed) {
        popupKind = kUnsavedPopup;
        return;
    }
    if (map != nullptr) {
        startScreenPending = false;
        openEditorDocument(*this, map, size);
        offerAutosaveRecovery();
    } else {
        newMapName = "Custom";
        popupKind = kNewMapPopup;
    }
}

void MapEditorApp::selectAndFocus(const Pick& pick) {
    chooseTool(game.editor, EditorTool::Select);
    game.editor.pick = pick;
    if (game.pickValid(pick)) game.camera.focus = game.pickPosition(pick);
}

void MapEditorApp::focusOnPick(bool closeIn) {
    if (!game.currentPickValid()) return;
    game.camera.focus = game.currentPickPosition();
    if (!closeIn) return;
    // Close enough to see the thing itself among its neighbours.
    constexpr float kCloseDistance = 90.0f;
    game.camera.distance = std::min(kCloseDistance, game.camera.distance);
    game.camera.distanceTarget = std::min(kCloseDistance, game.camera.distance);
}

}  // namespace bkn
