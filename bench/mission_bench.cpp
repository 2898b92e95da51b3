// Reads mission files the way the start-up load does and times, on one core,
// in one run, for every shipped mission file and for a generated file:
//   - parseIni of the text followed by Rules::readMissionSections;
//   - beside it, the baseline: parseIni of the same text alone.
// The generated file holds one [Mission] with 200 areas, then 5,000 [Trigger]
// sections of 10,000 When and Do lines naming the areas, 1,000 tags and each
// other by After and Enable. Also prints the heap the generated file's records
// take per line.
//
// Then the start-up's whole data load (Rules::loadAll) with a user folder of
// 300 good missions and one that does not load, beside one of 301 good
// missions: the bad one must cost little. Goal: within 1.5 times.
//
//   bkn_mission_bench [data folder]
//
// The two alternate, each runs 15 times and the fastest counts; the two
// start-up loads alternate 3 times each.

#include "benches.h"
#include "bench_support.h"
#include "generated_mission.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/ini.h"
#include "data/folders.h"
#include "data/rules.h"

namespace mission_bench {

constexpr int    kRuns      = 15;
constexpr double kGoalRatio = 3.0;

std::vector<bkn::IniSection> parsed(const std::string& text, const std::string& name) {
    std::istringstream           in(text);
    std::vector<bkn::IniSection> sections;
    std::string                  error;
    bkn::parseIni(in, name, sections, error);
    return sections;
}

struct Timing {
    double parseMs = 0.0;
    double readMs  = 0.0;  // parse and read
    bool   read    = true;
    std::string error;
};

Timing timeFile(bkn::Rules& rules, const std::string& text, const std::string& name) {
    Timing timing;
    timing.parseMs = 1e30;
    timing.readMs  = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        timing.parseMs = std::min(timing.parseMs, bkn::bench::fastestMs(1, [&](int) { (void)parsed(text, name); }));
        timing.readMs  = std::min(timing.readMs, bkn::bench::fastestMs(1, [&](int) {
                                     timing.error.clear();
                                     timing.read = bkn::Rules::readMissionSections(rules, parsed(text, name),
                                                                                   timing.error);
                                 }));
    }
    return timing;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream     in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- start-up with many user missions

constexpr int    kUserMissions     = 301;
constexpr int    kStartupRuns      = 3;
constexpr double kStartupGoalRatio = 1.5;

// A user folder of kUserMissions copies of the shipped Last Stand, each with
// an id of its own; with `oneBad`, the middle one names a map that does not
// exist, which only the whole load finds.
void writeUserMissions(const std::filesystem::path& folder, const std::string& laststand, bool oneBad) {
    std::filesystem::create_directories(folder / "missions");
    const std::string header = "[Mission LastStand]";
    for (int i = 0; i < kUserMissions; ++i) {
        std::string text = laststand;
        const size_t at  = text.find(header);
        char         name[32];
        std::snprintf(name, sizeof name, "u%03d", i);
        text.replace(at, header.size(), std::string("[Mission User") + name + "]");
        if (oneBad && i == kUserMissions / 2) text.replace(text.find("Map = Kessel"), 12, "Map = NoSuchMap");
        std::ofstream(folder / "missions" / (std::string(name) + ".ini"), std::ios::binary) << text;
    }
}

double startupMs(const std::string& data, const std::filesystem::path& user, size_t& leftOut) {
    bkn::setUserFolder(user.string());
    bkn::Rules        target;
    std::string       error;
    const auto        start = std::chrono::steady_clock::now();
    const bool        ok    = bkn::Rules::loadAll(target, data, error);
    const double      ms    = bkn::bench::msSince(start);
    bkn::setUserFolder("");
    if (!ok) std::fprintf(stderr, "the start-up load failed: %s\n", error.c_str());
    leftOut = target.leftOutUserFiles.size();
    return ok ? ms : 1e30;
}

// Prints the row; true when the goal is met.
bool startupRow(const std::string& data) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("bkn_mission_bench_" + std::to_string(::getpid()));
    const std::string laststand = fileText(std::filesystem::path(data) / "missions" / "laststand.ini");
    writeUserMissions(root / "good", laststand, false);
    writeUserMissions(root / "bad", laststand, true);
    double good = 1e30, bad = 1e30;
    size_t goodLeftOut = 0, badLeftOut = 0;
    for (int run = 0; run < kStartupRuns; ++run) {
        good = std::min(good, startupMs(data, root / "good", goodLeftOut));
        bad  = std::min(bad, startupMs(data, root / "bad", badLeftOut));
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    const double ratio = bad / good;
    std::printf("\nstart-up load, user missions: %d good beside %d good and 1 bad, fastest of %d\n",
                kUserMissions, kUserMissions - 1, kStartupRuns);
    std::printf("%-22s %12s %12s %7s\n", "", "good ms", "one bad ms", "ratio");
    std::printf("%-22s %12.1f %12.1f %7.2f   (left out: %zu and %zu)\n", "Rules::loadAll", good, bad, ratio,
                goodLeftOut, badLeftOut);
    const bool met = ratio <= kStartupGoalRatio && goodLeftOut == 0 && badLeftOut == 1;
    std::printf("goal: one bad within %.1fx: %s\n", kStartupGoalRatio, met ? "met" : "NOT met");
    return met;
}

}  // namespace mission_bench

int mission_bench::run(int argc, char** argv) {
    bkn::bench::pinToCores(1);
    const std::string data = argc > 1 ? argv[1] : BKN_DATA_DIR;
    bkn::Rules        rules;
    std::string       error;
    if (!bkn::Rules::loadAll(rules, data, error)) {
        std::fprintf(stderr, "the data do not load: %s\n", error.c_str());
        return 1;
    }
    std::printf("mission files: parseIni + readMissionSections beside parseIni alone, fastest of %d, one core\n",
                kRuns);
    std::printf("load average %s\n", bkn::bench::loadAverageText().c_str());
    std::printf("%-22s %8s %7s %10s %10s %7s\n", "file", "bytes", "lines", "parse ms", "read ms", "ratio");

    struct File {
        std::string name, text;
    };
    std::vector<File> files;
    std::vector<std::filesystem::path> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(data + "/missions"))
        if (entry.path().extension() == ".ini") shipped.push_back(entry.path());
    std::sort(shipped.begin(), shipped.end());
    for (const auto& path : shipped) files.push_back({path.filename().string(), fileText(path)});
    files.push_back({"generated", bkn::bench::generatedMission()});

    bool worst = true;
    for (const File& file : files) {
        const Timing timing = timeFile(rules, file.text, file.name);
        if (!timing.read) {
            std::fprintf(stderr, "%s does not read: %s\n", file.name.c_str(), timing.error.c_str());
            return 1;
        }
        const size_t lines = static_cast<size_t>(std::count(file.text.begin(), file.text.end(), '\n'));
        const double ratio = timing.readMs / timing.parseMs;
        worst = worst && ratio <= kGoalRatio;
        std::printf("%-22s %8zu %7zu %10.3f %10.3f %7.2f\n", file.name.c_str(), file.text.size(), lines,
                    timing.parseMs, timing.readMs, ratio);
    }

    // The records of the generated file: heap in use with its sections parsed,
    // then with its mission read beside them.
    const std::string            text     = bkn::bench::generatedMission();
    const std::vector<bkn::IniSection> sections = parsed(text, "generated");
    bkn::Rules                   fresh;
    bkn::Rules::loadAll(fresh, data, error);
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    bkn::Rules::readMissionSections(fresh, sections, error);
    const size_t after     = mallinfo2().uordblks;
    const size_t whenAndDo = 2 * static_cast<size_t>(bkn::bench::kGeneratedTriggers);
    const size_t allLines  = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    std::printf("generated records: %zu bytes, %.1f bytes per line (%zu lines), %.1f per When or Do line\n",
                after - before, double(after - before) / double(allLines), allLines,
                double(after - before) / double(whenAndDo));
    std::printf("goal: every ratio within %.1fx: %s\n", kGoalRatio, worst ? "met" : "NOT met");
    startupRow(data);
    return 0;
}
