// A Game made and destroyed without SDL or OpenGL, and the values it starts with.

#include "game/game.h"

#include <SDL3/SDL_init.h>
#include <gtest/gtest.h>

#include <memory>

namespace bkn {
namespace {

// The Game is held by pointer so that its destructor can run in the middle of the test, with
// checks on both sides of it. Teardown has to cope with the state seen here: a null window and GL
// context, a program and vertex array of 0, and no world, session or lockstep.
TEST(GameObject, ConstructsAndDestroysWithoutSdlOrGl) {
    auto game = std::make_unique<Game>();
    // Given 0, SDL_WasInit() returns the mask of all initialised subsystems, so 0u means that the
    // constructor started none of them. The same check after reset() covers the destructor.
    EXPECT_EQ(SDL_WasInit(0), 0u);
    EXPECT_EQ(game->window.sdlWindow, nullptr);
    EXPECT_EQ(game->window.glContext, nullptr);
    EXPECT_EQ(game->renderer.litProgram.program, 0u);
    EXPECT_EQ(game->renderer.emptyVao, 0u);
    EXPECT_FALSE(game->world);
    EXPECT_FALSE(game->session);
    EXPECT_FALSE(game->lockstep);
    EXPECT_FALSE(game->audio.running());
    EXPECT_FALSE(game->uploader.sendingEnabled());
    EXPECT_FALSE(game->videoRecorder.recording);
    game.reset();
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST(GameObject, MembersStartAtTheirDefaults) {
    // Being const, the Game can't be altered by the reads that fill the tables, so each row holds
    // what construction left.
    const Game g;
    // The value is copied while the table is built. The name is printed on failure, as two bools
    // alone would not tell which row was wrong.
    struct Flag {
        const char* name;
        bool        value, expected;
    };
    const Flag flags[] = {
        {"editor.showsProgress", g.editor.showsProgress, false},
        {"ghostShown", g.ghostShown, false},
        {"unlockAll", g.unlockAll, false},
        {"loadingSave", g.loadingSave, false},
        {"menuBackdrop", g.menuBackdrop, false},
        {"spectating", g.spectating, false},
        {"replayPlayback", g.replayPlayback, false},
        {"menuBattleStaged", g.menuBattleStaged, false},
        {"recordingVideo", g.recordingVideo, false},
        {"editor.showSceneryProps", g.editor.showSceneryProps, true},
        {"editor.showClutter", g.editor.showClutter, true},
        {"editor.showRoads", g.editor.showRoads, true},
        {"editor.showTownBuildings", g.editor.showTownBuildings, true},
        {"editor.showUnits", g.editor.showUnits, true},
        {"hud.ordersPanelOpen", g.hud.ordersPanelOpen, false},
        {"dragBoxActive", g.dragBoxActive, false},
        {"placeFixed", g.placeFixed, false},
        {"sellMode", g.sellMode, false},
        {"matchOver", g.matchOver, false},
        {"watchingOn", g.watchingOn, false},
        {"revealAll", g.revealAll, false},
        {"editor.active", g.editor.active, false},
        {"options.mainMenuAtStart", g.options.mainMenuAtStart, true},
        {"worldOverlayHook set", bool(g.worldOverlayHook), false},
    };
    for (const Flag& f : flags) EXPECT_EQ(f.value, f.expected) << f.name;

    // A double holds each int32_t and float exactly, so EXPECT_EQ needs no tolerance. The f suffix
    // on the expected values matters: 0.45f widened to double equals the widened member, while a
    // plain 0.45 would differ in the last digits and fail.
    struct Number {
        const char* name;
        double      value, expected;
    };
    // The scenery box starts inside out, with min at 1e30 and max at -1e30, and so contains no
    // point. Taking the min and max with a first point such as (3, 7) would make both corners (3,
    // 7), where a box starting at 0 would keep the origin in it.
    const Number numbers[] = {
        {"townVersion", double(g.townVersion), -1.0},
        {"grassMaskVersion", double(g.grassMaskVersion), -1.0},
        {"sceneryBoxMin.x", g.sceneryBoxMin.x, 1e30f},
        {"sceneryBoxMin.y", g.sceneryBoxMin.y, 1e30f},
        {"sceneryBoxMax.x", g.sceneryBoxMax.x, -1e30f},
        {"sceneryBoxMax.y", g.sceneryBoxMax.y, -1e30f},
        {"selectedSave", double(g.selectedSave), -1},
        {"lockstepTurn", double(g.lockstepTurn), 0},
        {"localSeat", double(g.localSeat), 0},
        {"screen", double(g.screen), 0},
        {"frontEnd.optionsReturnScreen", double(g.frontEnd.optionsReturnScreen), 1},
        {"gameSpeed", double(g.gameSpeed), 1},
        {"speedAchieved", double(g.speedAchieved), 1},
        {"frontEndSuppressed", double(g.frontEndSuppressed), 0},
        {"hud.ordersMode", double(g.hud.ordersMode), 0},
        {"hud.ordersPanelSlide", double(g.hud.ordersPanelSlide), 0},
        {"placeQuarterTurns", double(g.placeQuarterTurns), 0},
        {"placeDegrees", double(g.placeDegrees), 0},
        {"toastColour.r", g.toastColour.r, 1.0f},
        {"toastColour.g", g.toastColour.g, 0.45f},
        {"toastColour.b", g.toastColour.b, 0.35f},
        {"winnerGroup", double(g.winnerGroup), -1},
        {"audio.masterVolume", g.audio.masterVolume, 0.8f},
        {"settings.volume", g.settings.volume, 0.8f},
        {"settings.music", g.settings.music, 0.7f},
        {"settings.renderScale", double(g.settings.renderScale), 100},
        {"settings.antialiasing", double(g.settings.antialiasing), 4},
        {"settings.shadows", double(g.settings.shadows), 3},
        {"settings.startMoney", double(g.settings.startMoney), 3000},
        {"options.windowWidth", double(g.options.windowWidth), 1600},
        {"options.windowHeight", double(g.options.windowHeight), 900},
        {"gpuMemoryMb", double(g.gpuMemoryMb), 0},
    };
    for (const Number& n : numbers) EXPECT_EQ(n.value, n.expected) << n.name;

    EXPECT_EQ(g.matchMap, nullptr);
    EXPECT_EQ(g.loadingMap, nullptr);
    EXPECT_EQ(g.placing, nullptr);
    EXPECT_EQ(g.currentBuildTab, nullptr);
    EXPECT_EQ(g.hoverEntity, kNullEntity);
    EXPECT_TRUE(g.clickMarkers.empty() && g.messageFeed.empty() && g.sceneryProps.empty() && g.waterfalls.empty());
    EXPECT_TRUE(g.toastText.empty() && g.selectedMission.empty() && g.gpuRenderer.empty());
    // The two settings records are alike: the benchmark's copy starts as a fresh one.
    const UserSettings fresh;
    // The loop takes pointers, so both records inside the Game are checked in place. Only
    // fullscreen is compared with a fresh record; the other fields have their defaults written out
    // here, and changing one of those means changing this test.
    for (const UserSettings* s : {&g.settings, &g.benchmarkSettings}) {
        EXPECT_TRUE(s->fullscreen == fresh.fullscreen && s->grassOn && s->highDetail && !s->temporalAA);
        EXPECT_TRUE(s->fogOfWar && s->superweapons && s->chat && s->shareMatches && !s->shareNoticeSeen);
        EXPECT_TRUE(s->installationId.empty() && s->bestWaves.empty() && s->medals.empty() && !s->unlockAll);
        EXPECT_EQ(s->slots[0].seatKind, kSlotHuman);
        EXPECT_EQ(s->slots[1].seatKind, kSlotAI);
        // With the two checks above, this fixes the default line-up as one human against one AI,
        // with the rows from index 2 up closed.
        for (size_t i = 2; i < kSettingsSlots; ++i) EXPECT_EQ(s->slots[i].seatKind, kSlotClosed) << i;
    }
}

}  // namespace
}  // namespace bkn
