// Keys with a limit refuse NaN, infinity and float overflow as numbers, before
// any limit could let them through; finite values beyond the limit keep the
// limit's own message.

#include "army_load_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace bkn {
namespace {

struct Limit {
    const char* before;      // sections and lines before the key
    const char* key;         // written "Key = <value> <rest>"
    const char* rest;        // further words of the value
    const char* after;       // lines after the key
    const char* outOfRange;  // a finite value beyond the limit
    const char* limitError;  // its message
};

const Limit kLimits[] = {
    {"[Zone Homes]\nCode = 1\n[Plot House]\n", "Gap", "5", "Zone = Homes\nColors = #808080\n", "-1",
     "test.ini:3 [Plot House] Gap and RowGap must be 0 or more"},
    {"[Zone Homes]\nCode = 1\n[Plot House]\n", "RowGap", "", "Zone = Homes\nColors = #808080\n", "-1",
     "test.ini:3 [Plot House] Gap and RowGap must be 0 or more"},
    {"[Farmland]\n", "FieldWidth", "30", "ZoneSize = 400\n", "6",
     "test.ini:1 [Farmland] FieldWidth/FieldLength must be min max, at least 8 m"},
    {"[Farmland]\n", "FieldLength", "100", "ZoneSize = 400\n", "6",
     "test.ini:1 [Farmland] FieldWidth/FieldLength must be min max, at least 8 m"},
    {"[Rules]\n", "RangeScale", "", "", "", ""},
    {"[Model Crate]\n", "Scale", "", "", "0", "test.ini:2 [Model Crate] Scale: must be above 0"},
    {"[Model Hut]\n[Building Hut]\n", "Size", "8", "", "-2", "test.ini:2 [Building Hut] Size must be above 0"},
};

TEST(FiniteLimitsTest, NonFiniteValuesAreRefusedAsNumbersAndFiniteOnesKeepTheLimitMessage) {
    for (const Limit& limit : kLimits) {
        const std::string before = limit.before;
        const int keyLine = int(std::count(before.begin(), before.end(), '\n')) + 1;
        auto text = [&](const std::string& value) {
            std::string line = std::string(limit.key) + " = " + value;
            if (*limit.rest) line += std::string(" ") + limit.rest;
            return before + line + "\n" + limit.after;
        };
        const std::string section = before.substr(before.rfind('[') + 1, before.rfind(']') - before.rfind('[') - 1);
        for (const char* value : {"nan", "inf", "-infinity", "1e39"}) {
            const auto load = test::loadArmyText(text(value));
            EXPECT_EQ(load.error, "test.ini:" + std::to_string(keyLine) + " [" + section + "] " + limit.key + ": '" +
                                      value + "' is not a finite number")
                << limit.key << " = " << value;
        }
        if (*limit.outOfRange) {
            const auto load = test::loadArmyText(text(limit.outOfRange));
            EXPECT_EQ(load.error, limit.limitError) << limit.key << " = " << limit.outOfRange;
        }
    }
}

}  // namespace
}  // namespace bkn
