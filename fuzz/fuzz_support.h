#pragma once
// Shared pieces of the fuzz targets.

#include "base/ini.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bkn::fuzz {

std::string textOf(const uint8_t* data, size_t size);
// Parses text as one file; false when the parser refused it.
bool parseText(const std::string& text, const std::string& fileName, std::vector<IniSection>& sections);
bool parseText(const std::string& text, const std::string& fileName, std::vector<IniSection>& sections,
               std::string& error);
// A folder for this process's scratch files, made once.
const std::string& scratchFolder();

}  // namespace bkn::fuzz
