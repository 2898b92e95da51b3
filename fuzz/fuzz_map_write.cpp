// The map writer's round trip on a fuzzed "map.ini" without pictures: whatever
// the reader takes is written, must read back, and must write the same again.

#include "fuzz_support.h"
#include "map/map_paths.h"
#include "map/map_reader.h"
#include "map/map_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the map under root; the map.ini written, or a report and an abort.
std::string writeOrDie(const bkn::MapDef& map, const fs::path& root, const char* step) {
    std::string error;
    if (!bkn::writeMapFolder(map, root.string(), error)) {
        std::fprintf(stderr, "%s write failed: %s\n", step, error.c_str());
        std::abort();
    }
    return readFile(root / "maps" / bkn::toLowerCopy(map.id) / "map.ini");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    std::vector<IniSection> sections;
    if (!fuzz::parseText(fuzz::textOf(data, size), "map.ini", sections)) return 0;
    const fs::path scratch = fuzz::scratchFolder();
    for (const IniSection& section : sections) {
        MapDef map;
        std::string error;
        // Pictures and other files are not part of this round trip: the scratch folder has none.
        if (!readMapDefWithoutIds(section, scratch.string(), map, error)) continue;
        std::error_code ec;
        fs::remove_all(scratch / "first", ec);
        fs::remove_all(scratch / "second", ec);
        // Ids and sizes the writer refuses are refused with a message: nothing to compare.
        if (!writeMapFolder(map, (scratch / "first").string(), error)) continue;
        const std::string first = readFile(scratch / "first" / "maps" / toLowerCopy(map.id) / "map.ini");

        std::vector<IniSection> written;
        if (!fuzz::parseText(first, "map.ini", written) || written.size() != 1) {
            std::fprintf(stderr, "the written map.ini doesn't parse:\n%s\n", first.c_str());
            std::abort();
        }
        MapDef back;
        if (!readMapDefWithoutIds(written[0], (scratch / "first").string(), back, error)) {
            std::fprintf(stderr, "the written map doesn't read back: %s\n%s\n", error.c_str(), first.c_str());
            std::abort();
        }
        const std::string second = writeOrDie(back, scratch / "second", "second");
        if (second != first) {
            std::fprintf(stderr, "the second write differs:\n%s\n---\n%s\n", first.c_str(), second.c_str());
            std::abort();
        }
    }
    return 0;
}
