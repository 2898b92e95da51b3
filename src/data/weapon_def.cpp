#include "data/weapon_def.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readDamageTypesSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readArmorSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readWeaponSection(SectionLoad&, const IniSection&) {}

}  // namespace bkn
