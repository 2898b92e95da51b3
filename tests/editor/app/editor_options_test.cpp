/*
 * Feeds command lines to parseEditorOptions and compares the outcome as text. changedFields prints
 * the fields that differ from a default Options, so one string shows both what a line set and
 * which listed fields it left alone; the complaints the parser returns are joined and compared the
 * same way. Other tests settle the map name after a parse, send the help lines back through the
 * parser and count the dabs of a brush line. Options are built afresh for each case that needs
 * them, so no case sees another's values.
 */
#include "editor/app/editor_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bkn {
namespace {

using Options = MapEditorApp::Options;

// ---- what a parse changed, as one line of "field=value" words

std::string text(float v) {
    // %g keeps six significant digits and drops trailing zeros, so 30.0f prints as 30. Floats that
    // differ only beyond the sixth digit print alike and count as equal in changedFields.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
std::string text(int32_t v) { return std::to_string(v); }
std::string text(bool v) { return v ? "1" : "0"; }
// Pass a std::string, not a literal: a const char* converts to bool before it converts to
// std::string, so text("x") would return "1".
std::string text(const std::string& v) { return v; }
std::string text(const MapPoint& p) { return "(" + text(p.x) + "," + text(p.z) + ")"; }
std::string text(const PointerXY& p) { return "(" + text(p.x) + "," + text(p.y) + ")"; }
// Brackets keep the lists apart: two lists of one point print [(0,0)][(1,1)], one list of two
// points prints [(0,0)(1,1)].
std::string text(const std::vector<std::vector<MapPoint>>& lists) {
    std::string out;
    for (const auto& list : lists) {
        out += "[";
        for (const MapPoint& p : list) out += text(p);
        out += "]";
    }
    return out;
}
std::string text(const std::vector<MapEditorApp::Click>& clicks) {
    std::string out;
    for (const auto& c : clicks) out += "(" + text(c.x) + "," + text(c.y) + "," + text(c.seconds) + ")";
    return out;
}

// Every field that differs from a default Options, in the record's order.
std::string changedFields(const Options& o) {
    const Options d;
    std::string out;
    auto field = [&](const char* name, const auto& value, const auto& def) {
        const std::string v = text(value);
        // Values are compared as printed, so the field types need no operator==. A field set to
        // its default leaves no trace, so a case has to pass another value to show that its option
        // was read.
        if (v == text(def)) return;
        out += (out.empty() ? "" : " ") + std::string(name) + "=" + v;
    };
// The member's own name becomes the word in the expected strings, and the order below is their
// order. A field of Options that isn't listed here can change without these comparisons noticing.
#define BKN_FIELD(name) field(#name, o.name, d.name)
    BKN_FIELD(mapName);
    BKN_FIELD(newMapSize);
    BKN_FIELD(screenshotPath);
    BKN_FIELD(screenshotAfter);
    BKN_FIELD(lookSet);
    BKN_FIELD(lookTarget);
    BKN_FIELD(lookDistance);
    BKN_FIELD(lookYaw);
    BKN_FIELD(tilt);
    BKN_FIELD(windowWidth);
    BKN_FIELD(windowHeight);
    BKN_FIELD(toolName);
    BKN_FIELD(selectPoint);
    BKN_FIELD(selectCity);
    BKN_FIELD(focusWindow);
    BKN_FIELD(missionId);
    BKN_FIELD(missionTab);
    BKN_FIELD(triggerName);
    BKN_FIELD(bakeFarmland);
    BKN_FIELD(raisePoint);
    BKN_FIELD(raiseRadius);
    BKN_FIELD(zones);
    BKN_FIELD(zoneStreets);
    BKN_FIELD(zoneBlock);
    BKN_FIELD(rivers);
    BKN_FIELD(fordPoint);
    BKN_FIELD(fordRadius);
    BKN_FIELD(gridSpacing);
    BKN_FIELD(mirrorMode);
    BKN_FIELD(measureFrom);
    BKN_FIELD(measureTo);
    BKN_FIELD(brushTool);
    BKN_FIELD(brushPoint);
    BKN_FIELD(brushRadius);
    BKN_FIELD(brushLineTool);
    BKN_FIELD(brushLineFrom);
    BKN_FIELD(brushLineTo);
    BKN_FIELD(brushLineRadius);
    BKN_FIELD(brushHard);
    BKN_FIELD(brushSquare);
    BKN_FIELD(lakePoint);
    BKN_FIELD(rampFoot);
    BKN_FIELD(rampTop);
    BKN_FIELD(navOverlay);
    BKN_FIELD(openMapCheck);
    BKN_FIELD(saveAfter);
    BKN_FIELD(farmCentre);
    BKN_FIELD(farmRadius);
    BKN_FIELD(dedupeRoads);
    BKN_FIELD(buildShowcase);
    BKN_FIELD(selftest);
    BKN_FIELD(selftestPart);
    BKN_FIELD(mouseSet);
    BKN_FIELD(noMapNamed);
    BKN_FIELD(mousePos);
    BKN_FIELD(clicks);
#undef BKN_FIELD
    return out;
}

// Parses the words as they follow the program name.
std::vector<std::string> parse(const std::vector<std::string>& words, Options& options) {
    // Takes the place of the program name, so the count passed on is one more than the words.
    // Unlike main's argv, this array has no null pointer at its end; the count is its only limit.
    std::vector<const char*> argv = {"quillmoor-editor"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    return parseEditorOptions(int(argv.size()), argv.data(), options);
}

// Each line gets its own line feed, so no lines at all ("") differ from one empty line ("\n").
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// Options with a fixed number of values take the next words whatever they look like: "--tool
// --save" names a tool "--save". With too few words left the option is reported and its values are
// read again as words of their own: "--look 1 2 3" complains about --look, then takes 1, 2 and 3
// as map ids, of which the last stays. A point list that is too short falls apart the same way,
// but without a complaint about the option itself.
TEST(EditorOptions, CommandLines) {
    struct Case {
        std::vector<std::string> words;
        std::string              changed;  // changedFields after the parse
        // Rows that expect no complaint leave this out; it is compared for them too, as the empty
        // string.
        std::string              lines = {};  // what goes to standard error
    };
    // Whole numbers stop at the first character that isn't a digit: "1e4" reads as 1, which the
    // window then raises to 640. Floats take the exponent: 1e-50 becomes 0 and is accepted, while
    // 1e39 is beyond a float's range and drops the option with all its values. The size after
    // "new" is stored as typed, so 100000 stays in newMapSize and only the message speaks of 8000
    // m.
    const Case cases[] = {
        {{}, ""},
        // every option of the table
        {{"--screenshot", "s.png"}, "screenshotPath=s.png"},
        {{"--after", "0.5"}, "screenshotAfter=0.5"},
        {{"--look", "10", "20", "80", "30"}, "lookSet=1 lookTarget=(10,20) lookDistance=80 lookYaw=30"},
        {{"--tilt", "35"}, "tilt=35"},
        {{"--window", "1280", "720"}, "windowWidth=1280 windowHeight=720"},
        {{"--tool", "Smooth"}, "toolName=Smooth"},
        {{"--select", "5", "6"}, "selectPoint=(5,6)"},
        {{"--bake-farmland"}, "bakeFarmland=1"},
        {{"--raise", "512", "512", "-60"}, "raisePoint=(512,512) raiseRadius=-60"},
        {{"--river", "1", "2", "3", "4"}, "rivers=[(1,2)(3,4)]"},
        {{"--zone", "0", "0", "10", "0", "10", "10"}, "zones=[(0,0)(10,0)(10,10)]"},
        {{"--no-streets"}, "zoneStreets=0"},
        {{"--block", "40"}, "zoneBlock=40"},
        {{"--ford", "1", "2", "3"}, "fordPoint=(1,2) fordRadius=3"},
        {{"--save"}, "saveAfter=1"},
        {{"--check"}, "openMapCheck=1"},
        {{"--nav"}, "navOverlay=1"},
        {{"--brush", "Rock", "1", "2", "3"}, "brushTool=Rock brushPoint=(1,2) brushRadius=3"},
        {{"--brush-line", "Mud", "1", "2", "3", "4", "5"},
         "brushLineTool=Mud brushLineFrom=(1,2) brushLineTo=(3,4) brushLineRadius=5"},
        {{"--hard"}, "brushHard=1"},
        {{"--square"}, "brushSquare=1"},
        {{"--lake", "3", "4"}, "lakePoint=(3,4)"},
        {{"--ramp", "1", "2", "3", "4"}, "rampFoot=(1,2) rampTop=(3,4)"},
        {{"--measure", "1", "2", "3", "4"}, "measureFrom=(1,2) measureTo=(3,4)"},
        {{"--mirror", "2"}, "mirrorMode=2"},
        {{"--grid", "8"}, "gridSpacing=8"},
        {{"--selftest"}, "selftest=1"},
        {{"--selftest-part", "town"}, "selftest=1 selftestPart=town"},
        {{"--dedupe-roads"}, "dedupeRoads=1"},
        {{"--build-showcase"}, "mapName=new newMapSize=1024 buildShowcase=1"},
        {{"--farm", "1", "2", "30"}, "farmCentre=(1,2) farmRadius=30"},
        {{"--select-city", "7"}, "selectCity=7"},
        {{"--focus", "Tools"}, "focusWindow=Tools"},
        {{"--mission", "m1"}, "missionId=m1"},
        {{"--mission-tab", "2"}, "missionTab=2"},
        {{"--trigger", "Start"}, "triggerName=Start"},
        {{"--mouse", "100", "200"}, "mouseSet=1 mousePos=(100,200)"},
        {{"--click", "1", "2", "0.5", "--click", "3", "4", "1"}, "clicks=(1,2,0.5)(3,4,1)"},
        // the window's clamps
        {{"--window", "100", "100"}, "windowWidth=640 windowHeight=480"},
        {{"--window", "100", "100000"}, "windowWidth=640 windowHeight=4320"},
        {{"--window", "9000", "-5"}, "windowWidth=7680 windowHeight=480"},
        // map names
        {{"new", "2048"}, "mapName=new newMapSize=2048"},
        // a side beyond a map's is opened held, and said so
        {{"new", "100000"}, "mapName=new newMapSize=100000",
         "new: 100000 m is more than the largest side of a map: held to 8000 m\n"},
        {{"new", "8000"}, "mapName=new newMapSize=8000"},
        {{"new", "100"}, "mapName=new newMapSize=100", "new: 100 m is less than the smallest side of a map: held to 256 m\n"},
        {{"new"}, "mapName=new"},
        {{"new", "alps"}, "mapName=alps"},
        {{"new", "-5"}, "mapName=new", "Unknown option: -5\n"},
        {{"alps", "bay"}, "mapName=bay"},
        {{"--build-showcase", "alps"}, "mapName=alps newMapSize=1024 buildShowcase=1"},
        // later occurrences overwrite, except clicks
        {{"--tool", "Smooth", "--tool", "Rock"}, "toolName=Rock"},
        {{"--tool", "--save"}, "toolName=--save"},
        // words that match nothing, and options short of values
        {{"--bogus", "alps"}, "mapName=alps", "Unknown option: --bogus\n"},
        {{"--look", "1", "2", "3"}, "mapName=3", "Unknown option: --look\n"},
        {{"--window", "800"}, "mapName=800", "Unknown option: --window\n"},
        {{"-\x1b[2J"}, "", "Unknown option: -\\x1B[2J\n"},
        {{"--crashtest", "alps"}, "mapName=alps"},
        {{"alps", "--crashtest"}, "mapName=alps", "Unknown option: --crashtest\n"},
        // point lists end at the first word that does not look like a number
        {{"--river", "10", "20", "-5", ".5", "lake"}, "mapName=lake rivers=[(10,20)(-5,0.5)]"},
        {{"--river", "10", "20", "bay"}, "mapName=bay"},
        {{"--river", "10", "20", "30"}, "mapName=30"},
        {{"--zone", "10", "20", "-5", "30"}, "mapName=30", "Unknown option: -5\n"},
        {{"--zone", "0", "0", "10", "0", "10", "10", "--zone", "1", "1", "2", "2", "3", "3"},
         "zones=[(0,0)(10,0)(10,10)][(1,1)(2,2)(3,3)]"},
        // leading-number conversion
        {{"--after", "abc"}, "screenshotAfter=0"},
        {{"--after", "2.5s"}, "screenshotAfter=2.5"},
        {{"--after", "1e-50"}, "screenshotAfter=0"},
        {{"--mirror", "3.9"}, "mirrorMode=3"},
        {{"--window", "1e4", "720.9"}, "windowWidth=640 windowHeight=720"},
        {{"new", "2048.9"}, "mapName=new newMapSize=2048"},
        // values that are not finite numbers drop their option; the run goes on
        {{"--after", "nan"}, "", "--after: 'nan' is not a finite number; option ignored\n"},
        {{"--look", "1", "2", "inf", "45", "alps"}, "mapName=alps",
         "--look: 'inf' is not a finite number; option ignored\n"},
        {{"--raise", "-infinity", "1", "60"}, "", "--raise: '-infinity' is not a finite number; option ignored\n"},
        {{"--brush-line", "Mud", "0", "0", "1e39", "0", "4"}, "",
         "--brush-line: '1e39' is not a finite number; option ignored\n"},
        {{"--click", "1", "2", "0.5", "--click", "3", "4", "NaN"}, "clicks=(1,2,0.5)",
         "--click: 'NaN' is not a finite number; option ignored\n"},
        {{"--river", "1", "2", "1e39", "3", "--save"}, "saveAfter=1",
         "--river: '1e39' is not a finite number; option ignored\n"},
        {{"--zone", "0", "0", "10", "0", "10", "9e99"}, "",
         "--zone: '9e99' is not a finite number; option ignored\n"},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const std::string& w : c.words) words += w + " ";
        // Puts the command line into the message of a failed check; the checks don't stop the
        // loop, so the remaining rows still run.
        SCOPED_TRACE(words);
        Options options;
        const std::vector<std::string> lines = parse(c.words, options);
        EXPECT_EQ(changedFields(options), c.changed);
        EXPECT_EQ(joined(lines), c.lines);
    }
}

// settleMapName acts after the parse, on what the words left open. With no map named, --selftest
// and --dedupe-roads take the first map's id, and other runs get noMapNamed, as does --selftest
// when that id is empty. A name that is already set stays: "bay" from the words, or "new" from
// --build-showcase.
TEST(EditorOptions, BatchModesTakeTheFirstMap) {
    struct Case {
        std::vector<std::string> words;
        std::string              firstMapId;
        std::string              changed;
    };
    const Case cases[] = {
        {{}, "alps", "noMapNamed=1"},
        {{"--save"}, "alps", "saveAfter=1 noMapNamed=1"},
        {{"--selftest"}, "alps", "mapName=alps selftest=1"},
        {{"--dedupe-roads"}, "alps", "mapName=alps dedupeRoads=1"},
        {{"--selftest"}, "", "selftest=1 noMapNamed=1"},
        {{"--selftest", "bay"}, "alps", "mapName=bay selftest=1"},
        {{"--selftest-part", "units"}, "alps", "mapName=alps selftest=1 selftestPart=units"},
        {{"--build-showcase"}, "alps", "mapName=new newMapSize=1024 buildShowcase=1"},
    };
    for (const Case& c : cases) {
        Options options;
        // The parse inside this check also fills options, so it has to come before settleMapName.
        EXPECT_EQ(joined(parse(c.words, options)), "");
        settleMapName(options, c.firstMapId);
        EXPECT_EQ(changedFields(options), c.changed);
    }
}

// Each help line names an option the command line takes, with as many words as it
// reads: the line's words, numbers standing for its values, parse without a complaint.
TEST(EditorOptions, HelpNamesEveryOptionWithItsWords) {
    const std::vector<std::string> lines = editorHelpLines();
    ASSERT_EQ(lines.size(), 40u);  // 38 options, "new [size]" and "map id"
    struct Case {
        size_t      line;
        std::string text;
    };
    const Case cases[] = {
        {0, "--screenshot file                     take a picture of the window into this PNG file, then exit"},
        {2, "--look x z distance heading           camera on the point (x, z) from that distance and heading"},
        {9, "--river x z x z ...                   lay a river through these points (two or more)"},
        {18, "--brush-line tool x1 z1 x2 z2 radius  draw a tool's brush along a line"},
        {37, "--click x y seconds                   click at this window point at that time; repeatable"},
        {38, "new [size]                            open a new map, size metres a side (default 512)"},
        {39, "map id                                open the map of this id"},
    };
    for (const Case& c : cases) EXPECT_EQ(lines[c.line], c.text);

    std::vector<std::string> seen;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // Two spaces in a row end the usage part; single spaces separate its words.
        const size_t gap = line.find("  ");
        ASSERT_NE(gap, std::string::npos);
        EXPECT_NE(line.find_first_not_of(' ', gap), std::string::npos);  // it says what the option does
        std::vector<std::string> usage;
        // Splits the usage at single spaces. For "new [size]" gap is 10: the first pass takes 0 to
        // 3, the second 4 to 10, and at becomes 11, which ends the loop.
        for (size_t at = 0; at < gap;) {
            const size_t end = std::min(line.find(' ', at), gap);
            usage.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        std::vector<std::string> words;
        // "map id" isn't typed as it stands: the line means a bare id, so one made-up id is the
        // whole command line.
        if (usage[0] == "map") {
            words = {"Kessel"};
        } else {
            words = {usage[0]};
            // Value words become 7, 8, 9 and so on, names included. The river line thus gives 7 8
            // 9 10 and, for the dots, 5 6: three points. [size] needs 600, because 7 is under the
            // smallest side and would bring a complaint, and 512 is the default.
            for (size_t k = 1; k < usage.size(); ++k) {
                if (usage[k] == "...") words.insert(words.end(), {"5", "6"});  // a third point
                else words.push_back(usage[k] == "[size]" ? "600" : std::to_string(k + 6));  // no default value
            }
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), usage[0]), 0) << "named twice";
        seen.push_back(usage[0]);
        Options options;
        EXPECT_EQ(joined(parse(words, options)), "");
        // A parse without complaint isn't enough: the words must also have changed some field, so
        // that the option was really taken.
        EXPECT_NE(changedFields(options), "");
    }
}

// The match is exact: case, the number of dashes and a trailing space all count.
TEST(EditorOptions, HelpWords) {
    struct Case {
        const char* word;
        bool        help;
    };
    const Case cases[] = {{"--help", true}, {"-h", true}, {"help", false}, {"--Help", false},
                          {"-help", false}, {"--h", false}, {"", false},     {"--help ", false}};
    for (const Case& c : cases) EXPECT_EQ(isHelpWord(c.word), c.help) << c.word;
}

// A line of length L in steps of at most s needs L / s steps, rounded up, and one dab more than
// steps. Radius 12 gives steps of 4 m, so 10 m takes 3 steps and 4 dabs; at the smallest step of
// 0.5 m it takes 20 steps and 21 dabs. There is at least one step, hence 2 dabs for a point or a
// huge radius.
TEST(EditorOptions, BrushLineDabs) {
    struct Case {
        MapPoint from, to;
        float    radius;
        int32_t  dabs;
    };
    // The count is held at 10000: 5000 m in steps of 0.5 m would give 10001. In the row with 3e38
    // the difference in x is beyond a float's range, and the result must still be the limit.
    const Case cases[] = {
        {{5, 5}, {5, 5}, 12, 2},             // a line of length 0: both ends
        {{0, 0}, {10, 0}, 12, 4},            // steps of 4 m
        {{0, 0}, {10, 0}, 0, 21},            // steps never below 0.5 m
        {{0, 0}, {10, 0}, -30, 21},
        {{0, 0}, {4999, 0}, 0, 9999},
        {{0, 0}, {4999.5f, 0}, 0, 10000},    // just at the limit
        {{0, 0}, {5000, 0}, 0, 10000},       // one step beyond it
        {{-3e38f, 0}, {3e38f, 3e38f}, 12, 10000},
        {{0, 0}, {10, 0}, 1e30f, 2},
    };
    for (const Case& c : cases) {
        Options options;
        options.brushLineFrom = c.from;
        options.brushLineTo = c.to;
        options.brushLineRadius = c.radius;
        EXPECT_EQ(options.brushLineDabCount(), c.dabs) << c.to.x << " r " << c.radius;
    }
}

}  // namespace
}  // namespace bkn
