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

bool beginsWith(std::string_view id, std::string_view prefix) { return id.substr(0, prefix.size()) == prefix; }

bool containsAny(std::string_view id, std::initializer_list<std::string_view> words) {
    const std::string lowered = toLowerAscii(id);
    for (std::string_view word : words)
        if (!word.empty() && lowered.find(toLowerAscii(word)) != std::string::npos) return true;
    return false;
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

// The props keep their ids and named themes (the editor sorts the others by
// id, so an id must keep its prefix); the road tiles,
// the supply cache and the test cube stay out of the prop list.
TEST_F(PropsData, ModelsSortIntoTheirLists) {
    struct Case {
        const char* id;
        bool        prop;
        const char* themeText;
    };
    const Case cases[] = {
        {"DockCrane", true, ""},
        {"IndustrialSilo", true, ""},
        {"ArsenalShellStack", true, ""},
        {"BaseSandbags", true, ""},
        {"AirbaseNatoHangar", true, ""},
        {"AirbaseSovRevetment", true, ""},
        {"FlagPole", true, "Flags"},
        {"ParkFountain", true, "Parks"},
        {"Gravestone", true, "Churchyards"},
        {"WarMemorial", true, "Squares and memorials"},
        {"GoalPosts", true, "Sport and leisure"},
        {"TankWreck", true, ""},
        {"CivKiosk", true, ""},
        {"RoadTileStraight", false, ""},
        {"RoadTileJunction", false, ""},
        {"FarmTrackTile", false, ""},
        {"SupplyCache", false, ""},
        {"TestCube", false, ""},
    };
    for (const Case& c : cases) {
        const ModelDef* model = r.findModel(c.id);
        ASSERT_NE(model, nullptr) << c.id;
        EXPECT_EQ(model->id, c.id);
        EXPECT_FALSE(model->parts.empty()) << c.id;
        // The supply cache is a GLB with its shapes as the fallback; the others are shapes only.
        EXPECT_EQ(model->file.empty(), std::string(c.id) != "SupplyCache") << c.id;
        EXPECT_EQ(isProp(r, *model), c.prop) << c.id;
        EXPECT_EQ(model->theme, c.themeText) << c.id;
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
    std::set<std::string> placed;
    for (const MapObject& decor : proving->decor) {
        const ModelDef* model = r.findModel(decor.id);
        ASSERT_NE(model, nullptr) << decor.id;
        EXPECT_TRUE(isProp(r, *model)) << decor.id;
        placed.insert(decor.id);
        const bool inSquare = decor.x >= 312.0f && decor.x <= 712.0f && decor.z >= 312.0f && decor.z <= 712.0f;
        EXPECT_FALSE(inSquare) << decor.id << " at " << decor.x << " " << decor.z;
    }
    // One prop of each of the editor's 18 themes, in theme order.
    const char* const perTheme[] = {
        "TreeOak",     "CowGraze",          "CivKiosk",            "CivBench",  "CivPlanter",   "CivVan",
        "DockCrane",   "IndustrialSilo",    "ArsenalShellStack",   "BaseSandbags", "AirbaseNatoHangar",
        "AirbaseSovRevetment", "FlagPole",  "ParkFountain",        "Gravestone", "WarMemorial",  "GoalPosts",
        "TankWreck"};
    for (const char* id : perTheme) EXPECT_EQ(placed.count(id), 1u) << id;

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
