/*
 * Compares two states of a map and puts what differs into one short phrase. mapStepName runs its
 * comparisons in a fixed order, and each one appends at most one phrase to a shared StepWords. The
 * result is built from the first two phrases, so the order of the calls is also their priority: a
 * kind compared late may be covered by "and more". Neither map is changed.
 */
#include "editor/app/map_step_name.h"

#include <cstddef>
#include <vector>

namespace bkn {

namespace {

// Gathers the phrases in the order of the calls. A comparison that finds nothing adds no entry, so
// an empty parts means that no difference was seen.
struct StepWords {
    std::vector<std::string> parts;

    // "Unit added", "3 units removed", "Units changed".
    template <typename T>
    void list(const std::vector<T>& before, const std::vector<T>& after, const char* one, const char* many) {
        if (before == after) return;
        const auto thing = [&](size_t count) {
            return count == 1 ? std::string(one) : std::to_string(count) + " " + many;
        };
        std::string text;
        // Only the sizes decide the wording: one unit removed and three added in the same step
        // read "2 units added". With equal sizes the plural is used, so a single edited unit gives
        // "Units changed".
        if (after.size() > before.size()) text = thing(after.size() - before.size()) + " added";
        else if (after.size() < before.size()) text = thing(before.size() - after.size()) + " removed";
        else text = std::string(many) + " changed";
        // Capitalises a leading ASCII letter; a text that starts with a count, such as "3 props
        // removed", stays as it is.
        text[0] = static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0]);
        parts.push_back(std::move(text));
    }
    void note(bool differs, const char* text) {
        if (differs) parts.emplace_back(text);
    }
};

// The owned units and structures of the Unit and Structure lines, apart.
std::vector<MapUnit> unitLines(const std::vector<MapUnit>& lines, bool units) {
    // The kept lines stay in their order, so a change in how units and structures are interleaved
    // counts for neither list.
    std::vector<MapUnit> kept;
    for (const MapUnit& line : lines)
        if (line.isUnit == units) kept.push_back(line);
    return kept;
}

// Map-wide values without a phrase of their own: however many differ, the step gets one "Map
// settings changed". The size is left out because "Map resized" reports it.
bool settingsDiffer(const MapDef& a, const MapDef& b) {
    for (size_t i = 0; i < 4; ++i)
        if (a.shore[i] != b.shore[i]) return true;
    return a.name != b.name || a.description != b.description || a.seed != b.seed || a.aerial != b.aerial ||
           a.aerialCover != b.aerialCover || a.picture != b.picture || a.outer != b.outer || a.sky != b.sky ||
           a.weather != b.weather || a.light != b.light || a.sunElevation != b.sunElevation ||
           a.sunBearing != b.sunBearing || a.townStyle != b.townStyle || a.hidden != b.hidden ||
           a.border != b.border || a.islands != b.islands || a.players != b.players || a.teams != b.teams ||
           a.townClearance != b.townClearance;
}

}  // namespace

std::string mapStepName(const MapDef& before, const MapDef& after) {
    StepWords words;
    // Has to stay the first comparison: the test before the ground phrases looks for this text in
    // parts[0] alone.
    words.note(before.widthCells != after.widthCells || before.gridRows() != after.gridRows(), "Map resized");
    words.list(before.starts, after.starts, "start", "starts");
    words.list(unitLines(before.units, true), unitLines(after.units, true), "unit", "units");
    words.list(unitLines(before.units, false), unitLines(after.units, false), "structure", "structures");
    words.list(before.buildings, after.buildings, "building", "buildings");
    words.list(before.cities, after.cities, "town building", "town buildings");
    words.list(before.decor, after.decor, "prop", "props");
    words.list(before.roadPaths, after.roadPaths, "road", "roads");
    words.list(before.roads, after.roads, "road piece", "road pieces");
    words.list(before.caches, after.caches, "supply cache", "supply caches");
    words.list(before.towns, after.towns, "town zone", "town zones");
    words.list(before.stations, after.stations, "station", "stations");
    words.list(before.farms, after.farms, "farm", "farms");
    words.list(before.fields, after.fields, "field", "fields");
    words.list(before.lots, after.lots, "lot", "lots");
    words.list(before.areas, after.areas, "lot area", "lot areas");
    words.list(before.boundaries, after.boundaries, "boundary", "boundaries");
    words.list(before.powerLines, after.powerLines, "power line", "power lines");
    words.list(before.rivers, after.rivers, "river", "rivers");
    words.list(before.lakes, after.lakes, "lake", "lakes");
    words.list(before.ambiences, after.ambiences, "ambient sound", "ambient sounds");
    // After a resize, differences in heights and paint are not named separately.
    if (words.parts.empty() || words.parts[0] != "Map resized") {
        words.note(before.heights != after.heights, "Ground shaped");
        words.note(before.paint1 != after.paint1 || before.paint2 != after.paint2 || before.paint3 != after.paint3,
                   "Ground painted");
    }
    words.note(settingsDiffer(before, after), "Map settings changed");
    if (words.parts.empty()) return "no change";
    // Two say enough of a large step.
    std::string name = words.parts[0];
    // A unit added, a road edited and the ground shaped give "Unit added, Roads changed and more".
    if (words.parts.size() >= 2) name += ", " + words.parts[1];
    if (words.parts.size() > 2) name += " and more";
    return name;
}

}  // namespace bkn
