#include "editor/mission/mission_life.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "base/file_read.h"
#include "base/file_write.h"
#include "base/ini.h"
#include "base/numbers.h"
#include "data/faction_def.h"
#include "data/folders.h"
#include "data/rules.h"
#include "data/startup_load.h"

// Index
// [SECTION] File helpers
// [SECTION] New mission
// [SECTION] Save
// [SECTION] Mission list

namespace bkn {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// [SECTION] File helpers
// ---------------------------------------------------------------------------

namespace mission_life {

// A mission is written under this name beside it and renamed over it: the file stays whole until the new one is.
constexpr const char* kSavingSuffix = ".saving";

}  // namespace mission_life

namespace {

enum class LifeRead : uint8_t { Read, Absent, Unreadable };

// The whole file at path. Anything at path that can't be read whole (a folder,
// a FIFO, a broken link, a failed stat) is Unreadable, never Absent, so that
// nothing is written over what was there.
LifeRead lifeReadExistingFile(const std::string& path, std::string& bytes) {
    std::string error;
    if (readRegularFile(path, bytes, error)) return LifeRead::Read;
    bytes.clear();
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return status.type() == fs::file_type::not_found ? LifeRead::Absent : LifeRead::Unreadable;
}

// The file's lines as the mission reader splits them: at line feeds, one
// carriage return dropped from each line's end; no line after a final line feed.
std::vector<std::string> lifeSplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
    return lines;
}

// The text without the line feeds and carriage returns at its end.
std::string lifeWithoutLineEnds(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] New mission
// ---------------------------------------------------------------------------

namespace {

std::string lifeNewMissionText(const std::string& missionId, const std::string& name, const std::string& mapId,
                               const std::vector<MapPoint>& startPoints) {
    const std::vector<FactionDef*>& factions = rules().factionOrder;
    const std::string human = factions.empty() ? "AtlanticCompact" : factions[0]->id;
    const std::string ai = factions.empty() ? "AtlanticCompact" : factions[factions.size() > 1 ? 1 : 0]->id;

    std::string text;
    text += "[Mission " + missionId + "]\n";
    text += "Name      = " + iniSafeValue(name) + "\n";
    text += "Map       = " + mapId + "\n";
    text += "Briefing  = What the player is told before the mission: one line a paragraph.\n";
    text += "Player    = " + human + " Human team 1 base yes\n";
    text += "Player    = " + ai + " AI team 2 base yes\n";
    for (size_t k = 0; k < startPoints.size() && k < 2; ++k)
        text += "Area      = Start" + std::to_string(k + 1) + " " + std::to_string(roundToInt(startPoints[k].x)) + " " +
                std::to_string(roundToInt(startPoints[k].z)) + " 40\n";
    text += "Objective = Win Primary Destroy the enemy\n";
    text += "\n";
    text += "[Trigger Victory]\n";
    text += "When = Defeated 1\n";
    text += "Do   = Complete Win\n";
    text += "Do   = Win\n";
    return text;
}

}  // namespace

bool createMissionFile(MissionFile& file, const std::string& path, const std::string& missionId,
                       const std::string& name, const std::string& mapId, const std::vector<MapPoint>& startPoints,
                       std::string& error) {
    std::string text;
    switch (lifeReadExistingFile(path, text)) {
    case LifeRead::Read:
        text = lifeWithoutLineEnds(std::move(text));
        if (!text.empty()) text += "\n\n";
        break;
    case LifeRead::Absent: break;
    case LifeRead::Unreadable: error = "can't read " + path; return false;
    }
    text += lifeNewMissionText(missionId, name, mapId, startPoints);

    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    std::string reason;
    if (!replaceFileBytes(path, text, {.suffix = mission_life::kSavingSuffix}, reason)) {
        error = "can't write " + path + ": " + reason;
        return false;
    }
    return readMissionFile(file, path, missionId, error);
}

// ---------------------------------------------------------------------------
// [SECTION] Save
// ---------------------------------------------------------------------------

bool saveMissionFile(MissionFile& file, std::string& error, bool force) {
    const std::string changedOnDisk = "it was changed on disk since it was opened (Revert, or Save over it)";
    std::vector<std::string> headLines = file.headLines;
    std::vector<std::string> tailLines = file.tailLines;

    std::string onDisk;
    switch (lifeReadExistingFile(file.path, onDisk)) {
    case LifeRead::Absent: break;
    case LifeRead::Unreadable: error = "can't read " + file.path; return false;
    case LifeRead::Read: {
        MissionFile scratch;
        std::string readError;
        if (readMissionFile(scratch, file.path, file.missionId, readError)) {
            if (scratch.savedText != file.savedText && !force) {
                error = changedOnDisk;
                return false;
            }
            // Whatever else changed in the file on disk (other missions, notes) is kept.
            headLines = std::move(scratch.headLines);
            tailLines = std::move(scratch.tailLines);
        } else if (scratch.path != file.path) {
            // The reader could not open what was just read: it changed under us.
            error = "can't read " + file.path;
            return false;
        } else {
            // The mission is gone from the file, which is a change on disk too;
            // forced, it goes after a blank line at the end of the file as it is now.
            if (!force) {
                error = changedOnDisk;
                return false;
            }
            headLines = lifeSplitLines(lifeWithoutLineEnds(std::move(onDisk)));
            if (!headLines.empty()) headLines.emplace_back();
            tailLines.clear();
        }
        break;
    }
    }

    // The document itself changes only once the file holds it.
    MissionFile saved = file;
    saved.headLines = std::move(headLines);
    saved.tailLines = std::move(tailLines);
    error.clear();
    const std::string temporary = saved.path + mission_life::kSavingSuffix;
    std::string reason;
    FileWriteStep step = FileWriteStep::Create;
    if (!replaceFileBytes(saved.path, saved.text(), {.suffix = mission_life::kSavingSuffix}, reason, &step)) {
        error = step == FileWriteStep::Replace ? "can't replace " + saved.path + ": " + reason
                                               : "can't write " + temporary + ": " + reason;
        return false;
    }
    file.headLines = std::move(saved.headLines);
    file.tailLines = std::move(saved.tailLines);
    file.changed = false;
    file.savedText = file.write();
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Mission list
// ---------------------------------------------------------------------------

std::vector<MissionListEntry> scanMissionList(const std::string& folder) {
    std::string base = folder;
    if (base.empty()) base = userFolderPath();
    if (base.empty()) base = rules().dataFolder;

    std::vector<MissionListEntry> list;
    // Regular ".ini" files (extension compared with case), sorted by path.
    for (const std::string& path : listMissionFiles(base)) {
        std::vector<IniSection> sections;
        std::string error;
        if (!readIniFile(path, sections, error)) continue;
        for (const IniSection& s : sections) {
            if (!equalsNoCase(s.type, "Mission")) continue;
            const IniEntry* name = s.findEntry("Name");
            const IniEntry* map = s.findEntry("Map");
            list.push_back({.id = s.id,
                            .name = name != nullptr ? name->value : s.id,
                            .map = map != nullptr ? map->value : std::string(),
                            .file = path});
        }
    }
    return list;
}

}  // namespace bkn
