// Where the army goes: the worth of enemy structures as targets, the best one
// to attack, and routes that bend around known danger with a gathering point
// before a long last leg.
//
// [SECTION] Targets
// [SECTION] Route cost
// [SECTION] Route planning

#include "sim/ai/computer_player.h"

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "sim/ai/army_routes_local.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Targets
// ---------------------------------------------------------------------------

float structureTargetWeight(const Rules& rules, const BuildingDef& def, const FactionDef* ownerFaction,
                            const PersonaValues& persona) {
    // Tested before the role, so a supply depot is weighed by the persona's economy value whatever
    // role it would be given.
    if (def.SupplyDepot) return persona.economy;
    switch (buildingRoleFor(rules, def, ownerFaction)) {
    case BuildingRole::Power: return 1.6f;
    case BuildingRole::Barracks:
    case BuildingRole::VehicleWorks:
    case BuildingRole::Helipad:
    case BuildingRole::Airfield:
    case BuildingRole::Dockyard:
    case BuildingRole::Shipyard: return 1.3f;
    case BuildingRole::Defence: return 0.5f;
    case BuildingRole::Superweapon: return 4.0f;
    default: return 1.0f;
    }
}

// For callers without a world at hand: it uses the global rules, whereas pickStructureTarget
// passes the world's own.
float structureTargetWeight(const BuildingDef& def, const FactionDef* ownerFaction, const PersonaValues& persona) {
    return structureTargetWeight(rules(), def, ownerFaction, persona);
}

// Scores each known structure and returns the position of the best, or nothing when none scores
// above zero. On a tie the earlier one in the list stays.
std::optional<glm::vec2> pickStructureTarget(ArmyState&, AiContext& context, const Perception& perception,
                                             glm::vec2 from, float strength) {
    const MatchWorld&        world = context.world;
    std::optional<glm::vec2> best;
    float                    bestScore = 0.0f;
    for (const KnownStructure& known : perception.knownStructures) {
        if (known.def == nullptr) continue;
        // The owner is the perception's word: a seat past the eight records has no faction.
        const FactionDef* faction = seatInRange(known.owner) ? world.seats[static_cast<size_t>(known.owner)].faction
                                                             : nullptr;
        const glm::vec2   at      = glm::vec2(known.x, known.z);
        const float       weight  = structureTargetWeight(world.rules, *known.def, faction, context.persona);
        // Danger is the threat around the target measured against the attackers' strength, so a
        // strong force is put off less by the same guns. The floor of 1 avoids dividing by zero
        // for an empty force.
        const float       danger  = threatNear(world, perception, at, 70.0f, 120.0f) / std::max(1.0f, strength);
        // The 250 m added to the distance keeps very near targets from swamping the weights. With
        // no danger, a power building (1.6) at 150 m scores 1.6 / 400 = 0.004, the same as a
        // superweapon (4.0) at 750 m. Danger equal to the attackers' strength halves the score.
        const float       score   = weight / (glm::length(at - from) + 250.0f) / (1.0f + danger);
        if (score > bestScore) {
            bestScore = score;
            best      = at;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// [SECTION] Route cost
// ---------------------------------------------------------------------------

float routeCost(const MatchWorld& world, glm::vec2 from, float directDistance, const Perception& perception,
                const std::vector<glm::vec2>& waypoints) {
    float     length = 0.0f;
    glm::vec2 prev   = from;
    for (const glm::vec2 waypoint : waypoints) {
        length += glm::length(waypoint - prev);
        prev = waypoint;
    }
    float threat = 0.0f;
    // Threat is added per sample, so a gun within reach of several samples counts several times
    // and a long walk under fire costs more than a short crossing.
    army_routes_local::forEachRouteSample(from, waypoints, [&](glm::vec2 sample) {
        threat += threatNear(world, perception, sample, 60.0f, 120.0f);
    });
    // Each metre beyond the direct distance costs as much as 20 points of threat. An armed
    // structure costing 1000 at full health adds 1500 per sample, which is worth a detour of 75 m.
    return (length - directDistance) * 20.0f + threat;
}

// ---------------------------------------------------------------------------
// [SECTION] Route planning
// ---------------------------------------------------------------------------

std::vector<glm::vec2> planRoute(ArmyState&, AiContext& context, const Perception& perception, glm::vec2 from,
                                 glm::vec2 to, int32_t side) {
    MatchWorld&            world    = context.world;
    NavGrid&               grid     = world.navGrid;
    const float            distance = glm::length(to - from);
    // The destination is the last waypoint in every route built here; placeScouts reads a group's
    // target from the back of its list.
    std::vector<glm::vec2> route    = {to};

    // Points from a mission or a ping may lie anywhere: a route with no finite length stays straight.
    if (distance > 150.0f && std::isfinite(distance)) {
        // A unit vector at right angles to the straight way. The loop's e picks the side, and a
        // side of 0 lets both compete.
        const glm::vec2 across = glm::vec2(-(to.y - from.y), to.x - from.x) / distance;
        // A forced side must detour even when the straight way is cheaper.
        float           best   = side != 0 ? 1e30f : routeCost(world, from, distance, perception, route);
        const glm::vec2 middle = (from + to) * 0.5f;
        for (const float e : {-1.0f, 1.0f}) {
            if (side < 0 && e > 0.0f) continue;
            if (side > 0 && e < 0.0f) continue;
            // The detour point lies beside the middle, 0.35 of the distance away. For a 400 m way
            // that is 140 m aside and two legs of about 244 m, so some 88 m extra or about 1765 of
            // cost, which the avoided threat must exceed.
            const glm::vec2 detour = grid.nearestPassable(middle + across * e * 0.35f * distance, MoveGround);
            // Only the leg up to the detour point is checked. When neither side can be reached the
            // route stays straight, even with a forced side.
            if (!grid.canReach(from, detour, 15.0f, MoveGround)) continue;
            const std::vector<glm::vec2> candidate = {detour, to};
            const float                  cost      = routeCost(world, from, distance, perception, candidate);
            if (cost < best) {
                best  = cost;
                route = candidate;
            }
        }
    }

    const AISettings& ai = world.rules.ai;
    if (ai.GatherBeyond > 0.0f) {
        // The last leg begins at the detour point if one was chosen, otherwise at the start.
        const glm::vec2 before  = route.size() >= 2 ? route[route.size() - 2] : from;
        const float     lastLeg = glm::length(before - to);
        if (lastLeg > ai.GatherBeyond && std::isfinite(lastLeg)) {
            // Steps back from the target along the last leg by GatherShort. Dividing is sound
            // because lastLeg is finite and above a positive GatherBeyond.
            const glm::vec2 gather = grid.nearestPassable(to + (before - to) / lastLeg * ai.GatherShort, MoveGround);
            // Inserted just before the end, so the destination stays last. On a straight route the
            // gathering point becomes the front waypoint, which formGroup uses as the group's
            // first goal.
            route.insert(route.end() - 1, gather);
        }
    }
    return route;
}

}  // namespace bkn
