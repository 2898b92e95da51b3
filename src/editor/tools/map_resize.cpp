// A new map size: the ground grows or is cropped round an anchor.
//
// Index of this file:
// [SECTION] Ground
// [SECTION] Placed things
// [SECTION] Resize

#include "editor/tools/status_line_local.h"
#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bkn {

namespace {

// The new map's side in cells: 256..8000 m cut to a multiple of 4 m, so the 2 m grid stays even.
constexpr int32_t kMinResizeCells = kMinMapSide / 2;
constexpr int32_t kMaxResizeCells = kMaxMapSide / 2;

// The shift in cells and metres and the new map's extent in metres.
struct ResizeFrame {
    // Old and new sides are both kept here, so the steps below never depend on when the map's own
    // size fields are rewritten.
    int32_t oldWidth = 0;  // cells
    int32_t oldDepth = 0;
    int32_t newWidth = 0;
    int32_t newDepth = 0;
    // Added to an old cell index to give the new one; negative when the map is cropped on the low
    // side.
    int32_t shiftX = 0;  // cells
    int32_t shiftZ = 0;

    // Cells are 2 m wide, so a shift of 250 cells moves placed things by 500 m.
    float dx() const { return 2.0f * static_cast<float>(shiftX); }
    float dz() const { return 2.0f * static_cast<float>(shiftZ); }
    // Edges belong to the map.
    bool inside(float x, float z) const {
        // Takes positions in the new map's metres, so a record must be shifted before it is
        // tested.
        return x >= 0.0f && x <= 2.0f * static_cast<float>(newWidth) && z >= 0.0f &&
               z <= 2.0f * static_cast<float>(newDepth);
    }
};

//-----------------------------------------------------------------------------
// [SECTION] Ground
//-----------------------------------------------------------------------------

size_t resizeVertexCount(int32_t width, int32_t depth) {
    // Vertices stand at the cell corners, one more than the cells on each side: 4 x 4 cells have
    // 25.
    return static_cast<size_t>(width + 1) * static_cast<size_t>(depth + 1);
}

// Outside the old map each vertex repeats the nearest old edge vertex.
void resizeHeights(std::vector<float>& heights, const ResizeFrame& f) {
    // A grid of another size, an empty one included, stays as it is; the indexing below relies on
    // the old size.
    if (heights.size() != resizeVertexCount(f.oldWidth, f.oldDepth)) return;
    std::vector<float> grown(resizeVertexCount(f.newWidth, f.newDepth));
    for (int32_t z = 0; z <= f.newDepth; ++z) {
        // Going back from new to old index and clamping stretches the edge outward. With 4 old
        // cells, 8 new ones and a shift of 2, the new vertices 0 to 8 read the old ones
        // 0,0,0,1,2,3,4,4,4.
        const int32_t oz = std::clamp(z - f.shiftZ, 0, f.oldDepth);
        for (int32_t x = 0; x <= f.newWidth; ++x) {
            const int32_t ox = std::clamp(x - f.shiftX, 0, f.oldWidth);
            // Rows follow each other, and the two grids differ in row length: the new width + 1
            // here, the old width + 1 in the source.
            grown[static_cast<size_t>(z) * static_cast<size_t>(f.newWidth + 1) + static_cast<size_t>(x)] =
                heights[static_cast<size_t>(oz) * static_cast<size_t>(f.oldWidth + 1) + static_cast<size_t>(ox)];
        }
    }
    heights = std::move(grown);
}

// New ground carries no paint.
void resizePaint(std::vector<uint32_t>& layer, const ResizeFrame& f) {
    // A layer that was never filled stays empty instead of becoming a grid of zeros.
    if (layer.size() != resizeVertexCount(f.oldWidth, f.oldDepth)) return;
    std::vector<uint32_t> grown(resizeVertexCount(f.newWidth, f.newDepth), 0u);
    for (int32_t z = 0; z <= f.newDepth; ++z) {
        const int32_t oz = z - f.shiftZ;
        // No clamping here, unlike the heights: a skipped vertex keeps the 0 it was created with,
        // so paint at the edge isn't smeared over the new ground.
        if (oz < 0 || oz > f.oldDepth) continue;
        for (int32_t x = 0; x <= f.newWidth; ++x) {
            const int32_t ox = x - f.shiftX;
            if (ox < 0 || ox > f.oldWidth) continue;
            grown[static_cast<size_t>(z) * static_cast<size_t>(f.newWidth + 1) + static_cast<size_t>(x)] =
                layer[static_cast<size_t>(oz) * static_cast<size_t>(f.oldWidth + 1) + static_cast<size_t>(ox)];
        }
    }
    layer = std::move(grown);
}

//-----------------------------------------------------------------------------
// [SECTION] Placed things
//-----------------------------------------------------------------------------

// Records with one point: moved, and dropped when that point leaves the map.
template <class Record>
void resizeMoveRecords(std::vector<Record>& list, const ResizeFrame& f) {
    for (Record& r : list) {
        r.x += f.dx();
        r.z += f.dz();
    }
    std::erase_if(list, [&](const Record& r) { return !f.inside(r.x, r.z); });
}

// Only moves; whether a point outside costs its record or stops the resize is left to the caller.
void resizeMovePoints(std::vector<MapPoint>& points, const ResizeFrame& f) {
    for (MapPoint& p : points) {
        p.x += f.dx();
        p.z += f.dz();
    }
}

// True for an empty list, so a record without points is kept and a map without starts can be
// resized.
bool resizeAllInside(const std::vector<MapPoint>& points, const ResizeFrame& f) {
    return std::all_of(points.begin(), points.end(), [&](const MapPoint& p) { return f.inside(p.x, p.z); });
}

// Records with a line of points: moved, and dropped when any point leaves the map.
template <class Record, class Points>
void resizeMoveLines(std::vector<Record>& list, const ResizeFrame& f, Points points) {
    // The member pointer picks the point list, which is called points in some records and outline
    // in farms. A line that crosses the new edge is dropped whole, not trimmed.
    for (Record& r : list) resizeMovePoints(r.*points, f);
    std::erase_if(list, [&](const Record& r) { return !resizeAllInside(r.*points, f); });
}

void resizeMoveFields(std::vector<MapField>& fields, const ResizeFrame& f) {
    for (MapField& field : fields) {
        field.x += f.dx();
        field.z += f.dz();
        resizeMovePoints(field.shape, f);
        // Elements 0 and 2 are x, 1 and 3 are z. A cut whose third value isn't above its first,
        // such as four zeros, is left unmoved.
        if (field.cut[2] > field.cut[0]) {
            field.cut[0] += f.dx();
            field.cut[1] += f.dz();
            field.cut[2] += f.dx();
            field.cut[3] += f.dz();
        }
    }
    // A field stays while its centre does, even with corners beyond the edge.
    std::erase_if(fields, [&](const MapField& field) { return !f.inside(field.x, field.z); });
}

// Same rule as resizeMoveLines, written out because river points are a type of their own.
void resizeMoveRivers(std::vector<RiverDef>& rivers, const ResizeFrame& f) {
    for (RiverDef& river : rivers)
        for (RiverPoint& p : river.points) {
            p.x += f.dx();
            p.z += f.dz();
        }
    std::erase_if(rivers, [&](const RiverDef& river) {
        return !std::all_of(river.points.begin(), river.points.end(),
                            [&](const RiverPoint& p) { return f.inside(p.x, p.z); });
    });
}

// Starts are left out because they are never dropped: resizeMap moves them first and refuses if
// one would fall outside.
void resizeMoveEverythingButStarts(MapDef& map, const ResizeFrame& f) {
    resizeMoveRecords(map.caches, f);
    resizeMoveRecords(map.buildings, f);
    resizeMoveRecords(map.decor, f);
    resizeMoveRecords(map.roads, f);
    resizeMoveRecords(map.units, f);
    resizeMoveRecords(map.towns, f);
    resizeMoveRecords(map.stations, f);
    resizeMoveRecords(map.cities, f);
    resizeMoveRecords(map.lots, f);
    resizeMoveRecords(map.lakes, f);
    resizeMoveRecords(map.ambiences, f);
    resizeMoveFields(map.fields, f);
    // Bridge spans are measured along the road, so they stay as they are.
    resizeMoveLines(map.roadPaths, f, &RoadPath::points);
    resizeMoveLines(map.farms, f, &MapFarm::outline);
    resizeMoveLines(map.areas, f, &MapArea::points);
    resizeMoveLines(map.boundaries, f, &MapBoundary::points);
    resizeMoveLines(map.powerLines, f, &MapPowerLine::points);
    resizeMoveRivers(map.rivers, f);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Resize
//-----------------------------------------------------------------------------

bool Game::resizeMap(int32_t widthMetres, int32_t depthMetres, int32_t anchorColumn, int32_t anchorRow) {
    if (!world) return false;
    // Everything up to pushUndo works on this copy, so a refused resize leaves the document and
    // the world as they were.
    MapDef map = captureEditorDoc();

    ResizeFrame f;
    f.oldWidth = map.widthCells;
    // A depth of 0 means as deep as wide.
    f.oldDepth = map.depthCells > 0 ? map.depthCells : map.widthCells;
    // Dividing by 4 first drops the remainder: 1003 m gives 250, so 500 cells or 1000 m. 9000 m
    // gives 4500 cells and is held to 4000.
    f.newWidth = std::clamp(2 * (widthMetres / 4), kMinResizeCells, kMaxResizeCells);
    f.newDepth = std::clamp(2 * (depthMetres / 4), kMinResizeCells, kMaxResizeCells);
    anchorColumn = std::clamp(anchorColumn, 0, 2);
    anchorRow = std::clamp(anchorRow, 0, 2);
    // Anchor 0 keeps the low edge in place, 1 the middle, 2 the far edge. Growing from 500 to 1000
    // cells shifts by 0, 250 or 500; cropping from 1000 to 500 shifts by 0, -250 or -500.
    f.shiftX = anchorColumn * (f.newWidth - f.oldWidth) / 2;
    f.shiftZ = anchorRow * (f.newDepth - f.oldDepth) / 2;

    resizeMovePoints(map.starts, f);
    if (!resizeAllInside(map.starts, f)) {
        showEditorToast(*this, "A start would fall off the map: move it in first, or anchor the other way");
        return false;
    }

    resizeHeights(map.heights, f);
    resizePaint(map.paint1, f);
    resizePaint(map.paint2, f);
    resizePaint(map.paint3, f);
    resizeMoveEverythingButStarts(map, f);

    map.widthCells = f.newWidth;
    // A square map goes back to the depth of 0 that is read above.
    map.depthCells = f.newDepth == f.newWidth ? 0 : f.newDepth;
    map.border = false;

    // Comes before the document and the world change, so that the undo step holds the old size,
    // and after the refusals, so that they leave no step.
    pushUndo();
    // loadEditorDoc lays out the map it is given and doesn't itself copy the size into the
    // document.
    editor.doc.widthCells = map.widthCells;
    editor.doc.depthCells = map.depthCells;
    loadEditorDoc(map);

    const float widthM = 2.0f * static_cast<float>(f.newWidth);
    const float depthM = 2.0f * static_cast<float>(f.newDepth);
    // The old focus may lie outside a cropped map, so the view goes to the middle. The distance
    // follows the larger side: 1400 for 2000 x 1000 m.
    camera.focus = {widthM * 0.5f, depthM * 0.5f};
    camera.distance = 0.7f * std::max(widthM, depthM);
    camera.distanceTarget = camera.distance;

    editor.changed = true;
    char text[96];
    // Shows the sides as cut and held, which may differ from those asked for.
    std::snprintf(text, sizeof(text), "The map is now %.0f x %.0f m (Ctrl+Z puts it back)", static_cast<double>(widthM),
                  static_cast<double>(depthM));
    showEditorToast(*this, text);
    return true;
}

}  // namespace bkn
