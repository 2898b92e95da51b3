/*
 * Pins the number that each structure and unit role name maps to, and -1 for a name that is not in
 * the table. The two lookups are separate: AA is 100 for structures but 5 for units, and HQ is no
 * unit role. Letter case is ignored, but otherwise the whole name must match, so a trailing space
 * fails.
 */
#include "data/ai_roles.h"

#include <gtest/gtest.h>

#include <string>

namespace bkn {
namespace {

TEST(Roles, StructureRoleNames) {
    struct Case {
        std::string name;
        int         role;
    };
    const Case cases[] = {
        {"HQ", 0},         {"Power", 1},      {"Depot", 2},     {"Barracks", 3},     {"VehicleWorks", 4},
        {"Helipad", 5},    {"Airfield", 6},   {"Dockyard", 7},  {"Shipyard", 8},     {"Hospital", 9},
        {"Defence", 10},   {"Superweapon", 11}, {"Other", 12},  {"AA", 100},         {"aa", 100},
        {"vehicleworks", 4}, {"hq", 0},       {"Defense", -1},  {"HQ ", -1},         {"", -1},
        {"Castle", -1},    {"Tank", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(buildingRoleOf(c.name), c.role) << c.name;
}

TEST(Roles, UnitRoleNames) {
    struct Case {
        std::string name;
        int         role;
    };
    const Case cases[] = {
        {"Infantry", 0},  {"InfantryAA", 1}, {"Tank", 2},     {"Fighting", 3}, {"Artillery", 4},
        {"AA", 5},        {"Gunship", 6},    {"Transport", 7}, {"Fighter", 8}, {"Striker", 9},
        {"Boat", 10},     {"Ship", 11},      {"Support", 12}, {"TANK", 2},     {"infantryaa", 1},
        {"HQ", -1},       {"Dragon", -1},    {"", -1},        {"Tanks", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(unitRoleOf(c.name), c.role) << c.name;
}

// Folding is A-Z only: bytes from 0x80 up compare exactly.
TEST(Roles, FoldingLeavesHighBytesAlone) {
    EXPECT_EQ(unitRoleOf("T\xC3\xA4nk"), -1);
    // 0xD1 is the letter Q (0x51) with its top bit set. A fold that dropped that bit would read HQ
    // and return 0.
    EXPECT_EQ(buildingRoleOf("H\xD1"), -1);
}

}  // namespace
}  // namespace bkn
