// The Lot, Area and Boundary option parsers on fuzzed lines, and their
// formatters on whatever they accepted.

#include "fuzz_support.h"
#include "map/area_options.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    std::istringstream lines(fuzz::textOf(data, size));
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> words = splitValueWords(line);
        std::string error;
        MapLot lot;
        if (parseLotOptions(words, lot, error)) formatLotOptions(lot);
        MapArea area;
        if (parseAreaLine(words, area, error)) formatAreaOptions(area);
        MapBoundary boundary;
        if (parseBoundaryLine(words, boundary, error)) formatBoundaryOptions(boundary);
    }
    return 0;
}
