// Road junctions: raw nodes at road ends and crossings, merged into meeting
// points, then given legs, a kind and the main road through them.
//
// Index of this file:
// [SECTION] Lines and arms
// [SECTION] End nodes
// [SECTION] Crossings
// [SECTION] Merging, legs and kinds

#include "town/road_junctions.h"

#include "base/det_math.h"
#include "defs/road_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// An end must lie this close to another road's end to meet it, metres.
constexpr float kJunctionEndReach = 2.0f;
// Closer to a road's end than this (of arc) counts as at its end, metres.
constexpr float kJunctionEndArc = 3.0f;
// Nodes closer than this are one junction, metres.
constexpr float kJunctionMergeReach = 4.0f;
// How far along a leg its direction is probed, metres.
constexpr float kJunctionProbe = 6.0f;

// A leg before it has a direction.
struct JunctionArm {
    // Indexes the road list and the arrays of JunctionLines alike.
    size_t  road = 0;
    // Coded as in JunctionLeg. An end arm later becomes one leg, a passing arm (-1) two.
    int32_t end = 0;
    // Measured along the resampled line; exactly 0 or the line's length when the arm is an end.
    float   arc = 0.0f;
};

// A meeting point as first found. Several of these may stand for one place until mergeJunctionNode
// joins them, and position may still move while arms are being added.
struct JunctionRawNode {
    glm::vec2                position{0.0f};
    bool                     placed = false;  // lies on a road's centre line
    std::vector<JunctionArm> arms;
};

// ---------------------------------------------------------------------------
// [SECTION] Lines and arms
// ---------------------------------------------------------------------------

glm::vec2 junctionVec(MapPoint p) { return {p.x, p.z}; }

// No junction is made on a bridge or other raised span, nor within 1 m of one.
bool junctionArcOnSpan(const RoadPath& road, float arc) {
    // Widening both limits by 1 m keeps junctions off the foot of a span too: a span from 40 to 60
    // rules out arcs 39 to 61.
    for (const SpanProfile& span : road.spans)
        if (arc >= span.from - 1.0f && arc <= span.to + 1.0f) return true;
    return false;
}

// A road held once: an end arm replaces a through arm, any other arm stays.
void addJunctionArm(JunctionRawNode& node, const JunctionArm& arm) {
    // At most one arm per road is held, so a road whose two ends both reach the node keeps the one
    // added first. An end outranks passing through because the road then leaves the node one way,
    // not two.
    for (JunctionArm& held : node.arms) {
        if (held.road != arm.road) continue;
        if (held.end == -1 && arm.end != -1) held = arm;
        return;
    }
    node.arms.push_back(arm);
}

bool junctionNodeHasRoad(const JunctionRawNode& node, size_t road) {
    for (const JunctionArm& held : node.arms)
        if (held.road == road) return true;
    return false;
}

// Boxes only skip work: a margin well above float rounding at map
// coordinates keeps every search's result as without them.
constexpr float kJunctionBoxMargin = 0.01f;
// Crossing searches test runs of this many segments by their box first.
constexpr size_t kJunctionRunSegments = 16;

// Starts inside out, so the first point added sets both corners, and a box without points overlaps
// nothing.
struct JunctionBox {
    glm::vec2 lo{std::numeric_limits<float>::max()};
    glm::vec2 hi{std::numeric_limits<float>::lowest()};

    void add(glm::vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bool overlaps(const JunctionBox& o) const {  // touching counts
        return !(hi.x < o.lo.x || o.hi.x < lo.x || hi.y < o.lo.y || o.hi.y < lo.y);
    }
    // Zero inside the box, else the distance to its nearest side or corner: for a box from 0 to 10
    // on both axes, the point (13, 14) is (3, 4) outside, so 5 away. No point within the box can
    // be nearer than this.
    float distanceTo(glm::vec2 p) const {
        const glm::vec2 outside = glm::max(glm::max(lo - p, p - hi), glm::vec2(0.0f));
        return glm::length(outside);
    }
};

// All four arrays are indexed by road. A road that is not searchable keeps its slot, with an empty
// box and no runs, so that indexes still match the road list.
struct JunctionLines {
    std::vector<RoadLine>                 lines;
    std::vector<bool>                     searchable;
    std::vector<JunctionBox>              boxes;  // of each searchable line's points
    std::vector<std::vector<JunctionBox>> runs;   // of each run of kJunctionRunSegments segments
};

JunctionLines junctionLines(std::span<const RoadPath> roads) {
    JunctionLines out;
    out.lines.resize(roads.size());
    out.searchable.assign(roads.size(), false);
    out.boxes.resize(roads.size());
    out.runs.resize(roads.size());
    for (size_t i = 0; i < roads.size(); ++i) {
        const RoadPath& road = roads[i];
        if (road.isRail() || road.points.size() < 2) continue;
        // The reference stays valid because out.lines got its full size before the loop.
        const RoadLine& line = out.lines[i] = makeRoadLine(road, kRoadSampleStep, road.isLoop());
        // Lines of half a metre or less are left out, as they give no usable direction.
        out.searchable[i] = line.points.size() >= 2 && line.length() > 0.5f;
        if (!out.searchable[i]) continue;
        for (const MapPoint& p : line.points) out.boxes[i].add(junctionVec(p));
        const size_t segments = line.points.size() - 1;
        for (size_t first = 0; first < segments; first += kJunctionRunSegments) {
            JunctionBox run;
            // The upper bound is inclusive: 16 segments have 17 points, and neighbouring runs
            // share one. With 40 segments the runs hold points 0 to 16, 16 to 32 and 32 to 40, so
            // each segment lies wholly in one run's box.
            for (size_t k = first; k <= std::min(segments, first + kJunctionRunSegments); ++k)
                run.add(junctionVec(line.points[k]));
            out.runs[i].push_back(run);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] End nodes
// ---------------------------------------------------------------------------

// Road j tried against the node at an end of another road.
void meetEndNode(JunctionRawNode& node, std::span<const RoadPath> roads, const JunctionLines& lines, size_t j) {
    const RoadPath& road = roads[j];
    const RoadLine& line = lines.lines[j];
    const float     length = line.length();
    // Out of reach of both the ends and the line.
    if (lines.boxes[j].distanceTo(node.position) > road.halfWidth() + kJunctionEndReach + kJunctionBoxMargin) return;
    // The ends are tried before the line, so two roads that meet end to end become a Join and not
    // a road ending on another's side. Such a match leaves the node where it is.
    if (!line.closed) {
        bool matched = false;
        for (int32_t end = 0; end < 2; ++end) {
            const float     arc = end == 0 ? 0.0f : length;
            const glm::vec2 point = junctionVec(end == 0 ? line.points.front() : line.points.back());
            if (glm::distance(point, node.position) < kJunctionEndReach && !junctionArcOnSpan(road, arc)) {
                addJunctionArm(node, {j, end, arc});
                matched = true;
            }
        }
        if (matched) return;
    }
    // The node's y holds the map's z.
    const RoadLineHit hit = line.nearestPoint({node.position.x, node.position.y});
    // Half the width is added because a side road may stop at the other road's edge rather than on
    // its centre line: with a half width of 3 m, an end up to 5 m from the line still meets it.
    if (hit.distance > road.halfWidth() + kJunctionEndReach || junctionArcOnSpan(road, hit.arc)) return;
    // Away from its ends the road passes through. On a 100 m road that is arc 3 to 97; a closed
    // line has no ends, so there any arc will do.
    if (line.closed || (hit.arc >= kJunctionEndArc && hit.arc <= length - kJunctionEndArc)) {
        if (!junctionNodeHasRoad(node, j)) addJunctionArm(node, {j, -1, hit.arc});
        // The node moves onto the centre line of the road it meets, and roads later in the list
        // are tested from this new place.
        node.position = junctionVec(hit.point);
        node.placed = true;
        return;
    }
    // The line was hit near an end whose own point did not match above, so the road is taken to
    // end here, with the arc set to that end. On a 5 m road, too short for a passing hit, arc 4
    // gives the end and arc 2 the start.
    if (hit.arc >= kJunctionEndArc)
        addJunctionArm(node, {j, 1, length});
    else
        addJunctionArm(node, {j, 0, 0.0f});
}

// One meeting is often found more than once: two roads joined end to end give a node from each of
// them. mergeJunctionNode later makes them one.
void collectEndNodes(std::span<const RoadPath> roads, const JunctionLines& lines,
                     std::vector<JunctionRawNode>& nodes) {
    for (size_t f = 0; f < roads.size(); ++f) {
        if (!lines.searchable[f] || lines.lines[f].closed) continue;
        const RoadLine& line = lines.lines[f];
        for (int32_t end = 0; end < 2; ++end) {
            const float arc = end == 0 ? 0.0f : line.length();
            if (junctionArcOnSpan(roads[f], arc)) continue;
            JunctionRawNode node;
            node.position = junctionVec(end == 0 ? line.points.front() : line.points.back());
            node.arms.push_back({f, end, arc});
            for (size_t j = 0; j < roads.size(); ++j)
                if (j != f && lines.searchable[j]) meetEndNode(node, roads, lines, j);
            // A node that holds just its own road is a dead end, not a junction.
            if (node.arms.size() >= 2) nodes.push_back(std::move(node));
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Crossings
// ---------------------------------------------------------------------------

// Clear of an open road's ends and of its spans.
bool crossingArcAllowed(const RoadPath& road, const RoadLine& line, float arc) {
    // Crossings this near an open road's end are left to collectEndNodes, which sees them as a
    // road ending there.
    if (!line.closed && (arc < kJunctionEndArc || arc > line.length() - kJunctionEndArc)) return false;
    return !junctionArcOnSpan(road, arc);
}

void collectCrossings(std::span<const RoadPath> roads, const JunctionLines& lines,
                      std::vector<JunctionRawNode>& nodes) {
    for (size_t a = 0; a < roads.size(); ++a) {
        if (!lines.searchable[a]) continue;
        // Starting at a + 1 takes each pair once and leaves out a road crossing itself.
        for (size_t b = a + 1; b < roads.size(); ++b) {
            if (!lines.searchable[b] || !lines.boxes[a].overlaps(lines.boxes[b])) continue;
            const RoadLine& la = lines.lines[a];
            const RoadLine& lb = lines.lines[b];
            const size_t    segmentsB = lb.points.size() - 1;
            for (size_t i = 0; i + 1 < la.points.size(); ++i) {
                const glm::vec2 p = junctionVec(la.points[i]);
                const glm::vec2 r = junctionVec(la.points[i + 1]) - p;
                JunctionBox     reach;
                reach.add(p);
                reach.add(p + r);
                reach.lo -= kJunctionBoxMargin;
                reach.hi += kJunctionBoxMargin;
                // The runs here must be cut just as junctionLines cut them, since run n is taken
                // to hold the segments from n x kJunctionRunSegments on.
                for (size_t run = 0; run < lines.runs[b].size(); ++run) {
                    if (!reach.overlaps(lines.runs[b][run])) continue;
                    const size_t last = std::min(segmentsB, (run + 1) * kJunctionRunSegments);
                    for (size_t k = run * kJunctionRunSegments; k < last; ++k) {
                        const glm::vec2 q = junctionVec(lb.points[k]);
                        const glm::vec2 s = junctionVec(lb.points[k + 1]) - q;
                        // Solves p + t r = q + u s by cross products. With p (0, 0), r (2, 0), q
                        // (1, -1) and s (0, 2), d is 4, w is (1, -1), and t and u are both 0.5, so
                        // the lines cross at (1, 0).
                        const float     d = s.y * r.x - s.x * r.y;
                        // Also skips segments of no length, which would divide by zero below.
                        if (std::abs(d) < 0.000001f) continue;  // parallel
                        const glm::vec2 w = q - p;
                        const float     t = (w.x * s.y - w.y * s.x) / d;
                        const float     u = (w.x * r.y - w.y * r.x) / d;
                        // 1 is excluded because that point is the start of the next segment, where
                        // it would be counted again. The negated form also rejects undefined
                        // values.
                        if (!(t >= 0.0f && t < 1.0f && u >= 0.0f && u < 1.0f)) continue;
                        // Interpolated between the two samples: lengths 10 and 12 with t 0.5 give
                        // arc 11.
                        const float arcA = la.lengths[i] + t * (la.lengths[i + 1] - la.lengths[i]);
                        const float arcB = lb.lengths[k] + u * (lb.lengths[k + 1] - lb.lengths[k]);
                        if (!crossingArcAllowed(roads[a], la, arcA) || !crossingArcAllowed(roads[b], lb, arcB))
                            continue;
                        JunctionRawNode node;
                        node.position = p + t * r;
                        node.placed = true;
                        node.arms.push_back({a, -1, arcA});
                        node.arms.push_back({b, -1, arcB});
                        nodes.push_back(std::move(node));
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Merging, legs and kinds
// ---------------------------------------------------------------------------

void mergeJunctionNode(std::vector<JunctionRawNode>& merged, const JunctionRawNode& node) {
    // Searches from the newest node back and joins the first one in reach. Reach is measured from
    // the held position, not from all that was merged into it: unplaced nodes at 0, 3 and 6 m
    // along a line give two junctions, at 0 and 6.
    for (size_t i = merged.size(); i-- > 0;) {
        JunctionRawNode& held = merged[i];
        if (glm::distance(held.position, node.position) >= kJunctionMergeReach) continue;
        // A point on a centre line is better than a bare road end, so it takes over the position.
        // This happens at most once per junction, as the first placed point stays.
        if (node.placed && !held.placed) {
            held.position = node.position;
            held.placed = true;
        }
        for (const JunctionArm& arm : node.arms) addJunctionArm(held, arm);
        return;
    }
    merged.push_back(node);
}

// From the point at arc towards the point a probe further on (or back); a
// probe that goes nowhere points along +x forwards, -x backwards.
glm::vec2 junctionLegDirection(const RoadLine& line, float arc, bool forward) {
    const glm::vec2 from = junctionVec(line.pointAt(arc));
    const glm::vec2 to = junctionVec(line.pointAt(forward ? arc + kJunctionProbe : arc - kJunctionProbe));
    const glm::vec2 d = to - from;
    const float     length = glm::length(d);
    // Avoids dividing by a length near zero, and keeps the two legs of a passing road opposite
    // even then.
    if (!(length > 0.001f)) return {forward ? 1.0f : -1.0f, 0.0f};
    return d / length;
}

// Angles run from -pi to pi: legs towards -z, +x and +z sort in that order. The sort is stable, so
// legs at equal angles keep the order of their arms.
void sortLegsByAngle(std::vector<JunctionLeg>& legs) {
    std::vector<std::pair<float, JunctionLeg>> keyed;
    keyed.reserve(legs.size());
    for (const JunctionLeg& leg : legs) keyed.emplace_back(detAtan2(leg.direction.y, leg.direction.x), leg);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < legs.size(); ++i) legs[i] = keyed[i].second;
}

JunctionKind junctionKindOf(const std::vector<JunctionLeg>& legs, std::span<const RoadPath> roads) {
    // Tested before the count, so a road meeting a ring is an Entry however many legs there are.
    // buildRoadMeshes relies on this when it classifies again after roundaboutPieces has added its
    // rings.
    for (const JunctionLeg& leg : legs)
        if (roads[leg.road].kind == RoadKind::Roundabout) return JunctionKind::Entry;
    // A road ending on a passing one has 1 + 2 legs, a Tee; two passing roads have 4, a Cross.
    // Callers give at least 2 legs, so the default means 5 or more.
    switch (legs.size()) {
        case 2: return JunctionKind::Join;
        case 3: return JunctionKind::Tee;
        case 4: return JunctionKind::Cross;
        default: return JunctionKind::Roundabout;
    }
}

// The straightest, widest pair on one road; the ring itself at an entry.
void pickMajorPair(RoadJunction& junction, std::span<const RoadPath> roads) {
    // Below any real score, so the first pair is taken whatever it scores.
    float best = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < junction.legs.size(); ++i) {
        for (size_t k = i + 1; k < junction.legs.size(); ++k) {
            const JunctionLeg& a = junction.legs[i];
            const JunctionLeg& b = junction.legs[k];
            const RoadPath&    ra = roads[a.road];
            const RoadPath&    rb = roads[b.road];
            // Width counts little beside the rest. In a tee of equal roads with 3 m half widths,
            // the passing road's straight pair scores 0.3 + 0.6 + 0.2 + 1 = 2.1, while the side
            // road with either leg at a right angle scores 0.5.
            float score = 0.05f * (ra.halfWidth() + rb.halfWidth());
            if (a.road == b.road) score += 0.6f;
            if (ra.kind == rb.kind) score += 0.2f;
            // Legs pointing opposite ways have a dot product of -1, so a straight run gains 1 and
            // a hairpin loses 1.
            score -= glm::dot(a.direction, b.direction);
            if (junction.kind == JunctionKind::Entry && a.road == b.road && ra.kind == RoadKind::Roundabout)
                score += 100.0f;
            // Of equal scores the first pair stays, and k > i keeps majorA below majorB.
            if (score > best) {
                best = score;
                junction.majorA = static_cast<int32_t>(i);
                junction.majorB = static_cast<int32_t>(k);
            }
        }
    }
}

// Looks at kind and lanes but not at the angle between the roads. buildJunctions links such ends
// without a junction piece, and drawChains then runs one ribbon through both.
bool isSeamlessJoin(const RoadJunction& junction, std::span<const RoadPath> roads) {
    if (junction.kind != JunctionKind::Join || junction.legs.size() != 2) return false;
    const JunctionLeg& a = junction.legs[0];
    const JunctionLeg& b = junction.legs[1];
    if (a.end == -1 || b.end == -1 || a.road == b.road) return false;
    return roads[a.road].kind == roads[b.road].kind && roads[a.road].laneCount() == roads[b.road].laneCount();
}

}  // namespace

std::vector<RoadJunction> classifyJunctions(std::span<const RoadPath> roads) {
    const JunctionLines lines = junctionLines(roads);
    std::vector<JunctionRawNode> raw;
    // End nodes go in first, which also sets the order of the result, since merging keeps the
    // place of the earliest node.
    collectEndNodes(roads, lines, raw);
    collectCrossings(roads, lines, raw);

    std::vector<JunctionRawNode> merged;
    for (const JunctionRawNode& node : raw) mergeJunctionNode(merged, node);

    std::vector<RoadJunction> junctions;
    for (const JunctionRawNode& node : merged) {
        RoadJunction junction;
        junction.position = node.position;
        for (const JunctionArm& arm : node.arms) {
            const RoadLine& line = lines.lines[arm.road];
            // A passing road leaves the junction both ways, so it gives two legs with the same
            // arc, one probed forwards and one back.
            if (arm.end == -1) {
                junction.legs.push_back({arm.road, -1, arm.arc, junctionLegDirection(line, arm.arc, true)});
                junction.legs.push_back({arm.road, -1, arm.arc, junctionLegDirection(line, arm.arc, false)});
            } else {
                // From a road's start the leg runs forwards, from its end backwards, so the
                // direction points away from the junction either way.
                const glm::vec2 direction = junctionLegDirection(line, arm.arc, arm.end == 0);
                junction.legs.push_back({arm.road, arm.end, arm.arc, direction});
            }
        }
        if (junction.legs.size() < 2) continue;
        // Must come before pickMajorPair, whose results are indexes into the sorted legs. The kind
        // must be set by then too, as both later steps read it.
        sortLegsByAngle(junction.legs);
        junction.kind = junctionKindOf(junction.legs, roads);
        pickMajorPair(junction, roads);
        junction.seamless = isSeamlessJoin(junction, roads);
        junctions.push_back(std::move(junction));
    }
    return junctions;
}

const char* junctionKindName(JunctionKind kind) {
    switch (kind) {
        case JunctionKind::Join:       return "join";
        case JunctionKind::Tee:        return "tee";
        case JunctionKind::Cross:      return "cross";
        case JunctionKind::Roundabout: return "roundabout";
        case JunctionKind::Entry:      return "entry";
    }
    // Reached by values outside the enumerators. The switch has no default, so a compiler can warn
    // when a new kind lacks a name.
    return "?";
}

}  // namespace bkn
