#include "data/folders.h"
#include "data/ini.h"
#include "game/user_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bkn {
namespace {

using test::TempDir;

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) saved = old, hadValue = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadValue) setenv(name, saved.c_str(), 1);
        else unsetenv(name);
    }

private:
    const char* name;
    std::string saved;
    bool        hadValue = false;
};

TEST(DataFolder, SearchesTheProgramFolderThenTheWorkingFolder) {
    TempDir t;
    t.write("X/data/rules.ini", "");
    t.write("X/bin/.keep", "");
    t.write("A/B/C/.keep", "");
    t.write("W/data/rules.ini", "");
    t.write("W/one/two/.keep", "");
    t.write("R/rules.ini", "");  // rules.ini directly in a candidate does not count
    const std::string root = t.str();
    struct Case {
        std::string exe, cwd, expected;
    };
    const Case cases[] = {
        {root + "/X/bin/", "", root + "/X/data"},  // third try: X/bin/, X/bin, X
        {"", root + "/W/one/two", root + "/W/data"},
        {root + "/A/B/C/", root + "/W/one/two", root + "/W/data"},
        {root + "/X/bin/", root + "/W/one/two", root + "/X/data"},  // the program's folder first
        {root + "/R/", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(findDataFolderFrom(c.exe, c.cwd), c.expected) << c.exe << " | " << c.cwd;
}

TEST(DataFolder, ProgramFolderGetsFiveTriesCoveringThreeFoldersAbove) {
    TempDir t;
    t.write("data/rules.ini", "");
    t.write("a/b/c/d/.keep", "");
    EXPECT_EQ(findDataFolderFrom(t.str() + "/a/b/c/", ""), t.str() + "/data");
    EXPECT_EQ(findDataFolderFrom(t.str() + "/a/b/c/d/", ""), "");
    // The working folder gets itself and four above.
    EXPECT_EQ(findDataFolderFrom("", t.str() + "/a/b/c/d"), t.str() + "/data");
}

TEST(DataFolder, EnvironmentIsTakenAsItIsEvenWhenEmpty) {
    {
        ScopedEnv env("BKN_DATA", "");
        EXPECT_EQ(findDataFolder(), "");
    }
    {
        ScopedEnv env("BKN_DATA", "/nowhere/at/all");
        EXPECT_EQ(findDataFolder(), "/nowhere/at/all");
    }
}

TEST(UserFolder, ResolvesFromEnvironmentCheckoutAndDocuments) {
    TempDir t;
    t.write("repo/.git/HEAD", "");
    t.write("repo/data/rules.ini", "");
    t.write("install/data/rules.ini", "");
    {
        ScopedEnv env("BKN_USERDIR", "none");
        EXPECT_EQ(userFolder(t.str() + "/install/data"), "");
    }
    {
        ScopedEnv env("BKN_USERDIR", "/home/me/maps");
        EXPECT_EQ(userFolder(""), "/home/me/maps");
    }
    ScopedEnv env("BKN_USERDIR", nullptr);
    EXPECT_EQ(userFolder(""), "");
    EXPECT_EQ(userFolder(t.str() + "/repo/data"), "");
    EXPECT_EQ(userFolder(t.str() + "/repo/data/"), "");
    const std::string documents = userFolder(t.str() + "/install/data");
    if (!documents.empty()) {
        EXPECT_NE(documents.find("Quillmoor"), std::string::npos);
    }
}

TEST(UserFolder, SectionsFromTheUserFolderAreRecognisedByTheirPath) {
    IniSection user;
    user.file = "/home/me/Quillmoor/maps/x/map.ini";
    IniSection data;
    data.file = "map.ini";
    setUserFolder("");
    EXPECT_FALSE(user.fromUserFolder());
    setUserFolder("/home/me/Quillmoor");
    EXPECT_TRUE(user.fromUserFolder());
    EXPECT_FALSE(data.fromUserFolder());
    setUserFolder("/home/me/quillmoor");  // compared with case
    EXPECT_FALSE(user.fromUserFolder());
    setUserFolder("");
}

}  // namespace
}  // namespace bkn
