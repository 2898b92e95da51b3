#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <istream>
#include <streambuf>

#include <unistd.h>

namespace bkn::fuzz {

std::string textOf(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

bool parseText(const std::string& text, const std::string& fileName, std::vector<IniSection>& sections) {
    std::string error;
    return parseText(text, fileName, sections, error);
}

bool parseText(const std::string& text, const std::string& fileName, std::vector<IniSection>& sections,
               std::string& error) {
    // Read in place: a copy of the text into a string stream costs as much as a small input's parse.
    struct TextBuffer : std::streambuf {
        explicit TextBuffer(const std::string& text) {
            char* begin = const_cast<char*>(text.data());  // only ever read
            setg(begin, begin, begin + text.size());
        }
    } buffer(text);
    std::istream in(&buffer);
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
