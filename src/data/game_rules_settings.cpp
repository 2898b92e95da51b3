#include "data/game_rules_settings.h"

#include "data/def_reading.h"
#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>

namespace bkn {

// Every key but BridgeHealth takes its default when absent, so the last
// [Rules] of a load decides; the bridge hit points keep the last value given.
void readGameRulesSection(SectionLoad& load, const IniSection& section) {
    GameRulesSettings& g = load.rules.game;
    SectionReader reader(section, load.error);

    g.BuildRadius = reader.getNumber("BuildRadius", 60.0f);
    g.BuildingGap = reader.getNumber("BuildingGap", 2.0f);
    g.ApronDepth = reader.getNumber("ApronDepth", 8.0f);
    g.BuildReach = reader.getNumber("BuildReach", 8.0f);
    g.LowPowerRate = reader.getNumber("LowPowerRate", 0.5f);
    g.FordDepth = std::max(reader.getNumber("FordDepth", 1.0f), 0.0f);
    g.FordSpeed = std::clamp(reader.getNumber("FordSpeed", 0.4f), 0.05f, 1.0f);

    if (const IniEntry* e = reader.find("BridgeHealth")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        if (words.size() != 4) {
            reader.entryError(*e, "expected four hit points: Stone Steel Concrete Timber");
        } else {
            for (size_t i = 0; i < 4; ++i) g.BridgeHealth[i] = std::max(reader.parseNumber(words[i], *e), 1.0f);
        }
    }
    g.BridgeArmor = reader.getString("BridgeArmor", "Bridge");

    g.BridgeRepairTime = std::max(reader.getNumber("BridgeRepairTime", 45.0f), 1.0f);
    g.BridgeWireTime = std::max(reader.getNumber("BridgeWireTime", 12.0f), 1.0f);
    g.ShockwaveMinSplash = reader.getNumber("ShockwaveMinSplash", 3.0f);
    g.ShockwavePerSplash = std::max(reader.getNumber("ShockwavePerSplash", 6.0f), 0.0f);
    g.FactoryAssist = reader.getNumber("FactoryAssist", 0.5f);
    g.ChaffRecharge = reader.getNumber("ChaffRecharge", 8.0f);
    g.ChaffRange = reader.getNumber("ChaffRange", 45.0f);
    g.RangeScale = std::clamp(reader.getNumber("RangeScale", 1.0f), 0.25f, 10.0f);
    g.MagazineReload = std::max(reader.getNumber("MagazineReload", 3.0f), 0.1f);
    g.SubmarineExposure = reader.getNumber("SubmarineExposure", 4.0f);
    g.SupplyReach = reader.getNumber("SupplyReach", 30.0f);
    g.NewBaseGap = reader.getNumber("NewBaseGap", 80.0f);
    g.RadarBonus = std::max(reader.getNumber("RadarBonus", 0.5f), 0.0f);
    g.CacheRadius = reader.getNumber("CacheRadius", 4.0f);
    g.GiveWayTime = reader.getNumber("GiveWayTime", 1.0f);
    g.FollowGap = reader.getNumber("FollowGap", 1.5f);
    g.RepairTime = std::max(reader.getNumber("RepairTime", 60.0f), 1.0f);
    g.AutoRepairRadius = std::max(reader.getNumber("AutoRepairRadius", 40.0f), 0.0f);
    g.SellRefund = std::clamp(reader.getNumber("SellRefund", 0.5f), 0.0f, 1.0f);

    g.FogOfWar = reader.getBool("FogOfWar", true);
    g.StartMoney = reader.getInt("StartMoney", 3000);
    g.HomeCache = reader.getInt("HomeCache", 30000);
    g.ForwardCache = reader.getInt("ForwardCache", 25000);
    g.MiddleCache = reader.getInt("MiddleCache", 50000);
    g.VillageIncome = reader.getInt("VillageIncome", 120);
    g.CaptureTime = reader.getNumber("CaptureTime", 10.0f);

    g.TownNames.clear();
    for (const IniEntry* e : reader.findAll("TownNames"))
        for (std::string& name : splitValueWords(e->value)) g.TownNames.push_back(std::move(name));

    g.StartBuilding = nullptr;
    if (const IniEntry* e = reader.find("StartBuilding")) {
        g.StartBuilding = load.rules.findBuilding(e->value);
        if (!g.StartBuilding) reader.entryError(*e, "no [Building " + e->value + "]");
    }
    readStartUnits(reader, load.rules, g.StartUnit);
    reader.checkUnknownKeys();
}

}  // namespace bkn
