#pragma once
// Gathering the data folder's files and the user's own maps and missions.

#include "base/ini.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// The data files read at start, in this order; every one is required.
extern const char* const kDataFiles[17];

std::vector<std::string> listMapFolders(const std::string& folder);   // <folder>/maps/*/map.ini, sorted
std::vector<std::string> listMissionFiles(const std::string& folder); // <folder>/missions/*.ini, sorted
// The same of every kind, for the user's folder: an entry that is no regular
// file (a folder, a FIFO, a device) is then read, and left out with the reason
// a map folder's would give, rather than passed over without a word.
std::vector<std::string> listUserMissionFiles(const std::string& folder);

}  // namespace bkn
