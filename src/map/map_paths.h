#pragma once
// Map folder names: a map's id becomes a folder under "maps", so it must be one
// plain path component, and a user map's files must stay inside that folder.

#include <string>
#include <string_view>

namespace bkn {

std::string toLowerCopy(std::string_view text);
// "maps/" + lower-case id + "/", the prefix of every file reference in map.ini.
std::string mapFolderPrefix(std::string_view id);
// Non-empty, not "." or "..", no '/', '\\', ':' and no control characters.
bool isSafeMapId(std::string_view id);
// The message for an id that isSafeMapId refuses.
std::string unsafeMapIdMessage(std::string_view id);
// A relative path that stays in maps/<id>/ (any case for the folder), with no "..".
bool isInsideMapFolder(std::string_view path, std::string_view id);
// isInsideMapFolder, and the file joined onto baseFolder still lies in that folder
// once every link on its way is followed (the folder itself may not be a link).
bool resolvesInsideMapFolder(const std::string& baseFolder, std::string_view path, std::string_view id);
// An id the writer can save: isSafeMapId, one word of a section header (no blanks,
// ',', ';', '[', ']', and no '#' that would start a comment) and no leading '.',
// which the writer keeps for its own working folders.
bool isMapIdWord(std::string_view id);
// The message for an id that isMapIdWord refuses.
std::string mapIdWordMessage(std::string_view id);

}  // namespace bkn
