#pragma once
// What jet_flight.cpp and jet_ground.cpp share: one jet's tick, its taxi route
// and the motions both make.

#include "sim/jets.h"

#include <span>

#include <glm/vec2.hpp>

namespace bkn::jetflight {

constexpr float kFlightTaxiTurn    = 2.0f;  // rad/s on the ground

// The taxi points of one take-off side: E the take-off end of the runway, T1 and
// T2 the taxiway's ends nearer to and farther from it, R1 and R2 their feet on
// the runway, C1 the hold-short point 10 m before R1.
struct TaxiRoute {
    glm::vec2 T1 = glm::vec2(0.0f);
    glm::vec2 T2 = glm::vec2(0.0f);
    glm::vec2 R1 = glm::vec2(0.0f);
    glm::vec2 R2 = glm::vec2(0.0f);
    glm::vec2 C1 = glm::vec2(0.0f);
};

// One jet's tick: what every motion reads and writes.
struct JetStep {
    Registry&      registry;
    const Terrain& terrain;
    Entity         e;
    Transform&     t;
    Unit&          unit;
    Jet&           jet;
    const UnitDef& def;
    float          dt;
    float          turnRate;
    AirfieldLayout layout      = {};
    bool           hasLayout   = false;
    float          ground      = 0.0f;  // the standing height under the jet
    float          takeOffSide = 1.0f;
    TaxiRoute      route       = {};  // with a runway and a taxiway

    glm::vec2 position() const { return {t.x, t.z}; }
    bool      hasRunway() const { return hasLayout && layout.hasRunway; }
    bool      hasTaxiway() const { return hasLayout && layout.hasRunway && layout.hasTaxiway; }
};

// ---- geometry
float     flightHeadingOf(glm::vec2 offset);
float     flightMoveToward(float value, float target, float maxStep);
float     flightSide(float side);
glm::vec2 flightCentreLine(const AirfieldLayout& layout, glm::vec2 p);
glm::vec2 flightTaxiwayNearSlot(const AirfieldLayout& layout);

// ---- conflicts and motions
bool  runwayBusyForTakeOff(const JetStep& s);
float turnToward(JetStep& s, float heading, float rate);
void  rollForward(JetStep& s);
float taxiToPoint(JetStep& s, glm::vec2 point, float topSpeed);
float followTaxiPath(JetStep& s, std::span<const glm::vec2> path, float topSpeed);
bool  taxiPathToSlot(JetStep& s, std::span<const glm::vec2> path, float topSpeed);

// ---- ground modes (jet_ground.cpp)
bool taxiOut(JetStep& s);
bool takeOffRoll(JetStep& s);
void landingRoll(JetStep& s);
bool taxiBack(JetStep& s);

}  // namespace bkn::jetflight
