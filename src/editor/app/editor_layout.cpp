#include "editor/app/editor_layout.h"

#include <algorithm>

namespace bkn {

const std::array<const char*, kEditorPanelCount> kEditorPanelNames = {
    "Tools", "Tool settings", "Inspector", "Outliner", "Map", "Minimap", "Mission"};

namespace {

// Splits r: the named side gets share of it, rest the remainder.
enum class Side { Left, Right, Top, Bottom };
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

EditorDockLayout editorDockLayout(PanelRect area) {
    EditorDockLayout layout;
    auto& p = layout.panels;
    PanelRect left, right, rest, rightRest;
    splitRect(area, Side::Left, 0.17f, left, rest);
    splitRect(rest, Side::Right, 0.24f, right, rest);
    splitRect(rest, Side::Bottom, 0.34f, p[static_cast<int>(EditorPanel::Mission)], layout.central);
    splitRect(left, Side::Top, 0.48f, p[static_cast<int>(EditorPanel::Tools)],
              p[static_cast<int>(EditorPanel::ToolSettings)]);
    splitRect(right, Side::Top, 0.30f, p[static_cast<int>(EditorPanel::Minimap)], rightRest);
    splitRect(rightRest, Side::Top, 0.62f, p[static_cast<int>(EditorPanel::Inspector)],
              p[static_cast<int>(EditorPanel::Outliner)]);
    p[static_cast<int>(EditorPanel::Map)] = p[static_cast<int>(EditorPanel::Outliner)];
    return layout;
}

float clampedFrameSeconds(uint64_t previousNs, uint64_t nowNs) {
    // A long load or a stop in the debugger must not arrive as one huge step.
    constexpr float kLongestFrame = 0.25f;
    if (nowNs <= previousNs) return 0.0f;
    return std::min(kLongestFrame, static_cast<float>(static_cast<double>(nowNs - previousNs) * 1e-9));
}

std::string editorWindowTitle(const std::string& mapName, bool unsaved, int32_t widthCells, int32_t depthCells,
                              float cellSize) {
    const int64_t width = static_cast<int64_t>(static_cast<float>(widthCells) * cellSize);
    const int64_t depth = static_cast<int64_t>(static_cast<float>(depthCells) * cellSize);
    std::string title = "Quillmoor Map Editor  |  " + mapName;
    if (unsaved) title += " *";
    title += "  |  " + std::to_string(width);
    if (depth != width) title += " x " + std::to_string(depth);
    return title + " m";
}

}  // namespace bkn
