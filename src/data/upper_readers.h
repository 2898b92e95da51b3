#pragma once
// Readers of the section types whose records Rules holds but whose readers live
// in libraries above data: [Map] in the map library, [Mission], [Trigger] and
// [Campaign] in the mission library. Each library registers its readers once at
// start-up (registerMapReaders, registerMissionReaders); the load calls them.

#include "base/ini.h"

#include <string>
#include <string_view>
#include <vector>

namespace bkn {

class Rules;
struct MapDef;
struct MissionDef;

using MapSectionReader = bool (*)(const Rules& rules, const IniSection& section, const std::string& baseFolder,
                                  MapDef& map, std::string& error);
using MapReferenceCheck = bool (*)(const Rules& rules, const MapDef& map, std::string& error);
using MissionSectionsReader = bool (*)(Rules& rules, const std::vector<IniSection>& sections, std::string& error);
using MissionDocReader      = bool (*)(const Rules& rules, const std::vector<IniSection>& sections,
                                       MissionDef& mission, std::string& error, std::string_view knownMap);

struct UpperReaders {
    MapSectionReader      readMap      = nullptr;
    MapReferenceCheck     checkMap     = nullptr;
    MissionSectionsReader readMissions = nullptr;
    MissionDocReader      readMissionDoc = nullptr;
};

void                setMapSectionReaders(MapSectionReader read, MapReferenceCheck check);
void                setMissionSectionsReader(MissionSectionsReader read, MissionDocReader readDoc);
const UpperReaders& upperReaders();

}  // namespace bkn
