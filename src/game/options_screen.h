#pragma once
// The options screen's steps over the settings, and the sharing tooltip's text.

#include <cstdint>
#include <string>

namespace bkn {

struct UserSettings;

// Anti-aliasing as the options screen steps through it.
enum AntialiasingState : int32_t {
    kAntialiasingOff    = 0,
    kAntialiasing2x     = 1,
    kAntialiasing4x     = 2,
    kAntialiasing4xTaa  = 3,
    kAntialiasingStates = 4,
};

// A volume moved by whole tenths, held to 0..1.
float             steppedVolume(float volume, int32_t step);
// Along 50, 67, 75, 85, 100 from the first not below the scale (100 when none), held at the ends.
int32_t           steppedRenderScale(int32_t renderScale, int32_t step);
// The next preset round the four; from Custom (-1) High going up and Lowest going down.
int32_t           steppedPreset(int32_t presetIndex, int32_t step);
// The shadow level held to 0..3, then moved round the four.
int32_t           steppedShadows(int32_t level, int32_t step);
// The state the samples and temporal switch show: 0 Off, 2 2x, any other count 4x or 4x + TAA.
AntialiasingState antialiasingStateOf(int32_t samples, bool temporalAA);
const char*       antialiasingLabel(AntialiasingState state);  // "Off", "2x", "4x", "4x + TAA"
// The state moved round the four and written back as samples and the temporal switch.
void              stepAntialiasing(UserSettings& settings, int32_t step);
const char*       shadowsLabel(int32_t level);  // "Off", "Low", "Medium", "High" for the level held to 0..3

// The sharing row's tooltip; the copy's number and how to use it follow when the id is known.
std::string shareTooltipText(const std::string& host, const std::string& installationId);

}  // namespace bkn
