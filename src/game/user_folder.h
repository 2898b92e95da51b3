#pragma once

#include <string>

namespace bkn {

// The user folder for a data folder: BKN_USERDIR ("none" for no user folder),
// else none beside a development checkout, else Documents/Quillmoor (on Linux
// ~/Documents when the desktop names no Documents folder but that one exists).
// Empty: none.
std::string userFolder(const std::string& dataFolder);

}  // namespace bkn
