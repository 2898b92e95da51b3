// Carrier deck operations: jets taxiing, launching, landing and parking on a
// moving deck, in the carrier's own frame. Every deck step ends by placing the
// jet in the world from the carrier's pose now.
//
// [SECTION] Deck geometry
// [SECTION] Deck motions
// [SECTION] Launch queue
// [SECTION] One tick on the deck
// [SECTION] Placing and choosing a lane

#include "sim/jets.h"

#include "base/det_math.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "sim/turrets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

constexpr float kDeckTurnRate     = 2.0f;   // rad/s, on the spot
constexpr float kDeckTaxiBrake    = 8.0f;   // m/s^2 towards the taxi speed
constexpr float kDeckTaxiSpeed    = 8.0f;   // m/s to the queue and back to the slot
constexpr float kDeckLineUpSpeed  = 6.4f;   // m/s from the queue to the lane start
constexpr float kDeckQueueFirstGap    = 14.0f;  // metres behind the lane start of the first waiting jet
constexpr float kDeckQueueGap         = 13.0f;  // metres between waiting jets: a jet's length and some
constexpr float kDeckCatapult      = 45.0f;  // m/s^2 of a catapult
constexpr float kDeckSkiJumpBoostMin  = 22.0f;  // m/s^2 a ski-jump take-off never falls below
constexpr float kDeckSkiJumpRamp      = 25.0f;  // metres over which the ramp rises
constexpr float kDeckLaunchSpeedShare = 0.6f;   // of MaxSpeed, at least, on leaving the deck
constexpr float kDeckLandingBrake     = 40.0f;  // m/s^2 of the arrester wires
constexpr float kDeckRollOutSpeed     = 4.0f;   // m/s at which a landed jet turns off the lane

// A lane's start, unit direction, length and heading on the deck. A lane whose
// ends coincide runs along the carrier's forward (0, 1): the jet launches at its start.
struct DeckLane {
    glm::vec2 start   = glm::vec2(0.0f);
    glm::vec2 dir     = glm::vec2(0.0f, 1.0f);
    float     length  = 0.0f;
    float     heading = 0.0f;
};

// ---------------------------------------------------------------------------
// [SECTION] Deck geometry
// ---------------------------------------------------------------------------

DeckLane deckLaneOf(const DeckRun& run) {
    DeckLane        lane;
    const glm::vec2 d      = run.end - run.start;
    const float     length = std::sqrt(d.x * d.x + d.y * d.y);
    lane.start             = run.start;
    if (length > 0.0f && std::isfinite(length)) {
        lane.dir    = d / length;
        lane.length = length;
    }
    lane.heading = detAtan2(lane.dir.x, lane.dir.y);
    return lane;
}

// The launch lane of the index; a carrier without lanes launches from its centre.
DeckLane deckLaunchLaneOf(const UnitDef& carrier, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(carrier.DeckLaunch.size())) return DeckLane{};
    return deckLaneOf(carrier.DeckLaunch[static_cast<size_t>(index)]);
}

// A slot index outside the carrier's slots is taken as slot 0.
int32_t deckSlotIndex(const UnitDef& carrier, int32_t slot) {
    return slot >= 0 && slot < static_cast<int32_t>(carrier.JetSlot.size()) ? slot : 0;
}

glm::vec2 deckSlotOffset(const UnitDef& carrier, int32_t slot) {
    const int32_t i = deckSlotIndex(carrier, slot);
    return i < static_cast<int32_t>(carrier.JetSlot.size()) ? carrier.JetSlot[static_cast<size_t>(i)] : glm::vec2(0.0f);
}

float deckSlotHeading(const UnitDef& carrier, int32_t slot) {
    const int32_t i = deckSlotIndex(carrier, slot);
    return i < static_cast<int32_t>(carrier.jetSlotYaws.size()) ? carrier.jetSlotYaws[static_cast<size_t>(i)] : 0.0f;
}

bool deckHasSkiJump(const UnitDef& carrier) { return carrier.SkiJump > carrier.DeckHeight; }

float deckDistance(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// ---------------------------------------------------------------------------
// [SECTION] Deck motions
// ---------------------------------------------------------------------------

// Turns deckYaw towards the angle by at most rate x dt; the error left.
float turnOnDeckToward(Jet& jet, float angle, float rate, float dt) {
    const float diff = wrapAngle(angle - jet.deckYaw);
    const float most = rate * dt;
    jet.deckYaw      = wrapAngle(jet.deckYaw + std::clamp(diff, -most, most));
    return std::fabs(wrapAngle(angle - jet.deckYaw));
}

// Taxis towards a deck point, slowing near it and while still turning; the
// distance before the move.
float deckTaxiToPoint(Jet& jet, Unit& unit, glm::vec2 point, float topSpeed, float dt) {
    const glm::vec2 d        = point - jet.deckPos;
    const float     distance = std::sqrt(d.x * d.x + d.y * d.y);
    float           target   = 0.0f;
    if (distance > 0.05f) {
        const float error = turnOnDeckToward(jet, detAtan2(d.x, d.y), kDeckTurnRate, dt);
        target = std::min(1.5f * distance + 0.3f, topSpeed * std::clamp(1.0f - 2.0f * error, 0.0f, 1.0f));
    }
    const float most = kDeckTaxiBrake * dt;
    unit.speed       = std::clamp(target, unit.speed - most, unit.speed + most);
    jet.deckPos += glm::vec2(detSin(jet.deckYaw), detCos(jet.deckYaw)) * (unit.speed * dt);
    return distance;
}

// ---------------------------------------------------------------------------
// [SECTION] Launch queue
// ---------------------------------------------------------------------------

bool deckOtherOfHome(Entity self, Entity other, const Jet& mine, const Jet& theirs) {
    return other != self && theirs.home == mine.home;
}

// Jets of the home on the lane that began taxiing before this one.
int32_t deckJetsQueuedAhead(const Registry& registry, Entity self, const Jet& mine) {
    int32_t ahead = 0;
    anyJetOfHome(registry, mine.home, [&](Entity e, const Jet& other) {
        if (!deckOtherOfHome(self, e, mine, other) || other.lane != mine.lane || other.mode != JetTaxiOut) return false;
        if (other.taxiStartTick < mine.taxiStartTick ||
            (other.taxiStartTick == mine.taxiStartTick && entityBits(e) < entityBits(self)))
            ++ahead;
        return false;
    });
    return ahead;
}

// Nothing of the home is on the lane, on final or rolling out, and none returns close by.
bool deckClearForLineUp(const Registry& registry, Entity self, const Jet& mine) {
    const bool busy = anyJetOfHome(registry, mine.home, [&](Entity e, const Jet& other) {
        if (!deckOtherOfHome(self, e, mine, other)) return false;
        const bool onLane = other.lane == mine.lane &&
                            (other.mode == JetTakeOffRoll || (other.mode == JetTaxiOut && other.step > 1));
        return onLane || other.mode == JetFinalApproach || other.mode == JetLandingRoll;
    });
    return !busy && !inboundJetNear(registry, mine.home, self);
}

// ---------------------------------------------------------------------------
// [SECTION] One tick on the deck
// ---------------------------------------------------------------------------

void deckTaxiOut(const Registry& registry, Entity e, Unit& unit, Jet& jet, const UnitDef& carrier,
                   const DeckLane& lane, float dt) {
    const int32_t   ahead = deckJetsQueuedAhead(registry, e, jet);
    const glm::vec2 spot  = lane.start - lane.dir * (kDeckQueueFirstGap + kDeckQueueGap * static_cast<float>(ahead));
    switch (jet.step) {
    case 0:
        if (deckTaxiToPoint(jet, unit, spot, kDeckTaxiSpeed, dt) <= 0.6f) jet.step = 1;
        break;
    case 1:
        if (deckDistance(jet.deckPos, spot) > 0.6f) {
            jet.step = 0;
            break;
        }
        unit.speed = 0.0f;
        turnOnDeckToward(jet, lane.heading, kDeckTurnRate, dt);
        if (ahead == 0 && deckClearForLineUp(registry, e, jet)) jet.step = 2;
        break;
    case 2:
        if (deckTaxiToPoint(jet, unit, lane.start, kDeckLineUpSpeed, dt) <= 0.4f) jet.step = 3;
        break;
    default:
        unit.speed = 0.0f;
        if (turnOnDeckToward(jet, lane.heading, kDeckTurnRate, dt) < 0.03f) {
            jet.deckPos = lane.start;
            jet.mode    = JetTakeOffRoll;
            if (deckHasSkiJump(carrier)) {
                const UnitDef* def = unit.def;
                jet.stores         = std::min(jet.stores, def ? def->SkiJumpAmmo : 0);
            }
        }
        break;
    }
}

// The launch run; true when the jet has left the deck (placed at the lane's end, airborne).
bool deckLaunch(const Registry& registry, Transform& t, Unit& unit, Jet& jet, const UnitDef& carrier,
                    const DeckLane& lane, float dt) {
    float acceleration = kDeckCatapult;
    if (deckHasSkiJump(carrier) && unit.def != nullptr)
        acceleration = std::max(kDeckSkiJumpBoostMin, 1.5f * unit.def->Acceleration);  // an unread rate gives 22
    jet.deckYaw = lane.heading;
    unit.speed += acceleration * dt;
    jet.deckPos += glm::vec2(detSin(jet.deckYaw), detCos(jet.deckYaw)) * (unit.speed * dt);
    const float along = glm::dot(jet.deckPos - lane.start, lane.dir);
    jet.deckPos       = lane.start + lane.dir * along;
    if (along < lane.length) return false;
    placeOnDeck(registry, t, jet);
    jet.mode = JetAirborne;
    jet.step = 0;
    if (unit.def) unit.speed = std::max(unit.speed, kDeckLaunchSpeedShare * unit.def->MaxSpeed);
    return true;
}

void deckRollOut(Unit& unit, Jet& jet, const DeckLane& lane, float dt) {
    jet.deckYaw = lane.heading;
    const float most = kDeckLandingBrake * dt;
    unit.speed       = unit.speed > 0.0f ? std::max(0.0f, unit.speed - most) : std::min(0.0f, unit.speed + most);
    jet.deckPos += glm::vec2(detSin(jet.deckYaw), detCos(jet.deckYaw)) * (unit.speed * dt);
    const float along = std::clamp(glm::dot(jet.deckPos - lane.start, lane.dir), 0.0f, lane.length);
    jet.deckPos       = lane.start + lane.dir * along;
    if (unit.speed <= kDeckRollOutSpeed || along >= lane.length) {
        jet.mode = JetTaxiBack;
        jet.step = 0;
    }
}

void deckTaxiBack(Unit& unit, Jet& jet, const UnitDef& carrier, float dt) {
    const glm::vec2 slot    = deckSlotOffset(carrier, jet.slot);
    const float     heading = deckSlotHeading(carrier, jet.slot);
    if (jet.step == 0) {
        if (deckTaxiToPoint(jet, unit, slot, kDeckTaxiSpeed, dt) <= 0.4f) jet.step = 1;
        return;
    }
    unit.speed  = 0.0f;
    jet.deckPos = slot;
    if (turnOnDeckToward(jet, heading, kDeckTurnRate, dt) < 0.02f) {
        jet.deckYaw    = heading;
        jet.mode       = JetParked;
        jet.rearmTimer = 0.0f;
    }
}

}  // namespace

const UnitDef* carrierDefOf(const Registry& registry, Entity base) {
    if (!registry.valid(base)) return nullptr;
    const Unit* unit = registry.tryGet<Unit>(base);
    if (unit == nullptr || unit->def == nullptr || unit->def->JetSlot.empty()) return nullptr;
    return registry.allOf<Transform>(base) ? unit->def : nullptr;
}

void moveJetOnDeck(Registry& registry, const Terrain&, Entity jet, Transform& transform, Unit& unit, Jet& state,
                   float dt) {
    const UnitDef* carrier = carrierDefOf(registry, state.home);
    if (carrier == nullptr) return;
    if (state.lane < 0 || state.lane >= static_cast<int32_t>(carrier->DeckLaunch.size())) state.lane = 0;
    const DeckLane lane = deckLaunchLaneOf(*carrier, state.lane);

    switch (state.mode) {
    case JetParked:
        unit.speed    = 0.0f;
        state.deckPos = deckSlotOffset(*carrier, state.slot);
        state.deckYaw = deckSlotHeading(*carrier, state.slot);
        break;
    case JetTaxiOut: deckTaxiOut(registry, jet, unit, state, *carrier, lane, dt); break;
    case JetTakeOffRoll:
        if (deckLaunch(registry, transform, unit, state, *carrier, lane, dt)) return;
        break;
    case JetLandingRoll: deckRollOut(unit, state, deckLaneOf(carrier->DeckLand), dt); break;
    case JetTaxiBack: deckTaxiBack(unit, state, *carrier, dt); break;
    default: return;  // airborne: the flight's
    }
    placeOnDeck(registry, transform, state);
}

// ---------------------------------------------------------------------------
// [SECTION] Placing and choosing a lane
// ---------------------------------------------------------------------------

void placeOnDeck(const Registry& registry, Transform& transform, const Jet& state) {
    if (carrierDefOf(registry, state.home) == nullptr) return;
    const Transform& ship = registry.get<Transform>(state.home);
    const glm::vec3  at   = localToWorld(ship, glm::vec3(state.deckPos.x, 0.0f, state.deckPos.y));
    const float      y    = deckHeightAt(registry, state);
    const float      yaw  = wrapAngle(state.deckYaw + ship.yaw);
    // A pose that is not a number never reaches the world; the jet keeps its last one.
    if (!std::isfinite(at.x) || !std::isfinite(at.z) || !std::isfinite(y) || !std::isfinite(yaw)) return;
    transform = Transform{at.x, y, at.z, yaw};
}

float deckHeightAt(const Registry& registry, const Jet& state) {
    const UnitDef* carrier = carrierDefOf(registry, state.home);
    if (carrier == nullptr) return 0.0f;
    const float deck = registry.get<Transform>(state.home).y + carrier->DeckHeight;
    if (!deckHasSkiJump(*carrier) || state.mode != JetTakeOffRoll || state.lane < 0 ||
        state.lane >= static_cast<int32_t>(carrier->DeckLaunch.size()))
        return deck;
    const DeckLane lane  = deckLaunchLaneOf(*carrier, state.lane);
    const float    along = glm::dot(state.deckPos - lane.start, lane.dir);
    const float    g     = std::clamp(1.0f - (lane.length - along) / kDeckSkiJumpRamp, 0.0f, 1.0f);
    return deck + (carrier->SkiJump - carrier->DeckHeight) * g * g;
}

int32_t chooseLaunchLane(const Registry& registry, Entity jet, const Jet& state) {
    const UnitDef* carrier = carrierDefOf(registry, state.home);
    if (carrier == nullptr) return 0;
    const int32_t lanes = static_cast<int32_t>(carrier->DeckLaunch.size());
    thread_local std::vector<int32_t> taken;
    taken.assign(carrier->DeckLaunch.size(), 0);
    anyJetOfHome(registry, state.home, [&](Entity e, const Jet& other) {
        if (deckOtherOfHome(jet, e, state, other) && other.lane >= 0 && other.lane < lanes &&
            (other.mode == JetTaxiOut || other.mode == JetTakeOffRoll))
            ++taken[static_cast<size_t>(other.lane)];
        return false;
    });
    int32_t best = 0;
    float   low  = 0.0f;
    for (int32_t i = 0; i < lanes; ++i) {
        // A busy lane costs a kilometre a jet: a far free lane still wins over a near busy one.
        const float cost = deckDistance(state.deckPos, carrier->DeckLaunch[static_cast<size_t>(i)].start) +
                           1000.0f * static_cast<float>(taken[static_cast<size_t>(i)]);
        if (i == 0 || cost < low) {
            best = i;
            low  = cost;
        }
    }
    return best;
}

void placeJetsOnDecks(Registry& registry) {
    registry.view<Jet, Transform>().each([&](Entity, const Jet& jet, Transform& t) {
        if (jet.mode == JetAirborne || jet.mode == JetReturning || jet.mode == JetFinalApproach) return;
        placeOnDeck(registry, t, jet);
    });
}

void parkAtSlot(Registry& registry, Entity jet, Jet& state) {
    const UnitDef* carrier = carrierDefOf(registry, state.home);
    if (carrier == nullptr) return;
    state.mode    = JetParked;
    state.deckPos = deckSlotOffset(*carrier, state.slot);
    state.deckYaw = deckSlotHeading(*carrier, state.slot);
    if (Transform* t = registry.tryGet<Transform>(jet)) {
        placeOnDeck(registry, *t, state);
        if (PrevTransform* prev = registry.tryGet<PrevTransform>(jet)) *prev = PrevTransform{t->x, t->y, t->z, t->yaw};
    }
}

}  // namespace bkn
