#include "game/user_folder.h"

#include <SDL3/SDL_filesystem.h>

#include <cstdlib>
#include <filesystem>

namespace bkn {

namespace fs = std::filesystem;

std::string userFolder(const std::string& dataFolder) {
    if (const char* env = std::getenv("BKN_USERDIR")) return std::string(env) == "none" ? std::string() : env;
    if (dataFolder.empty()) return {};
    // A data folder inside a checkout keeps the user's files beside it.
    std::error_code ec;
    fs::path data = fs::path(dataFolder);
    if (!data.has_filename()) data = data.parent_path();
    if (fs::exists(data.parent_path() / ".git", ec)) return {};
    const char* documents = SDL_GetUserFolder(SDL_FOLDER_DOCUMENTS);
    if (!documents || !*documents) return {};
    return (fs::path(documents) / "Quillmoor").string();
}

}  // namespace bkn
