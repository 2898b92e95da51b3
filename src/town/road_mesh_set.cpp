// The road mesh set and its primitive emitters.

#include "town/road_mesh_set.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// Indexed by RoadMeshKind, so the order must follow that enum; the empty entry belongs to
// kRoadColourOnly.
constexpr const char* kRoadTextures[kRoadMeshKinds] = {
    "textures/road_country.png",    "textures/road_track.png",   "textures/rail_ballast.png",
    "",                             "textures/bridge_stone.png", "textures/bridge_concrete.png",
    "textures/bridge_timber.png",   "textures/road_street.png",  "textures/road_oneway1.png",
    "textures/road_oneway2.png",    "textures/road_oneway3.png", "textures/road_plain.png",
    "textures/road_paint.png",
};

bool validKind(int32_t kind) { return kind >= 0 && kind < kRoadMeshKinds; }

MeshVertex meshVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec4& colour, glm::vec2 uv) {
    MeshVertex v;
    v.pos[0] = position.x;
    v.pos[1] = position.y;
    v.pos[2] = position.z;
    v.normal[0] = normal.x;
    v.normal[1] = normal.y;
    v.normal[2] = normal.z;
    v.color[0] = colour.r;
    v.color[1] = colour.g;
    v.color[2] = colour.b;
    v.color[3] = colour.a;
    v.uv[0] = uv.x;
    v.uv[1] = uv.y;
    return v;
}

// The unit tangent at point i of a polyline, from its neighbours, never zero.
glm::vec2 polylineTangent(std::span<const glm::vec2> points, size_t i) {
    // The list must not be empty, or size() - 1 wraps round; emitRibbon returns early for that and
    // offsetPolyline never enters its loop.
    const size_t    last = points.size() - 1;
    // An end point has one neighbour and takes the direction of its single segment. For (0,0),
    // (2,0), (2,2) the middle point gets (2,2), the diagonal of the bend. The tiny addend keeps
    // normalize from dividing by zero where both neighbours coincide.
    const glm::vec2 d = points[std::min(i + 1, last)] - points[i > 0 ? i - 1 : 0] + glm::vec2(0.00001f);
    return glm::normalize(d);
}

}  // namespace

// Vertices and indices must be emptied together, since the indices are absolute positions in the
// same kind's vertices.
void RoadMeshSet::clear() {
    for (auto& list : vertices) list.clear();
    for (auto& list : indices) list.clear();
}

std::string roadTextureFile(int32_t kind) { return validKind(kind) ? kRoadTextures[kind] : ""; }

// Relies on the enum order: the colour-only and the three bridge kinds, 3 to 6, lie between the
// two ranges.
bool isGroundRibbonKind(int32_t kind) { return validKind(kind) && (kind <= kRoadRailBed || kind >= kRoadStreet); }

void emitQuad(RoadMeshSet& set, int32_t kind, const std::array<glm::vec3, 4>& corners, const glm::vec3& normal,
              glm::vec2 uvA, glm::vec2 uvB, const glm::vec4& colour) {
    if (!validKind(kind)) return;
    std::vector<MeshVertex>& vertices = set.vertices[size_t(kind)];
    std::vector<uint32_t>&   indices = set.indices[size_t(kind)];
    const uint32_t           b = static_cast<uint32_t>(vertices.size());
    vertices.push_back(meshVertex(corners[0], normal, colour, {uvA.x, uvA.y}));
    vertices.push_back(meshVertex(corners[1], normal, colour, {uvB.x, uvA.y}));
    vertices.push_back(meshVertex(corners[2], normal, colour, {uvB.x, uvB.y}));
    vertices.push_back(meshVertex(corners[3], normal, colour, {uvA.x, uvB.y}));
    // The corners must run round the face, as both triangles share the diagonal from corner 0 to
    // corner 2. With corners (0,0,0), (1,0,0), (1,0,1) the cross product is (0,-1,0), so for an
    // upward normal the second index order is taken.
    const glm::vec3 facing = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
    if (glm::dot(facing, normal) < 0.0f)
        indices.insert(indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    else
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

void emitRibbon(RoadMeshSet& set, int32_t kind, std::span<const glm::vec2> points, std::span<const float> heights,
                std::span<const float> distances, float centreOffset, float halfWidth, float vScale, float uLeft,
                float uRight, std::span<const float> slopes) {
    if (points.empty() || !validKind(kind)) return;
    std::vector<MeshVertex>& vertices = set.vertices[size_t(kind)];
    std::vector<uint32_t>&   indices = set.indices[size_t(kind)];
    const uint32_t           base = static_cast<uint32_t>(vertices.size());
    // The strip's two edges as signed offsets along (d.y, -d.x): centre 2 and half width 2.4 give
    // -0.4 and 4.4.
    const float              a = centreOffset - halfWidth, b = centreOffset + halfWidth;
    const glm::vec4          white(1.0f);
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 d = polylineTangent(points, i);
        const float     k = i < slopes.size() ? slopes[i] : 0.0f;
        const float     y = i < heights.size() ? heights[i] : 0.0f;
        const float     v = (i < distances.size() ? distances[i] : 0.0f) / vScale;
        // The surface rises k per metre along (d.y, -d.x), so its normal leans back by k against
        // that direction. The slope along the road is left out.
        const glm::vec3 normal = glm::normalize(glm::vec3(-d.y * k, 1.0f, d.x * k));
        // The vertex at a comes before the one at b for each point; the indices below count on
        // these pairs.
        for (const float o : {a, b}) {
            const glm::vec3 position(points[i].x + d.y * o, y + o * k, points[i].y - d.x * o);
            vertices.push_back(meshVertex(position, normal, white, {o == a ? uLeft : uRight, v}));
        }
        if (i > 0) {
            // p is this point's first vertex and p - 2 the previous point's; the order makes both
            // triangles face up for a positive half width.
            const uint32_t p = base + 2 * static_cast<uint32_t>(i);
            indices.insert(indices.end(), {p - 2, p, p - 1, p - 1, p, p + 1});
        }
    }
}

void emitBox(RoadMeshSet& set, int32_t kind, const glm::vec3& centre, const std::array<glm::vec3, 3>& axes,
             const glm::vec3& halfExtents, const glm::vec4& colour) {
    const glm::vec3 scaled[3] = {axes[0] * halfExtents.x, axes[1] * halfExtents.y, axes[2] * halfExtents.z};
    const float     edges[3] = {2.0f * halfExtents.x, 2.0f * halfExtents.y, 2.0f * halfExtents.z};
    for (int32_t a = 0; a < 3; ++a) {
        const int32_t u = (a + 1) % 3, w = (a + 2) % 3;
        const glm::vec3& U = scaled[u];
        const glm::vec3& V = scaled[w];
        // Both sides use the same corner order, because emitQuad turns the triangles to suit the
        // normal.
        for (const float side : {1.0f, -1.0f}) {
            const glm::vec3 N = scaled[a] * side;
            const float     length = glm::length(N);
            // A box with no extent along this axis would divide by zero, so the axis itself gives
            // the normal.
            const glm::vec3 normal = length > 0.0f ? N / length : axes[a] * side;
            // The texture repeats every 4 m, so a 2 m edge spans half of it.
            emitQuad(set, kind, {centre + N - U - V, centre + N + U - V, centre + N + U + V, centre + N - U + V},
                     normal, {0.0f, 0.0f}, {edges[u] / 4.0f, edges[w] / 4.0f}, colour);
        }
    }
}

void emitBeam(RoadMeshSet& set, int32_t kind, const glm::vec3& from, const glm::vec3& to, float thickness,
              const glm::vec4& colour) {
    const glm::vec3 d = to - from;
    const float     length = glm::length(d);
    // Written as a negation so that a NaN length is rejected too.
    if (!(length >= 0.001f)) return;
    const glm::vec3 direction = d / length;
    // The reference must not be nearly parallel to the bar, or the cross product shrinks towards
    // zero; steep bars such as upright masts take the x axis instead.
    const glm::vec3 reference = std::abs(direction.y) > 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 s1 = glm::normalize(glm::cross(direction, reference));
    const glm::vec3 s2 = glm::cross(s1, direction);
    emitBox(set, kind, (from + to) * 0.5f, {direction, s2, s1},
            {length / 2.0f, thickness / 2.0f, thickness / 2.0f}, colour);
}

// Each point moves by the full offset across its own tangent, with no mitre, so the line narrows
// at bends: round a right angle the corner ends up only about 0.71 of the offset from either
// segment.
std::vector<glm::vec2> offsetPolyline(std::span<const glm::vec2> points, float offset) {
    std::vector<glm::vec2> moved;
    moved.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 d = polylineTangent(points, i);
        moved.push_back(points[i] + offset * glm::vec2(-d.y, d.x));
    }
    return moved;
}

void addOverheadWires(RoadMeshSet& set, std::span<const OverheadWire> wires) {
    for (const OverheadWire& wire : wires) {
        const float   horizontal = glm::length(glm::vec2(wire.to.x - wire.from.x, wire.to.z - wire.from.z));
        const float   segments = horizontal / 6.0f;
        // About one bar per 6 m of horizontal span, 4 to 24 in all: 45 m gives 7, 10 m gives 4.
        // Comparing before the cast keeps huge or NaN values from being converted to an integer.
        const int32_t n = std::clamp(segments < 24.0f ? static_cast<int32_t>(segments) : 24, 4, 24);
        glm::vec3     previous = wire.from;
        for (int32_t j = 1; j <= n; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(n);
            glm::vec3   q = wire.from + (wire.to - wire.from) * t;
            // A parabola that is zero at both ends and the full sag at t = 0.5; at t = 0.25 the
            // wire hangs by three quarters of it.
            q.y -= 4.0f * wire.sag * t * (1.0f - t);
            if (glm::length(q - previous) >= 0.001f)
                emitBeam(set, kRoadColourOnly, previous, q, wire.thickness, wire.colour);
            previous = q;
        }
    }
}

}  // namespace bkn
