#pragma once
// Reading [Mission], [Trigger] and [Campaign] sections into Rules.

#include "data/ini.h"

#include <string>
#include <vector>

namespace bkn {

class Rules;

bool readMissionSections(Rules& rules, const std::vector<IniSection>& sections, std::string& error);

}  // namespace bkn
