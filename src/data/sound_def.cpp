#include "data/sound_def.h"

#include "data/rules.h"
#include "data/section_reader.h"
#include "data/section_readers.h"

namespace bkn {

// Not read yet: the section is accepted and passed over.
void readBuildTabSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readSoundSection(SectionLoad&, const IniSection&) {}

// Not read yet: the section is accepted and passed over.
void readVoiceSetSection(SectionLoad&, const IniSection&) {}

}  // namespace bkn
