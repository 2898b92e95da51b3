/*
 * Loads the shipped data folder once and checks that its entries fit together: start structures
 * produce builders, units can be produced, movement and target classes are covered, and the files
 * named exist. The tests share one Rules object and read it through const references, so none can
 * change what another sees. They look up shipped ids by name, so renaming an id or removing its
 * section in the data means changing the test as well.
 */
#include "data/rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace bkn {
namespace {

// The shipped army: what production, movement and the computer player rely on.
class ArmyDataTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the data is not loaded again for each one.
    // The result is only stored here; SetUp turns it into a failure that shows the loader's
    // message.
    static void SetUpTestSuite() {
        rulesOnce = new Rules;
        std::string error;
        loaded = Rules::loadAll(*rulesOnce, test::shippedDataDir(), error);
        loadError = error;
    }
    static void TearDownTestSuite() {
        delete rulesOnce;
        rulesOnce = nullptr;
    }
    // Runs before each test. A fatal failure here keeps the test body from running, so the bodies
    // can use rulesOnce without checking the load.
    void SetUp() override { ASSERT_TRUE(loaded) << loadError; }

    // Static because the suite-level functions are static and because googletest creates a new
    // fixture object for each test.
    static Rules*      rulesOnce;
    static bool        loaded;
    static std::string loadError;
};

Rules*      ArmyDataTest::rulesOnce = nullptr;
bool        ArmyDataTest::loaded = false;
std::string ArmyDataTest::loadError;

// The last faction names no start structure of its own, yet the loop still demands one for it, so
// startBuildingFor must supply another.
TEST_F(ArmyDataTest, EveryFactionsStartStructureBuildsABuilder) {
    const Rules& r = *rulesOnce;
    ASSERT_FALSE(r.factionOrder.empty());
    EXPECT_EQ(r.factionOrder.back()->id, "FreeMilitia");
    EXPECT_EQ(r.factionOrder.back()->StartBuilding, nullptr);
    EXPECT_TRUE(r.factionOrder.back()->ArmyUnit.empty());
    for (const FactionDef* f : r.factionOrder) {
        const BuildingDef* start = r.startBuildingFor(f);
        ASSERT_NE(start, nullptr) << f->id;
        EXPECT_TRUE(start->producesUnits) << f->id;
        // A unit counts if it is a builder, is built at exactly this structure and is open to the
        // faction. An empty Faction list means open to all.
        const bool buildsBuilder = std::any_of(r.units.begin(), r.units.end(), [&](const UnitDef& u) {
            return u.Builder && u.BuiltAt == start && (u.Faction.empty() ||
                   std::find(u.Faction.begin(), u.Faction.end(), f) != u.Faction.end());
        });
        EXPECT_TRUE(buildsBuilder) << f->id << " starts with " << start->id;
        for (const UnitShare& share : r.armyUnitsFor(f)) EXPECT_NE(share.unit->BuiltAt, nullptr) << f->id;
    }
}

TEST_F(ArmyDataTest, EveryUnitIsProducibleSomewhere) {
    const Rules& r = *rulesOnce;
    for (const UnitDef& u : r.units) {
        ASSERT_NE(u.BuiltAt, nullptr) << u.id;
        EXPECT_TRUE(u.BuiltAt->producesUnits) << u.id;
        // Compares addresses, so u must be a reference to the element in r.units; a copy would
        // never be found.
        EXPECT_NE(std::find(r.producibleUnits.begin(), r.producibleUnits.end(), &u), r.producibleUnits.end()) << u.id;
        // A structure with Cost 0 cannot be placed, so a unit built there would be out of reach.
        // The start structure is the exception: the added 1 lets it pass with Cost 0, as 0 + 1 =
        // 1.
        EXPECT_GE(u.BuiltAt->Cost + (u.BuiltAt == r.game.StartBuilding ? 1 : 0), 1)
            << u.id << " is built at " << u.BuiltAt->id << ", which nobody can place";
        EXPECT_NE(u.Model, nullptr) << u.id;
    }
    const UnitDef* navalFighter = r.findUnit("NavalFighter");
    ASSERT_EQ(navalFighter->carriers.size(), 1u);
    EXPECT_EQ(navalFighter->carriers[0], r.findUnit("Carrier"));
    EXPECT_TRUE(r.findUnit("Carrier")->producesUnits);
}

TEST_F(ArmyDataTest, EveryMovementClassHasAUnit) {
    const Rules& r = *rulesOnce;
    // One flag for each movement class, 0 to 4, indexed directly by moveClass(). A further class
    // would need a larger array and a higher loop bound.
    bool seen[5] = {};
    for (const UnitDef& u : r.units) seen[u.moveClass()] = true;
    for (int c = 0; c < 5; ++c) EXPECT_TRUE(seen[c]) << "movement class " << c;

    struct Case {
        const char* id;
        uint8_t     moveClass;
    };
    // Gunship and NavalFighter share class 0 with T72B, so the class alone does not tell them
    // apart.
    const Case cases[] = {{"T72B", 0}, {"BMP2", 1}, {"Hovercraft", 1}, {"PBR", 2}, {"Burke", 3},
                          {"Submarine", 3}, {"Carrier", 3}, {"RifleInfantry", 4}, {"Gunship", 0}, {"NavalFighter", 0}};
    for (const Case& c : cases) {
        const UnitDef* u = r.findUnit(c.id);
        ASSERT_NE(u, nullptr) << c.id;
        EXPECT_EQ(u->moveClass(), c.moveClass) << c.id;
    }
    // Land units stay within the clearance the navigation grid gives classes 0-2.
    EXPECT_LE(r.maxLandUnitClearance, 3.0f);
    EXPECT_GE(r.maxDeepWaterClearance, 8.0f);
}

// weaponFor returns null when a unit has nothing for a target class, so one unit with a weapon is
// enough for each class.
TEST_F(ArmyDataTest, EveryTargetClassHasAWeapon) {
    const Rules& r = *rulesOnce;
    const TargetClass classes[] = {TargetClass::Ground, TargetClass::Helicopter, TargetClass::Jet,
                                   TargetClass::Missile, TargetClass::Ship};
    for (const TargetClass target : classes) {
        const bool armed = std::any_of(r.units.begin(), r.units.end(),
                                       [&](const UnitDef& u) { return u.weaponFor(target) != nullptr; });
        EXPECT_TRUE(armed) << "target class " << int(target);
    }
    // The choice depends on the target: the same unit answers missiles with PointDefence and ships
    // with CruiseMissile.
    EXPECT_EQ(r.findUnit("Burke")->weaponFor(TargetClass::Missile), r.findWeapon("PointDefence"));
    EXPECT_EQ(r.findUnit("Burke")->weaponFor(TargetClass::Ship), r.findWeapon("CruiseMissile"));
    EXPECT_EQ(r.findUnit("Submarine")->weaponFor(TargetClass::Ground), r.findWeapon("Torpedo"));
    EXPECT_NE(r.missileArmor, nullptr);
    EXPECT_NE(r.findArmor(r.game.BridgeArmor), nullptr);
    EXPECT_NE(r.findBuilding("MissileSilo")->Superweapon, nullptr);
}

TEST_F(ArmyDataTest, AssetsAndRules) {
    const Rules& r = *rulesOnce;
    EXPECT_EQ(r.game.StartBuilding, r.findBuilding("FieldHQ"));
    // Nine names, each one word and none twice: a town takes its name by index.
    EXPECT_EQ(r.game.TownNames.size(), 9u);
    // A set drops repeats, so a size of 9 proves that the nine names differ.
    EXPECT_EQ(std::set<std::string>(r.game.TownNames.begin(), r.game.TownNames.end()).size(), 9u);
    const ModelDef* m1a2 = r.findModel("M1A2");
    EXPECT_TRUE(std::filesystem::exists(m1a2->file)) << m1a2->file;
    EXPECT_FALSE(m1a2->cardFile.empty());
    for (const SoundDef& s : r.sounds)
        for (const std::string& file : s.files) EXPECT_TRUE(std::filesystem::exists(file)) << s.id;
    // Each announcement slot of both factions must hold a sound; a single empty one fails the
    // test.
    for (const char* id : {"AtlanticCompact", "RedDirectorate"})
        for (const SoundDef* slot : r.findFaction(id)->Announce) EXPECT_NE(slot, nullptr) << id;
    for (const char* id : {"VoiceAC", "VoiceRD", "VoiceInfantry"}) EXPECT_NE(r.findVoiceSet(id), nullptr) << id;
}

// Infantry against armour: a rocket that hits ground targets only, with its own
// model and a voice, built at the barracks of both playable factions.
TEST_F(ArmyDataTest, AntiTankInfantryForBothPlayableFactions) {
    const Rules& r = *rulesOnce;
    const UnitDef* team = r.findUnit("AntiTankInfantry");
    ASSERT_NE(team, nullptr);
    EXPECT_TRUE(team->Infantry);
    EXPECT_EQ(team->Model, r.findModel("AntiTankInfantry"));
    EXPECT_FALSE(team->Model->parts.empty());
    EXPECT_NE(team->Voice, nullptr);
    const WeaponDef* rocket = team->weaponFor(TargetClass::Ground);
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket, r.findWeapon("AntiTankRocket"));
    EXPECT_EQ(rocket->Projectile, ProjectileKind::Rocket);
    // Null for helicopters is what shows that the rocket is limited in its targets; the ground
    // check alone would not.
    EXPECT_EQ(team->weaponFor(TargetClass::Helicopter), nullptr);
    const BuildingDef* barracks = r.findBuilding("Barracks");
    EXPECT_EQ(team->BuiltAt, barracks);
    EXPECT_NE(std::find(r.producibleUnits.begin(), r.producibleUnits.end(), team), r.producibleUnits.end());
    for (const char* id : {"AtlanticCompact", "RedDirectorate"}) {
        const FactionDef* faction = r.findFaction(id);
        ASSERT_NE(faction, nullptr) << id;
        // The unit and the barracks must both be open to the faction, since a faction that may not
        // have the barracks could not build the team there. As above, an empty list allows
        // everyone.
        auto allows = [&](const std::vector<FactionDef*>& factions) {
            return factions.empty() || std::find(factions.begin(), factions.end(), faction) != factions.end();
        };
        EXPECT_TRUE(allows(team->Faction)) << id;
        EXPECT_TRUE(allows(barracks->Faction)) << id;
    }
}

}  // namespace
}  // namespace bkn
