#include "data/menu_settings.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readMenuSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readMenuBattleSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readAudioSection(SectionLoad&, const IniSection&) {}

}  // namespace bkn
