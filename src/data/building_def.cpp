#include "data/building_def.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readBuildingSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readSuperweaponSection(SectionLoad&, const IniSection&) {}

}  // namespace bkn
