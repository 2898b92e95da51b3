/*
 * Checks the coverage discs that rebuildAirPicture derives from the registry, and the queries that
 * read them back. A test adds definitions to the rules, makes entities from them in an AirScene
 * and adjusts health, power or construction. It then rebuilds and compares the disc lists of the
 * picture held in the registry's context. The picture is a snapshot of that moment, so a change to
 * an entity or a power flag shows only after another rebuild. The table tests make a fresh scene
 * for each case, except the last test, which puts its questions to one picture.
 */
#include "sim/air_picture.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/components.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

using test::SimWorld;

// Entities made by hand with only the components the picture reads.
struct AirScene {
    // Must stay ahead of r, which is bound through s.world: members are initialised in the order
    // they are declared.
    SimWorld  s;
    Registry& r = s.world->registry;

    // Fills the registry directly, without the world's own way of creating a building. The entity
    // keeps a pointer to def, so def has to outlive it. The turret is decided here, so a test must
    // set def.Weapon before the call. Health starts at 100 and is lowered afterwards where a case
    // needs it.
    Entity structure(const BuildingDef& def, int32_t seat, float x, float z) {
        const Entity e = r.create();
        r.emplace<Transform>(e, x, 0.0f, z, 0.0f);
        r.emplace<Building>(e, Building{.def = &def});
        r.emplace<Owner>(e, seat);
        r.emplace<Health>(e, 100.0f, 100.0f);
        if (def.Weapon) r.emplace<Turret>(e);
        return e;
    }
    // The counterpart for units, where primaryWeapon decides the turret. It never adds a Jet
    // component, so without further steps an aircraft made here is treated as a helicopter.
    Entity unit(const UnitDef& def, int32_t seat, float x, float z) {
        const Entity e = r.create();
        r.emplace<Transform>(e, x, 0.0f, z, 0.0f);
        r.emplace<Unit>(e, Unit{.def = &def});
        r.emplace<Owner>(e, seat);
        r.emplace<Health>(e, 100.0f, 100.0f);
        if (def.primaryWeapon) r.emplace<Turret>(e);
        return e;
    }
    // With the defaults no seat is short of power, and a gun with a weapon bonus of 1 reaches 1 +
    // 0.5 = 1.5 times as far inside its own radar.
    const AirPicture& rebuild(const LowPowerFlags& lowPower = {}, float bonus = 0.5f) {
        rebuildAirPicture(r, lowPower, bonus);
        return r.ctx().get<AirPicture>();
    }
};

// Weapons as the data library reads Targets: "Air" hits both kinds of aircraft.
WeaponDef& airGun(Rules& rules, const std::string& id, float range, bool ground, float radarBonus) {
    // Callers store the address of this weapon in a building or unit definition, so they need the
    // reference itself and not a copy.
    WeaponDef& w      = rules.weapons.findOrAdd(id);
    w.Range           = range;
    w.hitsGround      = ground;
    w.hitsHelicopters = true;
    w.hitsJets        = true;
    w.RadarBonus      = radarBonus;
    return w;
}

// Streams the case name into each check, so a failure inside a table loop tells which row it came
// from.
void airExpectDisc(const CoverageDisc& d, float x, float z, float radius, int32_t owner, const std::string& name) {
    EXPECT_FLOAT_EQ(d.x, x) << name;
    EXPECT_FLOAT_EQ(d.z, z) << name;
    EXPECT_FLOAT_EQ(d.radius, radius) << name;
    EXPECT_EQ(d.owner, owner) << name;
}

// Being under construction outweighs everything else: SelfPowered lifts a shortage of power, but
// it does not switch on an unfinished site. Health has to be above 0, so 0.01 still counts and
// exactly 0 does not.
TEST(AirPicture, StructuresAddRadarAndAirSightOnlyWhenFinishedAliveAndPowered) {
    struct Case {
        std::string name;
        bool        construction, lowPower, selfPowered;
        int32_t     owner;
        float       hp;
        bool        adds;
    };
    const std::vector<Case> cases = {
        {"powered and finished", false, false, false, 0, 100.0f, true},
        {"under construction", true, false, false, 0, 100.0f, false},
        {"short of power", false, true, false, 0, 100.0f, false},
        {"short of power but self-powered", false, true, true, 0, 100.0f, true},
        {"self-powered site", true, true, true, 0, 100.0f, false},
        {"no seat", false, false, false, -1, 100.0f, false},
        {"health exactly 0", false, false, false, 0, 0.0f, false},
        {"barely alive", false, false, false, 0, 0.01f, true},
    };
    for (const Case& c : cases) {
        AirScene sc;
        BuildingDef& site = test::addBuilding(sc.s.rules, "RadarSite", 8.0f, 8.0f);
        // One finished site gives three discs. Radar goes into both radarDiscs and airDiscs,
        // AirSight into airDiscs only. The radii 300 and 120 differ so that the checks below can
        // tell the two air discs apart.
        site.Radar        = 300.0f;
        site.AirSight     = 120.0f;
        const Entity e    = sc.structure(site, c.owner, 30.0f, 40.0f);
        sc.r.get<Health>(e).hp = c.hp;
        if (c.construction) sc.r.emplace<Construction>(e);
        if (c.selfPowered) sc.r.emplace<SelfPowered>(e);
        LowPowerFlags low = {};
        // The flags are indexed by seat and only seat 0's is ever set. The case with owner -1 has
        // no flag of its own and must add nothing.
        low[0]            = c.lowPower ? 1 : 0;

        const AirPicture& p = sc.rebuild(low);
        // The sizes are asserted, not just expected, because the checks below index into the lists
        // and would read past the end of a short one.
        ASSERT_EQ(p.radarDiscs.size(), c.adds ? 1u : 0u) << c.name;
        ASSERT_EQ(p.airDiscs.size(), c.adds ? 2u : 0u) << c.name;
        EXPECT_TRUE(p.seaDiscs.empty() && p.surfaceDiscs.empty()) << c.name;
        if (!c.adds) continue;
        airExpectDisc(p.radarDiscs[0], 30.0f, 40.0f, 300.0f, 0, c.name);
        airExpectDisc(p.airDiscs[0], 30.0f, 40.0f, 300.0f, 0, c.name);
        airExpectDisc(p.airDiscs[1], 30.0f, 40.0f, 120.0f, 0, c.name);
    }
}

// Walks one site through its states: unfinished, finished, short of power, powered again. One
// scene is kept throughout, so a disc left over from an earlier rebuild would show up as a wrong
// count.
TEST(AirPicture, ARadarSiteComesBackTheTickItsPowerOrItsCompletionReturns) {
    AirScene sc;
    BuildingDef& site = test::addBuilding(sc.s.rules, "RadarSite", 8.0f, 8.0f);
    site.Radar        = 300.0f;
    const Entity e    = sc.structure(site, 1, 30.0f, 40.0f);
    sc.r.emplace<Construction>(e);
    LowPowerFlags low = {};

    EXPECT_TRUE(sc.rebuild(low).radarDiscs.empty());
    sc.r.remove<Construction>(e);
    EXPECT_EQ(sc.rebuild(low).radarDiscs.size(), 1u);
    low[1] = 1;
    EXPECT_TRUE(sc.rebuild(low).radarDiscs.empty());
    // The site's air disc comes from its radar, so it has to go out together with the radar disc.
    EXPECT_TRUE(sc.r.ctx().get<AirPicture>().airDiscs.empty());
    low[0] = 1;  // another seat's shortage changes nothing here
    low[1] = 0;
    EXPECT_EQ(sc.rebuild(low).radarDiscs.size(), 1u);
    // Every rebuild starts from empty lists.
    EXPECT_EQ(sc.rebuild(low).airDiscs.size(), 1u);

    // Through the tick: the seat's power decides.
    MatchWorld& w = *sc.s.world;
    // 10 made against 20 used leaves seat 1 short. The hand-made flags play no part from here on:
    // the tick has to work the shortage out from the seat's own numbers.
    w.seats[1].powerMade = 10;
    w.seats[1].powerUsed = 20;
    w.tick(kTickSeconds);
    EXPECT_TRUE(w.registry.ctx().get<AirPicture>().radarDiscs.empty());
    // Making exactly as much as is used, 20 against 20, is enough.
    w.seats[1].powerMade = 20;
    w.tick(kTickSeconds);
    EXPECT_EQ(w.registry.ctx().get<AirPicture>().radarDiscs.size(), 1u);
}

// RadarSight fills airDiscs and seaDiscs with the same disc but leaves radarDiscs empty. A jet
// gives it only in the modes airborne, returning and final approach; in the modes on the ground,
// the take-off and landing rolls included, it gives nothing.
TEST(AirPicture, RadarSightNeedsAnAircraftAloftOrAGroundUnitAlive) {
    struct Case {
        std::string name;
        bool        air;
        int32_t     jetMode;  // -1: no Jet
        float       hp;
        bool        adds;
    };
    const std::vector<Case> cases = {
        {"radar vehicle", false, -1, 100.0f, true},
        {"radar vehicle at 0 health", false, -1, 0.0f, false},
        {"helicopter", true, -1, 100.0f, true},
        {"jet parked", true, JetParked, 100.0f, false},
        {"jet taxiing out", true, JetTaxiOut, 100.0f, false},
        {"jet rolling for take-off", true, JetTakeOffRoll, 100.0f, false},
        {"jet airborne", true, JetAirborne, 100.0f, true},
        {"jet returning", true, JetReturning, 100.0f, true},
        {"jet on final approach", true, JetFinalApproach, 100.0f, true},
        {"jet on its landing roll", true, JetLandingRoll, 100.0f, false},
        {"jet taxiing back", true, JetTaxiBack, 100.0f, false},
    };
    for (const Case& c : cases) {
        AirScene sc;
        UnitDef& def   = test::addUnit(sc.s.rules, "Watcher");
        def.Air        = c.air;
        def.RadarSight = 200.0f;
        const Entity e = sc.unit(def, 2, 10.0f, 20.0f);
        sc.r.get<Health>(e).hp = c.hp;
        // The helicopter row keeps -1 and gets no Jet component, so Air alone must count as aloft
        // there.
        if (c.jetMode >= 0) sc.r.emplace<Jet>(e, Jet{.mode = c.jetMode});

        const AirPicture& p = sc.rebuild();
        ASSERT_EQ(p.airDiscs.size(), c.adds ? 1u : 0u) << c.name;
        ASSERT_EQ(p.seaDiscs.size(), c.adds ? 1u : 0u) << c.name;
        EXPECT_TRUE(p.radarDiscs.empty() && p.surfaceDiscs.empty()) << c.name;
        if (!c.adds) continue;
        airExpectDisc(p.airDiscs[0], 10.0f, 20.0f, 200.0f, 2, c.name);
        airExpectDisc(p.seaDiscs[0], 10.0f, 20.0f, 200.0f, 2, c.name);
    }
}

// Both vessels add a sea disc, but only the boat adds a surface disc. Owners, places and radii all
// differ, so a disc credited to the wrong vessel fails the checks.
TEST(AirPicture, SurfaceSightShowsShipsToAllAndStructuresToAllButSubmarines) {
    AirScene sc;
    UnitDef& boat      = test::addUnit(sc.s.rules, "Boat");
    boat.Naval         = true;
    boat.SurfaceSight  = 90.0f;
    UnitDef& sub       = test::addUnit(sc.s.rules, "Sub");
    sub.Naval          = sub.Submarine = true;
    sub.SurfaceSight   = 70.0f;
    UnitDef& blind     = test::addUnit(sc.s.rules, "Blind");
    sc.unit(sub, 3, 50.0f, 60.0f);
    sc.unit(boat, 4, 70.0f, 80.0f);
    // This unit has no SurfaceSight set, so it must not leave a disc, not even an empty one.
    sc.unit(blind, 4, 90.0f, 80.0f);
    const Entity sunk = sc.unit(boat, 4, 10.0f, 10.0f);
    // Health below 0 counts as dead just like exactly 0, so the second boat adds nothing.
    sc.r.get<Health>(sunk).hp = -1.0f;

    const AirPicture& p = sc.rebuild();
    ASSERT_EQ(p.seaDiscs.size(), 2u);
    ASSERT_EQ(p.surfaceDiscs.size(), 1u);
    EXPECT_TRUE(p.airDiscs.empty());
    // Both discs are there; which comes first is the view's business.
    const bool subFirst = p.seaDiscs[0].owner == 3;
    // The submarine's disc is picked by its owner, seat 3, so the test passes with either order in
    // the list.
    airExpectDisc(p.seaDiscs[subFirst ? 0 : 1], 50.0f, 60.0f, 70.0f, 3, "submarine");
    airExpectDisc(p.seaDiscs[subFirst ? 1 : 0], 70.0f, 80.0f, 90.0f, 4, "boat");
    airExpectDisc(p.surfaceDiscs[0], 70.0f, 80.0f, 90.0f, 4, "boat");
}

// The added radius is the larger of weapon range and sight, times 1 + rules bonus x weapon bonus.
// Range 60 and sight 40 give 1.5 x 60 = 90; sight 80 gives 1.5 x 80 = 120; a weapon bonus of 2
// gives 2 x 60 = 120. If either bonus is 0 there is no disc at all.
TEST(AirPicture, AntiAirGunsInTheirOwnRadarSeeOutToTheirBoostedReach) {
    // Radar of seat 0 at the origin; seat 1 is seat 0's ally, seat 2 an enemy.
    enum Shooter { Vehicle, Tower, Aircraft };
    struct Case {
        std::string name;
        Shooter     shooter;
        int32_t     seat;
        float       rulesBonus;
        float       weaponBonus;
        bool        hitsGround;
        float       sight;
        float       x;            // along x from the radar
        bool        construction; // tower only
        bool        lowPower;     // the gun's seat
        float       radius;       // of the added disc, 0: none
    };
    // The radar reaches 300 and its rim belongs to it: a gun at 300 is boosted, one at 301 is not.
    // An ally's radar does not help, nor does a weapon that also hits the ground, nor a gun
    // carried by an aircraft.
    const std::vector<Case> cases = {
        {"gun in its own radar", Vehicle, 0, 0.5f, 1.0f, false, 40.0f, 100.0f, false, false, 1.5f * 60.0f},
        {"sight beyond range", Vehicle, 0, 0.5f, 1.0f, false, 80.0f, 100.0f, false, false, 1.5f * 80.0f},
        {"weapon bonus 2", Vehicle, 0, 0.5f, 2.0f, false, 40.0f, 100.0f, false, false, 2.0f * 60.0f},
        {"on the radar's rim", Vehicle, 0, 0.5f, 1.0f, false, 40.0f, 300.0f, false, false, 1.5f * 60.0f},
        {"outside the radar", Vehicle, 0, 0.5f, 1.0f, false, 40.0f, 301.0f, false, false, 0.0f},
        {"in an ally's radar", Vehicle, 1, 0.5f, 1.0f, false, 40.0f, 100.0f, false, false, 0.0f},
        {"in an enemy's radar", Vehicle, 2, 0.5f, 1.0f, false, 40.0f, 100.0f, false, false, 0.0f},
        {"rules bonus 0", Vehicle, 0, 0.0f, 1.0f, false, 40.0f, 100.0f, false, false, 0.0f},
        {"weapon bonus 0", Vehicle, 0, 0.5f, 0.0f, false, 40.0f, 100.0f, false, false, 0.0f},
        {"gun that also hits the ground", Vehicle, 0, 0.5f, 1.0f, true, 40.0f, 100.0f, false, false, 0.0f},
        {"aircraft", Aircraft, 0, 0.5f, 1.0f, false, 40.0f, 100.0f, false, false, 0.0f},
        {"tower", Tower, 0, 0.5f, 1.0f, false, 40.0f, 100.0f, false, false, 1.5f * 60.0f},
        {"tower under construction", Tower, 0, 0.5f, 1.0f, false, 40.0f, 100.0f, true, false, 0.0f},
    };
    for (const Case& c : cases) {
        AirScene sc;
        Alliances& alliances = sc.r.ctx().emplace<Alliances>();
        // Seats with the same group number are allies. Seat 2 keeps its own group and so stays an
        // enemy.
        alliances.group[1]   = alliances.group[0];
        BuildingDef& radar   = test::addBuilding(sc.s.rules, "Radar", 8.0f, 8.0f);
        radar.Radar          = 300.0f;
        radar.Sight          = 10.0f;
        sc.structure(radar, 0, 0.0f, 0.0f);
        WeaponDef& gun = airGun(sc.s.rules, "Flak", 60.0f, c.hitsGround, c.weaponBonus);
        if (c.shooter == Tower) {
            BuildingDef& tower = test::addBuilding(sc.s.rules, "Tower", 4.0f, 4.0f);
            // Set before structure() is called, since the turret is given only to a definition
            // that already has a weapon.
            tower.Weapon       = &gun;
            tower.Sight        = c.sight;
            const Entity e     = sc.structure(tower, c.seat, c.x, 0.0f);
            if (c.construction) sc.r.emplace<Construction>(e);
        } else {
            UnitDef& def      = test::addUnit(sc.s.rules, "Gunner");
            def.Air           = c.shooter == Aircraft;
            def.primaryWeapon = &gun;
            def.Sight         = c.sight;
            sc.unit(def, c.seat, c.x, 0.0f);
        }

        const AirPicture& p = sc.rebuild({}, c.rulesBonus);
        EXPECT_FLOAT_EQ(p.radarBonus, c.rulesBonus) << c.name;
        // The radar's own air disc comes first.
        ASSERT_EQ(p.airDiscs.size(), c.radius > 0.0f ? 2u : 1u) << c.name;
        // The disc is centred on the gun, not on the radar, and belongs to the gun's seat.
        if (c.radius > 0.0f) airExpectDisc(p.airDiscs[1], c.x, 0.0f, c.radius, c.seat, c.name);
    }
}

// Both buildings belong to seat 0, which is short of power throughout. The tower stands 50 from a
// radar that reaches 300, so only its own power can decide whether it is boosted.
TEST(AirPicture, AGunOfASeatShortOfPowerGetsNoBoostUnlessSelfPowered) {
    for (const bool selfPowered : {false, true}) {
        AirScene sc;
        BuildingDef& radar = test::addBuilding(sc.s.rules, "Radar", 8.0f, 8.0f);
        radar.Radar        = 300.0f;
        BuildingDef& tower = test::addBuilding(sc.s.rules, "Tower", 4.0f, 4.0f);
        tower.Weapon       = &airGun(sc.s.rules, "Flak", 60.0f, false, 1.0f);
        tower.Sight        = 20.0f;
        const Entity r0    = sc.structure(radar, 0, 0.0f, 0.0f);
        const Entity gun   = sc.structure(tower, 0, 50.0f, 0.0f);
        sc.r.emplace<SelfPowered>(r0);  // the radar stays on either way
        if (selfPowered) sc.r.emplace<SelfPowered>(gun);
        LowPowerFlags low = {};
        low[0]            = 1;
        const AirPicture& p = sc.rebuild(low);
        // Proves that the radar is on in both rounds. A missing second air disc is then down to
        // the tower.
        ASSERT_EQ(p.radarDiscs.size(), 1u);
        EXPECT_EQ(p.airDiscs.size(), selfPowered ? 2u : 1u) << selfPowered;
    }
}

// radarBonusAt asks only for the seat's own radar, while teamSeesAir and teamSeesSea accept a disc
// of any seat in the same group. Seat 3, allied with the radar's owner, therefore sees aircraft at
// 60 but gets a bonus of 0.
TEST(AirPicture, RadarBonusCountsTheSeatAloneWhileSightCountsItsAllies) {
    AirScene sc;
    Alliances& alliances = sc.r.ctx().emplace<Alliances>();
    alliances.group[3]   = alliances.group[0];  // seats 0 and 3 allied; 1 alone
    BuildingDef& radar   = test::addBuilding(sc.s.rules, "Radar", 8.0f, 8.0f);
    radar.Radar          = 100.0f;
    UnitDef& boat        = test::addUnit(sc.s.rules, "Boat");
    boat.SurfaceSight    = 50.0f;
    sc.structure(radar, 0, 0.0f, 0.0f);
    // The boat covers x from 450 to 550, far from the radar's 100, so each place asked about lies
    // in one disc at most.
    sc.unit(boat, 3, 500.0f, 0.0f);
    const AirPicture& p = sc.rebuild({}, 0.75f);

    struct Case {
        std::string name;
        int32_t     seat;
        float       x;
        float       bonus;
        bool        seesAir, seesSea;
    };
    // The rim counts as inside: 100 gives the bonus and 100.01 does not. Seats -1 and 8 lie
    // outside the valid range and must get 0 and false, not a read past the end of the group
    // table.
    const std::vector<Case> cases = {
        {"radar's seat inside", 0, 60.0f, 0.75f, true, false},
        {"radar's seat on the rim", 0, 100.0f, 0.75f, true, false},
        {"radar's seat just outside", 0, 100.01f, 0.0f, false, false},
        {"ally inside", 3, 60.0f, 0.0f, true, false},
        {"enemy inside", 1, 60.0f, 0.0f, false, false},
        {"no seat", -1, 60.0f, 0.0f, false, false},
        {"seat past the last", 8, 60.0f, 0.0f, false, false},
        {"boat's ally at sea", 0, 540.0f, 0.0f, false, true},
        {"boat's seat at sea", 3, 540.0f, 0.0f, false, true},
        {"enemy at sea", 1, 540.0f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(p.radarBonusAt(c.seat, c.x, 0.0f), c.bonus) << c.name;
        EXPECT_EQ(p.teamSeesAir(alliances.group, c.seat, c.x, 0.0f), c.seesAir) << c.name;
        EXPECT_EQ(p.teamSeesSea(alliances.group, c.seat, c.x, 0.0f), c.seesSea) << c.name;
    }
}

}  // namespace
}  // namespace bkn
