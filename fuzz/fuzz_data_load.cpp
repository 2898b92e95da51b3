// A whole data load in which one of the data files is the fuzzed input: the
// first byte picks which file (and whether the load is repeated, as a data
// reload does), the rest is its text. The other files are the shipped ones
// (BKN_FUZZ_DATA), so references across files resolve as they do for real.

#include "data/rules.h"
#include "data/startup_load.h"
#include "fuzz_support.h"

#include <filesystem>

namespace {

struct DataFile {
    std::string                  name;
    std::vector<bkn::IniSection> sections;
};

const std::vector<DataFile>& shippedFiles() {
    static const std::vector<DataFile> files = [] {
        std::vector<DataFile> out;
        const char* folder = std::getenv("BKN_FUZZ_DATA");
        for (const char* name : bkn::kDataFiles) {
            DataFile& f = out.emplace_back();
            f.name = name;
            std::string error;
            if (folder) bkn::readIniFile((std::filesystem::path(folder) / name).string(), f.sections, error);
        }
        return out;
    }();
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    if (size == 0) return 0;
    const std::vector<DataFile>& files = shippedFiles();
    const size_t replaced = data[0] % files.size();
    const bool reload = (data[0] & 0x80) != 0;
    std::vector<IniSection> sections;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i != replaced) {
            sections.insert(sections.end(), files[i].sections.begin(), files[i].sections.end());
        } else if (!fuzz::parseText(fuzz::textOf(data + 1, size - 1), files[i].name, sections)) {
            return 0;
        }
    }
    const char* folder = std::getenv("BKN_FUZZ_DATA");
    const std::string dataFolder = folder ? folder : fuzz::scratchFolder();
    Rules r;
    std::string error;
    Rules::loadSections(r, sections, dataFolder, error);
    if (reload) Rules::loadSections(r, sections, dataFolder, error);
    return 0;
}
