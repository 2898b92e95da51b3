#include "mission/mission_waves.h"

#include "data/rules.h"
#include "mission/mission_lines.h"
#include "mission/mission_values.h"

namespace bkn {

bool readNumberList(SectionReader& reader, const IniEntry* entry, std::vector<float>& list, size_t least,
                    size_t most, std::string_view usage) {
    (void)reader, (void)entry, (void)list, (void)least, (void)most, (void)usage;
    return true;
}

void readWaveKeys(const Rules& rules, SectionReader& reader, MissionDef& mission, MissionNames* names) {
    (void)rules, (void)reader, (void)mission, (void)names;
}

}  // namespace bkn
