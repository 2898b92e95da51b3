#pragma once
// Reading [Mission], [Trigger] and [Campaign] sections into Rules, and one
// mission file's sections into a mission of its own.

#include "base/ini.h"

#include <string>
#include <string_view>
#include <vector>

namespace bkn {

class MissionNames;
class Rules;
struct MissionDef;

// The most Player lines a mission may have.
constexpr int kMaxMissionPlayers = 8;

// One [Mission] section into a mission at its defaults; a Map equal to knownMap
// (any case, when not empty) counts as found. True when it read.
bool readMissionSection(const Rules& rules, const IniSection& section, MissionDef& mission, std::string& error,
                        std::string_view knownMap, MissionNames* names = nullptr);
// One [Trigger] section, appended to the mission's triggers.
void readTriggerSection(const Rules& rules, const IniSection& section, MissionDef& mission, std::string& error,
                        MissionNames* names = nullptr);

bool readMissionSections(Rules& rules, const std::vector<IniSection>& sections, std::string& error);
bool readMissionDoc(const Rules& rules, const std::vector<IniSection>& sections, MissionDef& mission,
                    std::string& error, std::string_view knownMap);

// Makes the data load read [Mission], [Trigger] and [Campaign] sections, and
// Rules::readMissionDoc read mission files.
void registerMissionReaders();

}  // namespace bkn
