// Sea landings: when no ground route leads to the enemy, a hovering vehicle
// carrier takes the free army across the water, lands it on the enemy's shore
// and sends it on as an attack wave. One step per army check.
//
// [SECTION] Starting a landing
// [SECTION] Loading, crossing and landing
// [SECTION] Ending a landing

#include "sim/ai/computer_player.h"

#include "base/det_math.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

namespace sea_landing {

// A carrier farther from home than this is out at work.
constexpr float    kCarrierHomeRadius = 200.0f;
constexpr float    kRingStep          = 8.0f;
constexpr float    kRingSpacing       = 20.0f;    // metres between candidates on a ring
constexpr float    kQuarterTurn       = 1.5708f;  // candidates stay on the near side of the enemy start
constexpr float    kShoreWater        = 20.0f;
constexpr float    kDefenceMargin     = 15.0f;
constexpr uint64_t kRetryAfterNoPoint = 3600;
constexpr uint64_t kLoadingTicks      = 1800;
// Loading waits for stragglers only while this much of its time is left.
constexpr uint64_t kLoadingSlack      = 600;
constexpr float    kArrivedRadius     = 18.0f;
constexpr uint64_t kLandingTicks      = 450;
constexpr float    kLandedRadius      = 40.0f;
constexpr uint64_t kRetryAfterLanding = 600;

bool holdsCargo(const Registry& registry, Entity carrier) {
    const Cargo* cargo = registry.tryGet<Cargo>(carrier);
    return cargo != nullptr && !cargo->items.empty();
}

void orderMove(MatchWorld& world, int32_t seat, std::vector<Entity> units, glm::vec2 point) {
    if (units.empty()) return;
    Command command;
    command.kind  = CommandKind::Move;
    command.seat  = seat;
    command.units = std::move(units);
    command.point = point;
    world.pendingCommands.push_back(std::move(command));
}

// A landing point near the enemy start: on ground, beside ship water, out of
// reach of the known ground-firing structures and with a ground route to the
// start. Rings from the enemy start outward, each swept from the line toward
// the own start to either side.
bool findLandingPoint(MatchWorld& world, const Perception& perception, glm::vec2 ownStart, glm::vec2 enemyStart,
                      glm::vec2& found) {
    const glm::vec2 toOwn    = ownStart - enemyStart + glm::vec2(0.001f);
    const glm::vec2 d        = toOwn / glm::length(toOwn);
    const float     distance = glm::length(ownStart - enemyStart);
    const auto      takes    = [&](glm::vec2 candidate) {
        if (world.navGrid.isBlocked(world.navGrid.cellOf(candidate), MoveGround)) return false;
        for (const KnownStructure& known : perception.knownStructures) {
            const WeaponDef* w = known.def ? known.def->Weapon : nullptr;
            if (!hitsGroundUnits(w)) continue;
            if (glm::length(glm::vec2(known.x, known.z) - candidate) <= w->Range + kDefenceMargin) return false;
        }
        if (!world.hasShipWaterNear(candidate, kShoreWater)) return false;
        return world.navGrid.canReach(candidate, enemyStart, 30.0f, MoveGround);
    };
    // Starts may come from a mission's word: no ring reaches past the map, where
    // every cell counts as blocked, however far apart the starts lie.
    const float mapWidth  = static_cast<float>(world.terrain.width) * world.terrain.cellSize;
    const float mapDepth  = static_cast<float>(world.terrain.depth) * world.terrain.cellSize;
    const float reach     = std::min(0.5f * distance, std::sqrt(mapWidth * mapWidth + mapDepth * mapDepth));
    const float first     = 60.0f * world.rules.game.RangeScale;
    for (int32_t ring = 0;; ++ring) {
        const float r = first + kRingStep * static_cast<float>(ring);
        if (!(r < reach)) return false;
        const float step = kRingSpacing / r;
        for (int32_t k = 0;; ++k) {
            const float a = step * static_cast<float>(k);
            if (a > kQuarterTurn) break;
            for (const float sign : {1.0f, -1.0f}) {
                if (k == 0 && sign < 0.0f) continue;
                const float     c         = detCos(a * sign);
                const float     s         = detSin(a * sign);
                const glm::vec2 turned    = {d.x * c - d.y * s, d.x * s + d.y * c};
                const glm::vec2 candidate = enemyStart + turned * r;
                if (!takes(candidate)) continue;
                found = candidate;
                return true;
            }
        }
    }
}

}  // namespace sea_landing

// ---------------------------------------------------------------------------
// [SECTION] Starting a landing
// ---------------------------------------------------------------------------

namespace sea_landing {

// Picks the carrier, the landing point and the units to take, and sends them
// aboard; nothing when the carrier would leave less than half loaded.
void startLanding(ArmyState& army, AiContext& context, const Perception& perception) {
    MatchWorld&    world    = context.world;
    Registry&      registry = world.registry;
    LandingOp&     landing  = army.landing;
    const uint64_t now      = world.tickCount;
    if (now < landing.nextAttempt || now < army.firstWaveTick || !seatInRange(context.enemy)) return;
    if (!army.enemyAcrossWater(context)) return;
    const glm::vec2 ownStart   = world.starts[static_cast<size_t>(context.seat)];
    const glm::vec2 enemyStart = world.starts[static_cast<size_t>(context.enemy)];

    Entity carrier = kNullEntity;
    registry.view<Unit, Owner>().each([&](Entity entity, const Unit& unit, const Owner& owner) {
        if (owner.seat != context.seat || unit.def == nullptr) return;
        if (!unit.def->Hover || unit.def->VehicleCapacity <= 0 || army.isUnitAssigned(entity)) return;
        if (!(glm::length(positionOf(world, entity) - ownStart) <= kCarrierHomeRadius)) return;
        carrier = entity;  // the last one in view order
    });
    if (carrier == kNullEntity) return;

    glm::vec2 landingPoint(0.0f);
    if (!findLandingPoint(world, perception, ownStart, enemyStart, landingPoint)) {
        landing.nextAttempt = now + kRetryAfterNoPoint;
        return;
    }

    std::vector<Entity> free = army.freeArmyUnits(context);
    std::stable_sort(free.begin(), free.end(), byDistanceTo(world, positionOf(world, carrier)));
    int32_t             seats = world.freeSeats(carrier);
    int32_t             deck  = world.freeDeckSpace(carrier);
    std::vector<Entity> taken;
    for (const Entity entity : free) {
        const UnitDef& def = *registry.get<Unit>(entity).def;
        if (def.Infantry) {
            if (seats <= 0) continue;
            --seats;
            taken.push_back(entity);
            continue;
        }
        if (def.Air || def.Naval || def.Hover) continue;
        // Every vehicle takes at least one space, as boarding counts it.
        const int32_t size = std::max(def.CargoSize, 1);
        if (size > deck) continue;
        deck -= size;
        taken.push_back(entity);
    }
    if (deck > registry.get<Unit>(carrier).def->VehicleCapacity / 2) return;

    landing.phase        = 1;
    landing.carrier      = carrier;
    landing.units        = taken;
    landing.landingPoint = landingPoint;
    landing.deadline     = now + kLoadingTicks;
    army.groupOf[carrier] = -1;
    for (const Entity unit : taken) army.groupOf[unit] = -1;
    // The carrier waits on firm ground, where the units can reach it.
    orderMove(world, context.seat, {carrier}, world.navGrid.nearestPassable(positionOf(world, carrier), MoveGround));
    if (taken.empty()) return;
    Command board;
    board.kind   = CommandKind::Board;
    board.seat   = context.seat;
    board.units  = std::move(taken);
    board.target = carrier;
    world.pendingCommands.push_back(std::move(board));
}

// ---------------------------------------------------------------------------
// [SECTION] Loading, crossing and landing
// ---------------------------------------------------------------------------

// Waits for the units to board, then sets out; ends the landing when nothing got aboard.
void loadCarrier(ArmyState& army, AiContext& context) {
    MatchWorld&    world    = context.world;
    Registry&      registry = world.registry;
    LandingOp&     landing  = army.landing;
    const uint64_t now      = world.tickCount;
    // Units that went aboard or were lost leave the list, and their reservation with it.
    std::erase_if(landing.units, [&](Entity unit) {
        if (registry.valid(unit)) return false;
        army.releaseUnit(unit);
        return true;
    });
    const bool boarding = std::any_of(landing.units.begin(), landing.units.end(),
                                      [&](Entity unit) { return registry.allOf<BoardOrder>(unit); });
    if (boarding && now + kLoadingSlack < landing.deadline) return;
    if (!holdsCargo(registry, landing.carrier)) {
        army.endSeaLanding(context);
        return;
    }
    for (const Entity unit : landing.units) army.releaseUnit(unit);
    landing.units.clear();
    landing.phase = 2;
    const float  speed = registry.get<Unit>(landing.carrier).def->MaxSpeed;
    const double trip  = static_cast<double>(glm::length(landing.landingPoint - positionOf(world, landing.carrier)));
    // At least 240 s; a far or not finite trip is held to a day rather than wrapping the tick.
    double seconds = std::max(240.0, 2.0 * trip / std::max(static_cast<double>(speed), 1.0) + 60.0);
    if (!(seconds <= 86400.0)) seconds = 86400.0;
    landing.deadline = now + static_cast<uint64_t>(seconds * 30.0);
    orderMove(world, context.seat, {landing.carrier}, landing.landingPoint);
}

// Steers the carrier to the landing point; once it is ashore there, unloads.
void crossWater(ArmyState& army, AiContext& context) {
    MatchWorld&     world    = context.world;
    Registry&       registry = world.registry;
    LandingOp&      landing  = army.landing;
    const Entity    carrier  = landing.carrier;
    const bool      afloat   = registry.get<Unit>(carrier).swimming != 0;
    if (glm::length(positionOf(world, carrier) - landing.landingPoint) > kArrivedRadius || afloat) {
        if (!registry.allOf<MoveOrder>(carrier)) orderMove(world, context.seat, {carrier}, landing.landingPoint);
        return;
    }
    // Units aboard are records of the carrier, not entities: the ones listed
    // now are those that were ashore before the unloading.
    landing.units.clear();
    registry.view<Unit, Owner>().each([&](Entity entity, const Unit&, const Owner& owner) {
        if (owner.seat == context.seat) landing.units.push_back(entity);
    });
    Command unload;
    unload.kind  = CommandKind::Unload;
    unload.seat  = context.seat;
    unload.units = {carrier};
    world.pendingCommands.push_back(std::move(unload));
    landing.phase    = 3;
    landing.deadline = world.tickCount + kLandingTicks;
}

// Once the carrier is empty, the units that came off it go on as a wave.
void sendLandedUnits(ArmyState& army, AiContext& context, const Perception& perception) {
    MatchWorld&    world    = context.world;
    Registry&      registry = world.registry;
    LandingOp&     landing  = army.landing;
    const uint64_t now      = world.tickCount;
    const Entity   carrier  = landing.carrier;
    if (holdsCargo(registry, carrier)) return;
    std::vector<Entity> before = landing.units;
    std::sort(before.begin(), before.end());
    std::vector<Entity> landed;
    registry.view<Unit, Owner>().each([&](Entity entity, const Unit& unit, const Owner& owner) {
        if (owner.seat != context.seat || unit.def == nullptr || entity == carrier) return;
        const UnitDef& def = *unit.def;
        if (def.primaryWeapon == nullptr || def.HarvestLoad > 0 || def.Builder) return;
        if (std::binary_search(before.begin(), before.end(), entity)) return;
        if (!(glm::length(positionOf(world, entity) - landing.landingPoint) <= kLandedRadius)) return;
        landed.push_back(entity);
    });
    landing.units.clear();
    if (!landed.empty()) {
        const std::optional<glm::vec2> structure =
            pickStructureTarget(army, context, perception, landing.landingPoint, world.groupStrength(landed));
        glm::vec2 target = landing.landingPoint;
        if (structure)
            target = *structure;
        else if (seatInRange(context.enemy))
            target = world.starts[static_cast<size_t>(context.enemy)];
        army.formGroup(context, GroupKind::Wave, std::move(landed), {target});
    }
    army.endSeaLanding(context);
    landing.nextAttempt = now + kRetryAfterLanding;
}

}  // namespace sea_landing

void ArmyState::runSeaLanding(AiContext& context, Perception& perception) {
    const Registry& registry = context.world.registry;
    if (!seatInRange(context.seat)) return;
    if (landing.phase > 0) {
        const bool carrierLives = registry.valid(landing.carrier) && registry.allOf<Unit>(landing.carrier);
        if (!carrierLives || context.world.tickCount > landing.deadline) {
            endSeaLanding(context);
            return;
        }
    }
    switch (landing.phase) {
    case 0: sea_landing::startLanding(*this, context, perception); break;
    case 1: sea_landing::loadCarrier(*this, context); break;
    case 2: sea_landing::crossWater(*this, context); break;
    case 3: sea_landing::sendLandedUnits(*this, context, perception); break;
    default: endSeaLanding(context); break;  // a phase no step knows
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Ending a landing
// ---------------------------------------------------------------------------

void ArmyState::endSeaLanding(AiContext& context) {
    MatchWorld& world    = context.world;
    Registry&   registry = world.registry;
    // A lost carrier's reservation goes too.
    releaseUnit(landing.carrier);
    if (registry.valid(landing.carrier) && registry.allOf<Unit>(landing.carrier) && seatInRange(context.seat)) {
        const glm::vec2 home =
            world.navGrid.nearestPassable(world.starts[static_cast<size_t>(context.seat)], MoveAmphibious);
        sea_landing::orderMove(world, context.seat, {landing.carrier}, home);
    }
    // Once unloading began the list holds every unit the seat had ashore, to tell
    // the landed ones apart: those are not the landing's to stop or to release.
    if (landing.phase != 3) {
        // Units still on their way aboard stop where they stand.
        for (const Entity unit : landing.units) {
            if (!registry.valid(unit) || !registry.allOf<BoardOrder>(unit)) continue;
            sea_landing::orderMove(world, context.seat, {unit}, positionOf(world, unit));
        }
        for (const Entity unit : landing.units) releaseUnit(unit);
    }
    landing.phase        = 0;
    landing.carrier      = kNullEntity;
    landing.units.clear();
    landing.landingPoint = glm::vec2(0.0f);
    landing.deadline     = 0;
}

}  // namespace bkn
