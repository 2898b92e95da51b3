// The outskirts ring: country beyond the map's edge as one mesh for the
// "outer" program, with far woods raised as a canopy, road ribbons, a
// height texture of its ground when it holds water, and trees near the edge.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Setting up
//   [SECTION] Mesh grid
//   [SECTION] Ground texture and trees
//   [SECTION] The ring

#include "world/outer_ring.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>

#include "base/det_math.h"
#include "terrain/terrain.h"
#include "world/outer_context.h"

namespace bkn {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

// Town building centres mark their 16 m cell and its neighbours as built up.
constexpr float kRingBuiltUpCell = 16.0f;
// The ground texture's longer side, texels.
constexpr float kRingGroundTexels = 512.0f;
// Triangles stop this far inside the map: the map's own terrain covers the rest.
constexpr float kRingOverlap = 8.0f;

// The ring's ground height grid, row by row.
struct RingGrid {
    // Borrowed from the context, not copied, so the context's vectors must stay alive and keep
    // their size while a grid is in use.
    const std::vector<float>& xs;
    const std::vector<float>& zs;
    const std::vector<float>& heights;

    // m counts along x and l along z. The vertices, the triangle indices and ringMeshHeight rely
    // on this same row order.
    glm::vec3 position(size_t m, size_t l) const { return {xs[m], heights[l * xs.size() + m], zs[l]}; }
};

// Cross product of the two lines through the neighbouring vertices. At the grid's border the
// missing neighbour is replaced by the vertex itself, which makes the difference one-sided. A
// zero-length product gives straight up, and the result never points down.
glm::vec3 ringGridNormal(const RingGrid& grid, size_t m, size_t l) {
    const size_t    last = grid.xs.size() - 1, lastRow = grid.zs.size() - 1;
    const glm::vec3 alongZ = grid.position(m, std::min(l + 1, lastRow)) - grid.position(m, l > 0 ? l - 1 : 0);
    const glm::vec3 alongX = grid.position(std::min(m + 1, last), l) - grid.position(m > 0 ? m - 1 : 0, l);
    glm::vec3       n(alongZ.y * alongX.z - alongZ.z * alongX.y, alongZ.z * alongX.x - alongZ.x * alongX.z,
                      alongZ.x * alongX.y - alongZ.y * alongX.x);
    const float     length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    return n.y < 0.0f ? -n : n;
}

// Cell index below v in a sorted axis, held so that the cell lies inside it.
size_t ringAxisCell(const std::vector<float>& axis, float v) {
    // upper_bound puts a v equal to a grid coordinate in the cell that starts there, and the last
    // coordinate falls back to the last cell. The axis needs at least two entries, or size() - 2
    // wraps round.
    const auto above = std::upper_bound(axis.begin(), axis.end(), v);
    const size_t at = above == axis.begin() ? 0 : size_t(above - axis.begin()) - 1;
    return std::min(at, axis.size() - 2);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Setting up
//-----------------------------------------------------------------------------

float outerExtentFor(float longestSide, float reach) {
    const float e = longestSide * reach;
    return e >= 600.0f ? std::min(e, 1500.0f) : 600.0f;  // NaN reads the least
}

// The context keeps pointers to all three arguments, so they must outlive it. The order matters:
// the helpers called on the way read the sizes, mask and field boxes already stored in ctx.
OuterContext makeOuterContext(const Terrain& terrain, const std::vector<float>& relief, const OuterSetup& setup) {
    OuterContext ctx;
    ctx.terrain = &terrain;
    ctx.relief = &relief;
    ctx.setup = &setup;
    const float w = float(terrain.width) * terrain.cellSize, d = float(terrain.depth) * terrain.cellSize;
    ctx.width = w;
    ctx.depth = d;
    ctx.extent = outerExtentFor(terrain.longestSide(), setup.reach);
    ctx.seed = uint32_t(setup.seed);
    const uint32_t seed = ctx.seed;
    ctx.country = readOuterCountry(setup.countryFile, {w, d});

    ctx.woodsTable = noiseQuantiles(190.0f, seed + 21u, w, d, ctx.extent);
    ctx.fieldsTable = noiseQuantiles(260.0f, seed + 33u, w, d, ctx.extent);
    ctx.builtTable = noiseQuantiles(150.0f, seed + 41u, w, d, ctx.extent);

    float sum = 0.0f;
    // The relief is averaged at 64 hashed points inside the map, so the same seed gives the same
    // mean height.
    for (uint32_t k = 0; k < 64; ++k)
        sum += reliefClamped(ctx, {outerHash(k, 5u, seed) * w, outerHash(k, 6u, seed) * d});
    ctx.meanHeight = sum / 64.0f;

    RoadGrid& mask = ctx.builtUpMask;
    // The extra column and row take in points on the far edge: at w = 1024 a building at x = 1024
    // falls in column 64, which exists only because there are 65.
    mask.columns = truncateToInt(w / kRingBuiltUpCell) + 1;
    mask.rows = truncateToInt(d / kRingBuiltUpCell) + 1;
    mask.cells.assign(size_t(mask.columns) * size_t(mask.rows), 0);
    for (const glm::vec2 b : setup.buildings) {
        const int32_t col = truncateToInt(b.x / kRingBuiltUpCell), row = truncateToInt(b.y / kRingBuiltUpCell);
        for (int32_t dz = -1; dz <= 1; ++dz)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                // Clamping keeps the marks of buildings at or beyond the edge inside the mask. A
                // building in column 0 marks columns 0 and 1.
                const int32_t c = std::clamp(col + dx, 0, mask.columns - 1), r = std::clamp(row + dz, 0, mask.rows - 1);
                mask.cells[size_t(r) * size_t(mask.columns) + size_t(c)] = 1;
            }
    }

    if (setup.farmFields != nullptr)
        for (const MapField& f : *setup.farmFields)
            ctx.fieldBoxes.push_back({.centre = {f.x, f.z},
                                      .axis = {detCos(f.angle), detSin(f.angle)},
                                      .halfLength = f.halfLength,
                                      .halfWidth = f.halfWidth});

    // The map's own shares of woods and fields, where it has land use.
    ctx.woodsShare = setup.forest;
    ctx.fieldsShare = setup.fields;
    // Buildings alone do not count as land use; without paint in layers 0 or 1 or a farm field,
    // the shares stay as the setup gives them.
    ctx.landUse = !terrain.paintLayers[0].empty() || !terrain.paintLayers[1].empty() || !ctx.fieldBoxes.empty();
    if (ctx.landUse) {
        float   woods = 0.0f, fields = 0.0f, built = 0.0f;
        int32_t count = 0;
        // Samples lie at 8, 24, 40 m and so on, the middles of 16 m squares. A map no more than 8
        // m across has none, and the count check below then avoids dividing by zero.
        for (int32_t j = 0; 8.0f + 16.0f * float(j) < d; ++j)
            for (int32_t i = 0; 8.0f + 16.0f * float(i) < w; ++i) {
                const float x = 8.0f + 16.0f * float(i), z = 8.0f + 16.0f * float(j);
                // Channel 5 counts as 0.6 of channel 2, and the sum is capped: 0.7 and 0.8 give
                // 1.18, held at 1.
                woods += std::min(1.0f, terrain.paintWeightAt(x, z, 2) + 0.6f * terrain.paintWeightAt(x, z, 5));
                fields += std::max(insideFarmField(ctx, {x, z}) ? 1.0f : 0.0f, terrain.paintWeightAt(x, z, 4));
                built += std::max(mask.occupied(x, z) ? 1.0f : 0.0f, terrain.paintWeightAt(x, z, 3));
                ++count;
            }
        if (count > 0) {
            woods /= float(count);
            fields /= float(count);
            built /= float(count);
        }
        ctx.woodsShare = woods;
        // Fields are measured against the land left over by woods and buildings: with woods 0.4,
        // built 0.1 and fields 0.25 the share is 0.25 / 0.5 = 0.5. The floor of 0.15 keeps a
        // nearly full map from blowing the quotient up.
        ctx.fieldsShare = std::min(1.0f, fields / std::max(0.15f, 1.0f - woods - built));
    }

    // These stages take nothing but the context, so everything set above has to be in place before
    // they run.
    buildEdgeProfiles(ctx);
    findSeasAndRivers(ctx);
    runRoadsOn(ctx);
    return ctx;
}

//-----------------------------------------------------------------------------
// [SECTION] Mesh grid
//-----------------------------------------------------------------------------

std::vector<float> ringAxis(float size, float extent) {
    // Outward offsets: fine over the edge, 7% coarser a step, at most 90 m.
    std::vector<float> offsets = {0.0f};
    float              step = 8.0f;
    // The step grows before it is added, so the offsets run 0, 8, 16.56, 25.72 and on. The strict
    // comparison leaves the extent itself to the push after the loop, so it appears once and the
    // last cell may be narrower than the one before.
    for (float o = 8.0f; o < extent; o += step) {
        offsets.push_back(o);
        step = std::min(step * 1.07f, 90.0f);
    }
    offsets.push_back(extent);
    // The spacing over the map is stretched to fit whole cells: 1002 m gives 125 cells of 8.016 m.
    const int32_t      n = std::max(1, roundToInt(size / 8.0f));
    std::vector<float> axis;
    axis.reserve(2 * offsets.size() + size_t(n));
    // Both outer loops leave out offset 0, because the map's own edges come from the middle loop.
    // A repeated coordinate would make a cell of zero width, by which ringMeshHeight divides.
    for (size_t i = offsets.size() - 1; i >= 1; --i) axis.push_back(-offsets[i]);
    for (int32_t i = 0; i <= n; ++i) axis.push_back(float(i) * size / float(n));
    for (size_t i = 1; i < offsets.size(); ++i) axis.push_back(size + offsets[i]);
    return axis;
}

// Height on the mesh's own triangles, not a bilinear blend. It reads 0 until the axes and heights
// are filled, and a point beyond the grid takes the height at its border.
float ringMeshHeight(const OuterContext& ctx, float x, float z) {
    const size_t nx = ctx.xs.size(), nz = ctx.zs.size();
    if (nx < 2 || nz < 2 || ctx.meshHeights.size() != nx * nz) return 0.0f;
    const size_t m = ringAxisCell(ctx.xs, x), l = ringAxisCell(ctx.zs, z);
    const float  fx = clampUnit((x - ctx.xs[m]) / (ctx.xs[m + 1] - ctx.xs[m]));
    const float  fz = clampUnit((z - ctx.zs[l]) / (ctx.zs[l + 1] - ctx.zs[l]));
    const auto   h = [&](size_t i, size_t j) { return ctx.meshHeights[j * nx + i]; };
    // The cell is split from (m, l) to (m + 1, l + 1), as the index buffer splits it; change both
    // together. With heights 10 at (m, l), 14 at (m, l + 1) and 12 at (m + 1, l + 1), fx = 0.25
    // and fz = 0.5 give 10 - 0.5 + 2 = 11.5.
    if (fx <= fz) return h(m, l) + (h(m + 1, l + 1) - h(m, l + 1)) * fx + (h(m, l + 1) - h(m, l)) * fz;
    return h(m, l) + (h(m + 1, l) - h(m, l)) * fx + (h(m + 1, l + 1) - h(m + 1, l)) * fz;
}

namespace {

// Heights of every grid vertex: under the map its relief 2 m down, else the ring's ground.
std::vector<float> ringGridHeights(const OuterContext& ctx) {
    const std::vector<float>& xs = ctx.xs;
    const std::vector<float>& zs = ctx.zs;
    const size_t              nx = xs.size(), nz = zs.size();
    std::vector<float>        heights(nx * nz);
    for (size_t l = 0; l < nz; ++l)
        for (size_t m = 0; m < nx; ++m) {
            const float x = xs[m], z = zs[l];
            float&      h = heights[l * nx + m];
            // Vertices exactly on the map's edge fail this strict test and take the ring's height,
            // not the lowered relief.
            if (x > 0.0f && x < ctx.width && z > 0.0f && z < ctx.depth) {
                h = ctx.terrain->reliefHeightAt(*ctx.relief, x, z) - 2.0f;
                continue;
            }
            const float spanX = xs[std::min(m + 1, nx - 1)] - xs[m > 0 ? m - 1 : 0];
            const float spanZ = zs[std::min(l + 1, nz - 1)] - zs[l > 0 ? l - 1 : 0];
            // The tolerance follows the mesh's coarseness: 8 m cells span 16 m and give 5.6 m,
            // while cells of 90 m give 63 m.
            h = outerHeight(ctx, {x, z}, 0.35f * std::max(spanX, spanZ));
        }
    return heights;
}

//-----------------------------------------------------------------------------
// [SECTION] Ground texture and trees
//-----------------------------------------------------------------------------

void bakeRingGround(const OuterContext& ctx, OuterRing& ring) {
    const float g = ctx.width + 2.0f * ctx.extent, h = ctx.depth + 2.0f * ctx.extent;
    const float s = std::max(g, h);
    // The longer side gets 512 texels and the other its proportion: a ring of 2200 by 3200 m gets
    // 352 by 512. At least 2 a side keeps the divisions by size - 1 below from dividing by zero.
    ring.groundWidth = std::max(2, roundToInt(g / s * kRingGroundTexels));
    ring.groundHeight = std::max(2, roundToInt(h / s * kRingGroundTexels));
    ring.groundOriginX = -ctx.extent;
    ring.groundOriginZ = -ctx.extent;
    // The first and last texels lie on the ring's outer edges, hence one step fewer than texels.
    ring.groundTexelX = g / float(ring.groundWidth - 1);
    ring.groundTexelZ = h / float(ring.groundHeight - 1);
    ring.ground.resize(size_t(ring.groundWidth) * size_t(ring.groundHeight));
    for (int32_t j = 0; j < ring.groundHeight; ++j)
        for (int32_t i = 0; i < ring.groundWidth; ++i)
            ring.ground[size_t(j) * size_t(ring.groundWidth) + size_t(i)] =
                ringMeshHeight(ctx, ring.groundOriginX + float(i) * ring.groundTexelX,
                               ring.groundOriginZ + float(j) * ring.groundTexelZ);
}

void plantRingTrees(const OuterContext& ctx, OuterRing& ring) {
    // No ground beyond the ring to stand on, and the data's least spacing.
    const float range = std::clamp(std::isnan(ctx.setup->treeRange) ? 0.0f : ctx.setup->treeRange, 0.0f, ctx.extent);
    // Written so that NaN also gives 4 m. A spacing of zero would keep the loops below from ever
    // ending.
    const float spacing = ctx.setup->treeSpacing >= 4.0f ? ctx.setup->treeSpacing : 4.0f;
    // The furthest a point can move from its grid place on either axis, matching the 0.9 * spacing
    // spread used for p.
    const float jitter = 0.45f * spacing;
    const uint32_t seedPart = ctx.seed * 2246822519u;
    // The same measure as the vertices' slope, 1 - n.y, from heights 4 m apart: a rise of 3 m over
    // those 4 m gives 1 - 4 / 5 = 0.2. It costs four height lookups, so it is only called for
    // points whose draw is still undecided.
    const auto     slopeAt = [&ctx](glm::vec2 p) {
        const float dx = outerHeight(ctx, {p.x - 2.0f, p.y}, 0.0f) - outerHeight(ctx, {p.x + 2.0f, p.y}, 0.0f);
        const float dz = outerHeight(ctx, {p.x, p.y - 2.0f}, 0.0f) - outerHeight(ctx, {p.x, p.y + 2.0f}, 0.0f);
        return 1.0f - 4.0f / std::sqrt(dx * dx + 16.0f + dz * dz);
    };
    uint32_t k = 0;  // every grid point counts, kept or not
    for (int32_t row = 0;; ++row) {
        const float z = -range + float(row) * spacing;
        if (!(z < ctx.depth + range)) break;
        // Rows whose jittered points all fall more than 3 m inside the map skip their middle cheaply.
        const bool rowInside = z - jitter >= 3.0f && z + jitter <= ctx.depth - 3.0f;
        for (int32_t col = 0;; ++col, ++k) {
            const float x = -range + float(col) * spacing;
            if (!(x < ctx.width + range)) break;
            // The continue still runs ++k, so the points after the skipped middle keep their
            // numbers and with them their hashes.
            if (rowInside && x - jitter >= 3.0f && x + jitter <= ctx.width - 3.0f) continue;
            const uint32_t base = k * 374761393u + seedPart;
            // Each salt draws a separate value from the same base: 7 and 8 the place, 9 the
            // chance, 10 to 12 the look. Reusing a salt would tie two of them together.
            const auto     v = [base](uint32_t salt) { return outerMix(base + salt * 668265263u); };
            const glm::vec2 p{x + (v(7) - 0.5f) * spacing * 0.9f, z + (v(8) - 0.5f) * spacing * 0.9f};
            const float     fromMap = distanceToMap(ctx, p);
            // A range under 3 m therefore plants nothing.
            if (fromMap < 3.0f || fromMap > range) continue;
            const float h = outerHeight(ctx, p, 0.0f);
            if (h < -0.7f) continue;
            if (ctx.roadGrid.nearest(p).distance < 3.0f) continue;
            // Land use decides only between the least chance and the woods' greatest.
            const float draw = v(9);
            if (draw > 0.92f) continue;
            if (draw > 0.015f) {
                const OuterLandUse use = outerLandUse(ctx, p, slopeAt(p), h);
                // Woods keep their chance of 0.92 out to 60% of the range and thin to 0.368 at its
                // end, so a draw of 0.5 stands near the map but not at the far end. Woods win
                // where both shares pass 0.5.
                const float        chance = use.woods > 0.5f
                                                ? (1.0f - 0.6f * outerSmoothstep(0.6f * range, range, fromMap)) * 0.92f
                                            : use.builtUp > 0.5f ? 0.05f
                                                                 : 0.015f;
                if (draw > chance) continue;
            }
            // The tree is sunk 0.4 m into the ground and scaled 0.8 to 1.35. The hash can reach
            // exactly 1, so the variant is held at 999.
            ring.trees.push_back({.x = p.x,
                                  .y = h - 0.4f,
                                  .z = p.y,
                                  .yaw = v(10) * kTwoPi,
                                  .scale = v(11) * 0.55f + 0.8f,
                                  .variant = std::min(999, truncateToInt(v(12) * 1000.0f))});
        }
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The ring
//-----------------------------------------------------------------------------

OuterRing buildOuterRing(const Terrain& terrain, const std::vector<float>& reliefLayer, const OuterSetup& setup) {
    // Builds the ring in stages that feed each other through ctx: grid heights, then vertices with
    // normals and weights, the canopy lift, triangles, and last the ribbons, ground texture and
    // trees.
    OuterRing ring;
    ring.extent = outerExtentFor(terrain.longestSide(), setup.reach);
    // The extent is already set, so a ring without a mesh still reports it. The negated test also
    // turns away a NaN reach.
    if (!(setup.reach > 0.0f) || terrain.width <= 0 || terrain.depth <= 0) return ring;

    OuterContext ctx = makeOuterContext(terrain, reliefLayer, setup);
    ring.realWorld = ctx.country.loaded;
    ctx.xs = ringAxis(ctx.width, ctx.extent);
    ctx.zs = ringAxis(ctx.depth, ctx.extent);
    const size_t nx = ctx.xs.size(), nz = ctx.zs.size();
    ctx.meshHeights = ringGridHeights(ctx);

    // Ground vertices with their weights, in row order.
    const RingGrid grid{ctx.xs, ctx.zs, ctx.meshHeights};
    ring.vertices.resize(nx * nz);
    bool holdsWater = false;
    for (size_t l = 0; l < nz; ++l)
        for (size_t m = 0; m < nx; ++m) {
            OuterVertex&    v = ring.vertices[l * nx + m];
            const glm::vec3 p = grid.position(m, l);
            // Normals come from the bare ground; the canopy lift further down moves vertices but
            // leaves their normals alone.
            const glm::vec3 n = ringGridNormal(grid, m, l);
            const float     slope = 1.0f - n.y;
            const float     distance = distanceToMap(ctx, {p.x, p.z});
            OuterLandUse    use;
            // On and inside the map every share fades to nothing.
            if (distance > 0.0f) {
                use = outerLandUse(ctx, {p.x, p.z}, slope, p.y);
                // Each share has its own fade: at 25 m from the map woods and built-up land are at
                // full strength, fields at half.
                use.woods *= outerSmoothstep(0.0f, 12.0f, distance);
                use.fields *= outerSmoothstep(10.0f, 40.0f, distance);
                use.builtUp *= outerSmoothstep(0.0f, 20.0f, distance);
                // Only vertices beyond the map count. Those under it sit 2 m below the relief, so
                // flat land at height 0 would otherwise pass for water.
                holdsWater = holdsWater || p.y < -1.2f;
            }
            const float rock = outerSmoothstep(0.22f, 0.38f, slope);
            // Dirt is the larger of two causes: low ground, at most 0.5 and gone above -0.4 m, and
            // slopes too gentle for rock. A slope of 0.14 on high ground gives dirt 0.5, and 0.2
            // gives 1.
            const float dirt = std::max(0.5f * (1.0f - outerSmoothstep(-1.5f, -0.4f, p.y)),
                                        outerSmoothstep(0.08f, 0.2f, slope) * (1.0f - rock));
            v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
            v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
            // The first weight takes what is left. Rock and low ground together can pass 1, so it
            // is held at 0.
            v.ground[0] = std::max(0.0f, 1.0f - rock - dirt);
            v.ground[1] = dirt;
            v.ground[2] = rock;
            v.ground[3] = use.woods;
            v.fields = use.fields;
            v.distance = distance;
            v.builtUp = use.builtUp;
        }

    // Far woods are a raised canopy; within the tree range they stay ground under trees.
    const float range = setup.treeRange;
    for (size_t i = 0; i < ring.vertices.size(); ++i) {
        OuterVertex& v = ring.vertices[i];
        // With a range of 300 m the canopy starts at 300, is half up at 380 and full at 460. A NaN
        // range gives 0, so nothing is raised.
        const float  band = outerSmoothstep(range, range + 160.0f, v.distance);
        if (!(band > 0.0f && v.ground[3] > 0.0f)) continue;
        const float c = outerMix(uint32_t(i) * 374761393u + ctx.seed * 2246822519u + 2004795789u);
        // Full woods rise 13 to 17 m, uneven from vertex to vertex through c. With c = 0.5, band
        // 0.5 and woods 0.8 the lift is 15 * 0.4 = 6 m.
        v.position[1] += (c * 4.0f + 13.0f) * band * v.ground[3];
        // Keeps ringMeshHeight in step with the raised vertices.
        ctx.meshHeights[i] = v.position[1];
    }

    for (size_t l = 0; l + 1 < nz; ++l)
        for (size_t m = 0; m + 1 < nx; ++m) {
            // Only cells at least 8 m inside the map on all four sides are dropped, which leaves a
            // rim of triangles under the map's edge so that no gap opens there.
            if (ctx.xs[m] >= kRingOverlap && ctx.xs[m + 1] <= ctx.width - kRingOverlap &&
                ctx.zs[l] >= kRingOverlap && ctx.zs[l + 1] <= ctx.depth - kRingOverlap)
                continue;
            // a is the cell's corner at (m, l) and a + n the one in the next row; both triangles
            // share the diagonal from a to a + n + 1.
            const auto a = uint32_t(l * nx + m), n = uint32_t(nx);
            ring.indices.insert(ring.indices.end(), {a, a + n, a + n + 1u, a, a + n + 1u, a + 1u});
        }

    appendRoadRibbons(ctx, ring);
    // Runs after the canopy lift because the texture samples the finished mesh heights. Without
    // water the texture stays empty.
    if (holdsWater) bakeRingGround(ctx, ring);
    plantRingTrees(ctx, ring);

    SDL_Log("Outskirts: %zu seas, %zu rivers and %zu roads run on%s", ctx.seas.size(), ctx.rivers.size(),
            ctx.roads.size(), ring.realWorld ? " (the real-world ring)" : "");
    return ring;
}

}  // namespace bkn
