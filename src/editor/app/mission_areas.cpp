// Mission areas: the Areas tab, their editing with the mouse in the 3-D view,
// their markers on the ground and their names over the view.
//
// Index
// [SECTION] Area lines
// [SECTION] Areas tab
// [SECTION] Editing in the view
// [SECTION] Markers
// [SECTION] Labels

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_scancode.h>
#include <glm/geometric.hpp>
#include <imgui.h>

#include "base/ini.h"
#include "base/numbers.h"
#include "base/text.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/mission/area_shape.h"
#include "editor/tools/map_document.h"
#include "sim/match_world.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Area lines
//-----------------------------------------------------------------------------

namespace {

// Numbers of tabs in the Mission panel, as missionTab and missionTabRequest hold them; they have
// to follow that panel's numbering.
constexpr int32_t kAreasTabIndex    = 1;
constexpr int32_t kAreasTriggersTab = 4;
constexpr size_t  kAreasMissionPanel = static_cast<size_t>(EditorPanel::Mission);

bool areasIsAreaLine(const MissionLine& line) { return equalsNoCase(line.key, "Area"); }

// The line's value as the document stores every value: one line that reads back whole.
void areasSetLineValue(MissionLine& line, std::string_view text) { line.value = missionLineValue(text); }

// Lines of any section, the Area line itself left out, with a word equal to the name.
int32_t areasUseCount(const MissionFile& mission, const std::string& name, const size_t areaLine) {
    int32_t count = 0;
    for (size_t s = 0; s < mission.sections.size(); ++s) {
        const std::vector<MissionLine>& lines = mission.sections[s].lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            // areaLine is an index into the first section, so the line with the same index in
            // another section is still counted.
            if (s == 0 && i == areaLine) continue;
            for (const WordAt& word : splitWords(lines[i].value))
                if (equalsNoCase(word.word, name)) ++count;
        }
    }
    return count;
}

// The map's width and depth in metres: the live terrain's, else the document's.
glm::vec2 areasMapSize(const Game& game) {
    if (game.world != nullptr) {
        const Terrain& terrain = game.world->terrain;
        return {float(terrain.width) * terrain.cellSize, float(terrain.depth) * terrain.cellSize};
    }
    const MapDef& doc = game.editor.doc;
    // A depth of 0 means a square map, and a cell is taken as 2 m: 1024 cells wide with depth 0
    // gives 2048 x 2048 m.
    const int32_t depthCells = doc.depthCells > 0 ? doc.depthCells : doc.widthCells;
    return {float(doc.widthCells) * 2.0f, float(depthCells) * 2.0f};
}

glm::vec2 areasClamped(const Game& game, const glm::vec2 point) {
    // Areas stay 1 m inside the map.
    if (game.world == nullptr) return point;
    return game.world->terrain.clampToMap(point.x, point.y, 1.0f);
}

// Moves a polygon's corners with its centre.
void areasShiftCorners(MissionAreaShape& area, const float dx, const float dz) {
    for (MapPoint& corner : area.corners) {
        corner.x += dx;
        corner.z += dz;
    }
}

// Even-odd crossings of a ray from the point towards +x.
bool areasInsidePolygon(const std::vector<MapPoint>& corners, const glm::vec2 point) {
    // j trails i by one and starts at the last corner, so the closing edge is tested too. For an
    // empty list the loop never runs and the answer is false.
    bool inside = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const MapPoint& a = corners[i];
        const MapPoint& b = corners[j];
        // Only edges whose ends lie on different sides of point.y are crossed. This also skips
        // level edges, so the division below never has a zero divisor.
        if ((a.z > point.y) == (b.z > point.y)) continue;
        const double crossX = double(a.x) + (double(point.y) - a.z) * (double(b.x) - a.x) / (double(b.z) - a.z);
        // For a square from (0, 0) to (10, 10), the point (4, 5) has one crossing to its right, at
        // x = 10, and is inside; (-1, 5) has two and is outside.
        if (double(point.x) < crossX) inside = !inside;
    }
    return inside;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Areas tab
//-----------------------------------------------------------------------------

namespace {

const ImU32 kAreasSelectedRow = IM_COL32(40, 110, 140, 120);

// What a row did to the mission. Removed is kept apart from Changed because the line list has then
// become shorter and the caller must stop walking it.
enum class AreasRowResult { Kept, Changed, Removed };

// One valid area's row.
AreasRowResult areasValidRow(MapEditorApp& app, const size_t index, MissionAreaShape area, const glm::vec2 mapSize) {
    // area is a working copy read from the line; changes to it reach the mission only when they
    // are written back as text. line points into the section's list and must not be used after the
    // erase below.
    MissionFile& mission = app.mission;
    MissionLine& line = mission.sections[0].lines[index];
    bool changed = false;

    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-FLT_MIN);
    std::string typed = area.name;
    inputString("##name", nullptr, typed, ImGuiInputTextFlags_CharsNoBlank);
    if (ImGui::IsItemActivated()) app.missionArea = int32_t(index);
    // The rename waits until the field is left, so half-typed names do not reach the references.
    // An emptied field keeps the old name.
    if (ImGui::IsItemDeactivatedAfterEdit() && !typed.empty() && typed != area.name) {
        // The name can come out of mapFolderName equal to the old one, and then there is nothing
        // to rename.
        const std::string renamed = mapFolderName(typed);
        if (renamed != area.name) {
            // The Area line itself is among the references renamed.
            mission.renameReferences(area.name, renamed, ReferenceKind::Area);
            // Leaves the row at once: area still carries the old name, and writing it back further
            // down would undo the rename in this line.
            return AreasRowResult::Changed;
        }
    }

    // Kept from before the drag fields so that a polygon's corners can be moved by the same
    // distance as its centre.
    const float oldX = area.x, oldZ = area.z;
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(60.0f);
    changed |= ImGui::DragFloat("##x", &area.x, 1.0f, 0.0f, mapSize.x, "%.0f", ImGuiSliderFlags_AlwaysClamp);
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(60.0f);
    changed |= ImGui::DragFloat("##z", &area.z, 1.0f, 0.0f, mapSize.y, "%.0f", ImGuiSliderFlags_AlwaysClamp);

    ImGui::TableNextColumn();
    // Only a circle's radius can be edited; a polygon's radius is derived from its corners, so
    // their number is shown instead.
    if (area.corners.empty()) {
        ImGui::SetNextItemWidth(55.0f);
        changed |= ImGui::DragFloat("##r", &area.radius, 0.5f, 1.0f, 2000.0f, "%.0f", ImGuiSliderFlags_AlwaysClamp);
    } else {
        ImGui::TextDisabled("%s", countOf(area.corners.size(), "corner", "corners").c_str());
    }
    // Values that are not finite are not written, and changed is dropped so that no edit is noted.
    // Otherwise x going from 100 to 103 moves each corner by 3 m; a circle has no corners to move.
    if (changed && std::isfinite(area.x) && std::isfinite(area.z) && std::isfinite(area.radius)) {
        areasShiftCorners(area, area.x - oldX, area.z - oldZ);
        areasSetLineValue(line, areaRowText(area));
    } else {
        changed = false;
    }

    const int32_t used = areasUseCount(mission, area.name, index);
    ImGui::TableNextColumn();
    ImGui::TextDisabled("%d", used);
    ImGui::SetItemTooltip("Lines that name it");

    ImGui::TableNextColumn();
    if (ImGui::SmallButton("Go")) {
        app.missionArea = int32_t(index);
        Camera& camera = app.game.camera;
        camera.focus = {area.x, area.z};
        // Only ever moves the camera out, not in: an area with a radius of 100 m asks for at least
        // 250 m, and a camera already further away stays there.
        camera.distance = std::max(camera.distance, 2.5f * area.radius);
        // The camera eases its distance towards the wanted one: both move.
        camera.distanceTarget = camera.distance;
    }
    ImGui::SameLine();
    // An area that other lines still name cannot be removed, which would leave those lines naming
    // nothing.
    ImGui::BeginDisabled(used > 0);
    const bool remove = ImGui::SmallButton("x");
    ImGui::EndDisabled();
    if (used > 0 && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("Used by %d line(s): change those first", used);
    // Acted on only here, after EndDisabled and the tooltip, so that the ImGui calls stay paired
    // and the early return skips no part of the row.
    if (remove) {
        // Its notes go with it.
        std::vector<MissionLine>& lines = mission.sections[0].lines;
        lines.erase(lines.begin() + std::ptrdiff_t(index));
        // The lines behind the erased one move up, so the old index could now select a different
        // line.
        app.missionArea = -1;
        return AreasRowResult::Removed;
    }
    return changed ? AreasRowResult::Changed : AreasRowResult::Kept;
}

// A value the editor does not read as an area, edited as text.
bool areasRawRow(MissionLine& line) {
    // Fills the Name column alone. The text is stored whenever inputString reports a change, not
    // when the field is left.
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-FLT_MIN);
    std::string typed = line.value;
    if (!inputString("##raw", nullptr, typed)) return false;
    areasSetLineValue(line, typed);
    return true;
}

}  // namespace

// Draws the two mode buttons and one table row for each Area line of the first section. The
// buttons only set state; editAreasInView then takes the clicks in the view. Row edits are
// gathered, so noteMissionEdit is called at most once a frame.
void MapEditorApp::drawMissionAreasTab() {
    if (mission.sections.empty()) return;
    if (ImGui::Button(placingCircle ? "Click the map..." : "+ Circle (click the map)")) {
        // Circle and shape mode exclude each other, so each button ends the other mode and drops
        // the corners gathered so far. The markers are switched on as well, because
        // editAreasInView ignores the mouse while they are hidden.
        placingCircle = !placingCircle;
        shapeCorners.clear();
        drawingShape = false;
        showMissionAreas = true;
    }
    ImGui::SameLine();
    if (ImGui::Button(drawingShape ? "Click corners... (Enter ends)" : "+ Shape (click its corners)")) {
        drawingShape = !drawingShape;
        shapeCorners.clear();
        showMissionAreas = true;
        placingCircle = false;
    }
    ImGui::SetItemTooltip("Click each corner on the map; click the first again or press Enter to close it, "
                          "Backspace takes the last back, Esc gives up. Any shape: a bridge's far bank, a valley, "
                          "a stretch of coast.");
    ImGui::TextDisabled("Names are single words. Areas are only seen here, never in the game.");

    const ImGuiTableFlags flags =
        ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV;
    // When BeginTable returns false, EndTable must not be called, hence the plain return.
    if (!ImGui::BeginTable("areas", 6, flags)) return;
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("x");
    ImGui::TableSetupColumn("z");
    ImGui::TableSetupColumn("Radius");
    ImGui::TableSetupColumn("Used");
    ImGui::TableSetupColumn("");
    ImGui::TableHeadersRow();

    const glm::vec2 mapSize = areasMapSize(game);
    bool changed = false;
    for (size_t i = 0; i < mission.sections[0].lines.size(); ++i) {
        MissionLine& line = mission.sections[0].lines[i];
        if (!areasIsAreaLine(line)) continue;
        // The rows reuse labels such as "##x" and "Go"; the line index keeps their ImGui ids
        // apart. Each way out of the loop body has to pop it again.
        ImGui::PushID(int(i));
        ImGui::TableNextRow();
        if (int32_t(i) == missionArea) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, kAreasSelectedRow);
        // The text of the line is the only store of an area: it is read anew each frame, so an
        // undo or a change made elsewhere shows at once.
        const MissionAreaShape area = parseAreaShape(line.value);
        if (!area.valid) {
            changed |= areasRawRow(line);
            ImGui::PopID();
            continue;
        }
        const AreasRowResult result = areasValidRow(*this, i, area, mapSize);
        ImGui::PopID();
        // The indices after the removed line no longer fit this pass. The table is closed early
        // and the remaining rows return with the next frame.
        if (result == AreasRowResult::Removed) {
            ImGui::EndTable();
            noteMissionEdit();
            return;
        }
        changed |= result == AreasRowResult::Changed;
    }
    ImGui::EndTable();
    if (changed) noteMissionEdit();
}

//-----------------------------------------------------------------------------
// [SECTION] Editing in the view
//-----------------------------------------------------------------------------

namespace {

// Adds the area as a new Area line of the [Mission] section and selects it.
void areasAdd(MapEditorApp& app, const MissionAreaShape& area) {
    // insertLine gives the index of the new line, which becomes the selection. The edit is noted
    // last, when the line is in place.
    app.missionArea = app.mission.sections[0].insertLine("Area", areaRowText(area));
    app.missionTabRequest = kAreasTabIndex;
    app.noteMissionEdit();
}

// Three corners or more become a polygon; fewer add nothing. Drawing ends either way.
void areasCloseShape(MapEditorApp& app) {
    if (app.shapeCorners.size() >= 3) {
        MissionAreaShape area;
        area.name = uniqueAreaName(app.mission.sections[0], "Shape");
        area.corners = app.shapeCorners;
        // Derives the centre and radius from the corners, so it must come before areasAdd turns
        // the area into text.
        areaCentreAndRadius(area);
        area.valid = true;
        areasAdd(app, area);
    }
    app.shapeCorners.clear();
    app.drawingShape = false;
}

// One frame of a drag: the dragged area follows the ground point.
void areasDragTo(MapEditorApp& app, MissionLine& line, const glm::vec2 ground) {
    // Starts from the text that the previous frame of the drag wrote, so no separate copy of the
    // area has to be kept.
    MissionAreaShape area = parseAreaShape(line.value);
    if (!area.valid) return;
    const Game& game = app.game;
    // The corner index was taken when the drag began; it is checked against the corners the line
    // has now.
    const bool  onCorner = app.dragCorner >= 0 && size_t(app.dragCorner) < area.corners.size();
    if (onCorner) {
        const glm::vec2 corner = areasClamped(game, ground);
        area.corners[size_t(app.dragCorner)] = {corner.x, corner.y};
        areaCentreAndRadius(area);
    } else if (app.dragRing) {
        // The ring follows the pointer: with the centre at (100, 100) and the pointer at (130,
        // 140) the radius is 50 m. It never falls below 2 m, which keeps the circle large enough
        // to grab again.
        area.radius = std::max(2.0f, glm::length(ground - glm::vec2(area.x, area.z)));
    } else {
        // Taking off the grab offset keeps the area from jumping to the pointer. Grabbed at (105,
        // 100) with its centre at (100, 100), it has its centre at (120, 110) once the pointer is
        // at (125, 110). Only the centre is clamped to the map.
        const glm::vec2 centre = areasClamped(game, ground - glm::vec2(app.grabOffset.x, app.grabOffset.z));
        // The shift is measured from the old centre, so it has to come before area.x and area.z
        // are overwritten.
        areasShiftCorners(area, centre.x - area.x, centre.y - area.z);
        area.x = centre.x;
        area.z = centre.y;
    }
    areasSetLineValue(line, areaRowText(area));
    // Sets only the flag during the drag; noteMissionEdit waits for the button's release, so a
    // whole drag is noted once.
    app.mission.changed = true;
}

// What a click grabs of an area: lower scores win.
struct AreasGrab {
    // Distance in metres for a ring or corner, or the area's radius plus a margin for its inside;
    // FLT_MAX until something is hit.
    float   score  = FLT_MAX;
    // Index of the grabbed corner, or -1 when the ring or the whole area is grabbed.
    int32_t corner = -1;
    bool    ring   = false;
    bool    found  = false;
};

// Finds what a click would grab of one area, within pick metres of a ring or corner, or anywhere
// inside. Circles offer ring and inside, polygons corners and inside.
AreasGrab areasGrabAt(const MissionAreaShape& area, const glm::vec2 click, const float pick) {
    AreasGrab grab;
    const glm::vec2 centre(area.x, area.z);
    // Larger than any ring or corner score, which stay within pick, so those win over an inside
    // hit. It grows with the radius, so a small area within a large one can be grabbed: with pick
    // 2, radius 10 scores 18 and radius 50 scores 58.
    const float insideScore = area.radius + 4.0f * pick;
    if (area.corners.empty()) {
        const float t = glm::length(click - centre);
        const float offRing = std::fabs(t - area.radius);
        if (offRing < pick) {
            // Close to the centre of a tiny circle the hit moves it instead of resizing it. With
            // pick 1.5 and radius 2, a click 2.5 m from the centre is on the ring, but within 3 m,
            // so the circle moves.
            grab = {offRing, -1, t > 2.0f * pick, true};
        } else if (t < area.radius) {
            grab = {insideScore, -1, false, true};
        }
        return grab;
    }
    for (size_t c = 0; c < area.corners.size(); ++c) {
        const float d = glm::length(click - glm::vec2(area.corners[c].x, area.corners[c].z));
        if (d <= pick && d < grab.score) grab = {d, int32_t(c), false, true};
    }
    if (areasInsidePolygon(area.corners, click) && insideScore < grab.score) grab = {insideScore, -1, false, true};
    return grab;
}

bool areasKeyPressed(const InputState& input, const SDL_Scancode key) { return input.keysPressed[key] != 0; }

}  // namespace

// Handles one frame of keys and mouse for the areas and returns true when it has used them. The
// order matters: Escape first, then the keys of shape drawing, then a running drag, and only then
// a new click.
bool MapEditorApp::editAreasInView() {
    if (mission.sections.empty() || !showMissionAreas || !panelVisible[kAreasMissionPanel]) {
        dragArea = -1;
        return false;
    }
    const InputState& input = game.input;
    // Each press takes back one thing: the shape being drawn, else circle placing, else the
    // display of the areas.
    if (areasKeyPressed(input, SDL_SCANCODE_ESCAPE)) {
        if (drawingShape) {
            drawingShape = false;
            shapeCorners.clear();
        } else if (placingCircle) {
            placingCircle = false;
        } else {
            showMissionAreas = false;
        }
        return true;
    }
    if (drawingShape) {
        // Enter ends the drawing even with fewer than three corners; areasCloseShape then adds no
        // area.
        if (areasKeyPressed(input, SDL_SCANCODE_RETURN) || areasKeyPressed(input, SDL_SCANCODE_KP_ENTER)) {
            areasCloseShape(*this);
            return true;
        }
        if (areasKeyPressed(input, SDL_SCANCODE_BACKSPACE) && !shapeCorners.empty()) {
            shapeCorners.pop_back();
            return true;
        }
    }

    glm::vec2  ground(0.0f);
    // ground.x and ground.y are the map's x and z. Over the interface or off the ground there is
    // no point, so no click starts anything.
    const bool onGround = !game.editor.uiHasMouse && game.groundUnderCursor(ground.x, ground.y);
    const bool held = input.mouseHeld[SDL_BUTTON_LEFT] != 0;
    std::vector<MissionLine>& lines = mission.sections[0].lines;

    if (dragArea >= 0) {
        // An undo during the drag may have taken the line away or put another one there.
        if (size_t(dragArea) >= lines.size() || !areasIsAreaLine(lines[size_t(dragArea)])) {
            dragArea = -1;
            return false;
        }
        // The release is handled before the ground test, so a drag also ends with the pointer over
        // a panel. While the button is held off the ground, the area just stays where it is.
        if (!held) {
            dragArea = -1;
            noteMissionEdit();
        } else if (onGround) {
            areasDragTo(*this, lines[size_t(dragArea)], ground);
        }
        return true;
    }

    if (input.mousePressed[SDL_BUTTON_LEFT] != 0 && onGround) {
        // The reach grows with the camera's distance so that it stays similar on screen: 4 m at a
        // distance of 200 m, and no less than 1.5 m up close.
        const float pick = std::max(1.5f, 0.02f * game.camera.distance);
        if (drawingShape) {
            // Closing needs three corners; before that, a click near the first one adds another
            // corner. The reach is half as large again as for grabbing.
            const bool nearFirst = shapeCorners.size() >= 3 &&
                glm::length(ground - glm::vec2(shapeCorners[0].x, shapeCorners[0].z)) <= 1.5f * pick;
            if (nearFirst) {
                areasCloseShape(*this);
            } else {
                const glm::vec2 corner = areasClamped(game, ground);
                shapeCorners.push_back({corner.x, corner.y});
            }
            return true;
        }
        if (placingCircle) {
            MissionAreaShape area;
            area.name = uniqueAreaName(mission.sections[0], "Area");
            area.x = ground.x;
            area.z = ground.y;
            area.radius = 30.0f;
            area.valid = true;
            // One press of the button places one circle; the mode ends before the area is added.
            placingCircle = false;
            areasAdd(*this, area);
            return true;
        }
        // Searches all valid areas for the lowest score, so overlapping areas compete by what was
        // hit and not only by their order.
        AreasGrab best;
        int32_t   bestLine = -1;
        glm::vec2 bestCentre(0.0f);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!areasIsAreaLine(lines[i])) continue;
            const MissionAreaShape area = parseAreaShape(lines[i].value);
            if (!area.valid) continue;
            const AreasGrab grab = areasGrabAt(area, ground, pick);
            // Ties go to the first area in line order.
            if (!grab.found || (best.found && !(grab.score < best.score))) continue;
            best = grab;
            bestLine = int32_t(i);
            bestCentre = {area.x, area.z};
        }
        // Nothing was hit: the click is reported as unused and the selection stays.
        if (bestLine < 0) return false;
        missionArea = bestLine;
        // The press selects the area and starts the drag together; from the next frame on, the
        // branch for a running drag above moves it.
        dragArea = bestLine;
        dragCorner = best.corner;
        dragRing = best.ring;
        grabOffset = {ground.x - bestCentre.x, ground.y - bestCentre.y};
        // With the Triggers tab open, picking an area does not switch tabs, so the trigger stays
        // in view with the areas it names.
        if (missionTab != kAreasTriggersTab) missionTabRequest = kAreasTabIndex;
        return true;
    }
    // While a shape is being drawn, a held left button counts as used even when this frame had no
    // new press.
    return drawingShape && held;
}

//-----------------------------------------------------------------------------
// [SECTION] Markers
//-----------------------------------------------------------------------------

namespace {

// Marker colours, strongest claim first: selected, dragged or hovered; named by the open trigger;
// shown; and faint while showMissionAreas is off. The last one is for the shape being drawn.
const glm::vec4 kAreasPickedColour{0.3f, 0.95f, 1.0f, 0.95f};
const glm::vec4 kAreasNamedColour{1.0f, 0.6f, 0.15f, 0.95f};
const glm::vec4 kAreasShownColour{1.0f, 1.0f, 1.0f, 0.7f};
const glm::vec4 kAreasFaintColour{1.0f, 1.0f, 1.0f, 0.35f};
const glm::vec4 kAreasDrawingColour{1.0f, 1.0f, 1.0f, 0.95f};

// A circle's dots: enough to read as a ring up close, few enough far away.
constexpr int32_t kAreasLeastRingDots = 16;
constexpr int32_t kAreasMostRingDots  = 240;
// Markers float this far above the ground, the ground taken no lower than the
// second value, so that markers over a deep hollow or a sea bed stay in sight.
constexpr float kAreasMarkerLift  = 0.5f;
constexpr float kAreasLowestGround = -1.2f;

// Turns outlines into rows of small markers, appended to the renderer's ringInstances. The overlay
// sets step, dot and mostOnEdge from the camera and the map before drawing, and game.world must
// exist.
struct AreasDots {
    Game&     game;
    float     step   = 2.5f;  // metres between dots
    float     dot    = 0.5f;  // a dot's size, metres
    int32_t   mostOnEdge = 1;  // an edge gets no more dots than the map's diagonal takes

    void marker(const double x, const double z, const float size, const glm::vec4& colour) const {
        const float fx = float(x), fz = float(z);
        // Ground at -5 m counts as -1.2 m, which puts the marker at -0.7 m.
        const float ground = std::max(game.world->terrain.heightAt(fx, fz), kAreasLowestGround);
        MeshInstance instance;  // identity, then a uniform scale and the move: column-major
        instance.model[0] = size;
        instance.model[5] = size;
        instance.model[10] = size;
        instance.model[12] = fx;
        instance.model[13] = ground + kAreasMarkerLift;
        instance.model[14] = fz;
        for (int32_t i = 0; i < 4; ++i) instance.color[i] = colour[i];
        game.renderer.ringInstances.push_back(instance);
    }

    // Dots from a towards b, b itself left to the next edge.
    void edge(const MapPoint a, const MapPoint b, const glm::vec4& colour) const {
        const double dx = double(b.x) - a.x, dz = double(b.z) - a.z;
        const double steps = std::floor(std::sqrt(dx * dx + dz * dz) / double(step));
        // At least one dot, so a very short edge still shows its start. An edge of 12 m at a step
        // of 2.5 m gets 4 dots, at 0, 3, 6 and 9 m. The cap is applied before the conversion, so a
        // huge edge cannot overflow the integer.
        const int32_t k = std::max(1, int32_t(std::min(steps, double(mostOnEdge))));
        for (int32_t j = 0; j < k; ++j) {
            const double f = double(j) / double(k);
            marker(a.x + dx * f, a.z + dz * f, dot, colour);
        }
    }

    void ring(const MissionAreaShape& area, const glm::vec4& colour) const {
        // At a step of 2.5 m, a radius of 30 m gives 75 dots, 5 m is raised from 12 to 16, and 200
        // m is held at 240. The limits are compared as floats, before the conversion to an
        // integer.
        const float count = std::floor(area.radius * 2.0f * kPi / step);
        const int32_t n = count < float(kAreasLeastRingDots) ? kAreasLeastRingDots
                        : count > float(kAreasMostRingDots)  ? kAreasMostRingDots
                                                              : int32_t(count);
        for (int32_t i = 0; i < n; ++i) {
            const double angle = double(i) * 2.0 * kPiDouble / double(n);
            marker(area.x + area.radius * std::cos(angle), area.z + area.radius * std::sin(angle), dot, colour);
        }
    }
};

}  // namespace

// Adds this frame's area markers and rebuilds areaLabels, which drawAreaLabels reads and so has to
// run afterwards. The list is emptied even when nothing is drawn, so a hidden panel leaves no old
// names on the view.
void MapEditorApp::drawMissionAreasOverlay() {
    areaLabels.clear();
    if (!mission.sections.empty() && panelVisible[kAreasMissionPanel] && game.world != nullptr) {
        std::vector<std::string> triggerWords;
        if (missionTab == kAreasTriggersTab && missionSection > 0 && size_t(missionSection) < mission.sections.size())
            for (const MissionLine& line : mission.sections[size_t(missionSection)].lines)
                for (WordAt& word : splitWords(line.value)) triggerWords.push_back(std::move(word.word));

        const Terrain& terrain = game.world->terrain;
        const float    d = game.camera.distance;
        AreasDots      dots{game};
        // Spacing and size grow with the camera's distance to keep the dots readable and their
        // number down: at 400 m the step is 10 m and a dot 1.6 m.
        dots.step = std::max(2.5f, 0.025f * d);
        dots.dot = std::max(0.5f, 0.004f * d);
        const double diagonal = std::hypot(double(terrain.width) * terrain.cellSize,
                                           double(terrain.depth) * terrain.cellSize);
        // Bounds the dots of an edge whose corners lie far outside the map. A map of 2048 x 2048 m
        // has a diagonal of about 2896 m, so at a step of 2.5 m an edge gets at most 1158.
        dots.mostOnEdge = std::max(1, int32_t(std::min(diagonal / double(dots.step), double(INT32_MAX))));

        const std::vector<MissionLine>& lines = mission.sections[0].lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!areasIsAreaLine(lines[i])) continue;
            const MissionAreaShape area = parseAreaShape(lines[i].value);
            if (!area.valid) continue;
            // With the areas switched off they are still drawn, only fainter. Being selected,
            // dragged or hovered outranks being named by the trigger.
            glm::vec4 colour = showMissionAreas ? kAreasShownColour : kAreasFaintColour;
            const bool named = std::any_of(triggerWords.begin(), triggerWords.end(),
                                           [&](const std::string& word) { return equalsNoCase(word, area.name); });
            if (int32_t(i) == missionArea || int32_t(i) == dragArea || equalsNoCase(area.name, hoveredAreaName))
                colour = kAreasPickedColour;
            else if (named)
                colour = kAreasNamedColour;

            if (area.corners.empty()) {
                dots.ring(area, colour);
            } else {
                // The remainder leads from the last corner back to the first, which closes the
                // outline.
                for (size_t c = 0; c < area.corners.size(); ++c)
                    dots.edge(area.corners[c], area.corners[(c + 1) % area.corners.size()], colour);
                // The larger corner markers appear only while the areas are shown, which is also
                // when editAreasInView lets corners be dragged.
                if (showMissionAreas)
                    for (const MapPoint& corner : area.corners)
                        dots.marker(corner.x, corner.z, 3.0f * dots.dot, colour);
            }
            dots.marker(area.x, area.z, 2.5f * dots.dot, colour);
            areaLabels.push_back({area.name, {area.x, terrain.heightAt(area.x, area.z) + 0.5f, area.z}, colour});
        }

        if (drawingShape && !shapeCorners.empty()) {
            // A copy, so that the cursor can stand in as the next corner without being stored. The
            // path stays open: no edge runs back to the first corner.
            std::vector<MapPoint> path = shapeCorners;
            const EditorState& st = game.editor;
            if (st.cursorOnGround) path.push_back({st.cursorGround.x, st.cursorGround.y});
            for (size_t c = 0; c + 1 < path.size(); ++c) dots.edge(path[c], path[c + 1], kAreasDrawingColour);
            for (const MapPoint& corner : shapeCorners)
                dots.marker(corner.x, corner.z, 3.0f * dots.dot, kAreasDrawingColour);
        }
    }
    // The hover lasts for one frame: it has to be set again before each call to keep the area
    // highlighted.
    hoveredAreaName.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Labels
//-----------------------------------------------------------------------------

namespace {

// The text's bottom stands this far above its point, in pixels.
constexpr float kAreasLabelGap = 6.0f;
const ImU32     kAreasLabelBackground = IM_COL32(0, 0, 0, 140);

}  // namespace

// Writes the names gathered by drawMissionAreasOverlay. The background draw list puts them behind
// the editor's windows, and a label whose point worldToScreen cannot place is skipped.
void MapEditorApp::drawAreaLabels() {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    for (const AreaLabel& label : areaLabels) {
        glm::vec2 point(0.0f);
        if (!game.camera.worldToScreen(label.position, point)) continue;
        const ImVec2 size = ImGui::CalcTextSize(label.name.c_str());
        const ImVec2 corner(point.x - 0.5f * size.x, point.y - kAreasLabelGap - size.y);
        list->AddRectFilled(ImVec2(corner.x - 3.0f, corner.y - 1.0f),
                            ImVec2(corner.x + size.x + 3.0f, corner.y + size.y + 1.0f), kAreasLabelBackground, 3.0f);
        // The marker's colour with full opacity, so that the name of a faint area stays readable.
        const ImVec4 colour(label.colour.r, label.colour.g, label.colour.b, 1.0f);
        list->AddText(corner, ImGui::ColorConvertFloat4ToU32(colour), label.name.c_str());
    }
}

}  // namespace bkn
