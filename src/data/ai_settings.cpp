#include "data/ai_settings.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readAISection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readDifficultySection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readAIPersonaSection(SectionLoad&, const IniSection&) {}

}  // namespace bkn
