#include "fuzz_support.h"

#include <filesystem>
#include <sstream>

#include <unistd.h>

namespace bkn::fuzz {

std::string textOf(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

bool parseText(const std::string& text, const std::string& fileName, std::vector<IniSection>& sections) {
    std::istringstream in(text);
    std::string error;
    return parseIni(in, fileName, sections, error);
}

const std::string& scratchFolder() {
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("bkn-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

}  // namespace bkn::fuzz
