// The commands phase: every pending command, in order. A command that fails a
// check does nothing (or only the part whose checks passed), silently.
//
// [SECTION] Own units and standing orders
// [SECTION] Moves and attacks
// [SECTION] Structures: placing, building and selling
// [SECTION] Production, pings and seats
// [SECTION] Jets
// [SECTION] Transports and harvesters
// [SECTION] Repairs
// [SECTION] Formation picks
// [SECTION] The phase

#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "sim/group_move.h"
#include "sim/targets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <span>
#include <utility>

namespace bkn {

namespace {

// A seat has at most this many pings; a new one drops its oldest.
constexpr size_t kPingsPerSeat = 3;
// A factory takes no more than this many units in its queue.
constexpr size_t kQueueLimit = 9;

// ---------------------------------------------------------------------------
// [SECTION] Own units and standing orders
// ---------------------------------------------------------------------------

// Commands come from replays and peers: a seat that would index past the seat
// records, or a point that would carry NaN into goals and positions, drops the
// whole command.
bool commandIsSound(const Command& c) {
    return c.seat >= 0 && c.seat < kSeatCount && std::isfinite(c.point.x) && std::isfinite(c.point.y);
}

// The listed entities that are live and belong to the seat, in list order.
std::vector<Entity> commandOwnUnits(const Registry& registry, const Command& c) {
    std::vector<Entity> kept;
    kept.reserve(c.units.size());
    for (const Entity e : c.units) {
        if (!registry.valid(e)) continue;
        const Owner* owner = registry.tryGet<Owner>(e);
        if (owner && owner->seat == c.seat) kept.push_back(e);
    }
    return kept;
}

bool commandDropsStandingOrders(const Command& c) {
    switch (c.kind) {
    case CommandKind::Move:
    case CommandKind::AttackMove:
    case CommandKind::Attack:
    case CommandKind::Build:
    case CommandKind::Board:
    case CommandKind::Harvest:
    case CommandKind::Repair:
    case CommandKind::Rebase:
    case CommandKind::Entrain:
    case CommandKind::Guard:
    case CommandKind::Hold: return true;
    case CommandKind::Patrol: return c.queued == 0;  // a queued patrol adds to the route
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Moves and attacks
// ---------------------------------------------------------------------------

// The pick most common among the units (no pick is Block); the lower kind wins a tie.
FormationKind commandFormation(const Registry& registry, const std::vector<Entity>& units) {
    std::array<int32_t, 5> counts = {};
    for (const Entity e : units) {
        if (!registry.allOf<Unit>(e)) continue;
        const FormationPick* pick = registry.tryGet<FormationPick>(e);
        ++counts[pick && pick->kind < counts.size() ? pick->kind : 0];
    }
    size_t best = 0;
    for (size_t kind = 1; kind < counts.size(); ++kind)
        if (counts[kind] > counts[best]) best = kind;
    return static_cast<FormationKind>(best);
}

void commandMove(MatchWorld& w, const Command& c, const std::vector<Entity>& units) {
    Registry& r = w.registry;
    for (const Entity e : units) {
        r.remove<BoardOrder, EntrainOrder>(e);
        if (r.allOf<ProductionQueue>(e)) r.emplaceOrReplace<Rally>(e, c.point);
        if (Builder* b = r.tryGet<Builder>(e)) {
            b->site         = kNullEntity;
            b->repairTarget = kNullEntity;
            b->autoRepair   = 0;
            b->bridge       = -1;
        }
    }
    issueGroupMove(r, w.navGrid, units, c.point, c.kind == CommandKind::AttackMove, commandFormation(r, units));
}

// The builders among the units drop their work and take the bridge job.
void commandBridgeJob(MatchWorld& w, const Command& c, const std::vector<Entity>& units, bool wire) {
    Registry& r = w.registry;
    for (const Entity e : units) {
        Builder* b = r.tryGet<Builder>(e);
        if (!b) continue;
        if (!wire)
            r.view<Construction>().each([&](Entity, Construction& site) {
                if (site.builder == e) site.builder = kNullEntity;
            });
        b->site         = kNullEntity;
        b->repairTarget = kNullEntity;
        b->autoRepair   = 0;
        b->bridge       = c.bridge;
        b->wireBridge   = wire ? 1 : 0;
        r.remove<MoveOrder, Path, AttackOrder>(e);
    }
}

// Town buildings and bridges are attacked through their proxies; engineers
// ordered to attack a bridge wire it instead.
void commandAttack(MatchWorld& w, const Command& c, const std::vector<Entity>& units) {
    if (c.bridge >= 0) {
        orderAttack(w.registry, units, w.bridgeTargetFor(c.bridge));
        commandBridgeJob(w, c, units, true);
        return;
    }
    Entity target = c.target;
    if (c.city >= 0 && static_cast<size_t>(c.city) < w.townBuildings.size()) target = w.cityTargetFor(c.city);
    orderAttack(w.registry, units, target);
}

// ---------------------------------------------------------------------------
// [SECTION] Structures: placing, building and selling
// ---------------------------------------------------------------------------

// The rotation the structure is placed at, or -1 when it may not stand at the
// point. A requested turn needs the point on the grid snapped for that turn;
// shore structures and depots always leave the turn to the placement.
int32_t commandPlacementRotation(MatchWorld& w, const Command& c, const BuildingDef& def) {
    const int32_t lastTurn = def.FreeTurn ? 359 : 3;
    if (!def.Shore && !def.SupplyDepot && c.facing >= 1 && c.facing <= lastTurn) {
        const glm::vec2 snapped = w.snapStructurePosition(def, c.point, rotationToYaw(def, c.facing));
        if (snapped.x != c.point.x || snapped.y != c.point.y) return -1;
        return w.checkPlacement(c.seat, def, c.point, c.facing, false) ? c.facing : -1;
    }
    // canPlaceAt asks the same of the placement; the turn it found is the one built.
    return w.chooseRotation(c.seat, def, c.point, false);
}

void commandPlaceBuilding(MatchWorld& w, const Command& c) {
    if (!c.building) return;
    const BuildingDef& def  = *c.building;
    SeatState&         seat = w.seats[static_cast<size_t>(c.seat)];
    if (def.Cost <= 0 || def.Cost > seat.money) return;
    if (w.countBuilders(c.seat) < 1 || !w.mayBuildStructure(c.seat, def)) return;
    const int32_t rotation = commandPlacementRotation(w, c, def);
    if (rotation < 0) return;

    seat.addMoney(-static_cast<int64_t>(def.Cost));
    const Entity site    = w.createStructure(c.seat, def, c.point, false, rotation);
    // Only an idle builder is called away; busy ones find the site when they are done.
    const Entity builder = w.nearestBuilder(c.seat, c.point, true);
    if (w.registry.valid(builder)) w.assignBuilder(builder, site);
}

// The target is a live entity of the seat.
bool commandTargetIsOwn(const Registry& registry, const Command& c) {
    if (!registry.valid(c.target)) return false;
    const Owner* owner = registry.tryGet<Owner>(c.target);
    return owner && owner->seat == c.seat;
}

void commandBuild(MatchWorld& w, const Command& c, const std::vector<Entity>& units) {
    if (!commandTargetIsOwn(w.registry, c) || !w.registry.allOf<Construction>(c.target)) return;
    for (const Entity e : units)
        if (w.registry.allOf<Builder>(e)) w.assignBuilder(e, c.target);
}

// ---------------------------------------------------------------------------
// [SECTION] Production, pings and seats
// ---------------------------------------------------------------------------

// The seat may train the unit: its money, faction, Limit and mission lists allow it.
// A seat without a faction (its faction left the data) is not asked, as
// canPlayerBuild does not ask it either.
bool commandMayQueue(const MatchWorld& w, const Command& c, const UnitDef& unit) {
    const SeatState& seat = w.seats[static_cast<size_t>(c.seat)];
    if (unit.Cost > seat.money) return false;
    if (seat.faction && !unit.Faction.empty() &&
        std::find(unit.Faction.begin(), unit.Faction.end(), seat.faction) == unit.Faction.end())
        return false;
    if (unit.Limit >= 1 && w.countOfDef(c.seat, unit) >= unit.Limit) return false;
    if (unit.MissionOnly && !w.missionRuntime.restricted[static_cast<size_t>(c.seat)]) return false;
    return w.missionAllows(c.seat, unit.id);
}

// The seat's factory for the unit with the shortest queue; the first of equal ones.
void commandQueueUnit(MatchWorld& w, const Command& c) {
    if (!c.unit || !commandMayQueue(w, c, *c.unit)) return;
    const UnitDef&   unit = *c.unit;
    ProductionQueue* best = nullptr;
    w.registry.view<ProductionQueue, Owner>().each([&](Entity e, ProductionQueue& q, const Owner& o) {
        if (o.seat != c.seat || !w.factoryCanMake(e, unit)) return;
        // A jet needs a slot of its own beside those the queue already holds.
        if (unit.Jet && static_cast<int64_t>(w.freeJetSlots(e)) <= static_cast<int64_t>(q.queue.size())) return;
        if (!best || q.queue.size() < best->queue.size()) best = &q;
    });
    if (!best || best->queue.size() >= kQueueLimit) return;
    w.seats[static_cast<size_t>(c.seat)].addMoney(-static_cast<int64_t>(unit.Cost));
    best->queue.push_back(&unit);
}

// The first of the seat's queues that holds the unit loses its last occurrence
// of it, and the seat gets the Cost back.
void commandCancelUnit(MatchWorld& w, const Command& c) {
    if (!c.unit) return;
    w.registry.view<ProductionQueue, Owner>().findIf([&](Entity, ProductionQueue& q, const Owner& o) {
        if (o.seat != c.seat) return false;
        const auto found = std::find(q.queue.rbegin(), q.queue.rend(), c.unit);
        if (found == q.queue.rend()) return false;
        const bool inProduction = std::next(found) == q.queue.rend();
        q.queue.erase(std::next(found).base());
        if (inProduction) q.progress = 0.0f;
        w.seats[static_cast<size_t>(c.seat)].addMoney(c.unit->Cost);
        return true;
    });
}

void commandPing(MatchWorld& w, const Command& c) {
    if (c.ping < 0 || c.ping > 2) return;
    const auto ofSeat = [&](const Ping& p) { return p.seat == c.seat; };
    if (static_cast<size_t>(std::count_if(w.pings.begin(), w.pings.end(), ofSeat)) >= kPingsPerSeat)
        w.pings.erase(std::find_if(w.pings.begin(), w.pings.end(), ofSeat));  // oldest first
    w.pings.push_back({.seat = c.seat, .point = c.point, .kind = c.ping, .tick = w.tickCount});
    MatchEvent event;
    event.kind     = EventPing;
    event.position = glm::vec3(c.point.x, w.terrain.groundHeightAt(c.point.x, c.point.y), c.point.y);
    event.owner    = c.seat;
    event.value    = c.ping;
    w.events.push_back(event);
}

// ---------------------------------------------------------------------------
// [SECTION] Jets
// ---------------------------------------------------------------------------

// Jets in the air are homed to the new base at once and fly there; jets on the
// ground are given it to leave for, while it has a free slot.
void commandRebase(MatchWorld& w, const Command& c, const std::vector<Entity>& units) {
    Registry& r = w.registry;
    if (!w.isUsableJetBase(c.target, c.seat)) return;
    for (const Entity e : units) {
        Jet*        jet  = r.tryGet<Jet>(e);
        const Unit* unit = r.tryGet<Unit>(e);
        if (!jet || !unit || !unit->def || jet->home == c.target || !w.jetMayUseBase(*unit->def, c.target)) continue;
        r.remove<MoveOrder, AttackOrder, Path>(e);
        const bool aloft = jet->mode == JetAirborne || jet->mode == JetReturning || jet->mode == JetFinalApproach;
        if (!aloft) {
            if (w.freeJetSlots(c.target) >= 1) jet->rebaseTo = c.target;
        } else if (w.homeJet(e, c.target)) {
            jet->mode      = JetReturning;
            jet->step      = 0;
            jet->fuelTimer = -1.0f;
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Transports and harvesters
// ---------------------------------------------------------------------------

void commandBoard(MatchWorld& w, const Command& c, const std::vector<Entity>& units) {
    Registry& r = w.registry;
    if (!commandTargetIsOwn(r, c) || !r.allOf<Cargo>(c.target)) return;
    const Unit* carrier   = r.tryGet<Unit>(c.target);
    const bool  takesCars = carrier && carrier->def && carrier->def->VehicleCapacity > 0;
    for (const Entity e : units) {
        if (e == c.target) continue;
        const Unit* u = r.tryGet<Unit>(e);
        if (!u || !u->def) continue;
        const UnitDef& def       = *u->def;
        const bool     groundCar = !def.Infantry && !def.Air && !def.Naval && !def.Hover;
        if (!def.Infantry && !(groundCar && takesCars)) continue;
        r.remove<AttackOrder, MoveOrder, Path>(e);
        r.emplaceOrReplace<BoardOrder>(e, c.target);
    }
}

// Transports stop and unload where they stand; one afloat first makes for the shore.
void commandUnload(MatchWorld& w, const std::vector<Entity>& units) {
    Registry& r = w.registry;
    for (const Entity e : units) {
        Cargo* cargo = r.tryGet<Cargo>(e);
        if (!cargo || cargo->items.empty()) continue;
        cargo->unload = true;
        const Unit* u = r.tryGet<Unit>(e);
        if (!u || !u->swimming) {
            r.remove<MoveOrder, Path>(e);
        } else if (const Transform* t = r.tryGet<Transform>(e); t && !r.allOf<MoveOrder>(e)) {
            const glm::vec2 shore = w.navGrid.nearestPassable({t->x, t->z}, MoveGround);
            issueGroupMove(r, w.navGrid, std::span<const Entity>(&e, 1), shore, false, FormationKind::Block);
        }
    }
}

void commandHarvest(MatchWorld& w, const Command& c, const std::vector<Entity>& units) {
    Registry& r = w.registry;
    if (!r.valid(c.target) || !r.allOf<SupplyPile>(c.target)) return;
    for (const Entity e : units) {
        Harvester* h = r.tryGet<Harvester>(e);
        if (!h) continue;
        h->pile  = c.target;
        h->timer = 0.0f;
        r.remove<MoveOrder, AttackOrder, Path>(e);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Repairs
// ---------------------------------------------------------------------------

// Where units wait to be served: beside the structure, on the side and at the
// distance its kind of service needs, on ground (or water) they can reach.
glm::vec2 repairServicePoint(const MatchWorld& w, const Transform& t, const BuildingDef& def, bool deepPatient) {
    const glm::vec2 centre(t.x, t.z);
    glm::vec2       point     = centre + rotateByYaw({def.Size.x * 0.5f + 5.0f, 0.0f}, t.yaw);
    MoveClass       moveClass = MoveGround;
    switch (def.Repairs) {
    case RepairsHelicopters: {
        const glm::vec3 pad = defOffsetPoint(t, def);
        return {pad.x, pad.z};  // helicopters fly onto the pad itself
    }
    case RepairsInfantry: point = centre + rotateByYaw({0.0f, def.Size.y * 0.5f + 4.0f}, t.yaw); break;
    case RepairsBoats:
    case RepairsShips:
        point     = centre + rotateByYaw({0.0f, def.Size.y * 0.5f + 6.0f}, t.yaw);
        moveClass = deepPatient ? MoveDeepShip : MoveShip;
        break;
    default: break;
    }
    return w.navGrid.nearestPassable(point, moveClass);
}

// Builders build an unfinished structure or repair a damaged one; units it
// serves go to its service point together.
void commandRepair(MatchWorld& w, const Command& c, const std::vector<Entity>& units) {
    if (c.bridge >= 0) {
        commandBridgeJob(w, c, units, false);
        return;
    }
    Registry& r = w.registry;
    if (!commandTargetIsOwn(r, c) || !r.allOf<Building>(c.target)) return;
    const BuildingDef* def = r.get<Building>(c.target).def;
    if (!def || !r.allOf<Transform>(c.target)) return;

    const bool          unfinished = r.allOf<Construction>(c.target);
    std::vector<Entity> patients;
    bool                deepPatient = false;
    for (const Entity e : units) {
        if (r.allOf<Builder>(e)) {
            if (unfinished) {
                w.assignBuilder(e, c.target);
            } else if (w.isRepairCandidate(c.target, c.seat)) {
                r.view<Construction>().each([&](Entity, Construction& site) {
                    if (site.builder == e) site.builder = kNullEntity;
                });
                Builder& b     = r.get<Builder>(e);
                b.site         = kNullEntity;
                b.repairTarget = c.target;
                b.autoRepair   = 0;
                r.remove<MoveOrder, Path, AttackOrder>(e);
            }
            continue;
        }
        const Unit* u = r.tryGet<Unit>(e);
        if (unfinished || !u || !u->def || u->def->Jet || !def->servesUnit(*u->def)) continue;
        patients.push_back(e);
        deepPatient = deepPatient || u->def->deepWater;
    }
    if (patients.empty()) return;
    for (const Entity e : patients) r.remove<BoardOrder>(e);
    const glm::vec2 point = repairServicePoint(w, r.get<Transform>(c.target), *def, deepPatient);
    issueGroupMove(r, w.navGrid, patients, point, false, FormationKind::Block);
}

// ---------------------------------------------------------------------------
// [SECTION] Formation picks
// ---------------------------------------------------------------------------

// Ground units take the seat's standing train whose boarding point lies nearest the point.
void commandEntrain(MatchWorld& w, const Command& c, const std::vector<Entity>& units) {
    int32_t chosen = -1;
    float   best   = 0.0f;
    for (size_t i = 0; i < w.trains.size(); ++i) {
        const Train& train = w.trains[i];
        if (train.owner != c.seat || train.state != 1) continue;
        const glm::vec3 p  = w.pointBesideTrain(train, train.position);
        const float     dx = p.x - c.point.x, dz = p.z - c.point.y;
        const float     d  = dx * dx + dz * dz;
        if (chosen < 0 || d < best) {
            chosen = static_cast<int32_t>(i);
            best   = d;
        }
    }
    if (chosen < 0) return;
    Registry& r = w.registry;
    for (const Entity e : units) {
        const Unit* unit = r.tryGet<Unit>(e);
        if (!unit || !unit->def || unit->def->Air || unit->def->Naval) continue;
        r.remove<AttackOrder, MoveOrder, Path, BoardOrder>(e);
        r.emplaceOrReplace<EntrainOrder>(e, EntrainOrder{.train = chosen, .ticks = 0});
    }
}

void commandPickFormation(MatchWorld& w, const Command& c, const std::vector<Entity>& units) {
    if (c.formation < 0 || c.formation > 4) return;
    for (const Entity e : units) {
        if (!w.registry.allOf<Unit>(e)) continue;
        if (c.formation == 0)
            w.registry.remove<FormationPick>(e);  // Block is the pick of a unit without one
        else
            w.registry.emplaceOrReplace<FormationPick>(e, static_cast<uint8_t>(c.formation));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] The phase
// ---------------------------------------------------------------------------

void executeCommand(MatchWorld& w, const Command& c) {
    if (!commandIsSound(c)) return;
    const std::vector<Entity> units = commandOwnUnits(w.registry, c);
    if (commandDropsStandingOrders(c))
        for (const Entity e : units) w.registry.remove<GuardOrder, PatrolOrder, HoldOrder, FaceOnArrival, RouteWait>(e);

    // A kind outside the list does nothing.
    switch (c.kind) {
    case CommandKind::Move:
    case CommandKind::AttackMove: commandMove(w, c, units); break;
    case CommandKind::Attack: commandAttack(w, c, units); break;
    case CommandKind::PlaceBuilding: commandPlaceBuilding(w, c); break;
    case CommandKind::QueueUnit: commandQueueUnit(w, c); break;
    case CommandKind::CancelUnit: commandCancelUnit(w, c); break;
    case CommandKind::Build: commandBuild(w, c, units); break;
    case CommandKind::Board: commandBoard(w, c, units); break;
    case CommandKind::Unload: commandUnload(w, units); break;
    case CommandKind::Harvest: commandHarvest(w, c, units); break;
    case CommandKind::Repair: commandRepair(w, c, units); break;
    case CommandKind::FireSuperweapon: w.fireSuperweapon(c.seat, c.target, c.point); break;
    case CommandKind::Sell: w.sellStructure(c.seat, c.target); break;
    case CommandKind::Rebase: commandRebase(w, c, units); break;
    case CommandKind::Ping: commandPing(w, c); break;
    case CommandKind::Leave: w.leavingSeats.push_back(c.seat); break;
    case CommandKind::Entrain: commandEntrain(w, c, units); break;
    case CommandKind::Formation: commandPickFormation(w, c, units); break;
    case CommandKind::Guard:
    case CommandKind::Patrol:
    case CommandKind::Hold: w.applyStandingOrderCommand(c, units); break;
    default: break;
    }
}

}  // namespace

void MatchWorld::executeCommands() {
    // Taken out first: nothing a command does may move the list under it.
    const std::vector<Command> commands = std::exchange(pendingCommands, {});
    for (const Command& c : commands) executeCommand(*this, c);
}

}  // namespace bkn
