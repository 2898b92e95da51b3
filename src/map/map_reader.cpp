#include "map/map_reader.h"

#include "data/rules.h"
#include "data/section_reader.h"

namespace bkn {

void readMapDef(const IniSection& section, const std::string& baseFolder, MapDef& map, std::string& error) {
    SectionReader reader(section, error);
    map.name = reader.getString("Name", section.id);
    map.sky = reader.getString("Sky", "");
    map.weather = reader.getString("Weather", "");
    map.townStyle = reader.getString("TownStyle", "");
    map.hidden = reader.getBool("Hidden", false);
    map.defaultMap = reader.getBool("Default", false);
}

bool checkMapReferences(const Rules& rules, const MapDef& map, std::string& error) {
    if (!map.sky.empty() && !rules.skies.find(map.sky)) {
        error = "maps.ini: [Map " + map.id + "] Sky = " + map.sky + ": no [Sky " + map.sky + "] in sky.ini";
        return false;
    }
    if (!map.weather.empty() && !rules.weathers.find(map.weather)) {
        error = "maps.ini: [Map " + map.id + "] Weather = " + map.weather + ": no [Weather " + map.weather +
                "] in sky.ini";
        return false;
    }
    if (!map.townStyle.empty() && !rules.findTownStyle(map.townStyle)) {
        error = "[Map " + map.id + "] TownStyle = " + map.townStyle + ": no [TownStyle " + map.townStyle +
                "] in zoning.ini";
        return false;
    }
    return true;
}

}  // namespace bkn
