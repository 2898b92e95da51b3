#include "data/startup_load.h"
#include "data/startup_load_local.h"

#include "base/fnv.h"
#include "data/folders.h"
#include "data/rules.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <filesystem>

// Index of this file:
// [SECTION] Folder scans
// [SECTION] User files
// [SECTION] Fingerprint
// [SECTION] The load

namespace bkn {

namespace fs = std::filesystem;

const char* const kDataFiles[17] = {
    "sounds.ini",    "voices.ini", "maps.ini",     "models.ini", "weapons.ini", "units.ini",
    "buildings.ini", "rules.ini",  "terrain.ini",  "wildlife.ini", "sky.ini",   "factions.ini",
    "zoning.ini",    "ai.ini",     "prefabs.ini",  "citykit.ini", "kremlin.ini",
};

// ---------------------------------------------------------------------------
// [SECTION] Folder scans
// ---------------------------------------------------------------------------

namespace {

// A status error other than "no such entry": the entry is there but cannot be looked at.
bool unreadableEntry(const std::error_code& statError) {
    return statError && statError != std::errc::no_such_file_or_directory && statError != std::errc::not_a_directory;
}

}  // namespace

std::vector<std::string> listMapFolders(const std::string& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder) / "maps", ec), end; !ec && it != end; it.increment(ec)) {
        // A folder, or an entry whose kind cannot be told (a link loop): its
        // read then fails with the path instead of the map going missing.
        std::error_code statError;
        // Folders starting with '.' are the map writer's working folders, never maps.
        if (it->path().filename().string().rfind('.', 0) == 0) continue;
        const bool folderEntry = it->is_directory(statError);
        if (!folderEntry && !unreadableEntry(statError)) continue;
        fs::path file = it->path() / "map.ini";
        // Any entry of that name counts, so a "map.ini" that is a folder, a
        // loop or a FIFO is read, and refused, rather than passed over.
        const fs::file_status status = fs::symlink_status(file, statError);
        if (!folderEntry || fs::exists(status) || unreadableEntry(statError)) found.push_back(file);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (const fs::path& p : found) out.push_back(p.string());
    return out;
}

std::vector<std::string> listMissionFiles(const std::string& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder) / "missions", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code statError;
        if (it->is_regular_file(statError) && it->path().extension() == ".ini") found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (const fs::path& p : found) out.push_back(p.string());
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] User files
// ---------------------------------------------------------------------------

void readUserDataFile(UserFileLoad& load, const std::string& path, bool isMapFile) {
    std::vector<IniSection> own;
    std::string error;
    if (!readIniFile(path, own, error)) {
        load.leftOut.push_back(path + ": " + error);
        return;
    }
    addUserSections(load, path, std::move(own), isMapFile);
}

void addUserSections(UserFileLoad& load, const std::string& path, std::vector<IniSection> own, bool isMapFile) {
    for (IniSection& s : own) {
        s.file = path;
        s.userFolder = load.userFolder;
    }
    for (const IniSection& s : own) {
        const bool allowed = isMapFile ? equalsNoCase(s.type, "Map")
                                       : (equalsNoCase(s.type, "Mission") || equalsNoCase(s.type, "Trigger") ||
                                          equalsNoCase(s.type, "Campaign"));
        if (!allowed) {
            load.leftOut.push_back(
                escapeControlBytes(s.where(s.line) + ": [" + s.type + "] isn't read from your own folder"));
            return;
        }
    }
    for (const IniSection& s : own) {
        if (equalsNoCase(s.type, "Trigger")) continue;
        for (const IniSection& other : load.sections) {
            if (equalsNoCase(other.type, s.type) && equalsNoCase(other.id, s.id)) {
                load.leftOut.push_back(escapeControlBytes(s.where(s.line) + ": [" + s.type + " " + s.id +
                                                          "] is already " + other.where(other.line)));
                return;
            }
        }
    }
    load.ranges.emplace_back(load.sections.size(), load.sections.size() + own.size());
    for (IniSection& s : own) load.sections.push_back(std::move(s));
}

// ---------------------------------------------------------------------------
// [SECTION] Fingerprint
// ---------------------------------------------------------------------------

uint64_t fingerprintSections(const std::vector<IniSection>& sections, size_t count) {
    uint64_t h = kHashStart;
    auto bytes = [&h](const std::string& text) {
        for (unsigned char c : text) h = fnvByte(h, c);
    };
    auto separator = [&h]() { h = fnvByte(h, 0xFFu); };
    for (size_t i = 0; i < count && i < sections.size(); ++i) {
        const IniSection& s = sections[i];
        bytes(s.type);
        separator();
        bytes(s.id);
        separator();
        for (const IniEntry& e : s.entries) {
            bytes(e.key);
            separator();
            bytes(e.value);
            separator();
        }
    }
    return h;
}

// ---------------------------------------------------------------------------
// [SECTION] The load
// ---------------------------------------------------------------------------

namespace {

bool loadsAlone(const std::vector<IniSection>& sections, const std::string& dataFolder, std::string& error) {
    Rules scratch;
    return Rules::loadSections(scratch, sections, dataFolder, error);
}

}  // namespace

bool readDataSections(const std::string& dataFolder, std::vector<IniSection>& sections, std::string& error) {
    for (const char* name : kDataFiles)
        if (!readIniFile((fs::path(dataFolder) / name).string(), sections, error)) return false;
    for (const std::string& path : listMapFolders(dataFolder))
        if (!readIniFile(path, sections, error)) return false;
    for (const std::string& path : listMissionFiles(dataFolder))
        if (!readIniFile(path, sections, error)) return false;
    return true;
}

bool loadGathered(Rules& target, const std::string& dataFolder, GatheredSections gathered, std::string& error) {
    error.clear();
    std::vector<IniSection>& sections = gathered.sections;
    const size_t dataSectionCount = gathered.dataSectionCount;
    std::vector<std::string>& leftOut = gathered.leftOut;
    if (!loadsAlone(sections, dataFolder, error)) {
        if (gathered.ranges.empty()) return false;
        // Keep the data, then each user file that still loads with what was kept.
        std::vector<IniSection> kept(sections.begin(), sections.begin() + std::ptrdiff_t(dataSectionCount));
        if (!loadsAlone(kept, dataFolder, error)) return false;
        for (const auto& [first, end] : gathered.ranges) {
            std::vector<IniSection> candidate = kept;
            candidate.insert(candidate.end(), sections.begin() + std::ptrdiff_t(first),
                             sections.begin() + std::ptrdiff_t(end));
            std::string candidateError;
            if (loadsAlone(candidate, dataFolder, candidateError)) kept = std::move(candidate);
            else leftOut.push_back(candidateError);
        }
        sections = std::move(kept);
        error.clear();
    }

    for (const std::string& message : leftOut)
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "Your maps and missions: left out: %s", message.c_str());
    target.dataFolder = dataFolder;
    target.dataFingerprint = fingerprintSections(sections, dataSectionCount);
    const bool ok = Rules::loadSections(target, sections, dataFolder, error);
    target.leftOutUserFiles = leftOut;
    return ok;
}

bool Rules::loadAll(Rules& target, const std::string& dataFolder, std::string& error) {
    error.clear();
    GatheredSections gathered;
    if (!readDataSections(dataFolder, gathered.sections, error)) return false;
    gathered.dataSectionCount = gathered.sections.size();

    const std::string& user = userFolderPath();
    if (!user.empty()) {
        UserFileLoad userLoad{gathered.sections, gathered.leftOut, gathered.ranges, user};
        for (const std::string& path : listMapFolders(user)) readUserDataFile(userLoad, path, true);
        for (const std::string& path : listMissionFiles(user)) readUserDataFile(userLoad, path, false);
    }
    return loadGathered(target, dataFolder, std::move(gathered), error);
}

}  // namespace bkn
