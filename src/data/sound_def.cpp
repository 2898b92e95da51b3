/*
 * Fills build tab, sound and voice set records from their ini sections. A voice set points to
 * sound records, so the sounds it names must be in the rules before it is read. Errors don't stop
 * a reader, so a record may be partly filled after a failure.
 */
#include "data/sound_def.h"

#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>

namespace bkn {

void readBuildTabSection(SectionLoad& load, const IniSection& section) {
    BuildTabDef& tab = load.rules.buildTabs.findOrAdd(section.id);
    SectionReader reader(section, load.error);
    tab.name = reader.getString("Name", section.id);
    reader.checkUnknownKeys();
}

void readSoundSection(SectionLoad& load, const IniSection& section) {
    SoundDef& sound = load.rules.sounds.findOrAdd(section.id);
    // Files are appended below, so without the reset a repeated section would add to the earlier
    // one's list.
    resetKeepingId(sound);
    SectionReader reader(section, load.error);
    for (const IniEntry* e : reader.findAll("File")) sound.files.push_back(dataFilePath(reader, load.dataFolder, *e));
    // Catches a section with no File line; a path that isn't found is reported by dataFilePath but
    // still joins the list.
    if (sound.files.empty()) reader.fail(section.line, "File is required");

    sound.volume = reader.getNumber("Volume", sound.volume);
    sound.start = reader.getNumber("Start", sound.start);
    sound.length = reader.getNumber("Length", sound.length);
    sound.fadeOut = std::max(reader.getNumber("FadeOut", sound.fadeOut), 0.0f);
    sound.pitch = reader.getNumber("Pitch", sound.pitch);
    sound.pitchVariation = reader.getNumber("PitchVariation", sound.pitchVariation);
    sound.range = reader.getNumber("Range", sound.range);
    // A count of 0 becomes 1. Length and Range stay unclamped because 0 or less has a meaning
    // there.
    sound.maxInstances = std::max(reader.getInt("MaxInstances", sound.maxInstances), 1);
    sound.muffle = std::max(reader.getNumber("Muffle", sound.muffle), 0.0f);
    reader.checkUnknownKeys();
}

void readVoiceSetSection(SectionLoad& load, const IniSection& section) {
    VoiceSetDef& voices = load.rules.voiceSets.findOrAdd(section.id);
    SectionReader reader(section, load.error);
    // The order must match VoiceEvent, whose values index the lists.
    static constexpr const char* kKeys[] = {"Select", "Move", "Attack"};
    for (size_t i = 0; i < 3; ++i) {
        std::vector<SoundDef*>& list = voices.lists[i];
        list.clear();
        for (const IniEntry* e : reader.findAll(kKeys[i])) {
            // Lines and words add up in order, repeats included. An unknown name is skipped and
            // the rest still go in.
            for (const std::string& word : splitValueWords(e->value)) {
                if (SoundDef* sound = load.rules.findSound(word)) list.push_back(sound);
                else reader.entryError(*e, "no [Sound " + word + "]");
            }
        }
    }
    reader.checkUnknownKeys();
}

}  // namespace bkn
