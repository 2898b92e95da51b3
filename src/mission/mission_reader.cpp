#include "mission/mission_reader.h"

#include "data/rules.h"
#include "base/section_reader.h"
#include "data/upper_readers.h"

namespace bkn {

// Missions are taken as they stand: their ids, the triggers that follow them in
// the same file, and the campaigns' lists of missions.
bool readMissionSections(Rules& rules, const std::vector<IniSection>& sections, std::string& error) {
    rules.missionOrder.clear();
    rules.campaignOrder.clear();
    struct PendingRef {
        CampaignDef*      campaign;
        const IniSection* section;
        const IniEntry*   entry;
    };
    std::vector<PendingRef> pending;
    MissionDef* current = nullptr;
    for (const IniSection& s : sections) {
        if (equalsNoCase(s.type, "Mission")) {
            MissionDef& m = rules.missions.findOrAdd(s.id);
            m.file = s.file;
            m.line = s.line;
            m.triggerCount = 0;
            rules.missionOrder.push_back(&m);
            current = &m;
        } else if (equalsNoCase(s.type, "Trigger")) {
            SectionReader reader(s, error);
            if (!current || current->file != s.file)
                reader.fail(s.line, "a [Trigger] belongs to the [Mission] before it in the same file");
            else
                ++current->triggerCount;
        } else if (equalsNoCase(s.type, "Campaign")) {
            SectionReader reader(s, error);
            CampaignDef& c = rules.campaigns.findOrAdd(s.id);
            c.missions.clear();
            for (const IniEntry* e : reader.findAll("Mission")) pending.push_back({&c, &s, e});
            rules.campaignOrder.push_back(&c);
        }
        if (!error.empty()) return false;
    }
    for (const PendingRef& ref : pending) {
        if (MissionDef* m = rules.missions.find(ref.entry->value)) {
            ref.campaign->missions.push_back(m);
        } else if (error.empty()) {
            error = escapeControlBytes(ref.section->where(ref.entry->line) + " [Campaign " + ref.campaign->id +
                                       "] Mission = " + ref.entry->value + ": no such mission");
        }
    }
    return error.empty();
}

void registerMissionReaders() { setMissionSectionsReader(&readMissionSections); }

}  // namespace bkn
