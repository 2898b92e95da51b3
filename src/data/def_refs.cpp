/*
 * Resolves keys that name models or sounds, and reads pairs of numbers. A null result means that
 * the key is absent or that its id is unknown; an unknown id is reported here, an absent key only
 * when modelRef is told it is required.
 */
#include "data/def_refs.h"

#include "data/rules.h"
#include "base/section_reader.h"


namespace bkn {

ModelDef* modelRef(SectionReader& reader, const Rules& rules, std::string_view key, bool required) {
    const IniEntry* entry = reader.find(key);
    if (!entry) {
        // With no entry to point at, the error is placed on the section's own line.
        if (required) reader.fail(reader.section.line, std::string(key) + " is needed (a [Model] id)");
        return nullptr;
    }
    ModelDef* model = rules.findModel(entry->value);
    if (!model) reader.entryError(*entry, "no [Model " + entry->value + "]");
    return model;
}

void resolveModelList(SectionReader& reader, const Rules& rules, std::string_view key,
                      std::vector<ModelDef*>& list) {
    const IniEntry* entry = reader.find(key);
    if (!entry) return;
    for (const std::string& word : splitValueWords(entry->value)) {
        // A bad word costs only itself; the words after it are still looked up and appended in
        // order.
        if (ModelDef* model = rules.findModel(word)) list.push_back(model);
        else reader.entryError(*entry, "no [Model " + word + "]");
    }
}

FloatRange readRange(SectionReader& reader, const char* key, FloatRange def) {
    const auto v = reader.getTwoNumbers(key, {def.min, def.max});
    return {v.first, v.second};
}

SoundDef* soundRef(SectionReader& reader, const Rules& rules, std::string_view key) {
    const IniEntry* entry = reader.find(key);
    if (!entry) return nullptr;
    SoundDef* sound = rules.findSound(entry->value);
    if (!sound) reader.entryError(*entry, "no [Sound " + entry->value + "]");
    return sound;
}

}  // namespace bkn
