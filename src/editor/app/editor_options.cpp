/*
 * Turns the editor's command line into an Options struct, and builds the help text, from one table
 * of rules. Each rule pairs a word with the kinds of value that follow it and a function that
 * stores them. parseEditorOptions looks up each word, lets readValues convert the values and calls
 * the function only if all are usable; lists of points go through readPointList instead.
 * Complaints are collected as lines for the caller and never stop the parse. settleMapName looks
 * at what the parse stored, so it has to run after it.
 */
#include "editor/app/editor_options.h"

#include "base/ini.h"
#include "base/numbers.h"
#include "editor/tools/map_document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

// Index of this file:
// [SECTION] Option table
// [SECTION] Parsing
// [SECTION] Help
// [SECTION] Brush line

namespace bkn {

namespace {

using Options = MapEditorApp::Options;

// ---------------------------------------------------------------------------
// [SECTION] Option table
// ---------------------------------------------------------------------------

// The most words an option of the table takes (--brush-line).
constexpr size_t kMostValues = 6;

// The smallest window the editor's panels still fit in, and an 8K screen.
constexpr int32_t kMinWindowWidth  = 640;
constexpr int32_t kMinWindowHeight = 480;
constexpr int32_t kMaxWindowWidth  = 7680;
constexpr int32_t kMaxWindowHeight = 4320;

// The words after an option, each read as the option's table asks.
struct OptionValues {
    // These are views into argv, not copies, so the words must outlive this struct. Every
    // following word lands here, while number and whole are filled only where the rule's letter
    // asks for them and stay 0 elsewhere.
    std::array<std::string_view, kMostValues> text{};
    std::array<float, kMostValues>            number{};
    std::array<int32_t, kMostValues>          whole{};

    // The index counts words, not points: point(1) reads words 1 and 2, which is what an option
    // with a tool name in front needs.
    MapPoint point(size_t first) const { return {number[first], number[first + 1]}; }
};

// The length of values is the number of words the option consumes, and its letters must match the
// slots that apply reads. The words text is for the help alone, so it has to be kept in step by
// hand.
struct OptionRule {
    std::string_view word;
    std::string_view values;  // one letter per following word: t text, f number, i whole number
    void (*apply)(Options&, const OptionValues&);  // none: a list of points, read by the parse itself
    std::string_view words;   // the following words as --help names them
    std::string_view does;    // what --help says the option does
};

// The order here is the order of the help. No values string may be longer than kMostValues, or
// readValues would write past its arrays. A rule without a function also needs its own branch in
// parseEditorOptions.
constexpr OptionRule kOptionRules[] = {
    {"--screenshot", "t", [](Options& o, const OptionValues& v) { o.screenshotPath = v.text[0]; },
     "file", "take a picture of the window into this PNG file, then exit"},
    {"--after", "f", [](Options& o, const OptionValues& v) { o.screenshotAfter = v.number[0]; },
     "seconds", "when the picture is taken (default 2)"},
    {"--look", "ffff",
     [](Options& o, const OptionValues& v) {
         // Kept beside the numbers so that a look at 0 0 can be told from no --look at all.
         o.lookSet = true;
         o.lookTarget = v.point(0);
         o.lookDistance = v.number[2];
         o.lookYaw = v.number[3];
     },
     "x z distance heading", "camera on the point (x, z) from that distance and heading"},
    {"--tilt", "f", [](Options& o, const OptionValues& v) { o.tilt = v.number[0]; },
     "degrees", "camera tilt"},
    {"--window", "ii",
     [](Options& o, const OptionValues& v) {
         // Out-of-range sizes are moved to the nearest limit without a complaint: 100 by 9000
         // becomes 640 by 4320.
         o.windowWidth = std::clamp(v.whole[0], kMinWindowWidth, kMaxWindowWidth);
         o.windowHeight = std::clamp(v.whole[1], kMinWindowHeight, kMaxWindowHeight);
     },
     "width height", "window size in pixels (640..7680 by 480..4320)"},
    {"--tool", "t", [](Options& o, const OptionValues& v) { o.toolName = v.text[0]; },
     "name", "the tool chosen at start"},
    {"--select", "ff", [](Options& o, const OptionValues& v) { o.selectPoint = v.point(0); },
     "x z", "pick what lies at this point"},
    {"--bake-farmland", "", [](Options& o, const OptionValues&) { o.bakeFarmland = true; },
     "", "bake the generated farmland into fields you can edit"},
    {"--raise", "fff",
     [](Options& o, const OptionValues& v) {
         o.raisePoint = v.point(0);
         o.raiseRadius = v.number[2];
     },
     "x z radius", "raise the ground there; a negative radius lowers it"},
    {"--river", "", nullptr, "x z x z ...", "lay a river through these points (two or more)"},
    {"--zone", "", nullptr, "x z x z ...", "paint land use inside these corners (three or more)"},
    {"--no-streets", "", [](Options& o, const OptionValues&) { o.zoneStreets = false; },
     "", "the painted land use gets no streets"},
    {"--block", "f", [](Options& o, const OptionValues& v) { o.zoneBlock = v.number[0]; },
     "metres", "block size of the painted land use"},
    {"--ford", "fff",
     [](Options& o, const OptionValues& v) {
         o.fordPoint = v.point(0);
         o.fordRadius = v.number[2];
     },
     "x z radius", "make a ford there"},
    {"--save", "", [](Options& o, const OptionValues&) { o.saveAfter = true; },
     "", "save the map after the edits of the command line"},
    {"--check", "", [](Options& o, const OptionValues&) { o.openMapCheck = true; },
     "", "open the Map check window"},
    {"--nav", "", [](Options& o, const OptionValues&) { o.navOverlay = true; },
     "", "show the passability overlay"},
    {"--brush", "tfff",
     [](Options& o, const OptionValues& v) {
         o.brushTool = v.text[0];
         // Word 0 is the tool, so the point takes words 1 and 2 and the radius is word 3.
         o.brushPoint = v.point(1);
         o.brushRadius = v.number[3];
     },
     "tool x z radius", "apply a tool's brush at one point"},
    {"--brush-line", "tfffff",
     [](Options& o, const OptionValues& v) {
         o.brushLineTool = v.text[0];
         // Words 1 and 2 are the start, 3 and 4 the end and 5 the radius; this sixth value is what
         // sets kMostValues.
         o.brushLineFrom = v.point(1);
         o.brushLineTo = v.point(3);
         o.brushLineRadius = v.number[5];
     },
     "tool x1 z1 x2 z2 radius", "draw a tool's brush along a line"},
    {"--hard", "", [](Options& o, const OptionValues&) { o.brushHard = true; },
     "", "hard-edged brush"},
    {"--square", "", [](Options& o, const OptionValues&) { o.brushSquare = true; },
     "", "square brush"},
    {"--lake", "ff", [](Options& o, const OptionValues& v) { o.lakePoint = v.point(0); },
     "x z", "fill the hollow at this point with a lake"},
    {"--ramp", "ffff",
     [](Options& o, const OptionValues& v) {
         o.rampFoot = v.point(0);
         o.rampTop = v.point(2);
     },
     "x1 z1 x2 z2", "build a ramp from its foot to its top"},
    {"--measure", "ffff",
     [](Options& o, const OptionValues& v) {
         o.measureFrom = v.point(0);
         o.measureTo = v.point(2);
     },
     "x1 z1 x2 z2", "measure from the first point to the second"},
    {"--mirror", "i", [](Options& o, const OptionValues& v) { o.mirrorMode = v.whole[0]; },
     "mode", "mirror the map (modes 0 to 4)"},
    {"--grid", "f", [](Options& o, const OptionValues& v) { o.gridSpacing = v.number[0]; },
     "metres", "snap to a grid of this spacing"},
    {"--selftest", "", [](Options& o, const OptionValues&) { o.selftest = true; },
     "", "run the editor self-test, then exit (0 when every step passes)"},
    {"--selftest-part", "t",
     [](Options& o, const OptionValues& v) {
         // Naming a part is enough to ask for the self-test, so --selftest need not be given as
         // well.
         o.selftest = true;
         o.selftestPart = v.text[0];
     },
     "part", "run one part of the self-test (ground, town, paint or units), then exit"},
    {"--dedupe-roads", "", [](Options& o, const OptionValues&) { o.dedupeRoads = true; },
     "", "take stacked roads off the map and save it, then exit"},
    {"--build-showcase", "",
     [](Options& o, const OptionValues&) {
         o.buildShowcase = true;
         // Has the same effect as the word "new" on the line. Options are applied from left to
         // right, so a map named after this one replaces it.
         o.mapName = "new";
         o.newMapSize = 1024;  // the showcase needs room for every kind of scenery
     },
     "", "build the showcase map on a new 1024 m map and save it, then exit"},
    {"--farm", "fff",
     [](Options& o, const OptionValues& v) {
         o.farmCentre = v.point(0);
         o.farmRadius = v.number[2];
     },
     "x z size", "draw a farm about this point"},
    {"--select-city", "i", [](Options& o, const OptionValues& v) { o.selectCity = v.whole[0]; },
     "index", "pick the town building with this index"},
    {"--focus", "t", [](Options& o, const OptionValues& v) { o.focusWindow = v.text[0]; },
     "window", "give the keyboard to the editor window of this name"},
    {"--mission", "t", [](Options& o, const OptionValues& v) { o.missionId = v.text[0]; },
     "id", "open this mission in the Mission window"},
    {"--mission-tab", "i", [](Options& o, const OptionValues& v) { o.missionTab = v.whole[0]; },
     "index", "show this tab of the Mission window"},
    {"--trigger", "t", [](Options& o, const OptionValues& v) { o.triggerName = v.text[0]; },
     "name", "select this trigger of the mission"},
    {"--mouse", "ff",
     [](Options& o, const OptionValues& v) {
         o.mouseSet = true;
         o.mousePos = {v.number[0], v.number[1]};
     },
     "x y", "hold the mouse at this window point"},
    {"--click", "fff",
     [](Options& o, const OptionValues& v) {
         // Added to the list, where most options overwrite a single field and the last one given
         // counts.
         o.clicks.push_back({.x = v.number[0], .y = v.number[1], .seconds = v.number[2]});
     },
     "x y seconds", "click at this window point at that time; repeatable"},
};

// Whole words only, with no shortened forms. Null is the normal answer for "new" and for map ids,
// which the parse handles itself.
const OptionRule* findOptionRule(std::string_view word) {
    for (const OptionRule& rule : kOptionRules)
        if (rule.word == word) return &rule;
    return nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] Parsing
// ---------------------------------------------------------------------------

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A river's point may lie west or north of the map, so a sign and a bare '.' count.
bool looksLikeRiverNumber(std::string_view word) {
    // An empty word has no first character to look at, so it has to be turned away here.
    if (word.empty()) return false;
    // Looks past one leading minus: "-5" and "-.5" count as numbers. For "--save" the second
    // character is another minus, so the next option ends the list, and a lone "-" does not count
    // either.
    const char c = word[0] == '-' && word.size() > 1 ? word[1] : word[0];
    return isDigit(c) || c == '.';
}

// Stricter than the river's test: the first character must be a digit, so a sign or a bare '.'
// ends the list of corners.
bool looksLikeZoneNumber(std::string_view word) { return !word.empty() && isDigit(word[0]); }

float leadingNumber(std::string_view word) {
    // leadingFloat wants this argument, but its result is not needed here.
    size_t used = 0;
    return leadingFloat(std::string(word), used);
}

std::string notFiniteLine(std::string_view option, std::string_view word) {
    // The word is shown as it was typed, with control bytes escaped so that they do not reach the
    // output raw.
    return std::string(option) + ": '" + escapeControlBytes(word) + "' is not a finite number; option ignored";
}

// The values of a table option; false (and a line) when one number is not finite,
// since an infinite point or radius reaches integer casts further on.
bool readValues(const OptionRule& rule, const char* const* words, OptionValues& values,
                std::vector<std::string>& lines) {
    // Reads as many words as the rule has letters without checking that they exist; the caller
    // compares that number with the words left first.
    for (size_t k = 0; k < rule.values.size(); ++k) {
        const std::string_view word = words[k];
        values.text[k] = word;
        if (rule.values[k] == 'i') values.whole[k] = leadingInt(std::string(word));
        if (rule.values[k] != 'f') continue;
        values.number[k] = leadingNumber(word);
        if (!std::isfinite(values.number[k])) {
            lines.push_back(notFiniteLine(rule.word, word));
            // Stops at the first bad number. Some values are already filled by then, but the
            // caller does not apply them, so the option has no partial effect.
            return false;
        }
    }
    return true;
}

// The pairs after --river or --zone, from words[first]; returns the index of the first
// word that is not part of the list.
int readPointList(int argc, const char* const* argv, int first, std::string_view option,
                  bool (*looksLikeNumber)(std::string_view), size_t fewestPoints,
                  std::vector<std::vector<MapPoint>>& lists, std::vector<std::string>& lines) {
    std::vector<MapPoint> points;
    std::string_view notFinite;
    int i = first;
    // Takes words two at a time, and only when both look like numbers. From "--river 10 20 30 40
    // --save" it reads (10, 20) and (30, 40) and returns the index of --save. A single number left
    // at the end is not consumed.
    for (; i + 1 < argc && looksLikeNumber(argv[i]) && looksLikeNumber(argv[i + 1]); i += 2) {
        const MapPoint p = {leadingNumber(argv[i]), leadingNumber(argv[i + 1])};
        // Only the first bad word is remembered, for one line per option. Reading goes on all the
        // same, so that the rest of the list is used up and not taken for map names afterwards.
        if (notFinite.empty() && !std::isfinite(p.x)) notFinite = argv[i];
        if (notFinite.empty() && !std::isfinite(p.z)) notFinite = argv[i + 1];
        points.push_back(p);
    }
    // One number that is not finite drops the whole list, since leaving out a single point would
    // change the shape. A list with too few points is left out as well, without a line.
    if (!notFinite.empty())
        lines.push_back(notFiniteLine(option, notFinite));
    else if (points.size() >= fewestPoints)
        lists.push_back(std::move(points));
    return i;
}

}  // namespace

// Works through the words from left to right and writes only the fields that are named, so the
// others keep what the caller put there. The returned lines are complaints and notes; an empty
// list means there was nothing to report.
std::vector<std::string> parseEditorOptions(int argc, const char* const* argv, Options& options) {
    std::vector<std::string> lines;
    int i = 1;
    // The entry looks at a first --crashtest before anything else; it is no option.
    if (argc > 1 && std::string_view(argv[1]) == "--crashtest") i = 2;
    while (i < argc) {
        const std::string_view word = argv[i];
        const OptionRule* rule = findOptionRule(word);
        // The words after this one: with argc 6 and i at 3 there are two, at 4 and 5.
        const int following = argc - 1 - i;
        // Values are taken by count, whatever they look like. A known option with too few words
        // after it fails this test and ends in the unknown-option branch below.
        if (rule && rule->apply && following >= int(rule->values.size())) {
            OptionValues values;
            if (readValues(*rule, argv + i + 1, values, lines)) rule->apply(options, values);
            // Moves past the values even when they were refused, or they would be read again as
            // options or map names.
            i += 1 + int(rule->values.size());
        } else if (word == "--river") {
            // A river needs at least two points and a zone, below, at least three corners. Both
            // end up here because their rules carry no function.
            i = readPointList(argc, argv, i + 1, word, looksLikeRiverNumber, 2, options.rivers, lines);
        } else if (word == "--zone") {
            i = readPointList(argc, argv, i + 1, word, looksLikeZoneNumber, 3, options.zones, lines);
        } else if (word == "new") {
            options.mapName = "new";
            ++i;
            // The size is optional: "new 1024" uses up both words, while "new --save" leaves
            // newMapSize as it was. An empty next word is no trouble, as its first character is
            // the terminating zero.
            if (i < argc && isDigit(argv[i][0])) {
                options.newMapSize = leadingInt(argv[i++]);
                if (const std::string note = mapSideHeldNote(options.newMapSize); !note.empty())
                    lines.push_back("new: " + note);
            }
        } else if (!word.empty() && word[0] == '-') {
            lines.push_back("Unknown option: " + escapeControlBytes(word));
            // Steps over this one word only; whatever follows it is looked at on its own.
            ++i;
        } else {
            // Any other word names the map, and the last one on the line counts.
            options.mapName = word;
            ++i;
        }
    }
    return lines;
}

void settleMapName(Options& options, const std::string& firstMapId) {
    // Only the self-test and the road clean-up fall back on the first map, and only when the line
    // named none.
    if (options.mapName.empty() && (options.selftest || options.dedupeRoads)) options.mapName = firstMapId;
    // Set after the fallback, so it is true only when there is still no map to open.
    options.noMapNamed = options.mapName.empty();
}

// ---------------------------------------------------------------------------
// [SECTION] Help
// ---------------------------------------------------------------------------

bool isHelpWord(std::string_view word) { return word == "--help" || word == "-h"; }

std::vector<std::string> editorHelpLines() {
    // Wide enough for the longest option with its words (--brush-line's).
    constexpr size_t kUsageWidth = 38;
    std::vector<std::string> lines;
    const auto add = [&](std::string usage, std::string_view does) {
        // Pads to the column, or by one space when the usage is wider, so the two texts never
        // touch. The --brush-line usage is 36 characters long and gets two spaces.
        usage.resize(std::max(usage.size() + 1, kUsageWidth), ' ');
        lines.push_back(usage + std::string(does));
    };
    for (const OptionRule& rule : kOptionRules)
        add(rule.words.empty() ? std::string(rule.word) : std::string(rule.word) + " " + std::string(rule.words),
            rule.does);
    // These two are not in the option table, because the parse handles them in branches of its
    // own, so their lines are added by hand.
    add("new [size]", "open a new map, size metres a side (default 512)");
    add("map id", "open the map of this id");
    return lines;
}

// ---------------------------------------------------------------------------
// [SECTION] Brush line
// ---------------------------------------------------------------------------

int32_t MapEditorApp::Options::brushLineDabCount() const {
    // The brush's own spacing: a third of the radius, never closer than half a metre.
    const float step = std::max(0.5f, brushLineRadius / 3.0f);
    // In double, so that ends far out do not overflow the length.
    const double dx = double(brushLineTo.x) - double(brushLineFrom.x);
    const double dz = double(brushLineTo.z) - double(brushLineFrom.z);
    // Rounded up, so the dabs are never further apart than the step. A radius of 3 m gives steps
    // of 1 m, and a line of 10 m then has 10 of them.
    const double steps = std::ceil(std::sqrt(dx * dx + dz * dz) / double(step));
    // Tested in double before the cast, since turning NaN or a huge value into an int32_t is
    // undefined. The comparison is negated because every comparison with NaN is false, which sends
    // NaN to the limit too.
    if (!(steps < double(kMaxLineDabs - 1))) return kMaxLineDabs;  // NaN too
    // One more dab than steps, as both ends get one: 10 steps make 11 dabs. A line of no length
    // still counts as one step and gives 2.
    return std::max(1, int32_t(steps)) + 1;
}

}  // namespace bkn
