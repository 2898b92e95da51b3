#include "editor/mission/mission_file.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/ini.h"
#include "data/rules.h"
#include "defs/mission_def.h"

namespace bkn {

namespace {

// Each header and key line of the document gets the next number from 1 on:
// a section's header, then its key lines. headers[s] is section s's number.
struct CheckLineNumbers {
    std::vector<int64_t> headers;

    // A number past what an IniEntry holds names no line.
    static int entryNumber(int64_t number) { return number <= INT_MAX ? int(number) : 0; }

    // The section and line (-1: the header) of a number; -1, -1 when it names none.
    void locate(const MissionFile& file, int64_t number, int& section, int& line) const {
        section = line = -1;
        const auto after = std::upper_bound(headers.begin(), headers.end(), number);
        if (after == headers.begin()) return;
        const size_t  index  = size_t(after - headers.begin()) - 1;
        const int64_t offset = number - headers[index] - 1;
        if (offset >= int64_t(file.sections[index].lines.size())) return;
        section = int(index);
        line    = int(offset);
    }
};

}  // namespace

bool MissionFile::check(MissionDef& mission, std::string& error, int& faultSection, int& faultLine,
                        std::string_view knownMap) const {
    faultSection = faultLine = -1;
    const size_t      slash    = path.find_last_of("/\\");
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);

    CheckLineNumbers        numbers;
    std::vector<IniSection> document;
    numbers.headers.reserve(sections.size());
    document.reserve(sections.size());
    int64_t next = 1;
    for (const MissionSection& section : sections) {
        IniSection& ini = document.emplace_back();
        ini.type        = section.type;
        ini.id          = section.id;
        ini.file        = fileName;
        numbers.headers.push_back(next);
        ini.line = CheckLineNumbers::entryNumber(next++);
        ini.entries.reserve(section.lines.size());
        for (const MissionLine& line : section.lines)
            ini.entries.push_back({line.key, line.value, CheckLineNumbers::entryNumber(next++)});
    }
    if (Rules::readMissionDoc(rules(), document, mission, error, knownMap)) return true;

    // "<file>:<number> [Type Id] message": the number names the line, the rest is shown.
    if (error.size() > fileName.size() && error.starts_with(fileName) && error[fileName.size()] == ':') {
        size_t  at     = fileName.size() + 1;
        int64_t number = 0;
        while (at < error.size() && error[at] >= '0' && error[at] <= '9') {
            number = std::min<int64_t>(number * 10 + (error[at] - '0'), INT64_C(1) << 40);
            ++at;
        }
        if (at > fileName.size() + 1 && at < error.size() && error[at] == ' ') {
            numbers.locate(*this, number, faultSection, faultLine);
            error.erase(0, at + 1);
        }
    }
    return false;
}

}  // namespace bkn
