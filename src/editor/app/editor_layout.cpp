// The editor's panel places, its layout file and the frame loop's small sums.
//
// Index
// [SECTION] Panel places
// [SECTION] Layout file
// [SECTION] The application's layout file
// [SECTION] Frame sums

#include "editor/app/editor_layout.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <SDL3/SDL_log.h>
#include <imgui.h>

#include "base/file_write.h"
#include "editor/app/editor_app.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Panel places
//-----------------------------------------------------------------------------

const std::array<const char*, kEditorPanelCount> kEditorPanelNames = {
    "Tools", "Tool settings", "Inspector", "Outliner", "Map", "Minimap", "Mission"};

namespace {

// Splits r: the named side gets share of it, rest the remainder.
enum class Side { Left, Right, Top, Bottom };
// r and rest may be the same object, as in the second split of editorDockLayout: each case reads a
// field of r before writing that field of rest. taken must be separate, because its width or
// height is written first and r is still read after that. Shares aren't checked, so one outside 0
// to 1 gives a negative size.
void splitRect(const PanelRect& r, Side side, float share, PanelRect& taken, PanelRect& rest) {
    taken = r;
    rest = r;
    switch (side) {
        case Side::Left:
            taken.width = r.width * share;
            rest.x = r.x + taken.width;
            rest.width = r.width - taken.width;
            break;
        case Side::Right:
            taken.width = r.width * share;
            taken.x = r.x + r.width - taken.width;
            rest.width = r.width - taken.width;
            break;
        case Side::Top:
            taken.height = r.height * share;
            rest.y = r.y + taken.height;
            rest.height = r.height - taken.height;
            break;
        case Side::Bottom:
            taken.height = r.height * share;
            taken.y = r.y + r.height - taken.height;
            rest.height = r.height - taken.height;
            break;
    }
}

}  // namespace

// Each share is of what the splits before it left, so their order matters. With an area 1000 wide,
// Left takes 170 and leaves 830; Right then takes 24% of that, 199.2, and the middle column keeps
// 630.8. Changing the first share therefore resizes nearly everything else.
EditorDockLayout editorDockLayout(PanelRect area) {
    EditorDockLayout layout;
    auto& p = layout.panels;
    PanelRect left, right, rest, rightRest;
    splitRect(area, Side::Left, 0.17f, left, rest);
    splitRect(rest, Side::Right, 0.24f, right, rest);
    // Split from the middle column alone, so the Mission window lies under the 3-D view and the
    // side columns keep their full height.
    splitRect(rest, Side::Bottom, 0.34f, p[static_cast<int>(EditorPanel::Mission)], layout.central);
    splitRect(left, Side::Top, 0.48f, p[static_cast<int>(EditorPanel::Tools)],
              p[static_cast<int>(EditorPanel::ToolSettings)]);
    splitRect(right, Side::Top, 0.30f, p[static_cast<int>(EditorPanel::Minimap)], rightRest);
    // 62% of the 70% left under the minimap: the Inspector gets about 43% of the column's height,
    // the last rectangle about 27%.
    splitRect(rightRest, Side::Top, 0.62f, p[static_cast<int>(EditorPanel::Inspector)],
              p[static_cast<int>(EditorPanel::Outliner)]);
    // drawDockedPanels places the shared window by whichever index is shown, so both entries must
    // hold the same rectangle.
    p[static_cast<int>(EditorPanel::Map)] = p[static_cast<int>(EditorPanel::Outliner)];
    return layout;
}

//-----------------------------------------------------------------------------
// [SECTION] Layout file
//-----------------------------------------------------------------------------

namespace layout_file {

// Two editors writing at once each write a temporary file of their own.
long processId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

}  // namespace layout_file

bool readLayoutFile(const std::string& path, std::string& text) {
    // Binary keeps the bytes as they are on disk, with no line-end conversion.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad()) return false;
    // Assigned only on success, so after a false return the caller's string is unchanged. An empty
    // file gives true and an empty text.
    text = std::move(whole).str();
    return true;
}

bool writeLayoutFile(const std::string& path, std::string_view text, std::string& error) {
    // Process 4120 writing editor_layout.ini gets the suffix ".4120.tmp". The write takes the
    // suffix, while temporary serves the messages below.
    const std::string suffix = "." + std::to_string(layout_file::processId()) + ".tmp";
    const std::string temporary = path + suffix;
    std::string reason;
    FileWriteStep step = FileWriteStep::Create;
    if (replaceFileBytes(path, text, {.suffix = suffix}, reason, &step)) return true;
    switch (step) {
    case FileWriteStep::Create: error = "can't create " + temporary + ": " + reason; break;
    case FileWriteStep::Write: error = "can't write " + temporary + ": " + reason; break;
    case FileWriteStep::Replace: error = "can't put " + temporary + " in place of " + path + ": " + reason; break;
    }
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] The application's layout file
//-----------------------------------------------------------------------------

void MapEditorApp::loadLayoutFile() {
    std::string text;
    // Without a readable file the UI knows no window places, and drawDockedPanels' first frame
    // sets them all from the fixed shares.
    if (readLayoutFile(layoutIniPath, text)) ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
}

void MapEditorApp::saveLayoutFile() {
    size_t size = 0;
    // The text belongs to ImGui and must not be freed; it is used up before the next call could
    // replace it.
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    // ImGui leaves clearing this flag to the application. Cleared before the write, it makes a
    // failed save wait for the next layout change instead of trying again every frame.
    ImGui::GetIO().WantSaveIniSettings = false;
    std::string error;
    if (writeLayoutFile(layoutIniPath, std::string_view(text, size), error)) {
        // A success rearms the message, so a later failure is logged again.
        layoutSaveFailing_ = false;
        return;
    }
    // Said once: the UI asks again after every change while the disk stays full.
    if (!layoutSaveFailing_) SDL_Log("Map editor: editor_layout.ini not saved: %s", error.c_str());
    layoutSaveFailing_ = true;
}

void MapEditorApp::saveLayoutWhenAsked() {
    // A screenshot run leaves the user's saved arrangement alone.
    if (options.screenshotPath.empty() && ImGui::GetIO().WantSaveIniSettings) saveLayoutFile();
}

//-----------------------------------------------------------------------------
// [SECTION] Frame sums
//-----------------------------------------------------------------------------

float clampedFrameSeconds(uint64_t previousNs, uint64_t nowNs) {
    // A long load or a stop in the debugger must not arrive as one huge step.
    constexpr float kLongestFrame = 0.25f;
    // The stamps are unsigned: a later previousNs would wrap round to an enormous difference.
    if (nowNs <= previousNs) return 0.0f;
    // Subtracted as integers, so large stamps lose no precision: 16,700,000 ns gives 0.0167 s, and
    // a 3 s stall gives 0.25.
    return std::min(kLongestFrame, static_cast<float>(static_cast<double>(nowNs - previousNs) * 1e-9));
}

std::string editorWindowTitle(const std::string& mapName, bool unsaved, int32_t widthCells, int32_t depthCells,
                              float cellSize) {
    // The cast drops the fraction: 75 cells of 1.5 m are 112.5 m and show as 112.
    const int64_t width = static_cast<int64_t>(static_cast<float>(widthCells) * cellSize);
    const int64_t depth = static_cast<int64_t>(static_cast<float>(depthCells) * cellSize);
    std::string title = "Quillmoor Map Editor  |  " + mapName;
    if (unsaved) title += " *";
    title += "  |  " + std::to_string(width);
    // Compared after rounding down, so 100 by 101 cells of 0.5 m read as a square "50 m", while
    // 128 by 96 cells of 2 m read "256 x 192 m".
    if (depth != width) title += " x " + std::to_string(depth);
    return title + " m";
}

}  // namespace bkn
