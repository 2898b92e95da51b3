#include "editor/mission/mission_file.h"

#include <algorithm>
#include <array>

#include "base/file_read.h"
#include "base/ini.h"

// Index
// [SECTION] Text helpers
// [SECTION] Key order
// [SECTION] Sections
// [SECTION] Reading
// [SECTION] Writing

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Text helpers
//-----------------------------------------------------------------------------

namespace {

bool missionIsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool missionIsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view missionTrimmed(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && missionIsSpace(text[begin])) ++begin;
    while (end > begin && missionIsSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool missionIsBlank(std::string_view text) { return missionTrimmed(text).empty(); }

// The text before the comment, or the whole text when it has none.
std::string_view missionBeforeComment(std::string_view text) {
    const int cut = commentStart(text);
    return cut < 0 ? text : text.substr(0, size_t(cut));
}

}  // namespace

int commentStart(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ';') return int(i);
        if (text[i] == '#' && !(i + 1 < text.size() && missionIsHexDigit(text[i + 1]))) return int(i);
    }
    return -1;
}

std::string trimSpaces(std::string_view text) { return std::string(missionTrimmed(text)); }

std::string missionLineValue(std::string_view text) { return trimSpaces(iniSafeValue(text)); }

std::vector<WordAt> splitWords(std::string_view text) {
    std::vector<WordAt> words;
    const auto separates = [](char c) { return c == ',' || missionIsSpace(c); };
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separates(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !separates(text[i])) ++i;
        if (i > start) words.push_back({std::string(text.substr(start, i - start)), start});
    }
    return words;
}

bool parseSectionHeader(std::string_view line, std::string& type, std::string& id, std::string& headerTail) {
    // Most lines are key lines: they are told apart by their first character.
    const std::string_view start = missionTrimmed(line);
    if (start.empty() || start.front() != '[') return false;
    const std::string_view before = missionBeforeComment(line);
    const std::string_view header = missionTrimmed(before);
    if (header.size() < 2 || header.front() != '[' || header.back() != ']') return false;
    std::vector<std::string> words = splitValueWords(header.substr(1, header.size() - 2));
    if (words.empty()) return false;
    type = std::move(words[0]);
    id   = words.size() > 1 ? std::move(words[1]) : std::string();
    // The tail starts after the bracket that closes the header, so that a ']'
    // inside the id is written back as part of the id.
    const size_t closed = size_t(header.data() - line.data()) + header.size();
    headerTail = before.size() == line.size() ? std::string() : std::string(line.substr(closed));
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Key order
//-----------------------------------------------------------------------------

namespace {

// Nine to a row: ranks 0-8, 9-17, 18-26.
constexpr std::array<std::string_view, 27> kMissionKeyOrder = {
    "Name", "Map", "Briefing", "Player", "Camera", "Fog", "ShowEnemies", "Superweapons", "SuperweaponsFrom",
    "Allow", "Light", "Weather", "Hidden", "Area", "Objective", "Start", "Waves", "WaveFrom",
    "WaveTimes", "WaveSides", "WaveBonus", "WaveUnload", "WaveUnit", "Enabled", "Repeat", "When", "Do",
};

// The key's row in the order; keys not in it come after all of them.
size_t missionKeyRank(std::string_view key) {
    for (size_t i = 0; i < kMissionKeyOrder.size(); ++i)
        if (equalsNoCase(key, kMissionKeyOrder[i])) return i;
    return kMissionKeyOrder.size();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Sections
//-----------------------------------------------------------------------------

std::string MissionSection::value(std::string_view key, const std::string& fallback) const {
    const int at = indexOfKey(key);
    return at < 0 ? fallback : lines[size_t(at)].value;
}

int MissionSection::indexOfKey(std::string_view key, int from) const {
    for (size_t i = size_t(std::max(from, 0)); i < lines.size(); ++i)
        if (equalsNoCase(lines[i].key, key)) return int(i);
    return -1;
}

void MissionSection::setValue(std::string_view key, const std::string& value) {
    std::string stored = missionLineValue(value);
    const int   at     = indexOfKey(key);
    if (!stored.empty()) {
        if (at >= 0) lines[size_t(at)].value = std::move(stored);
        else insertLine(key, stored);
        return;
    }
    if (at < 0) return;
    // The notes above a removed line stay with the line that now follows them.
    const auto removed = lines.begin() + at;
    if (removed + 1 != lines.end()) {
        std::vector<std::string>& next = (removed + 1)->commentsAbove;
        next.insert(next.begin(), std::make_move_iterator(removed->commentsAbove.begin()),
                    std::make_move_iterator(removed->commentsAbove.end()));
    }
    lines.erase(removed);
}

int MissionSection::insertLine(std::string_view key, const std::string& value) {
    const size_t rank = missionKeyRank(key);
    size_t       at   = 0;
    for (size_t i = lines.size(); i-- > 0;) {
        if (missionKeyRank(lines[i].key) <= rank) {
            at = i + 1;
            break;
        }
    }
    MissionLine line;
    line.key   = std::string(key);
    line.value = missionLineValue(value);
    lines.insert(lines.begin() + std::ptrdiff_t(at), std::move(line));
    return int(at);
}

int MissionFile::findTrigger(std::string_view name) const {
    for (size_t i = 1; i < sections.size(); ++i)
        if (equalsNoCase(sections[i].id, name)) return int(i);
    return -1;
}

//-----------------------------------------------------------------------------
// [SECTION] Reading
//-----------------------------------------------------------------------------

namespace {

// The lines of the text, split at line feeds, each without one final carriage
// return; a final line feed ends the last line and starts none.
std::vector<std::string_view> missionTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A key line: '=' stands before the comment.
MissionLine missionKeyLine(std::string_view line, std::string_view before, size_t equals) {
    MissionLine read;
    read.keyText = std::string(line.substr(0, equals));
    read.key     = trimSpaces(read.keyText);
    read.value   = trimSpaces(before.substr(equals + 1));
    if (before.size() < line.size()) {
        // Without a value, the blank the writer puts after '=' is not part of
        // the comment's spacing: the line then reads back as it was written.
        size_t lowest = equals + 1;
        if (read.value.empty() && lowest < line.size() && missionIsSpace(line[lowest])) ++lowest;
        size_t start = before.size();
        while (start > lowest && missionIsSpace(line[start - 1])) --start;
        read.rest = std::string(line.substr(start));
    }
    return read;
}

}  // namespace

// The sections as text, room made for about sizeHint bytes.
std::string missionSectionsText(const std::vector<MissionSection>& sections, size_t sizeHint);

bool readMissionFile(MissionFile& file, const std::string& path, const std::string& missionId, std::string& error) {
    std::string bytes;
    std::string readError;
    if (!readRegularFile(path, bytes, readError)) {
        // A short or empty document would be saved over the file: a failed read is an error.
        const std::string_view cannot = "cannot ";
        error = readError.starts_with(cannot) ? "can't " + readError.substr(cannot.size()) : readError;
        return false;
    }
    // A byte-order mark some editors put first is no part of the text, as for every
    // INI file the game reads; the file is saved without it.
    std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::vector<std::string_view> lines = missionTextLines(text);

    file.path      = path;
    file.missionId = missionId;
    file.headLines.clear();
    file.tailLines.clear();
    file.sections.clear();
    file.changed = false;

    std::string type, id, headerTail;
    size_t      first = 0;
    while (first < lines.size() && !(parseSectionHeader(lines[first], type, id, headerTail) &&
                                     equalsNoCase(type, "Mission") && equalsNoCase(id, missionId)))
        ++first;
    if (first == lines.size()) {
        error = "no [Mission " + missionId + "] in " + path;
        return false;
    }
    file.headLines.assign(lines.begin(), lines.begin() + std::ptrdiff_t(first));

    // Room for the sections and their lines, told apart by their first character.
    std::vector<size_t> linesAfterHeader;
    for (size_t i = first; i < lines.size(); ++i) {
        const std::string_view start = missionTrimmed(lines[i]);
        if (start.empty()) continue;
        if (start.front() == '[') linesAfterHeader.push_back(0);
        else if (!linesAfterHeader.empty()) ++linesAfterHeader.back();
    }
    file.sections.reserve(linesAfterHeader.size());
    std::vector<std::string> pending;  // note lines not yet given to a section or line
    size_t                   end = lines.size();
    for (size_t i = first; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (parseSectionHeader(line, type, id, headerTail)) {
            if (!file.sections.empty() && !equalsNoCase(type, "Trigger")) {
                end = i;
                break;
            }
            MissionSection& section = file.sections.emplace_back();
            if (file.sections.size() <= linesAfterHeader.size())
                section.lines.reserve(linesAfterHeader[file.sections.size() - 1]);
            section.type          = type;
            section.id            = id;
            section.headerTail    = headerTail;
            section.commentsAbove = std::move(pending);
            pending.clear();
            continue;
        }
        const std::string_view before = missionBeforeComment(line);
        if (missionIsBlank(before)) {
            pending.emplace_back(line);
            continue;
        }
        const size_t equals = before.find('=');
        if (equals == std::string_view::npos) {
            pending.push_back("; " + std::string(line));  // kept, as a comment
            continue;
        }
        MissionLine& read  = file.sections.back().lines.emplace_back(missionKeyLine(line, before, equals));
        read.commentsAbove = std::move(pending);
        pending.clear();
    }

    // The notes right above the next section are that section's, back to a blank line.
    MissionSection& last    = file.sections.back();
    size_t          ownRun  = pending.size();
    if (end < lines.size()) {
        ownRun = 0;
        for (size_t k = pending.size(); k-- > 0;) {
            if (missionIsBlank(pending[k])) {
                ownRun = k + 1;
                break;
            }
        }
        file.tailLines.assign(std::make_move_iterator(pending.begin() + std::ptrdiff_t(ownRun)),
                              std::make_move_iterator(pending.end()));
        file.tailLines.insert(file.tailLines.end(), lines.begin() + std::ptrdiff_t(end), lines.end());
    }
    last.trailingLines.assign(std::make_move_iterator(pending.begin()),
                              std::make_move_iterator(pending.begin() + std::ptrdiff_t(ownRun)));

    file.savedText = missionSectionsText(file.sections, bytes.size());
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Writing
//-----------------------------------------------------------------------------

namespace {

void appendMissionLines(std::string& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
}

void appendMissionSection(std::string& out, const MissionSection& section) {
    appendMissionLines(out, section.commentsAbove);
    out += '[';
    out += section.type;
    if (!section.id.empty()) {
        out += ' ';
        out += section.id;
    }
    out += ']';
    out += section.headerTail;
    out += '\n';

    // Keys padded to a column (two or more blanks before '=') set the width new keys line up to.
    size_t width = 0;
    for (const MissionLine& line : section.lines)
        if (line.keyText.size() >= line.key.size() + 2) width = std::max(width, line.keyText.size());

    for (const MissionLine& line : section.lines) {
        appendMissionLines(out, line.commentsAbove);
        if (missionTrimmed(line.keyText) == line.key) {
            out += line.keyText;
        } else {
            out += line.key;
            out.append(std::max(line.key.size() + 1, width) - line.key.size(), ' ');
        }
        out += "= ";
        out += line.value;
        out += line.rest;
        out += '\n';
    }
    appendMissionLines(out, section.trailingLines);
}

}  // namespace

namespace {

size_t missionLinesSize(const std::vector<std::string>& lines) {
    size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 1;
    return size;
}

}  // namespace

std::string missionSectionsText(const std::vector<MissionSection>& sections, size_t sizeHint) {
    std::string out;
    out.reserve(sizeHint + 256);
    for (const MissionSection& section : sections) appendMissionSection(out, section);
    return out;
}

// The last read or saved text is about as long.
std::string MissionFile::write() const { return missionSectionsText(sections, savedText.size()); }

std::string MissionFile::text() const {
    std::string out;
    out.reserve(missionLinesSize(headLines) + savedText.size() + 256 + missionLinesSize(tailLines));
    appendMissionLines(out, headLines);
    for (const MissionSection& section : sections) appendMissionSection(out, section);
    appendMissionLines(out, tailLines);
    while (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
    return out;
}

}  // namespace bkn
