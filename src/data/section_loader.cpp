/*
 * Turns parsed ini sections into a filled Rules object. Pass 1 registers the ids, so that a
 * section may refer to a record defined further down or in a later file. The readers then fill the
 * records, first type by type and then in file order, and the last steps check references, rebuild
 * the ordered lists and derive values. Each step relies on the ones before it, and an error ends
 * the load with false. Records outlive a load, so lists and derived values must be reset or
 * guarded against being applied twice.
 */
#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"
#include "data/upper_readers.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace bkn {

// Index of this file:
// [SECTION] Section types
// [SECTION] Pass 1: ids
// [SECTION] Pass 2 and the file-order pass
// [SECTION] Cross checks and derived values

// ---------------------------------------------------------------------------
// [SECTION] Section types
// ---------------------------------------------------------------------------

namespace {

// Required makes pass 1 refuse a section without an id. Optional does not forbid one: [Clutter]
// may carry an id, and its reader uses it.
enum class IdRule { Required, Optional };

struct SectionType {
    const char* name;
    IdRule      idRule;
};

// All 51 section types the data files may hold.
constexpr SectionType kSectionTypes[] = {
    {"BuildTab", IdRule::Required},    {"Sound", IdRule::Required},      {"VoiceSet", IdRule::Required},
    {"Prefab", IdRule::Required},      {"StreetLight", IdRule::Required}, {"PowerLine", IdRule::Required},
    {"Palette", IdRule::Optional},     {"Model", IdRule::Required},      {"DamageTypes", IdRule::Optional},
    {"Armor", IdRule::Required},       {"Weapon", IdRule::Required},     {"Unit", IdRule::Required},
    {"Building", IdRule::Required},    {"Superweapon", IdRule::Required}, {"Rules", IdRule::Optional},
    {"Faction", IdRule::Required},     {"Ground", IdRule::Optional},     {"Paving", IdRule::Optional},
    {"GroundVariant", IdRule::Optional}, {"Zoning", IdRule::Optional},   {"Districts", IdRule::Optional},
    {"Facade", IdRule::Optional},      {"Zone", IdRule::Optional},       {"Plot", IdRule::Optional},
    {"TownStyle", IdRule::Optional},   {"PlotStyle", IdRule::Optional},  {"TownKit", IdRule::Optional},
    {"Railway", IdRule::Optional},     {"Livestock", IdRule::Optional},  {"WildlifeRules", IdRule::Optional},
    {"Wildlife", IdRule::Optional},    {"Field", IdRule::Optional},      {"Farmland", IdRule::Optional},
    {"Clutter", IdRule::Optional},     {"Cliffs", IdRule::Optional},     {"Landform", IdRule::Optional},
    {"Outskirts", IdRule::Optional},   {"Shore", IdRule::Optional},      {"Scenery", IdRule::Optional},
    {"Map", IdRule::Required},         {"Sky", IdRule::Required},        {"Weather", IdRule::Required},
    {"Difficulty", IdRule::Required},  {"AIPersona", IdRule::Required},  {"AI", IdRule::Optional},
    {"Menu", IdRule::Optional},        {"MenuBattle", IdRule::Optional}, {"Audio", IdRule::Optional},
    {"Mission", IdRule::Required},     {"Campaign", IdRule::Required},   {"Trigger", IdRule::Required},
};
// Ties the table to its stated size, so adding or dropping a type stops the build until the number
// is changed too. A new type also needs a reader entry below, or its sections are accepted and
// then read by nobody.
static_assert(std::size(kSectionTypes) == 51);

// Compares without regard to case and returns null for a type that is not in the table, which
// registerIds turns into an error.
const SectionType* findSectionType(const std::string& type) {
    for (const SectionType& t : kSectionTypes)
        if (equalsNoCase(t.name, type)) return &t;
    return nullptr;
}

// Pairs a section type with the function that reads it. A null function marks [Map], which
// readAllSections sends to readMapSection.
struct ReaderFor {
    const char*   type;
    SectionReadFn read;
};

// Pass 2: every section of one type before any of the next.
constexpr ReaderFor kTypeLoops[] = {
    {"BuildTab", readBuildTabSection},       {"Sound", readSoundSection},
    {"VoiceSet", readVoiceSetSection},       {"Prefab", readPrefabSection},
    {"StreetLight", readStreetLightSection}, {"PowerLine", readPowerLineSection},
    {"Palette", readPaletteSection},         {"Model", readModelSection},
    {"DamageTypes", readDamageTypesSection}, {"Armor", readArmorSection},
    {"Weapon", readWeaponSection},           {"Unit", readUnitSection},
    {"Building", readBuildingSection},       {"Superweapon", readSuperweaponSection},
};

// The file-order pass; [Map] is handled by the loader itself.
constexpr ReaderFor kFileOrderReaders[] = {
    {"Rules", readGameRulesSection},        {"Faction", readFactionSection},
    {"Ground", readGroundSection},          {"Paving", readPavingSection},
    {"GroundVariant", readGroundVariantSection}, {"Zoning", readZoningSection},
    {"Railway", readRailwaySection},        {"Districts", readDistrictsSection},
    {"Facade", readFacadeSection},          {"Zone", readZoneSection},
    {"Plot", readPlotSection},              {"TownStyle", readTownStyleSection},
    {"PlotStyle", readPlotStyleSection},    {"TownKit", readTownKitSection},
    {"Livestock", readLivestockSection},    {"WildlifeRules", readWildlifeRulesSection},
    {"Wildlife", readWildlifeSection},      {"Field", readFieldOrFarmlandSection},
    {"Farmland", readFieldOrFarmlandSection}, {"Clutter", readClutterSection},
    {"Cliffs", readCliffsSection},          {"Landform", readLandformSection},
    {"Outskirts", readOutskirtsSection},    {"Shore", readShoreSection},
    {"Scenery", readScenerySection},        {"Map", nullptr},
    {"Sky", readSkySection},                {"Weather", readWeatherSection},
    {"Difficulty", readDifficultySection},  {"AIPersona", readAIPersonaSection},
    {"Menu", readMenuSection},              {"MenuBattle", readMenuBattleSection},
    {"Audio", readAudioSection},            {"AI", readAISection},
};

// Keeps the order in which records were first named and lists each one once, so two [BuildTab]
// sections with the same id give a single tab.
template <class T>
void appendOnce(std::vector<T*>& list, T* record) {
    if (std::find(list.begin(), list.end(), record) == list.end()) list.push_back(record);
}

bool isType(const IniSection& s, const char* type) { return equalsNoCase(s.type, type); }

// ---------------------------------------------------------------------------
// [SECTION] Pass 1: ids
// ---------------------------------------------------------------------------

// Only the ids this load names are found once it is done; the records of gone ids stay in place.
void beginLoadOfTables(Rules& r) {
    // A new id table must be added here as well, or ids from an earlier load would still be found
    // after their sections are gone.
    r.weapons.beginLoad();
    r.sounds.beginLoad();
    r.voiceSets.beginLoad();
    r.superweapons.beginLoad();
    r.maps.beginLoad();
    r.difficulties.beginLoad();
    r.skies.beginLoad();
    r.weathers.beginLoad();
    r.personas.beginLoad();
    r.units.beginLoad();
    r.buildings.beginLoad();
    r.models.beginLoad();
    r.prefabs.beginLoad();
    r.streetLights.beginLoad();
    r.powerLines.beginLoad();
    r.armors.beginLoad();
    r.factions.beginLoad();
    r.buildTabs.beginLoad();
    r.missions.beginLoad();
    r.campaigns.beginLoad();
}

// Makes sure a record exists for each id before any reader runs, so readers can take pointers to
// records that are filled later. Stops at the first bad section, before any section's values have
// been read.
bool registerIds(Rules& r, const std::vector<IniSection>& sections, std::string& error) {
    beginLoadOfTables(r);
    for (const IniSection& s : sections) {
        const SectionType* type = findSectionType(s.type);
        // An unknown type is let through here and reported at the end of the loop body, so that
        // its message is about the type and not about a missing id.
        if (type && type->idRule == IdRule::Required && s.id.empty()) {
            error = escapeControlBytes(s.where(s.line) + ": [" + s.type + "] needs an id, e.g. [" + s.type + " Name]");
            return false;
        }
        // Only build tabs, street lights and power lines get their order lists here, which is why
        // loadSections empties those three beforehand. Mission, campaign and trigger sections
        // match no branch; readMissionSections handles them after the other sections are read.
        if (isType(s, "BuildTab")) appendOnce(r.buildTabOrder, &r.buildTabs.findOrAdd(s.id));
        else if (isType(s, "Sound")) r.sounds.findOrAdd(s.id);
        else if (isType(s, "VoiceSet")) r.voiceSets.findOrAdd(s.id);
        else if (isType(s, "Prefab")) r.prefabs.findOrAdd(s.id);
        else if (isType(s, "StreetLight")) appendOnce(r.streetLightOrder, &r.streetLights.findOrAdd(s.id));
        else if (isType(s, "PowerLine")) appendOnce(r.powerLineOrder, &r.powerLines.findOrAdd(s.id));
        else if (isType(s, "Model")) r.models.findOrAdd(s.id);
        else if (isType(s, "Armor")) r.armors.findOrAdd(s.id);
        else if (isType(s, "Weapon")) r.weapons.findOrAdd(s.id);
        else if (isType(s, "Unit")) r.units.findOrAdd(s.id);
        else if (isType(s, "Building")) r.buildings.findOrAdd(s.id);
        else if (isType(s, "Superweapon")) r.superweapons.findOrAdd(s.id);
        else if (isType(s, "Faction")) r.factions.findOrAdd(s.id);
        else if (isType(s, "Map")) r.maps.findOrAdd(s.id);
        else if (isType(s, "Sky")) r.skies.findOrAdd(s.id);
        else if (isType(s, "Weather")) r.weathers.findOrAdd(s.id);
        else if (isType(s, "Difficulty")) r.difficulties.findOrAdd(s.id);
        else if (isType(s, "AIPersona")) r.personas.findOrAdd(s.id);
        // A misspelt type fails the load instead of being skipped: [Wepon Gun] is reported here
        // with its place in the file.
        if (!type) {
            error = escapeControlBytes(s.where(s.line) + ": unknown section type [" + s.type + "]");
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Pass 2 and the file-order pass
// ---------------------------------------------------------------------------

void readMapSection(SectionLoad& load, const IniSection& s) {
    // Pass 1 has already registered this id, so this finds that record and fills it in place.
    MapDef& map = load.rules.maps.findOrAdd(s.id);
    const bool fromUser = s.fromUserFolder();
    const MapSectionReader read = upperReaders().readMap;
    if (!read) {
        load.error = s.where(s.line) + ": [Map] sections need the map reader, which this program lacks";
        return;
    }
    // A map from a user folder is read against its own folder, and one from the data files against
    // the data folder.
    read(load.rules, s, fromUser ? s.userFolder : load.dataFolder, map, load.error);
    // Set after the reader has run, so nothing it writes can override them. A user map also loses
    // the default mark, which keeps it out of the group that rebuildOrderLists moves to the front
    // of the menu.
    map.fromUserFolder = fromUser;
    if (fromUser) map.defaultMap = false;
}

bool readAllSections(SectionLoad& load) {
    // Goes by table order first and file order second: each [Armor] section is read before the
    // first [Weapon], wherever the two stand in the files.
    for (const ReaderFor& loop : kTypeLoops) {
        // Once per load, before the first [DamageTypes]: a load without one has no damage types.
        if (loop.read == readDamageTypesSection) load.rules.damageTypes.clear();
        for (const IniSection& s : load.sections)
            if (isType(s, loop.type)) loop.read(load, s);
    }

    // Must come before the file-order readers, because some of them append to lists. Clutter left
    // over from the last load would otherwise stay in the list beside the new layers.
    resetPerLoadLists(load.rules);
    for (const IniSection& s : load.sections) {
        for (const ReaderFor& reader : kFileOrderReaders) {
            // Types already read by the loops above, and the three mission types, match no entry
            // here and pass through without effect.
            if (!isType(s, reader.type)) continue;
            if (reader.read) reader.read(load, s);
            else readMapSection(load, s);
            break;
        }
        if (!load.error.empty()) return false;
    }
    return load.error.empty();
}

// ---------------------------------------------------------------------------
// [SECTION] Cross checks and derived values
// ---------------------------------------------------------------------------

bool checkFactions(Rules& r, std::string& error) {
    // Needs factionOrder from this load, so rebuildOrderLists has to run first. Both checks use
    // the same fallbacks as the lookups in Rules, so a faction passes with its own values or with
    // the shared ones.
    for (FactionDef* f : r.factionOrder) {
        if (!r.startBuildingFor(f)) {
            error = escapeControlBytes("factions.ini: [Faction " + f->id +
                                       "] needs a StartBuilding (or set one in [Rules])");
            return false;
        }
        if (r.armyUnitsFor(f).empty()) {
            error = escapeControlBytes("factions.ini: [Faction " + f->id +
                                       "] needs ArmyUnit lines (or set them in [AI])");
            return false;
        }
    }
    // With no factions the loop above checks nothing, so the shared start building is then the
    // only one there can be.
    if (!r.game.StartBuilding && r.factionOrder.empty()) {
        error = "rules.ini: no StartBuilding in [Rules] and no factions defined";
        return false;
    }
    return true;
}

// Pass 1 registered each id looked up here, so find returns a record and not null. It runs after
// the readers because hidden, defaultMap and fromUserFolder must have their final values.
void rebuildOrderLists(Rules& r, const std::vector<IniSection>& sections) {
    r.personaOrder.clear();
    r.factionOrder.clear();
    r.mapOrder.clear();
    r.menuMaps.clear();
    r.difficultyOrder.clear();
    for (const IniSection& s : sections) {
        if (isType(s, "AIPersona")) r.personaOrder.push_back(r.personas.find(s.id));
        else if (isType(s, "Faction")) r.factionOrder.push_back(r.factions.find(s.id));
        else if (isType(s, "Difficulty")) r.difficultyOrder.push_back(r.difficulties.find(s.id));
        else if (isType(s, "Map")) {
            MapDef* m = r.maps.find(s.id);
            r.mapOrder.push_back(m);
            if (!m->hidden) r.menuMaps.push_back(m);
        }
    }
    // Moves default maps to the front and keeps file order within both groups: A, B (default), C,
    // D (default) becomes B, D, A, C. The built-in list is copied afterwards and so takes over
    // that order.
    std::stable_partition(r.menuMaps.begin(), r.menuMaps.end(), [](const MapDef* m) { return m->defaultMap; });
    r.builtInMenuMaps.clear();
    for (MapDef* m : r.menuMaps)
        if (!m->fromUserFolder) r.builtInMenuMaps.push_back(m);
}

// Works the flags out afresh, since records and their old flags survive a reload.
void deriveFlags(Rules& r) {
    for (BuildingDef& b : r.buildings) {
        b.producesUnits = false;
        b.hasDoor = b.Shore || b.SupplyDepot || b.Repairs == 1 || b.Repairs == 2;
    }
    // Cleared in a loop of its own, because a unit may mark a carrier that stands later in the
    // table; clearing and marking in one loop would wipe that mark again.
    for (UnitDef& u : r.units) u.producesUnits = false;
    for (UnitDef& u : r.units) {
        if (u.BuiltAt) {
            u.BuiltAt->producesUnits = true;
            // Only a unit without Air gives its building a door. A building that makes nothing but
            // air units keeps the value worked out above.
            if (!u.Air) u.BuiltAt->hasDoor = true;
        }
        for (UnitDef* carrier : u.carriers) carrier->producesUnits = true;
    }
}

// Walks the sections and not the tables, so records whose sections are gone stay out of the lists
// and the two maxima.
void deriveLists(Rules& r, const std::vector<IniSection>& sections) {
    r.buildableBuildings.clear();
    r.producibleUnits.clear();
    r.maxLandUnitClearance = 0.0f;
    r.maxDeepWaterClearance = 0.0f;
    r.missileArmor = r.findArmor("Missile");
    for (const IniSection& s : sections) {
        if (isType(s, "Building")) {
            BuildingDef* b = r.buildings.find(s.id);
            // A building with Cost 0 is still a valid record but is not offered as buildable.
            if (b->Cost >= 1) r.buildableBuildings.push_back(b);
        } else if (isType(s, "Unit")) {
            UnitDef* u = r.units.find(s.id);
            if (u->BuiltAt) r.producibleUnits.push_back(u);
            // Hover units count by Clearance and other land units by Radius: a Radius of 3 and a
            // hover Clearance of 4 give a maximum of 4.
            if (!u->Air && !u->Naval)
                r.maxLandUnitClearance = std::max(r.maxLandUnitClearance, u->Hover ? u->Clearance : u->Radius);
            // A naval unit without deepWater counts towards neither maximum.
            if (u->Naval && u->deepWater)
                r.maxDeepWaterClearance = std::max(r.maxDeepWaterClearance, u->Clearance);
        }
    }
}

// Scales only the records this load read: records whose sections are gone
// keep their values instead of growing with every reload.
void applyRangeScale(Rules& r, const std::vector<IniSection>& sections) {
    const float scale = r.game.RangeScale;
    bool readAI = false;
    // Holds the records already scaled, since several sections may name the same one. At scale 1.5
    // a weapon with Range 200 and two sections ends at 300, not 450.
    std::set<const void*> done;
    for (const IniSection& s : sections) {
        if (isType(s, "Weapon")) {
            WeaponDef* w = r.weapons.find(s.id);
            if (scale == 1.0f || !done.insert(w).second) continue;
            w->Range *= scale;
            w->MinRange *= scale;
            w->ProjectileSpeed *= scale;
        } else if (isType(s, "Unit")) {
            UnitDef* u = r.units.find(s.id);
            if (scale == 1.0f || !done.insert(u).second) continue;
            u->Sight *= scale;
            u->Sonar *= scale;
            u->RadarSight *= scale;
            u->SurfaceSight *= scale;
        } else if (isType(s, "Building")) {
            BuildingDef* b = r.buildings.find(s.id);
            if (scale == 1.0f || !done.insert(b).second) continue;
            b->Sight *= scale;
            b->AirSight *= scale;
            b->Radar *= scale;
        } else if (isType(s, "AI")) {
            // Only noted here, so that several [AI] sections still lead to a single scaling below.
            readAI = true;
        }
    }
    // [AI] keeps its values when a load has no [AI] section; scale those once.
    if (readAI || !r.aiRangeScaled) {
        // With scale 2 a DefendRadius of 100 becomes 200. A reload without [AI] finds
        // aiRangeScaled set and leaves it at 200 instead of doubling it to 400.
        if (scale != 1.0f) r.ai.DefendRadius *= scale;
        r.aiRangeScaled = true;
    }
}

}  // namespace

// Joins a relative value to the data folder and takes an absolute one as it is. The path is
// returned even when the file is missing; the error recorded on the entry is what tells the
// caller.
std::string dataFilePath(SectionReader& reader, const std::string& dataFolder, const IniEntry& entry) {
    namespace fs = std::filesystem;
    fs::path value(entry.value);
    std::string joined = value.is_absolute() ? value.string() : (fs::path(dataFolder) / value).string();
    // The overload with an error code does not throw; a path that cannot be examined is reported
    // as not found.
    std::error_code ec;
    if (!fs::exists(joined, ec)) reader.entryError(entry, "file not found: " + joined);
    return joined;
}

// Runs the whole load in its fixed order. There is no rollback: when it returns false, the target
// may already have emptied lists and partly refilled records.
bool Rules::loadSections(Rules& r, const std::vector<IniSection>& sections, const std::string& dataFolder,
                         std::string& error) {
    // Readers report failure by leaving text here, so a message from an earlier call would make
    // this load fail.
    error.clear();
    r.buildTabOrder.clear();
    r.streetLightOrder.clear();
    r.powerLineOrder.clear();
    // The menu battle names a map of the load: a load without [MenuBattle] must
    // not keep the map an earlier load named, which this load may not have.
    r.menuBattle = {};
    if (!registerIds(r, sections, error)) return false;

    SectionLoad load{r, sections, dataFolder, error};
    if (!readAllSections(load)) return false;

    // Filled before the map check and the mission reader, so that from here on findWeather with an
    // empty id gives this load's first weather.
    r.skyOrder.clear();
    r.weatherOrder.clear();
    for (const IniSection& s : sections) {
        if (isType(s, "Sky")) r.skyOrder.push_back(r.skies.find(s.id));
        else if (isType(s, "Weather")) r.weatherOrder.push_back(r.weathers.find(s.id));
    }
    // The table also holds records from earlier loads; loaded() leaves those out, as they may
    // refer to things this load does not have.
    if (const MapReferenceCheck check = upperReaders().checkMap)
        for (const MapDef& map : r.maps)
            if (r.maps.loaded(map) && !check(r, map, error)) return false;
    if (!r.menuBattle.Map.empty() && !r.findMap(r.menuBattle.Map)) {
        error = escapeControlBytes("rules.ini: [MenuBattle] Map = " + r.menuBattle.Map + ": no such map");
        return false;
    }
    // Comes after the other sections have been read, so missions can refer to any record of this
    // load.
    if (!readMissionSections(r, sections, error)) return false;
    rebuildOrderLists(r, sections);
    if (!checkFactions(r, error)) return false;
    deriveFlags(r);
    deriveLists(r, sections);
    // Stays last: no later step can fail, so the scale is applied only in a load that returns
    // true.
    applyRangeScale(r, sections);
    return true;
}

}  // namespace bkn
