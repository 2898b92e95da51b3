#include "data/scenery_defs.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readClutterSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readCliffsSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readLandformSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readOutskirtsSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readShoreSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readScenerySection(SectionLoad&, const IniSection&) {}

}  // namespace bkn
