/*
 * Checks how the data folder is found by climbing from the program's folder and then the working
 * folder, and how the user folder follows from the environment, a checkout or the Documents
 * folder. The tests build small folder trees in a TempDir and compare the returned paths as text.
 * ScopedEnv changes the environment of the whole process for one scope, so these tests must not
 * run side by side in one process. The Linux tests also shut SDL down around each case. The last
 * test reads a map file as user data and checks that its section carries the user folder.
 */
#include "data/folders.h"
#include "data/startup_load.h"
#include "data/startup_load_local.h"
#include "base/ini.h"
#include "game/user_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_init.h>

#include <cstdlib>

namespace bkn {
namespace {

using test::TempDir;

// Sets a variable for the lifetime of the object, or removes it when value is null, and puts the
// earlier state back at the end. An empty string is a value of its own here, not the same as null.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // The old text is copied before the change below, since setenv or unsetenv may invalidate
        // the pointer getenv returned.
        if (const char* old = std::getenv(name)) saved = old, hadValue = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // A variable that was not set before is removed again, not left empty; findDataFolder would
    // take an empty BKN_DATA as its answer.
    ~ScopedEnv() {
        if (hadValue) setenv(name, saved.c_str(), 1);
        else unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name;
    std::string saved;
    bool        hadValue = false;
};

TEST(DataFolder, SearchesTheProgramFolderThenTheWorkingFolder) {
    TempDir t;
    t.write("X/data/rules.ini", "");
    // The .keep files only make their folders exist; they do not turn them into data folders.
    t.write("X/bin/.keep", "");
    t.write("A/B/C/.keep", "");
    t.write("W/data/rules.ini", "");
    t.write("W/one/two/.keep", "");
    t.write("R/rules.ini", "");  // rules.ini directly in a candidate does not count
    const std::string root = t.str();
    struct Case {
        std::string exe, cwd, expected;
    };
    // A candidate counts when it holds data/rules.ini. From W/one/two the climb passes W/one and
    // reaches W. A/B/C has nothing above it, so the search goes on from the working folder.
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
    // The trailing slash costs one try: a/b/c/, a/b/c, a/b, a and then the root, where data lies.
    // One folder deeper, the fifth try ends at a and the root is not reached.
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
        // The word "none" switches the user folder off, whatever the data folder is.
        ScopedEnv env("BKN_USERDIR", "none");
        EXPECT_EQ(userFolder(t.str() + "/install/data"), "");
    }
    {
        ScopedEnv env("BKN_USERDIR", "/home/me/maps");
        EXPECT_EQ(userFolder(""), "/home/me/maps");
    }
    // With the variable unset the data folder decides. The repo has .git beside data, so it gets
    // no user folder, with or without a trailing slash.
    ScopedEnv env("BKN_USERDIR", nullptr);
    EXPECT_EQ(userFolder(""), "");
    EXPECT_EQ(userFolder(t.str() + "/repo/data"), "");
    EXPECT_EQ(userFolder(t.str() + "/repo/data/"), "");
}

#if defined(__linux__)
// The Documents folder on Linux, in a home of our own: the desktop's user-dirs
// file when it names one, else ~/Documents when it exists, else no user folder.
TEST(UserFolder, DocumentsFolderOnLinux) {
    struct Case {
        const char* name;
        const char* userDirs;   // .config/user-dirs.dirs, or null for none
        bool        documents;  // whether ~/Documents exists
        const char* expected;   // below the home; "" for no user folder
    };
    // In the last case ~/Documents exists too, so the result shows that the folder named in
    // user-dirs.dirs wins over it.
    const Case cases[] = {
        {"no Documents folder", nullptr, false, ""},
        {"~/Documents", nullptr, true, "Documents/Quillmoor"},
        {"the desktop's folder", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", true, "Papers/Quillmoor"},
    };
    for (const Case& c : cases) {
        TempDir home;
        home.write("install/data/rules.ini", "");
        if (c.userDirs) home.write(".config/user-dirs.dirs", c.userDirs);
        if (c.documents) home.write("Documents/keep", "");
        if (c.userDirs) home.write("Papers/keep", "");
        ScopedEnv user("BKN_USERDIR", nullptr);
        ScopedEnv homeEnv("HOME", home.str().c_str());
        // Without XDG_CONFIG_HOME the configuration folder is .config below HOME, where the case
        // writes its user-dirs.dirs.
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        SDL_Quit();  // SDL keeps a copy of the environment and the folders it found
        const std::string expected = *c.expected ? (home.path() / c.expected).string() : std::string();
        EXPECT_EQ(userFolder(home.str() + "/install/data"), expected) << c.name;
        // Runs while this case's variables are still set, so the next user of SDL starts without
        // this home's folders.
        SDL_Quit();
    }
}

// Anything named ".git" beside the data folder makes it a checkout's: a folder,
// a file, a link to either, or a link to nothing.
TEST(UserFolder, AnythingNamedGitBesideTheDataFolderCounts) {
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& git);  // null: no ".git"
        bool        checkout;
    };
    namespace fs = std::filesystem;
    // The link to nothing is the hard case: a check that follows links would report it as absent,
    // so the entry itself has to be looked at.
    const Case cases[] = {
        {"nothing named .git", nullptr, false},
        {"a folder", [](const fs::path& git) { fs::create_directories(git); }, true},
        {"a file", [](const fs::path& git) { std::ofstream(git) << "gitdir: elsewhere\n"; }, true},
        {"a link to a folder",
         [](const fs::path& git) {
             fs::create_directories(git.parent_path() / "real-git");
             fs::create_directory_symlink(git.parent_path() / "real-git", git);
         },
         true},
        {"a link to nothing", [](const fs::path& git) { fs::create_symlink(git.parent_path() / "gone", git); }, true},
    };
    for (const Case& c : cases) {
        TempDir home;
        home.write("repo/data/rules.ini", "");
        // Documents exists in every case, so an empty result can only come from the .git entry.
        home.write("Documents/keep", "");
        // The repo folder must already exist here, because the file and the links are created
        // directly inside it.
        if (c.make) c.make(home.path() / "repo" / ".git");
        ScopedEnv user("BKN_USERDIR", nullptr);
        ScopedEnv homeEnv("HOME", home.str().c_str());
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        SDL_Quit();
        const std::string expected = c.checkout ? std::string() : (home.path() / "Documents/Quillmoor").string();
        EXPECT_EQ(userFolder(home.str() + "/repo/data"), expected) << c.name;
        SDL_Quit();
    }
}
#endif

TEST(UserFolder, SectionsReadFromTheUserFolderCarryIt) {
    const TempDir t;
    const std::string user = t.str() + "/Quillmoor";
    t.write("Quillmoor/maps/Mine/map.ini", "[Map Mine]\nName = Mine\n");
    std::vector<IniSection> sections;
    std::vector<std::string> leftOut;
    std::vector<std::pair<size_t, size_t>> ranges;
    // The reader adds to sections through load, so the lists declared above must outlive it.
    UserFileLoad load{sections, leftOut, ranges, user};
    readUserDataFile(load, user + "/maps/Mine/map.ini", true);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_TRUE(sections[0].fromUserFolder());
    EXPECT_EQ(sections[0].userFolder, user);
    IniSection data;
    data.file = user + "/maps/Mine/map.ini";  // the path alone does not make a user section
    EXPECT_FALSE(data.fromUserFolder());
}

}  // namespace
}  // namespace bkn
