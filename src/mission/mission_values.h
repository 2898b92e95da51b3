#pragma once
// The value readers of mission, trigger and campaign sections. A key read
// twice takes its last entry; a message names the line's key and value as they
// stand in the file.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/section_reader.h"

namespace bkn {

// The last entry of the key (any letter case), or none; the key counts as asked.
const IniEntry* lastEntry(SectionReader& reader, std::string_view key);
std::string     readText(SectionReader& reader, std::string_view key, const std::string& fallback);
// yes, true (any case) or 1; no, false (any case) or 0; else "expected yes/no".
bool            readYesNo(SectionReader& reader, std::string_view key, bool fallback);
// A finite 32-bit number at the start of the value (what follows it is left);
// else "expected a number".
float           readNumber(SectionReader& reader, std::string_view key, float fallback);
// At the entry's line: "key = value: message".
void            failAtEntry(SectionReader& reader, const IniEntry& entry, const std::string& message);
// "unknown key" for the first entry, in file order, whose key was never asked for.
void            reportUnknownKeys(SectionReader& reader);

// A finite number at the start of text, with the characters it took; false when
// the text does not begin with one.
bool            leadingNumber(const std::string& text, float& value, size_t* used = nullptr);

}  // namespace bkn
