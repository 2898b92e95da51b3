#pragma once
// Readers of references from one definition to another, shared by the town,
// roadside and countryside sections.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

class Rules;
class SectionReader;
struct ModelDef;
struct SoundDef;

// A range of two floats read as "min max".
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
};

// A range of two whole numbers read as "min max".
struct IntRange {
    int32_t min = 0;
    int32_t max = 0;
};

// One [Model] named by a key. Absent and required: "<Key> is needed (a [Model] id)".
ModelDef* modelRef(SectionReader& reader, const Rules& rules, std::string_view key, bool required);
// Appends every [Model] named by the words of a key; the list is not emptied first.
void resolveModelList(SectionReader& reader, const Rules& rules, std::string_view key,
                      std::vector<ModelDef*>& list);
// A "min max" key, or def when the key is absent.
FloatRange readRange(SectionReader& reader, const char* key, FloatRange def);
// One [Sound] named by a key, or none when the key is absent.
SoundDef* soundRef(SectionReader& reader, const Rules& rules, std::string_view key);

}  // namespace bkn
