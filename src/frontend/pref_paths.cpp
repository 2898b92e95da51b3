#include "frontend/pref_paths.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <filesystem>
#include <system_error>

namespace bkn {

namespace {

// Set only by setPrefFolder; the game reads it from the main thread.
std::string& prefFolderOverride() {
    static std::string folder;
    return folder;
}

}  // namespace

void setPrefFolder(const std::string& folder) {
    std::string& kept = prefFolderOverride();
    kept = folder;
    if (!kept.empty() && kept.back() != '/' && kept.back() != '\\') kept += '/';
}

std::string prefFolder() {
    if (!prefFolderOverride().empty()) return prefFolderOverride();
    // SDL makes the folder when it is missing and ends the path with a separator.
    char* path = SDL_GetPrefPath("Brackenfell", "Brackenfell");
    if (!path) return {};
    std::string folder(path);
    SDL_free(path);
    return folder;
}

std::string prefFilePath(const std::string& name) { return prefFolder() + name; }

std::string settingsPath() { return prefFilePath("settings.ini"); }
std::string benchmarkPath() { return prefFilePath("benchmark.txt"); }
std::string crashesFolderPath() { return prefFilePath("crashes"); }
std::string outboxFolderPath() { return prefFilePath("outbox"); }
std::string lastReplayPath() { return prefFilePath("last.replay"); }
std::string groundCacheFolderPath() { return prefFilePath("ground-cache"); }

std::string savesFolder() {
    const std::string folder = prefFilePath("saves");
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

}  // namespace bkn
