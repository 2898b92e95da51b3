#pragma once
// The map editor's application object. So far it holds the record of what the
// command line asked for; the entry fills one and the application keeps a copy.

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry.h"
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
        bool        mouseSet        = false;
        bool        noMapNamed      = false;  // mapName still empty after parsing: the start screen
        PointerXY   mousePos;                 // window pixels
        std::vector<Click> clicks;

        // Dabs of the scripted brush line, both ends included, at most kMaxLineDabs.
        int32_t brushLineDabCount() const;
    };
};

}  // namespace bkn
