// The option language of Lot, Area and Boundary lines, both ways.
//
// Index of this file:
// [SECTION] Word tables
// [SECTION] Numbers and shared pieces
// [SECTION] Parsers
// [SECTION] Formatters

#include "map/area_options.h"

#include "base/ini.h"
#include "base/section_reader.h"
#include "base/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Word tables
// ---------------------------------------------------------------------------

namespace {

// The kinds and edges have their one table in defs/map_def.h; these words belong to the options only.
constexpr std::array<const char*, 3> kGardens = {"None", "Lawn", "Trees"};
// A word's position is the stored value, so No is 0 and Yes is 1. A negative value is left for an
// option that was not given.
constexpr std::array<const char*, 2> kParking = {"No", "Yes"};
constexpr std::array<const char*, 3> kProps = {"None", "Few", "Many"};
// The order must match the local sides arrays in parseLotOptions and formatLotOptions, which use
// the same index to pick the lot's field.
constexpr std::array<const char*, 4> kSides = {"Front", "Right", "Back", "Left"};
// A kind's position here is its bit number in the without mask: Shed is bit 0, Bench bit 4, Cars
// bit 15. Moving a word changes which bit it stands for.
constexpr std::array<const char*, 16> kPropKinds = {
    "Shed",  "Swing",   "WashingLine", "Greenhouse", "Bench",         "Bins",     "Planter", "Trees",
    "Gate",  "Barrier", "Signs",       "TrolleyBay", "TicketMachine", "Bollards", "Lamps",   "Cars"};
// Metres, indexed by the value of BoundaryKind, so the order has to follow that enum.
constexpr std::array<float, 5> kBoundaryHeights = {1.2f, 1.8f, 0.9f, 0.9f, 2.4f};

// Cuts at the first '=', so "a=b=c" gives key "a" and value "b=c". Without an '=' it returns false
// and leaves key and value untouched; the area and boundary parsers then try the word as a
// coordinate.
bool splitOption(const std::string& word, std::string& key, std::string& value) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) return false;
    key = word.substr(0, eq);
    value = word.substr(eq + 1);
    return true;
}

// Works on its own copy of the value: the slashes become spaces, and the ordinary word splitter
// does the rest. "Shed/Bins" comes back as two words.
std::vector<std::string> slashWords(std::string value) {
    for (char& c : value)
        if (c == '/') c = ' ';
    return splitValueWords(value);
}

// Takes the numbers two at a time as x and z. An odd last number would be dropped silently, so the
// callers refuse odd counts first.
std::vector<MapPoint> pairsToPoints(const std::vector<float>& numbers) {
    std::vector<MapPoint> points;
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) points.push_back({numbers[i], numbers[i + 1]});
    return points;
}

// Puts a space before both numbers of a point, so the list can follow directly on whatever the
// text already holds.
void appendPoints(std::string& text, const std::vector<MapPoint>& points) {
    for (const MapPoint& p : points) text += " " + formatOptionNumber(p.x) + " " + formatOptionNumber(p.z);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Numbers and shared pieces
// ---------------------------------------------------------------------------

float defaultBoundaryHeight(BoundaryKind kind) {
    // A kind beyond the table gets the last height, 2.4, instead of reading past the end.
    const size_t k = size_t(kind);
    return k < kBoundaryHeights.size() ? kBoundaryHeights[k] : kBoundaryHeights.back();
}

bool parseNumberExact(const std::string& word, float& out) {
    // Plain decimal form only; the value itself comes from the shared number
    // reader, which ignores the locale and refuses what is not finite.
    size_t i = (!word.empty() && word[0] == '-') ? 1 : 0;
    // The first character after an optional minus must be a digit or a dot. That turns away "+5",
    // "inf", "nan", a lone "-" and the empty word.
    if (i >= word.size() || !((word[i] >= '0' && word[i] <= '9') || word[i] == '.')) return false;
    // Letters other than the exponent's end the attempt here, so "0x10" and "5m" are no numbers. A
    // word such as "1-2" passes this filter and is left to parseFloatText.
    for (char c : word)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return false;
    return parseFloatText(word, out);
}

// Rounds to two decimals, so a written map can differ from the value in memory by up to half a
// hundredth.
std::string formatOptionNumber(float value) {
    char buffer[64];
    // The largest float has 39 digits before the point, so 64 characters are enough for it with
    // sign and decimals.
    std::snprintf(buffer, sizeof buffer, "%.2f", double(value));
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    // The point stops the stripping of zeros, which protects the whole part: "2.50" becomes "2.5",
    // and "100.00" becomes "100." and then "100".
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// The result tells whether the key was recognised, not whether the value was good. A bad value
// still returns true and is reported through error, so a caller has to look at both.
bool parsePropsOption(const std::string& key, const std::string& value, int8_t& props, uint32_t& without,
                      std::string& error) {
    if (equalsNoCase(key, "Props")) {
        const int found = wordIndex(kProps, value);
        props = int8_t(found);
        if (found < 0) error = "Props is None, Few or Many";
        return true;
    }
    if (equalsNoCase(key, "Without")) {
        // Bits are added to the mask, so a repeated Without extends the earlier one. "Shed/Bench"
        // sets bits 0 and 4, which makes 17. With several unknown words, the last one is named in
        // error.
        for (const std::string& word : slashWords(value)) {
            const int bit = wordIndex(kPropKinds, word);
            if (bit >= 0) without |= uint32_t(1) << bit;
            else error = "no prop kind " + word;
        }
        return true;
    }
    return false;
}

// The result is empty or starts with a space, ready to be appended to a line.
std::string formatPropsOptions(int8_t props, uint32_t without) {
    std::string text;
    // A negative value means the option was not given and is not written. A value past the table
    // is written as Many.
    if (props >= 0) text += std::string(" Props=") + (props < int8_t(kProps.size()) ? kProps[size_t(props)] : "Many");
    if (without != 0) {
        std::string names;
        // Walks the named bits only. Higher bits have no word and are skipped; if nothing else is
        // set, names stays empty and no Without is written.
        for (size_t bit = 0; bit < kPropKinds.size(); ++bit) {
            if (!(without & (uint32_t(1) << bit))) continue;
            if (!names.empty()) names += "/";
            names += kPropKinds[bit];
        }
        if (!names.empty()) text += " Without=" + names;
    }
    return text;
}

// ---------------------------------------------------------------------------
// [SECTION] Parsers
// ---------------------------------------------------------------------------

bool parseLotOptions(const std::vector<std::string>& words, MapLot& out, std::string& error) {
    // Resetting the record first keeps values of an earlier line from leaking in; options that are
    // not named stay at their defaults.
    out = MapLot{};
    if (words.size() < 2 || !parseNumberExact(words[0], out.x) || !parseNumberExact(words[1], out.z)) {
        error = "expected 'x z' and then Key=Value options";
        return false;
    }
    // The loop stops as soon as error holds text, so the caller must pass an empty string;
    // leftover text would fail the first option.
    for (size_t i = 2; i < words.size(); ++i) {
        std::string key, value;
        if (!splitOption(words[i], key, value)) {
            error = "expected Key=Value, not " + words[i];
            return false;
        }
        if (equalsNoCase(key, "Garden")) {
            out.garden = int8_t(wordIndex(kGardens, value));
            if (out.garden < 0) error = "Garden is None, Lawn or Trees";
        } else if (equalsNoCase(key, "Parking")) {
            out.parking = int8_t(wordIndex(kParking, value));
            if (out.parking < 0) error = "Parking is Yes or No";
        } else if (const int side = wordIndex(kSides, key); side >= 0) {
            // Same order as kSides, so the index found for the key picks the field: "Back=Wall"
            // finds side 2 and writes out.back.
            int8_t* sides[4] = {&out.front, &out.right, &out.back, &out.left};
            *sides[side] = int8_t(wordIndex(kEdges, value));
            if (*sides[side] < 0) error = key + " is Hedge, Fence, Wall or None";
        } else if (!parsePropsOption(key, value, out.props, out.without, error)) {
            // Reached when no branch knew the key, since parsePropsOption returns true for its own
            // two keys even if their value is bad.
            error = "no option " + key + " (Garden, Front, Right, Back, Left, Parking, Props, Without)";
        }
        if (!error.empty()) return false;
    }
    return true;
}

bool parseAreaLine(const std::vector<std::string>& words, MapArea& out, std::string& error) {
    out = MapArea{};
    // An empty line counts as an unknown kind, so words[0] is not read when there is none.
    const int kind = words.empty() ? -1 : wordIndex(kAreaKinds, words[0]);
    if (kind < 0) {
        error = "expected CarPark, FrontGarden, BackGarden or Courtyard first";
        return false;
    }
    out.kind = AreaKind(kind);
    std::vector<float> numbers;
    for (size_t i = 1; i < words.size(); ++i) {
        std::string key, value;
        // A word without '=' must be a coordinate. Numbers and options may be mixed in any order;
        // the numbers are paired up after the loop.
        if (!splitOption(words[i], key, value)) {
            float number = 0.0f;
            if (!parseNumberExact(words[i], number)) {
                error = "expected a number or Key=Value, not " + words[i];
                return false;
            }
            numbers.push_back(number);
            continue;
        }
        if (equalsNoCase(key, "Edges")) {
            for (const std::string& word : slashWords(value)) {
                const int edge = wordIndex(kEdges, word);
                // The list follows the order of the words. An unknown word stores kind 0 merely to
                // keep the cast in range, as the error set below fails the line.
                out.edges.push_back(EdgeKind(edge < 0 ? 0 : edge));
                if (edge < 0) error = "Edges are Hedge, Fence, Wall or None";
            }
        } else if (equalsNoCase(key, "Gate")) {
            float gate = 0.0f;
            if (parseNumberExact(value, gate)) {
                // Halves to even; a side beyond the outline is dropped below.
                const double rounded = std::nearbyint(double(gate));
                // Limited as a double, which holds both ends of int32_t exactly, before the cast:
                // converting a value outside the range would be undefined. 2.5 gives side 2 and
                // 1e20 gives the largest int32_t.
                out.gate = int32_t(std::fmax(std::fmin(rounded, double(std::numeric_limits<int32_t>::max())),
                                             double(std::numeric_limits<int32_t>::min())));
            } else {
                error = "Gate is a side number (from 0) or -1";
            }
        } else if (equalsNoCase(key, "GateWidth")) {
            float width = 0.0f;
            if (parseNumberExact(value, width) && width >= 0.5f) out.gateWidth = width;
            else error = "GateWidth is m, at least 0.5";
        } else if (!parsePropsOption(key, value, out.props, out.without, error)) {
            error = "no option " + key + " (Edges, Gate, GateWidth, Props, Without)";
        }
        if (!error.empty()) return false;
    }
    // Three points need six numbers, and an odd count would leave an x without its z.
    if (numbers.size() < 6 || numbers.size() % 2 != 0) {
        error = "expected at least three 'x z' points";
        return false;
    }
    out.points = pairsToPoints(numbers);
    // A gate on a side the outline doesn't have is no gate, as a negative side is.
    if (out.gate >= 0 && size_t(out.gate) >= out.points.size()) out.gate = -1;
    return true;
}

bool parseBoundaryLine(const std::vector<std::string>& words, MapBoundary& out, std::string& error) {
    out = MapBoundary{};
    const int kind = words.empty() ? -1 : wordIndex(kBoundaryKinds, words[0]);
    if (kind < 0) {
        error = "expected Hedge, Fence, Wall, SeaWall or ChainLink first";
        return false;
    }
    out.kind = BoundaryKind(kind);
    // Set from the kind before the options are read, so a Height option replaces it and a line
    // without one keeps the kind's default.
    out.height = defaultBoundaryHeight(out.kind);
    std::vector<float> numbers;
    for (size_t i = 1; i < words.size(); ++i) {
        std::string key, value;
        if (!splitOption(words[i], key, value)) {
            float number = 0.0f;
            if (!parseNumberExact(words[i], number)) {
                error = "expected a number or Height=m, not " + words[i];
                return false;
            }
            numbers.push_back(number);
            continue;
        }
        if (!equalsNoCase(key, "Height")) {
            error = "no option " + key + " (Height)";
            return false;
        }
        float height = 0.0f;
        // Both limits are allowed. The number is checked before it is stored, so a bad Height does
        // not reach the record.
        if (!parseNumberExact(value, height) || height < 0.2f || height > 6.0f) {
            error = "Height is m, 0.2..6";
            return false;
        }
        out.height = height;
    }
    // Two points, four numbers, are enough here, where an area needs three.
    if (numbers.size() < 4 || numbers.size() % 2 != 0) {
        error = "expected at least two 'x z' points";
        return false;
    }
    out.points = pairsToPoints(numbers);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Formatters
// ---------------------------------------------------------------------------

std::string formatLotOptions(const MapLot& lot) {
    std::string text = formatOptionNumber(lot.x) + " " + formatOptionNumber(lot.z);
    // Negative means not given and is left out, so parsing the text again yields the default.
    // Values above the last index are written as the last word.
    if (lot.garden >= 0) text += std::string(" Garden=") + kGardens[size_t(std::min<int>(lot.garden, 2))];
    // Listed in the order of kSides, as in parseLotOptions.
    const int8_t sides[4] = {lot.front, lot.right, lot.back, lot.left};
    for (size_t i = 0; i < 4; ++i)
        if (sides[i] >= 0)
            text += std::string(" ") + kSides[i] + "=" + kEdges[size_t(std::min<int>(sides[i], 3))];
    if (lot.parking >= 0) text += std::string(" Parking=") + kParking[size_t(std::min<int>(lot.parking, 1))];
    return text + formatPropsOptions(lot.props, lot.without);
}

std::string formatAreaOptions(const MapArea& area) {
    // A kind past the table is written as the last one, so the lookup stays inside it.
    std::string text = kAreaKinds[std::min<size_t>(size_t(area.kind), std::size(kAreaKinds) - 1)];
    if (!area.edges.empty()) {
        text += " Edges=";
        for (size_t i = 0; i < area.edges.size(); ++i) {
            if (i > 0) text += "/";
            text += kEdges[std::min<size_t>(size_t(area.edges[i]), std::size(kEdges) - 1)];
        }
    }
    // Gate and GateWidth are written even when there is no gate: "Gate=-1" is read back as a
    // negative side, which means none.
    text += " Gate=" + std::to_string(area.gate) + " GateWidth=" + formatOptionNumber(area.gateWidth);
    text += formatPropsOptions(area.props, area.without);
    appendPoints(text, area.points);
    return text;
}

std::string formatBoundaryOptions(const MapBoundary& boundary) {
    std::string text = kBoundaryKinds[std::min<size_t>(size_t(boundary.kind), std::size(kBoundaryKinds) - 1)];
    // The height is written even when it equals the kind's default, so the line does not depend on
    // that table later.
    text += " Height=" + formatOptionNumber(boundary.height);
    appendPoints(text, boundary.points);
    return text;
}

}  // namespace bkn
