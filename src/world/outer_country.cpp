// The map's outskirts file: the real country beyond its edge as a heightmap,
// a land-use picture and roads, read from its last [Outer] section.
//
// Index
//   [SECTION] Numbers and names
//   [SECTION] Pictures
//   [SECTION] The file

#include "world/outer_ring.h"

#include <SDL3/SDL_log.h>

#include <charconv>
#include <cmath>
#include <cstddef>

#include "base/ini.h"
#include "map/picture_decode.h"

namespace bkn {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Numbers and names
//-----------------------------------------------------------------------------

// A picture larger than this on either side is refused from its header.
constexpr int kMaxCountryPictureSide = 8192;
// Roads wider than this are no roads.
constexpr float kMaxCountryRoadWidth = 100.0f;

// Decimal text from the start of the value, the rest ignored. A value that
// does not start with a number, or is not finite ("nan", "inf", "1e999"),
// reads as 0 so that nothing later sees it.
float countryNumber(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at >= text.size() || text[at] == '+' || text[at] == '-') return 0.0f;
    float value = 0.0f;
    const std::from_chars_result r =
        std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(value)) return 0.0f;
    return negative ? -value : value;
}

float countryKey(const IniSection& section, const char* key, float fallback) {
    const IniEntry* e = section.findEntry(key);
    return e ? countryNumber(e->value) : fallback;
}

// A name that stays in the file's folder: relative, with no ".." step.
bool staysInOuterFolder(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// The folder of a path: up to its last separator, trailing separators dropped.
std::string outerFileFolder(const std::string& path) {
    const size_t last = path.find_last_of("/\\");
    if (last == std::string::npos) return {};
    size_t end = last;
    while (end > 0 && (path[end - 1] == '/' || path[end - 1] == '\\')) --end;
    return end == 0 ? path.substr(0, 1) : path.substr(0, end);
}

std::string inOuterFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder == "/" || folder == "\\") return folder + name;
    return folder + "/" + name;
}

//-----------------------------------------------------------------------------
// [SECTION] Pictures
//-----------------------------------------------------------------------------

// Opens a picture of the file's folder whose header is within bounds; nothing is decoded yet.
bool openCountryPicture(const std::string& folder, const std::string& name, std::string& path, PictureFile& file) {
    path = inOuterFolder(folder, name);
    if (!staysInOuterFolder(name) || !openPicture(path, file)) return false;
    return file.width <= kMaxCountryPictureSide && file.height <= kMaxCountryPictureSide;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The file
//-----------------------------------------------------------------------------

OuterCountry readOuterCountry(const std::string& path, glm::vec2 mapSize) {
    if (path.empty()) return {};
    std::vector<IniSection> sections;
    std::string             error;
    if (!readIniFile(path, sections, error)) {
        SDL_Log("Outskirts: %s", error.c_str());
        return {};
    }
    const IniSection* outer = nullptr;
    for (const IniSection& section : sections)
        if (equalsNoCase(section.type, "Outer")) outer = &section;
    if (outer == nullptr) return {};

    const std::string folder = outerFileFolder(path);
    OuterCountry      country;
    const float       extent = countryKey(*outer, "Extent", 0.0f);
    const float       low = countryKey(*outer, "HeightMin", 0.0f);
    const float       high = countryKey(*outer, "HeightMax", 30.0f);
    const IniEntry*   heightmap = outer->findEntry("Heightmap");
    if (heightmap == nullptr || !(extent > 0.0f)) return {};

    std::string    heightPath;
    PictureFile    heightFile;
    DecodedPicture heights;
    if (!openCountryPicture(folder, heightmap->value, heightPath, heightFile) || heightFile.width < 2 ||
        heightFile.height < 2 || !decodePicture(heightFile, PictureFormat::Grey16, heights)) {
        SDL_Log("Outskirts: can't read %s", heightPath.c_str());
        return {};
    }
    heightFile = {};
    country.extent = extent;
    country.width = heights.width;
    country.height = heights.height;
    country.texelX = (mapSize.x + 2.0f * extent) / float(heights.width - 1);
    country.texelZ = (mapSize.y + 2.0f * extent) / float(heights.height - 1);
    country.heights.resize(heights.grey16.size());
    for (size_t i = 0; i < heights.grey16.size(); ++i)
        country.heights[i] = float(heights.grey16[i]) * (high - low) / 65535.0f + low;
    heights = {};

    // A paint picture of another size, or one that can't be read, is left out.
    if (const IniEntry* paint = outer->findEntry("Paint")) {
        std::string    paintPath;
        PictureFile    paintFile;
        DecodedPicture picture;
        if (openCountryPicture(folder, paint->value, paintPath, paintFile) && paintFile.width == country.width &&
            paintFile.height == country.height && decodePicture(paintFile, PictureFormat::Rgba8, picture))
            country.paint = std::move(picture.rgba);
    }

    for (const IniEntry& e : outer->entries) {
        if (!equalsNoCase(e.key, "Road")) continue;
        const std::vector<std::string> words = splitValueWords(e.value);
        if (words.size() < 5 || words.size() % 2 == 0) continue;
        OuterCountryRoad road;
        road.width = countryNumber(words[0]);
        if (!(road.width >= 0.0f && road.width <= kMaxCountryRoadWidth)) continue;
        for (size_t i = 1; i + 1 < words.size(); i += 2)
            road.points.push_back({countryNumber(words[i]), countryNumber(words[i + 1])});
        country.roads.push_back(std::move(road));
    }
    country.loaded = true;
    return country;
}

}  // namespace bkn
