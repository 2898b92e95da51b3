// Mirroring the map: one half or quarter copied onto the others, starts and all.
//
// Index of this file:
// [SECTION] Copies and the kept part
// [SECTION] Grids
// [SECTION] Starts and teams
// [SECTION] Lists
// [SECTION] The document
// [SECTION] Game::mirrorMap

#include "editor/tools/mirror_map.h"

#include "base/numbers.h"
#include "editor/tools/status_line_local.h"
#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "base/text.h"

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Copies and the kept part
// ---------------------------------------------------------------------------

glm::vec2 MirrorCopy::point(const glm::vec2 p) const {
    const float halfW = widthMetres * 0.5f, halfD = depthMetres * 0.5f;
    switch (kind) {
    case MirrorKind::EastWest: return {widthMetres - p.x, p.y};
    case MirrorKind::NorthSouth: return {p.x, depthMetres - p.y};
    case MirrorKind::HalfTurn: return {widthMetres - p.x, depthMetres - p.y};
    case MirrorKind::QuarterSouth: return {halfW - (p.y - halfD), halfD + (p.x - halfW)};
    case MirrorKind::QuarterNorth: return {halfW + (p.y - halfD), halfD - (p.x - halfW)};
    }
    return p;
}

float MirrorCopy::heading(const float h) const {
    switch (kind) {
    case MirrorKind::EastWest: return -h;
    case MirrorKind::NorthSouth: return kPi - h;
    case MirrorKind::HalfTurn: return h + kPi;
    case MirrorKind::QuarterSouth: return h - kPi * 0.5f;
    case MirrorKind::QuarterNorth: return h + kPi * 0.5f;
    }
    return h;
}

float MirrorCopy::fieldAngle(const float a) const {
    switch (kind) {
    case MirrorKind::EastWest: return kPi - a;
    case MirrorKind::NorthSouth: return -a;
    case MirrorKind::HalfTurn: return a + kPi;
    case MirrorKind::QuarterSouth: return a + kPi * 0.5f;
    case MirrorKind::QuarterNorth: return a - kPi * 0.5f;
    }
    return a;
}

glm::ivec2 MirrorCopy::sourceVertex(const glm::ivec2 target, const int32_t widthCells, const int32_t depthCells) const {
    const int32_t c = target.x, r = target.y;
    switch (kind) {
    case MirrorKind::EastWest: return {widthCells - c, r};
    case MirrorKind::NorthSouth: return {c, depthCells - r};
    case MirrorKind::HalfTurn: return {widthCells - c, depthCells - r};
    case MirrorKind::QuarterSouth: return {r, widthCells - c};
    case MirrorKind::QuarterNorth: return {depthCells - r, c};
    }
    return target;
}

bool MirrorKeptPart::holds(const glm::vec2 p) const {
    const float halfW = widthMetres * 0.5f, halfD = depthMetres * 0.5f;
    const bool  inX = keepEastSouth ? p.x >= halfW : p.x <= halfW;
    const bool  inZ = keepEastSouth ? p.y >= halfD : p.y <= halfD;
    switch (mode) {
    case 0:
    case 2: return inX;
    case 1: return inZ;
    default: return inX && inZ;
    }
}

std::vector<MirrorCopy> mirrorCopies(const int32_t mode, const float widthMetres, const float depthMetres) {
    using K = MirrorKind;
    std::vector<K> kinds;
    switch (mode) {
    case 0: kinds = {K::EastWest}; break;
    case 1: kinds = {K::NorthSouth}; break;
    case 2: kinds = {K::HalfTurn}; break;
    case 3: kinds = {K::EastWest, K::HalfTurn, K::NorthSouth}; break;
    case 4: kinds = {K::QuarterSouth, K::HalfTurn, K::QuarterNorth}; break;
    default: break;
    }
    std::vector<MirrorCopy> copies;
    for (const K kind : kinds) copies.push_back({kind, widthMetres, depthMetres});
    return copies;
}

namespace {

// Two starts closer than this stand for one: a start on the axis is its own image.
constexpr float kMirrorStartMerge = 30.0f;
// A copied element this close to one already there is that element (a prop on the axis).
constexpr float kMirrorElementMerge = 1.0f;
constexpr int32_t kMirrorMostStarts = 8;
// The map file keeps starts only from two on.
constexpr int32_t kMirrorFewestStarts = 2;

glm::vec2 asVec(const MapPoint p) { return {p.x, p.z}; }
MapPoint  asPoint(const glm::vec2 p) { return {p.x, p.y}; }

// ---------------------------------------------------------------------------
// [SECTION] Grids
// ---------------------------------------------------------------------------

// Every vertex outside the kept part takes the value of the first copy's source that lies
// in it; a grid of another size (an absent paint layer) stays as it is.
template <class T>
void mirrorGrid(std::vector<T>& grid, const int32_t widthCells, const int32_t depthCells, const MirrorKeptPart& kept,
                const std::vector<MirrorCopy>& copies) {
    const size_t columns = static_cast<size_t>(widthCells) + 1;
    if (grid.size() != columns * (static_cast<size_t>(depthCells) + 1)) return;
    const std::vector<T> source = grid;
    const auto at = [](const glm::ivec2 v) { return glm::vec2(2.0f * static_cast<float>(v.x), 2.0f * static_cast<float>(v.y)); };
    for (int32_t r = 0; r <= depthCells; ++r)
        for (int32_t c = 0; c <= widthCells; ++c) {
            if (kept.holds(at({c, r}))) continue;
            for (const MirrorCopy& copy : copies) {
                glm::ivec2 from = copy.sourceVertex({c, r}, widthCells, depthCells);
                from.x = std::clamp(from.x, 0, widthCells);
                from.y = std::clamp(from.y, 0, depthCells);
                if (!kept.holds(at(from))) continue;
                grid[static_cast<size_t>(r) * columns + static_cast<size_t>(c)] =
                    source[static_cast<size_t>(from.y) * columns + static_cast<size_t>(from.x)];
                break;
            }
        }
}

// ---------------------------------------------------------------------------
// [SECTION] Starts and teams
// ---------------------------------------------------------------------------

struct MirrorStarts {
    std::vector<int32_t>   renumber;  // per old start: its new number, -1 when not kept
    std::vector<glm::vec2> starts;    // the new list, kept starts first
    std::string            teams;     // one digit per new start
    int32_t                kept = 0;
    // images[0] is the kept part itself, images[1 + p] copy p: the new start standing for each kept start.
    std::vector<std::vector<int32_t>> images;
};

MirrorStarts mirrorStarts(const std::vector<MapPoint>& old, const MirrorKeptPart& kept,
                          const std::vector<MirrorCopy>& copies) {
    MirrorStarts out;
    for (const MapPoint& p : old) {
        if (!kept.holds(asVec(p))) {
            out.renumber.push_back(-1);
            continue;
        }
        out.renumber.push_back(static_cast<int32_t>(out.starts.size()));
        out.starts.push_back(asVec(p));
    }
    out.kept  = static_cast<int32_t>(out.starts.size());
    out.teams = std::string(static_cast<size_t>(out.kept), '1');
    out.images.emplace_back();
    for (int32_t j = 0; j < out.kept; ++j) out.images[0].push_back(j);
    for (size_t p = 0; p < copies.size(); ++p) {
        std::vector<int32_t> image;
        for (int32_t j = 0; j < out.kept; ++j) {
            const glm::vec2 at = copies[p].point(out.starts[static_cast<size_t>(j)]);
            int32_t         found = -1;
            for (size_t k = 0; k < out.starts.size(); ++k)
                if (glm::length(out.starts[k] - at) < kMirrorStartMerge) found = static_cast<int32_t>(k);
            if (found < 0) {
                found = static_cast<int32_t>(out.starts.size());
                out.starts.push_back(at);
                out.teams.push_back(static_cast<char>('2' + p));
            }
            image.push_back(found);
        }
        out.images.push_back(std::move(image));
    }
    return out;
}

// The kept start nearest to a point (the lower number on a tie).
int32_t nearestKeptStart(const MirrorStarts& starts, const glm::vec2 p) {
    int32_t best = 0;
    float   bestDistance = 0.0f;
    for (int32_t j = 0; j < starts.kept; ++j) {
        const float d = glm::length(starts.starts[static_cast<size_t>(j)] - p);
        if (j == 0 || d < bestDistance) {
            best = j;
            bestDistance = d;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// [SECTION] Lists
// ---------------------------------------------------------------------------

// The reference points of a list so far, bucketed by metre squares so that the
// 1 m test stays quick on maps with many props.
class MirrorNearPoints {
public:
    void add(const glm::vec2 p) { cells[key(cellOf(p.x), cellOf(p.y))].push_back(p); }

    bool anyCloserThan(const glm::vec2 p, const float distance) const {
        const int64_t cx = cellOf(p.x), cz = cellOf(p.y);
        for (int64_t dz = -1; dz <= 1; ++dz)
            for (int64_t dx = -1; dx <= 1; ++dx) {
                const auto it = cells.find(key(cx + dx, cz + dz));
                if (it == cells.end()) continue;
                for (const glm::vec2 q : it->second)
                    if (glm::length(q - p) < distance) return true;
            }
        return false;
    }

private:
    // Cells of the merge distance: anything nearer lies in the 3 x 3 cells round a point.
    static int64_t  cellOf(const float v) { return static_cast<int64_t>(std::floor(v / kMirrorElementMerge)); }
    static uint64_t key(const int64_t x, const int64_t z) {
        return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(z) & 0xFFFFFFFFu);
    }

    std::unordered_map<uint64_t, std::vector<glm::vec2>> cells;
};

// The plain average of a line's or polygon's points; (0, 0) without points.
template <class P>
glm::vec2 averageOf(const std::vector<P>& points) {
    if (points.empty()) return {0.0f, 0.0f};
    glm::vec2 sum{0.0f};
    for (const P& p : points) sum += glm::vec2(p.x, p.z);
    return sum / static_cast<float>(points.size());
}

// Keeps the elements whose reference point lies in the kept part, then appends every
// copy's duplicates of them that do not land on an element already listed.
template <class T, class Reference, class Duplicate>
void mirrorList(std::vector<T>& list, const MirrorKeptPart& kept, const std::vector<MirrorCopy>& copies,
                const Reference& reference, const Duplicate& duplicate) {
    std::erase_if(list, [&](const T& element) { return !kept.holds(reference(element)); });
    const size_t     keptCount = list.size();
    MirrorNearPoints near;
    for (const T& element : list) near.add(reference(element));
    for (size_t p = 0; p < copies.size(); ++p)
        for (size_t i = 0; i < keptCount; ++i) {
            T               copy = duplicate(list[i], copies[p], p);
            const glm::vec2 at   = reference(copy);
            if (near.anyCloserThan(at, kMirrorElementMerge)) continue;
            near.add(at);
            list.push_back(std::move(copy));
        }
}

void transformPoints(std::vector<MapPoint>& points, const MirrorCopy& copy) {
    for (MapPoint& p : points) p = asPoint(copy.point(asVec(p)));
}

template <class T>
void transformPosition(T& element, const MirrorCopy& copy) {
    const glm::vec2 p = copy.point({element.x, element.z});
    element.x = p.x;
    element.z = p.y;
}

template <class T>
glm::vec2 positionOf(const T& element) {
    return {element.x, element.z};
}

// The name of the town or station that copy p lays: " B", " C" or " D" added.
std::string copiedName(const std::string& name, const size_t p) {
    return name + " " + static_cast<char>('B' + p);
}

void mirrorField(MapField& field, const MirrorCopy& copy) {
    transformPosition(field, copy);
    field.angle = copy.fieldAngle(field.angle);
    if (copy.mirrored()) std::swap(field.trackOneSide, field.trackOtherSide);
    if (field.cut[2] > field.cut[0]) {
        const glm::vec2 a = copy.point({field.cut[0], field.cut[1]});
        const glm::vec2 b = copy.point({field.cut[2], field.cut[3]});
        field.cut[0] = std::min(a.x, b.x);
        field.cut[1] = std::min(a.y, b.y);
        field.cut[2] = std::max(a.x, b.x);
        field.cut[3] = std::max(a.y, b.y);
    }
    transformPoints(field.shape, copy);
}

void mirrorLists(MapDef& map, const MirrorKeptPart& kept, const std::vector<MirrorCopy>& copies,
                 const MirrorStarts& starts) {
    const auto position = [](const auto& e) { return positionOf(e); };
    const auto moved = [](auto e, const MirrorCopy& copy, size_t) {
        transformPosition(e, copy);
        return e;
    };
    const auto placed = [](MapObject o, const MirrorCopy& copy, size_t) {
        transformPosition(o, copy);
        o.yaw = copy.heading(o.yaw);
        o.tag.clear();
        return o;
    };
    const auto named = [](auto e, const MirrorCopy& copy, const size_t p) {
        transformPosition(e, copy);
        e.name = copiedName(e.name, p);
        return e;
    };

    mirrorList(map.caches, kept, copies, position, moved);
    mirrorList(map.buildings, kept, copies, position, placed);
    mirrorList(map.decor, kept, copies, position, placed);
    mirrorList(map.roads, kept, copies, position, placed);
    mirrorList(map.units, kept, copies, position, [&](MapUnit u, const MirrorCopy& copy, const size_t p) {
        transformPosition(u, copy);
        u.heading = copy.heading(u.heading);
        u.tag.clear();
        if (u.player >= 0) u.player = starts.images[p + 1][static_cast<size_t>(u.player)];
        return u;
    });
    mirrorList(map.towns, kept, copies, position, named);
    mirrorList(map.stations, kept, copies, position, named);
    mirrorList(map.roadPaths, kept, copies, [](const RoadPath& r) { return averageOf(r.points); },
               [](RoadPath r, const MirrorCopy& copy, size_t) {
                   transformPoints(r.points, copy);
                   return r;
               });
    mirrorList(map.farms, kept, copies, [](const MapFarm& f) { return averageOf(f.outline); },
               [](MapFarm f, const MirrorCopy& copy, size_t) {
                   transformPoints(f.outline, copy);
                   return f;
               });
    mirrorList(map.fields, kept, copies, position, [](MapField f, const MirrorCopy& copy, size_t) {
        mirrorField(f, copy);
        return f;
    });
    mirrorList(map.cities, kept, copies, position, [](MapCity c, const MirrorCopy& copy, size_t) {
        transformPosition(c, copy);
        c.heading = copy.heading(c.heading);
        return c;
    });
    mirrorList(map.lots, kept, copies, position, [](MapLot l, const MirrorCopy& copy, size_t) {
        transformPosition(l, copy);
        if (copy.mirrored()) std::swap(l.right, l.left);
        return l;
    });
    mirrorList(map.areas, kept, copies, [](const MapArea& a) { return averageOf(a.points); },
               [](MapArea a, const MirrorCopy& copy, size_t) {
                   transformPoints(a.points, copy);
                   return a;
               });
    mirrorList(map.boundaries, kept, copies, [](const MapBoundary& b) { return averageOf(b.points); },
               [](MapBoundary b, const MirrorCopy& copy, size_t) {
                   transformPoints(b.points, copy);
                   return b;
               });
    mirrorList(map.powerLines, kept, copies, [](const MapPowerLine& l) { return averageOf(l.points); },
               [](MapPowerLine l, const MirrorCopy& copy, size_t) {
                   transformPoints(l.points, copy);
                   return l;
               });
    mirrorList(map.ambiences, kept, copies, position, moved);
    mirrorList(map.lakes, kept, copies, position, moved);
    mirrorList(map.rivers, kept, copies, [](const RiverDef& r) { return averageOf(r.points); },
               [](RiverDef r, const MirrorCopy& copy, size_t) {
                   // Levels stay with their points: the river still runs downhill the same way.
                   for (RiverPoint& p : r.points) {
                       const glm::vec2 at = copy.point({p.x, p.z});
                       p.x = at.x;
                       p.z = at.y;
                   }
                   return r;
               });
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The document
// ---------------------------------------------------------------------------

bool mirrorMapDef(MapDef& map, const int32_t mode, const bool keepEastSouth, std::string& message) {
    message.clear();
    // Another mode would keep one part and lay nothing over the rest.
    if (mode < 0 || mode > 4) return false;
    const int32_t widthCells = map.widthCells;
    const int32_t depthCells = map.depthCells > 0 ? map.depthCells : map.widthCells;
    const auto [widthMetres, depthMetres] = map.extent();
    if (mode == 4 && widthCells != depthCells) {
        message = "Turning a quarter at a time needs a square map";
        return false;
    }
    const std::vector<MirrorCopy> copies = mirrorCopies(mode, widthMetres, depthMetres);
    const MirrorKeptPart          kept{mode, keepEastSouth, widthMetres, depthMetres};

    // Every refusal comes from the starts, so it is settled before anything changes.
    const MirrorStarts starts = mirrorStarts(map.starts, kept, copies);
    if (starts.kept == 0) {
        message = "No start in the part that's kept: put one there first";
        return false;
    }
    const int32_t count = static_cast<int32_t>(starts.starts.size());
    if (count > kMirrorMostStarts) {
        message = "That would make " + std::to_string(count) + " starts (8 at most): keep fewer in the part that's copied";
        return false;
    }
    // A lone start on the axis is its own image; one start is no map the file can keep.
    if (count < kMirrorFewestStarts) {
        message = "That would leave 1 start (2 at least): move one away from the middle";
        return false;
    }

    mirrorGrid(map.heights, widthCells, depthCells, kept, copies);
    for (std::vector<uint32_t>* layer : {&map.paint1, &map.paint2, &map.paint3})
        mirrorGrid(*layer, widthCells, depthCells, kept, copies);

    const int32_t oldStarts = static_cast<int32_t>(map.starts.size());
    for (MapUnit& u : map.units) {
        const glm::vec2 at = positionOf(u);
        if (u.player < 0 || !kept.holds(at)) continue;
        const int32_t renumbered = u.player < oldStarts ? starts.renumber[static_cast<size_t>(u.player)] : -1;
        u.player = renumbered >= 0 ? renumbered : nearestKeptStart(starts, at);
    }
    mirrorLists(map, kept, copies, starts);

    map.starts.clear();
    for (const glm::vec2 p : starts.starts) map.starts.push_back(asPoint(p));
    map.players = count;
    map.teams   = starts.teams;
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Game::mirrorMap
// ---------------------------------------------------------------------------

bool Game::mirrorMap(const int32_t mode, const bool keepEastSouth) {
    if (!world) return false;
    MapDef      doc = captureEditorDoc();
    std::string message;
    if (!mirrorMapDef(doc, mode, keepEastSouth, message)) {
        if (!message.empty()) showEditorToast(*this, message);
        return false;
    }
    pushUndo();
    // The document keeps the map's own settings; the rebuilt world keeps the rest.
    editor.doc.teams = doc.teams;
    // Unit lines of seats beyond the old world were taken into the mirror: none is left
    // for the capture to bring back.
    editor.doc.units = doc.units;

    editor.groupPicked.clear();
    editor.picks.clear();
    loadEditorDocKeepingView(doc);

    editor.changed = true;
    showEditorToast(*this, "Mirrored: " + countOf(doc.starts.size(), "start", "starts") + ", teams " + doc.teams +
                               " (Ctrl+Z puts it back)");
    return true;
}

}  // namespace bkn
