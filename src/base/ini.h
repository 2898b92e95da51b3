#pragma once
// The INI dialect of every data, map, mission and settings file.

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

// One "Key = value" line.
struct IniEntry {
    std::string key;    // trimmed, case kept
    std::string value;  // trimmed, may be empty or contain '='
    int         line = 0;
};

// One section header with the entries under it.
struct IniSection {
    std::string           type;
    std::string           id;    // empty for a one-word header
    std::string           file;        // names the file in messages; full path for user files
    std::string           userFolder;  // the user folder it was read from; empty for data files
    int                   line = 0;
    std::vector<IniEntry> entries;

    const IniEntry* findEntry(std::string_view name) const;
    std::string     where(int lineNumber) const;  // "file:line"
    bool            fromUserFolder() const { return !userFolder.empty(); }
};

bool readIniFile(const std::string& path, std::vector<IniSection>& sections, std::string& error);
bool parseIni(std::istream& in, const std::string& fileName, std::vector<IniSection>& sections,
              std::string& error);
// As parseIni, but a line that cannot be read is passed over and its message
// ("file:line: ...") added to skipped; false only when the stream fails.
bool parseIniSkippingBadLines(std::istream& in, const std::string& fileName, std::vector<IniSection>& sections,
                              std::vector<std::string>& skipped, std::string& error);

bool                     equalsNoCase(std::string_view a, std::string_view b);
std::string              toLowerAscii(std::string_view text);
std::vector<std::string> splitValueWords(std::string_view text);
// The same into words, whose strings are written over and reused.
void                     splitValueWords(std::string_view text, std::vector<std::string>& words);
// The text with NUL and the other control bytes written as \xNN, so a message shows every byte.
std::string              escapeControlBytes(std::string_view text);
// A copy that reads back whole as one value: tabs and line breaks become spaces,
// ';' becomes ',' and a '#' that would start a comment becomes a space.
std::string              iniSafeValue(std::string_view text);

}  // namespace bkn
