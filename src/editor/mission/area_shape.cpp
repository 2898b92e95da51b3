#include "editor/mission/area_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/ini.h"
#include "editor/mission/mission_file.h"
#include "mission/mission_lines.h"

namespace bkn {

namespace {

// Corners start after the name and "poly"; three of them at least.
constexpr size_t kAreaPolyLeastWords = 8;
constexpr size_t kAreaCircleWords    = 4;
// The game gives no area a radius below this.
constexpr float  kAreaLeastRadius = 1.0f;

// "%.0f": areas are written to whole metres.
std::string areaNumberText(const float value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.0f", double(value));
    return text;
}

}  // namespace

MissionAreaShape parseAreaShape(const std::string_view value) {
    const std::vector<std::string> words = splitValueWords(value);
    MissionAreaShape area;
    // A word the game would refuse, nan and inf among them, leaves the value
    // raw: drawing or rewriting it would only spread the fault.
    if (words.size() >= kAreaPolyLeastWords && words.size() % 2 == 0 && equalsNoCase(words[1], "poly")) {
        for (size_t i = 2; i < words.size(); i += 2) {
            MapPoint corner;
            if (!parseNumberWord(words[i], corner.x) || !parseNumberWord(words[i + 1], corner.z)) return {};
            area.corners.push_back(corner);
        }
        area.name = words[0];
        areaCentreAndRadius(area);
        area.valid = true;
        return area;
    }
    if (words.size() != kAreaCircleWords) return {};
    if (!parseNumberWord(words[1], area.x) || !parseNumberWord(words[2], area.z) ||
        !parseNumberWord(words[3], area.radius))
        return {};
    area.name  = words[0];
    area.valid = area.radius > 0.0f;
    return area;
}

std::string areaRowText(const MissionAreaShape& area) {
    std::string text = area.name;
    if (!area.corners.empty()) {
        text += " poly";
        for (const MapPoint& corner : area.corners) {
            text += ' ';
            text += areaNumberText(corner.x);
            text += ' ';
            text += areaNumberText(corner.z);
        }
        return text;
    }
    text += ' ' + areaNumberText(area.x);
    text += ' ' + areaNumberText(area.z);
    text += ' ' + areaNumberText(std::max(area.radius, kAreaLeastRadius));
    return text;
}

void areaCentreAndRadius(MissionAreaShape& area) {
    if (area.corners.size() < 3) return;
    // Sums in double: corners far apart must not overflow on the way to their mean.
    double sumX = 0.0, sumZ = 0.0;
    for (const MapPoint& c : area.corners) {
        sumX += c.x;
        sumZ += c.z;
    }
    const double count = double(area.corners.size());
    const double x = sumX / count, z = sumZ / count;
    double radius = kAreaLeastRadius;
    for (const MapPoint& c : area.corners) radius = std::max(radius, std::hypot(c.x - x, c.z - z));
    area.x      = float(x);
    area.z      = float(z);
    area.radius = float(std::min(radius, double(std::numeric_limits<float>::max())));
}

std::string uniqueAreaName(const MissionSection& section, const std::string& base) {
    const auto taken = [&section](const std::string& name) {
        for (const MissionLine& line : section.lines) {
            if (!equalsNoCase(line.key, "Area")) continue;
            const std::vector<WordAt> words = splitWords(line.value);
            if (!words.empty() && equalsNoCase(words[0].word, name)) return true;
        }
        return false;
    };
    // One more number than there are lines always finds a free name.
    for (size_t n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!taken(name)) return name;
    }
}

}  // namespace bkn
