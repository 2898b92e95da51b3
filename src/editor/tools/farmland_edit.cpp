// Farmland editing: baking the laid-out fields, farms filled with fields,
// sowing, and the geometry of a hand-placed field.
//
// Index
// [SECTION] Field geometry
// [SECTION] Crops
// [SECTION] Baking
// [SECTION] Farms
// [SECTION] Sowing and lookups
// [SECTION] Field point editing

#include "editor/tools/farmland_edit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_mouse.h>

#include "base/text.h"
#include "data/rules.h"
#include "editor/tools/drawn_shapes.h"
#include "editor/tools/status_line_local.h"
#include "game/game.h"
#include "world/farm_refill.h"
#include "world/polygon.h"

namespace bkn {

namespace {

// Woods and Thicket paint, which a farm's fields clear.
constexpr int32_t kWoodsChannel = 2;
constexpr int32_t kThicketChannel = 5;
// Below this a drawn side gives no direction.
constexpr float kShortestSide = 0.01f;

// trunc(v) held to lowest..highest in floating point before the cast: a point
// far off the map (or not a number) must not overflow it.
int32_t heldTrunc(const float v, const int32_t lowest, const int32_t highest) {
    // The comparisons are written negated so that not-a-number fails the first one and comes back
    // as lowest. With limits 0 and 10, 3.7 gives 3, 25 gives 10 and not-a-number gives 0.
    if (!(v > static_cast<float>(lowest))) return lowest;
    if (!(v < static_cast<float>(highest))) return highest;
    return std::clamp(static_cast<int32_t>(std::trunc(v)), lowest, highest);
}

// An integer value wrapped to 32 bits as the seeded hashes use it; 0 when it
// has no integer value within reach.
uint32_t wrappedInteger(const float v) {
    // Just under 2^63, about 9.22e18, so the cast to a signed 64-bit integer below stays defined.
    // Not-a-number fails the comparison too and gives 0.
    constexpr float kReach = 9.0e18f;
    if (!(std::fabs(v) < kReach)) return 0u;
    // Going through the signed type first matters, since casting a negative float straight to an
    // unsigned type is undefined. A value of -1 ends up as 4294967295.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

const RecordList<FieldTypeDef>& cropsOf(const Game& game) { return game.world->rules.fieldKinds; }

// An index past the end gives the last crop. The list must hold at least one, because size() - 1
// would wrap round on an empty one.
const std::string& cropIdAt(const RecordList<FieldTypeDef>& crops, const size_t index) {
    return crops[std::min(index, crops.size() - 1)].id;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Field geometry
//-----------------------------------------------------------------------------

MapField fieldFromThreePoints(const glm::vec2 a, const glm::vec2 b, const glm::vec2 c) {
    const float     side = glm::length(b - a);
    // Two points almost on top of each other fall back to the x axis, which also avoids dividing
    // by zero.
    const glm::vec2 d = side > kShortestSide ? (b - a) / side : glm::vec2(1.0f, 0.0f);
    const glm::vec2 n(-d.y, d.x);
    // The signed distance of c from the line through a and b; where c lies along that line makes
    // no difference. For a (0, 0), b (10, 0) and c (3, 4) it is 4, so the centre is (5, 2) and the
    // half sizes are 5 and 2.
    const float     m = glm::dot(c - a, n);
    const glm::vec2 centre = (a + b) * 0.5f + n * (m * 0.5f);
    MapField field;
    field.crop.clear();
    field.x = centre.x;
    field.z = centre.y;
    field.halfLength = side * 0.5f;
    // The sign has already moved the centre to the side c is on, so only the size is wanted here.
    field.halfWidth = std::fabs(m) * 0.5f;
    field.angle = std::atan2(d.y, d.x);
    field.variation = 0;
    return field;
}

std::vector<MapPoint> fieldCorners(const MapField& field) {
    // One or two shape points make no area, so such a field still counts as its rectangle, here
    // and in fieldHolds.
    if (field.shape.size() >= 3) return field.shape;
    const float c = std::cos(field.angle), s = std::sin(field.angle);
    const auto at = [&](const float u, const float v) -> MapPoint {
        return {field.x + u * c - v * s, field.z + u * s + v * c};
    };
    const float l = field.halfLength, w = field.halfWidth;
    // The points go round in order, so neighbours in the list share a side. The four side middles
    // give editFieldPoints something to drag on a field that has no shape yet.
    return {at(-l, -w), at(0.0f, -w), at(l, -w), at(l, 0.0f), at(l, w), at(0.0f, w), at(-l, w), at(-l, 0.0f)};
}

bool fieldHolds(const MapField& field, const glm::vec2 point) {
    // A point exactly on the outline is outside here, while the rectangle test below counts its
    // edges as inside.
    if (field.shape.size() >= 3) return polygonSignedDistance(field.shape, {point.x, point.y}) < 0.0f;
    const float c = std::cos(field.angle), s = std::sin(field.angle);
    const float dx = point.x - field.x, dz = point.y - field.z;
    // The offset is turned back into the field's own axes, the reverse of the rotation in
    // fieldCorners, so each axis needs just one comparison with a half size.
    return std::fabs(dx * c + dz * s) <= field.halfLength && std::fabs(-dx * s + dz * c) <= field.halfWidth;
}

size_t removeFieldsInFarm(std::vector<MapField>& fields, const MapFarm& farm) {
    const Polygon outline{farm.outline};
    // Only the centre decides: a field reaching in from outside stays, and one whose centre is
    // inside goes even if it sticks out. Those kept hold their order, but their indices can shift.
    const auto    inside = [&](const MapField& f) { return outline.contains({f.x, f.z}); };
    const auto    kept = std::remove_if(fields.begin(), fields.end(), inside);
    // Counted before the erase, which invalidates both iterators.
    const size_t  removed = static_cast<size_t>(fields.end() - kept);
    fields.erase(kept, fields.end());
    return removed;
}

//-----------------------------------------------------------------------------
// [SECTION] Crops
//-----------------------------------------------------------------------------

size_t weightedCropIndex(const RecordList<FieldTypeDef>& crops, uint32_t hash) {
    // Stirs the bits so that hashes differing only a little, such as those of neighbouring salts,
    // land on different draws.
    hash ^= hash >> 15;
    hash *= 739982445u;
    float total = 0.0f;
    for (const FieldTypeDef& crop : crops) total += std::max(0.0f, crop.Weight);
    // The low 16 bits become a share from 0 to 1, both ends included, of the total weight. With
    // weights 1 and 3 a share of 0.5 gives r = 2; taking off 1 leaves 1, taking off 3 leaves -2,
    // so index 1 is chosen.
    float r = static_cast<float>(((hash >> 12) ^ hash) & 0xFFFFu) / 65535.0f * total;
    for (size_t i = 0; i < crops.size(); ++i) {
        r -= std::max(0.0f, crops[i].Weight);
        // Strictly below zero, so a crop of weight 0 cannot be picked here: it leaves r as it was.
        if (r < 0.0f) return i;
    }
    // Reached when the share is exactly 1 or when all the weights are 0, as r then need not fall
    // below zero.
    return crops.size() - 1;
}

uint32_t farmFieldSeed(const MapFarm& farm, const uint32_t mapSeed) {
    const MapPoint first = farm.outline.empty() ? MapPoint{} : farm.outline.front();
    // Just the first corner, the number of points and the map seed count, so moving another corner
    // keeps the seed. The sum below is unsigned and may wrap.
    const uint32_t corner = wrappedInteger(std::round(13.0f * first.z + 7.0f * first.x));
    return static_cast<uint32_t>(farm.outline.size()) * 977u + corner - mapSeed * 1640531535u;
}

std::string Game::chooseCropName(const int32_t salt) const {
    if (!world) return {};
    const RecordList<FieldTypeDef>& crops = cropsOf(*this);
    if (crops.empty()) return {};
    // The remainder keeps a chosen index beyond the end of the list valid; the empty list was
    // turned away above.
    if (!editor.randomCrop) return crops[editor.chosenCrop % crops.size()].id;
    // The length of the undo list takes part in the draw, so the same salt can give another crop
    // once a step has been added, and gives the same one while the length stands still.
    const uint32_t undos = static_cast<uint32_t>(editor.undoList.size());
    const uint32_t hash = undos * 40503u - static_cast<uint32_t>(salt) * 1640531535u + 17u;
    return crops[weightedCropIndex(crops, hash)].id;
}

void rerollEveryCrop(Game& game) {
    if (!game.world) return;
    EditorState& editor = game.editor;
    game.pushUndo();
    const bool wasRandom = editor.randomCrop;
    // chooseCropName returns the one chosen crop unless this is set, so it is switched on for the
    // loop and put back afterwards.
    editor.randomCrop = true;
    // A prime stride keeps neighbouring fields' draws apart.
    constexpr uint32_t kSaltStride = 7919u;
    std::vector<MapField>& fields = game.world->fields;
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].crop = game.chooseCropName(static_cast<int32_t>(static_cast<uint32_t>(i) * kSaltStride));
    editor.randomCrop = wasRandom;
    game.buildFarmland();
}

//-----------------------------------------------------------------------------
// [SECTION] Baking
//-----------------------------------------------------------------------------

namespace {

// The laid field fitted to the texels it actually covers; false when they
// span no area along both of its axes.
bool fitLaidField(const FarmlandField& laid, const FarmlandLayout& layout, MapField& out) {
    const int32_t n = layout.texels;
    const size_t  texels = n > 0 ? static_cast<size_t>(n) * static_cast<size_t>(n) : 0;
    // The loop below reads one cover byte and four id bytes for each texel, so buffers shorter
    // than that are refused before any indexing.
    if (texels == 0 || layout.cover.size() < texels || layout.ids.size() < texels * 4) return false;
    const float c = std::cos(laid.angle), s = std::sin(laid.angle);
    const float l = laid.halfLength, w = laid.halfWidth;
    // Half the size of the upright box round the turned rectangle. At a quarter turn with half
    // sizes 10 and 4, ex is 4 and ez is 10.
    const float ex = std::fabs(c) * l + std::fabs(s) * w;
    const float ez = std::fabs(s) * l + std::fabs(c) * w;
    // The limits differ on purpose: a field wholly off the grid gets a first column of n with a
    // last of n - 1, or 0 with -1, and the loop does not run.
    const int32_t firstCol = heldTrunc(laid.x - ex, 0, n), lastCol = heldTrunc(laid.x + ex, -1, n - 1);
    const int32_t firstRow = heldTrunc(laid.z - ez, 0, n), lastRow = heldTrunc(laid.z + ez, -1, n - 1);
    // The id bytes hold the crop index plus one, so crop 0 is looked for as 1.
    const uint8_t cropByte = static_cast<uint8_t>(laid.crop + 1);
    float minU = 1e30f, maxU = -1e30f, minV = 1e30f, maxV = -1e30f;
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t col = firstCol; col <= lastCol; ++col) {
            const size_t t = static_cast<size_t>(row) * static_cast<size_t>(n) + static_cast<size_t>(col);
            // A texel counts when it is at least about half covered and carries this field's crop
            // and variation.
            if (layout.cover[t] < 128 || layout.ids[t * 4] != cropByte || layout.ids[t * 4 + 2] != laid.variation)
                continue;
            const float dx = static_cast<float>(col) + 0.5f - laid.x, dz = static_cast<float>(row) + 0.5f - laid.z;
            const float u = dx * c + dz * s, v = -dx * s + dz * c;
            // Another field nearby may share both crop and variation, so texels more than one unit
            // outside this rectangle are left out.
            if (std::fabs(u) > l + 1.0f || std::fabs(v) > w + 1.0f) continue;
            minU = std::min(minU, u);
            maxU = std::max(maxU, u);
            minV = std::min(minV, v);
            maxV = std::max(maxV, v);
        }
    // With no matching texel the minimum is still 1e30 and the maximum -1e30, and with a single
    // one they are equal; both fail here.
    if (!(minU < maxU && minV < maxV)) return false;
    // Half a texel round the covered centres, never beyond the laid size.
    const float lo = std::max(-l, minU - 0.5f), hi = std::min(l, maxU + 0.5f);
    // With w = 6 and covered centres from -3.5 to 5.8 this gives -4 to 6, the upper end being held
    // to the laid size.
    const float loV = std::max(-w, minV - 0.5f), hiV = std::min(w, maxV + 0.5f);
    const float cu = (lo + hi) * 0.5f, cv = (loV + hiV) * 0.5f;
    // The fitted middle is measured along the field's own axes, so it is rotated back before it is
    // added to the old centre.
    out.x = laid.x + cu * c - cv * s;
    out.z = laid.z + cu * s + cv * c;
    out.halfLength = (hi - lo) * 0.5f;
    out.halfWidth = (hiV - loV) * 0.5f;
    out.angle = laid.angle;
    out.variation = laid.variation;
    out.trackOneSide = laid.trackPlus != 0;
    out.trackOtherSide = laid.trackMinus != 0;
    out.cut[0] = laid.clipMinX;
    out.cut[1] = laid.clipMinZ;
    out.cut[2] = laid.clipMaxX;
    out.cut[3] = laid.clipMaxZ;
    out.shape.clear();
    return true;
}

}  // namespace

void Game::bakeFarmland(const bool quiet) {
    // Baking happens only while the world has no fields of its own, so it cannot add a second copy
    // on top of those already there.
    if (!world || !world->fields.empty()) return;
    const RecordList<FieldTypeDef>& crops = cropsOf(*this);
    if (farmland.fields.empty() || crops.empty()) {
        if (!quiet) showEditorToast(*this, "There are no fields to bake (paint Fields or draw a farm first)");
        return;
    }
    pushUndo();
    for (const FarmlandField& laid : farmland.fields) {
        MapField fixed;
        if (!fitLaidField(laid, farmland, fixed)) continue;
        fixed.crop = cropIdAt(crops, laid.crop);
        world->fields.push_back(std::move(fixed));
    }
    const size_t count = world->fields.size();
    // Comes after the loop, which still reads the laid-out farmland, and after the new fields are
    // in place.
    buildFarmland();
    toastText = "Farmland baked: " + countOf(size_t(count), "field", "fields") + ", each one editable";
    toastColour = {0.55f, 0.95f, 0.45f};
    toastSeconds = 3.0f;
}

void Game::unbakeFarmland() {
    if (!world || world->fields.empty()) return;
    pushUndo();
    world->fields.clear();
    // The picked index would point into the list that has just been emptied.
    if (editor.pick.kind == PickKind::Field) editor.pick = Pick{};
    buildFarmland();
}

//-----------------------------------------------------------------------------
// [SECTION] Farms
//-----------------------------------------------------------------------------

size_t Game::fillFarmWithFields(const size_t farmIndex) {
    if (!world || farmIndex >= world->farms.size()) return 0;
    MatchWorld&    w = *world;
    const MapFarm& farm = w.farms[farmIndex];
    // Clearing first makes a second filling replace the earlier fields instead of stacking on
    // them. No undo step is taken and buildFarmland is not called in this method, so both are left
    // to the caller.
    removeFieldsInFarm(w.fields, farm);
    const uint32_t seed = farmFieldSeed(farm, editor.doc.seed);

    // Woods and thicket give way to the fields.
    Terrain& t = w.terrain;
    WorldRect bounds;
    for (const MapPoint& p : farm.outline) bounds.add({p.x, p.z, p.x, p.z});
    // An empty outline has no box, and a cell size of zero would make the divisions below
    // meaningless.
    if (!bounds.empty() && t.cellSize > 0.0f) {
        const Polygon outline{farm.outline};
        const int32_t firstRow = heldTrunc(bounds.minZ / t.cellSize, 0, t.depth + 1);
        // One vertex further than the truncated value, to reach past the far edge. With cells of 2
        // and z from 5 to 9 the rows run from 2 to 5. A farm wholly off the map gives an empty
        // range.
        const int32_t lastRow = heldTrunc(bounds.maxZ / t.cellSize, -2, t.depth - 1) + 1;
        const int32_t firstCol = heldTrunc(bounds.minX / t.cellSize, 0, t.width + 1);
        const int32_t lastCol = heldTrunc(bounds.maxX / t.cellSize, -2, t.width - 1) + 1;
        for (int32_t row = firstRow; row <= lastRow; ++row)
            for (int32_t col = firstCol; col <= lastCol; ++col) {
                const MapPoint vertex{static_cast<float>(col) * t.cellSize, static_cast<float>(row) * t.cellSize};
                if (!outline.contains(vertex)) continue;
                for (const int32_t channel : {kWoodsChannel, kThicketChannel})
                    if (t.paintAt(col, row, channel) != 0) t.setPaint(col, row, channel, 0);
            }
    }

    const RecordList<FieldTypeDef>& crops = cropsOf(*this);
    const std::vector<FarmlandField> laid = layOutFarmFields(farm.outline, crops, w.rules.farmland, seed);
    for (const FarmlandField& f : laid) {
        MapField field;
        // cropIdAt cannot take an empty list, so without crops the field is stored with an empty
        // crop name.
        field.crop = crops.empty() ? std::string() : cropIdAt(crops, f.crop);
        field.x = f.x;
        field.z = f.z;
        field.halfLength = f.halfLength;
        field.halfWidth = f.halfWidth;
        field.angle = f.angle;
        field.variation = f.variation;
        field.shape = f.shape;
        w.fields.push_back(std::move(field));
    }
    SDL_Log("Farm %zu filled with %zu fields", farmIndex, laid.size());
    return laid.size();
}

//-----------------------------------------------------------------------------
// [SECTION] Sowing and lookups
//-----------------------------------------------------------------------------

int32_t Game::fieldAt(const glm::vec2 point) const {
    if (!world) return -1;
    const std::vector<MapField>& fields = world->fields;
    int32_t best = -1;
    float   bestArea = 0.0f;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fieldHolds(fields[i], point)) continue;
        // A quarter of the rectangle's area, which is enough for comparing.
        const float area = fields[i].halfLength * fields[i].halfWidth;
        // Where fields overlap the smallest wins, so a little field inside a large one can still
        // be reached. On a tie the earlier one stays.
        if (best < 0 || area < bestArea) {
            best = static_cast<int32_t>(i);
            bestArea = area;
        }
    }
    return best;
}

void Game::sowCropAt(const glm::vec2 point, const bool random) {
    if (!world) return;
    // Laid-out fields are not in the list until they are baked, so they become editable ones
    // first. That takes its own undo step, apart from the one for sowing.
    if (world->fields.empty()) bakeFarmland(true);
    if (world->fields.empty()) return;
    const int32_t d = fieldAt(point);
    if (d < 0) return;
    const RecordList<FieldTypeDef>& crops = cropsOf(*this);
    std::string id;
    if (!crops.empty()) {
        if (random || editor.randomCrop) {
            // Field index, undo count and the whole part of x all enter the hash, so sowing the
            // same spot again can bring another crop after a new undo step.
            const uint32_t undos = static_cast<uint32_t>(editor.undoList.size());
            const uint32_t hash = static_cast<uint32_t>(d) * 683129967u + undos * 40503u -
                                  wrappedInteger(std::trunc(point.x)) * 1640531535u + 17u;
            id = crops[weightedCropIndex(crops, hash)].id;
        } else {
            id = crops[editor.chosenCrop % crops.size()].id;
        }
    }
    MapField& field = world->fields[static_cast<size_t>(d)];
    // Shift sows again even when the same crop comes out.
    if (id == field.crop && !random) return;
    // Taken only once a crop is sure to be written, so a click that changes nothing leaves no step
    // behind.
    pushUndo();
    world->fields[static_cast<size_t>(d)].crop = std::move(id);
    editor.pick = {PickKind::Field, static_cast<uint64_t>(d), kNullEntity};
    buildFarmland();
}

//-----------------------------------------------------------------------------
// [SECTION] Field point editing
//-----------------------------------------------------------------------------

namespace {

// The field's outline taken as its shape, refitted, its tracks gone, laid again.
void refitField(Game& game, MapField& field) {
    field.fitToCorners();
    field.trackOneSide = false;
    field.trackOtherSide = false;
    game.buildFarmland();
}

}  // namespace

bool Game::editFieldPoints(const glm::vec2 point, const bool onGround, const bool ctrl, const bool alt) {
    EditorState& st = editor;
    if (st.pick.kind != PickKind::Field || !pickValid(st.pick)) return false;
    MapField& field = world->fields[static_cast<size_t>(st.pick.index)];
    // The grab distance grows with the camera's distance: 2.5 up to a distance of 100, then 5 at
    // 200.
    const float reach = std::max(2.5f, 0.025f * camera.distance);

    // A running drag comes before the ground test below, so letting go of the button ends it even
    // when the cursor is off the ground.
    if (st.dragPoint >= 0) {
        if (input.mouseHeld[SDL_BUTTON_LEFT] != 0) {
            // The first move turns a plain rectangle into a shape of the same eight points, so the
            // dragged index goes on meaning the same point.
            std::vector<MapPoint> outline = fieldCorners(field);
            const size_t k = static_cast<size_t>(st.dragPoint);
            const MapPoint cursor{point.x, point.y};
            // Only a real move counts: a still press gives its snapshot back.
            if (onGround && k < outline.size() && !(outline[k] == cursor)) {
                outline[k] = cursor;
                field.shape = std::move(outline);
                // The snapshot itself was taken at the press; this records that a point has moved
                // and the snapshot must be kept.
                st.undoTakenThisDrag = true;
            }
            return true;
        }
        // Refitting and rebuilding wait for the release, so the drag itself only rewrites the
        // shape.
        if (st.undoTakenThisDrag) refitField(*this, field);
        else dropNewestUndo();
        st.dragPoint = -1;
        st.undoTakenThisDrag = false;
        return true;
    }

    if (!onGround || input.mousePressed[SDL_BUTTON_LEFT] == 0) return false;
    std::vector<MapPoint> outline = fieldCorners(field);
    int32_t hit = -1;
    // Starting from reach means that only points closer than that can be hit, and the nearest of
    // them wins.
    float   best = reach;
    for (size_t i = 0; i < outline.size(); ++i) {
        const float dist = std::hypot(outline[i].x - point.x, outline[i].z - point.y);
        if (dist < best) {
            best = dist;
            hit = static_cast<int32_t>(i);
        }
    }
    if (hit >= 0 && alt) {
        // With fewer than three points left, fieldCorners would ignore the shape and fall back to
        // the rectangle.
        if (outline.size() <= 3) {
            showEditorToast(*this, "A field needs at least three points");
            return true;
        }
        pushUndo();
        outline.erase(outline.begin() + hit);
        field.shape = std::move(outline);
        refitField(*this, field);
        return true;
    }
    if (hit >= 0) {
        // The state is saved before the first move, since the drag writes straight into the field.
        pushUndo();
        st.dragPoint = hit;
        st.undoTakenThisDrag = false;
        return true;
    }
    if (!ctrl) return false;
    std::vector<MapPoint> closed = outline;
    // Repeating the first point makes the side from last to first count as a segment as well.
    closed.push_back(outline.front());
    if (!(distanceToPolyline(closed, point) < 1.5f * reach)) return false;
    const size_t side = nearestSegment(closed, point);
    pushUndo();
    // Side i runs from point i to point i + 1, so the new point goes in between. On the closing
    // side of four points, side 3, it is inserted at 4, the end of the list.
    outline.insert(outline.begin() + static_cast<std::ptrdiff_t>(side + 1), MapPoint{point.x, point.y});
    field.shape = std::move(outline);
    refitField(*this, field);
    return true;
}

}  // namespace bkn
