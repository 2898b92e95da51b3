// Opens the generated 4096 m map in the editor (no window) with 8 starts, its
// roads and town and 20,000 placed props, and times on one core, in one run:
//   - the full rebuild of the same map (loadEditorDoc), the baseline;
//   - the copy of a 512 m region and its paste;
//   - a mirror (west half onto the east);
//   - a resize to 4160 m anchored in the middle;
//   - a heightmap export and its import;
//   - the map check.
// It also reports the peak resident memory during a paste against the world and
// three snapshots.
//
//   bkn_whole_map_bench [data folder]

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/rules.h"
#include "editor/app/editor_app.h"
#include "data/folders.h"
#include "sim/match_world.h"

namespace whole_map_bench {

constexpr int32_t kPlaced = 20000;

struct WholeMapTimes {
    double fullMs    = 0.0;
    double copyMs    = 0.0;
    double pasteMs   = 0.0;
    double mirrorMs  = 0.0;
    double resizeMs  = 0.0;
    double exportMs  = 0.0;
    double importMs  = 0.0;
    double checkMs   = 0.0;
    double docMiB    = 0.0;  // one snapshot
    double worldMiB  = 0.0;  // resident after the open
    double pastePeakMiB = 0.0;
    size_t checkedStarts = 0;
    bool   copied = false, pasted = false, mirrored = false, resized = false, exported = false, imported = false;
    bool   ok = false;
};

bkn::MapDef eightStartMap() {
    bkn::MapDef map = bkn::bench::generatedMap();
    map.players = 8;
    map.teams   = "12345678";  // every start against every other: the check walks every pair
    map.starts.clear();
    for (int32_t i = 0; i < 8; ++i)
        map.starts.push_back({400.0f + 470.0f * static_cast<float>(i), i % 2 == 0 ? 300.0f : 3800.0f});
    bkn::bench::addScatteredDecor(map, kPlaced, 20.0f, 4056.0f, 777u,
                                  [](const std::string& id) { return id.find("Tree") != std::string::npos; });
    return map;
}

template <class Work>
double timedMs(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return bkn::bench::msSince(start);
}

WholeMapTimes runWholeMap(const std::string& scratch) {
    WholeMapTimes r;
    const bkn::MapDef map = eightStartMap();
    bkn::MapEditorApp app;
    bkn::Game&        game = app.game;
    game.openEditor(&map, 0);
    if (!game.world) return r;
    bkn::setUserFolder(scratch);
    r.worldMiB = bkn::bench::residentMiB();

    const bkn::MapDef doc = game.captureEditorDoc();
    {
        // One snapshot's size: a fresh copy after the free memory went back to the system.
        bkn::bench::resetPeakResident();
        const double      before = bkn::bench::residentMiB();
        const bkn::MapDef again  = doc;
        r.docMiB                 = bkn::bench::residentMiB() - before;
    }
    r.fullMs   = timedMs([&] { game.loadEditorDoc(doc); });
    r.copyMs   = timedMs([&] { r.copied = game.copyBox({1000.0f, 800.0f}, {1512.0f, 1312.0f}); });
    bkn::bench::resetPeakResident();
    r.pasteMs      = timedMs([&] { r.pasted = game.editorPasteRegion({3000.0f, 3000.0f}, 1); });
    r.pastePeakMiB = bkn::bench::peakMiB();
    r.mirrorMs     = timedMs([&] { r.mirrored = game.mirrorMap(0, false); });
    r.resizeMs     = timedMs([&] { r.resized = game.resizeMap(4160, 4160, 1, 1); });
    std::string picture;
    r.exportMs = timedMs([&] { picture = game.exportHeightmap(); });
    r.exported = !picture.empty();
    r.importMs = timedMs([&] {
        r.imported = r.exported && game.importHeightmap(picture, game.editor.heightmapBlack, game.editor.heightmapWhite);
    });
    r.checkMs = timedMs([&] { app.runMapCheck(); });
    r.checkedStarts = app.mapCheck.rows.size();
    r.ok      = true;
    return r;
}

void printShare(const char* what, double ms, double fullMs, double goal, const char* goalText, bool done) {
    const double share = ms / fullMs;
    std::printf("%-28s %10.1f ms  %6.3f of the full rebuild (goal %s)%s\n", what, ms, share, goalText,
                !done ? "  FAILED" : share <= goal ? "" : "  MISSED");
}

}  // namespace whole_map_bench

int whole_map_bench::run(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "Whole-map bench: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "bkn-whole-map-bench";
    std::filesystem::create_directories(scratch);
    std::printf("Whole-map operations on the generated 4096 m map with 8 starts, one core (load %s)\n",
                bkn::bench::loadAverageText().c_str());
    WholeMapTimes t;
    const bool    ran = bkn::bench::runInChildProcess(
        [&] {
            bkn::bench::pinToCores(1);
            return runWholeMap(scratch.string());
        },
        t);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    if (!ran || !t.ok) {
        std::printf("whole-map: failed\n");
        return 1;
    }
    std::printf("%-28s %10.1f ms\n", "full rebuild (loadEditorDoc)", t.fullMs);
    printShare("copy of a 512 m region", t.copyMs, t.fullMs, 0.1, "under 1/10", t.copied);
    printShare("its paste", t.pasteMs, t.fullMs, 1.25, "within 1.25x", t.pasted);
    printShare("mirror, west onto east", t.mirrorMs, t.fullMs, 1.25, "within 1.25x", t.mirrored);
    printShare("resize to 4160 m, Middle", t.resizeMs, t.fullMs, 1.25, "within 1.25x", t.resized);
    printShare("heightmap export", t.exportMs, t.fullMs, 0.5, "under 1/2", t.exported);
    printShare("heightmap import", t.importMs, t.fullMs, 1.25, "within 1.25x", t.imported);
    printShare("map check", t.checkMs, t.fullMs, 0.5, "under 1/2", t.checkedStarts > 0);
    std::printf("%-28s %10zu starts checked after the mirror and the resize\n", "", t.checkedStarts);
    const double allowed = t.worldMiB + 3.0 * t.docMiB;
    std::printf("%-28s %10.0f MiB peak during the paste; the world %.0f MiB and three snapshots of %.0f MiB: "
                "%.0f MiB%s\n",
                "paste memory", t.pastePeakMiB, t.worldMiB, t.docMiB, allowed,
                t.pastePeakMiB <= allowed ? "" : "  MISSED");
    return 0;
}
