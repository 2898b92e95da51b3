#pragma once
// The reader of every section type the loader hands sections to.

#include "base/ini.h"

#include <string>
#include <vector>

namespace bkn {

class Rules;

// What a section reader sees of the load it is part of.
struct SectionLoad {
    Rules&                         rules;
    const std::vector<IniSection>& sections;    // the whole load, file order
    const std::string&             dataFolder;  // file names in sections are joined to it
    std::string&                   error;       // first error of the load
};

using SectionReadFn = void (*)(SectionLoad& load, const IniSection& section);

// Pass 2 loops, in loop order.
void readBuildTabSection(SectionLoad& load, const IniSection& section);
void readSoundSection(SectionLoad& load, const IniSection& section);
void readVoiceSetSection(SectionLoad& load, const IniSection& section);
void readPrefabSection(SectionLoad& load, const IniSection& section);
void readStreetLightSection(SectionLoad& load, const IniSection& section);
void readPowerLineSection(SectionLoad& load, const IniSection& section);
void readPaletteSection(SectionLoad& load, const IniSection& section);
void readModelSection(SectionLoad& load, const IniSection& section);
void readDamageTypesSection(SectionLoad& load, const IniSection& section);
void readArmorSection(SectionLoad& load, const IniSection& section);
void readWeaponSection(SectionLoad& load, const IniSection& section);
void readUnitSection(SectionLoad& load, const IniSection& section);
void readBuildingSection(SectionLoad& load, const IniSection& section);
void readSuperweaponSection(SectionLoad& load, const IniSection& section);

// The file-order pass.
void readGameRulesSection(SectionLoad& load, const IniSection& section);  // [Rules]
void readFactionSection(SectionLoad& load, const IniSection& section);
void readGroundSection(SectionLoad& load, const IniSection& section);
void readPavingSection(SectionLoad& load, const IniSection& section);
void readGroundVariantSection(SectionLoad& load, const IniSection& section);
void readZoningSection(SectionLoad& load, const IniSection& section);
void readRailwaySection(SectionLoad& load, const IniSection& section);
void readDistrictsSection(SectionLoad& load, const IniSection& section);
void readFacadeSection(SectionLoad& load, const IniSection& section);
void readZoneSection(SectionLoad& load, const IniSection& section);
void readPlotSection(SectionLoad& load, const IniSection& section);
void readTownStyleSection(SectionLoad& load, const IniSection& section);
void readPlotStyleSection(SectionLoad& load, const IniSection& section);
void readTownKitSection(SectionLoad& load, const IniSection& section);
void readLivestockSection(SectionLoad& load, const IniSection& section);
void readWildlifeRulesSection(SectionLoad& load, const IniSection& section);
void readWildlifeSection(SectionLoad& load, const IniSection& section);
void readFieldOrFarmlandSection(SectionLoad& load, const IniSection& section);  // [Field], [Farmland]
void readClutterSection(SectionLoad& load, const IniSection& section);
void readCliffsSection(SectionLoad& load, const IniSection& section);
void readLandformSection(SectionLoad& load, const IniSection& section);
void readOutskirtsSection(SectionLoad& load, const IniSection& section);
void readShoreSection(SectionLoad& load, const IniSection& section);
void readScenerySection(SectionLoad& load, const IniSection& section);
void readSkySection(SectionLoad& load, const IniSection& section);
void readWeatherSection(SectionLoad& load, const IniSection& section);
void readDifficultySection(SectionLoad& load, const IniSection& section);
void readAIPersonaSection(SectionLoad& load, const IniSection& section);
void readMenuSection(SectionLoad& load, const IniSection& section);
void readMenuBattleSection(SectionLoad& load, const IniSection& section);
void readAudioSection(SectionLoad& load, const IniSection& section);
void readAISection(SectionLoad& load, const IniSection& section);

// Once per load, before the file-order pass: empties the lists that [Clutter],
// [Field] and [GroundVariant] fill and resets [Farmland], [Districts] and
// [WildlifeRules], so that repeats within one load add up.
void resetPerLoadLists(Rules& rules);

class SectionReader;
// Joins a data file name to the data folder (a value that is an absolute path
// stands alone); reports "file not found: <path>" at the entry when nothing is
// there. Returns the joined path either way.
std::string dataFilePath(SectionReader& reader, const std::string& dataFolder, const IniEntry& entry);

}  // namespace bkn
