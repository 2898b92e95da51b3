#pragma once
// The map editor's application object: the embedded Game, a copy of the start
// options and what the editor's windows keep between frames. editorMain builds
// one, calls init, runs the frame loop and calls shutdown.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "base/geometry.h"
#include "defs/mission_def.h"
#include "editor/app/editor_layout.h"
#include "editor/mission/mission_life.h"
#include "editor/mission/mission_snapshot.h"
#include "editor/app/window_states.h"
#include "game/game.h"
#include "game/game_options.h"

namespace bkn {

class MapEditorApp {
public:
    // A click the loop replays: window pixels and the loop time it comes at.
    struct Click {
        float x       = 0.0f;
        float y       = 0.0f;
        float seconds = 0.0f;
    };

    // Points are map metres (x east, z south), angles degrees.
    struct Options {
        // A scripted brush line lays one dab per step; beyond this many a far end
        // would only stall the start.
        static constexpr int32_t kMaxLineDabs = 10000;

        std::string mapName;                  // id to open, "new", or empty: none named
        int32_t     newMapSize      = 512;    // side of a new map, metres
        std::string screenshotPath;           // not empty: screenshot mode, the PNG to write
        float       screenshotAfter = 2.0f;   // loop seconds before the shot
        bool        lookSet         = false;  // the four look values were given
        MapPoint    lookTarget;
        float       lookDistance    = 60.0f;
        float       lookYaw         = 45.0f;
        float       tilt            = 0.0f;   // always applied
        int32_t     windowWidth     = 1600;
        int32_t     windowHeight    = 900;
        std::string toolName;
        MapPoint    selectPoint     = {-1.0f, -1.0f};
        int32_t     selectCity      = -1;     // town building index
        std::string focusWindow;
        std::string missionId;
        int32_t     missionTab      = -1;
        std::string triggerName;
        bool        bakeFarmland    = false;
        MapPoint    raisePoint;
        float       raiseRadius     = 0.0f;   // below 0 lowers; 0: no raise
        std::vector<std::vector<MapPoint>> zones;   // land-use polygons, 3 points or more
        bool        zoneStreets     = true;
        float       zoneBlock       = 0.0f;   // 0 keeps the tool's own block size
        std::vector<std::vector<MapPoint>> rivers;  // polylines, 2 points or more
        MapPoint    fordPoint;
        float       fordRadius      = 0.0f;   // 0: no ford
        float       gridSpacing     = 0.0f;   // 0 leaves snapping alone
        int32_t     mirrorMode      = -1;     // only 0..4 act
        MapPoint    measureFrom     = {-1.0f, -1.0f};
        MapPoint    measureTo       = {-1.0f, -1.0f};
        std::string brushTool;                // brushed once at brushPoint
        MapPoint    brushPoint;
        float       brushRadius     = 0.0f;
        std::string brushLineTool;            // brushed from brushLineFrom to brushLineTo
        MapPoint    brushLineFrom;
        MapPoint    brushLineTo;
        float       brushLineRadius = 0.0f;
        bool        brushHard       = false;
        bool        brushSquare     = false;
        MapPoint    lakePoint       = {-1.0f, -1.0f};
        MapPoint    rampFoot        = {-1.0f, -1.0f};
        MapPoint    rampTop         = {-1.0f, -1.0f};
        bool        navOverlay      = false;
        bool        openMapCheck    = false;
        bool        saveAfter       = false;
        MapPoint    farmCentre;
        float       farmRadius      = -1.0f;  // only above 0 acts
        bool        dedupeRoads     = false;  // batch mode
        bool        buildShowcase   = false;  // batch mode
        bool        selftest        = false;  // batch mode
        std::string selftestPart;             // one part of the self-test; empty: all of it
        bool        mouseSet        = false;
        bool        noMapNamed      = false;  // mapName still empty after parsing: the start screen
        PointerXY   mousePos;                 // window pixels
        std::vector<Click> clicks;

        // Dabs of the scripted brush line, both ends included, at most kMaxLineDabs.
        int32_t brushLineDabCount() const;
    };

    // What the Unsaved changes popup is asked to do after its choice.
    enum PendingAction : int32_t { kNoAction = 0, kNewMap = 1, kOpenMap = 2, kQuit = 3 };
    // The popup shown; one at a time.
    enum PopupKind : int32_t {
        kNoPopup = 0, kNewMapPopup = 1, kOpenMapPopup = 2, kSaveAsPopup = 3, kUnsavedPopup = 4,
        kControlsPopup = 5, kRecoverPopup = 6, kStartScreen = 7,
    };

    MapEditorApp() = default;
    MapEditorApp(const MapEditorApp&) = delete;
    MapEditorApp& operator=(const MapEditorApp&) = delete;

    // The game engine in its editor form, the UI over its window, the map and
    // the scripted options; false when the engine does not start.
    bool init(const Options& startOptions);
    // The UI closed and the game ended; once, after the loop.
    void shutdown();
    // The interactive loop; returns when the user quits or the screenshot is written.
    void run();
    // The stacked-roads batch mode: takes off roads lying on others, saves the
    // map when it changed, and shuts the application down; true on success.
    bool dedupeRoads();
    // The UI's windows of one frame, in their order; uiFrame counts the frames drawn before it.
    void drawUi(int32_t uiFrame);
    // After a dialog or a whole-map window closed, no window keeps the keyboard: it goes to the 3-D view.
    void returnFocusToView();
    void handleShortcuts();
    // One step back (false) or forward (true) in the map's history, named on the status line.
    void undoMap(bool redo);
    // Opens map (none: a new map of size metres), asking first about unsaved changes.
    void requestOpen(const MapDef* map, int32_t size);
    void selectAndFocus(const Pick& pick);
    void focusOnPick(bool closeIn);
    // The first tool whose whole name, or first word, is text in any letter case.
    bool selectToolByName(const std::string& text);
    // The command line's scripted steps on the opened map, in their order; init runs them once.
    void applyScriptedOptions();
    void drawStatusBar();
    // Shows in the status line and the log which user maps and missions the data
    // load left out and why: at start-up, and again only when a reload changes the set.
    void noteLeftOutUserFiles(const std::vector<std::string>& leftOut);

    // ---- the layout file (none in screenshot mode)
    // The panels as the user left them, read before the first frame.
    void loadLayoutFile();
    // The UI's layout written over the file whole; a failure is logged once, until a write succeeds.
    void saveLayoutFile();
    // saveLayoutFile when the UI asks for it; once a frame.
    void saveLayoutWhenAsked();

    // ---- menu and dialogs
    void drawMainMenu();
    // Whichever dialog popupKind names, the start screen among them; once a frame.
    void drawStartScreen();

    // ---- autosave and recovery
    void autosaveTick(float frameSeconds);
    // The recovery copy's folder of a map id ("Untitled" when empty).
    std::filesystem::path autosavePathFor(const std::string& mapId) const;
    void dropAutosave(const std::string& mapId);
    // Offers the open map's recovery copy when it is newer than the saved map.
    void offerAutosaveRecovery();

    // ---- test play
    // The test-play options, each beginning with a space.
    std::string testPlayArguments() const;
    // Saves the map and starts the game on it with the options and extra words.
    void testPlay(const std::string& extra);
    // Saves the open mission when it has unsaved changes; false, with the message
    // shown, when the save failed.
    bool saveMission(bool force);

    // ---- panels
    // The panels in their places; the layout follows the viewport's size.
    void drawDockedPanels();
    // Outliner and Map as two tabs of one window, in the place they share.
    void drawOutlinerAndMap();
    // Gives focus to the window of that name; Outliner and Map also select their tab.
    void focusWindowNamed(const std::string& name);
    void drawToolsPalette();
    void drawToolSettings();
    void drawFarmlandSettings();
    void drawLandUseSettings();
    // The Unit group tool's part of the Tool settings.
    void drawFormationSettings();
    // The theme filter combo over the prop lists; true when the mask changed.
    bool drawPropThemes(const char* id, uint32_t& mask, const std::vector<int32_t>& counts);
    // The Measure tool's numbers over the 3-D view.
    void drawMeasureReadout();
    // The open mission's areas on the ground, after the editor's overlay.
    void drawMissionAreasOverlay();

    // ---- mission editor
    // An area's name over the view: world position and RGBA colour.
    struct AreaLabel {
        std::string name;
        glm::vec3   position{0.0f};
        glm::vec4   colour{1.0f};
    };
    // The Mission window; once a frame while the Mission panel is on.
    void drawMissionWindow();
    void openMission(const MissionListEntry& entry);
    void checkMission();
    // After every change of the open mission: records undo and checks it again.
    void noteMissionEdit();
    void undoMission(bool redo);
    void testPlayMission();
    // The Mission window's tabs.
    void drawMissionSetupTab();
    bool drawSurvivalWaves(MissionSection& section);
    void drawMissionAreasTab();
    void drawMissionObjectivesTab();
    void drawMissionTriggersTab();
    void drawMissionGroupsTab();
    // A trigger name made from base that no [Trigger] of the open mission has yet.
    std::string uniqueTriggerName(const std::string& base);
    // Appends a [Trigger] named from base with these When and Do lines and selects it.
    void addMissionTrigger(const std::string& base, const std::vector<std::string>& whenLines,
                           const std::vector<std::string>& doLines);
    // The mission areas edited with the mouse in the 3-D view; true when it took
    // the mouse or the keys this frame.
    bool editAreasInView();
    // The areas' names over the view; once a frame.
    void drawAreaLabels();
    // The Mission guide window while missionGuideOpen is set.
    void drawMissionGuide();

    // ---- Inspector and Outliner
    // The picked thing (or things) field by field; once a frame.
    void drawInspector();
    // Everything placed, by kind, with a filter; drawn into the current window or tab.
    void drawOutliner();
    // The Inspector's section of a picked road or railway.
    void inspectRoad(size_t road);
    void inspectLotArea(size_t area);
    void inspectBoundary(size_t boundary);
    // The generated lot of a town building: garden, boundaries, parking, props.
    void inspectBuildingLot(size_t building);
    // "Use in the mission" for one tagged or taggable thing.
    void missionQuickFor(Entity entity, int32_t& tag, const std::string& name);
    // "As a group in the mission" under a multi-selection.
    void missionQuickForPicked();

    // ---- whole-map windows
    // Fills mapCheck from the live world and the document's teams.
    void runMapCheck();
    // The "Map check" window while it is open; runs the check when it has not run.
    void drawMapCheck();
    // The Heightmap and Map size windows while they are open.
    void drawHeightmapWindow();
    // What belongs to the map as a whole; drawn into the current window or tab.
    void drawMapPanel();
    // The whole map as a plan; holding the button on it moves the view there.
    void drawMinimap();

    MapCheckState mapCheck;
    MapPanelState mapPanel;
    bool missionGuideOpen = false;

    // ---- the open mission and the Mission window
    MissionFile                   mission;
    MissionDef                    missionCheck;
    bool                          missionChecksOut = false;
    std::string                   missionCheckMessage;
    int32_t                       missionFaultSection = -1;
    int32_t                       missionFaultLine = -1;
    std::vector<MissionListEntry> missionList;
    bool                          missionListScanned = false;
    std::string                   missionListMap;
    int32_t                       missionTab = 0;          // 0 Setup, 1 Areas, 2 Objectives, 3 At the start, 4 Triggers, 5 Groups
    int32_t                       missionTabRequest = -1;  // brought to the front next frame
    int32_t                       missionSection = -1;     // the selected trigger
    int32_t                       missionArea = -1;        // the selected Area line
    bool                          showMissionAreas = true;
    std::string                   newMissionName;
    std::string                   newMissionFile;
    std::vector<MissionSnapshot>  missionUndo;  // oldest first, at most 200
    std::vector<MissionSnapshot>  missionRedo;
    MissionSnapshot               missionBaseline;
    double                        missionLastEditTime = -10.0;  // UI clock seconds
    bool                          missionWindowFocused = false;
    bool                          missionChangedOnDisk = false;
    // The line forms and the tabs
    std::vector<std::string>      rawTriggerLines;  // sorted, unique: lines edited as text
    std::string                   triggerFilter;
    // The Mission guide
    std::vector<std::string>      guideLines;
    std::string                   guideSearch;
    // The area tools
    bool                          placingCircle = false;
    bool                          dragRing = false;
    int32_t                       dragArea = -1;
    int32_t                       dragCorner = -1;
    MapPoint                      grabOffset;
    bool                          drawingShape = false;
    std::vector<MapPoint>         shapeCorners;
    std::string                   hoveredAreaName;
    std::vector<AreaLabel>        areaLabels;

    Game        game;
    Options     options;
    std::string layoutIniPath;
    bool        quitRequested = false;
    bool        startScreenPending = false;
    std::vector<std::string> leftOutShown;  // the data load's left-out messages last shown
    size_t      nextClick = 0;
    int32_t     clickPhase = 0;
    int32_t     clickGap = 0;        // frames left before the next replayed click
    std::filesystem::path autosaveRoot;

    int32_t       popupKind = kNoPopup;
    int32_t       pendingAction = kNoAction;
    // The map pending action 2 opens, by id: a data reload between the ask and
    // the answer replaces the records.
    std::string   pendingMapId;
    int32_t       pendingSize = 512;
    std::string   newMapName = "Custom";
    int32_t       newMapPopupSize = 512;
    std::string   saveAsName;
    std::string   openFilter;
    const MapDef* openChoice = nullptr;  // held by the rules database
    std::string   recoverMapId;

    std::future<void> autosaveFuture;
    std::string       autosaveFailure;  // the last copy's failure, written by its task; read once it is done
    float             autosaveTimer = 0.0f;
    uint64_t          autosavedChange = 0;
    bool              wasDirty = false;

    int32_t     testPlayPlayers = 0;   // 0: the map's own count
    int32_t     testPlayStart = 0;     // 0: left to the game
    std::string testPlayFaction;
    std::string testPlayDifficulty;
    bool        testPlayFromView = false;
    bool        mirrorKeepFarSide = false;  // "Keep the east / south side instead"

    std::string toolSearch;
    std::string         listFilter;        // every "##find" box of the placing lists
    uint32_t            propThemeMask = 0;     // the Prop tool's ticked themes, 0 all
    uint32_t            scatterThemeMask = 0;  // the Scatter tool's
    std::vector<size_t> recentProps;       // Prop tool list indexes, newest first, at most 9
    std::string         outlinerFilter;
    Entity              tagFieldEntity = kNullEntity;  // whose tag the Tag field shows
    std::string         tagFieldText;
    std::string         groupTag;          // "As a group in the mission"
    bool                heightmapWindowOpen = false;
    std::string         heightmapPngFile;  // the Heightmap window's "PNG file"
    bool                mapSizeWindowOpen = false;
    int32_t             mapSizeWidth = 1024;   // m
    int32_t             mapSizeDepth = 1024;   // m
    int32_t             mapSizeAnchor = 4;     // 0..8, Middle
    std::string         mapSizeNote;           // why the last typed side was held, if it was
    // The loading picture the file dialog picked, handed over from its thread under appMutex.
    std::mutex          appMutex;
    std::string         pickedPicturePath;
    bool                picturePicked = false;

    std::array<bool, kEditorPanelCount> panelVisible = {true, true, true, true, true, true, true};
    bool  resetLayout = false;
    bool  layoutBuilt = false;
    bool  distanceHaze = false;
    float framesPerSecond = 0.0f;
    // Set when a scripted step failed (a shot or a save): the run ends with 1.
    bool  scriptFailed = false;

private:
    void replayClicks(double elapsed);
    // One bit for each kind of dialog or whole-map window open now.
    uint32_t openDialogs() const;
    bool clicksDone() const;

    bool        uiStarted_ = false;
    PanelRect   lastDockArea_;
    uint32_t    openDialogs_ = 0;   // openDialogs() when the last frame ended
    int32_t     tabToSelect_ = -1;  // Outliner or Map: its tab is brought forward next frame
    bool        layoutSaveFailing_ = false;  // the last write of the layout file failed; said once
};

// The editor's colours and sizes over the UI library's dark scheme.
void applyEditorStyle();

// The mission editor's quick actions for a thing by tag; onUse (may be empty)
// runs before anything is written and must return true for the write to go on.
void missionQuickActions(MapEditorApp& app, const std::string& tag, const std::string& name,
                         const std::function<bool()>& onUse);

// The identifier rule of map folder names applied to any typed name ("Custom" when nothing is left).
std::string identifierFrom(std::string_view text);
// The plain text of one Markdown line: no bold marks or backticks, links as their text.
std::string markdownToPlainText(std::string_view text);

// The open-file dialog's answer for the Map panel's loading picture (SDL's
// callback form: the application, the chosen paths or none, the filter).
void onLoadingPicturePicked(void* app, const char* const* paths, int filter);

// Writes a recovery copy of doc under root; runs on a background task. A
// failure leaves its reason in failure, which the task alone touches meanwhile.
void autosaveTask(MapDef doc, std::filesystem::path root, std::string* failure);
// The game executable beside the editor.
std::string findGameExecutable();

}  // namespace bkn
