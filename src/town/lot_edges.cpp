// Lot edges, the map's Boundary lines and chain-link fences.
//
// Index of this file:
// [SECTION] Looks and heights
// [SECTION] Edge pieces, runs and gapped edges
// [SECTION] Boundary lines
// [SECTION] Chain-link fences

#include "town/lot_edges.h"

#include "base/numbers.h"
#include "terrain/fence_mask.h"
#include "town/boundary_strips.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// Panels of about 3 m, at least one however short the line.
size_t chainLinkPanels(float length) {
    // A 7 m line gives ceil(2.33) = 3 panels of 2.33 m each. Rounding up keeps panels from
    // exceeding 3 m, and the minimum of one keeps the fence's division by the count valid at
    // length 0.
    return size_t(std::max(1, truncateToInt(std::ceil(length / 3.0f))));
}

// These kinds are drawn as strips from an EdgePieceLook and recorded as barriers. Sea walls and
// chain-link fences have their own builders and leave no barrier record here.
bool isStripKind(BoundaryKind kind) {
    return kind == BoundaryKind::Hedge || kind == BoundaryKind::Fence || kind == BoundaryKind::Wall;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Looks and heights
// ---------------------------------------------------------------------------

uint32_t edgePieceHash(const TownBuildContext& context) {
    const TownBuilding* building = context.building;
    if (building == nullptr) return 0;
    // A Boundary line's record has no plot, so it takes the position hash below. The record sits
    // at the line's first point, so all segments of one line share a hash.
    if (building->plot != nullptr) return townBuildingHash(*building);
    // Through int32 first: a Boundary line may start in the map's margins.
    return (uint32_t(truncateToInt(7.0f * building->z)) * 19349663u) ^
           (uint32_t(truncateToInt(7.0f * building->x)) * 73856093u);
}

EdgePieceLook edgePieceLook(const TownBuildContext& context, BoundaryKind kind, float height) {
    const TownKitDef&   kit = *context.kit;
    const TownSettings& settings = *context.settings;
    switch (kind) {
        // The 1.4 m limit lies between the low lot hedges (up to 1.3 m) and the tall ones (from
        // 1.6 m). With the taper on both sides, a hedge 0.8 m wide is 0.56 m wide at the top.
        case BoundaryKind::Hedge: {
            const TownMaterial leaves{kit.Hedge, facadeColour(settings, kit.Hedge, edgePieceHash(context) >> 6)};
            return {leaves, leaves, height >= 1.4f ? 0.8f : 0.7f, 0.12f};
        }
        case BoundaryKind::Fence: {
            const TownMaterial boards{kit.Fence, facadeColour(settings, kit.Fence, edgePieceHash(context) >> 9)};
            return {boards, boards, 0.06f, 0.0f};
        }
        // Walls don't use the hash, so their tint is the same at every building. They are the one
        // strip kind whose top differs from its faces.
        case BoundaryKind::Wall:
            return {{kit.Wall, glm::vec3(1.0f)}, {kit.Concrete, glm::vec3(0.7f)}, 0.24f, 0.0f};
        default: return {};
    }
}

// Only a hedge advances the state, so changing an edge's kind also shifts every later draw made
// from the same state.
float edgeRunHeight(EdgeKind kind, bool tall, uint32_t& state) {
    switch (kind) {
        // The spans 1.3 - 0.8 and 2.0 - 1.6 as single floats give.
        case EdgeKind::Hedge: return tall ? 1.6f + nextDraw(state) * 0.39999998f : 0.8f + nextDraw(state) * 0.49999994f;
        case EdgeKind::Fence: return tall ? 1.75f : 0.95f;
        case EdgeKind::Wall: return tall ? 1.8f : 0.75f;
        default: return 0.0f;
    }
}

TownBuilding boundaryRecord(const MapBoundary& boundary, const TownHeightSampler& sampler) {
    TownBuilding record;
    if (boundary.points.empty()) return record;
    record.x = boundary.points.front().x;
    record.z = boundary.points.front().z;
    record.base = sampler.heightAt(record.x, record.z);
    // With ground at 4, 3 and 5 m under the points the base is 3 m. Only the points are sampled,
    // not the ground between them.
    for (const MapPoint& p : boundary.points) record.base = std::min(record.base, sampler.heightAt(p.x, p.z));
    return record;
}

// ---------------------------------------------------------------------------
// [SECTION] Edge pieces, runs and gapped edges
// ---------------------------------------------------------------------------

void TownBuildContext::buildEdgePiece(float x0, float z0, float x1, float z1, BoundaryKind kind, float height) {
    // The builder is shared, so its detail flag has to be put back before any return. That is why
    // the barrier part, with its early returns, comes after the restore.
    const bool keptDetail = builder->detail;
    builder->detail = true;
    if (isStripKind(kind)) {
        const EdgePieceLook look = edgePieceLook(*this, kind, height);
        buildBoundaryStrip(*this, x0, z0, x1, z1, height, look.width, look.faces, look.top, look.taper);
    } else if (kind == BoundaryKind::SeaWall) {
        buildSeaWall(*this, x0, z0, x1, z1, height);
    } else if (kind == BoundaryKind::ChainLink) {
        builder->detail = false;
        // The empty list leaves every panel standing, and the panel count comes from the length.
        // Map lines with flattened panels call the fence builder from buildBoundary instead.
        buildChainLinkFence(*this, x0, z0, x1, z1, height, {});
    }
    builder->detail = keptDetail;

    if (!isStripKind(kind) || barriers == nullptr) return;
    const float dx = x1 - x0, dz = z1 - z0;
    // Written as a negated comparison so that a length that is not a number is turned away too,
    // along with pieces under 0.3 m.
    if (!(std::sqrt(dx * dx + dz * dz) >= 0.3f)) return;
    // Barriers are kept in world coordinates, so this relies on the builder's frame still being
    // the one the piece was drawn in.
    const glm::vec3 from = builder->toWorld({x0, 0.0f, z0});
    const glm::vec3 to = builder->toWorld({x1, 0.0f, z1});
    barriers->push_back({index, uint8_t(kind), height, from.x, from.z, to.x, to.z});
}

void TownBuildContext::buildEdgeRun(float x0, float z0, float x1, float z1, EdgeKind kind, bool tall,
                                    uint32_t& state) {
    // Other kinds leave before the height is worked out, so they take no draw from the state.
    if (kind != EdgeKind::Hedge && kind != EdgeKind::Fence && kind != EdgeKind::Wall) return;
    // The edge kinds Hedge, Fence and Wall share their numbers with the boundary kinds.
    const float height = edgeRunHeight(kind, tall, state);
    buildEdgePiece(x0, z0, x1, z1, BoundaryKind(uint8_t(kind)), height);
}

void TownBuildContext::buildGappedEdge(float x0, float z0, float x1, float z1,
                                       std::vector<std::pair<float, float>> gaps, EdgeKind kind, bool tall,
                                       uint32_t& state) {
    // The line has to run along a local axis: the position across it is read from the first end
    // alone. Gaps are coordinates on that axis, not distances from the first end, and the ends may
    // come in either order.
    const bool  alongX = std::fabs(x1 - x0) >= std::fabs(z1 - z0);
    const float start = alongX ? std::min(x0, x1) : std::min(z0, z1);
    const float end = alongX ? std::max(x0, x1) : std::max(z0, z1);
    const float across = alongX ? z0 : x0;
    // Each run works out its own height, so the hedges on either side of a gap can differ.
    const auto  run = [&](float from, float to) {
        if (alongX) buildEdgeRun(from, across, to, across, kind, tall, state);
        else buildEdgeRun(across, from, across, to, kind, tall, state);
    };
    // A gap that is not a number has no place on the line (and would break the sort).
    std::erase_if(gaps, [](const std::pair<float, float>& g) { return std::isnan(g.first) || std::isnan(g.second); });
    std::stable_sort(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The cursor is the end of what is already covered. For an edge from -6 to 6 with gaps (-1, 1)
    // and (0.5, 3), the runs are -6 to -1 and 3 to 6; the overlap yields a negative length and no
    // run.
    float cursor = start;
    for (const auto& [gapStart, gapEnd] : gaps) {
        const float stop = std::min(gapStart, end);
        if (stop - cursor >= 0.3f) run(cursor, stop);
        // The larger value is kept so that a gap lying inside an earlier one can't move the cursor
        // back and put an edge across the opening.
        cursor = std::max(cursor, gapEnd);
    }
    if (end - cursor >= 0.3f) run(cursor, end);
}

// ---------------------------------------------------------------------------
// [SECTION] Boundary lines
// ---------------------------------------------------------------------------

void buildBoundary(TownBuildContext& context, const MapBoundary& boundary) {
    if (boundary.points.size() < 2) return;
    const TownBuilding record = boundaryRecord(boundary, *context.sampler);
    TownMeshBuilder&   builder = *context.builder;
    // The frame is unrotated with its origin at the first point, so local directions equal map
    // directions. It must be set before the toLocal calls below.
    builder.originX = record.x;
    builder.originZ = record.z;
    builder.baseHeight = record.base;
    builder.cosYaw = 1.0f;
    builder.sinYaw = 0.0f;
    // Edge colours are hashed from this record. It lives on this function's stack, so the pointer
    // has to be cleared before returning.
    context.building = &record;

    const std::span<const uint8_t> skip = boundary.skip;
    // The skip list runs on through the whole line. If the first segment has 4 panels and the
    // second 5, the second reads entries 4 to 8.
    size_t                         panel = 0;  // the first panel of the segment in the skip list
    for (size_t i = 0; i + 1 < boundary.points.size(); ++i) {
        const MapPoint& p = boundary.points[i];
        const MapPoint& q = boundary.points[i + 1];
        const glm::vec2 a = builder.toLocal(p.x, p.z);
        const glm::vec2 b = builder.toLocal(q.x, q.z);
        if (boundary.kind != BoundaryKind::ChainLink) {
            context.buildEdgePiece(a.x, a.y, b.x, b.y, boundary.kind, boundary.height);
            continue;
        }
        // Numbered on the map's own points, as the match breaks them.
        const double counted = fencePanelCount(p, q);
        // The count is capped before the conversion to an integer. A count below one falls back to
        // the length.
        const size_t panels  = counted >= 1.0 ? size_t(std::min(counted, kMaxFencePanels))
                                              : chainLinkPanels(glm::length(b - a));
        // Clamped so that the subspan's offset stays valid when the list is shorter than the line;
        // the panels past its end then stand.
        const size_t from = std::min(panel, skip.size());
        panel += counted >= 1.0 ? panels : 0;  // a segment with an end off the number line has none
        const bool keptDetail = builder.detail;
        builder.detail = false;
        buildChainLinkFence(context, a.x, a.y, b.x, b.y, boundary.height,
                            skip.subspan(from, std::min(panels, skip.size() - from)), panels);
        builder.detail = keptDetail;
    }
    context.building = nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] Chain-link fences
// ---------------------------------------------------------------------------

glm::vec3 chainLinkPoint(const ChainLinkFence& fence, float along, float height, bool flattened) {
    const glm::vec2 p = fence.start + fence.direction * along;
    if (!flattened) return {p.x, height, p.y};
    // Folded about its foot: a point's height above the ground becomes its distance out.
    const float     above = height - fence.context->groundAt(p.x, p.y);
    const glm::vec2 q = p + fence.fold * above;
    return {q.x, fence.context->groundAt(q.x, q.y) + 0.05f, q.y};
}

void addChainLinkBar(const ChainLinkFence& fence, float along0, float height0, float along1, float height1,
                     float thickness, const TownMaterial& material, bool flattened) {
    const glm::vec2 span{along1 - along0, height1 - height0};
    const float     length = glm::length(span);
    // This also keeps the division by the length below from meeting zero.
    if (!(length >= 0.01f)) return;
    // The offset is perpendicular to the bar and half its thickness long: a level bar 0.06 m thick
    // gets (0, 0.03), so its corners lie 0.03 m above and below its line.
    const glm::vec2 half = glm::vec2(-span.y, span.x) * (thickness / 2.0f / length);
    const std::array<glm::vec3, 4> corners = {
        chainLinkPoint(fence, along0 - half.x, height0 - half.y, flattened),
        chainLinkPoint(fence, along1 - half.x, height1 - half.y, flattened),
        chainLinkPoint(fence, along1 + half.x, height1 + half.y, flattened),
        chainLinkPoint(fence, along0 + half.x, height0 + half.y, flattened)};
    const std::array<glm::vec2, 4> uvs = {glm::vec2(0.0f, 0.0f), glm::vec2(length / 12.0f, 0.0f),
                                          glm::vec2(length / 12.0f, 0.01f), glm::vec2(0.0f, 0.01f)};
    // A standing bar faces along the fold direction and a fallen one faces up. The second polygon
    // takes the opposite facing, so the bar shows from both sides.
    const glm::vec3 facing = flattened ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(fence.fold.x, 0.0f, fence.fold.y);
    TownMeshBuilder& builder = *fence.context->builder;
    builder.addPolygonFacing(facing, corners, uvs, material);
    builder.addPolygonFacing(-facing, corners, uvs, material);
}

void buildChainLinkFence(TownBuildContext& context, float x0, float z0, float x1, float z1, float height,
                         std::span<const uint8_t> flattened, size_t panels) {
    const glm::vec2 a{x0, z0}, b{x1, z1};
    const float     length = glm::length(b - a);
    // Has to come before the division by the length and the panel count, which need a finite
    // length above zero.
    if (!(length >= 0.3f) || !std::isfinite(length) || !std::isfinite(height)) return;
    ChainLinkFence fence;
    fence.context = &context;
    fence.start = a;
    fence.direction = (b - a) / length;
    fence.fold = {-fence.direction.y, fence.direction.x};
    if (panels == 0) panels = chainLinkPanels(length);
    const float  step = length / float(panels);
    // Panels past the end of the list count as standing.
    const auto   lies = [&](size_t k) { return k < panels && k < flattened.size() && flattened[k] != 0; };
    const auto   groundAlong = [&](float along) {
        const glm::vec2 p = a + fence.direction * along;
        return context.groundAt(p.x, p.y);
    };
    const TownMaterial frame{context.kit->Concrete, glm::vec3(0.55f)};
    const TownMaterial wire{context.kit->Concrete, glm::vec3(0.85f)};
    TownMeshBuilder&   builder = *context.builder;

    // One post more than there are panels, since neighbouring panels share a post. An end post has
    // one neighbour, so that panel alone decides whether it is a stub.
    for (size_t i = 0; i <= panels; ++i) {
        const glm::vec2 p = a + fence.direction * (float(i) * step);
        const float     ground = context.groundAt(p.x, p.y);
        // A stub where every panel beside the post lies flat.
        const bool  stub = (i == 0 || lies(i - 1)) && (i == panels || lies(i));
        const float top = stub ? 0.25f : height + 0.08f;
        // The post starts 0.3 m below the ground, so its missing bottom face stays buried.
        builder.addBox({p.x - 0.045f, ground - 0.3f, p.y - 0.045f}, {p.x + 0.045f, ground + top, p.y + 0.045f},
                       frame, kFacePlusX | kFaceMinusX | kFacePlusZ | kFaceMinusZ | kFaceTop);
    }

    const float rise = height - 0.1f;  // the wires run from the bottom rail to the top rail
    for (size_t k = 0; k < panels; ++k) {
        const float from = float(k) * step, to = float(k + 1) * step;
        const float groundFrom = groundAlong(from), groundTo = groundAlong(to);
        const bool  flat = lies(k);
        addChainLinkBar(fence, from, groundFrom + height, to, groundTo + height, 0.06f, frame, flat);
        addChainLinkBar(fence, from, groundFrom + 0.1f, to, groundTo + 0.1f, 0.04f, frame, flat);
        // A fence no higher than 0.1 m keeps its posts and rails but has no room for wires.
        if (!(rise > 0.0f)) continue;
        // Wires 0.5 m apart at the bottom rail, at 45 degrees each way; at most
        // 2 (step + rise) + 3 of them per direction.
        for (const float slope : {1.0f, -1.0f}) {
            // A rising wire can start up to one rise before the panel and still cross it; a
            // falling one can start that far beyond. For a panel from 3 to 6 m and a rise of 1.7
            // m, j runs from 2 to 12 rising and from 6 to 16 falling.
            const int32_t first = truncateHeld(std::floor(2.0f * (slope > 0.0f ? from - rise : from)));
            const int32_t last = truncateHeld(std::ceil(2.0f * (slope > 0.0f ? to : to + rise)));
            for (int32_t j = first; j <= last; ++j) {
                const float q0 = float(j) / 2.0f, q1 = q0 + slope * rise;
                const float run = q1 - q0;
                // A very small rise can vanish in float rounding beside a large q0, and the
                // divisions below would then be by zero.
                if (run == 0.0f) continue;
                // Cuts the wire to the panel as fractions of its length. With the panel from 3 to
                // 6 m, a rise of 1.7 m and q0 = 2, u is 0.59 and v is held at 1, so the wire runs
                // from 3 to 3.7 m along.
                const float u = std::clamp((from - q0) / run, 0.0f, 1.0f);
                const float v = std::clamp((to - q0) / run, 0.0f, 1.0f);
                // A falling wire has a negative run, which swaps the two fractions.
                const float t0 = std::min(u, v), t1 = std::max(u, v);
                if (t1 - t0 < 0.02f) continue;
                const float along0 = (1.0f - t0) * q0 + t0 * q1, along1 = (1.0f - t1) * q0 + t1 * q1;
                // The ground is sampled under each end of the wire, so the mesh follows a slope as
                // the rails do.
                addChainLinkBar(fence, along0, groundAlong(along0) + 0.1f + t0 * rise, along1,
                                groundAlong(along1) + 0.1f + t1 * rise, 0.03f, wire, flat);
            }
        }
    }
}

}  // namespace bkn
