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

// The user's files taken whole into a load, or left out whole with a message.
struct UserFileLoad {
    std::vector<IniSection>&               sections;
    std::vector<std::string>&              leftOut;
    std::vector<std::pair<size_t, size_t>>& ranges;  // [first, end) of each accepted file
    std::string                             userFolder;
};
void readUserDataFile(UserFileLoad& load, const std::string& path, bool isMapFile);

uint64_t fingerprintSections(const std::vector<IniSection>& sections, size_t count);

}  // namespace bkn
