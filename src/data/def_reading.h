#pragma once
// Key readers shared by the unit, structure, weapon, faction and [Rules] readers.

#include "base/numbers.h"
#include "data/unit_def.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

class Rules;
class SectionReader;

// FactionModel lines: '<faction> <model>' each.
void readFactionModels(SectionReader& reader, const Rules& rules, std::vector<FactionModelRef>& out);

// The factions of the Faction key, in the order written.
void readFactionList(SectionReader& reader, const Rules& rules, std::vector<FactionDef*>& out);

// SidebarTab: default the first build tab of the data.
BuildTabDef* readSidebarTab(SectionReader& reader, const Rules& rules);

// JetSlot lines: 'x z [yaw degrees]'.
void readJetSlots(SectionReader& reader, std::vector<glm::vec2>& slots, std::vector<float>& yaws);

// StartUnit lines: '<UnitId> [count]'.
void readStartUnits(SectionReader& reader, const Rules& rules, std::vector<UnitCount>& out);

}  // namespace bkn
