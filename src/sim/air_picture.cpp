// The air picture: radar, air, sea and surface coverage of every seat.
//
// [SECTION] Queries
// [SECTION] Rebuild

#include "sim/air_picture.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"

#include <algorithm>
#include <utility>

namespace bkn {

namespace {

// Squared distances are compared, so no root is taken and the rim counts as inside. With radius 5,
// a point 3 and 4 metres off gives 25 <= 25 and is held. A NaN coordinate fails the test.
bool airDiscHolds(const CoverageDisc& d, float x, float z) {
    const float dx = x - d.x, dz = z - d.z;
    return dx * dx + dz * dz <= d.radius * d.radius;
}

// Guards every index into the eight-entry group and power arrays; a disc's default owner of -1
// fails it.
bool airSeatInPlay(int32_t seat) { return seat >= 0 && seat < 8; }

// The seat or a seat of its alliance group owns the disc.
bool airTeamOwns(const std::array<uint8_t, 8>& groups, int32_t seat, int32_t owner) {
    // Both seats are checked before either indexes the groups, so a seat out of range is denied
    // even its own discs.
    if (!airSeatInPlay(seat) || !airSeatInPlay(owner)) return false;
    return owner == seat || groups[static_cast<size_t>(owner)] == groups[static_cast<size_t>(seat)];
}

bool airTeamSees(const std::vector<CoverageDisc>& discs, const std::array<uint8_t, 8>& groups, int32_t seat, float x,
                 float z) {
    // The scan stops at the first disc that matches, and an empty list gives false. Ownership is
    // tested first, which spares the distance test for other teams' discs.
    return std::any_of(discs.begin(), discs.end(), [&](const CoverageDisc& d) {
        return airTeamOwns(groups, seat, d.owner) && airDiscHolds(d, x, z);
    });
}

// A seat outside 0 to 7 has no flag and counts as having power.
bool airSeatLowOnPower(const LowPowerFlags& lowPower, int32_t seat) {
    return airSeatInPlay(seat) && lowPower[static_cast<size_t>(seat)] != 0;
}

// A jet on the ground carries no working radar.
bool airJetAloft(const Jet* jet) {
    // Null means the unit has no Jet component, so the flight mode does not restrict it.
    return !jet || jet->mode == JetAirborne || jet->mode == JetReturning || jet->mode == JetFinalApproach;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Queries
// ---------------------------------------------------------------------------

float AirPicture::radarBonusAt(int32_t seat, float x, float z) const {
    // The owner must match exactly, so an ally's radar lends no bonus. Overlapping discs do not
    // add up either: one or five give the same value.
    const bool covered = std::any_of(radarDiscs.begin(), radarDiscs.end(), [&](const CoverageDisc& d) {
        return d.owner == seat && airDiscHolds(d, x, z);
    });
    return covered ? radarBonus : 0.0f;
}

bool AirPicture::teamSeesAir(const std::array<uint8_t, 8>& groups, int32_t seat, float x, float z) const {
    return airTeamSees(airDiscs, groups, seat, x, z);
}

bool AirPicture::teamSeesSea(const std::array<uint8_t, 8>& groups, int32_t seat, float x, float z) const {
    return airTeamSees(seaDiscs, groups, seat, x, z);
}

// ---------------------------------------------------------------------------
// [SECTION] Rebuild
// ---------------------------------------------------------------------------

void rebuildAirPicture(Registry& registry, const LowPowerFlags& lowPower, float radarBonus) {
    AirPicture& picture = registry.ctx().emplace<AirPicture>();
    // The lists are refilled by appending, so discs left from an earlier rebuild would otherwise
    // linger at old positions.
    picture.radarDiscs.clear();
    picture.airDiscs.clear();
    picture.seaDiscs.clear();
    picture.surfaceDiscs.clear();
    picture.radarBonus = radarBonus > 0.0f ? radarBonus : 0.0f;  // NaN too: no bonus

    // Read through a const registry: a view must not make storages the match never used.
    const Registry& reg = std::as_const(registry);

    // Powered, finished structures: radar and air sight.
    reg.view<Transform, Building, Owner, Health>().each(
        [&](Entity e, const Transform& t, const Building& b, const Owner& owner, const Health& health) {
            if (!b.def || owner.seat < 0 || health.hp <= 0.0f || reg.allOf<Construction>(e)) return;
            // Low power costs a structure both its radar and its air sight unless it is
            // SelfPowered.
            if (airSeatLowOnPower(lowPower, owner.seat) && !reg.allOf<SelfPowered>(e)) return;
            if (b.def->Radar > 0.0f) {
                // The same circle goes into two lists: this one decides the gun bonus for the
                // owner alone, the next one is sight shared with the alliance group.
                picture.radarDiscs.push_back({t.x, t.z, b.def->Radar, owner.seat});
                picture.airDiscs.push_back({t.x, t.z, b.def->Radar, owner.seat});
            }
            if (b.def->AirSight > 0.0f) picture.airDiscs.push_back({t.x, t.z, b.def->AirSight, owner.seat});
        });

    // Units with radar sight see aircraft and ships.
    reg.view<Transform, Unit, Owner, Health>().each(
        [&](Entity e, const Transform& t, const Unit& u, const Owner& owner, const Health& health) {
            if (!u.def || u.def->RadarSight <= 0.0f || owner.seat < 0 || health.hp <= 0.0f) return;
            if (!airJetAloft(reg.tryGet<Jet>(e))) return;
            picture.airDiscs.push_back({t.x, t.z, u.def->RadarSight, owner.seat});
            picture.seaDiscs.push_back({t.x, t.z, u.def->RadarSight, owner.seat});
        });

    // Units with surface sight see ships; a submarine's sight shows no structures.
    reg.view<Transform, Unit, Owner, Health>().each(
        [&](Entity, const Transform& t, const Unit& u, const Owner& owner, const Health& health) {
            if (!u.def || u.def->SurfaceSight <= 0.0f || owner.seat < 0 || health.hp <= 0.0f) return;
            picture.seaDiscs.push_back({t.x, t.z, u.def->SurfaceSight, owner.seat});
            // A submarine still adds its sea disc above, so it sees ships.
            if (!u.def->Submarine) picture.surfaceDiscs.push_back({t.x, t.z, u.def->SurfaceSight, owner.seat});
        });

    // Anti-air guns inside their own seat's radar see aircraft out to their boosted reach.
    if (picture.radarDiscs.empty() || picture.radarBonus <= 0.0f) return;
    // This pass has to follow the structure pass, because radarBonusAt reads the finished
    // radarDiscs.
    reg.view<Transform, Turret, Owner>().each([&](Entity e, const Transform& t, const Turret&, const Owner& owner) {
        const WeaponDef* weapon = nullptr;
        float            sight  = 0.0f;
        // An entity with neither a Unit nor a Building leaves the weapon null and is dropped
        // below.
        if (const Unit* u = reg.tryGet<Unit>(e)) {
            if (!u->def || u->def->Air) return;
            weapon = u->def->primaryWeapon;
            sight  = u->def->Sight;
        } else if (const Building* b = reg.tryGet<Building>(e)) {
            if (!b->def || reg.allOf<Construction>(e)) return;
            if (airSeatLowOnPower(lowPower, owner.seat) && !reg.allOf<SelfPowered>(e)) return;
            weapon = b->def->Weapon;
            sight  = b->def->Sight;
        }
        if (!weapon || !weapon->isAntiAir()) return;
        // With a radarBonus of 0.5 and a weapon RadarBonus of 1, a gun in its own radar gets m =
        // 1.5; range 60 and sight 40 then give a disc of 90. Outside the radar m stays 1 and no
        // disc is added, which also excludes owners below 0, as they have no radar discs.
        const float m = 1.0f + picture.radarBonusAt(owner.seat, t.x, t.z) * weapon->RadarBonus;
        if (m > 1.0f) picture.airDiscs.push_back({t.x, t.z, std::max(sight, weapon->Range) * m, owner.seat});
    });
}

}  // namespace bkn
