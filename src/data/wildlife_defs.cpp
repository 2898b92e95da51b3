#include "data/wildlife_defs.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readLivestockSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readWildlifeRulesSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readWildlifeSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readFieldOrFarmlandSection(SectionLoad&, const IniSection&) {}

void resetPerLoadLists(Rules& rules) {
    rules.clutter.clear();
    rules.fieldKinds.clear();
    rules.groundVariants.clear();
    rules.farmland = FarmlandSettings{};
    rules.wildlifeRules = WildlifeSettings{};
}

}  // namespace bkn
