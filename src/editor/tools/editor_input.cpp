// The editor's once-a-frame input for the 3-D view: selection upkeep, keys,
// camera, the ground under the cursor and the current tool's clicks, drags
// and strokes.
//
// Index
// [SECTION] Small rules
// [SECTION] Frame input
// [SECTION] Upkeep and keys
// [SECTION] Brush tools
// [SECTION] Drawing tools
// [SECTION] Select tool
// [SECTION] Frame

#include "editor/tools/editor_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_scancode.h>
#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "data/rules.h"
#include "editor/tools/picks.h"
#include "editor/tools/status_line_local.h"
#include "editor/tools/tools_table.h"
#include "game/game.h"

namespace bkn {

namespace {

constexpr float kDegree = 0.0174532924f;
// A click this close to the last one looks behind what it picked.
constexpr float kSameSpot = 1.5f;
// A Select drag moves its pick only past this distance from the press.
constexpr float kDragStart = 0.75f;
// A drawn point this close to the last one finishes the shape.
constexpr float kFinishNearLast = 4.0f;
// Closing a farm or land use area on its first point; lot areas are small and need 3 m.
constexpr float kCloseNearFirst = 8.0f;
constexpr float kCloseLotArea = 3.0f;

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Small rules
//-----------------------------------------------------------------------------

float turnedPlaceHeading(const float heading, const EditorTool tool, const bool shift) {
    float step = 90.0f;
    if (tool == EditorTool::Building || tool == EditorTool::Unit || tool == EditorTool::UnitGroup)
        step = shift ? -15.0f : 15.0f;
    else if (tool == EditorTool::Prop)
        step = 45.0f;
    return std::fmod(heading + step * kDegree + kTwoPi, kTwoPi);
}

glm::vec2 snappedToGrid(const glm::vec2 point, const float spacing) {
    const float s = std::max(0.5f, spacing);
    return {std::round(point.x / s) * s, std::round(point.y / s) * s};
}

float quickRebuildSeconds(const float largerSideMetres) {
    // Larger maps take longer to redraw, so they are redrawn less often.
    return largerSideMetres > 600.0f ? 0.2f : 0.1f;
}

float boxSelectDiagonal(const float cameraDistance) { return std::max(kSameSpot, 0.02f * cameraDistance); }

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Frame input
//-----------------------------------------------------------------------------

// What this frame's input tables say, read once.
struct FrameInput {
    const InputState& input;
    bool              ctrl = false;
    bool              shift = false;
    bool              alt = false;
    bool              press = false;    // left button went down with the cursor on the ground
    bool              held = false;     // left button down
    bool              release = false;  // left button came up
    glm::vec2         point{0.0f};      // cursor on the ground
    bool              onGround = false;

    explicit FrameInput(const InputState& in) : input(in) {
        ctrl = isHeld(SDL_SCANCODE_LCTRL) || isHeld(SDL_SCANCODE_RCTRL);
        shift = isHeld(SDL_SCANCODE_LSHIFT) || isHeld(SDL_SCANCODE_RSHIFT);
        alt = isHeld(SDL_SCANCODE_LALT) || isHeld(SDL_SCANCODE_RALT);
        held = in.mouseHeld[SDL_BUTTON_LEFT] != 0;
        release = in.mouseReleased[SDL_BUTTON_LEFT] != 0;
    }
    bool isHeld(const SDL_Scancode code) const { return input.keysHeld != nullptr && input.keysHeld[code]; }
    bool pressed(const SDL_Scancode code) const { return input.keysPressed[code] != 0; }
};

constexpr float kTurnStep = 15.0f * kDegree;
constexpr float kTurnStepShift = 90.0f * kDegree;
constexpr float kLiftStep = 0.1f;
constexpr float kLiftStepShift = 1.0f;
constexpr float kScaleStep = 1.1f;

//-----------------------------------------------------------------------------
// [SECTION] Upkeep and keys
//-----------------------------------------------------------------------------

// A pick, the multi-selection and the Unit group's units that no longer exist
// are let go; the rest of the rules need no world.
void keepSelection(Game& game) {
    EditorState& st = game.editor;
    if (st.pick.kind != PickKind::None && !game.pickValid(st.pick)) st.pick = Pick{};
    // A shape point drag ends with the pick it belongs to (Escape, undo).
    if (st.pick.kind == PickKind::None) st.dragPoint = -1;
    std::erase_if(st.picks, [&](const Pick& pick) { return !game.pickValid(pick); });
    keepToolStateRules(st);
    if (game.world != nullptr) {
        const Registry& registry = game.world->registry;
        std::erase_if(st.groupPicked, [&](const Entity e) {
            return !registry.valid(e) || !registry.allOf<Unit>(e) || !registry.allOf<FromMap>(e);
        });
    } else {
        st.groupPicked.clear();
    }
}

bool deletePressed(const FrameInput& in) {
    return in.pressed(SDL_SCANCODE_DELETE) || in.pressed(SDL_SCANCODE_BACKSPACE);
}

void deleteKeys(Game& game, const FrameInput& in) {
    EditorState& st = game.editor;
    if (st.tool == EditorTool::UnitGroup && deletePressed(in) && !st.groupPicked.empty() &&
        st.pick.kind == PickKind::None)
        game.deletePickedUnits();
}

// "[", "]", ",", "." and the lift keys: on the pick, the picks, or the brush.
void pickAndBrushKeys(Game& game, const FrameInput& in) {
    EditorState& st = game.editor;
    const float  turn = in.shift ? kTurnStepShift : kTurnStep;
    if (st.picks.empty() || !st.drawPoints.empty()) {
        if (st.pick.kind != PickKind::None && !isBrushTool(st.tool) && st.drawPoints.empty()) {
            const float lift = in.shift ? kLiftStepShift : kLiftStep;
            if (in.pressed(SDL_SCANCODE_COMMA)) game.transformPicked(turn, 0.0f, 1.0f);
            if (in.pressed(SDL_SCANCODE_PERIOD)) game.transformPicked(-turn, 0.0f, 1.0f);
            if (in.pressed(SDL_SCANCODE_EQUALS) || in.pressed(SDL_SCANCODE_KP_PLUS))
                game.transformPicked(0.0f, lift, 1.0f);
            if (in.pressed(SDL_SCANCODE_MINUS) || in.pressed(SDL_SCANCODE_KP_MINUS))
                game.transformPicked(0.0f, -lift, 1.0f);
            if (in.pressed(SDL_SCANCODE_RIGHTBRACKET)) game.transformPicked(0.0f, 0.0f, kScaleStep);
            if (in.pressed(SDL_SCANCODE_LEFTBRACKET)) game.transformPicked(0.0f, 0.0f, 1.0f / kScaleStep);
            if (deletePressed(in)) game.deletePick();
            return;
        }
        if (in.pressed(SDL_SCANCODE_LEFTBRACKET)) stepBrushRadius(st, false);
        if (in.pressed(SDL_SCANCODE_RIGHTBRACKET)) stepBrushRadius(st, true);
        if (in.pressed(SDL_SCANCODE_COMMA)) stepBrushStrength(st, false);
        if (in.pressed(SDL_SCANCODE_PERIOD)) stepBrushStrength(st, true);
        return;
    }
    if (in.pressed(SDL_SCANCODE_COMMA)) game.turnPick(turn);
    if (in.pressed(SDL_SCANCODE_PERIOD)) game.turnPick(-turn);
    if (deletePressed(in)) game.deletePicked();
}

void numberKeys(EditorState& st, const FrameInput& in) {
    static constexpr SDL_Scancode kDigitCodes[10] = {SDL_SCANCODE_0, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3,
                                                     SDL_SCANCODE_4, SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7,
                                                     SDL_SCANCODE_8, SDL_SCANCODE_9};
    if (in.ctrl) return;
    for (int32_t digit = 0; digit < 10; ++digit) {
        EditorTool tool = EditorTool::Select;
        if (!in.pressed(kDigitCodes[digit]) || !toolForNumberKey(static_cast<char>('0' + digit), tool)) continue;
        chooseTool(st, tool);
        st.drawPoints.clear();
    }
}

// Road and Railway each keep roadKind to their own kinds, whoever chose them.
void keepRoadKind(EditorState& st) {
    if (st.tool == EditorTool::Road && isRailwayKind(st.roadKind)) {
        st.roadKind = 0;
        st.roadVariant = 0;
    } else if (st.tool == EditorTool::Railway && !isRailwayKind(st.roadKind)) {
        st.roadKind = 2;
        st.roadVariant = 0;
    }
}

// Escape cancels the first of: drawn points, a Unit group drag, a selection
// box, the multi-selection, the Unit group's picked units, the pick.
void escapeKey(EditorState& st) {
    if (!st.drawPoints.empty()) {
        st.drawPoints.clear();
    } else if (st.groupBoxDrag) {
        st.groupBoxDrag = false;
    } else if (st.boxSelecting) {
        st.boxSelecting = false;
    } else if (!st.picks.empty()) {
        st.picks.clear();
    } else if (st.tool == EditorTool::UnitGroup && !st.groupPicked.empty()) {
        st.groupPicked.clear();
    } else {
        st.pick = Pick{};
    }
}

void snapKey(Game& game, const FrameInput& in) {
    EditorState& st = game.editor;
    if (in.ctrl || !in.pressed(SDL_SCANCODE_G)) return;
    st.snapToGrid = !st.snapToGrid;
    if (!st.snapToGrid) {
        showEditorToast(game, "Snap to grid off");
        return;
    }
    char text[96];
    std::snprintf(text, sizeof(text), "Snap to grid: %g m (View menu sets the spacing)", double(st.snapSpacing));
    showEditorToast(game, text);
}

//-----------------------------------------------------------------------------
// [SECTION] Brush tools
//-----------------------------------------------------------------------------

// The final step of a stroke: the ground rebuilt over the stroke's box. Land
// use lays out the town buildings again instead.
void finishStroke(Game& game) {
    EditorState& st = game.editor;
    if (st.tool == EditorTool::LandUse) {
        game.relayTownBuildings();
        return;
    }
    const WorldRect box = st.strokeBox[0];
    game.rebuildAfterEdit(true, &box);
}

void brushTool(Game& game, const FrameInput& in) {
    EditorState& st = game.editor;
    const bool invert = in.shift != (st.tool == EditorTool::RaiseLower && st.lower);
    if (!in.press) return;
    if (in.ctrl && st.lastBrushed.x >= 0.0f) {
        game.pushUndo();
        game.brushAlongLine(st.lastBrushed, in.point, invert);
        finishStroke(game);
        return;
    }
    game.pushUndo();
    st.stroking = true;
    st.flattenHeight = game.world->terrain.heightAt(in.point.x, in.point.y);
}

// A held stroke dabs every frame and redraws the ground now and then; letting
// go ends it with the final rebuild.
void strokeUpkeep(Game& game, const FrameInput& in, const float frameSeconds) {
    EditorState& st = game.editor;
    if (!st.stroking || st.tool == EditorTool::Scatter) return;
    if (!in.held) {
        st.stroking = false;
        finishStroke(game);
        return;
    }
    const bool invert = in.shift != (st.tool == EditorTool::RaiseLower && st.lower);
    if (in.onGround) game.applyTerrainBrush(in.point, frameSeconds, invert);
    st.rebuildTimer -= frameSeconds;
    if (st.rebuildTimer > 0.0f || st.tool == EditorTool::LandUse) return;
    game.rebuildAfterEdit(false, nullptr);
    const Terrain& terrain = game.world->terrain;
    const float largerSide = static_cast<float>(std::max(terrain.width, terrain.depth)) * terrain.cellSize;
    st.rebuildTimer = quickRebuildSeconds(largerSide);
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing tools
//-----------------------------------------------------------------------------

bool isRoadTool(const EditorTool tool) { return tool == EditorTool::Road || tool == EditorTool::Railway; }

void drawingTool(Game& game, const FrameInput& in) {
    EditorState& st = game.editor;
    if (!in.press) return;
    std::vector<glm::vec2>& points = st.drawPoints;
    if (in.shift && points.empty()) {
        game.removeWithTool(in.point);
        return;
    }
    const glm::vec2 point = isRoadTool(st.tool) ? game.snapRoadPoint(in.point) : in.point;
    if (!points.empty() && distance2d(point, points.back()) < kFinishNearLast) {
        game.finishDrawing();
        return;
    }
    const bool closes = st.tool == EditorTool::Farm || st.tool == EditorTool::LotArea ||
                        st.tool == EditorTool::LandUseArea;
    const float closeWithin = st.tool == EditorTool::LotArea ? kCloseLotArea : kCloseNearFirst;
    if (closes && points.size() >= 3 && distance2d(point, points.front()) < closeWithin) {
        game.finishDrawing();
        return;
    }
    points.push_back(point);
    if ((st.tool == EditorTool::Field && points.size() == 3) || (st.tool == EditorTool::Ramp && points.size() == 2))
        game.finishDrawing();
}

void drawingKeys(Game& game, const FrameInput& in) {
    EditorState& st = game.editor;
    if (!isDrawingTool(st.tool)) return;
    if (in.pressed(SDL_SCANCODE_BACKSPACE) && !st.drawPoints.empty()) st.drawPoints.pop_back();
    if (in.pressed(SDL_SCANCODE_RETURN) || in.pressed(SDL_SCANCODE_KP_ENTER)) game.finishDrawing();
}

//-----------------------------------------------------------------------------
// [SECTION] Select tool
//-----------------------------------------------------------------------------

bool holds(const std::vector<Pick>& list, const Pick& pick) {
    return std::find(list.begin(), list.end(), pick) != list.end();
}

void selectPress(Game& game, const FrameInput& in) {
    EditorState& st = game.editor;
    const glm::vec2 p = in.point;
    bool cycling = false;
    Pick thing;
    if (!in.shift && st.pick.kind != PickKind::None && distance2d(p, st.lastClickPoint) < kSameSpot &&
        holds(game.pickCandidates(p), st.pick)) {
        cycling = true;
        thing = st.pick;
    } else {
        thing = game.pickAt(p);
    }
    st.undoTakenThisDrag = false;
    st.pressPoint = p;
    st.pickAtPress = st.pick;
    st.cyclingClick = cycling;

    if (in.shift && thing.groupable()) {
        game.togglePickInList(thing);
    } else if (holds(st.picks, thing)) {
        st.draggingPicks = true;
        st.pressedPick = thing;
        st.dragOrigins.clear();
        for (const Pick& member : st.picks) st.dragOrigins.push_back(game.pickPosition(member));
    } else if (((thing.groupable() || thing.kind == PickKind::Start) && !in.shift) ||
               (thing.kind != PickKind::None && thing == st.pick)) {
        st.picks.clear();
        st.pick = thing;
        st.draggingPick = true;
        st.pickOrigin = game.pickPosition(thing);
    } else {
        st.boxSelecting = true;
        st.boxFrom = p;
        st.boxTo = p;
        st.pressedPick = thing;
    }
}

void selectDrags(Game& game, const FrameInput& in) {
    EditorState& st = game.editor;
    if (st.draggingPick) {
        if (!in.held) game.dropPick();
        else if (in.onGround) game.dragPick(in.point);
    }
    if (st.draggingPicks) {
        if (!in.held) {
            const bool moved = st.undoTakenThisDrag;
            game.dropPicked();
            if (!moved && !in.shift) {
                st.picks.clear();
                st.pick = st.pressedPick;
            }
        } else if (in.onGround) {
            game.dragPicked(in.point);
        }
    }
    if (st.boxSelecting) {
        if (in.onGround) st.boxTo = in.point;
        if (!in.held) {
            st.boxSelecting = false;
            if (distance2d(st.boxTo, st.boxFrom) >= boxSelectDiagonal(game.camera.distance)) {
                game.boxSelect(st.boxFrom, st.boxTo, in.shift);
            } else if (!in.shift) {
                st.picks.clear();
                st.pick = st.pressedPick;  // a click on empty ground clears the pick
            }
        }
    }
}

// A still click on the spot of the last one looks behind the pick. moved: the
// gesture moved something (the drops clear their own mark before this runs).
void selectRelease(Game& game, const FrameInput& in, const bool moved) {
    EditorState& st = game.editor;
    if (!in.release) return;
    if (in.onGround) {
        const bool still = !moved && distance2d(in.point, st.pressPoint) < kSameSpot;
        if (still && st.cyclingClick) {
            if (st.pick == st.pickAtPress && st.picks.empty()) {
                const std::vector<Pick> candidates = game.pickCandidates(st.lastClickPoint);
                const auto at = std::find(candidates.begin(), candidates.end(), st.pick);
                if (!candidates.empty()) {
                    const size_t next = at == candidates.end() ? 0 : (size_t(at - candidates.begin()) + 1) % candidates.size();
                    st.pick = candidates[next];
                    if (candidates.size() >= 2)
                        showEditorToast(game, "Behind it: " + game.currentPickLabel() + "  (" + std::to_string(next + 1) +
                                                  " of " + std::to_string(candidates.size()) + ")");
                }
            }
        } else if (still) {
            st.lastClickPoint = st.pressPoint;
        } else if (moved) {
            st.lastClickPoint = {-1e30f, -1e30f};
        }
    }
    st.cyclingClick = false;
}

void selectTool(Game& game, const FrameInput& in) {
    // The point edits of a picked lot area, boundary, power line, field and road take the input first.
    if (game.editLotAreaPoints(in.point, in.onGround, in.ctrl, in.alt)) return;
    if (game.editBoundaryPoints(in.point, in.onGround, in.ctrl, in.alt)) return;
    if (game.editPowerLinePoints(in.point, in.onGround, in.ctrl, in.alt)) return;
    if (game.editFieldPoints(in.point, in.onGround, in.ctrl, in.alt)) return;
    if (game.editRoadPoints(in.point, in.onGround, in.ctrl, in.alt)) return;
    if (in.press) selectPress(game, in);
    // The drops clear the moved mark; the release still needs to know.
    const bool moved = game.editor.undoTakenThisDrag;
    selectDrags(game, in);
    selectRelease(game, in, moved);
}

//-----------------------------------------------------------------------------
// [SECTION] Scatter and Unit group tools
//-----------------------------------------------------------------------------

// Seconds between two dabs of a held Scatter stroke.
constexpr float kScatterEvery = 0.12f;

// A press takes the stroke's one snapshot; while held, a dab every 0.12 s.
void scatterTool(Game& game, const FrameInput& in, const float frameSeconds) {
    EditorState& st = game.editor;
    if (in.press) {
        game.pushUndo();
        st.stroking = true;
        st.scatterTimer = 0.0f;
    }
    if (!st.stroking) return;
    if (!in.held) {
        st.stroking = false;
        return;
    }
    if (!in.onGround) return;
    st.scatterTimer -= frameSeconds;
    if (st.scatterTimer > 0.0f) return;
    game.scatterProps(in.point, in.shift);
    st.scatterTimer = kScatterEvery;
}

void unitGroupTool(Game& game, const FrameInput& in) {
    EditorState& st = game.editor;
    if (in.press) {
        st.groupBoxDrag = true;
        st.groupDragFrom = in.point;
        st.groupDragTo = in.point;
        return;
    }
    if (!st.groupBoxDrag) return;
    if (in.onGround) st.groupDragTo = in.point;
    if (in.held) return;
    st.groupBoxDrag = false;
    if (in.ctrl) game.pickUnitsInBox(st.groupDragFrom, st.groupDragTo, in.shift);
    else if (in.shift) game.removeUnitsInBox(st.groupDragFrom, st.groupDragTo);
    else game.placeUnitGroup(st.groupDragFrom, st.groupDragTo);
}

// A release more than this far from the press copies the box; a shorter one pastes.
constexpr float kCopyDragMetres = 8.0f;

// A drag copies a box of the map, a click pastes the copy centred on the cursor.
void copyPasteTool(Game& game, const FrameInput& in) {
    EditorState& st = game.editor;
    if (in.press) {
        st.copyBoxFrom = in.point;
        st.copyBoxDragging = true;
    }
    if (!st.copyBoxDragging || in.held) return;
    st.copyBoxDragging = false;
    // Let go over a window or the sky: no ground point to copy to or paste at.
    if (!in.onGround) return;
    if (glm::distance(in.point, st.copyBoxFrom) > kCopyDragMetres) {
        if (game.copyBox(st.copyBoxFrom, in.point)) showEditorToast(game, "Copied: click to paste it, Space turns it");
    } else if (st.hasCopy) {
        game.editorPasteRegion(in.point, st.pasteTurns);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Frame
//-----------------------------------------------------------------------------

// The tools whose clicks reach placeWithTool.
bool isPointTool(const EditorTool tool) {
    switch (tool) {
        case EditorTool::Crop:
        case EditorTool::Start:
        case EditorTool::SupplyCache:
        case EditorTool::Building:
        case EditorTool::RoadTile:
        case EditorTool::Prop:
        case EditorTool::TownZone:
        case EditorTool::TownBuilding:
        case EditorTool::Unit:
        case EditorTool::Station: return true;
        default: return false;
    }
}

void currentToolActs(Game& game, const FrameInput& in, const float frameSeconds) {
    EditorState& st = game.editor;
    if (isBrushTool(st.tool)) brushTool(game, in);
    strokeUpkeep(game, in, frameSeconds);
    if (isBrushTool(st.tool)) return;
    if (isDrawingTool(st.tool)) {
        drawingTool(game, in);
        return;
    }
    switch (st.tool) {
        case EditorTool::Select: selectTool(game, in); return;
        case EditorTool::UnitGroup: unitGroupTool(game, in); return;
        case EditorTool::Ambience:
            if (in.press) game.editAmbienceArea(in.point, in.shift);
            return;
        case EditorTool::Measure:
            if (in.press) game.setMeasurePoint(in.point, in.shift);
            return;
        case EditorTool::Lake:
            if (in.press) game.editLake(in.point, in.shift);
            return;
        case EditorTool::Scatter: scatterTool(game, in, frameSeconds); return;
        case EditorTool::CopyPaste: copyPasteTool(game, in); return;
        default: break;
    }
    // Every other tool of the table is a point tool: a click places, Shift+click takes away.
    if (in.press && isPointTool(st.tool)) game.placeWithTool(in.point, in.shift);
}

}  // namespace

void updateEditorWithGround(Game& game, const float frameSeconds, const GroundProbe& probe) {
    EditorState& st = game.editor;
    FrameInput   in(game.input);

    game.elapsed += frameSeconds;
    game.toastSeconds = std::max(0.0f, game.toastSeconds - frameSeconds);
    if (game.world != nullptr) placingToolLists(st, game.world->rules);
    if (in.pressed(SDL_SCANCODE_F11) && game.window.sdlWindow != nullptr) game.window.toggleFullscreen();

    keepSelection(game);
    deleteKeys(game, in);
    pickAndBrushKeys(game, in);
    if (in.pressed(SDL_SCANCODE_SPACE)) {
        st.placeHeading = turnedPlaceHeading(st.placeHeading, st.tool, in.shift);
        if (st.tool == EditorTool::CopyPaste) ++st.pasteTurns;
    }
    numberKeys(st, in);
    if (!isDrawingTool(st.tool)) st.drawPoints.clear();
    keepRoadKind(st);
    if (in.pressed(SDL_SCANCODE_ESCAPE)) escapeKey(st);
    drawingKeys(game, in);

    if (game.world == nullptr) return;
    if (!in.ctrl) game.camera.update(game.input, game.world->terrain, frameSeconds, game.world->rules.game.RangeScale);

    glm::vec2 point(0.0f);
    bool      onGround = !game.editor.uiHasMouse && probe && probe(point);
    if (!onGround) point = glm::vec2(0.0f);
    snapKey(game, in);
    const int32_t toolId = static_cast<int32_t>(st.tool);
    if (onGround && st.snapToGrid && toolId >= static_cast<int32_t>(EditorTool::Road) &&
        st.tool != EditorTool::Select && st.tool != EditorTool::Scatter) {
        const glm::vec2 snapped = snappedToGrid(point, st.snapSpacing);
        point = game.world->terrain.clampToMap(snapped.x, snapped.y, 0.0f);
    }
    st.cursorGround = point;
    st.cursorOnGround = onGround;

    in.point = point;
    in.onGround = onGround;
    in.press = onGround && game.input.mousePressed[SDL_BUTTON_LEFT] != 0;
    currentToolActs(game, in, frameSeconds);
}

void Game::updateEditor(const float frameSeconds) {
    updateEditorWithGround(*this, frameSeconds, [this](glm::vec2& point) {
        float x = 0.0f, z = 0.0f;
        if (!groundUnderCursor(x, z)) return false;
        point = {x, z};
        return true;
    });
}

}  // namespace bkn
