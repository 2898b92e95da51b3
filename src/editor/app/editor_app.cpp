// The editor's application object: start-up, the scripted options, the UI
// style and shutdown.
//
// Index
// [SECTION] Start-up
// [SECTION] Scripted options
// [SECTION] Tools by name
// [SECTION] Style
// [SECTION] Shutdown

#include "editor/app/editor_app.h"

#include <cmath>
#include <cstdlib>

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl3.h>

#include "base/numbers.h"
#include "base/stage_marks.h"
#include "data/rules.h"
#include "editor/app/panel_helpers.h"
#include "editor/tools/tools_table.h"
#include "frontend/pref_paths.h"

namespace bkn {

namespace {

// Edits of the ground alone: each reads the heights, none what is built from them.
bool editsGroundAlone(const MapEditorApp::Options& o) {
    // Each option has its own "not given" value: a negative x for a point, zero for a radius, an
    // empty list or name, and a mode outside 0 to 4. The raise radius is tested against zero
    // because a negative one is valid and means lowering.
    return o.rampFoot.x >= 0.0f || o.raiseRadius != 0.0f || !o.rivers.empty() || !o.brushLineTool.empty() ||
           !o.brushTool.empty() || o.lakePoint.x >= 0.0f || (o.mirrorMode >= 0 && o.mirrorMode <= 4) ||
           o.fordRadius > 0.0f;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Start-up
//-----------------------------------------------------------------------------

bool MapEditorApp::init(const Options& startOptions) {
    // Kept for the whole run: applyScriptedOptions reads it later, and shutdown looks at the
    // screenshot path.
    options = startOptions;
    const bool screenshotMode = !options.screenshotPath.empty();

    // Without a display SDL only says it found no video device: the editor says what to do.
    std::string videoError;
    if (!Window::startVideo(videoError)) {
        if (videoError == "No available video device")
            SDL_Log("Map editor: no display to open a window on (set DISPLAY, or run it under a virtual display)");
        else
            SDL_Log("Map editor: the video did not start: %s", videoError.c_str());
        return false;
    }
    GameOptions gameOptions = editorGameOptions(options.windowWidth, options.windowHeight, options.mapName);
    gameOptions.mainMenuAtStart = false;
    gameOptions.revealAll = true;
    if (!game.init(gameOptions)) return false;
    markStage("Editor UI");

    SDL_SetWindowTitle(game.window.sdlWindow, "Quillmoor Map Editor");
    // The window may come up fullscreen, so it is toggled only then; an unconditional toggle would
    // turn a windowed start into a fullscreen one.
    if (game.window.isFullscreen()) game.window.toggleFullscreen();
    if (!screenshotMode) SDL_MaximizeWindow(game.window.sdlWindow);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;

    const std::string prefs = prefFolder();
    // Joined as plain text, so a folder that is not empty has to bring its own trailing separator;
    // the path operator below adds one itself. With an empty folder both names are relative to the
    // working directory.
    layoutIniPath = prefs + "editor_layout.ini";
    autosaveRoot = prefs.empty() ? std::filesystem::path("editor-autosave")
                                 : std::filesystem::path(prefs) / "editor-autosave";
    // The editor reads and writes the layout itself, so that a failed write keeps the
    // old file; a scripted picture must not depend on, or change, how the user left the panels.
    io.IniFilename = nullptr;
    if (!screenshotMode) loadLayoutFile();

    // The first font that loads at 17 px; without one the UI's own font stays.
    for (const char* font : {"C:/Windows/Fonts/segoeui.ttf", "C:/Windows/Fonts/bahnschrift.ttf"}) {
        // The overload with an error code reports a missing or unreadable file as false instead of
        // throwing, and the font is loaded only after that test.
        std::error_code missing;
        if (std::filesystem::is_regular_file(font, missing) && io.Fonts->AddFontFromFileTTF(font, 17.0f) != nullptr)
            break;
    }
    // The style belongs to the current context, so this has to follow CreateContext.
    applyEditorStyle();
    // Both backends need what game.init made: the window and its OpenGL context.
    ImGui_ImplSDL3_InitForOpenGL(game.window.sdlWindow, game.window.glContext);
    ImGui_ImplOpenGL3_Init("#version 330");
    // Raised only once the context and both backends exist. Where init returned false earlier it
    // stays down, and shutdown then leaves the UI alone.
    uiStarted_ = true;
    // Set after the backends are up, since the handler works on the current UI context; shutdown
    // takes it away again.
    game.window.eventListener = [](const SDL_Event& event) { ImGui_ImplSDL3_ProcessEvent(&event); };
    // Inside the 3-D pass: the editor's markers, then the open mission's areas over them.
    game.worldOverlayHook = [this] {
        game.drawEditorOverlay();
        drawMissionAreasOverlay();
    };

    const MapDef* map = nullptr;
    // The map stays null in three cases: no name, the name "new", and a name the rules do not
    // know. Only the last is logged.
    if (!options.mapName.empty() && options.mapName != "new") {
        map = rules().findMap(options.mapName);
        if (map == nullptr) SDL_Log("Map editor: no map '%s' (opening a new one)", options.mapName.c_str());
    }
    // The map opened for edits of its ground is built once, after the last of them.
    game.editor.holdRebuilds = editsGroundAlone(options);
    game.openEditor(map, options.newMapSize);
    markStage("Editor options");
    if (!screenshotMode && !options.selftest && !options.buildShowcase) offerAutosaveRecovery();

    startScreenPending = options.noMapNamed;
    if (startScreenPending) popupKind = kStartScreen;

    // The editor looks at the whole map; the game keeps the camera close.
    game.camera.zoomOutFactor = 1.1f;
    game.camera.zoomOutMin = 500.0f;

    // Comes last because the scripted steps work on the opened map and replace camera and tool
    // settings made before.
    applyScriptedOptions();
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Scripted options
//-----------------------------------------------------------------------------

void MapEditorApp::applyScriptedOptions() {
    EditorState& ed = game.editor;
    Camera& camera = game.camera;
    // The ground edits below are rebuilt after once, not after each: before a step
    // that reads the passability, the scenery or the drawn ground, what is held is built.
    const auto letGo = [&](bool holdOn) {
        // The flag goes down first, so that the rebuild asked for on the next line is not held
        // too. Pass true when more ground edits follow and false when the next step must take
        // effect at once.
        ed.holdRebuilds = false;
        if (ed.rebuildHeld) game.rebuildAfterEdit(true, nullptr);
        ed.holdRebuilds = holdOn;
    };
    if (options.lookSet) {
        camera.focus = {options.lookTarget.x, options.lookTarget.z};
        // The current and the target distance get the same value, so there is no gap between them
        // left to close.
        camera.distance = options.lookDistance;
        camera.distanceTarget = options.lookDistance;
        camera.yaw = degreesToRadians(options.lookYaw);
    }
    camera.tilt = degreesToRadians(options.tilt);
    if (!options.toolName.empty() && !selectToolByName(options.toolName))
        SDL_Log("--tool: no tool '%s'", options.toolName.c_str());
    if (options.bakeFarmland) {
        // Builds what has been held since the map was opened and leaves holding off for the bake;
        // it is switched on again below, before the first ground edit.
        letGo(false);
        game.bakeFarmland(false);
    }
    if (options.gridSpacing > 0.0f) {
        ed.snapToGrid = true;
        ed.snapSpacing = options.gridSpacing;
    }
    mapCheck.windowOpen = options.openMapCheck;
    if (options.navOverlay) game.showNavGrid = true;
    // From here on holding is on in every run, even one without ground edits, until the
    // letGo(false) ahead of the save.
    ed.holdRebuilds = true;
    if (options.rampFoot.x >= 0.0f) {
        game.pushUndo();
        game.buildRamp({options.rampFoot.x, options.rampFoot.z}, {options.rampTop.x, options.rampTop.z});
    }
    if (options.measureFrom.x >= 0.0f) {
        // The ramp is built in before measuring. The zones, rivers and brush strokes further down
        // are not there yet, so the measurement does not include them.
        letGo(true);
        chooseTool(ed, EditorTool::Measure);
        game.setMeasurePoint({options.measureFrom.x, options.measureFrom.z}, false);
        game.setMeasurePoint({options.measureTo.x, options.measureTo.z}, false);
    }

    // The box is looked up when the lambda is called, so it is the one left by the stroke just
    // made.
    const auto finalRebuild = [&]() { game.rebuildAfterEdit(true, &ed.strokeBox[0]); };
    if (options.raiseRadius != 0.0f) {
        chooseTool(ed, EditorTool::RaiseLower);
        // The sign carries the direction and the size the radius: -30 lowers the ground within a
        // radius of 30, and 30 raises it.
        ed.brushRadius = std::fabs(options.raiseRadius);
        const bool lower = options.raiseRadius < 0.0f;
        const glm::vec2 at{options.raisePoint.x, options.raisePoint.z};
        for (int i = 0; i < 6; ++i) game.applyTerrainBrush(at, 0.5f, lower);
        finalRebuild();
        // Leaves no brush active after the step; this also replaces a tool chosen by name above.
        chooseTool(ed, EditorTool::Select);
    }
    for (const std::vector<MapPoint>& zone : options.zones) {
        // Inside the loop on purpose: a second zone must see the passability as the first one left
        // it.
        letGo(true);  // the town's layout reads the passability
        ed.landUseKind = 1;
        ed.layOutStreets = options.zoneStreets;
        if (options.zoneBlock > 0.0f) ed.streetBlock = options.zoneBlock;
        std::vector<glm::vec2> polygon;
        polygon.reserve(zone.size());
        for (const MapPoint& p : zone) polygon.emplace_back(p.x, p.z);
        game.paintLandUseArea(std::move(polygon));
    }
    for (const std::vector<MapPoint>& river : options.rivers) {
        std::vector<glm::vec2> line;
        for (const MapPoint& p : river) line.push_back({p.x, p.z});
        // One undo step for each river, taken before it is laid, so they can be taken back one by
        // one.
        game.pushUndo();
        game.layRiver(line);
    }
    // Both flags stay set after the brush steps, so the ford strokes below use them too; the raise
    // step above ran before they were set.
    ed.hardEdge = options.brushHard;
    ed.squareBrush = options.brushSquare;
    // The lookup is also what selects the tool, so it must come before the stroke. A name that
    // fits no tool skips the whole step.
    if (!options.brushLineTool.empty() && selectToolByName(options.brushLineTool)) {
        game.pushUndo();
        ed.brushRadius = options.brushLineRadius;
        game.brushAlongLine({options.brushLineFrom.x, options.brushLineFrom.z},
                            {options.brushLineTo.x, options.brushLineTo.z}, false);
        finalRebuild();
    }
    if (!options.brushTool.empty() && selectToolByName(options.brushTool)) {
        game.pushUndo();
        ed.brushRadius = options.brushRadius;
        const glm::vec2 at{options.brushPoint.x, options.brushPoint.z};
        // Twelve strokes of 0.25 sum to 3.0, as the six of 0.5 in the raise step do.
        for (int i = 0; i < 12; ++i) game.applyTerrainBrush(at, 0.25f, false);
        finalRebuild();
    }
    if (options.lakePoint.x >= 0.0f) game.editLake({options.lakePoint.x, options.lakePoint.z}, false);
    // The order matters: the edits above are part of what gets mirrored, while the ford below is
    // added afterwards on its own spot only.
    if (options.mirrorMode >= 0 && options.mirrorMode <= 4) game.mirrorMap(options.mirrorMode, false);
    if (options.fordRadius > 0.0f) {
        game.pushUndo();
        chooseTool(ed, EditorTool::Ford);
        ed.brushRadius = options.fordRadius;
        const glm::vec2 at{options.fordPoint.x, options.fordPoint.z};
        for (int i = 0; i < 20; ++i) game.applyTerrainBrush(at, 0.5f, false);
        finalRebuild();
        chooseTool(ed, EditorTool::Select);
    }
    // Builds all that is still held and ends the holding, so the save, the farm and the picks
    // below meet a finished map.
    letGo(false);
    if (options.saveAfter && !game.saveEditorMap(false)) {
        // The save puts its reason on the status line, as it does for a save from the window.
        SDL_Log("--save: the map was not saved: %s", game.toastText.c_str());
        // The failure is only noted here; the remaining steps still run.
        scriptFailed = true;
    }
    if (options.farmRadius > 0.0f) {
        chooseTool(ed, EditorTool::Farm);
        const float x = options.farmCentre.x, z = options.farmCentre.z, r = options.farmRadius;
        // Five corners of an uneven field around the centre. With centre (500, 500) and radius 100
        // they are (400, 420), (590, 400), (600, 550), (510, 600) and (410, 560).
        ed.drawPoints = {{x - r, z - 0.8f * r}, {x + 0.9f * r, z - r}, {x + r, z + 0.5f * r}, {x + 0.1f * r, z + r},
                         {x - 0.9f * r, z + 0.6f * r}};
        game.finishDrawing();
    }
    // The sign is tested before the cast, as -1 would turn into a huge index. An index past the
    // last building is ignored without a message.
    if (options.selectCity >= 0 && game.world != nullptr &&
        static_cast<size_t>(options.selectCity) < game.world->townBuildings.size())
        selectAndFocus({.kind = PickKind::TownBuilding, .index = static_cast<uint64_t>(options.selectCity)});
    if (options.selectPoint.x >= 0.0f) {
        ed.pick = game.pickAt({options.selectPoint.x, options.selectPoint.z});
        chooseTool(ed, EditorTool::Select);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Tools by name
//-----------------------------------------------------------------------------

bool MapEditorApp::selectToolByName(const std::string& text) {
    if (text.empty()) return false;
    // The first fitting row wins, so the order of the table decides between names that both fit.
    for (const ToolEntry& row : kToolTable) {
        const std::string_view name = row.name;
        if (!containsNoCase(name, text)) continue;
        // Besides containing the text, the name must have the same length or a space at the
        // position equal to the text's length. "raise" fits "Raise ground", with a space at
        // position 5, but not "Raised bank", with a "d" there.
        if (name.size() == text.size() || (name.size() > text.size() && name[text.size()] == ' ')) {
            game.editor.tool = row.id;
            return true;
        }
    }
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Style
//-----------------------------------------------------------------------------

void applyEditorStyle() {
    // Fills every colour slot first, so slots missing from the table below keep the dark theme's
    // value. Called after the table it would wipe the editor's colours.
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(8.0f, 8.0f);
    style.WindowRounding = 3.0f;
    style.FramePadding = ImVec2(6.0f, 4.0f);
    style.FrameRounding = 3.0f;
    style.ItemSpacing = ImVec2(6.0f, 5.0f);
    style.ScrollbarSize = 13.0f;
    style.GrabRounding = 3.0f;
    style.TabRounding = 3.0f;

    struct Entry {
        ImGuiCol_ slot;
        ImVec4    colour;
    };
    // Shared tones, graded by state: the resize grip, for example, goes from dark at rest to brown
    // when hovered and accent while dragged.
    const ImVec4 window(0.105f, 0.110f, 0.100f, 1.0f);
    const ImVec4 bar(0.14f, 0.145f, 0.135f, 1.0f);
    const ImVec4 accent(0.95f, 0.70f, 0.25f, 1.0f);
    const ImVec4 brown(0.55f, 0.40f, 0.14f, 1.0f);
    const ImVec4 dark(0.36f, 0.27f, 0.10f, 1.0f);
    const Entry table[] = {
        {ImGuiCol_WindowBg, window},
        {ImGuiCol_ChildBg, window},
        {ImGuiCol_PopupBg, ImVec4(0.120f, 0.125f, 0.115f, 0.98f)},
        {ImGuiCol_FrameBg, ImVec4(0.19f, 0.20f, 0.18f, 1.0f)},
        {ImGuiCol_FrameBgHovered, ImVec4(0.25f, 0.25f, 0.22f, 1.0f)},
        {ImGuiCol_FrameBgActive, dark},
        {ImGuiCol_TitleBg, bar},
        {ImGuiCol_MenuBarBg, bar},
        {ImGuiCol_Tab, bar},
        {ImGuiCol_TabDimmed, bar},
        {ImGuiCol_TitleBgActive, ImVec4(0.19f, 0.18f, 0.15f, 1.0f)},
        {ImGuiCol_CheckMark, accent},
        {ImGuiCol_SliderGrabActive, accent},
        {ImGuiCol_SeparatorActive, accent},
        {ImGuiCol_ResizeGripActive, accent},
        {ImGuiCol_NavCursor, accent},
        {ImGuiCol_SliderGrab, brown},
        {ImGuiCol_ButtonActive, brown},
        {ImGuiCol_HeaderActive, brown},
        {ImGuiCol_SeparatorHovered, brown},
        {ImGuiCol_ResizeGripHovered, brown},
        {ImGuiCol_Button, ImVec4(0.20f, 0.21f, 0.19f, 1.0f)},
        {ImGuiCol_ButtonHovered, dark},
        {ImGuiCol_Header, dark},
        {ImGuiCol_ResizeGrip, dark},
        {ImGuiCol_TabHovered, dark},
        {ImGuiCol_HeaderHovered, ImVec4(0.42f, 0.32f, 0.12f, 1.0f)},
        {ImGuiCol_TabSelected, ImVec4(0.25f, 0.21f, 0.12f, 1.0f)},
        {ImGuiCol_TabDimmedSelected, ImVec4(0.20f, 0.18f, 0.13f, 1.0f)},
        {ImGuiCol_TextSelectedBg, ImVec4(0.55f, 0.40f, 0.14f, 0.6f)},
    };
    for (const Entry& e : table) style.Colors[e.slot] = e.colour;
    // Docking's preview colour has no slot here: panels are placed, not dragged into docks.
}

//-----------------------------------------------------------------------------
// [SECTION] Shutdown
//-----------------------------------------------------------------------------

void MapEditorApp::shutdown() {
    // A second call, or one after an init that gave up early, finds the flag down and skips the UI
    // teardown.
    if (uiStarted_) {
        // The layout lives in the UI context, so it is written before that is destroyed.
        if (options.screenshotPath.empty()) saveLayoutFile();
        // The backends go before the context because they keep their state in it, and the OpenGL
        // one also needs the window's graphics context still alive to free its objects.
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL3_Shutdown();
        ImGui::DestroyContext();
        uiStarted_ = false;
    }
    // Both callbacks reach into what is now gone or ending, the first into the UI context, so they
    // are cleared before the match is ended.
    game.window.eventListener = nullptr;
    game.worldOverlayHook = nullptr;
    game.endMatch(true);
}

}  // namespace bkn
