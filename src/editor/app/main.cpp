// Program entry of the map editor: crash reporting, the data load, the command
// line, then the application's start-up, its loop and its shutdown.

#include "data/folders.h"
#include "data/rules.h"
#include "editor/app/editor_app.h"
#include "editor/app/editor_options.h"
#include "editor/app/selftest.h"
#include "editor/app/showcase.h"
#include "frontend/pref_paths.h"
#include "game/crash_report.h"
#include "game/user_folder.h"
#include "map/map_reader.h"
#include "mission/mission_reader.h"
#include "render/texture_cache.h"

#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bkn {

namespace {

// A person may be watching: no screenshot, no batch mode, and a display to show a box on.
bool interactiveRun(const MapEditorApp::Options& options) {
    if (!options.screenshotPath.empty() || options.selftest || options.dedupeRoads || options.buildShowcase)
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

}  // namespace

int editorMain(int argc, char** argv) {
    // Floating-point contraction is switched off at build time; there is no run-time switch here.
    attachParentConsole();
    // Help needs neither the data nor a window: it answers on a machine without either.
    if (argc > 1 && isHelpWord(argv[1])) {
        for (const std::string& line : editorHelpLines()) std::printf("%s\n", line.c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::string error;
    CrashHandlerSettings crashSettings;
    crashSettings.appName = "QuillmoorEditor";
    if (!installCrashHandlers(crashSettings, error)) {
        std::fprintf(stderr, "Crash handling: %s\n", error.c_str());
        return 1;
    }
    // Tries the crash reporter: the abort handler writes the report and ends the run.
    if (argc > 1 && std::strcmp(argv[1], "--crashtest") == 0) std::abort();

    // The command line is read before the data so that a scripted run never
    // waits on a message box; its lines are printed where the start-up reads it.
    MapEditorApp::Options options;
    const std::vector<std::string> optionLines = parseEditorOptions(argc, argv, options);
    const bool interactive = interactiveRun(options);
    if (!interactive) setCrashReportsInteractive(false);

    const std::string dataFolder = findDataFolder();
    registerMapReaders();
    registerMissionReaders();
    setUserFolder(userFolder(dataFolder));
    bool loaded = false;
    if (dataFolder.empty()) {
        error = "Could not find the data/ folder (looked next to the executable and above it).";
    } else {
        error.clear();
        loaded = Rules::loadAll(rules(), dataFolder, error);
    }
    if (!loaded) {
        std::fprintf(stderr, "Data error: %s\n", error.c_str());
        if (interactive)
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quillmoor Map Editor - data error", error.c_str(), nullptr);
        return 1;
    }

    // Shipped compressed textures are read first; the user's own cache is read and written.
    const std::string prefs = prefFolder();
    setTextureCacheDir(dataFolder + "/texcache", prefs.empty() ? std::string() : prefs + "texcache");

    for (const std::string& line : optionLines) std::fprintf(stderr, "%s\n", line.c_str());
    const Rules& r = rules();
    settleMapName(options, r.maps.size() > 0 ? r.maps.begin()->id : std::string());

    // The application holds the whole Game: too large for the stack.
    auto app = std::make_unique<MapEditorApp>();
    if (!app->init(options)) return 1;
    // The first batch mode named wins; the stacked-roads mode shuts down itself.
    if (options.dedupeRoads) return app->dedupeRoads() ? 0 : 1;
    int exitCode = 0;
    if (options.buildShowcase)
        exitCode = buildShowcaseMap(*app) ? 0 : 1;
    else if (options.selftest)
        exitCode = runEditorSelftest(*app, options.selftestPart) ? 0 : 1;
    else {
        app->run();
        exitCode = app->scriptFailed ? 1 : 0;
    }
    app->shutdown();
    return exitCode;
}

}  // namespace bkn

int main(int argc, char** argv) { return SDL_RunApp(argc, argv, bkn::editorMain, nullptr); }
