#pragma once
// A small data set and a user folder of the test's own, loaded into the
// process-wide rules, and a Game with the editor open on a small map; no window.

#include "data/folders.h"
#include "data/rules.h"
#include "game/game.h"
#include "game/user_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace bkn::test {

// The smallest data set plus a unit type, and an empty user folder.
class EditorData {
public:
    EditorData() {
        data = writeMinimalData(dir);
        user = (dir.path() / "user").string();
        std::filesystem::create_directories(user);
        setenv("BKN_USERDIR", user.c_str(), 1);
        setUserFolder(userFolder(data));
        EXPECT_TRUE(Rules::loadAll(rules(), data, error)) << error;
        rules().units.findOrAdd("Scout");
    }
    ~EditorData() {
        setUserFolder("");
        setenv("BKN_USERDIR", "none", 1);
    }

    TempDir     dir;
    std::string data;
    std::string user;
    std::string error;
};

// A Game whose editor has a new map of the given side open.
struct EditorGame {
    explicit EditorGame(int32_t metres = 256) : game(std::make_unique<Game>()) {
        game->openEditor(nullptr, metres);
    }
    Game& operator*() { return *game; }
    Game* operator->() { return game.get(); }

    std::unique_ptr<Game> game;
};

}  // namespace bkn::test
