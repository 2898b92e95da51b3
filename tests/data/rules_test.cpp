/*
 * Checks the lookups and fallbacks of Rules on records that the tests add with findOrAdd, with no
 * ini text involved. The find functions return pointers to those same records, so many checks
 * compare addresses, not values. Apart from the shared instance in the last test, objects are
 * local to their test.
 */
#include "data/rules.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

TEST(Rules, FindOrAddIsCaseInsensitiveAndKeepsTheFirstSpelling) {
    Rules r;
    UnitDef& first = r.units.findOrAdd("TANK");
    UnitDef& again = r.units.findOrAdd("Tank");
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(r.units.size(), 1u);
    EXPECT_EQ(first.id, "TANK");
    EXPECT_EQ(r.findUnit("tank"), &first);
    EXPECT_EQ(r.findUnit("Tanks"), nullptr);
    EXPECT_EQ(r.units.size(), 1u);  // a lookup adds nothing
}

TEST(Rules, RecordsKeepTheirAddressesWhileTablesGrow) {
    Rules r;
    std::vector<const WeaponDef*> seen;
    // Pointers are collected while the table grows and compared afterwards; a table that moved its
    // records would leave them stale. The lookups use a lower-case w, so they also cross case.
    for (int i = 0; i < 10000; ++i) seen.push_back(&r.weapons.findOrAdd("W" + std::to_string(i)));
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(r.findWeapon("w" + std::to_string(i)), seen[size_t(i)]);
}

TEST(Rules, WeatherFallsBackToTheFirstOnlyForAnEmptyId) {
    Rules r;
    EXPECT_EQ(r.findWeather(""), nullptr);
    WeatherDef& rain = r.weathers.findOrAdd("Rain");
    WeatherDef& fair = r.weathers.findOrAdd("Fair");
    // Fair is put first although Rain was added first, so the fallback is seen to follow
    // weatherOrder and not the order of adding.
    r.weatherOrder = {&fair, &rain};
    EXPECT_EQ(r.findWeather(""), &fair);
    EXPECT_EQ(r.findWeather("RAIN"), &rain);
    EXPECT_EQ(r.findWeather("Snow"), nullptr);
}

TEST(Rules, FactionFallbacks) {
    Rules r;
    BuildingDef& hq = r.buildings.findOrAdd("HQ");
    BuildingDef& own = r.buildings.findOrAdd("OwnHQ");
    FactionDef& plain = r.factions.findOrAdd("Plain");
    FactionDef& rich = r.factions.findOrAdd("Rich");
    rich.StartBuilding = &own;
    r.game.StartBuilding = &hq;
    EXPECT_EQ(r.startBuildingFor(&plain), &hq);
    EXPECT_EQ(r.startBuildingFor(nullptr), &hq);
    EXPECT_EQ(r.startBuildingFor(&rich), &own);

    // This must run before ai.ArmyUnit is filled below, while neither the faction nor the fallback
    // has a list.
    EXPECT_TRUE(r.armyUnitsFor(&plain).empty());  // both empty
    UnitDef& tank = r.units.findOrAdd("Tank");
    r.ai.ArmyUnit = {{&tank, 1.0f}};
    rich.ArmyUnit = {{&tank, 3.0f}};
    EXPECT_EQ(r.armyUnitsFor(&plain).front().share, 1.0f);
    EXPECT_EQ(r.armyUnitsFor(nullptr).front().share, 1.0f);
    EXPECT_EQ(r.armyUnitsFor(&rich).front().share, 3.0f);
}

TEST(Rules, MoveClassTestsFlagsInOrder) {
    struct Case {
        bool    air, naval, deep, swims, infantry;
        uint8_t expected;
    };
    // Air wins and gives 0 whatever else is set. Then Naval gives 3 with deepWater and 2 without,
    // Swims gives 1, Infantry 4, and no flag 0. The third row also sets Swims and Infantry and
    // still yields 2.
    const Case cases[] = {
        {true, true, true, true, true, 0},       {false, true, true, false, false, 3},
        {false, true, false, true, true, 2},     {false, false, false, true, true, 1},
        {false, false, false, false, true, 4},   {false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        UnitDef u;
        u.Air = c.air;
        u.Naval = c.naval;
        u.deepWater = c.deep;
        u.Swims = c.swims;
        u.Infantry = c.infantry;
        EXPECT_EQ(u.moveClass(), c.expected);
    }
}

TEST(Rules, ProcessWideInstanceIsOne) { EXPECT_EQ(&rules(), &rules()); }

}  // namespace
}  // namespace bkn
