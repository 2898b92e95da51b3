/*
 * Turns the difference between two lists of mission sections into a short phrase. Sections are
 * paired by type and id, wherever they stand in the lists, and what doesn't pair up or compare
 * equal is sorted into added, removed and changed names. The helpers shorten long lists of names
 * and find the key of the first differing line, and missionStepName joins the pieces with commas.
 */
#include "editor/mission/mission_step_name.h"

#include <algorithm>
#include <cstddef>

namespace bkn {

namespace {

// The [Mission] section has no id of its own worth showing.
std::string sectionName(const MissionSection& section) {
    // Without an id the type stands in; with neither, the name is "Mission".
    if (section.id.empty() || section.type == "Mission") return section.type.empty() ? "Mission" : section.type;
    return section.id;
}

bool sameSection(const MissionSection& a, const MissionSection& b) { return a.type == b.type && a.id == b.id; }

const MissionSection* findSection(const std::vector<MissionSection>& sections, const MissionSection& like) {
    for (const MissionSection& section : sections)
        if (sameSection(section, like)) return &section;
    return nullptr;
}

// The key of the first line that differs: the line added, removed or changed there.
std::string changedKey(const MissionSection& before, const MissionSection& after) {
    const size_t common = std::min(before.lines.size(), after.lines.size());
    for (size_t i = 0; i < common; ++i) {
        if (before.lines[i] == after.lines[i]) continue;
        // The longer side holds the extra line: When, Do turned into When, Delay, Do gives Delay.
        return after.lines.size() > before.lines.size() ? after.lines[i].key : before.lines[i].key;
    }
    // The common lines are equal here, so the first one past them is the change.
    if (after.lines.size() > common) return after.lines[common].key;
    if (before.lines.size() > common) return before.lines[common].key;
    return {};
}

// "A", "A and B", "A, B and 3 more".
std::string joinNames(const std::vector<std::string>& names) {
    // The list must not be empty; the callers check that first.
    if (names.size() == 1) return names[0];
    if (names.size() == 2) return names[0] + " and " + names[1];
    return names[0] + ", " + names[1] + " and " + std::to_string(names.size() - 2) + " more";
}

}  // namespace

std::string missionStepName(const std::vector<MissionSection>& before, const std::vector<MissionSection>& after) {
    std::vector<std::string> added, removed, changed;
    std::string              key;
    for (const MissionSection& section : after) {
        const MissionSection* old = findSection(before, section);
        if (old == nullptr) {
            added.push_back(sectionName(section));
        } else if (!(*old == section)) {
            // Only the first changed section's key is kept, as it is shown only when no other
            // changed.
            if (changed.empty()) key = changedKey(*old, section);
            changed.push_back(sectionName(section));
        }
    }
    for (const MissionSection& section : before)
        if (findSection(after, section) == nullptr) removed.push_back(sectionName(section));

    // A renamed trigger is one section gone and one come.
    if (added.size() == 1 && removed.size() == 1 && changed.empty()) return removed[0] + " renamed " + added[0];
    std::vector<std::string> parts;
    if (!added.empty()) parts.push_back(joinNames(added) + " added");
    if (!removed.empty()) parts.push_back(joinNames(removed) + " removed");
    if (changed.size() == 1 && !key.empty()) parts.push_back(changed[0] + ": " + key + " changed");
    else if (!changed.empty()) parts.push_back(joinNames(changed) + " changed");
    // Every section found its equal, so what still differs is taken as their order.
    if (parts.empty()) return before == after ? "no change" : "sections reordered";
    std::string name = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) name += ", " + parts[i];
    return name;
}

}  // namespace bkn
