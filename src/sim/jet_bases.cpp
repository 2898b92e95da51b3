// Jet home bases: slots, homing, and the per-tick decisions of the flight cycle
// (rearming, leaving, going home, changing base, running out of fuel).
//
// [SECTION] Slots
// [SECTION] Arms and stores
// [SECTION] Base search
// [SECTION] The pass

#include "sim/jets.h"
#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/footprint.h"
#include "sim/turrets.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace bkn {

namespace {

constexpr int32_t kBasesWeapons = 4;  // the primary and up to three more

// The slot offsets and headings of a base: a structure's or a unit's definition.
struct BasesSlotList {
    const std::vector<glm::vec2>* offsets = nullptr;
    const std::vector<float>*     yaws    = nullptr;
    bool                          carrier = false;
};

BasesSlotList basesSlotListOf(const Registry& registry, Entity base) {
    if (!registry.valid(base)) return {};
    if (const Building* b = registry.tryGet<Building>(base))
        return b->def ? BasesSlotList{&b->def->JetSlot, &b->def->jetSlotYaws, false} : BasesSlotList{};
    if (const Unit* u = registry.tryGet<Unit>(base))
        return u->def ? BasesSlotList{&u->def->JetSlot, &u->def->jetSlotYaws, true} : BasesSlotList{};
    return {};
}

float basesSlotHeadingAt(const BasesSlotList& slots, int32_t slot) {
    return slot >= 0 && slot < static_cast<int32_t>(slots.yaws->size()) ? (*slots.yaws)[static_cast<size_t>(slot)]
                                                                         : 0.0f;
}

bool basesJetAloft(int32_t mode) { return mode == JetAirborne || mode == JetReturning || mode == JetFinalApproach; }

// A structure has a taxiway only beside a runway, each with two distinct ends.
bool basesHomeHasTaxiway(const Registry& registry, Entity home) {
    if (!registry.valid(home)) return false;
    const Building* b = registry.tryGet<Building>(home);
    if (b == nullptr || b->def == nullptr) return false;
    const glm::vec4 runway = b->def->Runway, taxiway = b->def->Taxiway;
    const bool      hasRunway = runway.x != runway.z || runway.y != runway.w;
    return hasRunway && (taxiway.x != taxiway.z || taxiway.y != taxiway.w);
}

void basesJetDies(Registry& registry, Entity e) {
    if (Health* health = registry.tryGet<Health>(e)) health->hp = 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Slots
// ---------------------------------------------------------------------------

int32_t MatchWorld::jetSlotCount(Entity base) const {
    const BasesSlotList slots = basesSlotListOf(registry, base);
    return slots.offsets ? static_cast<int32_t>(slots.offsets->size()) : 0;
}

int32_t MatchWorld::freeJetSlots(Entity base) const {
    int32_t homed = 0;
    registry.view<Jet>().each([&](Entity, const Jet& jet) { homed += jet.home == base ? 1 : 0; });
    return jetSlotCount(base) - homed;
}

bool MatchWorld::jetMayUseBase(const UnitDef& jet, Entity base) const {
    if (!jet.Jet) return false;
    return jet.CarrierJet || !registry.allOf<Unit>(base);
}

bool MatchWorld::isUsableJetBase(Entity base, int32_t seat) const {
    if (!registry.valid(base)) return false;
    const Owner* owner = registry.tryGet<Owner>(base);
    if (owner == nullptr || owner->seat != seat) return false;
    if (const Building* b = registry.tryGet<Building>(base))
        return b->def && !b->def->JetSlot.empty() && !registry.allOf<Construction>(base);
    const Unit*   unit   = registry.tryGet<Unit>(base);
    const Health* health = registry.tryGet<Health>(base);
    return unit && unit->def && !unit->def->JetSlot.empty() && health && health->hp > 0.0f;
}

bool MatchWorld::homeJet(Entity jet, Entity base) {
    Jet* state = registry.tryGet<Jet>(jet);
    if (state == nullptr || freeJetSlots(base) < 1) return false;
    const int32_t count = jetSlotCount(base);
    // Slots held at the base; the jet's own counts too when it is homed there.
    thread_local std::vector<uint8_t> held;
    held.assign(static_cast<size_t>(count), 0);
    registry.view<Jet>().each([&](Entity, const Jet& other) {
        if (other.home == base && other.slot >= 0 && other.slot < count) held[static_cast<size_t>(other.slot)] = 1;
    });
    const auto free = std::find(held.begin(), held.end(), uint8_t{0});
    if (free == held.end()) return false;
    state->home     = base;
    state->slot     = static_cast<int32_t>(free - held.begin());
    state->rebaseTo = kNullEntity;
    return true;
}

glm::vec2 MatchWorld::jetSlotPosition(const Jet& jet) const {
    const BasesSlotList slots = basesSlotListOf(registry, jet.home);
    const Transform*  base  = registry.valid(jet.home) ? registry.tryGet<Transform>(jet.home) : nullptr;
    if (slots.offsets == nullptr || base == nullptr) return glm::vec2(0.0f);
    if (jet.slot < 0 || jet.slot >= static_cast<int32_t>(slots.offsets->size())) return {base->x, base->z};
    const glm::vec2 offset = (*slots.offsets)[static_cast<size_t>(jet.slot)];
    if (slots.carrier) {
        const glm::vec3 at = localToWorld(*base, glm::vec3(offset.x, 0.0f, offset.y));
        return {at.x, at.z};
    }
    return glm::vec2(base->x, base->z) + rotateByYaw(offset, base->yaw);
}

float MatchWorld::jetSlotYaw(const Jet& jet) const {
    const BasesSlotList slots = basesSlotListOf(registry, jet.home);
    const Transform*  base  = registry.valid(jet.home) ? registry.tryGet<Transform>(jet.home) : nullptr;
    if (slots.offsets == nullptr || base == nullptr) return 0.0f;
    const float heading = basesSlotHeadingAt(slots, jet.slot);
    // An unturned structure keeps the heading as written.
    if (!slots.carrier && base->yaw == 0.0f) return heading;
    return wrapAngle(heading + base->yaw);
}

// ---------------------------------------------------------------------------
// [SECTION] Arms and stores
// ---------------------------------------------------------------------------

bool jetArmed(const Jet& jet, const UnitDef& def) {
    bool anyWeapon = false;
    for (int32_t slot = 0; slot < kBasesWeapons; ++slot) {
        if (def.weapon(slot) == nullptr) continue;
        anyWeapon = true;
        if (hasRounds(jet, def, slot)) return true;
    }
    return !anyWeapon;
}

int32_t jetStoreLimit(const Registry& registry, const Jet& jet, const UnitDef& def) {
    const UnitDef* carrier = carrierDefOf(registry, jet.home);
    if (carrier != nullptr && carrier->SkiJump > carrier->DeckHeight) return std::min(def.SkiJumpAmmo, def.Ammo);
    return def.Ammo;
}

bool jetNeedsRearming(const Registry& registry, const Jet& jet, const UnitDef& def) {
    if (def.Ammo > 0 && jet.stores < jetStoreLimit(registry, jet, def)) return true;
    for (int32_t slot = 0; slot < kBasesWeapons; ++slot) {
        const WeaponDef* weapon = def.weapon(slot);
        if (weapon != nullptr && jet.rounds[static_cast<size_t>(slot)] < weapon->Ammo) return true;
    }
    return false;
}

namespace {

// One store round per RearmTime, every weapon's rounds at once.
void basesRearmParked(const Registry& registry, Jet& jet, const UnitDef& def, float dt) {
    if (!jetNeedsRearming(registry, jet, def)) return;
    jet.rearmTimer += dt;
    if (!(jet.rearmTimer >= def.RearmTime)) return;
    for (int32_t slot = 0; slot < kBasesWeapons; ++slot)
        if (const WeaponDef* weapon = def.weapon(slot)) jet.rounds[static_cast<size_t>(slot)] = weapon->Ammo;
    if (jet.stores < jetStoreLimit(registry, jet, def)) ++jet.stores;
    jet.rearmTimer = 0.0f;
}

// ---------------------------------------------------------------------------
// [SECTION] Base search
// ---------------------------------------------------------------------------

// The usable bases of every seat with their free slots, gathered once a pass and
// only when a homeless jet looks for one; homings in the pass keep the counts.
struct BasesCandidate {
    Entity    base    = kNullEntity;
    glm::vec2 at      = glm::vec2(0.0f);
    int32_t   seat    = -1;
    int32_t   free    = 0;
    bool      carrier = false;
};

class BasesSearch {
public:
    void reset() {
        built = false;
        list.clear();
        byEntity.clear();
    }

    // The nearest base with a free slot for the seat's jet; structures before carriers.
    Entity nearest(const MatchWorld& world, const UnitDef& def, int32_t seat, glm::vec2 from) {
        if (!built) build(world);
        Entity best     = kNullEntity;
        float  bestDist = 0.0f;
        for (const BasesCandidate& c : list) {
            if (c.seat != seat || c.free < 1 || (c.carrier && !def.CarrierJet)) continue;
            if (!world.jetMayUseBase(def, c.base)) continue;
            const glm::vec2 d    = c.at - from;
            const float     dist = std::sqrt(d.x * d.x + d.y * d.y);
            if (best == kNullEntity || dist < bestDist) {
                best     = c.base;
                bestDist = dist;
            }
        }
        return best;
    }

    // A jet's home changed from one base to another (either may be null).
    void moved(Entity from, Entity to) {
        if (!built) return;
        if (BasesCandidate* c = find(from)) ++c->free;
        if (BasesCandidate* c = find(to)) --c->free;
    }

private:
    void build(const MatchWorld& world) {
        const Registry& registry = world.registry;
        built                    = true;
        const auto add = [&](Entity e, const Transform& t, bool carrier) {
            const Owner* owner = registry.tryGet<Owner>(e);
            if (owner == nullptr || !world.isUsableJetBase(e, owner->seat)) return;
            list.push_back({e, {t.x, t.z}, owner->seat, world.jetSlotCount(e), carrier});
        };
        registry.view<Building, Transform>().each(
            [&](Entity e, const Building&, const Transform& t) { add(e, t, false); });
        registry.view<Carrier, Transform>().each(
            [&](Entity e, const Carrier&, const Transform& t) { add(e, t, true); });
        for (size_t i = 0; i < list.size(); ++i) byEntity.emplace_back(entityBits(list[i].base), i);
        std::sort(byEntity.begin(), byEntity.end());
        registry.view<Jet>().each([&](Entity, const Jet& jet) {
            if (BasesCandidate* c = find(jet.home)) --c->free;
        });
    }

    BasesCandidate* find(Entity base) {
        const auto key = std::make_pair(entityBits(base), size_t{0});
        const auto at  = std::lower_bound(byEntity.begin(), byEntity.end(), key);
        return at != byEntity.end() && at->first == entityBits(base) ? &list[at->second] : nullptr;
    }

    bool                                    built = false;
    std::vector<BasesCandidate>           list;
    std::vector<std::pair<uint32_t, size_t>> byEntity;  // sorted by entity
};

// ---------------------------------------------------------------------------
// [SECTION] The pass
// ---------------------------------------------------------------------------

void basesDropOrders(Registry& registry, Entity e, Jet& jet) {
    registry.remove<MoveOrder, AttackOrder, Path>(e);
    jet.mode     = JetReturning;
    jet.step     = 0;
    jet.progress = 0.0f;
}

void basesLeaveSlot(MatchWorld& world, Entity e, Jet& jet) {
    jet.mode     = JetTaxiOut;
    jet.step     = 0;
    jet.progress = 0.0f;
    if (carrierDefOf(world.registry, jet.home) != nullptr) {
        jet.lane          = chooseLaunchLane(world.registry, e, jet);
        jet.taxiStartTick = static_cast<int64_t>(world.tickCount);
    }
}

// One jet's decisions; false when it died.
bool basesDecideJet(MatchWorld& world, BasesSearch& search, Entity e, Jet& jet, const UnitDef& def, int32_t seat,
               glm::vec2 position, float dt) {
    Registry&  registry = world.registry;
    const bool armed    = jetArmed(jet, def);
    if (const AttackOrder* attack = registry.tryGet<AttackOrder>(e); attack && !registry.valid(attack->target))
        registry.remove<AttackOrder>(e);
    const bool orders = registry.anyOf<MoveOrder, AttackOrder>(e);

    // A base lost: those aloft look for another, those on it go down with it.
    if (jet.home != kNullEntity && !world.isUsableJetBase(jet.home, seat)) {
        search.moved(jet.home, kNullEntity);
        jet.home = kNullEntity;
        jet.slot = -1;
        if (jet.mode == JetFinalApproach) {
            jet.mode = JetReturning;
        } else if (jet.mode != JetAirborne && jet.mode != JetReturning) {
            basesJetDies(registry, e);
            return false;
        }
    }
    if (jet.rebaseTo != kNullEntity && !world.isUsableJetBase(jet.rebaseTo, seat)) jet.rebaseTo = kNullEntity;

    if (jet.home == kNullEntity && basesJetAloft(jet.mode)) {
        const Entity base = search.nearest(world, def, seat, position);
        if (base != kNullEntity && world.homeJet(e, base)) {
            search.moved(kNullEntity, base);
            jet.fuelTimer = -1.0f;
            if (jet.mode == JetReturning) jet.step = 0;
        } else {
            if (jet.fuelTimer < 0.0f) jet.fuelTimer = def.FuelTime;
            jet.fuelTimer -= dt;
            if (jet.fuelTimer <= 0.0f) {
                basesJetDies(registry, e);
                return false;
            }
        }
    }

    switch (jet.mode) {
    case JetParked:
        basesRearmParked(registry, jet, def, dt);
        if ((orders && armed) || jet.rebaseTo != kNullEntity) basesLeaveSlot(world, e, jet);
        break;
    case JetTaxiOut:
        // Not yet on the runway or the launch lane: back to the slot.
        if (!orders && jet.rebaseTo == kNullEntity && jet.step <= 1) {
            jet.mode = JetTaxiBack;
            jet.step = basesHomeHasTaxiway(registry, jet.home) ? 2 : 0;
        }
        break;
    case JetAirborne:
        if (jet.rebaseTo != kNullEntity) {
            const Entity from = jet.home;
            if (world.homeJet(e, jet.rebaseTo)) {
                search.moved(from, jet.home);
                basesDropOrders(registry, e, jet);
                break;
            }
            jet.rebaseTo = kNullEntity;
        }
        if (!armed || !orders) basesDropOrders(registry, e, jet);
        break;
    case JetReturning:
    case JetFinalApproach:
        if (orders && armed) {
            jet.mode = JetAirborne;
            jet.step = 0;
        }
        break;
    default: break;
    }
    return true;
}

// The carrier holds its heading while one of its jets uses the deck's lanes.
void basesMarkDeckBusy(Registry& registry, const Jet& jet) {
    const bool onLanes = jet.mode == JetTakeOffRoll || jet.mode == JetFinalApproach || jet.mode == JetLandingRoll ||
                         (jet.mode == JetTaxiOut && jet.step > 2);
    if (!onLanes || carrierDefOf(registry, jet.home) == nullptr) return;
    if (Carrier* carrier = registry.tryGet<Carrier>(jet.home)) carrier->deckBusy = true;
}

}  // namespace

void updateJetBases(MatchWorld& world, float dt) {
    Registry& registry = world.registry;
    registry.view<Carrier>().each([](Entity, Carrier& carrier) { carrier.deckBusy = false; });

    thread_local BasesSearch search;
    search.reset();
    registry.view<Jet, Unit, Owner, Transform>().each(
        [&](Entity e, Jet& jet, const Unit& unit, const Owner& owner, const Transform& t) {
            if (unit.def == nullptr) return;
            if (basesDecideJet(world, search, e, jet, *unit.def, owner.seat, {t.x, t.z}, dt))
                basesMarkDeckBusy(registry, jet);
        });
}

}  // namespace bkn
