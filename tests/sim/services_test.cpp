/*
 * Exercises one pass of updateServices: which units a service structure admits as patients, how
 * fast hp and magazine rounds come back, and how builders repair structures. Each case builds its
 * own ServiceScene, sets hp, orders or jet state straight on the components, runs the pass by hand
 * and reads the components back. Units do not act on their orders between passes, so positions and
 * orders stay as placed. Admission (a Patient component) and actual treatment (its treated flag
 * and rising hp) are checked separately, because a unit may hold a slot without being healed.
 */
#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::SimWorld;

// Service structures and their patients on 128 m of flat ground.
struct ServiceScene : SimWorld {
    // The base SimWorld is built first, so rules and world exist by now. These references are kept
    // while further definitions are added, so the rules' tables must not relocate earlier entries.
    BuildingDef& depot    = test::addBuilding(rules, "Depot", 10.0f, 10.0f);
    BuildingDef& hospital = test::addBuilding(rules, "Hospital", 8.0f, 8.0f);
    BuildingDef& helipad  = test::addBuilding(rules, "Helipad", 12.0f, 12.0f);
    BuildingDef& airfield = test::addBuilding(rules, "Airfield", 20.0f, 20.0f);
    BuildingDef& plain    = test::addBuilding(rules, "Plain", 8.0f, 8.0f);
    UnitDef&     tank     = test::addUnit(rules, "Tank");
    UnitDef&     rifle    = test::addUnit(rules, "Rifle");
    UnitDef&     heli     = test::addUnit(rules, "Heli");
    UnitDef&     jet      = test::addUnit(rules, "Jet");
    UnitDef&     truck    = test::addUnit(rules, "Truck");

    ServiceScene() {
        depot.Repairs       = RepairsVehicles;
        hospital.Repairs    = RepairsInfantry;
        helipad.Repairs     = RepairsHelicopters;
        // Three different values, so that a swapped axis or a wrong turn shows up in the
        // helicopter test.
        helipad.RepairSpot  = {3.0f, 2.0f, 1.0f};
        airfield.Repairs    = RepairsJets;
        airfield.JetSlot    = {{0.0f, 0.0f}};
        // With a maximum of 100, the hp given to a tank reads as its percentage.
        tank.MaxHealth      = 100.0f;
        // Two slots of ten rounds. The magazine tests pair the two zeros with -1 in the Turret,
        // which means unlimited.
        tank.magazines      = {10, 10, 0, 0};
        rifle.Infantry      = true;
        heli.Air            = true;
        jet.Air             = true;
        jet.Jet             = true;
        truck.Builder       = true;
    }

    Registry& r() { return world->registry; }
    Entity    structure(const BuildingDef& def, glm::vec2 at, int32_t seat = 0, bool complete = true) {
        // The last argument counts quarter turns; this helper places everything unturned, so the
        // depot's 10 m side spans x 59 to 69 around a centre at 64.
        return world->createStructure(seat, def, at, complete, 0);
    }
    Entity unit(const UnitDef& def, glm::vec2 at, float hp, int32_t seat = 0) {
        const Entity e        = world->createUnit(def, seat, at, 0.0f);
        // Written after creation, so a case can start at 0 hp or part-damaged whatever hp
        // createUnit gives.
        r().get<Health>(e).hp = hp;
        return e;
    }
    // Runs one tick of the services pass alone, 1/30 s. A rule that needs a second pass, such as
    // dropping a healed patient, needs a second call.
    void step() { world->updateServices(kTickSeconds); }
    // The structure treating the unit, or null.
    Entity treatedBy(Entity e) {
        // A Patient component means the unit was admitted. It does not prove that hp is flowing: a
        // hovering helicopter is admitted and left untreated.
        const Patient* p = r().tryGet<Patient>(e);
        return p ? p->structure : kNullEntity;
    }
};

// ---------------------------------------------------------------------------
// Who may be treated
// ---------------------------------------------------------------------------

TEST(Services, WhoADepotMayTreat) {
    enum class Twist { None, OtherSeat, Ally, Dead, Healthy, Moving, Attacking, Boarding, Far, SiteDepot, Infantry };
    struct Case {
        const char* name;
        Twist       twist;
        bool        expected;
    };
    // The first row is the accepted baseline; each other row changes one condition, so a failure
    // points at the rule that broke.
    const Case cases[] = {
        {"a damaged tank of the seat beside it", Twist::None, true},
        {"a tank of another seat", Twist::OtherSeat, false},
        {"a tank of an allied seat", Twist::Ally, false},
        {"a tank at 0 hp", Twist::Dead, false},
        {"a tank at full health", Twist::Healthy, false},
        {"a tank with a move order", Twist::Moving, false},
        {"a tank with an attack order", Twist::Attacking, false},
        {"a tank on its way aboard", Twist::Boarding, false},
        {"a tank past RepairRadius", Twist::Far, false},
        {"a depot still under construction", Twist::SiteDepot, false},
        {"a soldier at a vehicle depot", Twist::Infantry, false},
    };
    for (const Case& c : cases) {
        ServiceScene s;
        // Both seats go on one team and the alliances are recomputed from the teams. The sameSide
        // assertion below keeps this row from passing merely as a second stranger's tank.
        if (c.twist == Twist::Ally) {
            s.world->seats[1].team = 0;
            s.world->seats[0].team = 0;
            s.world->updateAlliances();
        }
        const Entity depot = s.structure(s.depot, {64.0f, 64.0f}, 0, c.twist != Twist::SiteDepot);
        // The footprint ends at x = 69; RepairRadius 16 reaches x = 85.
        const float  x     = c.twist == Twist::Far ? 85.5f : 84.5f;
        // The allied tank belongs to seat 1 as well: service goes by the owning seat, and sharing
        // a side is not enough.
        const int32_t seat = c.twist == Twist::OtherSeat || c.twist == Twist::Ally ? 1 : 0;
        // 84.5 lies 15.5 m from the footprint's edge and 85.5 lies 16.5 m from it, which brackets
        // the 16 m radius measured from the edge and not from the centre.
        const Entity u     = s.unit(c.twist == Twist::Infantry ? s.rifle : s.tank, {x, 64.0f},
                                    c.twist == Twist::Dead ? 0.0f : (c.twist == Twist::Healthy ? 100.0f : 40.0f), seat);
        if (c.twist == Twist::Moving) s.r().emplace<MoveOrder>(u);
        // The depot is just a target at hand; having the order is what rules the tank out.
        if (c.twist == Twist::Attacking) s.r().emplace<AttackOrder>(u, depot);
        if (c.twist == Twist::Boarding) s.r().emplace<BoardOrder>(u, depot, 0);
        if (c.twist == Twist::Ally) {
            ASSERT_TRUE(s.world->sameSide(0, 1));
        }
        // The predicate is asked before the pass runs, then the pass must reach the same verdict.
        // Admission that drifted from canServiceUnit would fail the second check.
        EXPECT_EQ(s.world->canServiceUnit(depot, u), c.expected) << c.name;
        s.step();
        EXPECT_EQ(s.treatedBy(u), c.expected ? depot : kNullEntity) << c.name;
    }
}

TEST(Services, AJetIsServicedParkedAtHomeWhereverItsSlotLies) {
    // Who ends up treating the jet is kept apart from whether the first airfield would: in the
    // last row the first refuses it and the second takes it.
    enum class By { None, Field, Other };
    struct Case {
        const char* name;
        int32_t     mode;
        bool        homeHere;
        bool        fieldServes;
        By          treatedBy;
    };
    const Case cases[] = {
        {"parked at home", JetParked, true, true, By::Field},
        {"taxiing out", JetTaxiOut, true, false, By::None},
        {"taxiing back", JetTaxiBack, true, false, By::None},
        {"parked at another home", JetParked, false, false, By::Other},
    };
    for (const Case& c : cases) {
        ServiceScene s;
        const Entity field = s.structure(s.airfield, {40.0f, 40.0f});
        const Entity other = s.structure(s.airfield, {100.0f, 40.0f});
        // Far beyond RepairRadius, and with a move order: neither counts for a jet.
        const Entity jet = s.unit(s.jet, {40.0f, 110.0f}, 30.0f);
        s.r().emplace<MoveOrder>(jet);
        Jet& j = s.r().get<Jet>(jet);
        // Home and mode are written directly and the jet is not moved, so it counts as parked
        // while standing far from the slot. For a jet these two fields decide, and position does
        // not.
        j.home = c.homeHere ? field : other;
        j.mode = c.mode;
        EXPECT_EQ(s.world->canServiceUnit(field, jet), c.fieldServes) << c.name;
        s.step();
        const Entity by = c.treatedBy == By::Field ? field : (c.treatedBy == By::Other ? other : kNullEntity);
        EXPECT_EQ(s.treatedBy(jet), by) << c.name;
        // Hp must rise in the very pass that admits the jet: admission and the first treatment
        // share a tick.
        EXPECT_EQ(s.r().get<Health>(jet).hp > 30.0f, by != kNullEntity) << c.name;
    }
}

TEST(Services, RepairCandidatesAreDamagedFinishedStructuresOfTheSeat) {
    enum class Twist { None, OtherSeat, Site, Healthy, Dead, Unit, Gone };
    struct Case {
        const char* name;
        Twist       twist;
        bool        expected;
    };
    const Case cases[] = {
        {"a damaged structure of the seat", Twist::None, true},
        {"another seat's", Twist::OtherSeat, false},
        {"a construction site", Twist::Site, false},
        {"at full health", Twist::Healthy, false},
        {"at 0 hp", Twist::Dead, false},
        {"a unit", Twist::Unit, false},
        {"a destroyed structure", Twist::Gone, false},
    };
    for (const Case& c : cases) {
        ServiceScene s;
        Entity e = c.twist == Twist::Unit ? s.unit(s.tank, {64.0f, 64.0f}, 50.0f)
                                          : s.structure(s.plain, {64.0f, 64.0f}, c.twist == Twist::OtherSeat ? 1 : 0,
                                                        c.twist != Twist::Site);
        Health& h = s.r().get<Health>(e);
        // Half health is set on the site, the other seat's structure and the unit too, so that
        // damage alone cannot explain their refusal. The 50 hp given to the tank above is
        // overwritten here.
        h.hp      = c.twist == Twist::Healthy ? h.maxHp : (c.twist == Twist::Dead ? 0.0f : h.maxHp * 0.5f);
        // Destroyed last, after the final use of h. The stale handle must be answered with false.
        if (c.twist == Twist::Gone) s.r().destroy(e);
        EXPECT_EQ(s.world->isRepairCandidate(e, 0), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Admission and treatment
// ---------------------------------------------------------------------------

TEST(Services, TwoSlotsTakeTheMostDamagedAndTheThirdWhenOneIsHealed) {
    ServiceScene s;
    // Set on the shared definition before the depot is placed.
    s.depot.RepairSlots = 2;
    const Entity depot  = s.structure(s.depot, {64.0f, 64.0f});
    // Made in the order mid, high, low, so admission by creation order would pick mid and high. By
    // damage (70, 50 and 80 missing) the slots go to low and mid.
    const Entity mid    = s.unit(s.tank, {75.0f, 60.0f}, 30.0f);
    const Entity high   = s.unit(s.tank, {75.0f, 64.0f}, 50.0f);
    const Entity low    = s.unit(s.tank, {75.0f, 68.0f}, 20.0f);
    s.step();
    EXPECT_EQ(s.treatedBy(low), depot);
    EXPECT_EQ(s.treatedBy(mid), depot);
    EXPECT_EQ(s.treatedBy(high), kNullEntity);
    EXPECT_TRUE(s.r().get<Patient>(low).treated);
    // Waiting brings nothing: hp is exactly what was set.
    EXPECT_EQ(s.r().get<Health>(high).hp, 50.0f);

    // Healed: the next pass drops it first, then admits the one waiting.
    s.r().get<Health>(low).hp = 100.0f;
    s.step();
    EXPECT_EQ(s.treatedBy(low), kNullEntity);
    // A patient keeps its slot across passes while it remains valid.
    EXPECT_EQ(s.treatedBy(mid), depot);
    EXPECT_EQ(s.treatedBy(high), depot);
    // The freed slot is filled and used within the same pass, with no idle tick between two
    // patients.
    EXPECT_GT(s.r().get<Health>(high).hp, 50.0f);
}

TEST(Services, EqualDamageGoesToTheLowerEntityFirst) {
    ServiceScene s;
    const Entity depot = s.structure(s.depot, {64.0f, 64.0f});
    // The two tanks stand 4 m either side of the depot's centre line with equal hp, so neither
    // distance nor damage can settle the choice. RepairSlots keeps its default here, which admits
    // one.
    const Entity a     = s.unit(s.tank, {75.0f, 60.0f}, 40.0f);
    const Entity b     = s.unit(s.tank, {75.0f, 68.0f}, 40.0f);
    // The precondition for the name "lower": entity order is compared by its bits, so the test
    // stops if creation order did not give that.
    ASSERT_LT(entityBits(a), entityBits(b));
    s.step();
    EXPECT_EQ(s.treatedBy(a), depot);
    EXPECT_EQ(s.treatedBy(b), kNullEntity);
}

TEST(Services, APatientOrderedAwayIsDroppedNextTick) {
    ServiceScene s;
    const Entity depot = s.structure(s.depot, {64.0f, 64.0f});
    const Entity tank  = s.unit(s.tank, {75.0f, 64.0f}, 40.0f);
    s.step();
    ASSERT_EQ(s.treatedBy(tank), depot);
    s.r().emplace<MoveOrder>(tank);
    // Read after the order is given and before the pass, so the exact comparison below shows that
    // the patient is dropped before any more healing.
    const float hp = s.r().get<Health>(tank).hp;
    s.step();
    EXPECT_EQ(s.treatedBy(tank), kNullEntity);
    EXPECT_EQ(s.r().get<Health>(tank).hp, hp);
}

TEST(Services, TenPercentToFullTakes54Seconds) {
    struct Case {
        const char* name;
        float       structureTime;  // 0: the rules' 60 s
        int32_t     ticks;
    };
    // From 10 to 100 hp is 90 % of a full repair: 0.9 * 60 s = 54 s, or 1620 ticks at 30 a second.
    // With 30 s it is 27 s, or 810 ticks.
    const Case cases[] = {{"the rules' RepairTime", 0.0f, 1620}, {"its own RepairTime 30 s", 30.0f, 810}};
    for (const Case& c : cases) {
        ServiceScene s;
        s.depot.RepairTime = c.structureTime;
        s.structure(s.depot, {64.0f, 64.0f});
        const Entity tank = s.unit(s.tank, {75.0f, 64.0f}, 10.0f);
        // Starts at 1, so it runs one tick fewer than the full count and the tank must still be
        // short of 100.
        for (int32_t i = 1; i < c.ticks; ++i) s.step();
        EXPECT_LT(s.r().get<Health>(tank).hp, 100.0f) << c.name;
        s.step();
        // The comparison is exact: hundreds of small float additions have to end on MaxHealth
        // itself, not a rounding step beside it.
        EXPECT_EQ(s.r().get<Health>(tank).hp, 100.0f) << c.name;
        // The tick that completes the healing leaves the tank a patient; the next pass finds it
        // healthy and lets it go.
        s.step();
        EXPECT_FALSE(s.r().allOf<Patient>(tank)) << c.name << ": healed, it leaves";
    }
}

TEST(Services, AHelicopterIsTreatedOnlyOnTheSpot) {
    struct Case {
        const char* name;
        glm::vec3   offset;  // from the spot
        bool        treated;
    };
    // The rows bracket the limits: 0.5 m of height passes and 1 m fails, 1.4 m sideways passes and
    // 1.6 m fails.
    const Case cases[] = {
        {"landed on the spot", {0.0f, 0.0f, 0.0f}, true},
        {"0.5 m above", {0.0f, 0.5f, 0.0f}, true},
        {"hovering 1 m above", {0.0f, 1.0f, 0.0f}, false},
        {"1.4 m aside", {1.4f, 0.0f, 0.0f}, true},
        {"1.6 m aside", {0.0f, 0.0f, 1.6f}, false},
    };
    for (const Case& c : cases) {
        ServiceScene s;
        // A quarter turn: the spot (3, 2, 1) lies at (+1, -3) from the centre.
        const Entity pad  = s.world->createStructure(0, s.helipad, {64.0f, 64.0f}, true, 1);
        // Where it is made does not matter; the whole Transform is replaced below.
        const Entity heli = s.unit(s.heli, {0.0f, 0.0f}, 40.0f);
        const glm::vec3 spot = defOffsetPoint(s.r().get<Transform>(pad), s.helipad);
        // Checks the turned spot against numbers worked by hand, 64 + 1 and 64 - 3, since the
        // helicopter's position below is built from that same result.
        EXPECT_NEAR(spot.x, 65.0f, 1e-4f);
        EXPECT_NEAR(spot.z, 61.0f, 1e-4f);
        s.r().get<Transform>(heli) = Transform{spot.x + c.offset.x, spot.y + c.offset.y, spot.z + c.offset.z, 0.0f};
        s.step();
        EXPECT_EQ(s.treatedBy(heli), pad) << c.name << ": admitted within RepairRadius either way";
        EXPECT_EQ(s.r().get<Patient>(heli).treated != 0, c.treated) << c.name;
        EXPECT_EQ(s.r().get<Health>(heli).hp > 40.0f, c.treated) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Magazines
// ---------------------------------------------------------------------------

TEST(Services, MagazinesGainARoundEveryReloadAtASupplier) {
    ServiceScene s;
    s.structure(s.depot, {64.0f, 64.0f});
    // 11 m from the footprint's edge, within the 16 m radius.
    const Entity tank = s.unit(s.tank, {80.0f, 64.0f}, 100.0f);  // healthy: refills need no damage
    Turret&      turret = s.r().emplaceOrReplace<Turret>(tank);
    turret.magazine     = {4, 4, -1, -1};
    std::vector<int32_t> refills;
    for (int32_t tick = 1; tick <= 200; ++tick) {
        // The Turret is fetched again around each pass, so no reference has to survive the pass.
        const int32_t before = s.r().get<Turret>(tank).magazine[0];
        s.step();
        const std::array<int32_t, 4> after = s.r().get<Turret>(tank).magazine;
        if (after[0] != before) refills.push_back(tick);
        // One gathered time feeds both limited slots, which gain their round on the same tick.
        EXPECT_EQ(after[0], after[1]) << tick;
        EXPECT_EQ(after[2], -1) << "unlimited stays unlimited";
    }
    // The rounds land 90 ticks apart, which is 3 s, the first on tick 91. A third would be due on
    // tick 271, so 200 ticks take the magazine from 4 to 6.
    EXPECT_EQ(refills, (std::vector<int32_t>{91, 181}));
    EXPECT_EQ(s.r().get<Turret>(tank).magazine[0], 6);
}

TEST(Services, MagazinesNeedASupplierOfTheSeatAndAUnitAtRest) {
    struct Case {
        const char* name;
        int32_t     seat;      // of the depot
        bool        complete;  // the depot
        bool        moving;
        float       x;  // the tank; the depot's footprint ends at 69
    };
    const Case cases[] = {
        {"another seat's depot", 1, true, false, 80.0f},
        {"a depot under construction", 0, false, false, 80.0f},
        {"a moving tank", 0, true, true, 80.0f},
        {"a tank beyond RepairRadius", 0, true, false, 85.5f},
    };
    for (const Case& c : cases) {
        ServiceScene s;
        s.structure(s.depot, {64.0f, 64.0f}, c.seat, c.complete);
        const Entity tank   = s.unit(s.tank, {c.x, 64.0f}, 100.0f);
        Turret&      turret = s.r().emplaceOrReplace<Turret>(tank);
        turret.magazine     = {4, 9, -1, -1};
        // Just under the 3 s reload: a single tick of supply would add a round, so one wrongly
        // accepted tick is enough to fail the case.
        turret.refillTime   = 2.99f;
        if (c.moving) s.r().emplace<MoveOrder>(tank);
        // Longer than a whole 90-tick reload, so a time restarted from 0 would show as well.
        for (int32_t i = 0; i < 100; ++i) s.step();
        EXPECT_EQ(s.r().get<Turret>(tank).magazine, (std::array<int32_t, 4>{4, 9, -1, -1})) << c.name;
        EXPECT_EQ(s.r().get<Turret>(tank).refillTime, 2.99f) << c.name << ": the time gathered is kept";
    }
}

TEST(Services, AFullMagazineForgetsTheTimeGathered) {
    ServiceScene s;
    s.structure(s.depot, {64.0f, 64.0f});
    const Entity tank   = s.unit(s.tank, {80.0f, 64.0f}, 100.0f);
    Turret&      turret = s.r().emplaceOrReplace<Turret>(tank);
    // The first slot is full and the second one round short. The first tick lifts 2.99 s past 3 s
    // and fills the second; the first must not go to 11.
    turret.magazine     = {10, 9, -1, -1};
    turret.refillTime   = 2.99f;
    s.step();
    EXPECT_EQ(s.r().get<Turret>(tank).magazine, (std::array<int32_t, 4>{10, 10, -1, -1})) << "only the slot short";
    // Needs a pass that starts with nothing to refill. That pass clears the time, so a later
    // shortage starts its wait from zero.
    s.step();
    EXPECT_EQ(s.r().get<Turret>(tank).refillTime, 0.0f);
}

// ---------------------------------------------------------------------------
// Builders' repairs
// ---------------------------------------------------------------------------

TEST(Services, TwoBuildersRepairAsOneAndTheFirstWorks) {
    ServiceScene s;
    const Entity plant = s.structure(s.plain, {64.0f, 64.0f});
    s.r().get<Health>(plant).hp = 500.0f;
    // The plant spans x 60 to 68, so both trucks stand 2 m from an edge and either could do the
    // work.
    const Entity a = s.unit(s.truck, {70.0f, 64.0f}, 100.0f);
    const Entity b = s.unit(s.truck, {58.0f, 64.0f}, 100.0f);
    s.r().get<Builder>(a).repairTarget = plant;
    s.r().get<Builder>(b).repairTarget = plant;
    // Both start out marked as working, so the pass has to clear the mark of the second and not
    // merely leave it unset.
    s.r().get<Builder>(a).working      = 1;
    s.r().get<Builder>(b).working      = 1;
    // The first builder is the first in this view's order, not necessarily the first created, so
    // the expectation is taken from the view.
    const std::vector<Entity> order = s.r().view<Transform, Builder, Owner>().entities();
    ASSERT_EQ(order.size(), 2u);
    s.step();
    // 1000 hp over the rules' 60 s: 1000 / 30 / 60 a tick, once.
    EXPECT_FLOAT_EQ(s.r().get<Health>(plant).hp, 500.0f + 1000.0f * kTickSeconds / 60.0f);
    EXPECT_TRUE(s.r().get<Builder>(order[0]).working);
    EXPECT_FALSE(s.r().get<Builder>(order[1]).working);
    EXPECT_EQ(s.r().get<Builder>(order[1]).repairTarget, plant) << "the second keeps its target";
}

TEST(Services, ABuilderRepairsOnlyAValidTargetInReach) {
    enum class Twist { None, HasSite, DeadSite, Far, Healthy, OtherSeat, Site };
    struct Case {
        const char* name;
        Twist       twist;
        bool        keepsTarget, repairs;
    };
    // Keeping the target and repairing are separate results: out of reach the builder keeps its
    // target and waits, while an invalid target is cleared.
    const Case cases[] = {
        {"in reach", Twist::None, true, true},
        {"a builder with a construction site", Twist::HasSite, false, false},
        {"a builder whose site is gone", Twist::DeadSite, true, true},
        {"beyond BuildReach", Twist::Far, true, false},
        {"a healthy target", Twist::Healthy, false, false},
        {"another seat's structure", Twist::OtherSeat, false, false},
        {"a construction site as target", Twist::Site, false, false},
    };
    for (const Case& c : cases) {
        ServiceScene s;
        const Entity plant = s.structure(s.plain, {64.0f, 64.0f}, c.twist == Twist::OtherSeat ? 1 : 0,
                                         c.twist != Twist::Site);
        const float  hp    = c.twist == Twist::Healthy ? 1000.0f : 300.0f;
        s.r().get<Health>(plant).hp = hp;
        // The footprint ends at x = 68; BuildReach 8 reaches x = 76.
        const Entity truck = s.unit(s.truck, {c.twist == Twist::Far ? 76.5f : 75.5f, 64.0f}, 100.0f);
        Builder&     b     = s.r().get<Builder>(truck);
        b.repairTarget     = plant;
        // A live construction site takes precedence and clears the repair target. A handle to a
        // destroyed site must count as no site, or the builder would never repair again.
        if (c.twist == Twist::HasSite || c.twist == Twist::DeadSite) {
            b.site = s.structure(s.plain, {30.0f, 30.0f}, 0, false);
            if (c.twist == Twist::DeadSite) s.r().destroy(b.site);
        }
        s.step();
        EXPECT_EQ(s.r().get<Builder>(truck).repairTarget, c.keepsTarget ? plant : kNullEntity) << c.name;
        EXPECT_EQ(s.r().get<Builder>(truck).working != 0, c.repairs) << c.name;
        EXPECT_EQ(s.r().get<Health>(plant).hp > hp, c.repairs) << c.name;
    }
}

}  // namespace
}  // namespace bkn
