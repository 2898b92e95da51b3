// The map reader on a fuzzed "map.ini": the header and every element line
// kind, checked against the shipped data's ids when BKN_FUZZ_DATA is set.

#include "data/rules.h"
#include "fuzz_support.h"
#include "map/map_reader.h"

namespace {

const bkn::Rules& shippedRules() {
    static bkn::Rules loaded;
    static const bool once = [] {
        if (const char* folder = std::getenv("BKN_FUZZ_DATA")) {
            std::string error;
            bkn::Rules::loadAll(loaded, folder, error);
        }
        return true;
    }();
    (void)once;
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    const Rules& rules = shippedRules();
    std::vector<IniSection> sections;
    fuzz::parseText(fuzz::textOf(data, size), "map.ini", sections);
    for (const IniSection& s : sections) {
        MapDef map;
        std::string error;
        // Pictures are joined to a folder that holds none: decoding them is the
        // pictures target's job, and a shipped map's big pictures would make
        // every input of this one slow.
        readMapDef(rules, s, fuzz::scratchFolder(), map, error);
        if (error.empty()) checkMapReferences(rules, map, error);
    }
    return 0;
}
