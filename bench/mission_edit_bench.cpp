// The mission editor on one core, in one run, for the generated mission file
// (10,000 When and Do lines) and every shipped mission file:
//   - one noted edit (an undo snapshot and the check with the game's reader)
//     after a one-line change, beside parseIni of the same text;
//   - readMissionFile followed by MissionFile::text, beside parseIni of the same text.
// Then the memory that 200 undo snapshots of the generated mission take.
//
//   bkn_mission_edit_bench [data folder]
//
// Each step and its baseline alternate, each runs 15 times and the fastest counts.

#include "benches.h"
#include "bench_support.h"
#include "generated_mission.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <imgui.h>

#include "base/ini.h"
#include "data/rules.h"
#include "editor/app/editor_app.h"
#include "editor/mission/mission_file.h"

namespace mission_edit_bench {

namespace fs = std::filesystem;

constexpr int    kRuns          = 15;
constexpr size_t kSnapshots     = 200;
constexpr double kEditGoal      = 3.0;
constexpr double kReadWriteGoal = 2.0;

double parseMs(const std::string& text) {
    return bkn::bench::fastestMs(1, [&](int) {
        std::istringstream           in(text);
        std::vector<bkn::IniSection> sections;
        std::string                  error;
        bkn::parseIni(in, "m.ini", sections, error);
    });
}

struct MissionFileCase {
    std::string name;
    std::string path;
    std::string id;    // its first [Mission]
    std::string text;
};

std::string firstMissionId(const std::string& text) {
    std::istringstream           in(text);
    std::vector<bkn::IniSection> sections;
    std::string                  error;
    bkn::parseIni(in, "m.ini", sections, error);
    for (const bkn::IniSection& s : sections)
        if (bkn::equalsNoCase(s.type, "Mission")) return s.id;
    return {};
}

}  // namespace mission_edit_bench

int mission_edit_bench::run(int argc, char** argv) {
    bkn::bench::pinToCores(1);
    const std::string data = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    if (!bkn::Rules::loadAll(bkn::rules(), data, error)) {
        std::fprintf(stderr, "the data do not load: %s\n", error.c_str());
        return 1;
    }
    ImGui::CreateContext();  // the edit's clock is the UI's

    const fs::path scratch = fs::temp_directory_path() / ("bkn-mission-edit-bench-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    std::vector<MissionFileCase> cases;
    std::vector<fs::path>        shipped;
    for (const auto& entry : fs::directory_iterator(data + "/missions"))
        if (entry.path().extension() == ".ini") shipped.push_back(entry.path());
    std::sort(shipped.begin(), shipped.end());
    for (const fs::path& path : shipped) {
        std::ifstream     in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        cases.push_back({path.filename().string(), path.string(), firstMissionId(text.str()), text.str()});
    }
    {
        const std::string text = bkn::bench::generatedMission();
        const fs::path    path = scratch / "generated.ini";
        std::ofstream(path, std::ios::binary) << text;
        cases.push_back({"generated", path.string(), "Generated", text});
    }

    std::printf("mission editor steps beside parseIni of the same text, fastest of %d, one core\n", kRuns);
    std::printf("load average %s\n", bkn::bench::loadAverageText().c_str());
    std::printf("%-16s %7s %9s %9s %7s %11s %7s\n", "file", "lines", "parse ms", "edit ms", "ratio", "r+w ms",
                "ratio");
    bool met = true;
    for (const MissionFileCase& c : cases) {
        bkn::MapEditorApp app;
        if (!bkn::readMissionFile(app.mission, c.path, c.id, error)) {
            std::fprintf(stderr, "%s: %s\n", c.name.c_str(), error.c_str());
            return 1;
        }
        app.missionBaseline = bkn::MissionSnapshot(app.mission.sections);
        double parse = 1e30, edit = 1e30, readWrite = 1e30;
        for (int run = 0; run < kRuns; ++run) {
            parse = std::min(parse, parseMs(c.text));
            edit  = std::min(edit, bkn::bench::fastestMs(1, [&](int) {
                                    app.mission.sections[0].setValue("Name", "Edit " + std::to_string(run));
                                    app.noteMissionEdit();
                                }));
            readWrite = std::min(readWrite, bkn::bench::fastestMs(1, [&](int) {
                                     bkn::MissionFile file;
                                     bkn::readMissionFile(file, c.path, c.id, error);
                                     (void)file.text();
                                 }));
        }
        const size_t lines = static_cast<size_t>(std::count(c.text.begin(), c.text.end(), '\n'));
        met = met && edit / parse <= kEditGoal && readWrite / parse <= kReadWriteGoal;
        std::printf("%-16s %7zu %9.3f %9.3f %7.2f %11.3f %7.2f\n", c.name.c_str(), lines, parse, edit, edit / parse,
                    readWrite, readWrite / parse);
    }

    // 200 snapshots of the generated mission, as a long session's undo list holds them.
    bkn::MissionFile file;
    bkn::readMissionFile(file, cases.back().path, cases.back().id, error);
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    {
        // Each step a one-line edit of another trigger, as a session of small edits makes them.
        std::vector<bkn::MissionSnapshot> undo;
        bkn::MissionSnapshot              last(file.sections);
        const size_t                      first = mallinfo2().uordblks;
        for (size_t i = 0; i < kSnapshots; ++i) {
            bkn::MissionSection& section = file.sections[1 + i % (file.sections.size() - 1)];
            section.lines.back().value += " ";
            bkn::MissionSnapshot next(file.sections, last);
            undo.push_back(std::move(last));
            last = std::move(next);
        }
        const size_t after = mallinfo2().uordblks;
        std::printf("%zu undo snapshots of the generated mission after one-line edits: %.1f MiB, the first %.2f MiB\n",
                    kSnapshots, double(after - before) / (1024.0 * 1024.0),
                    double(first - before) / (1024.0 * 1024.0));
        const size_t                      beforeCopy = mallinfo2().uordblks;
        const std::vector<bkn::MissionSection> copy  = file.sections;
        std::printf("beside %zu whole copies: %.1f MiB\n", kSnapshots,
                    double(mallinfo2().uordblks - beforeCopy) * double(kSnapshots) / (1024.0 * 1024.0));
    }
    std::printf("goals: an edit within %.1fx, read and write within %.1fx: %s\n", kEditGoal, kReadWriteGoal,
                met ? "met" : "NOT met");
    fs::remove_all(scratch);
    ImGui::DestroyContext();
    return 0;
}
