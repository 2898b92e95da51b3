// Superweapon sites: whether a site's charge is complete, and the salvo it fires.

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// A salvo makes at most this many missiles, whatever the data asks.
constexpr int32_t kMaxSalvoMissiles = 10000;
constexpr float   kLaunchRise       = 6.0f;   // m above the site
constexpr float   kMissileSpacing   = 0.25f;  // s between landings
constexpr float   kAimMargin        = 2.0f;   // m inside the map's edge
constexpr float   kMinArc           = 60.0f;  // m
constexpr float   kArcPerDistance   = 0.35f;

// The scatter of missile i of a salvo: an angle and a fraction of the radius
// that spreads the missiles evenly over the disc.
struct Scatter {
    float angle;
    float radius;
};

// The mixed hash is split in two: its low 16 bits give the angle, its high 16 the radius, so one
// hash serves both. The square root keeps the density even: a high half of 16384 is about 0.25 of
// the range and gives radius 0.5, so a quarter of the values fall inside half the radius. Equal
// arguments give equal scatter, with no generator state to keep.
Scatter salvoScatter(uint32_t siteHash, uint32_t launches, uint32_t missile) {
    uint32_t h = launches * 0x9E37u - missile * 0x7A143589u;
    h ^= siteHash;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    h ^= h >> 13;
    return {static_cast<float>(h & 0xFFFFu) / 65535.0f * kTwoPi,
            std::sqrt(static_cast<float>(h >> 16) / 65535.0f)};
}

}  // namespace

// A site still under construction is never charged, whatever its counter says.
bool MatchWorld::isSuperweaponCharged(Entity entity) const {
    if (!registry.valid(entity) || registry.tryGet<Construction>(entity) != nullptr) return false;
    const SuperCharge* charge = registry.tryGet<SuperCharge>(entity);
    const Building*    building = registry.tryGet<Building>(entity);
    if (charge == nullptr || building == nullptr || building->def == nullptr || building->def->Superweapon == nullptr)
        return false;
    return charge->charge >= building->def->Superweapon->ChargeTime;
}

void MatchWorld::fireSuperweapon(int32_t seat, Entity site, glm::vec2 target) {
    // This test also proves that the site has its SuperCharge, Building and weapon definition,
    // which are used below without a null check.
    if (!isSuperweaponCharged(site)) return;
    const Owner* owner = registry.tryGet<Owner>(site);
    const Transform* at = registry.tryGet<Transform>(site);
    if (!owner || owner->seat != seat || !at || !std::isfinite(target.x) || !std::isfinite(target.y)) return;
    const SuperweaponDef& weapon = *registry.get<Building>(site).def->Superweapon;
    SuperCharge&          charge = registry.get<SuperCharge>(site);
    // Counted before the loop, so that each salvo of a site feeds a new number to the scatter. A
    // refused order returns above and keeps its charge.
    ++charge.launches;
    charge.charge = 0.0f;

    const glm::vec3 launch(at->x, at->y + kLaunchRise, at->z);
    const uint32_t  siteHash = entityBits(site) * 0x9E3779B1u;
    const int32_t   missiles = std::min(weapon.Missiles, kMaxSalvoMissiles);
    for (int32_t i = 0; i < missiles; ++i) {
        // Tested before each missile, since each adds an entity; a salvo cut short here has still
        // spent the whole charge.
        if (registry.aliveCount() >= kMaxLiveEntities) break;
        const Scatter   s    = salvoScatter(siteHash, static_cast<uint32_t>(charge.launches), static_cast<uint32_t>(i));
        const float     r    = s.radius * weapon.Spread;
        const glm::vec2 aim2 = terrain.clampToMap(target.x + detCos(s.angle) * r, target.y + detSin(s.angle) * r,
                                                  kAimMargin);
        const glm::vec3 aim(aim2.x, terrain.heightAt(aim2.x, aim2.y), aim2.y);
        Projectile p;
        p.pos = p.prevPos = p.origin = launch;
        p.aim                        = aim;
        // The missiles all start together and differ in flight time: missile 8 lands 2 s after
        // missile 0.
        p.flightTime                 = weapon.FlightTime + kMissileSpacing * static_cast<float>(i);
        // The floor holds up to about 171 m (60 / 0.35); at 400 m the arc is 140 m high.
        p.arcHeight                  = std::max(kArcPerDistance * glm::distance(launch, aim), kMinArc);
        p.weapon                     = &weapon.missileWeapon;
        p.owner                      = seat;
        p.shooter                    = site;
        p.superweapon                = &weapon;
        registry.emplace<Projectile>(registry.create(), p);
    }

    // One shot event stands for the whole salvo, and is sent even if no missile was made.
    MatchEvent shot;
    shot.kind        = EventShot;
    shot.position    = launch;
    shot.direction   = glm::vec3(0.0f, 1.0f, 0.0f);
    shot.owner       = seat;
    shot.weapon      = &weapon.missileWeapon;
    shot.superweapon = &weapon;
    shot.index       = -1;
    shot.value       = -1;
    events.push_back(shot);
    MatchEvent launched;
    launched.kind        = EventSuperweaponLaunched;
    // The point ordered, without scatter or the clamp to the map.
    launched.position    = glm::vec3(target.x, terrain.heightAt(target.x, target.y), target.y);
    launched.owner       = seat;
    launched.superweapon = &weapon;
    launched.index       = -1;
    launched.value       = -1;
    events.push_back(launched);
}

}  // namespace bkn
