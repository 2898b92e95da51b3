// The scripted test options: a freshly started match put into a prepared
// state, with orders handed to the world's next tick.
//
// [SECTION] Helpers
// [SECTION] Structures and units
// [SECTION] World state
// [SECTION] Selection and orders
// [SECTION] The options in their order
// [SECTION] Camera path

#include "game/game.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/sound_def.h"
#include "data/unit_def.h"
#include "sim/bridges.h"
#include "sim/components.h"
#include "sim/footprint.h"
#include "sim/jets.h"
#include "sim/match_world.h"
#include "sim/town_records.h"

namespace bkn {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

constexpr float kTestOptBuildReach   = 60.0f;  // metres searched round a structure's point
constexpr float kTestOptRingStep     = 2.0f;   // metres between search rings: one navigation cell
constexpr float kTestOptCarrierReach = 60.0f;  // a spawned jet's carriers and airfields
constexpr float kTestOptSlotReach    = 80.0f;  // a spawned jet's other structures with slots
constexpr float kTestOptBridgeMargin = 4.0f;   // metres beside a deck that still name its bridge

// Options name seats by number; only the world's seats may own things.
bool testOptSeatInRange(int32_t seat) { return seat >= 0 && seat < kSeatCount; }

// A coordinate that is not a number makes the distance not a number too. It then fails the <=
// tests of the area searches, and the nearest-thing searches drop it with isfinite.
float testOptDistance(glm::vec2 a, glm::vec2 b) { return glm::length(a - b); }

// The rules the world was made with; the game data without a world.

// The mathematical remainder: -1 mod 4 is 3.
int32_t testOptWrap(int32_t value, int32_t modulus) {
    // The remainder takes the sign of the value, so a negative one is moved up by one modulus:
    // -450 with 360 leaves -90 and gives 270. The modulus must be positive.
    const int32_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// The local seat's units, in view order.
std::vector<Entity> testOptOwnUnits(Registry& registry, int32_t seat) {
    std::vector<Entity> units;
    registry.view<Unit, Owner>().each([&](Entity e, const Unit&, const Owner& o) {
        if (o.seat == seat) units.push_back(e);
    });
    return units;
}

// The units orders go to: the selected ones, else all of the local seat's.
std::vector<Entity> testOptOrderedUnits(const Game& game) {
    // Reads the selection at the time of the call, so any selecting has to be done before. The
    // world is used unchecked; callers need one.
    std::vector<Entity> units;
    game.selectedUnits(units);
    if (units.empty()) units = testOptOwnUnits(game.world->registry, game.localSeat);
    return units;
}

// The formation index of a name, exact letters; -1 for none.
int32_t testOptFormationIndex(const std::string& name) {
    // The position in this list is the number that the Formation command carries, so the order
    // matters as well as the names. The loop's bound of 5 has to follow the list's length.
    static constexpr const char* kNames[] = {"Block", "Line", "Column", "Wedge", "Spread"};
    for (int32_t i = 0; i < 5; ++i)
        if (name == kNames[i]) return i;
    return -1;
}

//-----------------------------------------------------------------------------
// [SECTION] Structures and units
//-----------------------------------------------------------------------------

// Rings of 0, 2, 4 ... 60 m round the point, each walked at steps of 2 m of arc;
// the first snapped point that passes. Counted steps end the walk whatever the point.
bool testOptFindBuildSpot(MatchWorld& w, const TestPlacement& entry, const BuildingDef& def, float yaw,
                          glm::vec2& found) {
    // A point that is not a number fits nowhere.
    if (!std::isfinite(entry.x) || !std::isfinite(entry.z)) return false;
    // 60 m in steps of 2 m gives 30 rings, and ring 0, the point itself, comes before them.
    const int32_t rings = static_cast<int32_t>(kTestOptBuildReach / kTestOptRingStep);
    for (int32_t ring = 0; ring <= rings; ++ring) {
        const float radius    = static_cast<float>(ring) * kTestOptRingStep;
        // An arc of 2 m is 2 / radius radians. Ring 1 has a radius of 2 m and so steps of 1
        // radian, which gives seven candidates from 0 to 6. Ring 0 would divide by zero; a full
        // turn gives it the single candidate at angle 0.
        const float angleStep = ring == 0 ? kTwoPi : 2.0f / radius;
        for (int32_t k = 0;; ++k) {
            const float angle = static_cast<float>(k) * angleStep;
            if (!(angle < kTwoPi)) break;
            const glm::vec2 candidate(entry.x + radius * std::cos(angle), entry.z + radius * std::sin(angle));
            // The snapped point is the one tested and returned, because that is where the
            // structure will stand; the raw candidate may lie elsewhere.
            const glm::vec2 snapped = w.snapStructurePosition(def, candidate, yaw);
            // Set-up structures go where they are asked, inside a base or not.
            const bool fits = entry.rotation >= 0 ? w.checkPlacement(entry.seat, def, snapped, entry.rotation, true)
                                                  : w.canPlaceAt(entry.seat, def, snapped, true);
            // A rotation of 0 or more has been checked as asked; a negative one means none was
            // given and went through canPlaceAt. The rings grow outwards, so the first hit belongs
            // to the smallest ring that has one.
            if (fits) {
                found = snapped;
                return true;
            }
        }
    }
    return false;
}

// Puts one structure on the map, as near the asked point as it fits. An unknown id or a lack of
// room is logged and a seat out of range is dropped quietly; in each case the other entries still
// go ahead.
void testOptBuild(MatchWorld& w, const TestPlacement& entry) {
    const BuildingDef* def = w.rules.findBuilding(entry.id);
    if (def == nullptr) {
        SDL_Log("--build: no building '%s'", entry.id.c_str());
        return;
    }
    if (!testOptSeatInRange(entry.seat)) return;
    // Without a rotation the search snaps at yaw 0, while createStructure below still gets the
    // negative value as it was given.
    const float yaw = entry.rotation >= 0 ? rotationToYaw(*def, entry.rotation) : 0.0f;
    glm::vec2   at(0.0f);
    if (!testOptFindBuildSpot(w, entry, *def, yaw, at)) {
        SDL_Log("--build: %s doesn't fit within 60 m of %.0f %.0f", entry.id.c_str(), double(entry.x),
                double(entry.z));
        return;
    }
    w.createStructure(entry.seat, *def, at, true, entry.rotation);
    SDL_Log("--build: %s at %.0f %.0f", entry.id.c_str(), double(at.x), double(at.y));
}

// A spawned jet's home: a carrier or airfield near it first, else any structure with slots.
void testOptHomeJet(MatchWorld& w, Entity jet, const UnitDef& def, int32_t seat, glm::vec2 point) {
    // Two passes. The first tries the carriers and airfields within 60 m and parks the jet through
    // parkAtSlot; the second runs only if the jet has no home yet and tries structures with slots
    // within 80 m. If both fail, the jet stays where it was made.
    Registry&           r = w.registry;
    // The views only collect candidates. Homing and parking change components, so they wait until
    // the walk over the registry has ended.
    std::vector<Entity> bases;
    r.view<Carrier, Transform>().each([&](Entity e, const Carrier&, const Transform& t) {
        if (testOptDistance({t.x, t.z}, point) <= kTestOptCarrierReach) bases.push_back(e);
    });
    for (const Entity base : bases) {
        // homeJet comes last in the test because it is the call that assigns the base: it is
        // reached only for a base that is usable and open to this type, and a refusal moves on to
        // the next one.
        if (!w.isUsableJetBase(base, seat) || !w.jetMayUseBase(def, base) || !w.homeJet(jet, base)) continue;
        parkAtSlot(r, jet, r.get<Jet>(jet));
        break;
    }
    // A home set by the first pass means that the jet is parked already.
    if (r.get<Jet>(jet).home != kNullEntity) return;

    bases.clear();
    r.view<Building, Transform>().each([&](Entity e, const Building& b, const Transform& t) {
        // Here a base qualifies by having jet slots in its definition; whether the jet may have
        // one is left to homeJet.
        if (b.def && !b.def->JetSlot.empty() && testOptDistance({t.x, t.z}, point) <= kTestOptSlotReach)
            bases.push_back(e);
    });
    for (const Entity base : bases) {
        if (!w.homeJet(jet, base)) continue;
        // Read after homeJet has accepted, because the slot's position and yaw are worked out from
        // the jet's own state.
        Jet&            state = r.get<Jet>(jet);
        const glm::vec2 slot  = w.jetSlotPosition(state);
        const float     y     = standingHeight(r, w.terrain, base, slot);
        const float     yaw   = w.jetSlotYaw(state);
        state.mode            = JetParked;
        // The slot is a point on the ground plane, so its y goes into the transform's z, and the
        // height comes from standingHeight at that spot.
        r.get<Transform>(jet) = Transform{slot.x, y, slot.y, yaw};
        // The previous transform gets the same values, so the jump from the spawn point to the
        // slot doesn't count as movement.
        if (PrevTransform* prev = r.tryGet<PrevTransform>(jet)) *prev = PrevTransform{slot.x, y, slot.y, yaw};
        return;
    }
}

void testOptSpawn(MatchWorld& w, const TestPlacement& entry) {
    const UnitDef* def = w.rules.findUnit(entry.id);
    if (def == nullptr) {
        SDL_Log("--spawn: no unit '%s'", entry.id.c_str());
        return;
    }
    // Nothing is made off the seats or at a point that is not a number.
    if (!testOptSeatInRange(entry.seat) || !std::isfinite(entry.x) || !std::isfinite(entry.z)) return;
    glm::vec2 point(entry.x, entry.z);
    // A ground unit asked for on impassable ground is made at the nearest cell its movement class
    // can use; an aircraft keeps the point as given.
    if (!def->Air) point = w.navGrid.nearestPassable(point, def->moveClass());
    // The option gives degrees; a heading that is not a number becomes 0 instead of dropping the
    // unit.
    const float  heading = std::isfinite(entry.heading) ? degreesToRadians(entry.heading) : 0.0f;
    const Entity unit    = w.createUnit(*def, entry.seat, point, heading);
    // The component is checked as well as the definition, because testOptHomeJet fetches Jet
    // without asking whether it is there.
    if (def->Jet && w.registry.allOf<Jet>(unit)) testOptHomeJet(w, unit, *def, entry.seat, point);
}

//-----------------------------------------------------------------------------
// [SECTION] World state
//-----------------------------------------------------------------------------

void testOptSetSupplies(MatchWorld& w, float fraction) {
    w.registry.view<SupplyPile>().each([&](Entity, SupplyPile& pile) {
        // Worked out from the initial amount and not from what is left. The fraction is cut off
        // below, so a pile of 5 at 0.5 holds 2, and a negative fraction empties it.
        const float amount = std::max(0.0f, static_cast<float>(pile.initialAmount) * fraction);
        pile.amount        = static_cast<int32_t>(amount);
    });
}

void testOptDropBridge(MatchWorld& w, MapPoint at) {
    // A world without bridge state has nothing to drop; likewise a negative index below means that
    // no bridge lies within the margin.
    BridgeState* state = w.registry.ctx().find<BridgeState>();
    if (state == nullptr) return;
    const int32_t index = state->nearestBridge(at.x, at.z, kTestOptBridgeMargin);
    if (index < 0) return;
    // Both steps belong together: the hit points mark the bridge as down, and the entry in fallen
    // reports it. testOptRuinTown treats its buildings the same way.
    state->bridgeAt(index).hitPoints = 0.0f;
    state->fallen.push_back(index);
}

// Health in a cycle of four steps of 15 % above the fraction, between 1 % and full.
void testOptSetHealth(MatchWorld& w, int32_t seat, float fraction) {
    int32_t n = 0;
    w.registry.view<Owner, Health>().each([&](Entity, const Owner& o, Health& health) {
        if (o.seat != seat) return;
        // At a fraction of 0.5 the seat's things get 50, 57.5, 65 and 72.5 % in turn, then 50
        // again. The lower bound leaves each with 1 % of its maximum, so a fraction of 0 doesn't
        // bring health to nothing.
        const float share = std::clamp((1.0f + 0.15f * static_cast<float>(n % 4)) * fraction, 0.01f, 1.0f);
        health.hp         = share * health.maxHp;
        // Counted only for this seat's things, so what the others own doesn't shift the cycle.
        ++n;
    });
}

// The seat's building with the lowest share of its health left, the first of equals; null for none.
Entity testOptMostDamagedBuilding(Registry& registry, int32_t seat) {
    Entity best      = kNullEntity;
    float  bestRatio = 0.0f;
    registry.view<Building, Health, Owner>().each([&](Entity e, const Building&, const Health& h, const Owner& o) {
        // Skips a maximum of zero or one that is not a number before it is divided by.
        if (o.seat != seat || !(h.maxHp > 0.0f)) return;
        const float ratio = h.hp / h.maxHp;
        if (!std::isfinite(ratio)) return;
        if (best == kNullEntity || ratio < bestRatio) {
            best      = e;
            bestRatio = ratio;
        }
    });
    return best;
}

// The distance is measured on the ground plane. Of two equally near buildings the first in view
// order wins, and null comes back if the seat has none.
Entity testOptNearestBuilding(Registry& registry, int32_t seat, glm::vec2 point) {
    Entity best     = kNullEntity;
    float  bestDist = 0.0f;
    registry.view<Building, Owner, Transform>().each([&](Entity e, const Building&, const Owner& o, const Transform& t) {
        if (o.seat != seat) return;
        const float d = testOptDistance({t.x, t.z}, point);
        // A first candidate whose distance is not a number would stay the best for good, since no
        // later distance compares as smaller than it.
        if (!std::isfinite(d)) return;
        if (best == kNullEntity || d < bestDist) {
            best     = e;
            bestDist = d;
        }
    });
    return best;
}

// Every second town building within the radius, the first included, falls when it stands.
void testOptRuinTown(MatchWorld& w, MapPoint centre, float radius) {
    CityState* city = w.registry.ctx().find<CityState>();
    if (city == nullptr) return;
    int32_t counted = 0;
    for (size_t i = 0; i < w.townBuildings.size(); ++i) {
        const TownBuilding& building = w.townBuildings[i];
        // Written as a negation so that a distance that is not a number counts as outside.
        if (!(testOptDistance({building.x, building.z}, {centre.x, centre.z}) <= radius)) continue;
        // The turn is counted before the check for buildings already down, so these keep their
        // place in the alternation. With A, B, C, D in the radius and C down already, A falls, C
        // is passed over, and B and D stand.
        const bool falls = counted % 2 == 0;
        ++counted;
        // The index in townBuildings also names the entry in hitPoints; a building beyond the end
        // of that list is left alone.
        if (!falls || i >= city->hitPoints.size() || !(city->hitPoints[i] > 0.0f)) continue;
        city->hitPoints[i] = 0.0f;
        city->fallen.push_back(static_cast<int32_t>(i));
    }
}

// Jets counted in view order: a share of the full stores, none, full, and again.
void testOptSetJetAmmo(MatchWorld& w, int32_t seat, float fraction) {
    const float share = std::clamp(fraction, 0.0f, 1.0f);
    int32_t     n     = 0;
    w.registry.view<Jet, Unit, Owner>().each([&](Entity, Jet& jet, const Unit& unit, const Owner& o) {
        if (o.seat != seat || unit.def == nullptr) return;
        const int32_t full = jetStoreLimit(w.registry, jet, *unit.def);
        // At a fraction of 0.5 and a limit of 4, the seat's jets get 2, 0, 4 and then 2 again. The
        // share is rounded to the nearest whole store, halves upwards, so a limit of 3 gives 2.
        switch (n % 3) {
        case 0: jet.stores = static_cast<int32_t>(std::lround(static_cast<float>(full) * share)); break;
        case 1: jet.stores = 0; break;
        default: jet.stores = full; break;
        }
        ++n;
    });
}

//-----------------------------------------------------------------------------
// [SECTION] Selection and orders
//-----------------------------------------------------------------------------

void testOptSelectArea(MatchWorld& w, int32_t seat, const SelectArea& area) {
    // Marks what the seat owns within the circle, buildings as well as units. Nothing is
    // deselected, so several areas add up.
    Registry&           r = w.registry;
    std::vector<Entity> inside;
    r.view<Owner, Transform>().each([&](Entity e, const Owner& o, const Transform& t) {
        if (o.seat == seat && testOptDistance({t.x, t.z}, {area.x, area.z}) <= area.radius) inside.push_back(e);
    });
    for (const Entity e : inside) {
        // Areas may overlap, and a thing selected by an earlier one must not get the component a
        // second time.
        if (!r.allOf<Selected>(e)) r.emplace<Selected>(e);
        const Unit*      unit     = r.tryGet<Unit>(e);
        const Building*  building = r.tryGet<Building>(e);
        // The name for the log: the unit's id, else the building's, else an empty text for
        // anything without a definition.
        const char*      id       = unit && unit->def           ? unit->def->id.c_str()
                                    : building && building->def ? building->def->id.c_str()
                                                                : "";
        const Transform& t        = r.get<Transform>(e);
        SDL_Log("--select: %s at %.0f %.0f", id, double(t.x), double(t.z));
    }
}

// The seat's thing nearest the point; selected things are passed over while any is selected.
Entity testOptGuardedThing(Registry& registry, int32_t seat, glm::vec2 point) {
    bool anySelected = false;
    registry.view<Owner, Selected>().each([&](Entity, const Owner& o, const Selected&) {
        anySelected = anySelected || o.seat == seat;
    });
    // If everything the seat owns is selected, all of it is passed over and null comes back; the
    // Guard order then has only its point.
    Entity best     = kNullEntity;
    float  bestDist = 0.0f;
    registry.view<Owner, Transform>().each([&](Entity e, const Owner& o, const Transform& t) {
        if (o.seat != seat || (anySelected && registry.allOf<Selected>(e))) return;
        const float d = testOptDistance({t.x, t.z}, point);
        if (!std::isfinite(d)) return;
        if (best == kNullEntity || d < bestDist) {
            best     = e;
            bestDist = d;
        }
    });
    return best;
}

}  // namespace

void Game::issueTestCommand(const std::vector<Entity>& units, CommandKind kind, glm::vec2 point, Entity target,
                            bool queued) {
    // Queues one order for the local seat. The order waits in pendingCommands behind those already
    // there, so the sequence of calls is the sequence of the orders.
    if (!world) return;
    Command command;
    command.kind  = kind;
    command.seat  = localSeat;
    command.units = units;
    // A unit can't be both the target and among those ordered, as when a unit would guard itself.
    // The list is the command's own copy, so the caller can use the same units for further orders.
    std::erase(command.units, target);
    command.point  = point;
    command.target = target;
    command.queued = queued ? 1 : 0;
    world->pendingCommands.push_back(std::move(command));
}

//-----------------------------------------------------------------------------
// [SECTION] The options in their order
//-----------------------------------------------------------------------------

void Game::applyTestOptions() {
    // The steps build on one another. Structures stand before spawned jets look for a home, both
    // exist before health and stores are set, and selecting comes before the orders that read the
    // selection.
    const GameOptions& o    = options;
    const Rules&       data = currentRules();

    if (world) {
        MatchWorld& w = *world;
        Registry&   r = w.registry;

        for (const TestPlacement& entry : o.testBuilds) testOptBuild(w, entry);
        for (const TestPlacement& entry : o.testSpawns) testOptSpawn(w, entry);
        for (const TestPing& ping : o.testPings) {
            Command command;
            command.kind  = CommandKind::Ping;
            command.seat  = ping.seat;
            command.point = {ping.x, ping.z};
            command.ping  = ping.kind;
            w.pendingCommands.push_back(std::move(command));
        }
        // The fractions act only below 1, so a value of 1 leaves the world as the match made it.
        if (o.supplyFraction < 1.0f) testOptSetSupplies(w, o.supplyFraction);
        // A negative x means that no bridge was named.
        if (o.dropBridgeAt.x >= 0.0f) testOptDropBridge(w, o.dropBridgeAt);
        // With a formation given, the Move is held back until the Formation command has been
        // queued further down.
        if (o.moveAll && o.formation.empty())
            issueTestCommand(testOptOwnUnits(r, localSeat), CommandKind::Move, {o.moveTarget.x, o.moveTarget.z},
                             kNullEntity, false);
        if (o.healthFraction < 1.0f) {
            testOptSetHealth(w, localSeat, o.healthFraction);
            // Looked up after the health has been set, so the repair goes to the building that the
            // new values leave worst off.
            const Entity        target = testOptMostDamagedBuilding(r, localSeat);
            std::vector<Entity> builders;
            r.view<Builder, Owner>().each([&](Entity e, const Builder&, const Owner& owner) {
                if (owner.seat == localSeat) builders.push_back(e);
            });
            // Nothing is queued without builders or without a building to mend, so the order has
            // both its units and its target.
            if (!o.noRepair && !builders.empty() && target != kNullEntity)
                issueTestCommand(builders, CommandKind::Repair, glm::vec2(0.0f), target, false);
        }
        if (o.sellOrder > 0.0f) {
            // The nearest of the seat's own buildings, at whatever distance; a Sell command names
            // no units, only this target.
            const Entity target = testOptNearestBuilding(r, localSeat, {o.sellPoint.x, o.sellPoint.z});
            if (target != kNullEntity) issueTestCommand({}, CommandKind::Sell, glm::vec2(0.0f), target, false);
        }
    }

    if (!o.buildTab.empty()) currentBuildTab = data.buildTabs.find(o.buildTab);

    if (world) {
        MatchWorld& w = *world;
        for (const std::string& id : o.testQueue) {
            const UnitDef* def = w.rules.findUnit(id);
            if (def == nullptr) {
                SDL_Log("--queue: no unit '%s'", id.c_str());
                // An unknown id is logged and skipped, and the rest of the queue still goes in.
                continue;
            }
            Command command;
            command.kind = CommandKind::QueueUnit;
            command.seat = localSeat;
            command.unit = def;
            w.pendingCommands.push_back(std::move(command));
        }
        if (o.ruinRadius > 0.0f) testOptRuinTown(w, o.ruinPoint, o.ruinRadius);
        if (o.jetAmmoFraction < 1.0f) testOptSetJetAmmo(w, localSeat, o.jetAmmoFraction);
        // A match set up by hand is no longer the one its commands would replay.
        if (!o.testSpawns.empty() || !o.testBuilds.empty() || o.supplyFraction < 1.0f || o.healthFraction < 1.0f ||
            o.jetAmmoFraction < 1.0f || o.ruinRadius > 0.0f)
            w.recorder = nullptr;
    }

    if (!o.placeBuilding.empty()) {
        // An unknown id sets placing to null, which also ends a placement under way.
        placing = data.findBuilding(o.placeBuilding);
        // A building that turns freely takes the rotation in degrees, any other in quarter turns.
        // So -90 becomes 270 degrees for the first kind, and 5 becomes one quarter turn for the
        // second.
        if (placing == nullptr) SDL_Log("--place: no building '%s'", o.placeBuilding.c_str());
        else if (placing->FreeTurn) placeDegrees = testOptWrap(o.placeRotation, 360);
        else placeQuarterTurns = testOptWrap(o.placeRotation, 4);
    }
    sellMode = o.sellMode;

    if (world) {
        Registry& r = world->registry;
        // Selecting comes first, because testOptOrderedUnits below falls back to all of the seat's
        // units when nothing is selected.
        for (const SelectArea& area : o.selectAreas) testOptSelectArea(*world, localSeat, area);

        if (!o.formation.empty()) {
            const std::vector<Entity> units = testOptOrderedUnits(*this);
            const int32_t             index = testOptFormationIndex(o.formation);
            if (index >= 0) {
                // Filled in by hand, since issueTestCommand has no place for the formation's
                // number.
                Command command;
                command.kind      = CommandKind::Formation;
                command.seat      = localSeat;
                command.units     = units;
                command.formation = index;
                world->pendingCommands.push_back(std::move(command));
            } else {
                SDL_Log("--formation: no formation '%s' (Block, Line, Column, Wedge, Spread)", o.formation.c_str());
            }
            // Queued behind the Formation command, so the units have their formation when the Move
            // arrives. An unknown formation name is logged, and the Move still goes out.
            if (o.moveAll)
                issueTestCommand(units, CommandKind::Move, {o.moveTarget.x, o.moveTarget.z}, kNullEntity, false);
        }

        if (o.guardOrder > 0.0f || !o.patrolPoints.empty() || o.hold) {
            const std::vector<Entity> units = testOptOrderedUnits(*this);
            if (o.guardOrder > 0.0f) {
                const glm::vec2 point(o.guardPoint.x, o.guardPoint.z);
                // If nothing is selected, all the units are ordered and the nearest thing may be
                // one of them; issueTestCommand then takes it out of the list, and the others
                // guard it.
                issueTestCommand(units, CommandKind::Guard, point, testOptGuardedThing(r, localSeat, point), false);
            }
            // The null target leaves out the ids of none; every point after the first adds to the route.
            for (size_t i = 0; i < o.patrolPoints.size(); ++i)
                issueTestCommand(units, CommandKind::Patrol, {o.patrolPoints[i].x, o.patrolPoints[i].z},
                                 kNullEntity, i > 0);
            // Hold goes in last and is not queued behind the route, so it follows any Guard or
            // Patrol given along with it.
            if (o.hold) issueTestCommand(units, CommandKind::Hold, glm::vec2(0.0f), kNullEntity, false);
        }
    }

    hud.ordersPanelOpen  = o.ordersPanelOpen;
    // The slide is put straight to its end, so the panel is fully open or shut at once.
    hud.ordersPanelSlide = hud.ordersPanelOpen ? 1.0f : 0.0f;
    // Any other text, the empty one included, gives mode 0.
    hud.ordersMode       = o.standingOrder == "guard" ? 1 : o.standingOrder == "patrol" ? 2 : 0;
}

//-----------------------------------------------------------------------------
// [SECTION] Camera path
//-----------------------------------------------------------------------------

void Game::startShotsPath() {
    const std::string& path = options.shotsPath;
    if (path.empty()) return;
    std::string error;
    // startPath is tried only once the file has loaded. If either fails, the camera and the
    // options are left without the scripted settings below, and the log says what the file needs.
    if (camera.loadPath(path, error) && camera.startPath()) {
        options.cinematic = true;
        camera.setScripted(true);
        SDL_Log("--shots %s: %d shots, %.0f s apart", path.c_str(), static_cast<int32_t>(camera.path.size()),
                double(camera.secondsPerShot));
        return;
    }
    SDL_Log("--shots %s: needs two shots or more (x z distance yaw tilt per line)", path.c_str());
}

}  // namespace bkn
