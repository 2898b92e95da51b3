#include "data/folders.h"

#include <SDL3/SDL_filesystem.h>

#include <cstdlib>
#include <filesystem>

namespace bkn {

namespace fs = std::filesystem;

namespace {

std::string& userFolderStorage() {
    static std::string path;
    return path;
}

// Five tries per root: the root, then its parents. A base path that ends in a
// separator has itself as its first parent, so it is tried twice.
std::string searchFrom(const std::string& root) {
    fs::path candidate = root;
    for (int tries = 0; tries < 5; ++tries) {
        std::error_code ec;
        if (fs::exists(candidate / "data" / "rules.ini", ec)) return (candidate / "data").string();
        fs::path parent = candidate.parent_path();  // "X/bin/" gives "X/bin"
        if (parent.empty() || parent == candidate) break;
        candidate = parent;
    }
    return {};
}

}  // namespace

std::string findDataFolderFrom(const std::string& exeFolder, const std::string& workingFolder) {
    for (const std::string& root : {exeFolder, workingFolder}) {
        if (root.empty()) continue;
        std::string found = searchFrom(root);
        if (!found.empty()) return found;
    }
    return {};
}

std::string findDataFolder() {
    if (const char* env = std::getenv("BKN_DATA")) return env;
    const char* base = SDL_GetBasePath();
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return findDataFolderFrom(base ? base : "", ec ? std::string() : cwd.string());
}

void setUserFolder(const std::string& path) { userFolderStorage() = path; }

const std::string& userFolderPath() { return userFolderStorage(); }

}  // namespace bkn
