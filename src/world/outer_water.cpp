// Water and roads that reach the map's edge run on beyond it: rivers as
// meandering channels, seas over the country beyond their stretch of edge,
// roads until they meet water or fade out. The outskirts file's roads
// replace all of this when it is loaded.
//
// Index
//   [SECTION] Strand bucket grid
//   [SECTION] Walking outward
//   [SECTION] Water measure
//   [SECTION] Seas and rivers
//   [SECTION] Roads
//   [SECTION] Road ribbons

#include "world/outer_context.h"

#include <algorithm>
#include <cmath>

#include "base/det_math.h"
#include "base/polyline.h"
#include "defs/map_def.h"

namespace bkn {

namespace {

// Turns wet stretches and road ends on the map's edge into shapes outside it. findSeasAndRivers
// reads the edge profiles and records seas as spans and rivers as strands, and walkOutward lays
// the strands' points. StrandGrid sorts strand segments into square cells, so that nearest looks
// at a single cell. runRoadsOn has to follow the river grid, because its roads stop where
// outerWaterMeasure reports water. appendRoadRibbons comes last and drapes the finished roads over
// the ring's mesh.
constexpr float kStrandCell = 48.0f;
// Farther than this from its edge a strand never counts: nearest's ceiling.
constexpr float kStrandReach = 60.0f;
// The largest grid side, in cells, whatever the map measures.
constexpr int32_t kMaxStrandCells = 4096;
// Heights below this at the edge are water.
constexpr float kEdgeWater = -1.35f;
// Bounds on what a hostile outskirts file can make of its roads: cells listed
// over all of a grid's segments (a real file lists far fewer), and ribbon
// vertices over the whole ring. Past them the rest is left out.
constexpr size_t kMaxStrandListing = size_t(1) << 22;
constexpr size_t kMaxRibbonVertices = size_t(1) << 20;

// Axis-aligned, with each minimum no greater than its maximum; the borders belong to the box.
struct StrandBox {
    double minX = 0.0, minZ = 0.0, maxX = 0.0, maxZ = 0.0;
};

// The part of the segment a + (b - a) t, t in [t0, t1], inside the box (Liang-Barsky).
bool clipToStrandBox(double ax, double az, double bx, double bz, const StrandBox& box, double& t0, double& t1) {
    t0 = 0.0;
    t1 = 1.0;
    const double dx = bx - ax, dz = bz - az;
    const double p[4] = {-dx, dx, -dz, dz};
    const double q[4] = {ax - box.minX, box.maxX - ax, az - box.minZ, box.maxZ - az};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this border, so there is nothing to divide by: it is either
        // outside for its whole length or unaffected. A segment of zero length thus becomes a
        // plain point test.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        // A negative p means the segment enters across this border, a positive one that it leaves.
        // From x = -10 to 10 with minX = 0, r = -10 / -20 = 0.5, so the part inside starts
        // halfway. Entering after leaving means a miss.
        if (p[i] < 0.0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    return true;
}

// Zero for a point inside or on the border, since neither overshoot is then positive.
double strandPointBox(double x, double z, const StrandBox& box) {
    const double dx = std::max({box.minX - x, 0.0, x - box.maxX});
    const double dz = std::max({box.minZ - z, 0.0, z - box.maxZ});
    return std::sqrt(dx * dx + dz * dz);
}

// Projects the point on the line and holds it between the ends. The tiny floor on the squared
// length lets a segment with equal ends act as a point.
double strandPointSegment(double x, double z, double ax, double az, double bx, double bz) {
    const double dx = bx - ax, dz = bz - az;
    const double length2 = std::max(dx * dx + dz * dz, 1e-12);
    const double t = std::clamp(((x - ax) * dx + (z - az) * dz) / length2, 0.0, 1.0);
    const double ex = ax + dx * t - x, ez = az + dz * t - z;
    return std::sqrt(ex * ex + ez * ez);
}

// Distance from a segment to a filled box: 0 when they meet, else the
// nearest of the endpoints to the box and of the box's corners to the segment.
double strandSegmentBox(double ax, double az, double bx, double bz, const StrandBox& box) {
    double t0 = 0.0, t1 = 0.0;
    if (clipToStrandBox(ax, az, bx, bz, box, t0, t1)) return 0.0;
    double best = std::min(strandPointBox(ax, az, box), strandPointBox(bx, bz, box));
    const double corners[4][2] = {{box.minX, box.minZ}, {box.maxX, box.minZ}, {box.minX, box.maxZ}, {box.maxX, box.maxZ}};
    for (const auto& c : corners) best = std::min(best, strandPointSegment(c[0], c[1], ax, az, bx, bz));
    return best;
}

// Half width and fades are in metres, the fades measured along the strand from where it leaves the
// map.
struct StrandLook {
    float halfWidth = 3.0f;
    float r = 0.07f, g = 0.07f, b = 0.07f;
    float fadeStart = 0.0f, fadeEnd = 0.0f;
};

StrandLook lookForRoad(const RoadPath& road, float extent) {
    const float open = 0.55f * extent, gone = 1.05f * extent;
    switch (road.kind) {
        case RoadKind::Track: return {1.8f, 0.2f, 0.17f, 0.12f, 200.0f, 420.0f};
        case RoadKind::Rail: return {2.2f, 0.1f, 0.09f, 0.08f, open, gone};
        case RoadKind::RailDouble:
        case RoadKind::RailElectric: return {3.4f, 0.1f, 0.09f, 0.08f, open, gone};
        case RoadKind::Street: return {3.4f, 0.07f, 0.07f, 0.07f, open, gone};
        case RoadKind::OneWay: return {float(road.laneCount()) * 1.6f + 2.0f, 0.07f, 0.07f, 0.07f, open, gone};
        case RoadKind::Dual: return {7.0f, 0.07f, 0.07f, 0.07f, open, gone};
        default: return {3.0f, 0.07f, 0.07f, 0.07f, open, gone};
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Strand bucket grid
//-----------------------------------------------------------------------------

void StrandGrid::build(const std::vector<OuterStrand>& strands, float width, float depth, float extent) {
    // The grid is square and starts 100 m outside the ring. A 2000 x 1000 m map with extent 1500
    // starts at -1600 and spans 5200 m, which makes 109 cells a side.
    origin = -extent - 100.0f;
    const float span = (std::max(width, depth) + extent + 100.0f) - origin;
    cells = std::clamp(1 + truncateToInt(span / kStrandCell), 1, kMaxStrandCells);
    segments.clear();
    bucketItems.clear();
    const double start = double(origin), cell = double(kStrandCell), end = start + cell * double(cells);
    // Cell indices held within the grid as floating-point values first: far
    // points of a file's roads never reach an integer cast out of range.
    const auto cellOf = [&](double v) {
        const double at = std::floor((v - start) / cell);
        return int32_t(std::clamp(std::isnan(at) ? 0.0 : at, 0.0, double(cells - 1)));
    };
    std::vector<std::pair<uint32_t, uint32_t>> listed;  // bucket, segment
    for (size_t s = 0; s < strands.size(); ++s) {
        const OuterStrand& strand = strands[s];
        // A segment is listed in the cells within this distance of it, which is what allows
        // nearest to look only in the point's own cell.
        const double       reach = double(std::max(0.0f, strand.halfWidth)) + double(kStrandReach);
        // A width that is infinite or not a number would spoil the box arithmetic below, so its
        // strand is left out of the grid.
        if (!std::isfinite(reach)) continue;
        // Segments are cut to the grid plus their reach and 1 m, so one running far away adds no
        // work while the parts that can matter to a cell remain.
        const StrandBox around{start - reach - 1.0, start - reach - 1.0, end + reach + 1.0, end + reach + 1.0};
        for (size_t j = 0; j + 1 < strand.points.size(); ++j) {
            const glm::vec2 pa = strand.points[j], pb = strand.points[j + 1];
            double          t0 = 0.0, t1 = 0.0;
            if (!clipToStrandBox(pa.x, pa.y, pb.x, pb.y, around, t0, t1)) continue;
            const double ax = pa.x + (double(pb.x) - pa.x) * t0, az = pa.y + (double(pb.y) - pa.y) * t0;
            const double bx = pa.x + (double(pb.x) - pa.x) * t1, bz = pa.y + (double(pb.y) - pa.y) * t1;
            // A strand without lengths still gets listed, with 0 for the values it lacks.
            const float  la = j < strand.lengths.size() ? strand.lengths[j] : 0.0f;
            const float  lb = j + 1 < strand.lengths.size() ? strand.lengths[j + 1] : la;
            const auto   index = uint32_t(segments.size());
            // An end that was not cut keeps its exact point. Lengths follow the cut: from 100 to
            // 300 with t0 = 0.25, the segment starts at 150, still measured along the whole
            // strand.
            segments.push_back({.a = t0 == 0.0 ? pa : glm::vec2(float(ax), float(az)),
                                .b = t1 == 1.0 ? pb : glm::vec2(float(bx), float(bz)),
                                .lengthA = outerLerp(la, lb, float(t0)),
                                .lengthB = outerLerp(la, lb, float(t1)),
                                .halfWidth = strand.halfWidth,
                                .strand = int32_t(s)});
            // Row by row, only the cells within reach of the segment.
            const int32_t row0 = cellOf(std::min(az, bz) - reach), row1 = cellOf(std::max(az, bz) + reach);
            for (int32_t row = row0; row <= row1; ++row) {
                const double z0 = start + cell * row, z1 = z0 + cell;
                double       u0 = 0.0, u1 = 0.0;
                // The band is unbounded in x, so the clip yields just the piece of the segment
                // near this row. A diagonal segment then tests a few columns per row, not its
                // whole bounding rectangle.
                const StrandBox band{-1e300, z0 - reach, 1e300, z1 + reach};
                if (!clipToStrandBox(ax, az, bx, bz, band, u0, u1)) continue;
                const double x0 = ax + (bx - ax) * u0, x1 = ax + (bx - ax) * u1;
                const int32_t col0 = cellOf(std::min(x0, x1) - reach), col1 = cellOf(std::max(x0, x1) + reach);
                for (int32_t col = col0; col <= col1; ++col) {
                    const StrandBox box{start + cell * col, z0, start + cell * (col + 1), z1};
                    // The column range is still rectangular; the exact distance drops the cells at
                    // its corners.
                    if (strandSegmentBox(ax, az, bx, bz, box) > reach) continue;
                    // This leaves only the column loop, but later rows and segments stop here as
                    // well, so the list cannot outgrow its limit.
                    if (listed.size() >= kMaxStrandListing) break;
                    listed.push_back({uint32_t(row) * uint32_t(cells) + uint32_t(col), index});
                }
            }
        }
    }
    // Buckets in listing order: strands, then their segments.
    const size_t buckets = size_t(cells) * size_t(cells);
    // Counts go one slot late so that the running sum turns them into starts: buckets of 2, 0 and
    // 3 items give 0, 2, 2, 5. The last entry closes the final bucket.
    bucketStart.assign(buckets + 1, 0u);
    for (const auto& [bucket, segment] : listed) ++bucketStart[size_t(bucket) + 1];
    for (size_t i = 0; i < buckets; ++i) bucketStart[i + 1] += bucketStart[i];
    bucketItems.resize(listed.size());
    // A copy serves as write positions, since bucketStart itself must keep the starts for nearest.
    std::vector<uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
    for (const auto& [bucket, segment] : listed) bucketItems[fill[bucket]++] = segment;
}

StrandHit StrandGrid::nearest(glm::vec2 p) const {
    StrandHit hit;
    // A grid that was not built answers with the default hit instead of indexing empty arrays.
    if (cells <= 0 || bucketStart.size() != size_t(cells) * size_t(cells) + 1) return hit;
    const int32_t col = floorToIndex((p.x - origin) / kStrandCell, cells - 1);
    const int32_t row = floorToIndex((p.y - origin) / kStrandCell, cells - 1);
    const size_t  bucket = size_t(row) * size_t(cells) + size_t(col);
    for (uint32_t i = bucketStart[bucket]; i < bucketStart[bucket + 1]; ++i) {
        const StrandSegment& s = segments[bucketItems[i]];
        const glm::vec2      ab = s.b - s.a, ap = p - s.a;
        // Repeated points would otherwise divide by zero; with the floor, t is 0 and the distance
        // is taken to that point.
        const float          length2 = std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f);
        const float          t = clampUnit((ap.x * ab.x + ap.y * ab.y) / length2);
        const glm::vec2      off = ap - ab * t;
        // Measured from the strand's side, so it is negative within it: with a half width of 3, a
        // point 5 m off the centre line gives 2 and one 1 m off gives -2.
        const float          d = std::sqrt(off.x * off.x + off.y * off.y) - s.halfWidth;
        // The strict comparison lets the earlier listed strand win a tie, which keeps the answer
        // independent of anything but strand order.
        if (d < hit.distance) {
            hit.distance = d;
            hit.strand = s.strand;
            hit.length = outerLerp(s.lengthA, s.lengthB, t);
        }
    }
    return hit;
}

//-----------------------------------------------------------------------------
// [SECTION] Walking outward
//-----------------------------------------------------------------------------

void computeStrandLengths(OuterStrand& strand) {
    // Running distance from the first point, one entry per point: (0,0), (3,4), (3,16) give 0, 5,
    // 17. Changing the points afterwards calls for running this again, since the grid and the
    // ribbons pair the two lists by index.
    strand.lengths.assign(strand.points.size(), 0.0f);
    for (size_t i = 1; i < strand.points.size(); ++i) {
        const glm::vec2 d = strand.points[i] - strand.points[i - 1];
        strand.lengths[i] = strand.lengths[i - 1] + std::sqrt(d.x * d.x + d.y * d.y);
    }
}

// Extends a strand from its first point in 12 m steps, bending with noise but held to a cone
// facing away from the map. The direction should be a unit vector, as it stands in for the outward
// one near the edge.
void walkOutward(const OuterContext& ctx, OuterStrand& strand, glm::vec2 direction, float wiggle, uint32_t salt,
                 const StrandStop& stop) {
    constexpr float kStep = 12.0f;
    const float     reach = ctx.extent + 60.0f;
    // Written as a negation so that a reach that is not a number also ends here. Lengths are still
    // filled in, so the lists match.
    if (strand.points.empty() || !(reach >= kStep)) {
        computeStrandLengths(strand);
        return;
    }
    float       heading = detAtan2(direction.y, direction.x);
    // The salt picks a row and a start within the noise. As 89 and 97 share no factor, the pair
    // repeats only after 8633 salts, so strands with nearby salts bend differently.
    const float o = float(salt % 89u) * 1.7f;
    const float u = float(salt % 97u) * 3.1f;
    glm::vec2   p = strand.points.front();
    // At most reach / 12 + 1 steps.
    for (float travelled = kStep;;) {
        const float     n = outerNoise(u + travelled / 240.0f, o, ctx.seed + 61u, 3);
        const glm::vec2 c = {std::clamp(p.x, 0.0f, ctx.width), std::clamp(p.y, 0.0f, ctx.depth)};
        const glm::vec2 off = p - c;
        const float     apart = std::sqrt(off.x * off.x + off.y * off.y);
        // Within 1 m of the map the offset is too short to give a reliable direction, or is zero,
        // so the given one is used.
        const glm::vec2 away = apart > 1.0f ? off / apart : direction;
        // Noise is centred on 0.5, so turns go both ways; with wiggle 0.6 a step turns by at most
        // 0.072 radians.
        const float     desired = heading + 12.0f * wiggle * (n - 0.5f) * 0.02f;
        const float     phi = detAtan2(away.y, away.x);
        // The remainder wraps the difference to half a turn either way, so crossing from +pi to
        // -pi causes no jump. Held within 1.1 radians of straight away, a step gains at least 12 x
        // cos 1.1, about 5.4 m, and the strand cannot turn back to the map.
        heading = phi + std::clamp(std::remainder(desired - phi, kTwoPi), -1.1f, 1.1f);
        p += glm::vec2(detCos(heading), detSin(heading)) * kStep;
        // Tested before the point is added, so the strand ends on the last point that did not
        // trigger the stop.
        if (stop && stop(p)) break;
        strand.points.push_back(p);
        travelled += kStep;
        if (!(travelled <= reach)) break;
    }
    computeStrandLengths(strand);
}

//-----------------------------------------------------------------------------
// [SECTION] Water measure
//-----------------------------------------------------------------------------

WaterMeasure outerWaterMeasure(const OuterContext& ctx, glm::vec2 p, float tolerance) {
    // Finds the water the point lies deepest in: the measure is metres inside the shore, negative
    // on land. Seas and rivers compete on it, and the depth comes from the winner. Tolerance
    // widens them all alike.
    WaterMeasure result;
    // Lets a sea's flanks wander more with distance: 100 m out the factor is 60, which shifts them
    // by up to 30 m; the limit is 90 m.
    const float  wobble = 2.0f * std::min(90.0f, 0.3f * distanceToMap(ctx, p));
    bool         noised = false;
    float        g1 = 0.0f, g2 = 0.0f;
    for (const SeaSpan& span : ctx.seas) {
        // A span counts only beyond its own side. A point past a corner can lie beyond two sides
        // and be tested against both.
        const bool beyond = span.side == 0   ? p.y < 0.0f
                            : span.side == 1 ? p.y > ctx.depth
                            : span.side == 2 ? p.x < 0.0f
                                             : p.x > ctx.width;
        if (!beyond) continue;
        // The two noises depend on the point alone, so they are worked out once, and only if some
        // span applies.
        if (!noised) {
            g1 = outerNoise(p.x / 160.0f, p.y / 160.0f, ctx.seed + 71u, 3);
            g2 = outerNoise(p.x / 160.0f, p.y / 160.0f, ctx.seed + 72u, 3);
            noised = true;
        }
        const float along = span.side < 2 ? std::clamp(p.x, 0.0f, ctx.width) : std::clamp(p.y, 0.0f, ctx.depth);
        // Distance to the nearer end of the stretch: for 200 to 600 and along 350 it is 150 before
        // noise. The ends have separate noises, so the flanks do not mirror each other.
        const float inside =
            std::min(along - span.from + (g1 - 0.5f) * wobble, span.to - along + (g2 - 0.5f) * wobble) + tolerance;
        if (inside > result.measure) {
            result.measure = inside;
            result.depth = span.depth;
        }
    }
    const StrandHit river = ctx.riverGrid.nearest(p);
    if (river.strand >= 0 && size_t(river.strand) < ctx.rivers.size() &&
        tolerance - river.distance > result.measure) {
        // The grid's distance is negative inside the channel, so the sign is turned to match the
        // seas.
        result.measure = tolerance - river.distance;
        result.depth = ctx.rivers[size_t(river.strand)].depth;
    }
    return result;
}

// 144 is 12 m squared, which spares the square root. runRoadsOn uses this to let only one of
// several road ends leaving at about the same place run on.
bool nearAnyExit(const std::vector<glm::vec2>& exits, glm::vec2 p) {
    for (const glm::vec2 x : exits) {
        const glm::vec2 d = x - p;
        if (d.x * d.x + d.y * d.y <= 144.0f) return true;
    }
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Seas and rivers
//-----------------------------------------------------------------------------

void findSeasAndRivers(OuterContext& ctx) {
    // Indexed by side in the order sidePoint uses; changing one order means changing the other.
    static constexpr glm::vec2 kOutward[4] = {{0.0f, -1.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}};
    static constexpr glm::vec2 kAlong[4] = {{1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}};
    ctx.seas.clear();
    ctx.rivers.clear();
    // Runs parallel to ctx.rivers: the two are pushed together, so an index fits both.
    std::vector<glm::vec2> headings;
    if (!ctx.country.loaded) {
        for (int32_t side = 0; side < 4; ++side) {
            const EdgeProfile& profile = ctx.edges[size_t(side)];
            const int32_t      n = profile.count;
            const float        length = side < 2 ? ctx.width : ctx.depth;
            const std::vector<float>& depths = profile.sums[size_t(EdgeChannel::Depth)];
            for (int32_t k = 0; k < n;) {
                // The flag is the difference of two totals, so it is compared with one half rather
                // than with 1.
                if (profile.sample(EdgeChannel::Water, k) < 0.5f) {
                    ++k;
                    continue;
                }
                const int32_t m = k;
                while (k < n && profile.sample(EdgeChannel::Water, k) >= 0.5f) ++k;
                const int32_t i = k;
                // The run covers samples m to i - 1: 10 and 16 give 24 m. A single wet sample
                // makes 4 m and is dropped just below.
                const float   run = 4.0f * float(i - m);
                if (run < 8.0f) continue;
                // Mean depth over the run from the running totals, held between 1.2 and 6 m.
                const float depth =
                    std::clamp((depths[size_t(i)] - depths[size_t(m)]) / float(i - m), 1.2f, 6.0f);
                // A river needs dry bank at both ends on this side and a modest width: up to 250
                // m, or 30 percent of the side if that is more, so 600 m on a side of 2000.
                // Anything else becomes a sea.
                if (m > 0 && i < n && run <= std::max(250.0f, 0.3f * length)) {
                    // The channel 40 m in tells which way the river leaves.
                    float   sum = 0.0f;
                    int32_t channel = 0;
                    // Searches 80 m past both banks, because a slanting river lies off to one side
                    // by the time it is 40 m in.
                    for (int32_t a = 4 * m - 80; a <= 4 * (i - 1) + 80; a += 4) {
                        const float along = std::clamp(float(a), 0.0f, length);
                        if (reliefClamped(ctx, sidePoint(ctx, side, along, 40.0f)) < kEdgeWater) {
                            sum += along;
                            ++channel;
                        }
                    }
                    const float middle = 2.0f * float(m) + 2.0f * float(i - 1);
                    // How far the mouth lies from the channel's centre further in. An offset of 30
                    // makes the way 40 out and 30 along, or (0.8, 0.6) as a unit vector. With no
                    // channel found the river leaves straight out.
                    const float offset = channel > 0 ? middle - sum / float(channel) : 0.0f;
                    const glm::vec2 way =
                        kOutward[side] * 40.0f + kAlong[side] * std::clamp(offset, -40.0f, 40.0f);
                    OuterStrand river;
                    river.points.push_back(sidePoint(ctx, side, middle, 0.0f));
                    river.halfWidth = std::max(4.0f, run * 0.5f);
                    river.depth = depth;
                    ctx.rivers.push_back(std::move(river));
                    headings.push_back(way / std::sqrt(way.x * way.x + way.y * way.y));
                } else {
                    // A run touching a corner gets an end so remote that the sea stays open on
                    // that side, and only its other end forms a coast.
                    ctx.seas.push_back({.side = side,
                                        .from = m == 0 ? -1e9f : 4.0f * float(m),
                                        .to = i == n ? 1e9f : 4.0f * float(i - 1),
                                        .depth = depth});
                }
            }
        }
    }
    // No stop function is given, so rivers run the full reach. The salt differs with the index,
    // which gives them different bends.
    for (size_t k = 0; k < ctx.rivers.size(); ++k)
        walkOutward(ctx, ctx.rivers[k], headings[k], 0.9f, 7u * uint32_t(k) + 3u, {});
    // Built even when there are no rivers, so lookups work. outerWaterMeasure reads this grid, so
    // runRoadsOn and the height functions have to wait for it.
    ctx.riverGrid.build(ctx.rivers, ctx.width, ctx.depth, ctx.extent);
}

//-----------------------------------------------------------------------------
// [SECTION] Roads
//-----------------------------------------------------------------------------

void runRoadsOn(OuterContext& ctx) {
    ctx.roads.clear();
    const float e = ctx.extent;
    // With a loaded file its roads are used as drawn, and the map's own roads are not carried on.
    if (ctx.country.loaded) {
        for (const OuterCountryRoad& road : ctx.country.roads) {
            OuterStrand strand;
            strand.points = road.points;
            strand.halfWidth = road.width * 0.5f;
            // Roads at least 4.5 m wide stay visible until 1.2 times the extent; narrower ones are
            // lighter in colour and gone by 650 m.
            if (road.width >= 4.5f) {
                strand.r = 0.065f, strand.g = 0.066f, strand.b = 0.07f;
                strand.fadeStart = 0.6f * e, strand.fadeEnd = 1.2f * e;
            } else {
                strand.r = 0.09f, strand.g = 0.088f, strand.b = 0.085f;
                strand.fadeStart = 250.0f, strand.fadeEnd = 650.0f;
            }
            computeStrandLengths(strand);
            if (strand.points.size() >= 2) ctx.roads.push_back(std::move(strand));
        }
    } else if (ctx.setup->roads != nullptr) {
        struct Edge {
            glm::vec2 normal;
            float     gap;  // from the end point to this edge, m
        };
        // Stops a road once it comes within 2 m of a shore, so it does not run out over the water.
        const StrandStop intoWater = [&ctx](glm::vec2 p) { return outerWaterMeasure(ctx, p, 0.0f).measure > -2.0f; };
        std::vector<glm::vec2> exits;
        for (const RoadPath& path : *ctx.setup->roads) {
            // Loops and roundabouts have no loose end to continue.
            if (path.isLoop() || path.kind == RoadKind::Roundabout || path.points.size() < 2) continue;
            // Even spacing lets the direction at an end be taken from the third sample, about 8 m
            // back, rather than from whatever short last segment the path happens to have.
            const std::vector<MapPoint> samples = resamplePolyline(path.points, 4.0f);
            if (samples.size() < 3) continue;
            for (int end = 0; end < 2; ++end) {
                const MapPoint  endPoint = end == 0 ? samples.front() : samples.back();
                const MapPoint  inner = end == 0 ? samples[2] : samples[samples.size() - 3];
                const glm::vec2 p{endPoint.x, endPoint.z};
                const glm::vec2 diff = p - glm::vec2(inner.x, inner.z);
                const float     apart = std::sqrt(diff.x * diff.x + diff.y * diff.y);
                if (!(apart >= 1.0f)) continue;
                const glm::vec2 d = diff / apart;
                const Edge edges[4] = {{{0.0f, -1.0f}, p.y},
                                       {{0.0f, 1.0f}, ctx.depth - p.y},
                                       {{-1.0f, 0.0f}, p.x},
                                       {{1.0f, 0.0f}, ctx.width - p.x}};
                bool  found = false;
                float best = 0.0f;
                for (const Edge& edge : edges) {
                    const float towards = d.x * edge.normal.x + d.y * edge.normal.y;
                    // The road has to end within 30 m of the edge and point at it by no more than
                    // about 75 degrees off square, which 0.25 stands for as a cosine.
                    if (towards < 0.25f || !(edge.gap <= 30.0f)) continue;
                    // Distance to the edge along the road: a gap of 10 m at a cosine of 0.5 is 20
                    // m. Near a corner the edge reached first wins.
                    const float t = edge.gap / towards;
                    if (!found || t < best) {
                        best = t;
                        found = true;
                    }
                }
                // Slanting roads can pass the gap test and still be far off: a gap of 30 m at 0.25
                // is 120 m along, and is refused here.
                if (!found || !(best <= 60.0f)) continue;
                const glm::vec2 exit = p + d * best;
                if (nearAnyExit(exits, exit)) continue;
                exits.push_back(exit);
                const StrandLook look = lookForRoad(path, e);
                OuterStrand      strand;
                strand.points.push_back(exit);
                strand.halfWidth = look.halfWidth;
                strand.r = look.r, strand.g = look.g, strand.b = look.b;
                strand.fadeStart = look.fadeStart, strand.fadeEnd = look.fadeEnd;
                const float wiggle = path.kind == RoadKind::Track ? 1.4f : 0.6f;
                // The number of exits was raised just above, so the salt is different for each
                // road.
                walkOutward(ctx, strand, d, wiggle, 13u * uint32_t(exits.size()) + 5u, intoWater);
                // A road that meets water on its first step has only its exit point and is
                // dropped. The exit stays listed, so another end there is skipped too.
                if (strand.points.size() >= 2) ctx.roads.push_back(std::move(strand));
            }
        }
    }
    // outerLandUse reads this grid to keep woods off the roads, so it has to be filled before land
    // use is asked for.
    ctx.roadGrid.build(ctx.roads, ctx.width, ctx.depth, ctx.extent);
}

//-----------------------------------------------------------------------------
// [SECTION] Road ribbons
//-----------------------------------------------------------------------------

void appendRoadRibbons(const OuterContext& ctx, OuterRing& ring) {
    // Counted from what the ring already holds, so the ground's own vertices do not use up the
    // allowance.
    const size_t vertexLimit = ring.vertices.size() + kMaxRibbonVertices;
    for (const OuterStrand& strand : ctx.roads) {
        const size_t count = strand.points.size();
        if (count < 2 || strand.lengths.size() != count) continue;
        const auto   base = uint32_t(ring.vertices.size());
        const float  total = strand.lengths.back();
        // k only moves forward, since along only grows. It stops at count - 2, so that k + 1
        // remains a valid point.
        size_t       k = 0;
        uint32_t     section = 0;
        // L grows by at least 4 m a section and the fade ends every strand.
        for (float along = 0.0f; along <= total;) {
            while (along > strand.lengths[k + 1] && k + 2 < count) ++k;
            const float     s0 = strand.lengths[k], s1 = strand.lengths[k + 1];
            // The floor keeps a segment of no length from dividing by zero.
            const float     t = clampUnit((along - s0) / std::max(0.001f, s1 - s0));
            const glm::vec2 a = strand.points[k], b = strand.points[k + 1];
            const glm::vec2 centre = a + (b - a) * t;
            const glm::vec2 seg = b - a;
            const glm::vec2 d = seg / std::max(std::sqrt(seg.x * seg.x + seg.y * seg.y), 1e-6f);
            const float     fromMap = distanceToMap(ctx, centre);
            const float     fade = 1.0f - outerSmoothstep(strand.fadeStart, strand.fadeEnd, along);
            // Past the end of the fade nothing would show, so the strand stops; a centre that is
            // not finite ends it as well.
            if (fade <= 0.0f || !std::isfinite(centre.x) || !std::isfinite(centre.y)) break;
            // Room is checked for both sides of a section at once, so a section is not left with
            // one vertex.
            if (ring.vertices.size() + 2 > vertexLimit) return;
            for (const float side : {-1.0f, 1.0f}) {
                const glm::vec2 q = centre + glm::vec2(-d.y, d.x) * (side * strand.halfWidth);
                // Lifts the road 0.2 m plus 2.5 mm for each metre from the map, 2.7 m at 1000 m,
                // because a depth buffer separates close surfaces less well the further away they
                // are.
                const float     h = ringMeshHeight(ctx, q.x, q.y) + 0.0025f * fromMap + 0.2f;
                // Height differences are taken across 4 m in x and z, hence the 4 for the upward
                // part. It also keeps the length above zero for the division below.
                glm::vec3 normal(ringMeshHeight(ctx, q.x - 2.0f, q.y) - ringMeshHeight(ctx, q.x + 2.0f, q.y), 4.0f,
                                 ringMeshHeight(ctx, q.x, q.y - 2.0f) - ringMeshHeight(ctx, q.x, q.y + 2.0f));
                normal /= std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
                OuterVertex v;
                v.position[0] = q.x, v.position[1] = h, v.position[2] = q.y;
                v.normal[0] = normal.x, v.normal[1] = normal.y, v.normal[2] = normal.z;
                v.ground[0] = strand.r, v.ground[1] = strand.g, v.ground[2] = strand.b, v.ground[3] = 0.0f;
                v.fields = 0.0f;
                v.distance = distanceToMap(ctx, q);
                v.builtUp = 0.0f;
                v.roadFade = fade;
                v.across = side;
                v.road = 1.0f;
                ring.vertices.push_back(v);
            }
            // The first section has nothing behind it to join to. From then on two triangles link
            // it to the previous pair: section 1 uses offsets 0, 1, 3 and 0, 3, 2 from base.
            if (section >= 1) {
                const uint32_t m = base + 2u * section;
                ring.indices.insert(ring.indices.end(), {m - 2u, m - 1u, m + 1u, m - 2u, m + 1u, m});
            }
            ++section;
            // Sections are 4 m long near the map and grow to 24 m: at 400 m out, 3 percent gives
            // 12 m. The lower bound also guarantees that the loop moves on.
            along += std::clamp(0.03f * fromMap, 4.0f, 24.0f);
        }
    }
}

}  // namespace bkn
