#pragma once
// The editor's panel arrangement: plain windows laid over the main viewport in
// fixed shares, worked out again whenever the viewport changes size; the file
// that keeps the panels between runs; and the small sums of the frame loop
// (frame time, window title).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bkn {

struct PanelRect {
    float x = 0.0f;  // pixels from the viewport's top-left corner
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const PanelRect&) const = default;
};

// The panels, in the order of their switches in MapEditorApp::panelVisible.
enum class EditorPanel : int32_t { Tools, ToolSettings, Inspector, Outliner, Map, Minimap, Mission };
inline constexpr int32_t kEditorPanelCount = 7;
// Window names of the panels, in EditorPanel order.
extern const std::array<const char*, kEditorPanelCount> kEditorPanelNames;
// Outliner and Map share one place as two tabs of this window.
inline constexpr const char* kOutlinerMapWindow = "Outliner and Map";

struct EditorDockLayout {
    std::array<PanelRect, kEditorPanelCount> panels;  // Outliner and Map share one rectangle, their window's
    PanelRect                                 central;  // left free: the 3-D view shows through
};

// The layout of a dock area of the given place and size.
EditorDockLayout editorDockLayout(PanelRect area);

// The file "editor_layout.ini", text the UI library reads and writes. The whole
// file's text; false when it cannot be read (no layout saved yet).
bool readLayoutFile(const std::string& path, std::string& text);
// Writes text to a temporary file beside path, flushed and checked, then renamed
// over path. False with the reason: path then holds what it held, byte for byte,
// and no temporary file is left.
bool writeLayoutFile(const std::string& path, std::string_view text, std::string& error);

// The loop's step: seconds between two time stamps, at most 0.25 s.
float clampedFrameSeconds(uint64_t previousNs, uint64_t nowNs);

// "Quillmoor Map Editor  |  <name>[ *]  |  <size> m"; size the width for a
// square map, else "<width> x <depth>", each the whole metres of cells x cell size.
std::string editorWindowTitle(const std::string& mapName, bool unsaved, int32_t widthCells, int32_t depthCells,
                              float cellSize);

}  // namespace bkn
