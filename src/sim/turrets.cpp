// The turrets phase: targets, turning and shots of every armed unit and
// structure, then the shots made into projectiles.
//
// [SECTION] Helpers
// [SECTION] Shots and rounds
// [SECTION] Turret lines
// [SECTION] One owner
// [SECTION] Projectiles from shots
// [SECTION] The phase and its queries

#include "sim/turrets.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"
#include "sim/footprint.h"
#include "sim/match_event.h"
#include "sim/target_search.h"
#include "sim/targets.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------

// The 32-bit primes of xxHash32, mixed here in the turrets' own way.
constexpr uint32_t kTurretPrimeA = 0x9E3779B1u;
constexpr uint32_t kTurretPrimeB = 0x85EBCA77u;
constexpr uint32_t kTurretPrimeC = 0xC2B2AE3Du;

constexpr float   kTurretAimTolerance    = 0.05f;  // radians off the aim that still fire
constexpr float   kTurretAircraftCone    = 0.6f;   // radians either side of an aircraft's nose
constexpr float   kTurretFullCircleArc   = 3.1f;   // a line with this arc or more turns all round
constexpr float   kTurretVolleyGrace     = 2.0f;   // seconds ready lines wait beyond a reload
constexpr float   kTurretSwitchMargin    = 1.25f;  // a new target must score this much more
constexpr float   kTurretTicksPerSecond  = 30.0f;  // a projectile's step per tick to m/s
constexpr float   kTurretMinFlight       = 0.05f;  // seconds
constexpr float   kTurretMinHomingFlight = 0.5f;   // seconds
constexpr float   kTurretHomingReach     = 2.5f;   // a homing shot flies for this many Ranges
constexpr float   kTurretArcHeight       = 0.3f;   // apex over the leg's length
constexpr float   kTurretShortShot       = 1e-6f;  // metres: no direction from a shorter leg
constexpr int32_t kTurretSearchPeriod    = 10;     // ticks between searches without a radar bonus
constexpr int32_t kTurretSlots           = 4;

// Reach, turning and reload of a radar-guided anti-air weapon grow under its
// own seat's radar; aircraft never get the bonus.
float turretRangeFactor(const WeaponDef& weapon, const AirPicture* air, bool aircraft, int32_t seat, float x,
                        float z) {
    if (!weapon.isAntiAir() || aircraft || !air) return 1.0f;
    return 1.0f + weapon.RadarBonus * air->radarBonusAt(seat, x, z);
}

// The slot's muzzle offsets: slot 0 and units without pylons use Muzzle; the
// pylon side flips with every shot so consecutive shots alternate.
WeaponMount turretUnitMount(const UnitDef& def, const WeaponDef& weapon, int32_t slot, int32_t shotCount,
                            float rangeFactor) {
    WeaponMount m;
    m.weapon      = &weapon;
    m.height      = def.Muzzle.x;
    m.forward     = def.Muzzle.y;
    m.aircraft    = def.Air;
    m.rangeFactor = rangeFactor;
    if (slot >= 1 && !def.pylonMuzzles.empty()) {
        const size_t    line  = std::min(static_cast<size_t>(slot - 1), def.pylonMuzzles.size() - 1);
        const glm::vec3 pylon = def.pylonMuzzles[line];
        m.height  = pylon.x;
        m.forward = pylon.y;
        m.side    = shotCount % 2 == 0 ? -pylon.z : pylon.z;
    }
    return m;
}

// The first Turret line of the slot, or -1 when it fires without lines; only
// Turret lines count.
int32_t turretFirstLine(const UnitDef& def, int32_t slot) {
    int32_t k = 0;
    for (const TurretDef& t : def.turrets) {
        if (!t.isTurret) continue;
        if (k >= kMaxTurretLines) break;
        if (t.weapon == slot) return k;
        ++k;
    }
    return -1;
}

// Bearing from one point to another: 0 toward +z, growing toward +x.
float turretBearing(float fromX, float fromZ, glm::vec3 to) { return detAtan2(to.x - fromX, to.z - fromZ); }

// Clears the targets of a disarmed owner; timers and yaws stay.
void turretDisarm(Turret& turret, bool extras) {
    turret.target  = kNullEntity;
    turret.engaged = 0;
    turret.prevYaw = turret.yaw;
    if (!extras) return;
    for (TurretExtra& x : turret.extra) {
        x.target  = kNullEntity;
        x.engaged = 0;
    }
}

// After a shot: the next one of a salvo, or the reload once the salvo is out.
void turretAfterShot(int32_t& salvoCount, float& reload, const WeaponDef& weapon, float rateFactor) {
    ++salvoCount;
    if (salvoCount < weapon.Salvo) {
        reload = weapon.SalvoInterval;
    } else {
        salvoCount = 0;
        reload     = weapon.Reload / rateFactor;
    }
}

// What the phase keeps between ticks: grids and shots.
struct TurretScratch {
    TargetGrid               targets;
    SolidGrid                solids;
    std::vector<PendingShot> shots;
};

// ---------------------------------------------------------------------------
// [SECTION] Shots and rounds
// ---------------------------------------------------------------------------

// The phase over one owner at a time.
struct TurretPass {
    Registry&                 registry;
    const Rules&              rules;
    const Terrain&            terrain;
    const VisibilityGrids&    fog;
    const TargetGrid&         targets;
    const SolidGrid&          solids;
    const AirPicture*         air;  // null: no radar bonus
    std::vector<PendingShot>& shots;
    float                     dt;

    // The owner being visited.
    Entity         self   = kNullEntity;
    Transform*     at     = nullptr;
    Turret*        turret = nullptr;
    int32_t        seat   = -1;
    const UnitDef* def    = nullptr;  // null for a structure
    Jet*           jet    = nullptr;

    void spendRound(const WeaponDef& weapon, int32_t slot);
    void fireShot(const WeaponDef& weapon, int32_t slot, Entity target, glm::vec3 aim, glm::vec3 muzzle, float yaw);
    void fireTurretLines(int32_t slot, const WeaponDef& weapon, Entity target, bool engaged, float rateFactor);
    bool slotHasRounds(int32_t slot) const;
    bool nextLauncher(int32_t slot, glm::vec3& muzzle);
    void visit(Entity e, Transform& t, Turret& tur, const Owner& owner, const LowPowerFlags& lowPower);
};

void TurretPass::spendRound(const WeaponDef& weapon, const int32_t slot) {
    int32_t& magazine = turret->magazine[static_cast<size_t>(slot)];
    if (magazine > 0) --magazine;
    if (!jet) return;
    // Never below 0: a unit without stores has none to count down.
    int32_t& rounds = weapon.Ammo > 0 ? jet->rounds[static_cast<size_t>(slot)] : jet->stores;
    if (rounds > 0) --rounds;
}

void TurretPass::fireShot(const WeaponDef& weapon, const int32_t slot, const Entity target, glm::vec3 aim,
                          const glm::vec3 muzzle, const float yaw) {
    const uint32_t e = entityBits(self);
    const uint32_t c = static_cast<uint32_t>(turret->shotCount);

    if (weapon.Guided) {
        uint32_t h = (e * kTurretPrimeB) ^ (c * kTurretPrimeC);
        h ^= h >> 15;
        h *= kTurretPrimeA;
        const float u = static_cast<float>((h ^ (h >> 13)) >> 16) / 65535.0f;
        if (weapon.Accuracy > u) {
            ++turret->shotCount;
            shots.push_back({self, muzzle, aim, &weapon, seat, yaw, target, target});
            spendRound(weapon, slot);
            return;
        }
    }

    // Lead a moving target by the shot's flight time.
    const float tau = glm::length(aim - muzzle) / weapon.flightSpeed();
    if (const Unit* unit = registry.tryGet<Unit>(target)) {
        if (const Transform* tt = registry.tryGet<Transform>(target))
            aim += glm::vec3(detSin(tt->yaw), 0.0f, detCos(tt->yaw)) * (unit->speed * tau);
    } else if (const Projectile* p = registry.tryGet<Projectile>(target)) {
        aim += (p->pos - p->prevPos) * (kTurretTicksPerSecond * tau);
    }

    uint32_t h = (e * kTurretPrimeA) ^ (c * kTurretPrimeB);
    ++turret->shotCount;
    h ^= h >> 15;
    h *= kTurretPrimeB;
    const uint32_t r     = h ^ (h >> 13);
    const float    u1    = static_cast<float>(r >> 16) / 65535.0f;
    const float    u2    = static_cast<float>(r & 0xFFFFu) / 65535.0f;
    const float    miss  = glm::length(aim - muzzle) * std::sqrt(u1) * (1.0f - weapon.Accuracy) * 0.5f /
                       rules.game.RangeScale;
    const float    angle = u2 * kTwoPi;
    aim.x += detCos(angle) * miss;
    aim.z += detSin(angle) * miss;

    shots.push_back({self, muzzle, aim, &weapon, seat, yaw, kNullEntity, target});
    spendRound(weapon, slot);
}

bool TurretPass::slotHasRounds(const int32_t slot) const {
    return turret->magazine[static_cast<size_t>(slot)] != 0 && (!jet || !def || hasRounds(*jet, *def, slot));
}

// The slot's next Launcher line in the world, round robin; false without any.
bool TurretPass::nextLauncher(const int32_t slot, glm::vec3& muzzle) {
    if (!def) return false;
    int32_t count = 0;
    for (const TurretDef& t : def->turrets)
        if (!t.isTurret && t.weapon == slot) ++count;
    if (count == 0) return false;
    uint8_t&      next = turret->launcherNext[static_cast<size_t>(slot)];
    const int32_t pick = next % count;
    ++next;
    int32_t i = 0;
    for (const TurretDef& t : def->turrets) {
        if (t.isTurret || t.weapon != slot) continue;
        if (i++ == pick) {
            muzzle = localToWorld(*at, t.position);
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Turret lines
// ---------------------------------------------------------------------------

void TurretPass::fireTurretLines(const int32_t slot, const WeaponDef& weapon, const Entity target,
                                 const bool engaged, const float rateFactor) {
    const bool      aiming    = target != kNullEntity && engaged;
    const glm::vec3 aim       = target != kNullEntity ? aimPoint(registry, target) : glm::vec3(0.0f);
    const float     wait      = weapon.Reload / rateFactor + kTurretVolleyGrace;
    const float     step      = rateFactor * weapon.TurretTurnRate * dt;
    const bool      hasRound  = slotHasRounds(slot);
    const float     bodyYaw   = at->yaw;

    std::array<bool, kMaxTurretLines> ready = {};
    bool heldBack = false, waitedEnough = false;
    int32_t k = -1;
    for (const TurretDef& t : def->turrets) {
        if (!t.isTurret) continue;
        if (++k >= kMaxTurretLines) break;
        if (t.weapon != slot) continue;
        TurretLine& line = turret->lines[static_cast<size_t>(k)];
        line.reload = std::max(0.0f, line.reload - dt);
        line.recoil = std::max(0.0f, line.recoil - 3.0f * dt);

        const glm::vec3 mount   = localToWorld(*at, t.position);
        float           desired = 0.0f;
        bool            inArc   = false;
        if (aiming) {
            const float rel = wrapAngle(turretBearing(mount.x, mount.z, aim) - bodyYaw - t.facing);
            inArc           = t.arc >= std::fabs(rel);
            if (inArc) desired = rel;
        }
        const float cur = wrapAngle(line.yaw - t.facing);
        float       g   = desired - cur;
        // A line of a narrow arc turns the long way round, inside its arc.
        if (t.arc >= kTurretFullCircleArc) g = wrapAngle(g);
        line.yaw = wrapAngle(t.facing + cur + std::clamp(g, -step, step));

        const bool isReady = inArc && std::fabs(g) < kTurretAimTolerance && line.reload <= 0.0f && hasRound;
        ready[static_cast<size_t>(k)] = isReady;
        line.readyTime                = isReady ? line.readyTime + dt : 0.0f;
        if (inArc && !isReady) heldBack = true;
        if (isReady && line.readyTime >= wait) waitedEnough = true;
    }
    if (heldBack && !waitedEnough) return;

    k = -1;
    for (const TurretDef& t : def->turrets) {
        if (!t.isTurret) continue;
        if (++k >= kMaxTurretLines) break;
        if (!ready[static_cast<size_t>(k)]) continue;
        TurretLine& line = turret->lines[static_cast<size_t>(k)];
        line.readyTime   = 0.0f;
        const float     u     = bodyYaw + line.yaw;
        const float     s     = detSin(u), c = detCos(u);
        const glm::vec3 mount = localToWorld(*at, t.position);
        const int32_t   barrels = std::max(t.barrels, 1);
        for (int32_t b = 0; b < barrels; ++b) {
            const float     o      = (static_cast<float>(b) - static_cast<float>(barrels - 1) * 0.5f) * t.spacing;
            const glm::vec3 muzzle = mount + glm::vec3(s * t.reach + c * o, t.height, c * t.reach - s * o);
            fireShot(weapon, slot, target, aim, muzzle, u);
        }
        turretAfterShot(line.salvoCount, line.reload, weapon, rateFactor);
        line.recoil = 1.0f;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] One owner
// ---------------------------------------------------------------------------

void TurretPass::visit(const Entity e, Transform& t, Turret& tur, const Owner& owner,
                       const LowPowerFlags& lowPower) {
    self   = e;
    at     = &t;
    turret = &tur;
    seat   = owner.seat;
    def    = nullptr;
    jet    = nullptr;

    // 1. Weapon and mount source.
    const WeaponDef* primary  = nullptr;
    WeaponMount      mount0;
    if (const Unit* unit = registry.tryGet<Unit>(e)) {
        if (!unit->def) return;
        def = unit->def;
        jet = registry.tryGet<Jet>(e);
        bool disarmed = unit->swimming && !def->Hover;
        if (jet && !disarmed) {
            // Only jets flying on their orders shoot, and only with rounds left.
            disarmed = jet->mode != JetAirborne;
            if (!disarmed) {
                bool anyRounds = false;
                for (int32_t s = 0; s < kTurretSlots; ++s) anyRounds = anyRounds || hasRounds(*jet, *def, s);
                disarmed = !anyRounds;
            }
        }
        if (disarmed) {
            turretDisarm(tur, true);
            return;
        }
        primary = def->primaryWeapon;
        if (!primary) return;
        mount0 = turretUnitMount(*def, *primary, 0, tur.shotCount,
                                 turretRangeFactor(*primary, air, def->Air, seat, t.x, t.z));
    } else if (const Building* building = registry.tryGet<Building>(e)) {
        const bool shortOfPower = seat >= 0 && seat < 8 && lowPower[static_cast<size_t>(seat)] &&
                                  !registry.allOf<SelfPowered>(e);
        if (registry.allOf<Construction>(e) || shortOfPower) {
            turretDisarm(tur, false);
            return;
        }
        if (!building->def || !building->def->Weapon) return;
        primary              = building->def->Weapon;
        mount0.weapon        = primary;
        mount0.height        = building->def->Muzzle.x;
        mount0.forward       = building->def->Muzzle.y;
        mount0.rangeFactor   = turretRangeFactor(*primary, air, false, seat, t.x, t.z);
    } else {
        return;
    }
    const float r0 = mount0.rangeFactor;

    // 2. Timers.
    tur.prevYaw = tur.yaw;
    tur.reload  = std::max(0.0f, tur.reload - dt);
    tur.recoil  = std::max(0.0f, tur.recoil - 3.0f * dt);

    // 3. Attack order; an order on a target that fails the test stays in place.
    Entity      orderTarget = kNullEntity;
    TargetClass orderClass  = TargetClass::Ground;
    if (const AttackOrder* order = registry.tryGet<AttackOrder>(e);
        order && isValidAttackTarget(registry, order->target, seat)) {
        orderTarget = order->target;
        orderClass  = targetClass(registry, orderTarget);
    }

    // 4. Search schedule.
    int32_t extraCount = 0;
    if (def)
        while (extraCount < kTurretSlots - 1 && def->weapon(extraCount + 1)) ++extraCount;
    const bool followsOrder = orderTarget != kNullEntity && (primary->canHit(orderClass) || extraCount == 0);
    bool       searchDue    = false;
    if (!followsOrder || extraCount > 0) {
        --tur.retargetTicks;
        searchDue = tur.retargetTicks <= 0;
    }
    if (searchDue) {
        bool missiles = primary->hitsMissiles;
        for (int32_t s = 1; s <= extraCount; ++s) missiles = missiles || def->weapon(s)->hitsMissiles;
        tur.retargetTicks = missiles ? 1 : roundToInt(static_cast<float>(kTurretSearchPeriod) / r0);
    }

    // 5. Primary target.
    const glm::vec3 from(t.x, t.y, t.z);
    auto keptTarget = [&](Entity target, uint8_t wasEngaged) {
        return wasEngaged && isValidAutoTarget(registry, target, seat) ? target : kNullEntity;
    };
    // A jet on an attack-move flies its passes at what it acquired, as at an
    // attack order's target: out of reach between passes, it holds the target
    // until the target is gone or its weapon can no longer hit it. It looks for
    // targets as far as it sees, since its circle round the goal stays outside
    // a short weapon's reach.
    const MoveOrder* move       = jet ? registry.tryGet<MoveOrder>(e) : nullptr;
    const bool       jetOnMove  = move && move->attackMove;
    WeaponMount      searchFrom = mount0;
    if (jetOnMove && primary->Range > 0.0f) searchFrom.rangeFactor = std::max(r0, def->Sight / primary->Range);
    auto heldByJet = [&](Entity target) {
        return jetOnMove && isValidAutoTarget(registry, target, seat) && primary->canHit(targetClass(registry, target));
    };
    auto settle = [&](Entity kept, TargetChoice found, const WeaponDef& weapon) {
        if (kept == kNullEntity) return found.entity;
        return found.score > kTurretSwitchMargin * targetScore(registry, rules, weapon, from, kept) ? found.entity
                                                                                                      : kept;
    };
    if (followsOrder) {
        tur.target = orderTarget;
    } else {
        const Entity kept = heldByJet(tur.target) ? tur.target : keptTarget(tur.target, tur.engaged);
        tur.target        = kept;
        if (searchDue)
            tur.target = settle(kept, chooseTarget(registry, terrain, solids, fog, targets, e, t, searchFrom, seat),
                                *primary);
    }
    tur.engaged = tur.target != kNullEntity && canEngage(registry, terrain, solids, fog, seat, e, t, mount0, tur.target)
                      ? 1
                      : 0;

    // 6. Further weapons.
    for (int32_t s = 1; s <= extraCount; ++s) {
        const WeaponDef&  w     = *def->weapon(s);
        TurretExtra&      x     = tur.extra[static_cast<size_t>(s - 1)];
        const float       rs    = turretRangeFactor(w, air, def->Air, seat, t.x, t.z);
        const WeaponMount mount = turretUnitMount(*def, w, s, tur.shotCount, rs);
        x.reload                = std::max(0.0f, x.reload - dt);

        if (orderTarget != kNullEntity && w.canHit(orderClass)) {
            x.target = orderTarget;
        } else {
            const Entity kept = keptTarget(x.target, x.engaged);
            x.target          = kept;
            if (searchDue) {
                TargetChoice found = chooseTarget(registry, terrain, solids, fog, targets, e, t, mount, seat);
                // The weapons of one owner gather on the primary's target.
                if (tur.target != kNullEntity && tur.target != found.entity &&
                    canEngage(registry, terrain, solids, fog, seat, e, t, mount, tur.target)) {
                    const float score = targetScore(registry, rules, w, from, tur.target);
                    if (kTurretSwitchMargin * score >= found.score) found = {tur.target, score};
                }
                x.target = settle(kept, found, w);
            }
        }
        x.engaged = x.target != kNullEntity && canEngage(registry, terrain, solids, fog, seat, e, t, mount, x.target)
                        ? 1
                        : 0;

        if (turretFirstLine(*def, s) >= 0) {
            fireTurretLines(s, w, x.target, x.engaged != 0, rs);
            continue;
        }
        if (!x.engaged || x.reload > 0.0f || !slotHasRounds(s)) continue;
        const glm::vec3 aim     = aimPoint(registry, x.target);
        const float     bearing = turretBearing(t.x, t.z, aim);
        if (def->Air && std::fabs(wrapAngle(bearing - t.yaw)) > kTurretAircraftCone) continue;
        glm::vec3 muzzle;
        if (!nextLauncher(s, muzzle)) muzzle = mountPoint(t, mount, t.yaw);
        fireShot(w, s, x.target, aim, muzzle, bearing);
        turretAfterShot(x.salvoCount, x.reload, w, rs);
    }

    // 7. Primary firing.
    if (const int32_t first = def ? turretFirstLine(*def, 0) : -1; first >= 0) {
        fireTurretLines(0, *primary, tur.target, tur.engaged != 0, r0);
        tur.yaw = tur.lines[static_cast<size_t>(first)].yaw;
        return;
    }
    const glm::vec3 aim     = tur.target != kNullEntity ? aimPoint(registry, tur.target) : glm::vec3(0.0f);
    const float     desired = tur.target != kNullEntity ? wrapAngle(turretBearing(t.x, t.z, aim) - t.yaw) : 0.0f;
    const float     diff    = wrapAngle(desired - tur.yaw);
    const float     step    = r0 * primary->TurretTurnRate * dt;
    tur.yaw                 = wrapAngle(tur.yaw + std::clamp(diff, -step, step));
    if (mount0.aircraft) tur.yaw = std::clamp(tur.yaw, -kTurretAircraftCone, kTurretAircraftCone);

    if (!tur.engaged || std::fabs(diff) >= kTurretAimTolerance || tur.reload > 0.0f || !slotHasRounds(0)) return;
    const float u = t.yaw + tur.yaw;
    glm::vec3   muzzle;
    if (!nextLauncher(0, muzzle)) muzzle = mountPoint(t, mount0, u);
    fireShot(*primary, 0, tur.target, aim, muzzle, u);
    turretAfterShot(tur.salvoCount, tur.reload, *primary, r0);
    tur.recoil = 1.0f;
}

// ---------------------------------------------------------------------------
// [SECTION] Projectiles from shots
// ---------------------------------------------------------------------------

void turretMakeProjectiles(Registry& registry, const Rules& rules, const std::vector<PendingShot>& shots,
                           std::vector<MatchEvent>& events) {
    for (const PendingShot& shot : shots) {
        const WeaponDef& w      = *shot.weapon;
        const float      length = glm::length(shot.aim - shot.muzzle);
        const float      speed  = w.flightSpeed();
        const bool       homing = shot.homing != kNullEntity;

        Projectile p;
        p.pos        = shot.muzzle;
        p.prevPos    = shot.muzzle;
        p.origin     = shot.muzzle;
        p.aim        = shot.aim;
        p.flightTime = homing ? std::max(w.Range * kTurretHomingReach / speed, kTurretMinHomingFlight)
                              : std::max(length / speed, kTurretMinFlight);
        p.arcHeight  = w.Arc ? kTurretArcHeight * length : 0.0f;
        p.weapon     = &w;
        p.owner      = shot.owner;
        p.shooter    = shot.shooter;
        p.homing     = homing ? 1 : 0;
        p.target     = shot.homing;
        p.shotTarget = shot.shotTarget;

        const Entity e = registry.create();
        registry.emplace<Projectile>(e, p);
        if (w.Interceptable) {
            // Something to aim at and shoot down.
            registry.emplace<Transform>(e, shot.muzzle.x, shot.muzzle.y, shot.muzzle.z, 0.0f);
            registry.emplace<Health>(e, w.MissileHealth, w.MissileHealth);
            registry.emplace<Owner>(e, shot.owner);
        }
        if (Submerged* sub = registry.tryGet<Submerged>(shot.shooter))
            sub->exposure = rules.game.SubmarineExposure;

        MatchEvent event;
        event.kind      = EventShot;
        event.position  = shot.muzzle;
        // A shot aimed at its own muzzle still points somewhere: along the firing yaw.
        event.direction = length >= kTurretShortShot
                              ? (shot.aim - shot.muzzle) / length
                              : glm::vec3(detSin(shot.yaw), 0.0f, detCos(shot.yaw));
        event.heading   = shot.yaw;
        event.owner     = shot.owner;
        event.weapon    = &w;
        events.push_back(event);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The phase and its queries
// ---------------------------------------------------------------------------

void updateTurrets(Registry& registry, const Rules& rules, const Terrain& terrain, const NavGrid& navGrid,
                   const VisibilityGrids& fog, const LowPowerFlags& lowPower, const float dt,
                   std::vector<MatchEvent>& events) {
    thread_local TurretScratch scratch;
    const float mapSize = terrain.longestSide();
    buildTargetGrid(scratch.targets, registry, rules, mapSize);
    buildSolidGrid(scratch.solids, registry, navGrid, mapSize);
    scratch.shots.clear();

    TurretPass pass{registry, rules, terrain, fog, scratch.targets, scratch.solids,
                    registry.ctx().find<AirPicture>(), scratch.shots, dt};
    registry.view<Transform, Turret, Owner>().each(
        [&](Entity e, Transform& t, Turret& turret, Owner& owner) { pass.visit(e, t, turret, owner, lowPower); });

    turretMakeProjectiles(registry, rules, scratch.shots, events);
}

glm::vec3 localToWorld(const Transform& t, const glm::vec3 local) {
    const float s = detSin(t.yaw), c = detCos(t.yaw);
    return {t.x + local.x * c + local.z * s, t.y + local.y, t.z + local.z * c - local.x * s};
}

bool hasRounds(const Jet& jet, const UnitDef& def, const int32_t slot) {
    if (slot < 0 || slot >= kTurretSlots) return false;
    const WeaponDef* weapon = def.weapon(slot);
    if (!weapon) return false;
    if (weapon->Ammo > 0) return jet.rounds[static_cast<size_t>(slot)] > 0;
    if (def.Ammo != 0) return jet.stores > 0;
    return true;
}

}  // namespace bkn
