/*
 * Reads a [Rules] section into the one GameRulesSettings of the loaded rules. The struct is first
 * put back to its built-in defaults, then each key is read with the field's present value as its
 * fallback, so the defaults live only in the struct. Several values are then limited to a range,
 * silently, without an error. StartBuilding and StartUnit are resolved to records, so buildings
 * and units have to be read earlier.
 */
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
    // Saved across the reset below, which would otherwise put the bridge hit points back to their
    // defaults.
    const std::array<float, 4> bridgeHealth = g.BridgeHealth;
    g = GameRulesSettings{};
    g.BridgeHealth = bridgeHealth;
    SectionReader reader(section, load.error);

    // Because of the reset, the field passed as fallback holds the built-in default, not the value
    // of an earlier [Rules].
    g.BuildRadius = reader.getNumber("BuildRadius", g.BuildRadius);
    g.BuildingGap = reader.getNumber("BuildingGap", g.BuildingGap);
    g.ApronDepth = reader.getNumber("ApronDepth", g.ApronDepth);
    g.BuildReach = reader.getNumber("BuildReach", g.BuildReach);
    g.LowPowerRate = reader.getNumber("LowPowerRate", g.LowPowerRate);
    g.FordDepth = std::max(reader.getNumber("FordDepth", g.FordDepth), 0.0f);
    // The lower limit keeps the value above zero: 0 becomes 0.05, and 1.5 becomes 1.
    g.FordSpeed = std::clamp(reader.getNumber("FordSpeed", g.FordSpeed), 0.05f, 1.0f);

    if (const IniEntry* e = reader.find("BridgeHealth")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        // The four numbers are taken together or not at all; with any other word count the earlier
        // hit points stay.
        if (words.size() != 4) {
            reader.entryError(*e, "expected four hit points: Stone Steel Concrete Timber");
        } else {
            // Hit points below 1 are raised to 1, so "0 1000 1200 500" is stored as 1, 1000, 1200,
            // 500.
            for (size_t i = 0; i < 4; ++i) g.BridgeHealth[i] = std::max(reader.parseNumber(words[i], *e), 1.0f);
        }
    }
    g.BridgeArmor = reader.getString("BridgeArmor", g.BridgeArmor);

    g.BridgeRepairTime = std::max(reader.getNumber("BridgeRepairTime", g.BridgeRepairTime), 1.0f);
    g.BridgeWireTime = std::max(reader.getNumber("BridgeWireTime", g.BridgeWireTime), 1.0f);
    g.ShockwaveMinSplash = reader.getNumber("ShockwaveMinSplash", g.ShockwaveMinSplash);
    g.ShockwavePerSplash = std::max(reader.getNumber("ShockwavePerSplash", g.ShockwavePerSplash), 0.0f);
    g.FactoryAssist = reader.getNumber("FactoryAssist", g.FactoryAssist);
    g.ChaffRecharge = reader.getNumber("ChaffRecharge", g.ChaffRecharge);
    g.ChaffRange = reader.getNumber("ChaffRange", g.ChaffRange);
    // A RangeScale of 20 is stored as 10, and one of 0.1 as 0.25.
    g.RangeScale = std::clamp(reader.getNumber("RangeScale", g.RangeScale), 0.25f, 10.0f);
    g.MagazineReload = std::max(reader.getNumber("MagazineReload", g.MagazineReload), 0.1f);
    g.SubmarineExposure = reader.getNumber("SubmarineExposure", g.SubmarineExposure);
    g.SupplyReach = reader.getNumber("SupplyReach", g.SupplyReach);
    g.NewBaseGap = reader.getNumber("NewBaseGap", g.NewBaseGap);
    g.RadarBonus = std::max(reader.getNumber("RadarBonus", g.RadarBonus), 0.0f);
    g.CacheRadius = reader.getNumber("CacheRadius", g.CacheRadius);
    g.GiveWayTime = reader.getNumber("GiveWayTime", g.GiveWayTime);
    g.FollowGap = reader.getNumber("FollowGap", g.FollowGap);
    g.RepairTime = std::max(reader.getNumber("RepairTime", g.RepairTime), 1.0f);
    g.AutoRepairRadius = std::max(reader.getNumber("AutoRepairRadius", g.AutoRepairRadius), 0.0f);
    g.SellRefund = std::clamp(reader.getNumber("SellRefund", g.SellRefund), 0.0f, 1.0f);

    g.FogOfWar = reader.getBool("FogOfWar", g.FogOfWar);
    g.StartMoney = reader.getInt("StartMoney", g.StartMoney);
    g.HomeCache = reader.getInt("HomeCache", g.HomeCache);
    g.ForwardCache = reader.getInt("ForwardCache", g.ForwardCache);
    g.MiddleCache = reader.getInt("MiddleCache", g.MiddleCache);
    g.VillageIncome = reader.getInt("VillageIncome", g.VillageIncome);
    g.CaptureTime = reader.getNumber("CaptureTime", g.CaptureTime);

    g.TownNames.clear();
    // Lines add up: one with two names and one with a single name give a list of three, in file
    // order.
    for (const IniEntry* e : reader.findAll("TownNames"))
        for (std::string& name : splitValueWords(e->value)) g.TownNames.push_back(std::move(name));

    if (const IniEntry* e = reader.find("StartBuilding")) {
        // An id that is not found leaves null, the same state as an absent key, but with an error.
        g.StartBuilding = load.rules.findBuilding(e->value);
        if (!g.StartBuilding) reader.entryError(*e, "no [Building " + e->value + "]");
    }
    readStartUnits(reader, load.rules, g.StartUnit);
    reader.checkUnknownKeys();
}

}  // namespace bkn
