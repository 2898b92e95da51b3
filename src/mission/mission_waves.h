#pragma once
// The wave keys of a [Mission] section: Waves, WaveFrom, WaveUnit, WaveTimes,
// WaveSides, WaveBonus and WaveUnload.

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/section_reader.h"
#include "defs/mission_def.h"

namespace bkn {

class MissionNames;
class Rules;

// The entry's words as numbers not below 0, least..most of them; without an
// entry the list keeps what it holds. Any other value reports "expected 'usage'"
// at the entry, keeping the numbers read before the bad word.
bool readNumberList(SectionReader& reader, const IniEntry* entry, std::vector<float>& list, size_t least,
                    size_t most, std::string_view usage);

// Fills the mission's waves from the wave keys of its section, after its areas
// are read; errors go to the line they concern.
void readWaveKeys(const Rules& rules, SectionReader& reader, MissionDef& mission, MissionNames* names = nullptr);

}  // namespace bkn
