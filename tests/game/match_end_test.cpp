// What a match leaves behind when it ends: when the replay is kept, when a
// summary goes to the uploader, the outcome it names, the installation id it
// carries and the log lines, all in a preference folder of the test's own.

#include "game/game.h"

#include "data/rules.h"
#include "frontend/pref_paths.h"
#include "frontend/user_settings.h"
#include "log_lines.h"
#include "multiplayer_stand_in.h"
#include "sim/state_digest.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bkn {
namespace {

namespace fs = std::filesystem;

const char* const kMatchEndQueued = "Match summary queued for upload";

// The summary texts in the outbox, oldest first.
std::vector<std::string> outboxSummaries(const fs::path& outbox) {
    std::vector<fs::path> files;
    if (fs::exists(outbox))
        for (const fs::directory_entry& entry : fs::directory_iterator(outbox))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const fs::path& file : files) texts.push_back(test::fileBytes(file.string()));
    return texts;
}

// A two-seat match of one minute that records its commands, with sharing on,
// the notice seen, the statistics active, an installation id and an uploader
// that keeps everything in an outbox of its own (sending is off).
struct MatchEndGame {
    test::TempDir  outboxDir;
    test::ScopedEnv nowhere{"BKN_MATCH_URL", "none"};
    Rules          data;
    Game           game;

    MatchEndGame() {
        game.world = std::make_unique<MatchWorld>(data);
        game.world->tickCount = 1800;
        game.world->recorder = &game.recording;
        game.recording.version = "0.22a";
        game.stats.active = true;
        game.settings.shareMatches = true;
        game.settings.shareNoticeSeen = true;
        game.settings.installationId = "0123456789abcdef";
        game.uploader.start((outboxDir.path() / "outbox").string(), "0.22a");
    }
    fs::path outbox() const { return outboxDir.path() / "outbox"; }
    std::vector<std::string> queued() const { return outboxSummaries(outbox()); }
    // The summaries' headers, read back.
    std::vector<nlohmann::json> headers() const {
        std::vector<nlohmann::json> read;
        for (const std::string& text : queued()) read.push_back(nlohmann::json::parse(text));
        return read;
    }
};

class MatchEnd : public ::testing::Test {
protected:
    void SetUp() override {
        setPrefFolder((prefs.path() / "prefs").string());
        fs::create_directories(prefs.path() / "prefs");
    }
    void TearDown() override { setPrefFolder(""); }

    static std::string replaySavedLine() { return "Replay saved: " + lastReplayPath(); }

    // The names of the files in the preference folder.
    std::vector<std::string> prefFiles() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(prefs.path() / "prefs"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    test::TempDir prefs;
};

// ---------------------------------------------------------------------------
// When a summary is queued
// ---------------------------------------------------------------------------

TEST_F(MatchEnd, SummaryOnlyForSharedMatchesOfAMinuteAndTheStatisticsAlwaysStop) {
    struct Case {
        const char* name;
        void (*set)(MatchEndGame&);
        bool summary;  // a header was written and the outbox took the file
    };
    const Case cases[] = {
        {"everything allows it", [](MatchEndGame&) {}, true},
        {"left after 59 seconds", [](MatchEndGame& m) { m.game.world->tickCount = 1799; }, false},
        {"sharing off", [](MatchEndGame& m) { m.game.settings.shareMatches = false; }, false},
        {"notice unseen", [](MatchEndGame& m) { m.game.settings.shareNoticeSeen = false; }, false},
        {"statistics inactive", [](MatchEndGame& m) { m.game.stats.active = false; }, false},
    };
    for (const Case& c : cases) {
        MatchEndGame m;
        c.set(m);
        test::LogLines log("");
        m.game.saveLastReplay();
        // The replay is kept whatever becomes of the summary.
        std::vector<std::string> expected = {replaySavedLine()};
        if (c.summary) expected.push_back(kMatchEndQueued);
        EXPECT_EQ(log.lines, expected) << c.name;
        EXPECT_EQ(m.queued().size(), c.summary ? 1u : 0u) << c.name;
        EXPECT_FALSE(m.game.stats.active) << c.name;
        EXPECT_EQ(m.game.world->recorder, nullptr) << c.name;
    }
}

TEST_F(MatchEnd, AStoppedUploaderRefusesSilentlyAndTheStatisticsStillStop) {
    MatchEndGame m;
    m.game.uploader.shutdown();
    test::LogLines log("");
    m.game.queueMatchSummary();
    EXPECT_TRUE(m.queued().empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(m.game.stats.active);
}

TEST_F(MatchEnd, HeaderCarriesTheMatchAndTheOutcomeOfTheLocalPlayer) {
    // Four seats: 0 and 2 on one team (group 0), 1 and 3 alone (groups 1 and 3).
    struct Case {
        const char* name;
        int32_t     localSeat;
        int32_t     winnerGroup;
        bool        matchOver;
        bool        multiplayer;
        const char* outcome;
    };
    const Case cases[] = {
        {"own group won", 0, 0, true, false, "won"},
        {"ally's seat, own group won", 2, 0, true, false, "won"},
        {"another group won", 0, 1, true, false, "lost"},
        {"won by the group of an ally's enemy", 2, 3, true, true, "lost"},
        {"the team-mate's group is not the seat number", 3, 0, true, false, "lost"},
        {"left a running match", 0, -1, false, true, "left"},
        {"end screen without a winner", 1, -1, true, false, "lost"},
    };
    for (const Case& c : cases) {
        MatchEndGame m;
        MatchWorld& world = *m.game.world;
        world.playerCount = 4;
        world.seats[0].team = 1;
        world.seats[2].team = 1;
        world.updateAlliances();
        m.game.localSeat = c.localSeat;
        m.game.winnerGroup = c.winnerGroup;
        m.game.matchOver = c.matchOver;
        if (c.multiplayer) m.game.session = test::idleSession();
        EXPECT_STREQ(m.game.matchOutcome(), c.outcome) << c.name;
        m.game.queueMatchSummary();
        const std::vector<nlohmann::json> headers = m.headers();
        ASSERT_EQ(headers.size(), 1u) << c.name;
        const nlohmann::json& header = headers[0];
        EXPECT_EQ(header["installId"], "0123456789abcdef") << c.name;
        EXPECT_EQ(header["version"], "0.22a") << c.name;
        EXPECT_EQ(header["localSeat"], c.localSeat) << c.name;
        EXPECT_EQ(header["multiplayer"], c.multiplayer) << c.name;
        EXPECT_EQ(header["winnerGroup"], c.winnerGroup) << c.name;
        EXPECT_EQ(header["outcome"], c.outcome) << c.name;
        EXPECT_EQ(header["replay"], m.game.recording.toText()) << c.name;
    }
}

TEST_F(MatchEnd, OutcomeOfASeatOutsideTheTableIsNeverAWin) {
    MatchEndGame m;
    m.game.winnerGroup = 0;
    for (const int32_t seat : {-1, 8}) {
        m.game.localSeat = seat;
        EXPECT_STREQ(m.game.matchOutcome(), "lost") << seat;
    }
}

// ---------------------------------------------------------------------------
// The replay: once per match, and only of a match that ran
// ---------------------------------------------------------------------------

TEST_F(MatchEnd, ASecondSaveOfTheSameMatchDoesNothing) {
    MatchEndGame m;
    m.game.world->tickCount = 2400;
    test::LogLines log("");
    m.game.saveLastReplay();
    m.game.saveLastReplay();
    EXPECT_EQ(log.lines, (std::vector<std::string>{replaySavedLine(), kMatchEndQueued}));
    EXPECT_EQ(m.queued().size(), 1u);
    EXPECT_EQ(m.game.world->recorder, nullptr);
    // The record keeps where the match ended.
    EXPECT_EQ(m.game.recording.endTick, 2400u);
    EXPECT_EQ(m.game.recording.endDigest, stateDigest(*m.game.world));
    EXPECT_NE(m.game.recording.endDigest, 0u);
}

TEST_F(MatchEnd, NothingIsKeptOfPictureRunsUnrecordedOrUnstartedMatches) {
    struct Case {
        const char* name;
        void (*set)(MatchEndGame&);
    };
    const Case cases[] = {
        {"picture run", [](MatchEndGame& m) { m.game.options.screenshotPath = "shot.png"; }},
        {"tick 0", [](MatchEndGame& m) { m.game.world->tickCount = 0; }},
        {"no recorder", [](MatchEndGame& m) { m.game.world->recorder = nullptr; }},
        {"no world", [](MatchEndGame& m) { m.game.world.reset(); }},
    };
    for (const Case& c : cases) {
        MatchEndGame m;
        c.set(m);
        test::LogLines log("");
        m.game.saveLastReplay();
        EXPECT_TRUE(log.lines.empty()) << c.name;
        EXPECT_TRUE(m.queued().empty()) << c.name;
        EXPECT_TRUE(m.game.stats.active) << c.name;  // not even the statistics are touched
        EXPECT_EQ(m.game.recording.endTick, 0u) << c.name;
    }
    EXPECT_TRUE(prefFiles().empty());
}

TEST_F(MatchEnd, EndingTheMatchKeepsItsReplayOnceAndAShutdownWithoutRecordDoesNothing) {
    {
        test::LogLines log("");
        {
            MatchEndGame m;
            m.game.endMatch(false);  // back to the menu
            EXPECT_EQ(m.game.world->recorder, nullptr);
            EXPECT_EQ(m.queued().size(), 1u);
        }  // the destructor's shutdown finds nothing more to keep
        // The uploader's start line aside; a seat that owns nothing is defeated: no
        // autosave of the decided match.
        std::erase_if(log.lines, [](const std::string& line) { return line.rfind("Uploads to ", 0) == 0; });
        EXPECT_EQ(log.lines, (std::vector<std::string>{replaySavedLine(), kMatchEndQueued}));
        EXPECT_EQ(prefFiles(), std::vector<std::string>{"last.replay"});
        fs::remove(lastReplayPath());
    }
    {
        MatchEndGame m;
        test::LogLines log("");
        m.game.world->recorder = nullptr;
        m.game.endMatch(true);
        EXPECT_TRUE(log.lines.empty());
        EXPECT_TRUE(m.queued().empty());
        EXPECT_TRUE(m.game.stats.active);
    }
    EXPECT_TRUE(prefFiles().empty());  // no replay file, no settings
}

// ---------------------------------------------------------------------------
// The installation id
// ---------------------------------------------------------------------------

TEST_F(MatchEnd, AnEmptyInstallIdIsMadeOnceSavedAndReused) {
    const fs::path settingsFile = prefs.path() / "prefs" / "settings.ini";
    MatchEndGame first;
    first.game.settings.installationId.clear();
    first.game.queueMatchSummary();
    ASSERT_EQ(first.headers().size(), 1u);
    const std::string made = first.headers()[0]["installId"];
    ASSERT_EQ(made.size(), 16u);
    EXPECT_EQ(made.find_first_not_of("0123456789abcdef"), std::string::npos) << made;
    EXPECT_EQ(first.game.settings.installationId, made);
    EXPECT_NE(test::fileBytes(settingsFile.string()).find("InstallId = " + made + "\n"), std::string::npos);
    EXPECT_EQ(prefFiles(), std::vector<std::string>{"settings.ini"});

    // A later run reads it from the settings.
    MatchEndGame later;
    later.game.settings.installationId.clear();
    ASSERT_TRUE(later.game.loadSettings());
    later.game.queueMatchSummary();
    ASSERT_EQ(later.headers().size(), 1u);
    EXPECT_EQ(later.headers()[0]["installId"], made);

    // The next match of the same run reuses it and saves nothing.
    fs::remove(settingsFile);
    first.game.stats.active = true;
    first.game.queueMatchSummary();
    ASSERT_EQ(first.headers().size(), 2u);
    EXPECT_EQ(first.headers()[1]["installId"], made);
    EXPECT_FALSE(fs::exists(settingsFile));
}

}  // namespace
}  // namespace bkn
