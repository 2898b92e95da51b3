#pragma once
// A mission's life on disk: a new mission written from a template, the open
// mission saved without overwriting others' changes, and the missions folder
// listed.

#include <string>
#include <vector>

#include "base/geometry.h"
#include "editor/mission/mission_file.h"

namespace bkn {

// One mission found in the missions folder.
struct MissionListEntry {
    std::string id;
    std::string name;  // the id when it has no Name line
    std::string map;
    std::string file;

    bool operator==(const MissionListEntry&) const = default;
};

// Adds a new mission to the file at path (after a blank line when it holds
// text) and reads it into file.
bool createMissionFile(MissionFile& file, const std::string& path, const std::string& missionId,
                       const std::string& name, const std::string& mapId, const std::vector<MapPoint>& startPoints,
                       std::string& error);
// Writes the document through path + ".saving"; refused when its sections
// changed on disk since they were read, unless forced.
bool saveMissionFile(MissionFile& file, std::string& error, bool force);
// The [Mission] sections of the ".ini" files in folder's "missions" (the user
// folder, else the data folder, when folder is empty), by path and file order.
std::vector<MissionListEntry> scanMissionList(const std::string& folder);

}  // namespace bkn
