// One data file's sections loaded against a small fixed base data set, the
// way the start-up load reads them. The first byte picks what the rest of the
// input stands for (and, with its top bit, that the load is repeated into the
// same Rules, as a data reload does; its other values above 19 stand for data files):
//   0..16  one of the data folder's files, by its place in the load order
//   17     a mission file of the data folder
//   18, 19 a map or mission file of the user folder, through the whole load
//          with its checks and its leaving out of user files that break it
// The base is small so that each input costs little; the shipped files are
// seeds, and what they refer to beyond the base is reported like any error.

#include "data/folders.h"
#include "data/rules.h"
#include "data/startup_load.h"
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

// The base as a data folder on disk, and an empty user folder, made once.
struct Folders {
    std::string data;
    std::string user;
};

const Folders& folders() {
    static const Folders made = [] {
        Folders f;
        const fs::path root = fs::path(bkn::fuzz::scratchFolder()) / "load";
        f.data = (root / "data").string();
        f.user = (root / "user").string();
        fs::create_directories(root / "data");
        fs::create_directories(root / "user" / "maps" / "input");
        fs::create_directories(root / "user" / "missions");
        for (const char* name : bkn::kDataFiles) writeFile(root / "data" / name, "", 0);
        writeFile(root / "data" / "rules.ini", kBaseText, std::char_traits<char>::length(kBaseText));
        return f;
    }();
    return made;
}

void loadUserFile(bool mapFile, const std::string& text, bool reload) {
    using namespace bkn;
    const Folders& f = folders();
    const fs::path map = fs::path(f.user) / "maps" / "input" / "map.ini";
    const fs::path mission = fs::path(f.user) / "missions" / "input.ini";
    std::error_code ec;
    fs::remove(mapFile ? mission : map, ec);
    writeFile(mapFile ? map : mission, text.data(), text.size());
    setUserFolder(f.user);
    Rules r;
    std::string error;
    Rules::loadAll(r, f.data, error);
    if (reload) Rules::loadAll(r, f.data, error);
    setUserFolder("");
}

}  // namespace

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
