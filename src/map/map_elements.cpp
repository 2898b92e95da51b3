// The element lines of a [Map] section: one placed thing per line.
//
// Index of this file:
// [SECTION] Kinds in reading order
// [SECTION] Starts, caches, placed objects and units
// [SECTION] Roads and bridges
// [SECTION] Rivers, ambience, lakes and power lines
// [SECTION] Farms and fields
// [SECTION] Lots, areas and boundaries
// [SECTION] Cities, towns and stations

#include "map/map_reader_local.h"

#include "base/numbers.h"
#include "base/text.h"
#include "data/rules.h"
#include "map/area_options.h"
#include "map/map_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bkn {

namespace {

// Joins the words from 'from' up to but not including 'to' with single spaces. It puts names of
// several words back together after the line was split; an empty range gives an empty text.
std::string joinWords(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) {
        if (i > from) text += " ";
        text += words[i];
    }
    return text;
}

// One wording for the fields, lots, areas and boundaries that test their points with nearMap.
std::string marginMessage() {
    return "a point more than " + formatMapNumber(kMapPointMargin) + " m off the map";
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Kinds in reading order
// ---------------------------------------------------------------------------

void MapReader::readElements() {
    // The order matters in two places: bridges look up roads by index, and field shapes look up
    // fields by index, so both have to come after the lists they refer to.
    readStarts();
    readCaches();
    readPlacedObjects("Building", true, map.buildings);
    readUnits(true);
    readUnits(false);
    readPlacedObjects("Decor", false, map.decor);
    readPlacedObjects("Road", false, map.roads);
    readRoadPaths();
    // Adds spans to entries of map.roadPaths, which readRoadPaths has to have filled.
    readBridges();
    readRivers();
    readAmbiences();
    readLakes();
    readPowerLines();
    readFarms();
    readFields();
    // Appends outlines to entries of map.fields, so it can't move ahead of readFields.
    readFieldShapes();
    readLotsAreasBoundaries();
    readCities();
    readTowns();
    readStations();
}

// Shared by roads, power lines and farms. Returns the first word and appends the points to target;
// on a wrong word count it reports the line, leaves target alone and returns an empty text, which
// the callers take as the sign to skip the line.
std::string MapReader::readKindAndPoints(const IniEntry& line, const std::vector<std::string>& words,
                                         int minPoints, std::vector<MapPoint>& target) {
    // A kind plus pairs is an odd number of words. With minPoints 2 the smallest line has five:
    // the kind and two points.
    if (words.size() < size_t(2 * minPoints + 1) || words.size() % 2 == 0) {
        reader.entryError(line, "expected a kind and at least " + std::to_string(minPoints) + " 'x z' points");
        return {};
    }
    for (size_t i = 1; i + 1 < words.size(); i += 2) target.push_back(point(words[i], words[i + 1], line));
    return words[0];
}

// ---------------------------------------------------------------------------
// [SECTION] Starts, caches, placed objects and units
// ---------------------------------------------------------------------------

void MapReader::readStarts() {
    const std::vector<const IniEntry*> lines = reader.findAll("Start");
    for (const IniEntry* e : lines) {
        const std::vector<std::string> w = splitValueWords(e->value);
        if (w.size() != 2) {
            reader.entryError(*e, "expected 'x z'");
            continue;
        }
        map.starts.push_back(point(w[0], w[1], *e));
    }
    // No Start line at all is not reported here, and map.players keeps its value.
    if (lines.empty()) return;
    // Counts the lines found, including those refused above. The report is tied to the first
    // Start, as no single line is to blame.
    if (lines.size() < 2 || lines.size() > 8) reader.entryError(*lines.front(), "a map needs 2..8 Starts");
    // Follows the starts accepted, held within 2..8: one good start still gives 2 players, and ten
    // give 8. The list of starts itself is not shortened.
    map.players = std::clamp(int32_t(map.starts.size()), 2, 8);
}

void MapReader::readCaches() {
    for (const IniEntry* e : reader.findAll("Cache")) {
        const std::vector<std::string> w = splitValueWords(e->value);
        // The amount is required, so a line with only a position is skipped as a whole.
        if (w.size() != 3) {
            reader.entryError(*e, "expected 'x z amount'");
            continue;
        }
        MapCache cache;
        const MapPoint p = point(w[0], w[1], *e);
        cache.x = p.x;
        cache.z = p.z;
        cache.amount = whole(w[2], *e);
        map.caches.push_back(cache);
    }
}

// Reads Building, Decor and Road lines, which share one layout. The civilian flag allows a
// trailing tag and has the id looked up among the buildings instead of the models.
void MapReader::readPlacedObjects(const char* kind, bool civilian, std::vector<MapObject>& target) {
    for (const IniEntry* e : reader.findAll(kind)) {
        std::vector<std::string> w = splitValueWords(e->value);
        MapObject object;
        // Six words are the four required ones plus "tag T". The pair is taken off the end before
        // the count below, which would otherwise take it for pitch and lift: "A 10 20 90 tag B"
        // leaves four words and the tag B.
        if (civilian && w.size() >= 6 && equalsNoCase(w[w.size() - 2], "tag")) {
            object.tag = w.back();
            w.resize(w.size() - 2);
        }
        if (w.size() < 4 || w.size() > 7) {
            reader.entryError(*e, "expected 'id x z yawDegrees [pitchDegrees [lift [scale]]]'");
            continue;
        }
        object.id = w[0];
        // Without rules there is nothing to look the id up in, so it goes unchecked. With them, an
        // unknown id is reported but the object is still added.
        if (!rules) {
        } else if (civilian) {
            const BuildingDef* building = rules->findBuilding(object.id);
            if (!building || !building->Civilian)
                reader.entryError(*e, "no civilian [Building " + object.id + "]");
        } else if (!rules->findModel(object.id)) {
            reader.entryError(*e, "no [Model " + object.id + "]");
        }
        const MapPoint p = point(w[1], w[2], *e);
        object.x = p.x;
        object.z = p.z;
        // The file holds degrees, while the map keeps radians.
        object.yaw = number(w[3], *e) * kDegreesToRadians;
        // The optional values go by position: a lift needs a pitch before it, and a scale needs
        // both. Values left out keep the defaults of MapObject.
        if (w.size() > 4) object.pitch = number(w[4], *e) * kDegreesToRadians;
        if (w.size() > 5) object.lift = number(w[5], *e);
        if (w.size() > 6) object.scale = number(w[6], *e);
        target.push_back(object);
    }
}

// One reader for Unit and Structure lines. They differ in the table that the id is looked up in
// and in the last flag word, immobile for units and nopower for structures.
void MapReader::readUnits(bool units) {
    for (const IniEntry* e : reader.findAll(units ? "Unit" : "Structure")) {
        const std::vector<std::string> w = splitValueWords(e->value);
        if (w.size() < 5) {
            reader.entryError(*e, std::string("expected 'player|hostile ") + (units ? "UnitId" : "BuildingId") +
                                      " x z yawDegrees [tag T] [hp N]" + (units ? " [immobile]'" : " [nopower]'"));
            continue;
        }
        MapUnit unit;
        // Options start after the five fixed words and may come in any order.
        for (size_t i = 5; i < w.size(); ++i) {
            // The value is taken by stepping i forward inside the branch. A "tag" at the very end
            // has no value to take and falls through to the report below.
            if (equalsNoCase(w[i], "tag") && i + 1 < w.size()) {
                unit.tag = w[++i];
            } else if (equalsNoCase(w[i], "hp") && i + 1 < w.size()) {
                // At least 1, so a line can't place something with no hit points.
                unit.hp = std::max(number(w[++i], *e), 1.0f);
            } else if (units && equalsNoCase(w[i], "immobile")) {
                unit.immobile = true;
            } else if (!units && equalsNoCase(w[i], "nopower")) {
                unit.nopower = true;
            } else {
                // Reports the word and carries on; the unit is still added with the options that
                // were understood.
                reader.entryError(*e, "bad '" + w[i] + "' (expected tag T, hp N" +
                                          (units ? " or immobile)" : " or nopower)"));
            }
        }
        unit.isUnit = units;
        if (equalsNoCase(w[0], "hostile")) {
            // -1 marks a hostile owner. It is set here without the range check, which would report
            // it.
            unit.player = -1;
        } else {
            // Read as a number and then cut, so "3.7" is player 3. The size test before the cast
            // matters, since converting a float too large for an int is undefined.
            const float player = number(w[0], *e);
            // Cut toward zero; anything outside the int range is out of 0..7 anyway.
            unit.player = (std::isfinite(player) && std::fabs(player) < 1.0e9f) ? int32_t(std::trunc(player)) : -1;
            if (!std::isfinite(player) || unit.player < 0 || unit.player > 7)
                reader.entryError(*e, "player must be 0..7 or hostile");
        }
        unit.id = w[1];
        // An unknown id is reported, not dropped. Without rules the check is left out.
        if (rules && (units ? !rules->findUnit(unit.id) : !rules->findBuilding(unit.id)))
            reader.entryError(*e, std::string("no [") + (units ? "Unit " : "Building ") + unit.id + "]");
        const MapPoint p = point(w[2], w[3], *e);
        unit.x = p.x;
        unit.z = p.z;
        unit.heading = number(w[4], *e) * kDegreesToRadians;
        map.units.push_back(unit);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Roads and bridges
// ---------------------------------------------------------------------------

void MapReader::readRoadPaths() {
    for (const IniEntry* e : reader.findAll("RoadPath")) {
        RoadPath road;
        std::vector<std::string> w;
        // The named options are picked out first, so they may stand anywhere on the line; what
        // remains in w must be the kind, an optional material and the points.
        for (const std::string& word : splitValueWords(e->value)) {
            // Seven characters for "Lights=" and at least one for the value. The name is matched
            // in either case, and the value is kept as written.
            if (word.size() >= 8 && equalsNoCase(std::string_view(word).substr(0, 7), "Lights="))
                road.lights = word.substr(7);
            else if (equalsNoCase(word, "Fixed"))
                road.fixed = true;
            else
                w.push_back(word);
        }
        // The material is optional and sits between the kind and the first x. It is taken out so
        // that the rest is again a kind followed by pairs, the shape that readKindAndPoints checks
        // by counting.
        if (w.size() >= 2) {
            if (const int material = wordIndex(kMaterials, w[1]); material >= 0) {
                road.material = BridgeMaterial(material);
                w.erase(w.begin() + 1);
            }
        }
        std::string kindWord = readKindAndPoints(*e, w, 2, road.points);
        if (kindWord.empty()) continue;
        // The number of lanes is glued to the kind: "Dual2" is split into Dual and 2 lanes. The
        // search starts at the second character, so the kind keeps at least one.
        const size_t digit = kindWord.find_first_of("0123456789", 1);
        if (digit != std::string::npos) {
            // Has to be read before the resize below cuts the digits off.
            road.lanes = leadingInt(kindWord.substr(digit));
            kindWord.resize(digit);
        }
        const int kind = wordIndex(kRoadKinds, kindWord);
        if (kind < 0) {
            reader.entryError(*e, "expected Country, Track, Street, OneWay, Dual, Roundabout, Rail, RailDouble or "
                                  "RailElectric");
        } else {
            road.kind = RoadKind(kind);
            // 0 lanes means that none were given. The kind is stored first, so that allowsLanes()
            // is asked about the road as read.
            if (road.lanes != 0 && (!road.allowsLanes() || road.lanes < 1 || road.lanes > 3))
                reader.entryError(*e, "lanes (1..3) only on OneWay, Dual or Roundabout");
        }
        // A road with an unknown kind or a bad lane count is added all the same, so the roads
        // after it keep the index that Bridge lines use.
        map.roadPaths.push_back(std::move(road));
    }
}

void MapReader::readBridges() {
    for (const IniEntry* e : reader.findAll("Bridge")) {
        const std::vector<std::string> w = splitValueWords(e->value);
        // Only "level" is accepted as a sixth word; a different one fails the count check below.
        const bool level = w.size() == 6 && equalsNoCase(w[5], "level");
        if (w.size() != 5 && !level) {
            reader.entryError(*e, "expected 'roadIndex from to deckFrom deckTo [level]'");
            continue;
        }
        const int32_t index = whole(w[0], *e);
        // The negative test comes first, because a negative index cast to size_t would turn into a
        // huge one.
        if (index < 0 || size_t(index) >= map.roadPaths.size()) {
            reader.entryError(*e, "no RoadPath " + w[0] + " (they count from 0, in file order)");
            continue;
        }
        // A reference, so the span pushed at the end lands in the map's own road.
        RoadPath& road = map.roadPaths[size_t(index)];
        SpanProfile span;
        span.from = number(w[1], *e);
        span.to = number(w[2], *e);
        span.deckFrom = number(w[3], *e);
        span.deckTo = number(w[4], *e);
        span.level = level;
        // A word that is no finite number was reported above and leaves no span.
        bool finite = true;
        // Reads the five words again just to learn whether they are finite, because number()
        // returns a value but not whether it failed.
        for (size_t i = 0; i < 5; ++i) {
            float value = 0.0f;
            finite = finite && parseFloatText(w[i], value);
        }
        if (!finite) continue;
        // A span runs forward along its road and stays on it: the road builder walks
        // the road from one end to the other.
        const float length = road.length();
        // The measured length and the file's rounded numbers need not agree exactly, so the end
        // gets an allowance that grows with the number of points.
        const float slack = kSpanSlackPerPoint * float(road.points.size());
        // Written as a negated whole, so a comparison with a NaN fails it too. A span with from
        // equal to to has no length and is refused.
        if (!(span.from >= 0.0f && span.from < span.to && span.to <= length + slack)) {
            reader.entryError(*e, "a bridge runs along its road: 0 <= from < to <= " + formatMapNumber(length) +
                                      " (the road's length in m)");
            continue;
        }
        road.spans.push_back(span);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Rivers, ambience, lakes and power lines
// ---------------------------------------------------------------------------

void MapReader::readRivers() {
    for (const IniEntry* e : reader.findAll("River")) {
        const std::vector<std::string> w = splitValueWords(e->value);
        // One width and then groups of three: 7 words make two points, 10 make three, and 8 or 9
        // are refused.
        if (w.size() < 7 || (w.size() - 1) % 3 != 0) {
            reader.entryError(*e, "expected a width and at least two 'x z level' points");
            continue;
        }
        RiverDef river;
        river.width = number(w[0], *e);
        for (size_t i = 1; i + 2 < w.size(); i += 3) {
            const MapPoint p = point(w[i], w[i + 1], *e);
            // The line gives x, z, level, but the point takes the level in the middle, so the
            // arguments are not in the order of the words.
            river.points.push_back({p.x, number(w[i + 2], *e), p.z});
        }
        // The negation also catches a NaN width. The river is reported and still added, as it is
        // after the level check.
        if (!(river.width > 0.0f)) reader.entryError(*e, "a river's width must be more than 0");
        for (size_t i = 1; i < river.points.size(); ++i) {
            // Compares neighbouring points with 1 cm of tolerance for rounded numbers: 5 followed
            // by 5.005 passes, 5 followed by 5.2 is reported.
            if (river.points[i].level > river.points[i - 1].level + 0.01f) {
                reader.entryError(*e, "a river never runs uphill: its levels must fall (or stay level) from the "
                                      "first point on");
                // One report per river is enough, even if it climbs in several places.
                break;
            }
        }
        map.rivers.push_back(std::move(river));
    }
}

void MapReader::readAmbiences() {
    for (const IniEntry* e : reader.findAll("Ambience")) {
        const std::vector<std::string> w = splitValueWords(e->value);
        // The layout is fixed, so a missing radius is an error and gets no default.
        if (w.size() != 4) {
            reader.entryError(*e, "expected 'SoundId x z radius'");
            continue;
        }
        MapAmbience ambience;
        ambience.sound = w[0];
        const MapPoint p = point(w[1], w[2], *e);
        ambience.x = p.x;
        ambience.z = p.z;
        // Raised to at least 1 without a report, so a zero or negative radius can't get into the
        // map.
        ambience.radius = std::max(number(w[3], *e), 1.0f);
        map.ambiences.push_back(ambience);
    }
}

void MapReader::readLakes() {
    for (const IniEntry* e : reader.findAll("Lake")) {
        const std::vector<std::string> w = splitValueWords(e->value);
        if (w.size() != 3) {
            reader.entryError(*e, "expected 'x z level'");
            continue;
        }
        const MapPoint p = point(w[0], w[1], *e);
        // The level comes last both on the line and in the record, unlike the points of a river.
        map.lakes.push_back({p.x, p.z, number(w[2], *e)});
    }
}

void MapReader::readPowerLines() {
    for (const IniEntry* e : reader.findAll("PowerLine")) {
        MapPowerLine line;
        // The kind is stored as written and is not compared with a list here. An empty one means
        // that the points were refused and reported, so the line is dropped.
        line.kind = readKindAndPoints(*e, splitValueWords(e->value), 2, line.points);
        if (!line.kind.empty()) map.powerLines.push_back(std::move(line));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Farms and fields
// ---------------------------------------------------------------------------

void MapReader::readFarms() {
    for (const IniEntry* e : reader.findAll("Farm")) {
        MapFarm farm;
        // An outline needs three points, so the shortest Farm line has seven words: the edge and
        // six numbers.
        const std::string edge = readKindAndPoints(*e, splitValueWords(e->value), 3, farm.outline);
        if (edge.empty()) continue;
        const int kind = wordIndex(kEdges, edge);
        // An unknown edge word is reported, and the farm is kept with its default edge.
        if (kind >= 0) farm.edge = EdgeKind(kind);
        else reader.entryError(*e, "expected Hedge, Fence, Wall or None");
        map.farms.push_back(std::move(farm));
    }
}

void MapReader::readFields() {
    for (const IniEntry* e : reader.findAll("Field")) {
        const std::vector<std::string> w = splitValueWords(e->value);
        // Variation and tracks can be added one by one, but the four numbers of the cut come
        // together and need both before them. That leaves 6, 7, 8 or 12 words.
        if (w.size() != 6 && w.size() != 7 && w.size() != 8 && w.size() != 12) {
            reader.entryError(*e, "expected 'crop x z length width angleDegrees [variation [tracks [x0 z0 x1 z1]]]'");
            continue;
        }
        MapField field;
        field.crop = w[0];
        const MapPoint p = point(w[1], w[2], *e);
        field.x = p.x;
        field.z = p.z;
        const float width = number(w[4], *e);
        const float length = number(w[3], *e);
        // Tested before the halves are stored. A field that is too large is left out of the map,
        // not shrunk.
        if (length > kMaxFieldSide || width > kMaxFieldSide) {
            reader.entryError(*e, "a field's length and width are m, at most " + formatMapNumber(kMaxFieldSide));
            continue;
        }
        // The file gives full sides and the map keeps halves. The floor of 1 makes the smallest
        // field 2 m by 2 m.
        field.halfLength = std::max(length * 0.5f, 1.0f);
        field.halfWidth = std::max(width * 0.5f, 1.0f);
        field.angle = number(w[5], *e) * kDegreesToRadians;
        // Clamped before the cast, because a byte would wrap: 300 becomes 255 and not 44.
        if (w.size() >= 7) field.variation = uint8_t(std::clamp(whole(w[6], *e), 0, 255));
        if (w.size() >= 8) {
            const int32_t tracks = whole(w[7], *e);
            // Two flags in one number: 1 is a track on one side, 2 on the other, 3 on both.
            field.trackOneSide = (tracks & 1) != 0;
            field.trackOtherSide = (tracks & 2) != 0;
        }
        if (w.size() == 12) {
            for (int i = 0; i < 4; ++i) field.cut[i] = number(w[size_t(8 + i)], *e);
            // The four numbers are two points, x0 z0 and x1 z1, tested separately. A cut too far
            // out is reported, but the field is still added.
            if (!nearMap({field.cut[0], field.cut[1]}) || !nearMap({field.cut[2], field.cut[3]}))
                reader.entryError(*e, marginMessage());
        }
        map.fields.push_back(std::move(field));
    }
}

void MapReader::readFieldShapes() {
    for (const IniEntry* e : reader.findAll("FieldShape")) {
        const std::vector<std::string> w = splitValueWords(e->value);
        // One index and three points make seven words, and the index in front makes a complete
        // line odd.
        if (w.size() < 7 || w.size() % 2 == 0) {
            reader.entryError(*e, "expected 'fieldIndex x z x z x z ...' (at least three points)");
            continue;
        }
        const int32_t index = whole(w[0], *e);
        // The index must point to a field read before; as in readBridges, the sign is tested ahead
        // of the cast.
        if (index < 0 || size_t(index) >= map.fields.size()) {
            reader.entryError(*e, "no Field " + w[0] + " (they count from 0, in file order)");
            continue;
        }
        // Points are appended, so a second line for the same field continues its outline and does
        // not replace it.
        for (size_t i = 1; i + 1 < w.size(); i += 2)
            map.fields[size_t(index)].shape.push_back(point(w[i], w[i + 1], *e));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Lots, areas and boundaries
// ---------------------------------------------------------------------------

void MapReader::readLotsAreasBoundaries() {
    // Points may lie a little off the map, not anywhere: the town builder walks them.
    const auto allNear = [this](const std::vector<MapPoint>& points) {
        // True for an empty list as well, but the parsers have already refused lines with too few
        // points.
        return std::all_of(points.begin(), points.end(), [this](MapPoint p) { return nearMap(p); });
    };
    for (const IniEntry* e : reader.findAll("Lot")) {
        MapLot lot;
        // A new string for each line: the option parsers take text left in it for a failure.
        std::string message;
        // A lot goes into the map only if it parses and lies near it. Each failing line gets one
        // report, and the record is dropped.
        if (!parseLotOptions(splitValueWords(e->value), lot, message)) reader.entryError(*e, message);
        else if (!nearMap({lot.x, lot.z})) reader.entryError(*e, marginMessage());
        else map.lots.push_back(lot);
    }
    for (const IniEntry* e : reader.findAll("Area")) {
        MapArea area;
        std::string message;
        // The area is moved into the list after its points are tested, since they are gone from
        // the local record afterwards.
        if (!parseAreaLine(splitValueWords(e->value), area, message)) reader.entryError(*e, message);
        else if (!allNear(area.points)) reader.entryError(*e, marginMessage());
        else map.areas.push_back(std::move(area));
    }
    for (const IniEntry* e : reader.findAll("Boundary")) {
        MapBoundary boundary;
        std::string message;
        // Same two steps as for areas: first the parser's own message, then the margin test on the
        // whole line of points.
        if (!parseBoundaryLine(splitValueWords(e->value), boundary, message)) reader.entryError(*e, message);
        else if (!allNear(boundary.points)) reader.entryError(*e, marginMessage());
        else map.boundaries.push_back(std::move(boundary));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Cities, towns and stations
// ---------------------------------------------------------------------------

void MapReader::readCities() {
    for (const IniEntry* e : reader.findAll("City")) {
        const std::vector<std::string> w = splitValueWords(e->value);
        // The style is an optional pair at the end, so 12 words are allowed but 11 are not. The
        // word has to be in lower case here, unlike the options compared without case.
        const bool styled = w.size() == 12 && w[10] == "style";
        if (w.size() != 10 && !styled) {
            reader.entryError(*e, "expected 'plot x z frontage depth yawDegrees eaves roof color roofColor [style N]'");
            continue;
        }
        MapCity city;
        city.plot = w[0];
        const MapPoint p = point(w[1], w[2], *e);
        city.x = p.x;
        city.z = p.z;
        // A side that is too short is raised to the minimum without a report, while one that is
        // too long gets the building refused below.
        city.frontage = std::max(number(w[3], *e), kMinCitySide);
        city.depth = std::max(number(w[4], *e), kMinCitySide);
        if (city.frontage > kMaxCitySide || city.depth > kMaxCitySide) {
            reader.entryError(*e, "a building's frontage and depth are m, at most " + formatMapNumber(kMaxCitySide));
            continue;
        }
        city.heading = number(w[5], *e) * kDegreesToRadians;
        // The eaves are raised to at least 1 m, but a roof may be 0 high.
        city.eaves = std::max(number(w[6], *e), 1.0f);
        city.roof = std::max(number(w[7], *e), 0.0f);
        // Checked after the floors are applied. Either value above the limit drops the building,
        // as with its sides.
        if (city.eaves > kMaxCityHeight || city.roof > kMaxCityHeight) {
            reader.entryError(*e, "a building's eaves and roof are m, at most " + formatMapNumber(kMaxCityHeight));
            continue;
        }
        // Held within a byte before the cast, so 256 becomes 255 and does not wrap to 0.
        city.color = uint8_t(std::clamp(whole(w[8], *e), 0, 255));
        city.roofColor = uint8_t(std::clamp(whole(w[9], *e), 0, 255));
        if (styled) city.style = leadingInt(w[11]);
        map.cities.push_back(std::move(city));
    }
}

void MapReader::readTowns() {
    for (const IniEntry* e : reader.findAll("Town")) {
        const std::vector<std::string> w = splitValueWords(e->value);
        // The name is required and may have several words, so there is a lower limit but no upper
        // one.
        if (w.size() < 5) {
            reader.entryError(*e, "expected 'x z radius income Name'");
            continue;
        }
        MapTown town;
        const MapPoint p = point(w[0], w[1], *e);
        town.x = p.x;
        town.z = p.z;
        town.radius = number(w[2], *e);
        // The zone's reach is walked cell by cell: a radius is bounded like a map side.
        if (!(town.radius >= kMinTownRadius && town.radius <= kMaxTownRadius)) {
            reader.entryError(*e, "a town's radius is m, " + formatMapNumber(kMinTownRadius) + ".." +
                                      formatMapNumber(kMaxTownRadius));
            // Unlike a field or city that is too large, the town is kept, with its radius pulled
            // to the nearer limit.
            town.radius = std::clamp(town.radius, kMinTownRadius, kMaxTownRadius);
        }
        town.income = whole(w[3], *e);
        // Everything after the income belongs to the name, so it needs no quotes: "0 0 200 50 Long
        // Hill" gives "Long Hill".
        town.name = joinWords(w, 4, w.size());
        map.towns.push_back(std::move(town));
    }
}

void MapReader::readStations() {
    for (const IniEntry* e : reader.findAll("Station")) {
        std::vector<std::string> w = splitValueWords(e->value);
        MapStation station;
        // The pair has to come off the end first, or it would become part of the name: "10 20 50
        // North Yard delivery 3" leaves the name "North Yard" and a delivery of 3. Six words are
        // the four required ones plus this pair.
        if (w.size() >= 6 && equalsNoCase(w[w.size() - 2], "delivery")) {
            // Read before the resize below removes the word; a negative amount becomes 0.
            station.delivery = std::max(whole(w.back(), *e), 0);
            w.resize(w.size() - 2);
        }
        // Counted after the pair is gone, so it can't stand in for a missing income or name.
        if (w.size() < 4) {
            reader.entryError(*e, "expected 'x z income Name [delivery N]'");
            continue;
        }
        const MapPoint p = point(w[0], w[1], *e);
        station.x = p.x;
        station.z = p.z;
        station.income = whole(w[2], *e);
        // A station has no radius, so its name starts one word earlier than a town's.
        station.name = joinWords(w, 3, w.size());
        map.stations.push_back(std::move(station));
    }
}

}  // namespace bkn
