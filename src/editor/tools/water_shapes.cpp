// Water and ground shapes: lakes, rivers, the water level, harbour walls and ramps.
//
// Index
// [SECTION] Vertex spans and line geometry
// [SECTION] Lakes
// [SECTION] Rivers
// [SECTION] Water level
// [SECTION] Harbour walls
// [SECTION] Ramps

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/polyline.h"
#include "editor/tools/drawn_shapes.h"
#include "editor/tools/ground_levelling.h"
#include "editor/tools/status_line_local.h"
#include "terrain/lakes.h"
#include "terrain/rivers.h"

namespace bkn {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Vertex spans and line geometry
//-----------------------------------------------------------------------------

// The sea's surface: ground below it is under the sea.
constexpr float kSeaLevel = kNoWaterLevel;

// Grid lines first..last (inclusive) that a box covers along one axis: the lower
// corner truncated, the upper one truncated plus one, both held to 0..cells. Held
// as doubles before the cast, so a box far off the map (or NaN) stays on the grid.
struct WaterVertexSpan {
    int32_t first = 0;
    int32_t last = -1;
};

int32_t heldGridLine(const double value, const int32_t cells) {
    if (!(value > 0.0)) return 0;
    return value < double(cells) ? static_cast<int32_t>(value) : cells;
}

WaterVertexSpan waterSpanOf(const float low, const float high, const float cellSize, const int32_t cells) {
    const double c = cellSize;
    return {heldGridLine(std::trunc(double(low) / c), cells), heldGridLine(std::trunc(double(high) / c) + 1.0, cells)};
}

// A world point of vertex (col, row).
glm::vec2 waterVertexPoint(const Terrain& terrain, const int32_t col, const int32_t row) {
    return {static_cast<float>(col) * terrain.cellSize, static_cast<float>(row) * terrain.cellSize};
}

// The box grown to hold every vertex in the list with spare metres round each.
void growByVertices(WorldRect& box, const Terrain& terrain, const std::vector<VertexCoord>& vertices,
                    const float spare) {
    for (const VertexCoord& v : vertices) {
        const glm::vec2 p = waterVertexPoint(terrain, v.col, v.row);
        box.add({p.x - spare, p.y - spare, p.x + spare, p.y + spare});
    }
}

WorldRect boxAround(const glm::vec2 point, const float reach) {
    return {point.x - reach, point.y - reach, point.x + reach, point.y + reach};
}

std::vector<MapPoint> toMapPoints(const std::vector<glm::vec2>& points) {
    std::vector<MapPoint> out;
    out.reserve(points.size());
    for (const glm::vec2 p : points) out.push_back({p.x, p.y});
    return out;
}

// The unit normal (-dz, dx) of a direction; dx is nudged so that a zero direction still has one.
glm::vec2 lineNormal(const float dx, const float dz) {
    const float x = dx + 1e-6f;
    const float length = std::sqrt(x * x + dz * dz);
    return {-dz / length, x / length};
}

// Distance from a point to the nearest segment of a line and the side it lies on
// (+1 on the side of the segment's normal (-dz, dx), else -1); the first of equally near keeps its side.
struct LineFoot {
    float distance = 1e30f;
    float side = 1.0f;
};

LineFoot footOnLine(const std::vector<MapPoint>& line, const glm::vec2 p) {
    LineFoot best;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const float ex = line[i + 1].x - line[i].x, ez = line[i + 1].z - line[i].z;
        const float rx = p.x - line[i].x, rz = p.y - line[i].z;
        const float t = std::clamp((rx * ex + rz * ez) / std::max(0.0001f, ex * ex + ez * ez), 0.0f, 1.0f);
        const float d = std::hypot(rx - t * ex, rz - t * ez);
        if (d < best.distance) best = {d, -ez * rx + ex * rz >= 0.0f ? 1.0f : -1.0f};
    }
    return best;
}

const char* plural(const int32_t count, const char* one, const char* more) { return count == 1 ? one : more; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Lakes
//-----------------------------------------------------------------------------

namespace {

// What a lake's edit rebuilds: round the click, and every vertex the lake floods.
constexpr float kLakeRebuildReach = 50.0f;
constexpr float kLakeVertexSpare = 4.0f;
// A new lake stands at least this far below the rim, and this far above the ground and the water there.
constexpr float kLakeLeastBelowRim = 0.05f;
constexpr float kLakeLeastDepth = 0.2f;
constexpr float kLakeLeastRise = 0.05f;

void addLake(Game& game, const glm::vec2 point) {
    MatchWorld&    w = *game.world;
    Terrain&       t = w.terrain;
    const float    ground = t.groundHeightAt(point.x, point.y);
    const float    below = std::max(kLakeLeastBelowRim, game.editor.lakeBelowRim);
    const float    level = fillLake(t, {point.x, point.y}) - below;
    if (!(ground + kLakeLeastDepth < level)) {
        showEditorToast(game,
                        "Not in a hollow deep enough to hold water there: dig one first (Raise with Shift), or lower "
                        "Below the rim");
        return;
    }
    if (!(t.waterLevelAt(point.x, point.y) + kLakeLeastRise < level)) {
        showEditorToast(game, "That would stand no higher than the water already there");
        return;
    }
    game.pushUndo();
    w.lakes.push_back({point.x, point.y, level});
    t.rebuildWaterLevels(w.rivers, w.lakes);
    WorldRect box = boxAround(point, kLakeRebuildReach);
    growByVertices(box, t, lakeVertices(t, w.lakes.back()), kLakeVertexSpare);
    game.rebuildAfterEdit(true, &box);
    char text[96];
    std::snprintf(text, sizeof(text), "Lake at %.1f m, %.1f m deep there (Ctrl+Z takes it away)",
                  static_cast<double>(level), static_cast<double>(level - ground));
    showEditorToast(game, text);
}

void removeLake(Game& game, const glm::vec2 point) {
    MatchWorld&   w = *game.world;
    Terrain&      t = w.terrain;
    // 64-bit, so that the differences below cannot overflow for a point far off the map.
    const int64_t col = roundToInt(point.x / t.cellSize);
    const int64_t row = roundToInt(point.y / t.cellSize);
    for (size_t i = 0; i < w.lakes.size(); ++i) {
        const std::vector<VertexCoord> flooded = lakeVertices(t, w.lakes[i]);
        const bool near = std::any_of(flooded.begin(), flooded.end(), [&](const VertexCoord& v) {
            return std::abs(v.col - col) <= 1 && std::abs(v.row - row) <= 1;
        });
        if (!near) continue;
        game.pushUndo();
        WorldRect box = boxAround(point, kLakeRebuildReach);
        growByVertices(box, t, flooded, kLakeVertexSpare);
        w.lakes.erase(w.lakes.begin() + static_cast<std::ptrdiff_t>(i));
        t.rebuildWaterLevels(w.rivers, w.lakes);
        game.rebuildAfterEdit(true, &box);
        showEditorToast(game, "Lake taken away (Ctrl+Z puts it back)");
        return;
    }
    showEditorToast(game, "No lake there");
}

}  // namespace

void Game::editLake(const glm::vec2 point, const bool remove) {
    if (!world) return;
    if (remove) removeLake(*this, point);
    else addLake(*this, point);
}

//-----------------------------------------------------------------------------
// [SECTION] Rivers
//-----------------------------------------------------------------------------

namespace {

// Roads are looked at this often along their line for a crossing.
constexpr float kBridgeSampleStep = 4.0f;

bool insideBox(const WorldRect& box, const MapPoint p) {
    return p.x >= box.minX && p.x <= box.maxX && p.z >= box.minZ && p.z <= box.maxZ;
}

// Roads that the river crosses are laid again, bridged where they run over its water;
// the number that now have bridges.
int32_t bridgeCrossedRoads(MatchWorld& w, const RiverDef& river, const WorldRect& channel) {
    std::vector<MapPoint> line;
    line.reserve(river.points.size());
    for (const RiverPoint& p : river.points) line.push_back({p.x, p.z});
    const float half = river.width * 0.5f;
    int32_t bridged = 0;
    for (RoadPath& road : w.roads) {
        const std::vector<MapPoint> samples = resamplePolyline(road.points, kBridgeSampleStep);
        const bool crossed = std::any_of(samples.begin(), samples.end(), [&](const MapPoint p) {
            return insideBox(channel, p) && distanceToPolyline(line, {p.x, p.z}) < half;
        });
        if (!crossed) continue;
        road.spans.clear();
        w.terrain.carveRoad(road, true);
        if (!road.spans.empty()) ++bridged;
    }
    return bridged;
}

}  // namespace

void Game::layRiver(const std::vector<glm::vec2>& points) {
    if (!world) return;
    MatchWorld& w = *world;
    const EditorState& st = editor;
    RiverDef river;
    bkn::layRiver(river, w.terrain, toMapPoints(points), std::max(2.0f, st.riverWidth), st.riverWaterfalls);
    if (river.points.size() < 2) return;
    const WorldRect channel = carveRiverChannel(w.terrain, river, st.riverDepth, st.riverBanks);
    w.rivers.push_back(river);
    w.terrain.rebuildWaterLevels(w.rivers, w.lakes);
    const int32_t bridged = bridgeCrossedRoads(w, river, channel);
    rebuildAfterEdit(true, &channel);

    const float   fall = river.points.front().level - river.points.back().level;
    const int32_t falls = static_cast<int32_t>(findWaterfalls(river).size());
    const std::string fallsText =
        falls > 0 ? ", " + std::to_string(falls) + plural(falls, " waterfall", " waterfalls") : std::string();
    const std::string bridgedCount = bridged > 0 ? ", " + std::to_string(bridged) : std::string();
    const char*       bridgedText = bridged > 0 ? plural(bridged, " road bridged", " roads bridged") : "";
    char text[160];
    std::snprintf(text, sizeof(text), "River laid, falling %.1f m%s%s%s (Ctrl+Z takes it away)",
                  static_cast<double>(fall), fallsText.c_str(), bridgedCount.c_str(), bridgedText);
    showEditorToast(*this, text);
}

//-----------------------------------------------------------------------------
// [SECTION] Water level
//-----------------------------------------------------------------------------

void Game::shiftWaterLevel(const float step) {
    // A step that is not a number would carry into every height of the map.
    if (!world || !std::isfinite(step)) return;
    pushUndo();
    MapDef doc = captureEditorDoc();
    // The water rises by everything else sinking.
    for (float& h : doc.heights) h -= step;
    for (RoadPath& road : doc.roadPaths)
        for (SpanProfile& span : road.spans) {
            span.deckFrom -= step;
            span.deckTo -= step;
            if (!span.extended) continue;
            span.authoredDeckFrom -= step;
            span.authoredDeckTo -= step;
        }
    for (RiverDef& river : doc.rivers)
        for (RiverPoint& p : river.points) p.level = std::max(kSeaLevel, p.level - step);
    for (MapLake& lake : doc.lakes) lake.level -= step;
    std::erase_if(doc.lakes, [](const MapLake& lake) { return lake.level <= kSeaLevel; });

    loadEditorDocKeepingView(doc);

    editor.changed = true;
    char text[64];
    std::snprintf(text, sizeof(text), "Water %s %.1f m (Ctrl+Z puts it back)", step > 0.0f ? "raised" : "lowered",
                  static_cast<double>(std::fabs(step)));
    showEditorToast(*this, text);
}

//-----------------------------------------------------------------------------
// [SECTION] Harbour walls
//-----------------------------------------------------------------------------

namespace {

// The wall face drops from the deck to the berth's bed over this many metres.
constexpr float kWallFace = 1.5f;
// What the box holds beyond the deck, the face and the berth.
constexpr float kHarbourBoxSpare = 2.0f;
// The wall lines stand this far inside the deck's edge (a sea wall: landward of the line).
constexpr float kWallLineInset = 0.6f;
// Paint channels: the deck is bare rock; no woods, cover or thicket grow on it.
constexpr int32_t kRockPaint = 6;
constexpr int32_t kClearedPaints[] = {2, 4, 5};

struct HarbourShape {
    bool  mole = false;
    float width = 0.0f;     // deck reach from the line on the wall side
    float berth = 0.0f;     // dredged width beyond the face; 0 without dredging
    float deck = 0.0f;      // deck height
    float bed = 0.0f;       // berth's bed height
    float landward = 1.0f;  // side of the line's normal that a sea wall raises
};

HarbourShape harbourShapeOf(const EditorState& st) {
    HarbourShape s;
    s.mole = st.harbourStyle == 0;
    s.width = std::max(4.0f, st.harbourWidth);
    if (s.mole) s.width *= 0.5f;
    s.berth = st.harbourDredge ? std::max(0.0f, st.harbourBerth) : 0.0f;
    s.deck = std::clamp(std::max(0.3f, st.harbourHeight), 0.3f, 6.0f) + kSeaLevel;
    s.bed = kSeaLevel - std::clamp(std::max(0.5f, st.harbourBerthDepth), 0.5f, 15.0f);
    return s;
}

// The side of the first segment whose top surface stands higher within 16 m.
float landwardSide(const Terrain& t, const MapPoint p0, const MapPoint p1) {
    const glm::vec2 n = lineNormal(p1.x - p0.x, p1.z - p0.z);
    const glm::vec2 mid{(p0.x + p1.x) * 0.5f, (p0.z + p1.z) * 0.5f};
    float plus = 0.0f, minus = 0.0f;
    for (const float k : {4.0f, 8.0f, 12.0f, 16.0f}) {
        plus += t.heightAt(mid.x + k * n.x, mid.y + k * n.y);
        minus += t.heightAt(mid.x - k * n.x, mid.y - k * n.y);
    }
    return plus < minus ? -1.0f : 1.0f;
}

void setPaintIfChanged(Terrain& t, const int32_t col, const int32_t row, const int32_t channel,
                       const uint8_t value) {
    if (t.paintAt(col, row, channel) != value) t.setPaint(col, row, channel, value);
}

// The new height of a vertex at distance d on the given side; none when it stays.
std::optional<float> harbourHeight(const HarbourShape& s, const float ground, const float d, const bool wallPart) {
    if (wallPart && d <= s.width) return std::max(s.deck, ground);
    // Only water is dredged: dry ground is never dug.
    if (!(s.berth > 0.0f) || !(ground < kSeaLevel)) return std::nullopt;
    const auto face = [&s](const float across) { return s.deck + (s.bed - s.deck) * across / kWallFace; };
    if (!wallPart && d <= kWallFace) return face(d);
    if (wallPart && d <= s.width + kWallFace) return face(d - s.width);
    if (d <= (wallPart ? s.width : 0.0f) + kWallFace + s.berth) return std::min(s.bed, ground);
    return std::nullopt;
}

// The drawn points moved by offset along the line's normal at each point.
std::vector<MapPoint> offsetLine(const std::vector<MapPoint>& line, const float offset) {
    std::vector<MapPoint> out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const MapPoint prev = line[i > 0 ? i - 1 : i];
        const MapPoint next = line[i + 1 < line.size() ? i + 1 : i];
        const glm::vec2 n = lineNormal(next.x - prev.x, next.z - prev.z);
        out.push_back({line[i].x + n.x * offset, line[i].z + n.y * offset});
    }
    return out;
}

}  // namespace

void Game::buildHarbourWall(const std::vector<glm::vec2>& points) {
    if (!world || points.size() < 2 || !hasGrid(world->terrain)) return;
    MatchWorld&                 w = *world;
    Terrain&                    t = w.terrain;
    const std::vector<MapPoint> line = toMapPoints(points);
    HarbourShape                s = harbourShapeOf(editor);
    if (!s.mole) s.landward = landwardSide(t, line[0], line[1]);

    const WorldRect box = polylineBounds(line, s.width + kWallFace + s.berth + kHarbourBoxSpare);
    const WaterVertexSpan cols = waterSpanOf(box.minX, box.maxX, t.cellSize, t.width);
    const WaterVertexSpan rows = waterSpanOf(box.minZ, box.maxZ, t.cellSize, t.depth);
    for (int32_t row = rows.first; row <= rows.last; ++row)
        for (int32_t col = cols.first; col <= cols.last; ++col) {
            const LineFoot foot = footOnLine(line, waterVertexPoint(t, col, row));
            const bool     wallPart = s.mole || foot.side == s.landward;
            const float    ground = t.groundVertexHeight(col, row);
            const std::optional<float> height = harbourHeight(s, ground, foot.distance, wallPart);
            if (!height) continue;
            if (wallPart && foot.distance <= s.width) {
                setPaintIfChanged(t, col, row, kRockPaint, 255);
                for (const int32_t channel : kClearedPaints) setPaintIfChanged(t, col, row, channel, 0);
            }
            setLevelledHeight(t, col, row, *height);
        }

    const float wallHeight = editor.harbourParapet ? 0.9f : 0.2f;
    const auto  addWallLine = [&](const float offset) {
        w.boundaries.push_back(
            {.kind = BoundaryKind::SeaWall, .height = wallHeight, .points = offsetLine(line, offset), .skip = {}});
    };
    if (s.mole) {
        addWallLine(-(s.width - kWallLineInset));
        addWallLine(s.width - kWallLineInset);
    } else {
        addWallLine(s.landward * kWallLineInset);
    }
    buildTownMeshes(-1, -1);
    rebuildAfterEdit(true, &box);
    showEditorToast(*this, "Harbour wall built (Ctrl+Z takes it away)");
}

//-----------------------------------------------------------------------------
// [SECTION] Ramps
//-----------------------------------------------------------------------------

namespace {

// Tanks and trucks climb up to this slope (about 31 degrees).
constexpr float kClimbableSlope = 0.6f;

}  // namespace

void Game::buildRamp(const glm::vec2 from, const glm::vec2 to) {
    if (!world || !hasGrid(world->terrain)) return;
    Terrain&    t = world->terrain;
    const float hA = t.groundHeightAt(from.x, from.y);
    const float hB = t.groundHeightAt(to.x, to.y);
    const float half = std::max(1.0f, editor.rampWidth * 0.5f);
    const float side = std::max(1.0f, editor.rampSides);
    const float reach = half + side;
    const glm::vec2 along = to - from;
    const float length = std::max(0.01f, std::hypot(along.x, along.y));

    const WorldRect box{std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach,
                        std::max(from.x, to.x) + reach, std::max(from.y, to.y) + reach};
    // Only the grid's own vertices: a ramp at or beyond a corner of the map touches what lies inside it.
    const WaterVertexSpan cols = waterSpanOf(box.minX, box.maxX, t.cellSize, t.width);
    const WaterVertexSpan rows = waterSpanOf(box.minZ, box.maxZ, t.cellSize, t.depth);
    const float beyondEnds = side / length;
    for (int32_t row = rows.first; row <= rows.last; ++row)
        for (int32_t col = cols.first; col <= cols.last; ++col) {
            const glm::vec2 p = waterVertexPoint(t, col, row);
            const float     tRaw = ((p.x - from.x) * along.x + (p.y - from.y) * along.y) / (length * length);
            if (tRaw < -beyondEnds || tRaw > 1.0f + beyondEnds) continue;
            const float     at = std::clamp(tRaw, 0.0f, 1.0f);
            const glm::vec2 centre = from + at * along;
            const float     d = std::hypot(p.x - centre.x, p.y - centre.y);
            if (!(d <= reach)) continue;
            const float pBlend = std::clamp((d - half) / side, 0.0f, 1.0f);
            const float q = pBlend * pBlend * (3.0f - 2.0f * pBlend);
            const float old = t.groundVertexHeight(col, row);
            setLevelledHeight(t, col, row, old * q + (hA + at * (hB - hA)) * (1.0f - q));
        }
    rebuildAfterEdit(true, &box);

    const float rise = hB - hA;
    const float slope = std::fabs(rise) / length;
    const double degrees = std::atan(static_cast<double>(slope)) * 180.0 / 3.14159265358979323846;
    char text[128];
    std::snprintf(text, sizeof(text), "Ramp %.0f m long, %+.1f m: %.0f %% (%.0f degrees)%s", static_cast<double>(length),
                  static_cast<double>(rise), static_cast<double>(slope * 100.0f), degrees,
                  slope > kClimbableSlope ? ", too steep for tanks: make it longer" : ", tanks can climb it");
    showEditorToast(*this, text);
}

}  // namespace bkn
