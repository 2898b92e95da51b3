// A whole data load where one data file is the fuzzed input: every section
// type's reader, the cross checks and the derived values.

#include "data/rules.h"
#include "fuzz_support.h"

#include <filesystem>
#include <fstream>

namespace {

// The shipped data folder when it can be found (BKN_FUZZ_DATA), parsed once.
const std::vector<bkn::IniSection>& shippedSections() {
    static const std::vector<bkn::IniSection> sections = [] {
        std::vector<bkn::IniSection> out;
        const char* folder = std::getenv("BKN_FUZZ_DATA");
        if (!folder) return out;
        for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder)) {
            if (e.path().extension() != ".ini") continue;
            std::string error;
            bkn::readIniFile(e.path().string(), out, error);
        }
        return out;
    }();
    return sections;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    std::vector<IniSection> sections = shippedSections();
    if (!fuzz::parseText(fuzz::textOf(data, size), "units.ini", sections)) return 0;
    const char* folder = std::getenv("BKN_FUZZ_DATA");
    Rules r;
    std::string error;
    Rules::loadSections(r, sections, folder ? folder : fuzz::scratchFolder(), error);
    // A second load into the same object is the data reload.
    Rules::loadSections(r, sections, folder ? folder : fuzz::scratchFolder(), error);
    return 0;
}
