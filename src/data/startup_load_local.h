#pragma once
// Working parts of the start-up load, shared with its tests.

#include "base/ini.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bkn {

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
