#include "data/town_defs.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readZoningSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readDistrictsSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readFacadeSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readZoneSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readPlotSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readTownStyleSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readPlotStyleSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readTownKitSection(SectionLoad&, const IniSection&) {}

const TownStyleDef* Rules::findTownStyle(std::string_view) const { return nullptr; }

}  // namespace bkn
