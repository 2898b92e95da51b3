#pragma once
// The words the status line gives an undo step of the open mission.

#include <string>
#include <vector>

#include "editor/mission/mission_file.h"

namespace bkn {

// What an edit from before to after did, shortly: "Trigger2 added", "Trigger1: When changed",
// "Mission: Name changed".
std::string missionStepName(const std::vector<MissionSection>& before, const std::vector<MissionSection>& after);

}  // namespace bkn
