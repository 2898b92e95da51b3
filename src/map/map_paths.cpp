#include "map/map_paths.h"

#include "base/ini.h"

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
    for (char c : id)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::string unsafeMapIdMessage(std::string_view id) {
    return "the map id '" + std::string(id) +
           "' can't be a folder name: use no '/', '\\' or ':', and not '.' or '..'";
}

bool isInsideMapFolder(std::string_view path, std::string_view id) {
    if (path.empty() || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos)
        return false;
    const std::filesystem::path p{std::string(path)};
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    std::vector<std::string> parts;
    for (const auto& part : p) {
        const std::string s = part.string();
        if (s == "..") return false;
        if (s.empty() || s == ".") continue;
        parts.push_back(s);
    }
    return parts.size() >= 3 && parts[0] == "maps" && equalsNoCase(parts[1], id);
}

}  // namespace bkn
