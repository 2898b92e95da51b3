#pragma once
// Reading [Mission], [Trigger] and [Campaign] sections into Rules.

#include "base/ini.h"

#include <string>
#include <vector>

namespace bkn {

class Rules;

bool readMissionSections(Rules& rules, const std::vector<IniSection>& sections, std::string& error);

// Makes the data load read [Mission], [Trigger] and [Campaign] sections with readMissionSections.
void registerMissionReaders();

}  // namespace bkn
