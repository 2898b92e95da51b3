// One data file's sections loaded against a small fixed base data set, the
// way the start-up load reads them. The first byte picks what the rest of the
// input stands for (and, with its top bit, that the load is repeated into the
// same Rules, as a data reload does; its other values above 19 stand for data files):
//   0..16  one of the data folder's files, by its place in the load order
//   17     a mission file of the data folder
//   18, 19 a map or mission file of the user folder, through the whole load
//          with its checks and its leaving out of user files that break it;
//          the data folder is read once, and the input is taken as the user
//          file's text, so that no input reads or writes the disk for it
// The base is small so that each input costs little; the shipped files are
// seeds, and what they refer to beyond the base is reported like any error.

#include "data/rules.h"
#include "data/startup_load.h"
#include "data/startup_load_local.h"
#include "fuzz_support.h"

#include <SDL3/SDL_log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A data set that loads by itself, with a few ids for inputs to refer to.
constexpr const char* kBaseText =
    "[Model HQ]\n"
    "[Building HQ]\n"
    "[Rules]\n"
    "StartBuilding = HQ\n"
    "[Map Base]\n"
    "Stamp = yes\n"
    "Size = 64\n";

constexpr int kDataFileRoles = 17;
constexpr int kDataMission = 17;
constexpr int kUserMap = 18;
constexpr int kUserMission = 19;
constexpr int kRoles = 20;

const std::vector<bkn::IniSection>& baseSections() {
    static const std::vector<bkn::IniSection> sections = [] {
        std::vector<bkn::IniSection> s;
        bkn::fuzz::parseText(kBaseText, "rules.ini", s);
        bkn::Rules r;
        std::string error;
        if (!bkn::Rules::loadSections(r, s, bkn::fuzz::scratchFolder(), error)) {
            std::fprintf(stderr, "the fuzz base data do not load: %s\n", error.c_str());
            std::abort();
        }
        return s;
    }();
    return sections;
}

void writeFile(const fs::path& path, const char* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, std::streamsize(size));
}

// The base as a data folder on disk, read once, and a user folder whose one
// map and one mission stand in for the input: the input's text is read as
// that file, so no input writes to the disk, while the names a user map may
// point at are still there to be found.
struct Folders {
    std::string             data;
    std::string             user;
    std::string             userMap;
    std::string             userMission;
    std::vector<bkn::IniSection> dataSections;  // the data folder as the start-up load reads it
};

const Folders& folders() {
    static const Folders made = [] {
        Folders f;
        const fs::path root = fs::path(bkn::fuzz::scratchFolder()) / "load";
        f.data = (root / "data").string();
        f.user = (root / "user").string();
        f.userMap = (root / "user" / "maps" / "input" / "map.ini").string();
        f.userMission = (root / "user" / "missions" / "input.ini").string();
        fs::create_directories(root / "data");
        fs::create_directories(root / "user" / "maps" / "input");
        fs::create_directories(root / "user" / "missions");
        for (const char* name : bkn::kDataFiles) writeFile(root / "data" / name, "", 0);
        writeFile(root / "data" / "rules.ini", kBaseText, std::char_traits<char>::length(kBaseText));
        writeFile(f.userMap, "", 0);
        writeFile(f.userMission, "", 0);
        std::string error;
        if (!bkn::readDataSections(f.data, f.dataSections, error)) {
            std::fprintf(stderr, "the fuzz data folder does not read: %s\n", error.c_str());
            std::abort();
        }
        return f;
    }();
    return made;
}

// The start-up load with the input as the user folder's one map or mission.
void loadUserFile(bool mapFile, const std::string& text, bool reload) {
    using namespace bkn;
    const Folders& f = folders();
    const std::string& path = mapFile ? f.userMap : f.userMission;
    Rules r;
    for (int pass = reload ? 2 : 1; pass > 0; --pass) {
        GatheredSections gathered;
        gathered.sections = f.dataSections;
        gathered.dataSectionCount = gathered.sections.size();
        UserFileLoad userLoad{gathered.sections, gathered.leftOut, gathered.ranges, f.user};
        std::vector<IniSection> own;
        std::string error;
        // Named as the file reader names it; the user-file step gives it its whole path.
        if (fuzz::parseText(text, mapFile ? "map.ini" : "input.ini", own, error))
            addUserSections(userLoad, path, std::move(own), mapFile);
        else
            gathered.leftOut.push_back(path + ": " + error);
        loadGathered(r, f.data, std::move(gathered), error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The load notes each user file it leaves out, which most user inputs are:
    // a write to the log per input, and a log of no use to the run.
    SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    if (size == 0) return 0;
    // Values past the roles stand for data files: a user-folder load reads and
    // loads the whole folder several times, so it comes up only by its own number.
    const int low = data[0] & 0x7F;
    const int role = low < kRoles ? low : low % kDataFileRoles;
    const bool reload = (data[0] & 0x80) != 0;
    const std::string text = fuzz::textOf(data + 1, size - 1);
    if (role == kUserMap || role == kUserMission) {
        loadUserFile(role == kUserMap, text, reload);
        return 0;
    }
    std::vector<IniSection> sections = baseSections();
    const std::string name = role < kDataFileRoles ? kDataFiles[role] : "mission.ini";
    static_assert(kDataMission == kDataFileRoles);
    if (!fuzz::parseText(text, name, sections)) return 0;
    Rules r;
    std::string error;
    const std::string& dataFolder = folders().data;
    Rules::loadSections(r, sections, dataFolder, error);
    if (reload) Rules::loadSections(r, sections, dataFolder, error);
    return 0;
}
