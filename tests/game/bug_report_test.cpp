// The bug report's text helpers (the input filter, the e-mail check, Base64
// and the wrap), what opening it gathers (replay, crash report, their limits)
// and the rows that shows, and the JSON's keys in order.

#include "game/bug_report.h"

#include "bug_report_game.h"
#include "game/log_ring.h"
#include "log_lines.h"
#include "multiplayer_stand_in.h"

#include <SDL3/SDL_platform.h>

namespace bkn::bug_report_test {

using test::BugReportGame;
using test::DrawnFrame;
using Json = test::ReportJson;
using test::keysOf;
namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Text helpers
//-----------------------------------------------------------------------------

TEST(BugReportText, AppendFilteredKeepsPrintableBytesUpToTheLimit) {
    // The limit counts the whole field, start included: "abc" with a limit of 5 has room for two
    // more bytes, so "defgh" gives "abcde".
    struct Case {
        std::string start;
        std::string text;
        size_t      limit;
        bool        keepLineFeeds;
        std::string expected;
    };
    // A character beyond ASCII costs one "?" however long it is, because its lead byte gives the
    // "?" and its continuation bytes (0x80 to 0xBF) give nothing. The literal "\x7F" "d" is in two
    // parts because a hex escape would take the "d" as another digit, and the NUL case passes its
    // length because a plain literal would end at the NUL.
    const Case cases[] = {
        {"", "Hello, world! ~{}", 100, false, "Hello, world! ~{}"},
        {"", "a\nb", 100, true, "a\nb"},
        {"", "a\nb", 100, false, "ab"},
        {"", "caf\xC3\xA9", 100, false, "caf?"},                 // two-byte character: one "?"
        {"", "\xE2\x82\xAC!", 100, false, "?!"},                  // three bytes: one "?"
        {"", "\xF0\x9F\x98\x80", 100, false, "?"},                // four bytes: one "?"
        {"", "a\tb\rc\x01\x1F\x7F" "d", 100, true, "abcd"},      // control bytes and DEL dropped
        {"", "\x80\xBF", 100, false, ""},                         // stray continuation bytes dropped
        {"abc", "defgh", 5, false, "abcde"},                      // stops at the limit
        {"abcde", "f", 5, false, "abcde"},                        // already full
        {"abcdef", "g", 5, false, "abcdef"},                      // over it: nothing, nothing cut
        {"abcd", "\xC3\xA9\xC3\xA9", 5, false, "abcd?"},          // one "?" fills the last byte
        {"", std::string("a\0b", 3), 100, false, "ab"},           // a NUL is a control byte
    };
    for (const Case& c : cases) {
        // appendFiltered changes its first argument in place, so each case works on a copy of its
        // start text.
        std::string field = c.start;
        appendFiltered(field, c.text, c.limit, c.keepLineFeeds);
        EXPECT_EQ(field, c.expected) << c.text;
    }
}

TEST(BugReportText, ContactPlausibility) {
    struct Case {
        const char* contact;
        bool        plausible;
    };
    const Case cases[] = {
        {"", true},
        {"a@b.cd", true},
        {"player@example.org", true},
        {"first.last@mail.example.com", true},
        {"@example.org", false},       // begins with "@"
        {"player@.org", false},        // the "." right after the "@"
        {"player@org", false},         // no "." at all after it
        {"player.name@org", false},    // the only "." before the "@"
        {"player@example.org.", false},  // ends in "."
        {"player @example.org", false},  // a space
        {"player@example.org ", false},
        {"player", false},             // no "@"
        {"a@b@c.d", true},             // the first "@" counts
        {"a@bc.", false},
    };
    for (const Case& c : cases) EXPECT_EQ(contactPlausible(c.contact), c.plausible) << c.contact;
}

TEST(BugReportText, Base64OfNoneToThreeBytesAndMore) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    // The cases cover both paddings and both symbols of the standard alphabet. "M" is 0x4D, bits
    // 010011 01, filled up with zeros to 19 and 16, "T" and "Q", then "==". FB EF BE splits into
    // four groups of 111110, 62 each, hence "++++". The zero bytes are given with a length, since
    // a literal alone would make an empty string.
    const Case cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {std::string("\0", 1), "AA=="},
        {std::string("\0\0", 2), "AAA="},
        {std::string("\0\0\0", 3), "AAAA"},
        {"\xFF", "/w=="},
        {"\xFF\xFE", "//4="},
        {"\xFB\xEF\xBE", "++++"},
        {"\xFF\xFF\xFF", "////"},
        {"Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"},
    };
    for (const Case& c : cases) EXPECT_EQ(base64Encode(c.bytes), c.expected) << c.expected;
    // A large picture: a multiple of four characters, no line breaks.
    const std::string big(100000, '\x7F');
    // 100000 bytes are 33333 full groups and one byte left over, so 33334 groups of four
    // characters: 133336.
    const std::string text = base64Encode(big);
    EXPECT_EQ(text.size(), (big.size() + 2) / 3 * 4);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

// Every line at most the width, unless it is one byte.
void expectLinesFit(const std::vector<std::string>& lines, float width, float scale, const std::string& label) {
    // One-byte lines are let off because the wrap puts at least one byte on a line even where no
    // letter fits. Empty lines need no check either.
    for (const std::string& line : lines)
        if (line.size() > 1) {
            EXPECT_LE(textWidth(line.c_str(), scale), width) << label << ": " << line;
        }
}

TEST(BugReportText, WrapBreaksAtSpacesLineFeedsAndInsideOverWideWords) {
    constexpr float kScale = 1.9f;
    const float     word = textWidth("word", kScale);
    // The space is measured as what it adds between two words, so the widths below follow the
    // font's own spacing and not a guessed number.
    const float     space = textWidth("word word", kScale) - 2.0f * word;
    // This has to stop the test: if text measured zero, the loop below that lengthens a word until
    // it is wide enough would never end.
    ASSERT_GT(word, 0.0f);
    struct Case {
        std::string              text;
        float                    width;
        std::vector<std::string> expected;
    };
    // Room for two words and the space between them, with half a unit to spare so that rounding
    // can't push the second word out. A third word needs far more than that.
    const float fitsTwo = 2.0f * word + space + 0.5f;
    // A line feed ends a line even when nothing follows it, so "word\n" gives two lines and "\n"
    // gives two empty ones. Empty text still gives one empty line, not an empty list. Spaces only
    // separate words: leading, trailing and repeated ones vanish.
    const Case  cases[] = {
        {"", fitsTwo, {""}},
        {"word", fitsTwo, {"word"}},
        {"word word word", fitsTwo, {"word word", "word"}},
        {"  word   word  ", fitsTwo, {"word word"}},  // spaces are not kept
        {"word\nword", fitsTwo, {"word", "word"}},
        {"word\n\nword", fitsTwo, {"word", "", "word"}},
        {"word\n", fitsTwo, {"word", ""}},
        {"\n", fitsTwo, {"", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(bug_report::wrapText(c.text, c.width, kScale), c.expected) << c.text;

    // A word twice the box's width: two lines or more, none wider than the box,
    // the bytes all kept in order.
    const float       box = 300.0f;
    // The word grows ten letters at a time until it measures more than 600 units, twice the box.
    // It has no space, so the wrap can only cut inside it.
    std::string       twice;
    while (textWidth(twice.c_str(), kScale) <= 2.0f * box) twice += "abcdefghij";
    const std::vector<std::string> twiceLines = bug_report::wrapText(twice, box, kScale);
    EXPECT_GE(twiceLines.size(), 2u);
    expectLinesFit(twiceLines, box, kScale, "twice");
    // Nothing is dropped at a cut inside a word, unlike at a space, so joining the lines must give
    // back the exact input with no byte lost, repeated or added as a hyphen.
    std::string joined;
    for (const std::string& line : twiceLines) joined += line;
    EXPECT_EQ(joined, twice);
    // Each cut keeps the longest prefix that fits: one more byte would not.
    for (size_t i = 0; i + 1 < twiceLines.size(); ++i) {
        // The first byte of the next line is the one the cut left out; putting it back must
        // overflow the box. The last line is not checked, as it ends where the word ends and may
        // be short.
        const std::string longer = twiceLines[i] + twiceLines[i + 1].substr(0, 1);
        EXPECT_GT(textWidth(longer.c_str(), kScale), box) << i;
    }

    // A single word far wider than the box (the whole message limit), after a short word.
    const std::string huge = "Hi " + std::string(kBugMessageLimit - 3, 'W');
    const std::vector<std::string> hugeLines = bug_report::wrapText(huge, box, kScale);
    EXPECT_GT(hugeLines.size(), 10u);
    // The over-wide word starts on a line of its own and does not fill up the room left after
    // "Hi".
    EXPECT_EQ(hugeLines.front(), "Hi");
    expectLinesFit(hugeLines, box, kScale, "huge");
    // A box narrower than one letter: a byte a line.
    const std::vector<std::string> narrow = bug_report::wrapText("abc", 1.0f, kScale);
    EXPECT_EQ(narrow, (std::vector<std::string>{"a", "b", "c"}));
    // A whole message of one word there: a byte a line, every line.
    const std::vector<std::string> bytes = bug_report::wrapText(std::string(kBugMessageLimit, 'W'), 1.0f, kScale);
    EXPECT_EQ(bytes.size(), kBugMessageLimit);
    EXPECT_EQ(bytes.back(), "W");
}

//-----------------------------------------------------------------------------
// Opening: what is gathered, which rows show
//-----------------------------------------------------------------------------

TEST_F(BugReportGame, TogglesShowOnlyWhatThereIs) {
    struct Case {
        const char*              label;
        size_t                   replayBytes;  // last.replay; 0: none
        int                      crashHours;   // the crash report's age; -1: none
        size_t                   crashBytes;
        size_t                   screenshotBytes;
        std::vector<std::string> labels;
        std::vector<std::string> values;
    };
    // The replay limit is inclusive: one byte more and the row is gone. A crash report of 30 hours
    // still has its row but starts at "No", while one of 2 hours starts at "Yes"; an empty one has
    // no row. The screenshot's size is in whole KB, rounded down, so 2047 bytes show as 1 KB.
    const Case cases[] = {
        {"nothing", 0, -1, 0, 0, {"GAME LOG"}, {"Yes"}},
        {"replay", 100, -1, 0, 0, {"GAME LOG", "LAST MATCH'S REPLAY"}, {"Yes", "Yes"}},
        {"replay at the limit", kBugReplayLimit, -1, 0, 0, {"GAME LOG", "LAST MATCH'S REPLAY"}, {"Yes", "Yes"}},
        {"replay over the limit", kBugReplayLimit + 1, -1, 0, 0, {"GAME LOG"}, {"Yes"}},
        {"fresh crash", 0, 2, 100, 0, {"GAME LOG", "LATEST CRASH REPORT"}, {"Yes", "Yes"}},
        {"crash of 30 hours", 0, 30, 100, 0, {"GAME LOG", "LATEST CRASH REPORT"}, {"Yes", "No"}},
        {"empty crash", 0, 2, 0, 0, {"GAME LOG"}, {"Yes"}},
        {"screenshot", 0, -1, 0, 2047, {"SCREENSHOT", "GAME LOG"}, {"Yes  (1 KB)", "Yes"}},
        {"all", 10, 1, 10, 4096, {"SCREENSHOT", "GAME LOG", "LAST MATCH'S REPLAY", "LATEST CRASH REPORT"},
         {"Yes  (4 KB)", "Yes", "Yes", "Yes"}},
    };
    for (const Case& c : cases) {
        // Replay and crash files live under this folder, so it is emptied for each case; otherwise
        // a file from an earlier case would add a row to this one.
        fs::remove_all(prefs.path() / "prefs");
        fs::create_directories(prefs.path() / "prefs");
        if (c.replayBytes > 0) writeFile(lastReplayPath(), std::string(c.replayBytes, 'r'));
        if (c.crashHours >= 0) writeCrash("crash-1.txt", std::string(c.crashBytes, 'c'), c.crashHours);
        game->screen = 1;
        game->openBugReport();
        // Set after opening, because opening starts a new report and would not keep what was put
        // in before.
        game->bugReport.screenshot = std::string(c.screenshotBytes, 's');
        EXPECT_EQ(game->screen, 10) << c.label;
        // A replay over the limit is left out whole, whereas a crash report over its limit is cut.
        EXPECT_EQ(game->bugReport.replay.size(), c.replayBytes > kBugReplayLimit ? 0 : c.replayBytes) << c.label;
        const DrawnFrame drawn = frame();
        EXPECT_EQ(drawn.rowLabels(), c.labels) << c.label;
        EXPECT_EQ(drawn.rowValues(), c.values) << c.label;
        game->closeBugReport();
    }
}

TEST_F(BugReportGame, OpeningFromTheMainMenuTakesTheNewestCrashAndCutsIt) {
    writeFile(lastReplayPath(), "the last match");
    writeCrash("older.txt", "older", 5);
    // The last argument is the age in hours, so this is the newest real report. Its text is 1000
    // bytes over the limit, and only the first kBugLogLimit bytes are expected back.
    writeCrash("newest.txt", std::string(kBugLogLimit + 1000, 'n'), 1);
    // This file and the next are newer than "newest.txt", so choosing by time alone would take one
    // of them. Only a lower-case ".txt" counts, and the folder below shows that a matching name is
    // not enough: it has to be a file.
    writeCrash("newer.log", "not a report", 0);
    writeCrash("shouting.TXT", "not a report", 0);
    fs::create_directories(fs::path(crashesFolderPath()) / "folder.txt");
    game->screen = 1;
    // Text from an earlier report, which opening must clear.
    game->bugReport.message = "left over";
    game->openBugReport();
    const BugReport& report = game->bugReport;
    EXPECT_EQ(game->screen, 10);
    EXPECT_EQ(game->reportReturnScreen, 1);
    // With no match running there is nothing to wait for, and the report screen is up as soon as
    // openBugReport returns.
    EXPECT_FALSE(game->reportPending);
    EXPECT_EQ(report.openedFrom, "main menu");
    EXPECT_EQ(report.message, "");
    EXPECT_EQ(report.sentAtAttempt, -1);
    EXPECT_EQ(report.replay, "the last match");
    EXPECT_EQ(report.crashFile, "newest.txt");
    EXPECT_EQ(report.crashText, std::string(kBugLogLimit, 'n'));
    EXPECT_TRUE(report.attachCrash);

    // Closing goes back and forgets everything.
    game->closeBugReport();
    EXPECT_EQ(game->screen, 1);
    EXPECT_EQ(game->bugReport.crashFile, "");
    EXPECT_EQ(game->bugReport.replay, "");
}

TEST_F(BugReportGame, OpeningFromAPausedMatch) {
    writeFile(lastReplayPath(), "the last match");
    struct Case {
        const char* label;
        bool        backdrop;    // the main menu's battle
        bool        recorded;
        bool        pending;
        bool        lastReplay;  // the report carries last.replay
    };
    // For a real match, recorded or not, opening only sets reportPending and the screen stays at 4
    // until a frame has run. The backdrop battle is not the player's match, so the report opens at
    // once and carries last.replay.
    const Case cases[] = {
        {"unrecorded match", false, false, true, false},
        {"recorded match", false, true, true, false},
        {"backdrop battle", true, false, false, true},
    };
    for (const Case& c : cases) {
        Rules data;
        game->world = std::make_unique<MatchWorld>(data);
        game->world->tickCount = 60;
        game->recording = MatchRecord{};
        game->recording.version = "0.22a";
        // A null recorder is what marks the match as unrecorded; the record itself is filled in
        // for every case.
        game->world->recorder = c.recorded ? &game->recording : nullptr;
        game->menuBackdrop = c.backdrop;
        game->reportPending = false;
        game->screen = 4;
        game->openBugReport();
        EXPECT_EQ(game->reportPending, c.pending) << c.label;
        EXPECT_EQ(game->screen, c.pending ? 4 : 10) << c.label;
        EXPECT_EQ(game->reportReturnScreen, 4) << c.label;
        EXPECT_EQ(game->bugReport.openedFrom, "pause menu") << c.label;
        if (c.lastReplay) {
            EXPECT_EQ(game->bugReport.replay, "the last match") << c.label;
        } else if (!c.recorded) {
            // The file with the last match exists here too, but it must not stand in for a running
            // match that has no record.
            EXPECT_EQ(game->bugReport.replay, "") << c.label;
        } else {
            // The copy was ended, the live record goes on recording.
            EXPECT_NE(game->bugReport.replay, "") << c.label;
            EXPECT_NE(game->bugReport.replay, "the last match") << c.label;
            // An end tick other than 0 would mean the live record itself had been ended by opening
            // the report, and not just the copy.
            EXPECT_EQ(game->recording.endTick, 0u) << c.label;
            EXPECT_EQ(game->world->recorder, &game->recording) << c.label;
        }
        game->bugReport.message = "abc";
        // Drawing one frame completes a pending opening, so the rows can be checked in the same
        // way for all three cases.
        const DrawnFrame drawn = frame();
        const std::vector<std::string> recordedRows = {"GAME LOG", "THIS MATCH'S REPLAY"};
        if (c.recorded) {
            EXPECT_EQ(drawn.rowLabels(), recordedRows) << c.label;
        } else if (c.lastReplay) {
            EXPECT_EQ(drawn.rowLabels(), (std::vector<std::string>{"GAME LOG", "THIS MATCH'S REPLAY"})) << c.label;
        } else {
            EXPECT_EQ(drawn.rowLabels(), std::vector<std::string>{"GAME LOG"}) << c.label;
        }
        EXPECT_TRUE(drawn.has("ROROZEV IZUDE  //  PAUSED")) << c.label;
        game->closeBugReport();
        EXPECT_EQ(game->screen, 4) << c.label;
        // The world goes while the rules it was built from are still alive; those end with this
        // turn of the loop.
        game->world.reset();
    }
}

//-----------------------------------------------------------------------------
// The JSON
//-----------------------------------------------------------------------------

TEST_F(BugReportGame, JsonKeysInOrder) {
    // These keys are there in every report. A missing contact is sent as null, so its key stays.
    const std::vector<std::string> top = {"format", "installId", "version", "message", "contact", "context"};
    const std::vector<std::string> context = {"opened", "versionLabel", "gpu",        "opengl",
                                              "graphics", "window",     "fullscreen", "platform"};
    // Takes the keys by value, so top and context themselves stay as they are for the next case.
    const auto plus = [](std::vector<std::string> keys, const std::vector<std::string>& more) {
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    struct Case {
        const char*              label;
        std::string              contact;
        bool                     log;
        size_t                   replayBytes;  // last.replay; 0: none
        bool                     replay;       // its toggle
        int                      crashHours;   // -1: none
        // Three states are needed because the crash toggle's starting value depends on the
        // report's age: -1 tests that default, 0 and 1 override it as the player would.
        int                      crashToggle;  // -1: as opened; else off 0 / on 1
        size_t                   screenshotBytes;
        bool                     screenshot;
        std::vector<std::string> topKeys;
        std::vector<std::string> contextKeys;
    };
    // An attachment that is switched off, absent or over its limit leaves no key at all, not a
    // null. The order is fixed as log, screenshot, replay, crash, and crashFile joins the context
    // only when the crash text is sent. The screenshot limit is inclusive, like the replay's.
    const Case cases[] = {
        {"plain", "", true, 0, true, -1, -1, 0, true, plus(top, {"log"}), context},
        {"no log", "", false, 0, true, -1, -1, 0, true, top, context},
        {"contact", "me@example.org", true, 0, true, -1, -1, 0, true, plus(top, {"log"}), context},
        {"replay", "", true, 64, true, -1, -1, 0, true, plus(top, {"log", "replay"}), context},
        {"replay off", "", true, 64, false, -1, -1, 0, true, plus(top, {"log"}), context},
        {"replay too long", "", true, kBugReplayLimit + 1, true, -1, -1, 0, true, plus(top, {"log"}), context},
        {"fresh crash", "", false, 0, true, 2, -1, 0, true, plus(top, {"crash"}), plus(context, {"crashFile"})},
        {"fresh crash off", "", false, 0, true, 2, 0, 0, true, top, context},
        {"old crash", "", false, 0, true, 30, -1, 0, true, top, context},
        {"old crash on", "", false, 0, true, 30, 1, 0, true, plus(top, {"crash"}), plus(context, {"crashFile"})},
        {"screenshot", "", false, 0, true, -1, -1, 3, true, plus(top, {"screenshot"}), context},
        {"screenshot off", "", false, 0, true, -1, -1, 3, false, top, context},
        {"screenshot at the limit", "", false, 0, true, -1, -1, kBugScreenshotLimit, true, plus(top, {"screenshot"}),
         context},
        {"screenshot too big", "", false, 0, true, -1, -1, kBugScreenshotLimit + 1, true, top, context},
        {"everything", "a@b.cd", true, 64, true, 1, -1, 3, true,
         plus(top, {"log", "screenshot", "replay", "crash"}), plus(context, {"crashFile"})},
    };
    for (const Case& c : cases) {
        fs::remove_all(prefs.path() / "prefs");
        // The outbox is emptied as well, so that a report left by an earlier case can't be taken
        // for this one's.
        fs::remove_all(outboxDir.path());
        fs::create_directories(prefs.path() / "prefs");
        if (c.replayBytes > 0) writeFile(lastReplayPath(), std::string(c.replayBytes, 'r'));
        if (c.crashHours >= 0) writeCrash("crash.txt", "crash text", c.crashHours);
        freshGame();
        game->screen = 1;
        game->openBugReport();
        BugReport& report = game->bugReport;
        report.message = "It broke";
        report.contact = c.contact;
        report.attachLog = c.log;
        report.attachReplay = c.replay;
        // Without an override the value chosen by opening stays: on for the 2-hour crash, off for
        // the 30-hour one.
        if (c.crashToggle >= 0) report.attachCrash = c.crashToggle == 1;
        report.screenshot = std::string(c.screenshotBytes, 'a');
        report.attachScreenshot = c.screenshot;
        const Json json = sentJson();
        EXPECT_EQ(keysOf(json), c.topKeys) << c.label;
        // value() works on objects only, so anything else is replaced by an empty Json: the case
        // then fails on its keys, and the check below skips the lookups that would make no sense.
        EXPECT_EQ(keysOf(json.is_object() ? json.value("context", Json()) : Json()), c.contextKeys) << c.label;
        if (!json.is_object()) continue;
        EXPECT_EQ(json["format"], "bkn-bug-1") << c.label;
        EXPECT_EQ(json["installId"], "0123456789abcdef") << c.label;
        EXPECT_EQ(json["version"], "0.22a") << c.label;
        EXPECT_EQ(json["message"], "It broke") << c.label;
        if (c.contact.empty()) {
            EXPECT_TRUE(json["contact"].is_null()) << c.label;
        } else {
            EXPECT_EQ(json["contact"], c.contact) << c.label;
        }
        const Json& ctx = json["context"];
        EXPECT_EQ(ctx["opened"], "main menu") << c.label;
        EXPECT_EQ(ctx["versionLabel"], "Pre-release alpha 0.22a") << c.label;
        EXPECT_EQ(ctx["gpu"], "unknown") << c.label;  // no GL context here
        EXPECT_EQ(ctx["opengl"], "unknown") << c.label;
        EXPECT_EQ(ctx["graphics"], "High") << c.label;
        EXPECT_EQ(ctx["window"], "1280x720") << c.label;
        EXPECT_EQ(ctx["fullscreen"], false) << c.label;
        EXPECT_EQ(ctx["platform"], SDL_GetPlatform()) << c.label;
        if (json.contains("replay")) {
            // The replay and the crash text travel as plain strings; only the screenshot is in
            // Base64.
            EXPECT_EQ(json["replay"], std::string(c.replayBytes, 'r')) << c.label;
        }
        if (json.contains("crash")) {
            EXPECT_EQ(json["crash"], "crash text") << c.label;
            EXPECT_EQ(ctx["crashFile"], "crash.txt") << c.label;
        }
        if (json.contains("screenshot")) {
            EXPECT_EQ(keysOf(json["screenshot"]), (std::vector<std::string>{"type", "data"})) << c.label;
            EXPECT_EQ(json["screenshot"]["type"], "image/jpeg") << c.label;
            EXPECT_EQ(json["screenshot"]["data"], base64Encode(report.screenshot)) << c.label;
        }
    }
}

TEST_F(BugReportGame, JsonContextOfALiveMatch) {
    // The world and the game hold plain pointers to these definitions, so they are declared
    // outside the loop and outlive every match set up in it.
    Rules      data;
    FactionDef faction;
    faction.id = "Northern";
    MapDef map;
    map.id = "RiverCrossing";
    MissionDef mission;
    mission.id = "FirstLight";
    struct Case {
        const char* label;
        bool        withMap, withMission, withFaction, multiplayer;
        int32_t     players;
        uint64_t    ticks;
        std::string expectedSeconds;
    };
    // The game time is in whole seconds at 30 ticks a second, rounded down: 95 ticks give 3, 29
    // give 0 and 1800 give 60.
    const Case cases[] = {
        {"skirmish", true, false, true, false, 2, 95, "3"},
        {"mission", true, true, true, false, 3, 29, "0"},
        {"multiplayer without a map or a faction", false, false, false, true, 8, 1800, "60"},
    };
    for (const Case& c : cases) {
        fs::remove_all(outboxDir.path());
        freshGame();
        game->world = std::make_unique<MatchWorld>(data);
        game->world->tickCount = c.ticks;
        game->world->playerCount = c.players;
        // The local player sits in seat 1 and seat 0 has a faction in every case. A report that
        // looked at the wrong seat would therefore show a faction in the multiplayer case, where
        // none is expected.
        game->localSeat = 1;
        game->world->seats[1].faction = c.withFaction ? &faction : nullptr;
        game->world->seats[0].faction = &faction;  // another seat's faction is not the local one
        game->world->missionRuntime.mission = c.withMission ? &mission : nullptr;
        game->matchMap = c.withMap ? &map : nullptr;
        // Having a lockstep is what makes the match count as multiplayer.
        if (c.multiplayer) game->lockstep = test::silentLockstep(*game->world);
        game->settings.highDetail = false;
        game->menuBackdrop = false;
        game->screen = 4;
        game->openBugReport();
        game->bugReport.message = "Stuck units";
        const Json json = sentJson();
        const Json ctx = json.is_object() ? json.value("context", Json()) : Json();
        // The match's keys stand between versionLabel and gpu. Map and mission are sent as null
        // when there is none, but a missing faction drops its key, so that one is added by case.
        std::vector<std::string> expected = {"opened", "versionLabel", "map", "mission", "gameSeconds", "players",
                                             "multiplayer"};
        if (c.withFaction) expected.push_back("faction");
        for (const char* key : {"gpu", "opengl", "graphics", "window", "fullscreen", "platform"})
            expected.push_back(key);
        EXPECT_EQ(keysOf(ctx), expected) << c.label;
        if (!ctx.is_object()) continue;
        EXPECT_EQ(ctx["opened"], "pause menu") << c.label;
        if (c.withMap) {
            EXPECT_EQ(ctx["map"], "RiverCrossing") << c.label;
        } else {
            EXPECT_TRUE(ctx["map"].is_null()) << c.label;
        }
        if (c.withMission) {
            EXPECT_EQ(ctx["mission"], "FirstLight") << c.label;
        } else {
            EXPECT_TRUE(ctx["mission"].is_null()) << c.label;
        }
        // Compared as written text, which also checks the type: a floating-point 3 would be
        // written as "3.0" and fail.
        EXPECT_EQ(ctx["gameSeconds"].dump(), c.expectedSeconds) << c.label;
        EXPECT_EQ(ctx["players"], c.players) << c.label;
        EXPECT_EQ(ctx["multiplayer"], c.multiplayer) << c.label;
        if (c.withFaction) {
            EXPECT_EQ(ctx["faction"], "Northern") << c.label;
        }
        EXPECT_EQ(ctx["graphics"], "Low") << c.label;
        // The lockstep was built on the world, so it goes first. The map pointer is cleared
        // because the map belongs to this test and the game must not keep it.
        game->lockstep.reset();
        game->matchMap = nullptr;
        game->world.reset();
    }
}

TEST_F(BugReportGame, JsonLogIsTheRingCutAtItsLimitAndTheSendIsLogged) {
    // Two hundred long lines: more than the log's limit.
    const std::string line(3000, 'L');
    // One line for each place in the ring, so whatever earlier tests logged is pushed out.
    for (size_t i = 0; i < LogRing::kLines; ++i) processLogRing().append(line.c_str());
    // Without more text than the limit, the comparison below would pass even if nothing were cut.
    ASSERT_GT(recentLogText().size(), kBugLogLimit);
    game->openBugReport();
    game->bugReport.message = "abc";
    // Set up just before sending, so that it catches the line logged by the send.
    test::LogLines log("Bug report ");
    const Json json = sentJson();
    ASSERT_TRUE(json.contains("log"));
    // The cut keeps the start of the log text and drops the rest.
    EXPECT_EQ(json["log"], recentLogText().substr(0, kBugLogLimit));
    ASSERT_EQ(log.lines.size(), 1u);
    // The size is that of the whole JSON text as sent, in whole KB rounded down.
    const std::string expected =
        "Bug report queued (" + std::to_string(sentText.size() / 1024) + " KB)";
    EXPECT_EQ(log.lines[0], expected);
    processLogRing().append("");
}

}  // namespace bkn::bug_report_test
