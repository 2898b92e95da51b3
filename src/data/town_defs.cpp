/*
 * Turns the town sections of the rules data into records and settings in load.rules.town, one
 * function per kind of section. Names are looked up in what has been loaded so far, so the order
 * of sections matters: [Zone] before [Zoning] and [Plot], [Facade] before whatever refers to it,
 * [Plot] and [TownStyle] before [PlotStyle]. Facade references are kept as indexes into
 * town.facades, with a negative number for none. A bad value is reported and the section is read
 * on, so one pass can find several mistakes; only [PlotStyle] stops early, when its plot or style
 * is not found.
 */
#include "data/town_defs.h"

#include "data/def_refs.h"
#include "data/rules.h"
#include "base/numbers.h"
#include "base/section_reader.h"
#include "base/text.h"
#include "defs/map_def.h"
#include "data/section_readers.h"

#include <filesystem>
#include <iterator>

namespace bkn {

// Index of this file:
// [SECTION] Shared readers: facades, colours, roofs, bays, sign cells
// [SECTION] [Zoning] and [Districts]
// [SECTION] [Zone], [Plot] and [Facade]
// [SECTION] [TownStyle], [PlotStyle] and [TownKit]

// ---------------------------------------------------------------------------
// [SECTION] Shared readers: facades, colours, roofs, bays, sign cells
// ---------------------------------------------------------------------------

namespace {


// The position of a word is the number stored in PlotDef::lot, so CarPark is 4. Moving or
// inserting a word changes what the later numbers stand for, and the error text in readPlotSection
// lists the same words by hand.
constexpr const char* kLotWords[]  = {"None", "Garden", "Terrace", "Courtyard", "CarPark", "Yard"};
// Stored by position too: Gable 0, Hip 1, Shallow 2. The message in readRoofs repeats the words.
constexpr const char* kRoofWords[] = {"Gable", "Hip", "Shallow"};

// Plot and plot-style Facade lines take the first facade of an id; every other
// reference the last one above the referring section.
int32_t resolveFacade(SectionReader& reader, const IniEntry& entry, const std::string& id,
                      const RecordList<FacadeDef>& facades) {
    // Stops at the first match. With two facades of the same id at indexes 2 and 5 this gives 2,
    // where lastFacadeNamed gives 5.
    for (size_t i = 0; i < facades.size(); ++i)
        if (equalsNoCase(facades[i].id, id)) return int32_t(i);
    reader.entryError(entry, "no [Facade " + id + "] above it");
    // The caller still stores this -1, so a list can hold a negative index once the error has been
    // reported.
    return -1;
}

// Looks only at the first count facades, which lets a section leave itself out of the search.
// There is no early exit, so a later duplicate replaces an earlier one; -1 means none matched.
int32_t lastFacadeNamed(const RecordList<FacadeDef>& facades, size_t count, const std::string& id) {
    int32_t found = -1;
    for (size_t i = 0; i < count && i < facades.size(); ++i)
        if (equalsNoCase(facades[i].id, id)) found = int32_t(i);
    return found;
}

// An absent key leaves the slot; a present one that finds nothing keeps an earlier facade.
void resolveFacadeSlot(SectionReader& reader, const RecordList<FacadeDef>& facades, const char* key,
                       int32_t& slot) {
    const IniEntry* entry = reader.find(key);
    if (!entry) return;
    const int32_t found = lastFacadeNamed(facades, facades.size(), entry->value);
    if (found >= 0) slot = found;
    // Tests the slot, not the search result: an unknown name is an error only when no earlier
    // facade is there to fall back on. With slot at 4 an unknown name leaves 4 and reports
    // nothing; with slot at -1 it is reported.
    if (slot < 0) reader.entryError(*entry, "no [Facade " + entry->value + "] above it");
}

// Appends to both lists without clearing them. Each Facade line makes one pair: "Brick Shop" gives
// Brick as upper and Shop as ground, while "Brick" alone leaves ground at FacadePair's default.
// RoofFacade is a single line that may name several facades.
void readFacadeLines(SectionReader& reader, const RecordList<FacadeDef>& facades,
                     std::vector<FacadePair>& pairs, std::vector<int32_t>& roofFacades) {
    for (const IniEntry* entry : reader.findAll("Facade")) {
        const std::vector<std::string> words = splitValueWords(entry->value);
        if (words.empty() || words.size() > 2) {
            reader.entryError(*entry, "expected an upper-floor [Facade] and maybe a ground-floor one");
            // Drops only this line; the other Facade lines are still read and checked.
            continue;
        }
        FacadePair pair;
        pair.upper = resolveFacade(reader, *entry, words[0], facades);
        if (words.size() == 2) pair.ground = resolveFacade(reader, *entry, words[1], facades);
        // Pushed even when a name was not found, so the number of pairs follows the well-formed
        // lines and not the names that resolved.
        pairs.push_back(pair);
    }
    if (const IniEntry* entry = reader.find("RoofFacade"))
        for (const std::string& word : splitValueWords(entry->value))
            roofFacades.push_back(resolveFacade(reader, *entry, word, facades));
}

// Appends each word's position in kRoofWords, in the order written: "Hip Gable" gives 1, 0. A word
// written twice is stored twice. An unknown word is reported and adds nothing, and the words after
// it are still read.
void readRoofs(SectionReader& reader, std::vector<uint8_t>& roofs) {
    const IniEntry* entry = reader.find("Roofs");
    if (!entry) return;
    for (const std::string& word : splitValueWords(entry->value)) {
        bool known = false;
        for (size_t i = 0; i < std::size(kRoofWords); ++i) {
            if (!equalsNoCase(word, kRoofWords[i])) continue;
            roofs.push_back(uint8_t(i));
            known = true;
            break;
        }
        if (!known) reader.entryError(*entry, "Roofs are Gable, Hip or Shallow");
    }
}

// Without the key both shares stay as they were, but one number alone resets the second: "0.4"
// gives (0.4, 0) whatever bays.y held before.
void readBays(SectionReader& reader, glm::vec2& bays) {
    const IniEntry* entry = reader.find("Bays");
    if (!entry) return;
    const std::vector<std::string> words = splitValueWords(entry->value);
    if (words.empty() || words.size() > 2) {
        reader.entryError(*entry, "expected a share, and maybe the share of those two storeys tall");
        return;
    }
    bays.x = reader.parseNumber(words[0], *entry);
    bays.y = words.size() == 2 ? reader.parseNumber(words[1], *entry) : 0.0f;
}

// Appends each colour that parses and reports each word that does not, so the list can still be
// empty after a line made up of bad words. Callers test for that themselves.
void readHexColours(SectionReader& reader, const char* key, const char* message,
                    std::vector<glm::vec3>& colours) {
    const IniEntry* entry = reader.find(key);
    if (!entry) return;
    for (const std::string& word : splitValueWords(entry->value)) {
        glm::vec4 colour(1.0f);
        // Parsing fills four components; building the vec3 from them drops the fourth.
        if (parseHexColour(word, colour)) colours.emplace_back(colour);
        else reader.entryError(*entry, message);
    }
}

std::string cellError(const char* key) { return std::string(key) + ": a cell is column 0..5, row 0..2"; }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] [Zoning] and [Districts]
// ---------------------------------------------------------------------------

void readZoningSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    TownSettings& town = load.rules.town;

    const std::string centre = reader.getString("CentreZone", "");
    // Runs through the whole list, so the last zone of that id counts. What is kept is the zone's
    // code and not its index, which is why the zones must be loaded first.
    for (const ZoneDef& zone : town.zones)
        if (equalsNoCase(zone.id, centre)) town.centreZone = zone.Code;
    // 0 can stand for "no centre zone" because readZoneSection reports codes outside 1..255. A
    // section that leaves CentreZone out is not an error.
    if (!centre.empty() && town.centreZone == 0)
        reader.fail(section.line, "CentreZone must name a [Zone] (put [Zoning] after them)");

    // Here and in the other readers the current value is handed in as the fallback, so a missing
    // key changes nothing and a repeated section alters only the keys it names.
    town.DensityRadius = reader.getNumber("DensityRadius", town.DensityRadius);
    town.TownAbove = reader.getNumber("TownAbove", town.TownAbove);
    town.CentreAbove = reader.getNumber("CentreAbove", town.CentreAbove);
    town.RoadRadius = reader.getNumber("RoadRadius", town.RoadRadius);
    town.DenseRoads = reader.getNumber("DenseRoads", town.DenseRoads);
    town.StartClearance = reader.getNumber("StartClearance", town.StartClearance);
    town.CacheClearance = reader.getNumber("CacheClearance", town.CacheClearance);
    town.MaxRise = reader.getNumber("MaxRise", town.MaxRise);

    if (const IniEntry* entry = reader.find("Frontage")) {
        for (const std::string& word : splitValueWords(entry->value)) {
            // Bit = the road kind's value.
            const int kind = wordIndex(kRoadKinds, word);
            // Bits are added to those already set and none are cleared. Words at positions 0 and 2
            // of kRoadKinds add 1 and 4, so an empty mask becomes 5.
            if (kind >= 0) town.frontage |= 1u << kind;
            else reader.entryError(*entry, "no road kind " + word);
        }
    }
    if (const IniEntry* entry = reader.find("Armor")) {
        // Overwrites the pointer even when the search fails, unlike FlatRoof below, which keeps
        // its earlier facade.
        town.armor = load.rules.findArmor(entry->value);
        if (!town.armor) reader.entryError(*entry, "no [Armor " + entry->value + "]");
    }
    if (const IniEntry* entry = reader.find("FlatRoof")) {
        const int32_t found = lastFacadeNamed(town.facades, town.facades.size(), entry->value);
        if (found >= 0) town.flatRoof = found;
        if (town.flatRoof < 0) reader.entryError(*entry, "no [Facade " + entry->value + "] above it");
    }
    // Checked after the reads, on the settings as they now stand: a section that sets only
    // TownAbove is still compared with the CentreAbove already held. Exactly 20 m passes, and so
    // do equal thresholds.
    if (town.DensityRadius < 20.0f || town.RoadRadius < 20.0f || town.TownAbove > town.CentreAbove)
        reader.fail(section.line, "DensityRadius and RoadRadius at least 20 m; CentreAbove at least TownAbove");
    reader.checkUnknownKeys();
}

void readDistrictsSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    TownSettings& t = load.rules.town;
    t.Size = readRange(reader, "Size", t.Size);
    t.Radius = readRange(reader, "Radius", t.Radius);
    t.SizeShare = reader.getNumber("SizeShare", t.SizeShare);
    t.MinWorth = reader.getNumber("MinWorth", t.MinWorth);
    t.ContestedBand = reader.getNumber("ContestedBand", t.ContestedBand);
    t.FarRatio = reader.getNumber("FarRatio", t.FarRatio);
    t.HomeIncome = reader.getNumber("HomeIncome", t.HomeIncome);
    t.ContestedIncome = reader.getNumber("ContestedIncome", t.ContestedIncome);
    t.MaxIncome = reader.getNumber("MaxIncome", t.MaxIncome);
    t.MinIncome = reader.getNumber("MinIncome", t.MinIncome);
    t.IncomeStep = reader.getInt("IncomeStep", t.IncomeStep);

    // Tests the merged values, so a key missing from this section can fail through the value it
    // already had. The limits themselves pass where the test is a strict less-than: Size.min of
    // 50, Size.min equal to Size.max, HomeIncome of 0 and IncomeStep of 1 are all accepted.
    const bool bad = t.Size.min < 50.0f || t.Size.min > t.Size.max || t.SizeShare <= 0.0f ||
                     t.Radius.min <= 0.0f || t.Radius.min > t.Radius.max || t.ContestedBand < 0.0f ||
                     t.FarRatio <= 0.0f || t.HomeIncome < 0.0f || t.ContestedIncome < 0.0f ||
                     t.MaxIncome <= 0.0f || t.MinIncome < 0.0f || t.IncomeStep < 1;
    if (bad)
        reader.fail(section.line,
                    "Size min max (at least 50 m), SizeShare above 0, Radius min max (above 0), ContestedBand "
                    "not negative, FarRatio, MaxIncome and IncomeStep above 0, incomes not negative");
    reader.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [Zone], [Plot] and [Facade]
// ---------------------------------------------------------------------------

void readZoneSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    ZoneDef& zone = load.rules.town.zones.add(section.id);
    zone.Code = reader.getInt("Code", zone.Code);
    // 0 has to stay out of use, since [Zoning] and [Plot] read a code of 0 as a zone that was not
    // found.
    if (zone.Code < 1 || zone.Code > 255) reader.fail(section.line, "Code must be 1..255");
    reader.checkUnknownKeys();
}

void readPlotSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    TownSettings& town = load.rules.town;
    PlotDef& plot = town.plots.add(section.id);

    const std::string zone = reader.getString("Zone", "");
    // Copies the code, so the plot does not depend on where the zone sits in its list. If ids
    // repeat, the last one counts.
    for (const ZoneDef& z : town.zones)
        if (equalsNoCase(z.id, zone)) plot.zone = z.Code;
    if (plot.zone == 0) reader.fail(section.line, "Zone must name a [Zone] above it");

    const std::string density = reader.getString("Density", "Suburb");
    if (equalsNoCase(density, "Centre")) plot.density = DensityCentre;
    else if (equalsNoCase(density, "Town")) plot.density = DensityTown;
    else plot.density = DensitySuburb;
    if (!equalsNoCase(density, "Suburb") && !equalsNoCase(density, "Town") && !equalsNoCase(density, "Centre"))
        reader.fail(section.line, "Density must be Suburb, Town or Centre");

    plot.Width = readRange(reader, "Width", plot.Width);
    plot.Depth = readRange(reader, "Depth", plot.Depth);
    plot.Height = readRange(reader, "Height", plot.Height);
    plot.Roof = readRange(reader, "Roof", plot.Roof);
    plot.Gap = readRange(reader, "Gap", plot.Gap);
    plot.Setback = reader.getNumber("Setback", plot.Setback);
    plot.Chance = reader.getNumber("Chance", plot.Chance);
    plot.Worth = reader.getNumber("Worth", plot.Worth);
    plot.Health = reader.getNumber("Health", plot.Health);
    if (plot.Worth < 0.0f || plot.Health <= 0.0f)
        reader.fail(section.line, "Worth must be 0 or more, Health above 0");

    plot.Rows = reader.getInt("Rows", plot.Rows);
    plot.RowGap = reader.getNumber("RowGap", plot.RowGap);
    // A flag read as a number: any value but 0 turns it on. The present flag is turned into 1 or 0
    // for the fallback, so a missing key keeps it.
    plot.Infill = reader.getNumber("Infill", plot.Infill ? 1.0f : 0.0f) != 0.0f;
    if (plot.Rows < 1 || plot.Rows > 8) reader.fail(section.line, "Rows must be 1..8");

    readHexColours(reader, "Colors", "expected #rrggbb colours", plot.colours);
    readHexColours(reader, "RoofColors", "expected #rrggbb colours", plot.roofColours);

    // Width and Depth have a lower limit of 2 m, while Height and Roof are tested only for min not
    // above max. Equal ends are allowed and give a fixed size.
    if (plot.Width.min < 2.0f || plot.Width.min > plot.Width.max || plot.Depth.min < 2.0f ||
        plot.Depth.min > plot.Depth.max || plot.Height.min > plot.Height.max || plot.Gap.min > plot.Gap.max ||
        plot.Roof.min > plot.Roof.max)
        reader.fail(section.line, "Width, Depth (at least 2 m), Height, Roof and Gap are min max");
    // The town layout steps along a row by these gaps: a negative one never ends it.
    if (plot.Gap.min < 0.0f || plot.RowGap < 0.0f)
        reader.fail(section.line, "Gap and RowGap must be 0 or more");
    // Fails for a missing key and also when no word on the line was a readable colour, since only
    // parsed colours reach the list.
    if (plot.colours.empty()) reader.fail(section.line, "Colors is required");

    readFacadeLines(reader, town.facades, plot.facades, plot.roofFacades);

    if (const IniEntry* entry = reader.find("Lot")) {
        bool known = false;
        for (size_t i = 0; i < std::size(kLotWords); ++i) {
            if (!equalsNoCase(entry->value, kLotWords[i])) continue;
            // Stores the position in kLotWords, so Courtyard gives 3. Without a Lot line the
            // default stays, and an unknown word leaves it too, after the error.
            plot.lot = uint8_t(i);
            known = true;
            break;
        }
        if (!known) reader.entryError(*entry, "Lot must be None, Garden, Terrace, Courtyard, CarPark or Yard");
    }
    readRoofs(reader, plot.roofs);

    plot.Chimneys = reader.getNumber("Chimneys", plot.Chimneys);
    plot.Dormers = reader.getNumber("Dormers", plot.Dormers);
    plot.Porches = reader.getNumber("Porches", plot.Porches);
    plot.Plant = reader.getNumber("Plant", plot.Plant);
    plot.Garages = reader.getNumber("Garages", plot.Garages);
    plot.Trees = reader.getNumber("Trees", plot.Trees);
    plot.Cars = reader.getNumber("Cars", plot.Cars);
    const auto parapet = reader.getTwoNumbers("Parapet", {plot.Parapet.x, plot.Parapet.y});
    plot.Parapet = glm::vec2(parapet.first, parapet.second);
    readBays(reader, plot.Bays);

    plot.Pitch = reader.getNumber("Pitch", plot.Pitch);
    // A plot needs a real pitch, so 0 is refused here, while readPlotStyleSection accepts it.
    if (plot.Pitch < 0.5f || plot.Pitch > 2.0f) reader.fail(section.line, "Pitch must be 0.5..2");
    reader.checkUnknownKeys();
}

void readFacadeSection(SectionLoad& load, const IniSection& section) {
    namespace fs = std::filesystem;
    SectionReader reader(section, load.error);
    RecordList<FacadeDef>& facades = load.rules.town.facades;
    // Taken before add, so it counts only the facades above this one. The Plain lookup further
    // down uses it as its limit.
    const size_t self = facades.size();
    FacadeDef& facade = facades.add(section.id);

    if (const IniEntry* entry = reader.find("Texture")) facade.texture = dataFilePath(reader, load.dataFolder, *entry);
    else reader.fail(section.line, "Texture is required");

    readHexColours(reader, "Colors", "expected #rrggbb colours", facade.colours);
    // White is put in when no colour was given or none could be read, so the list has at least one
    // entry from here on.
    if (facade.colours.empty()) facade.colours.emplace_back(1.0f, 1.0f, 1.0f);

    // Companion maps are found by name beside the texture: for walls/brick.png it looks for
    // walls/brick_nor.jpg and walls/brick_arm.jpg. Only the last extension is cut off, and the
    // companions must be .jpg whatever the texture is. Both are optional, and a missing one leaves
    // its field alone without an error.
    if (!facade.texture.empty()) {
        const fs::path texture(facade.texture);
        const std::string stem = texture.stem().string();
        const fs::path normal = texture.parent_path() / (stem + "_nor.jpg");
        const fs::path surface = texture.parent_path() / (stem + "_arm.jpg");
        // With an error code, exists returns false instead of throwing when the path cannot be
        // examined, so that case counts as a missing map.
        std::error_code ec;
        if (fs::exists(normal, ec)) facade.normalMap = normal.string();
        if (fs::exists(surface, ec)) facade.surfaceMap = surface.string();
    }

    if (const IniEntry* entry = reader.find("Plain")) {
        // Only facades above this one: a facade cannot be its own plain variant.
        const int32_t found = lastFacadeNamed(facades, self, entry->value);
        if (found >= 0) facade.plain = found;
        if (facade.plain < 0) reader.entryError(*entry, "no [Facade " + entry->value + "] above it");
    }
    if (const IniEntry* entry = reader.find("Doors"))
        for (const std::string& word : splitValueWords(entry->value))
            facade.Doors.push_back(reader.parseNumber(word, *entry));
    if (const IniEntry* entry = reader.find("Balconies"))
        for (const std::string& word : splitValueWords(entry->value))
            facade.Balconies.push_back(reader.parseNumber(word, *entry));
    const auto fascia = reader.getTwoNumbers("Fascia", {facade.Fascia.x, facade.Fascia.y});
    facade.Fascia = glm::vec2(fascia.first, fascia.second);
    reader.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [TownStyle], [PlotStyle] and [TownKit]
// ---------------------------------------------------------------------------

void readTownStyleSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    TownSettings& town = load.rules.town;
    TownStyleDef& style = town.townStyles.add(section.id);
    // The id is what a [PlotStyle] names in its Style key to attach itself to this style.
    if (style.id.empty()) reader.fail(section.line, "a [TownStyle] needs an id");

    resolveFacadeSlot(reader, town.facades, "Church", style.Church);
    resolveFacadeSlot(reader, town.facades, "ChurchPlain", style.ChurchPlain);
    resolveFacadeSlot(reader, town.facades, "ChurchRoof", style.ChurchRoof);
    resolveFacadeSlot(reader, town.facades, "SchoolWall", style.SchoolWall);
    resolveFacadeSlot(reader, town.facades, "CivicWall", style.CivicWall);
    resolveFacadeSlot(reader, town.facades, "Wall", style.Wall);

    // Pairs each key with the address of the field it fills, so the three signs share one loop and
    // one range check.
    const std::pair<const char*, SignCell*> cells[] = {
        {"SchoolSign", &style.SchoolSign}, {"PoliceSign", &style.PoliceSign}, {"FireSign", &style.FireSign}};
    for (const auto& [key, cell] : cells) {
        // The -1 fallback marks an absent key: the column comes back negative and the style's cell
        // is left untouched.
        const auto v = reader.getTwoNumbers(key, {-1.0f, -1.0f});
        // A negative column leaves the cell unset, but its row is still checked.
        if (v.first >= 0.0f) *cell = {truncateToInt(v.first), truncateToInt(v.second)};
        // Compares the numbers as written, before truncation: "5 2" passes, while "5.5 0" and "6
        // 0" are refused.
        if (v.first > 5.0f || v.second > 2.0f) reader.fail(section.line, cellError(key));
    }
    style.CopperSpires = reader.getNumber("CopperSpires", style.CopperSpires);
    reader.checkUnknownKeys();
}

void readPlotStyleSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    TownSettings& town = load.rules.town;

    const std::string styleId = reader.getString("Style", "");
    TownStyleDef* style = nullptr;
    // Keeps a pointer into the list, which holds for this call because no style is added while it
    // is in use. For the style and the plot alike, the last record of that id wins.
    for (TownStyleDef& s : town.townStyles)
        if (equalsNoCase(s.id, styleId)) style = &s;
    int32_t plot = -1;
    for (size_t i = 0; i < town.plots.size(); ++i)
        if (equalsNoCase(town.plots[i].id, section.id)) plot = int32_t(i);
    // Leaves before anything is stored, as there is no style to hold the record or no plot for it
    // to apply to. The section's other keys are then not looked at.
    if (!style || plot < 0) {
        reader.fail(section.line, "[PlotStyle " + section.id +
                                      "] needs a [Plot] of that id and Style = a [TownStyle], both above it");
        return;
    }

    // Appends without looking for an earlier entry, so two sections for the same plot and style
    // give two records. The reference stays good because nothing else is added to plotStyles
    // below.
    PlotStyleDef& ps = style->plotStyles.emplace_back();
    ps.plot = plot;
    readFacadeLines(reader, town.facades, ps.facades, ps.roofFacades);
    readRoofs(reader, ps.roofs);
    ps.Chimneys = reader.getNumber("Chimneys", ps.Chimneys);
    ps.Dormers = reader.getNumber("Dormers", ps.Dormers);
    ps.Porches = reader.getNumber("Porches", ps.Porches);
    ps.Garages = reader.getNumber("Garages", ps.Garages);
    readBays(reader, ps.Bays);
    ps.Pitch = reader.getNumber("Pitch", ps.Pitch);
    // 0 is allowed besides 0.5..2, so 0 and 0.5 pass while 0.3 and 2.5 fail.
    if (ps.Pitch != 0.0f && (ps.Pitch < 0.5f || ps.Pitch > 2.0f))
        reader.fail(section.line, "Pitch must be 0.5..2");
    reader.checkUnknownKeys();
}

namespace {

// Ties a key to a field of TownSettings through a member pointer, so one loop can fill every
// facade slot. The pointer names the field, not an object, and has to be combined with a town to
// be used.
struct KitFacadeSlot {
    const char*            key;
    int32_t TownSettings::*slot;
};

// A new kit facade needs a field in TownSettings, a row here and a higher count in the assertion
// below.
constexpr KitFacadeSlot kKitFacades[] = {
    {"Trim", &TownSettings::Trim},           {"Concrete", &TownSettings::Concrete},
    {"Hedge", &TownSettings::Hedge},         {"Fence", &TownSettings::Fence},
    {"Wall", &TownSettings::Wall},           {"Drive", &TownSettings::Drive},
    {"Path", &TownSettings::Path},           {"Asphalt", &TownSettings::Asphalt},
    {"Bays", &TownSettings::Bays},           {"Yard", &TownSettings::Yard},
    {"Lawn", &TownSettings::Lawn},           {"Garage", &TownSettings::Garage},
    {"Plant", &TownSettings::Plant},         {"Signs", &TownSettings::Signs},
    {"FireDoors", &TownSettings::FireDoors}, {"MetalRoof", &TownSettings::MetalRoof},
    {"Church", &TownSettings::Church},       {"ChurchPlain", &TownSettings::ChurchPlain},
    {"CivicWall", &TownSettings::CivicWall}, {"CivicPlain", &TownSettings::CivicPlain},
    {"SchoolWall", &TownSettings::SchoolWall}, {"ChurchRoof", &TownSettings::ChurchRoof},
};
// Stops the build when a row is added or lost without changing the count. It cannot tell whether a
// key is paired with the right field.
static_assert(std::size(kKitFacades) == 22);

// The same arrangement for keys that end up as a single model pointer. Trees, Cars and Vans are
// not in the table, because they keep whole lists.
struct KitModelSlot {
    const char*              key;
    ModelDef* TownSettings::*slot;
};

constexpr KitModelSlot kKitModels[] = {
    {"Lamp", &TownSettings::Lamp},
    {"PoliceCar", &TownSettings::PoliceCar},
    {"Gate", &TownSettings::Gate},
    {"Shed", &TownSettings::Shed},
    {"Swing", &TownSettings::Swing},
    {"WashingLine", &TownSettings::WashingLine},
    {"Greenhouse", &TownSettings::Greenhouse},
    {"Bench", &TownSettings::Bench},
    {"Bins", &TownSettings::Bins},
    {"Planter", &TownSettings::Planter},
    {"Barrier", &TownSettings::Barrier},
    {"ParkingSign", &TownSettings::ParkingSign},
    {"ShopSign", &TownSettings::ShopSign},
    {"TrolleyBay", &TownSettings::TrolleyBay},
    {"TicketMachine", &TownSettings::TicketMachine},
    {"Bollard", &TownSettings::Bollard},
};
static_assert(std::size(kKitModels) == 16);

}  // namespace

void readTownKitSection(SectionLoad& load, const IniSection& section) {
    SectionReader reader(section, load.error);
    TownSettings& town = load.rules.town;

    // Each slot follows the rule of resolveFacadeSlot, so a second [TownKit] can replace a few
    // facades and keep the rest.
    for (const KitFacadeSlot& s : kKitFacades) resolveFacadeSlot(reader, town.facades, s.key, town.*s.slot);

    resolveModelList(reader, load.rules, "Trees", town.Trees);
    resolveModelList(reader, load.rules, "Cars", town.Cars);
    resolveModelList(reader, load.rules, "Vans", town.Vans);
    for (const KitModelSlot& s : kKitModels) {
        // A fresh list for each key, so that a model found for one key cannot end up in the next
        // key's slot.
        std::vector<ModelDef*> named;
        resolveModelList(reader, load.rules, s.key, named);
        // Only the last entry of the list is kept. When nothing was found the slot holds on to its
        // earlier model and is not cleared.
        if (!named.empty()) town.*s.slot = named.back();
    }

    town.TreeScale = reader.getNumber("TreeScale", town.TreeScale);
    town.PropRange = reader.getNumber("PropRange", town.PropRange);
    town.ChurchEvery = reader.getNumber("ChurchEvery", town.ChurchEvery);
    town.SchoolEvery = reader.getNumber("SchoolEvery", town.SchoolEvery);
    town.HospitalEvery = reader.getNumber("HospitalEvery", town.HospitalEvery);
    town.StationEvery = reader.getNumber("StationEvery", town.StationEvery);
    town.PetrolEvery = reader.getNumber("PetrolEvery", town.PetrolEvery);

    const std::pair<const char*, SignCell*> cells[] = {
        {"SchoolSign", &town.SchoolSign}, {"PoliceSign", &town.PoliceSign}, {"FireSign", &town.FireSign}};
    for (const auto& [key, cell] : cells) {
        // Falls back on the cell's own column and row, unlike the -1 used for town styles. A
        // missing key therefore writes the same cell back, and the range check below also covers a
        // value set earlier.
        const auto v = reader.getTwoNumbers(key, {float(cell->column), float(cell->row)});
        *cell = {truncateToInt(v.first), truncateToInt(v.second)};
        // Tests the truncated integers, where [TownStyle] tests the numbers as written: "5.5 0"
        // becomes column 5, row 0 and passes here.
        if (cell->column < 0 || cell->column > 5 || cell->row < 0 || cell->row > 2)
            reader.fail(section.line, cellError(key));
    }
    town.CopperSpires = reader.getNumber("CopperSpires", town.CopperSpires);

    // All five spacings are tested as they now stand, whether or not this section set them;
    // exactly 100 m passes.
    if (town.ChurchEvery < 100.0f || town.SchoolEvery < 100.0f || town.HospitalEvery < 100.0f ||
        town.StationEvery < 100.0f || town.PetrolEvery < 100.0f)
        reader.fail(section.line, "the civic spacings (...Every) are at least 100 m");
    reader.checkUnknownKeys();
}

// Matches the id exactly, including case, while Style in a [PlotStyle] ignores case: "coast" does
// not find a style called "Coast" here. The first match is returned, as a pointer into this
// object's own list that the caller must not delete, or null when there is none.
const TownStyleDef* Rules::findTownStyle(std::string_view name) const {
    for (const TownStyleDef& style : town.townStyles)
        if (style.id == name) return &style;
    return nullptr;
}

}  // namespace bkn
