/*
 * Keeps a mission's sections as shared pointers to const copies, so that successive snapshots hold
 * an unchanged section only once. Since a shared section can't be edited through a snapshot,
 * sections() hands out fresh copies.
 */
#include "editor/mission/mission_snapshot.h"

namespace bkn {

MissionSnapshot::MissionSnapshot(const std::vector<MissionSection>& sections)
    : MissionSnapshot(sections, MissionSnapshot()) {}

// Sections are matched by index, not by id: inserting one at the front shifts the rest against
// different neighbours, so they are copied anew unless equal.
MissionSnapshot::MissionSnapshot(const std::vector<MissionSection>& sections, const MissionSnapshot& previous) {
    sections_.reserve(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i < previous.sections_.size() && *previous.sections_[i] == sections[i])
            sections_.push_back(previous.sections_[i]);
        else
            sections_.push_back(std::make_shared<const MissionSection>(sections[i]));
    }
}

std::vector<MissionSection> MissionSnapshot::sections() const {
    std::vector<MissionSection> out;
    out.reserve(sections_.size());
    for (const auto& section : sections_) out.push_back(*section);
    return out;
}

// Compares pointers, not content: equal sections copied separately are not shared, and an index
// past either end gives false.
bool MissionSnapshot::shares(const MissionSnapshot& other, size_t i) const {
    return i < sections_.size() && i < other.sections_.size() && sections_[i] == other.sections_[i];
}

bool MissionSnapshot::operator==(const MissionSnapshot& other) const {
    if (sections_.size() != other.sections_.size()) return false;
    // The pointer test comes first, sparing shared sections the full comparison.
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i] != other.sections_[i] && !(*sections_[i] == *other.sections_[i])) return false;
    return true;
}

bool MissionSnapshot::operator==(const std::vector<MissionSection>& sections) const {
    if (sections_.size() != sections.size()) return false;
    for (size_t i = 0; i < sections.size(); ++i)
        if (!(*sections_[i] == sections[i])) return false;
    return true;
}

}  // namespace bkn
