#include "fuzz_support.h"

#include <cstdlib>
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
        // Files rewritten on every input: the script's folder, else a memory file
        // system when there is one, so that a run is not spent waiting on the
        // disk's write-back.
        std::error_code ec;
        const char* const given = std::getenv("BKN_FUZZ_SCRATCH");
        const std::filesystem::path base =
            given != nullptr && *given != '\0'             ? std::filesystem::path(given)
            : std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                            : std::filesystem::temp_directory_path();
        auto path = base / ("bkn-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

}  // namespace bkn::fuzz
