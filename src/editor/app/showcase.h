#pragma once
// The showcase batch mode: a demonstration map built from nothing with every
// tool of the editor in a fixed script, mirrored and saved as "Vedudive".

#include <cstdint>
#include <string>

namespace bkn {

class MapEditorApp;

// The script's step counter and the application it drives.
struct ShowcaseRun {
    MapEditorApp& app;
    int32_t       step = 0;
};

// The whole script; true when the map was mirrored and saved.
bool buildShowcaseMap(MapEditorApp& app);
// One frame shown, then "[showcase] %2d <text>" with the status line's message
// in parentheses when it holds one; the status line is emptied after.
void showcaseStepLine(ShowcaseRun& run, const std::string& text);

}  // namespace bkn
