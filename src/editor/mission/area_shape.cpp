#include "editor/mission/area_shape.h"

#include "editor/mission/mission_file.h"

namespace bkn {

MissionAreaShape parseAreaShape(std::string_view value) {
    (void)value;
    return {};
}

std::string areaRowText(const MissionAreaShape& area) { return area.name; }

void areaCentreAndRadius(MissionAreaShape& area) { (void)area; }

std::string uniqueAreaName(const MissionSection& section, const std::string& base) {
    (void)section;
    return base + "1";
}

}  // namespace bkn
