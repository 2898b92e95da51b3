#include "data/unit_def.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

uint8_t UnitDef::moveClass() const {
    if (Air) return 0;
    if (Naval) return deepWater ? 3 : 2;
    if (Swims) return 1;
    if (Infantry) return 4;
    return 0;
}

// Not read yet: the section is accepted and passed over.
void readUnitSection(SectionLoad&, const IniSection&) {}

}  // namespace bkn
