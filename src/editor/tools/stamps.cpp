// Stamps: copies kept as small map folders and loaded back into the clipboard.

#include "editor/tools/stamps.h"

#include "base/ini.h"
#include "data/rules.h"
#include "editor/tools/map_document.h"
#include "editor/tools/status_line_local.h"
#include "game/game.h"
#include "map/map_paths.h"
#include "map/map_reader.h"
#include "map/map_writer.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace bkn {

namespace fs = std::filesystem;

// Saves the editor's clipboard as a named map folder, lists such folders, and loads one back into
// the clipboard. All three operations meet at the "maps" folder under this root, where a stamp is
// a folder holding a map.ini. The listing returns folder names, not display names, and those are
// what loading expects. Saving needs a filled clipboard; loading fills it and readies it for
// pasting.
std::string stampsFolder() { return editorMapsBase() + "/stamps"; }

std::vector<std::string> Game::listStamps() const {
    std::vector<std::string> names;
    std::error_code          error;
    // A missing folder sets the error code instead of throwing, so it gives an empty list.
    fs::directory_iterator   it(fs::path(stampsFolder()) / "maps", error);
    if (error) return names;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        // Names gathered before a failed step are still sorted and returned.
        if (error) break;
        std::error_code entryError;
        if (!it->is_directory(entryError)) continue;
        const std::string name = it->path().filename().string();
        // Folders starting with '.' are the map writer's working folders, never stamps.
        if (name.empty() || name.front() == '.') continue;
        // Only the presence of map.ini is checked, so a listed stamp can still fail to load.
        if (!fs::exists(it->path() / "map.ini", entryError)) continue;
        names.push_back(name);
    }
    // Directory iteration has no guaranteed order.
    std::sort(names.begin(), names.end());
    return names;
}

bool Game::saveStamp(const std::string& name) {
    if (!editor.hasCopy || name.empty()) return false;
    // Works on a copy, so the new name, id and flags don't leak into the clipboard.
    MapDef stamp = editor.copy;
    stamp.name = name;
    stamp.id = mapFolderName(name);
    stamp.hidden = true;
    stamp.stamp = true;
    std::string error;
    if (!writeMapFolder(stamp, stampsFolder(), error)) {
        SDL_Log("Stamp not saved: %s", error.c_str());
        showEditorToast(*this, "Stamp not saved: " + error);
        return false;
    }
    showEditorSuccess(*this, "Stamp saved: " + name);
    return true;
}

bool Game::loadStamp(const std::string& folderName) {
    const auto fail = [this](const std::string& reason) {
        SDL_Log("Stamp didn't load: %s", reason.c_str());
        showEditorToast(*this, "Stamp didn't load: " + reason);
        return false;
    };
    // The name becomes a path: one folder of "maps", never a way out of it.
    if (!isSafeMapId(folderName)) return fail(unsafeMapIdMessage(folderName));
    const std::string        root = stampsFolder();
    const std::string        path = root + "/maps/" + folderName + "/map.ini";
    std::vector<IniSection>  sections;
    std::string              error;
    if (!readIniFile(path, sections, error)) return fail(error);
    const auto mapSection = std::find_if(sections.begin(), sections.end(),
                                         [](const IniSection& s) { return equalsNoCase(s.type, "Map"); });
    if (mapSection == sections.end()) return fail("map.ini has no [Map] section");
    // Parsed into a local first: a failed load leaves the current clipboard and its turns
    // untouched.
    MapDef stamp;
    if (!readMapDef(rules(), *mapSection, root, stamp, error)) return fail(error);

    editor.copy = std::move(stamp);
    editor.hasCopy = true;
    // Turns made for the previous clipboard must not carry over to this stamp.
    editor.pasteTurns = 0;
    showEditorSuccess(*this, "Stamp " + editor.copy.name + ": click to paste it (Space turns it)");
    return true;
}

}  // namespace bkn
