#pragma once
// What the front-end screens remember between frames, and the graphics
// benchmark's record. Every screen is drawn afresh each frame; this is all
// that outlives one.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// Where the menus are besides the screen number.
struct FrontEndState {
    int32_t     optionsReturnScreen = 1;  // where the options screen goes back to: 1 or 4
    int32_t     savesReturnScreen = 1;   // where the saved games screen goes back to: 1 or 4
    bool        savesListed = false;     // the saved games were listed since the list was last put aside
    bool        quitRequest = false;     // asks a real-time loop to end; nothing here reads it
    std::string selectedCampaign;        // the campaign the missions screen lists
    float       missionScroll = 0.0f;    // pixels the mission list is scrolled
    bool        scrolledToChoice = false;  // the list was scrolled to the chosen mission once
};

// One preset's measurements; what they hold is the real-time driver's.
struct PresetSamples {
    std::vector<float> frameMs;
    std::vector<float> gpuMs;
    std::vector<float> cpuMs;
};

// A graphics benchmark in progress or showing its results. The player's
// settings at its start are the Game's benchmarkSettings.
struct BenchmarkState {
    bool    running = false;       // in progress or showing its results
    bool    finished = false;      // measuring is over: the results screen shows
    bool    returnToMenu = false;  // started from the options screen
    float   elapsed = 0.0f;        // seconds since it began
    int32_t currentPreset = -1;    // the preset under test; -1 before the first
    std::array<PresetSamples, 4>          presetSamples;
    std::vector<std::string>              resultLines;
    std::vector<std::vector<std::string>> resultTable;  // a header row, then one row per preset measured
    int32_t tableFirstLine = 0;      // the line of resultLines where the table shows instead
    int32_t recommendedPreset = -1;  // -1: none
};

}  // namespace bkn
