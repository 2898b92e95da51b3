#pragma once
// Area values of a mission as the editor reads and writes them: a circle
// "Name x z radius" or a polygon "Name poly x z x z x z ...".

#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"

namespace bkn {

struct MissionSection;

struct MissionAreaShape {
    std::string           name;
    float                 x      = 0.0f;  // centre, metres; a polygon's is the mean of its corners
    float                 z      = 0.0f;
    float                 radius = 20.0f;
    std::vector<MapPoint> corners;  // empty for a circle
    bool                  valid  = false;
};

MissionAreaShape parseAreaShape(std::string_view value);
std::string      areaRowText(const MissionAreaShape& area);
// A polygon's centre and radius from its corners; nothing for fewer than three.
void             areaCentreAndRadius(MissionAreaShape& area);
// base followed by the first number from 1 that no Area line of the section names.
std::string      uniqueAreaName(const MissionSection& section, const std::string& base);

}  // namespace bkn
