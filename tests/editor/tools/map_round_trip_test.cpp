// A map opened in the editor and saved under a new id with no edit reads back
// as the map it was: what the editor neither shows nor changes comes back too.

#include "data/folders.h"
#include "data/rules.h"
#include "game/game.h"
#include "game/user_folder.h"
#include "map/map_compare.h"
#include "map/map_paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace bkn {
namespace {

namespace fs = std::filesystem;

// The shipped data with an empty user folder of the test's own.
class ShippedDataWithUserFolder : public ::testing::Test {
protected:
    void SetUp() override {
        user = (dir.path() / "user").string();
        fs::create_directories(user);
        setenv("BKN_USERDIR", user.c_str(), 1);
        setUserFolder(userFolder(test::shippedDataDir()));
        ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    }
    void TearDown() override {
        setUserFolder("");
        setenv("BKN_USERDIR", "none", 1);
        Rules::loadAll(rules(), test::shippedDataDir(), error);
    }

    test::TempDir dir;
    std::string   user;
    std::string   error;
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every list of placed things in one order, so that lists compare as sets.
void sortLists(MapDef& m) {
    const auto byPlace = [](auto& list) {
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return std::tie(a.x, a.z) < std::tie(b.x, b.z); });
    };
    const auto byIdAndPlace = [](std::vector<MapObject>& list) {
        std::sort(list.begin(), list.end(),
                  [](const MapObject& a, const MapObject& b) { return std::tie(a.id, a.x, a.z) < std::tie(b.id, b.x, b.z); });
    };
    std::sort(m.units.begin(), m.units.end(), [](const MapUnit& a, const MapUnit& b) {
        return std::tie(a.isUnit, a.player, a.id, a.x, a.z) < std::tie(b.isUnit, b.player, b.id, b.x, b.z);
    });
    byIdAndPlace(m.buildings), byIdAndPlace(m.decor), byIdAndPlace(m.roads);
    byPlace(m.caches), byPlace(m.towns), byPlace(m.stations), byPlace(m.cities), byPlace(m.lots), byPlace(m.fields);
    byPlace(m.lakes), byPlace(m.ambiences);
}

// Opens the map in a new editor, saves it under a new id and returns what the data read back.
MapDef saveUnderANewId(const MapDef& map) {
    Game game;
    game.openEditor(&map, 0);
    game.editor.doc.name = "Round Trip " + map.id;
    if (!game.saveEditorMap(true)) {
        ADD_FAILURE() << map.id << ": " << game.toastText;
        return {};
    }
    const MapDef* back = rules().findMap(game.editor.doc.id);
    if (back && map.defaultMap) {
        const std::string ini = fileBytes(userFolderPath() + "/maps/" + toLowerCopy(back->id) + "/map.ini");
        EXPECT_NE(ini.find("\nDefault     = yes"), std::string::npos) << map.id;
    }
    if (!back) {
        ADD_FAILURE() << map.id << ": the saved map is not in the data";
        return {};
    }
    return *back;
}

void expectSameMap(const MapDef& original, MapDef back) {
    MapDef want = original;
    want.id = back.id;
    want.name = back.name;
    // The load never makes a user's map the default map, whatever its file says.
    want.defaultMap = false;
    want.fromUserFolder = true;
    sortLists(want);
    sortLists(back);
    test::Compare c;
    test::compareMaps(back, want, c);
    for (const std::string& fault : c.faults) ADD_FAILURE() << original.id << ": " << fault;
    // The pictures the map names come along byte for byte.
    const std::pair<const std::string*, const std::string*> pictures[] = {{&original.aerial, &back.aerial},
                                                                          {&original.picture, &back.picture},
                                                                          {&original.outer, &back.outer}};
    for (const auto& [was, is] : pictures) {
        EXPECT_EQ(was->empty(), is->empty()) << original.id << ": " << *was << " / " << *is;
        if (!was->empty() && !is->empty()) {
            EXPECT_EQ(fileBytes(*is), fileBytes(*was)) << original.id << ": " << *is;
        }
    }
}

TEST_F(ShippedDataWithUserFolder, EveryShippedMapSavedUnderANewIdReadsBackTheSame) {
    std::vector<MapDef> shipped;
    for (const MapDef* map : rules().mapOrder) shipped.push_back(*map);
    ASSERT_FALSE(shipped.empty());
    for (const MapDef& map : shipped) expectSameMap(map, saveUnderANewId(map));
}

// Header values that no shipped map sets, each away from the reader's default,
// come back from an unedited save too.
TEST_F(ShippedDataWithUserFolder, HeaderValuesAwayFromTheirDefaultsSurviveTheSave) {
    const MapDef* sandbox = rules().findMap("Sandbox");
    ASSERT_NE(sandbox, nullptr);
    ASSERT_TRUE(sandbox->starts.empty()) << "the test wants a map whose starts are generated";
    struct Case {
        const char*                 what;
        std::function<void(MapDef&)> change;
    };
    const Case cases[] = {
        {"three players", [](MapDef& m) { m.players = 3; }},
        {"eight players", [](MapDef& m) { m.players = 8; }},
        {"islands", [](MapDef& m) { m.islands = true; }},
        {"an aerial cover without a photo", [](MapDef& m) { m.aerialCover = 7.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapDef map = *sandbox;
        c.change(map);
        expectSameMap(map, saveUnderANewId(map));
    }
}

// A map may list four starts and still hold things of a fifth player: the
// editor seats four, and the lines of the fifth come back as they were.
TEST_F(ShippedDataWithUserFolder, ThingsOfASeatTheEditorDoesNotSeatSurviveTheSave) {
    const MapDef* proving = rules().findMap("Proving");
    ASSERT_NE(proving, nullptr);
    MapDef map = *proving;
    ASSERT_LT(int32_t(map.starts.size()), 6);
    ASSERT_NE(rules().findUnit("RifleInfantry"), nullptr);
    ASSERT_NE(rules().findBuilding("SupplyDepot"), nullptr);
    MapUnit unit;
    unit.player = 5, unit.id = "RifleInfantry", unit.x = 300.0f, unit.z = 310.0f, unit.heading = 0.5f;
    MapUnit structure;
    structure.player = 5, structure.isUnit = false, structure.id = "SupplyDepot";
    structure.x = 420.0f, structure.z = 400.0f, structure.nopower = true;
    map.units.push_back(unit);
    map.units.push_back(structure);

    const auto holds = [](const MapDef& in, const MapUnit& line) {
        return std::any_of(in.units.begin(), in.units.end(), [&](const MapUnit& u) {
            return u.player == line.player && u.isUnit == line.isUnit && u.id == line.id && u.x == line.x &&
                   u.z == line.z && u.nopower == line.nopower;
        });
    };
    const MapDef back = saveUnderANewId(map);
    EXPECT_TRUE(holds(back, unit));
    EXPECT_TRUE(holds(back, structure));
    expectSameMap(map, back);

    // The capture itself keeps them, so that undo snapshots and the save of an
    // edited map hold them too.
    Game game;
    game.openEditor(&map, 0);
    const MapDef captured = game.captureEditorDoc();
    EXPECT_TRUE(holds(captured, unit));
    EXPECT_TRUE(holds(captured, structure));
}

}  // namespace
}  // namespace bkn
