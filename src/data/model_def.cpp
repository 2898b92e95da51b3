#include "data/model_def.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readModelSection(SectionLoad&, const IniSection&) {}

}  // namespace bkn
