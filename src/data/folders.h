#pragma once
// Where the data folder and the user folder are.

#include <string>

namespace bkn {

std::string findDataFolder();  // empty when none was found
// The search behind findDataFolder, with its two roots given (either may be empty).
std::string findDataFolderFrom(const std::string& exeFolder, const std::string& workingFolder);

void               setUserFolder(const std::string& path);  // empty: no user folder
const std::string& userFolderPath();

}  // namespace bkn
