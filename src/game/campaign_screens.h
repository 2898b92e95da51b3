#pragma once
// What the campaign and mission screens decide from the settings and a
// campaign: which missions are won and unlocked, and the grades' labels.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <glm/vec4.hpp>

namespace bkn {

struct CampaignDef;
struct MissionDef;
struct UserSettings;

// A grade's label and colour; grades are clamped to 0..4, and 0 has no label.
struct GradeLabel {
    const char* text = "";
    glm::vec4   colour{0.0f};
};

// A campaign's progress: won missions of the listed ones, and the first not won.
struct CampaignProgress {
    int32_t           won = 0;
    int32_t           total = 0;
    const MissionDef* next = nullptr;  // null: every mission won
};

// The mission has an entry in the medal table, whatever its grade.
bool             hasMedal(const UserSettings& settings, std::string_view missionId);
// The campaign's mission at index is open: everything is opened, or it is the
// first, or the one before is missing or won.
bool             missionUnlocked(const CampaignDef& campaign, size_t index, const UserSettings& settings,
                                 bool openEveryMission);
GradeLabel       gradeLabel(int32_t grade);
CampaignProgress campaignProgress(const CampaignDef& campaign, const UserSettings& settings);

}  // namespace bkn
