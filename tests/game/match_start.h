#pragma once
// The shipped data with three small maps for match starts and the menu battle
// moved onto one of them, loaded as the game data for a whole suite; the
// preference folder a temporary one per case.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "data/rules.h"
#include "frontend/pref_paths.h"
#include "game/game.h"
#include "test_support.h"

namespace bkn::test {

// Generated ground of 128 cells (256 m): two, three and four starts.
inline constexpr const char* kSmallMaps =
    "\n[Map Duo]\nHidden = yes\nSeed = 77\nSize = 256\nPlayers = 2\nTeams = 12\n"
    "Start = 50 50\nStart = 206 206\n"
    "\n[Map Trio]\nHidden = yes\nSeed = 78\nSize = 256\nPlayers = 3\n"
    "Start = 50 50\nStart = 206 50\nStart = 128 206\n"
    "\n[Map Quad]\nHidden = yes\nSeed = 79\nSize = 256\nPlayers = 4\n"
    "Start = 50 50\nStart = 206 50\nStart = 50 206\nStart = 206 206\n";

// The menu battle's Income as the small data sets it.
inline constexpr float kSmallBattleIncome = 2.5f;

class MatchStartData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        folder_ = new TempDir;
        const std::string data = copyShippedData(*folder_);
        std::ofstream(fs::path(data) / "maps.ini", std::ios::app) << kSmallMaps;
        const fs::path rulesFile = fs::path(data) / "rules.ini";
        std::ifstream in(rulesFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        in.close();
        std::string rulesText = text.str();
        replaceOnce(rulesText, "Map       = Proving", "Map       = Duo");
        replaceOnce(rulesText, "Income    = 1\n", "Income    = 2.5\n");
        std::ofstream(rulesFile, std::ios::binary | std::ios::trunc) << rulesText;
        std::string error;
        loaded_ = Rules::loadAll(rules(), data, error);
        loadError_ = error;
    }
    static void TearDownTestSuite() {
        // Later suites of the same run read the shipped data.
        std::string error;
        Rules::loadAll(rules(), shippedDataDir(), error);
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(loaded_) << loadError_;
        std::filesystem::create_directories(prefs_.path() / "prefs");
        setPrefFolder((prefs_.path() / "prefs").string());
    }
    void TearDown() override { setPrefFolder(""); }

    // A Game that starts a skirmish on the map outside the menus, with a fixed seed.
    static std::unique_ptr<Game> skirmishOn(const std::string& map) {
        auto game = std::make_unique<Game>();
        game->options.mainMenuAtStart = false;
        game->options.seed = 5;
        game->settings.skirmishMap = map;
        return game;
    }

private:
    static void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }

    static inline TempDir*    folder_ = nullptr;
    static inline bool        loaded_ = false;
    static inline std::string loadError_;
    TempDir                   prefs_;
};

}  // namespace bkn::test
