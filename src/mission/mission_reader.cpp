#include "mission/mission_reader.h"

#include "data/rules.h"
#include "base/section_reader.h"
#include "data/upper_readers.h"

#include <vector>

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
    std::string currentFile;  // the file of the current [Mission] section
    for (const IniSection& s : sections) {
        if (equalsNoCase(s.type, "Mission")) {
            MissionDef& m = rules.missions.findOrAdd(s.id);
            const std::string id = m.id;
            m = MissionDef{};  // a later section of the same id reads it afresh
            m.id = id;
            m.name = id;
            rules.missionOrder.push_back(&m);
            current = &m;
            currentFile = s.file;
        } else if (equalsNoCase(s.type, "Trigger")) {
            SectionReader reader(s, error);
            if (!current || currentFile != s.file)
                reader.fail(s.line, "a [Trigger] belongs to the [Mission] before it in the same file");
            else
                current->triggers.emplace_back().id = s.id;
        } else if (equalsNoCase(s.type, "Campaign")) {
            SectionReader reader(s, error);
            CampaignDef& c = rules.campaigns.findOrAdd(s.id);
            const std::string id = c.id;
            c = CampaignDef{};  // a later section of the same id reads it afresh
            c.id = id;
            c.name = id;
            std::erase_if(pending, [&c](const PendingRef& ref) { return ref.campaign == &c; });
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
