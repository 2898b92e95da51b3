// Lots and boundaries: drawn lot areas, boundaries and their points, the Lot
// records of single town buildings, and the generated ones baked into drawn ones.
//
// Index
// [SECTION] Chaining and empty records
// [SECTION] Lot areas and boundaries
// [SECTION] Shape points
// [SECTION] Baking
// [SECTION] Lot records of town buildings

#include "editor/tools/lots_edit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <SDL3/SDL_mouse.h>

#include "base/text.h"
#include "data/model_def.h"
#include "editor/tools/drawn_shapes.h"
#include "editor/tools/status_line_local.h"
#include "game/game.h"
#include "world/polygon.h"

namespace bkn {

namespace {

// A Lot record belongs to the building whose centre stands this close to it.
constexpr float kLotMatchReach = 1.5f;
// Chaining: ends this close meet, heights this close match, directions this
// parallel (dot of unit vectors) continue one straight side.
constexpr float kChainGap      = 0.05f;
constexpr float kChainHeight   = 0.01f;
// A dot of 0.9999 is an angle of about 0.8 degrees, so a wider bend keeps its corner point.
constexpr float kChainStraight = 0.9999f;
// Baking a lot's props switches every kind off.
constexpr uint32_t kAllPropKinds = 0xFFFF;

// The map point's z is compared with the glm point's y, as both are the second ground axis.
float distanceBetween(const MapPoint a, const glm::vec2 b) { return std::hypot(a.x - b.x, a.z - b.y); }

// The direction of a difference, nudged so that a zero one still has a direction.
glm::vec2 chainDirection(const glm::vec2 from, const glm::vec2 to) {
    // A segment of no length gets the diagonal (0.71, 0.71). Without the nudge it would divide 0
    // by 0 and give NaN. On a side some metres long the nudge is too small to matter.
    const glm::vec2 d = to - from + glm::vec2(1e-6f, 1e-6f);
    return d / std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Chaining and empty records
//-----------------------------------------------------------------------------

std::vector<MapBoundary> chainBoundarySegments(const std::span<const BarrierSegment> segments) {
    // Each segment is tried against the end of the newest boundary alone, so the input order
    // matters: pieces that touch but do not follow one another become separate boundaries. The
    // segments (0,0)-(4,0), (4,0)-(9,0) and (9,0)-(9,5) of one kind and height give one boundary
    // with the points (0,0), (9,0) and (9,5).
    std::vector<MapBoundary> boundaries;
    for (const BarrierSegment& s : segments) {
        const glm::vec2 from(s.x0, s.z0), to(s.x1, s.z1);
        if (!boundaries.empty()) {
            MapBoundary&    b = boundaries.back();
            const MapPoint& last = b.points.back();
            // The new segment has to start where the last one ended; one drawn the other way round
            // does not join. The height is compared with that of the boundary's first segment, so
            // small steps can't add up along the chain.
            const bool joins = static_cast<uint8_t>(b.kind) == s.kind && std::fabs(s.height - b.height) <= kChainHeight &&
                               distanceBetween(last, from) < kChainGap;
            if (joins) {
                // A boundary is made with two points and never loses one here, so the point before
                // the last exists.
                const MapPoint& before = b.points[b.points.size() - 2];
                const glm::vec2 lastDirection = chainDirection({before.x, before.z}, {last.x, last.z});
                const glm::vec2 direction = chainDirection(from, to);
                if (lastDirection.x * direction.x + lastDirection.y * direction.y > kChainStraight)
                    b.points.back() = {to.x, to.y};
                else
                    b.points.push_back({to.x, to.y});
                continue;
            }
        }
        // Kind and height are taken from this first segment and stand for the whole chain.
        boundaries.push_back({.kind = static_cast<BoundaryKind>(s.kind),
                              .height = s.height,
                              .points = {{from.x, from.y}, {to.x, to.y}},
                              .skip = {}});
    }
    return boundaries;
}

// A negative number means that a field is left unset, while 0 is already a choice. A record with
// nothing set and no prop kind switched off has no effect, and dropDefaultLotOverrides removes it.
bool lotSetsNothing(const MapLot& lot) {
    return lot.garden < 0 && lot.front < 0 && lot.right < 0 && lot.back < 0 && lot.left < 0 && lot.parking < 0 &&
           lot.props < 0 && lot.without == 0;
}

namespace {

// Drawn boundaries reach the town build's segment list under -1, which is also
// lot area 0's id: a segment lying along a drawn boundary is never a lot's.
bool alongDrawnBoundary(const MatchWorld& w, const BarrierSegment& s) {
    // Both ends have to lie within 5 cm of the same drawn boundary. A segment that merely touches
    // one with a single end still counts as the lot's own.
    for (const MapBoundary& b : w.boundaries)
        if (distanceToPolyline(b.points, {s.x0, s.z0}) < kChainGap &&
            distanceToPolyline(b.points, {s.x1, s.z1}) < kChainGap)
            return true;
    return false;
}

// Lot ids of 0 and above are building indices, and area i has the id -1 - i. The id -1 alone is
// shared with drawn boundaries, so the slower search runs for that one.
bool segmentOfLot(const Game& game, const BarrierSegment& s, const int32_t lot) {
    return s.building == lot && (lot != -1 || !alongDrawnBoundary(*game.world, s));
}

// Returns copies, so baking can change the world's boundaries and rebuild the town without holding
// on to the build's own list.
std::vector<BarrierSegment> segmentsOfLot(const Game& game, const int32_t lot) {
    std::vector<BarrierSegment> own;
    if (!game.world) return own;
    for (const BarrierSegment& s : game.townBuild.lotBoundarySegments)
        if (segmentOfLot(game, s, lot)) own.push_back(s);
    return own;
}

// The lot area a lot id names, or null for a building's id or one past the list.
MapArea* areaOfLot(MatchWorld& w, const int32_t lot) {
    if (lot >= 0) return nullptr;
    // Undoes the id: -1 gives area 0 and -3 gives area 2. The pointer returned points into w.areas
    // and holds until that list changes its size.
    const size_t index = static_cast<size_t>(-1 - static_cast<int64_t>(lot));
    return index < w.areas.size() ? &w.areas[index] : nullptr;
}

}  // namespace

// The segment is checked against its own lot id, so with a world loaded the answer is false just
// for segments that come from a drawn boundary.
bool segmentBelongsToLot(const Game& game, const BarrierSegment& segment) {
    return game.world != nullptr && segmentOfLot(game, segment, segment.building);
}

//-----------------------------------------------------------------------------
// [SECTION] Lot areas and boundaries
//-----------------------------------------------------------------------------

void Game::addLotArea(std::vector<glm::vec2> polygon) {
    if (!world) return;
    if (polygon.size() < 3) {
        showEditorToast(*this, "An area needs at least three corners");
        return;
    }
    // Taken after the corner check, so a refused area leaves the undo list alone.
    pushUndo();
    MapArea area;
    area.kind = static_cast<AreaKind>(std::clamp(editor.lotKind, 0, 3));
    for (const glm::vec2 p : polygon) area.points.push_back({p.x, p.y});
    // There is one side per point: side k runs from point k to the next, and the last one closes
    // the ring back to point 0. Editing the points later has to keep the two lists in step.
    area.edges.assign(area.points.size(), static_cast<EdgeKind>(std::clamp(editor.lotBoundary, 0, 3)));
    area.gate = 0;
    // A car park's entrance takes a car; a garden gate a person.
    area.gateWidth = area.kind == AreaKind::CarPark ? 6.0f : 1.2f;
    area.props = 1;
    area.without = 0;
    world->areas.push_back(std::move(area));
    // The new area is the last in the list, so its index is the size less one. Picking it lets its
    // corners be dragged straight away.
    editor.pick = {PickKind::LotArea, world->areas.size() - 1, kNullEntity};
    buildTownMeshes(-1, -1);
}

int32_t Game::lotAreaAt(const glm::vec2 point) const {
    if (!world) return -1;
    // The last drawn lies on top.
    for (size_t i = world->areas.size(); i-- > 0;) {
        // The signed distance is negative inside, so a point exactly on the edge does not count.
        // Areas with fewer than three points enclose nothing and are skipped.
        const std::vector<MapPoint>& points = world->areas[i].points;
        if (points.size() >= 3 && polygonSignedDistance(points, {point.x, point.y}) < 0.0f)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Game::boundaryNear(const glm::vec2 point) const {
    if (!world) return -1;
    int32_t found = -1;
    // The best distance starts at the reach of 1.5 m, so a boundary farther off is not found and
    // the result stays -1. At equal distances the earlier one wins.
    float   best = 1.5f;
    for (size_t i = 0; i < world->boundaries.size(); ++i) {
        const float d = distanceToPolyline(world->boundaries[i].points, point);
        if (d < best) {
            best = d;
            found = static_cast<int32_t>(i);
        }
    }
    return found;
}

//-----------------------------------------------------------------------------
// [SECTION] Shape points
//-----------------------------------------------------------------------------

namespace {

// A running point drag of the picked shape: true while one runs (it then took
// the frame's input). The release rebuilds the town when the point moved, and
// otherwise gives the press's snapshot back.
bool continuePointDrag(Game& game, std::vector<MapPoint>& points, const glm::vec2 point, const bool onGround) {
    EditorState& st = game.editor;
    if (st.dragPoint < 0) return false;
    // While the button is held the point follows the cursor, and the town is not rebuilt until the
    // release. Over no ground the point keeps its last place, but the drag goes on and still takes
    // the input.
    if (game.input.mouseHeld[SDL_BUTTON_LEFT] != 0) {
        if (onGround && static_cast<size_t>(st.dragPoint) < points.size()) {
            points[static_cast<size_t>(st.dragPoint)] = {point.x, point.y};
            st.undoTakenThisDrag = true;
        }
        return true;
    }
    // startPointDrag pushed a snapshot at the press. It stays as the undo step if the point was
    // set during the drag; otherwise it is dropped, so a mere click leaves no empty step behind.
    if (st.undoTakenThisDrag) game.buildTownMeshes(-1, -1);
    else game.dropNewestUndo();
    st.dragPoint = -1;
    return true;
}

// The point nearest to p closer than reach (the first of equals), or -1.
int32_t nearestPoint(const std::vector<MapPoint>& points, const glm::vec2 p, const float reach) {
    int32_t hit = -1;
    float   best = reach;
    for (size_t i = 0; i < points.size(); ++i) {
        const float d = distanceBetween(points[i], p);
        if (d < best) {
            best = d;
            hit = static_cast<int32_t>(i);
        }
    }
    return hit;
}

// The snapshot has to be taken at the press, while the point is still in its old place. The flag
// starts false, and continuePointDrag sets it once it writes the point.
void startPointDrag(Game& game, const int32_t point) {
    game.pushUndo();
    game.editor.dragPoint = point;
    game.editor.undoTakenThisDrag = false;
}

}  // namespace

bool Game::editLotAreaPoints(const glm::vec2 point, const bool onGround, const bool ctrl, const bool alt) {
    EditorState& st = editor;
    // Returns true when the frame's input was used up and false when it is left for others. The
    // pick is checked before its index is used, since the list may have changed since it was made.
    if (st.pick.kind != PickKind::LotArea || !pickValid(st.pick)) return false;
    MapArea&               area = world->areas[st.pick.index];
    std::vector<MapPoint>& points = area.points;
    // A running drag comes before the press test, because the frames that hold and release the
    // button bring no new press.
    if (continuePointDrag(*this, points, point, onGround)) return true;
    if (!onGround || input.mousePressed[SDL_BUTTON_LEFT] == 0) return false;

    // The reach grows with the view so that a corner stays easy to hit from afar.
    const float   reach = std::max(2.5f, 0.025f * camera.distance);
    // At a camera distance of 200 the reach is 5 m, and below 100 it stays at 2.5 m. A plain click
    // on a corner starts a drag, while one with alt removes the corner.
    const int32_t hit = nearestPoint(points, point, reach);
    if (hit >= 0 && !alt) {
        startPointDrag(*this, hit);
        return true;
    }
    if (hit >= 0) {
        // An area of three points can't lose one, as two enclose nothing. The click still counts
        // as used, so nothing else acts on it.
        if (points.size() < 4) {
            showEditorToast(*this, "An area needs at least three points");
            return true;
        }
        pushUndo();
        points.erase(points.begin() + hit);
        // The side that began at the removed corner goes with it, and the side before now runs on
        // to the next corner. A gate index left past the end goes back to side 0.
        if (static_cast<size_t>(hit) < area.edges.size()) area.edges.erase(area.edges.begin() + hit);
        if (area.gate >= static_cast<int32_t>(points.size())) area.gate = 0;
        buildTownMeshes(-1, -1);
        return true;
    }
    if (!ctrl) return false;
    // The absolute value lets the click lie inside or outside the outline, within one and a half
    // times the corner reach.
    if (!(std::fabs(polygonSignedDistance(points, {point.x, point.y})) < 1.5f * reach)) return false;

    // The sides as an open line closed back to the first point: side k ends at point k + 1.
    std::vector<MapPoint> closed = points;
    closed.push_back(points.front());
    // In a square the nearest side 1 gives 2, so the new point goes between points 1 and 2. The
    // closing side 3 gives 4, which is the end of the list and also the right place.
    const size_t at = nearestSegment(closed, point) + 1;
    pushUndo();
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), MapPoint{point.x, point.y});
    // Both halves of the split side keep its kind.
    if (area.edges.size() >= at) area.edges.insert(area.edges.begin() + static_cast<std::ptrdiff_t>(at), area.edges[at - 1]);
    // Sides after the split one move up by one, and the gate moves with them. A gate on the split
    // side itself, at index at - 1, stays on its first half.
    if (area.gate >= static_cast<int32_t>(at)) ++area.gate;
    buildTownMeshes(-1, -1);
    return true;
}

bool Game::editBoundaryPoints(const glm::vec2 point, const bool onGround, const bool ctrl, const bool alt) {
    EditorState& st = editor;
    // Works like editLotAreaPoints, but on an open line: there is no closing side, and no list of
    // sides or gate to keep in step.
    if (st.pick.kind != PickKind::Boundary || !pickValid(st.pick)) return false;
    std::vector<MapPoint>& points = world->boundaries[st.pick.index].points;
    if (continuePointDrag(*this, points, point, onGround)) return true;
    if (!onGround || input.mousePressed[SDL_BUTTON_LEFT] == 0) return false;

    // At a camera distance of 100 the reach is 2 m, and below 75 it stays at 1.5 m.
    const float   reach = std::max(1.5f, 0.02f * camera.distance);
    const int32_t hit = nearestPoint(points, point, reach);
    if (hit >= 0 && !alt) {
        startPointDrag(*this, hit);
        return true;
    }
    if (hit >= 0) {
        // Two points are the least that make a line. When the removal is refused, the click still
        // counts as used and no snapshot is taken.
        if (points.size() > 2) {
            pushUndo();
            points.erase(points.begin() + hit);
            buildTownMeshes(-1, -1);
        } else {
            showEditorToast(*this, "A boundary needs at least two points");
        }
        return true;
    }
    if (!ctrl || !(distanceToPolyline(points, point) < 1.5f * reach)) return false;
    // Before the end point of the nearest segment.
    const size_t at = nearestSegment(points, point) + 1;
    pushUndo();
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), MapPoint{point.x, point.y});
    buildTownMeshes(-1, -1);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Baking
//-----------------------------------------------------------------------------

size_t Game::countGeneratedBoundaries(const int32_t lotId) const {
    if (!world) return 0;
    // Goes through segmentOfLot and not the bare id, so that drawn boundaries under -1 are not
    // counted for lot area 0.
    return static_cast<size_t>(std::count_if(townBuild.lotBoundarySegments.begin(), townBuild.lotBoundarySegments.end(),
                                             [&](const BarrierSegment& s) { return segmentOfLot(*this, s, lotId); }));
}

size_t Game::countGeneratedProps(const int32_t lotId) const {
    if (!world) return 0;
    // The owners run parallel to townProps, entry for entry. Counting over the shorter of the two
    // keeps the index valid for both when their lengths differ.
    const size_t n = std::min(townBuild.lotPropOwners.size(), townProps.size());
    return static_cast<size_t>(std::count(townBuild.lotPropOwners.begin(), townBuild.lotPropOwners.begin() + static_cast<std::ptrdiff_t>(n), lotId));
}

size_t Game::bakeLotBoundaries(const int32_t lotId, const bool report) {
    // With report false the caller has to take the snapshot, rebuild the town and show the
    // message, as bakeBoundariesAround does once for many lots. A lot without segments returns
    // before anything changes.
    const std::vector<BarrierSegment> own = segmentsOfLot(*this, lotId);
    if (own.empty()) return 0;
    if (report) pushUndo();
    MatchWorld&                    w = *world;
    const std::vector<MapBoundary> made = chainBoundarySegments(own);
    w.boundaries.insert(w.boundaries.end(), made.begin(), made.end());

    // The lot makes none of its own any more.
    if (lotId < 0) {
        // An area has its sides switched off in its own list. A building needs a Lot record for
        // that, and one is made if it has none. Left on, the sides would be generated again beside
        // the drawn copies at the next town build.
        if (MapArea* area = areaOfLot(w, lotId)) area->edges.assign(area->points.size(), EdgeKind::None);
    } else if (MapLot* lot = lotOverrideFor(static_cast<size_t>(lotId), true)) {
        constexpr int8_t kNone = static_cast<int8_t>(EdgeKind::None);
        lot->front = lot->right = lot->back = lot->left = kNone;
    }
    if (report) {
        buildTownMeshes(-1, -1);
        showEditorSuccess(*this, std::to_string(made.size()) +
                                     " boundaries are drawn ones now: the Select tool reshapes and deletes them");
    }
    return made.size();
}

size_t Game::bakeBoundariesAround(const glm::vec2 point, const float radius) {
    if (!world) return 0;
    std::vector<uint32_t> lots;
    for (const BarrierSegment& s : townBuild.lotBoundarySegments) {
        // Just the ends are measured, so a long segment passing through the circle with both ends
        // outside is not found. One hit is enough to bake the lot's whole set of boundaries.
        const bool near = glm::length(glm::vec2(s.x0, s.z0) - point) < radius ||
                          glm::length(glm::vec2(s.x1, s.z1) - point) < radius;
        // The cast makes area 0's id -1 into 4294967295, and the cast back in the loop below
        // restores it. Building ids keep their value and therefore sort before the areas.
        if (near && segmentOfLot(*this, s, s.building)) lots.push_back(static_cast<uint32_t>(s.building));
    }
    std::sort(lots.begin(), lots.end());
    lots.erase(std::unique(lots.begin(), lots.end()), lots.end());
    if (lots.empty()) {
        showEditorToast(*this, "No generated hedges, fences or walls there");
        return 0;
    }
    // One snapshot covers the lots together, so a single undo takes the whole stroke back. The
    // town is rebuilt after the loop, which leaves the generated segments in place while the lots
    // are read.
    pushUndo();
    size_t made = 0;
    for (const uint32_t lot : lots) made += bakeLotBoundaries(static_cast<int32_t>(lot), false);
    buildTownMeshes(-1, -1);
    showEditorSuccess(*this, countOf(size_t(made), "boundary", "boundaries") + " from " +
                                 countOf(lots.size(), "lot", "lots") + (made == 1 ? " is a drawn one now" : " are drawn ones now"));
    return made;
}

size_t Game::bakeLotProps(const int32_t lotId) {
    // Tested before the snapshot, so a lot without props adds no undo step.
    if (countGeneratedProps(lotId) == 0) return 0;
    pushUndo();
    MatchWorld& w = *world;
    size_t      made = 0;
    const size_t n = std::min(townBuild.lotPropOwners.size(), townProps.size());
    for (size_t i = 0; i < n; ++i) {
        const ClutterInstance& prop = townProps[i];
        if (townBuild.lotPropOwners[i] != lotId || prop.model == nullptr) continue;
        // Place, turn and size are carried over, while pitch and lift start at 0. A prop without a
        // model has no id to store and was skipped above.
        w.decorProps.push_back({.id = prop.model->id, .x = prop.x, .z = prop.z, .yaw = prop.yaw, .pitch = 0.0f,
                                .lift = 0.0f, .scale = prop.scale});
        ++made;
    }
    if (lotId < 0) {
        // Switching the kinds off keeps the rebuild below from generating the same props again
        // under the placed ones.
        if (MapArea* area = areaOfLot(w, lotId)) area->without = kAllPropKinds;
    } else if (MapLot* lot = lotOverrideFor(static_cast<size_t>(lotId), true)) {
        lot->without = kAllPropKinds;
    }
    rebuildScenery();
    buildTownMeshes(-1, -1);
    showEditorSuccess(*this, std::to_string(made) +
                                 " props are placed ones now: the Select tool moves, turns and deletes them");
    return made;
}

//-----------------------------------------------------------------------------
// [SECTION] Lot records of town buildings
//-----------------------------------------------------------------------------

MapLot* Game::lotOverrideFor(const size_t building, const bool create) {
    // A record is tied to its building by place and not by index, because indices change when
    // buildings are erased or laid out again. The first record within 1.5 m is taken.
    if (!world || building >= world->townBuildings.size()) return nullptr;
    const TownBuilding& b = world->townBuildings[building];
    for (MapLot& lot : world->lots)
        if (std::hypot(lot.x - b.x, lot.z - b.z) < kLotMatchReach) return &lot;
    if (!create) return nullptr;
    // The new record stands exactly on the building's centre, so the next lookup finds it. The
    // pointer returned holds until the lots list changes its size.
    world->lots.push_back({.x = b.x, .z = b.z});
    return &world->lots.back();
}

void Game::moveLotOverrides(const glm::vec2 from, const glm::vec2 to) {
    if (!world) return;
    for (MapLot& lot : world->lots) {
        // Records near the old centre move onto the new one. Left behind, they would be out of
        // lotOverrideFor's reach once the building has moved 1.5 m or more, and its settings would
        // no longer apply to it.
        if (!(std::hypot(lot.x - from.x, lot.z - from.y) < kLotMatchReach)) continue;
        lot.x = to.x;
        lot.z = to.y;
    }
}

void Game::dropDefaultLotOverrides() {
    if (world) std::erase_if(world->lots, lotSetsNothing);
}

bool Game::townBuildingLotCorners(const size_t building, std::array<glm::vec2, 4>& corners) const {
    // Buildings and lots are separate lists under one index, so it has to be valid in both. On
    // false the corners are left as they were.
    if (!world || building >= world->townBuildings.size() || building >= buildingLots().size()) return false;
    const TownBuilding& b = world->townBuildings[building];
    const LotClearance& margins = buildingLots()[building];
    // Gardens and terraces keep a small lot; other plots reach further.
    const bool      small = b.plot != nullptr && (b.plot->lot == LotGarden || b.plot->lot == LotTerrace);
    const float     sideLimit = small ? 6.0f : 18.0f;
    const float     backLimit = small ? 14.0f : 20.0f;
    const glm::vec2 c(b.x, b.z);
    // Yaw 0 gives forward (0, 1) and across (1, 0). The two stay at right angles, so the lot is a
    // rectangle turned with its building.
    const glm::vec2 forward(std::sin(b.yaw), std::cos(b.yaw));
    const glm::vec2 across(std::cos(b.yaw), -std::sin(b.yaw));
    // Offsets run from the centre, with left and back negative. In a garden lot a building 10 m
    // wide with 9 m free at side1 gets -(6 + 5) = -11. The front margin is taken without a limit.
    const float     left = -(std::min(sideLimit, margins.side1) + b.width / 2.0f);
    const float     right = std::min(sideLimit, margins.side2) + b.width / 2.0f;
    const float     front = b.depth / 2.0f + margins.front;
    const float     back = -(std::min(backLimit, margins.back) + b.depth / 2.0f);
    // The order is front left, front right, back right, back left, so neighbouring entries share a
    // side and the four can be drawn as a ring.
    corners = {c + left * across + front * forward, c + right * across + front * forward,
               c + right * across + back * forward, c + left * across + back * forward};
    return true;
}

}  // namespace bkn
