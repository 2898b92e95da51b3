// A misspelt key is reported in every section type that has a reader; [Palette]
// takes any key as a colour name and [Armor] any key as a damage type, so
// theirs is the message of a bad colour or of an unknown damage type. The
// mission sections quote the whole line, "Key = value", before the message.

#include "army_load_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace bkn {
namespace {

struct KeyCase {
    const char* above;    // sections the tested one needs above it
    const char* section;  // a section that reads without error, header first
    const char* message;  // what the misspelt key gives
    bool        quotesLine = false;  // "Rnage = 1: message" rather than "Rnage: message"
};

constexpr const char* kUnknown = "unknown key";

// A map of two starts and two factions, and a mission on it that reads.
#define UNKNOWN_KEY_MISSION_BASE                                                                  \
    "[Unit Tank]\nModel = Base\nBuiltAt = Base\n[Faction Blue]\nArmyUnit = Tank\n[Faction Red]\n" \
    "ArmyUnit = Tank\n[Map Field]\nPlayers = 2\n"
#define UNKNOWN_KEY_MISSION "[Mission M]\nMap = Field\nPlayer = Blue Human\nPlayer = Red AI\n"

const KeyCase kCases[] = {
    {"", "[BuildTab Army]\n", kUnknown},
    {"", "[Sound Boom]\nFile = boom.wav\n", kUnknown},
    {"", "[VoiceSet Crew]\n", kUnknown},
    {"", "[Prefab Camp]\n", kUnknown},
    {"", "[StreetLight Lamp]\nModel = Base\n", kUnknown},
    {"", "[PowerLine Wire]\nModel = Base\n", kUnknown},
    {"", "[Palette]\nRed = #ff0000\n", "expected #rrggbb"},
    {"", "[Model Crate]\n", kUnknown},
    {"", "[DamageTypes]\nTypes = Kinetic\n", kUnknown},
    {"[DamageTypes]\nTypes = Kinetic\n", "[Armor Plate]\nKinetic = 0.5\n", "not a damage type (see [DamageTypes])"},
    {"", "[Weapon Gun]\n", kUnknown},
    {"", "[Unit Tank]\nModel = Base\n", kUnknown},
    {"", "[Building Hut]\nModel = Base\n", kUnknown},
    {"", "[Superweapon Nuke]\n", kUnknown},
    {"", "[Rules]\nStartBuilding = Base\n", kUnknown},
    {"[Unit Tank]\nModel = Base\nBuiltAt = Base\n", "[Faction Red]\nArmyUnit = Tank\n", kUnknown},
    {"", "[Ground Grass]\n", kUnknown},
    {"", "[Paving Tarmac]\n", kUnknown},
    {"", "[GroundVariant Moss]\nGround = Grass\n", kUnknown},
    {"", "[Zoning]\n", kUnknown},
    {"", "[Districts]\n", kUnknown},
    {"", "[Facade Brick]\nTexture = wall.png\n", kUnknown},
    {"", "[Zone Homes]\nCode = 1\n", kUnknown},
    {"[Zone Homes]\nCode = 1\n", "[Plot House]\nZone = Homes\nColors = #808080\n", kUnknown},
    {"", "[TownStyle Northern]\n", kUnknown},
    {"[Zone Homes]\nCode = 1\n[Plot House]\nZone = Homes\nColors = #808080\n[TownStyle Northern]\n",
     "[PlotStyle House]\nStyle = Northern\n", kUnknown},
    {"", "[TownKit]\n", kUnknown},
    {"", "[Railway]\nStationModel = Base\n", kUnknown},
    {"", "[Livestock Cow]\nGraze = Base\n", kUnknown},
    {"", "[WildlifeRules]\n", kUnknown},
    {"", "[Wildlife Deer]\nHabitat = Meadow\nStand = Base\n", kUnknown},
    {"", "[Field Wheat]\n", kUnknown},
    {"", "[Farmland]\nZoneSize = 400\n", kUnknown},
    {"", "[Clutter Shrubs]\nModels = Base\n", kUnknown},
    {"", "[Cliffs]\n", kUnknown},
    {"", "[Landform]\n", kUnknown},
    {"", "[Outskirts]\n", kUnknown},
    {"", "[Shore]\n", kUnknown},
    {"", "[Scenery]\n", kUnknown},
    {"", "[Map Test]\n", kUnknown},
    {"", "[Sky Clear]\n", kUnknown},
    {"", "[Weather Rain]\n", kUnknown},
    {"", "[Difficulty Easy]\n", kUnknown},
    {"", "[AIPersona Calm]\n", kUnknown},
    {"[Unit Truck]\nModel = Base\nBuilder = yes\nHarvestLoad = 100\n", "[AI]\nHarvester = Truck\nBuilder = Truck\n",
     kUnknown},
    {"", "[Menu]\n", kUnknown},
    {"", "[MenuBattle]\n", kUnknown},
    {"", "[Audio]\n", kUnknown},
    {UNKNOWN_KEY_MISSION_BASE, UNKNOWN_KEY_MISSION, kUnknown, true},
    {UNKNOWN_KEY_MISSION_BASE UNKNOWN_KEY_MISSION, "[Trigger T]\n", kUnknown, true},
    {UNKNOWN_KEY_MISSION_BASE UNKNOWN_KEY_MISSION, "[Campaign C]\nMission = M\n", kUnknown, true},
};

int lineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

TEST(UnknownKeyTest, AMisspeltKeyIsReportedInEverySectionTypeWithAReader) {
    test::TempDir data;
    data.write("boom.wav", "x");
    data.write("wall.png", "x");
    std::set<std::string> types;
    for (const KeyCase& c : kCases) {
        const std::string section = c.section;
        const std::string header = section.substr(1, section.find(']') - 1);
        types.insert(header.substr(0, header.find(' ')));

        const std::string good = std::string(c.above) + section;
        const auto clean = test::loadArmyText(good, data.str());
        EXPECT_EQ(clean.error, "") << header;

        const auto misspelt = test::loadArmyText(good + "Rnage = 1\n", data.str());
        EXPECT_EQ(misspelt.error, "test.ini:" + std::to_string(lineCount(good) + 1) + " [" + header + "] Rnage" +
                                      (c.quotesLine ? " = 1" : "") + ": " + c.message)
            << header;
    }
    EXPECT_EQ(types.size(), 51u);
}

}  // namespace
}  // namespace bkn

#undef UNKNOWN_KEY_MISSION_BASE
#undef UNKNOWN_KEY_MISSION
