// The Scatter tool: ticked props sprinkled under the brush, or cleared with Shift.
//
// [SECTION] Random numbers and the circle
// [SECTION] Scatter and clear

#include "editor/tools/scatter_tool.h"

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/model_def.h"
#include "editor/tools/status_line_local.h"
#include "editor/tools/tools_table.h"
#include "sim/town_records.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Random numbers and the circle
//-----------------------------------------------------------------------------

float nextScatterDraw(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state & 0xFFFFFFu) / 16777215.0f;
}

namespace {

// Squared distances: the same strict test as the distance, without a root per prop.
// Nothing lies within a radius of 0 or less.
bool withinRadius(const MapObject& prop, const glm::vec2 centre, const float radius) {
    if (!(radius > 0.0f)) return false;
    const float dx = prop.x - centre.x, dz = prop.z - centre.y;
    return dx * dx + dz * dz < radius * radius;
}

}  // namespace

std::vector<MapObject>::iterator removePropsInCircle(std::vector<MapObject>& props, const MatchWorld& world,
                                                     const glm::vec2 centre, const float radius) {
    return std::stable_partition(props.begin(), props.end(), [&](const MapObject& prop) {
        return !withinRadius(prop, centre, radius) || world.isRoadTileProp(prop);
    });
}

//-----------------------------------------------------------------------------
// [SECTION] Scatter and clear
//-----------------------------------------------------------------------------

namespace {

constexpr float   kEdgeMargin       = 4.0f;   // m: candidates stay this far inside the map
constexpr float   kLowestGround     = -0.9f;  // m: a little above the sea, so nothing stands in the surf
constexpr float   kFlattestSlope    = 0.75f;  // normal's upward component: steeper ground takes nothing
constexpr float   kMostTrack        = 0.2f;   // Track paint above this is a path, left clear
constexpr int32_t kTrackPaint       = 0;
constexpr int32_t kMostPerCall      = 40;     // a held stroke tops up a little every call
constexpr int32_t kAttemptsPerCall  = 200;
constexpr double  kSquareMetresPerHa = 10000.0;

// The props of the Prop tool's list that are ticked, in list order.
std::vector<const ModelDef*> tickedProps(Game& game) {
    EditorState& st = game.editor;
    const std::vector<const ModelDef*>& props = placingToolLists(st, game.world->rules).props;
    std::vector<const ModelDef*>        ticked;
    const size_t                        walk = std::min(props.size(), st.scatterTicked.size());
    for (size_t i = 0; i < walk; ++i)
        if (st.scatterTicked[i] && props[i] != nullptr) ticked.push_back(props[i]);
    return ticked;
}

// How many more props the circle takes: the density's share of it less what stands there, at
// least one for an empty circle, at most kMostPerCall.
int64_t propsWanted(const std::vector<MapObject>& props, const glm::vec2 centre, const float radius,
                    const float density) {
    const int64_t inside = std::count_if(props.begin(), props.end(),
                                         [&](const MapObject& prop) { return withinRadius(prop, centre, radius); });
    const double r      = static_cast<double>(radius);
    const double share  = static_cast<double>(kPi) * r * r * static_cast<double>(density) / kSquareMetresPerHa;
    // A typed density or radius can be anything: hold the share before it becomes an integer.
    const double held   = std::isfinite(share) ? std::clamp(share, 0.0, 1e9) : 0.0;
    const int64_t target = static_cast<int64_t>(std::round(held));
    return std::min<int64_t>(std::max<int64_t>(1, target) - inside, kMostPerCall);
}

// Ground a scattered prop may not stand on: water, steep ground, decks, tracks,
// occupied cells and town buildings.
bool refusedGround(const MatchWorld& w, const CityState* city, const glm::vec2 at) {
    const Terrain& t = w.terrain;
    if (t.groundHeightAt(at.x, at.y) < kLowestGround) return true;
    if (t.normalAt(at.x, at.y).y < kFlattestSlope) return true;
    if (t.isOnDeck(at.x, at.y)) return true;
    if (!t.paintLayers[0].empty() && t.paintWeightAt(at.x, at.y, kTrackPaint) > kMostTrack) return true;
    const NavGrid& nav  = w.navGrid;
    const NavCell  cell = nav.cellOf(at);
    if (nav.inGrid(cell.col, cell.row)) {
        const size_t index =
            static_cast<size_t>(cell.col) + static_cast<size_t>(cell.row) * static_cast<size_t>(nav.width);
        if (index < nav.occupancy.size() && nav.occupancy[index] > 0) return true;
    }
    return city != nullptr && city->buildingAt(at.x, at.y) >= 0;
}

void clearCircle(Game& game, const glm::vec2 centre, const float radius) {
    std::vector<MapObject>& props  = game.world->decorProps;
    const size_t            before = props.size();
    props.erase(removePropsInCircle(props, *game.world, centre, radius), props.end());
    if (props.size() == before) return;
    game.editor.pick = Pick{};
    game.rebuildScenery();
}

}  // namespace

void Game::scatterProps(const glm::vec2 point, const bool clear) {
    if (!world || !std::isfinite(point.x) || !std::isfinite(point.y)) return;
    EditorState& st     = editor;
    const float  radius = st.brushRadius;
    if (clear) {
        clearCircle(*this, point, radius);
        return;
    }
    const std::vector<const ModelDef*> ticked = tickedProps(*this);
    if (ticked.empty()) {
        showEditorToast(*this, "Tick some props to scatter first");
        return;
    }
    MatchWorld&             w     = *world;
    std::vector<MapObject>& props = w.decorProps;
    const int64_t           want  = propsWanted(props, point, radius, st.scatterDensity);
    if (want <= 0) return;

    // Every candidate lies in the brush's box held into the map, so only the props
    // within the spacing of that box can stand too close to one.
    const float     spacing = st.scatterSpacing;
    const glm::vec2 low     = w.terrain.clampToMap(point.x - radius, point.y - radius, kEdgeMargin);
    const glm::vec2 high    = w.terrain.clampToMap(point.x + radius, point.y + radius, kEdgeMargin);
    std::vector<size_t> near;
    for (size_t i = 0; i < props.size(); ++i) {
        const MapObject& prop = props[i];
        if (prop.x >= low.x - spacing && prop.x <= high.x + spacing && prop.z >= low.y - spacing &&
            prop.z <= high.y + spacing)
            near.push_back(i);
    }

    const CityState* city   = w.registry.ctx().find<CityState>();
    const size_t     count  = ticked.size();
    int64_t          placed = 0;
    for (int32_t attempt = 0; attempt < kAttemptsPerCall && placed < want; ++attempt) {
        const float     angle    = kTwoPi * nextScatterDraw(st.scatterRandom);
        const float     distance = radius * std::sqrt(nextScatterDraw(st.scatterRandom));
        const glm::vec2 raw      = point + distance * glm::vec2(detCos(angle), detSin(angle));
        const glm::vec2 at       = w.terrain.clampToMap(raw.x, raw.y, kEdgeMargin);
        if (refusedGround(w, city, at)) continue;
        const bool crowded = std::any_of(near.begin(), near.end(), [&](const size_t i) {
            return withinRadius(props[i], at, spacing);
        });
        if (crowded) continue;
        const size_t model = static_cast<size_t>(nextScatterDraw(st.scatterRandom) * static_cast<float>(count)) % count;
        const float  yaw   = kTwoPi * nextScatterDraw(st.scatterRandom);
        const float  u     = nextScatterDraw(st.scatterRandom);
        props.push_back({.id    = ticked[model]->id,
                         .x     = at.x,
                         .z     = at.y,
                         .yaw   = yaw,
                         .pitch = 0.0f,
                         .lift  = 0.0f,
                         .scale = (1.0f - u) * st.scatterSizeMin + u * st.scatterSizeMax});
        near.push_back(props.size() - 1);
        ++placed;
    }
    if (placed > 0) rebuildScenery();
}

}  // namespace bkn
