// Towns in the match: who captures a town, when the capture completes, what
// stops it, and the income paid to the owner once a second.

#include "sim_fixture.h"

#include "data/building_def.h"
#include "data/unit_def.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// What stands inside (or beside) the town.
enum class TownsThing { Tank, Plane, Ship, Swimmer, Structure };

// One row of a setup: a number of equal things for one seat. place() stands them in a line along
// z, half a metre apart, so the last of five is only 2 m from the first and a group at the centre
// stays well inside the circle.
struct TownsPlaced {
    int32_t    seat;
    TownsThing thing;
    int32_t    count  = 1;
    float      offset = 0.0f;  // metres east of the centre
};

// A 128 m world with one town at (40, 40), radius 20, income 120, capture in
// ten checks; every seat in play keeps a structure in the far corner, so none
// is defeated unless a test takes it away.
struct TownsScene {
    // Must stay the first member. Members are initialised in declaration order, w refers into sim,
    // and the four definitions below are added to sim.rules in the constructor's initialiser list.
    test::SimWorld      sim;
    MatchWorld&         w = *sim.world;
    UnitDef&            tank;
    UnitDef&            plane;
    UnitDef&            ship;
    BuildingDef&        depot;
    // Filled in seat order by the constructor, so keeps[1] belongs to seat 1. place() leaves these
    // alone; a test destroys one to leave that seat with nothing.
    std::vector<Entity> keeps;   // per seat: its far structure
    std::vector<Entity> placed;  // what the current stage put down

    // The teams go to the seats from seat 0 up; with an empty list the seats keep their default
    // team. In the cases below, seats with the same positive number are allies and -1 stands for
    // no team.
    explicit TownsScene(int32_t players = 2, std::vector<int32_t> teams = {})
        : tank(test::addUnit(sim.rules, "Tank")), plane(test::addUnit(sim.rules, "Plane")),
          ship(test::addUnit(sim.rules, "Ship")), depot(test::addBuilding(sim.rules, "Depot", 4.0f, 4.0f)) {
        plane.Air                  = true;
        ship.Naval                 = true;
        // Progress grows by one per check and checks are one second of ticks apart, so a time of
        // 10 makes the tenth check the one that captures.
        sim.rules.game.CaptureTime = 10.0f;
        w.playerCount              = players;
        for (size_t i = 0; i < teams.size(); ++i) w.seats[i].team = teams[i];
        // Has to follow the loop that writes the teams, since the cases with allies depend on the
        // alliances matching them.
        w.updateAlliances();
        w.towns.push_back(Town{.name = "Brookfield", .centre = {40.0f, 40.0f}, .radius = 20.0f, .income = 120});
        // 80 m away on both axes is about 113 m from the town's centre, far outside its 20 m
        // radius, so these structures never count as being in the town.
        for (int32_t seat = 0; seat < players; ++seat) keeps.push_back(structure(seat, {120.0f, 120.0f}));
    }

    // The second coordinate of the 2D point becomes world z; the height keeps its default.
    Entity structure(int32_t seat, glm::vec2 at) {
        const Entity e = w.registry.create();
        w.registry.emplace<Transform>(e, Transform{.x = at.x, .z = at.y});
        w.registry.emplace<Owner>(e, Owner{.seat = seat});
        w.registry.emplace<Building>(e, Building{.def = &depot});
        return e;
    }
    // The entity keeps the address of the definition, so the definition has to outlive it; the
    // ones used here live in sim.rules. The swimming flag alone tells a Swimmer from a Tank, as
    // both use the tank definition.
    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 at, bool swimming = false) {
        const Entity e = w.registry.create();
        w.registry.emplace<Transform>(e, Transform{.x = at.x, .z = at.y});
        w.registry.emplace<Owner>(e, Owner{.seat = seat});
        w.registry.emplace<Unit>(e, Unit{.def = &def, .swimming = static_cast<uint8_t>(swimming ? 1 : 0)});
        return e;
    }
    // Takes away what the last stage placed and puts the new things at the town.
    void place(const std::vector<TownsPlaced>& things) {
        // Each handle must still be alive here, so a test must not destroy a placed thing itself.
        // The list is cleared straight afterwards, or the next stage would destroy the same
        // entities again.
        for (const Entity e : placed) w.registry.destroy(e);
        placed.clear();
        for (const TownsPlaced& p : things) {
            for (int32_t k = 0; k < p.count; ++k) {
                const glm::vec2 at(40.0f + p.offset, 40.0f + static_cast<float>(k) * 0.5f);
                switch (p.thing) {
                case TownsThing::Tank: placed.push_back(unit(tank, p.seat, at)); break;
                case TownsThing::Plane: placed.push_back(unit(plane, p.seat, at)); break;
                case TownsThing::Ship: placed.push_back(unit(ship, p.seat, at)); break;
                case TownsThing::Swimmer: placed.push_back(unit(tank, p.seat, at, true)); break;
                case TownsThing::Structure: placed.push_back(structure(p.seat, at)); break;
                }
            }
        }
    }
    // The next n town checks, one per second of ticks.
    void checks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // Moves the clock by a whole second before the check. updateTowns() acts only on
            // multiples of 30 ticks, so the count must already be such a multiple, or none of the
            // n calls would check anything. Calling it directly also keeps the rest of the
            // simulation from running in between.
            w.tickCount += 30;
            w.updateTowns();
        }
    }
    // Refers into the vector, so it must not be called once a test has cleared the towns.
    Town& town() { return w.towns[0]; }
    // Counts over the whole event list, which the scene never clears, so the result is a running
    // total since the scene was built.
    int32_t captures() const {
        int32_t n = 0;
        for (const MatchEvent& e : w.events) n += e.kind == EventTownCaptured ? 1 : 0;
        return n;
    }
};

// Nine checks bring the progress to 9 with the town still neutral. The tenth hands it over, clears
// capturer and progress, and already pays the new owner 120 / 60 = 2.
TEST(Towns, ASingleTankCapturesANeutralTownAtTheTenthCheckAndIsPaidFromIt) {
    TownsScene sc;
    sc.place({{0, TownsThing::Tank}});
    sc.checks(9);
    EXPECT_EQ(sc.town().owner, -1);
    EXPECT_EQ(sc.town().capturer, 0);
    EXPECT_FLOAT_EQ(sc.town().progress, 9.0f);
    EXPECT_EQ(sc.w.seats[0].money, 0);
    EXPECT_TRUE(sc.w.events.empty());

    sc.checks(1);
    EXPECT_EQ(sc.town().owner, 0);
    EXPECT_EQ(sc.town().capturer, -1);
    EXPECT_EQ(sc.town().progress, 0.0f);
    ASSERT_EQ(sc.w.events.size(), 1u);
    const MatchEvent& e = sc.w.events[0];
    EXPECT_EQ(e.kind, EventTownCaptured);
    // The town's 2D centre fills x and z; the height of the event is 0.
    EXPECT_EQ(e.position, glm::vec3(40.0f, 0.0f, 40.0f));
    EXPECT_EQ(e.owner, 0);
    EXPECT_EQ(e.index, 0);
    EXPECT_EQ(e.value, -1) << "no previous owner";
    EXPECT_EQ(sc.w.seats[0].money, 2) << "paid in the check that captured";
    EXPECT_EQ(sc.w.seats[0].earned, 2);

    // Staying on does nothing more than pay.
    sc.checks(5);
    EXPECT_EQ(sc.captures(), 1);
    // 2 from the capturing check plus five more checks at 2 each.
    EXPECT_EQ(sc.w.seats[0].money, 12);
    // This is the income per minute, not the 2 paid per check.
    EXPECT_EQ(sc.w.townIncomeOf(0), 120);
    EXPECT_EQ(sc.w.townIncomeOf(1), 0);
}

// Allied seats capture together, but the town goes to the one with the most things inside, and a
// tie goes to the lower seat.
TEST(Towns, TheLeadingSeatOfTheSideInsideCaptures) {
    struct Case {
        std::string              name;
        std::vector<int32_t>     teams;
        std::vector<TownsPlaced> inside;
        int32_t                  owner;
    };
    // In both ties the higher seat is placed first, so the lower seat cannot win just by being
    // created first. In the last row seat 0 leads with 2 tanks + 2 structures = 4 against 3 tanks.
    const std::vector<Case> cases = {
        {"allies with 3 and 5", {1, 1}, {{0, TownsThing::Tank, 3}, {1, TownsThing::Tank, 5}}, 1},
        {"allies with 4 and 4: the lower seat", {1, 1}, {{1, TownsThing::Tank, 4}, {0, TownsThing::Tank, 4}}, 0},
        {"allies with 5 and 3", {1, 1}, {{0, TownsThing::Tank, 5}, {1, TownsThing::Tank, 3}}, 0},
        {"seats 1 and 2 allied, 4 and 4", {-1, 2, 2}, {{2, TownsThing::Tank, 4}, {1, TownsThing::Tank, 4}}, 1},
        {"units and structures add up", {1, 1}, {{0, TownsThing::Tank, 2}, {0, TownsThing::Structure, 2},
                                                 {1, TownsThing::Tank, 3}}, 0},
    };
    for (const Case& c : cases) {
        TownsScene sc(static_cast<int32_t>(c.teams.size()), c.teams);
        sc.place(c.inside);
        sc.checks(10);
        EXPECT_EQ(sc.town().owner, c.owner) << c.name;
        EXPECT_FALSE(sc.town().contested) << c.name;
        // Stops the test on a mismatch, because the next line reads the first event.
        ASSERT_EQ(sc.captures(), 1) << c.name;
        EXPECT_EQ(sc.w.events[0].owner, c.owner) << c.name;
    }
}

// A run of stages: each puts its things at the town, runs its checks and
// looks at the town and the seats' money after them.
struct TownsStage {
    std::vector<TownsPlaced> inside;
    int32_t                  checks;
    // Expected after the stage; -1 means a neutral town, or nobody capturing.
    int32_t                  owner, capturer;
    float                    progress;
    bool                     contested;
    int32_t                  money0;  // seat 0's money after the stage
    // Counted from the start of the story, not for this stage alone.
    int32_t                  captures;
};

struct TownsStory {
    std::string             name;
    // One entry per seat; its size also sets how many seats are in play.
    std::vector<int32_t>    teams;
    int32_t                 startOwner;
    std::vector<TownsStage> stages;
};

// The scene is not reset between stages: progress, money and events carry over, so each stage's
// expected values build on the ones before it.
void playTownsStory(const TownsStory& story, TownsScene& sc) {
    // Written directly instead of by a capture, so it leaves no event and the capture count starts
    // at 0.
    sc.town().owner = story.startOwner;
    for (size_t i = 0; i < story.stages.size(); ++i) {
        const TownsStage& s    = story.stages[i];
        const std::string what = story.name + ", stage " + std::to_string(i);
        sc.place(s.inside);
        sc.checks(s.checks);
        EXPECT_EQ(sc.town().owner, s.owner) << what;
        EXPECT_EQ(sc.town().capturer, s.capturer) << what;
        EXPECT_FLOAT_EQ(sc.town().progress, s.progress) << what;
        EXPECT_EQ(sc.town().contested, s.contested) << what;
        EXPECT_EQ(sc.w.seats[0].money, s.money0) << what;
        EXPECT_EQ(sc.captures(), s.captures) << what;
    }
}

// Only one side inside moves the progress. In the first story it reaches 4, holds at 4 through
// three contested checks, goes on to 9 and captures at the next check. An empty circle or the
// owner's side alone sets it back to 0, and a new enemy side starts again at 1.
TEST(Towns, ProgressStopsWhileContestedAndGoesOnOrResetsAsTheSidesChange) {
    using T          = TownsThing;
    const auto tank0 = TownsPlaced{0, T::Tank};
    const auto tank1 = TownsPlaced{1, T::Tank};
    const auto tank2 = TownsPlaced{2, T::Tank};
    // An owner is still paid while an enemy alone captures: nine checks give 9 x 2 = 18, and the
    // tenth pays the new owner instead. Contested checks pay nothing. Progress belongs to the
    // side, so an ally taking over after 4 checks reaches 6 after two more, with itself as the
    // capturer.
    const std::vector<TownsStory> stories = {
        {"an enemy joins and leaves",
         {-1, -1},
         -1,
         {{{tank0}, 4, -1, 0, 4.0f, false, 0, 0},
          {{tank0, tank1}, 3, -1, 0, 4.0f, true, 0, 0},
          {{tank0}, 5, -1, 0, 9.0f, false, 0, 0},
          {{tank0}, 1, 0, -1, 0.0f, false, 2, 1}}},
        {"an enemy inside an owned town: contested, no income",
         {-1, -1},
         0,
         {{{tank0}, 2, 0, -1, 0.0f, false, 4, 0},
          {{tank0, tank1}, 3, 0, -1, 0.0f, true, 4, 0},
          {{tank0}, 1, 0, -1, 0.0f, false, 6, 0}}},
        {"leaving for one check loses the progress",
         {-1, -1},
         -1,
         {{{tank0}, 6, -1, 0, 6.0f, false, 0, 0},
          {{}, 1, -1, -1, 0.0f, false, 0, 0},
          {{tank0}, 1, -1, 0, 1.0f, false, 0, 0}}},
        {"an enemy taking an owned town: the owner's money stops",
         {-1, -1},
         0,
         {{{tank1}, 9, 0, 1, 9.0f, false, 18, 0},
          {{tank1}, 1, 1, -1, 0.0f, false, 18, 1}}},
        {"the owner's ally alone resets a capture",
         {1, 2, 1},
         0,
         {{{tank1}, 5, 0, 1, 5.0f, false, 10, 0},
          {{{2, T::Tank}}, 1, 0, -1, 0.0f, false, 12, 0},
          {{tank1}, 1, 0, 1, 1.0f, false, 14, 0}}},
        {"a capturer's ally carries the progress on",
         {1, 1, -1},
         -1,
         {{{tank0}, 4, -1, 0, 4.0f, false, 0, 0},
          {{tank1}, 2, -1, 1, 6.0f, false, 0, 0},
          {{tank2}, 1, -1, 2, 1.0f, false, 0, 0}}},
        {"a defeated owner's town is neutral at the next check, without an event",
         {-1, -1},
         1,
         {{{}, 1, -1, -1, 0.0f, false, 0, 0}}},
        {"a defeated owner's town: a tank inside starts a capture at once",
         {-1, -1},
         1,
         {{{tank0}, 1, -1, 0, 1.0f, false, 0, 0}}},
    };
    for (const TownsStory& story : stories) {
        TownsScene sc(static_cast<int32_t>(story.teams.size()), story.teams);
        // The story's name drives the setup: a name containing "defeated" makes seat 1 lose its
        // far structure before the first stage. Renaming such a story, or using the word in
        // another, changes what is tested.
        if (story.name.find("defeated") != std::string::npos) sc.w.registry.destroy(sc.keeps[1]);
        playTownsStory(story, sc);
    }
}

// Each case runs a single check with one kind of thing present. If it counts, its seat becomes the
// capturer with progress 1; if not, both stay at -1 and 0.
TEST(Towns, WhatCountsInsideTheCircle) {
    using T = TownsThing;
    struct Case {
        std::string name;
        bool        atSea;
        TownsPlaced thing;
        // Seats from this number up are not in play, which is how the tank of seat 3 comes to be
        // ignored.
        int32_t     players;
        bool        counts;
    };
    // The rim itself is outside: a tank 20.0 m from the centre does not count, one at 19.99 m
    // does. A town at sea is taken only by ships and swimming units, while on land everything but
    // aircraft counts.
    const std::vector<Case> cases = {
        {"a tank", false, {0, T::Tank}, 2, true},
        {"a tank just inside the rim", false, {0, T::Tank, 1, 19.99f}, 2, true},
        {"a tank exactly on the rim", false, {0, T::Tank, 1, 20.0f}, 2, false},
        {"a tank outside", false, {0, T::Tank, 1, 25.0f}, 2, false},
        {"an aircraft", false, {0, T::Plane}, 2, false},
        {"a structure", false, {0, T::Structure}, 2, true},
        {"a ship on land", false, {0, T::Ship}, 2, true},
        {"a unit of a seat not in play", false, {3, T::Tank}, 2, false},
        {"offshore: a ship", true, {0, T::Ship}, 2, true},
        {"offshore: a swimming unit", true, {0, T::Swimmer}, 2, true},
        {"offshore: a tank", true, {0, T::Tank}, 2, false},
        {"offshore: an aircraft", true, {0, T::Plane}, 2, false},
        {"offshore: a structure", true, {0, T::Structure}, 2, false},
    };
    for (const Case& c : cases) {
        TownsScene sc(c.players);
        sc.town().atSea = c.atSea;
        sc.place({c.thing});
        sc.checks(1);
        EXPECT_EQ(sc.town().capturer, c.counts ? c.thing.seat : -1) << c.name;
        EXPECT_FLOAT_EQ(sc.town().progress, c.counts ? 1.0f : 0.0f) << c.name;
    }

    // Aircraft of an enemy over an owned town do not contest it.
    TownsScene sc;
    sc.town().owner = 0;
    // Three aircraft against one tank, so even outnumbering the owner makes no difference.
    sc.place({{0, T::Tank}, {1, T::Plane, 3}});
    sc.checks(1);
    EXPECT_FALSE(sc.town().contested);
    EXPECT_EQ(sc.w.seats[0].money, 2);
}

// Each check adds a sixtieth of the scaled income to the town's carry, pays the whole part and
// keeps the fraction. An income of 90 gives 1.5 per check: 1 paid with 0.5 kept, then 2 paid with
// nothing kept, hence 1, 3, 4, 6.
TEST(Towns, IncomeIsPaidOverTheSixtyChecksOfAMinute) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        std::string          name;
        int32_t              income;
        float                incomeScale;
        int32_t              startMoney;
        std::vector<int32_t> moneyAfterEach;  // the first checks
        // Includes the checks already listed in moneyAfterEach, so it must not be smaller than
        // that list.
        int32_t              checks;          // then in all
        int32_t              money;
        // 64 bits wide, because it goes on counting when money is held at the 32-bit top: from
        // kMax - 3, five payments of 2 still add 10 here. Starting money is not part of it.
        int64_t              earned;
    };
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {"120 pays 2 every check", 120, 1.0f, 0, {2, 4, 6, 8}, 60, 120, 120},
        {"90 pays 1 and 2 in turn", 90, 1.0f, 0, {1, 3, 4, 6}, 60, 90, 90},
        {"90 at one and a half", 90, 1.5f, 0, {2, 4, 6, 9}, 60, 135, 135},
        // Sixtieths that floats cannot hold exactly still add up to the whole income.
        {"100 pays 100 in a minute", 100, 1.0f, 0, {1, 3, 5, 6}, 60, 100, 100},
        {"70 pays 70 in a minute", 70, 1.0f, 0, {1, 2, 3, 4}, 60, 70, 70},
        {"250 at 0.7 pays 175 in a minute", 250, 0.7f, 0, {2, 5, 8, 11}, 60, 175, 175},
        {"no income", 0, 1.0f, 5, {5, 5}, 60, 5, 0},
        {"a scale of 1e30 stops at the top of the money range", 120, 1e30f, 0, {kMax, kMax}, 60, kMax,
         int64_t{kMax} * 60},
        {"an infinite scale likewise", 120, kInf, 0, {kMax, kMax}, 3, kMax, int64_t{kMax} * 3},
        {"money near the top stays there", 120, 1.0f, kMax - 3, {kMax - 1, kMax}, 5, kMax, 10},
        {"a NaN scale pays nothing", 120, kNaN, 7, {7, 7}, 5, 7, 0},
    };
    for (const Case& c : cases) {
        TownsScene sc;
        sc.town().owner           = 0;
        sc.town().income          = c.income;
        sc.w.seats[0].incomeScale = c.incomeScale;
        sc.w.seats[0].money       = c.startMoney;
        int32_t done              = 0;
        for (const int32_t money : c.moneyAfterEach) {
            sc.checks(1);
            ++done;
            EXPECT_EQ(sc.w.seats[0].money, money) << c.name << ", check " << done;
        }
        // Runs only what is left, for example 60 - 4 = 56 checks.
        sc.checks(c.checks - done);
        EXPECT_EQ(sc.w.seats[0].money, c.money) << c.name;
        EXPECT_EQ(sc.w.seats[0].earned, c.earned) << c.name;
        // The carry must remain a proper fraction even after an infinite or NaN scale; otherwise
        // one bad value would spoil each later payment of this town.
        const float carry = sc.town().incomeCarry;
        EXPECT_TRUE(std::isfinite(carry) && carry >= 0.0f && carry < 1.0f) << c.name << ": carry " << carry;
        EXPECT_EQ(sc.w.seats[1].money, 0) << c.name;
    }
}

TEST(Towns, ChecksRunOnlyOnWholeSecondsOfAWorldWithTowns) {
    struct Case {
        std::string name;
        uint64_t    tick;
        bool        checked;
    };
    const std::vector<Case> cases = {
        {"tick 0", 0, true},   {"tick 30", 30, true},  {"tick 31", 31, false},
        {"tick 29", 29, false}, {"tick 3000", 3000, true}, {"tick 45", 45, false},
    };
    for (const Case& c : cases) {
        TownsScene sc;
        // Seat 1 owns the town and a tank of seat 0 stands in it, so a check that runs shows
        // twice: seat 0 becomes the capturer and seat 1 is paid 2.
        sc.town().owner = 1;
        sc.place({{0, TownsThing::Tank}});
        // Sets the exact tick and calls the update directly, as checks() would first add 30.
        sc.w.tickCount = c.tick;
        sc.w.updateTowns();
        EXPECT_EQ(sc.town().capturer, c.checked ? 0 : -1) << c.name;
        EXPECT_EQ(sc.w.seats[1].money, c.checked ? 2 : 0) << c.name;
    }

    // Without towns a check tick changes nothing.
    TownsScene sc;
    sc.w.towns.clear();
    sc.place({{0, TownsThing::Tank}});
    sc.w.tickCount = 30;
    sc.w.updateTowns();
    EXPECT_TRUE(sc.w.events.empty());
    EXPECT_EQ(sc.w.seats[0].money, 0);

    // The world's own tick runs the check once a second.
    TownsScene ticked;
    ticked.town().owner = 0;
    // Any ninety ticks in a row hold exactly three multiples of 30, so the result does not depend
    // on whether the count goes up before or after the check: 3 x 2 = 6.
    for (int32_t i = 0; i < 90; ++i) ticked.w.tick(kTickSeconds);
    EXPECT_EQ(ticked.w.seats[0].money, 6) << "three checks in ninety ticks";
}

TEST(Towns, IncomeOfASeatLeavesOutContestedTowns) {
    struct Case {
        std::string name;
        int32_t     seat;
        int32_t     income;
    };
    TownsScene sc;
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    // Seat 0 gets 120 + 30 = 150, as its contested town B is left out. Seat 2 owns two towns at
    // the 32-bit maximum, so a plain 32-bit sum would overflow.
    sc.w.towns = {Town{.name = "A", .income = 120, .owner = 0},
                  Town{.name = "B", .income = 90, .owner = 0, .contested = true},
                  Town{.name = "C", .income = 60, .owner = 1}, Town{.name = "D", .income = 30, .owner = 0},
                  Town{.name = "E", .income = kMax, .owner = 2}, Town{.name = "F", .income = kMax, .owner = 2}};
    const std::vector<Case> cases = {
        {"seat 0", 0, 150},
        {"seat 1", 1, 60},
        {"no towns", 3, 0},
        {"no seat", -1, 0},
        {"a sum past the 32-bit range is held at its top", 2, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(sc.w.townIncomeOf(c.seat), c.income) << c.name;

    // A town an enemy walks into drops out of the line at that check.
    TownsScene live;
    live.town().owner = 0;
    live.place({{0, TownsThing::Tank}, {1, TownsThing::Tank}});
    // The enemy already stands inside, but the contested flag changes only at a check, so the full
    // income is still reported here.
    EXPECT_EQ(live.w.townIncomeOf(0), 120);
    live.checks(1);
    EXPECT_EQ(live.w.townIncomeOf(0), 0);
}

}  // namespace
}  // namespace bkn
