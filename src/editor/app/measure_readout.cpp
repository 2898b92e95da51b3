// The Measure tool's readout over the 3-D view.

#include <optional>
#include <string>

#include <glm/vec3.hpp>
#include <imgui.h>

#include "editor/app/editor_app.h"
#include "editor/tools/measure_tool.h"
#include "sim/match_world.h"

namespace bkn {

namespace {

// The text stands this far above the point it names, in pixels.
constexpr float kReadoutGap = 8.0f;
const ImU32     kReadoutBackground = IM_COL32(0, 0, 0, 160);
const ImU32     kReadoutClear = IM_COL32(150, 255, 150, 255);
const ImU32     kReadoutBlocked = IM_COL32(255, 150, 120, 255);

}  // namespace

// Shows the reading between the first point and the far point as one text, coloured by
// reading.clear. Without a world, with another tool chosen, or before both points exist, nothing
// is drawn.
void MapEditorApp::drawMeasureReadout() {
    const EditorState& st = game.editor;
    if (game.world == nullptr || st.tool != EditorTool::Measure || !st.hasMeasureA) return;
    const std::optional<glm::vec2> far = measureFarPoint(st);
    if (!far) return;

    const Terrain&       terrain = game.world->terrain;
    const glm::vec2      first = st.measureA;
    const MeasureReading reading = measureReading(terrain, first, *far, st.measureGunHeight);
    const std::string    text = measureReadoutText(reading);

    // The text belongs to the spot halfway between the points, 1 m above the ground there. If
    // worldToScreen finds no place for that spot, the readout is left out for this frame.
    const glm::vec2 middle = (first + *far) * 0.5f;
    glm::vec2       anchor(0.0f);
    if (!game.camera.worldToScreen({middle.x, terrain.heightAt(middle.x, middle.y) + 1.0f, middle.y}, anchor)) return;

    ImDrawList*  list = ImGui::GetForegroundDrawList();
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    // Top left corner of the text, centred on the anchor: a text of 100 x 14 pixels at (400, 300)
    // starts at (350, 278).
    const ImVec2 corner(anchor.x - size.x * 0.5f, anchor.y - size.y - kReadoutGap);
    const ImVec2 farCorner(corner.x + size.x, corner.y + size.y);
    list->AddRectFilled(ImVec2(corner.x - 4.0f, corner.y - 2.0f), ImVec2(farCorner.x + 4.0f, farCorner.y + 2.0f),
                        kReadoutBackground, 3.0f);
    list->AddText(corner, reading.clear ? kReadoutClear : kReadoutBlocked, text.c_str());
}

}  // namespace bkn
