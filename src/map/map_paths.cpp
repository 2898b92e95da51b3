/*
 * Turns map ids into folder names and decides whether a path may stand for a file of one map. Ids
 * are checked character by character. Paths are checked twice: first as text, split into parts
 * with "." dropped and ".." refused, then on the disk, where links are followed and the result is
 * compared with the map's folder. The disk check runs only on paths that passed the text check.
 */
#include "map/map_paths.h"

#include "base/ini.h"
#include "base/text.h"

#include <filesystem>
#include <vector>

namespace bkn {

std::string toLowerCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string mapFolderPrefix(std::string_view id) { return "maps/" + toLowerCopy(id) + "/"; }

bool isSafeMapId(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    // The cast matters where char is signed: without it the bytes of UTF-8 letters would be
    // negative, count as below 0x20 and be refused.
    for (char c : id)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::string unsafeMapIdMessage(std::string_view id) {
    return "the map id '" + std::string(id) +
           "' can't be a folder name: use no '/', '\\' or ':', and not '.' or '..'";
}

namespace {


// The words of a relative path, without "." parts; false on a "..".
bool pathParts(std::string_view path, std::vector<std::string>& parts) {
    for (const auto& part : std::filesystem::path{std::string(path)}) {
        const std::string s = part.string();
        if (s == "..") return false;
        if (s.empty() || s == ".") continue;
        parts.push_back(s);
    }
    return true;
}

}  // namespace

bool isMapIdWord(std::string_view id) {
    if (!isSafeMapId(id) || id.front() == '.') return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (c == ' ' || c == ',' || c == ';' || c == '[' || c == ']')
            return false;
        // A '#' needs a hex digit right after it: "a#1" passes, "a#" and "a#x" don't.
        if (c == '#' && !(i + 1 < id.size() && isHexDigit(id[i + 1]))) return false;
    }
    return true;
}

std::string mapIdWordMessage(std::string_view id) {
    return "the map id '" + std::string(id) +
           "' is not one word: use letters, digits and marks other than blanks, ',', ';', '[', ']', '#', '/', "
           "'\\' and ':', not starting with '.'";
}

bool resolvesInsideMapFolder(const std::string& baseFolder, std::string_view path, std::string_view id) {
    if (!isInsideMapFolder(path, id)) return false;
    std::vector<std::string> parts;
    // The result can be ignored: isInsideMapFolder has already split this path and found at least
    // three parts, so parts[1] exists.
    pathParts(path, parts);
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path maps = fs::weakly_canonical(fs::path(baseFolder) / "maps", ec);
    if (ec) return false;
    // Not made canonical itself: if this folder is a link, the file resolves elsewhere and the
    // comparison below fails.
    const fs::path folder = maps / parts[1];
    const fs::path file = fs::weakly_canonical(fs::path(baseFolder) / std::string(path), ec);
    if (ec) return false;
    // Compared part by part, so that "maps/ab" isn't taken as the start of "maps/abc".
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
        if (f == file.end() || *f != *d) return false;
    return f != file.end();
}

bool isInsideMapFolder(std::string_view path, std::string_view id) {
    if (path.empty() || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos)
        return false;
    const std::filesystem::path p{std::string(path)};
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    std::vector<std::string> parts;
    if (!pathParts(path, parts)) return false;
    return parts.size() >= 3 && parts[0] == "maps" && equalsNoCase(parts[1], id);
}

}  // namespace bkn
