#pragma once
// Working parts of the start-up load, shared with its tests.

#include "base/ini.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bkn {

class Rules;

// The user's files taken whole into a load, or left out whole with a message.
struct UserFileLoad {
    std::vector<IniSection>&               sections;
    std::vector<std::string>&              leftOut;
    std::vector<std::pair<size_t, size_t>>& ranges;  // [first, end) of each accepted file
    std::string                             userFolder;
};
void readUserDataFile(UserFileLoad& load, const std::string& path, bool isMapFile);
// The same for a file whose sections are already read.
void addUserSections(UserFileLoad& load, const std::string& path, std::vector<IniSection> own, bool isMapFile);

// The data folder's files, then its maps and missions, in load order.
bool readDataSections(const std::string& dataFolder, std::vector<IniSection>& sections, std::string& error);

// Everything a load takes in: the data's sections first, then the user files accepted so far.
struct GatheredSections {
    std::vector<IniSection>                sections;
    size_t                                 dataSectionCount = 0;
    std::vector<std::string>               leftOut;
    std::vector<std::pair<size_t, size_t>> ranges;
};
// The data folder's sections, then the user folder's maps and missions (none
// when userFolder is empty); false when a data file cannot be read.
bool gatherSections(const std::string& dataFolder, const std::string& userFolder, GatheredSections& gathered,
                    std::string& error);
// Loads what was gathered, leaving out each user file that breaks the load:
// the same files, with the same messages, as keeping them one by one with a
// whole load each, at about the cost of one whole load and one more reading
// of the user files.
bool loadGathered(Rules& target, const std::string& dataFolder, GatheredSections gathered, std::string& error);
// Whole loads of a section list that loads have made in this process so far.
int64_t wholeLoadCount();

uint64_t fingerprintSections(const std::vector<IniSection>& sections, size_t count);

}  // namespace bkn
