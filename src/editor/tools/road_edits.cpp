// Road edits: laying a reshaped road again, stacked roads, the snaps of road
// points and the editor's grid, and the Select tool on a picked road's points.
//
// Index
// [SECTION] Laying roads again
// [SECTION] Stacked roads
// [SECTION] Snaps
// [SECTION] Road point editing

#include "editor/tools/road_edits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include <SDL3/SDL_mouse.h>

#include "base/polyline.h"
#include "defs/road_geometry.h"
#include "editor/tools/drawn_shapes.h"
#include "editor/tools/editor_input.h"
#include "editor/tools/status_line_local.h"
#include "game/game.h"

namespace bkn {

namespace {

// What a relaid road rebuilds round its old and new points.
constexpr float kRelayMargin = 30.0f;
// A neighbour is carved again when its half width and this much more reach the box.
constexpr float kRecarveReach = 4.0f;
// Above this larger side the town buildings are laid out again only when asked:
// the layout of such a map takes too long for a drag.
constexpr float kRelayTownsUpTo = 4000.0f;

// Touching edges count as meeting because the comparisons include equality. An empty box meets
// nothing.
bool roadBoxesMeet(const WorldRect& a, const WorldRect& b) {
    if (a.empty() || b.empty()) return false;
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minZ <= b.maxZ && b.minZ <= a.maxZ;
}

// A map point's z pairs with the vector's y, as in the rest of the editor's ground positions.
float roadPointDistance(const MapPoint a, const glm::vec2 b) { return std::hypot(a.x - b.x, a.z - b.y); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Laying roads again
//-----------------------------------------------------------------------------

void Game::recarveRoadsInBox(const WorldRect& box, const size_t skip) {
    if (!world) return;
    MatchWorld& w = *world;
    for (size_t i = 0; i < w.roads.size(); ++i) {
        // An index past the end skips nothing: deletePick passes the list's size once the road is
        // gone.
        if (i == skip) continue;
        RoadPath& road = w.roads[i];
        // The box is grown by the road's own width, so a wide road is found from farther off: with
        // a half width of 3 m it counts up to 7 m beyond the box of its points.
        if (roadBoxesMeet(polylineBounds(road.points, road.halfWidth() + kRecarveReach), box))
            w.terrain.carveRoad(road, false);
    }
}

// The road in the world already has its new shape when this runs; oldRoad is the caller's copy
// from before the change. An index outside the list does nothing.
void Game::relayRoad(const size_t index, const RoadPath& oldRoad) {
    if (!world || index >= world->roads.size()) return;
    MatchWorld& w = *world;
    // The old track goes before the new one is carved. The other way round, clearing would work on
    // the new road's ground wherever the two shapes overlap.
    w.terrain.clearRoadTrack(oldRoad);
    w.terrain.carveRoad(w.roads[index], true);
    // The box takes in both shapes, so the ground the road has left is rebuilt along with the
    // ground it now crosses.
    WorldRect box = polylineBounds(oldRoad.points, kRelayMargin);
    box.add(polylineBounds(w.roads[index].points, kRelayMargin));
    // Neighbours that shared ground with the old track are carved again after its clearing. The
    // relaid road itself was carved just above and is skipped.
    recarveRoadsInBox(box, index);
    rebuildAfterEdit(true, &box);
    // Listed town buildings are fixed and do not follow the roads, and without buildings there is
    // nothing to lay out.
    if (w.townBuildingsListed || w.townBuildings.empty()) return;
    // The limit is inclusive: a map with a longest side of 4000 is laid out again here, a larger
    // one gets the toast instead.
    if (w.terrain.longestSide() <= kRelayTownsUpTo) {
        relayTownBuildings();
        return;
    }
    showEditorToast(*this, "Road laid. The town buildings along it follow with Map > Lay out town buildings again");
}

//-----------------------------------------------------------------------------
// [SECTION] Stacked roads
//-----------------------------------------------------------------------------

namespace {

constexpr float kStackStep = 4.0f;
// findStackedRoads looks into a sample's cell and the eight around it, which surely finds what
// lies within one cell side. The reach computed there has to stay within these 16 m, so wider
// roads or more slack need a larger cell.
constexpr float kStackCell = 16.0f;
constexpr float kStackSlack = 1.5f;

// One sample of a kept road; samples of one cell are chained through next.
struct StackSample {
    float   x = 0.0f;
    float   z = 0.0f;
    // Kept with the sample, so that the distance test need not look up the road it came from.
    float   halfWidth = 0.0f;
    // An index into the list of kept samples; -1 ends the chain.
    int32_t next = -1;
};

// Rounds down rather than towards zero: -1 m falls in cell -1, where a plain cast would put it in
// cell 0 together with +1 m. A NaN fails both comparisons below and gets cell 0.
int32_t stackCell(const float v) {
    const float c = std::floor(v / kStackCell);
    // Coordinates no map holds all share one cell rather than overflow.
    return c >= -1e9f && c <= 1e9f ? static_cast<int32_t>(c) : 0;
}

// Open addressing from a cell to the newest sample in it.
class StackCells {
public:
    // The capacity is a power of two, as mask_ requires, and at least twice the expected number of
    // cells: 100 expected cells give 256 slots.
    explicit StackCells(const size_t expected) { resize(std::bit_ceil(std::max<size_t>(64, expected * 2))); }

    // Gives the newest sample of a cell, or -1 when the cell has none. The walk ends because push
    // keeps at least half of the slots empty.
    int32_t head(const int32_t cx, const int32_t cz) const {
        const uint64_t key = keyOf(cx, cz);
        for (size_t s = slotOf(key);; s = (s + 1) & mask_) {
            // An empty slot proves that the key is absent. This holds because entries are not
            // removed one by one, so no gap opens in a run of occupied slots.
            if (heads_[s] < 0) return -1;
            if (keys_[s] == key) return heads_[s];
        }
    }

    // Makes sample the head of its cell's chain; the previous head, -1 for a new cell.
    int32_t push(const int32_t cx, const int32_t cz, const int32_t sample) {
        // Grows before the table is more than half full: with 64 slots and 32 cells in use, the
        // next push doubles it first. This comes before the slot is looked up, since growing moves
        // the entries.
        if ((used_ + 1) * 2 > heads_.size()) grow();
        const uint64_t key = keyOf(cx, cz);
        size_t s = slotOf(key);
        while (heads_[s] >= 0 && keys_[s] != key) s = (s + 1) & mask_;
        // Either the cell's present head or the -1 of an empty slot, so a new cell's chain ends by
        // itself.
        const int32_t previous = heads_[s];
        if (previous < 0) {
            keys_[s] = key;
            ++used_;
        }
        heads_[s] = sample;
        return previous;
    }

private:
    // The casts through uint32_t stop a negative cz from spreading its sign over the half that
    // holds cx: cell (1, -1) becomes 0x00000001FFFFFFFF.
    static uint64_t keyOf(const int32_t cx, const int32_t cz) {
        return (uint64_t(uint32_t(cx)) << 32) | uint64_t(uint32_t(cz));
    }
    // The slot is cut from the product's upper half, where the bits of both coordinates have been
    // mixed. Neighbouring cells then spread over the table instead of forming long runs.
    size_t slotOf(const uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }
    // Drops whatever the table held, so grow takes the old arrays out first.
    void resize(const size_t capacity) {
        keys_.assign(capacity, 0);
        heads_.assign(capacity, -1);
        // Serves as a cheap remainder for powers of two alone: 64 slots give mask 63, and a probe
        // past slot 63 returns to slot 0.
        mask_ = capacity - 1;
        used_ = 0;
    }
    void grow() {
        std::vector<uint64_t> keys = std::move(keys_);
        std::vector<int32_t>  heads = std::move(heads_);
        resize(heads.size() * 2);
        for (size_t i = 0; i < heads.size(); ++i) {
            if (heads[i] < 0) continue;
            // The old keys are all different, so the first free slot will do and no key needs
            // comparing.
            size_t s = slotOf(keys[i]);
            while (heads_[s] >= 0) s = (s + 1) & mask_;
            keys_[s] = keys[i];
            heads_[s] = heads[i];
            ++used_;
        }
    }

    // A key means something just where heads_ holds a sample. Cell (0, 0) has key 0 like an
    // untouched slot, so emptiness is read from heads_ and not from here.
    std::vector<uint64_t> keys_;
    std::vector<int32_t>  heads_;  // -1: an empty slot
    size_t                mask_ = 0;
    // Counts occupied slots, that is cells and not samples; push compares it with the capacity.
    size_t                used_ = 0;
};

}  // namespace

// Works greedily. Roads are taken from the widest down, and each is measured against the samples
// of the roads kept so far. A covered road is flagged and adds no samples, so it cannot cover
// another in turn; an uncovered one joins the kept samples after its own test, so it never covers
// itself.
std::vector<bool> findStackedRoads(const std::vector<RoadPath>& roads) {
    std::vector<bool> stacked(roads.size(), false);

    // Every candidate's samples in one list, candidate c owning [first[c], first[c + 1]).
    std::vector<size_t>   candidates;
    std::vector<MapPoint> samples;
    std::vector<size_t>   first;
    std::vector<float>    lengths;
    candidates.reserve(roads.size());
    first.reserve(roads.size() + 1);
    lengths.reserve(roads.size());
    for (size_t i = 0; i < roads.size(); ++i) {
        // Railways do not become candidates, so they are neither flagged nor able to cover a road.
        if (roads[i].isRail()) continue;
        candidates.push_back(i);
        first.push_back(samples.size());
        const std::vector<MapPoint> line = resamplePolyline(roads[i].points, kStackStep);
        samples.insert(samples.end(), line.begin(), line.end());
        lengths.push_back(roads[i].length());
    }
    // The closing entry lets the last candidate read first[c + 1] like the others: three
    // candidates have four entries.
    first.push_back(samples.size());

    // Wider first, then longer; a stable sort keeps equal roads in list order, so the first copy stays.
    std::vector<size_t> order(candidates.size());
    // order holds candidate numbers, not road indices. candidates[c] leads back to the road, while
    // lengths and first are read with c directly.
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](const size_t a, const size_t b) {
        const float wa = roads[candidates[a]].halfWidth(), wb = roads[candidates[b]].halfWidth();
        if (wa != wb) return wa > wb;
        return lengths[a] > lengths[b];
    });

    std::vector<StackSample> kept;
    kept.reserve(samples.size());
    // Samples 4 m apart put about four in a 16 m cell, hence a quarter of their number as the
    // expected cells. The table grows if the roads turn out more scattered.
    StackCells cells(samples.size() / 4);
    for (const size_t c : order) {
        const float  w = roads[candidates[c]].halfWidth();
        const size_t n = first[c + 1] - first[c];
        // Without samples need would come to 0 and the road would pass as covered, so it is left
        // unflagged here.
        if (n == 0) continue;
        // Covered when covered * 5 >= n * 3: at least 60 % of the samples.
        const size_t need = (3 * n + 4) / 5;
        // The integer division above rounds up: 10 samples need 6, and 7 samples need 5, since 4
        // of 7 are less than 60 %.
        size_t covered = 0;
        for (size_t k = 0; k < n; ++k) {
            const MapPoint p = samples[first[c] + k];
            const int32_t  cx = stackCell(p.x), cz = stackCell(p.z);
            bool near = false;
            // Both loop conditions test near because the break inside leaves just the chain of one
            // cell.
            for (int32_t dz = -1; dz <= 1 && !near; ++dz)
                for (int32_t dx = -1; dx <= 1 && !near; ++dx)
                    for (int32_t s = cells.head(cx + dx, cz + dz); s >= 0; s = kept[size_t(s)].next) {
                        const StackSample& q = kept[size_t(s)];
                        // Half of this road's half width counts, and the whole of the kept road's:
                        // 3 m beside a kept 4 m gives 1.5 + 4 + 1.5 = 7 m.
                        const float reach = 0.5f * w + q.halfWidth + kStackSlack;
                        const float ex = q.x - p.x, ez = q.z - p.z;
                        if (ex * ex + ez * ez < reach * reach) {
                            near = true;
                            break;
                        }
                    }
            // With 10 samples and 6 needed, five misses at the start end the loop, as the five
            // samples left cannot reach 6.
            if (near) ++covered;
            // The outcome is settled once enough are covered or too few are left.
            if (covered >= need || covered + (n - k - 1) < need) break;
        }
        // The test stays right after an early stop, since the loop ends either with enough covered
        // or with too few left to get there.
        if (covered >= need) {
            stacked[candidates[c]] = true;
            continue;
        }
        for (size_t k = 0; k < n; ++k) {
            const MapPoint p = samples[first[c] + k];
            // The index this sample is about to take in kept. The cell's former head becomes its
            // next, which puts it at the front of the chain.
            const int32_t  sample = static_cast<int32_t>(kept.size());
            kept.push_back({p.x, p.z, w, cells.push(stackCell(p.x), stackCell(p.z), sample)});
        }
    }
    return stacked;
}

size_t Game::removeStackedRoads() {
    if (!world) return 0;
    MatchWorld&             w = *world;
    const std::vector<bool> stacked = findStackedRoads(w.roads);
    size_t removed = 0;
    // The tracks of the stacked roads are all cleared before a remaining road is carved again, so
    // that no clearing undoes a fresh carving.
    for (size_t i = w.roads.size(); i-- > 0;) {
        if (!stacked[i]) continue;
        w.terrain.clearRoadTrack(w.roads[i]);
        ++removed;
    }
    // Leaves the world as it is, without a rebuild, when nothing was stacked.
    if (removed == 0) return 0;
    // Closes the gaps in place and keeps the order: if the middle one of three roads is stacked,
    // road 2 moves to place 1 and the list is cut to two.
    size_t to = 0;
    for (size_t i = 0; i < w.roads.size(); ++i) {
        if (stacked[i]) continue;
        // The test avoids moving a road onto itself, which could empty its points.
        if (to != i) w.roads[to] = std::move(w.roads[i]);
        ++to;
    }
    w.roads.resize(to);
    // The remaining roads ran under or beside the cleared tracks, so they are carved again before
    // the rebuild.
    for (RoadPath& road : w.roads) w.terrain.carveRoad(road, false);
    rebuildAfterEdit(true, nullptr);
    // There is no size limit here, unlike in relayRoad: this runs once on request and not at the
    // end of a drag.
    if (!w.townBuildingsListed && !w.townBuildings.empty()) relayTownBuildings();
    return removed;
}

//-----------------------------------------------------------------------------
// [SECTION] Snaps
//-----------------------------------------------------------------------------

glm::vec2 Game::snapRoadPoint(const glm::vec2 point) const {
    if (!world) return point;
    const MatchWorld& w = *world;
    // An end counts at half its distance, so that it wins over a line as near as half of it.
    constexpr float kEndReach = 6.0f;
    constexpr float kLineReach = 6.0f;
    constexpr float kNoRoadReach = 8.0f;
    glm::vec2 result = point;
    // On a map without roads a clearance tile catches the point from less than 8 m. With roads the
    // start is infinite, since ends and lines bring their own reach.
    float     best = w.roads.empty() ? kNoRoadReach : std::numeric_limits<float>::infinity();
    for (const RoadPath& road : w.roads) {
        if (road.points.size() < 2) continue;
        // A loop has no free ends to join; its line below still catches the point.
        if (!road.isLoop()) {
            for (const MapPoint end : {road.points.front(), road.points.back()}) {
                // An end 10 m away counts as 5 and so beats a line at 5.5 m. Halving also lets an
                // end catch the point from just under 12 m.
                const float half = 0.5f * roadPointDistance(end, point);
                if (half < best && half < kEndReach) {
                    result = {end.x, end.z};
                    best = half;
                }
            }
        }
        const RoadLineHit on = makeRoadLine(road, 1.0f, false).nearestPoint({point.x, point.y});
        // The reach is measured from the road's edge: a half width of 4 m catches the point within
        // 10 m of the middle line.
        if (on.distance < best && on.distance < road.halfWidth() + kLineReach) {
            result = {on.point.x, on.point.z};
            best = on.distance;
        }
    }
    // best is still infinite when no road caught the point, and the tiles then get the plain reach
    // of 8 m. Otherwise a tile has to beat the road's value, which for an end is the halved
    // distance.
    if (best > 1e29f) best = kNoRoadReach;
    for (const std::array<float, 4>& tile : w.decorClearances) {
        const float d = std::hypot(tile[0] - point.x, tile[1] - point.y);
        if (d < best) {
            result = {tile[0], tile[1]};
            best = d;
        }
    }
    return result;
}

// The clamp comes after the snap, so a grid point beyond the edge is brought back onto the map and
// may then lie off the grid.
glm::vec2 Game::snapToGrid(const glm::vec2 point) const {
    if (!editor.snapToGrid) return point;
    const glm::vec2 snapped = snappedToGrid(point, editor.snapSpacing);
    return world ? world->terrain.clampToMap(snapped.x, snapped.y, 0.0f) : snapped;
}

//-----------------------------------------------------------------------------
// [SECTION] Road point editing
//-----------------------------------------------------------------------------

bool Game::editRoadPoints(const glm::vec2 point, const bool onGround, const bool ctrl, const bool alt) {
    // Returns true when the press or drag was used up here. A running drag is handled first;
    // otherwise a new press deletes, grabs or adds a point, depending on what lies under it and on
    // the keys.
    EditorState& st = editor;
    if (st.pick.kind != PickKind::Road || !pickValid(st.pick)) return false;
    const size_t index = static_cast<size_t>(st.pick.index);
    RoadPath&    road = world->roads[index];
    std::vector<MapPoint>& points = road.points;
    const MapPoint cursor{point.x, point.y};
    // The grab distance grows with the camera's so that it stays usable from afar: 2.5 m up to a
    // camera distance of 100, 10 m at 400.
    const float    reach = std::max(2.5f, 0.025f * camera.distance);

    if (st.dragPoint >= 0) {
        if (input.mouseHeld[SDL_BUTTON_LEFT] != 0) {
            const size_t k = static_cast<size_t>(st.dragPoint);
            // With the cursor off the ground the point stays where it was, and the drag goes on.
            if (onGround && k < points.size()) {
                // A loop's first and last points are one point.
                if (st.shapeBeforeDrag.isLoop() && (k == 0 || k + 1 == points.size())) {
                    points.front() = cursor;
                    points.back() = cursor;
                } else {
                    points[k] = cursor;
                }
                // The undo step itself was pushed at the press; this flag records that the point
                // has moved. While the button is held only the points change, and the carving
                // waits for the release.
                st.undoTakenThisDrag = true;
            }
            return true;
        }
        if (st.undoTakenThisDrag) {
            // The saved shape tells relayRoad which track to clear, as the road's own points have
            // already changed.
            relayRoad(index, st.shapeBeforeDrag);
        } else {
            // A press without a move leaves nothing behind: a point put in at the press goes out
            // again, and the undo step taken for it is dropped.
            points = st.shapeBeforeDrag.points;
            dropNewestUndo();
        }
        st.dragPoint = -1;
        return true;
    }

    if (!onGround || input.mousePressed[SDL_BUTTON_LEFT] == 0) return false;
    int32_t hit = -1;
    float   best = reach;
    for (size_t i = 0; i < points.size(); ++i) {
        // The strict test below keeps the first of two points in the same place, such as a loop's
        // joined ends.
        const float d = roadPointDistance(points[i], point);
        if (d < best) {
            best = d;
            hit = static_cast<int32_t>(i);
        }
    }
    // Alt takes the point out. The press counts as used even when a toast refuses it, so it does
    // not go on to another action.
    if (hit >= 0 && alt) {
        // With three points one may go, which leaves the two a road needs.
        if (points.size() < 3) {
            showEditorToast(*this, "A road needs at least two points");
        } else if (road.isLoop()) {
            showEditorToast(*this, "A roundabout keeps its points");
        } else {
            // A copy, since road refers to the very element that is changed below and relayRoad
            // needs the old points.
            const RoadPath before = road;
            pushUndo();
            points.erase(points.begin() + hit);
            relayRoad(index, before);
        }
        return true;
    }
    if (hit >= 0) {
        // The undo step and the saved shape are both taken before the first move, so they hold the
        // road as it was.
        pushUndo();
        st.shapeBeforeDrag = road;
        st.dragPoint = hit;
        st.undoTakenThisDrag = false;
        return true;
    }
    if (!ctrl && !alt) {
        // A press beside the line puts a point there and drags it at once.
        if (road.isLoop()) return false;
        const RoadLineHit on = makeRoadLine(road, 4.0f, false).nearestPoint(cursor);
        // Stricter than grabbing a point: at the smallest reach of 2.5 m the press must be within
        // 1.5 m of the line. Written as a negation, the test also refuses a NaN distance.
        if (!(on.distance < 0.6f * reach)) return false;
        pushUndo();
        st.shapeBeforeDrag = road;
        // The new point goes between the two ends of its segment: on segment 2, which joins points
        // 2 and 3, it becomes point 3.
        const size_t at = nearestSegment(points, {on.point.x, on.point.z}) + 1;
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), on.point);
        st.dragPoint = static_cast<int32_t>(at);
        st.undoTakenThisDrag = false;
        return true;
    }
    // Ctrl puts the point at the cursor rather than on the line and lays the road at once, without
    // a drag. Loops take points this way too. A press on an existing point has already been
    // handled above.
    if (ctrl && road.distanceTo(cursor) < road.halfWidth() + 3.0f) {
        const RoadPath before = road;
        pushUndo();
        const size_t at = nearestSegment(points, point) + 1;
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), cursor);
        relayRoad(index, before);
        return true;
    }
    return false;
}

}  // namespace bkn
