#pragma once
// A small data set and a user folder of the test's own, loaded into the
// process-wide rules, and a Game with the editor open on a small map; no window.

#include "data/folders.h"
#include "data/rules.h"
#include "game/game.h"
#include "game/user_folder.h"
#include "map/map_writer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bkn::test {

// Every file under a folder with its bytes, by relative path.
inline std::map<std::string, std::string> folderBytes(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[std::filesystem::relative(entry.path(), folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// The names directly inside a folder, sorted.
inline std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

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

// The shipped data set, and an empty user folder; the next test's loads put
// their own data back.
class ShippedEditorData {
public:
    ShippedEditorData() {
        user = (dir.path() / "user").string();
        std::filesystem::create_directories(user);
        setenv("BKN_USERDIR", user.c_str(), 1);
        setUserFolder(userFolder(shippedDataDir()));
        EXPECT_TRUE(Rules::loadAll(rules(), shippedDataDir(), error)) << error;
    }
    ~ShippedEditorData() {
        setUserFolder("");
        setenv("BKN_USERDIR", "none", 1);
    }

    TempDir     dir;
    std::string user;
    std::string error;
};

// The current map written as a folder of its own under root; its files' bytes.
inline std::map<std::string, std::string> savedMapBytes(Game& game, const std::filesystem::path& root) {
    MapDef map = game.captureEditorDoc();
    map.id = "undone";
    std::string error;
    EXPECT_TRUE(writeMapFolder(map, root.string(), error)) << error;
    return folderBytes(root / "maps" / "undone");
}

// Save, operate, Ctrl+Z and save give the first folder byte for byte; Ctrl+Y
// and a save give the second. The operation must change the saved map.
inline ::testing::AssertionResult undoRestoresBytes(Game& game, const std::filesystem::path& scratch,
                                                    const std::function<void()>& operate) {
    static int saves = 0;
    const auto save = [&] { return savedMapBytes(game, scratch / ("save" + std::to_string(++saves))); };
    const auto before = save();
    const size_t undos = game.editor.undoList.size();
    operate();
    const auto after = save();
    if (after == before) return ::testing::AssertionFailure() << "the operation changed nothing saved";
    if (game.editor.undoList.size() != undos + 1)
        return ::testing::AssertionFailure() << "took " << game.editor.undoList.size() - undos << " snapshots, not one";
    game.undoOrRedo(false);
    if (save() != before) return ::testing::AssertionFailure() << "Ctrl+Z did not give the first map back";
    game.undoOrRedo(true);
    if (save() != after) return ::testing::AssertionFailure() << "Ctrl+Y did not give the second map back";
    return ::testing::AssertionSuccess();
}

// A full undo history of snapshots told apart by their descriptions ("step 10"
// is the oldest kept), then one redo entry ("redo"): what a push drops and empties.
inline void fillHistoryWithRedo(Game& game) {
    for (int i = 0; i < 40; ++i) {
        game.editor.doc.description = "step " + std::to_string(i);
        game.pushUndo();
    }
    game.editor.doc.description = "redo";
    game.editor.redoList.assign(1, game.captureEditorDoc());
}

// The descriptions of a list of snapshots, in order.
inline std::vector<std::string> snapshotDescriptions(const std::vector<MapDef>& list) {
    std::vector<std::string> out;
    for (const MapDef& map : list) out.push_back(map.description);
    return out;
}

// A Game whose editor has a new map of the given side open.
struct EditorGame {
    explicit EditorGame(int32_t metres = 256) : game(std::make_unique<Game>()) {
        game->openEditor(nullptr, metres);
    }
    Game& operator*() { return *game; }
    Game* operator->() { return game.get(); }

    std::unique_ptr<Game> game;
};

// The test data and a new map of the given side, with the ground shaped vertex by vertex.
class EditorMapTest : public ::testing::Test {
protected:
    explicit EditorMapTest(int32_t metres = 256) : game(metres) {}

    MatchWorld&  world() { return *game->world; }
    Terrain&     terrain() { return world().terrain; }
    EditorState& st() { return game->editor; }
    std::string  toast() { return game->toastText; }

    // No roads, rivers, lakes or boundaries.
    void clearLines() {
        world().roads.clear();
        world().rivers.clear();
        world().lakes.clear();
        world().boundaries.clear();
    }
    // Every vertex at the height the function gives for its (x, z); no decks.
    void shapeGround(const std::function<float(float, float)>& height) {
        Terrain& t = terrain();
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 0; col <= t.width; ++col)
                t.heights[size_t(t.vertexIndex(col, row))] = height(float(col) * t.cellSize, float(row) * t.cellSize);
        t.surfaceHeights = t.heights;
        t.deckMask.assign(t.heights.size(), 0);
    }

    EditorData data;
    EditorGame game;
};

}  // namespace bkn::test
