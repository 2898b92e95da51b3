// Whole matches of computer seats: the same choices on every run, and every
// seat builds its base and an army with commands of its own only.

#include "ai_match_run.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

namespace bkn::ai_match_test {

constexpr uint64_t kMatchTicks = 4500;  // two and a half minutes of play

struct Arena {
    const char*          map;
    std::vector<int32_t> teams;
};

// Plays the match twice: the digests must agree at every tick, and every seat
// must have finished Power and Barracks structures and army units with money
// that never went below 0 and commands naming only its own seat and units.
void playTwiceAndCheck(const Arena& arena) {
    const Rules&    rules = test::shippedRules();
    const MatchSpec spec  = test::aiMatchSpec(arena.map, arena.teams);
    auto            none  = [](const MatchWorld&) {};
    const test::AiMatchRun first  = test::runAiMatch(rules, spec, kMatchTicks, none);
    const test::AiMatchRun second = test::runAiMatch(rules, spec, kMatchTicks, none);
    ASSERT_EQ(first.digests.size(), kMatchTicks) << arena.map << " was not staged";
    ASSERT_EQ(second.digests.size(), kMatchTicks);
    for (uint64_t t = 0; t < kMatchTicks; ++t)
        ASSERT_EQ(first.digests[t], second.digests[t]) << arena.map << ": the runs part at tick " << t + 1;

    for (size_t seat = 0; seat < arena.teams.size(); ++seat) {
        const test::AiSeatRecord& s = first.seats[seat];
        SCOPED_TRACE(std::string(arena.map) + " seat " + std::to_string(seat));
        EXPECT_TRUE(s.powerFinished) << s.structuresDone << " structures finished";
        EXPECT_TRUE(s.barracksFinished) << s.structuresDone << " structures finished";
        EXPECT_GT(s.armyUnitsDone, 0) << s.unitsDone << " units finished";
        EXPECT_GE(s.lowestMoney, 0);
        EXPECT_GT(s.commands, 0);
        EXPECT_EQ(s.foreignCommands, 0) << "first: " << s.firstForeign;
    }
}

TEST(AiMatchKessel, TwoComputerSeatsBuildTheSameWayOnEveryRun) {
    playTwiceAndCheck({"Kessel", {-1, -1}});
}

TEST(AiMatchProving, FourComputerSeatsInTwoTeamsBuildTheSameWayOnEveryRun) {
    playTwiceAndCheck({"Proving", {1, 1, 2, 2}});
}

// Two Rushers with every army stage at work: the same match on every run,
// commands of each seat's own only, and each seat sends a wave of which a member
// comes within 150 m of the wave's target.
TEST(AiMatchKessel, TwoRushersEachSendAWaveThatReachesItsTarget) {
    constexpr uint64_t kTicks = 6000;
    const Rules&       rules  = test::shippedRules();
    MatchSpec          spec   = test::aiMatchSpec("Kessel", {-1, -1});
    for (size_t seat = 0; seat < 2; ++seat) spec.seats[seat].persona = "Rusher";
    test::WaveWatch        waves;
    auto                   watch  = [&](const MatchWorld& world) { waves(world); };
    const test::AiMatchRun first  = test::runAiMatch(rules, spec, kTicks, watch);
    const test::AiMatchRun second = test::runAiMatch(rules, spec, kTicks, [](const MatchWorld&) {});
    ASSERT_EQ(first.digests.size(), kTicks) << "Kessel was not staged";
    ASSERT_EQ(second.digests.size(), kTicks);
    for (uint64_t t = 0; t < kTicks; ++t)
        ASSERT_EQ(first.digests[t], second.digests[t]) << "the runs part at tick " << t + 1;
    for (size_t seat = 0; seat < 2; ++seat) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        EXPECT_EQ(first.seats[seat].foreignCommands, 0) << "first: " << first.seats[seat].firstForeign;
        EXPECT_GE(waves.launched[seat], 1);
        EXPECT_TRUE(waves.reached[seat]) << waves.launched[seat] << " waves launched";
    }
}

}  // namespace bkn::ai_match_test
