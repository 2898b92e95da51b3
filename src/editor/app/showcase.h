#pragma once
// The showcase batch mode: a demonstration map built from nothing with every
// tool of the editor in a fixed script, mirrored and saved as "Vedudive".

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

class MapEditorApp;
struct RiverDef;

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

// Where the ford goes: the last river's point nearest z 512 (the first of equals),
// else (332, 512).
glm::vec2 showcaseFordPoint(const std::vector<RiverDef>& rivers);

}  // namespace bkn
