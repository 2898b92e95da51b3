/*
 * Reads railways, street lights, power lines, prefabs and the colour palette into the loaded
 * rules. Except for the palette, whose keys are free names, each section is read key by key
 * through a SectionReader, with limits applied to some numbers on the way in. Model ids are looked
 * up in the same rules, so the models they name must be there already. A list line with the wrong
 * number of words is reported and skipped, and the rest of its section is still read.
 */
#include "data/railway_defs.h"

#include "data/rules.h"
#include "base/numbers.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>

namespace bkn {

// Index of this file:
// [SECTION] [Railway]
// [SECTION] [StreetLight] and [PowerLine]
// [SECTION] [Prefab] and [Palette]

// ---------------------------------------------------------------------------
// [SECTION] [Railway]
// ---------------------------------------------------------------------------

namespace {

// "<model> <length m>"; false after reporting a line of another shape.
bool readRailCar(SectionReader& reader, const Rules& rules, const IniEntry& entry, RailCar& car) {
    const std::vector<std::string> words = splitValueWords(entry.value);
    if (words.size() != 2) {
        reader.entryError(entry, "expected '<model> <length m>'");
        return false;
    }
    // A missing model is reported, but the car is still filled and accepted, since it keeps the id
    // as text and not a pointer. A length under 1 is raised: 'Tanker 0.5' gives a car of 1 m.
    if (!rules.findModel(words[0])) reader.entryError(entry, "no [Model " + words[0] + "]");
    car.model = words[0];
    car.length = std::max(reader.parseNumber(words[1], entry), 1.0f);
    return true;
}

}  // namespace

void readRailwaySection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    const Rules& rules = load.rules;
    RailwaySettings& rail = load.rules.railway;
    // The last [Railway] of a load decides everything it leaves out.
    rail = RailwaySettings{};

    for (const IniEntry* entry : reader.findAll("Car")) {
        RailCar car;
        if (readRailCar(reader, rules, *entry, car)) rail.cars.push_back(car);
    }
    rail.Coupling = reader.getNumber("Coupling", rail.Coupling);
    // The lower limits raise a value without a report: a Speed of 0.2 becomes 0.5.
    rail.Speed = std::max(reader.getNumber("Speed", rail.Speed), 0.5f);
    rail.Accel = std::max(reader.getNumber("Accel", rail.Accel), 0.05f);
    rail.Stop = std::max(reader.getNumber("Stop", rail.Stop), 0.0f);
    rail.EndGap = reader.getNumber("EndGap", rail.EndGap);
    rail.Delivery = reader.getInt("Delivery", rail.Delivery);
    rail.StationRadius = reader.getNumber("StationRadius", rail.StationRadius);
    rail.StationReach = reader.getNumber("StationReach", rail.StationReach);
    rail.MinLine = reader.getNumber("MinLine", rail.MinLine);

    rail.StationModel = reader.getString("StationModel", rail.StationModel);
    // Runs for the default id too, so a section without StationModel still needs a [Model
    // Station]. The report uses the section's line because there may be no entry to point at.
    if (!rules.findModel(rail.StationModel))
        reader.fail(section.line, "StationModel: no [Model " + rail.StationModel + "]");
    rail.PlatformEdge = reader.getNumber("PlatformEdge", rail.PlatformEdge);
    rail.StationDepth = reader.getNumber("StationDepth", rail.StationDepth);

    // Pairs each key with the field it fills. A car is copied into its field only after a
    // successful read, so an absent key, or a MissionCoach line without a length, keeps the
    // default, here TrainCoach at 24.6 m.
    const std::pair<const char*, RailCar*> missionCars[] = {
        {"MissionLoco", &rail.MissionLoco}, {"MissionCoach", &rail.MissionCoach}, {"MissionFlat", &rail.MissionFlat}};
    for (const auto& [key, slot] : missionCars) {
        const IniEntry* entry = reader.find(key);
        RailCar car;
        if (entry && readRailCar(reader, rules, *entry, car)) *slot = car;
    }

    rail.CoachSeats = std::max(reader.getInt("CoachSeats", rail.CoachSeats), 0);
    rail.FlatDeck = reader.getNumber("FlatDeck", rail.FlatDeck);
    rail.BoardReach = std::max(reader.getNumber("BoardReach", rail.BoardReach), 2.0f);
    reader.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [StreetLight] and [PowerLine]
// ---------------------------------------------------------------------------

namespace {

// Shared by street lights and power lines. An id that finds no model is reported at the section's
// line and the null is handed back, so the model field of either record can be null.
ModelDef* readFixtureModel(SectionReader& reader, const Rules& rules) {
    const std::string id = reader.getString("Model", "");
    ModelDef* model = rules.findModel(id);
    if (!model) reader.fail(reader.section.line, "Model: no [Model " + id + "]");
    return model;
}

}  // namespace

void readStreetLightSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    StreetLightDef& light = load.rules.streetLights.findOrAdd(section.id);
    resetKeepingId(light);
    light.Name = reader.getString("Name", light.id);
    light.model = readFixtureModel(reader, load.rules);
    light.Spacing = reader.getNumber("Spacing", light.Spacing);
    if (light.Spacing < 6.0f) reader.fail(section.line, "Spacing: at least 6 m");
    light.Inset = reader.getNumber("Inset", light.Inset);
    light.Verge = reader.getNumber("Verge", light.Verge);

    // Staggered needs no assignment because it is the default after the reset; it is tested only
    // to keep it from being reported. A wrong word leaves that default too.
    if (const IniEntry* entry = reader.find("Sides")) {
        if (equalsNoCase(entry->value, "One")) light.sides = SidesOne;
        else if (equalsNoCase(entry->value, "Both")) light.sides = SidesBoth;
        else if (!equalsNoCase(entry->value, "Staggered")) reader.entryError(*entry, "expected One, Both or Staggered");
    }
    reader.checkUnknownKeys();
}

void readPowerLineSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    PowerLineDef& line = load.rules.powerLines.findOrAdd(section.id);
    resetKeepingId(line);
    line.Name = reader.getString("Name", line.id);
    line.model = readFixtureModel(reader, load.rules);
    line.Scale = reader.getNumber("Scale", line.Scale);

    line.wires.clear();
    for (const IniEntry* entry : reader.findAll("Wire")) {
        const std::vector<std::string> words = splitValueWords(entry->value);
        if (words.size() != 3) {
            reader.entryError(*entry, "expected 'x y z' (model metres)");
            continue;
        }
        line.wires.emplace_back(reader.parseNumber(words[0], *entry), reader.parseNumber(words[1], *entry),
                                reader.parseNumber(words[2], *entry));
    }
    // Limited to 0..0.2 without a report, so 0.5 becomes 0.2.
    line.Sag = std::clamp(reader.getNumber("Sag", line.Sag), 0.0f, 0.2f);
    line.Thickness = reader.getNumber("Thickness", line.Thickness);
    line.Color = glm::vec4(reader.getColour("Color", glm::vec3(line.Color), true), 1.0f);
    line.Span = reader.getNumber("Span", line.Span);
    reader.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [Prefab] and [Palette]
// ---------------------------------------------------------------------------

void readPrefabSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    // Nothing is reset as a whole here: Name is assigned and pieces cleared, and id is the only
    // other field. A repeated id therefore replaces the earlier pieces, and a field added to
    // PrefabDef would need its own reset.
    PrefabDef& prefab = load.rules.prefabs.findOrAdd(section.id);
    prefab.Name = reader.getString("Name", prefab.id);
    prefab.pieces.clear();

    for (const IniEntry* entry : reader.findAll("Piece")) {
        const std::vector<std::string> words = splitValueWords(entry->value);
        if (words.size() < 3 || words.size() > 5) {
            reader.entryError(*entry, "expected ModelId x z [yaw [lift]]");
            continue;
        }
        PrefabPiece piece;
        piece.model = load.rules.findModel(words[0]);
        // Skipping the line here means that each stored piece has a model.
        if (!piece.model) {
            reader.entryError(*entry, "no [Model " + words[0] + "]");
            continue;
        }
        piece.x = reader.parseNumber(words[1], *entry);
        piece.z = reader.parseNumber(words[2], *entry);
        // Yaw is written in degrees and stored in radians: 'Crate 4 -2 90' gives a yaw of about
        // 1.571 and leaves lift at 0.
        if (words.size() > 3) piece.yaw = reader.parseNumber(words[3], *entry) * kDegreesToRadians;
        if (words.size() > 4) piece.lift = reader.parseNumber(words[4], *entry);
        prefab.pieces.push_back(piece);
    }
    reader.checkUnknownKeys();
}

// Every key is a colour name, so there is no unknown key.
void readPaletteSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    // The palette is not cleared first, so several sections add up and a repeated key takes the
    // later colour. A bad value leaves an earlier colour of that key in place.
    for (const IniEntry& entry : section.entries) {
        glm::vec4 colour(1.0f);
        if (!parseHexColour(entry.value, colour)) {
            reader.entryError(entry, "expected #rrggbb");
            continue;
        }
        load.rules.palette[entry.key] = colour;
    }
}

}  // namespace bkn
