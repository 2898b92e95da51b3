/*
 * Loads a copy of the shipped data and checks that the ids and links other code looks up by name
 * are there. One test walks through weather and skies, the computer player, difficulties, menu and
 * sounds, then ground layers, clutter and scenery. The load itself is asserted first, since
 * everything after it reads the filled Rules. Expectations that fail do not stop the walk, so one
 * run can report several gaps.
 */
#include "data/rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

// What the rest of the program expects of the shipped skies, computer player,
// ground and scenery data.
TEST(ShippedWorldData, SkiesAiGroundAndScenery) {
    test::TempDir dir;
    const std::string data = test::copyShippedData(dir);
    Rules r;
    std::string error;
    ASSERT_TRUE(Rules::loadAll(r, data, error)) << error;

    ASSERT_FALSE(r.weatherOrder.empty());
    EXPECT_EQ(r.findWeather("")->id, "Fair");
    for (const char* id : {"Fair", "Rain", "Snow", "Mist"}) EXPECT_NE(r.findWeather(id), nullptr) << id;
    EXPECT_EQ(r.findWeather("Rain")->Precipitation, kPrecipitationRain);
    EXPECT_EQ(r.findWeather("Snow")->Precipitation, kPrecipitationSnow);
    for (const char* id : {"ClearDay", "Dusk", "Night", "Overcast", "Winter"})
        EXPECT_NE(r.skies.find(id), nullptr) << id;

    // Both pointers are asserted before their ids are read: a missing unit ends the test here with
    // a clear message.
    ASSERT_NE(r.ai.Harvester, nullptr);
    ASSERT_NE(r.ai.Builder, nullptr);
    EXPECT_EQ(r.ai.Harvester->id, "SupplyTruck");
    EXPECT_EQ(r.ai.Builder->id, "EngineerTruck");
    EXPECT_FALSE(r.ai.ArmyUnit.empty());
    ASSERT_NE(r.difficulties.find("Passive"), nullptr);
    // Counting the flags catches none as well as two or more. Together with the check of Normal
    // below, the single default has to be Normal.
    int defaults = 0;
    for (const DifficultyDef* d : r.difficultyOrder) defaults += d->Default ? 1 : 0;
    EXPECT_EQ(defaults, 1);
    EXPECT_TRUE(r.difficulties.find("Normal")->Default);
    for (const char* id : {"Balanced", "Rusher", "Turtle", "Admiral", "Airman", "Raider"})
        EXPECT_NE(r.findPersona(id), nullptr) << id;

    EXPECT_FALSE(r.menu.Sitrep.empty());
    EXPECT_NE(r.findMap(r.menuBattle.Map), nullptr);
    // These are resolved pointers, so null means the slot was left without a sound. The failure
    // does not tell which slot it was.
    for (const SoundDef* s : {r.audio.Click, r.audio.Error, r.audio.UnitReady, r.audio.StructureReady,
                              r.audio.VehicleDestroyed, r.audio.InfantryDestroyed, r.audio.StructureDestroyed,
                              r.audio.StructureSold, r.audio.EngineLoop, r.audio.MenuMusic,
                              r.audio.SuperweaponWarning, r.audio.LivestockRunOver})
        EXPECT_NE(s, nullptr);

    EXPECT_FALSE(r.groundLayers[kGroundGrass].Texture.empty());
    EXPECT_FALSE(r.groundLayers[kGroundGrass].Normal.empty());
    EXPECT_FALSE(r.groundLayers[kGroundGrass].Surface.empty());
    EXPECT_TRUE(r.groundLayers[kGroundRock].Texture.empty());  // procedural
    for (const GroundLayer& paving : r.pavingLayers) EXPECT_FALSE(paving.Texture.empty());

    // The ids are gathered first so that each wanted one can be searched for whatever its place in
    // the list.
    std::vector<std::string> clutterIds;
    for (const ClutterDef& c : r.clutter) clutterIds.push_back(c.id);
    for (const char* id : {"Forest", "Undergrowth", "Scrub", "Boulders", "Reedbeds"})
        EXPECT_NE(std::find(clutterIds.begin(), clutterIds.end(), id), clutterIds.end()) << id;
    EXPECT_GT(r.scenery.TreeCount, 0);
    EXPECT_GT(r.scenery.RockCount, 0);
    EXPECT_FALSE(r.scenery.trees.empty());
    EXPECT_FALSE(r.scenery.rocks.empty());
}

}  // namespace
}  // namespace bkn
