// The road mesh build and the cut of a road stretch.
//
// Index of this file:
// [SECTION] Town ground
// [SECTION] Roundabouts and pieces
// [SECTION] Junctions of the pieces
// [SECTION] Profiles
// [SECTION] Chains
// [SECTION] buildRoadMeshes
// [SECTION] cutRoadPiece

#include "town/road_mesh_build.h"

#include "base/numbers.h"
#include "base/polyline.h"
#include "defs/road_geometry.h"
#include "terrain/terrain.h"
#include "town/bridge_spans.h"
#include "town/junction_surfaces.h"
#include "town/road_junctions.h"
#include "town/road_ribbons.h"
#include "town/road_welding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// Ends of different roads closer than this are welded before anything is found.
constexpr float kMeshWeldTolerance = 8.0f;
// A town building makes town ground of every cell its 50 m square reaches.
constexpr float kTownGroundReach = 25.0f;
// The step that road surfaces are sampled at.
constexpr float kProfileStep = 1.5f;
// Stretches left between roundabout cuts that are this short or shorter are dropped.
constexpr float kShortestKeptStretch = 4.0f;
// The ribbon of a side road runs this far into its junction piece.
constexpr float kRibbonIntoJunction = 0.6f;
// Two ends of a Join that continue almost straight need no junction piece.
constexpr float kStraightJoinDot = -0.9f;
// Each end of a piece keeps at least 10 % of it: a trim takes at most 45 %.
constexpr float kLongestTrimShare = 0.45f;
// Resampled points this close to a trimmed end give way to the end's own sample.
constexpr float kTrimClearance = 0.3f;
// A chain skips a point this close to the last one, as where two pieces meet.
constexpr float kChainPointGap = 0.5f;
// Cross-falls are measured this share of the half width out to each side,
// averaged over seven points, held to a 12 % fall and flat under 0.4 %.
constexpr float kCrossFallReach = 0.8f;
constexpr int   kCrossFallBehind = 3;
constexpr int   kCrossFallAhead = 4;
constexpr float kSteepestCrossFall = 0.12f;
constexpr float kFlatCrossFall = 0.004f;

// Which piece, and which of its ends (0 start, 1 end), a piece's end continues into.
struct EndLink {
    int32_t piece = -1;
    int32_t end = 0;
};

// A stretch of a piece whose verge is cut back where side roads join.
struct VergeCut {
    float from = 0.0f;
    float to = 0.0f;
    bool  sideA = false;  // a side road on (-dz, dx) of the direction of travel
    bool  sideB = false;  // on (dz, -dx)
};

// A piece resampled at the surface step with its distances.
struct PieceLine {
    std::vector<MapPoint> points;
    std::vector<float>    distances;

    float length() const { return distances.empty() ? 0.0f : distances.back(); }
};

PieceLine pieceLineOf(const RoadPath& piece, float step) {
    PieceLine line;
    line.points = resamplePolyline(piece.points, step);
    line.distances = cumulativeLengths(line.points);
    return line;
}

glm::vec2 vecOf(MapPoint p) { return {p.x, p.z}; }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Town ground
// ---------------------------------------------------------------------------

RoadGrid townGroundGrid(const Terrain& terrain, const std::vector<MapPoint>& townPoints) {
    RoadGrid grid;
    grid.columns = std::max(0, truncateToInt(float(terrain.width) * terrain.cellSize / kRoadGridCell)) + 1;
    grid.rows = std::max(0, truncateToInt(float(terrain.depth) * terrain.cellSize / kRoadGridCell)) + 1;
    grid.cells.assign(size_t(grid.columns) * size_t(grid.rows), townPoints.empty() ? 1 : 0);
    for (const MapPoint& p : townPoints) {
        // The bounds are not clamped into the grid first: a point far off the map marks nothing.
        const int32_t c0 = std::max(0, truncateToInt((p.x - kTownGroundReach) / kRoadGridCell));
        const int32_t c1 = std::min(grid.columns - 1, truncateToInt((p.x + kTownGroundReach) / kRoadGridCell));
        const int32_t r0 = std::max(0, truncateToInt((p.z - kTownGroundReach) / kRoadGridCell));
        const int32_t r1 = std::min(grid.rows - 1, truncateToInt((p.z + kTownGroundReach) / kRoadGridCell));
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) grid.cells[size_t(r) * size_t(grid.columns) + size_t(c)] = 1;
    }
    return grid;
}

// ---------------------------------------------------------------------------
// [SECTION] Roundabouts and pieces
// ---------------------------------------------------------------------------

namespace {

// The ring's radius from its widest leg's kerb, kept between a Track's turn and a size that fits a map.
constexpr float kRingRadiusPerKerb = 2.0f;
constexpr float kRingRadiusBase = 8.0f;
constexpr float kSmallestRing = 12.0f;
constexpr float kLargestRing = 26.0f;
// The roads entering a ring stop this far beyond its carriageway's edge.
constexpr float kRingEntryGap = 0.5f;

}  // namespace

float roundaboutRadius(const RoadJunction& junction, std::span<const RoadPath> roads) {
    float widest = 0.0f;
    for (const JunctionLeg& leg : junction.legs)
        if (leg.road < roads.size()) widest = std::max(widest, roads[leg.road].kerbHalfWidth());
    return std::clamp(kRingRadiusPerKerb * widest + kRingRadiusBase, kSmallestRing, kLargestRing);
}

std::vector<RoadPiece> keptStretches(const RoadPath& road, std::vector<RoadCut> cuts) {
    std::stable_sort(cuts.begin(), cuts.end(), [](const RoadCut& a, const RoadCut& b) { return a.from < b.from; });
    std::vector<RoadPiece> pieces;
    float                  u = 0.0f;
    for (const RoadCut& cut : cuts) {
        if (cut.from - u > kShortestKeptStretch) pieces.push_back(cutRoadPiece(road, u, cut.from));
        u = std::max(u, cut.to);
    }
    const float length = roadLength(road);
    if (length - u > kShortestKeptStretch) pieces.push_back(cutRoadPiece(road, u, length));
    return pieces;
}

std::vector<RoadPiece> roundaboutPieces(const std::vector<RoadPath>& net) {
    std::vector<std::vector<RoadCut>> cuts(net.size());
    std::vector<RoadPiece>            rings;
    for (const RoadJunction& junction : classifyJunctions(net)) {
        if (junction.kind != JunctionKind::Roundabout) continue;
        const float radius = roundaboutRadius(junction, net);
        RoadPath    ring;
        ring.kind = RoadKind::Roundabout;
        ring.lanes = 1;
        const MapPoint centre{junction.position.x, junction.position.y};
        ring.points = ringPolyline(centre, {centre.x + radius, centre.z});
        const float reach = ring.lanesWidth() / 2.0f + radius + kRingEntryGap;
        rings.push_back(std::move(ring));
        for (const JunctionLeg& leg : junction.legs) {
            if (leg.road >= net.size()) continue;
            RoadCut cut{leg.arc - reach, leg.arc + reach};
            if (leg.end == 0) {
                cut = {0.0f, reach};
            } else if (leg.end == 1) {
                const float length = roadLength(net[leg.road]);
                cut = {length - reach, length};
            }
            std::vector<RoadCut>& list = cuts[leg.road];
            if (std::find(list.begin(), list.end(), cut) == list.end()) list.push_back(cut);
        }
    }
    std::vector<RoadPiece> pieces;
    pieces.reserve(net.size() + rings.size());
    for (size_t r = 0; r < net.size(); ++r) {
        if (cuts[r].empty()) {
            pieces.push_back(net[r]);
            continue;
        }
        for (RoadPiece& piece : keptStretches(net[r], cuts[r])) pieces.push_back(std::move(piece));
    }
    for (RoadPiece& ring : rings) pieces.push_back(std::move(ring));
    return pieces;
}

// ---------------------------------------------------------------------------
// [SECTION] Junctions of the pieces
// ---------------------------------------------------------------------------

namespace {

// What the junctions leave for the ribbons of the pieces.
struct PieceEnds {
    std::vector<std::array<float, 2>>   trims;  // start, end
    std::vector<std::array<EndLink, 2>> links;  // start, end
    std::vector<std::vector<VergeCut>>  vergeCuts;

    explicit PieceEnds(size_t n) : trims(n, {0.0f, 0.0f}), links(n), vergeCuts(n) {}
};

// Index of the point nearest to p; the first of equals wins.
size_t nearestPieceSample(const std::vector<MapPoint>& points, glm::vec2 p) {
    size_t best = 0;
    float  bestDistance = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 d = vecOf(points[i]) - p;
        const float     distance = glm::dot(d, d);
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The direction of travel along a piece that passes through a junction, as the leg's direction or its reverse.
glm::vec2 throughDirection(const RoadJunction& junction, const JunctionLeg& leg, const PieceLine& line) {
    if (line.points.empty()) return leg.direction;
    const size_t here = nearestPieceSample(line.points, junction.position);
    const size_t ahead = nearestPieceSample(line.points, junction.position + 2.0f * leg.direction);
    return line.distances[ahead] >= line.distances[here] ? leg.direction : -leg.direction;
}

// A major leg keeps its ribbon through the junction; its verge gives way on the sides that side roads join.
VergeCut majorLegVergeCut(const RoadJunction& junction, size_t legIndex, float cut, const PieceLine& line) {
    const JunctionLeg& leg = junction.legs[legIndex];
    const float        length = line.length();
    VergeCut           verge{leg.arc - cut, leg.arc + cut};
    glm::vec2          travel = leg.direction;
    if (leg.end == 0) {
        verge.from = 0.0f;
        verge.to = cut;
    } else if (leg.end == 1) {
        verge.from = length - cut;
        verge.to = length;
        travel = -leg.direction;
    } else {
        travel = throughDirection(junction, leg, line);
    }
    for (size_t k = 0; k < junction.legs.size(); ++k) {
        if (int32_t(k) == junction.majorA || int32_t(k) == junction.majorB) continue;
        const glm::vec2 d = junction.legs[k].direction;
        if (travel.x * d.y - travel.y * d.x > 0.0f)
            verge.sideA = true;
        else
            verge.sideB = true;
    }
    return verge;
}

// Links the seamless joins and lays a junction piece at every other junction
// but a straight Join, trimming side roads back into it.
PieceEnds buildJunctions(RoadMeshSet& set, const RoadGround& ground, const RoadGrid& grid,
                         const std::vector<RoadJunction>& junctions, const std::vector<RoadPiece>& pieces,
                         const std::vector<PieceLine>& lines) {
    PieceEnds ends(pieces.size());
    for (const RoadJunction& junction : junctions) {
        const std::vector<JunctionLeg>& legs = junction.legs;
        if (legs.size() < 2) continue;
        const JunctionLeg& first = legs[0];
        const JunctionLeg& second = legs[1];
        const bool         bothEnds = first.end >= 0 && second.end >= 0;
        if (junction.seamless) {
            if (!bothEnds) continue;
            ends.links[first.road][size_t(first.end)] = {int32_t(second.road), second.end};
            ends.links[second.road][size_t(second.end)] = {int32_t(first.road), first.end};
            continue;
        }
        if (junction.kind == JunctionKind::Join && bothEnds &&
            glm::dot(first.direction, second.direction) < kStraightJoinDot)
            continue;

        const bool        townCell = grid.occupied(junction.position.x, junction.position.y);
        std::vector<bool> legInTown(legs.size());
        for (size_t i = 0; i < legs.size(); ++i)
            legInTown[i] = townCell && pieces[legs[i].road].kind == RoadKind::Street;
        const std::vector<float> cuts = buildJunctionPiece(set, ground, junction, pieces, legInTown);

        const bool entry = junction.kind == JunctionKind::Entry;
        for (size_t i = 0; i < legs.size() && i < cuts.size(); ++i) {
            const JunctionLeg& leg = legs[i];
            const bool major = !entry && (int32_t(i) == junction.majorA || int32_t(i) == junction.majorB);
            if (major) {
                ends.vergeCuts[leg.road].push_back(majorLegVergeCut(junction, i, cuts[i], lines[leg.road]));
            } else if (leg.end >= 0) {
                // The piece reaches cuts[i] from the junction; a road that ends short of
                // the junction (an entry stops outside its ring) is that much nearer the
                // piece's mouth, so its ribbon gives up that much less.
                const std::vector<MapPoint>& points = pieces[leg.road].points;
                const float gap = points.empty() ? 0.0f
                                     : glm::distance(junction.position,
                                                     vecOf(leg.end == 0 ? points.front() : points.back()));
                float& trim = ends.trims[leg.road][size_t(leg.end)];
                trim = std::max(trim, cuts[i] - kRibbonIntoJunction - gap);
            }
        }
    }
    return ends;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Profiles
// ---------------------------------------------------------------------------

namespace {

bool onPieceSpan(const RoadPath& piece, float distance, const SpanProfile** span) {
    bool found = false;
    for (const SpanProfile& s : piece.spans) {
        if (s.from <= distance && distance <= s.to) {
            *span = &s;
            found = true;
        }
    }
    return found;
}

// The surface of a resampled piece: a height and a smoothed cross-fall per point.
struct PieceSurface {
    std::vector<float> heights;
    std::vector<float> slopes;
};

PieceSurface pieceSurface(const RoadPath& piece, const RoadGround& ground, const PieceLine& line) {
    const size_t      n = line.points.size();
    PieceSurface      surface;
    std::vector<bool> onSpan(n, false);
    std::vector<float> raw(n, 0.0f);
    surface.heights.resize(n);
    const float reach = kCrossFallReach * piece.halfWidth();
    const bool  rail = piece.isRail();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2    p = vecOf(line.points[i]);
        const SpanProfile* span = nullptr;
        onSpan[i] = onPieceSpan(piece, line.distances[i], &span);
        surface.heights[i] = onSpan[i] ? span->heightAt(line.distances[i]) : ground.heightAt(p);
        if (onSpan[i] || rail) continue;
        const glm::vec2 tangent = glm::normalize(vecOf(line.points[std::min(i + 1, n - 1)]) -
                                                 vecOf(line.points[i > 0 ? i - 1 : 0]) + glm::vec2(0.00001f));
        const glm::vec2 side = reach * glm::vec2(tangent.y, -tangent.x);
        raw[i] = (ground.heightAt(p + side) - ground.heightAt(p - side)) / (2.0f * reach);
    }
    surface.slopes.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        // A deck lies flat across even where the ground beside its ends falls.
        if (onSpan[i]) continue;
        const size_t lo = i >= size_t(kCrossFallBehind) ? i - size_t(kCrossFallBehind) : 0;
        const size_t hi = std::min(n, i + size_t(kCrossFallAhead));
        float        sum = 0.0f;
        for (size_t k = lo; k < hi; ++k) sum += raw[k];
        const float mean = std::clamp(sum / float(hi - lo), -kSteepestCrossFall, kSteepestCrossFall);
        surface.slopes[i] = std::fabs(mean) < kFlatCrossFall ? 0.0f : mean;
    }
    return surface;
}

// Point, height and cross-fall at distance d, interpolated in the segment that holds it.
void appendSampleAt(PieceProfile& profile, const PieceLine& line, const PieceSurface& surface, float d) {
    const size_t n = line.points.size();
    size_t       i = 0;
    while (i + 2 < n && d > line.distances[i + 1]) ++i;
    const float t = std::clamp((d - line.distances[i]) / std::max(0.0001f, line.distances[i + 1] - line.distances[i]),
                               0.0f, 1.0f);
    const glm::vec2 a = vecOf(line.points[i]), b = vecOf(line.points[i + 1]);
    profile.points.push_back(a + (b - a) * t);
    profile.heights.push_back(surface.heights[i] + (surface.heights[i + 1] - surface.heights[i]) * t);
    profile.distances.push_back(d);
    profile.slopes.push_back(surface.slopes[i] + (surface.slopes[i + 1] - surface.slopes[i]) * t);
}

void appendPoint(PieceProfile& profile, const PieceLine& line, const PieceSurface& surface, size_t i) {
    profile.points.push_back(vecOf(line.points[i]));
    profile.heights.push_back(surface.heights[i]);
    profile.distances.push_back(line.distances[i]);
    profile.slopes.push_back(surface.slopes[i]);
}

PieceProfile profileOfLine(const RoadPath& piece, const RoadGround& ground, const PieceLine& line, float startTrim,
                           float endTrim) {
    PieceProfile profile;
    const size_t n = line.points.size();
    if (n < 2) return profile;
    const PieceSurface surface = pieceSurface(piece, ground, line);
    const float        length = line.length();
    const float        a = std::min(startTrim, kLongestTrimShare * length);
    const float        b = std::min(endTrim, kLongestTrimShare * length);
    // An untrimmed end keeps its own point, so that ribbons meet where their pieces do.
    if (a > 0.0f)
        appendSampleAt(profile, line, surface, a);
    else
        appendPoint(profile, line, surface, 0);
    for (size_t i = 0; i < n; ++i) {
        const float d = line.distances[i];
        if (d > a + kTrimClearance && d < length - b - kTrimClearance) appendPoint(profile, line, surface, i);
    }
    if (b > 0.0f)
        appendSampleAt(profile, line, surface, length - b);
    else
        appendPoint(profile, line, surface, n - 1);
    return profile;
}

}  // namespace

PieceProfile pieceProfile(const RoadPath& piece, const RoadGround& ground, float startTrim, float endTrim) {
    return profileOfLine(piece, ground, pieceLineOf(piece, kProfileStep), startTrim, endTrim);
}

// ---------------------------------------------------------------------------
// [SECTION] Chains
// ---------------------------------------------------------------------------

namespace {

// One chain of pieces in the order of travel, as the ribbons take it.
struct RoadChain {
    std::vector<MapPoint>  points;
    std::vector<float>     heights;
    std::vector<float>     slopes;
    std::vector<uint8_t>   sideBits;
};

uint8_t vergeBitsAt(const std::vector<VergeCut>& cuts, float distance, bool reversed) {
    bool left = false, right = false;
    for (const VergeCut& cut : cuts) {
        if (!(cut.from <= distance && distance <= cut.to)) continue;
        left = left || cut.sideA;
        right = right || cut.sideB;
    }
    // Travelling the other way round swaps the sides.
    if (reversed) std::swap(left, right);
    return uint8_t((left ? kVergeCutLeft : 0) | (right ? kVergeCutRight : 0));
}

void appendToChain(RoadChain& chain, const PieceProfile& profile, const std::vector<VergeCut>& cuts, bool reversed) {
    const size_t n = profile.points.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t    i = reversed ? n - 1 - k : k;
        const glm::vec2 p = profile.points[i];
        if (!chain.points.empty()) {
            const MapPoint last = chain.points.back();
            if (glm::length(p - vecOf(last)) < kChainPointGap) continue;
        }
        chain.points.push_back({p.x, p.y});
        chain.heights.push_back(profile.heights[i]);
        chain.slopes.push_back(reversed ? -profile.slopes[i] : profile.slopes[i]);
        chain.sideBits.push_back(vergeBitsAt(cuts, profile.distances[i], reversed));
    }
}

// Draws every piece once, pieces that continue into each other seamlessly as one chain.
void drawChains(RoadMeshSet& set, const std::vector<RoadPiece>& pieces, const std::vector<PieceProfile>& profiles,
                const PieceEnds& ends, const RoadGrid& grid) {
    const size_t      count = pieces.size();
    std::vector<bool> drawn(count, false);
    int32_t           chainNumber = 0;
    for (size_t i = 0; i < count; ++i) {
        if (drawn[i] || profiles[i].points.size() < 2) continue;
        // Back from the start of piece i to the chain's free end.
        int32_t piece = int32_t(i);
        int32_t out = 0;  // the end of `piece` the walk looks out of
        for (size_t step = 0; step < count; ++step) {
            const EndLink link = ends.links[size_t(piece)][size_t(out)];
            if (link.piece < 0 || link.piece == int32_t(i)) break;
            piece = link.piece;
            out = 1 - link.end;
        }
        // Forward from there, entering each piece at the end the previous one links to.
        RoadChain chain;
        int32_t   entered = out;
        for (size_t step = 0; step < count && piece >= 0 && !drawn[size_t(piece)]; ++step) {
            const size_t p = size_t(piece);
            drawn[p] = true;
            appendToChain(chain, profiles[p], ends.vergeCuts[p], entered == 1);
            const EndLink next = ends.links[p][size_t(1 - entered)];
            piece = next.piece;
            entered = next.end;
        }
        if (chain.points.size() < 2) continue;
        const std::vector<float>     distances = cumulativeLengths(chain.points);
        std::vector<glm::vec2>       points;
        points.reserve(chain.points.size());
        for (const MapPoint& p : chain.points) points.push_back(vecOf(p));
        buildRoadRibbons(set, pieces[i], points, chain.heights, chain.slopes, distances, chain.sideBits, grid,
                         chainNumber);
        ++chainNumber;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] buildRoadMeshes
// ---------------------------------------------------------------------------

void buildRoadMeshes(RoadMeshSet& set, const Terrain& terrain, const std::vector<float>& relief,
                     const std::vector<RoadPiece>& roads, const std::vector<MapPoint>& townPoints,
                     const RoadStageHook& stageDone) {
    const auto done = [&](const char* stage) {
        if (stageDone) stageDone(stage);
    };
    set.clear();
    const RoadGround            ground{terrain, relief};
    const std::vector<RoadPath> net = weldRoadEnds(roads, kMeshWeldTolerance);
    const RoadGrid              grid = townGroundGrid(terrain, townPoints);
    done("welding");

    const std::vector<RoadPiece> pieces = roundaboutPieces(net);
    std::vector<PieceLine>       lines;
    lines.reserve(pieces.size());
    for (const RoadPiece& piece : pieces) lines.push_back(pieceLineOf(piece, kProfileStep));
    done("pieces");

    const std::vector<RoadJunction> junctions = classifyJunctions(pieces);
    done("junctions");

    const PieceEnds ends = buildJunctions(set, ground, grid, junctions, pieces, lines);
    done("junction pieces");

    std::vector<PieceProfile> profiles(pieces.size());
    for (size_t p = 0; p < pieces.size(); ++p)
        profiles[p] = profileOfLine(pieces[p], ground, lines[p], ends.trims[p][0], ends.trims[p][1]);
    done("profiles");

    drawChains(set, pieces, profiles, ends, grid);
    done("ribbons");

    for (const RoadPiece& piece : pieces) {
        if (piece.spans.empty()) continue;
        const std::vector<MapPoint> points = resamplePolyline(piece.points, kRoadSampleStep);
        const std::vector<float>    distances = cumulativeLengths(points);
        for (const SpanProfile& span : piece.spans) buildSpanMesh(set, terrain, piece, span, points, distances);
    }
    done("bridges");
}

// ---------------------------------------------------------------------------
// [SECTION] cutRoadPiece
// ---------------------------------------------------------------------------

namespace {

// Step of the resampling a cut walks, metres.
constexpr float kCutStep = 1.0f;
// Inner points keep this far from the cut ends, and this far from each other, metres.
constexpr float kCutEndClearance = 1.5f;
constexpr float kCutPointSpacing = 3.0f;

// The point at distance d along resampled points with their distances.
MapPoint pointAtCutDistance(const std::vector<MapPoint>& points, const std::vector<float>& lengths, float d) {
    size_t i = 0;
    while (i + 2 < points.size() && d > lengths[i + 1]) ++i;
    const float t = std::clamp((d - lengths[i]) / std::max(0.0001f, lengths[i + 1] - lengths[i]), 0.0f, 1.0f);
    return {points[i].x + (points[i + 1].x - points[i].x) * t, points[i].z + (points[i + 1].z - points[i].z) * t};
}

}  // namespace

RoadPath cutRoadPiece(const RoadPath& road, float from, float to) {
    RoadPath piece = road;
    piece.points.clear();
    piece.spans.clear();
    const std::vector<MapPoint> samples = resamplePolyline(road.points, kCutStep);
    if (samples.size() < 2) {
        piece.points = samples;
    } else {
        const std::vector<float> lengths = cumulativeLengths(samples);
        piece.points.push_back(pointAtCutDistance(samples, lengths, from));
        for (size_t i = 0; i < samples.size(); ++i) {
            if (!(lengths[i] > from + kCutEndClearance && lengths[i] < to - kCutEndClearance)) continue;
            const float dx = samples[i].x - piece.points.back().x;
            const float dz = samples[i].z - piece.points.back().z;
            if (piece.points.size() >= 2 && std::sqrt(dx * dx + dz * dz) < kCutPointSpacing) continue;
            piece.points.push_back(samples[i]);
        }
        piece.points.push_back(pointAtCutDistance(samples, lengths, to));
    }
    for (const SpanProfile& span : road.spans) {
        if (!(from < span.to && to > span.from)) continue;
        SpanProfile moved = span;
        moved.from = std::max(from, span.from) - from;
        moved.to = std::min(to, span.to) - from;
        piece.spans.push_back(moved);
    }
    return piece;
}

}  // namespace bkn
