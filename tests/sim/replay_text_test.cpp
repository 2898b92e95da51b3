/*
 * Pins down the text form of a recorded match: what toText writes, what parse accepts or refuses
 * and with which message, and how feedCommands hands commands to a world. Round trips compare
 * whole texts, while tables of short inputs cover the reader's edges. Commands point at
 * definitions, so parsing needs a Rules object, and the tests share one that lives for the whole
 * run. Float words get their own checks, repeated under a locale with a decimal comma. The last
 * tests go through real files, including saves that fail and must leave the earlier file as it
 * was.
 */
#include "sim/match_record.h"

#include "sim/match_world.h"
#include "sim_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

#include <unistd.h>

namespace bkn::replay_text_test {
namespace {

// Written out in full because two checks depend on it: an empty record must produce exactly this,
// and a text holding nothing but the header must read back to it. Unset strings appear as "-", and
// the two seat lines follow from the default of two players. Mission and superweapons have no line
// while they hold their defaults.
constexpr const char* kDefaultText =
    "Quillmoor-Replay 1\n"
    "version -\n"
    "data 0000000000000000\n"
    "map -\n"
    "terrain 1962 128\n"
    "aiseed 1\n"
    "fog 1\n"
    "players 2\n"
    "seat 0 - -1 0 0x0p+0 0x1p+0 -1\n"
    "seat 1 - -1 0 0x0p+0 0x1p+0 -1\n"
    "end 0 0000000000000000\n";

// A header and what follows it.
std::string replay(const std::string& lines) { return "Quillmoor-Replay 1\n" + lines; }

// Definitions the commands name: one building and two units.
const Rules& replayRules() {
    // Built once and kept until the process ends. Commands hold pointers to these definitions and
    // tests compare the pointers directly, so a Rules object made anew for each call would break
    // both lookups and comparisons.
    static const Rules* rules = [] {
        auto* made = new Rules;
        test::addBuilding(*made, "Barracks", 8.0f, 8.0f);
        test::addUnit(*made, "Rifleman");
        test::addUnit(*made, "Tank");
        test::addUnit(*made, "Harvester");
        return made;
    }();
    return *rules;
}

// Comparing bits tells -0.0 from 0.0, which compare equal as floats.
uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

// Fields of two commands that must agree, as one line for a readable failure.
std::string describe(const Command& c) {
    // Coordinates go in as bit patterns, so two points that differ in the last bit or in the sign
    // of zero give different lines. A missing definition shows as "-", as in the replay text
    // itself.
    std::string text = std::to_string(int(c.kind)) + " seat " + std::to_string(c.seat) + " x " +
                       std::to_string(bitsOf(c.point.x)) + " z " + std::to_string(bitsOf(c.point.y)) + " target " +
                       std::to_string(entityBits(c.target)) + " building " + (c.building ? c.building->id : "-") +
                       " unit " + (c.unit ? c.unit->id : "-") + " units";
    for (const Entity e : c.units) text += " " + std::to_string(entityBits(e));
    return text + " facing " + std::to_string(c.facing) + " city " + std::to_string(c.city) + " bridge " +
           std::to_string(c.bridge) + " ping " + std::to_string(c.ping) + " formation " +
           std::to_string(c.formation) + " queued " + std::to_string(c.queued);
}

// A record that sets every field away from its default.
MatchRecord fullRecord() {
    const Rules& rules = replayRules();
    MatchRecord  r;
    r.spec.map          = "RiverCrossing";
    r.spec.mission      = "Ambush";
    // Larger than 2147483647, so a reader going through a signed 32-bit number would lose it.
    r.spec.terrainSeed  = 4000000000u;
    r.spec.aiSeed       = 77;
    r.spec.terrainCells = -3;
    r.spec.fog          = false;
    r.spec.superweapons = false;
    // The seats written follow the player count, so it takes 8 here to get the whole seat array
    // into the text.
    r.spec.players      = 8;
    for (int32_t i = 0; i < 8; ++i) {
        SeatSpec& s  = r.spec.seats[size_t(i)];
        s.faction    = i % 2 ? "East" : "West";
        s.team       = i % 3 - 1;
        s.ai         = i % 2 == 1;
        // Values such as 0.1 and 1/3 have no exact binary form. They come back unchanged only if
        // the text carries the full bits of the float.
        s.aiDelay    = 0.1f * float(i);
        s.income     = 1.0f / float(i + 3);
        s.startMoney = i * 1000 - 1;
        s.difficulty = i == 1 ? "Hard" : "";
        s.persona    = i == 3 ? "Turtle" : "";
        // Start places run from 7 down to 0, which reaches both ends of the range; seat 2 keeps
        // the unset value -1.
        s.start      = i == 2 ? -1 : 7 - i;
    }
    r.version  = "0.22a";
    r.dataHash = 0x0123456789abcdefull;
    // A repeated key, inner and trailing blanks, and an empty value must survive. Blanks at the
    // front of a value are left out here because the text can't carry them.
    r.meta     = {{"title", "Two  words  "}, {"title", "again"}, {"empty", ""}};

    Command move;
    move.seat  = 1;
    // Negative zero checks that the sign is written too.
    move.point = {12.25f, -0.0f};
    // The null unit sits in the middle, so dropping it would shift the ids after it. 4095 is the
    // highest generation, which fills the top 12 bits of an id.
    move.units = {makeEntity(5, 1), kNullEntity, makeEntity(7, 4095)};
    Command place;
    place.kind     = CommandKind::PlaceBuilding;
    place.seat     = 0;
    // The smallest and the largest positive float, the two ends of what a coordinate word has to
    // hold.
    place.point    = {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()};
    place.building = rules.findBuilding("Barracks");
    place.facing   = 359;
    Command queue;
    queue.kind   = CommandKind::QueueUnit;
    queue.seat   = 7;
    queue.unit   = rules.findUnit("Tank");
    queue.target = makeEntity(123, 9);
    // -1 means no facing, so the line written for this command must have no facing option.
    queue.facing = -1;
    Command patrol;
    patrol.kind      = CommandKind::Hold;
    patrol.seat      = 2;
    patrol.facing    = -1;
    patrol.city      = 3;
    // Zero is a real value here, since -1 stands for unset. A writer that tested for non-zero
    // would drop it.
    patrol.bridge    = 0;
    patrol.ping      = 2;
    patrol.formation = 4;
    patrol.queued    = 1;
    // Two commands share tick 1, so their order has to be kept by position. The last tick is the
    // largest 64-bit value.
    r.commands  = {{1, move}, {1, place}, {40, queue}, {18446744073709551615ull, patrol}};
    r.endTick   = 123456789012345ull;
    // The top bit is set, so the digest doesn't fit a signed 64-bit number.
    r.endDigest = 0xfedcba9876543210ull;
    return r;
}

// ---------------------------------------------------------------------------
// Writing and reading whole records
// ---------------------------------------------------------------------------

TEST(ReplayText, DefaultRecordHasElevenLines) {
    const std::string text = MatchRecord{}.toText();
    EXPECT_EQ(text, kDefaultText);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
}

TEST(ReplayText, FullRecordComesBackWhole) {
    const MatchRecord original = fullRecord();
    const std::string text     = original.toText();
    MatchRecord       back;
    std::string       error;
    ASSERT_TRUE(back.parse(replayRules(), text, error)) << error;
    EXPECT_EQ(back.spec, original.spec);
    EXPECT_EQ(back.version, original.version);
    EXPECT_EQ(back.dataHash, original.dataHash);
    EXPECT_EQ(back.endTick, original.endTick);
    EXPECT_EQ(back.endDigest, original.endDigest);
    EXPECT_EQ(back.meta, original.meta);
    ASSERT_EQ(back.commands.size(), original.commands.size());
    for (size_t i = 0; i < back.commands.size(); ++i) {
        EXPECT_EQ(back.commands[i].tick, original.commands[i].tick);
        EXPECT_EQ(describe(back.commands[i].command), describe(original.commands[i].command)) << i;
    }
    // Writing the parsed record again also catches differences in fields that the checks above
    // don't compare one by one.
    EXPECT_EQ(back.toText(), text);
    EXPECT_NE(text.find("\nsuperweapons 0\n"), std::string::npos);
    EXPECT_NE(text.find("\nmission Ambush\n"), std::string::npos);
    // Reads as tick 40, kind, seat 7, x, z, target, building, unit and the number of unit ids. The
    // target is generation 9 and index 123: 9 * 1048576 + 123 = 9437307. Facing -1 leaves no
    // option behind the count.
    EXPECT_NE(text.find("\ncmd 40 QueueUnit 7 0x0p+0 0x0p+0 9437307 - Tank 0\n"), std::string::npos);
    EXPECT_NE(text.find("\ncmd 18446744073709551615 Hold 2 0x0p+0 0x0p+0 - - - 0 city 3 bridge 0 ping 2 "
                        "formation 4 queued 1\n"),
              std::string::npos);
}

TEST(ReplayText, WhatTheTextCannotCarryComesBackAsTheDefault) {
    MatchRecord original = fullRecord();
    // fullRecord fills eight seats, but lines are written for the first three. The others must
    // come back as plain defaults and not as leftovers.
    original.spec.players = 3;
    // "-" is the word for an empty string, so a field that really holds "-" can't be told apart
    // and reads as empty.
    original.version      = "-";
    original.spec.map     = "-";
    original.spec.seats[0].faction = "-";
    original.meta = {{"note", "  leading blanks"}};
    MatchRecord back;
    std::string error;
    ASSERT_TRUE(back.parse(replayRules(), original.toText(), error)) << error;
    for (size_t i = 3; i < 8; ++i) EXPECT_EQ(back.spec.seats[i], SeatSpec{}) << i;
    EXPECT_EQ(back.version, "");
    EXPECT_EQ(back.spec.map, "");
    EXPECT_EQ(back.spec.seats[0].faction, "");
    ASSERT_EQ(back.meta.size(), 1u);
    EXPECT_EQ(back.meta[0].second, "leading blanks");
}

// ---------------------------------------------------------------------------
// The reader's cases, one text each
// ---------------------------------------------------------------------------

struct Case {
    // One input and its expected outcome. The check runs after a successful read, and rows without
    // one just test that the text is accepted.
    const char*                              name;
    std::string                              text;
    std::string                              error;  // empty: the text reads
    std::function<void(const MatchRecord&)> check = {};
};

TEST(ReplayText, ReaderCases) {
    // These are kept as separate strings because the error message quotes the command text after
    // the tick, and the expected message is put together from the same string.
    const std::string unitList = "Move 0 0x0p+0 0x0p+0 - - - 2 5";
    // The count fits in 32 bits but one id follows. Reserving room on the strength of the count
    // would ask for some 16 GB at four bytes an id; the expected result is an ordinary error.
    const std::string hugeList = "Move 0 0x0p+0 0x0p+0 - - - 4294967295 5";
    const std::string facing   = "Build 1 1.5 -2 - - - 0 facing 360";
    const std::string nanPoint = "Move 0 nan 0 - - - 0";
    const Case        cases[] = {
        {"empty text", "", "replay line 0: empty file"},
        {"blank lines only", "\n\n\r\n", "replay line 3: not a replay file"},
        {"one blank line", "\n", "replay line 1: not a replay file"},
        {"first non-empty line is no header", "\n\nversion x\nQuillmoor-Replay 1\n", "replay line 3: not a replay file"},
        {"header after blank lines", "\n\r\nQuillmoor-Replay 1\nplayers 3\n", "",
         [](const MatchRecord& r) { EXPECT_EQ(r.spec.players, 3); }},
        {"header only gives the default record", "Quillmoor-Replay 1", "",
         [](const MatchRecord& r) { EXPECT_EQ(r.toText(), kDefaultText); }},
        {"format 2", "Quillmoor-Replay 2\n", "replay line 1: replay format 2, this build reads 1"},
        {"magic in another case", "quillmoor-replay 1\n", "replay line 1: not a replay file"},
        {"magic without a number", "Quillmoor-Replay\n", "replay line 1: not a replay file"},
        {"crlf line ends", "Quillmoor-Replay 1\r\nmap Hills\r\nmeta k v\r\nplayers 3\r\n", "",
         [](const MatchRecord& r) {
             // The carriage return must not become part of the last word of a line, neither here
             // nor in the meta value.
             EXPECT_EQ(r.spec.map, "Hills");
             EXPECT_EQ(r.metaValue("k"), "v");
             EXPECT_EQ(r.spec.players, 3);
         }},
        {"any order, last single value, meta and commands in text order",
         replay("cmd 9 Hold 1 0 0 - - - 0\nplayers 4\nmeta a 1\nmap One\nmeta b 2\nplayers 3\nmap Two\n"
                "cmd 2 Move 0 0 0 - - - 0\nmeta a 3\naiseed 5\nend 4 ff\n"),
         "",
         [](const MatchRecord& r) {
             // Players and map occur twice and the later line counts. The terminating "end" line
             // may carry a short digest: ff reads as 0xff without padding.
             EXPECT_EQ(r.spec.players, 3);
             EXPECT_EQ(r.spec.map, "Two");
             EXPECT_EQ(r.spec.aiSeed, 5u);
             EXPECT_EQ(r.endTick, 4u);
             EXPECT_EQ(r.endDigest, 0xffu);
             // Unlike the single values, meta lines add up in text order, and metaValue returns
             // the first match: key a gives 1, not 3.
             const std::vector<std::pair<std::string, std::string>> meta = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
             EXPECT_EQ(r.meta, meta);
             EXPECT_EQ(r.metaValue("a"), "1");
             // The commands stay in text order too. Tick 9 comes before tick 2, so the reader does
             // no sorting.
             ASSERT_EQ(r.commands.size(), 2u);
             EXPECT_EQ(r.commands[0].tick, 9u);
             EXPECT_EQ(r.commands[0].command.kind, CommandKind::Hold);
             EXPECT_EQ(r.commands[1].tick, 2u);
         }},
        {"fog and superweapons without a number, superweapons 1", replay("fog 0\nfog\nsuperweapons 0\nsuperweapons\n"),
         "",
         [](const MatchRecord& r) {
             // A bare key counts as on. Both settings are on by default, so the text switches them
             // off first; otherwise the row would pass even if the bare key were ignored.
             EXPECT_TRUE(r.spec.fog);
             EXPECT_TRUE(r.spec.superweapons);
         }},
        {"superweapons 1", replay("superweapons 0\nsuperweapons 1\n"), "",
         [](const MatchRecord& r) { EXPECT_TRUE(r.spec.superweapons); }},
        {"decimal floats and seat options in any order",
         replay("seat 5 north 2 1 1.5 -0.25 300 start 3 persona Rusher difficulty easy start 1\n"), "",
         [](const MatchRecord& r) {
             const SeatSpec& s = r.spec.seats[5];
             EXPECT_EQ(s.faction, "north");
             EXPECT_EQ(s.team, 2);
             EXPECT_TRUE(s.ai);
             EXPECT_EQ(bitsOf(s.aiDelay), bitsOf(1.5f));
             EXPECT_EQ(bitsOf(s.income), bitsOf(-0.25f));
             EXPECT_EQ(s.startMoney, 300);
             EXPECT_EQ(s.difficulty, "easy");
             EXPECT_EQ(s.persona, "Rusher");
             // The start option is given twice, first 3 and then 1, and the later one wins.
             EXPECT_EQ(s.start, 1);
         }},
        {"a seat line replaces the seat whole", replay("seat 0 a 1 1 1 1 1 start 2 persona P\nseat 0 b 1 1 1 1 1\n"), "",
         [](const MatchRecord& r) {
             EXPECT_EQ(r.spec.seats[0].faction, "b");
             // The second line names no options, so those from the first must fall back to their
             // defaults instead of lingering.
             EXPECT_EQ(r.spec.seats[0].start, -1);
             EXPECT_EQ(r.spec.seats[0].persona, "");
         }},
        {"player count 1", replay("players 1\n"), "replay line 2: bad player count"},
        {"player count 9", replay("players 9\n"), "replay line 2: bad player count"},
        {"seat index 8", replay("seat 8 - -1 0 0 1 -1\n"), "replay line 2: bad seat"},
        {"seat start 9", replay("\nseat 1 - -1 0 0 1 -1 difficulty hard start 9\n"), "replay line 3: bad seat start"},
        {"seat option without a value", replay("seat 1 - -1 0 0 1 -1 persona\n"), "replay line 2: bad seat persona"},
        {"seat with another word", replay("seat 1 - -1 0 0 1 -1 colour red\n"), "replay line 2: bad seat colour"},
        {"seat cut short", replay("seat 1 - -1 0 0 1\n"), "replay line 2: bad seat"},
        {"seat delay nan", replay("seat 1 - -1 0 nan 1 -1\n"), "replay line 2: bad seat"},
        {"seat income inf", replay("seat 1 - -1 0 0 inf -1\n"), "replay line 2: bad seat"},
        {"seat income -infinity", replay("seat 1 - -1 0 0 -infinity -1\n"), "replay line 2: bad seat"},
        {"two unit ids announced, one given", replay("cmd 3 " + unitList + "\n"),
         "replay line 2: bad unit list: " + unitList},
        {"a count of 4294967295 with one id", replay("cmd 3 " + hugeList + "\n"),
         "replay line 2: bad unit list: " + hugeList},
        {"facing 360", replay("cmd 3 " + facing + "\n"), "replay line 2: bad facing: " + facing},
        {"facing 359", replay("cmd 3 Build 1 1.5 -2 - - - 0 facing 359\n"), "",
         [](const MatchRecord& r) {
             // An ASSERT inside the lambda leaves the lambda alone, which is enough to keep the
             // index below from reading past an empty list.
             ASSERT_EQ(r.commands.size(), 1u);
             EXPECT_EQ(r.commands[0].command.facing, 359);
         }},
        {"a command point of nan", replay("cmd 3 " + nanPoint + "\n"), "replay line 2: bad command: " + nanPoint},
        {"null target and ids", replay("cmd 3 Attack 2 0 0 - - - 3 - 4293918720 4294967295\n"), "",
         [](const MatchRecord& r) {
             ASSERT_EQ(r.commands.size(), 1u);
             const Command& c = r.commands[0].command;
             // The null entity can be written as "-" or as a number. 4293918720 is generation 4095
             // with index 0, a real id, while 4294967295 has every index bit set and is null, so
             // it is written back as "-".
             EXPECT_EQ(c.target, kNullEntity);
             ASSERT_EQ(c.units.size(), 3u);
             EXPECT_EQ(c.units[0], kNullEntity);
             EXPECT_EQ(entityBits(c.units[1]), 4293918720u);
             EXPECT_EQ(r.toText().find(" 3 - 4293918720 -\n") != std::string::npos, true);
         }},
        {"unknown unit", replay("cmd 3 QueueUnit 0 0 0 - - Tank9 0\n"), "replay line 2: no [Unit Tank9]"},
        {"unknown building", replay("cmd 3 PlaceBuilding 0 0 0 - Silo - 0\n"), "replay line 2: no [Building Silo]"},
        {"definitions in any letter case", replay("cmd 3 PlaceBuilding 0 0 0 - bArRaCkS rifleman 0\n"), "",
         [](const MatchRecord& r) {
             ASSERT_EQ(r.commands.size(), 1u);
             // Comparing pointers shows that the lookup ignored letter case and reached the shared
             // definition.
             EXPECT_EQ(r.commands[0].command.building, replayRules().findBuilding("Barracks"));
             EXPECT_EQ(r.commands[0].command.unit, replayRules().findUnit("Rifleman"));
         }},
        {"tick not a number", replay("cmd x Move 0 0 0 - - - 0\n"), "replay line 2: bad tick"},
        {"end digest not hexadecimal", replay("end 5 12g4\n"), "replay line 2: bad end"},
        {"end without a digest", replay("end 5\n"), "replay line 2: bad end"},
        {"bad data hash", replay("data 0x12\n"), "replay line 2: bad data hash"},
        {"meta without a key", replay("meta\n"), "replay line 2: bad meta"},
        {"mission without a word", replay("mission\n"), "replay line 2: bad mission"},
        {"bad terrain", replay("terrain 1962\n"), "replay line 2: bad terrain"},
        {"bad aiseed", replay("aiseed -1\n"), "replay line 2: bad aiseed"},
        {"unknown key", replay("Map x\n"), "replay line 2: unknown key Map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchRecord record;
        // A leftover to be cleared: the header-only row compares the whole text with the default,
        // and that fails if parse keeps the old version.
        record.version = "stale";
        std::string error;
        const bool  read = record.parse(replayRules(), c.text, error);
        EXPECT_EQ(read, c.error.empty());
        // The error text counts after a failed read; what it holds after a successful one is left
        // open here.
        EXPECT_EQ(read ? std::string() : error, c.error);
        if (read && c.check) c.check(record);
    }
}

TEST(ReplayText, FailedParseKeepsWhatWasReadBefore) {
    MatchRecord record = fullRecord();
    std::string error;
    EXPECT_FALSE(record.parse(replayRules(), replay("map Kept\ncmd 1 Move 0 0 0 - - - 0\nplayers 12\nmap Lost\n"),
                              error));
    EXPECT_EQ(error, "replay line 4: bad player count");
    EXPECT_EQ(record.spec.map, "Kept");
    // The default 2: neither the 8 held before nor the refused 12.
    EXPECT_EQ(record.spec.players, 2);
    EXPECT_EQ(record.version, "");
    EXPECT_EQ(record.commands.size(), 1u);
    EXPECT_TRUE(record.meta.empty());
}

TEST(ReplayText, CrlfReadsLikeLineFeeds) {
    std::string lf = fullRecord().toText();
    std::string crlf;
    // Each line feed becomes a carriage return and a line feed, and other characters are copied.
    for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    MatchRecord a, b;
    std::string error;
    ASSERT_TRUE(a.parse(replayRules(), lf, error)) << error;
    ASSERT_TRUE(b.parse(replayRules(), crlf, error)) << error;
    EXPECT_EQ(a.toText(), b.toText());
    EXPECT_EQ(a.toText(), lf);
}

TEST(ReplayText, FixtureFilesReadAndWriteBackAlike) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::sourceDir() + "/tests/fixtures/replays")) {
        SCOPED_TRACE(entry.path().string());
        MatchRecord record;
        std::string error;
        ASSERT_TRUE(record.load(replayRules(), entry.path().string(), error)) << error;
        const std::string written = record.toText();
        MatchRecord       again;
        ASSERT_TRUE(again.parse(replayRules(), written, error)) << error;
        // Compares the second writing with the first, not with the file. A fixture may use another
        // line order or decimal floats, but its written form has to be stable.
        EXPECT_EQ(again.toText(), written);
        ++files;
    }
    // Without this an almost empty folder would pass with nothing checked.
    EXPECT_GE(files, 4);
}

// ---------------------------------------------------------------------------
// One command's text
// ---------------------------------------------------------------------------

TEST(ReplayText, ParseCommandMessages) {
    struct CommandCase {
        std::string text;
        std::string message;  // empty: the command reads
    };
    // Eight words are the minimum, from the kind to the unit count; without the last one the
    // command is short. Numbers are checked before definitions, so seat 8 with unit Nothing
    // reports a bad command. The count 18446744073709551615 fits 64 bits and fails on the missing
    // ids, while one more fails as a number. Announced ids are taken without looking for options:
    // a count of 2 followed by "1 facing 3" tries to read "facing" as an id.
    const CommandCase cases[] = {
        {"Move 0 0 0 - - -", "short command: Move 0 0 0 - - -"},
        {"", "short command: "},
        {"move 0 0 0 - - - 0", "unknown command type move"},
        {"Hold 0 0 0 - - - 0", ""},
        {"Hold 8 0 0 - - - 0", "bad command: Hold 8 0 0 - - - 0"},
        {"Hold -1 0 0 - - - 0", "bad command: Hold -1 0 0 - - - 0"},
        {"Hold 1x 0 0 - - - 0", "bad command: Hold 1x 0 0 - - - 0"},
        {"Hold 0 inf 0 - - - 0", "bad command: Hold 0 inf 0 - - - 0"},
        {"Hold 0 0 -inf - - - 0", "bad command: Hold 0 0 -inf - - - 0"},
        {"Hold 0 0 NaN - - - 0", "bad command: Hold 0 0 NaN - - - 0"},
        {"Hold 0 0 1e39 - - - 0", "bad command: Hold 0 0 1e39 - - - 0"},
        {"Hold 0 0 1.5e - - - 0", "bad command: Hold 0 0 1.5e - - - 0"},
        {"Hold 0 0 0 x - - 0", "bad command: Hold 0 0 0 x - - 0"},
        {"Hold 0 0 0 18446744073709551615 - - 0", ""},
        {"Hold 0 0 0 18446744073709551616 - - 0", "bad command: Hold 0 0 0 18446744073709551616 - - 0"},
        {"Hold 0 0 0 -5 - - 0", "bad command: Hold 0 0 0 -5 - - 0"},
        {"Hold 0 0 0 - - - -1", "bad command: Hold 0 0 0 - - - -1"},
        {"Hold 0 0 0 - - - 18446744073709551616", "bad command: Hold 0 0 0 - - - 18446744073709551616"},
        {"Hold 0 0 0 - - - 18446744073709551615 1 2", "bad unit list: Hold 0 0 0 - - - 18446744073709551615 1 2"},
        {"Hold 0 0 0 - - - 1 x", "bad unit list: Hold 0 0 0 - - - 1 x"},
        {"Hold 0 0 0 - - - 2 1 facing 3", "bad unit list: Hold 0 0 0 - - - 2 1 facing 3"},
        {"Hold 0 0 0 - Barracks Tank 0", ""},
        {"Hold 0 0 0 - Tank - 0", "no [Building Tank]"},
        {"Hold 0 0 0 - - Barracks 0", "no [Unit Barracks]"},
        {"Hold 8 0 0 - - Nothing 0", "bad command: Hold 8 0 0 - - Nothing 0"},
        {"Hold 0 0 0 - - - 0 facing", "bad facing: Hold 0 0 0 - - - 0 facing"},
        {"Hold 0 0 0 - - - 0 facing -1", "bad facing: Hold 0 0 0 - - - 0 facing -1"},
        {"Hold 0 0 0 - - - 0 city -1", "bad city: Hold 0 0 0 - - - 0 city -1"},
        {"Hold 0 0 0 - - - 0 bridge 2147483648", "bad bridge: Hold 0 0 0 - - - 0 bridge 2147483648"},
        {"Hold 0 0 0 - - - 0 ping x", "bad ping: Hold 0 0 0 - - - 0 ping x"},
        {"Hold 0 0 0 - - - 0 formation 5", "bad formation: Hold 0 0 0 - - - 0 formation 5"},
        {"Hold 0 0 0 - - - 0 queued 0", "bad queued: Hold 0 0 0 - - - 0 queued 0"},
        {"Hold 0 0 0 - - - 0 queued 1 facing 1 facing 2 city 2147483647", ""},
        {"Hold 0 0 0 - - - 0 speed 4", "bad speed: Hold 0 0 0 - - - 0 speed 4"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.text);
        Command     command;
        std::string message = "untouched";
        const bool  read    = parseCommand(replayRules(), c.text, command, message);
        EXPECT_EQ(read, c.message.empty());
        // These messages have no "replay line" prefix; it appears when a whole replay is parsed.
        EXPECT_EQ(read ? std::string() : message, c.message);
    }
}

TEST(ReplayText, ParsedCommandStartsFromNothingGiven) {
    Command command;
    // Filled beforehand to show that parseCommand starts from an empty command and doesn't add to
    // what the caller passes in.
    command.units  = {makeEntity(1, 1)};
    command.queued = 1;
    std::string message;
    ASSERT_TRUE(parseCommand(replayRules(), "Hold 3 1 2 - - - 0 facing 2 facing 7 queued 1", command, message));
    // 20 is the number of Hold, 4294967295 the null target. Facing appears twice in the text and
    // the later 7 counts.
    EXPECT_EQ(describe(command), "20 seat 3 x " + std::to_string(bitsOf(1.0f)) + " z " + std::to_string(bitsOf(2.0f)) +
                                     " target 4294967295 building - unit - units facing 7 city -1 bridge -1 ping -1 "
                                     "formation -1 queued 1");
    // Reuses the same object, so facing 7 and queued 1 from the last parse have to return to -1
    // and 0.
    ASSERT_TRUE(parseCommand(replayRules(), "Move 0 0 0 5 - - 0", command, message));
    EXPECT_EQ(describe(command), "0 seat 0 x 0 z 0 target 5 building - unit - units facing -1 city -1 bridge -1 "
                                 "ping -1 formation -1 queued 0");
}

TEST(ReplayText, CommandWords) {
    // Ordered by the numeric value of the kind, which indexes this list. A new kind needs its word
    // here at the same position, or the loop below reads past the end.
    const char* const words[] = {"Move",     "AttackMove", "Attack",  "PlaceBuilding", "QueueUnit", "CancelUnit",
                                 "Build",    "Board",      "Unload",  "FireSuperweapon", "Harvest", "Repair",
                                 "Ping",     "Sell",       "Rebase",  "Leave",         "Entrain",   "Formation",
                                 "Guard",    "Patrol",     "Hold"};
    for (int32_t kind = 0; kind < kCommandKindCount; ++kind) {
        EXPECT_STREQ(commandKindWord(CommandKind(kind)), words[kind]);
        Command command;
        command.kind = CommandKind(kind);
        // The default seat is -1, which the parser refuses; the remainder keeps it within 0 to 7.
        command.seat = kind % 8;
        Command     back;
        std::string message;
        ASSERT_TRUE(parseCommand(replayRules(), commandToText(command), back, message)) << message;
        EXPECT_EQ(back.kind, command.kind);
    }
    // One past the last kind and one before the first: a number out of range gives a placeholder
    // word, not a read outside the table.
    EXPECT_STREQ(commandKindWord(CommandKind(21)), "?");
    EXPECT_STREQ(commandKindWord(CommandKind(-1)), "?");

    Command command;
    command.kind     = CommandKind::PlaceBuilding;
    command.seat     = 3;
    command.point    = {1.5f, -2.0f};
    // With all index bits set the entity is null whatever its generation, so it is written as "-"
    // despite the 3.
    command.target   = makeEntity(kEntityIndexMask, 3);
    command.building = replayRules().findBuilding("barracks");
    command.unit     = replayRules().findUnit("TANK");
    command.units    = {makeEntity(0, 0), makeEntity(kEntityIndexMask, 0), makeEntity(12, 4095)};
    command.facing   = 90;
    command.city     = 0;
    command.queued   = 1;
    // Definitions are written with their own spelling, not the one used in the lookup. 1.5 is 1.8
    // in hexadecimal, and the last unit is 4095 * 1048576 + 12 = 4293918732. City 0 is written,
    // while the options left at -1 are not.
    EXPECT_EQ(commandToText(command),
              "PlaceBuilding 3 0x1.8p+0 -0x1p+1 - Barracks Tank 3 0 - 4293918732 facing 90 city 0 queued 1");
}

TEST(ReplayText, EntityWords) {
    struct EntityCase {
        Entity      entity;
        const char* text;
    };
    // An id is the generation times 1048576 plus the index. Generation 1 with index 3 gives
    // 1048579, and the highest index that isn't null, with generation 4095, gives 4294967294, one
    // below the null pattern.
    const EntityCase cases[] = {{kNullEntity, "-"},
                                {makeEntity(kEntityIndexMask, 0), "-"},
                                {makeEntity(kEntityIndexMask, 17), "-"},
                                {makeEntity(0, 0), "0"},
                                {makeEntity(kEntityIndexMask - 1, 4095), "4294967294"},
                                {makeEntity(3, 1), "1048579"}};
    for (const EntityCase& c : cases) EXPECT_EQ(entityToText(c.entity), c.text) << entityBits(c.entity);
}

// ---------------------------------------------------------------------------
// Float words, also under a locale with a decimal comma
// ---------------------------------------------------------------------------

// A numeric locale in force on this thread for the object's life; the old one comes back.
class NumericLocaleScope {
public:
    // newlocale returns zero when the system lacks the named locale. The thread's locale is then
    // left alone and active() reports false, so callers have to ask before relying on it.
    explicit NumericLocaleScope(const char* name)
        : locale_(newlocale(LC_NUMERIC_MASK, name, locale_t(0))),
          previous_(locale_ != locale_t(0) ? uselocale(locale_) : locale_t(0)) {}
    ~NumericLocaleScope() {
        if (locale_ == locale_t(0)) return;
        // The old locale goes back first, because freeing one that is still in use is undefined.
        uselocale(previous_);
        freelocale(locale_);
    }
    // A copy would restore and free the same handle a second time.
    NumericLocaleScope(const NumericLocaleScope&) = delete;
    NumericLocaleScope& operator=(const NumericLocaleScope&) = delete;
    bool active() const { return locale_ != locale_t(0); }

private:
    // Must stay declared before previous_: members are initialised in this order, and previous_ is
    // computed from this one.
    locale_t locale_;
    locale_t previous_;
};

// What "%a" writes in the C locale.
std::string printedHex(float value) {
    // Forces a decimal point for the reference text even when the caller runs under another
    // locale; the scope ends with the function.
    const NumericLocaleScope plain("C");
    char                     text[64];
    std::snprintf(text, sizeof text, "%a", double(value));
    return text;
}

std::vector<float> sampleFloats() {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.5f,
                                 0.1f,
                                 1.0f / 3.0f,
                                 3.1415927f,
                                 1e-30f,
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min() * 3.0f,
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 16777217.0f,
                                 0.39999998f};
    // A fixed start value gives the same sequence in each call. The locale test depends on that,
    // since it matches two separate calls by index. Unsigned overflow wraps, so the steps are well
    // defined.
    uint32_t bits = 12345u;
    for (int i = 0; i < 2000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        const float value = std::bit_cast<float>(bits);
        // Random bits also form infinities and NaNs. They are left out because the parser refuses
        // such words.
        if (std::isfinite(value)) values.push_back(value);
    }
    return values;
}

void expectFloatWords() {
    for (const float value : sampleFloats()) {
        const std::string text = floatToHexText(value);
        // Holds the writer to the same text as printf's "%a", so the format has an independent
        // reference.
        EXPECT_EQ(text, printedHex(value));
        float back = 7.0f;
        ASSERT_TRUE(parseFloatWord(text, back)) << text;
        EXPECT_EQ(bitsOf(back), bitsOf(value)) << text;
    }
    EXPECT_EQ(floatToHexText(1.0f), "0x1p+0");
    EXPECT_EQ(floatToHexText(0.0f), "0x0p+0");
    EXPECT_EQ(floatToHexText(-0.0f), "-0x0p+0");
    EXPECT_EQ(floatToHexText(1.5f), "0x1.8p+0");

    struct WordCase {
        const char* word;
        bool        read;
        float       value;
    };
    // The whole word has to be a number: a trailing "f", a blank or a second sign makes it fail.
    // Overflow is refused, with 0x1p+128 lying just above the largest float, but a value too
    // small, such as 1e-50, reads as zero. Hexadecimal works in either letter case.
    const WordCase cases[] = {{"1.5", true, 1.5f},        {"-2.25e1", true, -22.5f}, {"+3", true, 3.0f},
                              {"0x1.8p+0", true, 1.5f},   {"0X1P-1", true, 0.5f},    {"-0x1p+1", true, -2.0f},
                              {".5", true, 0.5f},         {"1e-50", true, 0.0f},     {"", false, 0.0f},
                              {"nan", false, 0.0f},       {"-nan", false, 0.0f},     {"NAN", false, 0.0f},
                              {"inf", false, 0.0f},       {"-inf", false, 0.0f},     {"infinity", false, 0.0f},
                              {"1e39", false, 0.0f},      {"0x1p+128", false, 0.0f}, {"1,5", false, 0.0f},
                              {"1.5f", false, 0.0f},      {"0x", false, 0.0f},       {"-", false, 0.0f},
                              {"1 ", false, 0.0f},        {"--1", false, 0.0f},      {"0x-1p0", false, 0.0f}};
    for (const WordCase& c : cases) {
        float value = 7.0f;
        EXPECT_EQ(parseFloatWord(c.word, value), c.read) << c.word;
        // A refused word must leave the caller's variable untouched, so the 7 set above has to be
        // there still.
        EXPECT_EQ(bitsOf(value), bitsOf(c.read ? c.value : 7.0f)) << c.word;
    }

    MatchRecord record = fullRecord();
    MatchRecord back;
    std::string error;
    ASSERT_TRUE(back.parse(replayRules(), record.toText(), error)) << error;
    EXPECT_EQ(back.spec, record.spec);
    EXPECT_EQ(back.toText(), record.toText());
    // The writer uses hexadecimal floats, but decimal ones in a replay have to read as well.
    ASSERT_TRUE(back.parse(replayRules(), replay("seat 0 - -1 0 1.5 0.75 -1\n"), error)) << error;
    EXPECT_EQ(back.spec.seats[0].aiDelay, 1.5f);
    EXPECT_EQ(back.spec.seats[0].income, 0.75f);
}

TEST(ReplayText, FloatWords) { expectFloatWords(); }

TEST(ReplayText, FloatWordsUnderADecimalComma) {
    // The reference texts are made before the locale changes, so they show what the words must
    // look like regardless of it.
    std::vector<std::string> printed;
    for (const float value : sampleFloats()) printed.push_back(printedHex(value));

    const NumericLocaleScope german("de_DE.UTF-8");
    // The locale isn't installed on every machine. Skipping keeps its absence apart from a failure
    // in the float code.
    if (!german.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale here (see locale -a)";
    char probe[16];
    // Shows that printf really uses the comma now; without it the checks below could pass under a
    // locale that changes nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");  // the locale is in force

    const std::vector<float> values = sampleFloats();
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(floatToHexText(values[i]), printed[i]);
        float back = 0.0f;
        ASSERT_TRUE(parseFloatWord(printed[i], back)) << printed[i];
        EXPECT_EQ(bitsOf(back), bitsOf(values[i])) << printed[i];
    }
    float value = 0.0f;
    EXPECT_TRUE(parseFloatWord("1.5", value));
    EXPECT_EQ(value, 1.5f);
    // The comma stays refused although this locale would take it as the decimal sign.
    EXPECT_FALSE(parseFloatWord("1,5", value));

    const MatchRecord record = fullRecord();
    MatchRecord       back;
    std::string       error;
    ASSERT_TRUE(back.parse(replayRules(), record.toText(), error)) << error;
    EXPECT_EQ(back.spec, record.spec);
    EXPECT_EQ(back.toText(), record.toText());
    ASSERT_TRUE(back.parse(replayRules(), replay("seat 0 - -1 0 1.5 0.75 -1\n"), error)) << error;
    EXPECT_EQ(back.spec.seats[0].aiDelay, 1.5f);
}

// ---------------------------------------------------------------------------
// Playback
// ---------------------------------------------------------------------------

TEST(ReplayText, FeedCommandsFeedsOnlyTheComingTick) {
    test::SimWorld sim;
    MatchWorld&    world = *sim.world;
    MatchRecord    record;
    // Holds a pair on tick 2 and on tick 5, and a gap at tick 4 and from 6 to 8. The seat below
    // equals the position in this list and so identifies the command.
    const uint64_t ticks[] = {1, 2, 2, 3, 5, 5, 9};
    for (size_t i = 0; i < std::size(ticks); ++i) {
        Command command;
        command.seat = int32_t(i);
        record.commands.push_back({ticks[i], command});
    }
    struct Step {
        uint64_t             tickCount;  // the world's before the feed
        size_t               cursor;     // after it
        std::vector<int32_t> seatsFed;
    };
    // With the count at T, commands for tick T + 1 are fed. The cursor carries over from step to
    // step, moves past whatever is fed or already late, and stops at the first later tick. At
    // count 3 it skips the tick 3 entry and waits at the first tick 5 one.
    const Step steps[] = {
        {0, 1, {0}},     // tick 1 comes
        {1, 3, {1, 2}},  // tick 2: both
        {1, 3, {}},      // fed already: the cursor is past them
        {3, 4, {}},      // tick 3 is past: passed over; tick 4 has none
        {4, 6, {4, 5}},  // tick 5
        {20, 7, {}},     // everything left is past
        {20, 7, {}},
    };
    size_t cursor = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tickCount);
        // Set by hand, without running the world, so that ticks can be repeated or jumped over.
        world.tickCount = step.tickCount;
        world.pendingCommands.clear();
        world.pendingCommands.push_back(Command{});  // already queued: kept
        record.feedCommands(world, cursor);
        EXPECT_EQ(cursor, step.cursor);
        std::vector<int32_t> fed;
        // Starts at 1 because entry 0 is the command queued beforehand, recognised below by its
        // default seat -1.
        for (size_t i = 1; i < world.pendingCommands.size(); ++i) fed.push_back(world.pendingCommands[i].seat);
        EXPECT_EQ(fed, step.seatsFed);
        EXPECT_EQ(world.pendingCommands[0].seat, -1);
    }
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

TEST(ReplayText, SaveAndLoad) {
    test::TempDir     dir;
    const std::string path = dir.str() + "/last.replay";
    const MatchRecord record = fullRecord();
    std::string       error = "untouched";
    ASSERT_TRUE(record.save(path, error)) << error;
    // A successful save doesn't write to the error string.
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(test::fileBytes(path), record.toText());
    // No partial file may stay beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    MatchRecord back;
    ASSERT_TRUE(back.load(replayRules(), path, error)) << error;
    EXPECT_EQ(back.toText(), record.toText());

    // Saving again replaces the file whole.
    ASSERT_TRUE(MatchRecord{}.save(path, error)) << error;
    // The default text is shorter than the one saved before, so leftover bytes of the old content
    // would show here.
    EXPECT_EQ(test::fileBytes(path), kDefaultText);

    const std::string missing = dir.str() + "/none.replay";
    EXPECT_FALSE(back.load(replayRules(), missing, error));
    EXPECT_EQ(error, "cannot open " + missing);
    // A folder exists and can be named, but is reported separately from a missing file.
    EXPECT_FALSE(back.load(replayRules(), dir.str(), error));
    EXPECT_EQ(error, "cannot open " + dir.str() + ": not a regular file");

    const std::string broken = dir.write("broken.replay", "Quillmoor-Replay 1\nplayers 0\n");
    EXPECT_FALSE(back.load(replayRules(), broken, error));
    // Errors in the content arrive just as parse words them, without the path.
    EXPECT_EQ(error, "replay line 2: bad player count");
}

TEST(ReplayText, LoadRefusesAnOversizedFile) {
    test::TempDir     dir;
    const std::string path = dir.write("huge.replay", "Quillmoor-Replay 1\n");
    // Sparse: the size without the writes.
    ASSERT_EQ(::truncate(path.c_str(), off_t(300) << 20), 0);
    MatchRecord record;
    std::string error;
    EXPECT_FALSE(record.load(replayRules(), path, error));
    // 300 << 20 is 300 MB, above the limit of 256. The size alone decides, since the file begins
    // with a valid header.
    EXPECT_EQ(error, "cannot read " + path + ": larger than 256 MB");
}

TEST(ReplayText, FailedSaveLeavesTheOldFile) {
    test::TempDir     dir;
    const std::string path = dir.str() + "/game.save";
    const std::string old  = "the old save\n";
    dir.write("game.save", old);

    // The folder doesn't exist, so this save can't even create its file.
    const std::string lost = dir.str() + "/no folder/game.save";
    std::string       error;
    EXPECT_FALSE(fullRecord().save(lost, error));
    EXPECT_EQ(error, "cannot write " + lost);

    // A record whose text outgrows the file size limit: the write fails part way.
    MatchRecord big = fullRecord();
    // A line of this kind takes 71 bytes with its key and line end, so 200 of them add 14200, well
    // over the 4096 allowed below.
    for (int i = 0; i < 200; ++i) big.meta.emplace_back("line", std::string(60, 'x'));
    // If the text fitted under the limit the save would succeed, and the failure under test
    // wouldn't happen.
    ASSERT_GT(big.toText().size(), 4096u);
    const auto [saved, message] = test::runWithFileSizeLimit(4096, [&] {
        std::string childError = "untouched";
        const bool  ok         = big.save(path, childError);
        return std::make_pair(ok, childError);
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(message, "cannot write " + path);
    // The old bytes must still be there. Writing straight into the target would have cut it off
    // before the failure.
    EXPECT_EQ(test::fileBytes(path), old);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // The same record saves once the limit is gone.
    ASSERT_TRUE(big.save(path, error)) << error;
    EXPECT_EQ(test::fileBytes(path), big.toText());
}

}  // namespace
}  // namespace bkn::replay_text_test
