/*
 * Holds the shared database object and the lookups that fall back to a default, and passes mission
 * sections to the reader functions found in upperReaders(). Where such a function is null, mission
 * data is refused with an error text.
 */
#include "data/rules.h"

#include "data/upper_readers.h"

namespace bkn {

Rules& rules() {
    static Rules instance;  // constructed once, thread-safe
    return instance;
}

// Only an empty id falls back to the first weather in file order; a given but unknown id returns
// null, so callers can tell a wrong name from none.
WeatherDef* Rules::findWeather(std::string_view id) const {
    if (WeatherDef* w = weathers.find(id)) return w;
    if (id.empty() && !weatherOrder.empty()) return weatherOrder.front();
    return nullptr;
}

BuildingDef* Rules::startBuildingFor(const FactionDef* faction) const {
    if (faction && faction->StartBuilding) return faction->StartBuilding;
    return game.StartBuilding;
}

const std::vector<UnitShare>& Rules::armyUnitsFor(const FactionDef* faction) const {
    if (faction && !faction->ArmyUnit.empty()) return faction->ArmyUnit;
    return ai.ArmyUnit;
}

// Without a reader the load still succeeds as long as no section is a [Mission], [Trigger] or
// [Campaign]; the first one found fails it.
bool Rules::readMissionSections(Rules& target, const std::vector<IniSection>& sections, std::string& error) {
    if (const MissionSectionsReader read = upperReaders().readMissions) return read(target, sections, error);
    for (const IniSection& s : sections) {
        if (equalsNoCase(s.type, "Mission") || equalsNoCase(s.type, "Trigger") || equalsNoCase(s.type, "Campaign")) {
            error = escapeControlBytes(s.where(s.line) + ": [" + s.type +
                                       "] sections need the mission reader, which this program lacks");
            return false;
        }
    }
    return true;
}

bool Rules::readMissionDoc(const Rules& rules, const std::vector<IniSection>& sections, MissionDef& mission,
                           std::string& error, std::string_view knownMap) {
    if (const MissionDocReader read = upperReaders().readMissionDoc)
        return read(rules, sections, mission, error, knownMap);
    error = "mission files need the mission reader, which this program lacks";
    return false;
}

}  // namespace bkn
