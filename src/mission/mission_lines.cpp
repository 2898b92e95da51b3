/*
 * Splits the lines of a mission into words and turns those words into values, indexes and
 * definitions, and reads whole Player, Area and Objective lines with them. Names are looked up in
 * the mission as it stands at that moment, so players, areas and objectives have to be added
 * before a line that refers to them. Tags are the exception: an unknown one is added on the spot.
 * The lookups go through a MissionNames index when the caller has one and scan the lists
 * otherwise. Problems are reported through the section's reader, and the functions answer with
 * false.
 */
#include "mission/mission_lines.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "data/rules.h"
#include "mission/mission_values.h"

namespace bkn {

namespace {

constexpr const char* kPlayerUsage =
    "FactionId Human|AI|Script [team n] [money n] [start n] [base yes|no] [difficulty id] [persona id] [income x] "
    "[superweapons yes|no]";
constexpr const char* kPolyUsage = "expected 'Name poly x z x z x z ...' (3 or more corners)";
constexpr const char* kAreaUsage = "expected 'Name x z radius' or 'Name poly x z x z x z ...'";
constexpr const char* kObjectiveUsage = "expected 'id Primary|Secondary [hidden] text'";
// A polygon area is never smaller than this, metres.
constexpr float kLeastAreaRadius = 1.0f;

// Any word but yes and no gives false and leaves value alone, so a field keeps its default.
bool yesOrNo(const std::string& word, bool& value) {
    if (equalsNoCase(word, "yes")) value = true;
    else if (equalsNoCase(word, "no")) value = false;
    else return false;
    return true;
}

// The comma is left out on purpose: restOfLine takes it as a separator between the words it skips
// but keeps it inside the text.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// The whole word must be used up: "12x" has a leading number of two characters out of three and is
// refused. The value is written on success alone, so callers can pass a field that holds a
// default.
bool parseNumberWord(const std::string& word, float& value) {
    float  read = 0.0f;
    size_t used = 0;
    if (!leadingNumber(word, read, &used) || used != word.size()) return false;
    value = read;
    return true;
}

// Skips n words, then trims blanks at both ends. With n = 2, "a, b  Hold, now " gives "Hold, now".
// When the value has no more than n words, i reaches the end and the result is empty.
std::string restOfLine(std::string_view value, size_t n) {
    size_t i = 0;
    for (size_t word = 0; word < n; ++word) {
        while (i < value.size() && (isBlank(value[i]) || value[i] == ',')) ++i;
        while (i < value.size() && !isBlank(value[i]) && value[i] != ',') ++i;
    }
    while (i < value.size() && isBlank(value[i])) ++i;
    size_t end = value.size();
    while (end > i && isBlank(value[end - 1])) --end;
    return std::string(value.substr(i, end - i));
}

//-----------------------------------------------------------------------------
// [SECTION] Name index
//-----------------------------------------------------------------------------

namespace {

// These overloads let the templates below treat the four lists alike, whether the name is a field
// or the element itself.
const std::string& nameOf(const MissionArea& area) { return area.name; }
const std::string& nameOf(const MissionObjective& objective) { return objective.id; }
const std::string& nameOf(const std::string& tag) { return tag; }
const std::string& nameOf(const MissionTrigger& trigger) { return trigger.id; }

// The names of a list, for an index over it.
template <class List>
auto namesOf(const List& list) {
    // The returned function holds a reference to the list, so it must not outlive it. It is made
    // anew for each add and find for that reason.
    return [&list](int32_t i) -> std::string_view { return nameOf(list[static_cast<size_t>(i)]); };
}

// Adds the list's entries from `seen` on to the index.
template <class List>
void indexFrom(NoCaseIndex& index, size_t& seen, const List& list) {
    if (seen < list.size()) index.reserve(list.capacity());  // a reader that reserved its list grows the index once
    // seen is the caller's own counter and is moved forward here, so the next call goes on where
    // this one stopped.
    for (; seen < list.size(); ++seen) index.add(static_cast<int32_t>(seen), namesOf(list));
}

// The first index of the list whose name equals the name, or -1.
template <class List>
int32_t scanFor(const List& list, std::string_view name) {
    // The way taken when a MissionLineReader has no MissionNames. The cost grows with the list,
    // but there is no state to keep in step.
    for (size_t i = 0; i < list.size(); ++i)
        if (equalsNoCase(nameOf(list[i]), name)) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

// Runs before each lookup, since lines add to the lists between lookups. It notices another
// mission's address or a shorter list, and nothing else: a list emptied and refilled to its old
// length, or a renamed entry, looks unchanged. A caller that resets a mission in place therefore
// needs a fresh MissionNames, as readMissionSections makes.
void MissionNames::catchUp(const MissionDef& mission) {
    if (mission_ != &mission || mission.areas.size() < areas_ || mission.objectives.size() < objectives_ ||
        mission.tags.size() < tags_ || mission.triggers.size() < triggers_) {
        mission_ = &mission;
        // The counters and the four indexes are reset together, even if a single list shrank. A
        // counter left standing would make indexFrom skip entries that its cleared index no longer
        // holds.
        areas_ = objectives_ = tags_ = triggers_ = 0;
        areaIndex_.clear();
        objectiveIndex_.clear();
        tagIndex_.clear();
        triggerIndex_.clear();
    }
    // Adds just what is new: with 5 tags indexed and 7 in the list, entries 5 and 6 go in.
    indexFrom(areaIndex_, areas_, mission.areas);
    indexFrom(objectiveIndex_, objectives_, mission.objectives);
    indexFrom(tagIndex_, tags_, mission.tags);
    indexFrom(triggerIndex_, triggers_, mission.triggers);
}

int32_t MissionNames::area(const MissionDef& mission, std::string_view name) {
    catchUp(mission);
    return areaIndex_.find(name, namesOf(mission.areas));
}

int32_t MissionNames::objective(const MissionDef& mission, std::string_view name) {
    catchUp(mission);
    return objectiveIndex_.find(name, namesOf(mission.objectives));
}

int32_t MissionNames::tag(const MissionDef& mission, std::string_view name) {
    catchUp(mission);
    return tagIndex_.find(name, namesOf(mission.tags));
}

int32_t MissionNames::trigger(const MissionDef& mission, std::string_view name) {
    catchUp(mission);
    return triggerIndex_.find(name, namesOf(mission.triggers));
}

//-----------------------------------------------------------------------------
// [SECTION] Lookups
//-----------------------------------------------------------------------------

namespace {

// The word list of the last line read, handed to the next: a load reads one
// line at a time, so its words take no new memory line after line.
thread_local std::vector<std::string> tSpareWords;

}  // namespace

// Takes over the spare word list, so a second reader alive at the same time starts with an empty
// one and still works. The rules, mission, reader and entry are kept as references and must
// outlive this object.
MissionLineReader::MissionLineReader(const Rules& rules, MissionDef& mission, SectionReader& reader,
                                     const IniEntry& entry, MissionNames* names)
    : rules(rules), mission(mission), reader(reader), entry(entry), words(std::move(tSpareWords)), names(names) {
    splitValueWords(entry.value, words);
}

MissionLineReader::~MissionLineReader() { tSpareWords = std::move(words); }

// The result is false in all cases, which lets callers write "return fail(...)" or "test ||
// fail(...)".
bool MissionLineReader::fail(const std::string& message) {
    failAtEntry(reader, entry, message);
    return false;
}

bool MissionLineReader::needWords(size_t n, std::string_view usage) {
    if (words.size() >= n) return true;
    return fail("expected '" + std::string(usage) + "'");
}

// The word is a position in mission.players, counted from 0. With two players "0" and "1" pass,
// while "2", "-1" and "1.5" are refused.
bool MissionLineReader::player(size_t word, int32_t& index) {
    const std::string& w = words[word];
    float value = 0.0f;
    const auto players = static_cast<float>(mission.players.size());
    // The range is tested while the value is still a float, so a huge number is refused before the
    // cast, which could not hold it.
    if (parseNumberWord(w, value) && value == std::floor(value) && value >= 0.0f && value < players) {
        index = static_cast<int32_t>(value);
        return true;
    }
    return fail("'" + w + "' is not a player (0.." + std::to_string(static_cast<int64_t>(mission.players.size()) - 1) +
                ")");
}

// The index must exist now: unlike trigger names, area names are not kept for a later pass.
bool MissionLineReader::area(size_t word, int32_t& index) {
    const std::string& w = words[word];
    const int32_t found = names != nullptr ? names->area(mission, w) : scanFor(mission.areas, w);
    if (found >= 0) {
        index = found;
        return true;
    }
    return fail("no Area " + w + " in this mission (areas are listed in [Mission] before its triggers)");
}

bool MissionLineReader::objective(size_t word, int32_t& index) {
    const std::string& w = words[word];
    const int32_t found = names != nullptr ? names->objective(mission, w) : scanFor(mission.objectives, w);
    if (found >= 0) {
        index = found;
        return true;
    }
    return fail("no Objective " + w + " in this mission");
}

// def points at the definition owned by the rules, so the rules have to outlive whatever stores
// it.
bool MissionLineReader::unit(size_t word, const UnitDef*& def) {
    const UnitDef* found = rules.findUnit(words[word]);
    if (found == nullptr) return fail("no [Unit " + words[word] + "]");
    def = found;
    return true;
}

bool MissionLineReader::building(size_t word, const BuildingDef*& def) {
    const BuildingDef* found = rules.findBuilding(words[word]);
    if (found == nullptr) return fail("no [Building " + words[word] + "]");
    def = found;
    return true;
}

bool MissionLineReader::count(size_t word, int32_t& value) {
    const std::string& w = words[word];
    // Tested before the number, as the word would fail to parse as one.
    if (equalsNoCase(w, "all")) {
        value = -1;
        return true;
    }
    float read = 0.0f;
    // Negative numbers are refused because -1 already means "all". Zero is accepted.
    if (!parseNumberWord(w, read) || read < 0.0f) return fail("'" + w + "' is not a count");
    // "2.5" becomes 3.
    value = roundToInt(read);
    return true;
}

// Cannot fail: an unknown name becomes a new tag, so a misspelled tag is a second tag and not an
// error. Appending is enough, as MissionNames picks up the new entry at its next lookup. Callers
// keep the index and not a pointer, since the list may move when it grows.
int32_t MissionLineReader::tag(const std::string& word) {
    const int32_t found = names != nullptr ? names->tag(mission, word) : scanFor(mission.tags, word);
    if (found >= 0) return found;
    mission.tags.push_back(word);
    return static_cast<int32_t>(mission.tags.size() - 1);
}

//-----------------------------------------------------------------------------
// [SECTION] Player, Area and Objective lines
//-----------------------------------------------------------------------------

bool readMissionPlayer(const Rules& rules, SectionReader& reader, const IniEntry& entry, MissionPlayer& player) {
    // Splits the words itself and has its own fail, because MissionLineReader needs a MissionDef
    // and this function is given none.
    const std::vector<std::string> words = splitValueWords(entry.value);
    const auto fail = [&](const std::string& message) {
        failAtEntry(reader, entry, message);
        return false;
    };
    if (words.size() < 2) return fail(std::string("expected '") + kPlayerUsage + "'");
    player.faction = rules.findFaction(words[0]);
    if (player.faction == nullptr) return fail("no [Faction " + words[0] + "]");
    if (equalsNoCase(words[1], "Human")) player.kind = MissionPlayerKind::Human;
    else if (equalsNoCase(words[1], "AI")) player.kind = MissionPlayerKind::AI;
    else if (equalsNoCase(words[1], "Script")) player.kind = MissionPlayerKind::Script;
    else return fail("expected Human, AI or Script, not " + words[1]);

    // Options come as key and value pairs in any order. A key given twice keeps the later value.
    for (size_t i = 2; i < words.size(); i += 2) {
        const std::string& key = words[i];
        if (i + 1 >= words.size()) return fail("'" + key + "' needs a value");
        const std::string& value = words[i + 1];
        float number = 0.0f;
        // Parsed ahead of the key, so a numeric key with a bad value matches no branch below and
        // ends as not taken: "money lots" is reported as "bad 'money lots'".
        const bool isNumber = parseNumberWord(value, number);
        bool       taken = true;
        // Teams count from 1 in the file and from 0 in memory, so "team 2" is stored as 1.
        if (equalsNoCase(key, "team") && isNumber) player.team = truncateToInt(number) - 1;
        else if (equalsNoCase(key, "money") && isNumber) player.money = truncateToInt(number);
        else if (equalsNoCase(key, "start") && isNumber) player.start = truncateToInt(number);
        else if (equalsNoCase(key, "income") && isNumber) player.income = number;
        else if (equalsNoCase(key, "base")) taken = yesOrNo(value, player.base);
        else if (equalsNoCase(key, "superweapons")) taken = yesOrNo(value, player.superweapons);
        else if (equalsNoCase(key, "difficulty") && rules.findDifficulty(value) != nullptr) player.difficulty = value;
        else if (equalsNoCase(key, "persona") && rules.findPersona(value) != nullptr) player.persona = value;
        else taken = false;
        // The player may be half filled by now. readPlayerLines does not add it when this returns
        // false.
        if (!taken) return fail("bad '" + key + " " + value + "'");
    }
    return true;
}

bool readMissionArea(const Rules& rules, MissionDef& mission, SectionReader& reader, const IniEntry& entry,
                     MissionNames* names) {
    MissionLineReader line(rules, mission, reader, entry, names);
    const std::vector<std::string>& w = line.words;
    if (w.empty()) return line.fail(kAreaUsage);
    MissionArea area;
    area.name = w[0];
    if (w.size() >= 2 && equalsNoCase(w[1], "poly")) {
        // The name, the word poly and three corners of two numbers make 2 + 3 * 2 = 8 words. An
        // odd total would leave an x without its z.
        if (w.size() % 2 != 0 || w.size() < 8) return line.fail(kPolyUsage);
        for (size_t i = 2; i < w.size(); i += 2) {
            MapPoint corner;
            if (!parseNumberWord(w[i], corner.x) || !parseNumberWord(w[i + 1], corner.z)) return line.fail(kPolyUsage);
            area.corners.push_back(corner);
        }
        // The centre is the mean of the corners and the radius reaches the farthest one, so the
        // circle holds the whole polygon. Corners 0 0, 6 0, 6 8 and 0 8 give the centre 3 4 and
        // the radius 5. The sums are doubles to lose less precision on large coordinates.
        double sumX = 0.0, sumZ = 0.0;
        for (const MapPoint& c : area.corners) {
            sumX += c.x;
            sumZ += c.z;
        }
        area.centreX = static_cast<float>(sumX / static_cast<double>(area.corners.size()));
        area.centreZ = static_cast<float>(sumZ / static_cast<double>(area.corners.size()));
        area.radius  = kLeastAreaRadius;
        for (const MapPoint& c : area.corners)
            area.radius = std::max(area.radius, std::hypot(c.x - area.centreX, c.z - area.centreZ));
    } else {
        // A circle takes exactly four words, and its radius must be above zero.
        if (w.size() != 4 || !parseNumberWord(w[1], area.centreX) || !parseNumberWord(w[2], area.centreZ) ||
            !parseNumberWord(w[3], area.radius) || !(area.radius > 0.0f))
            return line.fail(kAreaUsage);
    }
    // Looked up before the area is appended; afterwards the name would find the new area itself.
    const int32_t earlier =
        names != nullptr ? names->area(mission, area.name) : scanFor(mission.areas, area.name);
    // one message is enough: only the first error of a load counts
    const bool read = earlier < 0 || line.fail("a second Area " + area.name);
    // Added even when the name is taken. Lookups go on giving the first area of that name, and the
    // false result and the message mark the line as failed.
    mission.areas.push_back(std::move(area));
    return read;
}

bool readMissionObjective(const Rules& rules, MissionDef& mission, SectionReader& reader, const IniEntry& entry,
                          MissionNames* names) {
    MissionLineReader line(rules, mission, reader, entry, names);
    const std::vector<std::string>& w = line.words;
    // Three words are the least: the id, the rank, and either hidden or the first word of the
    // text.
    if (w.size() < 3 || !(equalsNoCase(w[1], "Primary") || equalsNoCase(w[1], "Secondary")))
        return line.fail(kObjectiveUsage);
    MissionObjective objective;
    objective.id      = w[0];
    objective.primary = equalsNoCase(w[1], "Primary");
    // The third word counts as the flag whenever it is "hidden", so a visible objective's text
    // cannot begin with that word.
    objective.hidden  = equalsNoCase(w[2], "hidden");
    objective.text    = restOfLine(entry.value, objective.hidden ? 3 : 2);
    // "g1 Primary hidden" passes the check for three words, but skipping all three leaves no text,
    // which is caught here.
    const bool read = !objective.text.empty() || line.fail("needs its text");
    mission.objectives.push_back(std::move(objective));
    return read;
}

}  // namespace bkn
