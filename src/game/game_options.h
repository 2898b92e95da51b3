#pragma once
// The start options of the Game: what to show or play first, which window to
// open, and the scripted test set-up of a match. Game::init keeps a copy.

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace bkn {

// A unit or structure made at the start of a match.
struct TestPlacement {
    int32_t     seat     = 0;
    std::string id;               // unit or building id
    float       x        = 0.0f;
    float       z        = 0.0f;
    float       heading  = 0.0f;  // a unit's, degrees
    int32_t     rotation = 0;     // a building's; below 0: any rotation that fits
};

// A map ping issued at the start of a match.
struct TestPing {
    int32_t seat = 0;
    float   x    = 0.0f;
    float   z    = 0.0f;
    int32_t kind = 0;
};

// A circle whose own things are selected at start.
struct SelectArea {
    float x      = 0.0f;
    float z      = 0.0f;
    float radius = 0.0f;
};

struct PointerXY {
    float x = 0.0f;
    float y = 0.0f;
};

struct GameOptions {
    // ---- unattended picture run
    std::string screenshotPath;            // not empty: no audio, uploader, records or saves
    float       screenshotAfter = 2.0f;    // seconds before the picture
    // ---- camera at start
    bool  lookSet      = false;
    float lookX        = 0.0f;
    float lookZ        = 0.0f;
    float lookDistance = 60.0f;            // metres
    float lookYaw      = 45.0f;            // degrees
    float startTilt    = 0.0f;             // degrees
    bool  revealAll    = false;
    bool  cinematic    = false;            // a script drives the camera; no HUD
    // ---- scripted test set-up
    std::vector<TestPlacement> testSpawns;
    std::vector<std::string>   testQueue;  // unit ids queued for production
    std::string                buildTab;
    std::vector<TestPing>      testPings;
    std::vector<TestPlacement> testBuilds;
    std::string                placeBuilding;
    bool                       sellMode        = false;
    int32_t                    placeRotation   = 0;   // degrees or quarter turns
    bool                       moveAll         = false;
    MapPoint                   moveTarget;
    MapPoint                   dropBridgeAt    = {-1.0f, -1.0f};  // x below 0: none
    std::string                formation;
    bool                       ordersPanelOpen = false;
    std::string                standingOrder;  // "guard" or "patrol"
    MapPoint                   guardPoint;
    float                      guardOrder      = -1.0f;  // above 0: guard guardPoint
    std::vector<MapPoint>      patrolPoints;
    bool                       hold            = false;
    bool                       showcase        = false;
    int32_t                    stressCount     = 0;   // units per side
    std::string                stressUnit;
    bool                       drawGameCursor  = false;
    std::vector<SelectArea>    selectAreas;
    PointerXY                  benchmarkPointer;  // pixels
    float                      supplyFraction  = 1.0f;
    float                      healthFraction  = 1.0f;
    bool                       noRepair        = false;
    MapPoint                   sellPoint;
    float                      sellOrder       = 0.0f;   // above 0: sell nearest sellPoint
    float                      jetAmmoFraction = 1.0f;
    MapPoint                   ruinPoint;
    float                      ruinRadius      = -1.0f;  // above 0: town buildings fall
    // ---- match set-up
    std::string faction;
    bool        noSuperweapons   = false;
    bool        showEnemies      = false;
    bool        benchmark        = false;
    float       benchmarkSeconds = 12.0f;  // per preset
    std::string graphicsPreset;            // a preset name that overrides the settings' choice
    int32_t     startMoney       = -1;     // 0 or more: the first seat's money
    bool        mainMenuAtStart  = true;
    bool        watchAiBattle    = false;
    bool        menuBattle       = false;
    int32_t     speed            = 1;
    std::string map;
    std::string mission;
    std::string sky;
    std::string weather;
    std::string light;                     // Day, Dusk or Night
    // ---- recording
    std::string videoPath;
    int32_t     videoFrameRate = 60;
    std::string shotsPath;                 // camera-path file
    // ---- window and screens
    std::string startScreen;
    int32_t     windowWidth    = 1600;
    int32_t     windowHeight   = 900;
    int32_t     keepWindowMode = 0;        // not 0: the settings' fullscreen is not applied
    // ---- multiplayer, replays and saves
    int32_t     hostPlayers = 2;
    std::string difficulty;
    int64_t     seed = -1;                 // 0 or more: the match's AI seed
    std::string teams;                     // one team digit per seat
    int32_t     startPosition = -1;        // above 0: the first seat's start, from 1
    std::string replayPath;
    std::string savePath;
    bool        unlockAll     = false;
    bool        host          = false;
    bool        hostViaSteam  = false;
    std::string joinAddress;
    bool        hostLoopback  = false;
    std::string bugText;
    bool        chatOff       = false;
    // ---- the map editor
    bool        editorHost = false;        // no match at start; match-only parts keep out of the way
    std::string editorMap;
};

// What Game::init runs first, the first that the options ask for.
enum class StartRun : int32_t {
    Replay,
    SavedGame,
    Benchmark,
    WatchAiBattle,
    MainMenu,
    Match,
    Nothing,
};

// The options the map editor starts its Game with.
GameOptions editorGameOptions(int32_t windowWidth, int32_t windowHeight, const std::string& editorMap);

// The largest power of two not above speed, at most 128; 1 for speeds below 2.
int32_t  gameSpeedFor(int32_t speed);
StartRun startRunFor(const GameOptions& options);

}  // namespace bkn
