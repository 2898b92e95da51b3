// The drawing tools: shapes finished from clicked points, Shift removal, and
// the poles of a picked power line.
//
// Index
// [SECTION] Polyline geometry
// [SECTION] Finishing a shape
// [SECTION] Shift removal
// [SECTION] Power lines

#include "editor/tools/drawn_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <SDL3/SDL_mouse.h>

#include "data/rules.h"
#include "defs/road_geometry.h"
#include "editor/tools/farmland_edit.h"
#include "editor/tools/status_line_local.h"
#include "editor/tools/tools_table.h"
#include "game/game.h"
#include "terrain/road_decks.h"
#include "town/town_streets.h"
#include "world/polygon.h"

namespace bkn {

namespace {

// A road's Shift+click reaches this far beyond its half width.
constexpr float kRoadRemoveReach = 2.0f;
// A river's Shift+click reaches this far beyond half its width.
constexpr float kRiverRemoveReach = 10.0f;
// What a finished road and a removed road rebuild round their points, and a farm round its outline.
constexpr float kRoadRebuildMargin = 30.0f;
constexpr float kFarmRebuildMargin = 10.0f;
// Boundary heights the town build can draw.
constexpr float kBoundaryLowest  = 0.2f;
constexpr float kBoundaryHighest = 6.0f;

// Projects p onto the line through a and b and clamps the result to the segment, so beyond an end
// the distance is to that end. With a (0, 0), b (10, 0) and p (13, 4), t is 1.3, clamped to 1, and
// the distance is 5. Two equal points skip the division, leave t at 0 and measure to a.
float segmentDistance(const MapPoint a, const MapPoint b, const glm::vec2 p) {
    const float ex = b.x - a.x, ez = b.z - a.z;
    const float lengthSquared = ex * ex + ez * ez;
    float t = 0.0f;
    if (lengthSquared > 0.0f) t = std::clamp(((p.x - a.x) * ex + (p.y - a.z) * ez) / lengthSquared, 0.0f, 1.0f);
    const float dx = a.x + t * ex - p.x, dz = a.z + t * ez - p.y;
    return std::sqrt(dx * dx + dz * dz);
}

float poleDistance(const MapPoint a, const glm::vec2 p) { return std::hypot(a.x - p.x, a.z - p.y); }

// The clicked points hold the map's z in their y; the order of the clicks is kept.
std::vector<MapPoint> drawnMapPoints(const std::vector<glm::vec2>& drawn) {
    std::vector<MapPoint> points;
    points.reserve(drawn.size());
    for (const glm::vec2 p : drawn) points.push_back({p.x, p.y});
    return points;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Polyline geometry
//-----------------------------------------------------------------------------

float distanceToPolyline(const std::vector<MapPoint>& points, const glm::vec2 point) {
    // With fewer than two points there is no segment and this huge value comes back, so a caller's
    // reach test fails without a check of its own.
    float best = 1e30f;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        best = std::min(best, segmentDistance(points[i], points[i + 1], point));
    return best;
}

// The box round all points, widened by margin on each side. Without points the empty box is
// returned before the margin is applied, so it still reads as empty.
WorldRect polylineBounds(const std::vector<MapPoint>& points, const float margin) {
    WorldRect box;
    for (const MapPoint& p : points) box.add({p.x, p.z, p.x, p.z});
    if (box.empty()) return box;
    return {box.minX - margin, box.minZ - margin, box.maxX + margin, box.maxZ + margin};
}

// Gives the index of the segment's first point. On a tie, as at a corner shared by two segments,
// the earlier segment wins. With fewer than two points it gives 0, which then names no segment, so
// callers must know that the line has one.
size_t nearestSegment(const std::vector<MapPoint>& points, const glm::vec2 point) {
    size_t best = 0;
    float  bestDistance = 1e30f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const float d = segmentDistance(points[i], points[i + 1], point);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

//-----------------------------------------------------------------------------
// [SECTION] Finishing a shape
//-----------------------------------------------------------------------------

namespace {

// Both refusals come before pushUndo, so a line that is not laid leaves no empty undo step. The
// new line becomes the pick, ready for editPowerLinePoints.
void finishPowerLine(Game& game, std::vector<MapPoint> points) {
    const PowerLineDef* kind = game.chosenPowerLineKind();
    if (points.size() < 2 || kind == nullptr) return;
    MatchWorld& w = *game.world;
    game.pushUndo();
    w.powerLines.push_back({.kind = kind->id, .points = std::move(points)});
    game.editor.pick = {PickKind::PowerLine, w.powerLines.size() - 1, kNullEntity};
    game.buildRoadMeshes();
}

void finishBoundary(Game& game, std::vector<MapPoint> points) {
    if (points.size() < 2) return;
    const EditorState& st = game.editor;
    MatchWorld&        w = *game.world;
    // A sea wall is drawn with the Harbour wall tool; a boundary of that choice is a plain wall.
    int32_t kind = std::clamp(st.boundaryKind, 0, 4);
    if (kind == static_cast<int32_t>(BoundaryKind::SeaWall)) kind = static_cast<int32_t>(BoundaryKind::Wall);
    // A clamp lets a NaN through, so a height that is not finite is first replaced by the lowest
    // one.
    const float height = std::clamp(std::isfinite(st.boundaryHeight) ? st.boundaryHeight : kBoundaryLowest,
                                    kBoundaryLowest, kBoundaryHighest);
    game.pushUndo();
    w.boundaries.push_back(
        {.kind = static_cast<BoundaryKind>(kind), .height = height, .points = std::move(points), .skip = {}});
    game.editor.pick = {PickKind::Boundary, w.boundaries.size() - 1, kNullEntity};
    game.buildTownMeshes(-1, -1);
}

// Harbour walls, rivers and ramps are one undo step each, taken here.
void finishWaterShape(Game& game, const std::vector<MapPoint>& points) {
    // Needs at least two points, which finishDrawing checks: the ramp reads drawn[0] and drawn[1]
    // and ignores later clicks, while the harbour wall and the river get the whole line.
    std::vector<glm::vec2> drawn;
    drawn.reserve(points.size());
    for (const MapPoint& p : points) drawn.push_back({p.x, p.z});
    const EditorTool tool = game.editor.tool;
    game.pushUndo();
    if (tool == EditorTool::HarbourWall) game.buildHarbourWall(drawn);
    else if (tool == EditorTool::River) game.layRiver(drawn);
    else game.buildRamp(drawn[0], drawn[1]);
}

// The road is shaped and tested as a local value first; the undo step and the changes to the world
// come only once nothing can refuse it. After that the order is add, merge, light, carve, rebuild.
void finishRoad(Game& game, std::vector<MapPoint> points) {
    if (points.size() < 2) return;
    EditorState& st = game.editor;
    MatchWorld&  w = *game.world;
    const int32_t height = std::clamp(st.roadHeight, 0, 3);
    const bool    onGround = height == static_cast<int32_t>(DeckMode::OnGround);

    RoadPath road;
    // The tool settings are plain numbers, so they are clamped to a fixed range before the cast to
    // an enum.
    road.kind = static_cast<RoadKind>(std::clamp(st.roadKind, 0, 8));
    road.material = static_cast<BridgeMaterial>(std::clamp(st.bridgeKind, 0, 3));
    road.points = std::move(points);
    road.lanes = road.allowsLanes() ? st.roadVariant : 0;
    // A roundabout's first two clicks are replaced by the points of its ring, which is why two
    // points are required above. A ring is not snapped; other roads have their ends snapped only
    // when laid on the ground.
    if (road.kind == RoadKind::Roundabout) road.points = ringPolyline(road.points[0], road.points[1]);
    else if (onGround) snapRoadEnds(road, w.roads);

    // Tested on the final points, after the ring or the snapping, and before pushUndo, so a
    // refusal leaves both the roads and the undo history as they were.
    if (!canClimbToDeck(w.terrain, road, static_cast<DeckMode>(height), st.deckHeight, w.roads)) {
        showEditorToast(game, kTooShortToClimb);
        return;
    }
    game.pushUndo();
    w.roads.push_back(std::move(road));
    size_t index = w.roads.size() - 1;
    // Merging may join the new road to others and so change its index. The pick and the reference
    // below must use the returned index, and the reference may only be taken now, since adding and
    // merging can move the elements of w.roads.
    if (onGround) index = static_cast<size_t>(mergeRoadChains(w.roads, static_cast<int32_t>(index)));
    RoadPath& laid = w.roads[index];
    // With no lights chosen the road keeps what it has after the merge; rails are never given
    // lights here.
    if (!st.streetLights.empty() && !laid.isRail()) laid.lights = st.streetLights;
    w.terrain.carveRoad(laid, true);
    st.pick = {PickKind::Road, index, kNullEntity};
    // Measured on the merged road, so the box can reach well beyond the points just drawn.
    const WorldRect box = polylineBounds(laid.points, kRoadRebuildMargin);
    game.rebuildAfterEdit(true, &box);
}

// The fields' own sizes: a drawn field smaller than this is a slip of the mouse.
constexpr float kSmallestFieldLength = 4.0f;
constexpr float kSmallestFieldWidth = 3.0f;

// Uses the first three points and ignores any others. The size test runs before the farmland is
// baked, so a slip of the mouse changes nothing.
void finishField(Game& game, const std::vector<MapPoint>& points) {
    if (points.size() < 3) return;
    MatchWorld& w = *game.world;
    MapField field = fieldFromThreePoints({points[0].x, points[0].z}, {points[1].x, points[1].z},
                                          {points[2].x, points[2].z});
    // The field stores half sizes, so they are doubled to compare: a half length of 1.9 gives 3.8,
    // under 4, and is refused.
    if (2.0f * field.halfLength < kSmallestFieldLength || 2.0f * field.halfWidth < kSmallestFieldWidth) {
        showEditorToast(game, "Too small for a field");
        return;
    }
    // The laid-out fields become hand-placed ones first, as an undo step of their own.
    if (w.fields.empty()) game.bakeFarmland(true);
    game.pushUndo();
    // Counted after the baking, which may have filled the list, so that it is the new field's
    // index for the pick as well as the seed for its crop and variation.
    const size_t before = w.fields.size();
    field.crop = game.chooseCropName(static_cast<int32_t>(before));
    // Spreads neighbouring indices over the byte: field 2 gets 194, field 3 gets 291 - 256 = 35.
    // As 97 is odd, a value comes back only after 256 fields.
    field.variation = static_cast<uint8_t>((before * 97) % 256);
    w.fields.push_back(std::move(field));
    game.editor.pick = {PickKind::Field, before, kNullEntity};
    game.buildFarmland();
}

void finishFarm(Game& game, std::vector<MapPoint> points) {
    if (points.size() < 3) {
        showEditorToast(game, "A farm needs at least three corners");
        return;
    }
    MatchWorld& w = *game.world;
    // Baked ahead of pushUndo, as for a drawn field, so that undoing the farm does not also undo
    // the baking.
    if (w.fields.empty()) game.bakeFarmland(true);
    game.pushUndo();
    const EdgeKind edge = static_cast<EdgeKind>(std::clamp(game.editor.farmBoundary, 0, 3));
    w.farms.push_back({.edge = edge, .outline = std::move(points)});
    const size_t index = w.farms.size() - 1;
    game.editor.pick = {PickKind::Farm, index, kNullEntity};
    // The farm is in the list before it is filled, because the filling finds it by index. When no
    // field fits, the farm still stays, with its outline and its undo step.
    if (game.fillFarmWithFields(index) == 0) showEditorToast(game, "No room for fields there (water or roads)");
    // The outline is read back from the stored farm, since points was moved into it.
    const WorldRect box = polylineBounds(w.farms[index].outline, kFarmRebuildMargin);
    game.rebuildAfterEdit(true, &box);
}

}  // namespace

// Takes the clicked points out of the editor and hands them to the tool's own finisher. Most
// finishers check the number of points themselves; for the water shapes the check is made here.
void Game::finishDrawing() {
    std::vector<MapPoint> points = drawnMapPoints(editor.drawPoints);
    // Cleared before anything can refuse the shape, so after a refusal the user starts again from
    // no points.
    editor.drawPoints.clear();
    if (!world) return;
    switch (editor.tool) {
        case EditorTool::PowerLine: finishPowerLine(*this, std::move(points)); return;
        case EditorTool::Boundary: finishBoundary(*this, std::move(points)); return;
        case EditorTool::Road:
        case EditorTool::Railway: finishRoad(*this, std::move(points)); return;
        case EditorTool::LotArea: {
            std::vector<glm::vec2> corners;
            for (const MapPoint& p : points) corners.emplace_back(p.x, p.z);
            addLotArea(std::move(corners));
            return;
        }
        case EditorTool::LandUseArea: {
            std::vector<glm::vec2> corners;
            corners.reserve(points.size());
            for (const MapPoint& p : points) corners.emplace_back(p.x, p.z);
            paintLandUseArea(std::move(corners));
            return;
        }
        case EditorTool::HarbourWall:
        case EditorTool::River:
        case EditorTool::Ramp:
            if (points.size() >= 2) finishWaterShape(*this, points);
            return;
        case EditorTool::Field: finishField(*this, points); return;
        default: break;
    }
    // Every other tool finishes a farm.
    finishFarm(*this, std::move(points));
}

//-----------------------------------------------------------------------------
// [SECTION] Shift removal
//-----------------------------------------------------------------------------

namespace {

// Removes the first road in list order that lies within reach, not the nearest one, and at most
// one for each call. A road with a half width of 4 is hit up to 6 from its line.
void removeRoad(Game& game, const glm::vec2 point) {
    MatchWorld& w = *game.world;
    const MapPoint p{point.x, point.y};
    for (size_t i = 0; i < w.roads.size(); ++i) {
        if (w.roads[i].distanceTo(p) > w.roads[i].halfWidth() + kRoadRemoveReach) continue;
        game.pushUndo();
        // The track and the box need the road's points, so both come before the erase. The roads
        // that remain are then carved again inside the box, so that clearing this track does not
        // leave gaps where they meet or cross it.
        w.terrain.clearRoadTrack(w.roads[i]);
        const WorldRect box = polylineBounds(w.roads[i].points, kRoadRebuildMargin);
        w.roads.erase(w.roads.begin() + static_cast<std::ptrdiff_t>(i));
        game.recarveRoadsInBox(box, w.roads.size());
        game.rebuildAfterEdit(true, &box);
        return;
    }
}

// Unlike removeRoad, this takes the nearest river of those within reach. A river 20 wide can be
// hit less than 20 from its line: half its width plus 10.
void removeRiver(Game& game, const glm::vec2 point) {
    MatchWorld& w = *game.world;
    const MapPoint p{point.x, point.y};
    // One past the last index stands for no river found.
    size_t found = w.rivers.size();
    float  best = 1e30f;
    for (size_t i = 0; i < w.rivers.size(); ++i) {
        const float d = nearestOnRiver(w.rivers[i], p).distance;
        if (d < w.rivers[i].width * 0.5f + kRiverRemoveReach && d < best) {
            best = d;
            found = i;
        }
    }
    if (found == w.rivers.size()) {
        showEditorToast(game, "No river there");
        return;
    }
    game.pushUndo();
    w.rivers.erase(w.rivers.begin() + static_cast<std::ptrdiff_t>(found));
    // The carved channel stays in the ground; only its water goes.
    w.terrain.rebuildWaterLevels(w.rivers, w.lakes);
    game.rebuildAfterEdit(true, nullptr);
    showEditorToast(game,
                    "River taken away: its channel stays (fill it with Raise or Smooth; Ctrl+Z puts the river back)");
}

// Shares powerLineNear's reach, which grows with the view. The undo step is taken before the
// erase, so that it still holds the line.
void removePowerLine(Game& game, const glm::vec2 point) {
    const int32_t found = game.powerLineNear(point);
    if (found < 0) return;
    MatchWorld& w = *game.world;
    game.pushUndo();
    w.powerLines.erase(w.powerLines.begin() + found);
    // A pick holds an index, and after the erase that index would name the next line or none, so
    // the pick is emptied whichever line was picked.
    game.editor.pick = Pick{};
    game.buildRoadMeshes();
}

// The area must contain or match the point by lotAreaAt's own test; a negative index means none,
// and then no undo step is taken.
void removeLotArea(Game& game, const glm::vec2 point) {
    const int32_t found = game.lotAreaAt(point);
    if (found < 0) return;
    MatchWorld& w = *game.world;
    game.pushUndo();
    w.areas.erase(w.areas.begin() + found);
    game.editor.pick = Pick{};
    game.buildTownMeshes(-1, -1);
}

void removeBoundary(Game& game, const glm::vec2 point) {
    const int32_t found = game.boundaryNear(point);
    if (found < 0) return;
    MatchWorld& w = *game.world;
    game.pushUndo();
    w.boundaries.erase(w.boundaries.begin() + found);
    game.editor.pick = Pick{};
    game.buildTownMeshes(-1, -1);
}

// Removes the first farm whose outline contains the point. Only the farm entry is erased here; the
// list of fields is not touched.
void removeFarm(Game& game, const glm::vec2 point) {
    MatchWorld& w = *game.world;
    for (size_t i = 0; i < w.farms.size(); ++i) {
        if (!Polygon{w.farms[i].outline}.contains({point.x, point.y})) continue;
        game.pushUndo();
        // Copied out before the erase, because the outline goes with the farm.
        const WorldRect box = polylineBounds(w.farms[i].outline, kFarmRebuildMargin);
        w.farms.erase(w.farms.begin() + static_cast<std::ptrdiff_t>(i));
        game.rebuildAfterEdit(true, &box);
        return;
    }
}

void removeField(Game& game, const glm::vec2 point) {
    const int32_t found = game.fieldAt(point);
    if (found < 0) return;
    MatchWorld& w = *game.world;
    game.pushUndo();
    w.fields.erase(w.fields.begin() + found);
    // As with the other indexed picks, a kept index would name a different field after the erase.
    game.editor.pick = Pick{};
    game.buildFarmland();
}

}  // namespace

// The Shift counterpart of finishDrawing. Road and Railway share one case, so either tool removes
// roads and rails alike. Tools without a case, among them HarbourWall and Ramp, fall through to
// removing a farm.
void Game::removeWithTool(const glm::vec2 point) {
    if (!world) return;
    switch (editor.tool) {
        case EditorTool::Road:
        case EditorTool::Railway: removeRoad(*this, point); return;
        case EditorTool::Field: removeField(*this, point); return;
        case EditorTool::LotArea: removeLotArea(*this, point); return;
        case EditorTool::Boundary: removeBoundary(*this, point); return;
        case EditorTool::LandUseArea:
            showEditorToast(*this, "Draw an area with Clear chosen to take land use (and its town buildings) off");
            return;
        case EditorTool::River: removeRiver(*this, point); return;
        case EditorTool::PowerLine: removePowerLine(*this, point); return;
        default: removeFarm(*this, point); return;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Power lines
//-----------------------------------------------------------------------------

const PowerLineDef* Game::chosenPowerLineKind() const {
    // Falls back to the first kind in the rules' order when the editor's choice is not found. With
    // an empty order the result is null, and finishPowerLine then lays nothing.
    const Rules& data = currentRules();
    if (const PowerLineDef* chosen = data.findPowerLine(editor.powerLineKind)) return chosen;
    return data.powerLineOrder.empty() ? nullptr : data.powerLineOrder.front();
}

int32_t Game::powerLineNear(const glm::vec2 point) const {
    if (!world) return -1;
    // The reach grows with the view so that a line stays easy to hit from afar.
    const float reach = std::max(3.0f, 0.015f * camera.distance);
    int32_t found = -1;
    // Starting from the reach makes one comparison do both jobs: lines at or beyond it never
    // count, and among the others the nearest wins. The reach is 3 up to a camera distance of 200
    // and 6 at 400.
    float   best = reach;
    for (size_t i = 0; i < world->powerLines.size(); ++i) {
        const float d = distanceToPolyline(world->powerLines[i].points, point);
        if (d < best) {
            best = d;
            found = static_cast<int32_t>(i);
        }
    }
    return found;
}

// Edits the picked line's poles: a press on a pole drags it, Alt removes it, and Ctrl beside the
// line adds one. Returns true when the mouse was used here, false when the caller may still act on
// it. A drag spans many calls, carried by dragPoint and undoTakenThisDrag.
bool Game::editPowerLinePoints(const glm::vec2 point, const bool onGround, const bool ctrl, const bool alt) {
    EditorState& st = editor;
    if (st.pick.kind != PickKind::PowerLine || !pickValid(st.pick)) return false;
    std::vector<MapPoint>& poles = world->powerLines[static_cast<size_t>(st.pick.index)].points;
    // The reach for a pole is 2 up to a camera distance of 100 and grows from there, to 6 at 300.
    const float grab = std::max(2.0f, 0.02f * camera.distance);

    if (st.dragPoint >= 0) {
        if (input.mouseHeld[SDL_BUTTON_LEFT] != 0) {
            // While the cursor is off the ground the pole stays where it last was, but the drag
            // goes on.
            if (onGround && static_cast<size_t>(st.dragPoint) < poles.size()) {
                poles[static_cast<size_t>(st.dragPoint)] = {point.x, point.y};
                // The undo step itself was taken at the press; here the flag records that the pole
                // was placed since then.
                st.undoTakenThisDrag = true;
            }
            return true;
        }
        // The meshes are rebuilt once, on release, not on each step of the drag. If the pole was
        // never placed, the step taken at the press would undo nothing, so it is dropped.
        if (st.undoTakenThisDrag) buildRoadMeshes();
        else dropNewestUndo();
        st.dragPoint = -1;
        return true;
    }

    if (!onGround || input.mousePressed[SDL_BUTTON_LEFT] == 0) return false;
    int32_t hit = -1;
    float   best = grab;
    for (size_t i = 0; i < poles.size(); ++i) {
        const float d = poleDistance(poles[i], point);
        if (d < best) {
            best = d;
            hit = static_cast<int32_t>(i);
        }
    }
    // Poles are tested before the line itself, so Ctrl on a pole drags it and does not add
    // another.
    if (hit >= 0) {
        if (!alt) {
            // Taken before the first move, so that undo brings the pole back to its old place.
            pushUndo();
            st.dragPoint = hit;
            st.undoTakenThisDrag = false;
            return true;
        }
        // Three poles may become two, but two stay, since a line needs one segment. The click
        // counts as used either way.
        if (poles.size() > 2) {
            pushUndo();
            poles.erase(poles.begin() + hit);
            buildRoadMeshes();
        } else {
            showEditorToast(*this, "A power line needs at least two poles");
        }
        return true;
    }
    // Adding reaches half as far again as grabbing: with a grab of 2, a click less than 3 from the
    // line counts. A line without a segment measures 1e30 and is turned away here, so
    // nearestSegment has one to find.
    if (!ctrl || distanceToPolyline(poles, point) >= 1.5f * grab) return false;
    // After the start of the nearest segment.
    const size_t at = nearestSegment(poles, point) + 1;
    pushUndo();
    // With poles A, B, C and a click nearest to A-B, the index is 1 and the order becomes A, new,
    // B, C. The index never passes the last pole, so this adds between poles and does not extend
    // the line at its ends.
    poles.insert(poles.begin() + static_cast<std::ptrdiff_t>(at), MapPoint{point.x, point.y});
    buildRoadMeshes();
    return true;
}

}  // namespace bkn
