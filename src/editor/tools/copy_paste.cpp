// Copy and paste of map regions: the ground, its paint and everything on it.
//
// [SECTION] Copy
// [SECTION] Paste: ground and paint
// [SECTION] Paste: things
// [SECTION] Paste

#include "editor/tools/status_line_local.h"
#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace bkn {

namespace {

// A map document's grid is 2 m a cell.
constexpr float kDocCell = 2.0f;
// Shorter spans than this many cells copy nothing (three cells or fewer).
constexpr int32_t kMinCopyCells = 4;
// The pasted ground fades into the old over this many metres from its edge.
constexpr float kBlendMetres = 6.0f;
// A quarter turn, as the headings are stored.
constexpr float kQuarterTurn = 1.5707964f;

//-----------------------------------------------------------------------------
// [SECTION] Copy
//-----------------------------------------------------------------------------

// The box of a copy in metres, both ends included.
struct CopyBounds {
    glm::vec2 low{0.0f};
    glm::vec2 high{0.0f};

    bool holds(const float x, const float z) const { return x >= low.x && x <= high.x && z >= low.y && z <= high.y; }
    bool holds(const MapPoint& p) const { return holds(p.x, p.z); }
    bool holdsAll(const std::vector<MapPoint>& points) const {
        return std::all_of(points.begin(), points.end(), [this](const MapPoint& p) { return holds(p); });
    }
};

// The block of one per-vertex grid of the document, or nothing when the grid is not whole.
template <typename T>
std::vector<T> gridBlock(const std::vector<T>& grid, const int32_t columns, const int32_t rows, const glm::ivec2 low,
                         const glm::ivec2 high) {
    if (grid.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) return {};
    std::vector<T> block;
    block.reserve(static_cast<size_t>(high.x - low.x + 1) * static_cast<size_t>(high.y - low.y + 1));
    for (int32_t z = low.y; z <= high.y; ++z) {
        const auto row = grid.begin() + static_cast<std::ptrdiff_t>(z) * columns;
        block.insert(block.end(), row + low.x, row + high.x + 1);
    }
    return block;
}

void moveBy(MapPoint& p, const glm::vec2 by) {
    p.x += by.x;
    p.z += by.y;
}

void moveAllBy(std::vector<MapPoint>& points, const glm::vec2 by) {
    for (MapPoint& p : points) moveBy(p, by);
}

// The things of doc inside the box, relative to its low corner, appended to copy's lists.
void copyThings(const MapDef& doc, const CopyBounds& box, MapDef& copy) {
    const glm::vec2 back = -box.low;
    for (const MapCache& c : doc.caches)
        if (box.holds(c.x, c.z)) copy.caches.push_back({c.x + back.x, c.z + back.y, c.amount});
    const auto copyObjects = [&](const std::vector<MapObject>& from, std::vector<MapObject>& to) {
        for (const MapObject& o : from) {
            if (!box.holds(o.x, o.z)) continue;
            MapObject& c = to.emplace_back(o);
            c.x += back.x;
            c.z += back.y;
            c.tag.clear();
        }
    };
    copyObjects(doc.buildings, copy.buildings);
    copyObjects(doc.decor, copy.decor);
    copyObjects(doc.roads, copy.roads);
    for (const MapUnit& u : doc.units) {
        if (!box.holds(u.x, u.z)) continue;
        MapUnit& c = copy.units.emplace_back(u);
        c.x += back.x;
        c.z += back.y;
        c.tag.clear();
    }
    for (const MapTown& t : doc.towns) {
        if (!box.holds(t.x, t.z)) continue;
        MapTown& c = copy.towns.emplace_back(t);
        c.x += back.x;
        c.z += back.y;
    }
    for (const RoadPath& r : doc.roadPaths) {
        if (!box.holdsAll(r.points)) continue;
        moveAllBy(copy.roadPaths.emplace_back(r).points, back);
    }
    for (const MapFarm& f : doc.farms) {
        if (!box.holdsAll(f.outline)) continue;
        moveAllBy(copy.farms.emplace_back(f).outline, back);
    }
    for (const MapField& f : doc.fields) {
        if (!box.holds(f.x, f.z)) continue;
        MapField& c = copy.fields.emplace_back(f);
        c.x += back.x;
        c.z += back.y;
        moveAllBy(c.shape, back);
        if (c.cut[2] > c.cut[0]) {
            c.cut[0] += back.x;
            c.cut[1] += back.y;
            c.cut[2] += back.x;
            c.cut[3] += back.y;
        }
    }
    for (const MapCity& city : doc.cities) {
        if (!box.holds(city.x, city.z)) continue;
        MapCity& c = copy.cities.emplace_back(city);
        c.x += back.x;
        c.z += back.y;
    }
    for (const MapLot& lot : doc.lots) {
        if (!box.holds(lot.x, lot.z)) continue;
        MapLot& c = copy.lots.emplace_back(lot);
        c.x += back.x;
        c.z += back.y;
    }
    for (const MapArea& a : doc.areas)
        if (box.holdsAll(a.points)) moveAllBy(copy.areas.emplace_back(a).points, back);
    for (const MapBoundary& b : doc.boundaries)
        if (box.holdsAll(b.points)) moveAllBy(copy.boundaries.emplace_back(b).points, back);
    for (const MapPowerLine& p : doc.powerLines)
        if (box.holdsAll(p.points)) moveAllBy(copy.powerLines.emplace_back(p).points, back);
    for (const RiverDef& river : doc.rivers) {
        const bool inside = std::all_of(river.points.begin(), river.points.end(),
                                        [&](const RiverPoint& p) { return box.holds(p.x, p.z); });
        if (!inside) continue;
        for (RiverPoint& p : copy.rivers.emplace_back(river).points) {
            p.x += back.x;
            p.z += back.y;
        }
    }
    for (const MapLake& lake : doc.lakes) {
        if (!box.holds(lake.x, lake.z)) continue;
        copy.lakes.push_back({lake.x + back.x, lake.z + back.y, lake.level});
    }
    for (const MapAmbience& a : doc.ambiences) {
        if (!box.holds(a.x, a.z)) continue;
        MapAmbience& c = copy.ambiences.emplace_back(a);
        c.x += back.x;
        c.z += back.y;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Paste: ground and paint
//-----------------------------------------------------------------------------

// Where the copy lands: its footprint in cells, the document vertex of its corner and its quarter turns.
struct PastePlace {
    int32_t turns = 0;       // 0..3
    int32_t copyWidth = 0;   // cells of the copy as stored
    int32_t copyDepth = 0;
    int32_t width = 0;       // footprint in cells, turned
    int32_t depth = 0;
    int32_t originX = 0;     // document vertex of the footprint's corner
    int32_t originZ = 0;
    int32_t docColumns = 0;  // vertices along a row of the document's grid

    // Entries of the document's grid under footprint vertex (x, z) and of the copy's at its vertex s.
    size_t docIndex(const int32_t x, const int32_t z) const {
        return static_cast<size_t>(originZ + z) * static_cast<size_t>(docColumns) + static_cast<size_t>(originX + x);
    }
    size_t copyIndex(const glm::ivec2 s) const {
        return static_cast<size_t>(s.y) * static_cast<size_t>(copyWidth + 1) + static_cast<size_t>(s.x);
    }

    // The copy's vertex under footprint vertex (x, z).
    glm::ivec2 source(int32_t x, int32_t z) const {
        int32_t w = width, d = depth;
        for (int32_t i = 0; i < turns; ++i) {
            const int32_t nx = z;
            z = w - x;
            x = nx;
            std::swap(w, d);
        }
        return {x, z};
    }
    // Cells from the footprint's nearest edge.
    int32_t edgeCells(const int32_t x, const int32_t z) const {
        return std::min({x, width - x, z, depth - z});
    }
};

// The copy's share of footprint vertex (x, z): 0 at the edge, 1 from 6 m in, smoothly between.
float copyShare(const PastePlace& at, const int32_t x, const int32_t z) {
    const float s = std::clamp(kDocCell * static_cast<float>(at.edgeCells(x, z)) / kBlendMetres, 0.0f, 1.0f);
    return s * s * (3.0f - 2.0f * s);
}

size_t vertexCount(const int32_t widthCells, const int32_t depthCells) {
    return static_cast<size_t>(widthCells + 1) * static_cast<size_t>(depthCells + 1);
}

// The rise that makes the copy's border meet the document's, in metres.
float levelOffset(const MapDef& doc, const MapDef& copy, const PastePlace& at) {
    double        docSum = 0.0, copySum = 0.0;
    size_t        count = 0;
    for (int32_t z = 0; z <= at.depth; ++z)
        for (int32_t x = 0; x <= at.width; ++x) {
            if (x != 0 && x != at.width && z != 0 && z != at.depth) continue;
            docSum += doc.heights[at.docIndex(x, z)];
            copySum += copy.heights[at.copyIndex(at.source(x, z))];
            ++count;
        }
    return static_cast<float>(docSum / static_cast<double>(count) - copySum / static_cast<double>(count));
}

// Blends the copy's heights and paint into the document's; returns the level offset (0 without heights).
float pasteGround(MapDef& doc, const MapDef& copy, const PastePlace& at) {
    const size_t docVertices = vertexCount(doc.widthCells, doc.gridRows() - 1);
    const size_t copyVertices = vertexCount(at.copyWidth, at.copyDepth);

    const bool  heightPaste = copy.heights.size() == copyVertices && doc.heights.size() == docVertices;
    const float offset = heightPaste ? levelOffset(doc, copy, at) : 0.0f;
    if (heightPaste)
        for (int32_t z = 0; z <= at.depth; ++z)
            for (int32_t x = 0; x <= at.width; ++x) {
                const float share = copyShare(at, x, z);
                float&      h = doc.heights[at.docIndex(x, z)];
                h = (1.0f - share) * h + share * (copy.heights[at.copyIndex(at.source(x, z))] + offset);
            }

    const std::vector<uint32_t>* copyLayers[3] = {&copy.paint1, &copy.paint2, &copy.paint3};
    std::vector<uint32_t>*       docLayers[3] = {&doc.paint1, &doc.paint2, &doc.paint3};
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint32_t>& from = *copyLayers[i];
        std::vector<uint32_t>&       to = *docLayers[i];
        if (from.size() != copyVertices) continue;
        if (to.size() != docVertices) to.assign(docVertices, 0u);
        for (int32_t z = 0; z <= at.depth; ++z)
            for (int32_t x = 0; x <= at.width; ++x) {
                const float share = copyShare(at, x, z);
                const uint32_t c = from[at.copyIndex(at.source(x, z))];
                uint32_t&      o = to[at.docIndex(x, z)];
                uint32_t       blended = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const float cb = static_cast<float>((c >> shift) & 0xFFu);
                    const float ob = static_cast<float>((o >> shift) & 0xFFu);
                    const auto  b = static_cast<uint32_t>(cb * share + ob * (1.0f - share) + 0.5f);
                    blended |= std::min(b, 0xFFu) << shift;
                }
                o = blended;
            }
    }
    return offset;
}

//-----------------------------------------------------------------------------
// [SECTION] Paste: things
//-----------------------------------------------------------------------------

// Turns points of the copy by the paste's quarter turns and moves them onto the document.
struct PasteMove {
    int32_t   turns = 0;
    glm::vec2 size{0.0f};    // the copy's extent in metres, unturned
    glm::vec2 origin{0.0f};  // the footprint's corner in the document, metres

    glm::vec2 apply(glm::vec2 p) const {
        glm::vec2 s = size;
        for (int32_t i = 0; i < turns; ++i) {
            p = {s.y - p.y, p.x};
            std::swap(s.x, s.y);
        }
        return p + origin;
    }
    void apply(float& x, float& z) const {
        const glm::vec2 p = apply(glm::vec2(x, z));
        x = p.x;
        z = p.y;
    }
    void apply(MapPoint& p) const { apply(p.x, p.z); }
    void applyAll(std::vector<MapPoint>& points) const {
        for (MapPoint& p : points) apply(p);
    }
    // Headings turn the other way round from the field angles.
    float headingTurn() const { return static_cast<float>(turns) * -kQuarterTurn; }
};

template <typename T>
void appendMoved(const std::vector<T>& from, std::vector<T>& to, const auto& move) {
    for (const T& item : from) move(to.emplace_back(item));
}

void pasteThings(MapDef& doc, const MapDef& copy, const PasteMove& move, const float offset) {
    appendMoved(copy.caches, doc.caches, [&](MapCache& c) { move.apply(c.x, c.z); });
    const auto objects = [&](MapObject& o) {
        move.apply(o.x, o.z);
        o.yaw += move.headingTurn();
    };
    appendMoved(copy.buildings, doc.buildings, objects);
    appendMoved(copy.decor, doc.decor, objects);
    appendMoved(copy.roads, doc.roads, objects);
    const auto starts = static_cast<int32_t>(doc.starts.size());
    appendMoved(copy.units, doc.units, [&](MapUnit& u) {
        move.apply(u.x, u.z);
        u.heading += move.headingTurn();
        if (u.player >= starts) u.player = 0;
    });
    appendMoved(copy.towns, doc.towns, [&](MapTown& t) { move.apply(t.x, t.z); });
    appendMoved(copy.roadPaths, doc.roadPaths, [&](RoadPath& r) {
        move.applyAll(r.points);
        for (SpanProfile& span : r.spans) {
            span.deckFrom += offset;
            span.deckTo += offset;
            // The writer saves the authored decks of a moved span: they rise with it.
            if (!span.extended) continue;
            span.authoredDeckFrom += offset;
            span.authoredDeckTo += offset;
        }
    });
    appendMoved(copy.farms, doc.farms, [&](MapFarm& f) { move.applyAll(f.outline); });
    appendMoved(copy.fields, doc.fields, [&](MapField& f) {
        move.apply(f.x, f.z);
        move.applyAll(f.shape);
        f.angle += static_cast<float>(move.turns) * kQuarterTurn;
        if (!(f.cut[2] > f.cut[0])) return;
        const glm::vec2 a = move.apply(glm::vec2(f.cut[0], f.cut[1]));
        const glm::vec2 b = move.apply(glm::vec2(f.cut[2], f.cut[3]));
        f.cut[0] = std::min(a.x, b.x);
        f.cut[1] = std::min(a.y, b.y);
        f.cut[2] = std::max(a.x, b.x);
        f.cut[3] = std::max(a.y, b.y);
    });
    appendMoved(copy.cities, doc.cities, [&](MapCity& c) {
        move.apply(c.x, c.z);
        c.heading += move.headingTurn();
    });
    appendMoved(copy.lots, doc.lots, [&](MapLot& l) { move.apply(l.x, l.z); });
    appendMoved(copy.areas, doc.areas, [&](MapArea& a) { move.applyAll(a.points); });
    appendMoved(copy.boundaries, doc.boundaries, [&](MapBoundary& b) { move.applyAll(b.points); });
    appendMoved(copy.powerLines, doc.powerLines, [&](MapPowerLine& p) { move.applyAll(p.points); });
    appendMoved(copy.rivers, doc.rivers, [&](RiverDef& r) {
        for (RiverPoint& p : r.points) {
            move.apply(p.x, p.z);
            p.level = std::max(kNoWaterLevel, p.level + offset);  // never below the sea
        }
    });
    appendMoved(copy.lakes, doc.lakes, [&](MapLake& l) {
        move.apply(l.x, l.z);
        l.level += offset;
    });
    appendMoved(copy.ambiences, doc.ambiences, [&](MapAmbience& a) { move.apply(a.x, a.z); });
}

// The footprint's corner along one axis: centred on the point, kept on the map.
int32_t pasteOrigin(const float at, const int32_t footprint, const int32_t mapCells) {
    const double cells = std::round((static_cast<double>(at) - footprint) / 2.0);
    return static_cast<int32_t>(std::clamp(cells, 0.0, static_cast<double>(mapCells - footprint)));
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Copy
//-----------------------------------------------------------------------------

bool Game::copyBox(const glm::vec2 from, const glm::vec2 to) {
    if (!world || !std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y))
        return false;
    const Terrain& terrain = world->terrain;
    const float    cell = terrain.cellSize;
    // Clamped as floats first, so that a point far off the map converts safely.
    const auto vertex = [](const float cells, const int32_t mapCells) {
        return static_cast<int32_t>(std::clamp(cells, 0.0f, static_cast<float>(mapCells)));
    };
    const int32_t x0 = vertex(std::floor(std::min(from.x, to.x) / cell), terrain.width);
    const int32_t z0 = vertex(std::floor(std::min(from.y, to.y) / cell), terrain.depth);
    int32_t       x1 = vertex(std::ceil(std::max(from.x, to.x) / cell), terrain.width);
    int32_t       z1 = vertex(std::ceil(std::max(from.y, to.y) / cell), terrain.depth);
    if (x1 - x0 < kMinCopyCells || z1 - z0 < kMinCopyCells) return false;
    // Even spans, so that the copy is a whole number of 4 m and keeps a middle vertex.
    if ((x1 - x0) % 2 != 0) x1 += x1 < terrain.width ? 1 : -1;
    if ((z1 - z0) % 2 != 0) z1 += z1 < terrain.depth ? 1 : -1;
    return copyRegion({x0, z0}, {x1, z1});
}

bool Game::copyRegion(const glm::ivec2 low, const glm::ivec2 high) {
    if (!world) return false;
    const MapDef  doc = captureEditorDoc();
    const int32_t columns = doc.gridColumns();
    const int32_t rows = doc.gridRows();
    // A box off the document's grid would read outside it.
    if (low.x < 0 || low.y < 0 || high.x >= columns || high.y >= rows || low.x >= high.x || low.y >= high.y)
        return false;

    const float cell = world->terrain.cellSize;
    MapDef      copy;
    copy.id = "Copy";
    copy.name = "Copy";
    copy.widthCells = high.x - low.x;
    copy.depthCells = high.y - low.y;
    copy.border = false;
    copy.heights = gridBlock(doc.heights, columns, rows, low, high);
    copy.paint1 = gridBlock(doc.paint1, columns, rows, low, high);
    copy.paint2 = gridBlock(doc.paint2, columns, rows, low, high);
    copy.paint3 = gridBlock(doc.paint3, columns, rows, low, high);
    const CopyBounds box{glm::vec2(low) * cell, glm::vec2(high) * cell};
    copyThings(doc, box, copy);

    editor.copy = std::move(copy);
    editor.hasCopy = true;
    editor.pasteTurns = 0;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Paste
//-----------------------------------------------------------------------------

bool Game::editorPasteRegion(const glm::vec2 at, const int32_t turns) {
    if (!editor.hasCopy || !world || !std::isfinite(at.x) || !std::isfinite(at.y)) return false;
    const MapDef& copy = editor.copy;
    PastePlace    place;
    place.turns = (turns % 4 + 4) % 4;
    place.copyWidth = copy.widthCells;
    place.copyDepth = copy.depthCells > 0 ? copy.depthCells : copy.widthCells;
    const bool across = place.turns % 2 != 0;
    place.width = across ? place.copyDepth : place.copyWidth;
    place.depth = across ? place.copyWidth : place.copyDepth;

    MapDef        doc = captureEditorDoc();
    const int32_t docWidth = doc.widthCells;
    const int32_t docDepth = doc.gridRows() - 1;
    if (place.width > docWidth || place.depth > docDepth) {
        showEditorToast(*this, "The copy is bigger than this map");
        return false;
    }
    place.originX = pasteOrigin(at.x, place.width, docWidth);
    place.originZ = pasteOrigin(at.y, place.depth, docDepth);
    place.docColumns = doc.gridColumns();

    const float     offset = pasteGround(doc, copy, place);
    const PasteMove move{.turns = place.turns,
                         .size = glm::vec2(place.copyWidth, place.copyDepth) * kDocCell,
                         .origin = glm::vec2(place.originX, place.originZ) * kDocCell};
    pasteThings(doc, copy, move, offset);

    pushUndo();
    loadEditorDocKeepingView(doc);
    editor.changed = true;
    showEditorToast(*this, "Pasted (Ctrl+Z takes it away)");
    return true;
}

}  // namespace bkn
