#pragma once
// Readers of the section types whose records Rules holds but whose readers live
// in libraries above data: [Map] in the map library, [Mission], [Trigger] and
// [Campaign] in the mission library. Each library registers its readers once at
// start-up (registerMapReaders, registerMissionReaders); the load calls them.

#include "base/ini.h"

#include <string>
#include <vector>

namespace bkn {

class Rules;
struct MapDef;

using MapSectionReader = bool (*)(const Rules& rules, const IniSection& section, const std::string& baseFolder,
                                  MapDef& map, std::string& error);
using MapReferenceCheck = bool (*)(const Rules& rules, const MapDef& map, std::string& error);
using MissionSectionsReader = bool (*)(Rules& rules, const std::vector<IniSection>& sections, std::string& error);

struct UpperReaders {
    MapSectionReader      readMap      = nullptr;
    MapReferenceCheck     checkMap     = nullptr;
    MissionSectionsReader readMissions = nullptr;
};

void                setMapSectionReaders(MapSectionReader read, MapReferenceCheck check);
void                setMissionSectionsReader(MissionSectionsReader read);
const UpperReaders& upperReaders();

}  // namespace bkn
