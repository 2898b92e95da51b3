// The Game's sound on a real window and SDL's dummy sound device: every sound
// of the shipped data decoded at start-up and mixed through a running match,
// and the runs that open no device at all.

#include "game/game.h"

#include "data/rules.h"
#include "data/sound_def.h"
#include "drawn_world.h"
#include "frontend/pref_paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bkn::game_sound_gl_test {
namespace {

namespace fs = std::filesystem;

class GameSoundGl : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(prefs.path() / "prefs");
        setPrefFolder((prefs.path() / "prefs").string());
        std::string error;
        ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
        options.mainMenuAtStart = false;
        options.map = "Sandbox";
        options.seed = 1;
        options.windowWidth = 320;
        options.windowHeight = 200;
    }
    void TearDown() override { setPrefFolder(""); }

    test::TempDir   prefs;
    test::ScopedEnv dummy{"SDL_AUDIO_DRIVER", "dummy"};
    GameOptions     options;
};

void drawFrame(Game& game) { test::drawWindowFrame(game); }

TEST_F(GameSoundGl, EverySoundIsDecodedAtStartUpAndAMatchIsMixedOnTheDevice) {
    ::unsetenv("BKN_MUTE");
    Game game;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.init(options));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("audio: "), std::string::npos) << said;
    ASSERT_NE(game.audio.stream, nullptr);
    ASSERT_TRUE(game.world);

    // Every file of every sound is in the cache, decoded; the menu music with two channels.
    size_t files = 0;
    for (const SoundDef& sound : rules().sounds.records) {
        const int32_t channels = &sound == rules().audio.MenuMusic ? 2 : 1;
        for (size_t i = 0; i < sound.files.size(); ++i, ++files) {
            const auto found = game.audio.clipCache.find(Audio::clipKey(sound, int32_t(i), channels));
            ASSERT_NE(found, game.audio.clipCache.end()) << sound.id << " " << i;
            EXPECT_FALSE(found->second->samples.empty()) << sound.id << " " << i;
            EXPECT_EQ(found->second->channels, channels) << sound.id;
        }
    }
    EXPECT_GT(files, 10u);

    // The device pulls the mix while the match runs; a click plays through it.
    const uint64_t before = [&] {
        std::lock_guard<std::mutex> guard(game.audio.lock);
        return game.audio.framesMixed;
    }();
    EXPECT_NE(game.audio.play(rules().audio.Click, 1.0f), 0u);
    for (int i = 0; i < 300; ++i) drawFrame(game);
    uint64_t after = 0;
    {
        std::lock_guard<std::mutex> guard(game.audio.lock);
        after = game.audio.framesMixed;
    }
    EXPECT_GT(after, before);

    // The match's end leaves no stream, voice or clip; the volume stays.
    game.settings.volume = 0.4f;
    game.applyVolumeAndWindow(false);
    game.endMatch(true);
    EXPECT_EQ(game.audio.stream, nullptr);
    EXPECT_TRUE(game.audio.voices.empty());
    EXPECT_TRUE(game.audio.clipCache.empty());
    EXPECT_FLOAT_EQ(game.audio.masterVolume, 0.4f);
}

TEST_F(GameSoundGl, APictureRunAndAMutedRunOpenNoDevice) {
    struct Case {
        const char* name;
        bool        picture;
        bool        muted;
    };
    const Case cases[] = {{"a picture run", true, false}, {"BKN_MUTE", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.muted) ::setenv("BKN_MUTE", "1", 1);
        GameOptions run = options;
        if (c.picture) run.screenshotPath = (prefs.path() / "shot.png").string();
        Game game;
        ASSERT_TRUE(game.init(run));
        EXPECT_EQ(game.audio.stream, nullptr);
        EXPECT_FALSE(game.audio.running());
        EXPECT_TRUE(game.audio.clipCache.empty());
        EXPECT_EQ(game.audio.play(rules().audio.Click, 1.0f), 0u);
        ::unsetenv("BKN_MUTE");
    }
}

}  // namespace
}  // namespace bkn::game_sound_gl_test
