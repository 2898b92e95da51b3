#include "base/ini.h"
#include "data/rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

namespace bkn {
namespace {

// ---- the placement panel's rules for models, as the editor sorts them

constexpr std::array<const char*, 18> kThemes = {
    "Nature",       "Animals",          "Town buildings",    "Street furniture",  "Gardens and farms",
    "Vehicles",     "Harbour",          "Industry",          "Arms works",        "Military base",
    "Air base (NATO)", "Air base (Soviet)", "Flags",         "Parks",             "Churchyards",
    "Squares and memorials", "Sport and leisure", "Units and military"};

bool beginsWith(std::string_view id, std::string_view prefix) { return id.substr(0, prefix.size()) == prefix; }

bool containsAny(std::string_view id, std::initializer_list<std::string_view> words) {
    const std::string lowered = toLowerAscii(id);
    for (std::string_view word : words)
        if (!word.empty() && lowered.find(toLowerAscii(word)) != std::string::npos) return true;
    return false;
}

int themeOfId(std::string_view id) {
    if (beginsWith(id, "AirbaseNato")) return 10;
    if (beginsWith(id, "AirbaseSov")) return 11;
    if (beginsWith(id, "Airbase")) return 10;
    if (beginsWith(id, "Dock")) return 6;
    if (beginsWith(id, "Industrial")) return 7;
    if (beginsWith(id, "Arsenal")) return 8;
    if (beginsWith(id, "Base")) return 9;
    if (containsAny(id, {"Cow", "Sheep"})) return 1;
    if (!beginsWith(id, "Civ") && containsAny(id, {"Tree", "Pine", "Broadleaf", "Bush", "Scrub", "Reeds", "Fern",
                                                   "Stump", "Branches", "FallenLog", "Rock", "Stones"}))
        return 0;
    if (beginsWith(id, "Civ")) {
        if (containsAny(id, {"Car", "Van", "Truck", "Bus", "Tractor"}) && !containsAny(id, {"CarPark", "BusShelter"}))
            return 5;
        if (containsAny(id, {"Garden", "Swing", "WashingLine", "Greenhouse", "WheelieBins", "Planter", "HayBales",
                             "StoneWall", "Fence"}))
            return 4;
        if (containsAny(id, {"Lamp", "PhoneBox", "AdColumn", "BusShelter", "TrafficLight", "TownSign", "Barrier",
                             "ParkingSign", "ShopSign", "Trolley", "TicketMachine", "Bollard", "Bench"}))
            return 3;
        return 2;
    }
    if (beginsWith(id, "Train")) return 5;
    if (containsAny(id, {"HouseOfSoviets", "Station"})) return 2;
    return 17;
}

int themeOf(const ModelDef& model) {
    for (size_t i = 0; i < kThemes.size(); ++i)
        if (!model.theme.empty() && equalsNoCase(model.theme, kThemes[i])) return int(i);
    return themeOfId(model.id);
}

bool isRoadTile(const ModelDef& model) { return containsAny(model.id, {"Road", "FarmTrack"}); }

bool isProp(const Rules& rules, const ModelDef& model) {
    if (isRoadTile(model) || equalsNoCase(model.id, "SupplyCache") || beginsWith(model.id, "Test")) return false;
    auto usedBy = [&model](const auto& defs) {
        for (const auto& def : defs) {
            if (def.Model == &model) return true;
            for (const FactionModelRef& ref : def.FactionModel)
                if (ref.model == &model) return true;
        }
        return false;
    };
    return !usedBy(rules.units) && !usedBy(rules.buildings);
}

class PropsData : public ::testing::Test {
protected:
    void SetUp() override {
        data = test::copyShippedData(dir);
        std::string error;
        ASSERT_TRUE(Rules::loadAll(r, data, error)) << error;
    }
    test::TempDir dir;
    std::string   data;
    Rules         r;
};

// ---- models

// Every prop has its theme, whether named or taken from its id; the road tiles,
// the supply cache and the test cube stay out of the prop list.
TEST_F(PropsData, ModelsSortIntoTheirLists) {
    struct Case {
        const char* id;
        bool        prop;
        int         theme;  // -1: not a prop
        const char* themeText;
    };
    const Case cases[] = {
        {"DockCrane", true, 6, ""},
        {"IndustrialSilo", true, 7, ""},
        {"ArsenalShellStack", true, 8, ""},
        {"BaseSandbags", true, 9, ""},
        {"AirbaseNatoHangar", true, 10, ""},
        {"AirbaseSovRevetment", true, 11, ""},
        {"FlagPole", true, 12, "Flags"},
        {"ParkFountain", true, 13, "Parks"},
        {"Gravestone", true, 14, "Churchyards"},
        {"WarMemorial", true, 15, "Squares and memorials"},
        {"GoalPosts", true, 16, "Sport and leisure"},
        {"TankWreck", true, 17, ""},
        {"CivKiosk", true, 2, ""},
        {"RoadTileStraight", false, -1, ""},
        {"RoadTileJunction", false, -1, ""},
        {"FarmTrackTile", false, -1, ""},
        {"SupplyCache", false, -1, ""},
        {"TestCube", false, -1, ""},
    };
    for (const Case& c : cases) {
        const ModelDef* model = r.findModel(c.id);
        ASSERT_NE(model, nullptr) << c.id;
        EXPECT_EQ(model->id, c.id);
        EXPECT_FALSE(model->parts.empty()) << c.id;
        EXPECT_TRUE(model->file.empty()) << c.id;
        EXPECT_EQ(isProp(r, *model), c.prop) << c.id;
        EXPECT_EQ(model->theme, c.themeText) << c.id;
        if (c.prop) {
            EXPECT_EQ(themeOf(*model), c.theme) << c.id;
        }
    }

    // "Road" or "FarmTrack" anywhere else would move a prop into the road tiles.
    std::set<std::string> tiles;
    for (const ModelDef& model : r.models)
        if (isRoadTile(model)) tiles.insert(model.id);
    EXPECT_EQ(tiles, (std::set<std::string>{"FarmTrackTile", "RoadTileJunction", "RoadTileStraight"}));
}

// The supply cache shows its stock node by node: stock01..stock18, each holding a crate.
TEST_F(PropsData, SupplyCacheHasEighteenStockNodes) {
    const ModelDef* cache = r.findModel("SupplyCache");
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->nodes.size(), 18u);
    for (size_t i = 0; i < cache->nodes.size(); ++i) {
        const std::string name = (i < 9 ? "stock0" : "stock") + std::to_string(i + 1);
        EXPECT_EQ(cache->nodes[i].name, name);
        EXPECT_EQ(cache->nodes[i].parent, -1) << name;
        bool crate = false;
        for (const ModelPart& part : cache->parts) crate |= part.node == int32_t(i);
        EXPECT_TRUE(crate) << name;
    }
}

// ---- the default map and the prefab

// Proving shows a prop of every theme, none of them in the open middle square,
// and its Road lines are road tiles.
TEST_F(PropsData, ProvingShowsEveryThemeOutsideTheOpenSquare) {
    const MapDef* proving = r.findMap("Proving");
    ASSERT_NE(proving, nullptr);
    std::set<int> themes;
    for (const MapObject& decor : proving->decor) {
        const ModelDef* model = r.findModel(decor.id);
        ASSERT_NE(model, nullptr) << decor.id;
        EXPECT_TRUE(isProp(r, *model)) << decor.id;
        themes.insert(themeOf(*model));
        const bool inSquare = decor.x >= 312.0f && decor.x <= 712.0f && decor.z >= 312.0f && decor.z <= 712.0f;
        EXPECT_FALSE(inSquare) << decor.id << " at " << decor.x << " " << decor.z;
    }
    EXPECT_EQ(themes.size(), kThemes.size());

    ASSERT_EQ(proving->roads.size(), 2u);
    for (const MapObject& road : proving->roads) {
        const ModelDef* model = r.findModel(road.id);
        ASSERT_NE(model, nullptr) << road.id;
        EXPECT_TRUE(isRoadTile(*model)) << road.id;
    }
}

// The air base prefab stands round its hangar, with turned and lifted pieces.
TEST_F(PropsData, AirbaseStripPrefab) {
    const PrefabDef* strip = r.prefabs.find("AirbaseNatoStrip");
    ASSERT_NE(strip, nullptr);
    ASSERT_FALSE(strip->pieces.empty());
    EXPECT_EQ(strip->pieces.front().model, r.findModel("AirbaseNatoHangar"));
    float lifted = 0.0f, turned = 0.0f;
    for (const PrefabPiece& piece : strip->pieces) {
        ASSERT_NE(piece.model, nullptr);
        lifted = std::max(lifted, piece.lift);
        turned = std::max(turned, piece.yaw);
    }
    EXPECT_GT(lifted, 0.0f);
    EXPECT_GT(turned, 0.0f);
}

}  // namespace
}  // namespace bkn
