// Opens the generated 4096 m map in the editor (no window) with 50,000 placed
// props and times on one core, in one run, for a few filters:
//   - one UI frame of the Outliner with its "Props" section open (the UI
//     library's real frame without a display), drawn into a window of its own;
//   - beside it, the baseline: a plain loop that formats the same prop rows
//     with snprintf into a 160-byte buffer and filters them.
//
//   bkn_outliner_bench [data folder]
//
// The two alternate, each runs seven times and the fastest counts.

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "data/rules.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/tools/display_name.h"
#include "sim/match_world.h"

namespace outliner_bench {

constexpr int    kRuns      = 7;
constexpr int    kPlaced    = 50000;
constexpr double kGoalRatio = 2.0;

// The generated map with props of every loaded model spread over all of it.
bkn::MapDef crowdedMap() {
    bkn::MapDef map = bkn::bench::generatedMap();
    bkn::bench::addScatteredDecor(map, kPlaced, 20.0f, 4056.0f, 4321u, [](const std::string&) { return true; });
    return map;
}

// One frame of the Outliner in a window of its own, as the tests draw it.
void outlinerFrame(bkn::MapEditorApp& app) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(420.0f, 720.0f));
    ImGui::Begin("Outliner");
    app.drawOutliner();
    ImGui::End();
    ImGui::Render();
}

// The tree's child window of the Outliner window.
ImGuiWindow* outlinerTree() {
    const ImGuiWindow* outliner = ImGui::FindWindowByName("Outliner");
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->ParentWindow == outliner && std::string(window->Name).find("/tree_") != std::string::npos)
            return window;
    return nullptr;
}

// The baseline: the prop rows formatted and filtered, nothing drawn; the rows that pass.
size_t plainRows(const bkn::MatchWorld& world, const std::vector<uint8_t>& isRow, const std::string& filter) {
    char   text[160];
    size_t passed = 0;
    for (size_t i = 0; i < world.decorProps.size(); ++i) {
        if (isRow[i] == 0) continue;
        const bkn::MapObject& prop = world.decorProps[i];
        std::snprintf(text, sizeof(text), "%s  (%.0f, %.0f)", bkn::displayNameOfId(prop.id).c_str(), prop.x, prop.z);
        if (bkn::containsNoCase(text, filter)) ++passed;
    }
    return passed;
}

}  // namespace outliner_bench

int outliner_bench::run(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "Outliner bench: %s\n", error.c_str());
        return 1;
    }
    bkn::bench::pinToCores(1);

    bkn::MapDef       map = crowdedMap();
    bkn::MapEditorApp app;
    app.game.openEditor(&map, 0);
    if (!app.game.world) {
        std::printf("outliner: the map did not open\n");
        return 1;
    }
    const bkn::MatchWorld& world = *app.game.world;
    std::vector<uint8_t>   isRow(world.decorProps.size(), 0);
    size_t                 rows = 0;
    for (size_t i = 0; i < world.decorProps.size(); ++i)
        if (!world.isRoadTileProp(world.decorProps[i])) {
            isRow[i] = 1;
            ++rows;
        }

    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO&      io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    outlinerFrame(app);
    ImGuiWindow* tree = outlinerTree();
    if (tree == nullptr) {
        std::printf("outliner: no tree drawn\n");
        return 1;
    }
    tree->StateStorage.SetInt(ImHashStr("###Props", 0, tree->ID), 1);

    std::printf("Outliner \"Props\" section on the generated 4096 m map, %zu placed props (%zu rows, %zu road "
                "tiles), one core, fastest of %d runs (load %s)\n",
                world.decorProps.size(), rows, world.decorClearances.size(), kRuns,
                bkn::bench::loadAverageText().c_str());
    std::printf("%-10s %8s %12s %12s %8s\n", "filter", "rows", "Outliner ms", "plain ms", "ratio");
    bool allMet = true;
    for (const char* filter : {"", "tree", "zzz", "(1"}) {
        app.outlinerFilter = filter;
        size_t passed = 0;
        double outlinerMs = 1e30, plainMs = 1e30;
        for (int run = 0; run < kRuns; ++run) {
            outlinerMs = std::min(outlinerMs, bkn::bench::fastestMs(1, [&](int) { outlinerFrame(app); }));
            plainMs = std::min(plainMs, bkn::bench::fastestMs(1, [&](int) { passed = plainRows(world, isRow, filter); }));
        }
        const double ratio = outlinerMs / std::max(1e-9, plainMs);
        const bool   met = ratio <= kGoalRatio;
        allMet = allMet && met;
        std::printf("%-10s %8zu %12.3f %12.3f %8.2f%s\n", *filter != '\0' ? filter : "(none)", passed, outlinerMs,
                    plainMs, ratio, met ? "" : "  MISSED (goal within 2x)");
    }
    ImGui::DestroyContext(context);
    return allMet ? 0 : 1;
}
