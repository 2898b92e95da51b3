// Whole jet sorties, run twice: on Proving an Airfield with four Fighters, and on
// a world of deep water a Carrier with two NavalFighters, every jet parked on
// its slot and sent by one AttackMove to a point 600 m away. Each takes off,
// flies four laps round the point, spends its rounds there, comes back, lands,
// parks on its own slot and rearms; no jet ends a tick with a pose that is not
// a number or off the map. On Proving a charged StrikeMissile site fired by
// command lands its three missiles within Spread of the target. The second run
// of each world hashes the same as the first tick by tick.

#include "sim/match_world.h"
#include "world/world_build.h"

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/footprint.h"
#include "sim/jets.h"
#include "sim/match_record.h"
#include "sim/match_event.h"
#include "sim/sim_fixture.h"
#include "world_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr uint64_t kSortieTickLimit = 9000;
constexpr int32_t  kSortieSeat      = 0;
constexpr float    kSortieLaps      = 4.0f * kTwoPi;  // the turn flown round a move's goal
// The last tick of a lap can end this short of the full turn (about 0.02 rad a tick).
constexpr float    kSortieLapSlack  = 0.25f;
constexpr float    kSortieSlotReach = 0.05f;  // m: a parked jet on its slot
constexpr float    kSortieYawSlack  = 1e-4f;
constexpr uint64_t kSortieFireTick  = 30;  // the FireSuperweapon command goes out before this tick

// ---------------------------------------------------------------------------
// The worlds
// ---------------------------------------------------------------------------

struct SortieCase {
    const char* name;
    bool        carrier;  // deep water and a Carrier, else Proving and an Airfield
    const char* jetId;
    int32_t     jets;
    glm::vec2   base;
    glm::vec2   goal;      // 600 m from the base
    bool        missiles;  // a charged StrikeMissile site fired at `target`
    glm::vec2   silo;
    glm::vec2   target;
};

// On Proving the Airfield stands on the low dry ground west of the sea and the
// jets fly west over the valley; the missiles fall south-east of their path.
// The carrier lies in the middle of 1024 m of deep water.
const SortieCase kSortieCases[] = {
    {"an Airfield on Proving with four Fighters", false, "Fighter", 4, {720.0f, 400.0f}, {120.0f, 400.0f}, true,
     {640.0f, 560.0f}, {700.0f, 820.0f}},
    {"a Carrier on deep water with two NavalFighters", true, "NavalFighter", 2, {212.0f, 512.0f},
     {812.0f, 512.0f}, false, {}, {}},
};

// What one jet did.
struct SortieLog {
    std::string modes;           // each mode it was in, a digit each, repeats left out
    float       laps  = 0.0f;    // the most turned round the goal
    bool        spent = false;   // its rounds emptied over the goal
    bool        home  = false;   // parked and rearmed after a landing that followed
    int32_t     slot  = -1;      // as homed before the run
};

// The cycle every sortie goes through, in order; a go-around may repeat parts.
constexpr const char* kSortieCycle = "12345670";

// The cycle's modes appear in the log in its order.
bool sortieFlewCycle(const std::string& modes) {
    size_t next = 0;
    for (const char m : modes)
        if (kSortieCycle[next] != '\0' && m == kSortieCycle[next]) ++next;
    return kSortieCycle[next] == '\0';
}

struct SortieRun {
    bool                   ready = false;
    uint64_t               ticks = 0;
    std::vector<SortieLog> jets;
    std::vector<uint32_t>  hashes;  // one per tick
    std::string            firstBadPose;
    std::string            firstWrongPark;
    int32_t                missilesMade   = 0;  // projectiles of the superweapon seen
    int32_t                missilesLanded = 0;
    int32_t                launchEvents   = 0;
    float                  farthestLanding = 0.0f;  // m from the target, along the ground
    float                  spread          = 0.0f;
};

void sortieHashJet(test::ByteHash& h, Entity e, const Transform& t, const Unit& unit, const Jet& jet) {
    h.value(e);
    h.value(t.x);
    h.value(t.y);
    h.value(t.z);
    h.value(t.yaw);
    h.value(unit.speed);
    h.value(jet.mode);
    h.value(jet.home);
    h.value(jet.slot);
    h.value(jet.stores);
    h.value(jet.rounds);
    h.value(jet.rearmTimer);
    h.value(jet.fuelTimer);
    h.value(jet.overshootTimer);
    h.value(jet.turnCooldown);
    h.value(jet.step);
    h.value(jet.side);
    h.value(jet.progress);
    h.value(jet.orbitTurned);
    h.value(jet.orbitBearing);
    h.value(jet.orbitCentre);
    h.value(jet.deckPos);
    h.value(jet.deckYaw);
    h.value(jet.lane);
    h.value(jet.taxiStartTick);
    h.value(jet.rebaseTo);
}

void sortieHashMissile(test::ByteHash& h, Entity e, const Projectile& p) {
    h.value(e);
    h.value(p.pos);
    h.value(p.aim);
    h.value(p.flightTime);
    h.value(p.elapsed);
    h.value(p.arcHeight);
}

class SortieWorld {
public:
    explicit SortieWorld(const SortieCase& sortie)
        : sortie_(sortie), rules_(test::shippedRules()), world_(std::make_unique<MatchWorld>(rules_)) {}

    void run(SortieRun& run) {
        if (!build()) return;
        run.ready = true;
        run.jets.resize(jets_.size());
        landedAfterSpending_.assign(jets_.size(), 0);
        for (size_t i = 0; i < jets_.size(); ++i) run.jets[i].slot = world_->registry.get<Jet>(jets_[i]).slot;
        if (superweapon_) run.spread = superweapon_->Spread;

        Command go;
        go.kind  = CommandKind::AttackMove;
        go.seat  = kSortieSeat;
        go.units = jets_;
        go.point = sortie_.goal;
        world_->pendingCommands.push_back(go);

        bool done = false;
        while (!done && world_->tickCount < kSortieTickLimit) {
            if (silo_ != kNullEntity && world_->tickCount + 1 == kSortieFireTick) fire();
            world_->tick(kTickSeconds);
            watchMissiles(run);
            done = watchJets(run);
            run.hashes.push_back(hash());
            world_->events.clear();
        }
        run.ticks = world_->tickCount;
        if (done) checkParking(run);
    }

private:
    const SortieCase&           sortie_;
    const Rules&                rules_;
    std::unique_ptr<MatchWorld> world_;
    const UnitDef*              jetDef_      = nullptr;
    const SuperweaponDef*       superweapon_ = nullptr;
    Entity                      base_        = kNullEntity;
    Entity                      silo_        = kNullEntity;
    std::vector<Entity>         jets_;
    std::vector<uint8_t>        landedAfterSpending_;  // per jet
    std::vector<uint32_t>       missiles_;             // entity bits of the superweapon's projectiles seen, sorted

    bool build() {
        MatchWorld& w = *world_;
        jetDef_       = rules_.findUnit(sortie_.jetId);
        // Rounds to spend and refill.
        if (jetDef_ == nullptr || jetDef_->primaryWeapon == nullptr || jetDef_->primaryWeapon->Ammo < 1) return false;
        if (sortie_.carrier) {
            test::layFlatGround(w, 512, 512);
            Terrain& t = w.terrain;
            std::fill(t.heights.begin(), t.heights.end(), -20.0f);
            t.surfaceHeights.clear();
            t.waterLevels.assign(static_cast<size_t>(t.vertexCount()), 0.0f);
            w.navGrid.build(t, {});
            const UnitDef* carrier = rules_.findUnit("Carrier");
            if (carrier == nullptr) return false;
            base_ = w.createUnit(*carrier, kSortieSeat, sortie_.base, 0.0f);
        } else {
            const MapDef*      map      = rules_.findMap("Proving");
            const BuildingDef* airfield = rules_.findBuilding("Airfield");
            if (map == nullptr || airfield == nullptr) return false;
            w.playerCount = 2;
            buildMatchWorld(w, map->seed, false, map->widthCells, map);
            base_ = w.createStructure(kSortieSeat, *airfield, sortie_.base, true, 0);
        }
        for (int32_t i = 0; i < sortie_.jets; ++i) {
            const Entity e = w.createUnit(*jetDef_, kSortieSeat, sortie_.base, 0.0f);
            if (!w.homeJet(e, base_)) return false;
            park(e);
            jets_.push_back(e);
        }
        if (sortie_.missiles) {
            const BuildingDef* def = rules_.findBuilding("MissileSilo");
            if (def == nullptr || def->Superweapon == nullptr) return false;
            superweapon_ = def->Superweapon;
            silo_        = w.createStructure(kSortieSeat, *def, sortie_.silo, true, 0);
            w.registry.get<SuperCharge>(silo_).charge = superweapon_->ChargeTime;
        }
        return true;
    }

    void park(Entity e) { test::parkJetOnSlot(*world_, base_, e); }

    void fire() {
        Command c;
        c.kind   = CommandKind::FireSuperweapon;
        c.seat   = kSortieSeat;
        c.target = silo_;
        c.point  = sortie_.target;
        world_->pendingCommands.push_back(c);
    }

    void watchMissiles(SortieRun& run) {
        if (superweapon_ == nullptr) return;
        world_->registry.view<Projectile>().each([&](Entity e, Projectile& p) {
            if (p.superweapon != superweapon_) return;
            const auto at = std::lower_bound(missiles_.begin(), missiles_.end(), entityBits(e));
            if (at != missiles_.end() && *at == entityBits(e)) return;
            missiles_.insert(at, entityBits(e));
            ++run.missilesMade;
        });
        for (const MatchEvent& ev : world_->events) {
            if (ev.superweapon != superweapon_) continue;
            if (ev.kind == EventSuperweaponLaunched) ++run.launchEvents;
            if (ev.kind != EventImpact) continue;
            ++run.missilesLanded;
            const float away = std::hypot(ev.position.x - sortie_.target.x, ev.position.z - sortie_.target.y);
            run.farthestLanding = std::max(run.farthestLanding, away);
        }
    }

    // Logs each jet's cycle; true once every jet has flown it and is home, rearmed.
    bool watchJets(SortieRun& run) {
        Registry&      r      = world_->registry;
        const Terrain& ground = world_->terrain;
        const float    width  = static_cast<float>(ground.width) * ground.cellSize;
        const float    depth  = static_cast<float>(ground.depth) * ground.cellSize;
        bool           all    = true;
        for (size_t i = 0; i < jets_.size(); ++i) {
            SortieLog& log = run.jets[i];
            if (!r.valid(jets_[i])) {
                if (run.firstBadPose.empty()) run.firstBadPose = "jet " + std::to_string(i) + " was lost";
                all = false;
                continue;
            }
            const Transform& t    = r.get<Transform>(jets_[i]);
            const Unit&      unit = r.get<Unit>(jets_[i]);
            Jet&             jet  = r.get<Jet>(jets_[i]);
            const bool       finite = std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z) &&
                                std::isfinite(t.yaw) && std::isfinite(unit.speed);
            const bool       onMap  = t.x >= 0.0f && t.x <= width && t.z >= 0.0f && t.z <= depth;
            if ((!finite || !onMap) && run.firstBadPose.empty()) {
                std::ostringstream what;
                what << "jet " << i << " after tick " << world_->tickCount << " at " << t.x << " " << t.y << " "
                     << t.z << " heading " << t.yaw << " speed " << unit.speed << " mode " << jet.mode;
                run.firstBadPose = what.str();
            }
            const char mode = static_cast<char>('0' + std::clamp(jet.mode, 0, 9));
            if (log.modes.empty() || log.modes.back() != mode) log.modes += mode;
            log.laps = std::max(log.laps, jet.orbitTurned);
            // Its four laps done, the jet fires everything it has at the point:
            // at home it must rearm.
            if (!log.spent && log.laps >= kSortieLaps - kSortieLapSlack && !r.allOf<MoveOrder>(jets_[i])) {
                log.spent  = true;
                jet.stores = 0;
                jet.rounds = {0, 0, 0, 0};
            }
            if (log.spent && jet.mode == JetLandingRoll) landedAfterSpending_[i] = 1;
            log.home = landedAfterSpending_[i] && jet.mode == JetParked && !jetNeedsRearming(r, jet, *jetDef_);
            all      = all && log.home;
        }
        return all;
    }

    void checkParking(SortieRun& run) {
        const Registry& r = world_->registry;
        for (size_t i = 0; i < jets_.size() && run.firstWrongPark.empty(); ++i) {
            const Jet&       jet  = r.get<Jet>(jets_[i]);
            const Transform& t    = r.get<Transform>(jets_[i]);
            const glm::vec2  slot = world_->jetSlotPosition(jet);
            const float      off  = std::hypot(t.x - slot.x, t.z - slot.y);
            const float      turn = std::fabs(wrapAngle(t.yaw - world_->jetSlotYaw(jet)));
            if (jet.home == base_ && jet.slot == run.jets[i].slot && off <= kSortieSlotReach &&
                turn <= kSortieYawSlack && jet.rounds[0] == jetDef_->primaryWeapon->Ammo &&
                jet.stores == jetStoreLimit(r, jet, *jetDef_))
                continue;
            std::ostringstream what;
            what << "jet " << i << " of slot " << run.jets[i].slot << " ends on slot " << jet.slot << ", " << off
                 << " m from it, heading off by " << turn << ", rounds " << jet.rounds[0] << ", stores "
                 << jet.stores;
            run.firstWrongPark = what.str();
        }
    }

    // The jets in the test's order, then the superweapon's missiles in view order.
    uint32_t hash() {
        Registry&      r = world_->registry;
        test::ByteHash h;
        for (const Entity e : jets_) {
            if (!r.valid(e)) continue;
            sortieHashJet(h, e, r.get<Transform>(e), r.get<Unit>(e), r.get<Jet>(e));
        }
        r.view<Projectile>().each([&](Entity e, Projectile& p) {
            if (p.superweapon != nullptr) sortieHashMissile(h, e, p);
        });
        return h.h;
    }
};

SortieRun sortieOnce(const SortieCase& sortie) {
    SortieRun   run;
    SortieWorld world(sortie);
    world.run(run);
    return run;
}

// ---------------------------------------------------------------------------
// The runs
// ---------------------------------------------------------------------------

TEST(ProvingJets, EveryJetFliesItsSortieAndParksOnItsOwnSlotTheSameEveryRun) {
    for (const SortieCase& sortie : kSortieCases) {
        SCOPED_TRACE(sortie.name);
        const SortieRun run = sortieOnce(sortie);
        ASSERT_TRUE(run.ready);
        ASSERT_EQ(run.jets.size(), static_cast<size_t>(sortie.jets));
        EXPECT_EQ(run.firstBadPose, "");
        for (size_t i = 0; i < run.jets.size(); ++i) {
            const SortieLog& log = run.jets[i];
            EXPECT_EQ(log.slot, static_cast<int32_t>(i)) << "jet " << i;
            EXPECT_TRUE(sortieFlewCycle(log.modes)) << "jet " << i << " went through modes " << log.modes;
            EXPECT_GE(log.laps, kSortieLaps - kSortieLapSlack) << "jet " << i;
            EXPECT_TRUE(log.home) << "jet " << i << " after " << run.ticks << " ticks";
        }
        EXPECT_LE(run.ticks, kSortieTickLimit);
        EXPECT_EQ(run.firstWrongPark, "");
        if (sortie.missiles) {
            EXPECT_EQ(run.missilesMade, 3);
            EXPECT_EQ(run.launchEvents, 1);
            EXPECT_EQ(run.missilesLanded, 3);
            EXPECT_LE(run.farthestLanding, run.spread + 1e-3f);
        }

        const SortieRun second = sortieOnce(sortie);
        ASSERT_EQ(second.hashes.size(), run.hashes.size());
        for (size_t t = 0; t < run.hashes.size(); ++t)
            ASSERT_EQ(second.hashes[t], run.hashes[t]) << "tick " << t + 1;
    }
}

}  // namespace
}  // namespace bkn
