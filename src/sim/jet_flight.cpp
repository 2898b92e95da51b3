// Jet flight: the take-off, sortie, approach and landing cycle at airfields,
// the layout of a jet's home, the height a unit stands at, and runway conflicts;
// the ground modes are in jet_ground.cpp.
//
// Index:
// [SECTION] Geometry
// [SECTION] Layout and standing height
// [SECTION] Conflict tests
// [SECTION] Basic motions
// [SECTION] Flight
// [SECTION] Dispatch

#include "sim/jets.h"

#include "sim/jet_flight_local.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include <glm/geometric.hpp>

namespace bkn {

namespace jetflight {

// Data may give a turn rate of 0 or less; circle radii, patterns and turn-away
// cooldowns divide by it.
constexpr float kFlightMinTurnRate = 0.01f;
// A touchdown point on the approach limit leaves no glide; the descent divides by it.
constexpr float kFlightMinGlide    = 1.0f;
// Approaches keep this far inside the map's edges.
constexpr float kFlightEdgeRoom    = 24.0f;
constexpr float kFlightNoEdge      = 1e9f;
constexpr float kFinalSinkRate     = 15.0f;  // m/s: the usual descent on final
// With speed 36, FlyHeight 20 and a glide of 100 m, the sink rate is 1.5 * 36 * (20 + 12) / 100 =
// 17.28 m/s, which replaces the usual 15.
constexpr float kGlideSlopeMargin  = 1.5f;
// Must match the stagger in flyAirborne, 2 m times an index of 0 to 6. The descent on final is
// reckoned from this level.
constexpr float kMaxStagger        = 12.0f;  // m: the highest of the jets' staggered levels
constexpr float kTaxiPathDone      = 0.4f;   // m of a taxi path left when it is done
constexpr float kParkReach         = 1.5f;   // m from its slot a jet may settle onto it

// ---------------------------------------------------------------------------
// [SECTION] Geometry
// ---------------------------------------------------------------------------

glm::vec2 flightForward(float yaw) { return {detSin(yaw), detCos(yaw)}; }

// The arguments are x first, then z, because heading 0 looks along +z. It undoes flightForward:
// the offset (1, 0) gives a quarter turn, whose forward is (1, 0) again.
float flightHeadingOf(glm::vec2 offset) { return detAtan2(offset.x, offset.y); }

// An offset in the frame of a thing at the heading (cosine c, sine s), and back.
glm::vec2 flightTurn(glm::vec2 v, float c, float s) { return {v.x * c + v.y * s, v.y * c - v.x * s}; }
// Takes a world offset into the thing's frame. The forward (s, c) becomes (0, 1), so the result's
// y is the distance ahead and its x the distance to the right.
glm::vec2 flightUnturn(glm::vec2 v, float c, float s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }

// Stops at the target instead of passing it: from 10 toward 12 with a step of 5 gives 12. The step
// must not be negative.
float flightMoveToward(float value, float target, float maxStep) {
    return value < target ? std::min(target, value + maxStep) : std::max(target, value - maxStep);
}

// Side 1 runs along runwayDir from the runway's start, side -1 the other way from its end. Zero
// and NaN give 1.
float flightSide(float side) { return side < 0.0f ? -1.0f : 1.0f; }

// A strip is two points, (x, y) and (z, w); equal ends mean there is none.
bool flightHasStrip(const glm::vec4& strip) { return strip.x != strip.z || strip.y != strip.w; }

bool flightFinitePose(const Transform& t) {
    return std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z) && std::isfinite(t.yaw);
}

// The definition of a live carrier (a unit with jet slots), else null.
const UnitDef* flightCarrierDef(const Registry& registry, Entity base) {
    if (base == kNullEntity || !registry.valid(base)) return nullptr;
    const Unit* unit = registry.tryGet<Unit>(base);
    return unit && unit->def && !unit->def->JetSlot.empty() ? unit->def : nullptr;
}

// The definition of a live structure, else null.
const BuildingDef* flightStructureDef(const Registry& registry, Entity base) {
    if (base == kNullEntity || !registry.valid(base)) return nullptr;
    const Building* building = registry.tryGet<Building>(base);
    return building ? building->def : nullptr;
}

// The closest point of the segment to p.
glm::vec2 flightNearestOnSegment(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
    const glm::vec2 d       = b - a;
    const float     length2 = glm::dot(d, d);
    // Ends that coincide would divide by zero; the negated test catches a NaN length as well.
    if (!(length2 > 0.0f)) return a;
    return a + d * std::clamp(glm::dot(p - a, d) / length2, 0.0f, 1.0f);
}

// Clamped to the runway's ends, unlike flightCentreLine. It relies on runwayDir being of unit
// length.
glm::vec2 flightOnRunway(const AirfieldLayout& layout, glm::vec2 p) {
    const float along = std::clamp(glm::dot(p - layout.runwayStart, layout.runwayDir), 0.0f, layout.runwayLength);
    return layout.runwayStart + layout.runwayDir * along;
}

// Not clamped, since a jet on final is still short of the runway when it needs its place on the
// line.
glm::vec2 flightCentreLine(const AirfieldLayout& layout, glm::vec2 p) {
    return layout.runwayStart + layout.runwayDir * glm::dot(p - layout.runwayStart, layout.runwayDir);
}

// The taxiway's point nearest the slot.
glm::vec2 flightTaxiwayNearSlot(const AirfieldLayout& layout) {
    return flightNearestOnSegment(layout.taxiwayA, layout.taxiwayB, layout.slotPos);
}

}  // namespace jetflight

// ---------------------------------------------------------------------------
// [SECTION] Layout and standing height
// ---------------------------------------------------------------------------

bool airfieldLayoutOf(const Registry& registry, const Jet& jet, AirfieldLayout& layout) {
    using namespace jetflight;
    // The caller's layout is written only on success; on false it keeps what it held. The slot is
    // tested for a negative value before it is cast to an unsigned index.
    if (jet.home == kNullEntity || !registry.valid(jet.home) || jet.slot < 0) return false;
    const Transform* home = registry.tryGet<Transform>(jet.home);
    if (!home || !flightFinitePose(*home)) return false;
    const glm::vec2 centre(home->x, home->z);
    const size_t    slot = static_cast<size_t>(jet.slot);
    AirfieldLayout  out;

    // The layout is worked out from the carrier's present pose, so it holds for this moment only
    // and must be taken again once the carrier moves. The slot's place along the runway, its exit
    // and the taxiway are not filled in here.
    if (const UnitDef* carrier = flightCarrierDef(registry, jet.home)) {
        if (slot >= carrier->JetSlot.size()) return false;
        const float     c      = detCos(home->yaw), s = detSin(home->yaw);
        const float     yaw    = slot < carrier->jetSlotYaws.size() ? carrier->jetSlotYaws[slot] : 0.0f;
        const glm::vec2 a      = centre + flightTurn(carrier->DeckLand.start, c, s);
        const glm::vec2 b      = centre + flightTurn(carrier->DeckLand.end, c, s);
        const float     length = glm::length(b - a);
        out.slotPos            = centre + flightTurn(carrier->JetSlot[slot], c, s);
        out.slotYaw            = wrapAngle(home->yaw + yaw);
        out.runwayStart        = a;
        // Written so that a NaN length also becomes 0.
        out.runwayLength       = length > 0.0f ? length : 0.0f;
        // A lane of no length lands along the carrier's forward.
        out.runwayDir          = length > 0.0f ? (b - a) / length : flightTurn({0.0f, 1.0f}, c, s);
        out.hasRunway          = true;
        out.onCarrier          = true;
        out.deckLevel          = home->y + carrier->DeckHeight;
        layout                 = out;
        return true;
    }

    const BuildingDef* def = flightStructureDef(registry, jet.home);
    if (!def || slot >= def->JetSlot.size()) return false;
    const float heading = slot < def->jetSlotYaws.size() ? def->jetSlotYaws[slot] : 0.0f;
    out.slotPos         = centre + rotateByYaw(def->JetSlot[slot], home->yaw);
    // At yaw 0 the heading from the data is used exactly as it is, without passing through the
    // wrapping.
    out.slotYaw         = home->yaw != 0.0f ? wrapAngle(heading + home->yaw) : heading;
    // A structure without a usable runway still gives a layout, with a slot but no runway;
    // flyAirborne then lands the jet vertically.
    if (flightHasStrip(def->Runway)) {
        const glm::vec2 a      = centre + rotateByYaw({def->Runway.x, def->Runway.y}, home->yaw);
        const glm::vec2 b      = centre + rotateByYaw({def->Runway.z, def->Runway.w}, home->yaw);
        const float     length = glm::length(b - a);
        // The taxiway is read inside this branch, so a structure's layout that has a taxiway has a
        // runway as well.
        if (length > 0.0f) {
            out.runwayStart  = a;
            out.runwayDir    = (b - a) / length;
            out.runwayLength = length;
            out.hasRunway    = true;
            // With a runway from (0, 0) to (0, 200) and a slot at (30, 150), slotAlong is 150,
            // abeamSlot is (0, 150) and slotExit lies 5 m from the slot toward the runway, at
            // about (25, 150).
            out.slotAlong    = std::clamp(glm::dot(out.slotPos - a, out.runwayDir), 0.0f, length);
            out.abeamSlot    = a + out.runwayDir * out.slotAlong;
            // The nudge keeps a slot on the runway line from giving no direction.
            const glm::vec2 toRunway = out.abeamSlot - out.slotPos + glm::vec2(0.0f, 0.0001f);
            out.slotExit             = out.slotPos + toRunway / glm::length(toRunway) * 5.0f;
            if (flightHasStrip(def->Taxiway)) {
                out.hasTaxiway = true;
                out.taxiwayA   = centre + rotateByYaw({def->Taxiway.x, def->Taxiway.y}, home->yaw);
                out.taxiwayB   = centre + rotateByYaw({def->Taxiway.z, def->Taxiway.w}, home->yaw);
            }
        }
    }
    layout = out;
    return true;
}

float standingHeight(const Registry& registry, const Terrain& terrain, Entity host, glm::vec2 point) {
    using namespace jetflight;
    const float      h    = terrain.heightAt(point.x, point.y);
    const Transform* pose = host != kNullEntity && registry.valid(host) ? registry.tryGet<Transform>(host) : nullptr;
    // Without a host that has a usable pose, the height is the terrain's plus a clearance of 0.15
    // m.
    if (!pose || !flightFinitePose(*pose)) return h + 0.15f;
    if (const UnitDef* carrier = flightCarrierDef(registry, host)) {
        // The point is taken into the carrier's frame so that the deck can be tested as a plain
        // Width by Length box, whatever the heading.
        const glm::vec2 local =
            flightUnturn(point - glm::vec2(pose->x, pose->z), detCos(pose->yaw), detSin(pose->yaw));
        if (std::fabs(local.x) <= carrier->Width / 2.0f && std::fabs(local.y) <= carrier->Length / 2.0f)
            return pose->y + carrier->DeckHeight;
        return std::max(kNoWaterLevel, h) + 0.15f;
    }
    if (const BuildingDef* def = flightStructureDef(registry, host)) {
        // Neither axis outside means the point is on the footprint. There the structure's base
        // counts as ground when it is higher: a base at 5 over terrain at 4.2 gives 5.15.
        const glm::vec2 outside = FootprintBox(*def, {pose->x, pose->z}, pose->yaw, 0.0f).outsideDistance(point);
        if (outside.x <= 0.0f && outside.y <= 0.0f) return std::max(pose->y, h) + 0.15f;
    }
    return h + 0.15f;
}

namespace jetflight {

// ---------------------------------------------------------------------------
// [SECTION] Conflict tests
// ---------------------------------------------------------------------------

// Visits every other jet of the same home until f returns true.
template <class F>
bool anyOtherJet(const Registry& registry, Entity self, Entity home, F&& f) {
    // Jets without a Transform are skipped, since the tests need a position. The walk stops at the
    // first match, so f should not rely on seeing every jet.
    return anyJetOfHome(registry, home, [&](Entity other, const Jet& jet) {
        const Transform* t = registry.tryGet<Transform>(other);
        return other != self && t && f(jet, glm::vec2(t->x, t->z));
    });
}

// A jet taxiing back that has not yet cleared the runway.
bool stillOnRunway(const Registry& registry, const Jet& jet, glm::vec2 position) {
    // Later steps of the taxi back count as clear of the runway.
    if (jet.step != 0) return false;
    AirfieldLayout layout;
    if (!airfieldLayoutOf(registry, jet, layout) || !layout.hasTaxiway) return true;
    const glm::vec2 d = position - layout.runwayStart;
    // The cross product with the unit direction is the distance from the centre line. With the
    // runway along (0, 1), a jet offset by (8, 50) is 8 m to the side and clear.
    return std::fabs(layout.runwayDir.x * d.y - layout.runwayDir.y * d.x) < 7.0f;
}

bool runwayBusyForTakeOff(const JetStep& s) {
    const Registry& registry = s.registry;
    return anyOtherJet(registry, s.e, s.jet.home, [&](const Jet& other, glm::vec2 position) {
        switch (other.mode) {
        // A jet taxiing out counts as on the runway from step 2; before that it does not hold up a
        // take-off.
        case JetTaxiOut: return other.step > 1;
        case JetTakeOffRoll: {
            AirfieldLayout layout;
            if (!airfieldLayoutOf(registry, other, layout) || !layout.hasTaxiway) return true;
            const float along = glm::dot(position - layout.runwayStart, layout.runwayDir);
            // With a taxiway the next jet need not wait for the whole take-off. A rolling jet with
            // progress 20 blocks at 40 m along the runway (20 apart) but no longer at 60 m (40
            // apart).
            return std::fabs(along - other.progress) < 35.0f;
        }
        case JetFinalApproach:
        case JetLandingRoll: return true;
        case JetTaxiBack: return stillOnRunway(registry, other, position);
        default: return false;
        }
    });
}

// landing must be the unit direction that belongs to side. A take-off blocks outright, while
// landings in the same direction may follow each other at a distance.
bool runwayBusyForLanding(const JetStep& s, float side, glm::vec2 landing, glm::vec2 position) {
    const Registry& registry = s.registry;
    // With a taxiway a landing jet leaves the runway sooner.
    const float margin = s.hasTaxiway() ? 40.0f : 55.0f;
    return anyOtherJet(registry, s.e, s.jet.home, [&](const Jet& other, glm::vec2 at) {
        if (other.mode == JetTakeOffRoll || (other.mode == JetTaxiOut && other.step > 1)) return true;
        const bool onRunway = other.mode == JetFinalApproach || other.mode == JetLandingRoll ||
                              (other.mode == JetTaxiBack && stillOnRunway(registry, other, at));
        if (!onRunway) return false;
        // Opposite directions always conflict. In the same direction the other jet must be at
        // least the margin further on: with 40 m, one 60 m ahead is no hindrance, but one 30 m
        // ahead or behind this jet is.
        return flightSide(other.side) != side || glm::dot(landing, at - position) < margin;
    });
}

// Looks into a box from 0.5 to 11 m ahead and 3 m to either side. Parked and flying jets do not
// count.
bool jetAhead(const JetStep& s) {
    const glm::vec2 forward = flightForward(s.t.yaw);
    const glm::vec2 right(forward.y, -forward.x);
    const glm::vec2 here = s.position();
    return anyOtherJet(s.registry, s.e, s.jet.home, [&](const Jet& other, glm::vec2 at) {
        const bool rolling = other.mode == JetTaxiOut || other.mode == JetTakeOffRoll ||
                             other.mode == JetLandingRoll || other.mode == JetTaxiBack;
        if (!rolling) return false;
        const float along = glm::dot(at - here, forward);
        return along > 0.5f && along < 11.0f && std::fabs(glm::dot(at - here, right)) < 3.0f;
    });
}

// ---------------------------------------------------------------------------
// [SECTION] Basic motions
// ---------------------------------------------------------------------------

// Turns the yaw toward the heading by at most rate x dt; the error left.
float turnToward(JetStep& s, float heading, float rate) {
    // Wrapping the difference makes the jet turn the shorter way. With an error of 0.5, a rate of
    // 1 and a dt of 0.1 it turns 0.1 and returns 0.4.
    const float error = wrapAngle(heading - s.t.yaw);
    if (!std::isfinite(error)) return kPi;  // nothing to turn toward
    const float turn = std::clamp(error, -rate * s.dt, rate * s.dt);
    s.t.yaw          = wrapAngle(s.t.yaw + turn);
    return std::fabs(error - turn);
}

// Renews s.ground for the new place but leaves the height alone: taxiing callers set it to the
// ground, the flight code climbs or sinks on its own.
void rollForward(JetStep& s) {
    const glm::vec2 step = flightForward(s.t.yaw) * (s.unit.speed * s.dt);
    s.t.x += step.x;
    s.t.z += step.y;
    s.ground = standingHeight(s.registry, s.terrain, s.jet.home, s.position());
}

// Rolls toward the point; the distance to it before the move.
float taxiToPoint(JetStep& s, glm::vec2 point, float topSpeed) {
    const float d      = glm::distance(s.position(), point);
    float       target = 0.0f;
    if (d > 0.05f) {
        const float error = turnToward(s, flightHeadingOf(point - s.position()), kFlightTaxiTurn);
        // An error of 0.5 rad or more gives speed 0, so the jet slows down and turns before it
        // rolls on; at 0.25 rad half the top speed is left. Near the point distance sets the
        // limit, 3.3 at 2 m, and the 0.3 keeps it creeping.
        target            = std::min(1.5f * d + 0.3f, topSpeed * clampUnit(1.0f - 2.0f * error));
    }
    s.unit.speed = flightMoveToward(s.unit.speed, target, 8.0f * s.dt);
    rollForward(s);
    s.t.y = s.ground;
    return d;
}

// Walks the legs, taking off each length: 12 m along legs of 10 and 5 is 2 m into the second.
// Beyond the end it gives the last point. The path must not be empty.
glm::vec2 flightPointAlong(std::span<const glm::vec2> path, float distance) {
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const float length = glm::distance(path[i], path[i + 1]);
        if (distance <= length && length > 0.0f) return path[i] + (path[i + 1] - path[i]) * (distance / length);
        distance -= length;
    }
    return path.back();
}

// Follows the polyline by a look-ahead point; `progress` holds the metres done.
// The length left before the move.
float followTaxiPath(JetStep& s, std::span<const glm::vec2> path, float topSpeed) {
    // Of the nearest points on each leg, the closest one not behind the progress made becomes the
    // new progress. Without the progress test a path that runs back beside itself could pull the
    // jet onto an earlier leg.
    const glm::vec2 here  = s.position();
    float           total = 0.0f, best = -1.0f, bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const glm::vec2 d      = path[i + 1] - path[i];
        const float     length = glm::length(d);
        if (length >= 0.0001f) {
            const float along = std::clamp(glm::dot(here - path[i], d) / (length * length), 0.0f, 1.0f) * length;
            const float pathDistance = total + along;
            const float distance     = glm::distance(here, path[i] + d * (along / length));
            // Projections behind the progress made belong to a leg already taxied.
            if (pathDistance >= s.jet.progress - 1.0f && distance < bestDistance) {
                bestDistance = distance;
                best         = pathDistance;
            }
        }
        total += length;
    }
    // Progress grows and does not fall here, so it has to be reset before another path is begun.
    if (best > s.jet.progress) s.jet.progress = best;
    const float     remaining = total - s.jet.progress;
    // The jet steers at a point 5 m further on, which rounds the corners; near the end the point
    // is held at the path's end.
    const glm::vec2 ahead     = flightPointAlong(path, std::min(total, s.jet.progress + 5.0f));
    float           target    = 0.0f;
    if (glm::distance(here, ahead) > 0.05f) {
        const float error = turnToward(s, flightHeadingOf(ahead - here), kFlightTaxiTurn);
        // An error of 1.3 rad or more stops the jet until it has turned. The remaining length
        // slows it toward the end: 5 m left allows 6.3.
        target            = std::min(1.2f * remaining + 0.3f, topSpeed * clampUnit(1.0f - error / 1.3f));
    }
    // The wanted speed becomes 0, and the jet brakes at the usual rate instead of halting at once.
    // It goes on turning meanwhile.
    if (jetAhead(s)) target = 0.0f;
    s.unit.speed = flightMoveToward(s.unit.speed, target, 6.0f * s.dt);
    rollForward(s);
    s.t.y = s.ground;
    return remaining;
}

// Follows a taxi path that ends on the jet's slot; true once the jet may park.
// The progress comes from projections and can run ahead of a jet that rolled
// past a corner: a jet whose path is done but that is not at its slot drives
// straight there rather than jumping onto it.
bool taxiPathToSlot(JetStep& s, std::span<const glm::vec2> path, float topSpeed) {
    float length = 0.0f;
    for (size_t i = 0; i + 1 < path.size(); ++i) length += glm::length(path[i + 1] - path[i]);
    const glm::vec2 slot = path.back();
    // Two stages: following the path while more than kTaxiPathDone is left, then driving straight
    // at the slot. In both, true needs the jet to be within kParkReach of the slot.
    if (s.jet.progress < length - kTaxiPathDone) {
        if (followTaxiPath(s, path, topSpeed) >= kTaxiPathDone) return false;
        return glm::distance(s.position(), slot) <= kParkReach;
    }
    return taxiToPoint(s, slot, topSpeed) <= kParkReach;
}

glm::vec2 touchdownPoint(const AirfieldLayout& layout, float side) {
    // A fifth of the runway, but at most 16 m: 12 m on a runway of 60, 16 m on one of 200. For
    // side -1 it is measured from the far end, so on the 200 m runway it lies at 184.
    const float offset = layout.onCarrier ? 3.0f : std::min(0.2f * layout.runwayLength, 16.0f);
    const float along  = side > 0.0f ? offset : layout.runwayLength - offset;
    return layout.runwayStart + layout.runwayDir * along;
}

// Room for an approach from the side: from its touchdown point back against the
// landing direction to the nearest line 24 m inside the map's edges.
float runwayRoom(const JetStep& s, float side) {
    const glm::vec2 from = touchdownPoint(s.layout, side);
    const glm::vec2 back = -side * s.layout.runwayDir;
    const glm::vec2 size = glm::vec2(float(s.terrain.width), float(s.terrain.depth)) * s.terrain.cellSize;
    float           room = kFlightNoEdge;  // no axis to meet an edge on
    for (int axis = 0; axis < 2; ++axis) {
        // An axis the approach does not move along sets no limit, and skipping it avoids a
        // division by about zero.
        if (std::fabs(back[axis]) <= 0.0001f) continue;
        const float edge = back[axis] > 0.0f ? size[axis] - kFlightEdgeRoom : kFlightEdgeRoom;
        // With the touchdown at z = 300 and the approach coming from smaller z, back is -1 and the
        // room is (24 - 300) / -1 = 276 m. A touchdown already outside the inner border gives a
        // negative value, which ends as 0.
        room             = std::min(room, (edge - from[axis]) / back[axis]);
    }
    return std::max(0.0f, room);
}

// Index 1 marks the taxiway end nearer to where the take-off starts, index 2 the other; R1 and R2
// are the runway points nearest to T1 and T2.
TaxiRoute taxiRoute(const JetStep& s, float side) {
    const AirfieldLayout& l   = s.layout;
    const glm::vec2       end = side > 0.0f ? l.runwayStart : l.runwayStart + l.runwayDir * l.runwayLength;
    const bool            aFirst = glm::distance(l.taxiwayA, end) <= glm::distance(l.taxiwayB, end);
    TaxiRoute             r;
    r.T1              = aFirst ? l.taxiwayA : l.taxiwayB;
    r.T2              = aFirst ? l.taxiwayB : l.taxiwayA;
    r.R1              = flightOnRunway(l, r.T1);
    r.R2              = flightOnRunway(l, r.T2);
    const float gap   = glm::distance(r.R1, r.T1);
    // C1 stands 10 m short of the runway point on the way from T1: with a gap of 25 m it is 15 m
    // out. With 10 m or less it falls on T1 itself.
    r.C1              = gap > 0.0f ? r.T1 + (r.R1 - r.T1) * (std::max(0.0f, gap - 10.0f) / gap) : r.T1;
    return r;
}

float glideLength(const JetStep& s, float side) {
    // Dividing by 0.2 asks for 5 m of glide per metre of height: FlyHeight 20 gives 100 m, and 14
    // or less the 70 m minimum. The glide may take up 55 per cent of the room, so 150 m of room
    // cuts it to 82.5.
    const float longest = s.layout.onCarrier ? 70.0f : std::max(70.0f, s.def.FlyHeight / 0.2f);
    return std::max(kFlightMinGlide, std::min(0.55f * runwayRoom(s, side), longest));
}

// ---------------------------------------------------------------------------
// [SECTION] Flight
// ---------------------------------------------------------------------------

// What one airborne tick steers at; the defaults are a steady circle.
struct FlightPlan {
    glm::vec2 steer        = glm::vec2(0.0f);
    float     targetSpeed  = 0.0f;
    float     turnRate     = 0.0f;
    float     climbRate    = 15.0f;
    float     altitude     = 0.0f;  // above the floor
    // Used to decide whether the jet may speed up to CruiseSpeed; at 0 it may not.
    float     goalDistance = 0.0f;
    bool      gliding      = false;  // on final: the glide path sets the height
    float     glideHeight  = 0.0f;
    float     sinkRate     = 15.0f;  // on final: the most the height falls per second
};

bool flightTargetPosition(const Registry& registry, Entity target, glm::vec2& at) {
    if (target == kNullEntity || !registry.valid(target)) return false;
    const Transform* t = registry.tryGet<Transform>(target);
    if (!t) return false;
    at = {t->x, t->z};
    return true;
}

// An attack order with a live target comes first, then the turret's target during an attack move,
// then the move's goal with its laps. With none of these the plan is left as the steady circle.
void flyOrders(JetStep& s, FlightPlan& plan) {
    const glm::vec2 here = s.position();
    glm::vec2       target;
    if (const AttackOrder* attack = s.registry.tryGet<AttackOrder>(s.e);
        attack && flightTargetPosition(s.registry, attack->target, target)) {
        plan.steer        = target;
        plan.goalDistance = glm::distance(here, target);
        return;
    }
    const MoveOrder* move = s.registry.tryGet<MoveOrder>(s.e);
    if (!move) return;
    // Copied, because the MoveOrder may be removed at the end of this function.
    const glm::vec2 goal = move->goal;
    Jet&            jet  = s.jet;
    if (const Turret* turret = s.registry.tryGet<Turret>(s.e);
        move->attackMove && turret && flightTargetPosition(s.registry, turret->target, target)) {
        plan.steer        = target;
        plan.goalDistance = glm::distance(here, target);
        // The laps round the goal go on from here after the attack: the turn
        // flown at the target is no lap.
        if (jet.orbitTurned >= 0.0f)
            jet.orbitBearing = detAtan2(here.y - jet.orbitCentre.y, here.x - jet.orbitCentre.x);
        return;
    }
    // orbitTurned below 0 means that no laps are being flown. A new goal starts over, so laps
    // round the old one do not count for it.
    if (jet.orbitTurned >= 0.0f && jet.orbitCentre != goal) jet.orbitTurned = -1.0f;
    if (jet.orbitTurned < 0.0f) {
        plan.steer        = goal;
        plan.goalDistance = glm::distance(here, goal);
        if (plan.goalDistance > 25.0f) return;
        jet.orbitTurned  = 0.0f;
        jet.orbitCentre  = goal;
        jet.orbitBearing = detAtan2(here.y - goal.y, here.x - goal.x);
    }
    // The circle is kept wider than the jet's tightest turn so that it can be flown: MaxSpeed 60
    // and a turn rate of 0.8 give 1.6 * 75 = 120 m.
    const float radius  = std::max(70.0f, 1.6f * s.def.MaxSpeed / s.turnRate);
    const float bearing = detAtan2(here.y - jet.orbitCentre.y, here.x - jet.orbitCentre.x);
    // The change in bearing is wrapped, so that crossing from pi to -pi adds a small step and not
    // nearly a whole lap.
    jet.orbitTurned += std::fabs(wrapAngle(bearing - jet.orbitBearing));
    jet.orbitBearing = bearing;
    // The jet chases a point on the circle 0.6 rad ahead of its own bearing, which also draws it
    // out to the radius from the centre.
    plan.steer       = jet.orbitCentre + radius * glm::vec2(detCos(bearing + 0.6f), detSin(bearing + 0.6f));
    // Four laps round the goal end the move.
    if (jet.orbitTurned >= 4.0f * kTwoPi) {
        jet.orbitTurned = -1.0f;
        s.registry.remove<MoveOrder, Path>(s.e);
    }
}

// True when the jet landed on its slot this tick.
bool landVertically(JetStep& s, FlightPlan& plan) {
    const AirfieldLayout& l = s.layout;
    const float           w = glm::distance(s.position(), l.slotPos);
    plan.steer              = l.slotPos;
    // Height falls with the distance to the slot: full from 42 m out, half at 22 m. Speed falls
    // too but keeps at least a fifth of MaxSpeed, so the jet gets to the 3 m at which it is set
    // down.
    plan.altitude           = s.def.FlyHeight * clampUnit((w - 2.0f) / 40.0f);
    plan.targetSpeed        = s.def.MaxSpeed * clampUnit(std::max(0.2f, w / 45.0f));
    if (w > 3.0f) return false;
    s.t.x            = l.slotPos.x;
    s.t.z            = l.slotPos.y;
    s.t.y            = standingHeight(s.registry, s.terrain, s.jet.home, l.slotPos);
    s.t.yaw          = l.slotYaw;
    s.unit.speed     = 0.0f;
    s.jet.mode       = JetParked;
    s.jet.rearmTimer = 0.0f;
    return true;
}

float landingSide(const JetStep& s) {
    if (s.layout.onCarrier) return 1.0f;
    const AirfieldLayout& l    = s.layout;
    // A taxiway, or a slot in the runway's far half, favours landing from the start, so that the
    // landing roll leads toward the slot.
    const float           side = l.hasTaxiway || l.slotAlong > l.runwayLength / 2.0f ? 1.0f : -1.0f;
    // The favoured side is dropped when it has less than half the room of the other: 100 m against
    // 260 m changes sides, 140 m does not.
    return runwayRoom(s, side) < 0.5f * runwayRoom(s, -side) ? -side : side;
}

void flyPattern(JetStep& s, FlightPlan& plan) {
    const AirfieldLayout& l       = s.layout;
    Jet&                  jet     = s.jet;
    const float           side    = landingSide(s);
    const glm::vec2       landing = side * l.runwayDir;
    const glm::vec2       T       = touchdownPoint(l, side);
    const glm::vec2       here    = s.position();
    // Kept for flyFinal, which must hold on to this direction, and for the other jets' runway
    // tests.
    jet.side                      = side;

    // The glide, the pattern's turning radius and the initial point's distance
    // short of touchdown; how far short the jet is and how far off the line.
    const float room    = runwayRoom(s, side);
    const float glide   = glideLength(s, side);
    const float pattern = 0.8f * s.def.MaxSpeed;
    const float r       = pattern / s.turnRate;
    // With MaxSpeed 60, a turn rate of 0.8 and a glide of 100, r is 60 and the initial point lies
    // 4 * 60 + 100 = 340 m out, if there is room. At least 40 m beyond the glide are kept even
    // when the room is less.
    const float initial = std::max(glide + 40.0f, std::min(room, std::max(130.0f, 4.0f * r + glide)));
    const float shortBy = glm::dot(landing, T - here);
    // Signed: the sign tells which side of the landing line the jet is on, and step 1 uses it to
    // fly out on that same side.
    const float across  = landing.y * (here.x - T.x) - landing.x * (here.y - T.y);
    plan.targetSpeed    = pattern;

    if (jet.step == 1) {
        const float     offset = std::max(2.0f * r, 35.0f) * (across >= 0.0f ? 1.0f : -1.0f);
        const glm::vec2 point  = T - landing * initial + glm::vec2(landing.y, -landing.x) * offset;
        plan.steer             = s.terrain.clampToMap(point.x, point.y, 30.0f);
        if (shortBy > initial - 15.0f) {
            // Progress 1 records that the jet has been out to the initial point. Off a carrier
            // this keeps the test below from sending it out again.
            jet.progress      = 1.0f;
            jet.step          = 0;
            plan.goalDistance = 0.0f;
        }
        return;
    }
    plan.steer        = T - landing * std::max(glide, shortBy - 40.0f);
    plan.goalDistance = glm::distance(here, T) - glide;
    if ((l.onCarrier || jet.progress == 0.0f) && shortBy < initial - 15.0f &&
        std::fabs(across) > 0.7f * std::max(0.0f, shortBy - glide) + 15.0f) {
        jet.step = 1;  // too far off the line: out to the initial point first
        return;
    }
    if (shortBy >= glide + 10.0f) return;
    const bool aligned = std::fabs(wrapAngle(flightHeadingOf(landing) - s.t.yaw)) < 1.1f && std::fabs(across) < 15.0f;
    // With a glide of 100 the jet can go onto final between 110 and 40 m short of touchdown, and
    // tries again each tick while the runway is busy or it is out of line. After that it goes
    // round again.
    if (aligned && shortBy > 0.4f * glide && !runwayBusyForLanding(s, side, landing, here)) jet.mode = JetFinalApproach;
    else if (shortBy <= 0.4f * glide) jet.step = 1;  // go around
}

// True when the jet touched down this tick.
bool flyFinal(JetStep& s, FlightPlan& plan) {
    const AirfieldLayout& l       = s.layout;
    const float           side    = flightSide(s.jet.side);
    const glm::vec2       landing = side * l.runwayDir;
    const glm::vec2       here    = s.position();
    // Turns negative once the touchdown point is passed.
    const float           left    = glm::dot(landing, touchdownPoint(l, side) - here);
    const glm::vec2       centre  = flightCentreLine(l, here);
    const float           glide   = glideLength(s, side);
    const float           level   = l.onCarrier ? l.deckLevel : s.ground;
    float                 height  = clampUnit(left / glide) * s.def.FlyHeight;
    if (!l.onCarrier && left < 15.0f) {
        const float flare = std::max(0.0f, left) / 15.0f;
        // Over the last 15 m the height follows a square, which meets the straight glide where it
        // begins. With FlyHeight 20 and a glide of 100 both give 3 m at 15 m; at 7.5 m the flare
        // gives 0.75 instead of 1.5.
        height            = flare * flare * s.def.FlyHeight * 15.0f / glide;
    }
    // Passing the point is not enough: a jet still 1.5 m or more above the level flies on along
    // the line and sinks until it is low enough.
    if (left <= 0.0f && s.t.y - level < 1.5f) {
        s.t.x      = centre.x;
        s.t.z      = centre.y;
        s.t.y      = standingHeight(s.registry, s.terrain, s.jet.home, centre);
        s.t.yaw    = flightHeadingOf(landing);
        s.jet.mode = JetLandingRoll;
        if (l.onCarrier) {
            const Transform& deck = s.registry.get<Transform>(s.jet.home);
            // The pose is stored in the carrier's frame, where it stays right while the ship moves
            // and turns. From the next tick the landing roll belongs to moveJetOnDeck.
            s.jet.deckPos = flightUnturn(centre - glm::vec2(deck.x, deck.z), detCos(deck.yaw), detSin(deck.yaw));
            s.jet.deckYaw = wrapAngle(s.t.yaw - deck.yaw);
        }
        return true;
    }
    plan.steer       = centre + landing * 25.0f;
    plan.turnRate    = 1.5f * s.turnRate;
    plan.targetSpeed = std::max(14.0f, 0.6f * s.def.MaxSpeed);
    plan.gliding     = true;
    plan.glideHeight = height + level;
    // A glide too short for the usual sink (a carrier's) descends with its slope,
    // from the highest staggered level and with room to spare, or the jet never lands.
    plan.sinkRate = std::max(kFinalSinkRate, kGlideSlopeMargin * s.unit.speed * (s.def.FlyHeight + kMaxStagger) / glide);
    // Half a runway beyond the touchdown point the landing is broken off, and step 1 sends the jet
    // out to the initial point again.
    if (left < -0.5f * l.runwayLength) {  // far past the touchdown point
        s.jet.mode = JetReturning;
        s.jet.step = 1;
    }
    return false;
}

// The mode fills in a plan; the shared part then handles points too close to turn to, picks the
// speed, turns, moves and last sets the height. A jet that lands returns early, so that nothing
// moves it off the pose it was given.
void flyAirborne(JetStep& s) {
    const UnitDef& def  = s.def;
    Jet&           jet  = s.jet;
    Transform&     t    = s.t;
    FlightPlan     plan;
    // A point 0.6 rad to one side of the heading moves along with the jet, which therefore keeps
    // circling.
    plan.steer       = s.position() + flightForward(t.yaw + 0.6f) * 40.0f;
    plan.targetSpeed = def.MaxSpeed;
    plan.turnRate    = s.turnRate;
    plan.altitude    = def.FlyHeight;

    if (jet.mode == JetReturning) {
        if (s.hasLayout && !s.layout.hasRunway) {
            if (landVertically(s, plan)) return;
        } else if (s.hasRunway()) {
            flyPattern(s, plan);
        }
    } else if (jet.mode == JetFinalApproach && s.hasRunway()) {
        if (flyFinal(s, plan)) return;
    } else if (jet.mode == JetAirborne && jet.step == 1) {
        // Climbing out after take-off: straight ahead until it is above 55 per cent of FlyHeight,
        // 11 m of 20, and only then are orders flown.
        plan.steer     = s.position() + flightForward(t.yaw) * 60.0f;
        plan.climbRate = std::max(2.0f, 0.22f * s.unit.speed);
        if (t.y - s.ground > 0.55f * def.FlyHeight) jet.step = 0;
    } else {
        flyOrders(s, plan);
    }

    const glm::vec2 here     = s.position();
    const float     distance = glm::distance(here, plan.steer);
    const float     error    = std::fabs(wrapAngle(flightHeadingOf(plan.steer - here) - t.yaw));
    // A jet that has reached its point flies straight on for 2.2 s instead of trying to turn round
    // on top of it.
    if (jet.mode == JetAirborne && distance < 12.0f && jet.overshootTimer <= 0.0f) jet.overshootTimer = 2.2f;
    if (!plan.gliding) {
        // A point inside the turning circle is passed and come back to.
        if (jet.overshootTimer <= 0.0f && jet.turnCooldown <= 0.0f && error > 1.2f) {
            const float w = std::max(1.0f, s.unit.speed);
            const float r = w / plan.turnRate;
            if (distance < 2.0f * r) {
                // At speed 60 and a turn rate of 0.8, r is 75. A point 60 m off lies inside 2 r,
                // so the jet flies straight for (180 - 60) / 60 = 2 s before turning back.
                jet.overshootTimer = (2.4f * r - distance) / w;
                // Time for the straight stretch, a half turn and half a second more. Until it has
                // run out, no new turn-away starts, or the jet could keep flying off without
                // coming round.
                jet.turnCooldown   = 3.14159f / plan.turnRate + jet.overshootTimer + 0.5f;
            }
        }
        jet.turnCooldown -= s.dt;
    }
    if (jet.overshootTimer > 0.0f) {
        jet.overshootTimer -= s.dt;
        if (!plan.gliding) plan.steer = here + flightForward(t.yaw) * 50.0f;
    }
    const float brake = std::max(30.0f, 2.0f * def.Acceleration);
    // CruiseSpeed is used only when enough way is left to slow down again. From 100 to 60 at a
    // brake of 30 takes 6400 / 60, about 107 m, so with the reserve the goal must be more than 257
    // m away.
    if (plan.targetSpeed < def.CruiseSpeed && jet.overshootTimer <= 0.0f && jet.turnCooldown <= 0.0f &&
        plan.goalDistance >
            (def.CruiseSpeed * def.CruiseSpeed - plan.targetSpeed * plan.targetSpeed) / (2.0f * brake) + 150.0f)
        plan.targetSpeed = def.CruiseSpeed;

    turnToward(s, flightHeadingOf(plan.steer - here), plan.turnRate);
    // Above MaxSpeed, as after a cruise, the jet slows at the brake rate; other changes of speed
    // go at its Acceleration.
    const bool overspeed = s.unit.speed > def.MaxSpeed && s.unit.speed > plan.targetSpeed;
    s.unit.speed = flightMoveToward(s.unit.speed, plan.targetSpeed, (overspeed ? brake : def.Acceleration) * s.dt);
    rollForward(s);
    // Before the height is set, because the floor below is taken at the clamped place.
    const glm::vec2 inside = s.terrain.clampToMap(t.x, t.z, 4.0f);
    t.x                    = inside.x;
    t.z                    = inside.y;
    // Takes off the 0.15 m clearance that standingHeight adds over ground, and keeps the floor
    // from going below kNoWaterLevel.
    const float floor = std::max(kNoWaterLevel, standingHeight(s.registry, s.terrain, jet.home, inside) - 0.15f);
    if (plan.gliding) {
        t.y = flightMoveToward(t.y, plan.glideHeight, plan.sinkRate * s.dt);
    } else {
        // Jets fly staggered 0..12 m apart by their index.
        const float stagger = 2.0f * static_cast<float>(entityIndex(s.e) % 7u);
        t.y = flightMoveToward(t.y, plan.altitude + floor + stagger, plan.climbRate * s.dt);
    }
    // Ground that rises faster than the jet climbs lifts it rather than swallowing it.
    t.y = std::max(t.y, floor);
}

// ---------------------------------------------------------------------------
// [SECTION] Dispatch
// ---------------------------------------------------------------------------

float flightFiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Data no motion can make sense of (a pose or goal that is not a number) leaves
// the jet where it was rather than spreading through the world.
void keepFinite(JetStep& s, const Transform& start) {
    Transform& t = s.t;
    // Both coordinates go back together, so the jet does not end up at a mix of two places. If the
    // start was no better, whatever is finite is kept and clamped into the map.
    if (!std::isfinite(t.x) || !std::isfinite(t.z)) {
        const bool      was = std::isfinite(start.x) && std::isfinite(start.z);
        const glm::vec2 at  = was ? glm::vec2(start.x, start.z)
                                  : s.terrain.clampToMap(flightFiniteOr(t.x, 0.0f), flightFiniteOr(t.z, 0.0f), 4.0f);
        t.x = at.x;
        t.z = at.y;
    }
    // Comes after x and z are repaired, since the terrain is asked for its height there.
    if (!std::isfinite(t.y)) t.y = flightFiniteOr(start.y, s.terrain.heightAt(t.x, t.z) + 0.15f);
    if (!std::isfinite(t.yaw)) t.yaw = flightFiniteOr(start.yaw, 0.0f);
    s.unit.speed            = flightFiniteOr(s.unit.speed, 0.0f);
    Jet& jet                = s.jet;
    jet.progress            = flightFiniteOr(jet.progress, 0.0f);
    jet.overshootTimer      = flightFiniteOr(jet.overshootTimer, 0.0f);
    jet.turnCooldown        = flightFiniteOr(jet.turnCooldown, 0.0f);
    // -1 means that no laps are under way, so a lost count begins afresh.
    jet.orbitTurned         = flightFiniteOr(jet.orbitTurned, -1.0f);
    jet.orbitBearing        = flightFiniteOr(jet.orbitBearing, 0.0f);
    jet.side                = flightSide(jet.side);
}

}  // namespace jetflight

void moveJet(Registry& registry, const Terrain& terrain, Entity e, Transform& transform, Unit& unit, Jet& state,
             float dt) {
    using namespace jetflight;
    if (!unit.def) return;
    const bool airborne =
        state.mode == JetAirborne || state.mode == JetReturning || state.mode == JetFinalApproach;
    // On a carrier the ground modes run in moveJetOnDeck; airborne modes go on below for carriers
    // and airfields alike.
    if (!airborne && flightCarrierDef(registry, state.home)) {
        moveJetOnDeck(registry, terrain, e, transform, unit, state, dt);
        return;
    }
    // The pose before the move, which keepFinite falls back on; it must be copied before anything
    // changes the transform.
    const Transform start = transform;
    // The step holds references, so what the helpers change is changed in the components at once.
    // The turn rate is raised to its minimum here, and the flight code can divide by it.
    JetStep s{.registry = registry, .terrain = terrain, .e = e, .t = transform, .unit = unit, .jet = state,
              .def = *unit.def, .dt = dt, .turnRate = std::max(kFlightMinTurnRate, unit.def->TurnRate)};
    s.hasLayout = airfieldLayoutOf(registry, state, s.layout);
    s.ground    = standingHeight(registry, terrain, state.home, s.position());
    if (s.hasTaxiway()) {
        // Take-off runs along runwayDir unless the room on that side is less than half of the
        // other's.
        s.takeOffSide = s.layout.onCarrier || runwayRoom(s, 1.0f) >= 0.5f * runwayRoom(s, -1.0f) ? 1.0f : -1.0f;
        s.route       = taxiRoute(s, s.takeOffSide);
    }

    bool fly = false;
    switch (state.mode) {
    case JetParked:
        unit.speed  = 0.0f;
        transform.y = s.ground;
        break;
    // A ground mode that returns true hands the jet to flyAirborne within the same tick.
    case JetTaxiOut: fly = taxiOut(s); break;
    case JetTakeOffRoll: fly = takeOffRoll(s); break;
    case JetLandingRoll:
        if (s.hasRunway()) {
            landingRoll(s);
            break;
        }
        // The runway is gone, so there is nothing to roll along: the jet starts its taxi back in
        // this same tick.
        state.mode = JetTaxiBack;
        state.step = 0;
        fly        = taxiBack(s);
        break;
    case JetTaxiBack: fly = taxiBack(s); break;
    default: fly = true;
    }
    if (fly) flyAirborne(s);
    keepFinite(s, start);
}

// A snapshot of which jets belong to which home, sorted so that the jets of one home lie together.
// A jet that changes home later is not moved in it until it is built again.
void indexJetsByHome(Registry& registry) {
    JetsByHome index;
    registry.view<Jet>().each([&](Entity e, const Jet& jet) {
        if (jet.home != kNullEntity) index.entries.emplace_back(entityBits(jet.home), e);
    });
    // The stable sort keeps jets of one home in the order the view gave them, so they are visited
    // in that order.
    std::stable_sort(index.entries.begin(), index.entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    registry.ctx().insertOrAssign(std::move(index));
}

void dropJetsByHome(Registry& registry) { registry.ctx().erase<JetsByHome>(); }

bool inboundJetNear(const Registry& registry, Entity base, Entity self) {
    using namespace jetflight;
    if (base == kNullEntity || !registry.valid(base)) return false;
    const Transform* pose = registry.tryGet<Transform>(base);
    if (!pose) return false;
    const BuildingDef* def     = flightStructureDef(registry, base);
    // A carrier has no building def and so counts as having no taxiway.
    const bool         taxiway = def && flightHasStrip(def->Runway) && flightHasStrip(def->Taxiway);
    const glm::vec2    centre(pose->x, pose->z);
    return anyOtherJet(registry, self, base, [&](const Jet& jet, glm::vec2 at) {
        // Without a taxiway only jets in step 0 of their return count, not those still flying out
        // to the initial point; with one, both do. The 360 m are measured from the base's centre.
        return jet.mode == JetReturning && (jet.step == 0 || taxiway) && glm::distance(at, centre) <= 360.0f;
    });
}

}  // namespace bkn
