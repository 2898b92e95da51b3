#include "data/railway_defs.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readRailwaySection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readStreetLightSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readPowerLineSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readPrefabSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readPaletteSection(SectionLoad&, const IniSection&) {}

}  // namespace bkn
