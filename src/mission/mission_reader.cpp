/*
 * Turns parsed sections into missions, with their triggers, and into campaigns.
 * readMissionSections handles a whole load and stores into the rules, while readMissionDoc reads
 * one mission into a record the caller supplies. Both read a [Mission] section first, add the
 * [Trigger] sections that follow it, and turn trigger names into indexes at the end, when all of
 * them are known. A campaign's missions are likewise linked last. One error string runs through
 * all the steps, and its being empty is the sign to go on.
 */
#include "mission/mission_reader.h"

#include <algorithm>

#include "base/name_index.h"
#include "base/section_reader.h"
#include "data/rules.h"
#include "data/upper_readers.h"
#include "mission/mission_lines.h"
#include "mission/mission_values.h"
#include "mission/mission_waves.h"

namespace bkn {

namespace {

bool isLightWord(const std::string& value) {
    return equalsNoCase(value, "Day") || equalsNoCase(value, "Dusk") || equalsNoCase(value, "Night");
}

// The Allow lines: every word a unit or a building, stored as the data spells
// its id so that exact comparisons later find it.
void readAllowLines(const Rules& rules, SectionReader& reader, MissionDef& mission) {
    for (const IniEntry* entry : reader.findAll("Allow")) {
        // Set by the line's presence and not by its words, so an Allow line without any leaves an
        // empty list that still counts as a list.
        mission.allowListed = true;
        for (const std::string& word : splitValueWords(entry->value)) {
            // Units are tried first, so an id shared by a unit and a building is stored as the
            // unit's.
            if (const UnitDef* unit = rules.findUnit(word)) mission.allow.push_back(unit->id);
            else if (const BuildingDef* building = rules.findBuilding(word)) mission.allow.push_back(building->id);
            else failAtEntry(reader, *entry, "Allow = " + word + ": no such unit or structure");
        }
    }
}

// Player lines and the checks on all of them together.
void readPlayerLines(const Rules& rules, SectionReader& reader, MissionDef& mission) {
    // A line that fails adds no player, which would shift the numbers of the players after it. The
    // checks below are skipped then, because error is set.
    for (const IniEntry* entry : reader.findAll("Player")) {
        MissionPlayer player;
        if (readMissionPlayer(rules, reader, *entry, player)) mission.players.push_back(std::move(player));
    }
    const int         header  = reader.section.line;
    // A reference to the reader's error and not a copy, so each check below sees what the one
    // before it reported.
    const std::string& error  = reader.error;
    const auto        players = static_cast<int64_t>(mission.players.size());
    // Tested only without an earlier error, or one bad Player line would also be reported as one
    // player too few.
    if (error.empty() && (players < 2 || players > kMaxMissionPlayers))
        reader.fail(header, "needs 2.." + std::to_string(kMaxMissionPlayers) + " Player lines");
    // The order matters: an empty error here means the count check passed, so there are at least
    // two players and front() is valid.
    if (error.empty() && mission.players.front().kind != MissionPlayerKind::Human)
        reader.fail(header, "the first Player is you: make it Human");
    // An unknown map is passed over, as readMissionSection reports that itself. Fewer players than
    // starts is fine: three players on a map for two fail, two on a map for four do not.
    const MapDef* map = rules.findMap(mission.map);
    if (map != nullptr && error.empty() && map->players < players)
        reader.fail(header, "more Players than " + mission.map + " has starts (" + std::to_string(map->players) + ")");
}

// The [Trigger] sections right after section i in its file.
size_t triggersAfter(const std::vector<IniSection>& sections, size_t i) {
    // Stops at the first section of another type or another file: Mission, Trigger, Trigger,
    // Campaign, Trigger gives 2 for the first. The number serves to reserve room and does not
    // decide which triggers are read.
    size_t count = 0;
    for (size_t j = i + 1; j < sections.size(); ++j, ++count)
        if (!equalsNoCase(sections[j].type, "Trigger") || sections[j].file != sections[i].file) break;
    return count;
}

// Reads a [Campaign] section into its reset record; its Mission lines wait in
// pending until every mission of the load is known.
void readCampaignSection(Rules& rules, const IniSection& s, std::vector<CampaignMissionRef>& pending,
                         std::string& error) {
    // The record's address goes into campaignOrder and pending, so it must stay put while later
    // campaigns are added.
    CampaignDef& c = rules.campaigns.findOrAdd(s.id);
    resetKeepingId(c);  // a later section of the same id reads it afresh
    // An earlier section of this id may have left its Mission lines waiting. Without this the
    // campaign would end up with the missions of both sections.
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
    // The place in the file is kept as text with the name, so that a missing mission can be
    // reported at its own line after all sections are read.
    for (const IniEntry* line : reader.findAll("Mission"))
        pending.push_back({.campaign = &c, .missionId = line->value, .place = s.where(line->line)});
    // Comes last, because keys count as known once the reader has been asked for them.
    reportUnknownKeys(reader);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] [Mission] and [Trigger]
//-----------------------------------------------------------------------------

bool readMissionSection(const Rules& rules, const IniSection& section, MissionDef& mission, std::string& error,
                        std::string_view knownMap, MissionNames* names) {
    // Stands in for a missing index, so the calls below can pass names on without a test. It lasts
    // for this call.
    MissionNames ownNames;
    if (names == nullptr) names = &ownNames;
    SectionReader reader(section, error);
    const int     header = section.line;

    mission.name = readText(reader, "Name", section.id);
    mission.map  = readText(reader, "Map", "");
    // Lets the mission use a map that the rules do not list, when the caller vouches for its name.
    // The test for empty keeps a mission without a Map line from matching a caller that gave no
    // name.
    const bool known = !knownMap.empty() && equalsNoCase(mission.map, knownMap);
    if (rules.findMap(mission.map) == nullptr && !known) reader.fail(header, "Map = " + mission.map + ": no such map");

    mission.fog              = readYesNo(reader, "Fog", true);
    mission.superweapons     = readYesNo(reader, "Superweapons", false);
    mission.hidden           = readYesNo(reader, "Hidden", false);
    mission.showEnemies      = readYesNo(reader, "ShowEnemies", false);
    // A negative number is raised to 0.
    mission.superweaponsFrom = std::max(readNumber(reader, "SuperweaponsFrom", 0.0f), 0.0f);

    mission.light = readText(reader, "Light", "");
    // Light is optional: no text passes, and any other word than the three is refused. Weather
    // below works the same way.
    if (!mission.light.empty() && !isLightWord(mission.light))
        reader.fail(header, "Light = " + mission.light + ": expected Day, Dusk or Night");
    mission.weather = readText(reader, "Weather", "");
    if (!mission.weather.empty() && rules.findWeather(mission.weather) == nullptr)
        reader.fail(header, "Weather = " + mission.weather + ": no such [Weather]");

    readAllowLines(rules, reader, mission);
    for (const IniEntry* entry : reader.findAll("Briefing")) mission.briefing.push_back(entry->value);
    // Players, areas and objectives are read before Camera, Start and the wave keys, because the
    // lookups search what the mission holds so far. The lines are fetched by key, so a Start line
    // may stand above the Area it names in the file.
    readPlayerLines(rules, reader, mission);
    for (const IniEntry* entry : reader.findAll("Area")) readMissionArea(rules, mission, reader, *entry, names);
    for (const IniEntry* entry : reader.findAll("Objective"))
        readMissionObjective(rules, mission, reader, *entry, names);

    // Without a Camera line, or with an unknown area, cameraArea keeps its default.
    if (const IniEntry* camera = lastEntry(reader, "Camera")) {
        MissionLineReader line(rules, mission, reader, *camera, names);
        line.words = {camera->value};  // one name, spaces and all
        line.area(0, mission.cameraArea);
    }
    for (const IniEntry* entry : reader.findAll("Start")) {
        MissionLineReader line(rules, mission, reader, *entry, names);
        MissionAction     action;
        if (line.readAction(action)) mission.startActions.push_back(std::move(action));
    }
    readWaveKeys(rules, reader, mission, names);
    // Has to follow all the reads above, readWaveKeys included, or the keys they ask for would be
    // reported as unknown.
    reportUnknownKeys(reader);
    // The string is the caller's and is not cleared here, so an error from an earlier section also
    // gives false.
    return error.empty();
}

// Reads one trigger and appends it to the mission. It returns nothing, so callers look at error to
// see whether it went well.
void readTriggerSection(const Rules& rules, const IniSection& section, MissionDef& mission, std::string& error,
                        MissionNames* names) {
    MissionNames ownNames;
    if (names == nullptr) names = &ownNames;
    SectionReader  reader(section, error);
    MissionTrigger trigger;
    trigger.id = section.id;
    // Must run before the trigger is appended at the end, or its id would find itself. The search
    // covers this mission alone, so two missions may use the same trigger id.
    if (names->trigger(mission, trigger.id) >= 0)
        reader.fail(section.line, "a second [Trigger " + trigger.id + "] in mission " + mission.id);

    trigger.enabled = readYesNo(reader, "Enabled", true);
    if (const IniEntry* repeat = lastEntry(reader, "Repeat")) {
        float seconds = 0.0f;
        // Zero and negative times are refused. Without a Repeat line repeatSeconds keeps its
        // default.
        if (parseNumberWord(repeat->value, seconds) && seconds > 0.0f) trigger.repeatSeconds = seconds;
        else failAtEntry(reader, *repeat, "expected seconds between firings");
    }
    // When lines, then Do lines, each in file order; one pass finds both.
    std::vector<const IniEntry*> whenLines;
    std::vector<const IniEntry*> doLines;
    // The index is needed as well as the entry, since reader.asked is marked by position.
    for (size_t i = 0; i < section.entries.size(); ++i) {
        const IniEntry& entry = section.entries[i];
        std::vector<const IniEntry*>* lines = equalsNoCase(entry.key, "Do")     ? &doLines
                                              : equalsNoCase(entry.key, "When") ? &whenLines
                                                                                : nullptr;
        if (lines == nullptr) continue;
        // These lines are not fetched through findAll, so they are marked by hand; otherwise
        // reportUnknownKeys would complain about each When and Do.
        reader.asked[i] = true;
        // Points into the section's entries, which are not changed while this function runs.
        lines->push_back(&entry);
    }
    trigger.conditions.reserve(whenLines.size());
    trigger.actions.reserve(doLines.size());
    for (const IniEntry* entry : whenLines) {
        MissionLineReader line(rules, mission, reader, *entry, names);
        MissionCondition  condition;
        // A condition that fails is left out, which would make the trigger looser. The error it
        // leaves stops both loads before such a mission is accepted.
        if (line.readCondition(condition)) trigger.conditions.push_back(std::move(condition));
    }
    for (const IniEntry* entry : doLines) {
        MissionLineReader line(rules, mission, reader, *entry, names);
        MissionAction     action;
        if (line.readAction(action)) trigger.actions.push_back(std::move(action));
    }
    reportUnknownKeys(reader);
    mission.triggers.push_back(std::move(trigger));
}

// Runs after all triggers are in place, so a line may name a trigger defined further down, or its
// own. The indexes stored are positions in triggers, so removing or reordering triggers later
// would make them wrong.
bool MissionDef::resolveTriggerRefs(std::string& error) {
    const auto  idOf = [this](int32_t i) -> std::string_view { return triggers[static_cast<size_t>(i)].id; };
    NoCaseIndex index;
    index.reserve(triggers.size());
    for (size_t i = 0; i < triggers.size(); ++i) index.add(static_cast<int32_t>(i), idOf);
    const auto resolve = [&](const std::string& name, int32_t& trigger) {
        // No name means that the action or condition refers to no trigger, and its index is left
        // as it was.
        if (name.empty()) return;
        trigger = index.find(name, idOf);
        // The first missing name is the one reported. Later ones get a negative index too, but do
        // not replace the message.
        if (trigger < 0 && error.empty())
            error = escapeControlBytes("[Mission " + id + "]: no [Trigger " + name + "] in it");
    };
    for (MissionAction& action : startActions) resolve(action.triggerName, action.trigger);
    for (MissionTrigger& trigger : triggers) {
        for (MissionCondition& condition : trigger.conditions) resolve(condition.triggerName, condition.trigger);
        for (MissionAction& action : trigger.actions) resolve(action.triggerName, action.trigger);
    }
    return error.empty();
}

//-----------------------------------------------------------------------------
// [SECTION] Loads and documents
//-----------------------------------------------------------------------------

bool readMissionSections(Rules& rules, const std::vector<IniSection>& sections, std::string& error) {
    // The two orders are rebuilt by each load, while the records in rules.missions and
    // rules.campaigns are reused by id. The error is not cleared, so the caller has to pass an
    // empty one.
    rules.missionOrder.clear();
    rules.campaignOrder.clear();
    std::vector<CampaignMissionRef> pending;
    MissionDef*  current = nullptr;
    std::string  currentFile;  // the file of the current [Mission] section
    MissionNames names;        // of the current mission
    for (size_t i = 0; i < sections.size(); ++i) {
        const IniSection& s = sections[i];
        if (equalsNoCase(s.type, "Mission")) {
            MissionDef& m = rules.missions.findOrAdd(s.id);
            resetKeepingId(m);  // a later section of the same id reads it afresh, its triggers dropped
            // Comes after the reset, which would otherwise undo it. The capacity also serves
            // indexFrom, which reserves the trigger index by it.
            m.triggers.reserve(triggersAfter(sections, i));
            rules.missionOrder.push_back(&m);
            current     = &m;
            currentFile = s.file;
            // A repeated id gives the same record at the same address, which MissionNames could
            // take for the mission it already knows. A new index rules that out.
            names       = MissionNames{};
            readMissionSection(rules, s, m, error, {}, &names);
        } else if (equalsNoCase(s.type, "Trigger")) {
            // Both tests are needed: a trigger at the top of one file must not join the last
            // mission of the file before it.
            if (current != nullptr && currentFile == s.file) {
                readTriggerSection(rules, s, *current, error, &names);
            } else {
                SectionReader reader(s, error);
                reader.fail(s.line, "a [Trigger] belongs to the [Mission] before it in the same file");
            }
        } else {
            // After Mission, Trigger, Campaign, a further Trigger is refused, even in the same
            // file.
            current = nullptr;  // any other section ends the mission
            if (equalsNoCase(s.type, "Campaign")) readCampaignSection(rules, s, pending, error);
        }
        // Stops at the first section with a problem. What was read so far stays in the rules, so
        // after false they are only partly filled.
        if (!error.empty()) return false;
    }
    // Names are resolved within each mission, so a trigger of another mission is not found.
    for (MissionDef* m : rules.missionOrder)
        if (!m->resolveTriggerRefs(error)) return false;
    // Done after all sections, so a campaign may stand before its missions or in another file.
    // Each campaign gets its missions in the order of its Mission lines.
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

// Reads a document of one mission without touching the rules. After false the mission may be
// partly filled and should not be used.
bool readMissionDoc(const Rules& rules, const std::vector<IniSection>& sections, MissionDef& mission,
                    std::string& error, std::string_view knownMap) {
    error.clear();
    // The test for an empty list must come first, as front() needs an element. A document refused
    // here leaves the caller's mission as it was.
    if (sections.empty() || !equalsNoCase(sections.front().type, "Mission")) {
        error = "a mission starts with its [Mission] section";
        return false;
    }
    // Everything is replaced, the id included, so nothing of the record's former content remains.
    mission    = MissionDef{};
    mission.id = sections.front().id;
    MissionNames names;
    readMissionSection(rules, sections.front(), mission, error, knownMap, &names);
    // The loop ends at the first error. Unlike in readMissionSections, files are not compared and
    // any other type of section is an error.
    for (size_t i = 1; i < sections.size() && error.empty(); ++i) {
        if (!equalsNoCase(sections[i].type, "Trigger")) error = "only [Trigger] sections follow a [Mission]";
        else readTriggerSection(rules, sections[i], mission, error, &names);
    }
    if (!error.empty()) return false;
    return mission.resolveTriggerRefs(error);
}

// Hands over both readers as function pointers, so it has to run before the first load that relies
// on them.
void registerMissionReaders() { setMissionSectionsReader(&readMissionSections, &readMissionDoc); }

}  // namespace bkn
