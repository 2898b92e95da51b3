// Jet flight on the ground: holding short, lining up, taxiing out and back,
// the take-off and landing rolls and parking on the slot.

#include "sim/jet_flight_local.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include <glm/geometric.hpp>

namespace bkn::jetflight {

// Brakes at 8 m/s² and waits until the runway is free for take-off and no other jet is inbound to
// the base. The side is stored only at clearance; the entry path, lineUp and takeOffRoll all read
// it from the jet, so they agree on one direction.
void holdShort(JetStep& s, float side) {
    s.unit.speed = flightMoveToward(s.unit.speed, 0.0f, 8.0f * s.dt);
    s.t.y        = s.ground;
    if (runwayBusyForTakeOff(s) || inboundJetNear(s.registry, s.jet.home, s.e)) return;
    s.jet.side = side;
    s.jet.step = 2;
}

// Turns on the spot until within 0.03 rad of the take-off heading, which may take many ticks; the
// mode changes only then.
void lineUp(JetStep& s) {
    s.unit.speed = 0.0f;
    s.t.y        = s.ground;
    const float heading = flightHeadingOf(flightSide(s.jet.side) * s.layout.runwayDir);
    if (turnToward(s, heading, kFlightTaxiTurn) >= 0.03f) return;
    s.jet.mode     = JetTakeOffRoll;
    // Metres from runwayStart, whichever way the jet faces; takeOffRoll derives the runway left
    // from it.
    s.jet.progress = glm::dot(s.position() - s.layout.runwayStart, s.layout.runwayDir);
}

// True when the jet lifted off vertically and flies this tick.
bool taxiOut(JetStep& s) {
    if (!s.hasRunway()) {
        s.jet.mode = JetAirborne;
        s.jet.step = 0;
        return true;
    }
    const AirfieldLayout& l = s.layout;
    if (s.hasTaxiway()) {
        const TaxiRoute& r = s.route;
        switch (s.jet.step) {
        case 1: holdShort(s, s.takeOffSide); break;
        case 2: {
            // The last point lies 6 m past R1 in the take-off direction, so lineUp has little
            // turning left.
            const std::array<glm::vec2, 3> path = {r.C1, r.R1, r.R1 + flightSide(s.jet.side) * l.runwayDir * 6.0f};
            if (followTaxiPath(s, path, 5.6f) < 0.5f) s.jet.step = 3;
            break;
        }
        case 3: lineUp(s); break;
        default: {
            const std::array<glm::vec2, 4> path = {l.slotPos, flightTaxiwayNearSlot(l), r.T1, r.C1};
            if (followTaxiPath(s, path, 12.0f) < 0.5f) {
                s.jet.step     = 1;
                // Step 2 follows a different path, so progress along this one must not carry over.
                s.jet.progress = 0.0f;
            }
        }
        }
        return false;
    }
    switch (s.jet.step) {
    // Picks the longer part of the runway: with a length of 200 and the slot at 150, side -1 gives
    // 150 m ahead instead of 50.
    case 1: holdShort(s, l.slotAlong > l.runwayLength / 2.0f ? -1.0f : 1.0f); break;
    case 2:
        if (taxiToPoint(s, l.abeamSlot, 6.4f) <= 0.6f) s.jet.step = 3;
        break;
    case 3: lineUp(s); break;
    default:
        if (taxiToPoint(s, l.slotExit, 8.0f) <= 0.6f) s.jet.step = 1;
    }
    return false;
}

bool takeOffRoll(JetStep& s) {
    if (!s.hasRunway()) {
        s.jet.mode = JetAirborne;
        s.jet.step = 0;
        return true;
    }
    const AirfieldLayout& l    = s.layout;
    const float           side = flightSide(s.jet.side);
    s.t.yaw                    = flightHeadingOf(side * l.runwayDir);
    // Rotation speed after 60 % of the runway left; a stub of runway counts as 20 m.
    const float rotate = 0.62f * s.def.MaxSpeed;
    const float left   = side > 0.0f ? l.runwayLength - s.jet.progress : s.jet.progress;
    // From v² = 2as with s at 60 % of the runway left: MaxSpeed 100 gives rotate 62, and with 200
    // m left 3844 / 240 is about 16 m/s².
    const float accel  = std::clamp(rotate * rotate / (std::max(left, 20.0f) * 1.2f), 4.0f, 30.0f);
    s.unit.speed += accel * s.dt;
    rollForward(s);
    // Projecting back onto the centre line removes sideways drift from the roll.
    const float     along  = glm::dot(s.position() - l.runwayStart, l.runwayDir);
    const glm::vec2 centre = l.runwayStart + l.runwayDir * along;
    s.t.x                  = centre.x;
    s.t.z                  = centre.y;
    s.t.y                  = standingHeight(s.registry, s.terrain, s.jet.home, centre);
    // The acceleration cap can leave the jet short of rotation speed at the runway's end, so
    // passing either end also makes it airborne. Step 1 marks a rolled take-off, step 0 a vertical
    // one.
    if (s.unit.speed >= rotate || along < 0.0f || along > l.runwayLength) {
        s.jet.mode = JetAirborne;
        s.jet.step = 1;
    }
    return false;
}

void landingRoll(JetStep& s) {
    const AirfieldLayout& l       = s.layout;
    const glm::vec2       landing = flightSide(s.jet.side) * l.runwayDir;
    s.t.yaw                       = flightHeadingOf(landing);
    if (s.hasTaxiway()) {
        // taxiBack starts its path at this same point; keep the two 4 m offsets equal.
        const glm::vec2 exit   = s.route.R2 - landing * 4.0f;
        const float     h      = std::max(0.0f, glm::dot(landing, exit - s.position()));
        // The root is the speed from which 7 m/s² of braking still reaches 8 m/s at the exit: 56 m
        // out it allows 28 + 8 = 36. A faster jet brakes hard, a slower one sheds 3 m/s² down to
        // 8.
        const float     target = std::min(std::sqrt(14.0f * h) + 8.0f, std::max(s.unit.speed - 3.0f * s.dt, 8.0f));
        s.unit.speed           = flightMoveToward(s.unit.speed, target, 7.0f * s.dt);
        rollForward(s);
        const glm::vec2 centre = flightCentreLine(l, s.position());
        s.t.x                  = centre.x;
        s.t.z                  = centre.y;
        s.t.y                  = standingHeight(s.registry, s.terrain, s.jet.home, centre);
        // The distance is signed, so a jet that overshoots the exit in one tick still leaves the
        // roll.
        if (glm::dot(landing, exit - centre) < 0.5f) {
            s.jet.mode     = JetTaxiBack;
            s.jet.step     = 0;
            s.jet.progress = 0.0f;
        }
        return;
    }
    s.unit.speed = flightMoveToward(s.unit.speed, 8.0f, std::max(16.0f, s.def.Acceleration) * s.dt);
    rollForward(s);
    s.t.y = s.ground;
    if (glm::dot(landing, l.abeamSlot - s.position()) < 0.8f) {
        s.jet.mode = JetTaxiBack;
        s.jet.step = 0;
    }
}

// Runs each tick of step 1: position is pinned to the slot while the jet turns, and the yaw snaps
// once within 0.02 rad.
void parkOnSlot(JetStep& s) {
    s.unit.speed = 0.0f;
    s.t.x        = s.layout.slotPos.x;
    s.t.z        = s.layout.slotPos.y;
    s.t.y        = standingHeight(s.registry, s.terrain, s.jet.home, s.layout.slotPos);
    if (turnToward(s, s.layout.slotYaw, kFlightTaxiTurn) >= 0.02f) return;
    s.t.yaw          = s.layout.slotYaw;
    s.jet.mode       = JetParked;
    s.jet.rearmTimer = 0.0f;
}

// True when the jet has no home to taxi to and flies this tick.
bool taxiBack(JetStep& s) {
    if (!s.hasLayout) {
        s.jet.mode = JetReturning;
        return true;
    }
    const AirfieldLayout& l = s.layout;
    // Tested before the layout split because every way in ends with this step.
    if (s.jet.step == 1) {
        parkOnSlot(s);
        return false;
    }
    if (!s.hasTaxiway()) {
        if (taxiToPoint(s, l.slotPos, 8.0f) <= 0.4f) s.jet.step = 1;
        return false;
    }
    const glm::vec2 nearSlot = flightTaxiwayNearSlot(l);
    switch (s.jet.step) {
    // Steps 2 and 3 join the taxiway near the slot, without the runway exit that the default path
    // starts from.
    case 2:
        if (taxiToPoint(s, nearSlot, 8.0f) <= 0.8f) {
            s.jet.step     = 3;
            s.jet.progress = 0.0f;
        }
        break;
    case 3: {
        const std::array<glm::vec2, 2> path = {nearSlot, l.slotPos};
        if (taxiPathToSlot(s, path, 8.0f)) s.jet.step = 1;
        break;
    }
    default: {
        const glm::vec2                exit = s.route.R2 - flightSide(s.jet.side) * l.runwayDir * 4.0f;
        const std::array<glm::vec2, 5> path = {exit, s.route.R2, s.route.T2, nearSlot, l.slotPos};
        if (taxiPathToSlot(s, path, 12.0f)) s.jet.step = 1;
    }
    }
    return false;
}

}  // namespace bkn::jetflight
