// Jet home bases: slots and homing, the search for a base, fuel, losing a base,
// the per-mode decisions of the cycle, rearming, the deck-busy flag, Rebase,
// queueing and producing jets, and jets on patrol.

#include "sim_fixture.h"

#include "base/numbers.h"
#include "data/weapon_def.h"
#include "sim/footprint.h"
#include "sim/jets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace bkn {
namespace {

// Drives the jet base pass by hand and checks what it leaves in each jet: home, slot, mode, step,
// fuel and arms. The pass does no flying, so the tests write mode and step themselves, run the
// pass and read the jet again. Commands, production and patrol routes are reached through the
// world's own calls, with a pass after them where the decision falls there. Apart from the table
// of usable bases, each row of a table builds a BasesWorld of its own, so no slot or order carries
// over. Time is counted in ticks of 1/30 s, mostly with a margin of a few ticks for the rounding
// of the summed step.
constexpr float kBasesDt       = 1.0f / 30.0f;
// Angles are in radians. These two are rounded to float, so a heading worked out from them is
// compared through basesAngleGap, with a tolerance and without regard to full turns.
constexpr float kBasesHalfTurn = 3.14159265f;
constexpr float kBasesQuarter  = 1.5707963f;

// A 512 m world with rules of its own: an airfield of two slots with a runway
// and a taxiway, a strip of two slots with neither, a carrier of two slots, a
// fighter with a store-fed gun and a missile of its own rounds, and a carrier
// jet like it.
struct BasesWorld {
    // Must stay ahead of the references: members are set up in the order of their declaration, and
    // each reference below is bound to a definition that lives in sim.rules.
    test::SimWorld sim{256, 256};
    WeaponDef&     gun;
    WeaponDef&     missile;
    BuildingDef&   airfield;
    BuildingDef&   strip;
    UnitDef&       carrier;
    UnitDef&       fighter;
    UnitDef&       navalFighter;
    UnitDef&       tank;

    // Each reference is bound while later definitions are still to be added, so the rules must
    // keep a definition at its address as they grow. Tests that change a definition through these
    // references, such as RearmTime or SkiJump, do so before they create the bases and jets that
    // use it.
    BasesWorld()
        : gun(sim.rules.weapons.findOrAdd("Gun")),
          missile(sim.rules.weapons.findOrAdd("Missile")),
          airfield(test::addBuilding(sim.rules, "Airfield", 40.0f, 80.0f)),
          strip(test::addBuilding(sim.rules, "Strip", 20.0f, 20.0f)),
          carrier(test::addUnit(sim.rules, "Carrier")),
          fighter(test::addUnit(sim.rules, "Fighter")),
          navalFighter(test::addUnit(sim.rules, "NavalFighter")),
          tank(test::addUnit(sim.rules, "Tank")) {
        missile.Ammo           = 2;
        // Slots are offsets from the base's centre in its own frame, turned with the base when a
        // position is asked for. At a yaw of zero a jet looks along +y, so the quarter turn below
        // makes both jets look along +x, from x -12 towards the runway at x 8.
        airfield.JetSlot       = {{-12.0f, -20.0f}, {-12.0f, -5.0f}};
        airfield.jetSlotYaws   = {kBasesQuarter, kBasesQuarter};
        // Two end points, (8, -38) and (8, 38), in the same frame as the slots. The footprint of
        // 40 by 80 reaches 20 and 40 from the centre, so the runway lies within it.
        airfield.Runway        = {8.0f, -38.0f, 8.0f, 38.0f};
        airfield.Taxiway       = {-6.0f, -30.0f, 4.0f, -30.0f};
        airfield.producesUnits = true;
        // Without a taxiway or slot yaws, the strip serves the one decision that depends on them:
        // a jet that breaks off its taxi here goes back at step 0, where the airfield sends it to
        // step 2.
        strip.JetSlot          = {{0.0f, -5.0f}, {0.0f, 5.0f}};
        carrier.Naval          = true;
        carrier.Length         = 90.0f;
        carrier.Width          = 22.0f;
        carrier.MaxHealth      = 6000.0f;
        carrier.JetSlot        = {{5.0f, -20.0f}, {-5.0f, -20.0f}};
        carrier.jetSlotYaws    = {kBasesHalfTurn, kBasesHalfTurn};
        // The launch run covers y -10 to 40 and the landing run y -40 to 10, both on the centre
        // line, so they share the stretch from -10 to 10. One jet on either run therefore occupies
        // deck that the other needs, which is what deckBusy reports.
        carrier.DeckLaunch     = {DeckRun{{0.0f, -10.0f}, {0.0f, 40.0f}}};
        carrier.DeckLand       = DeckRun{{0.0f, -40.0f}, {0.0f, 10.0f}};
        carrier.DeckHeight     = 12.0f;
        // Equal to DeckHeight, which counts as a flat deck: jets rearm here to Ammo. The rearming
        // test raises it to 18 to get a ski-jump carrier, where SkiJumpAmmo is the limit.
        carrier.SkiJump        = 12.0f;
        carrier.producesUnits  = true;
        // Both jets get the same arms, so that a difference between them in a test comes from the
        // kind of base they may use. The order of the weapons fixes the index into Jet::rounds:
        // the gun is 0 and the missile 1, so full missiles read rounds[1] == 2. The gun draws on
        // stores instead, which is why rounds[0] stays 0 in the tests that set arms.
        for (UnitDef* def : {&fighter, &navalFighter}) {
            def->Jet           = true;
            def->Air           = true;
            def->MaxHealth     = 400.0f;
            def->Ammo          = 4;
            def->SkiJumpAmmo   = 2;
            def->primaryWeapon = &gun;
            def->extraWeapons  = {&missile};
            def->BuildTime     = 1.0f;
        }
        // QueueUnit finds the factories for the fighter by this link. The naval fighter has none,
        // so the production test puts it straight into a carrier's queue.
        fighter.BuiltAt         = &airfield;
        navalFighter.CarrierJet = true;
        navalFighter.carriers   = {&carrier};
    }

    MatchWorld& w() { return *sim.world; }
    Registry&   r() { return sim.world->registry; }
    Jet&        jet(Entity e) { return r().get<Jet>(e); }

    Entity addAirfield(int32_t seat, glm::vec2 at, bool complete = true, int32_t rotation = 0) {
        return w().createStructure(seat, airfield, at, complete, rotation);
    }
    Entity addCarrier(int32_t seat, glm::vec2 at, float heading = 0.0f) {
        return w().createUnit(carrier, seat, at, heading);
    }
    // A jet aloft and homeless, or parked on the lowest free slot of the base.
    Entity addJet(const UnitDef& def, int32_t seat, glm::vec2 at, Entity base = kNullEntity) {
        // A homeless jet keeps the mode createUnit gave it. Only a homed one is set to parked, and
        // the base must have a free slot for that, or the expectation fails the test.
        const Entity e = w().createUnit(def, seat, at, 0.0f);
        if (base != kNullEntity) {
            EXPECT_TRUE(w().homeJet(e, base));
            jet(e).mode = JetParked;
        }
        return e;
    }
    // Runs the base pass and no other: fuel and rearming count down in here, but no jet flies, no
    // command is carried out and no patrol is renewed.
    void pass(int32_t ticks = 1) {
        for (int32_t i = 0; i < ticks; ++i) updateJetBases(w(), kBasesDt);
    }
    // Replaces a move the jet already has, so it may be called again on the same jet.
    void moveOrder(Entity e, glm::vec2 goal) { r().emplaceOrReplace<MoveOrder>(e, MoveOrder{.goal = goal}); }
    float hp(Entity e) { return r().get<Health>(e).hp; }
};

// Wraps the difference before taking its size, so pi and -pi count as the same heading. A plain
// subtraction would put them a full turn apart.
float basesAngleGap(float a, float b) { return std::fabs(wrapAngle(a - b)); }

// ---------------------------------------------------------------------------
// Slots and homing
// ---------------------------------------------------------------------------

TEST(JetSlots, SlotPositionsAndHeadingsTurnWithTheBase) {
    enum Base { Airfield, TurnedAirfield, TurnedCarrier };
    const float s = std::sin(0.5f), c = std::cos(0.5f);
    struct Case {
        const char* name;
        Base        base;
        int32_t     slot;
        glm::vec2   position;
        float       yaw;
    };
    // For the turned carrier, slot 0 at (5, -20) and a yaw of 0.5 give x = 200 + 5 * 0.878 - 20 *
    // 0.479 = 194.80 and y = 200 - 20 * 0.878 - 5 * 0.479 = 180.05. The jet's heading is the
    // slot's yaw plus the base's, so on the turned airfield two quarter turns make a half turn,
    // written here as -pi. Past the last slot both the offset and the slot's yaw drop out, which
    // leaves the base's own centre and heading.
    const Case cases[] = {
        {"an unturned airfield, slot 1", Airfield, 1, {188.0f, 195.0f}, kBasesQuarter},
        // A quarter turn to the right takes (-12, -20) to (-20, 12), exactly.
        {"a quarter-turned airfield, slot 0", TurnedAirfield, 0, {180.0f, 212.0f}, -kBasesHalfTurn},
        {"a carrier turned 0.5 rad, slot 0", TurnedCarrier, 0,
         {200.0f + 5.0f * c - 20.0f * s, 200.0f - 20.0f * c - 5.0f * s}, kBasesHalfTurn + 0.5f},
        {"a slot index past the slots stands on the base's centre", TurnedCarrier, 7, {200.0f, 200.0f}, 0.5f},
    };
    for (const Case& k : cases) {
        BasesWorld   b;
        const Entity base = k.base == TurnedCarrier ? b.addCarrier(0, {200.0f, 200.0f}, 0.5f)
                                                    : b.addAirfield(0, {200.0f, 200.0f}, true,
                                                                    k.base == TurnedAirfield ? 1 : 0);
        // A loose Jet that belongs to no entity is enough: the two slot queries work from home and
        // slot alone.
        Jet jet;
        jet.home             = base;
        jet.slot             = k.slot;
        const glm::vec2 at   = b.w().jetSlotPosition(jet);
        EXPECT_NEAR(at.x, k.position.x, 1e-3f) << k.name;
        EXPECT_NEAR(at.y, k.position.y, 1e-3f) << k.name;
        EXPECT_LT(basesAngleGap(b.w().jetSlotYaw(jet), k.yaw), 1e-5f) << k.name;
    }
}

TEST(JetSlots, CountsUsableBasesAndWhoMayUseThem) {
    // One world serves all rows, since the loop below only asks questions and places nothing.
    BasesWorld   b;
    const Entity airfield = b.addAirfield(0, {100.0f, 100.0f});
    const Entity site     = b.addAirfield(0, {300.0f, 100.0f}, false);
    const Entity carrier  = b.addCarrier(0, {100.0f, 300.0f});
    const Entity sunk     = b.addCarrier(0, {300.0f, 300.0f});
    const Entity tank     = b.w().createUnit(b.tank, 0, {200.0f, 200.0f}, 0.0f);
    const Entity gone     = b.addAirfield(0, {400.0f, 400.0f});
    // Two different ends of a base. At zero health the carrier is still in the registry and still
    // counts its two slots, while the destroyed airfield leaves a handle to nothing, which the
    // queries must answer with no slots and not usable.
    b.r().get<Health>(sunk).hp = 0.0f;
    b.r().destroy(gone);

    struct Case {
        const char* name;
        Entity      base;
        int32_t     slots;
        bool        usableBySeat0;
        bool        fighterMay;
        bool        navalFighterMay;
    };
    // The columns show that the questions are independent. The slot count ignores health and
    // construction, and usability checks those and the seat. jetMayUseBase only matches the jet to
    // the kind of base: it says yes to a site, a destroyed base and even no base, so a caller that
    // wants a working home has to ask isUsableJetBase as well.
    const Case cases[] = {
        {"a finished airfield", airfield, 2, true, true, true},
        {"an airfield under construction", site, 2, false, true, true},
        {"a carrier afloat", carrier, 2, true, false, true},
        {"a sunk carrier", sunk, 2, false, false, true},
        {"a unit without slots", tank, 0, false, false, true},
        {"a destroyed airfield", gone, 0, false, true, true},
        {"no base", kNullEntity, 0, false, true, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(b.w().jetSlotCount(k.base), k.slots) << k.name;
        EXPECT_EQ(b.w().isUsableJetBase(k.base, 0), k.usableBySeat0) << k.name;
        EXPECT_FALSE(b.w().isUsableJetBase(k.base, 1)) << k.name << ": another seat's";
        EXPECT_EQ(b.w().jetMayUseBase(b.fighter, k.base), k.fighterMay) << k.name;
        EXPECT_EQ(b.w().jetMayUseBase(b.navalFighter, k.base), k.navalFighterMay) << k.name;
        EXPECT_FALSE(b.w().jetMayUseBase(b.tank, k.base)) << k.name << ": not a jet";
    }
}

// Homeless jets in the air find the base themselves, in the pass's order; a
// lost jet frees its slot for the next.
TEST(JetSlots, JetsTakeTheLowestFreeSlotAgainAfterOneIsLost) {
    BasesWorld   b;
    const Entity base = b.addAirfield(0, {100.0f, 100.0f});
    const Entity a    = b.addJet(b.fighter, 0, {300.0f, 300.0f});
    const Entity c    = b.addJet(b.fighter, 0, {310.0f, 300.0f});
    b.pass();
    ASSERT_EQ(b.jet(a).home, base);
    ASSERT_EQ(b.jet(c).home, base);
    // The sum is checked because the order in which the pass visits the two jets isn't fixed here:
    // 0 + 1 holds either way round, while 0 + 0 or 1 + 1 would not.
    EXPECT_EQ(b.jet(a).slot + b.jet(c).slot, 1) << "slots 0 and 1";
    EXPECT_EQ(b.w().freeJetSlots(base), 0);

    const Entity late = b.addJet(b.fighter, 0, {320.0f, 300.0f});
    b.pass();
    EXPECT_EQ(b.jet(late).home, kNullEntity) << "both slots are taken";
    EXPECT_EQ(b.jet(late).slot, -1);
    EXPECT_GT(b.jet(late).fuelTimer, 0.0f) << "its fuel runs";

    // The test has to learn which jet got slot 0, as destroying the one on slot 1 would free the
    // wrong slot for the check that follows.
    const Entity onSlot0 = b.jet(a).slot == 0 ? a : c;
    const Entity onSlot1 = onSlot0 == a ? c : a;
    b.r().destroy(onSlot0);
    // The slot is free as soon as the jet is destroyed, before any pass, so nothing has to be
    // handed back when a jet is lost.
    EXPECT_EQ(b.w().freeJetSlots(base), 1);
    b.pass();
    EXPECT_EQ(b.jet(late).home, base);
    EXPECT_EQ(b.jet(late).slot, 0);
    // -1 means that the fuel clock isn't running. A homeless jet has a value counting down from
    // FuelTime, and finding a home sets it back to -1.
    EXPECT_EQ(b.jet(late).fuelTimer, -1.0f);
    EXPECT_EQ(b.jet(onSlot1).slot, 1);
    EXPECT_FALSE(b.w().homeJet(b.addJet(b.fighter, 0, {0.0f, 0.0f}), base)) << "full again";
}

// ---------------------------------------------------------------------------
// The search for a base, and fuel
// ---------------------------------------------------------------------------

TEST(JetBaseSearch, AHomelessJetTakesTheNearestUsableBaseOfItsOwnSeat) {
    enum Kind { None, Own, Ally, Enemy, OwnSite, OwnCarrier, OwnFull };
    struct Case {
        const char* name;
        Kind        nearKind;  // at 60 m
        Kind        farKind;   // at 200 m
        bool        carrierJet;
        int32_t     expected;  // 0 the near base, 1 the far one, -1 none
    };
    // The jet stands at (100, 100), so the bases at x 160 and x 300 are 60 m and 200 m away. Where
    // the far base is expected, the near one would win on distance alone, which shows that it was
    // ruled out for the reason in the row's name.
    const Case cases[] = {
        {"the nearer of two own airfields", Own, Own, false, 0},
        {"an ally's airfield is passed over", Ally, Own, false, 1},
        {"an ally's airfield alone is no base", Ally, None, false, -1},
        {"an enemy's airfield is passed over", Enemy, Own, false, 1},
        {"an airfield under construction is passed over", OwnSite, Own, false, 1},
        {"a full airfield is passed over", OwnFull, Own, false, 1},
        {"a carrier is no base for a land jet", OwnCarrier, Own, false, 1},
        {"a carrier jet takes the nearer carrier", OwnCarrier, Own, true, 0},
    };
    for (const Case& k : cases) {
        BasesWorld b;
        // Seats that share a group number are allies. The alliance has to exist for the ally rows
        // to mean anything: without it seat 1 would be just another enemy.
        b.r().ctx().insertOrAssign(Alliances{.group = {0, 0, 2, 3, 4, 5, 6, 7}});  // seats 0 and 1 allied
        const auto add = [&](Kind kind, glm::vec2 at) -> Entity {
            switch (kind) {
            case Own: return b.addAirfield(0, at);
            case Ally: return b.addAirfield(1, at);
            case Enemy: return b.addAirfield(2, at);
            case OwnSite: return b.addAirfield(0, at, false);
            case OwnCarrier: return b.addCarrier(0, at);
            case OwnFull: {
                const Entity full = b.addAirfield(0, at);
                // Two parked fighters take both slots, so the airfield is finished, owned and in
                // range but has no room.
                b.addJet(b.fighter, 0, at, full);
                b.addJet(b.fighter, 0, at, full);
                return full;
            }
            default: return kNullEntity;
            }
        };
        const Entity near  = add(k.nearKind, {160.0f, 100.0f});
        const Entity far   = add(k.farKind, {300.0f, 100.0f});
        const Entity e     = b.addJet(k.carrierJet ? b.navalFighter : b.fighter, 0, {100.0f, 100.0f});
        b.jet(e).mode      = JetReturning;
        // A step other than zero, so the check below can tell that finding a base reset it. A step
        // kept from the approach to an earlier base would belong to the wrong path.
        b.jet(e).step      = 1;
        b.pass();
        const Entity expected = k.expected == 0 ? near : (k.expected == 1 ? far : kNullEntity);
        EXPECT_EQ(b.jet(e).home, expected) << k.name;
        if (expected != kNullEntity) {
            EXPECT_EQ(b.jet(e).step, 0) << k.name << ": a returning jet starts its approach afresh";
            EXPECT_EQ(b.jet(e).fuelTimer, -1.0f) << k.name;
        }
    }
}

// On a tie the structure, met first, keeps the choice.
TEST(JetBaseSearch, AnAirfieldAndACarrierAtOneDistanceGiveTheAirfield) {
    // Both bases are exactly 100 m from the jet, the carrier along y and the airfield along x. The
    // carrier is created first, so the order of creation can't be what gives the airfield the
    // choice.
    BasesWorld   b;
    const Entity carrier  = b.addCarrier(0, {100.0f, 200.0f});
    const Entity airfield = b.addAirfield(0, {200.0f, 100.0f});
    const Entity e        = b.addJet(b.navalFighter, 0, {100.0f, 100.0f});
    b.pass();
    EXPECT_EQ(b.jet(e).home, airfield);
    EXPECT_NE(b.jet(e).home, carrier);
}

TEST(JetBaseSearch, WithoutAUsableBaseAJetDiesWhenItsFuelRunsOut) {
    struct Case {
        const char* name;
        float       fuelTime;
        int32_t     mode;
    };
    const Case cases[] = {
        {"the default 60 s, returning", 60.0f, JetReturning},
        {"80 s, on its orders", 80.0f, JetAirborne},
        {"2 s", 2.0f, JetReturning},
    };
    for (const Case& k : cases) {
        BasesWorld b;
        b.fighter.FuelTime = k.fuelTime;
        // A usable base in reach that belongs to seat 1, so the jet has to pass it over and let
        // its fuel run out.
        b.addAirfield(1, {150.0f, 150.0f});  // another seat's
        const Entity e = b.addJet(b.fighter, 0, {100.0f, 100.0f});
        b.jet(e).mode  = k.mode;
        // Keeps the airborne case on its orders, as a jet aloft without an order is sent home. The
        // clock runs the same in both modes.
        b.moveOrder(e, {400.0f, 400.0f});
        // The first pass starts the clock and already takes a tick from it, so after n passes
        // FuelTime - n / 30 is left. For 60 s that is 1800 ticks: after 1798 the timer reads 2/30
        // s, and the three passes that follow go one tick beyond zero to allow for rounding.
        const int32_t ticks = static_cast<int32_t>(std::lround(k.fuelTime * 30.0f));
        b.pass(ticks - 2);
        EXPECT_GT(b.hp(e), 0.0f) << k.name;
        EXPECT_NEAR(b.jet(e).fuelTimer, 2.0f * kBasesDt, 1e-3f) << k.name;
        b.pass(3);
        EXPECT_EQ(b.hp(e), 0.0f) << k.name;
    }
}

TEST(JetBaseSearch, ABaseFoundStopsTheFuelClock) {
    BasesWorld   b;
    const Entity e = b.addJet(b.fighter, 0, {100.0f, 100.0f});
    b.pass(300);
    // 300 passes are 10 s, taken from a FuelTime this test leaves at its default of 60 s.
    EXPECT_NEAR(b.jet(e).fuelTimer, 50.0f, 1e-2f);
    const Entity base = b.addAirfield(0, {300.0f, 300.0f});
    b.pass();
    EXPECT_EQ(b.jet(e).home, base);
    EXPECT_EQ(b.jet(e).fuelTimer, -1.0f);
    // 100 s more, twice what was left on the clock, so a timer that was still running would have
    // killed the jet.
    b.pass(3000);
    EXPECT_GT(b.hp(e), 0.0f);
}

// ---------------------------------------------------------------------------
// Losing a base
// ---------------------------------------------------------------------------

TEST(JetBaseLoss, ACarrierSinkingUnderItsJets) {
    struct Case {
        const char* name;
        int32_t     mode;
        bool        survives;
        int32_t     modeAfter;
    };
    // The mode decides who lives. Jets still in the air, final approach included, lose their home
    // and take a slot at the other airfield within the same pass. Jets that stand or roll on the
    // deck go down with it and end without a home or slot, their mode left as it was.
    const Case cases[] = {
        {"on final, it turns back and seeks another base", JetFinalApproach, true, JetReturning},
        {"returning, it seeks another base", JetReturning, true, JetReturning},
        {"on its orders, it flies on and is rehomed", JetAirborne, true, JetAirborne},
        {"in its landing roll, it goes down", JetLandingRoll, false, JetLandingRoll},
        {"parked, it goes down", JetParked, false, JetParked},
        {"taxiing out, it goes down", JetTaxiOut, false, JetTaxiOut},
        {"launching, it goes down", JetTakeOffRoll, false, JetTakeOffRoll},
        {"taxiing back, it goes down", JetTaxiBack, false, JetTaxiBack},
    };
    for (const Case& k : cases) {
        BasesWorld   b;
        const Entity carrier  = b.addCarrier(0, {100.0f, 100.0f});
        const Entity airfield = b.addAirfield(0, {400.0f, 400.0f});
        const Entity e        = b.addJet(b.navalFighter, 0, {100.0f, 100.0f}, carrier);
        b.jet(e).mode         = k.mode;
        b.jet(e).step         = 1;
        // Without an order the pass would send the airborne jet home, and its mode would change
        // for a reason that has nothing to do with the carrier.
        if (k.mode == JetAirborne) b.moveOrder(e, {300.0f, 300.0f});
        // The carrier is left in the registry with no health, so the pass must notice the loss
        // from its health and not from a handle gone stale.
        b.r().get<Health>(carrier).hp = 0.0f;
        b.pass();
        EXPECT_EQ(b.hp(e) > 0.0f, k.survives) << k.name;
        EXPECT_EQ(b.jet(e).mode, k.modeAfter) << k.name;
        EXPECT_EQ(b.jet(e).home, k.survives ? airfield : kNullEntity) << k.name;
        EXPECT_EQ(b.jet(e).slot, k.survives ? 0 : -1) << k.name;
    }
}

// A captured or sold base is no home: the owner's seat must match.
TEST(JetBaseLoss, AnAirfieldChangingHandsLeavesItsJetsHomeless) {
    BasesWorld   b;
    const Entity base   = b.addAirfield(0, {100.0f, 100.0f});
    const Entity parked = b.addJet(b.fighter, 0, {100.0f, 100.0f}, base);
    const Entity aloft  = b.addJet(b.fighter, 0, {100.0f, 100.0f}, base);
    b.jet(aloft).mode   = JetReturning;
    // Only the seat changes: the airfield stands, finished and undamaged. The parked jet is lost
    // as if the base had been destroyed, and the one aloft starts on its fuel, since there is no
    // second base to take it.
    b.r().get<Owner>(base).seat = 1;
    b.pass();
    EXPECT_EQ(b.hp(parked), 0.0f);
    EXPECT_GT(b.hp(aloft), 0.0f);
    EXPECT_EQ(b.jet(aloft).home, kNullEntity);
    EXPECT_GT(b.jet(aloft).fuelTimer, 0.0f);
}

// ---------------------------------------------------------------------------
// The decisions of the cycle
// ---------------------------------------------------------------------------

TEST(JetCycle, DecisionsByModeOrdersAndArms) {
    enum Order { NoOrder, Move, Attack, DeadAttack };
    enum Home { AtAirfield, AtStrip, AtCarrier };
    struct Case {
        const char* name;
        int32_t     mode, step;
        Order       order;
        int32_t     stores, missileRounds;
        Home        home;
        int32_t     modeAfter, stepAfter;
        bool        keepsOrder;
    };
    // Any one round is enough to set out or fly on, from the store or of the missile, so 2 and 0
    // leaves just as 0 and 1 does. The steps matter while taxiing: at the airfield, step 1 of the
    // way out becomes step 2 of the way back, while the strip and the deck go back at step 0. At
    // step 2 on the airfield the jet is on the runway and no longer turns back.
    const Case cases[] = {
        {"parked with an order and a half-filled store leaves", JetParked, 0, Move, 2, 0, AtAirfield, JetTaxiOut, 0,
         true},
        {"parked with an order and only missiles left leaves", JetParked, 0, Attack, 0, 1, AtAirfield, JetTaxiOut, 0,
         true},
        {"parked with an order and nothing to fire stays", JetParked, 0, Move, 0, 0, AtAirfield, JetParked, 0, true},
        {"parked without an order stays", JetParked, 0, NoOrder, 4, 2, AtAirfield, JetParked, 0, false},
        {"parked, attacking a target gone, stays and drops it", JetParked, 0, DeadAttack, 4, 2, AtAirfield,
         JetParked, 0, false},
        {"taxiing out without orders turns back by the taxiway", JetTaxiOut, 1, NoOrder, 4, 2, AtAirfield,
         JetTaxiBack, 2, false},
        {"taxiing out without orders at a strip turns back", JetTaxiOut, 0, NoOrder, 4, 2, AtStrip, JetTaxiBack, 0,
         false},
        {"taxiing out without orders on a deck turns back", JetTaxiOut, 1, NoOrder, 4, 2, AtCarrier, JetTaxiBack, 0,
         false},
        {"on the runway it goes on without orders", JetTaxiOut, 2, NoOrder, 4, 2, AtAirfield, JetTaxiOut, 2, false},
        {"aloft, armed and ordered, flies on", JetAirborne, 0, Move, 1, 0, AtAirfield, JetAirborne, 0, true},
        {"aloft with nothing to fire goes home", JetAirborne, 0, Move, 0, 0, AtAirfield, JetReturning, 0, false},
        {"aloft without orders goes home", JetAirborne, 1, NoOrder, 4, 2, AtAirfield, JetReturning, 0, false},
        {"returning, given an order, turns back to it", JetReturning, 1, Attack, 4, 2, AtAirfield, JetAirborne, 0,
         true},
        {"on final, given an order, turns back to it", JetFinalApproach, 0, Move, 4, 2, AtAirfield, JetAirborne, 0,
         true},
        {"returning, ordered but spent, goes on home", JetReturning, 1, Move, 0, 0, AtAirfield, JetReturning, 1,
         true},
    };
    for (const Case& k : cases) {
        BasesWorld   b;
        const Entity base = k.home == AtCarrier ? b.addCarrier(0, {200.0f, 200.0f})
                            : k.home == AtStrip ? b.w().createStructure(0, b.strip, {200.0f, 200.0f}, true, 0)
                                                : b.addAirfield(0, {200.0f, 200.0f});
        // A carrier jet in all rows, as it is the one that may be homed at the airfield, the strip
        // and the carrier alike.
        const Entity e    = b.addJet(b.navalFighter, 0, {150.0f, 150.0f}, base);
        const Entity foe  = b.w().createUnit(b.tank, 1, {300.0f, 300.0f}, 0.0f);
        Jet&         jet  = b.jet(e);
        jet.mode          = k.mode;
        jet.step          = k.step;
        // A marker value. Setting out and going home from the air start at zero progress, while
        // the other rows must leave the 7 alone, also where the mode changes: a jet that turns
        // back while taxiing keeps the progress it had.
        jet.progress      = 7.0f;
        jet.stores        = k.stores;
        jet.rounds        = {0, k.missileRounds, 0, 0};
        if (k.order == Move) b.moveOrder(e, {300.0f, 300.0f});
        if (k.order == Attack || k.order == DeadAttack) b.r().emplace<AttackOrder>(e, foe);
        // Destroyed after the order was given, so the order holds a handle to nothing. The pass
        // has to see that and remove the order, or the parked jet would leave for a target that no
        // longer exists.
        if (k.order == DeadAttack) b.r().destroy(foe);
        b.pass();
        EXPECT_EQ(jet.mode, k.modeAfter) << k.name;
        EXPECT_EQ(jet.step, k.stepAfter) << k.name;
        // A parked jet with nothing to fire keeps its order, and so does one returning spent, so
        // both can take it up once armed. A jet that goes home from the air loses its order.
        EXPECT_EQ((b.r().anyOf<MoveOrder, AttackOrder>(e)), k.keepsOrder) << k.name;
        const bool setsOut = k.mode == JetParked && k.modeAfter == JetTaxiOut;
        const bool goesHome = k.mode == JetAirborne && k.modeAfter == JetReturning;
        EXPECT_EQ(jet.progress, setsOut || goesHome ? 0.0f : 7.0f) << k.name;
        EXPECT_GT(b.hp(e), 0.0f) << k.name;
    }
}

// ---------------------------------------------------------------------------
// Rearming
// ---------------------------------------------------------------------------

TEST(JetRearm, OneStoreRoundEachRearmTimeAndAllRoundsAtOnce) {
    enum Home { AtAirfield, AtCarrier, AtSkiJumpCarrier };
    struct Case {
        const char* name;
        Home        home;
        int32_t     full;
    };
    const Case cases[] = {
        {"at an airfield the store fills to Ammo", AtAirfield, 4},
        {"at a flat-decked carrier too", AtCarrier, 4},
        {"at a ski-jump carrier to SkiJumpAmmo", AtSkiJumpCarrier, 2},
    };
    for (const Case& k : cases) {
        BasesWorld b;
        b.navalFighter.RearmTime = 2.0f;
        // Raises the end of the deck above the 12 of DeckHeight, on the definition itself, before
        // the carrier is created from it.
        if (k.home == AtSkiJumpCarrier) b.carrier.SkiJump = 18.0f;
        const Entity base = k.home == AtAirfield ? b.addAirfield(0, {200.0f, 200.0f})
                                                 : b.addCarrier(0, {200.0f, 200.0f});
        const Entity e    = b.addJet(b.navalFighter, 0, {200.0f, 200.0f}, base);
        Jet&         jet  = b.jet(e);
        jet.stores        = 0;
        jet.rounds        = {0, 0, 0, 0};
        // A RearmTime of 2 s is 60 ticks. The checks fall at 58 ticks, before the first round, at
        // 62, just after it, and at 126, just after the second at 120. A limit of 4 is reached at
        // 240, well within the last 600.
        b.pass(58);
        EXPECT_EQ(jet.stores, 0) << k.name;
        EXPECT_EQ(jet.rounds[1], 0) << k.name;
        b.pass(4);
        EXPECT_EQ(jet.stores, 1) << k.name;
        EXPECT_EQ(jet.rounds[1], 2) << k.name << ": every weapon's rounds with the first store round";
        b.pass(64);
        // Both limits in the table are at least 2, so each row holds two rounds here. The ski-jump
        // row is already full at this point and must gain nothing in the passes that follow.
        EXPECT_EQ(jet.stores, std::min(2, k.full)) << k.name;
        b.pass(600);
        EXPECT_EQ(jet.stores, k.full) << k.name;
        EXPECT_EQ(jet.rearmTimer, 0.0f) << k.name << ": full, the clock stands";
        EXPECT_FALSE(jetNeedsRearming(b.r(), jet, b.navalFighter)) << k.name;
    }
}

// ---------------------------------------------------------------------------
// The deck-busy flag
// ---------------------------------------------------------------------------

TEST(JetDeckBusy, SetWhileAJetOfTheCarrierUsesItsLanes) {
    struct Case {
        const char* name;
        int32_t     mode, step;
        bool        busy;
    };
    // Busy starts with the last step of taxiing out, when the jet is lined up on the lane, and
    // lasts through the launch. For a landing it starts on final approach, before the jet touches
    // the deck, and ends when it taxis back.
    const Case cases[] = {
        {"parked", JetParked, 0, false},
        {"taxiing to the queue", JetTaxiOut, 0, false},
        {"moving up to the lane", JetTaxiOut, 2, false},
        {"lined up on the lane", JetTaxiOut, 3, true},
        {"launching", JetTakeOffRoll, 0, true},
        {"on its orders", JetAirborne, 0, false},
        {"returning", JetReturning, 0, false},
        {"on final", JetFinalApproach, 0, true},
        {"rolling out", JetLandingRoll, 0, true},
        {"taxiing back", JetTaxiBack, 0, false},
    };
    for (const Case& k : cases) {
        BasesWorld   b;
        const Entity carrier = b.addCarrier(0, {200.0f, 200.0f});
        const Entity e       = b.addJet(b.navalFighter, 0, {200.0f, 200.0f}, carrier);
        // Starts out set, so the rows that expect false prove that the pass clears it. A pass that
        // only ever set the flag would leave the deck busy for good.
        b.r().get<Carrier>(carrier).deckBusy = true;  // last tick's
        // The jets have no orders, so the pass may also change a mode: the airborne one is sent
        // home. Both modes leave the deck free, so the expected flag is the same.
        b.jet(e).mode = k.mode;
        b.jet(e).step = k.step;
        b.pass();
        EXPECT_EQ(b.r().get<Carrier>(carrier).deckBusy, k.busy) << k.name;
    }
}

// ---------------------------------------------------------------------------
// Rebase
// ---------------------------------------------------------------------------

void basesRebase(BasesWorld& b, int32_t seat, Entity target, std::vector<Entity> units) {
    Command c;
    c.kind   = CommandKind::Rebase;
    c.seat   = seat;
    c.target = target;
    c.units  = std::move(units);
    b.w().pendingCommands.push_back(c);
    b.w().executeCommands();
}

TEST(JetRebase, AJetAloftIsHomedAtOnceAndAJetOnTheGroundGetsItsNewBase) {
    enum Target { Free, Full, Site, Allied, OwnHome, Carrier };
    struct Case {
        const char* name;
        bool        aloft;
        Target      target;
        bool        carrierJet;
        bool        takes;       // homed (aloft) or given rebaseTo (on the ground)
        bool        dropsOrders;
    };
    // There are three outcomes. With a free slot the jet takes the base and drops its orders. A
    // full base is a valid target, so the orders are dropped, but the jet keeps its old home. A
    // target that can't be a new base for this jet, such as a site, an ally's airfield or its
    // present home, leaves the jet and its orders untouched.
    const Case cases[] = {
        {"aloft, to a base with a free slot", true, Free, false, true, true},
        {"aloft, to a full base", true, Full, false, false, true},
        {"on the ground, to a base with a free slot", false, Free, false, true, true},
        {"on the ground, to a full base", false, Full, false, false, true},
        {"to a base under construction", true, Site, false, false, false},
        {"to an ally's base", true, Allied, false, false, false},
        {"to its own home", false, OwnHome, false, false, false},
        {"a land jet to a carrier", true, Carrier, false, false, false},
        {"a carrier jet to a carrier", true, Carrier, true, true, true},
    };
    for (const Case& k : cases) {
        BasesWorld b;
        b.r().ctx().insertOrAssign(Alliances{.group = {0, 0, 2, 3, 4, 5, 6, 7}});
        const Entity home   = b.addAirfield(0, {100.0f, 100.0f});
        const Entity target = [&] {
            switch (k.target) {
            case Full: {
                const Entity full = b.addAirfield(0, {400.0f, 400.0f});
                b.addJet(b.fighter, 0, {400.0f, 400.0f}, full);
                b.addJet(b.fighter, 0, {400.0f, 400.0f}, full);
                return full;
            }
            case Site: return b.addAirfield(0, {400.0f, 400.0f}, false);
            case Allied: return b.addAirfield(1, {400.0f, 400.0f});
            case OwnHome: return home;
            case Carrier: return b.addCarrier(0, {400.0f, 400.0f});
            default: return b.addAirfield(0, {400.0f, 400.0f});
            }
        }();
        const Entity e = b.addJet(k.carrierJet ? b.navalFighter : b.fighter, 0, {100.0f, 100.0f}, home);
        Jet&         jet = b.jet(e);
        jet.mode         = k.aloft ? JetAirborne : JetParked;
        jet.step         = 1;
        // Step 1 and this timer are markers. A jet homed aloft must have them reset to 0 and -1,
        // and a refused command must leave them as they are.
        jet.fuelTimer    = 5.0f;
        b.moveOrder(e, {300.0f, 100.0f});
        basesRebase(b, 0, target, {e});

        EXPECT_EQ(b.r().allOf<MoveOrder>(e), !k.dropsOrders) << k.name;
        if (k.aloft) {
            EXPECT_EQ(jet.home, k.takes ? target : home) << k.name;
            EXPECT_EQ(jet.mode, k.takes ? JetReturning : JetAirborne) << k.name;
            EXPECT_EQ(jet.step, k.takes ? 0 : 1) << k.name;
            EXPECT_EQ(jet.fuelTimer, k.takes ? -1.0f : 5.0f) << k.name;
            EXPECT_EQ(jet.rebaseTo, kNullEntity) << k.name;
        } else {
            // On the ground the jet keeps its home and slot for now, as it still stands there. The
            // new base is only noted in rebaseTo and is taken up once the jet is aloft.
            EXPECT_EQ(jet.home, home) << k.name;
            EXPECT_EQ(jet.rebaseTo, k.takes ? target : kNullEntity) << k.name;
        }
    }
}

TEST(JetRebase, ACommandOfAnotherSeatMovesNoJet) {
    BasesWorld   b;
    const Entity home   = b.addAirfield(0, {100.0f, 100.0f});
    // The target is a finished, empty airfield of the commanding seat, so the base itself is no
    // ground for refusal: only the jet's owner stands in the way.
    const Entity target = b.addAirfield(1, {400.0f, 400.0f});
    const Entity e      = b.addJet(b.fighter, 0, {100.0f, 100.0f}, home);
    b.jet(e).mode       = JetAirborne;
    basesRebase(b, 1, target, {e});
    EXPECT_EQ(b.jet(e).home, home);
    EXPECT_EQ(b.jet(e).mode, JetAirborne);
}

// Given a new base on the ground, a jet leaves its slot without orders, and
// once aloft it is homed there, freeing its old slot.
TEST(JetRebase, AParkedJetLeavesAndIsHomedOnceAloft) {
    BasesWorld   b;
    const Entity home   = b.addAirfield(0, {100.0f, 100.0f});
    const Entity target = b.addAirfield(0, {400.0f, 400.0f});
    const Entity e      = b.addJet(b.fighter, 0, {100.0f, 100.0f}, home);
    basesRebase(b, 0, target, {e});
    b.pass();
    EXPECT_EQ(b.jet(e).mode, JetTaxiOut);
    // Step 1 at an airfield is where a jet without orders would turn back by the taxiway. A
    // pending rebaseTo takes the place of an order and keeps it going.
    b.jet(e).step = 1;
    b.pass();
    EXPECT_EQ(b.jet(e).mode, JetTaxiOut) << "it does not turn back for want of orders";

    b.jet(e).mode = JetAirborne;  // as the flight leaves it after the take-off
    b.jet(e).step = 1;
    b.pass();
    EXPECT_EQ(b.jet(e).home, target);
    EXPECT_EQ(b.jet(e).slot, 0);
    EXPECT_EQ(b.jet(e).mode, JetReturning);
    EXPECT_EQ(b.jet(e).step, 0);
    EXPECT_EQ(b.jet(e).rebaseTo, kNullEntity);
    // Homing at the new base releases the old slot in the same pass, so the jet never holds a slot
    // at both.
    EXPECT_EQ(b.w().freeJetSlots(home), 2);
}

// ---------------------------------------------------------------------------
// Queueing and producing jets
// ---------------------------------------------------------------------------

TEST(JetProduction, QueueUnitSkipsAFactoryWhoseFreeSlotsDoNotExceedItsQueue) {
    struct Case {
        const char* name;
        int32_t     homedAtFirst, queuedAtFirst;
        int32_t     queuedAtSecond;
        int32_t     expected;  // 0 first, 1 second, -1 neither
    };
    // A factory takes the order only if its free slots exceed its queue, since each queued jet
    // will need a slot when it is finished. In the second row the first airfield has 2 - 1 = 1
    // slot free and 1 jet queued, so it is passed over, while the second has 2 free against 1 and
    // takes it.
    const Case cases[] = {
        {"the shorter queue has room", 0, 1, 2, 0},
        {"one free slot already spoken for by the queue", 1, 1, 1, 1},
        {"both slots taken by jets", 2, 0, 1, 1},
        {"no factory has a slot beyond its queue", 1, 1, 2, -1},
    };
    for (const Case& k : cases) {
        BasesWorld   b;
        b.w().seats[0].money = 100000;
        b.fighter.Cost       = 100;
        const Entity first   = b.addAirfield(0, {100.0f, 100.0f});
        const Entity second  = b.addAirfield(0, {300.0f, 300.0f});
        for (int32_t i = 0; i < k.homedAtFirst; ++i) b.addJet(b.fighter, 0, {100.0f, 100.0f}, first);
        auto& q1 = b.r().get<ProductionQueue>(first).queue;
        auto& q2 = b.r().get<ProductionQueue>(second).queue;
        // The queues are filled directly, which costs no money, so the balance checked at the end
        // shows the price of the one commanded jet.
        q1.assign(static_cast<size_t>(k.queuedAtFirst), &b.fighter);
        q2.assign(static_cast<size_t>(k.queuedAtSecond), &b.fighter);

        Command c;
        c.kind = CommandKind::QueueUnit;
        c.seat = 0;
        c.unit = &b.fighter;
        b.w().pendingCommands.push_back(c);
        b.w().executeCommands();
        EXPECT_EQ(q1.size(), static_cast<size_t>(k.queuedAtFirst + (k.expected == 0 ? 1 : 0))) << k.name;
        EXPECT_EQ(q2.size(), static_cast<size_t>(k.queuedAtSecond + (k.expected == 1 ? 1 : 0))) << k.name;
        // The full cost of 100 is taken when the jet is queued. If no factory accepts it, nothing
        // may be taken.
        EXPECT_EQ(b.w().seats[0].money, k.expected < 0 ? 100000 : 99900) << k.name;
    }
}

TEST(JetProduction, AProducedJetStandsParkedOnItsSlot) {
    enum Factory { Airfield, TurnedAirfield, TurnedCarrier };
    struct Case {
        const char* name;
        Factory     factory;
    };
    const Case cases[] = {
        {"an airfield with a rally point", Airfield},
        {"a quarter-turned airfield", TurnedAirfield},
        {"a turned carrier", TurnedCarrier},
    };
    for (const Case& k : cases) {
        BasesWorld     b;
        const bool     onCarrier = k.factory == TurnedCarrier;
        const UnitDef& def       = onCarrier ? b.navalFighter : b.fighter;
        const Entity   factory   = onCarrier ? b.addCarrier(0, {200.0f, 200.0f}, 0.7f)
                                             : b.addAirfield(0, {200.0f, 200.0f}, true,
                                                             k.factory == TurnedAirfield ? 1 : 0);
        // The rally point is far from the base, so a jet that was sent there like other units
        // would carry a move order, which is checked below.
        b.r().emplaceOrReplace<Rally>(factory, Rally{.point = {20.0f, 20.0f}});
        ProductionQueue& q = b.r().get<ProductionQueue>(factory);
        // Two rounds fill both slots in order, the first jet on slot 0 and the second on slot 1,
        // so the round's number also serves to find its jet.
        for (int32_t made = 0; made < 2; ++made) {
            q.queue    = {&def};
            // The build is set to its full time, so the next production update finishes it and a
            // single tick is enough.
            q.progress = def.BuildTime;
            updateProduction(b.w(), kBasesDt);
            ASSERT_FALSE(b.w().events.empty()) << k.name;
            const MatchEvent ready = b.w().events.back();
            ASSERT_EQ(ready.kind, EventUnitReady) << k.name;

            Entity e = kNullEntity;
            b.r().view<Jet>().each([&](Entity j, const Jet& jet) {
                if (jet.slot == made) e = j;
            });
            ASSERT_NE(e, kNullEntity) << k.name << ": jet " << made;
            const Jet&       jet  = b.jet(e);
            const Transform& t    = b.r().get<Transform>(e);
            const glm::vec2  slot = b.w().jetSlotPosition(jet);
            EXPECT_EQ(jet.home, factory) << k.name;
            EXPECT_EQ(jet.mode, JetParked) << k.name;
            EXPECT_NEAR(t.x, slot.x, 1e-3f) << k.name;
            // The ground plane is x and z in a Transform, with y as the height, so the y of a slot
            // position is compared with z.
            EXPECT_NEAR(t.z, slot.y, 1e-3f) << k.name;
            EXPECT_LT(basesAngleGap(t.yaw, b.w().jetSlotYaw(jet)), 1e-5f) << k.name;
            if (onCarrier) {
                EXPECT_FLOAT_EQ(t.y, b.r().get<Transform>(factory).y + b.carrier.DeckHeight) << k.name;
                // deckPos and deckYaw are in the carrier's own frame and must equal the slot's
                // definition exactly. The heading of 0.7 belongs in the Transform only: if it were
                // in here too, the turn would be applied twice.
                EXPECT_EQ(jet.deckPos, b.carrier.JetSlot[static_cast<size_t>(made)]) << k.name;
                EXPECT_EQ(jet.deckYaw, b.carrier.jetSlotYaws[static_cast<size_t>(made)]) << k.name;
            } else {
                EXPECT_FLOAT_EQ(t.y, standingHeight(b.r(), b.w().terrain, factory, slot)) << k.name;
            }
            // Must equal the current transform exactly. A leftover previous position would make
            // the new jet seem to travel to its slot during its first tick.
            const PrevTransform& prev = b.r().get<PrevTransform>(e);
            EXPECT_EQ(prev.x, t.x) << k.name;
            EXPECT_EQ(prev.y, t.y) << k.name;
            EXPECT_EQ(prev.z, t.z) << k.name;
            EXPECT_EQ(prev.yaw, t.yaw) << k.name;
            EXPECT_FALSE(b.r().anyOf<MoveOrder>(e)) << k.name << ": jets get no rally move";
            EXPECT_EQ(ready.position, glm::vec3(t.x, t.y, t.z)) << k.name << ": announced where it stands";
        }
        EXPECT_EQ(b.w().freeJetSlots(factory), 0) << k.name;
    }
}

// ---------------------------------------------------------------------------
// Jets on patrol
// ---------------------------------------------------------------------------

// The patrol and base passes of a tick, in the tick's order.
int32_t basesTicksUntilLeaving(BasesWorld& b, Entity e, int32_t most) {
    // The order of the two calls matters: standing orders hand out the patrol's move, and the base
    // pass then sees it. That is how a full jet leaves on tick 1; the other way round it would
    // need a second tick. A jet that stays parked gives -1, which fails the lower bound in the
    // caller.
    for (int32_t tick = 1; tick <= most; ++tick) {
        b.w().updateStandingOrders();
        b.pass();
        if (b.jet(e).mode != JetParked) return tick;
    }
    return -1;
}

TEST(JetPatrol, ASpentJetStaysParkedUntilRearmed) {
    struct Case {
        const char* name;
        bool        patrol;
        int32_t     stores;
        int32_t     leavesFrom, leavesBy;  // ticks
    };
    // Rearming: one store round a second, both missiles with the first.
    const Case cases[] = {
        {"on patrol with everything spent", true, 0, 115, 125},
        {"on patrol with half its store", true, 2, 55, 65},
        {"on patrol, full", true, 4, 1, 1},
        {"on a plain order with half its store", false, 2, 1, 1},
    };
    for (const Case& k : cases) {
        BasesWorld b;
        b.fighter.RearmTime = 1.0f;
        const Entity base   = b.addAirfield(0, {100.0f, 100.0f});
        const Entity e      = b.addJet(b.fighter, 0, {100.0f, 100.0f}, base);
        b.jet(e).stores     = k.stores;
        // Only the full jet starts with missiles. Were they absent there, it would still need
        // rearming and couldn't leave on the first tick.
        b.jet(e).rounds     = {0, k.stores == 4 ? 2 : 0, 0, 0};
        if (k.patrol) {
            PatrolOrder patrol;
            patrol.points = {{100.0f, 100.0f}, {400.0f, 300.0f}};
            b.r().emplace<PatrolOrder>(e, patrol);
        } else {
            b.r().emplace<MoveOrder>(e, MoveOrder{.goal = {400.0f, 300.0f}, .attackMove = 1});
        }
        const int32_t tick = basesTicksUntilLeaving(b, e, 200);
        EXPECT_GE(tick, k.leavesFrom) << k.name;
        EXPECT_LE(tick, k.leavesBy) << k.name;
        ASSERT_TRUE(b.r().allOf<MoveOrder>(e)) << k.name;
        const MoveOrder& move = b.r().get<MoveOrder>(e);
        // The patrol's move goes to the second point, since a new PatrolOrder heads for point 1,
        // and it is an attack move like the plain order it is compared with.
        EXPECT_EQ(move.goal, glm::vec2(400.0f, 300.0f)) << k.name;
        EXPECT_EQ(move.attackMove, 1) << k.name;
        if (k.patrol) {
            EXPECT_EQ(b.jet(e).stores, 4) << k.name;
        }
    }
}

TEST(JetPatrol, AJetInTheAirFliesItsRoute) {
    struct Case {
        const char* name;
        int32_t     mode;
        glm::vec2   at;
        bool        moving, attacking;
        int32_t     stores;
        int32_t     nextAfter;
        bool        sent;  // a move to the current waypoint
    };
    // The route (100, 100) -> (400, 100), heading for point 1.
    const Case cases[] = {
        {"within 30 m of the waypoint it turns for the next", JetAirborne, {375.0f, 110.0f}, true, false, 4, 0, false},
        {"40 m short it keeps its goal", JetAirborne, {360.0f, 100.0f}, true, false, 4, 1, false},
        {"attacking it leaves the route alone", JetAirborne, {395.0f, 100.0f}, false, true, 4, 1, false},
        {"aloft without a move and armed it is sent on", JetAirborne, {200.0f, 100.0f}, false, false, 1, 1, true},
        {"aloft without a move and spent it is not", JetAirborne, {200.0f, 100.0f}, false, false, 0, 1, false},
        {"returning it waits", JetReturning, {200.0f, 100.0f}, false, false, 4, 1, false},
    };
    for (const Case& k : cases) {
        BasesWorld   b;
        const Entity base = b.addAirfield(0, {50.0f, 50.0f});
        const Entity foe  = b.w().createUnit(b.tank, 1, {300.0f, 300.0f}, 0.0f);
        const Entity e    = b.addJet(b.fighter, 0, k.at, base);
        b.jet(e).mode     = k.mode;
        b.jet(e).stores   = k.stores;
        // No missiles, so the store alone decides whether a jet counts as armed: one round is
        // enough to be sent on, and none is not.
        b.jet(e).rounds   = {0, 0, 0, 0};
        // Puts the jet at the row's position and at a height of 60, so the reach of the waypoint
        // has to be measured over the ground.
        b.r().get<Transform>(e) = Transform{k.at.x, 60.0f, k.at.y, 0.0f};
        if (k.moving)
            b.r().emplace<MoveOrder>(e, MoveOrder{.goal = {400.0f, 100.0f}, .attackMove = 1, .bestRemaining = 5.0f});
        if (k.attacking) b.r().emplace<AttackOrder>(e, foe);
        PatrolOrder patrol;
        patrol.points = {{100.0f, 100.0f}, {400.0f, 100.0f}};
        PatrolOrder& route = b.r().emplace<PatrolOrder>(e, patrol);

        // Called directly for this one jet, without a base pass, so a move seen afterwards was
        // either there before or came from the patrol.
        b.w().patrolJet(e, route);
        EXPECT_EQ(route.next, k.nextAfter) << k.name;
        const MoveOrder* move = b.r().tryGet<MoveOrder>(e);
        if (k.moving) {
            ASSERT_NE(move, nullptr) << k.name;
            EXPECT_EQ(move->goal, route.points[static_cast<size_t>(k.nextAfter)]) << k.name;
            // The 5 given above marks the old leg. A move that keeps its goal keeps it, but a new
            // goal must start from 1e30, as 5 m would be a distance the jet can't better until it
            // has almost reached the next waypoint.
            EXPECT_EQ(move->bestRemaining, k.nextAfter == 1 ? 5.0f : 1e30f) << k.name;
        } else {
            EXPECT_EQ(move != nullptr, k.sent) << k.name;
            if (move) {
                EXPECT_EQ(move->goal, glm::vec2(400.0f, 100.0f)) << k.name;
            }
        }
    }
}

}  // namespace
}  // namespace bkn
