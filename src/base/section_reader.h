#pragma once
// Typed reading of one parsed section, keeping only the first error of a load.

#include "base/ini.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

class SectionReader {
public:
    SectionReader(const IniSection& section, std::string& error)
        : section(section), error(error), asked(section.entries.size(), false) {}

    const IniEntry*              find(std::string_view key);
    const IniEntry*              findLast(std::string_view key);
    std::vector<const IniEntry*> findAll(std::string_view key);

    std::string             getString(std::string_view key, const std::string& def);
    bool                    getBool(std::string_view key, bool def);
    float                   getNumber(std::string_view key, float def);
    int32_t                 getInt(std::string_view key, int32_t def);
    uint32_t                getUint(std::string_view key, uint32_t def);  // whole numbers 0..2^32-1, exact
    std::pair<float, float> getTwoNumbers(std::string_view key, std::pair<float, float> def);
    glm::vec3               getColour(std::string_view key, glm::vec3 def, bool byteForm);

    void checkUnknownKeys();

    float   parseNumber(const std::string& text, const IniEntry& entry);  // reports, returns partial value
    int32_t parseInt(const std::string& text, const IniEntry& entry);     // exact for whole numbers, clamped
    bool    parseBool(const std::string& text, bool& value) const;        // false: not yes/no
    void    entryError(const IniEntry& entry, const std::string& message);
    void    fail(int line, const std::string& message);
    bool    failed() const { return !error.empty(); }

    const IniSection& section;
    std::string&      error;  // the load's shared error text
    std::vector<bool> asked;  // per entry: its key was asked for, so it is known

private:
    // Marks the entries whose key equals `key` (any case) as asked and hands
    // their indices to `visit` in file order.
    template <class Visit>
    void forEachEntry(std::string_view key, Visit visit);

    // Long sections are looked up through (hash of the lowered key, entry) pairs
    // sorted once, so that reading every key stays linear in the entries.
    std::vector<std::pair<uint64_t, uint32_t>> keyIndex;
};

// Reads '#rrggbb'; false leaves colour unchanged.
bool parseHexColour(const std::string& text, glm::vec4& colour);

// Number reading without a reader: whole text as a float, or false.
bool parseFloatText(const std::string& text, float& value);

}  // namespace bkn
