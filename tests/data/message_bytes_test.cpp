#include "data/folders.h"
#include "data/rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using namespace std::string_literals;

// Messages made outside the section reader's own entry errors show every
// byte of the file's text too: a NUL or another control byte comes out as
// \xNN instead of ending the message where a C string would.
TEST(MessageBytes, ControlBytesOfTheFileAreEscaped) {
    struct Case {
        const char* name;
        const char* file;      // below the temporary folder
        std::string text;
        std::string expected;  // the load's error, or the one left-out message of a user file
    };
    const Case cases[] = {
        {"unknown section type", "data/units.ini", "[Un\0it\x01 Tank]\n"s,
         "units.ini:1: unknown section type [Un\\x00it\\x01]"},
        {"the battle menu's map", "data/rules.ini", "[Rules]\nStartBuilding = HQ\n[MenuBattle]\nMap = N\0o\n"s,
         "rules.ini: [MenuBattle] Map = N\\x00o: no such map"},
        {"a faction's check", "data/factions.ini", "[Faction F\x01]\n"s,
         "factions.ini: [Faction F\\x01] needs ArmyUnit lines (or set them in [AI])"},
        {"the header of an entry's error", "data/sky.ini", "[Sky S\0\x1b]\nSunElevation = x\n"s,
         "sky.ini:2 [Sky S\\x00\\x1B] SunElevation: 'x' is not a number"},
        {"a map's reference", "data/maps.ini", "[Map M]\nSky = Gr\0ey\n"s,
         "maps.ini: [Map M] Sky = Gr\\x00ey: no [Sky Gr\\x00ey] in sky.ini"},
        {"a user file's section type", "user/maps/a/map.ini", "[Map A]\n[Ta\0nk]\n"s,
         "/user/maps/a/map.ini:2: [Ta\\x00nk] isn't read from your own folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir t;
        const std::string data = test::writeMinimalData(t);
        t.write(c.file, c.text);
        setUserFolder(t.str() + "/user");
        Rules r;
        std::string error;
        const bool loaded = Rules::loadAll(r, data, error);
        setUserFolder("");
        if (std::string(c.file).starts_with("user/")) {
            EXPECT_TRUE(loaded) << error;
            EXPECT_EQ(r.leftOutUserFiles, std::vector<std::string>{t.str() + c.expected});
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(error, c.expected);
        }
    }
}

}  // namespace
}  // namespace bkn
