/*
 * Checks how the editor starts a test play of the map: the menu's choices, the world's player
 * count and the camera become an option text, the text is split into words, and those words follow
 * the program and map name on the command line. The text builder is tested first on its own and
 * then through the application's fields. The search for the game program runs on real files in
 * temporary folders. The last test goes through the whole start without a game to run, and reads
 * the reason from the toast.
 */
#include "editor/app/test_play.h"
#include "editor/app/editor_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "editor/tools/editor_fixture.h"
#include "sim/match_world.h"
#include "test_support.h"

namespace bkn {
namespace {

TEST(TestPlay, ArgumentText) {
    struct Case {
        int32_t     players, start;
        const char* faction;
        const char* difficulty;
        bool        fromView;
        int32_t     worldPlayers;
        const char* expected;
    };
    // A player count of 0 or less means the world's own count, and either one is then held to 2 to
    // 8: a world of 10 gives 8, a world of 0 gives 2, and a typed 12 gives 8. A start of 0 or less
    // and empty names add no option.
    const Case cases[] = {
        {0, 0, "", "", false, 10, " --players 8"},
        {0, 0, "", "", false, 1, " --players 2"},
        {0, 0, "", "", false, 0, " --players 2"},
        {0, 0, "", "", false, 5, " --players 5"},
        {3, 0, "", "", false, 8, " --players 3"},
        {12, 0, "", "", false, 4, " --players 8"},
        {-1, 0, "", "", false, 4, " --players 4"},
        {0, -2, "", "", false, 2, " --players 2"},
        {0, 2, "Nato", "Hard", false, 4, " --players 4 --start 2 --faction Nato --difficulty Hard"},
        {0, 0, "", "", true, 2, " --players 2 --look 100 251 80 45"},
        {2, 1, "", "", true, 6, " --players 2 --start 1 --look 100 251 80 45"},
    };
    // The same camera goes into each case, but its values reach the text only when fromView is
    // set. They are rounded to the nearest whole number: 100.4 becomes 100 and 250.6 becomes 251.
    Camera camera;
    camera.focus = {100.4f, 250.6f};
    camera.distance = 80.0f;
    camera.yaw = 0.78539819f;  // 45 degrees
    for (const Case& c : cases) {
        const TestPlayChoices choices{
            .players = c.players, .start = c.start, .faction = c.faction, .difficulty = c.difficulty,
            .fromView = c.fromView};
        EXPECT_EQ(testPlayArgumentText(choices, c.worldPlayers, camera), c.expected) << c.expected;
    }
}

TEST(TestPlay, LookHeadingInDegrees) {
    struct Case {
        float       yaw;
        const char* expected;
    };
    // The heading is turned into degrees and rounded without being wrapped: -1.5707963 stays -90
    // and does not become 270, and 6.2 rad is 355.2 degrees, written 355.
    const Case cases[] = {
        {0.0f, " --players 2 --look 10 20 300 0"},
        {3.14159265f, " --players 2 --look 10 20 300 180"},
        {-1.5707963f, " --players 2 --look 10 20 300 -90"},
        {6.2f, " --players 2 --look 10 20 300 355"},
    };
    TestPlayChoices choices;
    choices.fromView = true;
    Camera camera;
    camera.focus = {10.0f, 20.0f};
    camera.distance = 300.0f;
    for (const Case& c : cases) {
        camera.yaw = c.yaw;
        EXPECT_EQ(testPlayArgumentText(choices, 2, camera), c.expected) << c.yaw;
    }
}

TEST(TestPlay, ArgumentsOfTheApplication) {
    auto app = std::make_unique<MapEditorApp>();
    // With no world there is no count to take over, and the text falls back to the lowest, 2.
    EXPECT_EQ(app->testPlayArguments(), " --players 2");  // no world yet
    app->game.world = std::make_unique<MatchWorld>(rules());
    app->game.world->playerCount = 10;
    EXPECT_EQ(app->testPlayArguments(), " --players 8");
    app->game.world->playerCount = 1;
    EXPECT_EQ(app->testPlayArguments(), " --players 2");
    // The world still has 1 player here, so the 4 in the last text shows that the menu's choice
    // goes before the world's count.
    app->testPlayPlayers = 4;
    app->testPlayStart = 3;
    app->testPlayFaction = "Pact";
    app->testPlayDifficulty = "Easy";
    app->testPlayFromView = true;
    app->game.camera.focus = {512.0f, 256.0f};
    app->game.camera.distance = 120.4f;
    app->game.camera.yaw = 1.5707963f;
    EXPECT_EQ(app->testPlayArguments(), " --players 4 --start 3 --faction Pact --difficulty Easy --look 512 256 120 90");
}

TEST(TestPlay, OptionWords) {
    struct Case {
        const char*              text;
        std::vector<std::string> words;
    };
    // Runs of spaces separate words, and spaces at either end give no empty word. Quote marks are
    // ordinary characters, so an option value can't contain a space.
    const Case cases[] = {
        {"", {}},
        {"     ", {}},
        {"--watch", {"--watch"}},
        {" --players 2  ", {"--players", "2"}},
        {"--watch   --speed    8", {"--watch", "--speed", "8"}},
        {"\"two words\"", {"\"two", "words\""}},  // no quoting
    };
    for (const Case& c : cases) EXPECT_EQ(splitOptionWords(c.text), c.words) << c.text;
}

TEST(TestPlay, CommandWords) {
    struct Case {
        const char*              options;
        std::vector<std::string> words;
    };
    // The program comes first, then --map and the map's name, then the options in the order they
    // were written. A repeated option is kept twice, not merged.
    const Case cases[] = {
        {" --players 2 ", {"/g/Quillmoor", "--map", "HillFort", "--players", "2"}},
        // The menu's AI level first, the passive entry's last.
        {" --players 3 --difficulty Hard --difficulty  Passive",
         {"/g/Quillmoor", "--map", "HillFort", "--players", "3", "--difficulty", "Hard", "--difficulty", "Passive"}},
        {" --players 2   --watch --speed 8",
         {"/g/Quillmoor", "--map", "HillFort", "--players", "2", "--watch", "--speed", "8"}},
    };
    for (const Case& c : cases) EXPECT_EQ(testPlayCommandWords("/g/Quillmoor", "HillFort", c.options), c.words);
}

TEST(TestPlay, FindGameExecutable) {
#ifdef _WIN32
    const std::string first = "Quillmoor.exe", second = "Brackenfell.exe";
#else
    const std::string first = "Quillmoor", second = "Brackenfell";
#endif
    struct Case {
        bool        firstFile, firstFolder, secondFile;
        std::string expected;
    };
    // The first name wins whenever it is a file, and a folder of that name does not count. When
    // neither file exists the first name is still returned, so the caller gets a path that may not
    // exist.
    const Case cases[] = {
        {false, false, false, first},  {true, false, false, first},  {false, false, true, second},
        {true, false, true, first},    {false, true, true, second},  {false, true, false, first},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the files of one case out of the next.
        const test::TempDir dir;
        if (c.firstFile) dir.write(first, "#!/bin/sh\n");
        if (c.firstFolder) std::filesystem::create_directories(dir.path() / first);
        if (c.secondFile) dir.write(second, "#!/bin/sh\n");
        // The result is the folder text with the name put straight after it, so the folder has to
        // end in its slash.
        const std::string folder = dir.str() + "/";
        EXPECT_EQ(findGameExecutableIn(folder), folder + c.expected)
            << c.firstFile << c.firstFolder << c.secondFile;
    }
}

// No game program stands beside the test program: the start fails and says why.
TEST(TestPlay, WithoutTheGameTheStatusLineSaysWhy) {
    const test::EditorData data;
    auto app = std::make_unique<MapEditorApp>();
    app->game.openEditor(nullptr, 256);
    app->testPlay("--watch");
#ifdef __linux__
    // The full message is compared only on Linux; elsewhere the system words the reason
    // differently, so just the fixed beginning is checked.
    EXPECT_EQ(app->game.toastText, "Can't start the game: posix_spawn() failed: No such file or directory");
#else
    EXPECT_EQ(app->game.toastText.rfind("Can't start the game: ", 0), 0u) << app->game.toastText;
#endif
    EXPECT_FALSE(app->game.editor.doc.id.empty());  // saved first
}

}  // namespace
}  // namespace bkn
