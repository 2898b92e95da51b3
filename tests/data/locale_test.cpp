// Numbers in data files read the same whatever locale the program has set:
// a decimal-comma locale must not turn "2.5" into 2 or accept "1,5".

#include "army_load_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace bkn {
namespace {

TEST(LocaleTest, ADecimalCommaLocaleChangesNoNumberOfALoad) {
    const test::LocaleScope german("de_DE.UTF-8");
    if (!german.active) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/install-deps.sh makes it)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    const auto load = test::loadArmyText("[Weapon Gun]\nRange = 2.5\nDamage = 1e3\nReload = 0x10\n");
    ASSERT_TRUE(load.ok) << load.error;
    const WeaponDef* gun = load.rules->findWeapon("Gun");
    EXPECT_EQ(gun->Range, 2.5f);
    EXPECT_EQ(gun->Damage, 1000.0f);
    EXPECT_EQ(gun->Reload, 16.0f);

    EXPECT_EQ(test::loadArmyText("[Weapon Gun]\nRange = 1,5\n").error,
              "test.ini:2 [Weapon Gun] Range: '1,5' is not a number");
}

}  // namespace
}  // namespace bkn
