// The actions that give orders or change the world in bulk: structures placed
// in rings, group orders, attack and production, computer players, trains,
// barrages, bridges, superweapons and supplies.
//
// [SECTION] Helpers
// [SECTION] Structures
// [SECTION] Group orders, attack and production
// [SECTION] Computer players
// [SECTION] Trains
// [SECTION] Barrages
// [SECTION] Bridges, superweapons and supplies

#include "base/det_math.h"
#include "base/ini.h"
#include "base/numbers.h"
#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------

namespace {

// The action's area, or null for an index outside the mission's areas.
const MissionArea* ordersArea(const MatchWorld& world, int32_t area) {
    // Null also when the match has no mission, so callers need only one test before they use the
    // area.
    const MissionDef* mission = world.missionRuntime.mission;
    return mission != nullptr ? missionArea(*mission, area) : nullptr;
}

// Registry views walk entities in storage order; sorting by the entity's bits gives commands a
// unit order that does not depend on it.
bool ordersByEntityId(Entity a, Entity b) { return entityBits(a) < entityBits(b); }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Structures
// ---------------------------------------------------------------------------

namespace {

constexpr float kShoreSearchReach = 120.0f;  // m past the area: shore structures need a shoreline
constexpr float kLandSearchReach  = 60.0f;   // m past the area for everything else
constexpr float kRingStep         = 2.0f;    // m between rings, and the arc between candidates
constexpr float kSearchPastCorner = 10.0f;   // m past the farthest map corner: further rings meet no map

}  // namespace

// Searches outward from the area's centre in rings and builds on the first candidate for which
// chooseRotation finds a rotation, so one action makes at most one structure. When no candidate
// fits, nothing is built and the action ends silently.
void placeMissionStructure(MatchWorld& world, const MissionAction& action, bool complete) {
    const MissionArea* area = ordersArea(world, action.area);
    if (area == nullptr || action.building == nullptr || !seatInRange(action.player)) return;
    if (!world.missionMayCreate()) return;
    const BuildingDef& def   = *action.building;
    const float        reach = area->radius + (def.Shore ? kShoreSearchReach : kLandSearchReach);
    // The negated comparison also turns away a NaN radius, which would pass a plain "reach < 0"
    // test. A slightly negative radius still searches: -10 gives a land structure a reach of 50 m.
    if (!(reach >= 0.0f)) return;  // not even the centre is within it

    // A file's area may lie far off the map or be wider than it: the search
    // starts from the nearest map point and ends once a ring clears every corner.
    const Terrain&  ground = world.terrain;
    const glm::vec2 centre = ground.clampToMap(area->centreX, area->centreZ, 0.0f);
    const float     w      = static_cast<float>(ground.width) * ground.cellSize;
    const float     d      = static_cast<float>(ground.depth) * ground.cellSize;
    // On each axis the distance to the farther edge; together they reach the farthest corner. On a
    // 256 m square map with the centre at (60, 60) both are 196, the corner is about 277 m away
    // and the limit there is 287 m. A land structure's area of radius 40 stops earlier, at 100 m,
    // which is 50 rings.
    const float     farX   = std::max(centre.x, w - centre.x);
    const float     farZ   = std::max(centre.y, d - centre.y);
    const float     limit  = std::min(reach, std::sqrt(farX * farX + farZ * farZ) + kSearchPastCorner);
    // Whole steps: a float radius stops growing once it is large enough.
    const int32_t rings = truncateToInt(limit / kRingStep);

    // Ring 0 is the centre itself, and the last ring is included, so a limit below one step still
    // tries the centre.
    for (int32_t k = 0; k <= rings; ++k) {
        const float r = kRingStep * static_cast<float>(k);
        // The centre once; on a ring, candidates 2 m of arc apart.
        const float step = k == 0 ? 7.0f : kRingStep / r;
        // The step is an angle: 2 m of arc on radius r is 2 / r radians. Ring 1 thus steps by 1
        // radian and tries seven candidates, ring 3 by a third and tries nineteen. For the centre
        // the step of 7 exceeds a full turn, so the loop ends after one candidate and nothing is
        // divided by zero.
        for (int32_t i = 0;; ++i) {
            const float a = static_cast<float>(i) * step;
            if (!(a < kTwoPi)) break;
            const glm::vec2 candidate(centre.x + r * detCos(a), centre.y + r * detSin(a));
            // Off the map the edge test fails whatever the snap: no need to ask.
            if (candidate.x < 0.0f || candidate.x > w || candidate.y < 0.0f || candidate.y > d) continue;
            const glm::vec2 snapped = world.snapStructurePosition(def, candidate, 0.0f);
            // A negative rotation means that no rotation fits here. The true argument skips the
            // territory rule, so a mission may build away from the seat's own base.
            if (world.chooseRotation(action.player, def, snapped, true, nullptr) < 0) continue;
            const Entity site = world.createStructure(action.player, def, snapped, complete, -1);
            // The tag is optional: an action without a valid one leaves the structure untagged.
            if (missionTagOrNone(world.missionRuntime.mission, action.tag) >= 0) world.tagUnit(site, action.tag);
            // A finished structure changes the seat's power at once, while a site needs someone to
            // build it.
            if (complete) {
                world.updatePower();
            } else {
                // Busy builders count too, since idleOnly is false. With no builder at all the
                // site stays unassigned.
                const Entity builder = world.nearestBuilder(action.player, snapped, false);
                if (builder != kNullEntity) world.assignBuilder(builder, site);
            }
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Group orders, attack and production
// ---------------------------------------------------------------------------

void MatchWorld::orderTaggedGroup(const MissionAction& action, CommandKind kind, bool queued) {
    // Turns a tag into commands: finds the living units that carry it, splits them by owner and
    // appends one command for each seat that has some. Nothing moves here; the units act when
    // executeCommands works through pendingCommands.
    if (action.tag < 0) return;
    // Hold and Escort name no area: their point is (0, 0).
    const glm::vec2 point = missionRuntime.mission ? missionAreaPoint(*missionRuntime.mission, action.area)
                                                   : glm::vec2(0.0f);

    Entity target = kNullEntity;
    if (action.kind == ActionKind::Escort) {
        if (action.escortTag < 0) return;
        // Among the living carriers of the escort tag the one with the lowest entity bits is
        // chosen, so the choice does not hang on the order of the walk.
        registry.view<ScriptTag>().each([&](Entity e, const ScriptTag& t) {
            if (t.tag != action.escortTag || !isAlive(e)) return;
            if (target == kNullEntity || ordersByEntityId(e, target)) target = e;
        });
        if (target == kNullEntity) return;  // the escorted are gone
    }

    // A command belongs to one seat, but units of several seats may carry the same tag, so they
    // are gathered in one list per seat.
    std::array<std::vector<Entity>, kSeatCount> groups;
    registry.view<ScriptTag, Unit, Owner>().each([&](Entity e, const ScriptTag& t, const Unit&, const Owner& owner) {
        // The seat test comes before the index below: an owner outside 0..7 would reach past the
        // array.
        if (t.tag != action.tag || !seatInRange(owner.seat) || !isAlive(e)) return;
        groups[static_cast<size_t>(owner.seat)].push_back(e);
    });
    for (int32_t seat = 0; seat < kSeatCount; ++seat) {
        std::vector<Entity>& units = groups[static_cast<size_t>(seat)];
        if (units.empty()) continue;
        std::sort(units.begin(), units.end(), ordersByEntityId);
        Command c = missionCommand(kind, seat);
        // The list is moved out, so units is not to be read after this line.
        c.units   = std::move(units);
        c.point   = point;
        c.target  = target;
        c.queued  = queued ? 1 : 0;
        pendingCommands.push_back(std::move(c));
    }
}

// Sends the seat's whole fighting force, tagged or not, to the action's area with a single
// attack-move command.
void MatchWorld::missionAttack(const MissionAction& action) {
    if (!seatInRange(action.player) || missionRuntime.mission == nullptr) return;
    std::vector<Entity> units;
    registry.view<Unit, Owner>().each([&](Entity e, const Unit& u, const Owner& owner) {
        if (owner.seat != action.player || !isAlive(e)) return;
        // Harvesters, builders and units held in place stay home.
        if ((u.def && u.def->HarvestLoad > 0) || registry.anyOf<Builder, Immobile>(e)) return;
        units.push_back(e);
    });
    // A seat with nothing but harvesters, builders and immobile units gets no command.
    if (units.empty()) return;
    std::sort(units.begin(), units.end(), ordersByEntityId);
    Command c = missionCommand(CommandKind::AttackMove, action.player);
    c.units   = std::move(units);
    c.point   = missionAreaPoint(*missionRuntime.mission, action.area);
    pendingCommands.push_back(std::move(c));
}

// Spreads the units over the seat's able factories one by one, then records what to do with them
// once finished. applyProduceOrders later matches finished units to that record.
void MatchWorld::missionProduce(const MissionAction& action) {
    if (action.unit == nullptr || action.count < 1 || !seatInRange(action.player)) return;
    const UnitDef& unit   = *action.unit;
    const int32_t  repeat = missionBatch(action.count);
    int32_t        queued = 0;
    for (; queued < repeat; ++queued) {
        // The shortest queue is sought afresh for each unit, because the last push changed the
        // lengths. With queues of 0 and 2 and three units to add, the first two go to the empty
        // queue; the third meets a tie at 2 and goes to the factory the view visits first.
        ProductionQueue* best = nullptr;
        registry.view<ProductionQueue, Owner>().each([&](Entity e, ProductionQueue& q, const Owner& owner) {
            if (owner.seat != action.player || registry.allOf<Construction>(e) || !factoryCanMake(e, unit)) return;
            if (best == nullptr || q.queue.size() < best->queue.size()) best = &q;
        });
        // No finished factory of the seat can make the unit, and another turn of the loop would
        // find none either.
        if (best == nullptr) break;
        best->queue.push_back(&unit);
    }
    const int32_t tag  = missionTagOrNone(missionRuntime.mission, action.tag);
    const int32_t area = ordersArea(*this, action.area) ? action.area : -1;
    // Units with neither a tag to receive nor an area to attack need no follow-up, so no order is
    // kept for them.
    if (queued == 0 || (tag < 0 && area < 0)) return;
    // The order waits for the number really queued, not the number asked for; otherwise it would
    // go on claiming later units of the same type.
    missionRuntime.produceOrders.push_back(
        ProduceOrder{.player = action.player, .unit = &unit, .tag = tag, .attackArea = area, .remaining = queued});
}

// ---------------------------------------------------------------------------
// [SECTION] Computer players
// ---------------------------------------------------------------------------

const DifficultyDef* findDifficultyOrDefault(const Rules& rules, std::string_view id) {
    // Three passes in falling preference: the id in any letter case, then the first entry marked
    // Default, then the first entry of any kind.
    for (const DifficultyDef* d : rules.difficultyOrder)
        if (d != nullptr && equalsNoCase(d->id, id)) return d;
    for (const DifficultyDef* d : rules.difficultyOrder)
        if (d != nullptr && d->Default) return d;
    for (const DifficultyDef* d : rules.difficultyOrder)
        if (d != nullptr) return d;
    // Reached only when the list is empty or holds nothing but null entries; callers must allow
    // for it.
    return nullptr;
}

void startMissionAI(MatchWorld& world, const MissionAction& action) {
    // A computer player of no seat would run a seat that does not exist.
    if (!seatInRange(action.player) || world.findAiState(action.player) != nullptr) return;
    // The action's text names the difficulty; an unknown or misspelt name falls back rather than
    // stopping the computer player.
    const DifficultyDef* difficulty = findDifficultyOrDefault(world.rules, action.text);
    // Adding an element may move the whole vector, so pointers obtained from findAiState before
    // this call must not be used after it.
    world.computerPlayers.emplace_back(action.player, 0.0f, aiSeedForSeat(world.missionRuntime.seed, action.player),
                                       difficulty ? difficulty->id : std::string(), std::string());
}

// ---------------------------------------------------------------------------
// [SECTION] Trains
// ---------------------------------------------------------------------------

void sendMissionTrain(MatchWorld& world, const MissionAction& action) {
    const MissionDef* mission = world.missionRuntime.mission;
    if (mission == nullptr) return;
    // Cargo without a unit carries no tag, as there would be nobody to count.
    const int32_t tag = action.unit ? missionTagOrNone(world.missionRuntime.mission, action.tag) : -1;
    std::vector<TrainPassenger> cargo(static_cast<size_t>(missionBatch(action.amount)),
                                      TrainPassenger{action.unit, action.unit ? action.unit->MaxHealth : 0.0f, tag});
    // Counted before the cargo is moved into spawnTrain, after which its size could no longer be
    // relied on.
    world.addTagCount(tag, static_cast<int32_t>(cargo.size()));
    const glm::vec2 to   = missionAreaPoint(*mission, action.area);
    // Without a departure area, the destination serves as both points.
    const glm::vec2 from = action.fromArea >= 0 ? missionAreaPoint(*mission, action.fromArea) : to;
    // With 0 as its first argument std::max also returns 0 for a NaN standing time.
    world.spawnTrain(action.player, from, to, std::max(action.count, 0), std::max(0.0f, action.seconds),
                     std::move(cargo));
}

// ---------------------------------------------------------------------------
// [SECTION] Barrages
// ---------------------------------------------------------------------------

namespace {

constexpr float kRoundRise      = 40.0f;  // m above the ground where a round starts
constexpr float kRoundAimMargin = 2.0f;   // m inside the map's edge
constexpr float kRoundMinFlight = 2.0f;   // s
constexpr float kRoundMaxFlight = 9.0f;   // s
constexpr float kRoundArc       = 0.22f;  // apex height per metre of flight

}  // namespace

// Only schedules the rounds: each gets its aim point and due time now, and fireDueBarrageRounds
// launches it once the mission clock gets there.
void queueBarrage(MatchWorld& world, const MissionAction& action) {
    MissionRuntime&   rt      = world.missionRuntime;
    const MissionDef* mission = rt.mission;
    if (mission == nullptr || !seatInRange(action.player)) return;
    const glm::vec2 origin = action.fromArea >= 0 ? missionAreaPoint(*mission, action.fromArea)
                                                  : world.starts[static_cast<size_t>(action.player)];
    // Counting in unsigned arithmetic lets the number wrap round, where signed overflow would be
    // undefined.
    rt.barrageCount = static_cast<int32_t>(static_cast<uint32_t>(rt.barrageCount) + 1u);

    const MissionArea* area   = ordersArea(world, action.area);
    const glm::vec2    point  = missionAreaPoint(*mission, action.area);
    const float        radius = area ? area->radius : 0.0f;
    const int32_t      rounds = missionBatch(action.count);
    // A span that is no finite length lets every round fall at once.
    const float over = std::isfinite(action.seconds) && action.seconds > 0.0f ? action.seconds : 0.0f;
    // The first round is due at once and the last after the full span: five rounds over 8 s have
    // four gaps and fall at 0, 2, 4, 6 and 8 s. The lower bound of 1 keeps a single round from
    // dividing by zero.
    const float gaps = static_cast<float>(std::max(rounds - 1, 1));
    // The scatter is a hash of the barrage's number and the round's index, so the same barrage
    // always falls alike and no random generator's state is used up.
    const uint32_t salt = static_cast<uint32_t>(rt.barrageCount) * 0x9E3779B1u;
    for (int32_t i = 0; i < rounds; ++i) {
        uint32_t h = salt ^ (static_cast<uint32_t>(i) * 0x85EBCA77u);
        h ^= h >> 15;
        h *= 0x85EBCA77u;
        h ^= h >> 13;
        // The low 16 bits choose the direction, the high 16 bits the distance, so the two come
        // from separate parts of the hash.
        const float angle  = static_cast<float>(h & 0xFFFFu) / 65535.0f * kTwoPi;
        // The square root spreads the rounds evenly over the disc; a plain fraction would crowd
        // them at the centre. A fraction of 0.25 lands at half the radius.
        const float spread = radius * std::sqrt(static_cast<float>(h >> 16) / 65535.0f);
        rt.barrageRounds.push_back(BarrageRound{.dueAt   = rt.clock + static_cast<float>(i) * over / gaps,
                                                .originX = origin.x,
                                                .originZ = origin.y,
                                                .aimX    = point.x + spread * detCos(angle),
                                                .aimZ    = point.y + spread * detSin(angle),
                                                .weapon  = action.weapon,
                                                .owner   = action.player});
    }
}

// Launches the due rounds and closes up the rest in place, keeping their order. Of three rounds
// with only the second due, the third moves into its slot and the list shrinks to two.
void MatchWorld::fireDueBarrageRounds() {
    std::vector<BarrageRound>& rounds = missionRuntime.barrageRounds;
    size_t                     kept   = 0;
    for (size_t i = 0; i < rounds.size(); ++i) {
        const BarrageRound round = rounds[i];
        // A full registry leaves due rounds waiting for room.
        if (round.dueAt > missionRuntime.clock || !missionMayCreate()) {
            // kept never runs ahead of i, so this overwrites only entries already read.
            rounds[kept++] = round;
            continue;
        }
        // An origin of no number starts at the nearest map point.
        glm::vec2 from(round.originX, round.originZ);
        if (!std::isfinite(from.x) || !std::isfinite(from.y)) from = terrain.clampToMap(from.x, from.y, 0.0f);
        const glm::vec3 start(from.x, terrain.heightAt(from.x, from.y) + kRoundRise, from.y);
        // Scatter can carry an aim point past the map's edge, so it is pulled back inside before
        // the ground height is read.
        const glm::vec2 aim2 = terrain.clampToMap(round.aimX, round.aimZ, kRoundAimMargin);
        const glm::vec3 aim(aim2.x, terrain.heightAt(aim2.x, aim2.y), aim2.y);
        const float     distance = glm::distance(start, aim);
        // A round without a weapon flies at 1 m/s, which the clamp below turns into the longest
        // flight for any distance above 9 m.
        const float     speed    = round.weapon ? round.weapon->flightSpeed() : 1.0f;

        Projectile p;
        p.pos = p.prevPos = p.origin = start;
        p.aim                        = aim;
        // At 25 m/s a 100 m flight takes 4 s and rises 22 m; at 100 m/s it would take 1 s and is
        // held to 2 s.
        p.flightTime                 = std::clamp(distance / speed, kRoundMinFlight, kRoundMaxFlight);
        p.arcHeight                  = kRoundArc * distance;
        p.weapon                     = round.weapon;
        p.owner                      = round.owner;
        // Every round launched adds an entity, which is why the room in the registry is tested
        // anew for each round above.
        registry.emplace<Projectile>(registry.create(), p);
    }
    rounds.resize(kept);
}

// ---------------------------------------------------------------------------
// [SECTION] Bridges, superweapons and supplies
// ---------------------------------------------------------------------------

void changeMissionBridges(MatchWorld& world, const MissionAction& action, bool blow) {
    const MissionArea* area  = ordersArea(world, action.area);
    BridgeState*       state = world.registry.ctx().find<BridgeState>();
    if (area == nullptr || state == nullptr) return;
    for (size_t i = 0; i < state->bridges.size(); ++i) {
        Bridge&         bridge = state->bridges[i];
        // A bridge belongs to the area when its deck's middle lies inside; one that merely reaches
        // into the area is left alone.
        const glm::vec2 middle = midPoint(bridge.deck);
        // Blowing passes over bridges already down, and reopening passes over those still
        // standing.
        if (bridge.down != !blow || !area->contains(middle.x, middle.y)) continue;
        if (blow) {
            // The down flag is not changed here; the bridge's index goes on a list in the bridge
            // state instead.
            bridge.hitPoints = 0.0f;
            state->fallen.push_back(static_cast<int32_t>(i));
        } else {
            state->reopened.push_back(static_cast<int32_t>(i));
        }
    }
}

void launchMissionSuperweapons(MatchWorld& world, const MissionAction& action) {
    if (!seatInRange(action.player) || world.missionRuntime.mission == nullptr) return;
    // The charged sites are gathered first, because firing creates entities and should not do so
    // while the view is being walked.
    std::vector<Entity> sites;
    world.registry.view<Building, Owner>().each([&](Entity e, const Building& b, const Owner& owner) {
        if (owner.seat == action.player && b.def && b.def->Superweapon && world.isSuperweaponCharged(e))
            sites.push_back(e);
    });
    const glm::vec2 target = missionAreaPoint(*world.missionRuntime.mission, action.area);
    for (const Entity site : sites) {
        // A full registry keeps the charge for later.
        if (!world.missionMayCreate()) return;
        world.fireSuperweapon(action.player, site, target);
    }
}

// Empties the piles inside the area, but their entities remain in the registry with an amount of
// 0.
void drainMissionSupplies(MatchWorld& world, const MissionAction& action) {
    const MissionArea* area = ordersArea(world, action.area);
    if (area == nullptr) return;
    world.registry.view<Transform, SupplyPile>().each([&](Entity, const Transform& t, SupplyPile& pile) {
        if (area->contains(t.x, t.z)) pile.amount = 0;
    });
}

}  // namespace bkn
