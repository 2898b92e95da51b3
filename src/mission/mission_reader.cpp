#include "mission/mission_reader.h"

#include "data/rules.h"
#include "base/section_reader.h"
#include "data/upper_readers.h"
#include "mission/mission_values.h"

#include <vector>

namespace bkn {

namespace {

// Reads a [Campaign] section into its reset record; its Mission lines wait in
// pending until every mission of the load is known.
void readCampaignSection(Rules& rules, const IniSection& s, std::vector<CampaignMissionRef>& pending,
                         std::string& error) {
    CampaignDef&      c  = rules.campaigns.findOrAdd(s.id);
    const std::string id = c.id;
    c    = CampaignDef{};  // a later section of the same id reads it afresh
    c.id = id;
    std::erase_if(pending, [&c](const CampaignMissionRef& ref) { return ref.campaign == &c; });
    rules.campaignOrder.push_back(&c);

    SectionReader reader(s, error);
    c.name        = readText(reader, "Name", s.id);
    c.description = readText(reader, "Description", "");
    c.side        = readText(reader, "Side", "");
    c.hidden      = readYesNo(reader, "Hidden", false);
    if (const IniEntry* faction = lastEntry(reader, "Faction")) {
        c.faction = rules.findFaction(faction->value);
        if (c.faction == nullptr) failAtEntry(reader, *faction, "no [Faction " + faction->value + "]");
    }
    for (const IniEntry* line : reader.findAll("Mission"))
        pending.push_back({.campaign = &c, .missionId = line->value, .place = s.where(line->line)});
    reportUnknownKeys(reader);
}

}  // namespace

// Missions are taken as they stand for now: their ids and the triggers that
// follow them in the same file. Campaigns are read whole.
bool readMissionSections(Rules& rules, const std::vector<IniSection>& sections, std::string& error) {
    rules.missionOrder.clear();
    rules.campaignOrder.clear();
    std::vector<CampaignMissionRef> pending;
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
        } else {
            current = nullptr;  // any other section ends the mission
            if (equalsNoCase(s.type, "Campaign")) readCampaignSection(rules, s, pending, error);
        }
        if (!error.empty()) return false;
    }
    for (const CampaignMissionRef& ref : pending) {
        if (MissionDef* m = rules.missions.find(ref.missionId)) {
            ref.campaign->missions.push_back(m);
        } else if (error.empty()) {
            error = escapeControlBytes(ref.place + " [Campaign " + ref.campaign->id + "] Mission = " + ref.missionId +
                                       ": no such mission");
        }
    }
    return error.empty();
}

void registerMissionReaders() { setMissionSectionsReader(&readMissionSections); }

}  // namespace bkn
