#include "game/user_folder.h"

#include <SDL3/SDL_filesystem.h>

#include <cstdlib>
#include <filesystem>

namespace bkn {

namespace fs = std::filesystem;

namespace {

// SDL knows the Documents folder from the desktop's user-dirs file; a Linux
// system without one still keeps documents in ~/Documents by convention.
fs::path documentsFolder() {
    if (const char* known = SDL_GetUserFolder(SDL_FOLDER_DOCUMENTS); known && *known) return fs::path(known);
#if defined(__linux__)
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::error_code ec;
        const fs::path documents = fs::path(home) / "Documents";
        if (fs::is_directory(documents, ec)) return documents;
    }
#endif
    return {};
}

}  // namespace

std::string userFolder(const std::string& dataFolder) {
    if (const char* env = std::getenv("BKN_USERDIR")) return std::string(env) == "none" ? std::string() : env;
    if (dataFolder.empty()) return {};
    // A data folder inside a checkout keeps the user's files beside it.
    std::error_code ec;
    fs::path data = fs::path(dataFolder);
    if (!data.has_filename()) data = data.parent_path();
    // A link counts whatever it points at, a dangling one too: the link's own status, not its target's.
    if (fs::exists(fs::symlink_status(data.parent_path() / ".git", ec))) return {};
    const fs::path documents = documentsFolder();
    if (documents.empty()) return {};
    return (documents / "Quillmoor").string();
}

}  // namespace bkn
