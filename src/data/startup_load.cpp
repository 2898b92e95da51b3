#include "data/startup_load.h"
#include "data/startup_load_local.h"

#include "base/fnv.h"
#include "data/folders.h"
#include "data/rules.h"
#include "data/upper_readers.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

// Index of this file:
// [SECTION] Folder scans
// [SECTION] User files
// [SECTION] Fingerprint
// [SECTION] Whole loads
// [SECTION] Trials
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

namespace {

std::vector<std::string> listMissions(const std::string& folder, bool regularOnly) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder) / "missions", ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().extension() != ".ini") continue;
        std::error_code statError;
        if (!regularOnly || it->is_regular_file(statError)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (const fs::path& p : found) out.push_back(p.string());
    return out;
}

}  // namespace

std::vector<std::string> listMissionFiles(const std::string& folder) { return listMissions(folder, true); }

std::vector<std::string> listUserMissionFiles(const std::string& folder) { return listMissions(folder, false); }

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
// [SECTION] Whole loads
// ---------------------------------------------------------------------------

namespace {

std::atomic<int64_t> gWholeLoads{0};

bool loadsAlone(const std::vector<IniSection>& sections, const std::string& dataFolder, std::string& error) {
    gWholeLoads.fetch_add(1, std::memory_order_relaxed);
    Rules scratch;
    return Rules::loadSections(scratch, sections, dataFolder, error);
}

// The sections of [first, end) of the list.
std::vector<IniSection> sectionsBetween(const std::vector<IniSection>& sections, size_t first, size_t end) {
    return {sections.begin() + std::ptrdiff_t(first), sections.begin() + std::ptrdiff_t(end)};
}

// Each accepted user file in turn with the data and the files kept before it,
// a whole load each: the slow way, for a data set that only loads with user
// files beside it and as a fallback. False when the data do not load alone.
bool keepFilesOneByOne(GatheredSections& gathered, const std::string& dataFolder, std::string& error) {
    const std::vector<IniSection>& sections = gathered.sections;
    std::vector<IniSection> kept = sectionsBetween(sections, 0, gathered.dataSectionCount);
    if (!loadsAlone(kept, dataFolder, error)) return false;
    for (const auto& [first, end] : gathered.ranges) {
        std::vector<IniSection> candidate = kept;
        candidate.insert(candidate.end(), sections.begin() + std::ptrdiff_t(first),
                         sections.begin() + std::ptrdiff_t(end));
        std::string candidateError;
        if (loadsAlone(candidate, dataFolder, candidateError)) kept = std::move(candidate);
        else gathered.leftOut.push_back(candidateError);
    }
    gathered.sections = std::move(kept);
    error.clear();
    return true;
}

}  // namespace

int64_t wholeLoadCount() { return gWholeLoads.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// [SECTION] Trials
// ---------------------------------------------------------------------------

namespace {

bool isType(const IniSection& s, const char* type) { return equalsNoCase(s.type, type); }

// The data loaded once, and every user file kept so far added to it. A whole
// load meets a user file's sections in three places - their ids, the [Map]
// sections with their checks, then [Mission], [Trigger] and [Campaign] - and
// a user file holds either maps or missions. A trial goes through the same
// steps in the same order with the same readers, so its first error is the
// one a whole load of the data and the files kept before would give, at the
// cost of reading that one file.
class UserFileTrials {
public:
    // False when the data do not load by themselves.
    bool start(const std::vector<IniSection>& sections, size_t dataSectionCount, const std::string& dataFolder,
               std::string& error) {
        const std::vector<IniSection> data = sectionsBetween(sections, 0, dataSectionCount);
        gWholeLoads.fetch_add(1, std::memory_order_relaxed);
        if (!Rules::loadSections(rules_, data, dataFolder, error)) return false;
        noteIds(data.begin(), data.end());
        return true;
    }

    // True, with the file added, when it loads with what was kept; else its error.
    bool tryFile(const std::vector<IniSection>& sections, size_t first, size_t end, std::string& error) {
        error.clear();
        const auto begin = sections.begin() + std::ptrdiff_t(first);
        const auto stop  = sections.begin() + std::ptrdiff_t(end);
        for (auto s = begin; s != stop; ++s) {
            // Every type a user file may hold needs an id: worded as the loader words it.
            if (s->id.empty()) {
                error = escapeControlBytes(s->where(s->line) + ": [" + s->type + "] needs an id, e.g. [" + s->type +
                                           " Name]");
                return false;
            }
        }
        if (!readMaps(begin, stop, error) || !readMissions(begin, stop, error)) {
            forget(begin, stop);
            return false;
        }
        noteIds(begin, stop);
        return true;
    }

    // Whether the file failed for want of a mission that another user file holds:
    // with every file loaded together it might not fail.
    bool namesMissionElsewhere(const std::vector<IniSection>& sections, size_t first, size_t end,
                               const std::vector<std::pair<size_t, size_t>>& ranges) const {
        for (size_t i = first; i < end; ++i) {
            if (!isType(sections[i], "Campaign")) continue;
            for (const IniEntry& e : sections[i].entries) {
                if (!equalsNoCase(e.key, "Mission") || rules_.missions.find(e.value)) continue;
                for (const auto& [otherFirst, otherEnd] : ranges) {
                    if (otherFirst == first) continue;
                    for (size_t j = otherFirst; j < otherEnd; ++j)
                        if (isType(sections[j], "Mission") && equalsNoCase(sections[j].id, e.value)) return true;
                }
            }
        }
        return false;
    }

private:
    using Iter = std::vector<IniSection>::const_iterator;

    bool readMaps(Iter begin, Iter stop, std::string& error) {
        std::vector<const MapDef*> read;
        for (auto s = begin; s != stop; ++s) {
            if (!isType(*s, "Map")) continue;
            const MapSectionReader reader = upperReaders().readMap;
            if (!reader) {
                error = s->where(s->line) + ": [Map] sections need the map reader, which this program lacks";
                return false;
            }
            MapDef& map = rules_.maps.findOrAdd(s->id);
            reader(rules_, *s, s->userFolder, map, error);
            map.fromUserFolder = true;
            map.defaultMap     = false;
            if (!error.empty()) return false;
            if (std::find(read.begin(), read.end(), &map) == read.end()) read.push_back(&map);
        }
        // The load checks every map after reading them all, in the order their ids came.
        if (const MapReferenceCheck check = upperReaders().checkMap)
            for (const MapDef* map : read)
                if (!check(rules_, *map, error)) return false;
        return true;
    }

    bool readMissions(Iter begin, Iter stop, std::string& error) {
        if (std::none_of(begin, stop, [](const IniSection& s) { return !isType(s, "Map"); })) return true;
        // The reader starts the order lists afresh: the kept files' entries wait aside.
        std::vector<MissionDef*>  missionOrder;
        std::vector<CampaignDef*> campaignOrder;
        std::swap(missionOrder, rules_.missionOrder);
        std::swap(campaignOrder, rules_.campaignOrder);
        const bool read = Rules::readMissionSections(rules_, std::vector<IniSection>(begin, stop), error);
        if (read) {
            missionOrder.insert(missionOrder.end(), rules_.missionOrder.begin(), rules_.missionOrder.end());
            campaignOrder.insert(campaignOrder.end(), rules_.campaignOrder.begin(), rules_.campaignOrder.end());
        }
        rules_.missionOrder  = std::move(missionOrder);
        rules_.campaignOrder = std::move(campaignOrder);
        return read;
    }

    // The ids a kept file brings, in load order: a table's first spelling of an id stays.
    void noteIds(Iter begin, Iter stop) {
        for (auto s = begin; s != stop; ++s) {
            if (isType(*s, "Map")) mapIds_.push_back(s->id);
            else if (isType(*s, "Mission")) missionIds_.push_back(s->id);
            else if (isType(*s, "Campaign")) campaignIds_.push_back(s->id);
        }
    }

    template <class T>
    static void findOnly(DefTable<T>& table, const std::vector<std::string>& ids) {
        table.beginLoad();
        for (const std::string& id : ids) table.findOrAdd(id);
    }

    // A file left out leaves no id behind for the files after it to find.
    void forget(Iter begin, Iter stop) {
        bool maps = false, missions = false, campaigns = false;
        for (auto s = begin; s != stop; ++s) {
            maps      = maps || isType(*s, "Map");
            missions  = missions || isType(*s, "Mission");
            campaigns = campaigns || isType(*s, "Campaign");
        }
        if (maps) findOnly(rules_.maps, mapIds_);
        if (missions) findOnly(rules_.missions, missionIds_);
        if (campaigns) findOnly(rules_.campaigns, campaignIds_);
    }

    Rules                    rules_;
    std::vector<std::string> mapIds_, missionIds_, campaignIds_;
};

// What the trials decided: the sections that stay and the messages of the files left out.
struct TrialOutcome {
    bool                     allStay = true;  // the gathered list stays whole; kept is then empty
    std::vector<IniSection>  kept;
    std::vector<std::string> leftOut;
};

// Each accepted user file tried alone against the data and the files kept
// before it. The outcome is that of the whole list when it loads, else that of
// keeping the files one by one; the two differ only when a file left out wants
// a mission of another file, and only then is the whole list loaded once more.
// False when the data do not load by themselves.
bool keepFilesByTrials(const GatheredSections& gathered, const std::string& dataFolder, TrialOutcome& outcome,
                       std::string& error) {
    UserFileTrials trials;
    if (!trials.start(gathered.sections, gathered.dataSectionCount, dataFolder, error)) return false;
    const std::vector<IniSection>& sections = gathered.sections;
    std::vector<bool>        keep(gathered.ranges.size(), true);
    std::vector<std::string> leftOut;
    bool                     maySucceedWhole = true;
    for (size_t i = 0; i < gathered.ranges.size(); ++i) {
        const auto [first, end] = gathered.ranges[i];
        std::string fileError;
        if (trials.tryFile(sections, first, end, fileError)) continue;
        keep[i] = false;
        leftOut.push_back(std::move(fileError));
        maySucceedWhole = maySucceedWhole && trials.namesMissionElsewhere(sections, first, end, gathered.ranges);
    }
    outcome.leftOut = gathered.leftOut;
    std::string wholeError;
    if (leftOut.empty() || (maySucceedWhole && loadsAlone(sections, dataFolder, wholeError))) return true;
    outcome.allStay = false;
    outcome.leftOut.insert(outcome.leftOut.end(), std::make_move_iterator(leftOut.begin()),
                           std::make_move_iterator(leftOut.end()));
    outcome.kept = sectionsBetween(sections, 0, gathered.dataSectionCount);
    for (size_t i = 0; i < gathered.ranges.size(); ++i) {
        if (!keep[i]) continue;
        const auto [first, end] = gathered.ranges[i];
        outcome.kept.insert(outcome.kept.end(), sections.begin() + std::ptrdiff_t(first),
                            sections.begin() + std::ptrdiff_t(end));
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The load
// ---------------------------------------------------------------------------

bool readDataSections(const std::string& dataFolder, std::vector<IniSection>& sections, std::string& error) {
    for (const char* name : kDataFiles)
        if (!readIniFile((fs::path(dataFolder) / name).string(), sections, error)) return false;
    for (const std::string& path : listMapFolders(dataFolder))
        if (!readIniFile(path, sections, error)) return false;
    for (const std::string& path : listMissionFiles(dataFolder))
        if (!readIniFile(path, sections, error)) return false;
    return true;
}

namespace {

// The whole list first, then, when it does not load, each file in turn.
bool keepFilesAfterWholeTrial(GatheredSections& gathered, const std::string& dataFolder, std::string& error) {
    if (loadsAlone(gathered.sections, dataFolder, error)) return true;
    if (gathered.ranges.empty()) return false;
    return keepFilesOneByOne(gathered, dataFolder, error);
}

bool finishLoad(Rules& target, const std::string& dataFolder, const std::vector<IniSection>& sections,
                size_t dataSectionCount, const std::vector<std::string>& leftOut, std::string& error) {
    for (const std::string& message : leftOut)
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "Your maps and missions: left out: %s", message.c_str());
    target.dataFolder = dataFolder;
    target.dataFingerprint = fingerprintSections(sections, dataSectionCount);
    gWholeLoads.fetch_add(1, std::memory_order_relaxed);
    const bool ok = Rules::loadSections(target, sections, dataFolder, error);
    target.leftOutUserFiles = leftOut;
    return ok;
}

}  // namespace

bool loadGathered(Rules& target, const std::string& dataFolder, GatheredSections gathered, std::string& error) {
    error.clear();
    if (!gathered.ranges.empty()) {
        TrialOutcome trials;
        std::string  dataError;
        if (keepFilesByTrials(gathered, dataFolder, trials, dataError)) {
            const std::vector<IniSection>& sections = trials.allStay ? gathered.sections : trials.kept;
            if (finishLoad(target, dataFolder, sections, gathered.dataSectionCount, trials.leftOut, error))
                return true;
            // The trials kept a list that does not load: the slow way decides instead.
            SDL_Log("Your maps and missions: the files kept do not load together (%s); trying each again",
                    error.c_str());
            error.clear();
        }
        // Otherwise the data only load with user files beside them.
    }
    if (!keepFilesAfterWholeTrial(gathered, dataFolder, error)) return false;
    return finishLoad(target, dataFolder, gathered.sections, gathered.dataSectionCount, gathered.leftOut, error);
}

bool gatherSections(const std::string& dataFolder, const std::string& userFolder, GatheredSections& gathered,
                    std::string& error) {
    if (!readDataSections(dataFolder, gathered.sections, error)) return false;
    gathered.dataSectionCount = gathered.sections.size();
    if (userFolder.empty()) return true;
    UserFileLoad userLoad{gathered.sections, gathered.leftOut, gathered.ranges, userFolder};
    for (const std::string& path : listMapFolders(userFolder)) readUserDataFile(userLoad, path, true);
    for (const std::string& path : listUserMissionFiles(userFolder)) readUserDataFile(userLoad, path, false);
    return true;
}

bool Rules::loadAll(Rules& target, const std::string& dataFolder, std::string& error) {
    error.clear();
    GatheredSections gathered;
    if (!gatherSections(dataFolder, userFolderPath(), gathered, error)) return false;
    return loadGathered(target, dataFolder, std::move(gathered), error);
}

}  // namespace bkn
