/*
 * Saves edited maps into a user folder of the test's own and checks the files on disk, the id
 * given to the document and the toast text. The tests set the document's id and name, call
 * saveEditorMap and compare folder bytes from before and after. An id names a folder in lower case
 * under maps, and the document's previous id tells the save whether that folder is its own. A save
 * also loads the data again, so breaking the data set makes the save fail after its files could be
 * written.
 */
#include "editor/tools/map_document.h"

#include "editor_fixture.h"
#include "map/map_paths.h"
#include "map/map_writer.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bkn {
namespace {

namespace fs = std::filesystem;

using test::entriesOf;
using test::folderBytes;

class SaveMap : public ::testing::Test {
protected:
    // Declared before the game, so it is built first and destroyed last.
    test::EditorData data;
    test::EditorGame game;

    // Breaks the data set so that any load of it fails.
    void breakData() {
        // The section header lacks its closing bracket, which is enough to fail the load. Loading
        // into a scratch Rules proves that without touching the shared rules(). A failed ASSERT in
        // this helper leaves only the helper, not the test that called it.
        data.dir.write("data/rules.ini", "[Rules\nStartBuilding = HQ\n");
        Rules       scratch;
        std::string error;
        ASSERT_FALSE(Rules::loadAll(scratch, data.data, error));
    }

    // Adds to the 8 x 8 vertices from 60 to 67 both ways, straight in the height array. No undo
    // step is made here, so callers push one first.
    void raiseMiddle(float by) {
        Terrain& t = game->world->terrain;
        for (int32_t r = 60; r < 68; ++r)
            for (int32_t c = 60; c < 68; ++c) t.heights[size_t(t.vertexIndex(c, r))] += by;
    }
};

TEST_F(SaveMap, FailedReloadCheckPutsThePreviousFolderBackByteForByte) {
    // An earlier save of the map.
    game->editor.doc.id   = "Hill";
    game->editor.doc.name = "Hill";
    std::string error;
    // Written directly rather than through saveEditorMap, so a complete folder exists before the
    // save under test.
    ASSERT_TRUE(writeMapFolder(game->captureEditorDoc(), data.user, error)) << error;
    const fs::path maps = fs::path(data.user) / "maps";
    const auto     before  = folderBytes(maps / "hill");
    // The names beside the map's folder are compared too, so a temporary or set-aside folder left
    // behind by the failed save is noticed.
    const auto     entries = entriesOf(maps);
    ASSERT_FALSE(before.empty());

    // An edit, then a data set whose reload must fail.
    game->pushUndo();
    raiseMiddle(5.0f);
    breakData();

    EXPECT_FALSE(game->saveEditorMap(false));
    EXPECT_EQ(folderBytes(maps / "hill"), before);
    EXPECT_EQ(entriesOf(maps), entries);
    // The edit is not on disk, so the document must still count as unsaved.
    EXPECT_TRUE(game->editor.changed);
    // A match at position 0 means the toast starts with this text; what follows is the loader's
    // own error and is left open.
    EXPECT_EQ(game->toastText.rfind("Save failed, the map doesn't load: ", 0), 0u) << game->toastText;
    EXPECT_EQ(game->toastColour, glm::vec3(1.0f, 0.45f, 0.35f));
}

TEST_F(SaveMap, FailedReloadCheckOfANewMapLeavesNoFolder) {
    game->editor.doc.name = "Fresh Ground";
    breakData();
    EXPECT_FALSE(game->saveEditorMap(false));
    // The id is derived from the name, without its space, and stays on the document although the
    // save failed.
    EXPECT_EQ(game->editor.doc.id, "FreshGround");
    const fs::path maps = fs::path(data.user) / "maps";
    // No maps folder at all and an empty one are both accepted.
    EXPECT_TRUE(!fs::exists(maps) || entriesOf(maps).empty());
}

TEST_F(SaveMap, NameOfABuiltInMapGetsEditUntilItNoLongerCollides) {
    // These ids are only entries in the loaded rules. Moor gets a folder on disk as well, which
    // makes it a user's map that its own document may overwrite.
    rules().maps.findOrAdd("Ridge");
    rules().maps.findOrAdd("RidgeEdit");
    rules().maps.findOrAdd("Moor");
    data.dir.write("user/maps/moor/map.ini", "[Map Moor]\n");
    struct Case {
        const char* name;
        const char* from;  // the id of the folder the document came from
        bool        newFolder;
        const char* id;
    };
    // Edit is appended until the id is free: Ridge is taken, RidgeEdit is taken, so RidgeEditEdit
    // is used.
    const Case cases[] = {
        {"Ridge", "", true, "RidgeEditEdit"},
        {"Moor", "Moor", true, "Moor"},  // saves over its own folder
        {"Moor", "", true, "MoorEdit"},  // never over another's
        {"Heath", "", true, "Heath"},
    };
    for (const Case& c : cases) {
        game->editor.doc.id = c.from;
        game->editor.doc.name = c.name;
        // The result is not checked, since only the choice of id matters here.
        game->saveEditorMap(c.newFolder);
        EXPECT_EQ(game->editor.doc.id, c.id) << c.name;
    }
}

// A user's map folder that the data load left out, or set aside by a save
// that never finished, is still the user's map: a document that did not come
// from it saves under a free id and leaves every byte of it alone.
TEST_F(SaveMap, FoldersOnDiskTheDocumentDidNotComeFromAreNeverWrittenOver) {
    // A well-formed map text; the cases append a garbage line to it where the loader must refuse
    // the map.
    const std::string ini = "[Map Custom]\nName        = Custom\nSize        = 256\n"
                            "Heightmap   = maps/custom/height.png\n"
                            "Start       = 40 40\nStart       = 200 200\nCache       = 120 120 5000\n"
                            "RoadPath    = Country Stone 10 128 246 128\n";
    struct Case {
        const char*                                      what;
        std::vector<std::pair<std::string, std::string>> files;  // under the user folder
        bool                                             newFolder;
        const char*                                      id;
    };
    // Custom counts as taken by a folder of that name whatever it holds, and also by a set-aside
    // .custom.previous. In the last case customedit is occupied as well, so a second Edit is
    // added.
    const Case cases[] = {
        {"a map whose map.ini ends in garbage and whose height picture is damaged",
         {{"maps/custom/map.ini", ini + "@@@ \x01 not a line\n"}, {"maps/custom/height.png", "\x89PNG\r\n cut"}},
         false, "CustomEdit"},
        {"the same saved as a new map", {{"maps/custom/map.ini", ini + "@@@\n"}}, true, "CustomEdit"},
        {"a folder without a map.ini", {{"maps/custom/notes.txt", "mine"}}, false, "CustomEdit"},
        {"a folder set aside by a save that never finished", {{"maps/.custom.previous/map.ini", ini}}, false,
         "CustomEdit"},
        {"the free id taken too", {{"maps/custom/map.ini", ini + "@@@\n"}, {"maps/customedit/x", ""}}, false,
         "CustomEditEdit"},
    };
    const fs::path maps = fs::path(data.user) / "maps";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the folder saved by the case before would occupy CustomEdit and shift the
        // expected id.
        fs::remove_all(maps);
        for (const auto& [name, bytes] : c.files) data.dir.write("user/" + name, bytes);
        std::string error;
        ASSERT_TRUE(Rules::loadAll(rules(), data.data, error)) << error;
        ASSERT_EQ(rules().findMap("Custom"), nullptr) << "the data must leave the folder out";
        const auto before = folderBytes(maps);

        // An empty id marks a document that came from no folder, so no existing folder is its own.
        game->editor.doc.id.clear();
        game->editor.doc.name = "Custom";
        ASSERT_TRUE(game->saveEditorMap(c.newFolder)) << game->toastText;
        EXPECT_EQ(game->editor.doc.id, c.id);
        auto after = folderBytes(maps);
        // The slash at the end limits the match to files inside the new folder, so a folder whose
        // name merely starts the same stays in the comparison.
        const std::string saved = toLowerCopy(c.id) + "/";
        EXPECT_NE(after.count(saved + "map.ini"), 0u);
        std::erase_if(after, [&](const auto& file) { return file.first.rfind(saved, 0) == 0; });
        EXPECT_EQ(after, before) << "every other file byte for byte";
    }
}

TEST_F(SaveMap, SavedMapLoadsAgainFromTheUserFolder) {
    std::string error;
    if (!game->reloadDataKeepWorld(error)) GTEST_SKIP() << "the data reload is not available here: " << error;

    game->editor.doc.name = "Hill Top";
    game->pushUndo();
    raiseMiddle(7.5f);
    // A copy, because opening the saved map below replaces the terrain being edited.
    const std::vector<float> edited = game->world->terrain.heights;
    ASSERT_TRUE(game->saveEditorMap(false)) << game->toastText;
    EXPECT_FALSE(game->editor.changed);
    EXPECT_EQ(game->editor.doc.id, "HillTop");
    EXPECT_TRUE(fs::is_regular_file(fs::path(data.user) / "maps" / "hilltop" / "map.ini"));
    EXPECT_EQ(game->toastText, "Saved Hill Top (" + data.user + "/maps/hilltop)");

    const MapDef* saved = rules().findMap("HillTop");
    ASSERT_NE(saved, nullptr);
    game->openEditor(saved, 0);
    EXPECT_EQ(game->editor.doc.id, "HillTop");
    const Terrain& t = game->world->terrain;
    // Vertex 63, 63 lies inside the raised square, so it carries the 7.5 edit. One index serves
    // both arrays because the saved map keeps its size.
    EXPECT_NEAR(t.heights[size_t(t.vertexIndex(63, 63))], edited[size_t(t.vertexIndex(63, 63))], 0.01f);
}

}  // namespace
}  // namespace bkn
