/*
 * Fills the [Building] and [Superweapon] records in load.rules from parsed sections, and decides
 * which units a structure's repair service takes. Both readers clear the record, read key by key
 * with the cleared values as defaults, and end with the check for unknown keys. References to
 * other records become pointers at once, so their targets must already be in the rules; a failed
 * lookup leaves null and sets the load's error. Some keys depend on others read before them, such
 * as Cover on Height and the jet check on the slots, so the order of reads matters.
 */
#include "data/building_def.h"

#include "data/def_reading.h"
#include "data/def_refs.h"
#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>
#include <cmath>

namespace bkn {

// Index of this file:
// [SECTION] The [Building] reader
// [SECTION] The [Superweapon] reader

namespace {

// A reference by id under key; null when absent, reported when unknown.
template <class T, class Find>
T* readRef(SectionReader& reader, const char* key, const char* type, Find find) {
    const IniEntry* e = reader.find(key);
    if (!e) return nullptr;
    T* found = find(e->value);
    // The type argument serves only this message, since the lookup itself is in find: an unknown
    // FreeUnit value X reads "no [Unit X]", although the key has another name.
    if (!found) reader.entryError(*e, std::string("no [") + type + " " + e->value + "]");
    return found;
}

// 'x0 z0 x1 z1', zeros when absent.
glm::vec4 readStrip(SectionReader& reader, const char* key) {
    const IniEntry* e = reader.find(key);
    if (!e) return glm::vec4(0.0f);
    const std::vector<std::string> words = splitValueWords(e->value);
    // All four words are needed; a wrong count is reported and gives the same zeros as an absent
    // key.
    if (words.size() != 4) {
        reader.entryError(*e, "expected 'x0 z0 x1 z1'");
        return glm::vec4(0.0f);
    }
    return glm::vec4(reader.parseNumber(words[0], *e), reader.parseNumber(words[1], *e),
                     reader.parseNumber(words[2], *e), reader.parseNumber(words[3], *e));
}

void readRepairs(SectionReader& reader, BuildingDef& b) {
    if (const IniEntry* e = reader.find("Repairs")) {
        static constexpr const char* kServices[] = {"Vehicles", "Infantry", "Helicopters", "Jets", "Boats", "Ships"};
        // The word's position plus one is the RepairService value, so this list must keep the
        // order of the enum: Jets is at index 3 and gives 4, RepairsJets.
        for (int32_t i = 0; i < 6; ++i)
            if (equalsNoCase(e->value, kServices[i])) b.Repairs = i + 1;
        // Works because the record was reset beforehand: still RepairsNothing after the loop means
        // that no word matched.
        if (b.Repairs == RepairsNothing)
            reader.entryError(*e, "expected Vehicles, Infantry, Helicopters, Jets, Boats or Ships");
    }
    b.RepairRadius = reader.getNumber("RepairRadius", b.RepairRadius);
    b.RepairSlots = std::max(reader.getInt("RepairSlots", b.RepairSlots), 1);
    b.RepairTime = std::max(reader.getNumber("RepairTime", b.RepairTime), 0.0f);
    if (const IniEntry* e = reader.find("RepairSpot")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        // Height is the optional third word but the middle component of the stored vector: '4 -2
        // 1' becomes (4, 1, -2), and '4 -2' becomes (4, 0, -2).
        if (words.size() != 2 && words.size() != 3) {
            reader.entryError(*e, "expected 'x z [height]'");
        } else {
            const float height = words.size() == 3 ? reader.parseNumber(words[2], *e) : 0.0f;
            b.RepairSpot = glm::vec3(reader.parseNumber(words[0], *e), height, reader.parseNumber(words[1], *e));
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The [Building] reader
// ---------------------------------------------------------------------------

void readBuildingSection(SectionLoad& load, const IniSection& section) {
    const Rules& rules = load.rules;
    BuildingDef& b = load.rules.buildings.findOrAdd(section.id);
    // Needed when an id is repeated: findOrAdd returns the existing record, and readRepairs relies
    // on Repairs starting as RepairsNothing.
    resetKeepingId(b);
    SectionReader reader(section, load.error);

    b.Name = reader.getString("Name", section.id);
    // Without a Model key the building's own id is tried as the model id. A model is required
    // either way, and the error takes the section's line because there may be no Model entry.
    const std::string modelId = reader.getString("Model", section.id);
    b.Model = rules.findModel(modelId);
    if (!b.Model) reader.fail(section.line, "no [Model " + modelId + "]");

    const auto size = reader.getTwoNumbers("Size", {b.Size.x, b.Size.y});
    b.Size = glm::vec2(size.first, size.second);
    // Catches odd and fractional sizes: 7 leaves 1 and 8.5 leaves 0.5. Zero and -4 leave no
    // remainder and pass, which is why the next branch tests the sign.
    if (std::fmod(b.Size.x, 2.0f) != 0.0f || std::fmod(b.Size.y, 2.0f) != 0.0f)
        reader.fail(section.line, "Size must be multiples of 2 (the nav cell)");
    // A footprint of no or negative extent has no cells to stand on.
    else if (!(b.Size.x > 0.0f) || !(b.Size.y > 0.0f))
        reader.fail(section.line, "Size must be above 0");

    b.Height = reader.getNumber("Height", b.Height);
    // The default is the Height just read, not the field's own 6, so Height has to come first:
    // Height = 10 without Cover gives a Cover of 10.
    b.Cover = std::max(reader.getNumber("Cover", b.Height), 0.0f);
    b.MaxHealth = reader.getNumber("MaxHealth", b.MaxHealth);
    b.Sight = reader.getNumber("Sight", b.Sight);
    b.Armor = readRef<ArmorDef>(reader, "Armor", "Armor", [&](const std::string& id) { return rules.findArmor(id); });
    readFactionList(reader, rules, b.Faction);
    readFactionModels(reader, rules, b.FactionModel);

    b.Cost = reader.getInt("Cost", b.Cost);
    b.BuildTime = reader.getNumber("BuildTime", b.BuildTime);
    b.Power = reader.getInt("Power", b.Power);
    b.SidebarTab = readSidebarTab(reader, rules);
    b.DeathSound = soundRef(reader, rules, "DeathSound");
    b.Weapon = readRef<WeaponDef>(reader, "Weapon", "Weapon", [&](const std::string& id) { return rules.findWeapon(id); });
    const auto muzzle = reader.getTwoNumbers("Muzzle", {b.Muzzle.x, b.Muzzle.y});
    b.Muzzle = glm::vec2(muzzle.first, muzzle.second);
    b.Superweapon = readRef<SuperweaponDef>(reader, "Superweapon", "Superweapon",
                                            [&](const std::string& id) { return rules.findSuperweapon(id); });

    b.AirSight = std::max(reader.getNumber("AirSight", b.AirSight), 0.0f);
    b.AtSea = reader.getBool("AtSea", b.AtSea);
    b.Radar = std::max(reader.getNumber("Radar", b.Radar), 0.0f);
    b.SupplyDepot = reader.getBool("SupplyDepot", b.SupplyDepot);
    b.NewBase = reader.getBool("NewBase", b.NewBase);
    b.BuildNearSupplies = reader.getBool("BuildNearSupplies", b.BuildNearSupplies);
    b.Civilian = reader.getBool("Civilian", b.Civilian);
    b.Shore = reader.getBool("Shore", b.Shore);
    b.ShoreLand = reader.getNumber("ShoreLand", b.ShoreLand);
    b.ShoreDeep = reader.getBool("ShoreDeep", b.ShoreDeep);
    b.FreeTurn = reader.getBool("FreeTurn", b.FreeTurn);
    b.Uneven = std::max(reader.getNumber("Uneven", b.Uneven), 0.0f);

    // Fills the slots and their yaws together, as the two lists run in parallel; the check on
    // Repairs = Jets further down needs them already read.
    readJetSlots(reader, b.JetSlot, b.jetSlotYaws);
    b.Runway = readStrip(reader, "Runway");
    b.Taxiway = readStrip(reader, "Taxiway");
    b.FreeUnit = readRef<UnitDef>(reader, "FreeUnit", "Unit", [&](const std::string& id) { return rules.findUnit(id); });
    readRepairs(reader, b);
    // A rule across two keys, so it can only be tested once both the slots and Repairs have been
    // read.
    if (b.Repairs == RepairsJets && b.JetSlot.empty()) reader.fail(section.line, "Repairs = Jets needs JetSlots");
    b.Description = reader.getString("Description", b.Description);
    reader.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] The [Superweapon] reader
// ---------------------------------------------------------------------------

bool BuildingDef::servesUnit(const UnitDef& unit) const {
    // A naval unit without deepWater is served by both RepairsBoats and RepairsShips, while one
    // with deepWater is served by RepairsShips alone. Jets count as air units but are kept out of
    // the helicopter service, and RepairsNothing falls to the default.
    switch (Repairs) {
    case RepairsVehicles: return !unit.Air && !unit.Infantry && !unit.Naval;
    case RepairsInfantry: return unit.Infantry;
    case RepairsHelicopters: return unit.Air && !unit.Jet;
    case RepairsJets: return unit.Jet;
    case RepairsBoats: return unit.Naval && !unit.deepWater;
    case RepairsShips: return unit.Naval;
    default: return false;
    }
}

// Initialises missileWeapon in each new SuperweaponDef, so a section without a Damage key keeps
// 500 instead of a plain weapon's default.
WeaponDef superweaponMissile() {
    WeaponDef missile;
    missile.Damage = 500.0f;
    return missile;
}

void readSuperweaponSection(SectionLoad& load, const IniSection& section) {
    SuperweaponDef& sw = load.rules.superweapons.findOrAdd(section.id);
    resetKeepingId(sw);
    SectionReader reader(section, load.error);

    sw.Name = reader.getString("Name", section.id);
    sw.ChargeTime = reader.getNumber("ChargeTime", sw.ChargeTime);
    sw.Missiles = std::max(reader.getInt("Missiles", sw.Missiles), 1);
    sw.Spread = reader.getNumber("Spread", sw.Spread);
    sw.Radius = reader.getNumber("Radius", sw.Radius);
    sw.FlightTime = std::max(reader.getNumber("FlightTime", sw.FlightTime), 0.5f);

    // This weapon lives inside the superweapon's record and takes its id and name, so finding it
    // goes through the superweapon.
    WeaponDef& w = sw.missileWeapon;
    w.id = section.id;
    w.Name = sw.Name;
    w.Damage = reader.getNumber("Damage", w.Damage);
    // Copied from Radius, so it must follow that read: Radius = 20 gives a Splash of 20.
    w.Splash = sw.Radius;
    if (const IniEntry* e = reader.find("DamageType")) {
        w.DamageType = damageTypeIndex(load.rules.damageTypes, e->value);
        if (w.DamageType < 0) reader.entryError(*e, "not a damage type (see [DamageTypes])");
    }
    // These three are fixed for every superweapon and not read from the section, so a Projectile
    // or Arc key written there counts as unknown.
    w.Projectile = ProjectileKind::Rocket;
    w.Arc = true;
    w.hitsHelicopters = true;
    w.FireSound = soundRef(reader, load.rules, "FireSound");
    w.ImpactSound = soundRef(reader, load.rules, "ImpactSound");
    reader.checkUnknownKeys();
}

}  // namespace bkn
