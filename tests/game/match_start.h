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

// A copy of the shipped data in the folder with the small maps added; its data folder.
inline std::string copyDataWithSmallMaps(const TempDir& folder) {
    const std::string data = copyShippedData(folder);
    std::ofstream(std::filesystem::path(data) / "maps.ini", std::ios::app) << kSmallMaps;
    return data;
}

// The first `from` of the data folder's rules.ini made `to`.
inline void replaceInRules(const std::string& data, const std::string& from, const std::string& to) {
    const std::filesystem::path rulesFile = std::filesystem::path(data) / "rules.ini";
    std::ostringstream          text;
    text << std::ifstream(rulesFile, std::ios::binary).rdbuf();
    std::string  rulesText = text.str();
    const size_t at = rulesText.find(from);
    if (at != std::string::npos) rulesText.replace(at, from.size(), to);
    std::ofstream(rulesFile, std::ios::binary | std::ios::trunc) << rulesText;
}

// The menu battle moved onto the small map Duo.
inline void menuBattleOnDuo(const std::string& data) { replaceInRules(data, "Map       = Proving", "Map       = Duo"); }

class MatchStartData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempDir;
        const std::string data = copyDataWithSmallMaps(*folder_);
        menuBattleOnDuo(data);
        replaceInRules(data, "Income    = 1\n", "Income    = 2.5\n");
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

    static inline TempDir*    folder_ = nullptr;
    static inline bool        loaded_ = false;
    static inline std::string loadError_;
    TempDir                   prefs_;
};

}  // namespace bkn::test
