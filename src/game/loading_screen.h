#pragma once
// The loading screen's layout and texts, computed apart from the drawing.

#include <cstdint>
#include <string>

namespace bkn {

struct MapDef;

// The map's loading picture as last made: remade only when the wanted path changes.
struct LoadingPicture {
    uint32_t    texture = 0;  // 0: none
    std::string path;
    float       width = 0.0f;
    float       height = 0.0f;
};

// Where the loading screen's columns stand in a window, pixels.
struct LoadingLayout {
    float margin = 0.0f;     // left margin X; the preview keeps the same margin on the right
    float panel = 0.0f;      // side of the square preview panel P
    float panelX = 0.0f;     // the panel's left edge
    float panelY = 0.0f;     // the panel's top edge
    float textWidth = 0.0f;  // the text column's width limit
    float barWidth = 0.0f;   // the progress bar's width
};

LoadingLayout loadingLayout(int32_t width, int32_t height);
// The whole percentage shown for a progress, held within 0..100.
int32_t       loadingPercent(float progress);
// The title's size: 7, less 0.25 a step while its letter-spaced width exceeds limit, not below 3.
float         loadingTitleSize(const std::string& title, float limit);
// "2 KM SQUARE  .  4 START POSITIONS" and the like.
std::string   loadingFactsLine(const MapDef& map);

}  // namespace bkn
