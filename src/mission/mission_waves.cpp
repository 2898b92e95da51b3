// The wave keys of a [Mission] section.
//
// Index:
// [SECTION] Number lists
// [SECTION] Wave keys

#include "mission/mission_waves.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "data/rules.h"
#include "mission/mission_lines.h"
#include "mission/mission_values.h"

namespace bkn {

namespace {

constexpr const char* kWavesUsage = "Waves player area [tag T]";
constexpr const char* kWaveUnitUsage =
    "WaveUnit UnitId [from n] [count n] [add n] [grow x] [every n] [max n] [aboard UnitId]";
// The mission tag of waves whose Waves line names none.
constexpr const char* kWaveDefaultTag = "Wave";

std::string waveUsage(std::string_view usage) { return "expected '" + std::string(usage) + "'"; }

// One WaveUnit line into a row; false after reporting its first problem.
bool readWaveUnitRow(MissionLineReader& line, WaveUnitRow& row) {
    const std::vector<std::string>& w = line.words;
    // The unit is looked up only once the line is known to have a word 0.
    if (!line.needWords(1, kWaveUnitUsage) || !line.unit(0, row.unit)) return false;
    // the unit, then pairs of a key and a value
    if (w.size() % 2 == 0) return line.fail(waveUsage(kWaveUnitUsage));
    // The odd word count guarantees that w[i + 1] exists. "Rifle from 3 add 2" has five words, and
    // its pairs start at 1 and 3. A key given twice keeps its last value.
    for (size_t i = 1; i < w.size(); i += 2) {
        const std::string& key = w[i];
        // Handled before the number parse, because its value is a unit id and would be refused as
        // a number.
        if (equalsNoCase(key, "aboard")) {
            const UnitDef* transport = nullptr;
            if (!line.unit(i + 1, transport)) return false;
            // One message covers both reasons: the transport has no room, or the unit of this row
            // isn't infantry.
            if (transport->Capacity < 1 || !row.unit->Infantry)
                return line.fail(w[i + 1] + " carries no infantry, or " + w[0] + " isn't infantry");
            row.aboard = transport;
            continue;
        }
        float value = 0.0f;
        if (!parseNumberWord(w[i + 1], value) || value < 0.0f) return line.fail(waveUsage(kWaveUnitUsage));
        // Wave numbers and steps are whole and at least 1, so "from 0.5" is cut to 0 and raised to
        // 1. The values of count, add and grow are passed on uncut, and max is cut but may be 0.
        if (equalsNoCase(key, "from")) row.from = std::max(1, truncateToInt(value));
        else if (equalsNoCase(key, "count")) row.count = value;
        else if (equalsNoCase(key, "add")) row.add = value;
        else if (equalsNoCase(key, "grow")) row.grow = value;
        else if (equalsNoCase(key, "every")) row.every = std::max(1, truncateToInt(value));
        else if (equalsNoCase(key, "max")) row.max = truncateToInt(value);
        else return line.fail(waveUsage(kWaveUnitUsage));
    }
    return true;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Number lists
//-----------------------------------------------------------------------------

bool readNumberList(SectionReader& reader, const IniEntry* entry, std::vector<float>& list, size_t least,
                    size_t most, std::string_view usage) {
    // A missing key is no error: the defaults the caller put in the list stay as they are.
    if (entry == nullptr) return true;
    list.clear();
    for (const std::string& word : splitValueWords(entry->value)) {
        float value = 0.0f;
        if (!parseNumberWord(word, value) || value < 0.0f) {
            failAtEntry(reader, *entry, waveUsage(usage));
            return false;
        }
        list.push_back(value);
    }
    // The count is checked after all words are read, so a list of the wrong length is still handed
    // back. Callers must look at its size before they index it.
    if (list.size() < least || list.size() > most) {
        failAtEntry(reader, *entry, waveUsage(usage));
        return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Wave keys
//-----------------------------------------------------------------------------

void readWaveKeys(const Rules& rules, SectionReader& reader, MissionDef& mission, MissionNames* names) {
    // every wave key is asked for up front, so none of them is ever an unknown key
    const IniEntry*                    wavesLine  = lastEntry(reader, "Waves");
    // WaveFrom and WaveUnit may stand on several lines that add up; for the other wave keys the
    // last line counts.
    const std::vector<const IniEntry*> fromLines  = reader.findAll("WaveFrom");
    const std::vector<const IniEntry*> unitLines  = reader.findAll("WaveUnit");
    const IniEntry*                    timesLine  = lastEntry(reader, "WaveTimes");
    const IniEntry*                    sidesLine  = lastEntry(reader, "WaveSides");
    const IniEntry*                    bonusLine  = lastEntry(reader, "WaveBonus");
    const IniEntry*                    unloadLine = lastEntry(reader, "WaveUnload");

    if (wavesLine == nullptr) {
        // A mission with no wave keys at all simply has no waves. Otherwise the message goes to
        // the first key present in the order of this array, which need not be the order of the
        // file.
        const std::array<const IniEntry*, 6> others = {fromLines.empty() ? nullptr : fromLines.front(),
                                                       unitLines.empty() ? nullptr : unitLines.front(),
                                                       timesLine, sidesLine, bonusLine, unloadLine};
        const auto first = std::find_if(others.begin(), others.end(), [](const IniEntry* e) { return e != nullptr; });
        if (first != others.end()) failAtEntry(reader, **first, "Wave lines need a 'Waves = player area' line");
        return;
    }

    // This refers to the mission itself, so an early return below keeps the fields already filled.
    MissionWaves&     waves = mission.waves;
    MissionLineReader head(rules, mission, reader, *wavesLine, names);
    if (!head.needWords(2, kWavesUsage) || !head.player(0, waves.player) || !head.area(1, waves.area)) return;
    // Only two words, or four with "tag" as the third, are accepted. "2 North" takes the default
    // tag, "2 North tag Raid" takes Raid, and "2 North Raid" fails.
    if (head.words.size() == 4 && equalsNoCase(head.words[2], "tag")) waves.tag = head.tag(head.words[3]);
    else if (head.words.size() == 2) waves.tag = head.tag(kWaveDefaultTag);
    else {
        head.fail(waveUsage(kWavesUsage));
        return;
    }
    if (waves.player == 0) {
        head.fail("the waves can't be yours (player 0)");
        return;
    }

    for (const IniEntry* entry : fromLines) {
        MissionLineReader line(rules, mission, reader, *entry, names);
        // Areas from all lines gather in one list, and an area named twice is listed twice. A word
        // that is no area is skipped, and the words after it are still read.
        for (size_t i = 0; i < line.words.size(); ++i) {
            int32_t area = -1;
            if (line.area(i, area)) waves.fromAreas.push_back(area);
        }
    }
    // Also reached when WaveFrom lines exist but none of their words named an area. The Waves line
    // takes the message, since there may be no other line to point at.
    if (waves.fromAreas.empty()) head.fail("needs a 'WaveFrom = area ...' line: where they come in");

    // Starting from the current values lets a missing line pass through the same code and write
    // them back. The size check decides whether the numbers are used: "10 20" leaves two numbers,
    // so all three times keep their defaults.
    std::vector<float> times = {waves.firstAt, waves.rest, waves.longest};
    readNumberList(reader, timesLine, times, 3, 3, "WaveTimes first rest longest");
    if (times.size() == 3) {
        waves.firstAt = times[0];
        waves.rest    = times[1];
        waves.longest = std::max(1.0f, times[2]);
    }

    // With no line both defaults stay, but a line with one number sets the growth to 0: "WaveSides
    // = 2" gives 2 and 0, not 2 and the default growth. The list is empty if the first word is
    // bad, and then both defaults stay.
    std::vector<float> sides = {waves.sides, waves.sidesAdd};
    readNumberList(reader, sidesLine, sides, 1, 2, "WaveSides n [add]");
    if (!sides.empty()) {
        waves.sides    = std::max(1.0f, sides[0]);
        waves.sidesAdd = sides.size() > 1 ? sides[1] : 0.0f;
    }

    // Unlike the lists above, this one starts at zeros and not at the mission's values, so a
    // missing line sets both bonus figures to 0. Fractions are cut: 150.9 gives 150.
    std::vector<float> bonus = {0.0f, 0.0f};
    readNumberList(reader, bonusLine, bonus, 1, 2, "WaveBonus money [add]");
    if (!bonus.empty()) {
        waves.bonus    = truncateToInt(bonus[0]);
        waves.bonusAdd = bonus.size() > 1 ? truncateToInt(bonus[1]) : 0;
    }

    std::vector<float> unload = {waves.unloadRange};
    readNumberList(reader, unloadLine, unload, 1, 1, "WaveUnload metres");
    if (!unload.empty()) waves.unloadRange = unload[0];

    // a line that fails is left out; the later lines are still read
    for (const IniEntry* entry : unitLines) {
        MissionLineReader line(rules, mission, reader, *entry, names);
        WaveUnitRow       row;
        if (readWaveUnitRow(line, row)) waves.units.push_back(row);
    }
    if (waves.units.empty()) head.fail("needs 'WaveUnit = UnitId ...' lines: what comes");
}

}  // namespace bkn
