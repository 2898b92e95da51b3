// The height and paint picture loaders on fuzzed picture files: a map's own
// pictures (exact size expected) and the heightmap import (any size, resampled).

#include "data/rules.h"
#include "fuzz_support.h"
#include "map/height_picture.h"
#include "map/map_reader.h"
#include "map/picture_decode.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kMaxImportSide = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bkn;
    const std::string root = fuzz::scratchFolder();
    static const std::string picture = [&] {
        std::filesystem::create_directories(root + "/maps/fuzz");
        return root + "/maps/fuzz/picture.png";
    }();
    {
        std::ofstream out(picture, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    static const std::vector<IniSection> sections = [] {
        std::vector<IniSection> s;
        fuzz::parseText("[Map Fuzz]\nStamp = yes\nSize = 64\nHeightmap = maps/fuzz/picture.png\n"
                        "HeightMin = -10\nHeightMax = 40\nPaint = maps/fuzz/picture.png\n",
                        "map.ini", s);
        return s;
    }();
    Rules rules;
    MapDef map;
    std::string error;
    readMapDef(rules, sections[0], root, map, error);
    // The import takes pictures of any size up to 16384 a side; a made-up
    // header that large costs a full-size decode per input here and finds
    // nothing that a small picture does not.
    PictureFile file;
    if (openPicture(picture, file) && file.width <= kMaxImportSide && file.height <= kMaxImportSide) {
        std::vector<float> heights;
        loadHeightImage(picture, 65, 33, -5.0f, 5.0f, heights, error);
    }
    return 0;
}
