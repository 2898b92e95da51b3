// Program entry of the map editor. The editor's windows are not built yet:
// this runs the start-up data load, reads the command line and reports how it went.

#include "data/folders.h"
#include "data/rules.h"
#include "editor/app/editor_options.h"
#include "game/user_folder.h"
#include "map/map_reader.h"
#include "mission/mission_reader.h"

#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <cstdio>

namespace bkn {

int editorMain(int argc, char** argv) {
    const std::string dataFolder = findDataFolder();
    if (dataFolder.empty()) {
        std::fprintf(stderr, "Data error: %s\n",
                     "Could not find the data/ folder (looked next to the executable and above it).");
        return 1;
    }
    registerMapReaders();
    registerMissionReaders();
    setUserFolder(userFolder(dataFolder));
    std::string error;
    if (!Rules::loadAll(rules(), dataFolder, error)) {
        std::fprintf(stderr, "Data error: %s\n", error.c_str());
        return 1;
    }
    const Rules& r = rules();
    MapEditorApp::Options options;
    for (const std::string& line : parseEditorOptions(argc, argv, options)) std::fprintf(stderr, "%s\n", line.c_str());
    settleMapName(options, r.maps.size() > 0 ? r.maps.begin()->id : std::string());
    std::printf("Data folder %s loaded: %zu units, %zu structures, %zu maps (fingerprint %016llx)\n",
                dataFolder.c_str(), r.units.size(), r.buildings.size(), r.maps.size(),
                static_cast<unsigned long long>(r.dataFingerprint));
    // Each left-out user file was reported once by the load's own log.
    std::printf("The editor's windows are not built yet.\n");
    return 0;
}

}  // namespace bkn

int main(int argc, char** argv) { return SDL_RunApp(argc, argv, bkn::editorMain, nullptr); }
