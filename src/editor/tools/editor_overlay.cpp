// The editor's overlay: what the map holds that the world does not draw, what
// is picked, and what the current tool would do at the cursor, as markers.
//
// Index
// [SECTION] Outlines and colours
// [SECTION] Drawing routines
// [SECTION] Starts, zones, grid and picks
// [SECTION] Shapes, copy box and drawn points
// [SECTION] Cursor previews
// [SECTION] The overlay
// [SECTION] Land use
// [SECTION] Lots and boundaries
// [SECTION] Power lines

#include "editor/tools/editor_overlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <SDL3/SDL_scancode.h>

#include "base/numbers.h"
#include "base/polyline.h"
#include "data/rules.h"
#include "defs/road_geometry.h"
#include "editor/tools/farmland_edit.h"
#include "editor/tools/tools_table.h"
#include "game/game.h"
#include "render/team_colours.h"

namespace bkn {

namespace {
namespace overlay {

// Markers float this far above the surface, ground markers this far.
constexpr float kMarkerLift       = 0.4f;
constexpr float kGroundMarkerLift = 0.2f;
constexpr float kGroundMarkerLook = 6.0f;  // the decal pass's marker variant
constexpr int32_t kLandUseChannel = 7;

const glm::vec4 kPickColour{0.3f, 0.95f, 1.0f, 0.95f};
const glm::vec4 kBoxColour{0.3f, 0.95f, 1.0f, 0.9f};
const glm::vec4 kHandleColour{1.0f, 1.0f, 1.0f, 0.95f};
const glm::vec4 kDrawnColour{1.0f, 1.0f, 1.0f, 0.9f};
const glm::vec4 kPlaceColour{0.6f, 1.0f, 0.6f, 0.9f};

// The y of the returned vec2 holds the map's z. Ground points in the overlay all follow this, so
// point.y is a position across the map and not a height; heights are read from the terrain when a
// marker is made.
glm::vec2 toVec(const MapPoint p) { return {p.x, p.z}; }

std::vector<glm::vec2> toVecs(const std::vector<MapPoint>& points) {
    std::vector<glm::vec2> out;
    out.reserve(points.size());
    for (const MapPoint& p : points) out.push_back(toVec(p));
    return out;
}

glm::vec4 withAlpha(const glm::vec4& colour, const float alpha) { return {colour.r, colour.g, colour.b, alpha}; }

// Without a table of held keys, both keys count as up, so the previews fall back to their look
// without Ctrl or Shift.
bool keyHeld(const Game& game, const SDL_Scancode a, const SDL_Scancode b) {
    const bool* held = game.input.keysHeld;
    return held != nullptr && (held[a] || held[b]);
}

// Dots every spacing metres from a while within the side's length; each dot sits
// at t / max(floor, length) of the way, so a very short side keeps its first dot at a.
void dotsAlong(Game& game, const glm::vec2 a, const glm::vec2 b, const float spacing, const float size,
               const glm::vec4& colour, const float lengthFloor) {
    // The comparison is written so that it fails for NaN as well as for infinity. With either one,
    // t would not pass the length and the loop below would not end.
    const float length = glm::length(b - a);
    if (!(length < std::numeric_limits<float>::infinity())) return;
    // A spacing of zero, below zero or NaN would also keep the loop from ending, so such a call
    // gets its single dot at a.
    if (!(spacing > 0.0f)) {
        game.drawMarker(a, size, colour);
        return;
    }
    // The floor keeps a zero length from dividing by zero. A side of 7 m with a spacing of 3 gets
    // dots at 0, 3 and 6 m and nothing at b; a side of 9 m gets one at b as well, on top of the
    // first dot of a side that starts there.
    const float share = 1.0f / std::max(lengthFloor, length);
    for (int64_t i = 0;; ++i) {
        // The distance is multiplied out from the index rather than summed, so rounding errors do
        // not pile up along a long side.
        const float t = static_cast<float>(i) * spacing;
        if (t > length) break;
        game.drawMarker(a + (b - a) * (t * share), size, colour);
    }
}

// The modulo joins the last point back to the first. An empty list draws nothing and reaches no
// division by zero, and a single point gives a line of no length, which is one dot.
void dottedRing(Game& game, const std::vector<glm::vec2>& points, const glm::vec4& colour) {
    for (size_t i = 0; i < points.size(); ++i) game.drawDottedLine(points[i], points[(i + 1) % points.size()], colour);
}

// The points that the Select tool can drag: full size under the cursor or while
// dragged, 0.6 of it otherwise.
void drawHandles(Game& game, const std::vector<glm::vec2>& points, const float size) {
    const EditorState& st = game.editor;
    for (size_t i = 0; i < points.size(); ++i) {
        // The reach is tested with the full size, not with the smaller size that is drawn at rest.
        // A handle of size 2.5 shows at 1.5 and grows once the cursor is within 2.5 m of its
        // point.
        const bool underCursor = st.cursorOnGround && glm::length(st.cursorGround - points[i]) <= size;
        // A negative dragPoint means no drag, and it has to be ruled out before the cast, which
        // would turn it into a huge index. The index counts in the list handed in, so callers must
        // pass the points in the order that dragging uses.
        const bool dragged = st.dragPoint >= 0 && static_cast<size_t>(st.dragPoint) == i;
        game.drawMarker(points[i], underCursor || dragged ? size : 0.6f * size, kHandleColour);
    }
}

// The kind alone is not enough, because the picked thing may be gone. Callers index the world's
// lists with the pick straight after this test and do no bounds check of their own.
bool pickIs(const Game& game, const PickKind kind) {
    return game.editor.pick.kind == kind && game.pickValid(game.editor.pick);
}

}  // namespace overlay
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Outlines and colours
//-----------------------------------------------------------------------------

std::array<glm::vec2, 4> fieldRectCorners(const MapField& field) {
    // The angle here turns from the x axis towards z, unlike the headings of buildings and units,
    // which start at z. With angle 0, halfLength 20 and halfWidth 10 round the origin, the corners
    // come out as (-20, -10), (20, -10), (20, 10) and (-20, 10), in order round the edge, so that
    // neighbours can be joined by lines.
    const glm::vec2 centre(field.x, field.z);
    const glm::vec2 u(std::cos(field.angle), std::sin(field.angle));
    const glm::vec2 v(-std::sin(field.angle), std::cos(field.angle));
    const glm::vec2 l = field.halfLength * u, w = field.halfWidth * v;
    return {centre - l - w, centre + l - w, centre + l + w, centre - l + w};
}

std::vector<glm::vec2> fieldOutline(const MapField& field) {
    // A drawn shape wins over the rectangle, but it takes three points to enclose ground; with
    // fewer, the outline comes from the centre, the angle and the half sizes.
    if (field.shape.size() >= 3) return overlay::toVecs(field.shape);
    const std::array<glm::vec2, 4> corners = fieldRectCorners(field);
    return {corners.begin(), corners.end()};
}

// The alpha argument counts only for kinds outside 0 to 3. The known kinds bring their own, so a
// caller that wants another strength replaces it afterwards with withAlpha.
glm::vec4 boundaryKindColour(const int32_t kind, const float alpha) {
    switch (kind) {
        case 0: return {0.35f, 0.9f, 0.35f, 0.95f};
        case 1: return {0.95f, 0.7f, 0.35f, 0.95f};
        case 2: return {0.95f, 0.4f, 0.35f, 0.95f};
        case 3: return {0.75f, 0.75f, 0.75f, 0.5f};
        default: return {1.0f, 1.0f, 1.0f, alpha};
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing routines
//-----------------------------------------------------------------------------

void Game::drawMarker(const glm::vec2 point, const float size, const glm::vec4& colour) {
    // The height is sampled once, at the centre, and the matrix has no rotation. A wide marker
    // therefore stays level at the height of its centre and does not follow a slope. The marker is
    // only queued in the renderer's ring instances here.
    if (world == nullptr) return;
    const float y = world->terrain.heightAt(point.x, point.y) + overlay::kMarkerLift;
    MeshInstance marker;  // identity, then a uniform scale and the translation
    marker.model[0] = size;
    marker.model[5] = size;
    marker.model[10] = size;
    marker.model[12] = point.x;
    marker.model[13] = y;
    marker.model[14] = point.y;
    for (int32_t i = 0; i < 4; ++i) marker.color[i] = colour[i];
    renderer.ringInstances.push_back(marker);
}

void Game::drawDottedLine(const glm::vec2 from, const glm::vec2 to, const glm::vec4& colour) {
    // A zero-length line still gets its dot at from.
    overlay::dotsAlong(*this, from, to, 3.0f, 0.5f, colour, 1e-6f);
}

void Game::drawDottedBox(const glm::vec2 cornerA, const glm::vec2 cornerB, const glm::vec4& colour) {
    // The two missing corners each take x from one given corner and z from the other, so the given
    // corners may be any opposite pair and a drag works in every direction.
    const glm::vec2 ab(cornerB.x, cornerA.y), ba(cornerA.x, cornerB.y);
    drawDottedLine(cornerA, ab, colour);
    drawDottedLine(ab, cornerB, colour);
    drawDottedLine(cornerB, ba, colour);
    drawDottedLine(ba, cornerA, colour);
}

void Game::drawFootprintOutline(const glm::vec2 centre, const glm::vec2 size, const float angle,
                                const glm::vec4& colour) {
    // The front faces (sin a, cos a); the width runs across it.
    const glm::vec2 front(std::sin(angle), std::cos(angle));
    // At angle 0 the front looks along +z and across runs along +x. A size of (10, 20) then gives
    // the corners (-5, 10), (5, 10), (5, -10) and (-5, -10), so the first side is the front one.
    const glm::vec2 across(std::cos(angle), -std::sin(angle));
    const glm::vec2 w = 0.5f * size.x * across, d = 0.5f * size.y * front;
    const std::array<glm::vec2, 4> corners = {centre - w + d, centre + w + d, centre + w - d, centre - w - d};
    for (size_t i = 0; i < corners.size(); ++i)
        overlay::dotsAlong(*this, corners[i], corners[(i + 1) % 4], 1.5f, 0.45f, colour, 0.1f);
    // The extra dot tells the front from the back. It sits a tenth of the half depth beyond the
    // front side: for a depth of 20 that is 11 m from the centre, 1 m outside the outline.
    drawMarker(centre + 1.1f * (0.5f * size.y) * front, 0.9f, colour);
}

void Game::drawDottedSide(const glm::vec2 from, const glm::vec2 to, const glm::vec4& colour, const float spacing,
                          const float dotSize, const float gateWidth) {
    const float length = glm::length(to - from);
    // The same guards as in dotsAlong: a length that is infinite or NaN draws nothing, and a
    // spacing that is not positive draws one dot, because the loop below ends only when t grows
    // past a finite length.
    if (!(length < std::numeric_limits<float>::infinity())) return;
    if (!(spacing > 0.0f)) {
        drawMarker(from, dotSize, colour);
        return;
    }
    // A side of no length has no direction, and dividing by its length would give NaN. The zero
    // vector leaves the one dot at from.
    const glm::vec2 along = length > 0.0f ? (to - from) / length : glm::vec2(0.0f);
    for (int64_t i = 0;; ++i) {
        const float t = static_cast<float>(i) * spacing;
        if (t > length) break;
        // The gate lies in the middle of the side and shows as dots of half the size. On a side of
        // 20 m with a gate of 4 m and dots every 2.5 m, the dot at 10 m is small, while those at
        // 7.5 and 12.5 m lie 2.5 m from the middle, outside the half width of 2, and stay full. A
        // gate width of zero turns this off.
        const bool inGate = gateWidth > 0.0f && std::fabs(t - 0.5f * length) < 0.5f * gateWidth;
        drawMarker(from + along * t, inGate ? 0.5f * dotSize : dotSize, colour);
    }
}

void Game::drawLotSides(const MapArea& area, const glm::vec4& colour, const float spacing, const bool byKind) {
    const size_t count = area.points.size();
    for (size_t i = 0; i < count; ++i) {
        // The highlight applies only when sides are coloured by kind. With byKind false, each side
        // takes the colour argument and the normal dot size; with byKind true, the colour argument
        // is not used.
        const bool    highlighted = byKind && static_cast<int64_t>(i) == editor.highlightedLotSide;
        const int32_t kind = i < area.edges.size() ? static_cast<int32_t>(area.edges[i]) : 3;  // none without a byte
        // Only the side whose index equals the area's gate gets a width. The others pass zero,
        // which drawDottedSide takes as no gate.
        const float   gate = static_cast<int64_t>(i) == area.gate ? area.gateWidth : 0.0f;
        drawDottedSide(overlay::toVec(area.points[i]), overlay::toVec(area.points[(i + 1) % count]),
                       byKind ? boundaryKindColour(kind) : colour, spacing, highlighted ? 0.9f : 0.5f, gate);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Starts, zones, grid and picks
//-----------------------------------------------------------------------------

namespace {
namespace overlay {

void drawStarts(Game& game) {
    const MatchWorld& w = *game.world;
    // The base that placing a start levels.
    const float base = w.terrain.longestSide() >= 400.0f ? 56.0f : 44.0f;
    // The index serves as the seat, the team colour and the place in the list of starts, so the
    // list must hold an entry for each seat in play.
    for (int32_t i = 0; i < w.seatsInPlay(); ++i) {
        const glm::vec4 colour = teamColour(i);
        const glm::vec2 at = w.starts[static_cast<size_t>(i)];
        game.drawMarker(at, 12.0f, colour);
        game.drawMarker(at, base, withAlpha(colour, 0.35f));
    }
}

void drawTownZones(Game& game) {
    for (const Town& town : game.world->towns) {
        if (town.fromStation || town.fromDistrict) continue;  // made by the world, not the map's own
        game.drawMarker(town.centre, town.radius, {0.95f, 0.85f, 0.4f, 0.5f});
    }
}

void drawSnapGrid(Game& game) {
    const EditorState& st = game.editor;
    const Terrain&     terrain = game.world->terrain;
    const float d = game.camera.distance;
    // The floor of half a metre also keeps the divisions by g below from meeting zero.
    const float g = std::max(0.5f, st.snapSpacing);
    // How many grid steps to show to each side of the cursor: enough for 0.6 of the camera's
    // distance, but at least four. At a distance of 100, a spacing of 10 gives 6 steps, and a
    // spacing of 2 gives 30, which is cut to 16. The cut is made on the float, before the cast, so
    // that a huge value does not overflow the integer.
    const float reach = std::ceil(std::max(4.0f * g, 0.6f * d) / g);
    // The grid never spans more than 33 x 33 points.
    const int32_t n = reach >= 16.0f ? 16 : std::max(4, static_cast<int32_t>(reach));
    // The cursor is turned into whole grid steps from the map's origin. The dots are then placed
    // from these indices, so they stay on the grid and do not slide along with the cursor.
    const int64_t cx = std::llround(st.cursorGround.x / g), cz = std::llround(st.cursorGround.y / g);
    // The dots grow with the camera's distance but stop at 0.15 of the spacing, so that they do
    // not run together. At a distance of 100, a spacing of 10 gives 0.7 and a spacing of 2 is held
    // to 0.3. The minimum of 0.2 applies only when that cap is not reached.
    const float s = 0.007f * d > 0.15f * g ? 0.15f * g : std::max(0.2f, 0.007f * d);
    const float mapWidth = static_cast<float>(terrain.width) * terrain.cellSize;
    const float mapDepth = static_cast<float>(terrain.depth) * terrain.cellSize;
    for (int32_t i = -n; i <= n; ++i) {
        for (int32_t j = -n; j <= n; ++j) {
            const glm::vec2 p(static_cast<float>(cx + j) * g, static_cast<float>(cz + i) * g);
            if (p.x < 0.0f || p.y < 0.0f || p.x > mapWidth || p.y > mapDepth) continue;
            // The fade goes by square rings round the cursor. Dividing by n + 1 rather than n
            // keeps the outermost ring visible: with n = 4 it still has 0.2 of the strength.
            const float a = 1.0f - static_cast<float>(std::max(std::abs(i), std::abs(j))) / static_cast<float>(n + 1);
            // The fifth lines are counted from the map's origin and not from the cursor, so the
            // stronger lines stay in place while the cursor moves. j runs along x and i along z.
            const bool fifth = (cx + j) % 5 == 0 || (cz + i) % 5 == 0;
            if (fifth) game.drawMarker(p, 1.6f * s, {1.0f, 1.0f, 1.0f, 0.75f * a});
            else game.drawMarker(p, s, {1.0f, 1.0f, 1.0f, 0.45f * a});
        }
    }
    // The highlighted spot comes from snapToGrid itself and not from the indices above, so it
    // shows the game's own answer for the cursor.
    game.drawMarker(game.snapToGrid(st.cursorGround), std::max(0.8f, 4.0f * s), {1.0f, 0.85f, 0.3f, 0.9f});
}

// The size of a picked thing's marker: as the current pick, or as a member of the multi-selection.
float pickMarkerSize(const Game& game, const Pick& pick, const bool member) {
    // The pick must already have passed pickValid, because the index is used unchecked. Structures
    // and units are looked up by entity instead, and fall back to a fixed size when the component
    // or its definition is absent.
    const MatchWorld& w = *game.world;
    const Registry&   registry = w.registry;
    const size_t      i = static_cast<size_t>(pick.index);
    switch (pick.kind) {
        case PickKind::Prop: return 2.0f * w.decorProps[i].scale;
        case PickKind::Structure: {
            const Building* building = registry.tryGet<Building>(pick.entity);
            if (building == nullptr || building->def == nullptr) return 3.0f;
            return 0.55f * glm::length(building->def->Size);
        }
        case PickKind::SupplyCache: return 7.0f;
        case PickKind::Start: return member ? 3.0f : 14.0f;
        case PickKind::TownZone: return member ? 3.0f : w.towns[i].radius;
        case PickKind::TownBuilding: {
            const TownBuilding& b = w.townBuildings[i];
            // As the current pick a town building needs only a small marker, since
            // drawLandUseOverlay also draws its footprint. Members of the multi-selection get no
            // footprint, so theirs spans the building: 6 by 8 m gives a size of 5.
            return member ? 0.5f * std::hypot(b.width, b.depth) : 3.0f;
        }
        case PickKind::Unit: {
            const Unit* unit = registry.tryGet<Unit>(pick.entity);
            // An absent unit or definition counts as radius 0 and ends at the minimum of 2. A
            // radius of 2 gives 2.6, a little outside the unit. drawGroupPicked sizes its markers
            // by the same rule.
            return std::max(2.0f, 1.3f * (unit != nullptr && unit->def != nullptr ? unit->def->Radius : 0.0f));
        }
        case PickKind::Station: return member ? 3.0f : 12.0f;
        default: return 3.0f;
    }
}

void drawCurrentPick(Game& game) {
    const Pick& pick = game.editor.pick;
    // This has to come before the switch, whose cases index the world's lists without a check.
    if (!game.pickValid(pick)) return;
    const MatchWorld& w = *game.world;
    const float d = game.camera.distance;
    const size_t i = static_cast<size_t>(pick.index);
    switch (pick.kind) {
        case PickKind::Road: {
            const RoadPath& road = w.roads[i];
            for (const MapPoint& p : resamplePolyline(road.points, 4.0f)) game.drawMarker(toVec(p), 0.8f, kPickColour);
            // The handles sit on the road's own points, not on the resampled dots, because these
            // are the points a drag moves. Their size grows with the camera's distance so that
            // they can still be seen and hit: 2.5 up to a distance of 100, 5 at 200.
            drawHandles(game, toVecs(road.points), std::max(2.5f, 0.025f * d));
            return;
        }
        case PickKind::Field: {
            const std::vector<glm::vec2> outline = fieldOutline(w.fields[i]);
            for (size_t k = 0; k < outline.size(); ++k)
                dotsAlong(game, outline[k], outline[(k + 1) % outline.size()], 2.0f, 0.6f, kPickColour, 1.0f);
            // The handles take their positions from fieldCorners and not from the outline drawn
            // above. dragPoint is matched against this list, so its order matters.
            drawHandles(game, toVecs(fieldCorners(w.fields[i])), std::max(2.5f, 0.025f * d));
            return;
        }
        case PickKind::Farm: {
            const std::vector<glm::vec2> outline = toVecs(w.farms[i].outline);
            for (size_t k = 0; k < outline.size(); ++k) {
                const glm::vec2 a = outline[k], b = outline[(k + 1) % outline.size()];
                // The step is a share of the side and not a distance. A side of 8 m gets 0.25,
                // which puts dots at 0, 2, 4, 6 and 8 m. A side shorter than 2 m gets a step of 1,
                // and so a dot at each end, where dotsAlong would leave only the first.
                const float step = 2.0f / std::max(2.0f, glm::length(b - a));
                for (int64_t n = 0;; ++n) {
                    const float f = static_cast<float>(n) * step;
                    if (f > 1.0f) break;
                    game.drawMarker(a + (b - a) * f, 0.6f, kPickColour);
                }
            }
            return;
        }
        // Every other kind gets one ring at its position. Kinds such as boundaries, lots and power
        // lines also have their sides and handles drawn by their own overlay routines.
        default: game.drawMarker(game.pickPosition(pick), pickMarkerSize(game, pick, false), kPickColour);
    }
}

void drawPickedMembers(Game& game) {
    for (const Pick& member : game.editor.picks) {
        // The frame's upkeep drops members that are gone; one left over must not be read.
        if (!game.pickValid(member)) continue;
        game.drawMarker(game.pickPosition(member), pickMarkerSize(game, member, true), kPickColour);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Shapes, copy box and drawn points
//-----------------------------------------------------------------------------

void drawSelectionBox(Game& game) {
    const EditorState& st = game.editor;
    if (!st.boxSelecting) return;
    // A drag this short draws no box, so a click with a slightly moving hand does not flash one.
    // The limit is 1.5 m up to a camera distance of 75 and 2 per cent of the distance beyond, such
    // as 4 m at 200.
    if (glm::length(st.boxTo - st.boxFrom) < std::max(1.5f, 0.02f * game.camera.distance)) return;
    game.drawDottedBox(st.boxFrom, st.boxTo, kBoxColour);
}

void drawFarmOutlines(Game& game) {
    for (const MapFarm& farm : game.world->farms) dottedRing(game, toVecs(farm.outline), {0.95f, 0.8f, 0.3f, 0.7f});
}

void drawAmbienceAreas(Game& game) {
    for (const MapAmbience& area : game.world->ambience) {
        game.drawMarker({area.x, area.z}, area.radius, {0.5f, 0.9f, 1.0f, 0.55f});
        game.drawMarker({area.x, area.z}, 1.5f, {0.5f, 0.9f, 1.0f, 0.9f});
    }
}

void drawCopyBox(Game& game) {
    const EditorState& st = game.editor;
    const glm::vec2    c = st.cursorGround;
    // While the source box is being dragged it is shown in place of the held copy, even if an
    // earlier copy is still there.
    if (st.copyBoxDragging) {
        game.drawDottedBox(st.copyBoxFrom, c, kBoxColour);
        return;
    }
    if (!st.hasCopy) return;
    // The copy's extent: two metres a cell.
    const float width = 2.0f * static_cast<float>(st.copy.widthCells);
    // A depth of zero or less makes the copy square, using the width for both sides.
    const float depth = 2.0f * static_cast<float>(st.copy.depthCells > 0 ? st.copy.depthCells : st.copy.widthCells);
    // An odd number of quarter turns swaps the sides; testing for not zero rather than for one
    // also covers negative turns. A copy of 10 by 4 cells is 20 by 8 m, so its half size is (10,
    // 4), and (4, 10) after one turn.
    const glm::vec2 half = st.pasteTurns % 2 != 0 ? glm::vec2(depth, width) * 0.5f : glm::vec2(width, depth) * 0.5f;
    game.drawDottedBox(c - half, c + half, {1.0f, 0.85f, 0.3f, 0.8f});
}

void drawNearFields(Game& game) {
    const float reach = std::max(250.0f, 2.0f * game.camera.distance);
    for (const MapField& field : game.world->fields) {
        // Only the field's centre is measured against the reach, from the camera's focus. A large
        // field whose centre lies beyond it is left out even when its edge is nearer.
        if (glm::length(glm::vec2(field.x, field.z) - game.camera.focus) > reach) continue;
        dottedRing(game, fieldOutline(field), {0.95f, 0.85f, 0.45f, 0.45f});
    }
}

bool outlinesClosedShape(const EditorTool tool) {
    using enum EditorTool;
    // Boundary and PowerLine are here because they too are drawn as straight dotted segments
    // between the points. drawDrawnPoints leaves their last side open.
    return tool == Farm || tool == LotArea || tool == Boundary || tool == LandUseArea || tool == PowerLine;
}

bool drawsRoadLine(const EditorTool tool) {
    using enum EditorTool;
    return tool == Road || tool == Railway || tool == River || tool == HarbourWall || tool == Ramp;
}

void drawRoadPreview(Game& game, const std::vector<glm::vec2>& working) {
    const EditorState& st = game.editor;
    // A temporary road is filled with the tool's kind and lanes so that halfWidth gives the
    // preview the width that a real road of that kind would have.
    RoadPath road;
    road.kind = static_cast<RoadKind>(st.roadKind);
    road.lanes = st.roadVariant;
    // The ring is built from the first two points, and later ones do not change it. With a single
    // point there is no ring yet, and the plain line below has nothing to draw from it either.
    if (road.kind == RoadKind::Roundabout && working.size() >= 2) {
        road.points = ringPolyline({working[0].x, working[0].y}, {working[1].x, working[1].y});
    } else {
        for (const glm::vec2 p : working) road.points.push_back({p.x, p.y});
    }
    const float w = road.halfWidth();
    const std::vector<MapPoint> samples = resamplePolyline(road.points, 2.0f);
    // Each sample takes its direction from the next one, so the last sample gets no dots. Writing
    // i + 1 on the left keeps an empty list from wrapping round below zero.
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        const glm::vec2 p = toVec(samples[i]);
        // The nudge keeps two equal samples from giving no direction.
        const glm::vec2 d = glm::normalize(toVec(samples[i + 1]) - p + glm::vec2(0.00001f, 0.00001f));
        // The direction turned by a quarter, scaled to half the width. A road running along +z
        // with a half width of 4 gets its dots 4 m to each side in x.
        const glm::vec2 side = w * glm::vec2(d.y, -d.x);
        game.drawMarker(p + side, 0.35f, kDrawnColour);
        game.drawMarker(p - side, 0.35f, kDrawnColour);
    }
}

void drawDrawnPoints(Game& game, const bool cursorFree) {
    const EditorState& st = game.editor;
    if (st.drawPoints.empty()) return;
    const EditorTool tool = st.tool;
    // The preview works on a copy, so the cursor can be added as the next point without touching
    // the points already placed.
    std::vector<glm::vec2> working = st.drawPoints;
    if (cursorFree) {
        const bool roadLike = tool == EditorTool::Road || tool == EditorTool::Railway;
        // Roads and railways use the snapped point, the same one that drawCursorPreview marks, so
        // the line ends in that marker. Other tools take the cursor as it is.
        working.push_back(roadLike ? game.snapRoadPoint(st.cursorGround) : st.cursorGround);
    }
    for (const glm::vec2 p : st.drawPoints) game.drawMarker(p, 1.5f, kDrawnColour);
    // A field is given by three points. Two show the first line as a guide; from three on,
    // fieldFromThreePoints makes the rectangle, and further points are not used.
    if (tool == EditorTool::Field) {
        if (working.size() == 2) game.drawDottedLine(working[0], working[1], kDrawnColour);
        if (working.size() >= 3) {
            const std::array<glm::vec2, 4> corners =
                fieldRectCorners(fieldFromThreePoints(working[0], working[1], working[2]));
            for (size_t k = 0; k < corners.size(); ++k)
                game.drawDottedLine(corners[k], corners[(k + 1) % corners.size()], kDrawnColour);
        }
        return;
    }
    if (outlinesClosedShape(tool)) {
        for (size_t i = 0; i + 1 < working.size(); ++i) game.drawDottedLine(working[i], working[i + 1], kDrawnColour);
        // The side back to the first point is fainter, because it is not drawn by the user but
        // follows from closing the area. It needs three points; with two it would lie on the only
        // side there is.
        if (working.size() >= 3 && tool != EditorTool::Boundary && tool != EditorTool::PowerLine)
            game.drawDottedLine(working.back(), working.front(), {1.0f, 1.0f, 1.0f, 0.4f});
        return;
    }
    if (drawsRoadLine(tool)) drawRoadPreview(game, working);
}

void drawGroupPicked(Game& game) {
    const Registry& registry = game.world->registry;
    for (const Entity e : game.editor.groupPicked) {
        // The list holds entities from earlier frames, and any of them may have been destroyed
        // since. Validity must be settled before a component is asked for.
        if (e == kNullEntity || !registry.valid(e)) continue;
        const Transform* t = registry.tryGet<Transform>(e);
        if (t == nullptr) continue;
        const Unit* unit = registry.tryGet<Unit>(e);
        const float radius = unit != nullptr && unit->def != nullptr ? unit->def->Radius : 0.0f;
        game.drawMarker({t->x, t->z}, std::max(2.0f, 1.3f * radius), kPickColour);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Cursor previews
//-----------------------------------------------------------------------------

glm::vec2 headingVector(const float h) { return {std::sin(h), std::cos(h)}; }

void drawBuildingPreview(Game& game, const glm::vec2 c) {
    const EditorState& st = game.editor;
    // A negative owner means civilian, which changes the list, the colour and the way the heading
    // is used.
    const bool owned = st.chosenOwner >= 0;
    const std::vector<const BuildingDef*>& list = owned ? st.toolLists.ownedStructures : st.toolLists.civilianBuildings;
    if (list.empty()) return;
    const BuildingDef* def = list[chosenListIndex(st.chosenItem, list.size())];
    if (def == nullptr) return;
    // A civilian building turns right round for headings from a quarter turn up to just short of
    // three quarters: 100 degrees becomes 180, and 80 becomes 0. This counts on a heading kept
    // within 0 to 2 pi; a negative one would fall to 0 even when it points backwards.
    const float     h = st.placeHeading;
    // The ghost is drawn at the position that snapStructurePosition gives and not at the bare
    // cursor, so it can stand a little away from the mouse.
    const glm::vec2 at = game.world->snapStructurePosition(*def, c, 0.0f);
    // A civilian building stands facing one way or the other.
    const float     heading = owned ? h : (h >= 0.5f * kPi && h < 1.5f * kPi ? kPi : 0.0f);
    const glm::vec4 colour = owned ? teamColour(st.chosenOwner) : glm::vec4(0.7f, 0.7f, 0.7f, 1.0f);
    const glm::vec4 ghost(0.4f, 1.0f, 0.5f, 0.5f);
    game.renderer.drawUnit(nullptr, def, {at.x, game.world->terrain.heightAt(at.x, at.y), at.y}, colour, 1.0f, &ghost,
                           0.0f, heading);
}

void drawPrefabPreview(Game& game, const PrefabDef& prefab, const glm::vec2 c) {
    const float h = game.editor.placeHeading;
    const float cosH = std::cos(h), sinH = std::sin(h);
    // Turns a piece's offset so that the prefab's own +z points along the heading, then moves it
    // to the cursor. At a heading of 90 degrees, (0, 5) becomes (5, 0).
    const auto turned = [&](const float x, const float z) {
        return c + glm::vec2(x * cosH + z * sinH, z * cosH - x * sinH);
    };
    // The bounds start inside out, so the first piece sets both of them. They cover the pieces'
    // positions only, not their sizes.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const PrefabPiece& piece : prefab.pieces) {
        lo = glm::min(lo, glm::vec2(piece.x, piece.z));
        hi = glm::max(hi, glm::vec2(piece.x, piece.z));
    }
    // Without pieces the inside-out bounds would throw the ring to the ends of the float range.
    // Zero bounds draw it as a spot at the cursor.
    if (prefab.pieces.empty()) lo = hi = glm::vec2(0.0f);
    // The bounds are measured before turning and the corners turned afterwards, so the box turns
    // with the prefab and keeps its size.
    dottedRing(game, {turned(lo.x, lo.y), turned(hi.x, lo.y), turned(hi.x, hi.y), turned(lo.x, hi.y)}, kPlaceColour);
    game.drawDottedLine(c, turned(0.0f, hi.y), kPlaceColour);
    for (const PrefabPiece& piece : prefab.pieces) game.drawMarker(turned(piece.x, piece.z), 1.0f, kPlaceColour);
}

void drawUnitPreview(Game& game, const glm::vec2 c) {
    const EditorState& st = game.editor;
    const std::vector<const UnitDef*>& units = st.toolLists.units;
    if (units.empty()) return;
    const UnitDef* def = units[chosenListIndex(st.chosenItem, units.size())];
    if (def == nullptr) return;
    const glm::vec4 colour =
        st.chosenOwner >= 0 ? withAlpha(teamColour(st.chosenOwner), 0.9f) : glm::vec4(1.0f, 0.4f, 0.4f, 0.9f);
    game.drawMarker(c, std::max(1.0f, def->Radius), colour);
    // The line shows which way the unit will face, with heading 0 along +z and a quarter turn
    // along +x. It runs 0.6 of the length from the centre, which is just past the half length, and
    // at least 3 m: a length of 8 gives 4.8.
    game.drawDottedLine(c, c + std::max(3.0f, 0.6f * def->Length) * headingVector(st.placeHeading), colour);
}

void drawUnitGroupPreview(Game& game, const glm::vec2 c) {
    const EditorState& st = game.editor;
    // Without a drag both corners are the cursor, and the layout below is asked for with the same
    // point twice.
    const glm::vec2 a = st.groupBoxDrag ? st.groupDragFrom : c;
    const bool ctrl = keyHeld(game, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
    const bool shift = keyHeld(game, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
    // With either key held the tool changes a selection instead of laying units, so the slots are
    // not drawn. Ctrl wins when both keys are down.
    if (ctrl || shift) {
        // Picking with Ctrl, removing with Shift alone.
        const glm::vec4 colour = ctrl ? glm::vec4(0.3f, 0.95f, 1.0f, 0.9f) : glm::vec4(1.0f, 0.35f, 0.3f, 0.9f);
        if (st.groupBoxDrag) game.drawDottedBox(a, c, colour);
        else game.drawMarker(c, 1.5f, colour);
        return;
    }
    const glm::vec3 base = st.chosenOwner >= 0 ? glm::vec3(teamColour(st.chosenOwner)) : glm::vec3(0.85f, 0.85f, 0.8f);
    // The white frame needs groupDragLays to be 1 and a drag of at least 4 m. The slots below are
    // drawn whether it shows or not.
    if (st.groupBoxDrag && st.groupDragLays == 1 && glm::length(c - a) >= 4.0f)
        game.drawDottedBox(a, c, {1.0f, 1.0f, 1.0f, 0.5f});
    // Each slot says for itself whether it fits. One that does not is shown in red, without the
    // line for its heading, and the others are still drawn.
    for (const UnitGroupSlot& slot : game.unitGroupLayout(a, c)) {
        const glm::vec4 colour = slot.fits ? glm::vec4(base, 0.9f) : glm::vec4(1.0f, 0.25f, 0.2f, 0.8f);
        const glm::vec2 at(slot.x, slot.z);
        const float radius = slot.type != nullptr ? slot.type->Radius : 0.0f;
        const float length = slot.type != nullptr ? slot.type->Length : 0.0f;
        game.drawMarker(at, std::max(1.0f, radius), colour);
        if (slot.fits)
            game.drawDottedLine(at, at + std::max(3.0f, 0.6f * length) * headingVector(slot.heading), colour);
    }
}

// This is also the preview of tools that are not brushes, because drawCursorPreview sends every
// tool without a case of its own here. That is why the line to the last place asks isBrushTool. A
// negative lastBrushed.x also suppresses that line.
void drawBrushPreview(Game& game, const glm::vec2 c) {
    const EditorState& st = game.editor;
    const float r = st.brushRadius;
    const glm::vec4 colour(1.0f, 1.0f, 1.0f, 0.7f);
    // The radius is the half side of the square, so a brush of radius 10 covers 20 by 20 m, and
    // its corners reach farther out than the round brush does.
    if (st.squareBrush) game.drawDottedBox(c - glm::vec2(r), c + glm::vec2(r), colour);
    else game.drawMarker(c, r, colour);
    // Ctrl+click brushes a straight line from the last place brushed.
    if (keyHeld(game, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL) && isBrushTool(st.tool) && st.lastBrushed.x >= 0.0f)
        game.drawDottedLine(st.lastBrushed, c, {1.0f, 1.0f, 1.0f, 0.5f});
}

void drawCursorPreview(Game& game) {
    const EditorState& st = game.editor;
    const glm::vec2 c = st.cursorGround;
    // A tool added without a case falls through to the brush preview, so one that should show
    // nothing needs an explicit return, as Crop and Select have.
    switch (st.tool) {
        case EditorTool::Road:
        case EditorTool::Railway: game.drawMarker(game.snapRoadPoint(c), 1.5f, kDrawnColour); return;
        case EditorTool::Farm:
        case EditorTool::Field:
        case EditorTool::LotArea:
        case EditorTool::Boundary:
        case EditorTool::LandUseArea:
        case EditorTool::PowerLine: game.drawMarker(c, 1.5f, kDrawnColour); return;
        case EditorTool::Crop:
        case EditorTool::Select:
        case EditorTool::TownBuilding: return;  // Town building: its plot's outline is drawn with the land use
        case EditorTool::Start: game.drawMarker(c, 12.0f, withAlpha(teamColour(st.chosenStart), 0.8f)); return;
        case EditorTool::SupplyCache: game.drawMarker(c, 7.0f, {0.95f, 0.8f, 0.3f, 0.9f}); return;
        case EditorTool::Building: drawBuildingPreview(game, c); return;
        case EditorTool::RoadTile: {
            // Rounds to the nearest multiple of 12 m on each axis: x = 20 gives 24, and x = 17
            // gives 12.
            const glm::vec2 snapped(std::round(c.x / 12.0f) * 12.0f, std::round(c.y / 12.0f) * 12.0f);
            game.drawMarker(snapped, 8.4f, {0.9f, 0.9f, 0.9f, 0.8f});
            return;
        }
        case EditorTool::Prop:
            if (const PrefabDef* prefab = game.chosenPrefab()) drawPrefabPreview(game, *prefab, c);
            else game.drawMarker(c, 2.0f, kPlaceColour);
            return;
        case EditorTool::Unit: drawUnitPreview(game, c); return;
        case EditorTool::HarbourWall: game.drawMarker(c, 0.5f * st.harbourWidth, {0.8f, 0.8f, 0.85f, 0.9f}); return;
        case EditorTool::UnitGroup: drawUnitGroupPreview(game, c); return;
        default: drawBrushPreview(game, c); return;
    }
}

}  // namespace overlay
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The overlay
//-----------------------------------------------------------------------------

void Game::drawEditorOverlay() {
    // The helpers in the overlay namespace use the world without testing it and rely on this
    // check. The Game methods called below that test it again can also be called by themselves.
    if (!editor.active || world == nullptr) return;
    const EditorState& st = editor;
    const EditorTool tool = st.tool;
    // Until the HUD answers for itself, the editor's panels say whether they hold the mouse.
    const bool cursorFree = st.cursorOnGround && !editor.uiHasMouse;

    overlay::drawStarts(*this);
    overlay::drawTownZones(*this);
    // The grid is centred on the cursor's ground point, so it needs one, but it stays visible
    // while a panel holds the mouse. Only what previews an action at the cursor waits for
    // cursorFree.
    if (st.snapToGrid && st.cursorOnGround) overlay::drawSnapGrid(*this);
    overlay::drawCurrentPick(*this);
    overlay::drawPickedMembers(*this);
    overlay::drawSelectionBox(*this);
    if (tool == EditorTool::Farm) overlay::drawFarmOutlines(*this);
    // This and the next two calls are made for every tool, because each shows something for a pick
    // as well and decides by itself from the tool and the pick.
    drawLandUseOverlay();
    drawLotOverlay();
    drawPowerLineOverlay();
    drawMeasureMarks();
    if (tool == EditorTool::Ambience) overlay::drawAmbienceAreas(*this);
    if (tool == EditorTool::CopyPaste && st.cursorOnGround) overlay::drawCopyBox(*this);
    if (tool == EditorTool::Field || tool == EditorTool::Crop || st.pick.kind == PickKind::Field)
        overlay::drawNearFields(*this);
    overlay::drawDrawnPoints(*this, cursorFree);
    if (tool == EditorTool::UnitGroup) overlay::drawGroupPicked(*this);
    if (cursorFree) overlay::drawCursorPreview(*this);
}

//-----------------------------------------------------------------------------
// [SECTION] Land use
//-----------------------------------------------------------------------------

namespace {
namespace overlay {

// Code 0 is filtered out by the caller, so the last colour stands for every code above 3.
glm::vec4 landUseColour(const uint8_t code) {
    switch (code) {
        case 1: return {0.35f, 0.95f, 0.4f, 0.55f};
        case 2: return {0.35f, 0.6f, 1.0f, 0.55f};
        case 3: return {1.0f, 0.6f, 0.2f, 0.55f};
        default: return {0.85f, 0.4f, 0.95f, 0.55f};
    }
}

void drawLandUseDots(Game& game) {
    const EditorState& st = game.editor;
    const Terrain&     terrain = game.world->terrain;
    const glm::vec2 centre = st.cursorOnGround ? st.cursorGround : game.camera.focus;
    // The patch of dots follows the camera's distance within limits: a distance of 50 gives a
    // radius of 60, 100 gives 90, and 300 gives 160. Together with the wider spacing for large
    // patches this bounds the work, to at most 54 by 54 samples.
    const float r = std::clamp(0.9f * game.camera.distance, 60.0f, 160.0f);
    const float g = r > 100.0f ? 6.0f : 4.0f;
    const float mapWidth = static_cast<float>(terrain.width) * terrain.cellSize;
    const float mapDepth = static_cast<float>(terrain.depth) * terrain.cellSize;
    const int32_t steps = static_cast<int32_t>(std::floor(2.0f * r / g));
    for (int32_t row = 0; row <= steps; ++row) {
        // The rows and columns start from the patch's own corner, so the dots move along with the
        // cursor, unlike those of the snap grid.
        const float z = centre.y - r + static_cast<float>(row) * g;
        for (int32_t col = 0; col <= steps; ++col) {
            const float x = centre.x - r + static_cast<float>(col) * g;
            if (x < 0.0f || z < 0.0f || x > mapWidth || z > mapDepth) continue;
            if (glm::length(glm::vec2(x, z) - centre) > r) continue;
            // The paint is taken from the nearest grid index and not blended, because the codes
            // are labels and a value between two of them would mean nothing.
            const uint8_t code = terrain.paintAt(static_cast<int32_t>(std::lround(x / terrain.cellSize)),
                                                 static_cast<int32_t>(std::lround(z / terrain.cellSize)),
                                                 kLandUseChannel);
            if (code == 0) continue;
            DecalInstance dot;
            // The dot's size follows the spacing, 2.2 at 4 m and 3.3 at 6 m, so the patch looks
            // equally dense when the spacing changes.
            dot.posSize = {x, terrain.heightAt(x, z) + kGroundMarkerLift, z, 0.55f * g};
            dot.color = landUseColour(code);
            dot.params = {0.0f, 0.0f, kGroundMarkerLook, 0.0f};
            dot.unused = {0.0f, 1.0f, 0.0f, 0.0f};
            game.renderer.decals.push_back(dot);
        }
    }
}

// The way to the nearest road: samples every 3 m, more than 0.5 m and less than 60 m away.
float headingToNearestRoad(const Game& game, const glm::vec2 c) {
    // The limit doubles as the best distance so far and shrinks with each nearer sample. With no
    // road in range the heading stays 0, which faces +z.
    float best = 60.0f, heading = 0.0f;
    for (const RoadPath& road : game.world->roads) {
        for (const MapPoint& sample : resamplePolyline(road.points, 3.0f)) {
            const glm::vec2 p = toVec(sample);
            const float d = glm::length(p - c);
            // A sample almost on the cursor gives no dependable direction, so it is passed over.
            // Of two equally near samples the first one stays.
            if (d <= 0.5f || d >= best) continue;
            best = d;
            // The x difference goes first, because headings are measured from +z: a road straight
            // along +x gives a quarter turn.
            heading = std::atan2(p.x - c.x, p.y - c.y);
        }
    }
    return heading;
}

}  // namespace overlay
}  // namespace

void Game::drawLandUseOverlay() {
    if (world == nullptr) return;
    const EditorState& st = editor;
    const EditorTool tool = st.tool;
    if (tool == EditorTool::LandUse || tool == EditorTool::TownBuilding || tool == EditorTool::LandUseArea)
        overlay::drawLandUseDots(*this);
    // The picked building's footprint is shown with every tool, not only with those that show the
    // land use.
    if (overlay::pickIs(*this, PickKind::TownBuilding)) {
        const TownBuilding& b = world->townBuildings[static_cast<size_t>(st.pick.index)];
        drawFootprintOutline({b.x, b.z}, {b.width, b.depth}, b.yaw, overlay::kPickColour);
    }
    const RecordList<PlotDef>& plots = world->rules.town.plots;
    // The cursor conditions of drawEditorOverlay are repeated because this method is called for
    // every frame of the overlay. The plot list must not be empty when chosenListIndex is asked
    // for an entry.
    if (tool == EditorTool::TownBuilding && st.cursorOnGround && !editor.uiHasMouse && plots.size() > 0) {
        const PlotDef& plot = plots[chosenListIndex(st.chosenPlot, plots.size())];
        // A plot gives a range for each side, and the preview uses the middle of it: a width from
        // 10 to 14 shows as 12.
        const glm::vec2 size(0.5f * (plot.Width.min + plot.Width.max), 0.5f * (plot.Depth.min + plot.Depth.max));
        drawFootprintOutline(st.cursorGround, size, overlay::headingToNearestRoad(*this, st.cursorGround),
                             {1.0f, 1.0f, 1.0f, 0.85f});
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Lots and boundaries
//-----------------------------------------------------------------------------

namespace {
namespace overlay {

void drawBoundaryLine(Game& game, const MapBoundary& boundary, const glm::vec4& colour, const float spacing,
                      const float size) {
    // A boundary is an open line, so its last point is not joined to the first.
    for (size_t i = 0; i + 1 < boundary.points.size(); ++i)
        dotsAlong(game, toVec(boundary.points[i]), toVec(boundary.points[i + 1]), spacing, size, colour, 0.1f);
}

}  // namespace overlay
}  // namespace

void Game::drawLotOverlay() {
    if (world == nullptr) return;
    const EditorState& st = editor;
    const float d = camera.distance;
    // Every lot is drawn here in one plain colour, the picked one included. The block at the end
    // of the method draws that one again over it, by kind and with handles.
    if (st.tool == EditorTool::LotArea)
        for (const MapArea& area : world->areas) drawLotSides(area, {0.55f, 0.85f, 1.0f, 0.6f}, 2.5f, false);

    const bool boundaryPicked = overlay::pickIs(*this, PickKind::Boundary);
    if (st.tool == EditorTool::Boundary || st.pick.kind == PickKind::Boundary) {
        const float reach = std::max(2.0f * d, 200.0f);
        for (size_t i = 0; i < world->boundaries.size(); ++i) {
            const MapBoundary& boundary = world->boundaries[i];
            const glm::vec4    colour = boundaryKindColour(static_cast<int32_t>(boundary.kind));
            // The picked boundary is handled before the distance test, so it stays visible however
            // far away it starts. Its dots are denser and stronger, and the continue keeps the
            // weaker version from being drawn as well.
            if (boundaryPicked && st.pick.index == i) {
                overlay::drawBoundaryLine(*this, boundary, overlay::withAlpha(colour, 0.7f), 1.0f, 0.45f);
                overlay::drawHandles(*this, overlay::toVecs(boundary.points), std::max(1.5f, 0.02f * d));
                continue;
            }
            if (boundary.points.empty()) continue;
            // Only the first point is measured, so a long boundary that starts out of reach is
            // left out even where it passes near the focus. The list must be known to have a point
            // before front is read, hence the test above.
            if (glm::length(overlay::toVec(boundary.points.front()) - camera.focus) > reach) continue;
            overlay::drawBoundaryLine(*this, boundary, overlay::withAlpha(colour, 0.45f), 2.0f, 0.3f);
        }
    }

    if (overlay::pickIs(*this, PickKind::TownBuilding)) {
        std::array<glm::vec2, 4> corners;
        // The corners are filled in by the call and may be used only when it returns true.
        if (townBuildingLotCorners(st.pick.index, corners)) {
            const TownBuilding& building = world->townBuildings[st.pick.index];
            // The last record standing on the building sets its sides.
            const MapLot* record = nullptr;
            // A record belongs to the building when their centres are less than 1.5 m apart. The
            // loop does not stop at the first match, so a later record overrides an earlier one.
            for (const MapLot& lot : world->lots)
                if (std::hypot(lot.x - building.x, lot.z - building.z) < 1.5f) record = &lot;
            // Sides in the order of the corners: front, right, back, left.
            const std::array<int32_t, 4> kinds =
                record != nullptr ? std::array<int32_t, 4>{record->front, record->right, record->back, record->left}
                                  : std::array<int32_t, 4>{-1, -1, -1, -1};
            for (size_t i = 0; i < corners.size(); ++i) {
                // As generated, or no record: the plain white of an unknown kind.
                const glm::vec4 colour = boundaryKindColour(kinds[i]);
                // highlightedLotSide counts in the order of the corners here, while drawLotSides
                // compares it with the index of a lot's own sides.
                const float     size = static_cast<int64_t>(i) == st.highlightedLotSide ? 0.9f : 0.45f;
                drawDottedSide(corners[i], corners[(i + 1) % corners.size()], colour, 1.5f, size, 0.0f);
            }
        }
    }

    if (overlay::pickIs(*this, PickKind::LotArea)) {
        const MapArea& area = world->areas[static_cast<size_t>(st.pick.index)];
        drawLotSides(area, boundaryKindColour(3), 1.5f, true);
        // The handles follow the order of the area's points, the same order that gives the sides
        // their numbers: side i starts at handle i.
        overlay::drawHandles(*this, overlay::toVecs(area.points), std::max(2.5f, 0.025f * d));
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Power lines
//-----------------------------------------------------------------------------

void Game::drawPowerLineOverlay() {
    if (world == nullptr) return;
    const EditorState& st = editor;
    const bool toolOn = st.tool == EditorTool::PowerLine;
    const bool picked = overlay::pickIs(*this, PickKind::PowerLine);
    if (!toolOn && !picked) return;
    const float d = camera.distance;
    // The dots spread out as the camera moves away, which limits their number on long lines: 2 m
    // apart up to a distance of 200, 5 m at 500.
    const float step = std::max(2.0f, 0.01f * d);
    for (size_t i = 0; i < world->powerLines.size(); ++i) {
        const bool isPicked = picked && st.pick.index == i;
        // With another tool active only the picked line is shown, so that it can be seen and
        // dragged without the rest of the network.
        if (!toolOn && !isPicked) continue;
        const MapPowerLine& line = world->powerLines[i];
        // A kind that the rules do not know gives null, and such a line shows no red. For a known
        // kind with a Span of 50, a stretch turns red above 80 m.
        const PowerLineDef* kind = world->rules.findPowerLine(line.kind);
        const float alpha = isPicked ? 0.95f : 0.45f;
        for (size_t k = 0; k + 1 < line.points.size(); ++k) {
            const glm::vec2 a = overlay::toVec(line.points[k]), b = overlay::toVec(line.points[k + 1]);
            // A span much longer than the kind's usual one shows red.
            const bool tooLong = kind != nullptr && kind->Span > 0.0f && glm::length(b - a) > 1.6f * kind->Span;
            const glm::vec4 colour =
                tooLong ? glm::vec4(1.0f, 0.35f, 0.25f, alpha) : glm::vec4(1.0f, 0.85f, 0.3f, alpha);
            overlay::dotsAlong(*this, a, b, step, isPicked ? 0.5f : 0.35f, colour, 0.1f);
        }
        // On the picked line the handles take the place of the pole markers, so each pole gets
        // only one of the two.
        if (isPicked) {
            overlay::drawHandles(*this, overlay::toVecs(line.points), std::max(2.0f, 0.02f * d));
        } else {
            for (const MapPoint& pole : line.points) drawMarker(overlay::toVec(pole), 1.5f, {1.0f, 0.85f, 0.3f, 0.45f});
        }
    }
}

}  // namespace bkn
