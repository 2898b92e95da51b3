// The self-test's runner over short lists of fake steps, on the started editor
// with a small new map: the result lines and the summary, a failure that the
// run goes on after, "undo it all" over a trimmed history, a save that cannot
// be written, a step that swaps the user folder, the run's own scratch folder,
// and a request to close the window that waits for the summary.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "data/folders.h"
#include "editor/app/editor_app.h"
#include "editor/app/selftest.h"
#include "game/log_lines.h"
#include "editor/tools/editor_fixture.h"
#include "frontend/pref_paths.h"
#include "game/game.h"
#include "sim/match_world.h"
#include "test_support.h"

namespace bkn::selftest_runner_test {

namespace fs = std::filesystem;

// Every line SDL logs while the object lives, with the run's result lines.
class LogCapture : public test::LogLines {
public:
    LogCapture() : test::LogLines("") {}

    // Compares whole lines, so it suits the summary; a step's line also carries its seconds and
    // would not match.
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // The lines of the run's steps and summary, without their seconds.
    std::vector<std::string> results() const {
        // The first group keeps the text before the seconds: "[PASS] editor selftest: first (0.3
        // s)" becomes "[PASS] editor selftest: first". Times differ from run to run and would
        // spoil the comparison. A step's line without its seconds does not match and is left out,
        // which the lists compared below would show.
        static const std::regex timed(R"(^(\[(PASS|FAIL)\] editor selftest: .*) \(\d+\.\d s\)$)");
        std::vector<std::string> out;
        std::smatch match;
        for (const std::string& line : lines) {
            if (std::regex_match(line, match, timed))
                out.push_back(match[1].str());
            else if (line.rfind("Editor selftest: ", 0) == 0)
                out.push_back(line);
        }
        return out;
    }
};

// One started editor for the whole suite: its window and data take most of a case's time.
class SelftestRunner : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefs = std::make_unique<test::TempDir>();
        // The preference folder is moved to a temporary one before the editor starts, so that a
        // test run neither reads nor changes the user's own settings.
        setPrefFolder(prefs->str() + "/");
        data = std::make_unique<test::ShippedEditorData>();
        app = std::make_unique<MapEditorApp>();
        MapEditorApp::Options options;
        options.mapName = "new";
        options.newMapSize = 256;
        options.windowWidth = 640;
        options.windowHeight = 480;
        options.selftest = true;
        // The outcome is kept here and asserted in SetUp, so that each case reports a failed start
        // instead of using a half started editor.
        started = app->init(options);
    }
    static void TearDownTestSuite() {
        // Taken down in the reverse order of the start: the editor goes before the data, and the
        // preference folder is set back before the temporary one is deleted.
        if (started) app->shutdown();
        app.reset();
        data.reset();
        setPrefFolder("");
        prefs.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(started) << SDL_GetError();
        ASSERT_NE(app->game.world, nullptr);
        // Each case starts with an empty history, as a freshly opened map has.
        app->game.editor.undoList.clear();
        app->game.editor.redoList.clear();
        app->game.editor.droppedUndoCount = 0;
        tmp = std::make_unique<test::TempDir>();
        // TMPDIR is pointed at this case's own folder, so whatever a run creates or leaves behind
        // in the temporary folder can be listed and checked.
        tmpEnv = std::make_unique<test::ScopedEnv>("TMPDIR", tmp->str().c_str());
    }
    void TearDown() override {
        // The variable is restored while the folder still exists, so TMPDIR never names a deleted
        // one.
        tmpEnv.reset();
        tmp.reset();
    }

    // What the temporary folder holds, each entry by its path below it.
    static std::vector<std::string> listing(const fs::path& folder) {
        std::vector<std::string> out;
        std::error_code error;
        // The overloads with an error code end the walk instead of throwing, so a folder that
        // cannot be opened gives an empty list.
        for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
             it.increment(error))
            out.push_back(fs::relative(it->path(), folder).string());
        // Directory order is unspecified; sorting lets two listings be compared with ==.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Static, as gtest makes a new fixture object for each case while the editor must outlive them
    // all.
    static inline std::unique_ptr<test::TempDir>           prefs;
    static inline std::unique_ptr<test::ShippedEditorData> data;
    static inline std::unique_ptr<MapEditorApp>            app;
    static inline bool                                     started = false;
    std::unique_ptr<test::TempDir>                         tmp;
    std::unique_ptr<test::ScopedEnv>                       tmpEnv;
};

// A step that reports the given outcome under its name.
SelftestSteps reporting(const std::string& name, bool passed) {
    // The name is captured by copy: the step runs later, when the caller's string may be gone.
    return [name, passed](SelftestRun& run) { selftestResultLine(run, name, passed); };
}

TEST_F(SelftestRunner, ResultLinesAFailureThatTheRunGoesOnAfterAndTheSummary) {
    struct Case {
        std::vector<std::pair<std::string, bool>> steps;
        bool                                      expected;
        std::vector<std::string>                  lines;
    };
    // The runner adds two steps of its own, "undo it all" and the save, after those it is given,
    // so even an empty list yields two result lines and a summary. A failure does not stop the
    // steps behind it; it turns the return value and the summary.
    const std::vector<Case> cases = {
        {{{"first", true}, {"second", true}},
         true,
         {"[PASS] editor selftest: first", "[PASS] editor selftest: second", "[PASS] editor selftest: undo it all",
          "[PASS] editor selftest: save ok", "Editor selftest: ALL PASS"}},
        {{{"first", false}, {"second", true}, {"third", false}},
         false,
         {"[FAIL] editor selftest: first", "[PASS] editor selftest: second", "[FAIL] editor selftest: third",
          "[PASS] editor selftest: undo it all", "[PASS] editor selftest: save ok", "Editor selftest: FAILURES"}},
        {{}, true,
         {"[PASS] editor selftest: undo it all", "[PASS] editor selftest: save ok", "Editor selftest: ALL PASS"}},
    };
    for (const Case& c : cases) {
        std::vector<SelftestSteps> groups;
        for (const auto& [name, passed] : c.steps) groups.push_back(reporting(name, passed));
        LogCapture log;
        const bool result = runSelftestSteps(*app, groups);
        EXPECT_EQ(result, c.expected) << c.lines.back();
        EXPECT_EQ(log.results(), c.lines);
        // Every result line carries its seconds with one decimal.
        size_t timed = 0;
        for (const std::string& line : log.lines)
            if (line.find("] editor selftest: ") != std::string::npos) {
                ++timed;
                EXPECT_TRUE(std::regex_match(line, std::regex(R"(^\[(PASS|FAIL)\] editor selftest: .* \(\d+\.\d s\)$)")))
                    << line;
            }
        // The summary is the one expected line without seconds: two steps give four timed lines
        // out of five.
        EXPECT_EQ(timed + 1, c.lines.size());
    }
}

TEST_F(SelftestRunner, FailuresAreCountedOnePerFailLine) {
    // Starts at -1 so that a last step that never ran cannot be taken for one that saw no
    // failures.
    int32_t seen = -1;
    const std::vector<SelftestSteps> groups = {
        reporting("a", false), reporting("b", false), reporting("c", true),
        [&seen](SelftestRun& run) { seen = run.failures; },
    };
    LogCapture log;
    EXPECT_FALSE(runSelftestSteps(*app, groups));
    EXPECT_EQ(seen, 2);
}

// A part the self-test has not: refused by name, no step run, the run fails.
TEST_F(SelftestRunner, AnUnknownPartIsRefusedWithoutAStep) {
    LogCapture log;
    EXPECT_FALSE(runEditorSelftest(*app, "roofs"));
    // The refusal is the whole output: no step line, no "undo it all" and no closing summary.
    EXPECT_EQ(log.results(), std::vector<std::string>{"Editor selftest: no part named 'roofs' (ground, town, paint, units)"});
}

TEST_F(SelftestRunner, UndoItAllOverATrimmedHistoryLogsBothLinesAndPasses) {
    Game& game = app->game;
    size_t roadsAtStart = 0;
    const std::vector<SelftestSteps> groups = {[&](SelftestRun& run) {
        // Read inside the step, because the shared map may already hold roads from another case.
        roadsAtStart = run.world->roads.size();
        // A road through its own undo step, then more snapshots than the history keeps:
        // the one before the road is let go, so the road stays after everything is undone.
        game.editor.tool = EditorTool::Road;
        drawAndFinish(run, {{60.0f, 128.0f}, {196.0f, 128.0f}});
        // Each snapshot pushes older ones towards the end of the limited history; 40 are enough to
        // drop the one taken before the road, as the check on droppedUndoCount confirms.
        for (int i = 0; i < 40; ++i) game.pushUndo();
        selftestResultLine(run, "a road and a long history", run.world->roads.size() == roadsAtStart + 1);
    }};
    LogCapture log;
    // The road is still there after the undoing, yet the run passes, since a history that has let
    // steps go cannot bring everything back.
    EXPECT_TRUE(runSelftestSteps(*app, groups));
    ASSERT_GT(game.editor.droppedUndoCount, 0u);
    EXPECT_TRUE(game.editor.undoList.empty());
    ASSERT_EQ(app->game.world->roads.size(), roadsAtStart + 1);
    // The pair is the count now over the count at the start: with no roads before, the line begins
    // "roads 1/0".
    const std::string counts = "       roads " + std::to_string(roadsAtStart + 1) + "/" + std::to_string(roadsAtStart) +
                               " baked ";
    const auto countsLine = std::find_if(log.lines.begin(), log.lines.end(),
                                         [&](const std::string& line) { return line.rfind(counts, 0) == 0; });
    ASSERT_NE(countsLine, log.lines.end());
    EXPECT_TRUE(std::regex_match(*countsLine, std::regex(R"( {7}roads \d+/\d+ baked [01]/[01] fields \d+/\d+ areas \d+/\d+ )"
                                                         R"(lots \d+/\d+ lines \d+/\d+ owned \d+/\d+)")))
        << *countsLine;
    char letGo[160];
    std::snprintf(letGo, sizeof letGo,
                  "       (%zu of the first steps let go: the history is shorter than the test, so not all of it "
                  "comes back)",
                  static_cast<size_t>(game.editor.droppedUndoCount));
    // The note must come directly after the counts line, so the next position is checked before it
    // is read.
    ASSERT_NE(countsLine + 1, log.lines.end());
    EXPECT_EQ(*(countsLine + 1), letGo);
    EXPECT_EQ(log.results(), (std::vector<std::string>{"[PASS] editor selftest: a road and a long history",
                                                       "[PASS] editor selftest: undo it all",
                                                       "[PASS] editor selftest: save ok", "Editor selftest: ALL PASS"}));

    // The same difference with nothing let go fails, with the counts line alone.
    game.editor.droppedUndoCount = 0;
    const std::vector<SelftestSteps> unsaid = {[&](SelftestRun& run) {
        game.editor.tool = EditorTool::Road;
        // Drawn at 200, well away from the first road at 128, so that the two do not meet.
        drawAndFinish(run, {{60.0f, 200.0f}, {196.0f, 200.0f}});
        game.editor.undoList.clear();  // as if the road had never been put on the list
        selftestResultLine(run, "a road without its undo", true);
    }};
    LogCapture second;
    EXPECT_FALSE(runSelftestSteps(*app, unsaid));
    EXPECT_TRUE(std::any_of(second.lines.begin(), second.lines.end(),
                            [](const std::string& line) { return line.rfind("       roads ", 0) == 0; }));
    EXPECT_FALSE(std::any_of(second.lines.begin(), second.lines.end(), [](const std::string& line) {
        return line.find("of the first steps let go") != std::string::npos;
    }));
    EXPECT_TRUE(second.has("Editor selftest: FAILURES"));
}

TEST_F(SelftestRunner, ASaveThatCannotBeWrittenNamesTheErrorAndFails) {
    const std::vector<SelftestSteps> groups = {[](SelftestRun& run) {
        // A file where the run's folder stands: nothing can be written below it, not even by root.
        std::error_code error;
        // The folder has to go first, since a file cannot be created under a name that a folder
        // holds.
        fs::remove_all(run.scratchRoot, error);
        std::FILE* file = std::fopen(run.scratchRoot.c_str(), "w");
        if (file != nullptr) std::fclose(file);
        selftestResultLine(run, "the folder made a file", fs::is_regular_file(run.scratchRoot, error));
    }};
    LogCapture log;
    EXPECT_FALSE(runSelftestSteps(*app, groups));
    const std::vector<std::string> results = log.results();
    // Four lines: the step, the undoing, the save and the summary. The run goes on to its end even
    // though its folder is unusable.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0], "[PASS] editor selftest: the folder made a file");
    EXPECT_EQ(results[1], "[PASS] editor selftest: undo it all");
    EXPECT_EQ(results[2].rfind("[FAIL] editor selftest: save ", 0), 0u) << results[2];
    EXPECT_NE(results[2], "[FAIL] editor selftest: save ok");
    // The text after "save " must be longer than four characters, so a bare word such as "ok" does
    // not pass for the error. The wording itself is left open because it depends on the system.
    EXPECT_GT(results[2].size(), std::string("[FAIL] editor selftest: save ").size() + 4);
    EXPECT_EQ(results[3], "Editor selftest: FAILURES");
    // The file is gone with the run's folder.
    EXPECT_TRUE(listing(tmp->path()).empty());
}

TEST_F(SelftestRunner, AStepThatSwapsTheUserFolderPutsItBack) {
    const std::string before = userFolderPath();
    ASSERT_FALSE(before.empty());
    std::string during;
    bool        stampWritten = false;
    const std::vector<SelftestSteps> groups = {[&](SelftestRun& run) {
        // As the stamp step does: the scratch folder serves as the user folder while the step runs.
        const fs::path folder = run.scratch("bkn_editor_selftest_stamps");
        removeScratch(folder);
        const std::string previous = userFolderPath();
        setUserFolder(folder.string());
        during = userFolderPath();
        std::error_code error;
        fs::create_directories(folder / "stamps", error);
        std::FILE* file = std::fopen((folder / "stamps" / "stamp.ini").c_str(), "w");
        // A buffered write may fail as late as the close, so the result of fclose decides whether
        // the stamp was written.
        if (file != nullptr) stampWritten = std::fclose(file) == 0;
        // The old user folder is set again before the scratch one is removed, so the setting never
        // names a folder that is gone.
        setUserFolder(previous);
        removeScratch(folder);
        selftestResultLine(run, "stamp in a scratch user folder", stampWritten && !fs::exists(folder, error));
    }};
    LogCapture log;
    EXPECT_TRUE(runSelftestSteps(*app, groups));
    EXPECT_TRUE(stampWritten);
    EXPECT_NE(during, before);
    // Two levels up from the stamps folder: first the run's own root, then this case's temporary
    // folder.
    EXPECT_EQ(fs::path(during).parent_path().parent_path(), tmp->path());
    EXPECT_EQ(userFolderPath(), before);
    EXPECT_TRUE(log.has("Editor selftest: ALL PASS"));
    EXPECT_TRUE(listing(tmp->path()).empty());
}

TEST_F(SelftestRunner, EachRunHasAScratchFolderOfItsOwnAndLeavesOthersAlone) {
    // Someone else's folder and file under the shared names.
    tmp->write("bkn_editor_selftest/map.ini", "someone else's\n");
    tmp->write("bkn_editor_missiontest.ini", "theirs\n");
    // Taken before the runs, so the comparison at the end shows both files lost and files left
    // over.
    const std::vector<std::string> othersFiles = listing(tmp->path());

    std::vector<fs::path> roots, scratches;
    const std::vector<SelftestSteps> groups = {[&](SelftestRun& run) {
        roots.push_back(run.scratchRoot);
        // A familiar file name is asked for on purpose: the run must place it below its own root
        // and not next to the file of the same name written above.
        scratches.push_back(run.scratch("bkn_editor_missiontest.ini"));
        std::FILE* file = std::fopen(scratches.back().c_str(), "w");
        const bool made = file != nullptr && std::fclose(file) == 0;
        selftestResultLine(run, "scratch file", made);
    }};
    LogCapture log;
    EXPECT_TRUE(runSelftestSteps(*app, groups));
    // The same steps run a second time, as only two runs can show that the root differs from one
    // to the next.
    EXPECT_TRUE(runSelftestSteps(*app, groups));
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_NE(roots[0], roots[1]);
    for (size_t i = 0; i < roots.size(); ++i) {
        EXPECT_EQ(roots[i].parent_path(), tmp->path());
        EXPECT_EQ(scratches[i], roots[i] / "bkn_editor_missiontest.ini");
        EXPECT_FALSE(fs::exists(roots[i]));
    }
    // Equal names do not prove equal contents, so the two files are also read back below.
    EXPECT_EQ(listing(tmp->path()), othersFiles);
    EXPECT_EQ(test::fileBytes((tmp->path() / "bkn_editor_selftest" / "map.ini").string()), "someone else's\n");
    EXPECT_EQ(test::fileBytes((tmp->path() / "bkn_editor_missiontest.ini").string()), "theirs\n");
}

TEST_F(SelftestRunner, RemovingScratchTakesFilesAndFoldersAndToleratesWhatIsMissing) {
    struct Case {
        const char* name;
        // Each case builds its own target under the case's temporary folder and returns the path
        // to remove.
        std::function<fs::path(const fs::path&)> make;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"a folder with files in it",
         [](const fs::path& root) {
             std::error_code error;
             fs::create_directories(root / "f" / "sub", error);
             std::FILE* file = std::fopen((root / "f" / "sub" / "x").c_str(), "w");
             if (file != nullptr) std::fclose(file);
             return root / "f";
         },
         true},
        {"a file",
         [](const fs::path& root) {
             std::FILE* file = std::fopen((root / "g").c_str(), "w");
             if (file != nullptr) std::fclose(file);
             return root / "g";
         },
         true},
        {"nothing there", [](const fs::path& root) { return root / "missing"; }, true},
        {"no path", [](const fs::path&) { return fs::path(); }, true},
    };
    for (const Case& c : cases) {
        const fs::path path = c.make(tmp->path());
        // True means that nothing is left at the path, so a missing target and an empty path count
        // as success.
        EXPECT_EQ(removeScratch(path), c.expected) << c.name;
        std::error_code error;
        if (!path.empty()) {
            EXPECT_FALSE(fs::exists(path, error)) << c.name;
        }
    }
}

TEST_F(SelftestRunner, ARequestToCloseTheWindowWaitsForTheSummary) {
    bool laterStepRan = false;
    const std::vector<SelftestSteps> groups = {
        [](SelftestRun& run) {
            SDL_Event quit{};
            quit.type = SDL_EVENT_QUIT;
            // SDL copies the event into its queue, so the local variable may go out of scope.
            SDL_PushEvent(&quit);
            // The report's frame reads the request.
            selftestResultLine(run, "close asked for", true);
        },
        [&laterStepRan](SelftestRun& run) {
            // Set apart from the result line, so the test can tell a step that was skipped from
            // one that failed.
            laterStepRan = true;
            // The request must not show in the game's input while steps are still to run, or the
            // editor would act on it before the summary.
            selftestResultLine(run, "after the close", !run.game.input.quitRequested);
        },
    };
    LogCapture log;
    EXPECT_TRUE(runSelftestSteps(*app, groups));
    EXPECT_TRUE(laterStepRan);
    EXPECT_EQ(log.results(), (std::vector<std::string>{"[PASS] editor selftest: close asked for",
                                                       "[PASS] editor selftest: after the close",
                                                       "[PASS] editor selftest: undo it all",
                                                       "[PASS] editor selftest: save ok", "Editor selftest: ALL PASS"}));
}

}  // namespace bkn::selftest_runner_test
