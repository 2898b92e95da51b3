// Repair and healing services: patients, treatment, magazine refills and builders' repairs.
//
// [SECTION] Tests
// [SECTION] Patients and treatment
// [SECTION] Magazines
// [SECTION] Builders' repairs
// [SECTION] The pass

#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/footprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Tests
// ---------------------------------------------------------------------------

bool MatchWorld::canServiceUnit(Entity structure, Entity unit) const {
    const Registry& r = registry;
    if (!r.valid(structure) || !r.valid(unit)) return false;
    const Building*  b  = r.tryGet<Building>(structure);
    const Owner*     so = r.tryGet<Owner>(structure);
    const Transform* st = r.tryGet<Transform>(structure);
    if (b == nullptr || b->def == nullptr || so == nullptr || st == nullptr || r.allOf<Construction>(structure))
        return false;
    const Unit*      u  = r.tryGet<Unit>(unit);
    const Owner*     uo = r.tryGet<Owner>(unit);
    const Health*    h  = r.tryGet<Health>(unit);
    const Transform* ut = r.tryGet<Transform>(unit);
    if (u == nullptr || u->def == nullptr || uo == nullptr || h == nullptr || ut == nullptr) return false;
    if (so->seat != uo->seat || !(h->hp > 0.0f && h->hp < h->maxHp)) return false;
    if (!b->def->servesUnit(*u->def)) return false;
    // A jet is serviced on its slot at home, wherever the slot lies.
    if (b->def->Repairs == RepairsJets) {
        const Jet* jet = r.tryGet<Jet>(unit);
        return jet != nullptr && jet->home == structure && jet->mode == JetParked;
    }
    if (r.anyOf<MoveOrder, AttackOrder, BoardOrder>(unit)) return false;
    return footprintDistance(*st, *b->def, {ut->x, ut->z}) <= b->def->RepairRadius;
}

bool MatchWorld::isRepairCandidate(Entity entity, int32_t seat) const {
    const Registry& r = registry;
    if (!r.valid(entity) || !r.allOf<Building, Health, Owner>(entity) || r.allOf<Construction>(entity)) return false;
    const Health& h = r.get<Health>(entity);
    return r.get<Owner>(entity).seat == seat && h.hp > 0.0f && h.hp < h.maxHp;
}

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Patients and treatment
// ---------------------------------------------------------------------------

// The patient's health restored over t seconds from nothing to full.
void serviceHeal(Health& h, float dt, float t) { h.hp = std::min(h.hp + h.maxHp * dt / t, h.maxHp); }

void serviceDropPatients(MatchWorld& w) {
    Registry&           r = w.registry;
    std::vector<Entity> dropped;
    r.view<Patient>().each([&](Entity e, Patient& p) {
        p.treated = 0;
        if (!w.canServiceUnit(p.structure, e)) dropped.push_back(e);
    });
    for (const Entity e : dropped) r.remove<Patient>(e);
}

// Each service structure with a free slot takes the most damaged units it may treat.
void serviceAdmitPatients(MatchWorld& w) {
    Registry& r = w.registry;
    struct Candidate {
        float    fraction = 0.0f;
        uint32_t id       = 0;
        Entity   e        = kNullEntity;
    };
    std::vector<Entity> services;
    r.view<Building, Transform, Owner>().each([&](Entity s, Building& b, Transform&, Owner&) {
        if (b.def != nullptr && b.def->Repairs != RepairsNothing && !r.allOf<Construction>(s)) services.push_back(s);
    });
    if (services.empty()) return;
    // Only damaged units can be patients: one look at every unit serves all structures.
    std::vector<Entity> damaged;
    r.view<Unit, Health>().each([&](Entity e, Unit&, Health& h) {
        if (h.hp > 0.0f && h.hp < h.maxHp) damaged.push_back(e);
    });
    std::vector<Candidate> candidates;
    for (const Entity s : services) {
        const int32_t slots = std::max(r.get<Building>(s).def->RepairSlots, 1);
        int32_t       n     = 0;
        r.view<Patient>().each([&](Entity, Patient& p) { n += p.structure == s ? 1 : 0; });
        if (n >= slots) continue;
        candidates.clear();
        for (const Entity e : damaged) {
            if (r.allOf<Patient>(e) || !w.canServiceUnit(s, e)) continue;
            const Health& h = r.get<Health>(e);
            candidates.push_back({h.hp / h.maxHp, entityBits(e), e});
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return a.fraction != b.fraction ? a.fraction < b.fraction : a.id < b.id;
        });
        for (size_t i = 0; i < candidates.size() && n < slots; ++i, ++n)
            r.emplace<Patient>(candidates[i].e, Patient{s, 0});
    }
}

void serviceTreatPatients(MatchWorld& w, float dt) {
    Registry&   r         = w.registry;
    const float rulesTime = std::max(w.rules.game.RepairTime, 1.0f);
    r.view<Patient, Health, Transform, Unit>().each([&](Entity, Patient& p, Health& h, Transform& t, Unit&) {
        if (!r.valid(p.structure)) return;
        const Building*  b  = r.tryGet<Building>(p.structure);
        const Transform* st = r.tryGet<Transform>(p.structure);
        if (b == nullptr || b->def == nullptr || st == nullptr) return;
        const BuildingDef& d = *b->def;
        if (d.Repairs == RepairsHelicopters) {
            // Helicopters are treated only once down on the spot.
            const glm::vec3 spot = defOffsetPoint(*st, d);
            const float     dx = t.x - spot.x, dz = t.z - spot.z;
            if (!(std::sqrt(dx * dx + dz * dz) <= 1.5f) || !(t.y <= spot.y + 0.5f)) return;
        }
        serviceHeal(h, dt, d.RepairTime > 0.0f ? d.RepairTime : rulesTime);
        p.treated = 1;
    });
}

// ---------------------------------------------------------------------------
// [SECTION] Magazines
// ---------------------------------------------------------------------------

bool serviceHasSupplier(const MatchWorld& w, int32_t seat, const UnitDef& def, glm::vec2 position) {
    const Registry& r = w.registry;
    return r.view<Transform, Building, Owner>().findIf(
        [&](Entity s, const Transform& t, const Building& b, const Owner& o) {
            return o.seat == seat && b.def != nullptr && !r.allOf<Construction>(s) && b.def->servesUnit(def) &&
                   footprintDistance(t, *b.def, position) <= b.def->RepairRadius;
        });
}

void serviceRefillMagazines(MatchWorld& w, float dt) {
    Registry&   r      = w.registry;
    const float reload = std::max(w.rules.game.MagazineReload, 0.1f);
    r.view<Turret, Unit, Transform, Owner>().each([&](Entity e, Turret& turret, Unit& u, Transform& t, Owner& o) {
        if (u.def == nullptr || r.anyOf<MoveOrder, AttackOrder>(e)) return;
        const std::array<int32_t, 4>& sizes = u.def->magazines;
        if (std::none_of(sizes.begin(), sizes.end(), [](int32_t size) { return size > 0; })) return;
        std::array<bool, 4> needs = {};
        for (size_t i = 0; i < 4; ++i) needs[i] = turret.magazine[i] >= 0 && turret.magazine[i] < sizes[i];
        if (std::none_of(needs.begin(), needs.end(), [](bool need) { return need; })) {
            turret.refillTime = 0.0f;
            return;
        }
        if (!serviceHasSupplier(w, o.seat, *u.def, {t.x, t.z})) return;
        turret.refillTime += dt;
        if (turret.refillTime < reload) return;
        turret.refillTime -= reload;
        for (size_t i = 0; i < 4; ++i)
            if (needs[i]) ++turret.magazine[i];
    });
}

// ---------------------------------------------------------------------------
// [SECTION] Builders' repairs
// ---------------------------------------------------------------------------

void serviceBuildersRepair(MatchWorld& w, float dt) {
    Registry&           r        = w.registry;
    const float         reach    = w.rules.game.BuildReach;
    const float         time     = std::max(w.rules.game.RepairTime, 1.0f);
    std::vector<Entity> repaired;  // several builders on one structure work as one
    r.view<Transform, Builder, Owner>().each([&](Entity, Transform& t, Builder& b, Owner& o) {
        b.working = 0;
        if (b.repairTarget == kNullEntity) return;
        if (!w.isRepairCandidate(b.repairTarget, o.seat) || r.valid(b.site)) {
            b.repairTarget = kNullEntity;
            return;
        }
        const Entity     target = b.repairTarget;
        const Transform* tt     = r.tryGet<Transform>(target);
        const Building&  tb     = r.get<Building>(target);
        if (tt == nullptr || tb.def == nullptr || !(footprintDistance(*tt, *tb.def, {t.x, t.z}) <= reach)) return;
        if (std::find(repaired.begin(), repaired.end(), target) != repaired.end()) return;
        repaired.push_back(target);
        serviceHeal(r.get<Health>(target), dt, time);
        b.working = 1;
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The pass
// ---------------------------------------------------------------------------

void MatchWorld::updateServices(float dt) {
    serviceDropPatients(*this);
    serviceAdmitPatients(*this);
    serviceTreatPatients(*this, dt);
    serviceRefillMagazines(*this, dt);
    serviceBuildersRepair(*this, dt);
}

}  // namespace bkn
