// The commands phase: every pending command, in order. A command that fails a
// check does nothing (or only the part whose checks passed), silently.
//
// [SECTION] Own units and standing orders
// [SECTION] Moves and attacks
// [SECTION] Production, pings and seats
// [SECTION] Formation picks
// [SECTION] The phase

#include "sim/match_world.h"

#include "data/unit_def.h"
#include "sim/group_move.h"
#include "sim/targets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

namespace bkn {

namespace {

// A seat has at most this many pings; a new one drops its oldest.
constexpr size_t kPingsPerSeat = 3;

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

void commandAttack(MatchWorld& w, const Command& c, const std::vector<Entity>& units) {
    // Town buildings and bridges are attacked through proxy entities, which are
    // not made yet: such an order stops at the standing orders.
    if (c.bridge >= 0) return;
    if (c.city >= 0 && static_cast<size_t>(c.city) < w.townBuildings.size()) return;
    orderAttack(w.registry, units, c.target);
}

// ---------------------------------------------------------------------------
// [SECTION] Production, pings and seats
// ---------------------------------------------------------------------------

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
// [SECTION] Formation picks
// ---------------------------------------------------------------------------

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
        for (const Entity e : units) w.registry.remove<GuardOrder, PatrolOrder, HoldOrder, FaceOnArrival>(e);

    // The other kinds order systems that are not built yet.
    switch (c.kind) {
    case CommandKind::Move:
    case CommandKind::AttackMove: commandMove(w, c, units); break;
    case CommandKind::Attack: commandAttack(w, c, units); break;
    case CommandKind::CancelUnit: commandCancelUnit(w, c); break;
    case CommandKind::Ping: commandPing(w, c); break;
    case CommandKind::Leave: w.leavingSeats.push_back(c.seat); break;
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
