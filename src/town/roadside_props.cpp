// Street lamps along the lit roads, power-line poles and their wires.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] Street lamps
// [SECTION] Power lines
// [SECTION] placeRoadsideProps

#include "town/roadside_props.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "base/polyline.h"
#include "data/model_def.h"
#include "defs/road_geometry.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------

namespace {

// The loader holds Spacing at 6 m or more; a smaller one would crowd the road with lamps.
constexpr float kLeastLampSpacing = 6.0f;
// No lamps within this distance of a bridge span's ends or on it, metres.
constexpr float kLampBridgeKeepOff = 6.0f;
// A lamp stands at least this far inside the map, metres.
constexpr float kLampMapMargin = 1.0f;
// Ground must stand this far above the water for a lamp, metres.
constexpr float kLampDryGround = 0.2f;
// A lamp keeps this far outside another road's half-width: none at junctions.
constexpr float kLampRoadKeepOff = 1.5f;
// Road boxes come from a coarse resampling, grown past the half-width by a margin.
constexpr float kLampRoadBoxStep = 8.0f;
constexpr float kLampRoadBoxMargin = 3.0f;
// Power-line segments shorter than this have no direction, metres.
constexpr float kPoleShortSegment = 0.01f;
// Keeps a direction defined when its vector is zero.
constexpr float kLampDirectionNudge = 0.00001f;

// The horizontal box a road's surroundings fill; an empty road's contains nothing.
struct RoadsideBox {
    float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f;

    bool holdsStrictly(float x, float z) const { return minX < x && x < maxX && minZ < z && z < maxZ; }
};

std::vector<RoadsideBox> roadsideBoxes(const std::vector<RoadPath>& roads) {
    std::vector<RoadsideBox> boxes(roads.size());
    for (size_t r = 0; r < roads.size(); ++r) {
        const std::vector<MapPoint> samples = resamplePolyline(roads[r].points, kLampRoadBoxStep);
        if (samples.empty()) continue;
        RoadsideBox& box = boxes[r];
        for (const MapPoint& p : samples) {
            box.minX = std::min(box.minX, p.x);
            box.minZ = std::min(box.minZ, p.z);
            box.maxX = std::max(box.maxX, p.x);
            box.maxZ = std::max(box.maxZ, p.z);
        }
        const float grow = roads[r].halfWidth() + kLampRoadBoxMargin;
        box.minX -= grow;
        box.minZ -= grow;
        box.maxX += grow;
        box.maxZ += grow;
    }
    return boxes;
}

// Translation to the point, then a right-handed turn about +y: the model's +z
// axis turns to (sin a, 0, cos a).
glm::mat4 placedTurnedAboutUp(const glm::vec3& at, float angle) {
    const float c = detCos(angle), s = detSin(angle);
    glm::mat4   m(1.0f);
    m[0] = glm::vec4(c, 0.0f, -s, 0.0f);
    m[2] = glm::vec4(s, 0.0f, c, 0.0f);
    m[3] = glm::vec4(at, 1.0f);
    return m;
}

float poleGap(MapPoint a, MapPoint b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Street lamps
// ---------------------------------------------------------------------------

namespace {

// A lamp may stand at q: inside the map, on dry ground, clear of every other road.
bool lampPointFree(const RoadsideSources& src, const std::vector<RoadsideBox>& boxes, size_t road, MapPoint q) {
    const glm::vec2 held = src.terrain.clampToMap(q.x, q.z, kLampMapMargin);
    if (held.x != q.x || held.y != q.z) return false;
    if (src.terrain.groundHeightAt(q.x, q.z) < src.terrain.waterLevelAt(q.x, q.z) + kLampDryGround) return false;
    for (size_t r = 0; r < src.roads.size(); ++r) {
        if (r == road || !boxes[r].holdsStrictly(q.x, q.z)) continue;
        if (src.roads[r].distanceTo(q) < src.roads[r].halfWidth() + kLampRoadKeepOff) return false;
    }
    return true;
}

bool lampNearSpan(const RoadPath& road, float w) {
    return std::any_of(road.spans.begin(), road.spans.end(), [w](const SpanProfile& span) {
        return span.from - kLampBridgeKeepOff < w && w < span.to + kLampBridgeKeepOff;
    });
}

void placeStreetLamps(const RoadsideSources& src, const std::vector<RoadsideBox>& boxes,
                      std::vector<RoadsideModel>& out) {
    for (size_t r = 0; r < src.roads.size(); ++r) {
        const RoadPath& road = src.roads[r];
        if (road.lights.empty() || road.isRail()) continue;
        const StreetLightDef* def = src.streetLights.find(road.lights);
        if (def == nullptr || def->model == nullptr) continue;
        const std::vector<MapPoint> p = resamplePolyline(road.points, kRoadSampleStep);
        if (p.size() < 2) continue;
        const std::vector<float> arc = cumulativeLengths(p);
        const float total = arc.back();
        // Streets stand their lamps inside the kerb, other roads on the verge.
        const float lateral = road.kind == RoadKind::Street ? road.halfWidth() - def->Inset
                                                            : road.halfWidth() + def->Verge;
        const float spacing = std::max(kLeastLampSpacing, def->Spacing);

        size_t  i = 0;
        int32_t k = 0;  // every position counts for the stagger, placed or not
        for (float w = spacing * 0.5f; w < total; w += spacing, ++k) {
            while (i + 2 < p.size() && arc[i + 1] < w) ++i;
            if (lampNearSpan(road, w)) continue;  // none on bridges
            const float    u = std::clamp((w - arc[i]) / std::max(0.001f, arc[i + 1] - arc[i]), 0.0f, 1.0f);
            const MapPoint c{p[i].x + u * (p[i + 1].x - p[i].x), p[i].z + u * (p[i + 1].z - p[i].z)};
            const float    dx = p[i + 1].x - p[i].x + kLampDirectionNudge;
            const float    dz = p[i + 1].z - p[i].z + kLampDirectionNudge;
            const float    dl = std::sqrt(dx * dx + dz * dz);
            const MapPoint d{dx / dl, dz / dl};

            std::array<float, 2> sides = {1.0f, -1.0f};
            size_t               sideCount = 2;
            if (def->sides == SidesOne) {
                sideCount = 1;
            } else if (def->sides != SidesBoth) {
                sides[0] = k % 2 == 0 ? 1.0f : -1.0f;  // staggered
                sideCount = 1;
            }

            for (size_t n = 0; n < sideCount; ++n) {
                const float    s = sides[n];
                const MapPoint q{c.x - s * lateral * d.z, c.z + s * lateral * d.x};
                if (!lampPointFree(src, boxes, r, q)) continue;
                const float y = src.terrain.reliefHeightAt(src.relief, q.x, q.z);
                // The lamp's +z axis faces the road's centreline.
                out.push_back({def->model, placedTurnedAboutUp({q.x, y, q.z}, detAtan2(s * d.z, -s * d.x))});
            }
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Power lines
// ---------------------------------------------------------------------------

namespace {

// The unit vector from a to b; zero when they are closer than a pole segment.
glm::vec2 poleSegmentDirection(MapPoint a, MapPoint b) {
    const float length = poleGap(a, b);
    if (length < kPoleShortSegment) return glm::vec2(0.0f);
    return {(b.x - a.x) / length, (b.z - a.z) / length};
}

void placePowerLines(const RoadsideSources& src, RoadsideProps& out) {
    for (const MapPowerLine& line : src.powerLines) {
        const PowerLineDef* def = src.powerLineDefs.find(line.kind);
        if (def == nullptr || def->model == nullptr || line.points.size() < 2) continue;
        const std::vector<MapPoint>& p = line.points;
        const size_t n = p.size();

        std::vector<glm::mat4> poles(n);
        for (size_t i = 0; i < n; ++i) {
            const glm::vec2 in = i > 0 ? poleSegmentDirection(p[i - 1], p[i]) : glm::vec2(0.0f);
            const glm::vec2 onward = i + 1 < n ? poleSegmentDirection(p[i], p[i + 1]) : glm::vec2(0.0f);
            glm::vec2       h = in + onward;
            if (std::sqrt(h.x * h.x + h.y * h.y) < kPoleShortSegment) {
                // In and out cancel (the line doubles back) or neither exists: along
                // the onward segment, else north. The last point has no onward segment.
                h = i + 1 < n && poleGap(p[i], p[i + 1]) > kPoleShortSegment
                        ? glm::vec2(p[i + 1].x - p[i].x, p[i + 1].z - p[i].z)
                        : glm::vec2(0.0f, 1.0f);
            }
            const float     hl = std::sqrt(h.x * h.x + h.y * h.y);
            const glm::vec3 at(p[i].x, src.terrain.reliefHeightAt(src.relief, p[i].x, p[i].z), p[i].z);
            glm::mat4       m = placedTurnedAboutUp(at, detAtan2(h.x / hl, h.y / hl));
            m[0] *= def->Scale;
            m[1] *= def->Scale;
            m[2] *= def->Scale;
            poles[i] = m;
            out.models.push_back({def->model, m});
        }

        std::vector<glm::vec3> attachments;
        attachments.reserve(def->wires.size());
        for (const glm::vec3& a : def->wires) attachments.push_back(modelFramePoint(*def->model, a));
        for (size_t j = 0; j + 1 < n; ++j) {
            const float sag = def->Sag * poleGap(p[j], p[j + 1]);
            for (const glm::vec3& a : attachments)
                out.wires.push_back({.from = glm::vec3(poles[j] * glm::vec4(a, 1.0f)),
                                     .to = glm::vec3(poles[j + 1] * glm::vec4(a, 1.0f)),
                                     .sag = sag,
                                     .thickness = def->Thickness,
                                     .colour = def->Color});
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] placeRoadsideProps
// ---------------------------------------------------------------------------

RoadsideProps placeRoadsideProps(const RoadsideSources& sources) {
    RoadsideProps props;
    placeStreetLamps(sources, roadsideBoxes(sources.roads), props.models);
    placePowerLines(sources, props);
    return props;
}

}  // namespace bkn
