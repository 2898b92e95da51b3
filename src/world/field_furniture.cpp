// Index of this file:
// [SECTION] Draws, texels and ground
// [SECTION] Field edges
// [SECTION] Hedges
// [SECTION] Fences and walls
// [SECTION] Field props
// [SECTION] Field furniture
// [SECTION] Farm boundaries

#include "world/field_furniture.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/model_def.h"
#include "data/wildlife_defs.h"
#include "terrain/terrain.h"
#include "world/farmland.h"
#include "world/polygon.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// A field or farm reaching farther than this from the map's origin, metres,
// comes from a broken file: no map is half as wide. Its furniture is left out,
// which keeps every walk along an edge short and every float step moving.
constexpr float kFurnitureFarthest = 20000.0f;
// Hedges are planted at least this far apart on average, metres (the reader's floor).
constexpr float kFurnitureLeastSpacing = 0.5f;
// Shorter panels would put tens of thousands on one edge, metres.
constexpr float kFurnitureShortestPanel = 0.5f;
// More props than this in one field is a broken density, not a crop.
constexpr float kFurnitureMostProps = 65536.0f;
// A panel model is this long at scale 1, metres.
constexpr float kFurniturePanelLength = 6.0f;
// Hedges keep this far from a gate either way, metres.
constexpr float kFurnitureGateReach = 4.0f;
// A field's own texels are tested this far inside its edge line, beyond half the margin.
constexpr float kFurnitureTestInset = 1.5f;
// Ground tests: dry by this much, little track paint, not too steep.
constexpr float kFurnitureDryAbove = 0.3f;
constexpr float kFurnitureTrackPaint = 0.2f;
constexpr float kFurnitureSteepest = 0.3f;
// Panels follow the ground up to this rise per metre; tilts stay within these.
constexpr float kFurnitureRisePerMetre = 0.4f;
constexpr float kFurnitureFieldTilt = 0.3f;
constexpr float kFurnitureFarmTilt = 0.35f;
constexpr float kFurnitureTurn = 6.2831855f;

// ---------------------------------------------------------------------------
// [SECTION] Draws, texels and ground
// ---------------------------------------------------------------------------

// The 32-bit mix of the furniture hashes, made odd so that xorshift never sticks at zero.
uint32_t furnitureState(uint32_t h) {
    h ^= h >> 13;
    h *= 1274126177u;
    return (h ^ (h >> 16)) | 1u;
}

float furnitureDraw(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state & 0xFFFFFFu) / 16777215.0f;
}

const ModelDef* pickFurnitureModel(const std::vector<ModelDef*>& models, float u) {
    const size_t n = models.size();
    return models[std::min(size_t(u * float(n)), n - 1)];
}

// Panel length of a fence or wall list: six metres times its first model's scale.
float furniturePanelLength(const std::vector<ModelDef*>& models) {
    const float scale = models.front() != nullptr ? models.front()->scale : 1.0f;
    return std::max(kFurnitureShortestPanel, kFurniturePanelLength * scale);
}

bool withinFurnitureReach(glm::vec2 p) {
    return std::fabs(p.x) <= kFurnitureFarthest && std::fabs(p.y) <= kFurnitureFarthest;
}

// What every instance is tested against, and where it stands.
struct FurnitureGround {
    const Terrain&            terrain;
    const std::vector<float>& relief;
    float                     range = 0.0f;  // draw range of every instance
    bool                      painted = false;
    bool                      slopeTest = true;

    float reliefAt(glm::vec2 p) const { return terrain.reliefHeightAt(relief, p.x, p.y); }

    bool accepts(glm::vec2 p) const {
        if (!(terrain.heightAt(p.x, p.y) >= terrain.waterLevelAt(p.x, p.y) + kFurnitureDryAbove)) return false;
        if (painted && terrain.paintWeightAt(p.x, p.y, 0) > kFurnitureTrackPaint) return false;
        return !slopeTest || 1.0f - terrain.normalAt(p.x, p.y).y <= kFurnitureSteepest;
    }

    void place(std::vector<ClutterInstance>& out, const ModelDef* model, glm::vec2 p, float yaw, float scale,
               float tilt) const {
        if (!accepts(p)) return;
        out.push_back({.model = model,
                       .x = p.x,
                       .y = reliefAt(p),
                       .z = p.y,
                       .yaw = yaw,
                       .scale = scale,
                       .tilt = tilt,
                       .range = range,
                       .kind = 0});
    }
};

// Whether a point lies on the field's own texels: well covered, its crop and its shade.
bool onFurnitureTexels(const FarmlandLayout& layout, const FarmlandField& field, glm::vec2 p) {
    const int32_t n = layout.texels;
    const float size = float(n);
    if (n <= 0 || !(p.x >= 0.0f && p.x < size && p.y >= 0.0f && p.y < size)) return false;
    const size_t texel = size_t(int32_t(p.x)) + size_t(int32_t(p.y)) * size_t(n);
    if (layout.cover.size() != size_t(n) * size_t(n) || layout.ids.size() != layout.cover.size() * 4) return false;
    return layout.cover[texel] >= 128 && layout.ids[texel * 4] == uint32_t(field.crop) + 1u &&
           layout.ids[texel * 4 + 2] == field.variation;
}

// ---------------------------------------------------------------------------
// [SECTION] Field edges
// ---------------------------------------------------------------------------

// One edge line of a field, half the margin outside it.
struct FurnitureEdge {
    glm::vec2 centre{0.0f};  // q
    glm::vec2 along{0.0f};   // t, the line's direction
    glm::vec2 out{0.0f};     // n, away from the field
    float     halfLength = 0.0f;
    bool      trackSide = false;  // a farm track runs here: nothing is built
};

bool furnitureEdgeInReach(const FurnitureEdge& edge) {
    return withinFurnitureReach(edge.centre) && std::fabs(edge.halfLength) <= kFurnitureFarthest;
}

bool furnitureFieldInReach(const FarmlandField& field) {
    return withinFurnitureReach({field.x, field.z}) && std::fabs(field.halfLength) <= kFurnitureFarthest &&
           std::fabs(field.halfWidth) <= kFurnitureFarthest && std::isfinite(field.angle);
}

std::vector<FurnitureEdge> furnitureEdges(const FarmlandField& field, float margin) {
    std::vector<FurnitureEdge> edges;
    const float gap = margin / 2.0f;
    const glm::vec2 centre(field.x, field.z);
    if (field.shape.size() < 3) {
        const glm::vec2 along(detCos(field.angle), detSin(field.angle));
        const glm::vec2 across(-along.y, along.x);
        const float endHalf = field.halfWidth + gap, sideHalf = field.halfLength + gap;
        edges.push_back({centre + along * (field.halfLength + gap), across, along, endHalf, false});
        edges.push_back({centre - along * (field.halfLength + gap), across, -along, endHalf, false});
        edges.push_back({centre + across * (field.halfWidth + gap), along, across, sideHalf, field.trackPlus != 0});
        edges.push_back({centre - across * (field.halfWidth + gap), along, -across, sideHalf, field.trackMinus != 0});
        return edges;
    }
    const std::vector<MapPoint>& shape = field.shape;
    for (const MapPoint& p : shape)
        if (!withinFurnitureReach({p.x, p.z})) return edges;
    for (size_t i = 0; i < shape.size(); ++i) {
        const glm::vec2 a(shape[i].x, shape[i].z);
        const MapPoint& next = shape[(i + 1) % shape.size()];
        const glm::vec2 d = glm::vec2(next.x, next.z) - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (!(length >= 1.0f)) continue;
        glm::vec2 normal = glm::vec2(-d.y, d.x) / length;
        const glm::vec2 middle = a + d * 0.5f;
        const glm::vec2 probe = middle + normal * 0.5f;
        if (polygonSignedDistance(shape, {probe.x, probe.y}) < 0.0f) normal = -normal;
        edges.push_back({middle + normal * gap, d / length, normal, length / 2.0f, false});
    }
    return edges;
}

// What one call shares across its fields.
struct FurnitureRun {
    const FarmlandLayout&         layout;
    const FarmlandSettings&       settings;
    const FurnitureGround&        ground;
    std::vector<ClutterInstance>& out;
    SpacingGrid                   hedgeCells;        // shared by all fields: a hedge between two is planted once
    SpacingGrid                   panelCells{1.0f};  // likewise a fence on a shared line
    float                         spacing = 0.0f;    // HedgeSpacing, held to its floor
};

// ---------------------------------------------------------------------------
// [SECTION] Hedges
// ---------------------------------------------------------------------------

void walkFurnitureHedge(FurnitureRun& run, const FarmlandField& field, const FurnitureEdge& edge, float g,
                        uint32_t& state) {
    const FarmlandSettings& s = run.settings;
    const float halfLength = edge.halfLength;
    const float gate = halfLength * (g - 0.5f) * 2.0f;
    const float testDepth = s.Margin / 2.0f + kFurnitureTestInset;
    for (float at = -halfLength; at <= halfLength;
         at += (0.5f * furnitureDraw(state) + 0.75f) * run.spacing) {
        if (std::fabs(at - gate) < kFurnitureGateReach) continue;
        const float side = (furnitureDraw(state) - 0.5f) * 0.8f;
        const glm::vec2 onLine = edge.centre + edge.along * at;
        if (!onFurnitureTexels(run.layout, field, onLine - edge.out * testDepth)) continue;
        const glm::vec2 plant = onLine + edge.out * side;
        if (!run.hedgeCells.claim(plant.x, plant.y)) continue;
        if (!s.hedgeTrees.empty() && furnitureDraw(state) < s.HedgeTreeChance) {
            const float scale = 0.55f + 0.35f * furnitureDraw(state);
            const float yaw = kFurnitureTurn * furnitureDraw(state);
            run.ground.place(run.out, pickFurnitureModel(s.hedgeTrees, furnitureDraw(state)), plant, yaw, scale, 0.0f);
        } else {
            const float u = furnitureDraw(state);
            const float scale = s.HedgeScale.min + (s.HedgeScale.max - s.HedgeScale.min) * u;
            const float yaw = kFurnitureTurn * furnitureDraw(state);
            run.ground.place(run.out, pickFurnitureModel(s.hedges, furnitureDraw(state)), plant, yaw, scale, 0.0f);
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Fences and walls
// ---------------------------------------------------------------------------

// One fence or wall edge of a field while its panels are laid.
struct FurniturePanels {
    const FurnitureEdge& edge;
    const ModelDef*      model = nullptr;
    float                yaw = 0.0f;
    float                panel = 0.0f;  // length
    float                gateDraw = 0.0f;
    bool                 fence = false;  // only fences get gates
};

float furniturePanelTilt(const FurnitureGround& ground, glm::vec2 from, glm::vec2 to, float length, float limit) {
    const float rise = ground.reliefAt(to) - ground.reliefAt(from);
    return std::clamp(detAtan(rise / length), -limit, limit);
}

// Builds a run of good panels and empties it; a fence run of more than three
// panels gets the field's one gate when it has none yet.
void emitFenceRun(std::vector<float>& offsets, const FurniturePanels& panels, bool& fieldHasGate, FurnitureRun& run) {
    const size_t n = offsets.size();
    size_t gateIndex = n;
    if (panels.fence && !fieldHasGate && n > 3) {
        gateIndex = size_t(float(n - 2) * panels.gateDraw) + 1;
        fieldHasGate = true;
    }
    const FurnitureEdge& e = panels.edge;
    const glm::vec2 half = e.along * (panels.panel / 2.0f);
    for (size_t i = 0; i < n; ++i) {
        if (i == gateIndex) continue;
        const glm::vec2 p = e.centre + e.along * offsets[i];
        if (!run.panelCells.claim(p.x, p.y)) continue;
        const float tilt = furniturePanelTilt(run.ground, p - half, p + half, panels.panel, kFurnitureFieldTilt);
        run.ground.place(run.out, panels.model, p, panels.yaw, 1.0f, tilt);
    }
    offsets.clear();
}

void layFurniturePanels(FurnitureRun& run, const FarmlandField& field, const FurnitureEdge& edge,
                        const std::vector<ModelDef*>& models, bool fence, float gateDraw, bool& fieldHasGate,
                        std::vector<float>& offsets) {
    const float panel = furniturePanelLength(models);
    const float yaw = -detAtan2(edge.along.y, edge.along.x);
    // The model is hashed from the line, so that fields along one line agree.
    const int32_t a = roundToInt(20.0f * std::fmod(yaw + kFurnitureTurn, 3.1415925f));
    const int32_t b = roundToInt(0.5f * (edge.out.x * edge.centre.x + edge.out.y * edge.centre.y));
    uint32_t lineState = furnitureState(uint32_t(a) * 668265263u + uint32_t(b) * 374761393u - 248986207u);
    const FurniturePanels panels{.edge = edge,
                                 .model = pickFurnitureModel(models, furnitureDraw(lineState)),
                                 .yaw = yaw,
                                 .panel = panel,
                                 .gateDraw = gateDraw,
                                 .fence = fence};

    // Panels sit on a grid along the line itself, so that two fields sharing it put them in the same places.
    const float halfLength = edge.halfLength;
    const float m = edge.along.x * edge.centre.x + edge.along.y * edge.centre.y;
    const float first = panel * std::ceil((m - halfLength) / panel) - m + panel / 2.0f;
    const float last = halfLength - panel / 2.0f + 0.01f;
    const float testDepth = run.settings.Margin / 2.0f + kFurnitureTestInset;
    const glm::vec2 nudge = edge.along * (0.4f * panel);
    offsets.clear();
    for (int32_t k = 0;; ++k) {
        const float o = first + float(k) * panel;
        if (!(o <= last)) break;
        const glm::vec2 onLine = edge.centre + edge.along * o;
        const glm::vec2 test = onLine - edge.out * testDepth;
        const bool onField = onFurnitureTexels(run.layout, field, test) ||
                             (onFurnitureTexels(run.layout, field, test + nudge) &&
                              onFurnitureTexels(run.layout, field, test - nudge));
        const glm::vec2 half = edge.along * (panel / 2.0f);
        const bool level = std::fabs(run.ground.reliefAt(onLine + half) - run.ground.reliefAt(onLine - half)) <
                           kFurnitureRisePerMetre * panel;
        if (onField && level) offsets.push_back(o);
        else emitFenceRun(offsets, panels, fieldHasGate, run);
    }
    emitFenceRun(offsets, panels, fieldHasGate, run);
}

// ---------------------------------------------------------------------------
// [SECTION] Field props
// ---------------------------------------------------------------------------

void scatterFurnitureProps(FurnitureRun& run, const FarmlandField& field, const FieldTypeDef& type,
                           uint32_t index, uint32_t seed, uint32_t& state) {
    const float density = type.PropDensity * (4.0f * field.halfLength * field.halfWidth) / 10000.0f;
    const float wanted = std::clamp(density, 0.0f, kFurnitureMostProps);  // NaN stays NaN: no props
    const float whole = std::floor(wanted);
    const int32_t count = truncateToInt(whole) + (furnitureDraw(state) < wanted - whole ? 1 : 0);
    const float reachAlong = std::max(0.0f, field.halfLength - 4.0f);
    const float reachAcross = std::max(0.0f, field.halfWidth - 4.0f);
    const float u = furnitureDraw(state), u2 = furnitureDraw(state);
    const float spotAlong = reachAlong * (2.0f * u2 - 1.0f) * 0.6f;
    const float spotAcross = reachAcross * (2.0f * u - 1.0f) * 0.6f;

    const glm::vec2 centre(field.x, field.z);
    const glm::vec2 along(detCos(field.angle), detSin(field.angle));
    const glm::vec2 across(-along.y, along.x);
    const uint32_t clusterSeed = (seed ^ 0x4E4Du) * 2048144777u;
    for (int32_t j = 0; j < count; ++j) {
        float du = 0.0f, dv = 0.0f, yaw = 0.0f;
        if (type.PropCluster > 0.0f) {
            uint32_t h = index * 374761393u + uint32_t(j) * 668265263u - clusterSeed;
            h ^= h >> 13;
            h *= 1274126177u;
            const float radius = std::sqrt(float((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f) * type.PropCluster / 2.0f;
            const float turn = float(h >> 16) / 65535.0f * kFurnitureTurn;
            const glm::vec2 spot = along * spotAlong + across * spotAcross +
                                   glm::vec2(radius * detCos(turn), radius * detSin(turn));
            du = std::clamp(along.x * spot.x + along.y * spot.y, -reachAlong, reachAlong);
            dv = std::clamp(across.x * spot.x + across.y * spot.y, -reachAcross, reachAcross);
            yaw = kFurnitureTurn * furnitureDraw(state);
        } else {
            dv = reachAcross * (2.0f * furnitureDraw(state) - 1.0f);
            du = reachAlong * (2.0f * furnitureDraw(state) - 1.0f);
            // Scattered props stand along or across the rows.
            yaw = (furnitureDraw(state) < 0.5f ? 0.0f : 1.5707963f) - field.angle;
        }
        const ModelDef* model = pickFurnitureModel(type.props, furnitureDraw(state));
        const glm::vec2 p = centre + along * du + across * dv;
        if (!onFurnitureTexels(run.layout, field, p)) continue;
        run.ground.place(run.out, model, p, yaw, 1.0f, 0.0f);
    }
}

}  // namespace

bool SpacingGrid::claim(float x, float z) {
    // Held cells keep a far or broken point from overflowing the neighbour sums.
    const int32_t cx = truncateHeld(std::floor(x / size)), cz = truncateHeld(std::floor(z / size));
    const auto key = [](int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) | uint64_t(uint32_t(b)); };
    for (int32_t dz = -1; dz <= 1; ++dz)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (taken.contains(key(cx + dx, cz + dz))) return false;
    taken.insert(key(cx, cz));
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Field furniture
// ---------------------------------------------------------------------------

std::vector<ClutterInstance> placeFieldFurniture(const Terrain& terrain, const std::vector<float>& reliefLayer,
                                                 const FarmlandLayout& layout,
                                                 const RecordList<FieldTypeDef>& fieldTypes,
                                                 const FarmlandSettings& settings, int32_t seed) {
    std::vector<ClutterInstance> out;
    const FurnitureGround ground{.terrain = terrain,
                                 .relief = reliefLayer,
                                 .range = settings.Range,
                                 .painted = !terrain.paintLayers[0].empty(),
                                 .slopeTest = true};
    const float spacing = std::max(kFurnitureLeastSpacing, settings.HedgeSpacing);
    FurnitureRun run{.layout = layout,
                     .settings = settings,
                     .ground = ground,
                     .out = out,
                     .hedgeCells = SpacingGrid(0.7f * spacing),
                     .spacing = spacing};
    const uint32_t seedTerm = (uint32_t(seed) ^ 0xB0A7u) * 2048144777u;
    std::vector<float> offsets;

    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const FarmlandField& field = layout.fields[i];
        if (!furnitureFieldInReach(field)) continue;
        const FieldTypeDef* type = field.crop < fieldTypes.size() ? &fieldTypes[field.crop] : nullptr;
        uint32_t state = furnitureState(uint32_t(i) * 374761393u - seedTerm + 382889545u);
        bool hasGate = false;

        for (const FurnitureEdge& edge : furnitureEdges(field, settings.Margin)) {
            const float k = furnitureDraw(state);
            const float g = furnitureDraw(state);
            if (edge.trackSide || !furnitureEdgeInReach(edge)) continue;
            if (type != nullptr && type->Fenced && !settings.fences.empty() && k < settings.FenceChance)
                layFurniturePanels(run, field, edge, settings.fences, true, g, hasGate, offsets);
            else if (!settings.walls.empty() && k < settings.WallChance)
                layFurniturePanels(run, field, edge, settings.walls, false, g, hasGate, offsets);
            else if (!settings.hedges.empty() && k < settings.WallChance + settings.HedgeChance)
                walkFurnitureHedge(run, field, edge, g, state);
        }
        if (type != nullptr && !type->props.empty() && type->PropDensity > 0.0f)
            scatterFurnitureProps(run, field, *type, uint32_t(i), uint32_t(seed), state);
    }
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Farm boundaries
// ---------------------------------------------------------------------------

std::vector<ClutterInstance> placeFarmBoundaries(const Terrain& terrain, const std::vector<float>& reliefLayer,
                                                 const std::vector<MapFarm>& farms,
                                                 const FarmlandSettings& settings, int32_t seed) {
    std::vector<ClutterInstance> out;
    const FurnitureGround ground{.terrain = terrain,
                                 .relief = reliefLayer,
                                 .range = settings.Range,
                                 .painted = !terrain.paintLayers[0].empty(),
                                 .slopeTest = false};
    const float spacing = std::max(kFurnitureLeastSpacing, settings.HedgeSpacing);
    const uint32_t seedTerm = (uint32_t(seed) ^ 0xFE11u) * 2048144777u;

    for (size_t j = 0; j < farms.size(); ++j) {
        const MapFarm& farm = farms[j];
        const std::vector<MapPoint>& outline = farm.outline;
        const size_t count = outline.size();
        if (count < 3 || farm.edge == EdgeKind::None) continue;
        const auto inReach = [](const MapPoint& p) { return withinFurnitureReach({p.x, p.z}); };
        if (!std::all_of(outline.begin(), outline.end(), inReach)) continue;
        const uint32_t index = uint32_t(j);
        uint32_t state = furnitureState(index * 374761393u - seedTerm + 97513827u);

        // The gate: the middle of the longest edge, the first of equal ones.
        size_t gateEdge = 0;
        float longest = -1.0f;
        for (size_t e = 0; e < count; ++e) {
            const MapPoint& a = outline[e];
            const MapPoint& b = outline[(e + 1) % count];
            const float l = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
            if (l > longest) {
                longest = l;
                gateEdge = e;
            }
        }

        const bool panelled = farm.edge == EdgeKind::Fence || farm.edge == EdgeKind::Wall;
        const std::vector<ModelDef*>& panelModels = farm.edge == EdgeKind::Fence ? settings.fences : settings.walls;
        // A hedge farm without bushes gets nothing, as a field edge would not be a hedge.
        if (panelled ? panelModels.empty() : settings.hedges.empty()) continue;
        const ModelDef* panelModel = nullptr;
        float panelWanted = 0.0f;
        if (panelled) {
            uint32_t modelState = furnitureState(index * 374761393u + 1380085800u);
            panelModel = pickFurnitureModel(panelModels, furnitureDraw(modelState));
            panelWanted = furniturePanelLength(panelModels);
        }

        for (size_t e = 0; e < count; ++e) {
            const glm::vec2 a(outline[e].x, outline[e].z);
            const MapPoint& next = outline[(e + 1) % count];
            const glm::vec2 delta = glm::vec2(next.x, next.z) - a;
            const float l = std::sqrt(delta.x * delta.x + delta.y * delta.y);
            if (!(l >= 0.5f)) continue;
            const glm::vec2 d = delta / l;
            const bool gated = e == gateEdge;

            if (panelled) {
                const int32_t n = std::max(1, roundToInt(l / panelWanted));
                const float p = l / float(n);
                const float yaw = -detAtan2(d.y, d.x);
                // The gate takes the one panel at the middle: the centre one, or the one just past it.
                const int32_t gatePanel = gated ? n / 2 : -1;
                for (int32_t k = 0; k < n; ++k) {
                    if (k == gatePanel) continue;
                    const glm::vec2 c = a + d * ((float(k) + 0.5f) * p);
                    const glm::vec2 half = d * (p / 2.0f);
                    const float tilt = furniturePanelTilt(ground, c - half, c + half, p, kFurnitureFarmTilt);
                    ground.place(out, panelModel, c, yaw, 1.0f, tilt);
                }
                continue;
            }

            const glm::vec2 side(-d.y, d.x);
            const float gate = l / 2.0f;
            for (float s = 0.0f; s <= l; s += (0.5f * furnitureDraw(state) + 0.75f) * spacing) {
                if (gated && std::fabs(s - gate) < kFurnitureGateReach) continue;
                const glm::vec2 plant = a + d * s + side * ((furnitureDraw(state) - 0.5f) * 0.8f);
                if (!settings.hedgeTrees.empty() && furnitureDraw(state) < settings.HedgeTreeChance) {
                    const float scale = 0.55f + 0.35f * furnitureDraw(state);
                    const float yaw = kFurnitureTurn * furnitureDraw(state);
                    ground.place(out, pickFurnitureModel(settings.hedgeTrees, furnitureDraw(state)), plant, yaw, scale,
                                 0.0f);
                } else {
                    const FloatRange& sizes = settings.HedgeScale;
                    const float yaw = kFurnitureTurn * furnitureDraw(state);
                    const float scale = sizes.min + (sizes.max - sizes.min) * furnitureDraw(state);
                    const ModelDef* bush = pickFurnitureModel(settings.hedges, furnitureDraw(state));
                    ground.place(out, bush, plant, yaw, scale, 0.0f);
                }
            }
        }
    }
    return out;
}

}  // namespace bkn
