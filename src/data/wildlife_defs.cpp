/*
 * Fills the livestock, wildlife, field and farmland records of Rules from their sections. Values
 * are read over the record's current ones, so the defaults in the structs stand in for missing
 * keys, and most range checks follow the reading. A failed check reports the section's line but
 * leaves the bad value in the record. resetPerLoadLists has to run before the sections of a load
 * are read, since it empties the crops and puts the single settings back to their defaults. It
 * leaves livestock and wildlife alone; those records are reset one at a time when their section is
 * read.
 */
#include "data/wildlife_defs.h"

#include "data/def_refs.h"
#include "data/rules.h"
#include "base/numbers.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <deque>
#include <iterator>

namespace bkn {

// Index of this file:
// [SECTION] [Livestock], [Wildlife] and [WildlifeRules]
// [SECTION] [Field] and [Farmland]
// [SECTION] Once per load

// ---------------------------------------------------------------------------
// [SECTION] [Livestock], [Wildlife] and [WildlifeRules]
// ---------------------------------------------------------------------------

namespace {

// Found by exact id (case counts) or appended; reset either way, so a repeated
// section replaces the earlier one entirely.
template <class T>
T& resetRecord(std::deque<T>& table, const std::string& id) {
    // An existing record is overwritten in place, and appending to a deque does not move its
    // elements, so pointers to records stay valid through both paths.
    T* record = nullptr;
    for (T& r : table)
        if (r.id == id) {
            record = &r;
            break;
        }
    if (!record) record = &table.emplace_back();
    *record = T{};
    // The reset has wiped the id too, so it is written back. The parameter must not refer to the
    // record's own id, which is empty by now.
    record->id = id;
    return *record;
}

// The position in this list is stored as the moves value, so the order must match WildlifeMoves:
// Swim is at 2, which is MovesSwim.
constexpr const char* kMovesWords[]   = {"Ground", "Bird", "Swim", "Bask"};
// The position is the bit number of the WildlifeHabitat flag, so the order must match that enum:
// Water is at 3, and 1 << 3 is 8, HabitatWater.
constexpr const char* kHabitatWords[] = {"Fields", "Meadow", "WoodsEdge", "Water", "Shore", "Coast"};

glm::vec2 readPair(SectionReader& reader, const char* key, glm::vec2 def) {
    const auto v = reader.getTwoNumbers(key, {def.x, def.y});
    return {v.first, v.second};
}

}  // namespace

void readLivestockSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    const Rules& rules = load.rules;
    LivestockDef& animal = resetRecord(load.rules.livestock, section.id);

    animal.graze = modelRef(reader, rules, "Graze", true);
    animal.stand = modelRef(reader, rules, "Stand", false);
    animal.lie = modelRef(reader, rules, "Lie", false);
    // Runs after both lookups, so a herd without a Stand model stands in its grazing pose. A
    // missing Lie gets no such fallback and stays null.
    if (!animal.stand) animal.stand = animal.graze;

    animal.Walk = reader.getNumber("Walk", animal.Walk);
    animal.Run = reader.getNumber("Run", animal.Run);
    animal.Shy = reader.getNumber("Shy", animal.Shy);
    animal.Startle = reader.getNumber("Startle", animal.Startle);
    animal.Radius = reader.getNumber("Radius", animal.Radius);
    animal.call = soundRef(reader, rules, "Call");
    if (animal.Walk <= 0.0f || animal.Run <= 0.0f || animal.Radius <= 0.0f)
        reader.fail(section.line, "Walk, Run and Radius must be above 0");
    reader.checkUnknownKeys();
}

void readWildlifeRulesSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    // Nothing is reset here: a second [WildlifeRules] in the same load changes just the keys it
    // names, unlike a repeated [Wildlife], which starts from defaults.
    WildlifeSettings& settings = load.rules.wildlifeRules;
    if (const IniEntry* entry = reader.find("WoodsLayers")) settings.WoodsLayers = splitValueWords(entry->value);
    settings.ActiveRange = reader.getNumber("ActiveRange", settings.ActiveRange);
    reader.checkUnknownKeys();
}

void readWildlifeSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    const Rules& rules = load.rules;
    WildlifeDef& w = resetRecord(load.rules.wildlife, section.id);

    const std::string moves = reader.getString("Moves", "Ground");
    bool knownMoves = false;
    // When no word matches, moves keeps the MovesGround of the fresh record, so the model checks
    // further down still run, as for a ground animal.
    for (size_t i = 0; i < std::size(kMovesWords); ++i) {
        if (!equalsNoCase(moves, kMovesWords[i])) continue;
        w.moves = uint8_t(i);
        knownMoves = true;
        break;
    }
    if (!knownMoves) reader.fail(section.line, "Moves is Ground, Bird, Swim or Bask");

    if (const IniEntry* entry = reader.find("Habitat")) {
        // Each known word adds its bit, so "Fields Water" gives 1 | 8 = 9 and a repeated word
        // changes nothing. An unknown word is reported and the remaining ones still count.
        for (const std::string& word : splitValueWords(entry->value)) {
            bool known = false;
            for (size_t i = 0; i < std::size(kHabitatWords); ++i) {
                if (!equalsNoCase(word, kHabitatWords[i])) continue;
                w.habitat |= 1u << i;
                known = true;
                break;
            }
            if (!known)
                reader.entryError(*entry, "habitat " + word + ": Fields, Meadow, WoodsEdge, Water, Shore or Coast");
        }
    }
    // Catches a missing or empty Habitat key, and also one in which no word was recognised.
    if (w.habitat == 0) reader.fail(section.line, "Habitat is needed");

    // All four models are read as optional because which of them is needed depends on moves.
    // Ground and Bask need Stand, Bird needs Stand and Fly, Swim needs just Swim; Graze is never
    // demanded.
    w.graze = modelRef(reader, rules, "Graze", false);
    w.stand = modelRef(reader, rules, "Stand", false);
    w.swim = modelRef(reader, rules, "Swim", false);
    w.fly = modelRef(reader, rules, "Fly", false);
    if ((w.moves == MovesGround || w.moves == MovesBask) && !w.stand)
        reader.fail(section.line, "Stand is needed (a [Model] id)");
    if (w.moves == MovesBird && (!w.stand || !w.fly)) reader.fail(section.line, "a Bird needs Stand and Fly");
    if (w.moves == MovesSwim && !w.swim) reader.fail(section.line, "a swimmer needs Swim");

    w.Groups = reader.getNumber("Groups", w.Groups);
    w.MaxGroups = reader.getInt("MaxGroups", w.MaxGroups);
    // The pair travels as floats and is cut to whole numbers before the check below, so "2.9 5.5"
    // becomes 2 to 5, while a minimum of 0.9 becomes 0 and fails.
    const auto size = reader.getTwoNumbers("GroupSize", {float(w.GroupSize.min), float(w.GroupSize.max)});
    w.GroupSize = {truncateToInt(size.first), truncateToInt(size.second)};
    w.Spread = reader.getNumber("Spread", w.Spread);
    w.Walk = reader.getNumber("Walk", w.Walk);
    w.Run = reader.getNumber("Run", w.Run);
    w.FlySpeed = reader.getNumber("FlySpeed", w.FlySpeed);
    w.Altitude = readRange(reader, "Altitude", w.Altitude);
    w.Aloft = reader.getNumber("Aloft", w.Aloft);
    w.Glide = reader.getNumber("Glide", w.Glide);
    w.Flap = reader.getNumber("Flap", w.Flap);
    w.Shy = reader.getNumber("Shy", w.Shy);
    w.Startle = reader.getNumber("Startle", w.Startle);
    w.Radius = reader.getNumber("Radius", w.Radius);
    w.Hop = reader.getNumber("Hop", w.Hop);
    w.KeepFromBases = reader.getNumber("KeepFromBases", w.KeepFromBases);
    w.DrawRange = reader.getNumber("DrawRange", w.DrawRange);

    // Equal ends are allowed: "3 3" passes, "5 3" does not.
    if (w.GroupSize.min < 1 || w.GroupSize.max < w.GroupSize.min)
        reader.fail(section.line, "GroupSize is min max, at least 1");
    if (w.Walk <= 0.0f || w.Run <= 0.0f || w.FlySpeed <= 0.0f)
        reader.fail(section.line, "Walk, Run and FlySpeed must be above 0");
    if (w.Aloft < 0.0f || w.Aloft > 1.0f || w.Glide < 0.0f || w.Glide > 1.0f)
        reader.fail(section.line, "Aloft and Glide are 0..1");
    reader.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [Field] and [Farmland]
// ---------------------------------------------------------------------------

namespace {

void readField(SectionLoad& load, SectionReader& reader, const IniSection& section) {
    RecordList<FieldTypeDef>& kinds = load.rules.fieldKinds;
    // A thirteenth crop is read to report what else is wrong with it, but never
    // joins the list: the ground shader has only twelve slots.
    FieldTypeDef spare;
    // Tested before the crop is added: the twelfth finds 11 in the list and joins, the thirteenth
    // finds 12 and goes into spare.
    const bool full = kinds.size() >= kMaxFieldTypes;
    if (full) reader.fail(section.line, "at most 12 [Field] types");
    FieldTypeDef& field = full ? spare : kinds.add(section.id);
    field.id = section.id;

    field.Weight = reader.getNumber("Weight", field.Weight);
    // Color must be read first, because RowColor and BladeColor fall back to it and not to their
    // own struct defaults. A Color of 0.5 in each channel gives rows of 0.4.
    field.Color = reader.getColour("Color", field.Color, true);
    field.RowColor = reader.getColour("RowColor", field.Color * 0.8f, true);
    field.RowSpacing = reader.getNumber("RowSpacing", field.RowSpacing);
    field.RowContrast = reader.getNumber("RowContrast", field.RowContrast);

    const std::string detail = reader.getString("Detail", "Grass");
    // Any word but Dirt gives Grass, so a misspelt one leaves a valid detail beside the error
    // raised next.
    field.detail = equalsNoCase(detail, "Dirt") ? DetailDirt : DetailGrass;
    if (!equalsNoCase(detail, "Dirt") && !equalsNoCase(detail, "Grass"))
        reader.fail(section.line, "Detail must be Grass or Dirt");

    field.DetailAmount = reader.getNumber("DetailAmount", field.DetailAmount);
    field.Tramlines = readPair(reader, "Tramlines", field.Tramlines);
    field.BladeColor = reader.getColour("BladeColor", field.Color, true);
    field.BladeHeight = reader.getNumber("BladeHeight", field.BladeHeight);
    field.BladeDensity = reader.getNumber("BladeDensity", field.BladeDensity);
    // Read as a number and not with getBool: 0 means no fence, and any other value, even 0.5 or a
    // negative one, means fenced.
    field.Fenced = reader.getNumber("Fenced", field.Fenced ? 1.0f : 0.0f) != 0.0f;
    resolveModelList(reader, load.rules, "Props", field.props);
    field.PropDensity = reader.getNumber("PropDensity", field.PropDensity);
    field.PropCluster = reader.getNumber("PropCluster", field.PropCluster);
    field.RowRelief = reader.getNumber("RowRelief", field.RowRelief);
    field.Bands = readPair(reader, "Bands", field.Bands);

    if (field.RowRelief < 0.0f || field.RowRelief > 1.0f) reader.fail(section.line, "RowRelief must be 0..1");
    // Zero means no bands, so it has to pass although it is below 1: 0 and 1 are accepted, 0.5 and
    // -1 are reported.
    if (field.Bands.x < 0.0f || (field.Bands.x > 0.0f && field.Bands.x < 1.0f))
        reader.fail(section.line, "Bands must be 0 or at least 1 m across");
    if (field.RowSpacing < 0.1f) reader.fail(section.line, "RowSpacing must be at least 0.1 m");
}

void readFarmland(SectionLoad& load, SectionReader& reader, const IniSection& section) {
    // There is a single farmland record, set to defaults once per load, so a later [Farmland]
    // overrides the numbers it names and keeps the others.
    FarmlandSettings& f = load.rules.farmland;
    f.Coverage = reader.getNumber("Coverage", f.Coverage);
    f.Auto = reader.getBool("Auto", f.Auto);
    f.ZoneSize = reader.getNumber("ZoneSize", f.ZoneSize);
    f.FieldWidth = readRange(reader, "FieldWidth", f.FieldWidth);
    f.FieldLength = readRange(reader, "FieldLength", f.FieldLength);
    f.Margin = reader.getNumber("Margin", f.Margin);
    f.MaxSlope = reader.getNumber("MaxSlope", f.MaxSlope);
    f.BaseClearance = reader.getNumber("BaseClearance", f.BaseClearance);

    resolveModelList(reader, load.rules, "Hedge", f.hedges);
    resolveModelList(reader, load.rules, "HedgeTrees", f.hedgeTrees);
    resolveModelList(reader, load.rules, "Fence", f.fences);
    resolveModelList(reader, load.rules, "Wall", f.walls);

    f.HedgeChance = reader.getNumber("HedgeChance", f.HedgeChance);
    f.HedgeSpacing = reader.getNumber("HedgeSpacing", f.HedgeSpacing);
    f.HedgeTreeChance = reader.getNumber("HedgeTreeChance", f.HedgeTreeChance);
    f.HedgeScale = readRange(reader, "HedgeScale", f.HedgeScale);
    f.FenceChance = reader.getNumber("FenceChance", f.FenceChance);
    f.WallChance = reader.getNumber("WallChance", f.WallChance);
    f.TrackChance = reader.getNumber("TrackChance", f.TrackChance);
    f.TrackWidth = reader.getNumber("TrackWidth", f.TrackWidth);
    f.Range = reader.getNumber("Range", f.Range);

    if (f.TrackWidth < 0.0f || f.TrackWidth > 3.6f)
        reader.fail(section.line, "TrackWidth must be 0..3.6 m (it is stored per texel)");
    // Both sizes are checked: a field of length 0 would never fill its zone.
    if (f.FieldWidth.min < 8.0f || f.FieldWidth.min > f.FieldWidth.max || f.FieldLength.min < 8.0f ||
        f.FieldLength.min > f.FieldLength.max)
        reader.fail(section.line, "FieldWidth/FieldLength must be min max, at least 8 m");
    // The defaults sit exactly on the limit: 2 * 120 = 240, the default ZoneSize. Raising the
    // longest field to 130 therefore also needs a ZoneSize of at least 260.
    if (2.0f * f.FieldLength.max > f.ZoneSize)
        reader.fail(section.line, "ZoneSize must be at least twice the longest field");
    if (f.HedgeSpacing < 0.5f) reader.fail(section.line, "HedgeSpacing must be at least 0.5 m");
}

}  // namespace

void readFieldOrFarmlandSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    // Any type other than Farmland is read as a crop, so the caller must send nothing but [Field]
    // and [Farmland] sections here.
    if (equalsNoCase(section.type, "Farmland")) readFarmland(load, reader, section);
    else readField(load, reader, section);
    // The reader is given no list of valid keys and learns them from the calls that ask for them,
    // so this must come after the last read.
    reader.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] Once per load
// ---------------------------------------------------------------------------

void resetPerLoadLists(Rules& rules) {
    rules.clutter.clear();
    // Crops left over from the previous load would count towards the limit of twelve.
    rules.fieldKinds.clear();
    rules.groundVariants.clear();
    rules.farmland = FarmlandSettings{};
    rules.wildlifeRules = WildlifeSettings{};
    // Zones, plots, facades and styles start again; [Districts] and the other
    // single values go back to their defaults. The lists step aside while the
    // settings are replaced, so that their records stay where they are.
    TownSettings& town = rules.town;
    RecordList<ZoneDef> zones;
    RecordList<PlotDef> plots;
    RecordList<FacadeDef> facades;
    RecordList<TownStyleDef> styles;
    // After these swaps the town holds four empty lists, so the assignment below discards no
    // records. A further RecordList in TownSettings would need the same four steps: a local list,
    // swap out, swap back, clear.
    zones.swap(town.zones);
    plots.swap(town.plots);
    facades.swap(town.facades);
    styles.swap(town.townStyles);
    town = TownSettings{};
    town.zones.swap(zones);
    town.plots.swap(plots);
    town.facades.swap(facades);
    town.townStyles.swap(styles);
    // Emptied after the swap back, so that the list that owns the records clears them itself.
    town.zones.clear();
    town.plots.clear();
    town.facades.clear();
    town.townStyles.clear();
}

}  // namespace bkn
