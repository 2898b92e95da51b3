#include "editor/mission/mission_life.h"

namespace bkn {

bool createMissionFile(MissionFile& file, const std::string& path, const std::string& missionId,
                       const std::string& name, const std::string& mapId, const std::vector<MapPoint>& startPoints,
                       std::string& error) {
    (void)file, (void)missionId, (void)name, (void)mapId, (void)startPoints;
    error = "can't write " + path;
    return false;
}

bool saveMissionFile(MissionFile& file, std::string& error, bool force) {
    (void)force;
    error = "can't write " + file.path + ".saving";
    return false;
}

std::vector<MissionListEntry> scanMissionList(const std::string& folder) {
    (void)folder;
    return {};
}

}  // namespace bkn
