#pragma once
// Missions and campaigns as the data load keeps them.

#include <string>
#include <vector>

namespace bkn {

struct MissionDef {
    std::string id;
    std::string file;  // the file of its [Mission] section
    int         line = 0;
    int         triggerCount = 0;
};

struct CampaignDef {
    std::string              id;
    std::vector<MissionDef*> missions;
};

}  // namespace bkn
