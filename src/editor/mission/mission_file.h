#pragma once
// The open mission as a document inside its mission file: its [Mission] and
// [Trigger] sections with their key lines, the comments and spacing around
// them, and every other line of the file as it was read, so that a mission
// read and written back unedited comes out as it went in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

struct MissionDef;

// One "Key = value" line.
struct MissionLine {
    std::string              key;      // before the first '=', trimmed
    std::string              value;    // between '=' and the comment, trimmed
    std::string              keyText;  // before the first '=', as written; empty for a new line
    std::string              rest;     // the blanks before the comment and the comment; empty when none
    std::vector<std::string> commentsAbove;

    bool operator==(const MissionLine&) const = default;
};

struct MissionSection {
    std::string              type;  // "Mission" or "Trigger" as written
    std::string              id;
    std::vector<std::string> commentsAbove;  // none for the [Mission] section
    std::string              headerTail;     // after the first ']' when the header has a comment
    std::vector<MissionLine> lines;
    std::vector<std::string> trailingLines;  // note lines after the last key line

    // The value of the first line of the key, else fallback.
    std::string value(std::string_view key, const std::string& fallback = "") const;
    // The first line at or after from (0 when negative) with the key; -1 when none.
    int         indexOfKey(std::string_view key, int from = 0) const;
    // Sets the first line of the key; an empty value removes it, its comments
    // moving onto the next line.
    void        setValue(std::string_view key, const std::string& value);
    // A new line after the last line that comes no later in key order; its index.
    int         insertLine(std::string_view key, const std::string& value);

    bool operator==(const MissionSection&) const = default;
};

enum class ReferenceKind : uint8_t { Area, Trigger, Tag, Objective };

struct MissionFile {
    std::string                 path;
    std::string                 missionId;
    std::vector<std::string>    headLines;  // the file before the [Mission] header
    std::vector<MissionSection> sections;   // the [Mission] section, then its [Trigger] sections
    std::vector<std::string>    tailLines;  // from the section after the document to the end
    bool                        changed = false;
    std::string                 savedText;  // write() when last read or saved

    // The document's sections as text.
    std::string write() const;
    // The whole file: head lines, the document, tail lines; one final line feed.
    std::string text() const;
    // The section after the first whose id is name (any case); -1 when none.
    int         findTrigger(std::string_view name) const;
    // Runs the game's mission reader over the document. On a refusal, error
    // holds the message from the bracketed section on and the fault names the
    // section and its line (-1: the header) when the reader named a line;
    // -1, -1 otherwise. knownMap counts as a map that exists.
    bool        check(MissionDef& mission, std::string& error, int& faultSection, int& faultLine,
                      std::string_view knownMap) const;
    // Changes every use of a defined name; the number of headers and lines changed.
    int         renameReferences(std::string_view oldName, std::string_view newName, ReferenceKind kind);

    bool operator==(const MissionFile&) const = default;
};

// The document of the [Mission missionId] section of the file at path; false with
// "can't open <path>" (file left as it was) or "no [Mission <id>] in <path>".
bool readMissionFile(MissionFile& file, const std::string& path, const std::string& missionId, std::string& error);

// Typed text as one line's value: made safe for the line and trimmed, so that
// it reads back whole (what setValue and insertLine store).
std::string missionLineValue(std::string_view text);

// A header line: "[Type Id]" with an optional comment after it.
bool parseSectionHeader(std::string_view line, std::string& type, std::string& id, std::string& headerTail);
// The first ';', or the first '#' not followed by a hex digit; -1 when none.
int  commentStart(std::string_view text);
std::string trimSpaces(std::string_view text);

struct WordAt {
    std::string word;
    size_t      offset = 0;

    bool operator==(const WordAt&) const = default;
};
// The runs of characters that are neither white space nor ',', with their offsets.
std::vector<WordAt> splitWords(std::string_view text);

}  // namespace bkn
