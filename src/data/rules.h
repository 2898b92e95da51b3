#pragma once
// The game-data database: every definition record of the data files and the
// user's maps and missions, the single-section settings and what is derived from them.

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/def_table.h"
#include "data/faction_def.h"
#include "data/game_rules_settings.h"
#include "data/ground_def.h"
#include "data/menu_settings.h"
#include "data/model_def.h"
#include "data/record_list.h"
#include "data/railway_defs.h"
#include "data/scenery_defs.h"
#include "data/sky_def.h"
#include "data/sound_def.h"
#include "data/town_defs.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "data/wildlife_defs.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace bkn {

class Rules {
public:
    Rules() = default;
    Rules(const Rules&) = delete;
    Rules& operator=(const Rules&) = delete;

    // Derived by every load
    std::vector<BuildingDef*> buildableBuildings;
    std::vector<UnitDef*>     producibleUnits;
    float                     maxLandUnitClearance  = 0.0f;
    float                     maxDeepWaterClearance = 0.0f;
    ArmorDef*                 missileArmor          = nullptr;

    // Single-section groups
    std::vector<std::string>       damageTypes;  // [DamageTypes]
    GameRulesSettings              game;         // [Rules]
    AISettings                     ai;           // [AI]
    RailwaySettings                railway;      // [Railway]
    AudioSettings                  audio;        // [Audio]
    ScenerySettings                scenery;      // [Scenery]
    std::array<GroundLayer, 5>     groundLayers; // Grass, Dirt, Rock, Mud, Ledge
    std::array<GroundLayer, 3>     pavingLayers; // Concrete, Tarmac, Ford
    RecordList<GroundVariantDef>   groundVariants;  // lists a load refills: records never move
    CliffSettings                  cliffs;
    LandformSettings               landform;
    RecordList<ClutterDef>         clutter;
    RecordList<FieldTypeDef>       fieldKinds;
    std::deque<LivestockDef>       livestock;  // ids compared exactly; fixed addresses
    std::deque<WildlifeDef>        wildlife;   // ids compared exactly; fixed addresses
    WildlifeSettings               wildlifeRules;
    FarmlandSettings               farmland;
    TownSettings                   town;
    MenuSettings                   menu;
    MenuBattleSettings             menuBattle;
    ShoreSettings                  shore;
    OutskirtsSettings              outskirts;

    std::string dataFolder;
    uint64_t    dataFingerprint = 0;

    // Id tables and their file-order lists
    DefTable<WeaponDef>         weapons;
    DefTable<SoundDef>          sounds;
    DefTable<VoiceSetDef>       voiceSets;
    DefTable<SuperweaponDef>    superweapons;
    DefTable<MapDef>            maps;
    DefTable<DifficultyDef>     difficulties;
    std::vector<MapDef*>        menuMaps;
    std::vector<MapDef*>        mapOrder;
    std::vector<MapDef*>        builtInMenuMaps;
    std::vector<std::string>    leftOutUserFiles;
    DefTable<SkyDef>            skies;
    std::vector<SkyDef*>        skyOrder;
    DefTable<WeatherDef>        weathers;
    std::vector<WeatherDef*>    weatherOrder;
    std::vector<DifficultyDef*> difficultyOrder;
    DefTable<AIPersonaDef>      personas;
    std::vector<AIPersonaDef*>  personaOrder;
    DefTable<UnitDef>           units;
    DefTable<BuildingDef>       buildings;
    DefTable<ModelDef>          models;
    DefTable<PrefabDef>         prefabs;
    DefTable<StreetLightDef>    streetLights;
    DefTable<PowerLineDef>      powerLines;
    std::vector<StreetLightDef*> streetLightOrder;
    std::vector<PowerLineDef*>  powerLineOrder;
    DefTable<ArmorDef>          armors;
    DefTable<FactionDef>        factions;
    std::vector<FactionDef*>    factionOrder;
    DefTable<BuildTabDef>       buildTabs;
    std::vector<BuildTabDef*>   buildTabOrder;
    DefTable<MissionDef>        missions;
    std::vector<MissionDef*>    missionOrder;
    DefTable<CampaignDef>       campaigns;
    std::vector<CampaignDef*>   campaignOrder;
    std::map<std::string, glm::vec4> palette;  // names as written, exact

    // Set once [AI] DefendRadius has been scaled by RangeScale, so that a reload
    // without an [AI] section does not scale it again.
    bool aiRangeScaled = false;

    // Lookups: first record in table order whose id equalsNoCase the text
    WeaponDef*      findWeapon(std::string_view id) const { return weapons.find(id); }
    SoundDef*       findSound(std::string_view id) const { return sounds.find(id); }
    VoiceSetDef*    findVoiceSet(std::string_view id) const { return voiceSets.find(id); }
    SuperweaponDef* findSuperweapon(std::string_view id) const { return superweapons.find(id); }
    MapDef*         findMap(std::string_view id) const { return maps.find(id); }
    UnitDef*        findUnit(std::string_view id) const { return units.find(id); }
    BuildingDef*    findBuilding(std::string_view id) const { return buildings.find(id); }
    ModelDef*       findModel(std::string_view id) const { return models.find(id); }
    StreetLightDef* findStreetLight(std::string_view id) const { return streetLights.find(id); }
    PowerLineDef*   findPowerLine(std::string_view id) const { return powerLines.find(id); }
    ArmorDef*       findArmor(std::string_view id) const { return armors.find(id); }
    FactionDef*     findFaction(std::string_view id) const { return factions.find(id); }
    AIPersonaDef*   findPersona(std::string_view id) const { return personas.find(id); }
    DifficultyDef*  findDifficulty(std::string_view id) const { return difficulties.find(id); }
    WeatherDef*     findWeather(std::string_view id) const;  // empty id: the first [Weather]
    const TownStyleDef* findTownStyle(std::string_view name) const;  // exact match

    BuildingDef*                  startBuildingFor(const FactionDef* faction) const;
    const std::vector<UnitShare>& armyUnitsFor(const FactionDef* faction) const;

    // Loading
    static bool loadAll(Rules& target, const std::string& dataFolder, std::string& error);
    static bool loadSections(Rules& target, const std::vector<IniSection>& sections,
                             const std::string& dataFolder, std::string& error);
    static bool readMissionSections(Rules& target, const std::vector<IniSection>& sections,
                                    std::string& error);
    // One mission file's sections into mission, leaving the mission tables as
    // they are; a Map equal to knownMap (any case) counts as found.
    static bool readMissionDoc(const Rules& rules, const std::vector<IniSection>& sections, MissionDef& mission,
                               std::string& error, std::string_view knownMap);
};

// The process-wide database.
Rules& rules();

}  // namespace bkn
