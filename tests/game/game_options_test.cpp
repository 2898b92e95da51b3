/*
 * Checks the start options as plain records, without making a Game, window or session. The
 * defaults and the editor's record are read field by field, then handed to startRunFor(), which
 * turns a whole record into the one thing to run at start. Several options can be set at once, so
 * the last test fixes their order of precedence. gameSpeedFor() is checked apart from these, on
 * bare numbers.
 */
#include "game/game_options.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

TEST(GameOptions, DefaultsAskForTheMainMenuInA1600By900Window) {
    const GameOptions o;
    EXPECT_TRUE(o.mainMenuAtStart);
    EXPECT_EQ(o.windowWidth, 1600);
    EXPECT_EQ(o.windowHeight, 900);
    EXPECT_EQ(startRunFor(o), StartRun::MainMenu);
    EXPECT_FALSE(o.editorHost);
    EXPECT_FALSE(o.revealAll);

    // The integer options are converted to float to share one table. The values expected here are
    // small whole numbers, at most 60, which a float holds exactly.
    struct Case {
        const char* name;
        float       value;
        float       expected;
    };
    // Several options start at -1 rather than 0, which keeps 0 free as a value of its own: a
    // startMoney of 0 differs from one left alone.
    const Case numbers[] = {
        {"screenshotAfter", o.screenshotAfter, 2.0f},   {"lookDistance", o.lookDistance, 60.0f},
        {"lookYaw", o.lookYaw, 45.0f},                   {"startTilt", o.startTilt, 0.0f},
        {"dropBridgeAt.x", o.dropBridgeAt.x, -1.0f},     {"dropBridgeAt.z", o.dropBridgeAt.z, -1.0f},
        {"guardOrder", o.guardOrder, -1.0f},             {"supplyFraction", o.supplyFraction, 1.0f},
        {"healthFraction", o.healthFraction, 1.0f},      {"sellOrder", o.sellOrder, 0.0f},
        {"jetAmmoFraction", o.jetAmmoFraction, 1.0f},    {"ruinRadius", o.ruinRadius, -1.0f},
        {"benchmarkSeconds", o.benchmarkSeconds, 12.0f}, {"startMoney", float(o.startMoney), -1.0f},
        {"speed", float(o.speed), 1.0f},                 {"videoFrameRate", float(o.videoFrameRate), 60.0f},
        {"keepWindowMode", float(o.keepWindowMode), 0.0f}, {"hostPlayers", float(o.hostPlayers), 2.0f},
        {"seed", float(o.seed), -1.0f},                  {"startPosition", float(o.startPosition), -1.0f},
        {"stressCount", float(o.stressCount), 0.0f},     {"placeRotation", float(o.placeRotation), 0.0f},
    };
    for (const Case& c : numbers) EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_TRUE(o.testSpawns.empty() && o.testBuilds.empty() && o.testPings.empty() && o.testQueue.empty() &&
                o.patrolPoints.empty() && o.selectAreas.empty());
    EXPECT_TRUE(o.map.empty() && o.mission.empty() && o.graphicsPreset.empty() && o.light.empty());
}

// Nothing is the result only because the record both sets editorHost and clears mainMenuAtStart.
// With editorHost alone startRunFor() still answers MainMenu, as the last test's "editor with the
// menu" row shows.
TEST(GameOptions, TheEditorsRecordStartsNothing) {
    const GameOptions o = editorGameOptions(1280, 720, "Kessel");
    EXPECT_EQ(startRunFor(o), StartRun::Nothing);
    EXPECT_FALSE(o.mainMenuAtStart);
    EXPECT_TRUE(o.editorHost);
    EXPECT_TRUE(o.revealAll);
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_EQ(o.editorMap, "Kessel");
    EXPECT_TRUE(o.replayPath.empty() && o.savePath.empty() && o.startScreen.empty());
    EXPECT_FALSE(o.benchmark || o.watchAiBattle || o.host);
}

TEST(GameOptions, GameSpeedIsTheLargestPowerOfTwoNotAboveTheOption) {
    struct Case {
        int32_t speed;
        int32_t expected;
    };
    // 200 gives 128 because the next power, 256, is above it, and 127 gives 64 because 128 is just
    // out of reach. Exact powers stay as they are, and 0 and negative speeds come out as 1.
    const Case cases[] = {{1, 1}, {3, 2}, {4, 4}, {200, 128}, {128, 128}, {127, 64}, {0, 1}, {-7, 1}};
    for (const Case& c : cases) EXPECT_EQ(gameSpeedFor(c.speed), c.expected) << c.speed;
}

TEST(GameOptions, TheFirstStartThatAppliesWins) {
    struct Case {
        const char* name;
        void (*set)(GameOptions&);
        StartRun expected;
    };
    // The first four rows prove the order in pairs: replay, save, benchmark, AI battle, then menu,
    // which is on by default and so competes in each of them. Without the menu the result is
    // Match, or Nothing when editorHost is set.
    const Case cases[] = {
        {"replay over save", [](GameOptions& o) { o.replayPath = "a.replay", o.savePath = "b.save"; },
         StartRun::Replay},
        {"save over benchmark", [](GameOptions& o) { o.savePath = "b.save", o.benchmark = true; },
         StartRun::SavedGame},
        {"benchmark over AI battle", [](GameOptions& o) { o.benchmark = true, o.watchAiBattle = true; },
         StartRun::Benchmark},
        {"AI battle over menu", [](GameOptions& o) { o.watchAiBattle = true; }, StartRun::WatchAiBattle},
        {"menu", [](GameOptions&) {}, StartRun::MainMenu},
        {"match without the menu", [](GameOptions& o) { o.mainMenuAtStart = false; }, StartRun::Match},
        {"editor with the menu", [](GameOptions& o) { o.editorHost = true; }, StartRun::MainMenu},
        {"editor", [](GameOptions& o) { o.mainMenuAtStart = false, o.editorHost = true; }, StartRun::Nothing},
    };
    for (const Case& c : cases) {
        // A fresh record for each row keeps one row's settings out of the next.
        GameOptions o;
        c.set(o);
        EXPECT_EQ(startRunFor(o), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace bkn
