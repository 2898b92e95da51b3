// The mission document: read from its file, written back as it was read apart
// from a few normalisations, and edited line by line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "base/ini.h"
#include "editor/mission/mission_file.h"
#include "test_support.h"

namespace bkn {
namespace {

namespace fs = std::filesystem;

// The mission id of text written to a file of its own, read as a document.
MissionFile docRead(const test::TempDir& dir, const std::string& text, const std::string& id = "M") {
    // The name is fixed, so a second call with the same folder overwrites the first file.
    // Documents already read are not affected, because they hold their lines in memory.
    const std::string path = dir.write("missions/doc.ini", text);
    MissionFile       file;
    std::string       error;
    // Not fatal, because the function has to return a document. A failed read shows up here first
    // and then in the caller's own checks.
    EXPECT_TRUE(readMissionFile(file, path, id, error)) << error;
    return file;
}

// The document read from text, written back whole.
std::string docRoundTrip(const std::string& text, const std::string& id = "M") {
    const test::TempDir dir;
    // The returned text is complete before the folder is destroyed at the end of the function.
    return docRead(dir, text, id).text();
}

// ---------------------------------------------------------------------------
// Round trips

TEST(MissionDocRoundTrip, WrittenAsTheEditorWritesItComesBackByteForByte) {
    // The samples already follow the writer's form: line feeds only, one blank after '=' and no
    // blanks at a line's end. What varies is what must be kept, such as blanks before '=',
    // indents, tabs and notes.
    const std::vector<std::string> files = {
        "[Mission M]\nName = A\n",
        // Comments everywhere, keys padded to a column, blanks before '=' and
        // before a comment, a header comment, colours, a trailing note.
        "; head note\n"
        "\n"
        "[Mission M]   ; the mission\n"
        "Name      = Night raid\n"
        "; the map it plays on\n"
        "Map       = Kessel   # the small one\n"
        "Colour    = #44aa88\n"
        "Player    = AtlanticCompact Human\n"
        "  Player  = RedDirectorate AI ;indented\n"
        "\n"
        "; the first trigger\n"
        "[Trigger Ambush] ; night raid\n"
        "When\t= Time 30\n"
        "Do = Win\n"
        "\n"
        "; trailing note\n",
        // Tabs and other blanks inside values and notes stay.
        "[Mission M]\nName = A\tB  C\n\t; tabbed note\n[Trigger T]\nDo = Message x,  y\n",
    };
    for (const std::string& text : files) EXPECT_EQ(docRoundTrip(text), text);
}

TEST(MissionDocRoundTrip, NormalisesOnlyWhatItMust) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const std::string head = "[Mission M]\n";
    // The writer puts one blank after '=' and leaves the blanks before it alone, so Key=value
    // becomes Key= value. With an empty value, the first blank after '=' counts as the writer's
    // own and further ones belong to the comment. Key=; note thus gains one blank, and does not
    // grow again on the next round. Text that is neither a header nor a key line is kept as a
    // comment.
    const Case        cases[] = {
        {"CR LF line ends", "[Mission M]\r\nName = A\r\n; note\r\n", "[Mission M]\nName = A\n; note\n"},
        {"no blank after '='", head + "Key=value\n", head + "Key= value\n"},
        {"blanks after '='", head + "Key =   value\n", head + "Key = value\n"},
        {"no value", head + "Key =\n", head + "Key = \n"},
        // an empty value keeps its comment's spacing, read after read
        {"no value, a comment", head + "Key=; note\nKey =   ; note\n", head + "Key= ; note\nKey =   ; note\n"},
        {"blanks after a value", head + "Key = value   \n", head + "Key = value\n"},
        {"header spacing", head + "  [Trigger   Ambush]  \nDo = Win\n", head + "[Trigger Ambush]\nDo = Win\n"},
        {"stray text", head + "stray text\nName = A\n", head + "; stray text\nName = A\n"},
        {"'=' only in a comment", head + "Note ; a=b\n", head + "; Note ; a=b\n"},
        {"blank lines at the end", head + "Name = A\n\n\n", head + "Name = A\n"},
        {"no final line feed", head + "Name = A", head + "Name = A\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(docRoundTrip(c.in), c.out) << c.what;
        // The normal form must be stable: what was written once is read and written again without
        // a change.
        EXPECT_EQ(docRoundTrip(c.out), c.out) << c.what << ": a second round changes it again";
    }
}

// ---------------------------------------------------------------------------
// Reading

const char* const kDocThreeMissions =
    "; head note\n"
    "[Mission A]\n"
    "Name = A\n"
    "\n"
    "[Trigger T]\n"
    "Do = Win\n"
    "\n"
    "; about B\n"
    "[Mission B]\n"
    "Name = B\n"
    "; note at the end of B\n"
    "\n"
    "; about C\n"
    "; more about C\n"
    "[Mission C]\n"
    "Name = C\n"
    "[Campaign X]\n"
    "Mission = A\n";

TEST(MissionDocRead, KeepsTheOtherMissionsOfTheFileByteForByte) {
    const test::TempDir dir;
    // The last id is b in lower case, which must find [Mission B] and still leave the header as it
    // was written.
    for (const char* id : {"A", "B", "C", "b"}) {
        const MissionFile file = docRead(dir, kDocThreeMissions, id);
        EXPECT_EQ(file.text(), kDocThreeMissions) << id;
        // Straight after a read, savedText holds just what write() gives.
        EXPECT_EQ(file.savedText, file.write()) << id;
    }

    // A note right above the document's own [Mission] goes to headLines and not to the section's
    // commentsAbove, which stays empty.
    const MissionFile b = docRead(dir, kDocThreeMissions, "B");
    EXPECT_EQ(b.headLines, (std::vector<std::string>{"; head note", "[Mission A]", "Name = A", "", "[Trigger T]",
                                                     "Do = Win", "", "; about B"}));
    ASSERT_EQ(b.sections.size(), 1u);
    EXPECT_TRUE(b.sections[0].commentsAbove.empty());
    // The blank line and what lies above it stay with the document; the
    // comments right above the next [Mission] go with it.
    EXPECT_EQ(b.sections[0].trailingLines, (std::vector<std::string>{"; note at the end of B", ""}));
    EXPECT_EQ(b.tailLines, (std::vector<std::string>{"; about C", "; more about C", "[Mission C]", "Name = C",
                                                     "[Campaign X]", "Mission = A"}));

    // A [Campaign] right after the mission ends the document as a [Mission] does.
    const MissionFile c = docRead(dir, kDocThreeMissions, "C");
    ASSERT_EQ(c.sections.size(), 1u);
    EXPECT_TRUE(c.sections[0].trailingLines.empty());
    EXPECT_EQ(c.tailLines, (std::vector<std::string>{"[Campaign X]", "Mission = A"}));

    // Where a blank line goes depends on what follows it. The one before [Trigger T] belongs to
    // that trigger's commentsAbove, since the trigger is part of mission A. The one after its last
    // key line goes to trailingLines, because the next header starts another mission.
    const MissionFile a = docRead(dir, kDocThreeMissions, "A");
    ASSERT_EQ(a.sections.size(), 2u);
    EXPECT_EQ(a.sections[1].type, "Trigger");
    EXPECT_EQ(a.sections[1].commentsAbove, (std::vector<std::string>{""}));
    EXPECT_EQ(a.sections[1].trailingLines, (std::vector<std::string>{""}));
    EXPECT_EQ(a.tailLines.front(), "; about B");
}

TEST(MissionDocRead, PassesOverAByteOrderMarkAtTheStart) {
    // These are the three bytes of the UTF-8 mark. Left in place, they would stand before the '['
    // and the first line would not be read as a header. They are not written back.
    const std::string mark = "\xEF\xBB\xBF";
    const test::TempDir dir;
    const MissionFile first = docRead(dir, mark + "[Mission M]\nName = Mine\n");
    ASSERT_EQ(first.sections.size(), 1u);
    EXPECT_EQ(first.sections[0].value("Name", ""), "Mine");
    EXPECT_EQ(first.text(), "[Mission M]\nName = Mine\n");
    // The mark must also go when a note comes first, or it would end up inside the first head
    // line.
    const MissionFile noted = docRead(dir, mark + "; notes\n[Mission M]\n");
    EXPECT_EQ(noted.headLines, std::vector<std::string>{"; notes"});
}

TEST(MissionDocRead, SplitsKeyLinesIntoKeyValueAndComment) {
    struct Case {
        std::string line;
        MissionLine expected;
    };
    // The expected fields are the key, the value, the text before '=' with its indent and blanks,
    // and the comment with the blanks before it. Only the first '=' splits the line, so Message a
    // = b stays whole. For an empty value one blank after '=' is dropped: three blanks leave two
    // in front of the note.
    const Case cases[] = {
        {"Name = Night raid # first try", {"Name", "Night raid", "Name ", " # first try", {}}},
        {"Colour = #44aa88", {"Colour", "#44aa88", "Colour ", "", {}}},
        {"Objective = Win Primary Hold the bridge ; main goal",
         {"Objective", "Win Primary Hold the bridge", "Objective ", " ; main goal", {}}},
        {"  Map\t =Kessel;x", {"Map", "Kessel", "  Map\t ", ";x", {}}},
        {"Key = ; note", {"Key", "", "Key ", "; note", {}}},
        {"Key =   ; note", {"Key", "", "Key ", "  ; note", {}}},
        {"Key=;note", {"Key", "", "Key", ";note", {}}},
        {"Do = Message a = b", {"Do", "Message a = b", "Do ", "", {}}},
    };
    const test::TempDir dir;
    for (const Case& c : cases) {
        const MissionFile file = docRead(dir, "[Mission M]\n" + c.line + "\n");
        ASSERT_EQ(file.sections.size(), 1u) << c.line;
        ASSERT_EQ(file.sections[0].lines.size(), 1u) << c.line;
        EXPECT_EQ(file.sections[0].lines[0], c.expected) << c.line;
    }
}

TEST(MissionDocRead, KeepsAHeaderCommentThroughAnEdit) {
    const test::TempDir dir;
    MissionFile file = docRead(dir, "[Mission M]\nName = A\n[Trigger Ambush] ; night raid\nDo = Win\n");
    ASSERT_EQ(file.sections.size(), 2u);
    // The tail keeps the blank before the comment, which is how the header can be written back
    // exactly.
    EXPECT_EQ(file.sections[1].headerTail, " ; night raid");
    file.sections[1].setValue("Do", "Lose");
    EXPECT_EQ(file.text(), "[Mission M]\nName = A\n[Trigger Ambush] ; night raid\nDo = Lose\n");
}

TEST(MissionDocRead, RefusesWhatItCannotReadAndLeavesTheDocumentAlone) {
    const test::TempDir dir;
    const std::string   fifo = (dir.path() / "pipe.ini").string();
    // Opening a pipe for reading normally waits until something opens it for writing, so a reader
    // that did not guard against that would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.write("big.ini", "[Mission M]\n");
    // 64 << 20 is 67108864 bytes, and one more puts the file just over the limit.
    fs::resize_file(big, (size_t(64) << 20) + 1);  // sparse: nothing is written
    const std::string folder = (dir.path() / "folder.ini").string();
    fs::create_directory(folder);

    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {(dir.path() / "missing.ini").string(), "can't open " + (dir.path() / "missing.ini").string()},
        {folder, "can't open " + folder + ": not a regular file"},
        {fifo, "can't open " + fifo + ": not a regular file"},  // never waits for a writer
        {big, "can't read " + big + ": larger than 64 MB"},
    };
    // A filled document, so that a field cleared or overwritten by a refused read shows in the
    // comparison. Each case starts from a new copy.
    const MissionFile before = docRead(dir, "; kept\n[Mission M]\nName = A\n");
    for (const Case& c : cases) {
        MissionFile file = before;
        std::string error;
        EXPECT_FALSE(readMissionFile(file, c.path, "M", error)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(file == before) << c.path;
    }
}

TEST(MissionDocRead, AFailedReadIsAnErrorNeverAShorterDocument) {
    // A regular file whose read fails: its first page is not mapped.
    MissionFile file;
    // Set beforehand to show that a read which fails midway leaves the document as it was. That
    // differs from a file that reads well but lacks the mission, where the document is emptied.
    file.missionId = "kept";
    std::string error;
    EXPECT_FALSE(readMissionFile(file, "/proc/self/mem", "M", error));
    EXPECT_EQ(error, "can't read /proc/self/mem");
    EXPECT_EQ(file.missionId, "kept");
}

TEST(MissionDocRead, WithoutTheMissionLeavesAnEmptyDocument) {
    const test::TempDir dir;
    // The wanted header appears only behind a ';', so it is a comment and does not count as the
    // mission.
    const std::string   path = dir.write("m.ini", "[Mission Other]\nName = A\n; [Mission M]\n");
    MissionFile         file = docRead(dir, "[Mission M]\nName = A\n");
    // Set by hand so that the check at the end shows the flag being reset.
    file.changed = true;
    std::string error;
    EXPECT_FALSE(readMissionFile(file, path, "M", error));
    EXPECT_EQ(error, "no [Mission M] in " + path);
    // The path and the id are those of the failed request although the call returned false, while
    // the lines of the earlier document are gone.
    EXPECT_EQ(file.path, path);
    EXPECT_EQ(file.missionId, "M");
    EXPECT_TRUE(file.sections.empty());
    EXPECT_TRUE(file.headLines.empty());
    EXPECT_TRUE(file.tailLines.empty());
    EXPECT_FALSE(file.changed);
}

// ---------------------------------------------------------------------------
// Editing

TEST(MissionDocEdit, ANewKeyGoesInKeyOrderPaddedToTheColumn) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"padded keys",
         "[Mission M]\nName      = N\nMap       = Kessel\nPlayer    = A Human\nPlayer    = B AI\n"
         "Area      = Start1 10 20 40\n",
         "[Mission M]\nName      = N\nMap       = Kessel\nPlayer    = A Human\nPlayer    = B AI\n"
         "Fog       = no\nArea      = Start1 10 20 40\n"},
        {"unpadded keys",
         "[Mission M]\nName = N\nMap = Kessel\nPlayer = A Human\nPlayer = B AI\nArea = Start1 10 20 40\n",
         "[Mission M]\nName = N\nMap = Kessel\nPlayer = A Human\nPlayer = B AI\nFog = no\nArea = Start1 10 20 40\n"},
    };
    const test::TempDir dir;
    for (const Case& c : cases) {
        MissionFile file = docRead(dir, c.in);
        file.sections[0].setValue("Fog", "no");
        EXPECT_EQ(file.sections[0].indexOfKey("Fog"), 4) << c.what;
        EXPECT_EQ(file.text(), c.out) << c.what;
    }
}

TEST(MissionDocEdit, InsertsAfterTheLastLineThatComesNoLater) {
    struct Case {
        std::vector<std::string> keys;
        std::string              key;
        int                      at;
    };
    // The new line goes after the last line whose key comes no later in the order, or to the front
    // if there is none: Name goes before Map. Equal keys count as no later, so a third Player
    // follows the other two. Keys outside the order are passed over when the place is sought, and
    // an unknown new key goes to the end.
    const Case cases[] = {
        {{}, "Fog", 0},
        {{"Map", "Player"}, "Name", 0},
        {{"Name", "Player", "Player", "Area"}, "Player", 3},
        {{"Name", "Player", "Custom", "Area"}, "Fog", 2},
        {{"Name", "Custom", "Player"}, "Fog", 3},  // the unknown key pulls nothing after it
        {{"Name", "Area"}, "Custom", 2},
        {{"When", "Do", "Do"}, "Enabled", 0},
        {{"When", "Do", "Do"}, "do", 3},
    };
    for (const Case& c : cases) {
        // The section has neither type nor id, so the place can depend only on the keys.
        MissionSection section;
        for (const std::string& key : c.keys) section.lines.push_back({key, "x", "", "", {}});
        EXPECT_EQ(section.insertLine(c.key, "v"), c.at) << c.key;
        ASSERT_EQ(section.lines.size(), c.keys.size() + 1);
        // The key is stored as it was given, so do stays in lower case although it was placed by
        // the order of Do.
        EXPECT_EQ(section.lines[size_t(c.at)], (MissionLine{c.key, "v", "", "", {}})) << c.key;
    }
}

TEST(MissionDocEdit, SettingAValueKeepsTheLinesSpacingAndComment) {
    const test::TempDir dir;
    MissionFile file = docRead(dir, "[Mission M]\n; goal\nObjective  =  Win Primary Hold the bridge ; main goal\n");
    // The key is found without regard to case but keeps its own spelling and the two blanks before
    // '='. The blanks after '=' shrink to one, as in an ordinary write.
    file.sections[0].setValue("objective", "Win Primary Hold the ford");
    EXPECT_EQ(file.text(), "[Mission M]\n; goal\nObjective  = Win Primary Hold the ford ; main goal\n");
}

TEST(MissionDocEdit, ARemovedLinesCommentsMoveOntoTheNextLine) {
    const test::TempDir dir;
    MissionFile file = docRead(dir,
                               "[Mission M]\nName = N\n; about the map\n; more\nMap = Kessel ; gone with it\n"
                               "; about the light\nLight = Day\n; about the weather\nWeather = Rain\n");
    MissionSection& mission = file.sections[0];
    // An empty value removes the line together with the comment at its end. The notes above it
    // move to Light, ahead of the note Light already has, so their order in the file stays the
    // same.
    mission.setValue("Map", "");
    EXPECT_EQ(file.text(),
              "[Mission M]\nName = N\n; about the map\n; more\n; about the light\nLight = Day\n"
              "; about the weather\nWeather = Rain\n");
    mission.setValue("Weather", "");  // the last line: its comments go with it
    // Removing a key that is not there changes nothing, and in particular adds no empty line.
    mission.setValue("Absent", "");
    EXPECT_EQ(file.text(), "[Mission M]\nName = N\n; about the map\n; more\n; about the light\nLight = Day\n");
}

TEST(MissionDocEdit, StoresValuesThatReadBackWhole) {
    struct Case {
        std::string typed;
        std::string stored;  // empty: the line is removed
    };
    // A stored value must fit on one line and hold nothing that starts a comment. Each ';' becomes
    // ',' and line breaks become blanks, so typed text can't open a section. A '#' that would
    // start a comment becomes a blank, which gives Go three blanks before now, while #1 and
    // #44aa88 stay. Trimming comes after that, so a lone '#' leaves nothing.
    const Case cases[] = {
        {"Hold;fast#1", "Hold,fast#1"},
        {"Go # now", "Go   now"},
        {"#44aa88", "#44aa88"},
        {"Message Control: contact at the bridge; watch it", "Message Control: contact at the bridge, watch it"},
        {"one\n[Trigger Evil]\nDo = Lose", "one [Trigger Evil] Do = Lose"},
        {"  padded\t", "padded"},
        {"ends in #", "ends in"},
        {" ; ", ","},
        {" # \t", ""},
    };
    const test::TempDir dir;
    for (const Case& c : cases) {
        // Runs each value both ways: over an existing line, and as a new line that setValue has to
        // insert.
        for (const bool present : {true, false}) {
            const std::string text = present ? "[Mission M]\nName = N\nBriefing = old\n" : "[Mission M]\nName = N\n";
            MissionFile       file = docRead(dir, text);
            file.sections[0].setValue("Briefing", c.typed);
            // The fallback (none) tells a removed line from one that is present with an empty
            // value.
            EXPECT_EQ(file.sections[0].value("Briefing", "(none)"), c.stored.empty() ? "(none)" : c.stored) << c.typed;

            // The file reads back as the document holds it.
            const MissionFile again = docRead(dir, file.text());
            // Still a single section: the typed [Trigger Evil] was stored as part of the value and
            // not as a header.
            ASSERT_EQ(again.sections.size(), 1u) << c.typed;
            EXPECT_EQ(again.sections[0].value("Briefing", "(none)"), c.stored.empty() ? "(none)" : c.stored)
                << c.typed;
            EXPECT_EQ(again.write(), file.write()) << c.typed;
        }
        // insertLine cleans the value in the same way but keeps a line whose value comes out
        // empty, where setValue removes it.
        MissionSection section;
        section.insertLine("Briefing", c.typed);
        EXPECT_EQ(section.lines[0].value, c.stored) << c.typed;
    }
}

TEST(MissionDocEdit, FindsKeysAndTriggers) {
    const test::TempDir dir;
    const MissionFile   file = docRead(dir,
                                       "[Mission Ambush]\nPlayer = A Human\nPlayer = B AI\n[Trigger ambush]\nDo = Win\n"
                                       "[Trigger Raid]\nDo = Lose\n",
                                       "Ambush");
    const MissionSection& mission = file.sections[0];
    // With a repeated key, value() gives the first line's value, and the key matches without
    // regard to case.
    EXPECT_EQ(mission.value("player"), "A Human");
    EXPECT_EQ(mission.value("Map", "none"), "none");
    // The second argument is the index to start from. A negative one counts as 0, and one past the
    // last match finds nothing.
    EXPECT_EQ(mission.indexOfKey("Player", -5), 0);
    EXPECT_EQ(mission.indexOfKey("Player", 1), 1);
    EXPECT_EQ(mission.indexOfKey("Player", 2), -1);
    EXPECT_EQ(mission.indexOfKey("Map"), -1);
    // The [Mission] section itself is never a trigger, even of the same name.
    EXPECT_EQ(file.findTrigger("AMBUSH"), 1);
    EXPECT_EQ(file.findTrigger("raid"), 2);
    EXPECT_EQ(file.findTrigger("Nope"), -1);

    // Here only the [Mission] bears the name, so a search by id alone would wrongly return 0.
    MissionFile alone = docRead(dir, "[Mission Ambush]\nName = A\n", "Ambush");
    EXPECT_EQ(alone.findTrigger("Ambush"), -1);
}

// ---------------------------------------------------------------------------
// Text routines

TEST(MissionDocText, ParsesSectionHeaders) {
    struct Case {
        std::string line;
        bool        header;
        std::string type, id, tail;
    };
    // Blanks and commas both part the words, so [a,b c] has the type a and the id b. A header
    // needs at least one word, which is why [ , ] is none, and only blanks or a comment may follow
    // its bracket. The tail is empty when just blanks follow. A '#' before a hex digit starts no
    // comment, so the colour stays the id.
    const Case cases[] = {
        {"[Mission M]", true, "Mission", "M", ""},
        {"[Trigger Ambush] ; night raid", true, "Trigger", "Ambush", " ; night raid"},
        {"  [Trigger   Ambush]  ", true, "Trigger", "Ambush", ""},
        {"[Trigger Ambush]  # note", true, "Trigger", "Ambush", "  # note"},
        {"[Campaign]", true, "Campaign", "", ""},
        {"[a,b c]", true, "a", "b", ""},
        {"[Colour #44aa88]", true, "Colour", "#44aa88", ""},
        {"[Trigger A]] ; x", true, "Trigger", "A]", " ; x"},  // the tail starts after the closing bracket
        {"[]", false, "", "", ""},
        {"[ , ]", false, "", "", ""},
        {"[", false, "", "", ""},
        {"[Trigger A", false, "", "", ""},
        {"[Trigger A] text", false, "", "", ""},
        {"; [Trigger A]", false, "", "", ""},
        {"Key = [A]", false, "", "", ""},
    };
    for (const Case& c : cases) {
        // The outputs are empty on entry and must be empty afterwards for a line that is no
        // header.
        std::string type = "", id = "", tail = "";
        EXPECT_EQ(parseSectionHeader(c.line, type, id, tail), c.header) << c.line;
        EXPECT_EQ(type, c.type) << c.line;
        EXPECT_EQ(id, c.id) << c.line;
        EXPECT_EQ(tail, c.tail) << c.line;
    }
}

TEST(MissionDocText, FindsCommentsTrimsAndSplits) {
    struct CommentCase {
        std::string text;
        int         at;
    };
    // A ';' starts a comment wherever it stands. A '#' does so unless a hex digit follows it, so
    // #note starts one at its n, while #A and #1 do not. At the end of the text it counts as a
    // comment too. The earliest start wins: in a # b ; c that is 2.
    const CommentCase comments[] = {
        {"", -1},       {"a = b", -1},  {"a;b", 1},     {"#ff8800", -1}, {"#note", 0},
        {"a#", 1},      {"x #1 ;", 5},  {"x #g", 2},    {"a # b ; c", 2}, {"#A", -1},
    };
    for (const CommentCase& c : comments) EXPECT_EQ(commentStart(c.text), c.at) << c.text;

    // Six kinds of blank are cut from both ends, and the two blanks inside stay.
    EXPECT_EQ(trimSpaces(" \t\v\f\r\nx  y \n"), "x  y");
    EXPECT_EQ(trimSpaces(" \t "), "");

    // Each word comes with its offset in the text: Patrol starts at 1 after the leading blank, and
    // then at 21 after the tab and a blank. Several separators in a row, or one at the end, make
    // no empty words.
    EXPECT_EQ(splitWords(" Patrol Alpha,North\t then ,"),
              (std::vector<WordAt>{{"Patrol", 1}, {"Alpha", 8}, {"North", 14}, {"then", 21}}));
    EXPECT_TRUE(splitWords(" , \n").empty());
}

}  // namespace
}  // namespace bkn
