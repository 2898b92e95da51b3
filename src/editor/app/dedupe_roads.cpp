// The stacked-roads batch mode.

#include "editor/app/editor_app.h"

#include <SDL3/SDL.h>

#include "data/rules.h"
#include "sim/match_world.h"

namespace bkn {

bool MapEditorApp::dedupeRoads() {
    // Only a map that was found is cleaned: the new map that stands in for a
    // missing one has nothing to clean and no folder to save to.
    const bool found = !options.mapName.empty() && options.mapName != "new" &&
                       rules().findMap(options.mapName) != nullptr && game.world != nullptr;
    size_t roads = 0, removed = 0;
    bool   ok = false;
    if (found) {
        roads = game.world->roads.size();
        removed = game.removeStackedRoads();
        ok = removed == 0 || game.saveEditorMap(false);
    } else {
        SDL_Log("Map editor: no map to take stacked roads off (%s)",
                options.mapName.empty() ? "the data lists none" : options.mapName.c_str());
    }
    SDL_Log("Remove stacked roads: %zu of %zu taken off, %s", removed, roads, ok ? "saved" : "NOT saved");
    shutdown();
    return ok;
}

}  // namespace bkn
