/*
 * Turns [DamageTypes], [Armor] and [Weapon] sections into records in Rules, and answers what a
 * finished weapon can hit. A damage type is known by its position in Rules::damageTypes: a weapon
 * stores one such index and an armour one multiplier per position. The type list must therefore be
 * complete before armour and weapons are read, and changing it afterwards would shift the meaning
 * of both. Bad values are reported through the SectionReader and reading carries on, so a record
 * can be filled although its section failed.
 */
#include "data/weapon_def.h"

#include "data/def_reading.h"
#include "data/def_refs.h"
#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>

namespace bkn {

bool WeaponDef::canHit(TargetClass target) const {
    switch (target) {
    case TargetClass::Ground: return hitsGround;
    case TargetClass::Helicopter: return hitsHelicopters;
    // hitsJets counts only together with hitsHelicopters. Targets = Air sets both, while
    // Helicopters alone leaves jets out of reach.
    case TargetClass::Jet: return hitsHelicopters && hitsJets;
    case TargetClass::Missile: return hitsMissiles;
    case TargetClass::Ship: return hitsShips;
    }
    // The switch has no default, so a value outside the five enumerators ends here and hits
    // nothing.
    return false;
}

bool WeaponDef::isAntiAir() const { return hitsHelicopters && !hitsGround && RadarBonus > 0.0f; }

// A comparison with NaN is false, which is what sends it to 1; turning the test round to "< 1"
// would let NaN through.
float WeaponDef::flightSpeed() const { return ProjectileSpeed >= 1.0f ? ProjectileSpeed : 1.0f; }

int32_t damageTypeIndex(const std::vector<std::string>& damageTypes, const std::string& name) {
    for (size_t i = 0; i < damageTypes.size(); ++i)
        if (equalsNoCase(damageTypes[i], name)) return int32_t(i);
    return -1;
}

// The loader empties the list once per load before its first [DamageTypes];
// the last Types of the load wins.
void readDamageTypesSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    if (const IniEntry* e = reader.find("Types")) load.rules.damageTypes = splitValueWords(e->value);
    reader.checkUnknownKeys();
}

void readArmorSection(SectionLoad& load, const IniSection& section) {
    ArmorDef& armor = load.rules.armors.findOrAdd(section.id);
    SectionReader reader(section, load.error);
    const std::vector<std::string>& types = load.rules.damageTypes;
    // Starts each factor at 1, so types the section leaves out are neutral and nothing survives
    // from an earlier section with this id. With three types and an entry of 0.5 for the second,
    // the result is 1, 0.5, 1.
    armor.multipliers.assign(types.size(), 1.0f);
    for (const IniEntry& e : section.entries) {
        const int32_t index = damageTypeIndex(types, e.key);
        if (index < 0) {
            reader.entryError(e, "not a damage type (see [DamageTypes])");
            continue;
        }
        armor.multipliers[size_t(index)] = reader.getNumber(e.key, 1.0f);
    }
    reader.checkUnknownKeys();
}

namespace {

void readTargets(SectionReader& reader, WeaponDef& w) {
    // The record's defaults have hitsGround and hitsJets set, so the flags are cleared before the
    // words switch them on.
    w.hitsGround = w.hitsHelicopters = w.hitsJets = w.hitsMissiles = w.shipsOnly = w.hitsShips = false;
    const IniEntry* entry = reader.find("Targets");
    // Without a Targets key the list is the single word Ground, which never reaches the error
    // below, where entry is dereferenced.
    const std::vector<std::string> words = entry ? splitValueWords(entry->value) : std::vector<std::string>{"Ground"};
    bool ships = false;
    for (const std::string& word : words) {
        const bool both = equalsNoCase(word, "Both");
        if (equalsNoCase(word, "Ground") || both) w.hitsGround = true;
        if (equalsNoCase(word, "Air") || both) w.hitsHelicopters = w.hitsJets = true;
        if (equalsNoCase(word, "Ships")) ships = true;
        else if (equalsNoCase(word, "Helicopters")) w.hitsHelicopters = true;
        else if (equalsNoCase(word, "Missiles")) w.hitsMissiles = true;
        else if (!equalsNoCase(word, "Ground") && !equalsNoCase(word, "Air") && !both)
            reader.entryError(*entry, "'" + word + "': expected Ground, Ships, Air, Helicopters, Both or Missiles");
    }
    // Ships without Ground also sets hitsGround, so shipsOnly is what tells such a weapon from a
    // real ground weapon. "Ships" gives shipsOnly, hitsShips and hitsGround; "Ground Ships" gives
    // the last two with shipsOnly false.
    if (ships && !w.hitsGround) {
        w.shipsOnly = w.hitsShips = w.hitsGround = true;
        return;
    }
    w.shipsOnly = false;
    w.hitsShips = ships;
    if (!w.hitsGround && !w.hitsHelicopters && !w.hitsMissiles) reader.fail(reader.section.line, "Targets is empty");
}

}  // namespace

void readWeaponSection(SectionLoad& load, const IniSection& section) {
    WeaponDef& w = load.rules.weapons.findOrAdd(section.id);
    // The getters below take the field's current value as their fallback, so without this reset a
    // repeated section would inherit from the earlier one.
    resetKeepingId(w);
    SectionReader reader(section, load.error);

    w.Name = reader.getString("Name", section.id);
    if (const IniEntry* e = reader.find("DamageType")) {
        // An unknown name leaves -1 in the record next to the error, and that is no valid index
        // into an armour's multipliers.
        w.DamageType = damageTypeIndex(load.rules.damageTypes, e->value);
        if (w.DamageType < 0) reader.entryError(*e, "not a damage type (see [DamageTypes])");
    }
    w.Range = reader.getNumber("Range", w.Range);
    w.MinRange = reader.getNumber("MinRange", w.MinRange);
    w.Salvo = std::max(reader.getInt("Salvo", w.Salvo), 1);
    // Zero, negative and very short intervals are raised to 1/30 without an error: 0.01 becomes
    // about 0.033.
    w.SalvoInterval = std::max(reader.getNumber("SalvoInterval", w.SalvoInterval), 1.0f / 30.0f);
    w.Arc = reader.getBool("Arc", w.Arc);
    readTargets(reader, w);

    const std::string projectile = reader.getString("Projectile", "Shell");
    if (equalsNoCase(projectile, "Shell")) w.Projectile = ProjectileKind::Shell;
    else if (equalsNoCase(projectile, "Bullet")) w.Projectile = ProjectileKind::Bullet;
    else if (equalsNoCase(projectile, "Rocket")) w.Projectile = ProjectileKind::Rocket;
    else if (equalsNoCase(projectile, "Artillery")) w.Projectile = ProjectileKind::Artillery;
    else reader.fail(section.line, "Projectile must be Shell, Bullet, Rocket or Artillery");

    w.Damage = reader.getNumber("Damage", w.Damage);
    w.Reload = reader.getNumber("Reload", w.Reload);
    w.ProjectileSpeed = reader.getNumber("ProjectileSpeed", w.ProjectileSpeed);
    w.Splash = reader.getNumber("Splash", w.Splash);
    w.TurretTurnRate = reader.getNumber("TurretTurnRate", w.TurretTurnRate);
    w.Accuracy = std::clamp(reader.getNumber("Accuracy", w.Accuracy), 0.0f, 1.0f);

    w.Guided = reader.getBool("Guided", w.Guided);
    w.Ammo = std::max(reader.getInt("Ammo", w.Ammo), 0);
    w.Interceptable = reader.getBool("Interceptable", w.Interceptable);
    w.MissileHealth = reader.getNumber("MissileHealth", w.MissileHealth);
    w.SeaSkim = reader.getBool("SeaSkim", w.SeaSkim);
    w.RadarBonus = std::max(reader.getNumber("RadarBonus", w.RadarBonus), 0.0f);
    w.Shockwave = reader.getNumber("Shockwave", w.Shockwave);
    w.MuzzleShockwave = std::max(reader.getNumber("MuzzleShockwave", w.MuzzleShockwave), 0.0f);

    w.FireSound = soundRef(reader, load.rules, "FireSound");
    w.ImpactSound = soundRef(reader, load.rules, "ImpactSound");
    reader.checkUnknownKeys();
}

}  // namespace bkn
