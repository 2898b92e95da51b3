#pragma once
// The Player, Area and Objective lines of a [Mission] section, and the lookups
// through which every mission line names a player, an area, an objective, a
// tag, a unit, a building or a count. Words compare in any letter case; every
// message goes to the line being read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_index.h"
#include "base/section_reader.h"
#include "defs/mission_def.h"

namespace bkn {

class Rules;

// A word read whole as a finite 32-bit number; false when anything is left over.
bool parseNumberWord(const std::string& word, float& value);

// The free text after the first n words of a value, its inner commas and
// spacing kept, trailing blanks dropped.
std::string restOfLine(std::string_view value, size_t n);

// The first index of each area, objective, tag and trigger name of one mission, in any
// letter case, so that a line's lookups do not scan the lists. It follows the
// lists as they grow and starts over when they shrink or another mission is
// asked about; one index serves one reading of one mission.
class MissionNames {
public:
    // -1 when the mission has no such name.
    int32_t area(const MissionDef& mission, std::string_view name);
    int32_t objective(const MissionDef& mission, std::string_view name);
    int32_t tag(const MissionDef& mission, std::string_view name);
    int32_t trigger(const MissionDef& mission, std::string_view name);

private:
    void catchUp(const MissionDef& mission);

    const MissionDef* mission_    = nullptr;
    size_t            areas_      = 0;
    size_t            objectives_ = 0;
    size_t            tags_       = 0;
    size_t            triggers_   = 0;
    NoCaseIndex       areaIndex_;
    NoCaseIndex       objectiveIndex_;
    NoCaseIndex       tagIndex_;
    NoCaseIndex       triggerIndex_;
};

// One line being read; each lookup reports and gives false when it fails,
// leaving its output as it was.
class MissionLineReader {
public:
    // Without names, the lookups scan the mission's lists.
    MissionLineReader(const Rules& rules, MissionDef& mission, SectionReader& reader, const IniEntry& entry,
                      MissionNames* names = nullptr);
    ~MissionLineReader();
    MissionLineReader(const MissionLineReader&)            = delete;
    MissionLineReader& operator=(const MissionLineReader&) = delete;

    // At least n words, else "expected 'usage'".
    bool    needWords(size_t n, std::string_view usage);
    bool    player(size_t word, int32_t& index);
    bool    area(size_t word, int32_t& index);
    bool    objective(size_t word, int32_t& index);
    bool    unit(size_t word, const UnitDef*& def);
    bool    building(size_t word, const BuildingDef*& def);
    // "all" is -1; else a number not below 0, rounded half away from zero.
    bool    count(size_t word, int32_t& value);
    // The tag's index, a new one appended first; spelled as first met.
    int32_t tag(const std::string& word);
    bool    fail(const std::string& message);

    // A When line into a default condition; false after reporting its first problem.
    bool readCondition(MissionCondition& condition);
    // A Do or Start line into a default action; false after reporting its first problem.
    bool readAction(MissionAction& action);
    // The option pairs of Spawn, Build, Reinforce, Produce, Construct and Convoy from word `first` on.
    bool readOptions(MissionAction& action, size_t first);

    const Rules&             rules;
    MissionDef&              mission;
    SectionReader&           reader;
    const IniEntry&          entry;
    std::vector<std::string> words;
    MissionNames*            names;
};

// Player, Area and Objective lines; each true when the line read. The area and
// the objective are appended to the mission; the player is the caller's to append.
bool readMissionPlayer(const Rules& rules, SectionReader& reader, const IniEntry& entry, MissionPlayer& player);
bool readMissionArea(const Rules& rules, MissionDef& mission, SectionReader& reader, const IniEntry& entry,
                     MissionNames* names = nullptr);
bool readMissionObjective(const Rules& rules, MissionDef& mission, SectionReader& reader, const IniEntry& entry,
                          MissionNames* names = nullptr);

}  // namespace bkn
