// Saved games on a Game without a window: when a match may be saved, the
// save's file and text, the saves list, the saves a load refuses, the
// catch-up's verdict, medals of won missions and the autosave at a match's end.

#include "game/game.h"

#include "data/rules.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "frontend/pref_paths.h"
#include "log_lines.h"
#include "multiplayer_stand_in.h"
#include "records/match_staging.h"
#include "sim/mission_runtime.h"
#include "sim/state_digest.h"
#include "shipped_prefs_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bkn::saved_games_test {
namespace {

namespace fs = std::filesystem;

// One colour for both kinds of failure the player is told about: a manual save that could not be
// written and a save that could not be read.
const glm::vec3 kFailRed{1.0f, 0.45f, 0.35f};

// Two seats on generated ground of 128 cells, neither of them a computer's.
MatchSpec tinySpec() {
    MatchSpec spec;
    // The map is left unset, which means generated ground. The same spec is also what saved and
    // continued matches are compared with, so a change here reaches those tests as well.
    spec.terrainCells = 128;
    spec.players = 2;
    return spec;
}

// A Game over a staged tiny match recorded into its own record, run `ticks` ticks.
std::unique_ptr<Game> tinyMatch(uint64_t ticks) {
    auto game = std::make_unique<Game>();
    game->world = std::make_unique<MatchWorld>(rules());
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. A
    // failed staging is reported and the helper carries on.
    EXPECT_TRUE(stageMatchWorld(*game->world, tinySpec()));
    game->recording.spec = tinySpec();
    // Build and data have to be the present ones, since a save is a copy of this record and is
    // later compared with them.
    game->recording.version = kBuildLabel;
    game->recording.dataHash = rules().dataFingerprint;
    // Must point at the game's own `recording`: a match recorded anywhere else, or not at all,
    // counts as one that cannot be saved.
    game->world->recorder = &game->recording;
    // Ticked directly on the world and without commands, so the same number of ticks leads to the
    // same state each time. The digest tests depend on it.
    for (uint64_t i = 0; i < ticks; ++i) game->world->tick(kTickSeconds);
    game->world->events.clear();
    return game;
}

// Replay text of a tiny match's record with these meta pairs and end.
struct SaveText {
    std::vector<std::pair<std::string, std::string>> meta = {};
    // Ten seconds of play at 30 ticks to the second.
    uint64_t                                         endTick = 300;
    std::string                                      version = kBuildLabel;
    uint64_t                                         dataHash = 0;  // 0: the present data's
    std::string                                      map = {};
    std::vector<uint64_t>                            commandTicks = {};  // a Move of seat 0 at each
};

// Puts a record together without playing anything, so it can describe saves that no match could
// produce, such as one ending before its own last command. The end digest is not set here; a test
// that needs one parses the text, sets the digest and writes it out again.
std::string saveText(const SaveText& s) {
    MatchRecord record;
    record.spec = tinySpec();
    record.spec.map = s.map;
    record.version = s.version;
    // Zero is taken as "not given", so a test that wants foreign data has to pass some other
    // value.
    record.dataHash = s.dataHash != 0 ? s.dataHash : rules().dataFingerprint;
    record.meta = s.meta;
    record.endTick = s.endTick;
    for (const uint64_t tick : s.commandTicks) {
        Command move;
        move.seat = 0;
        move.point = {100.0f, 100.0f};
        record.commands.push_back({tick, move});
    }
    return record.toText();
}

// The files of a folder, by name.
std::vector<std::string> fileNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code          missing;
    // With an error code a missing folder gives an empty range instead of an exception, so "no
    // folder" and "no files" both return an empty list.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, missing))
        names.push_back(entry.path().filename().string());
    // A directory is read in no particular order; sorting makes the result comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the path of the saves folder in one place, below the fixture's preferences folder, so that
// files written by a test are the ones a Game lists and loads.
class SavedGames : public test::ShippedPrefsTest {
protected:
    fs::path saves() const { return prefs.path() / "prefs" / "saves"; }
    // Returns the full path, which tests compare with the paths of the listed entries. The name
    // may contain a subfolder, as in "folder.save/inner.save".
    std::string write(const std::string& name, const std::string& text) const {
        return prefs.write("prefs/saves/" + name, text);
    }
};

// ---------------------------------------------------------------------------
// What may be saved
// ---------------------------------------------------------------------------

TEST_F(SavedGames, OnlyThePlayersOwnUndecidedRecordedMatchPastTickZeroIsSaved) {
    std::unique_ptr<Game> g = tinyMatch(3);
    Game&                 game = *g;
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        bool                       can;
    };
    // Apart from the first, each case breaks one single condition of an otherwise saveable match,
    // so a failure points straight at the condition that is not checked.
    const Case cases[] = {
        {"the player's own match", [](Game&) {}, true},
        {"tick 0", [](Game& m) { m.world->tickCount = 0; }, false},
        {"not recorded", [](Game& m) { m.world->recorder = nullptr; }, false},
        {"recorded elsewhere", [](Game& m) { m.world->recorder = &m.replay; }, false},
        {"the menu's backdrop", [](Game& m) { m.menuBackdrop = true; }, false},
        {"a replay plays", [](Game& m) { m.replayPlayback = true; }, false},
        {"watching", [](Game& m) { m.spectating = true; }, false},
        {"a watched battle", [](Game& m) { m.watchingOn = true; }, false},
        {"multiplayer", [](Game& m) { m.lockstep = test::silentLockstep(*m.world); }, false},
        {"the showcase", [](Game& m) { m.options.showcase = true; }, false},
        {"a stress test", [](Game& m) { m.options.stressCount = 4; }, false},
        {"the editor's map", [](Game& m) { m.editor.active = true; }, false},
        {"a side has won", [](Game& m) { m.winnerGroup = 1; }, false},
        {"the local seat owns nothing", [](Game& m) { m.localSeat = 5; }, false},
    };
    // One game serves all the cases, so each condition is put back before the next one is broken.
    // A new condition in the table needs its reset here, or it would spoil the cases after it.
    for (const Case& c : cases) {
        game.world->tickCount = 3;
        game.world->recorder = &game.recording;
        game.menuBackdrop = game.replayPlayback = game.spectating = game.watchingOn = false;
        game.lockstep.reset();
        game.options.showcase = false;
        game.options.stressCount = 0;
        game.editor.active = false;
        // -1 means undecided. Zero would not do as a reset value, because 0 is already a side that
        // can win.
        game.winnerGroup = -1;
        game.localSeat = 0;
        c.set(game);
        EXPECT_EQ(game.canSave(), c.can) << c.name;
        // saveGame() has to come to the same verdict as canSave(), for manual saves and autosaves
        // alike, because it may be called without asking first.
        EXPECT_EQ(game.saveGame(false), c.can) << c.name;
        EXPECT_EQ(game.saveGame(true), c.can) << c.name;
        std::error_code gone;
        fs::remove_all(saves(), gone);
    }
    // A game without any world: both calls must answer no instead of reaching for the match.
    Game empty;
    EXPECT_FALSE(empty.canSave());
    EXPECT_FALSE(empty.saveGame(true));
}

TEST_F(SavedGames, ASaveAtTickZeroIsRefusedAndWritesNothing) {
    std::unique_ptr<Game> game = tinyMatch(0);
    test::LogLines        log("");
    EXPECT_FALSE(game->canSave());
    EXPECT_FALSE(game->saveGame(false));
    EXPECT_FALSE(game->saveGame(true));
    // The refusal is silent, with no log line and no toast, unlike a save that was attempted and
    // failed.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(fileNames(saves()).empty());
    EXPECT_TRUE(game->toastText.empty());
}

TEST_F(SavedGames, AScreenshotRunSavesNothing) {
    std::unique_ptr<Game> game = tinyMatch(3);
    game->options.screenshotPath = (prefs.path() / "shot.png").string();
    // The match itself may be saved; it is saveGame() that holds back during a screenshot run. The
    // two answers differ here on purpose, so the one does not stand in for the other.
    EXPECT_TRUE(game->canSave());
    EXPECT_FALSE(game->saveGame(false));
    EXPECT_TRUE(fileNames(saves()).empty());
    game->options.screenshotPath.clear();
}

// ---------------------------------------------------------------------------
// The save's file and text
// ---------------------------------------------------------------------------

TEST_F(SavedGames, ASaveIsTheRecordClosedNowWithFourMetaPairs) {
    // 180 ticks are 6 seconds, the 0.1 min expected in the log line.
    std::unique_ptr<Game> game = tinyMatch(180);
    // Focus and distance are saved with one decimal and the yaw with four, so these values become
    // "12.5 200.0 90.0 0.5000".
    game->camera.focus = {12.5f, 200.0f};
    game->camera.distance = 90.0f;
    game->camera.yaw = 0.5f;
    // Taken before the first save and compared after both, so it would also show a save that
    // changed the running match.
    const uint64_t digest = stateDigest(*game->world);

    struct Case {
        bool        autosave;
        const char* kind;
        const char* logWord;
        const char* toast;
    };
    const Case cases[] = {{false, "manual", "Saved", "Game saved"}, {true, "auto", "Autosaved", ""}};
    for (const Case& c : cases) {
        game->toastText.clear();
        // Put back to 0 for each round; otherwise the second save would find the 180 left by the
        // first, and its check would prove nothing.
        game->lastSaveTick = 0;
        // The minute may turn while the save is written, so the time is read on both sides of the
        // call and either reading is accepted.
        const std::string before = localTimeText("%Y-%m-%d %H:%M");
        test::LogLines    log("");
        ASSERT_TRUE(game->saveGame(c.autosave)) << c.kind;
        const std::string after = localTimeText("%Y-%m-%d %H:%M");

        std::vector<std::string> names = fileNames(saves());
        // Exactly one file: nothing temporary may be left beside the save.
        ASSERT_EQ(names.size(), 1u) << c.kind;
        const std::string& name = names[0];
        // A manual name is "save-", eight digits of date, a dash, six digits of time and ".save":
        // 5 + 8 + 1 + 6 + 5 = 25 characters, with the dash at index 13 and the ending at index 20.
        // The autosave has a fixed name, so each one replaces the last.
        if (c.autosave)
            EXPECT_EQ(name, "autosave.save");
        else
            EXPECT_TRUE(name.size() == 25 && name.rfind("save-", 0) == 0 && name[13] == '-' &&
                        name.substr(20) == ".save")
                << name;
        const std::string path = saves().string() + "/" + name;
        EXPECT_EQ(log.lines, std::vector<std::string>{std::string(c.logWord) + ": " + path + " (0.1 min)"});
        EXPECT_EQ(game->lastSaveTick, 180u) << c.kind;
        EXPECT_EQ(game->toastText, c.toast) << c.kind;
        // Only the manual save raises a toast, so colour and duration have nothing to be checked
        // against after an autosave.
        if (!c.autosave) {
            EXPECT_EQ(game->toastColour, glm::vec3(0.55f, 0.95f, 0.45f));
            EXPECT_FLOAT_EQ(game->toastSeconds, 2.5f);
        }

        MatchRecord read;
        std::string error;
        // Read back through the ordinary loader, so the file is shown to be usable and not merely
        // present.
        ASSERT_TRUE(read.load(rules(), path, error)) << error;
        EXPECT_EQ(read.spec, tinySpec());
        EXPECT_EQ(read.version, kBuildLabel);
        EXPECT_EQ(read.endTick, 180u);
        EXPECT_EQ(read.endDigest, digest);
        ASSERT_EQ(read.meta.size(), 4u) << c.kind;
        EXPECT_EQ(read.meta[0], (std::pair<std::string, std::string>{"title", "Skirmish skirmish"}));
        EXPECT_EQ(read.meta[1].first, "when");
        EXPECT_TRUE(read.meta[1].second == before || read.meta[1].second == after) << read.meta[1].second;
        EXPECT_EQ(read.meta[2], (std::pair<std::string, std::string>{"camera", "12.5 200.0 90.0 0.5000"}));
        EXPECT_EQ(read.meta[3], (std::pair<std::string, std::string>{"kind", c.kind}));
        // The game's own record is left open: only the copy was closed.
        EXPECT_EQ(game->recording.endTick, 0u);
        EXPECT_TRUE(game->recording.meta.empty());
        // Clears the folder so that the next round again finds just its own file.
        fs::remove_all(saves());
    }
}

TEST_F(SavedGames, TheTitleNamesTheMissionOrTheMapOrGeneratedGround) {
    // front() on an empty list is undefined, so the test stops here if the rules hold no map or no
    // mission.
    ASSERT_FALSE(rules().mapOrder.empty());
    ASSERT_FALSE(rules().missionOrder.empty());
    const MapDef*     map = rules().mapOrder.front();
    const MissionDef* mission = rules().missionOrder.front();
    struct Case {
        const char*       name;
        const MapDef*     map;
        const MissionDef* mission;
        std::string       title;
    };
    // The last case sets a map and a mission together: the mission's name wins and is used without
    // the word "skirmish".
    const Case cases[] = {
        {"generated ground", nullptr, nullptr, "Skirmish skirmish"},
        {"a map", map, nullptr, map->name + " skirmish"},
        {"a mission on its map", map, mission, mission->name},
    };
    std::unique_ptr<Game> game = tinyMatch(3);
    for (const Case& c : cases) {
        game->matchMap = c.map;
        game->world->missionRuntime.mission = c.mission;
        // Saved as an autosave, because its fixed name makes each case overwrite the one before
        // and the list stays at one row.
        ASSERT_TRUE(game->saveGame(true)) << c.name;
        game->listSavedGames();
        ASSERT_EQ(game->savedGames.size(), 1u) << c.name;
        EXPECT_EQ(game->savedGames[0].title, c.title) << c.name;
    }
    game->world->missionRuntime.mission = nullptr;
}

TEST_F(SavedGames, TwoManualSavesInOneSecondWriteOneFile) {
    std::unique_ptr<Game> game = tinyMatch(3);
    // The second may fall into the next second; then the pair is made again.
    for (int32_t attempt = 0; attempt < 5; ++attempt) {
        fs::remove_all(saves());
        // This text has two uses: it is the time expected in the file's name, and it shows below
        // whether the clock has moved on.
        const std::string before = localTimeText("%Y%m%d-%H%M%S");
        ASSERT_TRUE(game->saveGame(false));
        // One tick between the saves gives them different end ticks, so the surviving file tells
        // which of the two it is.
        game->world->tick(kTickSeconds);
        ASSERT_TRUE(game->saveGame(false));
        // If the clock still shows the same second after the second save, both fell into it. If
        // not, the names may differ and the attempt proves nothing.
        if (localTimeText("%Y%m%d-%H%M%S") != before) continue;
        const std::vector<std::string> names = fileNames(saves());
        ASSERT_EQ(names, std::vector<std::string>{"save-" + before + ".save"});
        // The second replaced the first.
        MatchRecord read;
        std::string error;
        ASSERT_TRUE(read.load(rules(), (saves() / names[0]).string(), error)) << error;
        EXPECT_EQ(read.endTick, game->world->tickCount);
        return;
    }
    FAIL() << "no two saves fell into one second";
}

TEST_F(SavedGames, AFailedSaveIsLoggedAndOnlyAManualOneTellsThePlayer) {
    std::unique_ptr<Game> game = tinyMatch(3);
    // A file where the saves folder should be: nothing can be written below it.
    prefs.write("prefs/saves", "not a folder");
    for (const bool autosave : {false, true}) {
        game->toastText.clear();
        test::LogLines log("");
        EXPECT_FALSE(game->saveGame(autosave));
        // A manual name contains the time of the save, so only the part in front of it is
        // compared.
        const std::string path = saves().string() + (autosave ? "/autosave.save" : "/save-");
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].rfind("Save failed: cannot write " + path, 0), 0u) << log.lines[0];
        // A failed autosave stays in the log, as the player did not ask for it.
        EXPECT_EQ(game->toastText, autosave ? "" : "Could not save the game");
        if (!autosave) {
            EXPECT_EQ(game->toastColour, kFailRed);
        }
        // A failed attempt does not count as a save: the tick of the last one stays where it was.
        EXPECT_EQ(game->lastSaveTick, 0u);
    }
    fs::remove(saves());
}

// ---------------------------------------------------------------------------
// The saves list
// ---------------------------------------------------------------------------

TEST_F(SavedGames, TheListTakesReadableDotSaveFilesOnly) {
    // 905 ticks are 30.17 seconds and are listed as 30: the play time is rounded down to whole
    // seconds. This save also names a map, to see its id carried into the row.
    const std::string alpha = write("alpha.save", saveText({.meta = {{"title", "Alpha"},
                                                                     {"when", "2026-12-01 10:00"},
                                                                     {"kind", "auto"}},
                                                            .endTick = 905,
                                                            .map = rules().mapOrder.front()->id}));
    // An empty title is treated like a missing one: the row is named after the file without its
    // ending. The next save has no title at all and gives the same result.
    const std::string untitled = write("untitled.save", saveText({.meta = {{"when", "2026-11-30 08:00"},
                                                                           {"title", ""},
                                                                           {"kind", "manual"}}}));
    const std::string bare = write("bare.save", saveText({.meta = {{"when", "2026-11-29 08:00"}}}));
    // The ending is compared with its case, so this readable save is passed over.
    write("capitals.SAVE", saveText({.meta = {{"title", "Capitals"}}}));
    write("broken.save", "Quillmoor-Replay 1\nnonsense here\n");
    write("empty.save", "");
    write("other.replay", saveText({.meta = {{"title", "Other"}}}));
    // A folder that happens to end in ".save" is neither listed as a save nor searched for saves
    // inside it.
    write("folder.save/inner.save", saveText({.meta = {{"title", "Inner"}}}));

    Game game;
    game.listSavedGames();
    // Eight files are written and three are listed. The unreadable ones are left out without
    // spoiling the rest of the list.
    ASSERT_EQ(game.savedGames.size(), 3u);
    EXPECT_EQ(game.selectedSave, 0);
    const SavedGameEntry& first = game.savedGames[0];
    EXPECT_EQ(first.path, alpha);
    EXPECT_EQ(first.title, "Alpha");
    EXPECT_EQ(first.when, "2026-12-01 10:00");
    EXPECT_EQ(first.map, rules().mapOrder.front()->id);
    EXPECT_EQ(first.seconds, 30);
    EXPECT_TRUE(first.autosave);
    EXPECT_FALSE(first.otherVersion);
    const SavedGameEntry& second = game.savedGames[1];
    EXPECT_EQ(second.path, untitled);
    EXPECT_EQ(second.title, "untitled");
    EXPECT_EQ(second.map, "");
    EXPECT_EQ(second.seconds, 10);
    EXPECT_FALSE(second.autosave);
    EXPECT_EQ(game.savedGames[2].path, bare);
    EXPECT_EQ(game.savedGames[2].title, "bare");
}

TEST_F(SavedGames, AnEmptyFolderGivesNoRowAndNoSelection) {
    Game game;
    SavedGameEntry stale;
    stale.path = "stale";
    // A row and a choice from an earlier listing; both must be gone afterwards, since a listing
    // replaces the list and does not add to it.
    game.savedGames.push_back(stale);
    game.selectedSave = 0;
    game.listSavedGames();
    EXPECT_TRUE(game.savedGames.empty());
    EXPECT_EQ(game.selectedSave, -1);
    // The folder has to be there after a listing even though no save was written, so that later
    // code can rely on it.
    EXPECT_TRUE(fs::is_directory(saves()));
}

TEST_F(SavedGames, NewestFirstAndEqualTimesInTheFoldersOrder) {
    // Four saves share one time, and they are spread out among the others so that an unstable sort
    // would have the chance to mix them up. The empty time is older than any other.
    const char* const whens[] = {"2026-12-01 10:00", "2026-12-02 09:00", "2026-12-01 10:00", "2025-01-01 00:00",
                                 "2026-12-01 10:00", "", "2026-12-01 10:00"};
    std::map<std::string, std::string> whenOf;
    for (size_t i = 0; i < std::size(whens); ++i) {
        // 7919 leaves 2 when divided by 13, so the numbers are 0, 2, 4, 6, 8, 10 and 12: all
        // different, and as text "s10" and "s12" come before "s2". The order of the names is
        // therefore not the order of writing.
        const std::string path = write("s" + std::to_string(i * 7919 % 13) + ".save",
                                       saveText({.meta = {{"when", whens[i]}}}));
        whenOf[path] = whens[i];
    }
    // The folder's own order, read back, sorted by time with ties kept in it.
    std::vector<std::string> expected;
    for (const fs::directory_entry& entry : fs::directory_iterator(saves())) expected.push_back(entry.path().string());
    // The times are compared as text. That works because they run from year to minute with fixed
    // widths, and an empty text is smaller than all of them, which puts it last.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const std::string& a, const std::string& b) { return whenOf[a] > whenOf[b]; });

    Game game;
    game.listSavedGames();
    std::vector<std::string> listed;
    for (const SavedGameEntry& row : game.savedGames) listed.push_back(row.path);
    EXPECT_EQ(listed, expected);
    ASSERT_EQ(game.savedGames.size(), std::size(whens));
    EXPECT_EQ(game.savedGames.front().when, "2026-12-02 09:00");
    EXPECT_EQ(game.savedGames.back().when, "");
}

TEST_F(SavedGames, AnotherBuildOrOtherDataIsMarked) {
    struct Case {
        const char* name;
        std::string version;
        uint64_t    dataHash;  // 0: the present data's
        bool        other;
    };
    // A save is marked when either its build or its data differs, and a save that names no build
    // is marked too. Flipping one bit of the fingerprint is certain to give a different value.
    const Case cases[] = {
        {"this build", kBuildLabel, 0, false},
        {"another build", "0.21b", 0, true},
        {"no build", "", 0, true},
        {"other data", kBuildLabel, rules().dataFingerprint ^ 1u, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(saves());
        write("one.save", saveText({.version = c.version, .dataHash = c.dataHash}));
        Game game;
        game.listSavedGames();
        ASSERT_EQ(game.savedGames.size(), 1u) << c.name;
        EXPECT_EQ(game.savedGames[0].otherVersion, c.other) << c.name;
    }
}

TEST_F(SavedGames, AFileOf300MiBIsNotListed) {
    const std::string big = write("big.save", saveText({.meta = {{"title", "Big"}}}));
    write("small.save", saveText({.meta = {{"title", "Small"}}}));
    const int fd = ::open(big.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Lengthens the file to 300 MiB, 314572800 bytes, without writing that much; the added part
    // reads as zeros. The record at its start is unchanged, so it is the size that the loader
    // objects to.
    ASSERT_EQ(::ftruncate(fd, off_t(300) << 20), 0);
    ::close(fd);

    MatchRecord record;
    std::string error;
    // A direct load names the size as the reason, while the listing below merely skips the file
    // and still shows the small one.
    EXPECT_FALSE(record.load(rules(), big, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    Game game;
    game.listSavedGames();
    ASSERT_EQ(game.savedGames.size(), 1u);
    EXPECT_EQ(game.savedGames[0].title, "Small");
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

TEST_F(SavedGames, ASaveThatCannotBeCaughtUpToIsRefusedAndLoadsNothing) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // "" : the reader's own
    };
    const std::string most = std::to_string(kMostSaveTicks);
    // The end tick decides how long a catch-up runs, so it is checked before anything is loaded.
    // The longest save is 2592000 ticks, a day at 30 to the second, and one tick more is refused.
    // UINT64_MAX checks that the comparison does not overflow. In the fourth case the command at
    // tick 10 fits before the end at 50, but the one at 120 does not.
    const Case cases[] = {
        {"cut short: no end line", saveText({.endTick = 0}), "the save ends at tick 0"},
        {"past a day", saveText({.endTick = kMostSaveTicks + 1}),
         "the save ends at tick 2592001, past the longest save (" + most + ")"},
        {"endless", saveText({.endTick = UINT64_MAX}),
         "the save ends at tick 18446744073709551615, past the longest save (" + most + ")"},
        {"before its last command", saveText({.endTick = 50, .commandTicks = {10, 120}}),
         "the save ends at tick 50, before its last command (tick 120)"},
        {"broken text", "Quillmoor-Replay 1\nnonsense here\n", ""},
    };
    for (const Case& c : cases) {
        // Without a match on screen the refusal goes to the main menu and its backdrop battle: once.
        for (const bool matchOnScreen : {true, false}) {
            // Compares addresses to recognise the first case, so the longer way through the main
            // menu is taken for that one only.
            if (!matchOnScreen && &c != &cases[0]) continue;
            const std::string path = write("refused.save", c.text);
            Game game;
            MatchWorld* before = nullptr;
            if (matchOnScreen) {
                game.world = std::make_unique<MatchWorld>(rules());
                ASSERT_TRUE(stageMatchWorld(*game.world, tinySpec()));
                // Kept only to compare addresses later: a refused load must leave the very same
                // world in place, not a newly built equal one.
                before = game.world.get();
            }
            game.screen = 4;
            test::LogLines log("Load failed: ");
            EXPECT_FALSE(game.loadSave(path)) << c.name;
            ASSERT_EQ(log.lines.size(), 1u) << c.name;
            // For broken text the wording is left to the reader, so only the number of lines and
            // their beginning are checked.
            if (!c.message.empty()) {
                EXPECT_EQ(log.lines[0], "Load failed: " + c.message) << c.name;
            }
            EXPECT_EQ(game.toastText, "Could not read that save") << c.name;
            EXPECT_EQ(game.toastColour, kFailRed) << c.name;
            // With a match on screen the player stays on screen 4. Without one there is nothing to
            // return to, so the game goes to screen 1 and starts a battle behind it.
            EXPECT_EQ(game.screen, matchOnScreen ? 4 : 1) << c.name;
            if (matchOnScreen) {
                EXPECT_EQ(game.world.get(), before) << c.name;
            } else {
                EXPECT_TRUE(game.menuBackdrop && game.world != nullptr) << c.name;
            }
            EXPECT_FALSE(game.loadingSave) << c.name;
            // The record read from the refused file must not linger in the game, or it could be
            // taken for the save being played.
            EXPECT_EQ(game.saveRecord.endTick, 0u) << c.name;
            EXPECT_TRUE(game.saveRecord.meta.empty()) << c.name;
        }
    }
    Game game;
    test::LogLines log("Load failed: ");
    const std::string missing = (saves() / "missing.save").string();
    EXPECT_FALSE(game.loadSave(missing));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Load failed: cannot open " + missing});
}

TEST_F(SavedGames, TheCatchUpComparesTheSavedDigest) {
    // The digest of the tiny match after 45 ticks, as a save of it would hold.
    const uint64_t saved = stateDigest(*tinyMatch(45)->world);
    const std::string warning = "This save is from another version: the game may have played out differently";
    struct Case {
        const char* name;
        uint64_t    digest;
        const char* verdict;
        std::string toast;
    };
    // A digest of 0 means that none was saved; there is nothing to compare, and the load counts as
    // the same state. A different digest is no refusal: the match is loaded all the same and the
    // player is warned.
    const Case cases[] = {
        {"no digest", 0, "same state as saved", ""},
        {"the same digest", saved, "same state as saved", ""},
        {"another digest", saved ^ 1u, "DIFFERENT state from the save (another build)", warning},
    };
    for (const Case& c : cases) {
        std::string text = saveText({.meta = {{"title", "Tiny"}, {"camera", "40.0 60.0 80.0 0.2500"}},
                                     .endTick = 45});
        MatchRecord record;
        std::string error;
        // saveText() has no field for the digest, so the text is parsed, the digest set and the
        // record written out again.
        ASSERT_TRUE(record.parse(rules(), text, error)) << error;
        record.endDigest = c.digest;
        const std::string path = write("tiny.save", record.toText());

        Game game;
        // This and the next two settings are leftovers that a load has to clear. Each is set to
        // something other than its expected value, so that the checks below show a change.
        game.screen = 9;
        game.replayPlayback = true;
        game.options.mission = "NotThisOne";
        test::LogLines log("Loaded a save");
        ASSERT_TRUE(game.loadSave(path)) << c.name;
        // 45 ticks are 1.5 seconds, or 0.025 minutes, which is printed as 0.0.
        EXPECT_EQ(log.lines, std::vector<std::string>{std::string("Loaded a save at 0.0 min: ") + c.verdict})
            << c.name;
        EXPECT_EQ(game.toastText, c.toast) << c.name;
        if (!c.toast.empty()) {
            EXPECT_EQ(game.toastColour, glm::vec3(0.95f, 0.8f, 0.4f));
            EXPECT_FLOAT_EQ(game.toastSeconds, 6.0f);
        }
        ASSERT_NE(game.world, nullptr);
        EXPECT_EQ(game.world->tickCount, 45u) << c.name;
        // True in all three cases, the warned one included: the match is played again from its
        // set-up and reaches the same state, and only the number stored in the file was altered.
        EXPECT_EQ(stateDigest(*game.world), saved) << c.name;
        // The loaded tick counts as already saved, although saveGame() was not called.
        EXPECT_EQ(game.lastSaveTick, 45u) << c.name;
        EXPECT_FALSE(game.loadingSave) << c.name;
        EXPECT_FALSE(game.replayPlayback) << c.name;
        EXPECT_EQ(game.screen, 0) << c.name;
        EXPECT_EQ(game.options.mission, "") << c.name;
        EXPECT_EQ(game.saveRecord.metaValue("title"), "Tiny") << c.name;
        // The continued match is recorded afresh, from the save's set-up.
        EXPECT_EQ(game.world->recorder, &game.recording) << c.name;
        EXPECT_EQ(game.recording.spec, tinySpec()) << c.name;
        // The camera comes from the save's "camera" pair: focus 40 and 60, distance 80, yaw 0.25.
        EXPECT_FLOAT_EQ(game.camera.distance, 80.0f) << c.name;
        EXPECT_FLOAT_EQ(game.camera.yaw, 0.25f) << c.name;
        EXPECT_EQ(game.camera.focus, glm::vec2(40.0f, 60.0f)) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Medals
// ---------------------------------------------------------------------------

TEST_F(SavedGames, AWonMissionKeepsItsBestMedal) {
    using OS = ObjectiveState;
    // Medals are ordered numbers: 1 for a mission won without one, 2 bronze, 3 silver, 4 gold. A
    // better result can thus be found by comparing, and 0 stands for no entry at all.
    struct Case {
        const char*              name;
        std::vector<std::string> objectives;
        std::vector<OS>          states;
        int32_t                  stored;  // 0: none stored
        int32_t                  kept;    // 0: none
        bool                     saved;   // the settings were written
        // Does nothing unless a case replaces it, so the winning cases need no function of their
        // own.
        std::function<void(Game&, MissionDef&)> set = [](Game&, MissionDef&) {};
    };
    // The best objective that is Done decides, looked for by the ids "Gold", "Silver" and
    // "Bronze". In the first case gold is only Shown and silver is Done, which gives 3. Nothing is
    // written if the stored medal is already as good, as with the stored 4 against bronze. The
    // cases from "lost" on would all earn gold if they counted.
    const Case cases[] = {
        {"gold not done, silver done", {"Main", "Gold", "Silver"}, {OS::Done, OS::Shown, OS::Done}, 0, 3, true},
        {"no medal objectives", {"Main"}, {OS::Done}, 0, 1, true},
        {"a stored gold is never lowered", {"Main", "Bronze"}, {OS::Done, OS::Done}, 4, 4, false},
        {"gold done", {"Gold", "Silver"}, {OS::Done, OS::Done}, 2, 4, true},
        {"bronze done", {"Bronze"}, {OS::Done}, 1, 2, true},
        {"a failed gold is no gold", {"Gold"}, {OS::Failed}, 0, 1, true},
        {"only the first gold counts", {"Gold", "Gold"}, {OS::Shown, OS::Done}, 0, 1, true},
        {"lost", {"Gold"}, {OS::Done}, 0, 0, false, [](Game& g, MissionDef&) {
             g.world->missionRuntime.outcome = 2;
         }},
        {"survival waves", {"Gold"}, {OS::Done}, 0, 0, false, [](Game&, MissionDef& m) { m.waves.player = 1; }},
        {"a replay", {"Gold"}, {OS::Done}, 0, 0, false, [](Game& g, MissionDef&) { g.replayPlayback = true; }},
        {"watching", {"Gold"}, {OS::Done}, 0, 0, false, [](Game& g, MissionDef&) { g.spectating = true; }},
        {"a screenshot run", {"Gold"}, {OS::Done}, 0, 0, false, [](Game& g, MissionDef&) {
             g.options.screenshotPath = "shot.png";
         }},
    };
    const fs::path settingsFile = prefs.path() / "prefs" / "settings.ini";
    for (const Case& c : cases) {
        std::error_code gone;
        // Removed before each case, so that finding the file afterwards means this call of
        // awardMedal() wrote it.
        fs::remove(settingsFile, gone);
        // Declared before the game, which holds only a plain pointer to it, so that it is
        // destroyed after the game.
        MissionDef mission;
        mission.id = "Crossing";
        // The states set below belong to the objectives by position, so both lists of a case need
        // the same length and order.
        for (const std::string& id : c.objectives) mission.objectives.push_back({.id = id, .text = id});
        Game game;
        game.world = std::make_unique<MatchWorld>(rules());
        game.world->missionRuntime.mission = &mission;
        // 1 is a won mission; the "lost" case changes it to 2.
        game.world->missionRuntime.outcome = 1;
        game.world->missionRuntime.objectiveStates = c.states;
        if (c.stored > 0) game.settings.medals["Crossing"] = c.stored;
        // The medal of another mission, to see that an award touches its own entry only.
        game.settings.medals["Other"] = 2;
        c.set(game, mission);
        game.awardMedal();
        // The absence is checked with count(), because reading through [] would itself create an
        // entry of 0.
        if (c.kept > 0)
            EXPECT_EQ(game.settings.medals["Crossing"], c.kept) << c.name;
        else
            EXPECT_EQ(game.settings.medals.count("Crossing"), 0u) << c.name;
        EXPECT_EQ(game.settings.medals["Other"], 2) << c.name;
        EXPECT_EQ(fs::exists(settingsFile), c.saved) << c.name;
        if (c.saved) {
            // Reads the settings back from the file, so the medal is shown to have been stored and
            // not only held in memory.
            EXPECT_TRUE(game.loadSettings());
            EXPECT_EQ(game.settings.medals["Crossing"], c.kept) << c.name;
        }
        game.world->missionRuntime.mission = nullptr;
        game.options.screenshotPath.clear();
    }
}

// ---------------------------------------------------------------------------
// The match's end
// ---------------------------------------------------------------------------

TEST_F(SavedGames, EndingAnUndecidedMatchLeavesTheAutosave) {
    struct Case {
        const char* name;
        int32_t     winnerGroup;
        bool        autosave;
    };
    // A winner of 0 is a decided match: only -1 leaves an autosave behind.
    const Case cases[] = {{"undecided", -1, true}, {"decided", 0, false}};
    for (const Case& c : cases) {
        fs::remove_all(saves());
        std::unique_ptr<Game> game = tinyMatch(60);
        game->winnerGroup = c.winnerGroup;
        game->endMatch(false);
        const std::vector<std::string> names = fileNames(saves());
        EXPECT_EQ(names, c.autosave ? std::vector<std::string>{"autosave.save"} : std::vector<std::string>{})
            << c.name;
        // The replay is kept in both cases; it does not depend on whether the match was decided.
        EXPECT_TRUE(fs::exists(lastReplayPath())) << c.name;
        // Removed so that the next case cannot pass on the replay of this one.
        fs::remove(lastReplayPath());
        if (!c.autosave) continue;
        MatchRecord read;
        std::string error;
        ASSERT_TRUE(read.load(rules(), (saves() / "autosave.save").string(), error)) << error;
        // The autosave is closed at the tick at which the match was left, so continuing it loses
        // nothing.
        EXPECT_EQ(read.endTick, 60u);
        EXPECT_EQ(read.metaValue("kind"), "auto");
    }
}

// ---------------------------------------------------------------------------
// A long catch-up
// ---------------------------------------------------------------------------

class SavedGamesCatchUp : public SavedGames {};

TEST_F(SavedGamesCatchUp, HalfAnHourIsCaughtUpReportingItsMinutes) {
    // 54000 ticks / 30 per second / 60 = 30 minutes.
    const std::string path = write("long.save", saveText({.meta = {{"title", "Long"}}, .endTick = 54000}));
    Game game;
    std::vector<std::pair<float, std::string>> reports;
    game.loadingProbe = [&](float fraction, const std::string& caption) {
        // The probe is called for other stages of loading too; only the captions of the catch-up
        // are kept.
        if (caption.rfind("Catching up", 0) == 0) reports.emplace_back(fraction, caption);
    };
    test::LogLines log("Loaded a save");
    ASSERT_TRUE(game.loadSave(path));
    ASSERT_NE(game.world, nullptr);
    EXPECT_EQ(game.world->tickCount, 54000u);
    EXPECT_EQ(game.lastSaveTick, 54000u);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Loaded a save at 30.0 min: same state as saved"});

    // Reported every tenth of a second of wall time: how many depends on the
    // machine, but half an hour of play takes longer than one report.
    ASSERT_FALSE(reports.empty());
    double lastDone = 0.0;
    // The catch-up owns the part of the loading bar from 0.05 to 0.55. Starting at the lower end
    // makes the first report obey the same rule as the rest: never backwards, never past the end.
    float  lastFraction = 0.05f;
    for (const auto& [fraction, caption] : reports) {
        double done = -1.0, of = -1.0;
        ASSERT_EQ(std::sscanf(caption.c_str(), "Catching up: %lf of %lf minutes", &done, &of), 2) << caption;
        EXPECT_EQ(of, 30.0) << caption;
        EXPECT_TRUE(done >= lastDone && done <= 30.0) << caption;
        char expected[64];
        std::snprintf(expected, sizeof expected, "Catching up: %.0f of 30 minutes", done);
        // The caption is built again from the number read out of it. sscanf would also accept
        // decimals or extra text behind the word, and this comparison does not.
        EXPECT_EQ(caption, expected);
        EXPECT_TRUE(fraction >= lastFraction && fraction <= 0.55f) << fraction;
        lastDone = done;
        lastFraction = fraction;
    }
}

}  // namespace
}  // namespace bkn::saved_games_test
