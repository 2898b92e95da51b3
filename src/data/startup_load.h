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

}  // namespace bkn
