/*
 * Turns the value of one section entry into text, a flag or a number, and reports bad values at
 * the entry's own line. The readText, readYesNo and readNumber calls find their entry through
 * lastEntry, which also marks the key as asked. So reportUnknownKeys must run after every key of
 * the section has been looked up, or valid keys would be reported.
 */
#include "mission/mission_values.h"

#include <cmath>
#include <cstdlib>

namespace bkn {

const IniEntry* lastEntry(SectionReader& reader, std::string_view key) { return reader.findLast(key); }

std::string readText(SectionReader& reader, std::string_view key, const std::string& fallback) {
    const IniEntry* entry = lastEntry(reader, key);
    return entry != nullptr ? entry->value : fallback;
}

bool readYesNo(SectionReader& reader, std::string_view key, bool fallback) {
    const IniEntry* entry = lastEntry(reader, key);
    if (entry == nullptr) return fallback;
    const std::string& v = entry->value;
    if (equalsNoCase(v, "yes") || equalsNoCase(v, "true") || v == "1") return true;
    if (equalsNoCase(v, "no") || equalsNoCase(v, "false") || v == "0") return false;
    failAtEntry(reader, *entry, "expected yes/no");
    return fallback;
}

bool leadingNumber(const std::string& text, float& value, size_t* used) {
    const char* start = text.c_str();
    char*       end   = nullptr;
    const float read  = std::strtof(start, &end);
    // nan, inf and numbers past the float range (read as inf) are no numbers of a mission.
    if (end == start || !std::isfinite(read)) return false;
    value = read;
    // The count includes blanks that strtof skipped at the front: "12.5m" gives 12.5 and 4, " 7"
    // gives 7 and 2. On failure neither value nor used is written.
    if (used != nullptr) *used = static_cast<size_t>(end - start);
    return true;
}

float readNumber(SectionReader& reader, std::string_view key, float fallback) {
    const IniEntry* entry = lastEntry(reader, key);
    if (entry == nullptr) return fallback;
    float value = fallback;
    // value goes in as the fallback and changes only when a number was read.
    if (!leadingNumber(entry->value, value)) {
        failAtEntry(reader, *entry, "expected a number");
        return fallback;
    }
    return value;
}

void failAtEntry(SectionReader& reader, const IniEntry& entry, const std::string& message) {
    reader.fail(entry.line, entry.key + " = " + entry.value + ": " + message);
}

void reportUnknownKeys(SectionReader& reader) {
    for (size_t i = 0; i < reader.section.entries.size(); ++i)
        if (!reader.asked[i]) failAtEntry(reader, reader.section.entries[i], "unknown key");
}

}  // namespace bkn
