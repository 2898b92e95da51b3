/*
 * Turns one [Unit] section into a UnitDef record, and answers weapon-slot and movement questions
 * about a filled record. readUnitSection takes the record from load.rules, resets it and fills it
 * key by key, handing the list-like keys to the helpers in the unnamed namespace. Those helpers
 * both read and write the same record, so their order matters: weapons come before the magazine
 * and turret lines that name them, and CarrierJet comes before BuiltAt. Names of weapons, models
 * and other records are looked up in the rules during the read. A malformed list line is reported
 * through the reader and skipped, and reading goes on with the next one.
 */
#include "data/unit_def.h"

#include "data/def_reading.h"
#include "data/def_refs.h"
#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>

namespace bkn {

// Index of this file:
// [SECTION] Queries
// [SECTION] Weapons, magazines, muzzles and turrets
// [SECTION] Decks
// [SECTION] Production and voices
// [SECTION] The [Unit] reader

// ---------------------------------------------------------------------------
// [SECTION] Queries
// ---------------------------------------------------------------------------

MoveClass UnitDef::moveClass() const {
    // The order of these tests is the priority when several flags are set: swimming infantry gets
    // MoveAmphibious, not MoveInfantry. Aircraft share MoveGround with plain ground units, so a
    // caller must look at Air to tell them apart.
    if (Air) return MoveGround;
    if (Naval) return deepWater ? MoveDeepShip : MoveShip;
    if (Swims) return MoveAmphibious;
    if (Infantry) return MoveInfantry;
    return MoveGround;
}

// Slot 0 is primaryWeapon and slot n is extraWeapons[n - 1], so slot 3 reads element 2. Negative
// slots and slots past the list give null, and so does slot 0 of an unarmed unit.
WeaponDef* UnitDef::weapon(int32_t slot) const {
    if (slot == 0) return primaryWeapon;
    if (slot >= 1 && size_t(slot) <= extraWeapons.size()) return extraWeapons[size_t(slot - 1)];
    return nullptr;
}

// Returns null when no weapon can hit the class.
WeaponDef* UnitDef::weaponFor(TargetClass target) const {
    WeaponDef* best = nullptr;
    auto consider = [&](WeaponDef* w) {
        // The strict comparison lets the earlier slot win a tie: with ranges 30, 50 and 50, all
        // able to hit, slot 1 is chosen. The null test covers a unit without a primary weapon.
        if (w && w->canHit(target) && (!best || w->Range > best->Range)) best = w;
    };
    consider(primaryWeapon);
    for (WeaponDef* w : extraWeapons) consider(w);
    return best;
}

namespace {

// UnitDef::magazines holds one element per slot and is indexed by what slotOfWeapon returns, so
// this must not grow beyond that array's size.
constexpr size_t kMaxWeapons = 4;
constexpr size_t kMaxTurrets = 16;

// ---------------------------------------------------------------------------
// [SECTION] Weapons, magazines, muzzles and turrets
// ---------------------------------------------------------------------------

// Slot 0..3 whose weapon has that id, or -1.
int32_t slotOfWeapon(const UnitDef& u, const std::string& id) {
    // Empty slots are passed over. When a unit carries the same weapon twice the lowest slot is
    // returned, so lines that name the weapon by id reach only that one.
    for (int32_t slot = 0; slot < int32_t(kMaxWeapons); ++slot)
        if (const WeaponDef* w = u.weapon(slot); w && equalsNoCase(w->id, id)) return slot;
    return -1;
}

// Slots follow the order of the names across all Weapon lines, and one line may hold several. An
// unknown name takes no slot: if the second of three names is not found, the third becomes slot 1.
void readWeapons(SectionReader& reader, const Rules& rules, UnitDef& u) {
    for (const IniEntry* e : reader.findAll("Weapon")) {
        for (const std::string& word : splitValueWords(e->value)) {
            WeaponDef* w = rules.findWeapon(word);
            if (!w) reader.entryError(*e, "no [Weapon " + word + "]");
            else if (!u.primaryWeapon) u.primaryWeapon = w;
            else u.extraWeapons.push_back(w);
        }
        // Tested after each line, once all its words are added. Five weapons make one primary and
        // four extras, and the resize cuts the extras back to three.
        if (u.extraWeapons.size() > kMaxWeapons - 1) {
            reader.entryError(*e, "at most " + std::to_string(kMaxWeapons) + " weapons");
            u.extraWeapons.resize(kMaxWeapons - 1);  // slots beyond 3 do not exist
        }
    }
}

// Needs the weapons already in their slots, since each line finds its slot by weapon id. A later
// line for the same weapon replaces the earlier count.
void readMagazines(SectionReader& reader, UnitDef& u) {
    u.magazines = {0, 0, 0, 0};
    for (const IniEntry* e : reader.findAll("Magazine")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        if (words.size() != 2) {
            reader.entryError(*e, "expected '<weapon> <rounds>'");
            continue;
        }
        const int32_t slot = slotOfWeapon(u, words[0]);
        // 0 in magazines means no magazine, so a written count below 1 is raised to 1 to keep the
        // line in effect.
        if (slot < 0) reader.entryError(*e, "'" + words[0] + "' is not one of its weapons");
        else u.magazines[size_t(slot)] = std::max(leadingInt(words[1]), 1);
    }
}

// Each well-formed line adds one muzzle in file order. A skipped line leaves no gap, so the
// muzzles after it move down one index.
void readPylonMuzzles(SectionReader& reader, UnitDef& u) {
    for (const IniEntry* e : reader.findAll("PylonMuzzle")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        if (words.size() != 3) {
            reader.entryError(*e, "expected three numbers (height, forward, side)");
            continue;
        }
        u.pylonMuzzles.emplace_back(reader.parseNumber(words[0], *e), reader.parseNumber(words[1], *e),
                                    reader.parseNumber(words[2], *e));
    }
}

void readTurrets(SectionReader& reader, UnitDef& u) {
    const std::vector<const IniEntry*> turretLines = reader.findAll("Turret");
    for (const IniEntry* e : turretLines) {
        const std::vector<std::string> words = splitValueWords(e->value);
        // The slot is looked up before the word count is checked, hence the guard for an empty
        // value. The slot error further down can use words[0] because the count check has already
        // ruled out an empty list.
        const int32_t slot = words.empty() ? -1 : slotOfWeapon(u, words[0]);
        if (words.size() != 7 && words.size() != 11) {
            reader.entryError(*e, "expected '<weapon> <node> <x> <y> <z> <facing> <arc> "
                                  "[<barrels> <spacing> <reach> <height>]'");
            continue;
        }
        if (slot < 0) {
            reader.entryError(*e, "'" + words[0] + "' is not one of its weapons");
            continue;
        }
        TurretDef t;
        t.weapon = slot;
        t.node = words[1];
        t.position = glm::vec3(reader.parseNumber(words[2], *e), reader.parseNumber(words[3], *e),
                               reader.parseNumber(words[4], *e));
        t.facing = reader.parseNumber(words[5], *e) * kDegreesToRadians;
        // Held to 0..180 degrees before conversion, so 360 is stored as about 3.1416, the same
        // value a TurretDef has by default.
        t.arc = std::clamp(reader.parseNumber(words[6], *e), 0.0f, 180.0f) * kDegreesToRadians;
        // The short form of seven words keeps TurretDef's defaults: one barrel, with spacing,
        // reach and height at 0.
        if (words.size() == 11) {
            t.barrels = std::max(leadingInt(words[7]), 1);
            t.spacing = reader.parseNumber(words[8], *e);
            t.reach = reader.parseNumber(words[9], *e);
            t.height = reader.parseNumber(words[10], *e);
        }
        t.isTurret = true;
        u.turrets.push_back(t);
    }
    // Remembers where the Turret entries end, because Launcher entries are appended to the same
    // vector and must not count towards the Turret limit.
    const size_t turretCount = u.turrets.size();
    for (const IniEntry* e : reader.findAll("Launcher")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        if (words.size() != 5) {
            reader.entryError(*e, "expected '<weapon> <node> <x> <y> <z>'");
            continue;
        }
        const int32_t slot = slotOfWeapon(u, words[0]);
        if (slot < 0) {
            reader.entryError(*e, "'" + words[0] + "' is not one of its weapons");
            continue;
        }
        // Only weapon, node and position are set. The default arc and isTurret = false are what
        // mark the entry as a launcher that covers every direction.
        TurretDef t;
        t.weapon = slot;
        t.node = words[1];
        t.position = glm::vec3(reader.parseNumber(words[2], *e), reader.parseNumber(words[3], *e),
                               reader.parseNumber(words[4], *e));
        u.turrets.push_back(t);
    }
    if (turretCount > kMaxTurrets) {
        reader.entryError(*turretLines.back(), "at most " + std::to_string(kMaxTurrets) + " Turret lines");
        // Removes only the surplus Turret entries from the middle of the vector. With 18 turrets
        // and 2 launchers, elements 16 and 17 go and the launchers move down into their places.
        u.turrets.erase(u.turrets.begin() + kMaxTurrets, u.turrets.begin() + ptrdiff_t(turretCount));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Decks
// ---------------------------------------------------------------------------

bool readDeckRun(SectionReader& reader, const IniEntry& e, DeckRun& run) {
    const std::vector<std::string> words = splitValueWords(e.value);
    // The run is written only after this check, so a false return leaves the caller's value as it
    // was.
    if (words.size() != 4) {
        reader.entryError(e, "expected 'x z x z' (start, end)");
        return false;
    }
    run.start = glm::vec2(reader.parseNumber(words[0], e), reader.parseNumber(words[1], e));
    run.end = glm::vec2(reader.parseNumber(words[2], e), reader.parseNumber(words[3], e));
    return true;
}

void readDecks(SectionReader& reader, UnitDef& u) {
    readJetSlots(reader, u.JetSlot, u.jetSlotYaws);
    for (const IniEntry* e : reader.findAll("DeckLaunch")) {
        DeckRun run;
        if (readDeckRun(reader, *e, run)) u.DeckLaunch.push_back(run);
    }
    // The result can be ignored: a malformed line leaves DeckLand at its default, where start
    // equals end, and the carrier check below takes that as no landing run.
    if (const IniEntry* e = reader.find("DeckLand")) readDeckRun(reader, *e, u.DeckLand);
    u.DeckHeight = reader.getNumber("DeckHeight", u.DeckHeight);
    u.SkiJump = reader.getNumber("SkiJump", u.SkiJump);
    // Relies on Naval having been read before readDecks is called. A landing run of zero length
    // counts as missing, and DeckLaunch holds only the lines that parsed.
    if (!u.JetSlot.empty() && (u.DeckLaunch.empty() || u.DeckLand.start == u.DeckLand.end || !u.Naval))
        reader.fail(reader.section.line, "a carrier (JetSlot) needs Naval = yes, DeckLaunch and DeckLand");
}

// ---------------------------------------------------------------------------
// [SECTION] Production and voices
// ---------------------------------------------------------------------------

void readBuiltAt(SectionReader& reader, const Rules& rules, UnitDef& u) {
    const IniEntry* e = reader.find("BuiltAt");
    if (!e) return;
    bool structureNamed = false;
    for (const std::string& word : splitValueWords(e->value)) {
        // Each word is tried as a unit first, so a unit hides a building of the same id. A name
        // that matches no unit yet falls through to the structure branches.
        if (UnitDef* carrier = rules.findUnit(word)) {
            // A carrier's JetSlot list is filled only once its own section was read.
            if (u.CarrierJet && !carrier->JetSlot.empty()) u.carriers.push_back(carrier);
            else reader.entryError(*e, word + " is not a carrier, or this is not a CarrierJet");
        } else if (structureNamed) {
            reader.entryError(*e, "one structure only (and carriers, listed above this unit)");
        } else {
            // Set before the lookup, so a second structure name is reported even when the first
            // one was not found.
            structureNamed = true;
            u.BuiltAt = rules.findBuilding(word);
            if (!u.BuiltAt) reader.entryError(*e, "no [Building " + word + "]");
        }
    }
}

// Voice takes its whole value as one id, while FactionVoice splits into two words. A pair is
// stored only when both the faction and the voice set are found, so FactionVoice never holds a
// null pointer from here.
void readVoices(SectionReader& reader, const Rules& rules, UnitDef& u) {
    if (const IniEntry* e = reader.find("Voice")) {
        u.Voice = rules.findVoiceSet(e->value);
        if (!u.Voice) reader.entryError(*e, "no [VoiceSet " + e->value + "] (voices.ini)");
    }
    for (const IniEntry* e : reader.findAll("FactionVoice")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        if (words.size() != 2) {
            reader.entryError(*e, "expected '<faction> <VoiceSet>'");
            continue;
        }
        FactionDef* faction = rules.findFaction(words[0]);
        VoiceSetDef* voices = rules.findVoiceSet(words[1]);
        if (!faction) reader.entryError(*e, "no [Faction " + words[0] + "]");
        else if (!voices) reader.entryError(*e, "no [VoiceSet " + words[1] + "] (voices.ini)");
        else u.FactionVoice.push_back({faction, voices});
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The [Unit] reader
// ---------------------------------------------------------------------------

// Keys are read in a fixed order: of several faults, the first of the load is the one reported.
void readUnitSection(SectionLoad& load, const IniSection& section) {
    const Rules& rules = load.rules;
    UnitDef& u = load.rules.units.findOrAdd(section.id);
    // Most getters below pass the field's current value as the fallback, so the record must be
    // back at its defaults before the first key is read.
    resetKeepingId(u);
    SectionReader reader(section, load.error);

    u.Name = reader.getString("Name", section.id);
    // Without a Model line, the unit uses the model that shares its id.
    const std::string modelId = reader.getString("Model", section.id);
    u.Model = rules.findModel(modelId);
    if (!u.Model) reader.fail(section.line, "no [Model " + modelId + "]");
    readFactionModels(reader, rules, u.FactionModel);

    u.MaxSpeed = reader.getNumber("MaxSpeed", u.MaxSpeed);
    u.Acceleration = reader.getNumber("Acceleration", u.Acceleration);
    u.TurnRate = reader.getNumber("TurnRate", u.TurnRate);
    u.Radius = reader.getNumber("Radius", u.Radius);
    u.Length = reader.getNumber("Length", 2.0f * u.Radius);
    // Radius, Length and Width must be read in this order, as each fallback uses the earlier ones.
    // With Radius 3, Length 5 and no Width line, the width falls back to 6 and is cut to 5.
    u.Width = std::min(reader.getNumber("Width", 2.0f * u.Radius), u.Length);
    u.MaxHealth = reader.getNumber("MaxHealth", u.MaxHealth);
    u.Sight = reader.getNumber("Sight", u.Sight);

    readWeapons(reader, rules, u);
    readMagazines(reader, u);
    const auto muzzle = reader.getTwoNumbers("Muzzle", {u.Muzzle.x, u.Muzzle.y});
    u.Muzzle = glm::vec2(muzzle.first, muzzle.second);
    readPylonMuzzles(reader, u);
    readTurrets(reader, u);

    if (const IniEntry* e = reader.find("Armor")) {
        u.Armor = rules.findArmor(e->value);
        if (!u.Armor) reader.entryError(*e, "no [Armor " + e->value + "]");
    }

    u.Infantry = reader.getBool("Infantry", u.Infantry);
    u.Air = reader.getBool("Air", u.Air);
    u.FlyHeight = reader.getNumber("FlyHeight", u.FlyHeight);
    u.Hover = reader.getBool("Hover", u.Hover);
    // A hovering unit always swims; its Swims line is never asked for and so is an unknown key.
    u.Swims = u.Hover ? true : reader.getBool("Swims", u.Swims);
    u.SwimSpeed = reader.getNumber("SwimSpeed", u.SwimSpeed);
    u.Draft = reader.getNumber("Draft", u.Draft);
    u.Naval = reader.getBool("Naval", u.Naval);

    const std::string depth = reader.getString("DepthClass", "Shallow");
    if (equalsNoCase(depth, "Deep")) u.deepWater = true;
    else if (equalsNoCase(depth, "Shallow")) u.deepWater = false;
    else reader.fail(section.line, "DepthClass must be Shallow or Deep");

    u.Capacity = reader.getInt("Capacity", u.Capacity);
    u.VehicleCapacity = reader.getInt("VehicleCapacity", u.VehicleCapacity);
    u.CargoSize = std::max(reader.getInt("CargoSize", u.CargoSize), 1);

    u.Jet = reader.getBool("Jet", u.Jet);
    // Overrides even an explicit Air = no, which works only because Air was read earlier.
    if (u.Jet) u.Air = true;
    u.Ammo = reader.getInt("Ammo", u.Ammo);
    u.RearmTime = reader.getNumber("RearmTime", u.RearmTime);
    u.CruiseSpeed = reader.getNumber("CruiseSpeed", u.CruiseSpeed);
    u.FuelTime = reader.getNumber("FuelTime", u.FuelTime);
    u.CarrierJet = reader.getBool("CarrierJet", u.CarrierJet);
    if (u.CarrierJet && !u.Jet) reader.fail(section.line, "CarrierJet needs Jet = yes");
    // Falls back to the full Ammo load, so Ammo has to be read first.
    u.SkiJumpAmmo = reader.getInt("SkiJumpAmmo", u.Ammo);

    readDecks(reader, u);

    u.Clearance = reader.getNumber("Clearance", u.Radius);
    u.Limit = reader.getInt("Limit", u.Limit);
    u.Chaff = std::clamp(reader.getNumber("Chaff", u.Chaff), 0.0f, 1.0f);

    u.Submarine = reader.getBool("Submarine", u.Submarine);
    if (u.Submarine && !u.Naval) reader.fail(section.line, "Submarine needs Naval = yes");
    // For other units the Dive key is never asked for, so it is treated as unknown, like Swims on
    // a hovering unit.
    u.Dive = u.Submarine ? reader.getNumber("Dive", 4.0f) : 0.0f;

    u.Sonar = reader.getNumber("Sonar", u.Sonar);
    u.RadarSight = reader.getNumber("RadarSight", u.RadarSight);
    u.SurfaceSight = reader.getNumber("SurfaceSight", u.SurfaceSight);
    u.Scout = reader.getBool("Scout", u.Scout);
    u.Noise = reader.getNumber("Noise", u.Noise);

    u.SidebarTab = readSidebarTab(reader, rules);
    u.Description = reader.getString("Description", u.Description);
    u.DeathSound = soundRef(reader, rules, "DeathSound");
    readFactionList(reader, rules, u.Faction);
    u.Cost = reader.getInt("Cost", u.Cost);
    u.BuildTime = reader.getNumber("BuildTime", u.BuildTime);
    // Must follow both CarrierJet and the reset of carriers, since carrier names are accepted only
    // for a carrier jet.
    readBuiltAt(reader, rules, u);

    u.MissionOnly = reader.getBool("MissionOnly", u.MissionOnly);
    u.HarvestLoad = reader.getInt("HarvestLoad", u.HarvestLoad);
    u.LoadTime = reader.getNumber("LoadTime", u.LoadTime);
    u.UnloadTime = reader.getNumber("UnloadTime", u.UnloadTime);
    u.Builder = reader.getBool("Builder", u.Builder);
    readVoices(reader, rules, u);
    // Has to stay last: a key counts as known only once a getter or find has asked for it, so any
    // key read after this would be reported.
    reader.checkUnknownKeys();
}

}  // namespace bkn
