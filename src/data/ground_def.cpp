#include "data/ground_def.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readGroundSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readPavingSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readGroundVariantSection(SectionLoad&, const IniSection&) {}

}  // namespace bkn
